"""Iteration through the generic iterator and iterable types over the
stand-in's generic collections: the elements of each element kind, the end
of an iteration, failures of the enumerator, `with`, and the casting
members of both kinds.  Every test class gives back every handle it made."""
import ctypes
import os
import gc
import math
import sys
import unittest

import support

PREFIX = "velmora.terrik._plexor._generic."
ENUMERATOR = "Velmora.Plexor.Generic.SiApiEnumerator_"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_"
ASSEMBLY = b"PxrInterop.Velmora.Terrik"

generic = None
runtime = None
common = None
geometries = None
mirrant = None
host = None


class HandleTokenPair(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_int64), ("type_token", ctypes.c_int64)]


GET_ENUMERATOR = ctypes.PYFUNCTYPE(ctypes.c_int32, ctypes.c_int64, ctypes.POINTER(HandleTokenPair))


def topology_module():
    import velmora.terrik
    return velmora.terrik.topology


def setUpModule():
    global generic, runtime, common, geometries, mirrant, host
    import velmora.terrik
    from velmora import mirrant as mirrant_module
    generic = velmora.terrik._plexor._generic
    common = velmora.terrik.common
    geometries = velmora.terrik.geometries
    mirrant = mirrant_module
    runtime = support.declare(support.generic_runtime(), support.CLASS_TEST_PROTOTYPES + (
        ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                       ctypes.c_int32]),
        ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
        ("standin_set_raise_result", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int64]),
        ("standin_set_raise_after_body", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
    ))
    host = ctypes.PyDLL(support.HOST_LIBRARY)
    host.nimbrel_create_delegate.restype = ctypes.c_int32
    host.nimbrel_create_delegate.argtypes = [ctypes.c_char_p] * 3 + [ctypes.POINTER(ctypes.c_void_p)]


def new_collection(code, shape=support.GENERIC_ENUMERABLE):
    handle = runtime.standin_generic_new(code.encode(), shape)
    assert handle > 0, code
    return handle


def fill(handle, values):
    """Appends each value by its Python kind: float, int, str (None: a
    null string) or, as ("object", handle), a .NET object (0: null)."""
    for value in values:
        if isinstance(value, tuple) and value[0] == "object":
            result = runtime.standin_generic_add_object(handle, value[1])
        elif isinstance(value, tuple) and value[0] == "collection":
            result = runtime.standin_generic_add_collection(handle, value[1])
        elif isinstance(value, float):
            result = runtime.standin_generic_add_double(handle, value)
        elif isinstance(value, int):
            result = runtime.standin_generic_add_int(handle, value)
        else:
            result = runtime.standin_generic_add_str(handle, None if value is None else value.encode("utf-8"))
        assert result == 0, (value, result)
    return handle


def iterable(code, values=()):
    """An _IterableWrapper_<code> over a new stand-in enumerable."""
    return support.generic_wrapper(getattr(generic, "_IterableWrapper_" + code),
                                   fill(new_collection(code), values))


def enumerator(code, values=(), shape=support.GENERIC_LIST):
    """An _IterWrapper_<code> over a new enumerator of a new stand-in
    collection, for the codes that have no iterable type.  The enumerator
    handle comes from the table's GetEnumerator; it reaches Python as an
    IGeometry element (its runtime type is registered nowhere) and becomes
    the iterator type through its _cast_to."""
    return enumerator_of_handle(code, fill(new_collection(code, shape), values))


def enumerator_of_handle(code, collection):
    """As enumerator(), over a collection already made and filled."""
    function = ctypes.c_void_p()
    assert host.nimbrel_create_delegate(ASSEMBLY, (ENUMERABLE + code).encode(), b"GetEnumerator",
                                        ctypes.byref(function)) == 0
    pair = HandleTokenPair(0, 0)
    assert GET_ENUMERATOR(function.value)(collection, ctypes.byref(pair)) == 0
    runtime.standin_free_handle(collection)
    holder = new_collection("A2577A3F")
    runtime.standin_generic_add_object(holder, pair.handle)
    runtime.standin_free_handle(pair.handle)
    (element,) = list(support.generic_wrapper(generic._IterableWrapper_A2577A3F, holder))
    assert type(element) is geometries.IGeometry, type(element)
    result = getattr(generic, "_IterWrapper_" + code)._cast_to(element)
    assert result.status == 1, result.status
    return result.value


