"""Well-known text through Geometry.from_text and as_text against the
stand-in interop assembly: every geometry type comes back as the object of
its runtime type and writes its text back; the parsed objects are the
collections the point-list and member tables read; malformed texts raise
the .NET format error."""
import unittest

import support
from support import net_type
from geometry_cases import skip_unless_computed_on_mono

geometries = None
runtime = None

NET = "Velmora.Terrik.Geometries."

# text -> the .NET runtime type of the parsed object
TEXTS = (
    ("POINT ZM (1 2 3 4)", "Point"),
    ("POINT EMPTY", "Point"),
    ("LINESTRING (0 0, 1.5 -2, 1e+20 0.1)", "LineString"),
    ("LINESTRING M (0 0 1, 1 1 2)", "LineString"),
    ("LINEARRING (0 0, 1 0, 1 1, 0 0)", "LinearRing"),
    ("POLYGON ((0 0, 10 0, 10 10, 0 0), (1 1, 2 1, 2 2, 1 1))", "Polygon"),
    ("POLYGON EMPTY", "Polygon"),
    ("CIRCULARSTRING Z (0 0 1, 1 1 1, 2 0 1)", "CircularString"),
    ("COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 3 0))", "CompoundCurve"),
    ("CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 0 0)))", "CurvePolygon"),
    ("MULTIPOINT ((1 2), EMPTY)", "MultiPoint"),
    ("MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))", "MultiLineString"),
    ("MULTICURVE ((0 0, 1 1), CIRCULARSTRING (0 0, 1 1, 2 0))", "MultiCurve"),
    ("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY)", "MultiPolygon"),
    ("MULTISURFACE (((0 0, 1 0, 1 1, 0 0)), CURVEPOLYGON (CIRCULARSTRING (0 0, 1 1, 2 0, 1 -1, 0 0)))",
     "MultiSurface"),
    ("GEOMETRYCOLLECTION (POINT (1 2), GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1)), POLYGON EMPTY)",
     "GeometryCollection"),
    ("GEOMETRYCOLLECTION EMPTY", "GeometryCollection"),
)


def setUpModule():
    global geometries, runtime
    terrik, _, _, runtime = support.package_modules()
    geometries = terrik.geometries


def assignable(type_name, target):
    return runtime.standin_is_assignable(type_name.encode(), target.encode())


