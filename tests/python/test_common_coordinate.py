"""The package module velmora.terrik.common and its value type Coordinate,
against the stand-in interop assembly: the module's shape, the value-type
markers, construction, the four comparison methods and their converter,
the value-type slots, the static fields and the casting members."""
import sys
import unittest

import support
from support import calls_to, handle_of, journal, net_type, array_list_wrapper, overload_messages

common = None
mirrant = None
interop = None
terrik = None
runtime = None

MODULE = "velmora.terrik.common"
COORDINATE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Coordina_62BB5C86"
COORDINATE_NET = "Velmora.Terrik.Common.Coordinate"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
NUMERIC = "numeric argument expected, got '%s'"


def setUpModule():
    global common, mirrant, interop, terrik, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


def sign(value):
    return (value > 0) - (value < 0)


class CommonModuleTest(unittest.TestCase):

    def test_package_reached_only_through_its_parent(self):
        self.assertIs(terrik.common, common)
        self.assertEqual(common.__name__, MODULE)
        self.assertEqual(common.__package__, MODULE)
        self.assertIs(type(common.__path__), list)
        self.assertEqual(common.__path__, [])
        self.assertNotIn(MODULE, sys.modules)
        self.assertIs(common.Coordinate, vars(common)["Coordinate"])


class CoordinateTypeTest(unittest.TestCase):

    def test_type_object(self):
        Coordinate = common.Coordinate
        self.assertEqual(Coordinate.__name__, "Coordinate")
        self.assertEqual(Coordinate.__module__, MODULE)
        self.assertEqual(Coordinate.__bases__, (object,))
        with self.assertRaises(TypeError):
            type("Derived", (Coordinate,), {})
        for name in ("__enter__", "__len__", "__iter__", "__getitem__"):
            self.assertFalse(hasattr(Coordinate, name), name)

    def test_value_type_markers(self):
        type_dict = vars(common.Coordinate)
        self.assertIs(type_dict["_velmora_clr_host"], Ellipsis)
        self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
        self.assertNotIn("_additional_interfaces", type_dict)
        self.assertNotIn("_implicit_interfaces", type_dict)

    def test_members(self):
        type_dict = vars(common.Coordinate)
        for name in ("equals", "compare_to", "distance_to", "nearly_equal", "get_type",
                     "_cast_from", "x", "y"):
            self.assertIn(name, type_dict)
        for name in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"):
            self.assertIsInstance(type_dict[name], staticmethod, name)
        for name in ("min_value", "max_value"):
            self.assertIs(type(type_dict[name]), terrik._FieldDescrType, name)


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overloads(self):
        Coordinate = common.Coordinate
        for args, kwargs, entry, values in (
                ((1.0, 2.0), {}, "ctor_000_Coordinate(1.000000, 2.000000)", (1.0, 2.0)),
                ((1, 2), {}, "ctor_000_Coordinate(1.000000, 2.000000)", (1.0, 2.0)),
                ((), {"y": 2.0, "x": 1.0}, "ctor_000_Coordinate(1.000000, 2.000000)", (1.0, 2.0)),
                ((-0.5,), {"y": 10 ** 3}, "ctor_000_Coordinate(-0.500000, 1000.000000)",
                 (-0.5, 1000.0)),
                ((), {}, "ctor_001_Coordinate()", (0.0, 0.0))):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                value = Coordinate(*args, **kwargs)
                self.assertIs(type(value), Coordinate)
                self.assertEqual(calls_to(COORDINATE), [entry])
                self.assertEqual((value.x, value.y), values)
                self.assertIs(type(value.x), float)
                self.assertEqual(net_type(value), COORDINATE_NET)

    def test_no_overload_parses(self):
        Coordinate = common.Coordinate
        for args, kwargs in (((1.0,), {}), ((1.0, 2.0, 3.0), {}), ((), {"x": 1.0}),
                             ((), {"x": 1.0, "z": 2.0})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    Coordinate(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 2)
        for value, name in (("a", "str"), (True, "bool"), (None, "NoneType")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    Coordinate(value, 2.0)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2, messages)
                self.assertEqual(messages[0], NUMERIC % name)
        self.assertEqual(journal(), [])

    def test_calling_init_again_replaces_the_value_without_a_leak(self):
        value = common.Coordinate(1.0, 2.0)
        first = handle_of(value)
        value.__init__()
        self.assertEqual((value.x, value.y), (0.0, 0.0))
        self.assertNotEqual(handle_of(value), first)

    def test_object_made_by_new_alone_fails_cleanly(self):
        empty = common.Coordinate.__new__(common.Coordinate)
        other = common.Coordinate(1.0, 2.0)
        for call in (lambda: empty.x, lambda: empty.equals(other), lambda: empty == other):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("System.NullReferenceException", str(caught.exception))
        self.assertTrue(empty == empty)

    def test_constructor_raising(self):
        runtime.standin_set_raise(COORDINATE.encode(), b"ctor_000_Coordinate",
                                  b"System.ArgumentException", b"not a number")
        with self.assertRaises(RuntimeError) as caught:
            common.Coordinate(1.0, 2.0)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): not a number")
        self.assertEqual(common.Coordinate().x, 0.0)


