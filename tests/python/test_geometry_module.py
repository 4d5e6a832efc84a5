"""The module velmora.terrik.geometries after its initialisation: its 32
types in their order, each with its Python base, its markers, its interface
sets (stored twice, as _additional_interfaces and _implicit_interfaces), its
constructors or their absence and its TypeRegistry name (seen through the
runtime type of a parsed object)."""
import unittest

import support

terrik = None
geometries = None

MODULE = "velmora.terrik.geometries"

# name, Python base, has constructors, interface set
TYPES = (
    ('CircularString', 'Curve', True, ('IGeometry', 'ICurve', 'ICircularString', '_IterableWrapper')),
    ('CompoundCurve', 'Curve', True, ('IGeometry', 'ICurve', 'ICompoundCurve', '_IterableWrapper')),
    ('Curve', 'Geometry', False, ('IGeometry', 'ICurve')),
    ('CurvePolygon', 'Surface', True, ('IGeometry', 'ISurface', 'ICurvePolygon')),
    ('Geometry', None, False, ('IGeometry',)),
    ('GeometryCollection', 'Geometry', True, ('IGeometry', 'IGeometryCollection', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('ICircularString', None, False, ('ICurve', 'IGeometry', '_IterableWrapper')),
    ('ICompoundCurve', None, False, ('ICurve', 'IGeometry', '_IterableWrapper')),
    ('ICurve', None, False, ('IGeometry',)),
    ('ICurvePolygon', None, False, ('ISurface', 'IGeometry')),
    ('IGeometry', None, False, ()),
    ('IGeometryCollection', None, False, ('IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('ILineString', None, False, ('ICurve', 'IGeometry', '_IterableWrapper')),
    ('ILinearRing', None, False, ('ILineString', 'ICurve', 'IGeometry', '_IterableWrapper')),
    ('IMultiCurve', None, False, ('IGeometryCollection', 'IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('IMultiLineString', None, False, ('IMultiCurve', 'IGeometryCollection', 'IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('IMultiPoint', None, False, ('IGeometryCollection', 'IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('IMultiPolygon', None, False, ('IMultiSurface', 'IGeometryCollection', 'IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('IMultiSurface', None, False, ('IGeometryCollection', 'IGeometry', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('IPoint', None, False, ('IGeometry',)),
    ('IPolygon', None, False, ('ICurvePolygon', 'ISurface', 'IGeometry')),
    ('ISurface', None, False, ('IGeometry',)),
    ('LineString', 'Curve', True, ('IGeometry', 'ICurve', 'ILineString', '_IterableWrapper')),
    ('LinearRing', 'LineString', True, ('IGeometry', 'ICurve', 'ILineString', 'ILinearRing', '_IterableWrapper')),
    ('MultiCurve', 'GeometryCollection', True, ('IGeometry', 'IGeometryCollection', 'IMultiCurve', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('MultiLineString', 'MultiCurve', True, ('IGeometry', 'IGeometryCollection', 'IMultiCurve', 'IMultiLineString', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('MultiPoint', 'GeometryCollection', True, ('IGeometry', 'IGeometryCollection', 'IMultiPoint', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('MultiPolygon', 'MultiSurface', True, ('IGeometry', 'IGeometryCollection', 'IMultiSurface', 'IMultiPolygon', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('MultiSurface', 'GeometryCollection', True, ('IGeometry', 'IGeometryCollection', 'IMultiSurface', '_IterableWrapper_A2577A3F', '_IterableWrapper')),
    ('Point', 'Geometry', True, ('IGeometry', 'IPoint')),
    ('Polygon', 'Surface', True, ('IGeometry', 'ISurface', 'IPolygon', 'ICurvePolygon')),
    ('Surface', 'Geometry', False, ('IGeometry', 'ISurface')),
)

# Parsed text -> the class registered for its runtime type.
RUNTIME_TYPES = (
    ("CIRCULARSTRING (0 0, 1 1, 2 0)", "CircularString"),
    ("COMPOUNDCURVE ((0 0, 1 1))", "CompoundCurve"),
    ("CURVEPOLYGON EMPTY", "CurvePolygon"),
    ("GEOMETRYCOLLECTION EMPTY", "GeometryCollection"),
    ("LINESTRING (0 0, 1 1)", "LineString"),
    ("LINEARRING (0 0, 1 0, 0 0)", "LinearRing"),
    ("MULTICURVE EMPTY", "MultiCurve"),
    ("MULTILINESTRING EMPTY", "MultiLineString"),
    ("MULTIPOINT EMPTY", "MultiPoint"),
    ("MULTIPOLYGON EMPTY", "MultiPolygon"),
    ("MULTISURFACE EMPTY", "MultiSurface"),
    ("POINT (1 2)", "Point"),
    ("POLYGON EMPTY", "Polygon"),
)


def setUpModule():
    global terrik, geometries
    terrik, _, _, _ = support.package_modules()
    geometries = terrik.geometries


def interface_type(name):
    if name == "_IterableWrapper":
        return terrik._plexor._interop._IterableWrapper
    if name.startswith("_IterableWrapper_"):
        return getattr(terrik._plexor._generic, name)
    return getattr(geometries, name)


class ModuleTest(unittest.TestCase):

    def test_package_and_no_path(self):
        self.assertEqual(geometries.__package__, "velmora.terrik")
        self.assertFalse(hasattr(geometries, "__path__"))
        self.assertIs(terrik.geometries, geometries)

    def test_the_types_in_their_order(self):
        names = [name for name in vars(geometries) if isinstance(vars(geometries)[name], type)
                 and vars(geometries)[name].__module__ == MODULE]
        enums = ["GeometryDimension", "GeometryType", "WkbVariant", "WktVariant"]
        # The enumerations are added first, then the types in their order.
        self.assertEqual(names, enums + [row[0] for row in TYPES])

    def test_bases_markers_and_interface_sets(self):
        for name, base, _, interfaces in TYPES:
            with self.subTest(name=name):
                cls = getattr(geometries, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (getattr(geometries, base) if base else object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                if not interfaces:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                    continue
                expected = {interface_type(i) for i in interfaces}
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertIs(type(own[key]), set)
                    self.assertEqual(own[key], expected)
                self.assertIsNot(own["_additional_interfaces"], own["_implicit_interfaces"])

    def test_types_without_constructors(self):
        for name, _, constructors, _ in TYPES:
            if constructors:
                continue
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    getattr(geometries, name)()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_no_subclassing(self):
        for name, _, _, _ in TYPES:
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    type("Derived", (getattr(geometries, name),), {})

    def test_registered_under_their_net_names(self):
        for text, name in RUNTIME_TYPES:
            with self.subTest(name=name):
                geometry = geometries.Geometry.from_text(text)
                self.assertIs(type(geometry), getattr(geometries, name))
                self.assertEqual(support.net_type(geometry), "Velmora.Terrik.Geometries." + name)


if __name__ == "__main__":
    unittest.main()