def net_object(type_name):
    handle = runtime.standin_new_object(type_name.encode())
    assert handle > 0, type_name
    return handle


class Objects(object):
    """Stand-in objects made for one test, released at its end."""

    def __init__(self, test):
        self.handles = []
        test.addCleanup(self.release)

    def new(self, type_name):
        handle = net_object(type_name)
        self.handles.append(handle)
        return ("object", handle)

    def release(self):
        for handle in self.handles:
            runtime.standin_free_handle(handle)
        self.handles = []


def calls_to(table):
    return support.calls_to(table)


def clear_journal():
    runtime.standin_journal_clear()


# The classes below that iterate collections of other element codes than
# int32 and IPoint (or reach them through an enumerable of IGeometry) run on
# the stand-in alone: the Mono platform's collections of those codes are
# the List<int> and the points of a line.
OTHER_CODES = "generic collections of other element codes than int32 and IPoint"


# Element codes of the catalogue whose class or interface a module binds
# late, with its dotted path below velmora.terrik, in the order tried.
LATE_ELEMENTS = [
    ("A7B36481", "common.formats.mapinfo.graphicalobjects.GraphicalObject"),
    ("3904285E", "common.formats.mapinfo.IDataRow"),
]


def unbound_element(test):
    """(code, class name) of a catalogue element whose class no module binds
    yet; skips the test once every element class is bound, when no element
    can be read through a class that is not available."""
    import velmora.terrik
    for code, path in LATE_ELEMENTS:
        found = velmora.terrik
        for part in path.split("."):
            found = getattr(found, part, None)
            if found is None:
                return code, path.rsplit(".", 1)[1]
    test.skipTest("every element class of the catalogue is bound")


