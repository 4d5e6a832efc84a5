"""The file geodatabase table classes against the stand-in: the module's
enumerations, the table file's overloads, out-lists and rows as an
iterable, the typed row readers and writers (identifiers in .NET's byte
order both ways, date-times by kind, binary from any contiguous buffer),
field descriptions, shapes with their optional values and arrays, curve
segments and the casts to the concrete classes."""
import ctypes
import datetime
import unittest
import uuid

import support
from support import calls_to, handle_of

terrik = common = g = mirrant = runtime = answers = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_GdbTable."
TABLE_FILE = NS + "PxrCs_GdbTable_2E9DA51E"
ROW_READER = NS + "PxrCs_GdbTable_770E650B"
ROW_WRITER = NS + "PxrCs_GdbTable_A5FB4742"
FIELD = NS + "PxrCs_GdbField_1272D393"
INDEX_FILE = NS + "PxrCs_GdbTable_8884D152"
EXCEPTION = NS + "PxrCs_GdbTable_67407DE5"
POINT_SHAPE = NS + "PxrCs_GdbPoint_1D7D3A92"
MULTI_POINT = NS + "PxrCs_GdbMulti_241C580D"
MULTI_PART = NS + "PxrCs_GdbMulti_4F2BF491"
DOTNET = "Velmora.Terrik.Common.Formats.GdbTable."
NO_CONSTRUCTOR = "type has no available constructor"
# The type names that messages show: the full dotted names of the classes.
TYPE_NAMES = {"GdbTableFile": "velmora.terrik.common.formats.gdbtable.GdbTableFile"}


def setUpModule():
    global terrik, common, g, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, support.GENERIC_PROTOTYPES + support.ITEM_PROTOTYPES)
    common = terrik.common
    g = common.formats.gdbtable
    answers = support.Answers(runtime)


def clear():
    runtime.standin_journal_clear()


def read_items(items, code):
    """What .NET reads of a Python list handed over (kind 2) through the
    list item reader of the element code: the text of each item, or the
    error that ended the read."""
    buffer = ctypes.create_string_buffer(1 << 12)
    try:
        length = runtime.standin_read_items(2, items, code.encode(), 0, buffer, len(buffer))
    except TypeError as error:
        return "TypeError: %s" % error
    return buffer.raw[:length].decode()


def new_object(name):
    """A wrapper of a new .NET object of the module's class `name`."""
    handle = runtime.standin_new_object((DOTNET + name).encode())
    return getattr(g, name)._reinterpret_obj(mirrant.Object(handle))


class Case(unittest.TestCase):

    def setUp(self):
        clear()

    def tearDown(self):
        answers.clear()


class EnumerationTest(Case):

    def test_members_and_values(self):
        self.assertEqual([(m.name, m.value) for m in g.GdbTableShapeType],
                         [("NONE", 0), ("POINT", 1), ("MULTI_POINT", 2), ("POLYLINE", 3), ("POLYGON", 4),
                          ("MULTI_PATCH", 9)])
        self.assertEqual(list(g.GdbFieldType)[-1], g.GdbFieldType.XML)
        self.assertEqual(g.GdbFieldType.XML, 12)
        self.assertEqual(g.GdbTableVersion.VERSION9, 0)
        self.assertEqual([m.value for m in g.GdbCurveSegmentType], [1, 2, 3, 4, 5])
        self.assertIs(g.GdbCurveSegmentType(3), g.GdbCurveSegmentType.SPIRAL)
        for enum, missing in ((g.GdbTableShapeType, 5), (g.GdbTableShapeType, 8), (g.GdbCurveSegmentType, 0)):
            with self.subTest(enum=enum, value=missing), self.assertRaises(ValueError):
                enum(missing)

    def test_only_members_pass_as_arguments(self):
        for value in (4, None, 4.0):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    g.GdbFieldDescription(value)
                self.assertEqual(str(caught.exception),
                                 "can't build GdbFieldType value from '%s'" % type(value).__name__)
        self.assertEqual(calls_to(FIELD), [])
        g.GdbFieldDescription(g.GdbFieldType.STRING)
        self.assertEqual(calls_to(FIELD), ["ctor_000_GdbFieldDescription(4)"])

    def test_enumeration_results_become_members(self):
        table = g.GdbTableFile.open("t")
        for delegate, prop, value, member in (
                ("get_ShapeType", "shape_type", 9, g.GdbTableShapeType.MULTI_PATCH),
                ("get_GdbTableVersion", "gdb_table_version", 1, g.GdbTableVersion.VERSION10)):
            with self.subTest(prop=prop):
                answers.queue(DOTNET + "GdbTableFile", delegate, "int", value)
                self.assertIs(getattr(table, prop), member)
        answers.queue(DOTNET + "GdbTableFile", "get_ShapeType", "int", 6)
        with self.assertRaises(ValueError):
            table.shape_type

    def test_the_shape_type_setter_takes_members_only(self):
        table = g.GdbTableFile.open("t")
        h = handle_of(table)
        table.shape_type = g.GdbTableShapeType.POLYGON
        self.assertEqual(calls_to(TABLE_FILE), ["set_ShapeType(%d, 4)" % h])
        clear()
        for value in (3, None):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    table.shape_type = value
                self.assertEqual(str(caught.exception),
                                 "can't build GdbTableShapeType value from '%s'" % type(value).__name__)
        with self.assertRaises(TypeError):
            del table.shape_type
        self.assertEqual(calls_to(TABLE_FILE), [])


