"""Spatial reference systems where the geometries and the package root take
or return them: the `spatial_reference_system` properties of the geometry
classes and interfaces, `from_text` and `from_binary` with a system, the
extents, the conversion and saving options, the layers that a dataset or a
file driver creates with a system; the system converter's rules, and a
failed SpatialReferenceSystem table in a fresh interpreter."""
import os
import unittest

import support
from support import assignability_asked, handle_of, journal, net_type, run_fresh

terrik = None
geometries = None
srs = None
mirrant = None
runtime = None

NET = "Velmora.Terrik.SpatialReferencing."
SRS_TABLE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing.PxrCs_SpatialR_DD21683A"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries."
GEOMETRY = PREFIX + "PxrCs_Geometry_8BD2869A"
EXTENT = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Extent_FD1D736E"

# One text per runtime type with a public class, and the class it parses to.
TEXTS = (
    ("POINT (1 2)", "Point"),
    ("LINESTRING (0 0, 1 1)", "LineString"),
    ("CIRCULARSTRING (0 0, 1 1, 2 0)", "CircularString"),
    ("COMPOUNDCURVE ((0 0, 1 1), CIRCULARSTRING (1 1, 2 2, 3 1))", "CompoundCurve"),
    ("POLYGON ((0 0, 1 0, 1 1, 0 0))", "Polygon"),
    ("CURVEPOLYGON (CIRCULARSTRING (0 0, 1 1, 2 0, 1 -1, 0 0))", "CurvePolygon"),
    ("GEOMETRYCOLLECTION (POINT (1 2))", "GeometryCollection"),
    ("MULTIPOINT ((1 2))", "MultiPoint"),
    ("MULTILINESTRING ((0 0, 1 1))", "MultiLineString"),
    ("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))", "MultiPolygon"),
    ("MULTICURVE ((0 0, 1 1))", "MultiCurve"),
    ("MULTISURFACE (((0 0, 1 0, 1 1, 0 0)))", "MultiSurface"),
)


def setUpModule():
    global terrik, geometries, srs, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    geometries = terrik.geometries
    srs = terrik.spatialreferencing


def new_system(kind="GeographicSpatialReferenceSystem", cls=None):
    """A new stand-in system of the .NET kind, as a wrapper of `cls`
    (SpatialReferenceSystem by default)."""
    cls = cls or srs.SpatialReferenceSystem
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object((NET + kind).encode())))


def calls_ending(suffix):
    return [entry for entry in journal() if entry.endswith(suffix)]


class SystemCase(support.HandleBalance):

    def setUp(self):
        self.system = new_system()
        self.s = handle_of(self.system)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.system
        super(SystemCase, self).tearDown()

    def assert_same_system(self, result):
        """The result is wrapped as the declared class over our object."""
        self.assertIs(type(result), srs.SpatialReferenceSystem)
        self.assertEqual(net_type(result), NET + "GeographicSpatialReferenceSystem")
        self.assertEqual(result, self.system)


class GeometryPropertyTest(SystemCase):

    def test_every_geometry_class_keeps_the_system(self):
        for text, name in TEXTS:
            with self.subTest(cls=name):
                geometry = geometries.Geometry.from_text(text)
                self.assertIs(type(geometry), getattr(geometries, name))
                h = handle_of(geometry)
                runtime.standin_journal_clear()
                geometry.spatial_reference_system = self.system
                self.assertEqual(len(calls_ending("::set_SpatialReferenceSystem(%d, %d)" % (h, self.s))), 1,
                                 journal())
                runtime.standin_journal_clear()
                result = geometry.spatial_reference_system
                self.assertEqual(len(calls_ending("::get_SpatialReferenceSystem(%d)" % h)), 1, journal())
                self.assert_same_system(result)
                geometry.spatial_reference_system = None
                self.assertIsNone(geometry.spatial_reference_system)

    def test_interface_receivers_read_the_system(self):
        point = geometries.Point(1.0, 2.0)
        point.spatial_reference_system = self.system
        for interface in (geometries.IGeometry, geometries.IPoint):
            with self.subTest(interface=interface.__name__):
                wrapper = interface._cast_to(point).value
                self.assert_same_system(wrapper.spatial_reference_system)

    def test_a_kind_and_an_assignable_wrapper_are_accepted(self):
        point = geometries.Point(1.0, 2.0)
        geographic = new_system(cls=srs.GeographicSpatialReferenceSystem)
        point.spatial_reference_system = geographic
        self.assertEqual(point.spatial_reference_system, geographic)
        # A wrapper of the base class over a system: not a Python subclass,
        # accepted because .NET says it is assignable.
        named = new_system(cls=srs.IdentifiableObject)
        runtime.standin_journal_clear()
        point.spatial_reference_system = named
        self.assertEqual(assignability_asked(), [SRS_TABLE + "::btp_IsAssignable(%d)" % handle_of(named)])
        self.assertEqual(point.spatial_reference_system, named)

    def test_other_wrappers_are_refused(self):
        point = geometries.Point(1.0, 2.0)
        other = geometries.Point(3.0, 4.0)
        with self.assertRaises(TypeError) as caught:
            point.spatial_reference_system = other
        self.assertEqual(str(caught.exception),
                         "can't build SpatialReferenceSystem value from 'velmora.terrik.geometries.Point'")
        self.assertEqual(assignability_asked(), [SRS_TABLE + "::btp_IsAssignable(%d)" % handle_of(other)])
        self.assertIsNone(point.spatial_reference_system)


