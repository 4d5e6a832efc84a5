"""Failure paths of the class binding family and of the module
initialisations of velmora.terrik.geometries and velmora.terrik.common,
each in a fresh interpreter: a delegate missing from the interop assembly
(own and referenced tables, what stays usable, that nothing is bound twice)
and every step of the two module initialisations failing with its code and
report."""
import json
import os
import tempfile
import textwrap
import unittest

import support
from support import MISSING_FORMAT
from support import ROOT_FAILURE, module_init_text, type_init_text
from geometry_cases import GEOMETRY, IGEOMETRY, IPOINT, POINT

GEOMETRIES = "velmora.terrik.geometries"
COMMON = "velmora.terrik.common"
COORDINATE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Coordina_62BB5C86"
ASSEMBLY = "PxrInterop.Velmora.Terrik"

REFERENCED = "one or more refereced type is not initialized"

# The child's side: runs named calls and prints one JSON object of their
# outcomes: ["ok", result type name] or [error type, text, cause or None,
# context is cause].
CHILD_PRELUDE = textwrap.dedent("""
    import ctypes, gc, json, os
    import velmora.terrik
    from velmora import mirrant
    g = velmora.terrik.geometries
    c = velmora.terrik.common
    interop = velmora.terrik._plexor._interop
    runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    runtime.standin_live_handles.restype = ctypes.c_int64
    runtime.standin_new_collection.restype = ctypes.c_int64
    runtime.standin_new_collection.argtypes = [ctypes.c_char_p]

    def live():
        gc.collect()
        return runtime.standin_live_handles()

    def array_list():
        handle = runtime.standin_new_collection(b"System.Collections.ArrayList")
        return interop._ArrListWrapper._reinterpret_obj(mirrant.Object(handle))

    def outcome(call):
        try:
            value = call()
        except Exception as error:
            cause = error.__cause__
            return [type(error).__name__, str(error),
                    None if cause is None else [type(cause).__name__, str(cause),
                                                cause.__cause__ is None],
                    error.__context__ is cause if cause is not None else None]
        return ["ok", type(value).__name__]

    outcomes = {}
    def record(name, call):
        outcomes[name] = outcome(call)
    """)


def host_log_delegates(path, type_name):
    """(method, result) of every create_delegate call for one interop type."""
    found = []
    with open(path) as log:
        for line in log:
            parts = line.split()
            if parts[:1] == ["nimbrel_create_delegate"] and len(parts) >= 6 and \
                    parts[2] == type_name:
                found.append((parts[3], parts[5]))
    return found


class MissingDelegateCase(unittest.TestCase):

    def run_calls(self, missing, calls, host_log=None):
        env = {"VELMORA_STANDIN_MISSING": ",".join(missing)}
        if host_log:
            env["VELMORA_STANDIN_HOST_LOG"] = host_log
        code = CHILD_PRELUDE + textwrap.dedent(calls) + "\nprint(json.dumps(outcomes))\n"
        result = support.run_fresh(code, env=env)
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.splitlines()[-1])

    def assert_own_failure(self, outcome, message):
        self.assertEqual(outcome, ["TypeError", message, None, None])

    def assert_referenced_failure(self, outcome, message):
        self.assertEqual(outcome, ["TypeError", REFERENCED, ["TypeError", message, True], True])

    def host_log(self):
        handle, path = tempfile.mkstemp(prefix="velmora-host-", suffix=".log")
        os.close(handle)
        self.addCleanup(os.remove, path)
        return path


