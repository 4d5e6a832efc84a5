"""The seven EPSG entry records of reference type (CompoundCrsEntry,
GeocentricCrsEntry, GeographicCrsEntry, GeographicDatumEntry,
ProjectedCrsEntry, ToWgs84Entry, VerticalCrsEntry): their delegate tables as
bound, the constructor without parameters, the factory `create` and its
converters, the read-only properties, the reference-type slots and casting
members, and a table that cannot be bound (in a fresh interpreter)."""
import struct
import unittest

import epsg_cases
import support
from epsg_cases import CASTING_ORDER, MISSING_FORMAT, REFERENCE, REFERENCE_DELEGATES, samples
from support import calls_to, journal, array_list_wrapper

terrik = None
epsg = None
mirrant = None
interop = None
runtime = None

INT32_MAX = 2 ** 31 - 1
INT32_MIN = -2 ** 31
BOOL_TEXT = "can't build bool from '%s'"
INTEGER_TEXT = "integer argument expected, got '%s'"
NUMERIC_TEXT = "numeric argument expected, got '%s'"
STRING_TEXT = "can't build String from '%s'"


def setUpModule():
    global terrik, epsg, mirrant, interop, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    epsg = terrik.epsg


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


class ShapeTest(unittest.TestCase):

    def test_members_in_their_order(self):
        for name, (_, fields) in REFERENCE.items():
            with self.subTest(name=name):
                own = [key for key in vars(getattr(epsg, name))
                       if not key.startswith("__") and not key.startswith("_velmora")]
                self.assertEqual(own, ["create"] + CASTING_ORDER + [x.prop for x in fields])

    def test_create_is_static_and_properties_are_read_only(self):
        for name, (_, fields) in REFERENCE.items():
            with self.subTest(name=name):
                cls = getattr(epsg, name)
                self.assertIsInstance(vars(cls)["create"], staticmethod)
                record = cls()
                for x in fields:
                    with self.assertRaises(AttributeError):
                        setattr(record, x.prop, x.sample)
                    with self.assertRaises(AttributeError):
                        delattr(record, x.prop)


