"""The reference classes BoundingRectangle and BoundingBox of
velmora.terrik.common against the stand-in interop assembly: overload
selection, the delegates each member calls with its arguments, the setters
and the numbers they take, properties that hand out new wrappers, and the
reference-class converters."""
import ctypes
import gc
import io
import unittest

import support
from support import calls_to, handle_of, journal, net_type, array_list_wrapper, xy, overload_messages

common = None
geometries = None
interop = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common"
BOUNDING_RECTANGLE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Bounding_3B036BA6"
BOUNDING_BOX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Bounding_1F1DBD56"
RECTANGLE_NET = "Velmora.Terrik.Common.BoundingRectangle"
NUMERIC = "numeric argument expected, got '%s'"
NOT_RECTANGLE = "can't build BoundingRectangle value from '%s'"
NOT_BOX = "can't build BoundingBox value from '%s'"

_defined = []


def setUpModule():
    global common, geometries, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common
    geometries = terrik.geometries
    runtime.standin_define_type.restype = None
    runtime.standin_define_type.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_int32]


def derived_type(base, interfaces=b""):
    """A .NET class deriving from `base` (and implementing `interfaces`),
    defined once."""
    name = b"Tests.Derived" + base.rsplit(b".", 1)[1] + (b"Geometry" if interfaces else b"")
    if name not in _defined:
        runtime.standin_define_type(name, base, interfaces, 0)
        _defined.append(name)
    return name


def bounds(rectangle):
    return (rectangle.x_min, rectangle.y_min, rectangle.x_max, rectangle.y_max)


class TypesTest(unittest.TestCase):

    def test_reference_wrappers(self):
        for cls in (common.BoundingRectangle, common.BoundingBox):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (object,))
                type_dict = vars(cls)
                self.assertIs(type_dict["_velmora_clr_host"], None)
                self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                self.assertFalse(hasattr(cls, "__enter__"))
                self.assertFalse(hasattr(cls, "__len__"))


class BoundingRectangleConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overloads(self):
        four = "ctor_001_BoundingRectangle(0.000000, -1.000000, 2.000000, 3.000000)"
        for args, kwargs, entry in (
                ((), {}, "ctor_000_BoundingRectangle()"),
                ((0, -1, 2, 3), {}, four),
                ((0.0, -1.0), {"y_max": 3, "x_max": 2}, four),
                ((), {"x_min": 0, "y_min": -1, "x_max": 2, "y_max": 3}, four)):
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                value = common.BoundingRectangle(*args, **kwargs)
                self.assertIs(type(value), common.BoundingRectangle)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [entry])
                self.assertEqual(net_type(value), RECTANGLE_NET)
                if args or kwargs:
                    self.assertEqual(bounds(value), (0.0, -1.0, 2.0, 3.0))
                    self.assertIs(value.has_values, True)
                else:
                    self.assertIs(value.has_values, False)
                del value

    def test_no_overload_parses(self):
        for args, kwargs in (((0, 0), {}), ((0, 0, 1, 1, 1), {}), ((), {"x_min": 0}),
                             ((common.Coordinate(), common.Coordinate()), {}),
                             ((0, 0, 1, "1"), {})):
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    common.BoundingRectangle(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 2)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [])


class RectangleCase(support.HandleBalance):
    """On the rectangle (0, 0)-(4, 4), whose handle the tests know; the
    journal starts empty."""

    def setUp(self):
        self.r = common.BoundingRectangle(0, 0, 4, 4)
        self.h = handle_of(self.r)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.r
        gc.collect()
        super(RectangleCase, self).tearDown()