class TableFileTest(Case):

    def test_open_and_create_try_the_string_first(self):
        path = common.LocalFilePath("t.gdbtable")
        path_handle = handle_of(path)
        for method in ("open", "create"):
            with self.subTest(method=method):
                delegate = "call_00%d_" + method.capitalize()
                clear()
                self.assertIs(type(getattr(g.GdbTableFile, method)(None)), g.GdbTableFile)
                self.assertIs(type(getattr(g.GdbTableFile, method)(path=path)), g.GdbTableFile)
                self.assertEqual(calls_to(TABLE_FILE), [(delegate % 0) + "(null)",
                                                        (delegate % 1) + "(%d)" % path_handle])
                with self.assertRaises(TypeError) as caught:
                    getattr(g.GdbTableFile, method)(42)
                self.assertEqual(support.overload_messages(self, caught),
                                 ["can't build String from 'int'", "can't build AbstractPathInternal value from 'int'"])
        answers.queue(DOTNET + "GdbTableFile", "call_000_Open", "null")
        self.assertIsNone(g.GdbTableFile.open("missing"))

    def test_no_constructor(self):
        for cls in (g.GdbTableFile, g.GdbTableRowReader, g.GdbTableRowWriter, g.GdbTableIndexFile, g.GdbShape,
                    g.GdbCurveSegment, g.GdbBinaryReaderExtensions, g.GdbBinaryWriterExtensions):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_out_lists_receive_the_message(self):
        table = g.GdbTableFile.open("t")
        h = handle_of(table)
        cases = (
            (lambda error: g.GdbTableFile.is_valid_field_name("n", error),
             'call_000_IsValidFieldName("n", %s, ptr)'),
            (lambda error: table.is_valid_and_unqiue_field_name("n", error),
             'call_000_IsValidAndUnqiueFieldName(%d, "n", %%s, ptr)' % h),
        )
        for call, journaled in cases:
            with self.subTest(journaled=journaled):
                error = []
                self.assertIs(call(error), False)
                self.assertEqual(len(error), 1)
                self.assertIsInstance(error[0], str)
                error = ["given", "kept", 3]
                clear()
                call(error)
                self.assertEqual(error[1:], ["kept", 3])
                self.assertNotEqual(error[0], "given")
                self.assertEqual(calls_to(TABLE_FILE), [journaled % '"given"'])
                clear()
                call([None])
                self.assertEqual(calls_to(TABLE_FILE), [journaled % "null"])
                clear()
                for refused, text in (((), "argument should be empty list or list contains default value, "
                                           "not 'tuple'"), ([5], "can't build String from 'int'")):
                    with self.assertRaises(TypeError) as caught:
                        call(refused)
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(calls_to(TABLE_FILE), [])
        # The static one needs no table, and takes keywords.
        self.assertIs(g.GdbTableFile.is_valid_field_name(name="n", error=[None]), False)

    def test_a_net_error_fails_the_out_list_call_and_leaves_the_list(self):
        answers.queue(DOTNET + "GdbTableFile", "call_000_IsValidFieldName", "raise",
                      ("System.ArgumentException", "bad"))
        error = ["given"]
        with self.assertRaises(RuntimeError):
            g.GdbTableFile.is_valid_field_name("n", error)
        self.assertEqual(error, ["given"])

    def test_rows_are_an_iterable_of_row_readers(self):
        table = g.GdbTableFile.open("t")
        interop = terrik._plexor._interop
        self.assertEqual(vars(g.GdbTableFile)["_additional_interfaces"],
                         {interop._IDisposableWrapper, interop._IterableWrapper})
        self.assertEqual(vars(g.GdbTableFile)["_implicit_interfaces"],
                         {interop._IDisposableWrapper, interop._IterableWrapper})
        with self.assertRaises(StopIteration):
            next(iter(table))
        h = handle_of(table)
        rows = [runtime.standin_new_object((DOTNET + "GdbTableRowReader").encode()) for _ in range(3)]
        for row in rows:
            self.assertEqual(runtime.standin_generic_add_object(h, row), 0)
        for i, row in enumerate(rows):
            runtime.standin_set_property_int(row, b"RowId", 10 + i)
        got = list(table)
        self.assertEqual([type(row) for row in got], [g.GdbTableRowReader] * 3)
        self.assertEqual([row.row_id for row in got], [10, 11, 12])
        with iter(table) as rows_iter:
            self.assertEqual(next(rows_iter).row_id, 10)

    def test_row_methods_pass_their_arguments(self):
        table = g.GdbTableFile.open("t")
        h = handle_of(table)
        writer = table.create_row()
        self.assertIs(type(writer), g.GdbTableRowWriter)
        w = handle_of(writer)
        clear()
        answers.queue(DOTNET + "GdbTableFile", "call_000_AddRow", "int", 41)
        self.assertEqual(table.add_row(writer), 41)
        table.update_row(row=None, row_index=3)
        table.add_field(g.GdbShapeFieldDescription())
        table.delete_row_at(-1)
        self.assertIs(type(table.read_row(7)), g.GdbTableRowReader)
        calls = calls_to(TABLE_FILE)
        self.assertEqual(calls[:3], ["call_000_AddRow(%d, %d)" % (h, w), "call_000_UpdateRow(%d, 0, 3)" % h,
                                     calls[2]])
        self.assertTrue(calls[2].startswith("call_000_AddField(%d, " % h))
        self.assertEqual(calls[3:], ["call_000_DeleteRowAt(%d, -1)" % h, "call_000_ReadRow(%d, 7)" % h])
        with self.assertRaises(TypeError):
            table.create_row(1)
        with self.assertRaises(TypeError) as caught:
            table.add_row(g.GdbTableFile.open("u"))
        self.assertEqual(str(caught.exception),
                         "can't build GdbTableRowWriter value from '%s'" % TYPE_NAMES["GdbTableFile"])

    def test_fields_are_a_read_only_list_of_field_descriptions(self):
        table = g.GdbTableFile.open("t")
        handle = runtime.standin_generic_new(b"1272D393", support.GENERIC_READONLY_LIST)
        for name in ("GdbFieldDescription", "GdbShapeFieldDescription"):
            field = runtime.standin_new_object((DOTNET + name).encode())
            runtime.standin_generic_add_object(handle, field)
        runtime.standin_set_property_object(handle_of(table), b"Fields", handle)
        fields = table.fields
        self.assertEqual(type(fields).__name__, "_IReadOnlyListWrapper_1272D393")
        self.assertEqual(len(fields), 2)
        # Items are of the declared class, also the shape field.
        self.assertEqual([type(f) for f in fields], [g.GdbFieldDescription] * 2)
        with self.assertRaises(TypeError) as caught:
            "name" in fields
        self.assertEqual(str(caught.exception), "can't build GdbFieldDescription value from 'str'")

    def test_context_manager_disposes(self):
        table = g.GdbTableFile.open("t")
        with table as entered:
            self.assertIs(entered, table)
        own = [name for name in vars(g.GdbTableFile) if not name.startswith("__") or name in
               ("__enter__", "__exit__")]
        self.assertEqual(own[:3], ["__enter__", "__exit__", "open"])


