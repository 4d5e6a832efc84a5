"""The module velmora.terrik.geometries and its four enumerations, end to
end: the classes the package builds, their members, and the casting members
that reach the stand-in interop assembly's enumeration delegates."""
import ctypes
import enum
import re
import sys
import unittest

import support
from support import MISSING_FORMAT

geometries = None
mirrant = None
interop = None
runtime = None

MODULE = "velmora.terrik.geometries"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries."

# name -> (.NET full name, interop type name, members in declared order)
ENUMERATIONS = {
    "GeometryType": (
        "Velmora.Terrik.Geometries.GeometryType", PREFIX + "PxrCs_Geometry_13D5ACAD",
        [("NULL", 0), ("MIXED", 1), ("POINT", 2), ("LINE_STRING", 3), ("LINEAR_RING", 4),
         ("CIRCULAR_STRING", 5), ("COMPOUND_CURVE", 6), ("CURVE_POLYGON", 7), ("POLYGON", 8),
         ("MULTI_POINT", 9), ("MULTI_CURVE", 10), ("MULTI_LINE_STRING", 11),
         ("MULTI_SURFACE", 12), ("MULTI_POLYGON", 13), ("GEOMETRY_COLLECTION", 14)]),
    "GeometryDimension": (
        "Velmora.Terrik.Geometries.GeometryDimension", PREFIX + "PxrCs_Geometry_F3A2921A",
        [("POINT", 0), ("LINE", 1), ("SURFACE", 2)]),
    "WkbVariant": (
        "Velmora.Terrik.Geometries.WkbVariant", PREFIX + "PxrCs_WkbVaria_A0FD6251",
        [("SIMPLE_FEATURE_ACCESS_OUTDATED", 0), ("ISO", 1), ("EXTENDED_POST_GIS", 2)]),
    "WktVariant": (
        "Velmora.Terrik.Geometries.WktVariant", PREFIX + "PxrCs_WktVaria_36E29E5F",
        [("SIMPLE_FEATURE_ACCESS_OUTDATED", 0), ("ISO", 1), ("EXTENDED_POST_GIS", 2)]),
}


def setUpModule():
    global geometries, mirrant, interop, runtime
    import velmora.terrik
    from velmora import mirrant as mirrant_module
    geometries = velmora.terrik.geometries
    interop = velmora.terrik._plexor._interop
    mirrant = mirrant_module
    runtime = support.standin_runtime()
    for name, restype, argtypes in (
            ("standin_journal_clear", None, []),
            ("standin_journal_size", ctypes.c_int32, []),
            ("standin_journal_entry", ctypes.c_char_p, [ctypes.c_int32]),
            ("standin_type_name_of", ctypes.c_char_p, [ctypes.c_int64]),
            ("standin_is_assignable", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p]),
            ("standin_new_collection", ctypes.c_int64, [ctypes.c_char_p]),
            ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p])):
        function = getattr(runtime, name)
        function.restype = restype
        function.argtypes = argtypes


def journal():
    return [runtime.standin_journal_entry(i).decode()
            for i in range(runtime.standin_journal_size())]


def calls_to(interop_name):
    prefix = interop_name + "::"
    return [entry[len(prefix):] for entry in journal() if entry.startswith(prefix)]


class ModuleTest(unittest.TestCase):

    def test_module_is_a_leaf_reached_only_through_its_parent(self):
        import velmora.terrik
        self.assertIs(velmora.terrik.geometries, geometries)
        self.assertEqual(geometries.__name__, MODULE)
        self.assertEqual(geometries.__package__, "velmora.terrik")
        self.assertFalse(hasattr(geometries, "__path__"))
        self.assertNotIn(MODULE, sys.modules)

    def test_module_holds_the_four_enumerations(self):
        # Besides the geometry types.
        names = sorted(name for name in vars(geometries)
                       if not name.startswith("__") and isinstance(getattr(geometries, name), enum.EnumMeta))
        self.assertEqual(names, sorted(ENUMERATIONS))


