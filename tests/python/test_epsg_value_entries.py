"""The six EPSG entry records of value type (EllipsoidEntry,
PrimeMeridianEntry, ProjectionMethodEntry, ProjectionParameterValueEntry,
UnitEntry, VerticalDatumEntry): their delegate tables as bound, the two
constructor overloads, the factory `create`, the read-only properties, the
value-type slots and casting members (wrappers of both kinds, None refused)
and a table that cannot be bound (in a fresh interpreter)."""
import unittest

import epsg_cases
import support
from epsg_cases import CASTING_ORDER, MISSING_FORMAT, VALUE, VALUE_DELEGATES, samples
from support import calls_to, journal, array_list_wrapper

terrik = None
epsg = None
mirrant = None
interop = None
runtime = None

OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
INTEGER_TEXT = "integer argument expected, got '%s'"
NUMERIC_TEXT = "numeric argument expected, got '%s'"
STRING_TEXT = "can't build String from '%s'"
PYTHON_TYPES = {"String": str, "Int32": int, "Double": float}


def setUpModule():
    global terrik, epsg, mirrant, interop, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    epsg = terrik.epsg


def overload_messages(test, caught):
    """The list of the two parse messages a constructor raises."""
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    test.assertEqual(len(messages), 2, messages)
    test.assertTrue(all(isinstance(m, str) for m in messages), messages)
    return messages


class ShapeTest(unittest.TestCase):

    def test_members_in_their_order(self):
        for name, (_, fields) in VALUE.items():
            with self.subTest(name=name):
                own = [key for key in vars(getattr(epsg, name))
                       if not key.startswith("__") and not key.startswith("_velmora")]
                self.assertEqual(own, ["create"] + CASTING_ORDER + [x.prop for x in fields])
                self.assertIsInstance(vars(getattr(epsg, name))["create"], staticmethod)

    def test_properties_are_read_only(self):
        for name, (_, fields) in VALUE.items():
            with self.subTest(name=name):
                record = getattr(epsg, name)(*samples(fields))
                for x in fields:
                    with self.assertRaises(AttributeError):
                        setattr(record, x.prop, x.sample)
                    with self.assertRaises(AttributeError):
                        delattr(record, x.prop)
                    self.assertEqual(getattr(record, x.prop), x.sample)