class MembersTest(support.HandleBalance):

    def setUp(self):
        self.a = common.Coordinate(1.0, 2.0)
        self.b = common.Coordinate(4.0, 6.0)
        self.ha, self.hb = handle_of(self.a), handle_of(self.b)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.a, self.b
        super(MembersTest, self).tearDown()

    def test_each_method_passes_a_value_handle_arg(self):
        same = common.Coordinate(1.0, 2.0)
        hs = handle_of(same)
        cases = (("equals", "Equals", self.b, False), ("equals", "Equals", same, True),
                 ("nearly_equal", "NearlyEqual", same, True),
                 ("nearly_equal", "NearlyEqual", self.b, False),
                 ("distance_to", "DistanceTo", self.b, 5.0),
                 ("compare_to", "CompareTo", same, 0))
        for name, dotnet, other, expected in cases:
            with self.subTest(member=name, other=other.x):
                for args, kwargs in (((other,), {}), ((), {"other": other})):
                    runtime.standin_journal_clear()
                    result = getattr(self.a, name)(*args, **kwargs)
                    self.assertEqual(result, expected)
                    self.assertIs(type(result), type(expected))
                    self.assertEqual(calls_to(COORDINATE), ["call_000_%s(%d, {1,%d})" % (
                        dotnet, self.ha, hs if other is same else self.hb)])

    def test_compare_to_orders_both_ways(self):
        forward = self.a.compare_to(self.b)
        backward = self.b.compare_to(self.a)
        self.assertIs(type(forward), int)
        self.assertNotEqual(sign(forward), 0)
        self.assertEqual(sign(forward), -sign(backward))

    def test_converter_refusals(self):
        wrapper = array_list_wrapper()
        wrapper_handle = handle_of(wrapper)
        for value, name, asks in ((None, "NoneType", False), (5, "int", False),
                                  ((1.0, 2.0), "tuple", False),
                                  (wrapper, "velmora.terrik._plexor._interop._ArrListWrapper", True)):
            for member in ("equals", "compare_to", "distance_to", "nearly_equal"):
                with self.subTest(value=name, member=member):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        getattr(self.a, member)(value)
                    self.assertEqual(caught.exception.args,
                                     ("can't build Coordinate value from '%s'" % name,))
                    self.assertEqual(calls_to(COORDINATE),
                                     ["btp_IsAssignable({0,%d})" % wrapper_handle] if asks else [])
        for args, kwargs in (((), {}), ((self.b, self.b), {}), ((), {"others": self.b})):
            with self.assertRaises(TypeError):
                self.a.equals(*args, **kwargs)

    def test_properties_are_read_only(self):
        for name in ("x", "y"):
            with self.assertRaises(AttributeError):
                setattr(self.a, name, 5.0)
            with self.assertRaises(AttributeError):
                delattr(self.a, name)
        self.assertEqual((self.a.x, self.a.y), (1.0, 2.0))
        self.assertEqual(calls_to(COORDINATE), ["get_X(%d)" % self.ha, "get_Y(%d)" % self.ha])

    def test_member_raising(self):
        runtime.standin_set_raise(COORDINATE.encode(), b"call_000_DistanceTo",
                                  b"System.OverflowException", b"too far")
        with self.assertRaises(RuntimeError) as caught:
            self.a.distance_to(self.b)
        self.assertEqual(str(caught.exception), "Proxy error(System.OverflowException): too far")
        runtime.standin_set_raise(COORDINATE.encode(), b"get_Y",
                                  b"System.InvalidOperationException", b"no y")
        with self.assertRaises(RuntimeError):
            self.a.y
        self.assertEqual(self.a.x, 1.0)


