"""The dBase classes of velmora.terrik.common.formats.dbase against the
stand-in interop assembly: opening and creating tables (the str-path
overload first, the path-wrapper overload second), fields and records
addressed by a 64-bit record index and a 32-bit field index, every read and
write with the arguments its delegate receives, the table as a context
manager, the field value type, the options and the exception wrapper."""
import datetime
import unittest

import support
from support import calls_to, handle_of, overload_messages

terrik = None
common = None
dbase = None
mirrant = None
runtime = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_DBase."
DBASE = NS + "PxrCs_DBase_C090C332"
FIELD = NS + "PxrCs_DBaseFie_AAA43266"
OPTIONS = NS + "PxrCs_DBaseOpt_C8B5D577"
EXCEPTION = NS + "PxrCs_DBaseExc_9FAEA66B"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"

NO_CONSTRUCTOR = "type has no available constructor"
ONE_UNIT = "string must contain one UTF-16 code unit"

EXTRA_PROTOTYPES = (
    ("standin_is_disposed", support.ctypes.c_int32, [support.ctypes.c_int64]),
)


def setUpModule():
    global terrik, common, dbase, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    common = terrik.common
    dbase = common.formats.dbase


def clear():
    runtime.standin_journal_clear()


_counter = [0]


def new_table(fields=(("NAME", "C", 20, 0), ("COUNT", "N", 10, 0))):
    """A new table of its own path with the given fields and no records."""
    _counter[0] += 1
    table = dbase.DBase.create("table-%d.dbf" % _counter[0], None)
    for name, kind, width, precision in fields:
        table.add_field(name, kind, width, precision)
    return table