class OwnTableFailureTest(MissingDelegateCase):

    def test_point_failing_at_its_third_delegate(self):
        log = self.host_log()
        out = self.run_calls([POINT + "::ctor_002_Point"], """
            record("first", lambda: g.Point())
            record("again", lambda: g.Point())
            record("with_arguments", lambda: g.Point(1.0, 2.0))
            record("bad_arguments", lambda: g.Point("a", "b"))
            record("type_of", lambda: g.Point._type_of())
            record("cast_to", lambda: g.Point._cast_to(None))
            record("cast_as", lambda: g.Point._cast_as(None))
            record("is_assignable", lambda: g.Point._is_assignable(None))
            record("reinterpret", lambda: g.Point._reinterpret_obj(3))
            before = live()
            record("point_result", lambda: g.Geometry.from_text("POINT (1 2)"))
            outcomes["handles_kept"] = live() - before
            record("geometry", lambda: g.Geometry.null)
            record("ipoint", lambda: g.IPoint._type_of())
            record("igeometry", lambda: g.IGeometry._cast_to(None))
            """, host_log=log)
        message = MISSING_FORMAT % (POINT, "ctor_002_Point")
        for name in ("first", "again", "with_arguments", "bad_arguments", "type_of", "cast_to",
                     "cast_as", "is_assignable", "reinterpret", "point_result"):
            with self.subTest(call=name):
                self.assert_own_failure(out[name], message)
        self.assertEqual(out["handles_kept"], 0)
        self.assertEqual(out["geometry"], ["ok", "Geometry"])
        self.assertEqual(out["ipoint"], ["ok", "Type"])
        self.assertEqual(out["igeometry"], ["ok", "CastResult"])
        # Bound up to the missing one, once, and never tried again.
        bound = host_log_delegates(log, POINT)
        self.assertEqual([method for method, _ in bound],
                         ["ctor_000_Point", "ctor_001_Point", "ctor_002_Point"], bound)
        self.assertEqual([result for _, result in bound[:2]], ["0", "0"])
        self.assertNotEqual(bound[2][1], "0")

    def test_ipoint_failing(self):
        out = self.run_calls([IPOINT + "::get_M"], """
            record("type_of", lambda: g.IPoint._type_of())
            record("cast_to", lambda: g.IPoint._cast_to(g.Point()))
            record("is_assignable", lambda: g.IPoint._is_assignable(g.Point()))
            record("construct", lambda: g.IPoint())
            record("reinterpret", lambda: g.IPoint._reinterpret_obj("s"))
            # Point lists IPoint: its conversion needs no IPoint check.
            record("point_from_point", lambda: g.Point(other=g.Point(1.0, 2.0)))
            record("equals", lambda: g.Point(1.0, 2.0).equals(g.Point(1.0, 2.0)))
            record("point", lambda: g.Point(1.0, 2.0).x)
            """)
        message = MISSING_FORMAT % (IPOINT, "get_M")
        for name in ("type_of", "cast_to", "is_assignable", "construct"):
            with self.subTest(call=name):
                self.assert_own_failure(out[name], message)
        self.assertEqual(out["reinterpret"], [
            "TypeError", "cannot convert from  'str' to '%s.IPoint'" % GEOMETRIES, None, None])
        self.assertEqual(out["point_from_point"], ["ok", "Point"])
        self.assertEqual(out["equals"], ["ok", "bool"])
        self.assertEqual(out["point"], ["ok", "float"])

    def test_coordinate_failing_at_a_static_getter(self):
        log = self.host_log()
        out = self.run_calls([COORDINATE + "::getsa_MaxValue"], """
            record("construct", lambda: c.Coordinate())
            record("construct_xy", lambda: c.Coordinate(1.0, 2.0))
            record("min_value", lambda: c.Coordinate.min_value)
            record("max_value", lambda: c.Coordinate.max_value)
            record("type_of", lambda: c.Coordinate._type_of())
            record("cast_to", lambda: c.Coordinate._cast_to(None))
            record("cast_as", lambda: c.Coordinate._cast_as(5))
            record("is_assignable", lambda: c.Coordinate._is_assignable(None))
            record("reinterpret", lambda: c.Coordinate._reinterpret_obj(3))
            record("again", lambda: c.Coordinate())
            record("other_module", lambda: g.Point(1.0, 2.0))
            outcomes["fields"] = sorted(n for n in ("min_value", "max_value")
                                        if n in vars(c.Coordinate))
            """, host_log=log)
        message = MISSING_FORMAT % (COORDINATE, "getsa_MaxValue")
        for name in ("construct", "construct_xy", "min_value", "max_value", "type_of", "cast_to",
                     "cast_as", "is_assignable", "reinterpret", "again"):
            with self.subTest(call=name):
                self.assert_own_failure(out[name], message)
        self.assertEqual(out["other_module"], ["ok", "Point"])
        self.assertEqual(out["fields"], ["max_value", "min_value"])
        bound = [method for method, _ in host_log_delegates(log, COORDINATE)]
        self.assertEqual(bound, ["ctor_000_Coordinate", "ctor_001_Coordinate", "call_000_Equals",
                                 "call_000_CompareTo", "call_000_DistanceTo",
                                 "call_000_NearlyEqual", "get_X", "get_Y", "getsa_MinValue",
                                 "getsa_MaxValue"])


