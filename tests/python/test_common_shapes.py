"""The value types Rectangle and Size of velmora.terrik.common against the
stand-in interop assembly: overload selection of the constructors, the
members and their delegates, properties that hand out new values, the
value-type converters and the value-type slots."""
import unittest

import support
from support import calls_to, handle_of, journal, net_type, array_list_wrapper, xy, overload_messages

common = None
interop = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common"
RECTANGLE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Rectangl_710AB7EA"
SIZE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Size_C5531421"
COORDINATE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Coordina_62BB5C86"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
NUMERIC = "numeric argument expected, got '%s'"


def setUpModule():
    global common, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


class TypesTest(unittest.TestCase):

    def test_value_type_wrappers(self):
        for cls in (common.Rectangle, common.Size):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (object,))
                type_dict = vars(cls)
                self.assertIs(type_dict["_velmora_clr_host"], Ellipsis)
                self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for name in ("__enter__", "__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, name), name)
                for name in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"):
                    self.assertIsInstance(type_dict[name], staticmethod, name)


class RectangleConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overload_selection(self):
        corner = common.Coordinate(1, 2)
        extent = common.Size(3, 4)
        hc, hs = handle_of(corner), handle_of(extent)
        four = "ctor_000_Rectangle(0.000000, 0.000000, 2.000000, 3.000000)"
        pair = "ctor_001_Rectangle({1,%d}, {1,%d})" % (hc, hs)
        for args, kwargs, entry, values in (
                ((0, 0, 2, 3), {}, four, (0.0, 0.0, 2.0, 3.0)),
                ((0.0, 0.0), {"height": 3, "width": 2.0}, four, (0.0, 0.0, 2.0, 3.0)),
                ((), {"height": 3, "width": 2, "y": 0, "x": 0}, four, (0.0, 0.0, 2.0, 3.0)),
                ((corner, extent), {}, pair, (1.0, 2.0, 3.0, 4.0)),
                ((corner,), {"size": extent}, pair, (1.0, 2.0, 3.0, 4.0)),
                # Named corner and size fail the numeric parse (no x) first.
                ((), {"size": extent, "top_left": corner}, pair, (1.0, 2.0, 3.0, 4.0)),
                ((), {}, "ctor_002_Rectangle()", (0.0, 0.0, 0.0, 0.0))):
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                value = common.Rectangle(*args, **kwargs)
                self.assertIs(type(value), common.Rectangle)
                self.assertEqual(calls_to(RECTANGLE), [entry])
                self.assertEqual((value.x, value.y, value.width, value.height), values)
                self.assertEqual(net_type(value), "Velmora.Terrik.Common.Rectangle")
                del value

    def test_no_overload_parses(self):
        corner = common.Coordinate(0, 0)
        extent = common.Size(2, 3)
        cases = (
            ((corner,), {}, None),
            ((None, extent), {}, "can't build Coordinate value from 'NoneType'"),
            ((corner, None), {}, "can't build Size value from 'NoneType'"),
            ((extent, corner), {}, "can't build Coordinate value from 'velmora.terrik.common.Size'"),
            ((corner, corner), {}, "can't build Size value from 'velmora.terrik.common.Coordinate'"),
            ((0, 0, 2), {}, None),
            ((0, 0, 2, 3, 4), {}, None),
            ((), {"top_left": corner}, None),
            ((), {"x": 0, "y": 0, "width": 1, "height": 1, "size": extent}, None),
        )
        for args, kwargs, second in cases:
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    common.Rectangle(*args, **kwargs)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 3, messages)
                if second is not None:
                    self.assertEqual(messages[1], second)
                self.assertEqual(calls_to(RECTANGLE), [])
        with self.assertRaises(TypeError) as caught:
            common.Rectangle("0", 0, 2, 3)
        self.assertEqual(overload_messages(self, caught)[0], NUMERIC % "str")

    def test_constructor_raising(self):
        runtime.standin_set_raise(RECTANGLE.encode(), b"ctor_001_Rectangle",
                                  b"System.ArgumentException", b"bad corner")
        with self.assertRaises(RuntimeError) as caught:
            common.Rectangle(common.Coordinate(), common.Size())
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad corner")
        self.assertEqual(common.Rectangle(1, 2, 3, 4).x, 1.0)


class SizeConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overload_selection(self):
        for args, kwargs, entry, values in (
                ((2, 3), {}, "ctor_000_Size(2.000000, 3.000000)", (2.0, 3.0)),
                ((), {"height": 3.5, "width": -1}, "ctor_000_Size(-1.000000, 3.500000)", (-1.0, 3.5)),
                ((), {}, "ctor_001_Size()", (0.0, 0.0))):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                value = common.Size(*args, **kwargs)
                self.assertIs(type(value), common.Size)
                self.assertEqual(calls_to(SIZE), [entry])
                self.assertEqual((value.width, value.height), values)
                del value

    def test_no_overload_parses(self):
        for args, kwargs in (((2,), {}), ((2, 3, 4), {}), ((), {"width": 2}), ((None, 3), {}),
                             ((), {"w": 2, "h": 3})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    common.Size(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            common.Size(True, 3)
        self.assertEqual(overload_messages(self, caught)[0], NUMERIC % "bool")
        self.assertEqual(journal(), [])


class RectangleMembersTest(support.HandleBalance):

    def setUp(self):
        self.r = common.Rectangle(1, 2, 4, 6)
        self.h = handle_of(self.r)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.r
        super(RectangleMembersTest, self).tearDown()

    def test_number_properties(self):
        for name, dotnet, expected in (("x", "X", 1.0), ("y", "Y", 2.0), ("width", "Width", 4.0),
                                       ("height", "Height", 6.0), ("area", "Area", 24.0)):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                value = getattr(self.r, name)
                self.assertEqual(value, expected)
                self.assertIs(type(value), float)
                self.assertEqual(calls_to(RECTANGLE), ["get_%s(%d)" % (dotnet, self.h)])

    def test_value_properties_are_new_wrappers_each_read(self):
        for name, dotnet, cls in (("size", "Size", common.Size),
                                  ("top_left", "TopLeft", common.Coordinate),
                                  ("bottom_left", "BottomLeft", common.Coordinate),
                                  ("bottom_right", "BottomRight", common.Coordinate),
                                  ("top_right", "TopRight", common.Coordinate),
                                  ("center", "Center", common.Coordinate)):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                first = getattr(self.r, name)
                second = getattr(self.r, name)
                self.assertEqual(calls_to(RECTANGLE), ["get_%s(%d)" % (dotnet, self.h)] * 2)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertNotEqual(handle_of(first), handle_of(second))
                self.assertTrue(first == second)
                del first, second

    def test_corners_and_size_carry_the_values(self):
        corners = [xy(getattr(self.r, name))
                   for name in ("top_left", "bottom_left", "bottom_right", "top_right")]
        # Four distinct corners spanning the rectangle's extent.
        self.assertEqual(len(set(corners)), 4)
        self.assertEqual(sorted(set(x for x, _ in corners)), [1.0, 5.0])
        self.assertEqual(sorted(set(y for _, y in corners)), [2.0, 8.0])
        self.assertEqual(xy(self.r.top_left), (self.r.x, self.r.y))
        self.assertEqual(xy(self.r.center), (3.0, 5.0))
        size = self.r.size
        self.assertEqual((size.width, size.height), (4.0, 6.0))
        # A rectangle made of its own corner and size is the same value.
        self.assertTrue(common.Rectangle(self.r.top_left, size) == self.r)

    def test_properties_cannot_be_assigned(self):
        for name in ("x", "y", "width", "height", "area", "size", "top_left", "center"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(self.r, name, 1.0)
                with self.assertRaises(AttributeError):
                    delattr(self.r, name)
        self.assertEqual(journal(), [])

    def test_equals(self):
        same = common.Rectangle(1, 2, 4, 6)
        other = common.Rectangle(1, 2, 4, 7)
        hs, ho = handle_of(same), handle_of(other)
        self.assertIs(self.r.equals(same), True)
        self.assertIs(self.r.equals(other=other), False)
        self.assertEqual(calls_to(RECTANGLE), ["call_000_Equals(%d, {1,%d})" % (self.h, hs),
                                               "call_000_Equals(%d, {1,%d})" % (self.h, ho)])

    def test_converter_refusals(self):
        wrapper = array_list_wrapper()
        hw = handle_of(wrapper)
        corner = common.Coordinate(1, 2)
        hc = handle_of(corner)
        for value, name, asked in (
                (None, "NoneType", None), (5, "int", None), ("r", "str", None),
                ((1, 2, 4, 6), "tuple", None),
                (corner, MODULE + ".Coordinate", "{1,%d}" % hc),
                (wrapper, "velmora.terrik._plexor._interop._ArrListWrapper", "{0,%d}" % hw)):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.r.equals(value)
                self.assertEqual(caught.exception.args, ("can't build Rectangle value from '%s'" % name,))
                self.assertEqual(calls_to(RECTANGLE),
                                 ["btp_IsAssignable(%s)" % asked] if asked else [])

    def test_getter_raising(self):
        runtime.standin_set_raise(RECTANGLE.encode(), b"get_TopRight",
                                  b"System.InvalidOperationException", b"no corner")
        with self.assertRaises(RuntimeError) as caught:
            self.r.top_right
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no corner")
        self.assertIs(type(self.r.top_left), common.Coordinate)


class SizeMembersTest(support.HandleBalance):

    def setUp(self):
        self.s = common.Size(2, 3)
        self.h = handle_of(self.s)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.s
        super(SizeMembersTest, self).tearDown()

    def test_to_coordinate_is_a_new_coordinate(self):
        first = self.s.to_coordinate()
        second = self.s.to_coordinate()
        self.assertEqual(calls_to(SIZE), ["call_000_ToCoordinate(%d)" % self.h] * 2)
        self.assertIs(type(first), common.Coordinate)
        self.assertIsNot(first, second)
        self.assertNotEqual(handle_of(first), handle_of(second))
        self.assertEqual(xy(first), (2.0, 3.0))
        with self.assertRaises(TypeError):
            self.s.to_coordinate(1)

    def test_equals_and_its_converter(self):
        same = common.Size(2.0, 3.0)
        hs = handle_of(same)
        self.assertIs(self.s.equals(same), True)
        self.assertIs(self.s.equals(other=common.Size(3, 2)), False)
        self.assertEqual(calls_to(SIZE)[0], "call_000_Equals(%d, {1,%d})" % (self.h, hs))
        rectangle = common.Rectangle(0, 0, 2, 3)
        hr = handle_of(rectangle)
        for value, name, asked in ((None, "NoneType", None), (2, "int", None),
                                   (rectangle, MODULE + ".Rectangle", "{1,%d}" % hr)):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.s.equals(value)
                self.assertEqual(caught.exception.args, ("can't build Size value from '%s'" % name,))
                self.assertEqual(calls_to(SIZE), ["btp_IsAssignable(%s)" % asked] if asked else [])

    def test_properties(self):
        self.assertEqual((self.s.width, self.s.height), (2.0, 3.0))
        self.assertEqual(calls_to(SIZE), ["get_Width(%d)" % self.h, "get_Height(%d)" % self.h])
        for name in ("width", "height"):
            with self.assertRaises(AttributeError):
                setattr(self.s, name, 1.0)


class ValueSlotsTest(support.HandleBalance):

    def equality_calls(self):
        return [e for e in calls_to(OBJECT_HOST) if e.startswith("IsEquals")]

    def test_equality_and_hash_by_value(self):
        for make, other in ((lambda: common.Rectangle(1, 2, 3, 4), common.Rectangle(1, 2, 3, 5)),
                            (lambda: common.Size(1, 2), common.Size(2, 1))):
            a, b = make(), make()
            with self.subTest(type=type(a).__name__):
                ha, hb, ho = handle_of(a), handle_of(b), handle_of(other)
                self.assertNotEqual(ha, hb)
                runtime.standin_journal_clear()
                self.assertTrue(a == b)
                self.assertFalse(a != b)
                self.assertFalse(a == other)
                self.assertEqual(self.equality_calls(), [
                    "IsEqualsOfStc(%d, {1,%d})" % (ha, hb), "IsEqualsOfStc(%d, {1,%d})" % (ha, hb),
                    "IsEqualsOfStc(%d, {1,%d})" % (ha, ho)])
                self.assertEqual(hash(a), hash(b))
                runtime.standin_journal_clear()
                hash(a)
                self.assertEqual(calls_to(OBJECT_HOST), ["GetHashOfStc(%d)" % ha])
                # None is asked; other objects are not.
                runtime.standin_journal_clear()
                self.assertFalse(a == None)  # noqa: E711
                self.assertEqual(self.equality_calls(), ["IsEqualsOfStc(%d, {0,0})" % ha])
                runtime.standin_journal_clear()
                for value in (5, "a", (1, 2)):
                    self.assertIs(a.__eq__(value), NotImplemented)
                for operator in ("__lt__", "__le__", "__gt__", "__ge__"):
                    self.assertIs(getattr(a, operator)(b), NotImplemented)
                self.assertEqual(self.equality_calls(), [])
            del a, b, other

    def test_get_type_asks_the_value_type_service(self):
        for value in (common.Rectangle(), common.Size()):
            h = handle_of(value)
            runtime.standin_journal_clear()
            self.assertIsInstance(value.get_type(), mirrant.Type)
            self.assertEqual(calls_to(OBJECT_HOST), ["GetStcType(%d, ptr)" % h])


class CastingTest(support.HandleBalance):

    def test_cast_members_take_value_wrappers(self):
        for cls, interop_name, value in ((common.Rectangle, RECTANGLE, common.Rectangle(1, 2, 3, 4)),
                                         (common.Size, SIZE, common.Size(1, 2))):
            with self.subTest(cls=cls.__name__):
                h = handle_of(value)
                coordinate = common.Coordinate()
                hc = handle_of(coordinate)
                runtime.standin_journal_clear()
                self.assertIs(cls._is_assignable(value), True)
                self.assertIs(cls._is_assignable(coordinate), False)
                cast = cls._cast_as(value)
                self.assertIs(type(cast.value), cls)
                self.assertTrue(cast.value == value)
                self.assertEqual(calls_to(interop_name), [
                    "btp_IsAssignable({1,%d})" % h, "btp_IsAssignable({1,%d})" % hc,
                    "btp_CastAs({1,%d}, ptr)" % h])
                runtime.standin_journal_clear()
                self.assertIs(cls._is_assignable(None), False)
                self.assertEqual(cls._cast_to(7).status, 0)
                self.assertEqual(journal(), [])
                del cast, value, coordinate


if __name__ == "__main__":
    unittest.main()