@support.standin_only(OTHER_CODES)
class ElementTest(support.HandleBalance):

    def test_numbers(self):
        nan = float("nan")
        cases = [
            ("1BA766B5", iterable, [0.5, -0.0, 1e300, float("-inf"), nan]),
            ("A4A29720", enumerator, [-2 ** 31, 0, 2 ** 31 - 1]),
            ("E7C32114", enumerator, [-2 ** 63, 1, 2 ** 63 - 1]),
        ]
        for code, make, values in cases:
            with self.subTest(code=code):
                elements = list(make(code, values))
                kind = float if code == "1BA766B5" else int
                self.assertEqual([type(e) for e in elements], [kind] * len(values))
                if kind is float:
                    self.assertEqual(elements[:4], values[:4])
                    self.assertEqual(math.copysign(1.0, elements[1]), -1.0)
                    self.assertTrue(math.isnan(elements[4]))
                else:
                    self.assertEqual(elements, values)

    def test_strings_are_the_objects_dotnet_built(self):
        values = [u"a\u20ac\U0001F600", u"", None, u"plain text of some length"]
        it = enumerator("CBE911FC", values)
        self.assertIs(type(it), generic._IterWrapper_CBE911FC)
        elements = []
        for expected in values:
            element = next(it)
            # The reference the slot carried is the only one: nothing kept,
            # nothing copied beside it.
            if expected:
                self.assertEqual(sys.getrefcount(element), 2)
            elements.append(element)
        self.assertEqual(elements, values)
        self.assertEqual([type(e) for e in elements], [str, str, type(None), str])

    def test_objects(self):
        held = ["a Python object held by .NET"]
        objects = Objects(self)
        handle = fill(new_collection("F372CE9B", support.GENERIC_ARRAY),
                      [2 ** 40, 2.5, u"text", ("object", 0),
                       objects.new("Velmora.Terrik.Geometries.Point")])
        self.assertEqual(runtime.standin_generic_add_python(handle, held), 0)
        it = enumerator_of_handle("F372CE9B", handle)
        elements = list(it)
        self.assertEqual(elements[:4], [2 ** 40, 2.5, u"text", None])
        self.assertEqual([type(e) for e in elements[:3]], [int, float, str])
        self.assertIs(type(elements[4]), geometries.Point)
        # The very object, not a copy.
        self.assertIs(elements[5], held)

    def test_value_type_elements_are_coordinates(self):
        first, second = common.Coordinate(1.5, -2.5), common.Coordinate(3.0, 4.0)
        values = [("object", support.handle_of(first)), ("object", 0),
                  ("object", support.handle_of(second)), ("object", support.handle_of(first))]
        it = iter(iterable("62BB5C86", values))
        self.assertIs(type(it), generic._IterWrapper_62BB5C86)
        elements = list(it)
        self.assertEqual([type(e) for e in elements],
                         [common.Coordinate, type(None), common.Coordinate, common.Coordinate])
        self.assertEqual([(e.x, e.y) for e in elements if e is not None],
                         [(1.5, -2.5), (3.0, 4.0), (1.5, -2.5)])
        # Each element owns a value of its own.
        self.assertIsNot(elements[0], elements[3])
        self.assertNotEqual(support.handle_of(elements[0]), support.handle_of(elements[3]))
        self.assertEqual(elements[0], first)

    def test_interface_elements_take_the_registered_runtime_type(self):
        runtime.standin_define_type(b"Velmora.Test.Shape", None,
                                    b"Velmora.Terrik.Geometries.IGeometry", 0)
        runtime.standin_define_type(b"Velmora.Test.Vertex", None,
                                    b"Velmora.Terrik.Geometries.IPoint", 0)
        objects = Objects(self)
        cases = [
            ("A2577A3F", iterable, geometries.IGeometry, "Velmora.Test.Shape"),
            ("D47525FD", enumerator, geometries.IPoint, "Velmora.Test.Vertex"),
        ]
        for code, make, interface, unregistered in cases:
            with self.subTest(code=code):
                point = objects.new("Velmora.Terrik.Geometries.Point")
                other = objects.new(unregistered)
                it = iter(make(code, [point, other, ("object", 0)]))
                self.assertIs(type(it), getattr(generic, "_IterWrapper_" + code))
                elements = list(it)
                # Point lists the interface among its implicit interfaces;
                # the other runtime type is registered nowhere.
                self.assertEqual([type(e) for e in elements],
                                 [geometries.Point, interface, type(None)])
                self.assertEqual(support.net_type(elements[1]), unregistered)

    def test_elements_of_classes_not_available_yet(self):
        code, name = unbound_element(self)
        objects = Objects(self)
        # An element is read through its iterator, of any collection.
        cases = [
            (code, name, "System.Object", lambda code, values: enumerator(
                code, values, support.GENERIC_ENUMERABLE)),
        ]
        for code, name, element_type, make in cases:
            with self.subTest(code=code):
                it = make(code, [objects.new(element_type), ("object", 0), objects.new(element_type)])
                gc.collect()
                live = runtime.standin_live_handles()
                with self.assertRaises(NotImplementedError) as caught:
                    next(it)
                self.assertEqual(str(caught.exception), "the %s class is not available yet" % name)
                # The element's handle was released; the enumerator moved on.
                self.assertEqual(runtime.standin_live_handles(), live)
                self.assertIsNone(next(it))
                with self.assertRaises(NotImplementedError):
                    next(it)
                with self.assertRaises(StopIteration):
                    next(it)

    def test_measurements_are_wrapped_as_the_declared_value_type(self):
        # Bound now: an element is a Measurement whatever its runtime type.
        runtime.standin_define_type(b"Velmora.Test.Amount", None, None, 1)
        objects = Objects(self)
        elements = list(iter(iterable("D5792BD7", [objects.new("Velmora.Test.Amount"), ("object", 0),
                                                   objects.new("Velmora.Terrik.Rendering.Measurement")])))
        import velmora.terrik
        measurement = velmora.terrik.rendering.Measurement
        self.assertEqual([type(e) for e in elements], [measurement, type(None), measurement])

    def test_intersections_are_wrapped_as_the_declared_class(self):
        # Bound now: an element is an Intersection whatever its runtime type.
        objects = Objects(self)
        elements = list(iter(iterable("F9DFB34C", [objects.new("System.Object"), ("object", 0)])))
        self.assertEqual([type(e) for e in elements], [topology_module().Intersection, type(None)])

    def test_a_failing_release_does_not_replace_the_elements_error(self):
        code, name = unbound_element(self)
        objects = Objects(self)
        it = enumerator(code, [objects.new("System.Object")], support.GENERIC_ENUMERABLE)
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.ExchangeHost", b"FreeInstance",
                                  b"System.InvalidOperationException", b"cannot free")
        unraisable = []
        if hasattr(sys, "unraisablehook"):
            self.addCleanup(setattr, sys, "unraisablehook", sys.unraisablehook)
            sys.unraisablehook = unraisable.append
        clear_journal()
        with self.assertRaises(NotImplementedError) as caught:
            next(it)
        self.assertEqual(str(caught.exception), "the %s class is not available yet" % name)
        runtime.standin_reset_rules()
        freed = [e for e in support.journal()
                 if e.startswith("Velmora.Plexor.Interop.ExchangeHost::FreeInstance(")]
        self.assertEqual(len(freed), 1, freed)
        if hasattr(sys, "unraisablehook"):
            self.assertEqual([str(u.exc_value) for u in unraisable],
                             ["Proxy error(System.InvalidOperationException): cannot free"])
        # The rule kept the stand-in from freeing the element: free it here.
        runtime.standin_free_handle(int(freed[0][freed[0].index("(") + 1:-1]))
        # The reports' tracebacks hold this frame, and so the iterator.
        del unraisable[:], it

    def test_nested_lists_of_coordinates(self):
        point = common.Coordinate(7.0, 8.0)
        inner = fill(new_collection("62BB5C86", support.GENERIC_LIST),
                     [("object", support.handle_of(point))] * 2)
        self.addCleanup(runtime.standin_free_handle, inner)
        cases = [("9DFEBCC6", generic._ListWrapper_62BB5C86),
                 ("6A7336E5", generic._IReadOnlyListWrapper_62BB5C86)]
        for code, list_type in cases:
            with self.subTest(code=code):
                elements = list(enumerator(code, [("collection", inner), ("collection", 0)]))
                self.assertEqual([type(e) for e in elements], [list_type, type(None)])
                inner_iterator = iter(elements[0])
                self.assertIs(type(inner_iterator), generic._IterWrapper_62BB5C86)
                coordinates = list(inner_iterator)
                self.assertEqual([type(c) for c in coordinates], [common.Coordinate] * 2)
                self.assertEqual([(c.x, c.y) for c in coordinates], [(7.0, 8.0)] * 2)