class BindingOrderTest(unittest.TestCase):

    def bound(self):
        """The delegates each class's table asked for, in a fresh interpreter
        that used every class once."""
        log = epsg_cases.temporary_log(self)
        epsg_cases.run_child(self, """
            for name in %r:
                record(name, getattr(e, name)._type_of)
            """ % sorted(REFERENCE), env={"VELMORA_STANDIN_HOST_LOG": log})
        return dict((name, [method for method, _ in epsg_cases.host_log_delegates(log, interop_name)])
                    for name, (interop_name, _) in REFERENCE.items())

    def test_each_table_is_bound_in_its_declared_order(self):
        bound = self.bound()
        for name in REFERENCE:
            with self.subTest(name=name):
                self.assertEqual(bound[name], REFERENCE_DELEGATES[name])

    def test_the_tables_as_the_family_lists_them(self):
        # The table the record family is shown on written out, and the size
        # of every table.
        bound = self.bound()
        self.assertEqual(bound["GeographicCrsEntry"], [
            "ctor_000_GeographicCrsEntry", "call_000_Create", "get_Name", "get_ToWgs84EntryIndex",
            "get_DatumCode", "get_UnitCode", "get_ThreeDimensional", "get_Deprecated", "btp_TypeOf",
            "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual([len(bound[n]) for n in sorted(REFERENCE)], [10, 10, 13, 10, 13, 14, 11])


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_the_constructor_takes_nothing(self):
        for name, (interop_name, fields) in REFERENCE.items():
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                cls = getattr(epsg, name)
                record = cls()
                self.assertIs(type(record), cls)
                self.assertEqual(calls_to(interop_name), ["ctor_000_%s()" % name])
                self.assertEqual(support.net_type(record), "Velmora.Terrik.Epsg." + name)

    def test_any_argument_is_the_parsers_error(self):
        for name, (_, fields) in REFERENCE.items():
            cls = getattr(epsg, name)
            for args, kwargs in (((fields[0].sample,), {}), ((), {fields[0].keyword: fields[0].sample})):
                with self.subTest(name=name, args=args, kwargs=kwargs):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        cls(*args, **kwargs)
                    # One overload: the parser's own message, no list.
                    self.assertEqual(len(caught.exception.args), 1)
                    self.assertIsInstance(caught.exception.args[0], str)
                    self.assertEqual(journal(), [])

    def test_a_net_error_in_the_constructor(self):
        interop_name = REFERENCE["VerticalCrsEntry"][0]
        runtime.standin_set_raise(interop_name.encode(), b"ctor_000_VerticalCrsEntry",
                                  b"System.InvalidOperationException", b"no defaults")
        with self.assertRaises(RuntimeError) as caught:
            epsg.VerticalCrsEntry()
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no defaults")


class CreateTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_values_cross_and_read_back_through_the_delegates_in_order(self):
        for name, (interop_name, fields) in REFERENCE.items():
            with self.subTest(name=name):
                cls = getattr(epsg, name)
                record = cls.create(*samples(fields))
                self.assertIs(type(record), cls)
                values = [getattr(record, x.prop) for x in fields]
                self.assertEqual(values, list(samples(fields)))
                for x, value in zip(fields, values):
                    expected = {"String": str, "Int32": int, "Boolean": bool, "Single": float}[x.kind]
                    self.assertIs(type(value), expected, x.prop)
                self.assertEqual(support.delegates_called(interop_name),
                                 ["call_000_Create"] + [x.getter for x in fields])
                runtime.standin_journal_clear()

    def test_keywords_in_any_order_make_the_same_record(self):
        for name, (_, fields) in REFERENCE.items():
            with self.subTest(name=name):
                cls = getattr(epsg, name)
                by_keyword = cls.create(**{x.keyword: x.sample for x in reversed(fields)})
                positional = cls.create(*samples(fields))
                self.assertEqual([getattr(by_keyword, x.prop) for x in fields],
                                 [getattr(positional, x.prop) for x in fields])

    def test_create_on_an_instance(self):
        _, fields = REFERENCE["GeographicCrsEntry"]
        record = epsg.GeographicCrsEntry()
        made = record.create(*samples(fields))
        self.assertIs(type(made), epsg.GeographicCrsEntry)
        self.assertIsNot(made, record)
        self.assertEqual(made.datum_code, 6326)
        self.assertEqual(record.datum_code, 0)

    def test_projected_takes_the_short_keyword_for_the_geographic_code(self):
        fields = REFERENCE["ProjectedCrsEntry"][1]
        keywords = {x.keyword: x.sample for x in fields}
        record = epsg.ProjectedCrsEntry.create(**keywords)
        self.assertEqual(record.geographic_crs_code, 4326)
        self.assertFalse(hasattr(record, "geog_crs_code"))
        del keywords["geog_crs_code"]
        keywords["geographic_crs_code"] = 4326
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError):
            epsg.ProjectedCrsEntry.create(**keywords)
        self.assertEqual(journal(), [])

    def test_what_the_factory_is_handed(self):
        # Strings as views (None a null one), codes as int32, flags as bytes.
        epsg.GeographicCrsEntry.create(None, INT32_MIN, INT32_MAX, 0, True, False)
        epsg.ToWgs84Entry.create(0.1, 0, 0, 0, 0, 0, 1)
        epsg.ProjectedCrsEntry.create("p", 1, 2, 3, 4, None)
        entries = journal()
        self.assertEqual(len([e for e in entries if "::call_000_Create(" in e]), 3, entries)
        geographic = calls_to(REFERENCE["GeographicCrsEntry"][0])[0]
        self.assertEqual(geographic, "call_000_Create(null, %d, %d, 0, 1, 0)" % (INT32_MIN, INT32_MAX))
        wgs84 = calls_to(REFERENCE["ToWgs84Entry"][0])[0]
        self.assertEqual(wgs84, "call_000_Create(%s)" % ", ".join(
            "%f" % single(v) for v in (0.1, 0, 0, 0, 0, 0, 1)))
        projected = calls_to(REFERENCE["ProjectedCrsEntry"][0])[0]
        self.assertEqual(projected, 'call_000_Create("p", 1, 2, 3, 4, null)')

    def test_singles_are_rounded_and_widened_exactly(self):
        record = epsg.ToWgs84Entry.create(0.1, 0, 0, 0, 0, 0, 1)
        self.assertEqual(record.dx, 0.10000000149011612)
        self.assertEqual(record.dy, 0.0)
        self.assertEqual(record.scale, 1.0)
        self.assertIs(type(record.dy), float)
        large = epsg.ToWgs84Entry.create(1e30, -3.3, 2 ** 24 + 1, 0, 0, 0, 0)
        self.assertEqual((large.dx, large.dy, large.dz), (single(1e30), single(-3.3), float(2 ** 24)))

    def test_a_null_name_reads_back_as_net_answers(self):
        record = epsg.CompoundCrsEntry.create(None, 1, 2)
        self.assertEqual(record.name, "")

    def test_int32_range(self):
        cls = epsg.GeocentricCrsEntry
        for code in (INT32_MIN, INT32_MAX, 0):
            with self.subTest(code=code):
                self.assertEqual(cls.create("g", code, 1).unit_code, code)
        for code in (INT32_MAX + 1, INT32_MIN - 1, 2 ** 64):
            with self.subTest(code=code):
                runtime.standin_journal_clear()
                with self.assertRaises(OverflowError):
                    cls.create("g", code, 1)
                self.assertEqual(journal(), [])

    def test_converters_refuse_with_their_texts(self):
        geographic = ["WGS 84", 0, 6326, 9122, False, False]
        cases = [
            # (class, arguments with one wrong, text)
            ("GeographicCrsEntry", 4, 1, BOOL_TEXT % "int"),
            ("GeographicCrsEntry", 5, 0, BOOL_TEXT % "int"),
            ("GeographicCrsEntry", 4, None, BOOL_TEXT % "NoneType"),
            ("GeographicCrsEntry", 1, True, INTEGER_TEXT % "bool"),
            ("GeographicCrsEntry", 2, 6326.0, INTEGER_TEXT % "float"),
            ("GeographicCrsEntry", 3, "9122", INTEGER_TEXT % "str"),
            ("GeographicCrsEntry", 0, 4326, STRING_TEXT % "int"),
            ("GeographicCrsEntry", 0, b"WGS 84", STRING_TEXT % "bytes"),
            ("VerticalCrsEntry", 3, None, BOOL_TEXT % "NoneType"),
            ("ToWgs84Entry", 0, "1", NUMERIC_TEXT % "str"),
            ("ToWgs84Entry", 6, None, NUMERIC_TEXT % "NoneType"),
        ]
        for name, index, wrong, text in cases:
            _, fields = REFERENCE[name]
            args = list(samples(fields)) if name != "GeographicCrsEntry" else list(geographic)
            args[index] = wrong
            with self.subTest(name=name, field=fields[index].keyword, value=wrong):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(epsg, name).create(*args)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(journal(), [])

    def test_missing_surplus_and_unknown_arguments(self):
        _, fields = REFERENCE["VerticalCrsEntry"]
        args = samples(fields)
        for call_args, kwargs in ((args[:-1], {}), (args + (1,), {}), ((), {}),
                                  (args, {"name": "again"}), (args[:-1], {"down": True})):
            with self.subTest(args=call_args, kwargs=kwargs):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    epsg.VerticalCrsEntry.create(*call_args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
                self.assertEqual(journal(), [])

    def test_a_net_error_in_the_factory_makes_nothing(self):
        interop_name = REFERENCE["GeographicDatumEntry"][0]
        runtime.standin_set_raise(interop_name.encode(), b"call_000_Create",
                                  b"System.ArgumentException", b"unknown ellipsoid")
        with self.assertRaises(RuntimeError) as caught:
            epsg.GeographicDatumEntry.create("d", 1, 2)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.ArgumentException): unknown ellipsoid")

    def test_a_net_error_in_a_getter(self):
        interop_name = REFERENCE["CompoundCrsEntry"][0]
        record = epsg.CompoundCrsEntry.create("c", 1, 2)
        runtime.standin_set_raise(interop_name.encode(), b"get_VerticalCrsCode",
                                  b"System.InvalidOperationException", b"gone")
        with self.assertRaises(RuntimeError):
            record.vertical_crs_code
        self.assertEqual(record.horizontal_crs_code, 1)


class SlotsAndCastingTest(support.HandleBalance):

    def setUp(self):
        self.record = epsg.GeographicCrsEntry.create(*samples(REFERENCE["GeographicCrsEntry"][1]))
        self.handle = support.handle_of(self.record)
        self.interop_name = REFERENCE["GeographicCrsEntry"][0]
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.record
        super().tearDown()

    def test_reference_slots_ask_the_object_host(self):
        other = epsg.GeographicCrsEntry()
        runtime.standin_journal_clear()
        self.assertFalse(self.record == other)
        self.assertTrue(self.record != other)
        hash(self.record)
        repr(self.record)
        called = [e.split("(")[0] for e in journal()]
        self.assertEqual(called, ["Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj",
                                  "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj",
                                  "Velmora.Plexor.Interop.ObjectHost::GetHashOfObj",
                                  "Velmora.Plexor.Interop.ObjectHost::ToStringOfObj"])
        with self.assertRaises(TypeError):
            self.record < other

    def test_get_type(self):
        result = self.record.get_type()
        self.assertIsInstance(result, mirrant.Type)
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::GetObjType(%d, ptr)" % self.handle, journal())

    def test_cast_to(self):
        cls = epsg.GeographicCrsEntry
        none = cls._cast_to(None)
        self.assertEqual((none.status, none.value), (1, None))
        cast = cls._cast_to(self.record)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), cls)
        self.assertEqual(calls_to(self.interop_name),
                         ["btp_CastTo({0,0}, ptr)", "btp_CastTo({0,%d}, ptr)" % self.handle])

    def test_cast_as_and_is_assignable_take_reference_wrappers_only(self):
        cls = epsg.GeographicCrsEntry
        ellipsoid = epsg.EllipsoidEntry("WGS 84", 6378137.0, 298.257223563)
        runtime.standin_journal_clear()
        for operand in (ellipsoid, None, 5):
            with self.subTest(operand=type(operand).__name__):
                refused = cls._cast_as(operand)
                self.assertEqual((refused.status, refused.value), (0, None))
                self.assertIs(cls._is_assignable(operand), False)
        self.assertEqual(journal(), [])
        cast = cls._cast_as(self.record)
        self.assertIs(type(cast.value), cls)
        self.assertIs(cls._is_assignable(self.record), True)
        items = array_list_wrapper()
        runtime.standin_journal_clear()
        self.assertIs(cls._is_assignable(items), False)
        self.assertEqual(support.delegates_called(self.interop_name), ["btp_IsAssignable"])

    def test_reinterpret_obj(self):
        cls = epsg.GeographicCrsEntry
        source = mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.Epsg.GeographicCrsEntry"))
        value = cls._reinterpret_obj(source)
        self.assertIs(type(value), cls)
        other = mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.Epsg.CompoundCrsEntry"))
        with self.assertRaises(RuntimeError) as caught:
            cls._reinterpret_obj(other)
        self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_cast_from_is_never_castable(self):
        result = self.record._cast_from(self.record)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(journal(), [])