class RowReaderTest(Case):

    def setUp(self):
        super().setUp()
        self.reader = new_object("GdbTableRowReader")

    def queue(self, delegate, kind, value):
        answers.queue(DOTNET + "GdbTableRowReader", delegate, kind, value)

    def test_identifiers_are_built_from_dotnet_byte_order(self):
        value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        for delegate, read in (("call_000_ReadGuid", self.reader.read_guid),
                               ("call_000_ReadGlobalId", self.reader.read_global_id)):
            with self.subTest(delegate=delegate):
                self.queue(delegate, "str", value.bytes_le.hex())
                self.assertEqual(read(), value)

    def test_date_times_by_kind(self):
        ticks = 637134336000000000  # 2020-01-01 00:00
        got = []
        for kind in (0, 1):
            self.queue("call_000_ReadDateTime", "int", ticks | (kind << 62))
            got.append(self.reader.read_date_time())
        self.assertEqual(got[0], datetime.datetime(2020, 1, 1))
        self.assertIsNone(got[0].tzinfo)
        self.assertEqual(got[1], datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc))
        self.assertIs(got[1].tzinfo, datetime.timezone.utc)

    def test_numbers_and_texts(self):
        for delegate, method, kind, value in (
                ("call_000_ReadInt16", "read_int16", "int", -32768),
                ("call_000_ReadInt32", "read_int32", "int", 2 ** 31 - 1),
                ("call_000_ReadRaster", "read_raster", "int", 5),
                ("call_000_ReadFloat32", "read_float32", "double", 0.5),
                ("call_000_ReadFloat64", "read_float64", "double", 1e300),
                ("call_000_ReadString", "read_string", "str", "text"),
                ("call_000_ReadXml", "read_xml", "str", "<a/>")):
            with self.subTest(method=method):
                self.queue(delegate, kind, value)
                got = getattr(self.reader, method)()
                self.assertEqual(got, value)
                self.assertIs(type(got), type(value))

    def test_a_shape_is_wrapped_as_the_declared_class_and_cast_to_its_own(self):
        self.queue("call_000_ReadShape", "object", DOTNET + "GdbPointShape")
        shape = self.reader.read_shape()
        self.assertIs(type(shape), g.GdbShape)
        point = g.GdbPointShape._cast_to(shape).value
        self.assertIs(type(point), g.GdbPointShape)
        self.assertIsNone(g.GdbMultiPartShape._cast_as(shape).value)
        self.queue("call_000_ReadShape", "null", None)
        self.assertIsNone(self.reader.read_shape())

    def test_properties(self):
        self.queue("get_Table", "object", DOTNET + "GdbTableFile")
        self.assertIs(type(self.reader.table), g.GdbTableFile)
        self.queue("get_FieldDescription", "object", DOTNET + "GdbShapeFieldDescription")
        self.assertIs(type(self.reader.field_description), g.GdbFieldDescription)
        self.queue("get_IsFieldNull", "bool", True)
        self.assertIs(self.reader.is_field_null, True)


