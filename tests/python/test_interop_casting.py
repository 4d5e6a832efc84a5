"""The `_plexor._interop` module and the casting members of its types,
driven with real stand-in objects: an object made in the stand-in runtime is
handed to `_reinterpret_obj` as a reflection Object, which gives an
`_interop` wrapper of it."""
import ctypes
import gc
import unittest

import support
from support import MISSING_FORMAT

interop = None
mirrant = None
runtime = None

PREFIX = "velmora.terrik._plexor._interop."

# type name -> (.NET interop table, does _reinterpret_obj reach .NET)
TYPES = {
    "_IDisposableWrapper": ("SiApiDisposable", False),
    "_IterWrapper": ("SiApiEnumerator", False),
    "_IterableWrapper": ("SiApiEnumerable", False),
    "_IColWrapper": ("SiApiCntCollection", False),
    "_IListWrapper": ("SiApiCntList", False),
    "_RoColBaseWrapper": ("SiApiReadOnlyCollectionBase", True),
    "_ColBaseWrapper": ("SiApiCollectionBase", True),
    "_ArrayWrapper": ("SiApiArray", True),
    "_ArrListWrapper": ("SiApiArrayList", True),
    "_StreamWrapper": ("SiApiStream", True),
}


def table_type(name):
    return "Velmora.Plexor.Interop." + TYPES[name][0]


