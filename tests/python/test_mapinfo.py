"""The MapInfo package and its interchange-format module against the
stand-in: the enumerations and the static sizes, the exception wrapper,
columns and rows, coordinate systems and datums, the MIF tokens and
tokenizer, and the constructors and header of the MID and MIF readers."""
import datetime
import textwrap
import unittest

import support
from support import calls_to, handle_of

terrik = common = m = ic = mirrant = runtime = answers = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo."
IC_NS = NS + "PxrNs_InterchangeFormat."
COLUMN = NS + "PxrCs_Column_049D6E78"
COORDINATE_SYSTEM = NS + "PxrCs_Coordina_F58FBEB1"
DATUM = NS + "PxrCs_Datum_135AE437"
SIZES = NS + "PxrCs_MapInfoS_E66E86ED"
EXCEPTION = NS + "PxrCs_MapInfoE_8F2FFE47"
DATA_ROW = NS + "PxrCs_IDataRow_3904285E"
TOKEN = IC_NS + "PxrCs_MifToken_BC239FFD"
TOKENIZER = IC_NS + "PxrCs_MifToken_18785FAD"
MID = IC_NS + "PxrCs_MidReade_D8B988BF"
MIF = IC_NS + "PxrCs_MifReade_0AD5C560"
DOTNET = "Velmora.Terrik.Common.Formats.MapInfo."
IC_DOTNET = DOTNET + "InterchangeFormat."
DISPOSE = "Velmora.Plexor.Interop.ObjectHost::Dispose(%d)"


def setUpModule():
    global terrik, common, m, ic, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, support.GENERIC_PROTOTYPES)
    common = terrik.common
    m = common.formats.mapinfo
    ic = m.interchangeformat
    answers = support.Answers(runtime)


def clear():
    runtime.standin_journal_clear()


def a_row():
    """An IDataRow over a new .NET object (the stand-in answers its members)."""
    reader = ic.MidReader("a.mid", ",", "utf-8")
    runtime.standin_generic_add_object(handle_of(reader), runtime.standin_new_object((DOTNET + "Datum").encode()))
    return reader[0]


class Case(unittest.TestCase):

    def setUp(self):
        clear()

    def tearDown(self):
        answers.clear()


class EnumerationAndSizesTest(Case):

    def test_members_values_and_module(self):
        self.assertEqual(m.ColumnType.DATE_TIME, 8)
        self.assertIs(m.ColumnType(4), m.ColumnType.DECIMAL)
        self.assertIs(m.UnitId(-1), m.UnitId.UNKNOWN)
        self.assertIs(m.UnitId(13), m.UnitId.EMPTY)
        for enum, missing in ((m.UnitId, 10), (m.UnitId, 12), (m.UnitId, 14), (m.UnitId, 29), (m.ColumnType, 10),
                              (ic.MifTokenType, 8)):
            with self.subTest(enum=enum, value=missing), self.assertRaises(ValueError):
                enum(missing)
        self.assertEqual((m.ColumnType.__module__, m.UnitId.__module__, ic.MifTokenType.__module__),
                         ("velmora.terrik.common.formats.mapinfo",) * 2 + (ic.__name__,))

    def test_sizes_are_read_from_dotnet_on_each_access(self):
        answers.queue(DOTNET + "MapInfoSizes", "getsa_HeaderSize", "int", 512)
        answers.queue(DOTNET + "MapInfoSizes", "getsa_HeaderSize", "int", 1024)
        self.assertEqual(m.MapInfoSizes.HEADER_SIZE, 512)
        self.assertEqual(m.MapInfoSizes().HEADER_SIZE, 1024)
        self.assertEqual([c for c in calls_to(SIZES) if c.startswith("getsa_")],
                         ["getsa_HeaderSize()", "getsa_HeaderSize()"])
        answers.queue(DOTNET + "MapInfoSizes", "getsa_SegmentHeader450", "int", -32768)
        self.assertEqual(m.MapInfoSizes.SEGMENT_HEADER450, -32768)
        with self.assertRaises(AttributeError):
            m.MapInfoSizes().HEADER_SIZE = 1
        # The class is a static type: its attributes cannot be set either.
        with self.assertRaises(TypeError):
            m.MapInfoSizes.HEADER_SIZE = 1
        self.assertEqual(type(vars(m.MapInfoSizes)["HEADER_SIZE"]).__name__, "_FieldDescrType")

    def test_the_exception_wrapper(self):
        self.assertIs(type(m.MapInfoException()), m.MapInfoException)
        m.MapInfoException(message="text")
        m.MapInfoException(None)
        self.assertEqual(calls_to(EXCEPTION)[0], "ctor_000_MapInfoException()")
        self.assertEqual(calls_to(EXCEPTION)[2], "ctor_001_MapInfoException(null)")
        with self.assertRaises(TypeError) as caught:
            m.MapInfoException(5)
        self.assertEqual(len(support.overload_messages(self, caught)), 2)
        self.assertEqual(support.overload_messages(self, caught)[1], "can't build String from 'int'")
        self.assertFalse(isinstance(m.MapInfoException(), BaseException))

    def test_the_registry_knows_the_classes(self):
        # An object-typed result is made as the class registered for its
        # runtime type (the stand-in makes no object of an interface).
        field = common.formats.gdbtable.GdbFieldDescription(common.formats.gdbtable.GdbFieldType.STRING)
        names = {"Column": m.Column, "CoordinateSystem": m.CoordinateSystem, "Datum": m.Datum,
                 "MapInfoException": m.MapInfoException,
                 "MapInfoSizes": m.MapInfoSizes, "InterchangeFormat.MidReader": ic.MidReader,
                 "InterchangeFormat.MifReader": ic.MifReader, "InterchangeFormat.MifToken": ic.MifToken,
                 "InterchangeFormat.MifTokenizer": ic.MifTokenizer}
        for name, cls in names.items():
            with self.subTest(name=name):
                answers.queue("Velmora.Terrik.Common.Formats.GdbTable.GdbFieldDescription", "get_DefaultValue",
                              "object", DOTNET + name)
                self.assertIs(type(field.default_value), cls)