@support.standin_only(OTHER_CODES)
class IterationTest(support.HandleBalance):

    def test_the_end_is_asked_again_every_time(self):
        it = iter(iterable("1BA766B5", [1.0]))
        self.assertIs(iter(it), it)
        self.assertEqual(next(it), 1.0)
        handle = support.handle_of(it)
        clear_journal()
        for _ in range(3):
            with self.assertRaises(StopIteration) as caught:
                next(it)
            self.assertEqual(caught.exception.args, ())
        self.assertEqual(calls_to(ENUMERATOR + "1BA766B5"),
                         ["MoveNext(%d, ptr)" % handle] * 3)

    def test_two_iterators_are_independent(self):
        wrapper = iterable("1BA766B5", [1.0, 2.0, 3.0])
        clear_journal()
        first, second = iter(wrapper), iter(wrapper)
        self.assertEqual(len(calls_to(ENUMERABLE + "1BA766B5")), 2)
        self.assertIsNot(first, second)
        self.assertNotEqual(first, second)
        self.assertEqual([next(first), next(first)], [1.0, 2.0])
        self.assertEqual(list(second), [1.0, 2.0, 3.0])
        self.assertEqual(list(first), [3.0])

    def test_repr_is_the_default_one(self):
        it = iter(iterable("1BA766B5"))
        for obj, name in ((it, "_IterWrapper_1BA766B5"),
                          (iterable("1BA766B5"), "_IterableWrapper_1BA766B5")):
            self.assertRegex(repr(obj), r"^<%s%s object at 0x[0-9a-fA-F]+>$"
                             % (PREFIX.replace(".", r"\."), name))

    def test_null_enumerator_is_the_interpreters_type_error(self):
        wrapper = iterable("1BA766B5", [1.0])
        self.assertEqual(runtime.standin_generic_set_null_enumerator(support.handle_of(wrapper), 1), 0)
        with self.assertRaises(TypeError) as caught:
            iter(wrapper)
        self.assertIn("non-iterator", str(caught.exception))
        self.assertIn("NoneType", str(caught.exception))

    def test_get_enumerator_raising(self):
        wrapper = iterable("1BA766B5", [1.0])
        runtime.standin_set_raise((ENUMERABLE + "1BA766B5").encode(), b"GetEnumerator",
                                  b"System.InvalidOperationException", b"no enumerator")
        with self.assertRaises(RuntimeError) as caught:
            iter(wrapper)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no enumerator")

    def test_move_next_raising_leaves_the_iterator_usable(self):
        it = iter(iterable("1BA766B5", [1.0, 2.0]))
        runtime.standin_set_raise((ENUMERATOR + "1BA766B5").encode(), b"MoveNext",
                                  b"System.InvalidOperationException", b"not now")
        for _ in range(2):
            with self.assertRaises(RuntimeError) as caught:
                next(it)
            self.assertEqual(str(caught.exception),
                             "Proxy error(System.InvalidOperationException): not now")
        runtime.standin_reset_rules()
        self.assertEqual(list(it), [1.0, 2.0])

    def test_move_next_raising_wins_over_its_answer(self):
        # Whatever MoveNext answers with its exception, an element (0), the
        # end (1) or a failure (2), the call gives the exception, never
        # StopIteration.  Raising after its step, MoveNext has taken the
        # element (which goes with the error) or met the end.
        rule = ((ENUMERATOR + "1BA766B5").encode(), b"MoveNext")
        cases = [
            # elements, the answer (None: the zero value or the step's own),
            # raised after the step, what the iterator gives afterwards
            ([1.0, 2.0], 0, False, [1.0, 2.0]),
            ([1.0, 2.0], 1, False, [1.0, 2.0]),
            ([1.0, 2.0], 2, False, [1.0, 2.0]),
            ([1.0, 2.0], None, True, [2.0]),
            ([1.0], 1, True, []),
            ([], None, True, []),
        ]
        for values, answer, after, left in cases:
            with self.subTest(values=values, answer=answer, after=after):
                it = iter(iterable("1BA766B5", values))
                runtime.standin_set_raise(*(rule + (b"System.InvalidOperationException", b"not now")))
                if answer is not None:
                    self.assertEqual(runtime.standin_set_raise_result(*(rule + (answer,))), 0)
                self.assertEqual(runtime.standin_set_raise_after_body(*(rule + (after,))), 0)
                with self.assertRaises(RuntimeError) as caught:
                    next(it)
                self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): not now")
                runtime.standin_reset_rules()
                self.assertEqual(list(it), left)

    def test_move_next_failing_on_a_changed_collection(self):
        wrapper = iterable("1BA766B5", [1.0])
        it = iter(wrapper)
        self.assertEqual(runtime.standin_generic_add_double(support.handle_of(wrapper), 2.0), 0)
        for _ in range(2):
            with self.assertRaises(RuntimeError) as caught:
                next(it)
            self.assertIn("System.InvalidOperationException", str(caught.exception))
            self.assertIn("Collection was modified", str(caught.exception))

    def test_with_disposes_and_does_not_swallow(self):
        it = iter(iterable("1BA766B5", [1.0, 2.0]))
        handle = support.handle_of(it)
        clear_journal()
        with self.assertRaises(ValueError):
            with it as entered:
                self.assertIs(entered, it)
                self.assertEqual(next(entered), 1.0)
                raise ValueError("inside the block")
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::Dispose(%d)" % handle, support.journal())
        self.assertEqual(runtime.standin_is_disposed(handle), 1)
        # The handle is kept: the enumerator is asked as before.
        self.assertEqual(list(it), [2.0])
        self.assertIsNone(it.__exit__(None, None, None))

    def test_dispose_raising_fails_the_exit(self):
        it = iter(iterable("1BA766B5", [1.0]))
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.ObjectHost", b"Dispose",
                                  b"System.InvalidOperationException", b"in use")
        with self.assertRaises(RuntimeError) as caught:
            with it:
                pass
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): in use")

    def test_objects_made_by_new_alone_fail_cleanly(self):
        # Their handle is 0: the .NET side answers with an exception.
        null_reference = "Proxy error(System.NullReferenceException)"
        iterator_type, iterable_type = generic._IterWrapper_1BA766B5, generic._IterableWrapper_1BA766B5
        it, wrapper = iterator_type.__new__(iterator_type), iterable_type.__new__(iterable_type)
        self.assertIs(iter(it), it)
        for call in (lambda: next(it), lambda: it.__exit__(None, None, None), it.get_type,
                     lambda: iter(wrapper), wrapper.get_type):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertTrue(str(caught.exception).startswith(null_reference), caught.exception)