def setUpModule():
    global interop, mirrant, runtime
    import velmora.terrik
    from velmora import mirrant as mirrant_module
    interop = velmora.terrik._plexor._interop
    mirrant = mirrant_module
    runtime = support.standin_runtime()
    for name, restype, argtypes in (
            ("standin_live_handles", ctypes.c_int64, []),
            ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p]),
            ("standin_new_collection", ctypes.c_int64, [ctypes.c_char_p]),
            ("standin_new_stream", ctypes.c_int64,
             [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
            ("standin_define_type", None,
             [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("standin_journal_clear", None, []),
            ("standin_journal_size", ctypes.c_int32, []),
            ("standin_journal_entry", ctypes.c_char_p, [ctypes.c_int32]),
            ("standin_set_raise", None, [ctypes.c_char_p] * 4),
            ("standin_reset_rules", None, []),
            ("standin_type_name_of", ctypes.c_char_p, [ctypes.c_int64]),
            ("standin_stale_frees", ctypes.c_int64, [])):
        function = getattr(runtime, name)
        function.restype = restype
        function.argtypes = argtypes


def journal():
    return [runtime.standin_journal_entry(i).decode()
            for i in range(runtime.standin_journal_size())]


def calls_to(table):
    prefix = "Velmora.Plexor.Interop.%s::" % table
    return [entry[len(prefix):] for entry in journal() if entry.startswith(prefix)]


def reflection_object(type_name):
    """A reflection Object owning a new stand-in object of `type_name`."""
    if type_name == "System.IO.MemoryStream":
        handle = runtime.standin_new_stream(b"System.IO.MemoryStream", b"", 0, 7)
    elif type_name.startswith("System.Collections.") or type_name == "System.Array":
        handle = runtime.standin_new_collection(type_name.encode())
    else:
        handle = runtime.standin_new_object(type_name.encode())
    assert handle > 0, type_name
    return mirrant.Object(handle)


def wrapper_of(type_name, wrapper_type):
    """An `_interop` wrapper of a new stand-in object."""
    return getattr(interop, wrapper_type)._reinterpret_obj(reflection_object(type_name))


HandleBalance = support.HandleBalance


class InteropModuleTest(unittest.TestCase):

    def test_module_holds_exactly_the_eleven_types(self):
        names = sorted(name for name in vars(interop) if not name.startswith("__"))
        self.assertEqual(names, sorted(list(TYPES) + ["_ShlBufferView"]))
        for name in names:
            self.assertEqual(getattr(interop, name).__name__, name)
            self.assertEqual(getattr(interop, name).__module__, PREFIX.rstrip("."))

    def test_private_modules_set_no_package_or_path(self):
        import sys
        import velmora.terrik
        for module in (velmora.terrik._plexor, interop):
            self.assertNotIn("__path__", vars(module))
            self.assertIsNone(vars(module).get("__package__"))
            self.assertNotIn(module.__name__, sys.modules)
        self.assertEqual(velmora.terrik._plexor.__name__, "velmora.terrik._plexor")
        self.assertIs(velmora.terrik._plexor._interop, interop)

    def test_wrapper_types_are_marked(self):
        for name in TYPES:
            type_dict = vars(getattr(interop, name))
            self.assertIn("_velmora_clr_host", type_dict, name)
            self.assertIsNone(type_dict["_velmora_clr_host"], name)
            self.assertIn("_velmora_clr_castable_obj", type_dict, name)
            self.assertIsNone(type_dict["_velmora_clr_castable_obj"], name)

    def test_buffer_view_has_no_markers_and_no_constructor(self):
        view = interop._ShlBufferView
        for key in ("_velmora_clr_host", "_velmora_clr_castable_obj",
                    "_additional_interfaces", "_implicit_interfaces"):
            self.assertNotIn(key, vars(view))
        with self.assertRaises(TypeError):
            view()

    def test_interface_sets(self):
        i = interop
        expected = {
            "_IDisposableWrapper": None,
            "_IterWrapper": None,
            "_IterableWrapper": None,
            "_IColWrapper": {i._IterableWrapper},
            "_IListWrapper": {i._IterableWrapper, i._IColWrapper},
            "_RoColBaseWrapper": {i._IterableWrapper, i._IColWrapper},
            "_ColBaseWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_ArrayWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_ArrListWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_StreamWrapper": {i._IDisposableWrapper},
        }
        for name, interfaces in expected.items():
            type_dict = vars(getattr(interop, name))
            if interfaces is None:
                self.assertNotIn("_additional_interfaces", type_dict, name)
                self.assertNotIn("_implicit_interfaces", type_dict, name)
            else:
                self.assertIsInstance(type_dict["_additional_interfaces"], set)
                self.assertEqual(type_dict["_additional_interfaces"], interfaces, name)
                self.assertEqual(type_dict["_implicit_interfaces"], interfaces, name)

    def test_no_available_constructor(self):
        gc.collect()
        before = runtime.standin_live_handles()
        runtime.standin_journal_clear()
        for name in TYPES:
            with self.assertRaises(TypeError) as caught:
                getattr(interop, name)()
            self.assertEqual(str(caught.exception), "type has no available constructor")
        gc.collect()
        self.assertEqual(runtime.standin_live_handles(), before)
        # The objects made by __new__ held no handle: nothing was freed.
        self.assertEqual([e for e in journal() if "FreeInstance" in e], [])

    def test_not_subclassable(self):
        for name in list(TYPES) + ["_ShlBufferView"]:
            with self.assertRaises(TypeError):
                type("Derived", (getattr(interop, name),), {})

    def test_casting_members_are_static(self):
        for name in TYPES:
            cls = getattr(interop, name)
            for member in ("_type_of", "_cast_to", "_cast_as", "_is_assignable",
                           "_reinterpret_obj"):
                self.assertIsInstance(vars(cls)[member], staticmethod, (name, member))
            self.assertIn("get_type", vars(cls))
            self.assertNotIn("__repr__", vars(cls), name)

    def test_cast_from_is_an_instance_method_answering_not_castable(self):
        for name in sorted(TYPES):
            cls = getattr(interop, name)
            self.assertIn("_cast_from", vars(cls), name)
            self.assertNotIsInstance(vars(cls)["_cast_from"], staticmethod, name)
            # A wrapper made by __new__ alone: the member never reaches .NET.
            runtime.standin_journal_clear()
            result = cls.__new__(cls)._cast_from(42)
            self.assertEqual((result.status, result.value), (0, None), name)
            self.assertEqual(calls_to(TYPES[name][0]), [], name)


class TypeOfTest(HandleBalance):

    def test_type_of_every_type(self):
        for name in TYPES:
            runtime.standin_journal_clear()
            result = getattr(interop, name)._type_of()
            self.assertIsInstance(result, mirrant.Type)
            self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
            self.assertEqual(calls_to(TYPES[name][0]), ["btp_TypeOf(ptr)"])

    def test_type_of_error_fails(self):
        runtime.standin_set_raise(table_type("_ArrayWrapper").encode(), b"btp_TypeOf",
                                  b"System.InvalidOperationException", b"no type")
        with self.assertRaises(RuntimeError) as caught:
            interop._ArrayWrapper._type_of()
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no type")


class CastTest(HandleBalance):

    def test_cast_to_an_implemented_interface(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        for name in ("_IListWrapper", "_IColWrapper", "_IterableWrapper"):
            for member in ("_cast_to", "_cast_as"):
                runtime.standin_journal_clear()
                result = getattr(getattr(interop, name), member)(array_list)
                self.assertEqual(result.status, 1, (name, member))
                self.assertIs(type(result.value), getattr(interop, name))
                # The same .NET object behind a new wrapper.
                self.assertEqual(result.value, array_list)
                self.assertIsNot(result.value, array_list)
                delegate = "btp_CastTo" if member == "_cast_to" else "btp_CastAs"
                self.assertEqual(calls_to(TYPES[name][0]),
                                 ["%s({0,%d}, ptr)" % (delegate, handle_of(array_list))])

    def test_not_castable_object(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        result = interop._StreamWrapper._cast_as(array_list)
        self.assertEqual((result.status, result.value), (0, None))
        # _cast_to of an object of another type: the .NET side raises.
        with self.assertRaises(RuntimeError) as caught:
            interop._StreamWrapper._cast_to(array_list)
        self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_none_is_the_null_handle(self):
        for member in ("_cast_to", "_cast_as"):
            runtime.standin_journal_clear()
            result = getattr(interop._ArrayWrapper, member)(None)
            self.assertEqual((result.status, result.value), (1, None))
            self.assertEqual(calls_to("SiApiArray"),
                             ["btp_%s({0,0}, ptr)" % ("CastTo" if member == "_cast_to" else "CastAs")])

    def test_foreign_operands_are_not_castable_without_asking(self):
        class Impostor(object):
            _velmora_clr_host = None
        for operand in (5, "text", Impostor(), Impostor, mirrant.Object(0), interop._ArrayWrapper):
            runtime.standin_journal_clear()
            for member in ("_cast_to", "_cast_as"):
                result = getattr(interop._IListWrapper, member)(operand)
                self.assertEqual((result.status, result.value), (0, None), (operand, member))
            self.assertIs(interop._IListWrapper._is_assignable(operand), False)
            self.assertEqual(calls_to("SiApiCntList"), [])

    def test_is_assignable(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        expected = {
            "_IDisposableWrapper": False, "_IterWrapper": False, "_IterableWrapper": True,
            "_IColWrapper": True, "_IListWrapper": True, "_RoColBaseWrapper": False,
            "_ColBaseWrapper": False, "_ArrayWrapper": False, "_ArrListWrapper": True,
            "_StreamWrapper": False,
        }
        for name, answer in expected.items():
            runtime.standin_journal_clear()
            self.assertIs(getattr(interop, name)._is_assignable(array_list), answer, name)
            self.assertEqual(calls_to(TYPES[name][0]),
                             ["btp_IsAssignable({0,%d})" % handle_of(array_list)])

    def test_is_assignable_of_none_is_false_without_asking(self):
        runtime.standin_journal_clear()
        self.assertIs(interop._IterableWrapper._is_assignable(None), False)
        self.assertEqual(calls_to("SiApiEnumerable"), [])

    def test_is_assignable_error_fails(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiCntList", b"btp_IsAssignable",
                                  b"System.InvalidOperationException", b"cannot tell")
        with self.assertRaises(RuntimeError) as caught:
            interop._IListWrapper._is_assignable(array_list)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): cannot tell")

    def test_cast_error_fails_and_keeps_no_handle(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        for member in ("btp_CastTo", "btp_CastAs"):
            runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiCntList", member.encode(),
                                      b"System.InvalidOperationException", member.encode())
        for member in ("_cast_to", "_cast_as"):
            with self.assertRaises(RuntimeError):
                getattr(interop._IListWrapper, member)(array_list)

    def test_value_type_object_as_operand(self):
        # A reflection Object of a value type is not one of our wrappers.
        runtime.standin_define_type(b"Velmora.Test.Sized", None,
                                    b"System.Collections.ICollection", 1)
        value = reflection_object("Velmora.Test.Sized")
        runtime.standin_journal_clear()
        result = interop._IColWrapper._cast_to(value)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(calls_to("SiApiCntCollection"), [])


def handle_of(wrapper):
    """The handle a wrapper holds, from the journal of a call that passes it."""
    runtime.standin_journal_clear()
    interop._IterableWrapper._is_assignable(wrapper)
    entry = calls_to("SiApiEnumerable")[-1]
    runtime.standin_journal_clear()
    return int(entry[len("btp_IsAssignable({0,"):-2])


class ReinterpretTest(HandleBalance):

    OBJECTS = {
        "_RoColBaseWrapper": "System.Collections.ReadOnlyCollectionBase",
        "_ColBaseWrapper": "System.Collections.CollectionBase",
        "_ArrayWrapper": "System.Array",
        "_ArrListWrapper": "System.Collections.ArrayList",
        "_StreamWrapper": "System.IO.MemoryStream",
    }

    def test_reinterpret_into_each_type(self):
        for name, type_name in self.OBJECTS.items():
            source = reflection_object(type_name)
            runtime.standin_journal_clear()
            result = getattr(interop, name)._reinterpret_obj(source)
            self.assertIs(type(result), getattr(interop, name))
            self.assertEqual(calls_to(TYPES[name][0]),
                             ["btp_ReInterpretObj(%d, ptr)" % source.handle])
            self.assertEqual(runtime.standin_type_name_of(handle_of(result)), type_name.encode())

    def test_reinterpret_of_an_object_of_another_type_fails(self):
        source = reflection_object("System.Collections.ArrayList")
        with self.assertRaises(RuntimeError) as caught:
            interop._StreamWrapper._reinterpret_obj(source)
        self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_reinterpret_of_a_null_object_is_none(self):
        self.assertIsNone(interop._ArrayWrapper._reinterpret_obj(mirrant.Object(0)))

    def test_reinterpret_needs_a_reflection_object(self):
        array_list = wrapper_of("System.Collections.ArrayList", "_ArrListWrapper")
        for operand, type_name in ((5, "int"), (None, "NoneType"),
                                   (array_list, PREFIX + "_ArrListWrapper")):
            with self.assertRaises(TypeError) as caught:
                interop._ArrListWrapper._reinterpret_obj(operand)
            self.assertEqual(str(caught.exception),
                             "_reinterpret_obj() expects a .Net Object argument, got a %s object"
                             % type_name)

    def test_interface_types_never_reinterpret(self):
        source = reflection_object("System.Collections.ArrayList")
        for name, (table, reinterprets) in TYPES.items():
            if reinterprets:
                continue
            for operand, type_name in ((source, "velmora.mirrant.Object"), (5, "int")):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(interop, name)._reinterpret_obj(operand)
                self.assertEqual(str(caught.exception),
                                 "cannot convert from  '%s' to '%s'" % (type_name, PREFIX + name))
                self.assertEqual(calls_to(table), [])

    def test_wrapper_release(self):
        gc.collect()
        before = runtime.standin_live_handles()
        source = reflection_object("System.Collections.ArrayList")
        first = interop._ArrListWrapper._reinterpret_obj(source)
        second = interop._IListWrapper._cast_to(first).value
        self.assertEqual(runtime.standin_live_handles(), before + 3)
        self.assertEqual(first, second)
        self.assertEqual(hash(first), hash(second))
        del first, second, source
        gc.collect()
        self.assertEqual(runtime.standin_live_handles(), before)


if __name__ == "__main__":
    unittest.main()