class BindingOrderTest(unittest.TestCase):

    def bound(self):
        """The delegates each class's table asked for, in a fresh interpreter
        that used every class once."""
        log = epsg_cases.temporary_log(self)
        epsg_cases.run_child(self, """
            for name in %r:
                record(name, getattr(e, name)._type_of)
            """ % sorted(VALUE), env={"VELMORA_STANDIN_HOST_LOG": log})
        return dict((name, [method for method, _ in epsg_cases.host_log_delegates(log, interop_name)])
                    for name, (interop_name, _) in VALUE.items())

    def test_each_table_is_bound_in_its_declared_order(self):
        bound = self.bound()
        for name in VALUE:
            with self.subTest(name=name):
                self.assertEqual(bound[name], VALUE_DELEGATES[name])

    def test_the_tables_as_the_family_lists_them(self):
        # The table the record family is shown on written out, and the size
        # of every table.
        bound = self.bound()
        self.assertEqual(bound["EllipsoidEntry"], [
            "ctor_000_EllipsoidEntry", "ctor_001_EllipsoidEntry", "call_000_Create", "get_Name",
            "get_SemiMajorAxis", "get_InverseFlattening", "btp_TypeOf", "btp_CastTo",
            "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual([len(bound[n]) for n in sorted(VALUE)], [11, 10, 9, 10, 10, 9])


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_every_field_or_nothing(self):
        for name, (interop_name, fields) in VALUE.items():
            cls = getattr(epsg, name)
            with self.subTest(name=name, form="fields"):
                runtime.standin_journal_clear()
                record = cls(*samples(fields))
                self.assertIs(type(record), cls)
                self.assertEqual(support.delegates_called(interop_name), ["ctor_000_" + name])
                for x in fields:
                    value = getattr(record, x.prop)
                    self.assertEqual(value, x.sample)
                    self.assertIs(type(value), PYTHON_TYPES[x.kind])
                self.assertEqual(support.net_type(record), "Velmora.Terrik.Epsg." + name)
            with self.subTest(name=name, form="keywords"):
                runtime.standin_journal_clear()
                record = cls(**{x.keyword: x.sample for x in reversed(fields)})
                self.assertEqual(support.delegates_called(interop_name), ["ctor_000_" + name])
                self.assertEqual([getattr(record, x.prop) for x in fields], list(samples(fields)))
            with self.subTest(name=name, form="default"):
                runtime.standin_journal_clear()
                record = cls()
                self.assertEqual(calls_to(interop_name), ["ctor_001_%s()" % name])

    def test_what_the_constructors_hand_over(self):
        epsg.UnitEntry("metre", 1)
        epsg.ProjectionParameterValueEntry(8801, 2)
        epsg.ProjectionMethodEntry(None)
        epsg.VerticalDatumEntry(name=None)
        self.assertEqual(calls_to(VALUE["UnitEntry"][0]), ['ctor_000_UnitEntry("metre", 1.000000)'])
        self.assertEqual(calls_to(VALUE["ProjectionParameterValueEntry"][0]),
                         ["ctor_000_ProjectionParameterValueEntry(8801, 2.000000)"])
        # A None name takes the first overload and reaches .NET as a null string.
        self.assertEqual(calls_to(VALUE["ProjectionMethodEntry"][0]),
                         ["ctor_000_ProjectionMethodEntry(null)"])
        self.assertEqual(calls_to(VALUE["VerticalDatumEntry"][0]), ["ctor_000_VerticalDatumEntry(null)"])

    def test_an_int_is_a_double_but_not_the_other_way(self):
        unit = epsg.UnitEntry("metre", 1)
        self.assertEqual(unit.factor, 1.0)
        self.assertIs(type(unit.factor), float)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            epsg.ProjectionParameterValueEntry(8801.0, 2)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[0], INTEGER_TEXT % "float")
        self.assertEqual(journal(), [])

    def test_no_overload_fits(self):
        cases = [
            # (class, args, kwargs, what the first message names)
            ("UnitEntry", ("metre",), {}, "factor"),
            ("UnitEntry", ("metre", "1"), {}, NUMERIC_TEXT % "str"),
            ("UnitEntry", (), {"name": "metre"}, "factor"),
            ("EllipsoidEntry", ("WGS 84", 6378137.0, 298.0, 1.0), {}, None),
            ("EllipsoidEntry", (4326, 6378137.0, 298.0), {}, STRING_TEXT % "int"),
            ("PrimeMeridianEntry", ("Paris",), {"longitude": 2.3}, None),
            ("ProjectionMethodEntry", ("a", "b"), {}, None),
            ("ProjectionMethodEntry", (), {"method": "a"}, None),
            ("ProjectionParameterValueEntry", (True, 1.0), {}, INTEGER_TEXT % "bool"),
            ("VerticalDatumEntry", (5,), {}, STRING_TEXT % "int"),
        ]
        for name, args, kwargs, first in cases:
            with self.subTest(name=name, args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(epsg, name)(*args, **kwargs)
                messages = overload_messages(self, caught)
                if first is not None and "'" in first:
                    self.assertEqual(messages[0], first)
                elif first is not None:
                    self.assertIn(first, messages[0])
                self.assertEqual(journal(), [])

    def test_the_second_message_is_about_the_surplus_arguments(self):
        with self.assertRaises(TypeError) as caught:
            epsg.UnitEntry("metre")
        messages = overload_messages(self, caught)
        self.assertIn("factor", messages[0])
        self.assertNotIn("factor", messages[1])
        self.assertIn("0", messages[1])

    def test_a_net_error_in_the_first_overload_ends_the_resolution(self):
        interop_name = VALUE["EllipsoidEntry"][0]
        runtime.standin_set_raise(interop_name.encode(), b"ctor_000_EllipsoidEntry",
                                  b"System.ArgumentException", b"flattening")
        with self.assertRaises(RuntimeError) as caught:
            epsg.EllipsoidEntry("x", 1.0, 0.0)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): flattening")
        self.assertEqual(support.delegates_called(interop_name), ["ctor_000_EllipsoidEntry"])

    def test_calling_init_again_replaces_the_value(self):
        unit = epsg.UnitEntry("metre", 1.0)
        first = support.handle_of(unit)
        unit.__init__("foot", 0.3048)
        self.assertEqual((unit.name, unit.factor), ("foot", 0.3048))
        self.assertNotEqual(support.handle_of(unit), first)


class CreateTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_create_makes_a_record_of_the_fields(self):
        for name, (interop_name, fields) in VALUE.items():
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                cls = getattr(epsg, name)
                record = cls.create(*samples(fields))
                self.assertIs(type(record), cls)
                self.assertEqual([getattr(record, x.prop) for x in fields], list(samples(fields)))
                self.assertEqual(support.delegates_called(interop_name),
                                 ["call_000_Create"] + [x.getter for x in fields])
                by_keyword = record.create(**{x.keyword: x.sample for x in fields})
                self.assertIs(type(by_keyword), cls)
                self.assertTrue(by_keyword == record)

    def test_create_takes_exactly_the_fields(self):
        for name, (_, fields) in VALUE.items():
            cls = getattr(epsg, name)
            for args in ((), samples(fields) + (1,)):
                with self.subTest(name=name, args=args):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        cls.create(*args)
                    # One overload: the parser's own message, no list.
                    self.assertIsInstance(caught.exception.args[0], str)
                    self.assertEqual(journal(), [])

    def test_create_refuses_with_the_converters_texts(self):
        for call, exception, text in (
                (lambda: epsg.UnitEntry.create("m", "1"), TypeError, NUMERIC_TEXT % "str"),
                (lambda: epsg.UnitEntry.create(1, 1.0), TypeError, STRING_TEXT % "int"),
                (lambda: epsg.ProjectionParameterValueEntry.create(1.0, 1.0), TypeError,
                 INTEGER_TEXT % "float"),
                (lambda: epsg.ProjectionParameterValueEntry.create(2 ** 31, 1.0), OverflowError, None),
                (lambda: epsg.ProjectionParameterValueEntry.create(-2 ** 31 - 1, 1.0), OverflowError, None)):
            runtime.standin_journal_clear()
            with self.assertRaises(exception) as caught:
                call()
            if text is not None:
                self.assertEqual(str(caught.exception), text)
            self.assertEqual(journal(), [])
        for code in (2 ** 31 - 1, -2 ** 31):
            self.assertEqual(epsg.ProjectionParameterValueEntry.create(code, 0).parameter_code, code)

    def test_a_net_error_in_create(self):
        interop_name = VALUE["PrimeMeridianEntry"][0]
        runtime.standin_set_raise(interop_name.encode(), b"call_000_Create",
                                  b"System.ArgumentOutOfRangeException", b"longitude")
        with self.assertRaises(RuntimeError) as caught:
            epsg.PrimeMeridianEntry.create("x", 500.0)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.ArgumentOutOfRangeException): longitude")


