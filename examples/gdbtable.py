"""A walk through the file geodatabase table classes: a table file created
with a text field, a numeric field, a date field and a shape field, rows
written with each kind of value, a row read back field by field, the table
iterated, an index file asked for an offset and a multi-part shape with
curves built.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/gdbtable.py

The stand-in platform holds and returns what it is given and reads and
writes no file: what a row reader reads is what .NET answers (the zero
value of each kind unless an answer was scripted), a new table holds no
row, and the arrays handed to a shape are .NET's to keep.
"""
import datetime
import uuid

import velmora.terrik as terrik

common = terrik.common
gdb = common.formats.gdbtable


def main():
    with gdb.GdbTableFile.create("roads.gdbtable") as table:
        # Fields: a name, a length, a survey date and the geometry.
        for name, kind in (("NAME", gdb.GdbFieldType.STRING), ("LENGTH", gdb.GdbFieldType.FLOAT64),
                           ("SURVEYED", gdb.GdbFieldType.DATE_TIME), ("ROAD_ID", gdb.GdbFieldType.GUID)):
            field = gdb.GdbFieldDescription(kind)
            field.name = name
            field.is_nullable = True
            table.add_field(field)
            print("field %s of type %s" % (name, kind.name))
        shape_field = gdb.GdbShapeFieldDescription()
        shape_field.name = "SHAPE"
        shape_field.has_z = False
        table.add_field(shape_field)
        table.shape_type = gdb.GdbTableShapeType.POLYLINE
        print("shape field added; the table takes %s shapes" % gdb.GdbTableShapeType.POLYLINE.name)

        error = []
        valid = gdb.GdbTableFile.is_valid_field_name("2ND NAME", error)
        print("'2ND NAME' valid: %s, message: %r" % (valid, error[0]))

        # A row with one value of each kind, in the order of the fields.
        line = gdb.GdbMultiPartShape()
        line.parts_sizes = [3]
        C = common.Coordinate
        line.xy = [C(0.0, 0.0), C(5.0, 0.0), C(5.0, 5.0)]
        arc = gdb.GdbCircularArcSegment()
        arc.start_point_index = 1
        arc.coordinate = C(6.0, 2.5)
        arc.is_minor = True
        line.curves = [arc]
        row = table.create_row()
        row.write_string("North Road")
        row.write_float64(12.5)
        row.write_date_time(datetime.datetime(2024, 5, 1, 12, 30))
        row.write_guid(uuid.UUID("6f0a7c2e-1d2b-4c3a-9f8e-7d6c5b4a3f21"))
        row.write_shape(line)
        print("row added as %d" % table.add_row(row))

        # The same row read back, field by field.
        reader = table.read_row(1)
        print("read: %r, %s, %s, %s" % (reader.read_string(), reader.read_float64(),
                                        reader.read_date_time().isoformat(), reader.read_guid()))
        shape = reader.read_shape()
        multi_part = gdb.GdbMultiPartShape._cast_as(shape).value
        print("its shape is read as a %s; it is a multi-part shape: %s" % (
            type(shape).__name__, multi_part is not None))

        print("rows in the table: %d" % sum(1 for _ in table))

    with gdb.GdbTableIndexFile.open("roads.gdbtablx") as index:
        print("offset of row 1: %d" % index.get_offset(1))

    # The curve of the shape, seen through the base class of the segments.
    segment = gdb.GdbCurveSegment._cast_to(arc).value
    concrete = gdb.GdbCircularArcSegment._cast_as(segment).value
    print("curve from point %d: a %s seen as a %s, minor: %s" % (
        segment.start_point_index, type(concrete).__name__, type(segment).__name__, concrete.is_minor))


if __name__ == "__main__":
    main()