class TypesTest(unittest.TestCase):

    def test_names_markers_and_interface_sets(self):
        interop = terrik._plexor._interop
        for name, value in (("DBase", False), ("DBaseException", False), ("DBaseField", True),
                            ("DBaseOptions", False)):
            with self.subTest(name=name):
                cls = getattr(dbase, name)
                self.assertEqual(cls.__module__, "velmora.terrik.common.formats.dbase")
                self.assertEqual(cls.__bases__, (object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], Ellipsis if value else None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name == "DBase":
                    self.assertEqual(own["_additional_interfaces"], {interop._IDisposableWrapper})
                    self.assertEqual(own["_implicit_interfaces"], {interop._IDisposableWrapper})
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)

    def test_the_exception_wrapper_is_no_python_exception(self):
        self.assertFalse(issubclass(dbase.DBaseException, BaseException))
        error = dbase.DBaseException()
        with self.assertRaises(TypeError):
            raise error

    def test_members_of_each_class(self):
        casting = {"get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                   "_is_assignable"}
        table = {
            "DBase": ["open", "create", "edit", "add_field", "read_raw", "read_character", "read_integer",
                      "read_integer64", "read_number", "read_date", "read_logical", "read_binary_integer",
                      "is_null", "write_character", "write_integer", "write_integer64", "write_number",
                      "write_date", "write_logical", "write_binary_integer", "write_binary_integer64",
                      "write_binary_float", "write_raw_bytes", "write_null", "add_record", "delete_record",
                      "is_record_deleted", "read_field_value", "fields", "encoding", "records_count",
                      "__enter__", "__exit__"],
            "DBaseField": ["name", "type", "length", "decimals", "offset"],
            "DBaseOptions": ["write_code_page_file", "is_trim_long_data"],
            "DBaseException": [],
        }
        for name, members in table.items():
            with self.subTest(name=name):
                cls = getattr(dbase, name)
                for member in members + sorted(casting):
                    self.assertTrue(hasattr(cls, member), member)
        self.assertFalse(hasattr(dbase.DBaseException, "message"))

    def test_dbase_has_no_constructor(self):
        clear()
        with self.assertRaises(TypeError) as caught:
            dbase.DBase()
        self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
        self.assertEqual(calls_to(DBASE), [])


class OpeningTest(support.HandleBalance):

    def test_open_with_a_str_path_or_none_uses_the_first_overload(self):
        table = dbase.DBase.create("roads.dbf", None)
        clear()
        opened = dbase.DBase.open("roads.dbf", "cp1252")
        self.assertIs(type(opened), dbase.DBase)
        self.assertEqual(calls_to(DBASE), ['call_000_Open("roads.dbf", "cp1252")'])
        self.assertEqual(opened.encoding, "cp1252")
        clear()
        with self.assertRaises(RuntimeError):
            dbase.DBase.open(None, None)
        self.assertEqual(calls_to(DBASE), ["call_000_Open(null, null)"])
        del table

    def test_open_with_a_path_wrapper_uses_the_second_overload(self):
        dbase.DBase.create("/data/rivers.dbf", None)
        path = common.LocalFilePath("/data/rivers.dbf")
        clear()
        opened = dbase.DBase.open(path, None)
        self.assertEqual(calls_to(DBASE), ["call_001_Open(%d, null)" % handle_of(path)])
        self.assertIs(type(opened), dbase.DBase)
        # The stand-in keeps one table per path: both see the same fields.
        self.assertEqual(opened.records_count, 0)

    def test_open_refusing_both_overloads_lists_both_messages(self):
        cases = (
            ((1, None), ["can't build String from 'int'", "can't build AbstractPathInternal value from 'int'"]),
            (("a.dbf", 1), ["can't build String from 'int'", "can't build AbstractPathInternal value from 'str'"]),
        )
        for args, expected in cases:
            with self.subTest(args=args):
                clear()
                with self.assertRaises(TypeError) as caught:
                    dbase.DBase.open(*args)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2, messages)
                for message, text in zip(messages, expected):
                    self.assertIn(text, message)
                self.assertEqual(calls_to(DBASE), [])

    def test_create_overloads(self):
        options = dbase.DBaseOptions()
        path = common.LocalFilePath("/data/parcels.dbf")
        clear()
        first = dbase.DBase.create("parcels.dbf", options)
        second = dbase.DBase.create(path, None)
        self.assertEqual(calls_to(DBASE), ['call_000_Create("parcels.dbf", %d)' % handle_of(options),
                                           "call_001_Create(%d, 0)" % handle_of(path)])
        self.assertIs(type(first), dbase.DBase)
        self.assertIs(type(second), dbase.DBase)
        clear()
        with self.assertRaises(TypeError) as caught:
            dbase.DBase.create("parcels.dbf", "options")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2, messages)
        self.assertIn("can't build DBaseOptions value from 'str'", messages[0])
        self.assertIn("can't build AbstractPathInternal value from 'str'", messages[1])
        self.assertEqual(calls_to(DBASE), [])

    def test_edit_takes_a_path_wrapper_only(self):
        dbase.DBase.create("/data/edit.dbf", None)
        path = common.LocalFilePath("/data/edit.dbf")
        options = dbase.DBaseOptions()
        clear()
        edited = dbase.DBase.edit(path, options, "utf-8")
        self.assertEqual(calls_to(DBASE), ['call_000_Edit(%d, %d, "utf-8")' % (handle_of(path), handle_of(options))])
        self.assertIs(type(edited), dbase.DBase)
        clear()
        with self.assertRaises(TypeError) as caught:
            dbase.DBase.edit("/data/edit.dbf", options, "utf-8")
        self.assertEqual(str(caught.exception), "can't build AbstractPathInternal value from 'str'")
        self.assertEqual(calls_to(DBASE), [])

    def test_keywords_of_the_static_methods(self):
        dbase.DBase.create(path="kw.dbf", options=None)
        opened = dbase.DBase.open(path="kw.dbf", encoding="latin1")
        self.assertEqual(opened.encoding, "latin1")
        edited = dbase.DBase.edit(path=common.LocalFilePath("kw.dbf"), options=None, encoding=None)
        self.assertIs(type(edited), dbase.DBase)

    def test_a_missing_table_is_the_net_error(self):
        with self.assertRaises(RuntimeError) as caught:
            dbase.DBase.open("nowhere.dbf", None)
        self.assertIn("nowhere.dbf", str(caught.exception))