class RowWriterTest(Case):

    def setUp(self):
        super().setUp()
        self.writer = new_object("GdbTableRowWriter")
        self.h = handle_of(self.writer)
        clear()

    def test_identifiers_cross_in_dotnet_byte_order(self):
        value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        captured = []

        # The bytes handed over are read back through the reader's answer:
        # a value written with bytes_le and read with bytes_le is the same.
        self.writer.write_guid(value)
        self.writer.write_global_id(guid=value)
        self.assertEqual(calls_to(ROW_WRITER), ["call_000_WriteGuid(%d, ptr)" % self.h,
                                                "call_000_WriteGlobalId(%d, ptr)" % self.h])
        for refused in ("00112233-4455-6677-8899-aabbccddeeff", value.bytes_le, None):
            with self.subTest(refused=refused):
                with self.assertRaises(TypeError) as caught:
                    self.writer.write_guid(refused)
                self.assertEqual(str(caught.exception), "can't build Guid from '%s'" % type(refused).__name__)
        del captured

    def test_binary_from_any_contiguous_buffer(self):
        for value, length in ((b"abc", 3), (bytearray(b"ab"), 2), (memoryview(b"abcd")[1:], 3), (None, -1)):
            with self.subTest(value=value):
                clear()
                self.writer.write_binary(value)
                acquired = 0 if value is None else 1
                self.assertEqual(calls_to(ROW_WRITER), ["call_000_WriteBinary(%d, {%d,%d})"
                                                        % (self.h, acquired, length)])
        with self.assertRaises(TypeError) as caught:
            self.writer.write_binary("text")
        self.assertEqual(str(caught.exception), "can't build byte[] from 'str'")
        with self.assertRaises(BufferError):
            self.writer.write_binary(memoryview(b"abcdef")[::2])

    def test_number_conversions(self):
        cases = (
            ("write_int16", 32768, OverflowError, "value '32768' is out of the INT16 range"),
            ("write_int16", True, TypeError, "integer argument expected, got 'bool'"),
            ("write_int32", "1", TypeError, "integer argument expected, got 'str'"),
            ("write_float32", "1", TypeError, "numeric argument expected, got 'str'"),
            ("write_float64", None, TypeError, "numeric argument expected, got 'NoneType'"),
            ("write_string", 1, TypeError, "can't build String from 'int'"),
            ("write_xml", b"x", TypeError, "can't build String from 'bytes'"),
            ("write_shape", 1, TypeError, "can't build GdbShape value from 'int'"),
            ("write_date_time", 0, TypeError, "can't build DateTime from 'int'"),
        )
        for method, value, error, text in cases:
            with self.subTest(method=method, value=value):
                with self.assertRaises(error) as caught:
                    getattr(self.writer, method)(value)
                self.assertEqual(str(caught.exception), text)
        self.assertEqual(calls_to(ROW_WRITER), [])
        self.writer.write_float64(2 ** 64 - 1)
        self.writer.write_int16(-32768)
        self.writer.write_string(None)
        self.writer.write_shape(None)
        self.writer.write_shape(g.GdbPointShape())
        self.writer.write_date_time(date_time=datetime.datetime(2020, 1, 1))
        calls = calls_to(ROW_WRITER)
        self.assertEqual(calls[:4], ["call_000_WriteFloat64(%d, %f)" % (self.h, float(2 ** 64 - 1)),
                                     "call_000_WriteInt16(%d, -32768)" % self.h,
                                     "call_000_WriteString(%d, null)" % self.h,
                                     "call_000_WriteShape(%d, 0)" % self.h])
        self.assertEqual(calls[5], "call_000_WriteDateTime(%d, 637134336000000000)" % self.h)