class OverloadSelectionTest(RectangleCase):

    def test_each_overload_by_its_arguments(self):
        inner = common.BoundingRectangle(1, 1, 2, 2)
        far = common.Coordinate(7, 8)
        hi, hf = handle_of(inner), handle_of(far)
        h = self.h
        cases = (
            ("contains", (inner,), {}, "call_000_Contains(%d, %d)" % (h, hi), True),
            ("contains", (), {"other": inner}, "call_000_Contains(%d, %d)" % (h, hi), True),
            ("contains", (1, 5), {}, "call_001_Contains(%d, 1.000000, 5.000000)" % h, False),
            ("contains", (), {"y": 2.5, "x": 4}, "call_001_Contains(%d, 4.000000, 2.500000)" % h, True),
            ("contains", (far,), {}, "call_002_Contains(%d, {1,%d})" % (h, hf), False),
            ("contains", (), {"c": far}, "call_002_Contains(%d, {1,%d})" % (h, hf), False),
            ("distance", (inner,), {}, "call_000_Distance(%d, %d)" % (h, hi), 0.0),
            ("distance", (7, 8), {}, "call_001_Distance(%d, 7.000000, 8.000000)" % h, 5.0),
            ("distance", (), {"coordinate": far}, "call_002_Distance(%d, {1,%d})" % (h, hf), 5.0),
            ("squared_distance", (), {"other": inner}, "call_000_SquaredDistance(%d, %d)" % (h, hi), 0.0),
            ("squared_distance", (7, 8), {}, "call_001_SquaredDistance(%d, 7.000000, 8.000000)" % h, 25.0),
            ("squared_distance", (), {"c": far}, "call_002_SquaredDistance(%d, {1,%d})" % (h, hf), 25.0),
        )
        for name, args, kwargs, entry, expected in cases:
            with self.subTest(member=name, args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                result = getattr(self.r, name)(*args, **kwargs)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [entry])
                self.assertEqual(result, expected)
                self.assertIs(type(result), type(expected))

    def test_grow_overloads(self):
        h = self.h
        other = common.BoundingRectangle(-1, 0, 1, 1)
        ho = handle_of(other)
        for args, kwargs, entry, after in (
                ((other,), {}, "call_000_Grow(%d, %d)" % (h, ho), (-1.0, 0.0, 4.0, 4.0)),
                ((5, -2), {}, "call_001_Grow(%d, 5.000000, -2.000000)" % h, (-1.0, -2.0, 5.0, 4.0)),
                ((), {"c": common.Coordinate(0, 9)}, None, (-1.0, -2.0, 5.0, 9.0))):
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                self.assertIsNone(self.r.grow(*args, **kwargs))
                called = calls_to(BOUNDING_RECTANGLE)
                if entry is None:
                    self.assertEqual(len(called), 1)
                    self.assertRegex(called[0], r"^call_002_Grow\(%d, \{1,\d+\}\)$" % h)
                else:
                    self.assertEqual(called, [entry])
                self.assertEqual(bounds(self.r), after)

    def test_none_takes_the_rectangle_overload_with_a_null_handle(self):
        for name, delegate in (("contains", "Contains"), ("grow", "Grow"), ("distance", "Distance"),
                               ("squared_distance", "SquaredDistance")):
            with self.subTest(member=name):
                runtime.standin_journal_clear()
                # The stand-in refuses a null rectangle as .NET would.
                with self.assertRaises(RuntimeError) as caught:
                    getattr(self.r, name)(None)
                self.assertIn("System.ArgumentNullException", str(caught.exception))
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["call_000_%s(%d, 0)" % (delegate, self.h)])

    def test_no_overload_parses(self):
        coordinate = common.Coordinate(1, 1)
        for name, args, kwargs, first, third in (
                ("contains", (1,), {}, NOT_RECTANGLE % "int", "can't build Coordinate value from 'int'"),
                ("contains", ("a",), {}, NOT_RECTANGLE % "str", "can't build Coordinate value from 'str'"),
                ("grow", (1, 2, 3), {}, None, None),
                ("distance", (), {"c": coordinate}, None, None),
                ("squared_distance", (), {"coordinate": coordinate}, None, None),
                ("contains", (), {}, None, None)):
            with self.subTest(member=name, args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(self.r, name)(*args, **kwargs)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 3, messages)
                if first is not None:
                    self.assertEqual(messages[0], first)
                    self.assertEqual(messages[2], third)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [])

    def test_a_coordinate_is_no_reference_wrapper(self):
        # The rectangle converter refuses a value wrapper without asking .NET.
        coordinate = common.Coordinate(2, 2)
        self.assertIs(self.r.contains(coordinate), True)
        self.assertEqual([e.split("(")[0] for e in calls_to(BOUNDING_RECTANGLE)], ["call_002_Contains"])
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            self.r.intersects(coordinate)
        self.assertEqual(str(caught.exception), NOT_RECTANGLE % (MODULE + ".Coordinate"))
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), [])