class ColumnTest(Case):

    def test_properties_and_their_converters(self):
        column = m.Column()
        h = handle_of(column)
        clear()
        column.name = None
        column.column_type = m.ColumnType.FLOAT
        column.width = 10
        self.assertEqual(calls_to(COLUMN), ["set_Name(%d, null)" % h, "set_ColumnType(%d, 5)" % h,
                                            "set_Width(%d, 10)" % h])
        for value in (0, None, 5.0):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                column.column_type = value
            self.assertEqual(str(caught.exception), "can't build ColumnType value from '%s'" % type(value).__name__)
        with self.assertRaises(TypeError) as caught:
            column.precision = "2"
        self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")

    def test_get_type_is_the_static_call_of_the_dotnet_class(self):
        answers.queue(DOTNET + "Column", "call_000_GetType", "int", 8)
        self.assertIs(m.Column.get_type(type_name="Char"), m.ColumnType.DATE_TIME)
        answers.queue(DOTNET + "Column", "call_000_GetType", "int", 9)
        self.assertIs(m.Column().get_type("Logical"), m.ColumnType.LOGICAL)
        self.assertEqual([c for c in calls_to(COLUMN) if c.startswith("call_")],
                         ['call_000_GetType("Char")', 'call_000_GetType("Logical")'])
        with self.assertRaises(TypeError) as caught:
            m.Column.get_type(3)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        self.assertEqual([n for n in vars(m.Column) if n == "get_type"], ["get_type"])

    def test_equality_asks_dotnet(self):
        first, second = m.Column(), m.Column()
        clear()
        first == second
        self.assertTrue(any("Equals" in entry for entry in support.journal()), support.journal())

    def test_the_column_type_survives_the_module_attribute(self):
        result = support.run_fresh(textwrap.dedent("""
            import velmora.terrik as t
            m = t.common.formats.mapinfo
            kept = m.ColumnType
            del m.ColumnType
            print(repr(m.Column().column_type), type(m.Column().column_type) is kept)
            """))
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.split()[-1], "True")