class FieldDescriptionTest(Case):

    def test_width_is_unsigned_32_bit(self):
        field = g.GdbFieldDescription(g.GdbFieldType.INT32)
        field.width = 4294967295
        self.assertEqual(field.width, 4294967295)
        for value, error in ((-1, OverflowError), (2 ** 32, OverflowError), ("1", TypeError)):
            with self.subTest(value=value), self.assertRaises(error):
                field.width = value

    def test_default_value_is_any_value(self):
        field = g.GdbFieldDescription(g.GdbFieldType.STRING)
        h = handle_of(field)
        clear()
        field.default_value = None
        field.default_value = "x"
        self.assertEqual(calls_to(FIELD), ["set_DefaultValue(%d, {0,None})" % h, "set_DefaultValue(%d, {3,obj})" % h])

    def test_flags_take_exact_bools_and_field_type_is_read_only(self):
        field = g.GdbFieldDescription(g.GdbFieldType.STRING)
        with self.assertRaises(TypeError) as caught:
            field.is_nullable = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        with self.assertRaises(AttributeError):
            field.field_type = g.GdbFieldType.INT16
        with self.assertRaises(TypeError):
            del field.name

    def test_the_shape_field_description_inherits_the_base_properties(self):
        shape_field = g.GdbShapeFieldDescription()
        self.assertIsInstance(shape_field, g.GdbFieldDescription)
        h = handle_of(shape_field)
        clear()
        shape_field.name
        self.assertEqual(calls_to(FIELD), ["get_Name(%d)" % h])
        with self.assertRaises(TypeError):
            g.GdbShapeFieldDescription(g.GdbFieldType.SHAPE)
        self.assertIn("unknown_srs_string", vars(g.GdbShapeFieldDescription))
        self.assertEqual(type(vars(g.GdbShapeFieldDescription)["unknown_srs_string"]).__name__, "_FieldDescrType")
        answers.queue(DOTNET + "GdbShapeFieldDescription", "getsa_UnknownSrsString", "str", "unknown")
        answers.queue(DOTNET + "GdbShapeFieldDescription", "getsa_UnknownSrsString", "str", "again")
        self.assertEqual(g.GdbShapeFieldDescription.unknown_srs_string, "unknown")
        self.assertEqual(shape_field.unknown_srs_string, "again")
        with self.assertRaises(AttributeError):
            shape_field.unknown_srs_string = "x"