class SingleOverloadMembersTest(RectangleCase):

    def test_tests_and_growth_by_one_ordinate(self):
        h = self.h
        for call, entry, expected in (
                (lambda: self.r.contains_x(4), "call_000_ContainsX(%d, 4.000000)" % h, True),
                (lambda: self.r.contains_x(x=4.5), "call_000_ContainsX(%d, 4.500000)" % h, False),
                (lambda: self.r.contains_y(-1), "call_000_ContainsY(%d, -1.000000)" % h, False),
                (lambda: self.r.grow_x(x=-3), "call_000_GrowX(%d, -3.000000)" % h, None),
                (lambda: self.r.grow_y(10), "call_000_GrowY(%d, 10.000000)" % h, None)):
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                self.assertIs(call(), expected)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [entry])
        self.assertEqual(bounds(self.r), (-3.0, 0.0, 4.0, 10.0))
        for call in (lambda: self.r.contains_x("1"), lambda: self.r.grow_y(None)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertIsInstance(caught.exception.args[0], str)

    def test_intersects_and_intersection(self):
        overlapping = common.BoundingRectangle(3, 3, 6, 6)
        apart = common.BoundingRectangle(5, 5, 6, 6)
        hv, ha = handle_of(overlapping), handle_of(apart)
        self.assertIs(self.r.intersects(overlapping), True)
        self.assertIs(self.r.intersects(other=apart), False)
        common_part = self.r.intersection(overlapping)
        self.assertIs(type(common_part), common.BoundingRectangle)
        self.assertEqual(bounds(common_part), (3.0, 3.0, 4.0, 4.0))
        runtime.standin_journal_clear()
        self.assertIsNone(self.r.intersection(apart))
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["call_000_Intersection(%d, %d)" % (self.h, ha)])
        self.assertNotEqual(hv, ha)

    def test_clone_and_equals(self):
        copy = self.r.clone()
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["call_000_Clone(%d)" % self.h])
        self.assertIs(type(copy), common.BoundingRectangle)
        hc = handle_of(copy)
        self.assertNotEqual(hc, self.h)
        self.assertIs(self.r.equals(copy), True)
        copy.x_max = 9
        self.assertIs(self.r.equals(other=copy), False)
        self.assertEqual(self.r.x_max, 4.0)
        self.assertIs(self.r.equals(None), False)
        names = [e.split("(")[0] for e in calls_to(BOUNDING_RECTANGLE)]
        self.assertEqual(names, ["call_000_Equals", "set_XMax", "call_000_Equals",
                                 "get_XMax", "call_000_Equals"])
        self.assertEqual(calls_to(BOUNDING_RECTANGLE)[-1], "call_000_Equals(%d, 0)" % self.h)

    def test_member_raising(self):
        runtime.standin_set_raise(BOUNDING_RECTANGLE.encode(), b"call_001_Contains",
                                  b"System.InvalidOperationException", b"no test")
        with self.assertRaises(RuntimeError) as caught:
            self.r.contains(1, 1)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no test")
        self.assertIs(self.r.contains(common.Coordinate(1, 1)), True)