class CoordinateCase(support.HandleBalance):
    """Tests on Coordinate(1.0, 2.0), whose handle they know; the journal
    starts empty."""

    def setUp(self):
        self.a = common.Coordinate(1.0, 2.0)
        self.ha = handle_of(self.a)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.a
        super(CoordinateCase, self).tearDown()


class ValueSlotsTest(CoordinateCase):

    def equality_calls(self):
        return [e for e in calls_to(OBJECT_HOST) if e.startswith("IsEquals")]

    def test_equality_asks_the_value_type_service(self):
        same = common.Coordinate(1.0, 2.0)
        other = common.Coordinate(1.0, 3.0)
        hs, ho = handle_of(same), handle_of(other)
        self.assertTrue(self.a == same)
        self.assertFalse(self.a != same)
        self.assertFalse(self.a == other)
        self.assertTrue(self.a != other)
        self.assertEqual(self.equality_calls(), [
            "IsEqualsOfStc(%d, {1,%d})" % (self.ha, hs), "IsEqualsOfStc(%d, {1,%d})" % (self.ha, hs),
            "IsEqualsOfStc(%d, {1,%d})" % (self.ha, ho), "IsEqualsOfStc(%d, {1,%d})" % (self.ha, ho)])
        self.assertEqual(hash(self.a), hash(same))

    def test_none_is_asked_and_other_objects_are_not(self):
        self.assertFalse(self.a == None)  # noqa: E711 (the .NET side is asked)
        self.assertEqual(self.equality_calls(), ["IsEqualsOfStc(%d, {0,0})" % self.ha])
        runtime.standin_journal_clear()
        self.assertTrue(self.a == self.a)
        for other in (5, (1.0, 2.0), "1 2"):
            self.assertFalse(self.a == other)
            self.assertIs(self.a.__eq__(other), NotImplemented)
        self.assertEqual(self.equality_calls(), [])
        for operator in ("__lt__", "__le__", "__gt__", "__ge__"):
            self.assertIs(getattr(self.a, operator)(self.a), NotImplemented)
        with self.assertRaises(TypeError):
            self.a < common.Coordinate(3.0, 4.0)  # noqa: B015

    def test_a_reference_wrapper_is_passed_by_its_kind(self):
        wrapper = array_list_wrapper()
        h = handle_of(wrapper)
        self.assertFalse(self.a == wrapper)
        self.assertEqual(self.equality_calls(), ["IsEqualsOfStc(%d, {0,%d})" % (self.ha, h)])

    def test_hash_and_get_type_use_the_value_type_services(self):
        hash(self.a)
        self.assertEqual(calls_to(OBJECT_HOST), ["GetHashOfStc(%d)" % self.ha])
        runtime.standin_journal_clear()
        value_type = self.a.get_type()
        self.assertIsInstance(value_type, mirrant.Type)
        self.assertEqual(calls_to(OBJECT_HOST), ["GetStcType(%d, ptr)" % self.ha])

    def test_each_wrapper_frees_its_own_handle(self):
        runtime.standin_journal_clear()
        del self.a
        self.a = None
        frees = [e for e in journal() if "FreeInstance" in e]
        self.assertEqual(len(frees), 1, frees)
        self.assertTrue(frees[0].endswith("(%d)" % self.ha), frees)


class StaticFieldsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_each_read_is_a_new_value(self):
        Coordinate = common.Coordinate
        for name, dotnet in (("min_value", "MinValue"), ("max_value", "MaxValue")):
            with self.subTest(field=name):
                runtime.standin_journal_clear()
                first = getattr(Coordinate, name)
                second = getattr(Coordinate, name)
                self.assertIs(type(first), Coordinate)
                self.assertIsNot(first, second)
                self.assertEqual(calls_to(COORDINATE), ["getsa_%s()" % dotnet] * 2)
                self.assertNotEqual(handle_of(first), handle_of(second))
                self.assertTrue(first == second)
                # Through an instance as well.
                instance = Coordinate()
                runtime.standin_journal_clear()
                self.assertIs(type(getattr(instance, name)), Coordinate)
                self.assertEqual(calls_to(COORDINATE), ["getsa_%s()" % dotnet])
                del first, second, instance

    def test_bounds(self):
        low, high = common.Coordinate.min_value, common.Coordinate.max_value
        self.assertLess(low.x, high.x)
        self.assertLess(low.y, high.y)

    def test_cannot_be_assigned(self):
        Coordinate = common.Coordinate
        descriptor = vars(Coordinate)["min_value"]
        with self.assertRaises(TypeError):
            Coordinate.min_value = Coordinate()
        with self.assertRaises(TypeError):
            del Coordinate.max_value
        with self.assertRaises((AttributeError, TypeError)):
            Coordinate().min_value = None
        self.assertIs(vars(Coordinate)["min_value"], descriptor)
        self.assertIn("max_value", vars(Coordinate))

    def test_getter_raising(self):
        runtime.standin_set_raise(COORDINATE.encode(), b"getsa_MaxValue",
                                  b"System.InvalidOperationException", b"unbounded")
        with self.assertRaises(RuntimeError) as caught:
            common.Coordinate.max_value
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): unbounded")
        self.assertIs(type(common.Coordinate.min_value), common.Coordinate)