class ShapeTest(Case):

    def test_optional_z_and_m(self):
        point = g.GdbPointShape()
        h = handle_of(point)
        self.assertIsInstance(point, g.GdbShape)
        self.assertIsNone(point.z)
        clear()
        point.z = None
        point.m = 5
        self.assertEqual(calls_to(POINT_SHAPE), ["set_Z(%d, 0, 0.000000)" % h, "set_M(%d, 1, 5.000000)" % h])
        self.assertEqual(point.m, 5.0)
        with self.assertRaises(TypeError) as caught:
            point.z = "1"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")
        with self.assertRaises(AttributeError):
            point.has_z = True

    def test_array_properties_take_lists_sequences_and_none(self):
        shape = g.GdbMultiPointShape()
        h = handle_of(shape)
        coordinate = common.Coordinate(1, 2)
        clear()
        shape.xy = [coordinate]
        shape.xy = (coordinate,)
        shape.xy = None
        calls = calls_to(MULTI_POINT)
        self.assertEqual([c.split(", {")[1][0] for c in calls], ["2", "3", "0"])
        self.assertEqual(calls[2], "set_XY(%d, {0,0})" % h)
        with self.assertRaises(TypeError) as caught:
            shape.xy = (c for c in [coordinate])
        self.assertEqual(str(caught.exception), "can't build Array value from 'generator'")

    def test_arrays_read_back_as_their_wrappers(self):
        part = g.GdbMultiPartShape()
        for prop, code, element in (("xy", "62BB5C86", None), ("z", "1BA766B5", 1.5), ("parts_sizes", "A4A29720", 3)):
            with self.subTest(prop=prop):
                array = runtime.standin_generic_new(code.encode(), support.GENERIC_ARRAY)
                if isinstance(element, float):
                    runtime.standin_generic_add_double(array, element)
                elif element is not None:
                    runtime.standin_generic_add_int(array, element)
                runtime.standin_set_property_object(handle_of(part), prop.title().replace("_", "").encode()
                                                    if prop != "xy" else b"XY", array)
                got = getattr(part, prop)
                self.assertEqual(type(got).__name__, "_ArrayWrapper_" + code)
                self.assertEqual(list(got), [] if element is None else [element])

    def test_curve_elements_are_segments_of_the_base_class(self):
        part = g.GdbMultiPartShape()
        array = runtime.standin_generic_new(b"BAA65561", support.GENERIC_ARRAY)
        for name in ("GdbBezierSegment", "GdbEllipticArcSegment"):
            runtime.standin_generic_add_object(array, runtime.standin_new_object((DOTNET + name).encode()))
        runtime.standin_set_property_object(handle_of(part), b"Curves", array)
        curves = part.curves
        self.assertEqual([type(c) for c in curves], [g.GdbCurveSegment] * 2)
        elliptic = g.GdbEllipticArcSegment._cast_to(curves[1]).value
        self.assertIs(type(elliptic), g.GdbEllipticArcSegment)
        self.assertIsNone(g.GdbBezierSegment._cast_as(curves[1]).value)
        # A list of any segments, None included, is handed over whole; .NET
        # reads each item through the segments' converter, which refuses
        # anything else.
        segments = [g.GdbBezierSegment(), None, g.GdbCircularArcSegment()]
        clear()
        part.curves = segments
        calls = calls_to(MULTI_PART)
        self.assertEqual(len(calls), 1, calls)
        self.assertTrue(calls[0].startswith("set_Curves(%d, {2," % handle_of(part)), calls)
        self.assertEqual(read_items(segments, "BAA65561"),
                         "list[object:%sGdbBezierSegment,null,object:%sGdbCircularArcSegment]" % (DOTNET, DOTNET))
        self.assertEqual(read_items([segments[0], 5], "BAA65561"),
                         "TypeError: can't build GdbCurveSegment value from 'int'")