class RectanglePropertiesTest(RectangleCase):

    def test_measures(self):
        self.r.grow(-2, 1)
        runtime.standin_journal_clear()
        for name, dotnet, expected in (("has_values", "HasValues", True), ("width", "Width", 6.0),
                                       ("height", "Height", 4.0), ("area", "Area", 24.0)):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                value = getattr(self.r, name)
                self.assertEqual(value, expected)
                self.assertIs(type(value), type(expected))
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["get_%s(%d)" % (dotnet, self.h)])

    def test_coordinates_are_new_wrappers_each_read(self):
        for name, dotnet, expected in (("center", "Center", (2.0, 2.0)),
                                       ("min_coordinate", "MinCoordinate", (0.0, 0.0)),
                                       ("max_coordinate", "MaxCoordinate", (4.0, 4.0))):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                first, second = getattr(self.r, name), getattr(self.r, name)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["get_%s(%d)" % (dotnet, self.h)] * 2)
                self.assertIs(type(first), common.Coordinate)
                self.assertIsNot(first, second)
                self.assertNotEqual(handle_of(first), handle_of(second))
                self.assertEqual(xy(first), expected)
                del first, second
        with self.assertRaises(AttributeError):
            self.r.center = common.Coordinate()

    def test_setters_take_numbers(self):
        for name, dotnet in (("x_min", "XMin"), ("y_min", "YMin"), ("x_max", "XMax"), ("y_max", "YMax")):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                setattr(self.r, name, 5)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["set_%s(%d, 5.000000)" % (dotnet, self.h)])
                self.assertEqual(getattr(self.r, name), 5.0)
                self.assertIs(type(getattr(self.r, name)), float)
                runtime.standin_journal_clear()
                for value, type_name in (("1", "str"), (None, "NoneType"), (False, "bool")):
                    with self.assertRaises(TypeError) as caught:
                        setattr(self.r, name, value)
                    self.assertEqual(str(caught.exception), NUMERIC % type_name)
                with self.assertRaises(TypeError):
                    delattr(self.r, name)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [])
                self.assertEqual(getattr(self.r, name), 5.0)

    def test_integers_across_the_64_bit_ranges(self):
        for value, expected in ((2 ** 63, "9223372036854775808.000000"),
                                (2 ** 64 - 1, "18446744073709551616.000000"),
                                (-2 ** 63, "-9223372036854775808.000000")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                self.r.y_max = value
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["set_YMax(%d, %s)" % (self.h, expected)])
                self.assertEqual(self.r.y_max, float(value))
        for value in (2 ** 64, -2 ** 63 - 1, 10 ** 30):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(OverflowError):
                    self.r.y_min = value
                with self.assertRaises(OverflowError):
                    self.r.contains_x(value)
                self.assertEqual(calls_to(BOUNDING_RECTANGLE), [])

    def test_every_wrapper_of_the_object_sees_a_change(self):
        other = common.BoundingRectangle._cast_as(self.r).value
        self.assertIs(type(other), common.BoundingRectangle)
        self.assertIsNot(other, self.r)
        other.x_min = -7.5
        self.assertEqual(self.r.x_min, -7.5)
        del other


class RectangleConverterTest(RectangleCase):

    def test_refused_objects(self):
        wrapper = array_list_wrapper()
        hw = handle_of(wrapper)
        box = common.BoundingBox()
        hb = handle_of(box)
        for value, name, asked in (
                ("0 0 1 1", "str", None), (3, "int", None), (io.BytesIO(b"r"), "_io.BytesIO", None),
                ((0, 0, 1, 1), "tuple", None),
                (box, MODULE + ".BoundingBox", hb),
                (wrapper, "velmora.terrik._plexor._interop._ArrListWrapper", hw)):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.r.intersects(value)
                self.assertEqual(caught.exception.args, (NOT_RECTANGLE % name,))
                self.assertEqual(calls_to(BOUNDING_RECTANGLE),
                                 ["btp_IsAssignable(%d)" % asked] if asked else [])

    def test_none_and_a_dotnet_subclass_need_no_question(self):
        derived = derived_type(RECTANGLE_NET.encode())
        sub = common.BoundingRectangle._reinterpret_obj(mirrant.Object(runtime.standin_new_object(derived)))
        hs = handle_of(sub)
        sub.x_max = sub.y_max = 1
        runtime.standin_journal_clear()
        self.assertIs(self.r.contains(sub), True)
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["call_000_Contains(%d, %d)" % (self.h, hs)])
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            self.r.intersects(None)
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["call_000_Intersects(%d, 0)" % self.h])
        del sub

    def test_a_foreign_wrapper_over_a_rectangle_is_accepted_when_assignable(self):
        derived = derived_type(RECTANGLE_NET.encode(), b"Velmora.Terrik.Geometries.IGeometry")
        sub = common.BoundingRectangle._reinterpret_obj(mirrant.Object(runtime.standin_new_object(derived)))
        sub.x_min = sub.y_min = 1
        sub.x_max = sub.y_max = 2
        foreign = geometries.IGeometry._cast_to(sub).value
        self.assertNotIsInstance(foreign, common.BoundingRectangle)
        hf = handle_of(foreign)
        runtime.standin_journal_clear()
        self.assertIs(self.r.contains(foreign), True)
        self.assertEqual(calls_to(BOUNDING_RECTANGLE), ["btp_IsAssignable(%d)" % hf,
                                                        "call_000_Contains(%d, %d)" % (self.h, hf)])
        del sub, foreign