class ReferencedTableFailureTest(MissingDelegateCase):

    def test_point_below_a_failed_geometry(self):
        log = self.host_log()
        out = self.run_calls([GEOMETRY + "::getsa_Null"], """
            record("point", lambda: g.Point())
            record("point_xy", lambda: g.Point(1.0, 2.0))
            record("point_type_of", lambda: g.Point._type_of())
            record("point_cast_to", lambda: g.Point._cast_to(None))
            record("point_null", lambda: g.Point.null)
            record("geometry_null", lambda: g.Geometry.null)
            record("from_text", lambda: g.Geometry.from_text("POINT (1 2)"))
            record("from_binary", lambda: g.Geometry.from_binary("not bytes"))
            record("geometry_construct", lambda: g.Geometry())
            record("geometry_type_of", lambda: g.Geometry._type_of())
            record("ipoint", lambda: g.IPoint._type_of())
            record("igeometry", lambda: g.IGeometry._cast_to(None))
            record("coordinate", lambda: c.Coordinate(1.0, 2.0))
            """, host_log=log)
        message = MISSING_FORMAT % (GEOMETRY, "getsa_Null")
        for name in ("point", "point_xy", "point_type_of", "point_cast_to"):
            with self.subTest(call=name):
                self.assert_referenced_failure(out[name], message)
        for name in ("point_null", "geometry_null", "from_text", "from_binary", "geometry_construct",
                     "geometry_type_of"):
            with self.subTest(call=name):
                self.assert_own_failure(out[name], message)
        self.assertEqual(out["ipoint"], ["ok", "Type"])
        self.assertEqual(out["igeometry"], ["ok", "CastResult"])
        self.assertEqual(out["coordinate"], ["ok", "Coordinate"])
        # Point's own table bound completely: its delegates end with the
        # type operations, bound once.
        point = [method for method, _ in host_log_delegates(log, POINT)]
        self.assertEqual(point[-5:], ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
                                      "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual(len(point), len(set(point)), point)
        self.assertEqual(len(point), 30, point)
        geometry = [method for method, _ in host_log_delegates(log, GEOMETRY)]
        self.assertEqual(geometry[-1], "getsa_Null")
        self.assertEqual(len(geometry), 61, geometry)

    def test_ipoint_below_a_failed_igeometry(self):
        out = self.run_calls([IGEOMETRY + "::get_HasCurveGeometry"], """
            record("igeometry_type_of", lambda: g.IGeometry._type_of())
            record("igeometry_cast", lambda: g.IGeometry._cast_to(g.Point()))
            record("ipoint_type_of", lambda: g.IPoint._type_of())
            record("ipoint_cast", lambda: g.IPoint._cast_to(None))
            record("ipoint_reinterpret", lambda: g.IPoint._reinterpret_obj("s"))
            record("igeometry_reinterpret", lambda: g.IGeometry._reinterpret_obj("s"))
            # Classes do not reference the interfaces.
            record("point", lambda: g.Point(1.0, 2.0))
            record("from_text", lambda: g.Geometry.from_text("POINT (1 2)"))
            record("equals", lambda: g.Point(1.0, 2.0).equals(g.Point(1.0, 2.0)))
            record("distance", lambda: g.Point(0.0, 0.0).get_distance_to(g.Point(3.0, 4.0)))
            # An operand the IPoint converter must ask .NET about runs its check.
            record("ipoint_operand", lambda: g.Point(other=array_list()))
            """)
        message = MISSING_FORMAT % (IGEOMETRY, "get_HasCurveGeometry")
        for name in ("igeometry_type_of", "igeometry_cast"):
            with self.subTest(call=name):
                self.assert_own_failure(out[name], message)
        for name in ("ipoint_type_of", "ipoint_cast"):
            with self.subTest(call=name):
                self.assert_referenced_failure(out[name], message)
        for name, target in (("ipoint_reinterpret", "IPoint"),
                             ("igeometry_reinterpret", "IGeometry")):
            self.assertEqual(out[name], ["TypeError", "cannot convert from  'str' to '%s.%s'"
                                         % (GEOMETRIES, target), None, None])
        self.assertEqual(out["point"], ["ok", "Point"])
        self.assertEqual(out["from_text"], ["ok", "Point"])
        self.assertEqual(out["equals"], ["ok", "bool"])
        self.assertEqual(out["distance"], ["ok", "float"])
        self.assertEqual(out["ipoint_operand"][0], "TypeError")
        self.assertIn(repr(REFERENCED), out["ipoint_operand"][1])

    def test_only_the_first_failure_of_a_chain_is_reported(self):
        out = self.run_calls([POINT + "::ctor_000_Point", GEOMETRY + "::call_000_FromText"], """
            record("point", lambda: g.Point(1.0, 2.0))
            record("geometry", lambda: g.Geometry.null)
            record("ipoint", lambda: g.IPoint._type_of())
            """)
        self.assert_own_failure(out["point"], MISSING_FORMAT % (POINT, "ctor_000_Point"))
        self.assert_own_failure(out["geometry"], MISSING_FORMAT % (GEOMETRY, "call_000_FromText"))
        self.assertEqual(out["ipoint"], ["ok", "Type"])


G = GEOMETRIES + "."
C = COMMON + "."

# VELMORA_TEST_FAIL_MODULE_STEP -> the report of the failing step
GEOMETRIES_STEPS = [
    (GEOMETRIES + ":-1003", module_init_text(-1003, GEOMETRIES)),
    # The iterable base wrapper is readied before the module's own types.
    (GEOMETRIES + ":-1015@velmora.terrik._plexor._interop._IterableWrapper",
     type_init_text(-1015, "velmora.terrik._plexor._interop._IterableWrapper")),
    (GEOMETRIES + ":-1015@velmora.terrik._plexor._generic._IterableWrapper_A2577A3F",
     type_init_text(-1015, "velmora.terrik._plexor._generic._IterableWrapper_A2577A3F")),
    (GEOMETRIES + ":-1015@" + G + "Geometry", type_init_text(-1015, G + "Geometry")),
    (GEOMETRIES + ":-1015@" + G + "Surface", type_init_text(-1015, G + "Surface")),
    (GEOMETRIES + ":-1015@" + G + "IGeometry", type_init_text(-1015, G + "IGeometry")),
    (GEOMETRIES + ":-1015@" + G + "Point", type_init_text(-1015, G + "Point")),
    # Enumerations are added before any type.
    (GEOMETRIES + ":-1014", type_init_text(-1014, GEOMETRIES, G + "GeometryDimension")),
    (GEOMETRIES + ":-1014@" + G + "WktVariant", type_init_text(-1014, GEOMETRIES, G + "WktVariant")),
    (GEOMETRIES + ":-1014@" + G + "Point", type_init_text(-1014, GEOMETRIES, G + "Point")),
    (GEOMETRIES + ":-1014@" + G + "IGeometry", type_init_text(-1014, GEOMETRIES, G + "IGeometry")),
    # The types are registered and marked in their order, CircularString first.
    (GEOMETRIES + ":-1017", type_init_text(-1017, G + "CircularString")),
    (GEOMETRIES + ":-1016", type_init_text(-1016, G + "CircularString")),
    (GEOMETRIES + ":-1017@" + G + "Point", type_init_text(-1017, G + "Point")),
    (GEOMETRIES + ":-1018@" + G + "MultiPolygon", type_init_text(-1018, G + "MultiPolygon")),
    (GEOMETRIES + ":-1017@" + G + "Geometry", type_init_text(-1017, G + "Geometry")),
    (GEOMETRIES + ":-1018@" + G + "IPoint", type_init_text(-1018, G + "IPoint")),
    (GEOMETRIES + ":-1016@" + G + "IGeometry", type_init_text(-1016, G + "IGeometry")),
    (GEOMETRIES + ":-1016@" + G + "Point", type_init_text(-1016, G + "Point")),
    (GEOMETRIES + ":-1021@" + G + "Geometry", type_init_text(-1021, G + "Geometry")),
    (GEOMETRIES + ":-1021@" + G + "IPoint", type_init_text(-1021, G + "IPoint")),
    (GEOMETRIES + ":-1020@null", type_init_text(-1020, G + "Geometry", "null")),
    (GEOMETRIES + ":-1022@__package__", module_init_text(-1022, GEOMETRIES)),
]

COMMON_STEPS = [
    (COMMON + ":-1003", module_init_text(-1003, COMMON)),
    (COMMON + ":-1015@" + C + "Coordinate", type_init_text(-1015, C + "Coordinate")),
    (COMMON + ":-1014@" + C + "Coordinate", type_init_text(-1014, COMMON, C + "Coordinate")),
    (COMMON + ":-1016@" + C + "Coordinate", type_init_text(-1016, C + "Coordinate")),
    (COMMON + ":-1021@" + C + "Coordinate", type_init_text(-1021, C + "Coordinate")),
    (COMMON + ":-1020@min_value", type_init_text(-1020, C + "Coordinate", "min_value")),
    (COMMON + ":-1020@max_value", type_init_text(-1020, C + "Coordinate", "max_value")),
    (COMMON + ":-1022@__package__", module_init_text(-1022, COMMON)),
    (COMMON + ":-1022@__path__", module_init_text(-1022, COMMON)),
]


# What a successful import prints: the geometry types that are there.
IMPORTED = ('"imported", sorted(n for n in ("Point", "IPoint", "Geometry", "IGeometry")'
            ' if hasattr(velmora.terrik.geometries, n))')


class ModuleStepFailureTest(unittest.TestCase):

    def run_import(self, step):
        return support.import_with_failing_step(step, IMPORTED)

    def check_steps(self, steps):
        for step, report in steps:
            with self.subTest(step=step):
                lines = self.run_import(step)
                self.assertEqual(lines, [ROOT_FAILURE, "ImportError", report, "True",
                                         "RuntimeError"])

    def test_geometries_steps(self):
        self.check_steps(GEOMETRIES_STEPS)

    def test_common_steps(self):
        self.check_steps(COMMON_STEPS)

    def test_adding_each_module_to_the_package_root(self):
        self.check_steps([
            ("velmora.terrik:-1002@" + COMMON, module_init_text(-1002, "velmora.terrik", COMMON)),
            ("velmora.terrik:-1002@" + GEOMETRIES,
             module_init_text(-1002, "velmora.terrik", GEOMETRIES))])

    def test_a_step_failing_without_an_error_is_reported_alone(self):
        for step, report in ((GEOMETRIES + ":-1014@" + G + "Point:noexc",
                              type_init_text(-1014, GEOMETRIES, G + "Point")),
                             (COMMON + ":-1020@max_value:noexc",
                              type_init_text(-1020, C + "Coordinate", "max_value"))):
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "NoneType"])

    def test_types_without_interface_sets_have_no_such_step(self):
        # IGeometry and Coordinate store no interface sets: nothing to fail.
        for step in (GEOMETRIES + ":-1017@" + G + "IGeometry",
                     GEOMETRIES + ":-1018@" + G + "IGeometry",
                     COMMON + ":-1017@" + C + "Coordinate",
                     COMMON + ":-1018@" + C + "Coordinate"):
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step),
                                 ["imported ['Geometry', 'IGeometry', 'IPoint', 'Point']"])


if __name__ == "__main__":
    unittest.main()