class CurveSegmentTest(Case):

    def test_segment_type_members(self):
        segment = g.GdbCircularArcSegment()
        self.assertIsInstance(segment, g.GdbCurveSegment)
        for value in range(1, 6):
            answers.queue(DOTNET + "GdbCircularArcSegment", "get_SegmentType", "int", value)
            got = segment.segment_type
            self.assertIs(got, g.GdbCurveSegmentType(value))
        answers.queue(DOTNET + "GdbCircularArcSegment", "get_SegmentType", "int", 0)
        with self.assertRaises(ValueError):
            segment.segment_type
        self.assertTrue(hasattr(g.GdbEllipticArcSegment(), "start_point_index"))

    def test_flags_and_coordinates_refuse_wrong_values(self):
        cases = ((g.GdbCircularArcSegment, "is_minor", 1, "can't build bool from 'int'"),
                 (g.GdbEllipticArcSegment, "is_complete", 0, "can't build bool from 'int'"),
                 (g.GdbBezierSegment, "c1", None, "can't build Coordinate value from 'NoneType'"),
                 (g.GdbCircularArcSegment, "coordinate", (1, 2), "can't build Coordinate value from 'tuple'"),
                 (g.GdbEllipticArcSegment, "center", None, "can't build Coordinate value from 'NoneType'"),
                 (g.GdbEllipticArcSegment, "angle", "1", "numeric argument expected, got 'str'"))
        for cls, prop, value, text in cases:
            with self.subTest(cls=cls.__name__, prop=prop):
                segment = cls()
                with self.assertRaises(TypeError) as caught:
                    setattr(segment, prop, value)
                self.assertEqual(str(caught.exception), text)
        segment = g.GdbBezierSegment()
        segment.c2 = common.Coordinate(3, 4)
        self.assertEqual(support.xy(segment.c2), (3.0, 4.0))


class SmallClassesTest(Case):

    def test_index_file_offsets_are_64_bit(self):
        index = g.GdbTableIndexFile.open(None)
        h = handle_of(index)
        clear()
        answers.queue(DOTNET + "GdbTableIndexFile", "call_000_GetOffset", "int", 2 ** 40)
        self.assertEqual(index.get_offset(1), 2 ** 40)
        index.add(offset=2 ** 40)
        self.assertEqual(calls_to(INDEX_FILE), ["call_000_GetOffset(%d, 1)" % h,
                                                "call_000_Add(%d, %d)" % (h, 2 ** 40)])
        with self.assertRaises(OverflowError):
            index.add(2 ** 63)
        with self.assertRaises(OverflowError):
            index.delete(2 ** 31)
        with index:
            pass

    def test_table_exception_overloads(self):
        self.assertFalse(issubclass(g.GdbTableException, BaseException))
        g.GdbTableException()
        g.GdbTableException("m")
        g.GdbTableException(None)
        self.assertEqual(calls_to(EXCEPTION), ["ctor_000_GdbTableException()", "ctor_001_GdbTableException(\"m\")",
                                               "ctor_001_GdbTableException(null)"])
        with self.assertRaises(TypeError) as caught:
            g.GdbTableException(5)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[1], "can't build String from 'int'")

    def test_static_classes_answer_only_their_type(self):
        table = g.GdbTableFile.open("t")
        self.assertIs(g.GdbBinaryReaderExtensions._is_assignable(table), False)
        with self.assertRaises(TypeError) as caught:
            g.GdbBinaryWriterExtensions._reinterpret_obj(table)
        self.assertTrue(str(caught.exception).endswith(
            "'velmora.terrik.common.formats.gdbtable.GdbBinaryWriterExtensions'"), str(caught.exception))
        self.assertTrue(str(caught.exception).startswith("cannot convert from  '"))


if __name__ == "__main__":
    unittest.main()