class CastingTest(CoordinateCase):

    def test_type_of(self):
        result = common.Coordinate._type_of()
        self.assertIsInstance(result, mirrant.Type)
        self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
        self.assertEqual(calls_to(COORDINATE), ["btp_TypeOf(ptr)"])

    def test_cast_to(self):
        Coordinate = common.Coordinate
        none = Coordinate._cast_to(None)
        self.assertEqual((none.status, none.value), (1, None))
        cast = Coordinate._cast_to(self.a)
        self.assertNotEqual(cast.status, 0)
        self.assertIs(type(cast.value), Coordinate)
        self.assertEqual(calls_to(COORDINATE), ["btp_CastTo({0,0}, ptr)",
                                                "btp_CastTo({1,%d}, ptr)" % self.ha])
        self.assertTrue(cast.value == self.a)
        self.assertNotEqual(handle_of(cast.value), self.ha)
        runtime.standin_journal_clear()
        for value in (5, "text", (1.0, 2.0)):
            self.assertEqual(Coordinate._cast_to(value).status, 0)
        self.assertEqual(journal(), [])

    def test_cast_as_and_is_assignable_take_wrappers_of_both_kinds(self):
        Coordinate = common.Coordinate
        wrapper = array_list_wrapper()
        hw = handle_of(wrapper)
        cast = Coordinate._cast_as(self.a)
        self.assertNotEqual(cast.status, 0)
        self.assertIs(type(cast.value), Coordinate)
        refused = Coordinate._cast_as(wrapper)
        self.assertEqual((refused.status, refused.value), (0, None))
        self.assertIs(Coordinate._is_assignable(self.a), True)
        self.assertIs(Coordinate._is_assignable(wrapper), False)
        self.assertEqual(calls_to(COORDINATE), [
            "btp_CastAs({1,%d}, ptr)" % self.ha, "btp_CastAs({0,%d}, ptr)" % hw,
            "btp_IsAssignable({1,%d})" % self.ha, "btp_IsAssignable({0,%d})" % hw])
        runtime.standin_journal_clear()
        for value in (None, 5, "text"):
            self.assertEqual(Coordinate._cast_as(value).status, 0)
            self.assertIs(Coordinate._is_assignable(value), False)
        self.assertEqual(journal(), [])
        del cast

    def test_reinterpret_obj(self):
        Coordinate = common.Coordinate
        source = mirrant.Object(runtime.standin_new_object(COORDINATE_NET.encode()))
        runtime.standin_journal_clear()
        value = Coordinate._reinterpret_obj(source)
        self.assertIs(type(value), Coordinate)
        self.assertEqual(calls_to(COORDINATE), ["btp_ReInterpretObj(%d, ptr)" % source.handle])
        self.assertEqual((value.x, value.y), (0.0, 0.0))
        self.assertIsNone(Coordinate._reinterpret_obj(mirrant.Object(0)))
        other = mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.Geometries.Point"))
        with self.assertRaises(RuntimeError) as caught:
            Coordinate._reinterpret_obj(other)
        self.assertIn("System.InvalidCastException", str(caught.exception))
        for operand, name in ((3, "int"), (None, "NoneType"), (self.a, MODULE + ".Coordinate")):
            with self.assertRaises(TypeError) as caught:
                Coordinate._reinterpret_obj(operand)
            self.assertEqual(str(caught.exception),
                             "_reinterpret_obj() expects a .Net Object argument, got a %s object"
                             % name)

    def test_cast_from_is_never_castable(self):
        result = self.a._cast_from(self.a)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(journal(), [])


if __name__ == "__main__":
    unittest.main()
