"""velmora.terrik.common.MatrixTransformation, Ellipse, EllipticArc and
BezierCurve against the stand-in interop assembly: the overloads and their
delegates, the matrix's converter, the properties, the order in which each
table binds, and a table that fails to bind (in a fresh interpreter)."""
import io
import json
import unittest

import support
from support import MISSING_FORMAT, temporary_log, host_log_delegates, xy
from support import calls_to, handle_of, journal

common = None
interop = None
mirrant = None
terrik = None
runtime = None

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
MATRIX = PREFIX + "PxrCs_MatrixTr_424E992D"
ARC = PREFIX + "PxrCs_Circular_390BB588"
ELLIPSE = PREFIX + "PxrCs_Ellipse_5AEBA728"
ELLIPTIC_ARC = PREFIX + "PxrCs_Elliptic_D24469DB"
BEZIER = PREFIX + "PxrCs_BezierCu_EC25F3A9"
NOT_MATRIX = "can't build MatrixTransformation value from '%s'"
NOT_COORDINATE = "can't build Coordinate value from '%s'"
NUMERIC = "numeric argument expected, got '%s'"
BOOL = "can't build bool from '%s'"
TYPE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

DELEGATES = {
    MATRIX: ["ctor_000_MatrixTransformation", "call_000_Translate", "call_001_Translate", "call_000_Rotate",
             "call_001_Rotate", "call_000_Transform", "call_001_Transform", "call_000_Scale", "call_000_Clone",
             "call_000_LockFromEditing", "call_000_Equals", "get_IsEditable", "get_M11", "set_M11", "get_M12",
             "set_M12", "get_M21", "set_M21", "get_M22", "set_M22", "get_Dx", "set_Dx", "get_Dy", "set_Dy",
             "get_Rotation", "get_IsNull"] + TYPE_OPERATIONS,
    ARC: ["ctor_000_CircularArc", "ctor_001_CircularArc", "ctor_002_CircularArc", "call_000_FromCenter",
          "call_001_FromCenter", "call_000_Linearize", "call_001_Linearize", "call_000_GetCoordinate",
          "call_000_GetNormalizedAngles", "call_000_GrowBoundingRectangle", "call_000_Equal", "call_000_Equals",
          "get_Start", "get_Mid", "get_End", "get_IsCircle", "get_IsLine", "get_IsPoint", "get_Radius",
          "get_CircleCenter", "get_Length", "get_IsClockwise", "get_IsMinor"] + TYPE_OPERATIONS,
    ELLIPSE: ["ctor_000_Ellipse", "call_000_GetAngle", "call_000_GetCoordinate", "call_000_GetArc",
              "call_000_Linearize", "get_Center", "get_XRadius", "get_YRadius", "get_Rotation"] + TYPE_OPERATIONS,
    ELLIPTIC_ARC: ["ctor_000_EllipticArc", "call_000_Linearize", "get_Ellipse", "get_StartCoordinate",
                   "get_EndCoordinate", "get_Clockwise"] + TYPE_OPERATIONS,
    BEZIER: ["ctor_000_BezierCurve", "call_000_Linearize", "call_000_CoordinateAt", "get_C0", "get_C1", "get_C2",
             "get_C3"] + TYPE_OPERATIONS,
}
PYTHON_NAMES = {MATRIX: "MatrixTransformation", ARC: "CircularArc", ELLIPSE: "Ellipse",
                ELLIPTIC_ARC: "EllipticArc", BEZIER: "BezierCurve"}


def setUpModule():
    global common, interop, mirrant, terrik, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


def overload_messages(test, caught):
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    return messages


CHILD = """
import json
import velmora.terrik
c = velmora.terrik.common

def outcome(call):
    try:
        value = call()
    except Exception as error:
        cause = error.__cause__
        return [type(error).__name__, str(error), None if cause is None else str(cause)]
    return ["ok", type(value).__name__]

outcomes = {}
%s
print(json.dumps(outcomes))
"""


def run_child(test, body, env):
    result = support.run_fresh(CHILD % body, env=env)
    test.assertEqual(result.returncode, 0, result)
    return json.loads(result.stdout.splitlines()[-1])