@support.standin_only(OTHER_CODES)
class CastingTest(support.HandleBalance):

    CODE = "62BB5C86"

    def types(self):
        return [(getattr(generic, "_IterWrapper_" + self.CODE), ENUMERATOR + self.CODE),
                (getattr(generic, "_IterableWrapper_" + self.CODE), ENUMERABLE + self.CODE)]

    def objects(self):
        """An iterator and an iterable of the code, in the order of types()."""
        wrapper = iterable(self.CODE)
        return [iter(wrapper), wrapper]

    def test_cast_to_none_asks_with_a_null_handle_arg(self):
        for cls, table in self.types():
            clear_journal()
            result = cls._cast_to(None)
            self.assertEqual(calls_to(table), ["btp_CastTo({0,0}, ptr)"], cls)
            self.assertEqual((result.status, result.value), (1, None), cls)

    def test_operands_that_are_no_wrappers_are_answered_without_a_call(self):
        class Impostor(object):
            _velmora_clr_host = None
        for cls, table in self.types():
            clear_journal()
            for operand in (5, "text", Impostor(), mirrant.Object(0), cls):
                for member in (cls._cast_to, cls._cast_as):
                    result = member(operand)
                    self.assertEqual((result.status, result.value), (0, None), (cls, operand))
                self.assertIs(cls._is_assignable(operand), False)
            result = cls._cast_as(None)
            self.assertEqual((result.status, result.value), (0, None), cls)
            self.assertIs(cls._is_assignable(None), False)
            self.assertEqual(calls_to(table), [], cls)

    def test_a_value_type_wrapper_is_handed_as_kind_one(self):
        value = common.Coordinate(1.0, 2.0)
        handle = support.handle_of(value)
        for cls, table in self.types():
            clear_journal()
            result = cls._cast_as(value)
            self.assertEqual((result.status, result.value), (0, None), cls)
            self.assertIs(cls._is_assignable(value), False)
            self.assertEqual(calls_to(table), ["btp_CastAs({1,%d}, ptr)" % handle,
                                               "btp_IsAssignable({1,%d})" % handle], cls)
            with self.assertRaises(RuntimeError) as caught:
                cls._cast_to(value)
            self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_an_object_of_the_type_casts_to_itself(self):
        for (cls, table), obj in zip(self.types(), self.objects()):
            handle = support.handle_of(obj)
            for member, delegate in ((cls._cast_to, "btp_CastTo"), (cls._cast_as, "btp_CastAs")):
                clear_journal()
                result = member(obj)
                self.assertEqual(calls_to(table), ["%s({0,%d}, ptr)" % (delegate, handle)])
                self.assertEqual(result.status, 1)
                self.assertIs(type(result.value), cls)
                self.assertIsNot(result.value, obj)
                self.assertEqual(result.value, obj)
            clear_journal()
            self.assertIs(cls._is_assignable(obj), True)
            self.assertEqual(calls_to(table), ["btp_IsAssignable({0,%d})" % handle])

    def test_objects_of_another_code_are_not_assignable(self):
        for obj in self.objects():
            for other in (generic._IterWrapper_1BA766B5, generic._IterableWrapper_1BA766B5):
                self.assertIs(other._is_assignable(obj), False)
                self.assertEqual(other._cast_as(obj).status, 0)

    def test_type_of_and_get_type(self):
        for (cls, table), obj in zip(self.types(), self.objects()):
            clear_journal()
            result = cls._type_of()
            self.assertIsInstance(result, mirrant.Type)
            self.assertEqual(calls_to(table), ["btp_TypeOf(ptr)"])
            self.assertIsInstance(obj.get_type(), mirrant.Type)

    def test_cast_from_is_never_castable(self):
        for obj in self.objects():
            clear_journal()
            for operand in (5, None, obj):
                result = obj._cast_from(operand)
                self.assertEqual((result.status, result.value), (0, None))
            self.assertEqual(support.journal(), [])

    def test_reinterpret_obj_always_refuses(self):
        for (cls, table), obj in zip(self.types(), self.objects()):
            clear_journal()
            for operand, type_name in ((5, "int"), (None, "NoneType"), (obj, cls.__module__ + "." + cls.__name__)):
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(operand)
                self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s%s'"
                                 % (type_name, PREFIX, cls.__name__))
            self.assertEqual(support.journal(), [])

    def test_cast_errors_fail_and_keep_nothing(self):
        for (cls, table), obj in zip(self.types(), self.objects()):
            for delegate in ("btp_CastTo", "btp_CastAs", "btp_IsAssignable", "btp_TypeOf"):
                runtime.standin_set_raise(table.encode(), delegate.encode(),
                                          b"System.InvalidOperationException", delegate.encode())
            for call, delegate in ((lambda: cls._cast_to(obj), "btp_CastTo"),
                                   (lambda: cls._cast_as(obj), "btp_CastAs"),
                                   (lambda: cls._is_assignable(obj), "btp_IsAssignable"),
                                   (cls._type_of, "btp_TypeOf")):
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.InvalidOperationException): %s" % delegate)
            runtime.standin_reset_rules()