class SlotsTest(support.HandleBalance):

    def setUp(self):
        self.unit = epsg.UnitEntry("metre", 1.0)
        self.handle = support.handle_of(self.unit)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.unit
        super().tearDown()

    def test_value_type_slots_ask_the_object_host(self):
        same = epsg.UnitEntry("metre", 1.0)
        other = epsg.UnitEntry("foot", 0.3048)
        runtime.standin_journal_clear()
        self.assertTrue(self.unit == same)
        self.assertTrue(self.unit != other)
        hash(self.unit)
        repr(self.unit)
        self.unit.get_type()
        called = [e.split("(")[0] for e in journal()]
        self.assertEqual(called, [OBJECT_HOST + "::IsEqualsOfStc", OBJECT_HOST + "::IsEqualsOfStc",
                                  OBJECT_HOST + "::GetHashOfStc", OBJECT_HOST + "::ToStringOfStc",
                                  OBJECT_HOST + "::GetStcType"])
        with self.assertRaises(TypeError):
            self.unit < other

    def test_equality_with_none_asks_with_a_null_operand(self):
        self.assertFalse(self.unit == None)  # noqa: E711
        self.assertEqual(journal(), ["%s::IsEqualsOfStc(%d, {0,0})" % (OBJECT_HOST, self.handle)])
        runtime.standin_journal_clear()
        self.assertFalse(self.unit == 5)
        self.assertEqual(journal(), [])