class FailedTableTest(unittest.TestCase):

    def test_a_delegate_missing_in_the_middle_of_the_table(self):
        interop_name = REFERENCE["GeographicCrsEntry"][0]
        log = epsg_cases.temporary_log(self)
        out = epsg_cases.run_child(self, """
            G = e.GeographicCrsEntry
            record("new", lambda: G())
            record("create", lambda: G.create("n", 0, 1, 2, False, False))
            record("bad_create", lambda: G.create(1))
            record("type_of", lambda: G._type_of())
            record("cast_to", lambda: G._cast_to(None))
            record("cast_as", lambda: G._cast_as(None))
            record("is_assignable", lambda: G._is_assignable(None))
            record("reinterpret", lambda: G._reinterpret_obj(mirrant.Object(0)))
            record("other", lambda: e.CompoundCrsEntry.create("c", 1, 2))
            """, env={"VELMORA_STANDIN_MISSING": interop_name + "::get_UnitCode",
                      "VELMORA_STANDIN_HOST_LOG": log})
        message = MISSING_FORMAT % (interop_name, "get_UnitCode")
        # The class's own table only: never the chained "refereced" error.
        for name in ("new", "create", "bad_create", "type_of", "cast_to", "cast_as", "is_assignable",
                     "reinterpret"):
            self.assertEqual(out[name], ["TypeError", message, None], name)
        self.assertEqual(out["other"], ["ok", "CompoundCrsEntry"])
        # Binding stopped at the missing delegate and was never tried again.
        bound = epsg_cases.host_log_delegates(log, interop_name)
        self.assertEqual([m for m, _ in bound], REFERENCE_DELEGATES["GeographicCrsEntry"][:6])


if __name__ == "__main__":
    unittest.main()
