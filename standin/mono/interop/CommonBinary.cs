// The binary data reader of velmora.terrik.common.io on the Mono platform:
// made over a Python binary stream (read through the stream entries of the
// static callback table, the stream held by the reader) or a .NET stream,
// its typed reads in the reader's byte order.  The reader is a BagObject of
// its class holding BaseStream, IsLittleEndian and LeaveOpen, as the
// generated defaults keep properties.
using System;
using System.IO;
using Reader = Velmora.Interop.Generated.common_io.BinaryDa_6A36B528;

namespace Velmora.Interop {

[DelegateModule(1)]
public static unsafe class CommonBinary {
    public static void Register() {
        Registry.Add(Reader.Interop, "call_000_LittleEndian", new Reader.call_000_LittleEndian_Fn(LittleEndian));
        Registry.Add(Reader.Interop, "call_000_BigEndian", new Reader.call_000_BigEndian_Fn(BigEndian));
        Registry.Add(Reader.Interop, "call_000_Create", new Reader.call_000_Create_Fn(Create));
        Registry.Add(Reader.Interop, "call_000_ReadByte", new Reader.call_000_ReadByte_Fn(ReadByte));
        Registry.Add(Reader.Interop, "call_000_ReadSByte", new Reader.call_000_ReadSByte_Fn(ReadSByte));
        Registry.Add(Reader.Interop, "call_000_ReadInt16", new Reader.call_000_ReadInt16_Fn(ReadInt16));
        Registry.Add(Reader.Interop, "call_000_ReadInt32", new Reader.call_000_ReadInt32_Fn(ReadInt32));
        Registry.Add(Reader.Interop, "call_000_ReadInt64", new Reader.call_000_ReadInt64_Fn(ReadInt64));
        Registry.Add(Reader.Interop, "call_000_ReadUInt16", new Reader.call_000_ReadUInt16_Fn(ReadUInt16));
        Registry.Add(Reader.Interop, "call_000_ReadUInt32", new Reader.call_000_ReadUInt32_Fn(ReadUInt32));
        Registry.Add(Reader.Interop, "call_000_ReadUInt64", new Reader.call_000_ReadUInt64_Fn(ReadUInt64));
        Registry.Add(Reader.Interop, "call_000_ReadSingle", new Reader.call_000_ReadSingle_Fn(ReadSingle));
        Registry.Add(Reader.Interop, "call_000_ReadDouble", new Reader.call_000_ReadDouble_Fn(ReadDouble));
        Registry.Add(Reader.Interop, "get_BaseStream", new Reader.get_BaseStream_Fn(BaseStream));
    }

    // --- making a reader

    // The stream of a stream argument: a PythonStream holding a Python
    // object (kind 2), or the .NET stream of a handle.
    static object StreamArgument(HandleArg* arg, string parameter) {
        if (arg == null || ((arg->kind == 0 || arg->kind == 1) && arg->value == IntPtr.Zero))
            throw new ArgumentNullException(parameter);
        if (arg->kind == 2) return new PythonStream(arg->value);
        object o = arg->kind == 0 || arg->kind == 1 ? Handles.Get(arg->value.ToInt64()) : null;
        if (!(o is Stream)) throw new ArgumentException("The argument is no stream.", parameter);
        return o;
    }

    static long NewReader(HandleArg* input, bool little, byte leaveOpen) {
        PythonHold.ReleaseFinalized();
        var reader = new BagObject(Reader.Dotnet);
        reader.Properties["BaseStream"] = StreamArgument(input, "input");
        reader.Properties["IsLittleEndian"] = little;
        reader.Properties["LeaveOpen"] = leaveOpen != 0;
        return Handles.Alloc(reader);
    }

    static long LittleEndian(HandleArg* input, byte leaveOpen) {
        try { return NewReader(input, true, leaveOpen); } catch (Exception e) { return Fail<long>(e); }
    }

    static long BigEndian(HandleArg* input, byte leaveOpen) {
        try { return NewReader(input, false, leaveOpen); } catch (Exception e) { return Fail<long>(e); }
    }

