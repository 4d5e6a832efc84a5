"""Binary data with velmora.terrik.common.io: write numbers in both byte
orders to a Python stream, read them back, and fill an output buffer.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/common_binary.py

The writer's overloads decide by value which .NET type a number is written
as: True and False are Booleans, small integers one signed byte, larger
ones Int16, Int32 or Int64, and every float a Single.
"""
import io

import velmora.terrik

cio = velmora.terrik.common.io


def main():
    # A header in big-endian order, into an in-memory Python stream.
    stream = io.BytesIO()
    with cio.BinaryDataWriter.big_endian(stream, True) as writer:
        for value in (7, True, 1000, 70000, 2 ** 40, 0.5):
            writer.write(value)
        print("written big-endian:", stream.getvalue().hex())
        print("the writer's stream is the Python stream:", writer.base_stream is stream)

    # Read it back with a reader of the same order.
    stream.seek(0)
    with cio.BinaryDataReader.create(cio.ByteOrder.BIG_ENDIAN, stream, True) as reader:
        values = (reader.read_s_byte(), bool(reader.read_byte()), reader.read_int16(), reader.read_int32(),
                  reader.read_int64(), reader.read_single())
        print("read back:", values)
        try:
            reader.read_byte()
        except RuntimeError as error:
            print("past the end:", error)

    # The same bytes read little-endian give other numbers.
    little = cio.BinaryDataReader.little_endian(io.BytesIO(stream.getvalue()[2:4]), False)
    print("1000 as big-endian bytes, read little-endian:", little.read_u_int16())

    # Unsigned reads stay unsigned.
    ones = cio.BinaryDataReader.little_endian(io.BytesIO(b"\xff" * 5), False)
    print("all bits set:", ones.read_u_int32(), "and", ones.read_s_byte())

    # An output buffer: values at offsets, then written to a stream at once.
    buffer = cio.OutputBuffer(16)
    buffer.set_value_at(0, b"VB")
    buffer.set_value_at(2, 1.25, False)
    print("buffer size:", buffer.size)
    out = io.BytesIO()
    buffer.write_to_stream(out)
    print("buffer bytes:", out.getvalue().hex())

    # Values no overload takes are refused with every overload's reason.
    try:
        writer.write("7")
    except TypeError as error:
        print("a str is refused by %d overloads" % len(error.args[0]))


if __name__ == "__main__":
    main()