class FieldsTest(support.HandleBalance):

    def test_add_field_passes_the_code_unit_width_and_precision(self):
        table = new_table(())
        h = handle_of(table)
        clear()
        table.add_field("NAME", "C", 20, 0)
        table.add_field(None, "\u00e9", 8, 2)
        table.add_field(name="X", type="N", width=-1, precision=2147483647)
        self.assertEqual(calls_to(DBASE), ['call_000_AddField(%d, "NAME", 67, 20, 0)' % h,
                                           "call_000_AddField(%d, null, 233, 8, 2)" % h,
                                           'call_000_AddField(%d, "X", 78, -1, 2147483647)' % h])

    def test_add_field_refuses_what_is_no_single_code_unit_or_int32(self):
        table = new_table(())
        cases = (
            (("N", "CC", 1, 0), TypeError, ONE_UNIT),
            (("N", "", 1, 0), TypeError, ONE_UNIT),
            (("N", "\U0001F600", 1, 0), TypeError, ONE_UNIT),
            (("N", 67, 1, 0), TypeError, "can't build Char from 'int'"),
            (("N", "C", True, 0), TypeError, "integer argument expected, got 'bool'"),
            (("N", "C", 1, 2 ** 31), OverflowError, None),
            ((1, "C", 1, 0), TypeError, "can't build String from 'int'"),
        )
        for args, error, text in cases:
            with self.subTest(args=args):
                clear()
                with self.assertRaises(error) as caught:
                    table.add_field(*args)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(calls_to(DBASE), [])

    def test_fields_is_a_list_wrapper_of_field_values(self):
        table = new_table()
        clear()
        fields = table.fields
        self.assertEqual(calls_to(DBASE), ["get_Fields(%d, ptr)" % handle_of(table)])
        generic = terrik._plexor._generic
        self.assertIs(type(fields), generic._IListWrapper_AAA43266)
        self.assertEqual(len(fields), 2)
        first, second = fields[0], fields[1]
        self.assertIs(type(first), dbase.DBaseField)
        self.assertEqual((first.name, first.type, first.length, first.decimals, first.offset),
                         ("NAME", "C", 20, 0, 1))
        self.assertEqual((second.name, second.type, second.length, second.decimals, second.offset),
                         ("COUNT", "N", 10, 0, 21))
        self.assertEqual([f.name for f in fields], ["NAME", "COUNT"])

    def test_the_list_takes_field_values_and_refuses_none(self):
        table = new_table(())
        fields = table.fields
        fields.append(dbase.DBaseField("ID", "N", 4, 0, 1))
        self.assertEqual([f.name for f in table.fields], ["ID"])
        for bad, shown in ((None, "NoneType"), ("ID", "str"),
                           (dbase.DBaseOptions(), "velmora.terrik.common.formats.dbase.DBaseOptions")):
            with self.subTest(bad=shown):
                with self.assertRaises(TypeError) as caught:
                    fields.append(bad)
                self.assertEqual(str(caught.exception), "can't build DBaseField value from '%s'" % shown)
        self.assertEqual(len(table.fields), 1)