class MatrixCase(support.HandleBalance):

    def setUp(self):
        self.m = common.MatrixTransformation()
        self.h = handle_of(self.m)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.m
        super(MatrixCase, self).tearDown()


class MatrixTest(MatrixCase):

    def test_shape(self):
        M = common.MatrixTransformation
        self.assertIs(vars(M)["_velmora_clr_host"], None)
        with self.assertRaises(TypeError):
            type("Derived", (M,), {})
        self.assertFalse(hasattr(M, "__enter__"))
        with self.assertRaises(TypeError):
            M(1.0)

    def test_two_overload_methods_pick_by_arguments(self):
        c = common.Coordinate(3.0, 4.0)
        hc = handle_of(c)
        runtime.standin_journal_clear()
        for name, args, kwargs, entry in (
                ("translate", (c,), {}, "call_000_Translate(%d, {1,%d})" % (self.h, hc)),
                ("translate", (), {"c": c}, "call_000_Translate(%d, {1,%d})" % (self.h, hc)),
                ("translate", (1, 2.5), {}, "call_001_Translate(%d, 1.000000, 2.500000)" % self.h),
                ("translate", (), {"y": 2, "x": 1}, "call_001_Translate(%d, 1.000000, 2.000000)" % self.h),
                ("rotate", (30,), {}, "call_000_Rotate(%d, 30.000000)" % self.h),
                ("rotate", (), {"degrees": 45.0}, "call_000_Rotate(%d, 45.000000)" % self.h),
                ("rotate", (), {"cos": 0.5, "sin": 1}, "call_001_Rotate(%d, 0.500000, 1.000000)" % self.h),
                ("rotate", (0, 1), {}, "call_001_Rotate(%d, 0.000000, 1.000000)" % self.h),
                ("transform", (c,), {}, "call_000_Transform(%d, {1,%d})" % (self.h, hc)),
                ("transform", (), {"coordinate": c}, "call_000_Transform(%d, {1,%d})" % (self.h, hc)),
                ("transform", (5, 6), {}, "call_001_Transform(%d, 5.000000, 6.000000)" % self.h),
                ("scale", (2, 3), {}, "call_000_Scale(%d, 2.000000, 3.000000)" % self.h),
                ("scale", (), {"zoom_y": 1, "zoom_x": 0.5}, "call_000_Scale(%d, 0.500000, 1.000000)" % self.h)):
            with self.subTest(name=name, args=args, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                getattr(self.m, name)(*args, **kwargs)
                self.assertEqual(calls_to(MATRIX), [entry])
        del c

    def test_no_overload_parses(self):
        c = common.Coordinate()
        runtime.standin_journal_clear()
        for name, args, kwargs in (("rotate", (1, 2, 3), {}), ("rotate", (), {}),
                                   ("translate", (), {"coordinate": c}), ("transform", (), {"c": c}),
                                   ("translate", (c, 1), {}), ("transform", ("a",), {})):
            with self.subTest(name=name, args=len(args), kwargs=sorted(kwargs)):
                with self.assertRaises(TypeError) as caught:
                    getattr(self.m, name)(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            self.m.transform(None)
        self.assertEqual(overload_messages(self, caught)[0], NOT_COORDINATE % "NoneType")
        with self.assertRaises(TypeError) as caught:
            self.m.scale(1)
        with self.assertRaises(TypeError) as caught:
            self.m.scale("a", 1)
        self.assertEqual(str(caught.exception), NUMERIC % "str")
        self.assertEqual(journal(), [])
        del c

    def test_values_pass_through_the_matrix(self):
        self.assertEqual([self.m.m11, self.m.m12, self.m.m21, self.m.m22, self.m.dx, self.m.dy],
                         [1.0, 0.0, 0.0, 1.0, 0.0, 0.0])
        self.m.translate(10, 20)
        self.m.translate(common.Coordinate(1.0, 2.0))
        self.assertEqual((self.m.dx, self.m.dy), (11.0, 22.0))
        self.m.m12 = 2
        moved = self.m.transform(3, 4)
        self.assertIs(type(moved), common.Coordinate)
        self.assertEqual(xy(moved), (14.0, 32.0))
        # transform leaves the matrix as it was.
        self.assertEqual([self.m.m11, self.m.m12, self.m.dx, self.m.dy], [1.0, 2.0, 11.0, 22.0])

    def test_properties_write_and_refuse_deletion(self):
        for name, dotnet in (("m11", "M11"), ("m12", "M12"), ("m21", "M21"), ("m22", "M22"),
                             ("dx", "Dx"), ("dy", "Dy")):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                setattr(self.m, name, 7)
                value = getattr(self.m, name)
                self.assertEqual(value, 7.0)
                self.assertIs(type(value), float)
                self.assertEqual(calls_to(MATRIX), ["set_%s(%d, 7.000000)" % (dotnet, self.h),
                                                    "get_%s(%d)" % (dotnet, self.h)])
                with self.assertRaises(TypeError) as caught:
                    setattr(self.m, name, "x")
                self.assertEqual(str(caught.exception), NUMERIC % "str")
                with self.assertRaises(TypeError):
                    delattr(self.m, name)
        for name in ("is_editable", "rotation", "is_null"):
            with self.assertRaises(AttributeError):
                setattr(self.m, name, 1.0)
        self.assertIs(type(self.m.rotation), float)
        self.assertIs(self.m.is_null, False)

    def test_lock_clone_and_equals(self):
        self.assertIs(self.m.is_editable, True)
        self.m.dx = 5
        copy = self.m.clone()
        self.assertIs(type(copy), common.MatrixTransformation)
        self.assertNotEqual(handle_of(copy), self.h)
        hc = handle_of(copy)
        runtime.standin_journal_clear()
        self.assertIs(self.m.equals(copy), True)
        self.assertIs(self.m.equals(other=None), False)
        self.assertEqual(calls_to(MATRIX), ["call_000_Equals(%d, %d)" % (self.h, hc),
                                            "call_000_Equals(%d, 0)" % self.h])
        self.assertIsNone(self.m.lock_from_editing())
        self.assertIs(self.m.is_editable, False)
        self.assertIs(copy.is_editable, True)
        del copy

    def test_converter(self):
        wrapper = interop._ArrListWrapper._reinterpret_obj(
            mirrant.Object(runtime.standin_new_collection(b"System.Collections.ArrayList")))
        hw = handle_of(wrapper)
        runtime.standin_journal_clear()
        for value, name, asks in ((wrapper, "velmora.terrik._plexor._interop._ArrListWrapper", True),
                                  ("m", "str", False), (1, "int", False), (io.BytesIO(b"x"), "_io.BytesIO", False),
                                  (common.Coordinate(), "velmora.terrik.common.Coordinate", False)):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.m.equals(value)
                self.assertEqual(str(caught.exception), NOT_MATRIX % name)
                self.assertEqual(calls_to(MATRIX), ["btp_IsAssignable(%d)" % hw] if asks else [])
        del wrapper

    def test_a_net_exception_is_raised(self):
        runtime.standin_set_raise(MATRIX.encode(), b"call_000_Scale", b"System.InvalidOperationException",
                                  b"locked")
        with self.assertRaises(RuntimeError) as caught:
            self.m.scale(2, 2)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): locked")
        runtime.standin_set_raise(MATRIX.encode(), b"set_Dx", b"System.InvalidOperationException", b"locked")
        with self.assertRaises(RuntimeError):
            self.m.dx = 1.0
        self.assertEqual(self.m.m11, 1.0)


class CurveCase(support.HandleBalance):

    def setUp(self):
        C = common.Coordinate
        self.points = [C(0.0, 0.0), C(1.0, 2.0), C(3.0, 2.0), C(4.0, 0.0)]
        self.handles = [handle_of(p) for p in self.points]
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.points
        super(CurveCase, self).tearDown()


class EllipseTest(CurveCase):

    def test_construction_and_properties(self):
        center = self.points[1]
        ellipse = common.Ellipse(center, 3, 2.0, 0.5)
        self.assertEqual(calls_to(ELLIPSE), ["ctor_000_Ellipse({1,%d}, 3.000000, 2.000000, 0.500000)"
                                             % self.handles[1]])
        h = handle_of(ellipse)
        self.assertEqual((xy(ellipse.center), ellipse.x_radius, ellipse.y_radius, ellipse.rotation),
                         ((1.0, 2.0), 3.0, 2.0, 0.5))
        self.assertEqual(calls_to(ELLIPSE), ["get_%s(%d)" % (n, h) for n in
                                                 ("Center", "XRadius", "YRadius", "Rotation")])
        with self.assertRaises(TypeError) as caught:
            common.Ellipse(None, 1, 1, 0)
        self.assertEqual(str(caught.exception), NOT_COORDINATE % "NoneType")
        del ellipse

    def test_methods(self):
        ellipse = common.Ellipse(self.points[0], 2, 1, 0)
        h = handle_of(ellipse)
        runtime.standin_journal_clear()
        self.assertIs(type(ellipse.get_angle(self.points[1])), float)
        self.assertIs(type(ellipse.get_coordinate(parametric_angle=90)), common.Coordinate)
        points = []
        self.assertIsNone(ellipse.linearize(points, step_size_in_degrees=10))
        self.assertEqual(calls_to(ELLIPSE), [
            "call_000_GetAngle(%d, {1,%d})" % (h, self.handles[1]),
            "call_000_GetCoordinate(%d, 90.000000)" % h,
            "call_000_Linearize(%d, {2,%d}, 10.000000)" % (h, id(points))])
        for call in (lambda: ellipse.linearize([], step_size_in_degree=10),
                     lambda: ellipse.get_arc(self.points[1], self.points[2], 1)):
            with self.assertRaises(TypeError) as caught:
                call()
        self.assertEqual(str(caught.exception), BOOL % "int")
        runtime.standin_journal_clear()
        tuple_points = (self.points[2],)
        ellipse.linearize(tuple_points, 5)
        self.assertEqual(calls_to(ELLIPSE), ["call_000_Linearize(%d, {3,%d}, 5.000000)" % (h, id(tuple_points))])
        del ellipse

    def test_get_arc_gives_an_elliptic_arc(self):
        ellipse = common.Ellipse(self.points[0], 2, 1, 0)
        h = handle_of(ellipse)
        runtime.standin_journal_clear()
        arc = ellipse.get_arc(self.points[1], end=self.points[2], clockwise=True)
        self.assertEqual(calls_to(ELLIPSE), ["call_000_GetArc(%d, {1,%d}, {1,%d}, 1)"
                                             % (h, self.handles[1], self.handles[2])])
        self.assertIs(type(arc), common.EllipticArc)
        self.assertIs(vars(common.EllipticArc)["_velmora_clr_host"], Ellipsis)
        owner = arc.ellipse
        self.assertIs(type(owner), common.Ellipse)
        self.assertEqual(owner.x_radius, 2.0)
        self.assertEqual((xy(arc.start_coordinate), xy(arc.end_coordinate), arc.clockwise),
                         ((1.0, 2.0), (3.0, 2.0), True))
        ha = handle_of(arc)
        runtime.standin_journal_clear()
        points = []
        arc.linearize(points, step_size_in_degree=15)
        self.assertEqual(calls_to(ELLIPTIC_ARC), ["call_000_Linearize(%d, {2,%d}, 15.000000)" % (ha, id(points))])
        with self.assertRaises(TypeError):
            arc.linearize(points, step_size_in_degrees=15)
        del arc, owner, ellipse


class EllipticArcTest(support.HandleBalance):

    def test_default_value_only(self):
        runtime.standin_journal_clear()
        arc = common.EllipticArc()
        self.assertEqual(calls_to(ELLIPTIC_ARC), ["ctor_000_EllipticArc()"])
        self.assertIsNone(arc.ellipse)
        self.assertIs(arc.clockwise, False)
        for args, kwargs in (((1,), {}), ((), {"ellipse": None})):
            with self.assertRaises(TypeError):
                common.EllipticArc(*args, **kwargs)
        del arc


class BezierTest(CurveCase):

    def test_construction_in_keyword_order(self):
        a, b, c, d = self.points
        curve = common.BezierCurve(c3=d, c2=c, c1=b, c0=a)
        self.assertEqual(calls_to(BEZIER), ["ctor_000_BezierCurve({1,%d}, {1,%d}, {1,%d}, {1,%d})"
                                            % tuple(self.handles)])
        h = handle_of(curve)
        self.assertEqual([xy(curve.c0), xy(curve.c1), xy(curve.c2), xy(curve.c3)],
                         [(0.0, 0.0), (1.0, 2.0), (3.0, 2.0), (4.0, 0.0)])
        runtime.standin_journal_clear()
        self.assertIs(type(curve.coordinate_at(0.5)), common.Coordinate)
        self.assertEqual(calls_to(BEZIER), ["call_000_CoordinateAt(%d, 0.500000)" % h])
        with self.assertRaises(TypeError) as caught:
            common.BezierCurve(a, b, c)
        self.assertNotIsInstance(caught.exception.args[0], list)
        del curve

    def test_linearize_fills_the_list_passed(self):
        curve = common.BezierCurve(*self.points)
        points = [common.Coordinate(-1.0, -1.0)]
        curve.linearize(points, 1)
        self.assertEqual([xy(p) for p in points], [(-1.0, -1.0), (0.0, 0.0), (1.0, 2.0), (3.0, 2.0), (4.0, 0.0)])
        with self.assertRaises(TypeError):
            curve.linearize(points, step_size_in_degrees=1)
        with self.assertRaises(TypeError) as caught:
            curve.linearize(3, 1)
        self.assertEqual(str(caught.exception), "can't build List value from 'int'")
        del curve, points


class BindingTest(unittest.TestCase):

    def test_each_table_binds_in_declared_order(self):
        log = temporary_log(self)
        out = run_child(self, "\n".join(
            'outcomes[%r] = outcome(c.%s._type_of)' % (name, name) for name in PYTHON_NAMES.values()),
            env={"VELMORA_STANDIN_HOST_LOG": log})
        for interop_name, delegates in DELEGATES.items():
            with self.subTest(type=PYTHON_NAMES[interop_name]):
                self.assertEqual(out[PYTHON_NAMES[interop_name]], ["ok", "Type"])
                bound = host_log_delegates(log, interop_name)
                self.assertEqual([method for method, _ in bound], delegates)
                self.assertEqual({result for _, result in bound}, {"0"})

    def test_a_failed_table_fails_its_class_alone(self):
        for interop_name, missing in ((MATRIX, "get_IsNull"), (ARC, "call_001_Linearize"),
                                      (ELLIPSE, "get_Center"), (BEZIER, "btp_IsAssignable")):
            with self.subTest(missing=missing):
                log = temporary_log(self)
                out = run_child(self, """
outcomes["matrix"] = outcome(lambda: c.MatrixTransformation())
outcomes["matrix_type"] = outcome(lambda: c.MatrixTransformation._type_of())
outcomes["arc"] = outcome(lambda: c.CircularArc())
outcomes["from_center"] = outcome(lambda: c.CircularArc.from_center(c.Coordinate(), 1, 0, 1, True))
outcomes["ellipse"] = outcome(lambda: c.Ellipse(c.Coordinate(), 1, 1, 0))
outcomes["bezier"] = outcome(lambda: c.BezierCurve(c.Coordinate(), c.Coordinate(), c.Coordinate(), c.Coordinate()))
outcomes["again"] = outcome(lambda: c.%s._cast_to(None))
outcomes["coordinate"] = outcome(lambda: c.Coordinate(1.0, 2.0))
""" % PYTHON_NAMES[interop_name], env={"VELMORA_STANDIN_MISSING": "%s::%s" % (interop_name, missing),
                                        "VELMORA_STANDIN_HOST_LOG": log})
                failed = ["TypeError", MISSING_FORMAT % (interop_name, missing), None]
                owner = {MATRIX: ("matrix", "matrix_type"), ARC: ("arc", "from_center"),
                         ELLIPSE: ("ellipse",), BEZIER: ("bezier",)}[interop_name]
                for key, value in out.items():
                    if key in owner or key == "again":
                        self.assertEqual(value, failed, key)
                    else:
                        self.assertEqual(value[0], "ok", (key, value))
                bound = [m for m, _ in host_log_delegates(log, interop_name)]
                delegates = DELEGATES[interop_name]
                self.assertEqual(bound, delegates[:delegates.index(missing) + 1])


if __name__ == "__main__":
    unittest.main()
