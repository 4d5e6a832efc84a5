"""The tables of Rectangle, Size, BoundingRectangle and BoundingBox, each
in a fresh interpreter: the order in which their delegates are bound, and a
table that fails to bind, which fails its own class alone (no referenced
type is folded in) with the host's message."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
RECTANGLE = PREFIX + "PxrCs_Rectangl_710AB7EA"
SIZE = PREFIX + "PxrCs_Size_C5531421"
BOUNDING_RECTANGLE = PREFIX + "PxrCs_Bounding_3B036BA6"
BOUNDING_BOX = PREFIX + "PxrCs_Bounding_1F1DBD56"
COORDINATE = PREFIX + "PxrCs_Coordina_62BB5C86"


FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

BOUND = {
    RECTANGLE: ["ctor_000_Rectangle", "ctor_001_Rectangle", "ctor_002_Rectangle", "call_000_Equals",
                "get_X", "get_Y", "get_Width", "get_Height", "get_Area", "get_Size", "get_TopLeft",
                "get_BottomLeft", "get_BottomRight", "get_TopRight", "get_Center"] + FAMILY,
    SIZE: ["ctor_000_Size", "ctor_001_Size", "call_000_ToCoordinate", "call_000_Equals", "get_Width",
           "get_Height"] + FAMILY,
    BOUNDING_RECTANGLE: [
        "ctor_000_BoundingRectangle", "ctor_001_BoundingRectangle",
        "call_000_Contains", "call_001_Contains", "call_002_Contains",
        "call_000_Grow", "call_001_Grow", "call_002_Grow",
        "call_000_Distance", "call_001_Distance", "call_002_Distance",
        "call_000_SquaredDistance", "call_001_SquaredDistance", "call_002_SquaredDistance",
        "call_000_Intersects", "call_000_ContainsX", "call_000_ContainsY", "call_000_Intersection",
        "call_000_GrowX", "call_000_GrowY", "call_000_Clone", "call_000_Equals",
        "get_HasValues", "get_XMin", "set_XMin", "get_YMin", "set_YMin", "get_XMax", "set_XMax",
        "get_YMax", "set_YMax", "get_Width", "get_Height", "get_Center", "get_Area",
        "get_MinCoordinate", "get_MaxCoordinate"] + FAMILY,
    BOUNDING_BOX: [
        "ctor_000_BoundingBox", "call_000_Clone", "call_000_Grow", "call_000_GrowX", "call_000_GrowY",
        "call_000_GrowZ", "call_000_GrowM", "call_000_HasValues", "call_000_Clear",
        "get_XMin", "set_XMin", "get_XMax", "set_XMax", "get_YMin", "set_YMin", "get_YMax", "set_YMax",
        "get_ZMin", "set_ZMin", "get_ZMax", "set_ZMax", "get_MMin", "set_MMin", "get_MMax", "set_MMax",
        "get_BoundingRectangle", "get_XCenter", "get_YCenter", "get_ZCenter", "get_MCenter",
        "get_XYCenter", "get_HasZ", "get_HasM", "get_XLength", "get_YLength", "get_ZLength",
        "get_MLength"] + FAMILY,
}

CHILD_PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik as t
    c = t.common
    """) + support.CHILD_OUTCOMES

# Every probe of the four classes; each runs whatever failed before it.
PROBES = """
record("rectangle", lambda: c.Rectangle(0, 0, 1, 1))
record("rectangle_type_of", lambda: c.Rectangle._type_of())
record("rectangle_is_assignable", lambda: c.Rectangle._is_assignable(c.Coordinate()))
record("size", lambda: c.Size(1, 2))
record("size_cast_as", lambda: c.Size._cast_as(c.Coordinate()))
record("bounding_rectangle", lambda: c.BoundingRectangle(0, 0, 1, 1))
record("bounding_rectangle_type_of", lambda: c.BoundingRectangle._type_of())
record("bounding_box", lambda: c.BoundingBox())
record("bounding_box_type_of", lambda: c.BoundingBox._type_of())
try:
    box = c.BoundingBox()
    box.grow_x(1)
    box.grow_y(1)
except TypeError:
    box = None
record("box_rectangle", lambda: box.bounding_rectangle)
record("box_center", lambda: box.xy_center)
record("rectangle_size", lambda: c.Rectangle(0, 0, 1, 1).size)
record("rectangle_center", lambda: c.Rectangle(0, 0, 1, 1).center)
record("rectangle_of_corner", lambda: c.Rectangle(c.Coordinate(), c.Size()))
"""


def run_probes(missing):
    return support.fresh_outcomes(CHILD_PRELUDE + PROBES + "\nprint(json.dumps(outcomes))\n", missing)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = CHILD_PRELUDE + "c.Rectangle()\nc.Size()\nc.BoundingRectangle()\nc.BoundingBox()\n"
        support.assert_bound_in_order(self, code, BOUND)


class FailedTableTest(unittest.TestCase):

    def own(self, interop, delegate):
        return ["TypeError", MISSING_FORMAT % (interop, delegate), None]

    def assert_ok(self, probes, names):
        for name in names:
            self.assertEqual(probes[name][0], "ok", (name, probes[name]))

    def test_each_table_fails_its_own_class_alone(self):
        cases = (
            (RECTANGLE, "get_Center", ("rectangle", "rectangle_type_of", "rectangle_is_assignable",
                                       "rectangle_size", "rectangle_center", "rectangle_of_corner")),
            (SIZE, "btp_IsAssignable", ("size", "size_cast_as", "rectangle_size", "rectangle_of_corner")),
            (BOUNDING_RECTANGLE, "call_000_Contains", ("bounding_rectangle", "bounding_rectangle_type_of",
                                                       "box_rectangle")),
            (BOUNDING_BOX, "ctor_000_BoundingBox", ("bounding_box", "bounding_box_type_of")),
        )
        for interop, delegate, failing in cases:
            with self.subTest(interop=interop, delegate=delegate):
                probes = run_probes("%s::%s" % (interop, delegate))
                for name in failing:
                    self.assertEqual(probes[name], self.own(interop, delegate), name)
                self.assert_ok(probes, [name for name in probes if name not in failing
                                        and not (interop == BOUNDING_BOX and name.startswith("box_"))])

    def test_a_failed_coordinate_table_fails_only_the_coordinate_results(self):
        probes = run_probes("%s::get_Y" % COORDINATE)
        own = self.own(COORDINATE, "get_Y")
        for name in ("box_center", "rectangle_center", "rectangle_of_corner"):
            self.assertEqual(probes[name], own, name)
        self.assert_ok(probes, ["rectangle", "rectangle_type_of", "size", "bounding_rectangle",
                                "bounding_box", "box_rectangle", "rectangle_size"])


if __name__ == "__main__":
    unittest.main()