class FromTextTest(support.HandleBalance):

    def test_every_type_round_trips(self):
        for text, name in TEXTS:
            with self.subTest(text=text):
                skip_unless_computed_on_mono(self, name)
                geometry = geometries.Geometry.from_text(text)
                self.assertEqual(geometry.as_text(), text)
                # An IGeometry result is the wrapper of its runtime type.
                self.assertIs(type(geometry), getattr(geometries, name))
                again = geometries.Geometry.from_text(geometry.as_text())
                self.assertEqual(again.as_text(), text)
                del again
                # Last: the journal that shows it is the stand-in's alone.
                self.assertEqual(net_type(geometry), NET + name)
                del geometry

    def test_other_spellings_write_the_canonical_form(self):
        for text, written, name in (("point (1 2 3)", "POINT Z (1 2 3)", "Point"),
                                    ("MULTIPOINT (1 2, 3 4)", "MULTIPOINT ((1 2), (3 4))", "MultiPoint"),
                                    ("  LineString(+1.0 -.5,2E1 3)  ", "LINESTRING (1 -0.5, 20 3)", "LineString"),
                                    ("GEOMETRYCOLLECTION (POINT M (1 2 3))",
                                     "GEOMETRYCOLLECTION M (POINT M (1 2 3))", "GeometryCollection")):
            with self.subTest(text=text):
                skip_unless_computed_on_mono(self, name)
                self.assertEqual(geometries.Geometry.from_text(text).as_text(), written)

    def test_a_parsed_point_has_its_values_and_flags(self):
        point = geometries.Geometry.from_text("POINT ZM (1.5 2 3 4)")
        self.assertEqual((point.x, point.y, point.z, point.m), (1.5, 2.0, 3.0, 4.0))
        self.assertIs(point.has_z, True)
        self.assertIs(point.has_m, True)
        flat = geometries.Geometry.from_text("POINT (1 2)")
        self.assertIs(flat.has_z, False)
        self.assertIs(flat.has_m, False)
        self.assertEqual(geometries.Geometry.from_text("POINT (0.1 0.30000000000000004)").as_text(),
                         "POINT (0.1 0.30000000000000004)")

    def test_numbers_in_their_shortest_form(self):
        for x, y, text in ((-0.0, 0.5, "POINT (-0 0.5)"), (1e16, 1e15, "POINT (1e+16 1000000000000000)"),
                           (123456789012345678.0, -0.000012, "POINT (1.2345678901234568e+17 -0.000012)"),
                           (1e-7, 0.00001, "POINT (1e-07 0.00001)"), (-2.5e-300, 3.0, "POINT (-2.5e-300 3)")):
            with self.subTest(text=text):
                self.assertEqual(geometries.Point(x, y).as_text(), text)
                back = geometries.Geometry.from_text(text)
                self.assertEqual((back.x, back.y), (x, y))

    def test_a_constructed_point_writes_its_coordinates(self):
        self.assertEqual(geometries.Point(1.0, 2.0).as_text(), "POINT (1 2)")
        self.assertEqual(geometries.Point(1.0, 2.0, 3.0).as_text(), "POINT Z (1 2 3)")
        self.assertEqual(geometries.Point().as_text(), "POINT EMPTY")

    def test_the_other_objects_keep_their_text(self):
        self.assertEqual(geometries.Geometry.null.as_text(), "GEOMETRYCOLLECTION EMPTY")
        thing = geometries.Geometry.from_text("OBJECT Velmora.Test.UnregisteredGeometry")
        self.assertEqual(thing.as_text(), "GEOMETRYCOLLECTION EMPTY")

    def test_malformed_texts_are_the_net_format_error(self):
        for text in ("", "POINT", "POINT (1)", "POINT (1 2", "POINT (1 2) x", "POINT Z (1 2)",
                     "POINT (1.2.3 4)", "POINT (1e999 0)", "LINESTRING (0 0, 1 1 1)", "POLYGON (0 0, 1 1)",
                     "MULTIPOLYGON (POINT (1 2))", "GEOMETRYCOLLECTION ((0 0))",
                     "GEOMETRYCOLLECTION (" * 5000 + "POINT (1 2)" + ")" * 5000):
            with self.subTest(text=text[:40]):
                with self.assertRaises(RuntimeError) as caught:
                    geometries.Geometry.from_text(text)
                self.assertTrue(str(caught.exception).startswith("Proxy error(System.FormatException): "),
                                str(caught.exception)[:200])

    def test_lone_surrogates_in_the_message_become_replacement_characters(self):
        # The .NET message quotes the text: each UTF-16 unit that is half of
        # no pair shows as U+FFFD, a pair as its character (the two units of
        # a Python str in order make one), never the message left out.
        for text, quoted in (("POINT (1 \ud800)", "POINT (1 \ufffd)"),
                             ("x\udfffy\ud800", "x\ufffdy\ufffd"),
                             ("\ude00\ud83d", "\ufffd\ufffd"),
                             ("\ud83d\ude00 \udc80", "\U0001f600 \ufffd")):
            with self.subTest(text=ascii(text)):
                with self.assertRaises(RuntimeError) as caught:
                    geometries.Geometry.from_text(text)
                self.assertTrue(str(caught.exception).startswith(
                    "Proxy error(System.FormatException): '%s' is not a well-known text " % quoted),
                    ascii(str(caught.exception)))


class LatticeTest(unittest.TestCase):
    """The parsed objects are of types the generic tables read."""

    def test_line_likes_are_read_only_lists_of_points(self):
        for name in ("LineString", "LinearRing", "CircularString"):
            with self.subTest(name=name):
                self.assertEqual(assignable(NET + name, "System.Collections.Generic.IReadOnlyList`1[D47525FD]"), 1)
                self.assertEqual(assignable(NET + name, "System.Collections.Generic.IEnumerable`1[D47525FD]"), 1)
                self.assertEqual(assignable(NET + name, NET + "ICurve"), 1)

    def test_collections_are_enumerables_of_their_members(self):
        for name in ("GeometryCollection", "MultiPoint", "MultiCurve", "MultiLineString", "MultiSurface",
                     "MultiPolygon"):
            with self.subTest(name=name):
                self.assertEqual(assignable(NET + name, "System.Collections.Generic.IEnumerable`1[A2577A3F]"), 1)
                self.assertEqual(assignable(NET + name, NET + "IGeometryCollection"), 1)
        self.assertEqual(assignable(NET + "CompoundCurve", "System.Collections.Generic.IEnumerable`1[673294FF]"), 1)

    def test_bases_and_interfaces(self):
        for name, target in (("LinearRing", "LineString"), ("LinearRing", "ILinearRing"),
                             ("Polygon", "ICurvePolygon"), ("Polygon", "Surface"), ("CurvePolygon", "ISurface"),
                             ("MultiLineString", "IMultiCurve"), ("MultiPolygon", "MultiSurface"),
                             ("CircularString", "Geometry")):
            with self.subTest(name=name, target=target):
                self.assertEqual(assignable(NET + name, NET + target), 1)
        self.assertEqual(assignable(NET + "Polygon", NET + "ICurve"), 0)
        self.assertEqual(assignable(NET + "LineString", NET + "ILinearRing"), 0)


if __name__ == "__main__":
    unittest.main()