class BoundingBoxTest(support.HandleBalance):

    def setUp(self):
        self.box = common.BoundingBox()
        self.h = handle_of(self.box)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.box
        gc.collect()
        super(BoundingBoxTest, self).tearDown()

    def grown(self, x, y, z=None, m=None):
        box = common.BoundingBox()
        for method, value in (("grow_x", x), ("grow_y", y), ("grow_z", z), ("grow_m", m)):
            if value is not None:
                for v in value:
                    getattr(box, method)(v)
        return box

    def test_constructor_takes_no_arguments(self):
        self.assertEqual(net_type(self.box), "Velmora.Terrik.Common.BoundingBox")
        for args, kwargs in (((1,), {}), ((), {"other": None})):
            runtime.standin_journal_clear()
            with self.assertRaises(TypeError) as caught:
                common.BoundingBox(*args, **kwargs)
            self.assertIsInstance(caught.exception.args[0], str)
            self.assertEqual(calls_to(BOUNDING_BOX), [])

    def test_growth_by_ordinates(self):
        h = self.h
        for call, entry in ((lambda: self.box.grow_x(1), "call_000_GrowX(%d, 1.000000)" % h),
                            (lambda: self.box.grow_y(y=-2), "call_000_GrowY(%d, -2.000000)" % h),
                            (lambda: self.box.grow_z(3.5), "call_000_GrowZ(%d, 3.500000)" % h),
                            (lambda: self.box.grow_m(m=4), "call_000_GrowM(%d, 4.000000)" % h)):
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                self.assertIsNone(call())
                self.assertEqual(calls_to(BOUNDING_BOX), [entry])
        runtime.standin_journal_clear()
        for value, type_name in (("1", "str"), (None, "NoneType"), (True, "bool")):
            with self.assertRaises(TypeError) as caught:
                self.box.grow_x(value)
            self.assertEqual(caught.exception.args, (NUMERIC % type_name,))
        with self.assertRaises(OverflowError):
            self.box.grow_z(2 ** 64)
        self.assertEqual(calls_to(BOUNDING_BOX), [])

    def test_grow_by_a_box(self):
        other = self.grown((0, 2), (0, 4), z=(1, 3))
        ho = handle_of(other)
        runtime.standin_journal_clear()
        self.assertIsNone(self.box.grow(other, True, False))
        self.assertIsNone(self.box.grow(other=other, has_m=True, has_z=False))
        self.assertEqual(calls_to(BOUNDING_BOX), ["call_000_Grow(%d, %d, 1, 0)" % (self.h, ho),
                                                  "call_000_Grow(%d, %d, 0, 1)" % (self.h, ho)])
        self.assertEqual((self.box.x_min, self.box.x_max, self.box.z_max), (0.0, 2.0, 3.0))
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            self.box.grow(None, False, False)
        self.assertEqual(calls_to(BOUNDING_BOX), ["call_000_Grow(%d, 0, 0, 0)" % self.h])

    def test_grow_refusals(self):
        other = common.BoundingBox()
        rectangle = common.BoundingRectangle()
        hr = handle_of(rectangle)
        for args, text, asked in (
                ((other, 1, False), "can't build bool from 'int'", None),
                ((other, True, None), "can't build bool from 'NoneType'", None),
                (("box", True, True), NOT_BOX % "str", None),
                ((io.BytesIO(), True, True), NOT_BOX % "_io.BytesIO", None),
                ((rectangle, True, True), NOT_BOX % (MODULE + ".BoundingRectangle"), hr),
                ((common.Coordinate(), True, True), NOT_BOX % (MODULE + ".Coordinate"), None)):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.box.grow(*args)
                self.assertEqual(caught.exception.args, (text,))
                self.assertEqual(calls_to(BOUNDING_BOX), ["btp_IsAssignable(%d)" % asked] if asked else [])
        with self.assertRaises(TypeError):
            self.box.grow(other, True)

    def test_has_values_is_a_method(self):
        self.assertTrue(self.box.has_values)
        self.assertEqual(journal(), [])
        self.assertIs(self.box.has_values(), False)
        self.box.grow_x(1)
        self.box.grow_y(1)
        self.assertIs(self.box.has_values(), True)
        self.box.clear()
        self.assertIs(self.box.has_values(), False)
        self.assertEqual([e.split("(")[0] for e in calls_to(BOUNDING_BOX)], [
            "call_000_HasValues", "call_000_GrowX", "call_000_GrowY", "call_000_HasValues",
            "call_000_Clear", "call_000_HasValues"])

    def test_ordinate_properties(self):
        names = ("x_min", "x_max", "y_min", "y_max", "z_min", "z_max", "m_min", "m_max")
        for index, name in enumerate(names):
            dotnet = name[0].upper() + name[2].upper() + name[3:]
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                setattr(self.box, name, index)
                self.assertEqual(getattr(self.box, name), float(index))
                self.assertEqual(calls_to(BOUNDING_BOX), ["set_%s(%d, %d.000000)" % (dotnet, self.h, index),
                                                          "get_%s(%d)" % (dotnet, self.h)])
                with self.assertRaises(TypeError):
                    setattr(self.box, name, "1")
                with self.assertRaises(TypeError):
                    delattr(self.box, name)

    def test_derived_properties(self):
        box = self.grown((0, 4), (2, 3), z=(-1, 1))
        hb = handle_of(box)
        runtime.standin_journal_clear()
        for name, dotnet, expected in (
                ("x_center", "XCenter", 2.0), ("y_center", "YCenter", 2.5), ("z_center", "ZCenter", 0.0),
                ("m_center", "MCenter", 0.0), ("has_z", "HasZ", True), ("has_m", "HasM", False),
                ("x_length", "XLength", 4.0), ("y_length", "YLength", 1.0), ("z_length", "ZLength", 2.0),
                ("m_length", "MLength", 0.0)):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                value = getattr(box, name)
                self.assertEqual(value, expected)
                self.assertIs(type(value), type(expected))
                self.assertEqual(calls_to(BOUNDING_BOX), ["get_%s(%d)" % (dotnet, hb)])
                with self.assertRaises(AttributeError):
                    setattr(box, name, 1.0)
        del box

    def test_new_wrappers_each_read(self):
        runtime.standin_journal_clear()
        self.assertIsNone(self.box.bounding_rectangle)
        self.assertEqual(calls_to(BOUNDING_BOX), ["get_BoundingRectangle(%d)" % self.h])
        box = self.grown((0, 4), (2, 3))
        for name, cls, check in (("bounding_rectangle", common.BoundingRectangle,
                                  lambda r: self.assertEqual(bounds(r), (0.0, 2.0, 4.0, 3.0))),
                                 ("xy_center", common.Coordinate,
                                  lambda c: self.assertEqual(xy(c), (2.0, 2.5)))):
            with self.subTest(name=name):
                first, second = getattr(box, name), getattr(box, name)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertNotEqual(handle_of(first), handle_of(second))
                check(first)
                del first, second
        del box

    def test_clone(self):
        self.box.grow_x(3)
        copy = self.box.clone()
        self.assertIs(type(copy), common.BoundingBox)
        self.assertNotEqual(handle_of(copy), self.h)
        copy.grow_x(10)
        self.assertEqual((self.box.x_max, copy.x_max), (3.0, 10.0))
        with self.assertRaises(TypeError):
            self.box.clone(self.box)
        del copy

    def test_property_table_order(self):
        expected = ["x_min", "x_max", "y_min", "y_max", "z_min", "z_max", "m_min", "m_max",
                    "bounding_rectangle", "x_center", "y_center", "z_center", "m_center", "xy_center",
                    "has_z", "has_m", "x_length", "y_length", "z_length", "m_length"]
        found = [name for name, value in vars(common.BoundingBox).items()
                 if name in expected and type(value).__name__ == "getset_descriptor"]
        self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