class DataRowTest(Case):

    def test_no_constructor(self):
        with self.assertRaises(TypeError) as caught:
            m.IDataRow()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_readers_by_type(self):
        row = a_row()
        h = handle_of(row)
        clear()
        for method, kind, value, expected in (
                ("read_character", "str", "abc", "abc"), ("read_integer", "int", -2 ** 31, -2 ** 31),
                ("read_small_integer", "int", -32768, -32768), ("read_large_integer", "int", 2 ** 62, 2 ** 62),
                ("read_decimal", "double", 2.5, 2.5), ("read_float", "double", -1.0, -1.0),
                ("read_logical", "bool", 1, True), ("is_null", "bool", 0, False)):
            with self.subTest(method=method):
                delegate = "call_000_" + "".join(p.capitalize() for p in method.split("_"))
                answers.queue(DOTNET + "IDataRow", delegate, kind, value)
                got = getattr(row, method)(2)
                self.assertEqual((got, type(got)), (expected, type(expected)))
                self.assertEqual(calls_to(DATA_ROW)[-1], "%s(%d, 2)" % (delegate, h))

    def test_dates_and_times_are_full_date_times(self):
        row = a_row()
        ticks = 637134336000000000  # 2020-01-01 00:00
        for method in ("read_date_time", "read_date", "read_time"):
            with self.subTest(method=method):
                delegate = "call_000_" + "".join(p.capitalize() for p in method.split("_"))
                answers.queue(DOTNET + "IDataRow", delegate, "int", ticks | (1 << 62))
                got = getattr(row, method)(field_index=0)
                self.assertIs(type(got), datetime.datetime)
                self.assertEqual(got, datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc))

    def test_the_field_index(self):
        row = a_row()
        row.is_null(field_index=0)
        row.is_null(0)
        self.assertEqual(calls_to(DATA_ROW)[-2:][0].split(",")[1], calls_to(DATA_ROW)[-1].split(",")[1])
        with self.assertRaises(TypeError):
            row.is_null()
        with self.assertRaises(TypeError) as caught:
            row.read_integer("0")
        self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")
        with self.assertRaises(OverflowError):
            row.read_integer(2 ** 31)


class CoordinateSystemAndDatumTest(Case):

    def test_coordinate_system_ranges_and_unit(self):
        system = m.CoordinateSystem()
        h = handle_of(system)
        system.projection_id = 255
        with self.assertRaises(OverflowError):
            system.projection_id = 256
        system.unit_id = m.UnitId.METER
        self.assertIn("set_UnitId(%d, 7)" % h, calls_to(COORDINATE_SYSTEM))
        with self.assertRaises(TypeError) as caught:
            system.unit_id = 7
        self.assertEqual(str(caught.exception), "can't build UnitId value from 'int'")
        answers.queue(DOTNET + "CoordinateSystem", "get_UnitId", "int", 10)
        with self.assertRaises(ValueError):
            system.unit_id
        answers.queue(DOTNET + "CoordinateSystem", "get_Datum", "object", DOTNET + "Datum")
        self.assertIs(type(system.datum), m.Datum)
        answers.queue(DOTNET + "CoordinateSystem", "get_ProjectionParameters", "null")
        self.assertIsNone(system.projection_parameters)
        with self.assertRaises(AttributeError):
            system.datum = m.Datum()

    def test_datum_values(self):
        datum = m.Datum()
        datum.id = -32768
        with self.assertRaises(OverflowError):
            datum.id = 32768
        with self.assertRaises(TypeError) as caught:
            datum.has_datum_parameters = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        datum.scale = 2
        self.assertEqual(calls_to(DATUM)[-1], "set_Scale(%d, 2.000000)" % handle_of(datum))
        with self.assertRaises(TypeError) as caught:
            datum.shift_x = "1"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")


class TokenTest(Case):

    def test_static_tokens_are_read_anew(self):
        first, second = ic.MifToken.eof, ic.MifToken.eof
        self.assertIs(type(first), ic.MifToken)
        self.assertIsNot(first, second)
        self.assertEqual([c for c in calls_to(TOKEN) if c.startswith("getsa_")], ["getsa_Eof()", "getsa_Eof()"])
        self.assertIs(type(ic.MifToken().newline), ic.MifToken)
        for name in ("open", "close", "comma"):
            getattr(ic.MifToken, name)
        self.assertEqual([c for c in calls_to(TOKEN) if c.startswith("getsa_")][-3:],
                         ["getsa_Open()", "getsa_Close()", "getsa_Comma()"])

    def test_factories_kinds_and_equality(self):
        self.assertIs(type(ic.MifToken.number("1.5")), ic.MifToken)
        ic.MifToken.string(text=None)
        ic.MifToken.keyword("Pline")
        self.assertEqual([c for c in calls_to(TOKEN) if c.startswith("call_")],
                         ['call_000_Number("1.5")', "call_000_String(null)", 'call_000_Keyword("Pline")'])
        token = ic.MifToken()
        for value, member in enumerate(ic.MifTokenType):
            answers.queue(IC_DOTNET + "MifToken", "get_TokenType", "int", value)
            self.assertIs(token.token_type, member)
        answers.queue(IC_DOTNET + "MifToken", "get_TokenType", "int", 8)
        with self.assertRaises(ValueError):
            token.token_type
        for value, shown in ((None, "NoneType"), (1, "int"), (m.Column(), m.__name__ + ".Column")):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                token.equals(value)
            self.assertEqual(str(caught.exception), "can't build MifToken value from '%s'" % shown)
        answers.queue(IC_DOTNET + "MifToken", "call_000_Equals", "bool", 1)
        self.assertIs(token.equals(other=ic.MifToken()), True)