class ParsingTest(SystemCase):

    def test_from_text_passes_the_system_and_the_result_keeps_it(self):
        for args, kwargs in ((("POINT (1 2)", self.system), {}),
                             (("POINT (1 2)",), {"spatial_reference_system": self.system})):
            runtime.standin_journal_clear()
            point = geometries.Geometry.from_text(*args, **kwargs)
            self.assertEqual(support.calls_to(GEOMETRY), ['call_001_FromText("POINT (1 2)", %d, ptr)' % self.s])
            self.assertIs(type(point), geometries.Point)
            self.assert_same_system(point.spatial_reference_system)

    def test_from_binary_passes_the_system(self):
        self.assertIsNone(geometries.Geometry.from_binary(b"\x01\x02", self.system))
        self.assertEqual(support.calls_to(GEOMETRY), ["call_001_FromBinary({1,2}, %d, ptr)" % self.s])


class RootTest(SystemCase):

    def test_extents_keep_the_system_they_are_made_with(self):
        for args, delegate in (((self.system,), "ctor_001_Extent(%d)"),
                               ((0.0, 1.0, 2.0, 3.0, self.system), "ctor_002_Extent(0.000000, 1.000000, 2.000000, 3.000000, %d)")):
            with self.subTest(delegate=delegate):
                runtime.standin_journal_clear()
                extent = terrik.Extent(*args)
                self.assertEqual(support.calls_to(EXTENT), [delegate % self.s])
                self.assert_same_system(extent.spatial_reference_system)
        extent = terrik.Extent(0.0, 1.0, 2.0, 3.0, self.system)
        self.assertEqual((extent.x_min, extent.y_min, extent.x_max, extent.y_max), (0.0, 1.0, 2.0, 3.0))
        h = handle_of(extent)
        runtime.standin_journal_clear()
        self.assertIs(type(extent.get_transformed(self.system)), terrik.Extent)
        self.assertEqual(support.calls_to(EXTENT), ["call_000_GetTransformed(%d, %d)" % (h, self.s)])
        with self.assertRaises(TypeError) as caught:
            extent.get_transformed(extent)
        self.assertEqual(str(caught.exception),
                         "can't build SpatialReferenceSystem value from 'velmora.terrik.Extent'")

    def test_options_hold_a_system(self):
        for cls, name in ((terrik.ConversionOptions, "destination_spatial_reference_system"),
                          (terrik.SavingOptions, "spatial_reference_system")):
            with self.subTest(cls=cls.__name__):
                options = cls()
                setattr(options, name, self.system)
                self.assert_same_system(getattr(options, name))

    def test_layers_created_with_a_system_report_it(self):
        driver = terrik.FileDriver._reinterpret_obj(
            mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.FileDriver")))
        dataset = terrik.Dataset.create("world.gpkg", driver)
        for args in ((self.system,), (None, self.system), ("roads", self.system), ("rivers", None, self.system)):
            with self.subTest(args=len(args)):
                layer = dataset.create_layer(*args)
                self.assertIs(type(layer), terrik.VectorLayer)
                self.assert_same_system(layer.spatial_reference_system)
        self.assertIsNone(dataset.create_layer().spatial_reference_system)
        runtime.standin_journal_clear()
        self.assertIs(driver.supports_spatial_reference_system(self.system), False)
        self.assertEqual(calls_ending("::call_000_SupportsSpatialReferenceSystem(%d, %d)"
                                      % (handle_of(driver), self.s)), journal()[-1:])


class FailedSystemTableTest(unittest.TestCase):
    """SpatialReferenceSystem's table cannot be bound: the geometries still
    take None, and every system crossing the boundary fails with the
    table's TypeError."""

    SCRIPT = r"""
        import ctypes, sys
        sys.path.insert(0, %r)
        import velmora.terrik as t
        import support
        runtime = support.declare(support.standin_runtime())
        support.declare(runtime, (("standin_set_property_object", None,
                                   [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),))

        def outcome(action):
            try:
                action()
                return "ok"
            except TypeError as error:
                return type(error).__name__ + ":" + ("table" if "DD21683A" in str(error) else str(error))

        point = t.geometries.Point(1.0, 2.0)
        print(outcome(lambda: setattr(point, "spatial_reference_system", None)))
        print(outcome(lambda: point.spatial_reference_system))
        # A system set from the .NET side cannot be wrapped; its handle is
        # released.
        handle = runtime.standin_new_object(b"Velmora.Terrik.SpatialReferencing.GeographicSpatialReferenceSystem")
        geometry = t.geometries.Geometry.from_text("POINT (1 2)")
        live = runtime.standin_live_handles()
        runtime.standin_set_property_object(support.handle_of(geometry), b"SpatialReferenceSystem", handle)
        print(outcome(lambda: geometry.spatial_reference_system), runtime.standin_live_handles() == live)
        # A wrapper of another class: the converter runs the system's check.
        extent = t.Extent()
        print(outcome(lambda: setattr(point, "spatial_reference_system", extent)))
        print(outcome(lambda: t.spatialreferencing.SpatialReferenceSystem._cast_to(None)))
    """

    def test_the_table_error_reaches_every_crossing(self):
        result = run_fresh(self.SCRIPT % os.path.dirname(os.path.abspath(support.__file__)), env={"VELMORA_STANDIN_MISSING": SRS_TABLE + "::btp_CastAs"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "ok", "ok", "TypeError:table True", "TypeError:table", "TypeError:table"])


if __name__ == "__main__":
    unittest.main()
