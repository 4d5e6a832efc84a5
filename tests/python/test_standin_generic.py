"""The stand-in's generic collections and its generic enumerator and
enumerable tables against the module's own callbacks: the elements that
MoveNext hands over are real Python objects made by the module's str and
value builders, owned by the receiver, and a Python object held by a
collection lives exactly as long as the collection.  The delegates are
bound by name through the host library, as the module binds them.
"""
import ctypes
import gc
import sys
import unittest

import support

ASSEMBLY = b"PxrInterop.Velmora.Terrik"
ENUMERATOR = "Velmora.Plexor.Generic.SiApiEnumerator_"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_"

interop = None
runtime = None
host = None


class HandleTokenPair(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_int64), ("type_token", ctypes.c_int64)]


GET_ENUMERATOR = ctypes.PYFUNCTYPE(ctypes.c_int32, ctypes.c_int64, ctypes.POINTER(HandleTokenPair))
MOVE_NEXT = ctypes.PYFUNCTYPE(ctypes.c_int32, ctypes.c_int64, ctypes.c_void_p)


def setUpModule():
    global interop, runtime, host
    import velmora.terrik
    interop = velmora.terrik._plexor._interop
    runtime = support.declare(support.generic_runtime(), (
        ("standin_take_object", ctypes.py_object, [ctypes.c_int64]),
        ("standin_live_handles", ctypes.c_int64, []),
    ))
    host = ctypes.PyDLL(support.HOST_LIBRARY)
    host.nimbrel_create_delegate.restype = ctypes.c_int32
    host.nimbrel_create_delegate.argtypes = [ctypes.c_char_p] * 3 + [ctypes.POINTER(ctypes.c_void_p)]


def delegate(prototype, table, method):
    function = ctypes.c_void_p()
    result = host.nimbrel_create_delegate(ASSEMBLY, table.encode(), method.encode(), ctypes.byref(function))
    assert result == 0 and function.value, (table, method, result)
    return prototype(function.value)


def python_elements(code, collection):
    """Every element of a string or object collection, each taken over
    from MoveNext's out value."""
    pair = HandleTokenPair(0, 0)
    assert delegate(GET_ENUMERATOR, ENUMERABLE + code, "GetEnumerator")(collection, ctypes.byref(pair)) == 0
    move_next = delegate(MOVE_NEXT, ENUMERATOR + code, "MoveNext")
    elements = []
    try:
        while True:
            slot = ctypes.c_void_p()
            result = move_next(pair.handle, ctypes.addressof(slot))
            if result == 1:
                return elements
            assert result == 0, result
            elements.append(runtime.standin_take_object(slot.value))
    finally:
        runtime.standin_free_handle(pair.handle)


class GenericCollections(support.HandleBalance):
    def new(self, code, shape=support.GENERIC_LIST):
        handle = runtime.standin_generic_new(code.encode(), shape)
        self.assertGreater(handle, 0)
        self.addCleanup(runtime.standin_free_handle, handle)
        return handle

    def test_elements_are_new_python_objects_from_the_modules_builders(self):
        strings = self.new("CBE911FC")
        for text in (u"a\u20ac\U0001F600".encode("utf-8"), None, b""):
            self.assertEqual(runtime.standin_generic_add_str(strings, text), 0)
        self.assertEqual(python_elements("CBE911FC", strings), [u"a\u20ac\U0001F600", None, u""])

        held = ["held by .NET"]
        objects = self.new("F372CE9B", support.GENERIC_ARRAY)
        self.assertEqual(runtime.standin_generic_add_int(objects, 2 ** 40), 0)
        self.assertEqual(runtime.standin_generic_add_double(objects, 2.5), 0)
        self.assertEqual(runtime.standin_generic_add_str(objects, b"s"), 0)
        self.assertEqual(runtime.standin_generic_add_object(objects, 0), 0)
        self.assertEqual(runtime.standin_generic_add_python(objects, held), 0)
        elements = python_elements("F372CE9B", objects)
        self.assertEqual(elements[:4], [2 ** 40, 2.5, "s", None])
        self.assertEqual([type(e) for e in elements[:3]], [int, float, str])
        self.assertIs(elements[4], held)

    def test_a_held_python_object_lives_as_long_as_its_collection(self):
        held = object()
        base = sys.getrefcount(held)
        objects = runtime.standin_generic_new(b"F372CE9B", support.GENERIC_LIST)
        self.assertEqual(runtime.standin_generic_add_python(objects, held), 0)
        self.assertEqual(runtime.standin_generic_add_python(objects, held), 0)
        self.assertEqual(sys.getrefcount(held), base + 2)
        self.assertEqual(python_elements("F372CE9B", objects), [held, held])
        gc.collect()
        self.assertEqual(sys.getrefcount(held), base + 2)
        runtime.standin_free_handle(objects)
        self.assertEqual(sys.getrefcount(held), base)
        # Refused where the elements are no objects: no reference taken.
        strings = self.new("CBE911FC")
        self.assertEqual(runtime.standin_generic_add_python(strings, held), -1)
        self.assertEqual(sys.getrefcount(held), base)

    def test_every_shape_becomes_a_wrapper_through_the_helper(self):
        for shape in (support.GENERIC_ENUMERABLE, support.GENERIC_LIST, support.GENERIC_ARRAY):
            handle = runtime.standin_generic_new(b"1BA766B5", shape)
            values = (ctypes.c_double * 3)(0.5, -1.0, 1e300)
            self.assertEqual(runtime.standin_generic_add_doubles(handle, values, 3), 0)
            wrapper = support.generic_wrapper(interop._IterableWrapper, handle)
            self.assertEqual(list(wrapper), [0.5, -1.0, 1e300], shape)
            self.assertEqual(runtime.standin_generic_count(support.handle_of(wrapper)), 3)
            del wrapper
        # A type the object is not of: the .NET side refuses the cast.
        handle = runtime.standin_generic_new(b"1BA766B5", support.GENERIC_LIST)
        with self.assertRaises(RuntimeError) as caught:
            support.generic_wrapper(interop._StreamWrapper, handle)
        self.assertIn("System.InvalidCastException", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