class CastingTest(support.HandleBalance):

    def setUp(self):
        self.unit = epsg.UnitEntry("metre", 1.0)
        self.hu = support.handle_of(self.unit)
        self.geographic = epsg.GeographicCrsEntry()
        self.hg = support.handle_of(self.geographic)
        self.interop_name = VALUE["UnitEntry"][0]
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.unit, self.geographic
        super().tearDown()

    def test_type_of(self):
        result = epsg.UnitEntry._type_of()
        self.assertIsInstance(result, mirrant.Type)
        self.assertEqual(calls_to(self.interop_name), ["btp_TypeOf(ptr)"])

    def test_cast_to_takes_none_or_any_wrapper(self):
        cls = epsg.UnitEntry
        none = cls._cast_to(None)
        self.assertEqual(none.status, 1)
        self.assertIsNone(none.value)
        cast = cls._cast_to(self.unit)
        self.assertIs(type(cast.value), cls)
        self.assertTrue(cast.value == self.unit)
        # A reference-type wrapper is handed over with kind 0; the .NET cast
        # refuses it.
        with self.assertRaises(RuntimeError) as caught:
            cls._cast_to(self.geographic)
        self.assertIn("System.InvalidCastException", str(caught.exception))
        self.assertEqual(calls_to(self.interop_name), [
            "btp_CastTo({0,0}, ptr)", "btp_CastTo({1,%d}, ptr)" % self.hu,
            "btp_CastTo({0,%d}, ptr)" % self.hg])

    def test_cast_as_and_is_assignable_take_wrappers_of_both_kinds_not_none(self):
        cls = epsg.UnitEntry
        cast = cls._cast_as(self.unit)
        self.assertIs(type(cast.value), cls)
        refused = cls._cast_as(self.geographic)
        self.assertEqual((refused.status, refused.value), (0, None))
        self.assertIs(cls._is_assignable(self.unit), True)
        # A reference-type wrapper is asked about, with a HandleArg of kind 0.
        self.assertIs(cls._is_assignable(self.geographic), False)
        self.assertEqual(calls_to(self.interop_name), [
            "btp_CastAs({1,%d}, ptr)" % self.hu, "btp_CastAs({0,%d}, ptr)" % self.hg,
            "btp_IsAssignable({1,%d})" % self.hu, "btp_IsAssignable({0,%d})" % self.hg])
        runtime.standin_journal_clear()
        for operand in (None, 5, "metre", epsg.UnitEntry):
            with self.subTest(operand=operand):
                self.assertEqual(cls._cast_as(operand).status, 0)
                self.assertIs(cls._is_assignable(operand), False)
        self.assertEqual(journal(), [])
        del cast

    def test_a_value_entry_crosses_as_a_value_handle(self):
        # The Ellipsis marker: read as a HandleArg of kind 1 wherever an
        # object operand is read, here by another class's casting member.
        epsg.EllipsoidEntry._is_assignable(self.unit)
        self.assertEqual(calls_to(VALUE["EllipsoidEntry"][0]), ["btp_IsAssignable({1,%d})" % self.hu])
        runtime.standin_journal_clear()
        items = array_list_wrapper()
        items.append(self.unit)
        item = items[0]
        self.assertIs(type(item), epsg.UnitEntry)
        self.assertTrue(item == self.unit)

    def test_reinterpret_obj(self):
        source = mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.Epsg.UnitEntry"))
        value = epsg.UnitEntry._reinterpret_obj(source)
        self.assertIs(type(value), epsg.UnitEntry)
        self.assertEqual(value.factor, 0.0)
        with self.assertRaises(TypeError):
            epsg.UnitEntry._reinterpret_obj(self.unit)

    def test_cast_from_is_never_castable(self):
        result = self.unit._cast_from(self.geographic)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(journal(), [])


class FailedTableTest(unittest.TestCase):

    def test_a_getter_missing_fails_construction_and_the_class_members(self):
        interop_name = VALUE["UnitEntry"][0]
        log = epsg_cases.temporary_log(self)
        out = epsg_cases.run_child(self, """
            U = e.UnitEntry
            record("fields", lambda: U("metre", 1.0))
            record("default", lambda: U())
            record("bad", lambda: U("metre"))
            record("create", lambda: U.create("metre", 1.0))
            record("type_of", lambda: U._type_of())
            record("cast_to", lambda: U._cast_to(None))
            record("cast_as", lambda: U._cast_as(None))
            record("is_assignable", lambda: U._is_assignable(5))
            record("reinterpret", lambda: U._reinterpret_obj(mirrant.Object(0)))
            record("other", lambda: e.EllipsoidEntry())
            """, env={"VELMORA_STANDIN_MISSING": interop_name + "::get_Factor",
                      "VELMORA_STANDIN_HOST_LOG": log})
        message = MISSING_FORMAT % (interop_name, "get_Factor")
        for name in ("fields", "default", "bad", "create", "type_of", "cast_to", "cast_as",
                     "is_assignable", "reinterpret"):
            self.assertEqual(out[name], ["TypeError", message, None], name)
        self.assertEqual(out["other"], ["ok", "EllipsoidEntry"])
        bound = epsg_cases.host_log_delegates(log, interop_name)
        self.assertEqual([m for m, _ in bound], VALUE_DELEGATES["UnitEntry"][:5])


if __name__ == "__main__":
    unittest.main()
