"""A walk through the MapInfo readers: a MIF file's header, columns and
graphical objects (listed, indexed, sliced and cast to their classes), a
MID file's rows read by the type of their column, the MIF tokenizer, a TAB
file's data, and a MAP header and coordinate transform.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/mapinfo.py

The stand-in platform reads no file: a reader holds the rows and objects
that .NET hands it (none unless a test gives some), and every header value
is the zero value of its kind unless an answer was scripted.
"""
import velmora.terrik as terrik

mapinfo = terrik.common.formats.mapinfo
ic = mapinfo.interchangeformat

# How each column type is read from a row.
READERS = {
    mapinfo.ColumnType.CHAR: "read_character",
    mapinfo.ColumnType.INTEGER: "read_integer",
    mapinfo.ColumnType.SMALL_INTEGER: "read_small_integer",
    mapinfo.ColumnType.LARGE_INTEGER: "read_large_integer",
    mapinfo.ColumnType.DECIMAL: "read_decimal",
    mapinfo.ColumnType.FLOAT: "read_float",
    mapinfo.ColumnType.DATE: "read_date",
    mapinfo.ColumnType.TIME: "read_time",
    mapinfo.ColumnType.DATE_TIME: "read_date_time",
    mapinfo.ColumnType.LOGICAL: "read_logical",
}


def show_header(mif):
    print("MIF version %d, charset %r, delimiter %r" % (mif.version, mif.charset_encoding, mif.delimiter))
    system = mif.coordinate_system
    if system is None:
        print("no coordinate system")
    else:
        print("projection %d in %s" % (system.projection_id, system.unit_id.name))
    columns = mif.columns
    types = []
    for column in columns or ():
        kind = column.column_type
        print("column %r: %s(%d, %d)" % (column.name, kind.name, column.width, column.precision))
        types.append(kind)
    return types


def concrete(item):
    """A graphical object as the class its graphical_object_type names (the
    readers hand every object out as a plain GraphicalObject)."""
    go = mapinfo.graphicalobjects
    name = "".join(part.capitalize() for part in item.graphical_object_type.name.split("_"))
    cls = getattr(go, name)
    result = cls._cast_to(item)
    return result.value if result.status else item


def show_objects(mif):
    print("graphical objects: %d" % len(mif))
    for position, item in enumerate(mif):
        print("object %d: a %s read as %s" % (position, type(item).__name__, type(concrete(item)).__name__))
    if len(mif):
        print("first %s, last %s" % (mif[0].graphical_object_type.name, mif[-1].graphical_object_type.name))
        print("every other one: %s" % [item.graphical_object_type.name for item in mif[::2]])


def show_rows(mid, types):
    print("rows: %d" % len(mid))
    for row in mid:
        values = []
        for index, kind in enumerate(types):
            values.append("null" if row.is_null(index) else repr(getattr(row, READERS[kind])(index)))
        print("row %d: %s" % (row.row_number, ", ".join(values)))
    if len(mid) > 1:
        print("last two rows: %s" % [row.row_number for row in mid[-2:]])


def show_tokens(path):
    with ic.MifTokenizer(path) as tokens:
        token = tokens.read_token()
        print("first token %r of kind %s, line %d" % (token.text, token.token_type.name, tokens.line_number))
        print("end of file token: %s" % ic.MifToken.eof.token_type.name)


def show_tab_and_map(tab_path):
    tabformat = mapinfo.tabformat
    data = tabformat.TabFileData.read(tab_path)
    if data is not None:
        fields = data.fields
        print("TAB table %r in %r with %d fields" % (data.table_type, data.table_encoding, len(fields or ())))
    header = tabformat.map.MapHeader()
    header.block_size = 512
    print("MAP header version %d, block size %d" % (header.map_file_version, header.block_size))
    transform = tabformat.map.MapTransform(0.0, 0.0, 1e-6, 1e-6, terrik.common.Quadrant.NORTH_EAST)
    point = transform.apply(1000000, 2000000)
    n_x, n_y = [], []
    transform.to_int_coordinate(terrik.common.Coordinate(1.0, 2.0), n_x, n_y)
    print("transform: (1000000, 2000000) -> (%g, %g); (1, 2) -> %s, %s" % (point.x, point.y, n_x, n_y))


def main():
    with ic.MifReader("parcels.mif") as mif:
        types = show_header(mif)
        kind = mif.common_graphical_objects_type
        print("common object type: %s" % (kind.name if kind is not None else "none"))
        show_objects(mif)
    with ic.MidReader("parcels.mid", ",", "utf-8") as mid:
        show_rows(mid, types)
    show_tokens("parcels.mif")
    show_tab_and_map("parcels.tab")


if __name__ == "__main__":
    main()