class EnumerationClassTest(unittest.TestCase):

    def test_members_and_values_in_declared_order(self):
        for name, (_, _, members) in ENUMERATIONS.items():
            with self.subTest(enumeration=name):
                cls = getattr(geometries, name)
                self.assertEqual([(m.name, m.value) for m in cls], members)

    def test_every_one_is_an_int_enum_of_the_module(self):
        for name in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(geometries, name)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertFalse(issubclass(cls, enum.IntFlag))
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_velmora_clr_host", cls.__dict__)

    def test_repr_names_class_member_and_value(self):
        self.assertEqual(repr(geometries.GeometryType.LINE_STRING), "<GeometryType.LINE_STRING: 3>")
        self.assertEqual(repr(geometries.WktVariant.EXTENDED_POST_GIS),
                         "<WktVariant.EXTENDED_POST_GIS: 2>")

    def test_calling_the_class_gives_members_or_the_enum_value_error(self):
        GeometryType = geometries.GeometryType
        self.assertIs(GeometryType(2), GeometryType.POINT)
        self.assertIs(GeometryType(14), GeometryType.GEOMETRY_COLLECTION)
        with self.assertRaises(ValueError):
            GeometryType(15)
        with self.assertRaises(ValueError):
            geometries.GeometryDimension(-1)

    def test_same_names_in_different_enumerations_are_different_members(self):
        self.assertIsNot(geometries.GeometryDimension.POINT, geometries.GeometryType.POINT)
        self.assertEqual(geometries.GeometryDimension.POINT, 0)
        self.assertEqual(geometries.GeometryType.POINT, 2)
        self.assertIsNot(geometries.WkbVariant.ISO, geometries.WktVariant.ISO)
        self.assertEqual(geometries.WkbVariant.ISO, 1)

    def test_casting_members_are_the_package_descriptors(self):
        static = ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable")
        instance = ("_cast_from", "_as_uni_enum", "get_type")
        for name in ENUMERATIONS:
            cls = getattr(geometries, name)
            for member in static:
                self.assertEqual(type(cls.__dict__[member]).__name__, "_StaticMethodDescrType",
                                 (name, member))
            for member in instance:
                self.assertEqual(type(cls.__dict__[member]).__name__, "_InstanceMethodDescrType",
                                 (name, member))


class CastingMembersTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_as_uni_enum_boxes_the_value_of_each_enumeration(self):
        for name, (dotnet, interop_name, members) in ENUMERATIONS.items():
            with self.subTest(enumeration=name):
                runtime.standin_journal_clear()
                member = getattr(geometries, name)[members[-1][0]]
                boxed = member._as_uni_enum()
                self.assertIsInstance(boxed, mirrant.Enum)
                self.assertEqual(calls_to(interop_name), ["btp_AsUniEnum(%d, ptr)" % members[-1][1]])
                self.assertEqual(runtime.standin_type_name_of(boxed.handle).decode(), dotnet)
                del boxed
        # The stand-in knows each enumeration as a value type deriving System.Enum.
        for dotnet, _, _ in ENUMERATIONS.values():
            self.assertEqual(runtime.standin_is_assignable(dotnet.encode(), b"System.Enum"), 1)
            self.assertEqual(runtime.standin_is_assignable(dotnet.encode(), b"System.ValueType"), 1)

    def test_get_type_and_type_of_reach_the_stand_in(self):
        interop_name = ENUMERATIONS["GeometryType"][1]
        member_type = geometries.GeometryType.POINT.get_type()
        class_type = geometries.GeometryType._type_of()
        for result in (member_type, class_type):
            self.assertIsInstance(result, mirrant.Type)
            self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
        self.assertEqual(calls_to(interop_name), ["btp_GetType(2, ptr)", "btp_TypeOf(ptr)"])

    def test_reinterpret_obj_reads_a_boxed_value_back(self):
        GeometryType = geometries.GeometryType
        boxed = GeometryType.MULTI_CURVE._as_uni_enum()
        self.assertIs(GeometryType._reinterpret_obj(boxed), GeometryType.MULTI_CURVE)
        self.assertEqual(calls_to(ENUMERATIONS["GeometryType"][1])[-1],
                         "btp_ReInterpretObj(%d, ptr)" % boxed.handle)
        # A value of another enumeration is not one of this one.
        with self.assertRaises(RuntimeError) as caught:
            geometries.WkbVariant._reinterpret_obj(boxed)
        self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_reinterpret_obj_refuses_what_is_not_a_net_object(self):
        with self.assertRaises(TypeError) as caught:
            geometries.WktVariant._reinterpret_obj(3)
        self.assertEqual(str(caught.exception),
                         "_reinterpret_obj() expects a .Net Object argument, got a int object")
        self.assertEqual(calls_to(ENUMERATIONS["WktVariant"][1]), [])

    def test_cast_to_none_asks_net_with_a_null_handle(self):
        interop_name = ENUMERATIONS["GeometryDimension"][1]
        with self.assertRaises(RuntimeError):
            geometries.GeometryDimension._cast_to(None)
        self.assertEqual(calls_to(interop_name), ["btp_CastTo({0,0}, ptr)"])

    def test_operands_that_are_no_wrapper_never_reach_net(self):
        GeometryType = geometries.GeometryType
        for value in (5, "text", GeometryType.POINT):
            with self.subTest(value=value):
                self.assertEqual(GeometryType._cast_to(value).status, 0)
                self.assertEqual(GeometryType._cast_as(value).status, 0)
                self.assertIs(GeometryType._is_assignable(value), False)
        self.assertEqual(calls_to(ENUMERATIONS["GeometryType"][1]), [])

    def test_a_wrapper_of_another_type_is_not_castable(self):
        handle = runtime.standin_new_collection(b"System.Collections.ArrayList")
        wrapper = interop._ArrListWrapper._reinterpret_obj(mirrant.Object(handle))
        runtime.standin_journal_clear()
        WkbVariant = geometries.WkbVariant
        result = WkbVariant._cast_as(wrapper)
        self.assertEqual(result.status, 0)
        self.assertIs(WkbVariant._is_assignable(wrapper), False)
        calls = calls_to(ENUMERATIONS["WkbVariant"][1])
        self.assertEqual(len(calls), 2, calls)
        cast = re.match(r"^btp_CastAs\((\d+), ptr\)$", calls[0])
        self.assertIsNotNone(cast, calls)
        self.assertEqual(calls[1], "btp_IsAssignable(%s)" % cast.group(1))
        del result, wrapper

    def test_cast_from_is_not_castable_whatever_the_value(self):
        result = geometries.GeometryType.POINT._cast_from(geometries.GeometryType.POINT)
        self.assertEqual(result.status, 0)
        self.assertIsNone(result.value)
        self.assertEqual(journal(), [])