class TokenizerTest(Case):

    def test_constructors(self):
        tokenizer = ic.MifTokenizer(None)
        path = common.LocalFilePath("a.mif")
        ic.MifTokenizer(path=path)
        calls = calls_to(TOKENIZER)
        self.assertEqual(calls[0], "ctor_000_MifTokenizer(null)")
        self.assertEqual(calls[1], "ctor_001_MifTokenizer(%d)" % handle_of(path))
        with self.assertRaises(TypeError) as caught:
            ic.MifTokenizer(3)
        self.assertEqual(support.overload_messages(self, caught),
                         ["can't build String from 'int'", "can't build AbstractPathInternal value from 'int'"])
        self.assertIs(type(tokenizer.peek_token()), ic.MifToken)

    def test_read_token_overloads(self):
        tokenizer = ic.MifTokenizer("a.mif")
        h = handle_of(tokenizer)
        clear()
        tokenizer.read_token()
        tokenizer.read_token(ic.MifTokenType.NUMBER, "a number")
        tokenizer.read_token(expected_type=ic.MifTokenType.EOF, description=None)
        self.assertEqual(calls_to(TOKENIZER), ["call_000_ReadToken(%d)" % h, 'call_001_ReadToken(%d, 6, "a number")' % h,
                                               "call_001_ReadToken(%d, 7, null)" % h])
        for args in ((6, "a number"), (ic.MifTokenType.NUMBER,)):
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                tokenizer.read_token(*args)
            self.assertEqual(len(support.overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            tokenizer.read_token(6, "d")
        self.assertEqual(support.overload_messages(self, caught)[1], "can't build MifTokenType value from 'int'")

    def test_readers_and_position(self):
        tokenizer = ic.MifTokenizer("a.mif")
        h = handle_of(tokenizer)
        clear()
        answers.queue(IC_DOTNET + "MifTokenizer", "call_000_ReadChar", "int", 0x2C)
        self.assertEqual(tokenizer.read_char(None), ",")
        answers.queue(IC_DOTNET + "MifTokenizer", "call_000_ReadDouble", "double", 1.25)
        self.assertEqual(tokenizer.read_double("x"), 1.25)
        tokenizer.seek(2 ** 40, new_line_number=3)
        self.assertEqual(calls_to(TOKENIZER)[-1], "call_000_Seek(%d, %d, 3)" % (h, 2 ** 40))
        with self.assertRaises(TypeError) as caught:
            tokenizer.seek("1", 2)
        self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")
        answers.queue(IC_DOTNET + "MifTokenizer", "get_Position", "int", 2 ** 40)
        self.assertEqual(tokenizer.position, 2 ** 40)
        tokenizer.skip_to_new_line()

    def test_the_encoding_is_an_object_and_is_set_from_a_string(self):
        tokenizer = ic.MifTokenizer("a.mif")
        h = handle_of(tokenizer)
        tokenizer.encoding = "utf-8"
        tokenizer.encoding = None
        self.assertEqual(calls_to(TOKENIZER)[-2:], ['set_Encoding(%d, "utf-8")' % h, "set_Encoding(%d, null)" % h])
        with self.assertRaises(TypeError) as caught:
            tokenizer.encoding = 65001
        self.assertEqual(str(caught.exception), "can't build String from 'int'")

    def test_with_disposes_even_when_the_block_raises(self):
        tokenizer = ic.MifTokenizer("a.mif")
        h = handle_of(tokenizer)
        with self.assertRaises(KeyError):
            with tokenizer as entered:
                self.assertIs(entered, tokenizer)
                raise KeyError("k")
        self.assertIn(DISPOSE % h, support.journal())


class ReaderTest(Case):

    def test_mid_reader_overloads(self):
        path = common.LocalFilePath("a.mid")
        ic.MidReader("a.mid", ",", "utf-8")
        ic.MidReader(path=path, separator="\t", encoding=None)
        ic.MidReader(None, ";", "x")
        calls = calls_to(MID)
        self.assertEqual(calls[:3], ['ctor_000_MidReader("a.mid", 44, "utf-8")',
                                     "ctor_001_MidReader(%d, 9, null)" % handle_of(path),
                                     'ctor_000_MidReader(null, 59, "x")'])
        for args, messages in (
                ((path, "ab", "utf-8"), ["can't build String from 'velmora.terrik.common.LocalFilePath'",
                                         "string must contain one UTF-16 code unit"]),
                (("a.mid", None, "utf-8"), ["can't build Char from 'NoneType'",
                                            "can't build AbstractPathInternal value from 'str'"]),
                (("a.mid",), None)):
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                ic.MidReader(*args)
            got = support.overload_messages(self, caught)
            self.assertEqual(len(got), 2)
            if messages is not None:
                self.assertEqual(got, messages)

    def test_mif_reader_and_its_header(self):
        reader = ic.MifReader(None)
        self.assertEqual(calls_to(MIF)[0], "ctor_000_MifReader(null)")
        answers.queue(IC_DOTNET + "MifReader", "get_Version", "int", 300)
        self.assertEqual(reader.version, 300)
        answers.queue(IC_DOTNET + "MifReader", "get_Delimiter", "int", 0x9)
        self.assertEqual(reader.delimiter, "\t")
        answers.queue(IC_DOTNET + "MifReader", "get_CharsetEncoding", "str", "WindowsLatin1")
        self.assertEqual(reader.charset_encoding, "WindowsLatin1")
        answers.queue(IC_DOTNET + "MifReader", "get_CoordinateSystem", "object", DOTNET + "CoordinateSystem")
        self.assertIs(type(reader.coordinate_system), m.CoordinateSystem)
        answers.queue(IC_DOTNET + "MifReader", "get_CoordinateSystem", "null")
        self.assertIsNone(reader.coordinate_system)
        answers.queue(IC_DOTNET + "MifReader", "get_Columns", "null")
        self.assertIsNone(reader.columns)

    def test_the_common_object_type_is_optional(self):
        kinds = m.graphicalobjects.GraphicalObjectType
        reader = ic.MifReader("a.mif")
        seen = m.IGraphcialObjectsFile._cast_to(reader).value
        for owner, dotnet in ((reader, IC_DOTNET + "MifReader"), (seen, DOTNET + "IGraphcialObjectsFile")):
            with self.subTest(owner=type(owner).__name__):
                self.assertIsNone(owner.common_graphical_objects_type)
                answers.queue(dotnet, "get_CommonGraphicalObjectsType", "int", 5)
                self.assertIs(owner.common_graphical_objects_type, kinds.REGION)
                answers.queue(dotnet, "get_CommonGraphicalObjectsType", "null")
                self.assertIsNone(owner.common_graphical_objects_type)
                answers.queue(dotnet, "get_CommonGraphicalObjectsType", "int", 12)
                with self.assertRaises(ValueError):
                    owner.common_graphical_objects_type

    def test_the_columns_are_a_read_only_list_of_columns(self):
        reader = ic.MifReader("a.mif")
        columns = runtime.standin_generic_new(b"049D6E78", support.GENERIC_READONLY_LIST)
        kept = [m.Column(), m.Column()]
        for column in kept:
            self.assertEqual(runtime.standin_generic_add_object(columns, handle_of(column)), 0)
        runtime.standin_set_property_object(handle_of(reader), b"Columns", columns)
        runtime.standin_free_handle(columns)
        listed = reader.columns
        self.assertEqual(type(listed).__name__, "_IReadOnlyListWrapper_049D6E78")
        self.assertEqual([type(c) for c in listed], [m.Column] * 2)
        with self.assertRaises(TypeError) as caught:
            "NAME" in listed
        self.assertEqual(str(caught.exception), "can't build Column value from 'str'")
        # A column goes to .NET as a value, compared by value: the two
        # default columns are equal.
        self.assertEqual(listed.count(kept[0]), 2)
        self.assertEqual(listed.index(kept[1]), 0)

    def test_a_reader_is_no_instance_of_its_interface(self):
        reader = ic.MidReader("a.mid", ",", "utf-8")
        self.assertNotIsInstance(reader, m.IDataRowsFile)
        with self.assertRaises(TypeError) as caught:
            m.IDataRowsFile._reinterpret_obj(reader)
        self.assertEqual(str(caught.exception), "cannot convert from  'velmora.terrik.common.formats.mapinfo.interchangeformat.MidReader' to "
                                                "'velmora.terrik.common.formats.mapinfo.IDataRowsFile'")
        for cls in (m.IDataRowsFile, m.IGraphcialObjectsFile):
            with self.subTest(cls=cls), self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")


if __name__ == "__main__":
    unittest.main()