def int32_list(values):
    """A _ListWrapper_A4A29720 over a new .NET list of int32 (on the Mono
    platform a List<int>)."""
    handle = fill(new_collection("A4A29720", support.GENERIC_LIST), values)
    return support.generic_wrapper(generic._ListWrapper_A4A29720, handle)


def line(*pairs):
    return geometries.LineString([geometries.Point(float(x), float(y)) for x, y in pairs])


class BothPlatformsTest(support.HandleBalance):
    """Iterators of int32 (a list's) and of IPoint (a line's) on either
    platform: the elements, the end, a collection changed under its
    iterator, `with`, and the iterator types' casting members."""

    def cases(self):
        """(iterator type, a new iterable, the elements it yields as
        comparable values, a change of the iterable)."""
        return [
            (generic._IterWrapper_A4A29720, lambda: int32_list([-2 ** 31, 0, 2 ** 31 - 1]),
             lambda e: e, [-2 ** 31, 0, 2 ** 31 - 1], lambda s: s.append(5)),
            (generic._IterWrapper_D47525FD, lambda: line((1, 2), (3, -4.5), (0, 0)),
             lambda p: (type(p), p.x, p.y),
             [(geometries.Point, 1.0, 2.0), (geometries.Point, 3.0, -4.5), (geometries.Point, 0.0, 0.0)],
             lambda s: s.add_point(9.0, 9.0)),
        ]

    def test_the_elements_and_the_end_asked_again(self):
        for iterator_type, make, plain, expected, _ in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                it = iter(make())
                self.assertIs(type(it), iterator_type)
                self.assertIs(iter(it), it)
                self.assertEqual([plain(e) for e in it], expected)
                for _ in range(3):
                    with self.assertRaises(StopIteration) as caught:
                        next(it)
                    self.assertEqual(caught.exception.args, ())

    def test_two_iterators_are_independent(self):
        for iterator_type, make, plain, expected, _ in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                iterable = make()
                first, second = iter(iterable), iter(iterable)
                # (Whether the two are equal is the enumerators' Equals:
                # .NET's list enumerators are values, equal at one position.)
                self.assertIsNot(first, second)
                self.assertEqual(plain(next(first)), expected[0])
                self.assertEqual([plain(e) for e in second], expected)
                self.assertEqual([plain(e) for e in first], expected[1:])

    def test_a_change_under_the_iterator_fails_each_step(self):
        for iterator_type, make, plain, expected, change in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                iterable = make()
                it = iter(iterable)
                self.assertEqual(plain(next(it)), expected[0])
                change(iterable)
                for _ in range(2):
                    with self.assertRaises(RuntimeError) as caught:
                        next(it)
                    self.assertTrue(str(caught.exception).startswith(
                        "Proxy error(System.InvalidOperationException): Collection was modified"), caught.exception)

    def test_with_disposes_and_does_not_swallow(self):
        for iterator_type, make, plain, expected, _ in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                it = iter(make())
                with self.assertRaises(ValueError):
                    with it as entered:
                        self.assertIs(entered, it)
                        self.assertEqual(plain(next(entered)), expected[0])
                        raise ValueError("inside the block")
                # The handle is kept: the enumerator is asked as before.
                self.assertEqual([plain(e) for e in it], expected[1:])
                self.assertIsNone(it.__exit__(None, None, None))

    def test_casting_members(self):
        for iterator_type, make, plain, expected, _ in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                iterable = make()
                it = iter(iterable)
                for member in (iterator_type._cast_to, iterator_type._cast_as):
                    result = member(it)
                    self.assertEqual(result.status, 1)
                    self.assertIs(type(result.value), iterator_type)
                    self.assertIsNot(result.value, it)
                    self.assertEqual(result.value, it)
                self.assertIs(iterator_type._is_assignable(it), True)
                # The collection itself is no enumerator.
                self.assertIs(iterator_type._is_assignable(iterable), False)
                self.assertEqual(iterator_type._cast_as(iterable).status, 0)
                with self.assertRaises(RuntimeError) as caught:
                    iterator_type._cast_to(iterable)
                self.assertTrue(str(caught.exception).startswith("Proxy error(System.InvalidCastException)"))
                result = iterator_type._cast_to(None)
                self.assertEqual((result.status, result.value), (1, None))
                self.assertIsInstance(iterator_type._type_of(), mirrant.Type)
                self.assertIsInstance(it.get_type(), mirrant.Type)

    def test_an_iterator_made_by_new_alone_fails_cleanly(self):
        for iterator_type, _, _, _, _ in self.cases():
            with self.subTest(iterator=iterator_type.__name__):
                it = iterator_type.__new__(iterator_type)
                for call in (lambda: next(it), lambda: it.__exit__(None, None, None), it.get_type):
                    with self.assertRaises(RuntimeError) as caught:
                        call()
                    self.assertTrue(str(caught.exception).startswith("Proxy error(System.NullReferenceException)"),
                                    caught.exception)



class DisposableTableTest(unittest.TestCase):
    """The disposable interop table failed: the iterators of int32 and of
    points are unusable, chained to its binding text, on either platform."""

    def test_a_failed_disposable_table_fails_both_iterator_types(self):
        disposable = "Velmora.Plexor.Interop.SiApiDisposable"
        result = support.run_fresh("""
import sys
sys.path.insert(0, %r)
import support
import velmora.terrik
from velmora.terrik import geometries
g = velmora.terrik._plexor._generic
line = geometries.LineString([geometries.Point(1.0, 2.0)])
for call in (g._IterWrapper_A4A29720._type_of, g._IterWrapper_D47525FD._type_of, lambda: iter(line)):
    try:
        call()
    except TypeError as error:
        print("%%s | %%s: %%s" %% (error, type(error.__cause__).__name__, error.__cause__))
""" % os.path.dirname(os.path.abspath(__file__)), env={"VELMORA_STANDIN_MISSING": disposable + "::btp_CastAs"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "one or more refereced type is not initialized | TypeError: %s"
            % (support.MISSING_FORMAT % (disposable, "btp_CastAs"),)] * 3)


if __name__ == "__main__":
    unittest.main()