class FreshInterpreterTest(unittest.TestCase):

    def test_missing_delegate_fails_only_the_casting_members(self):
        interop_name = ENUMERATIONS["WkbVariant"][1]
        result = support.run_fresh("""
            import velmora.terrik
            g = velmora.terrik.geometries
            W = g.WkbVariant
            # The members and the class work without .NET.
            assert [m.value for m in W] == [0, 1, 2], list(W)
            assert W(1) is W.ISO and W.ISO == 1
            calls = [lambda: W._type_of(), lambda: W._cast_to(None), lambda: W._cast_as(None),
                     lambda: W._is_assignable(None), lambda: W._reinterpret_obj(None),
                     lambda: W.ISO._as_uni_enum(), lambda: W.ISO.get_type()]
            for call in calls:
                try:
                    call()
                except TypeError as error:
                    print("TypeError:", error)
                    assert error.__cause__ is None
                else:
                    print("no error")
            # _cast_from runs no check.
            print("cast_from", W.ISO._cast_from(None).status)
            # The other enumerations are untouched.
            print("other", type(g.WktVariant.ISO._as_uni_enum()).__name__)
            """, env={"VELMORA_STANDIN_MISSING": interop_name + "::btp_CastAs"})
        self.assertEqual(result.returncode, 0, result)
        message = MISSING_FORMAT % (interop_name, "btp_CastAs")
        lines = result.stdout.splitlines()
        self.assertEqual(lines[:7], ["TypeError: " + message] * 7, result)
        self.assertEqual(lines[7:], ["cast_from 0", "other Enum"], result)

    def test_enumeration_that_cannot_be_built_fails_the_import(self):
        result = support.run_fresh("""
            try:
                import velmora.terrik
            except ImportError as error:
                print(error)
                print(error.__cause__)
            else:
                print("imported")
            """, env={"VELMORA_TEST_FAIL_MODULE_STEP":
                      MODULE + ":-1013@" + MODULE + ".GeometryType"})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 2, result)
        self.assertIn("(-1006)", lines[0])
        self.assertEqual(lines[1], "Type initialization internal error (-1013) <%s.GeometryType>"
                         % MODULE)


if __name__ == "__main__":
    unittest.main()