    // ByteOrder 0 is little-endian, 1 big-endian.
    static long Create(int byteOrder, HandleArg* input, byte leaveOpen) {
        try {
            if (byteOrder != 0 && byteOrder != 1)
                throw new ArgumentOutOfRangeException("byteOrder", "Unknown byte order " + byteOrder + ".");
            return NewReader(input, byteOrder == 0, leaveOpen);
        } catch (Exception e) {
            return Fail<long>(e);
        }
    }

    // --- reading

    // The value of `size` bytes read from the receiver's stream in its
    // order.  Too few left: EndOfStreamException; a disposed reader:
    // ObjectDisposedException.
    static ulong ReadBits(long self, int size) {
        PythonHold.ReleaseFinalized();
        BagObject reader = Handles.Receiver<BagObject>(self);
        if (reader.Disposed) throw new ObjectDisposedException(null, "Cannot access a closed file.");
        object stream, little;
        if (!reader.Properties.TryGetValue("BaseStream", out stream) || stream == null)
            throw new InvalidOperationException("The object has no stream.");
        reader.Properties.TryGetValue("IsLittleEndian", out little);
        var bytes = new byte[size];
        for (int done = 0; done < size;) {
            var python = stream as PythonStream;
            int got = python != null ? python.Read(bytes, done, size - done)
                                     : ((Stream)stream).Read(bytes, done, size - done);
            if (got == 0) throw new EndOfStreamException("Unable to read beyond the end of the stream.");
            done += got;
        }
        ulong bits = 0;
        for (int i = 0; i < size; ++i)
            bits |= (ulong)bytes[little is bool && (bool)little ? i : size - 1 - i] << (8 * i);
        return bits;
    }

    static byte ReadByte(long self) {
        try { return (byte)ReadBits(self, 1); } catch (Exception e) { return Fail<byte>(e); }
    }
    static sbyte ReadSByte(long self) {
        try { return unchecked((sbyte)ReadBits(self, 1)); } catch (Exception e) { return Fail<sbyte>(e); }
    }
    static short ReadInt16(long self) {
        try { return unchecked((short)ReadBits(self, 2)); } catch (Exception e) { return Fail<short>(e); }
    }
    static int ReadInt32(long self) {
        try { return unchecked((int)ReadBits(self, 4)); } catch (Exception e) { return Fail<int>(e); }
    }
    static long ReadInt64(long self) {
        try { return unchecked((long)ReadBits(self, 8)); } catch (Exception e) { return Fail<long>(e); }
    }
    static ushort ReadUInt16(long self) {
        try { return (ushort)ReadBits(self, 2); } catch (Exception e) { return Fail<ushort>(e); }
    }
    static uint ReadUInt32(long self) {
        try { return (uint)ReadBits(self, 4); } catch (Exception e) { return Fail<uint>(e); }
    }
    static ulong ReadUInt64(long self) {
        try { return ReadBits(self, 8); } catch (Exception e) { return Fail<ulong>(e); }
    }
    static float ReadSingle(long self) {
        try {
            int bits = unchecked((int)ReadBits(self, 4));
            return *(float*)&bits;
        } catch (Exception e) {
            return Fail<float>(e);
        }
    }
    static double ReadDouble(long self) {
        try { return BitConverter.Int64BitsToDouble(unchecked((long)ReadBits(self, 8))); }
        catch (Exception e) { return Fail<double>(e); }
    }

    // A Python stream comes back as itself (kind 2, lent: the reader keeps
    // it), a .NET stream as a new handle.
    static void BaseStream(long self, ResultRecord* result) {
        try {
            if (result != null) *result = default(ResultRecord);
            object stream;
            Handles.Receiver<BagObject>(self).Properties.TryGetValue("BaseStream", out stream);
            if (result == null) return;
            var python = stream as PythonStream;
            if (python != null) {
                result->kind = 2;
                result->handle = python.Object.ToInt64();
                return;
            }
            Velmora.Interop.Generated.Support.FillRecord(stream, result);
        } catch (Exception e) {
            Fail<int>(e);
        }
    }

    // A Python error left by a stream callback stays the pending error;
    // anything else is raised.  The zero value.
    static T Fail<T>(Exception e) {
        if (!(e is PythonErrorPending)) Errors.Raise(e);
        return default(T);
    }
}

}  // namespace Velmora.Interop