class RecordsTest(support.HandleBalance):

    def test_add_record_and_count_are_ints(self):
        table = new_table()
        h = handle_of(table)
        clear()
        self.assertEqual(table.records_count, 0)
        first = table.add_record()
        second = table.add_record()
        self.assertEqual((first, second), (0, 1))
        self.assertIs(type(first), int)
        count = table.records_count
        self.assertIs(type(count), int)
        self.assertEqual(count, 2)
        self.assertEqual(calls_to(DBASE), ["get_RecordsCount(%d)" % h, "call_000_AddRecord(%d)" % h,
                                           "call_000_AddRecord(%d)" % h, "get_RecordsCount(%d)" % h])
        with self.assertRaises(TypeError):
            table.add_record(0)

    def test_delete_record(self):
        table = new_table()
        table.add_record()
        table.add_record()
        h = handle_of(table)
        clear()
        self.assertIs(table.is_record_deleted(1), False)
        self.assertIsNone(table.delete_record(record_index=1))
        self.assertIs(table.is_record_deleted(1), True)
        self.assertIs(table.is_record_deleted(0), False)
        self.assertEqual(calls_to(DBASE), ["call_000_IsRecordDeleted(%d, 1)" % h,
                                           "call_000_DeleteRecord(%d, 1)" % h,
                                           "call_000_IsRecordDeleted(%d, 1)" % h,
                                           "call_000_IsRecordDeleted(%d, 0)" % h])
        self.assertEqual(table.records_count, 2)

    def test_indexes_are_int64_records_and_int32_fields(self):
        table = new_table()
        h = handle_of(table)
        # The Python side checks no range: the .NET table refuses the index.
        clear()
        with self.assertRaises(RuntimeError):
            table.is_null(2 ** 40, 0)
        self.assertEqual(calls_to(DBASE), ["call_000_IsNull(%d, %d, 0)" % (h, 2 ** 40)])
        clear()
        with self.assertRaises(RuntimeError):
            table.is_null(-1, 2 ** 31 - 1)
        self.assertEqual(calls_to(DBASE), ["call_000_IsNull(%d, -1, %d)" % (h, 2 ** 31 - 1)])
        cases = (
            ((0, 2 ** 31), OverflowError, None),
            ((0, -2 ** 31 - 1), OverflowError, None),
            ((2 ** 63, 0), OverflowError, None),
            ((True, 0), TypeError, "integer argument expected, got 'bool'"),
            ((0, False), TypeError, "integer argument expected, got 'bool'"),
            ((0.0, 0), TypeError, "integer argument expected, got 'float'"),
            (("0", 0), TypeError, "integer argument expected, got 'str'"),
        )
        for args, error, text in cases:
            with self.subTest(args=args):
                clear()
                with self.assertRaises(error) as caught:
                    table.is_null(*args)
                if text:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(calls_to(DBASE), [])

    def test_the_flag_of_the_typed_reads_is_exactly_a_bool(self):
        table = new_table()
        for read in ("read_integer", "read_integer64", "read_number", "read_date", "read_logical"):
            with self.subTest(read=read):
                clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(table, read)(0, 0, 0)
                self.assertEqual(str(caught.exception), "can't build bool from 'int'")
                with self.assertRaises(TypeError) as caught:
                    getattr(table, read)(True, 0, False)
                self.assertEqual(str(caught.exception), "integer argument expected, got 'bool'")
                self.assertEqual(calls_to(DBASE), [])

    def test_each_write_and_read_with_the_arguments_its_delegate_gets(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        big = 2 ** 40
        # (write, value, journaled value, read, read arguments after the indexes, read delegate, result)
        cases = (
            ("write_character", "Main St", '"Main St"', "read_character", (), "call_000_ReadCharacter", "Main St"),
            ("write_integer", -7, "-7", "read_integer", (False,), "call_000_ReadInteger", -7),
            ("write_integer64", big, str(big), "read_integer64", (False,), "call_000_ReadInteger64", big),
            ("write_number", 2.5, "2.500000", "read_number", (False,), "call_000_ReadNumber", 2.5),
            ("write_number", 3, "3.000000", "read_number", (True,), "call_000_ReadNumber", 3.0),
            ("write_logical", True, "1", "read_logical", (False,), "call_000_ReadLogical", True),
            ("write_logical", False, "0", "read_logical", (False,), "call_000_ReadLogical", False),
            ("write_binary_integer", 2 ** 31 - 1, str(2 ** 31 - 1), "read_binary_integer", (),
             "call_000_ReadBinaryInteger", 2 ** 31 - 1),
            ("write_binary_integer64", -big, str(-big), "read_integer64", (False,), "call_000_ReadInteger64", -big),
            ("write_binary_float", 0.25, "0.250000", "read_number", (False,), "call_000_ReadNumber", 0.25),
        )
        delegates = {"write_character": "call_000_WriteCharacter", "write_integer": "call_000_WriteInteger",
                     "write_integer64": "call_000_WriteInteger64", "write_number": "call_000_WriteNumber",
                     "write_logical": "call_000_WriteLogical", "write_binary_integer": "call_000_WriteBinaryInteger",
                     "write_binary_integer64": "call_000_WriteBinaryInteger64",
                     "write_binary_float": "call_000_WriteBinaryFloat"}
        for write, value, shown, read, extra, read_delegate, result in cases:
            with self.subTest(write=write, value=value):
                clear()
                self.assertIsNone(getattr(table, write)(0, 1, value))
                got = getattr(table, read)(0, 1, *extra)
                self.assertEqual(got, result)
                self.assertIs(type(got), type(result))
                flag = "" if not extra else ", %d" % int(extra[0])
                self.assertEqual(calls_to(DBASE), ["%s(%d, 0, 1, %s)" % (delegates[write], h, shown),
                                                   "%s(%d, 0, 1%s)" % (read_delegate, h, flag)])

    def test_value_converters_of_the_writes(self):
        table = new_table()
        table.add_record()
        cases = (
            ("write_integer", 2 ** 31, OverflowError, None),
            ("write_integer", True, TypeError, "integer argument expected, got 'bool'"),
            ("write_integer64", 2 ** 63, OverflowError, None),
            ("write_binary_integer", 1.0, TypeError, "integer argument expected, got 'float'"),
            ("write_number", "1", TypeError, "numeric argument expected, got 'str'"),
            ("write_binary_float", True, TypeError, "numeric argument expected, got 'bool'"),
            ("write_logical", 1, TypeError, "can't build bool from 'int'"),
            ("write_character", 1, TypeError, "can't build String from 'int'"),
            ("write_raw_bytes", "abc", TypeError, "can't build byte[] from 'str'"),
            ("write_date", "2020-01-01", TypeError, None),
            ("write_date", datetime.timedelta(1), TypeError, None),
        )
        for write, value, error, text in cases:
            with self.subTest(write=write, value=value):
                clear()
                with self.assertRaises(error) as caught:
                    getattr(table, write)(0, 0, value)
                if text:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(calls_to(DBASE), [])

    def test_null_values(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        self.assertIs(table.is_null(0, 0), True)
        table.write_character(0, 0, "x")
        self.assertIs(table.is_null(0, 0), False)
        clear()
        table.write_null(0, 0)
        table.write_character(0, 1, None)
        self.assertEqual(calls_to(DBASE), ["call_000_WriteNull(%d, 0, 0)" % h,
                                           "call_000_WriteCharacter(%d, 0, 1, null)" % h])
        self.assertIs(table.is_null(0, 0), True)
        self.assertIs(table.is_null(0, 1), True)
        self.assertIsNone(table.read_field_value(0, 0))

    def test_raw_bytes_take_any_buffer_and_none(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        for value in (b"\x00\x01\xff", bytearray(b"abcd"), memoryview(b"xyz12")):
            with self.subTest(value=type(value).__name__):
                clear()
                self.assertIsNone(table.write_raw_bytes(0, 0, value))
                self.assertEqual(calls_to(DBASE), ["call_000_WriteRawBytes(%d, 0, 0, {1,%d})" % (h, len(value))])
                self.assertEqual(table.read_raw(0, 0), bytes(value))
        clear()
        table.write_raw_bytes(0, 0, None)
        self.assertEqual(calls_to(DBASE), ["call_000_WriteRawBytes(%d, 0, 0, {0,-1})" % h])
        self.assertIs(table.is_null(0, 0), True)

    def test_raw_bytes_buffer_is_released_after_the_call(self):
        table = new_table()
        table.add_record()
        data = bytearray(b"abc")
        table.write_raw_bytes(0, 0, data)
        data.extend(b"def")  # a held export would refuse the resize
        with self.assertRaises(RuntimeError):
            table.write_raw_bytes(0, 5, data)
        data.extend(b"g")
        # A parse that fails after the buffer was taken releases it too.
        with self.assertRaises(TypeError):
            table.write_raw_bytes(0, 0, data, unknown=1)
        data.extend(b"h")
        self.assertEqual(table.read_raw(0, 0), b"abc")

    def test_dates_round_trip_by_their_kind(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        utc = datetime.timezone.utc
        cases = (
            (datetime.datetime(2020, 1, 2, 3, 4, 5, 6), datetime.datetime(2020, 1, 2, 3, 4, 5, 6)),
            (datetime.date(1999, 12, 31), datetime.datetime(1999, 12, 31)),
            (datetime.time(12, 30, 15), datetime.datetime(1, 1, 1, 12, 30, 15)),
            (datetime.datetime(2020, 6, 1, 12, 0, tzinfo=utc), datetime.datetime(2020, 6, 1, 12, 0, tzinfo=utc)),
        )
        for value, expected in cases:
            with self.subTest(value=value):
                clear()
                table.write_date(0, 1, value)
                got = table.read_date(0, 1, False)
                self.assertEqual(got, expected)
                self.assertIs(type(got), datetime.datetime)
                self.assertEqual(got.tzinfo, expected.tzinfo)
                delegates = support.delegates_called(DBASE)
                self.assertEqual(delegates, ["call_000_WriteDate", "call_000_ReadDate"])
                self.assertEqual(calls_to(DBASE)[1], "call_000_ReadDate(%d, 0, 1, 0, ptr)" % h)
        with self.assertRaises(OverflowError) as caught:
            table.write_date(0, 1, datetime.datetime(1, 1, 1, 0, 30, tzinfo=datetime.timezone(
                datetime.timedelta(hours=1))))
        self.assertEqual(str(caught.exception), "value too large or too small for .Net DateTime")

    def test_the_date_write_passes_the_binary_ticks(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        clear()
        table.write_date(0, 0, datetime.datetime(1, 1, 2))
        self.assertEqual(calls_to(DBASE), ["call_000_WriteDate(%d, 0, 0, 864000000000)" % h])

    def test_untyped_reads_pass_the_python_object_on(self):
        table = new_table()
        table.add_record()
        h = handle_of(table)
        for write, value in (("write_character", "text"), ("write_integer", 5), ("write_number", 1.5),
                             ("write_logical", True)):
            with self.subTest(write=write):
                getattr(table, write)(0, 0, value)
                clear()
                for read in ("read_raw", "read_field_value"):
                    got = getattr(table, read)(record_index=0, field_index=0)
                    self.assertEqual(got, value)
                    self.assertIs(type(got), type(value))
                self.assertEqual(calls_to(DBASE), ["call_000_ReadRaw(%d, 0, 0)" % h,
                                                   "call_000_ReadFieldValue(%d, 0, 0)" % h])

    def test_wrong_data_is_the_net_side_s_decision(self):
        table = new_table()
        table.add_record()
        table.write_character(0, 0, "not a number")
        with self.assertRaises(RuntimeError):
            table.read_integer(0, 0, False)
        self.assertEqual(table.read_integer(0, 0, True), 0)
        self.assertEqual(table.read_number(0, 0, is_ignore_wrong_data=True), 0.0)

    def test_a_net_error_leaves_the_table_usable(self):
        table = new_table()
        h = handle_of(table)
        with self.assertRaises(RuntimeError) as caught:
            table.write_integer(0, 0, 1)
        self.assertIn("ArgumentOutOfRange", str(caught.exception) + repr(caught.exception))
        self.assertEqual(handle_of(table), h)
        self.assertEqual(table.add_record(), 0)
        table.write_integer(0, 1, 1)
        self.assertEqual(table.read_integer(0, 1, False), 1)


class ContextManagerTest(support.HandleBalance):

    def test_with_binds_the_table_and_disposes_it(self):
        dbase.DBase.create("ctx.dbf", None)
        table = dbase.DBase.open("ctx.dbf", None)
        h = handle_of(table)
        clear()
        with table as entered:
            self.assertIs(entered, table)
        self.assertIn("%s::Dispose(%d)" % (OBJECT_HOST, h), support.journal())
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        # The handle stays: later calls still reach the disposed table.
        self.assertEqual(handle_of(table), h)
        clear()
        with self.assertRaises(RuntimeError):
            table.records_count
        self.assertEqual(calls_to(DBASE), ["get_RecordsCount(%d)" % h])

    def test_exit_disposes_and_lets_the_exception_through(self):
        dbase.DBase.create("ctx2.dbf", None)
        with self.assertRaises(KeyError):
            with dbase.DBase.open("ctx2.dbf", None) as table:
                h = handle_of(table)
                raise KeyError("inside")
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        self.assertIsNone(table.__exit__(None, None, None))


class FieldValueTest(support.HandleBalance):

    def test_constructor_overloads(self):
        clear()
        field = dbase.DBaseField("NAME", "C", 20, 2, 5)
        empty = dbase.DBaseField()
        self.assertEqual(calls_to(FIELD), ['ctor_000_DBaseField("NAME", 67, 20, 2, 5)', "ctor_001_DBaseField()"])
        self.assertEqual((field.name, field.type, field.length, field.decimals, field.offset), ("NAME", "C", 20, 2, 5))
        self.assertIs(type(empty.type), str)
        self.assertEqual(len(empty.type), 1)
        clear()
        named = dbase.DBaseField(name=None, type="\u20ac", length=0, decimals=0, offset=-1)
        self.assertEqual(calls_to(FIELD), ["ctor_000_DBaseField(null, 8364, 0, 0, -1)"])
        self.assertEqual(named.type, "\u20ac")

    def test_both_overloads_failing_list_their_messages(self):
        for args in (("NAME", "CC", 1, 0, 0), ("NAME", "C", 1, 0), (1, "C", 1, 0, 0)):
            with self.subTest(args=args):
                clear()
                with self.assertRaises(TypeError) as caught:
                    dbase.DBaseField(*args)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2, messages)
                self.assertEqual(calls_to(FIELD), [])
        with self.assertRaises(TypeError) as caught:
            dbase.DBaseField("NAME", "CC", 1, 0, 0)
        self.assertIn(ONE_UNIT, overload_messages(self, caught)[0])

    def test_properties_are_read_only(self):
        field = dbase.DBaseField("A", "L", 1, 0, 1)
        for name in ("name", "type", "length", "decimals", "offset"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(field, name, getattr(field, name))


class OptionsTest(support.HandleBalance):

    def test_constructor_takes_no_argument(self):
        clear()
        options = dbase.DBaseOptions()
        self.assertEqual(calls_to(OPTIONS), ["ctor_000_DBaseOptions()"])
        for args, kwargs in (((True,), {}), ((), {"write_code_page_file": True})):
            with self.subTest(args=args, kwargs=kwargs):
                clear()
                with self.assertRaises(TypeError):
                    dbase.DBaseOptions(*args, **kwargs)
                self.assertEqual(calls_to(OPTIONS), [])
        del options

    def test_flags_read_and_write(self):
        options = dbase.DBaseOptions()
        h = handle_of(options)
        for name, net in (("write_code_page_file", "WriteCodePageFile"), ("is_trim_long_data", "IsTrimLongData")):
            with self.subTest(name=name):
                clear()
                setattr(options, name, True)
                self.assertIs(getattr(options, name), True)
                setattr(options, name, False)
                self.assertIs(getattr(options, name), False)
                self.assertEqual(calls_to(OPTIONS), ["set_%s(%d, 1)" % (net, h), "get_%s(%d)" % (net, h),
                                                     "set_%s(%d, 0)" % (net, h), "get_%s(%d)" % (net, h)])
                clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, 1)
                self.assertEqual(str(caught.exception), "can't build bool from 'int'")
                with self.assertRaises(TypeError):
                    delattr(options, name)
                self.assertEqual(calls_to(OPTIONS), [])


class ExceptionWrapperTest(support.HandleBalance):

    def test_constructor_overloads(self):
        clear()
        dbase.DBaseException()
        dbase.DBaseException("bad header")
        dbase.DBaseException(None)
        dbase.DBaseException(message="m")
        self.assertEqual(calls_to(EXCEPTION), ["ctor_000_DBaseException()", 'ctor_001_DBaseException("bad header")',
                                               "ctor_001_DBaseException(null)", 'ctor_001_DBaseException("m")'])

    def test_both_overloads_failing(self):
        for args in ((1,), ("a", "b")):
            with self.subTest(args=args):
                clear()
                with self.assertRaises(TypeError) as caught:
                    dbase.DBaseException(*args)
                self.assertEqual(len(overload_messages(self, caught)), 2)
                self.assertEqual(calls_to(EXCEPTION), [])
        with self.assertRaises(TypeError) as caught:
            dbase.DBaseException(1)
        self.assertIn("can't build String from 'int'", overload_messages(self, caught)[1])


class CastingTest(unittest.TestCase):

    def test_type_operations_reach_each_table(self):
        table = new_table(())
        for cls, interop, obj in ((dbase.DBase, DBASE, table), (dbase.DBaseOptions, OPTIONS, dbase.DBaseOptions()),
                                  (dbase.DBaseException, EXCEPTION, dbase.DBaseException()),
                                  (dbase.DBaseField, FIELD, dbase.DBaseField())):
            with self.subTest(cls=cls.__name__):
                clear()
                cls._type_of()
                self.assertIs(cls._is_assignable(obj), True)
                self.assertEqual(support.delegates_called(interop), ["btp_TypeOf", "btp_IsAssignable"])

    def test_the_field_follows_the_value_type_variant(self):
        first = dbase.DBaseField("A", "C", 1, 0, 1)
        same = dbase.DBaseField("A", "C", 1, 0, 1)
        other = dbase.DBaseField("B", "C", 1, 0, 1)
        h1, h2 = handle_of(first), handle_of(same)
        clear()
        self.assertTrue(first == same)
        self.assertFalse(first == other)
        self.assertEqual(calls_to(OBJECT_HOST)[0], "IsEqualsOfStc(%d, {1,%d})" % (h1, h2))
        self.assertEqual(hash(first), hash(same))
        clear()
        first.get_type()
        self.assertEqual(calls_to(OBJECT_HOST), ["GetStcType(%d, ptr)" % h1])
        # _is_assignable takes any wrapper, passed as a HandleArg.
        options = dbase.DBaseOptions()
        clear()
        self.assertIs(dbase.DBaseField._is_assignable(options), False)
        self.assertEqual(calls_to(FIELD), ["btp_IsAssignable({0,%d})" % handle_of(options)])

    def test_a_table_asks_its_object_type(self):
        table = new_table(())
        h = handle_of(table)
        clear()
        table.get_type()
        self.assertEqual(calls_to(OBJECT_HOST), ["GetObjType(%d, ptr)" % h])

    def test_a_table_read_back_from_net_is_a_dbase(self):
        table = new_table(())
        found = mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.Common.Formats.DBase.DBase"))
        again = dbase.DBase._reinterpret_obj(found)
        self.assertIs(type(again), dbase.DBase)
        self.assertEqual(support.net_type(table), "Velmora.Terrik.Common.Formats.DBase.DBase")


if __name__ == "__main__":
    unittest.main()
