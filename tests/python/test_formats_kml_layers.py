"""The KML and GeoJSON layers over a stand-in layer that holds a given
number of features (its items, as a vector layer holds them): item access
without a length (a negative index or an open slice never reads a pretend
length), iteration through the feature enumerable, the context manager
and the properties; and the KML specific-field classes with their value
kinds and class conversions."""
import ctypes
import unittest

import support
from support import calls_to, delegates_called, handle_of

terrik = None
runtime = None
answers = None
mirrant = None

KML = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_Kml."
KML_LAYER = KML + "PxrCs_KmlLayer_F8A7066B"
GEOJSON_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_GeoJson.PxrCs_GeoJsonL_58021170"
VECTOR_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_VectorLa_19CE0548"
FEATURE_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_77F1A941"
FIELDS = KML + "PxrNs_SpecificFields."
KML_DOTNET = "Velmora.Terrik.Formats.Kml.KmlLayer"
GEOJSON_DOTNET = "Velmora.Terrik.Formats.GeoJson.GeoJsonLayer"
FIELDS_DOTNET = "Velmora.Terrik.Formats.Kml.SpecificFields."


def setUpModule():
    global terrik, runtime, answers, mirrant
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, (
        ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
        ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
        ("standin_free_handle", None, [ctypes.c_int64]),
        ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
    ))
    support.declare(runtime, support.GENERIC_PROTOTYPES)
    answers = support.Answers(runtime)
    # The generic types of the layers' lists and feature array exist once
    # a collection of their code has been made.
    for code, shape in ((b"B2A0BAD5", 1), (b"3DC83356", 1), (b"44B4EBA9", 1), (b"77F1A941", 2)):
        runtime.standin_free_handle(runtime.standin_generic_new(code, shape))


# The fixture's layers: a type of the test's own for each layer class, a
# collection of .NET's kind, so that it holds the features given as its
# items (which the layers' indexers and the feature enumerable read).
_fixture_types = {}


def layer_with_features(cls, dotnet, count):
    """A wrapper of `cls` over a new stand-in layer (of a type deriving the
    layer's .NET type) that holds `count` new features."""
    fixture = _fixture_types.get(dotnet)
    if fixture is None:
        fixture = _fixture_types[dotnet] = ("Velmora.Standin.Tests.%sOfFeatures" % cls.__name__).encode()
        runtime.standin_define_type(fixture, dotnet.encode(), b"System.Collections.ICollection", 0)
    handle = runtime.standin_new_collection(fixture)
    assert handle != 0, dotnet
    for _ in range(count):
        feature = runtime.standin_new_object(b"Velmora.Terrik.Feature")
        runtime.standin_collection_add_object(handle, feature)
        runtime.standin_free_handle(feature)
    return cls._reinterpret_obj(mirrant.Object(handle))


class LayerCases(support.HandleBalance):
    """Each test runs on both layers: the KML layer reads items through its
    own table, the GeoJSON layer through VectorLayer's with its handle."""

    COUNT = 5
    LAYERS = (("KmlLayer", KML_DOTNET, KML_LAYER), ("GeoJsonLayer", GEOJSON_DOTNET, VECTOR_LAYER))

    def layers(self):
        f = terrik.formats
        for name, dotnet, items in self.LAYERS:
            cls = getattr(f.kml if name == "KmlLayer" else f.geojson, name)
            layer = layer_with_features(cls, dotnet, self.COUNT)
            self.addCleanup(lambda held=[layer]: held.clear())
            yield name, layer, items
            del layer


class LayerIndexTest(LayerCases):

    def test_integer_keys(self):
        for name, layer, items in self.layers():
            with self.subTest(layer=name):
                self.assertIs(type(layer[0]), terrik.Feature)
                handle = handle_of(layer)
                runtime.standin_journal_clear()
                layer[4]
                self.assertEqual(calls_to(items), ["btp_SqGetItem(%d, 4, ptr)" % handle])
                with self.assertRaises(IndexError) as caught:
                    layer[self.COUNT]
                self.assertEqual(str(caught.exception), "list index out of range")
                with self.assertRaises(OverflowError) as caught:
                    layer[2 ** 31]
                self.assertEqual(str(caught.exception), "the index (2147483648) is out of the INT32 range")
                with self.assertRaises(TypeError) as caught:
                    layer["a"]
                self.assertEqual(str(caught.exception), "list indices must be integers or slices, not str")

    def test_negative_keys_need_the_length_the_layer_does_not_have(self):
        for name, layer, items in self.layers():
            for key in (-1, -2 ** 31, -2 ** 31 - 1):
                with self.subTest(layer=name, key=key):
                    runtime.standin_journal_clear()
                    with self.assertRaises(IndexError) as caught:
                        layer[key]
                    self.assertIn("needs the length", str(caught.exception))
                    self.assertEqual(calls_to(items), [])

    def test_slices_read_with_the_checked_read_up_to_the_end(self):
        everything = list(range(self.COUNT))
        cases = [(slice(None, None), everything), (slice(0, 2), [0, 1]), (slice(3, None), [3, 4]),
                 (slice(1, 10, 3), [1, 4]), (slice(None, None, 2), [0, 2, 4]), (slice(2, 2 ** 31 - 1), [2, 3, 4])]
        for name, layer, items in self.layers():
            handle = handle_of(layer)
            for key, expected in cases:
                # Each selected index in turn, up to the first one past the
                # last feature, which ends the read: nothing is read twice
                # and nothing after it.
                reads = []
                for index in range(*key.indices(2 ** 31 - 1)):
                    reads.append(index)
                    if index >= self.COUNT:
                        break
                with self.subTest(layer=name, key=key):
                    runtime.standin_journal_clear()
                    got = layer[key]
                    self.assertIs(type(got), list)
                    self.assertTrue(all(type(f) is terrik.Feature for f in got))
                    self.assertEqual(len(got), len(expected))
                    self.assertEqual(calls_to(items), ["btp_SqGetItem(%d, %d, ptr)" % (handle, i) for i in reads])
                    self.assertEqual([layer[i] for i in expected], got)
                    del got

    def test_empty_slices_call_nothing(self):
        for name, layer, items in self.layers():
            for key in (slice(3, 1), slice(1, 1), slice(2 ** 31, 2 ** 31 + 5)):
                with self.subTest(layer=name, key=key):
                    runtime.standin_journal_clear()
                    self.assertEqual(layer[key], [])
                    self.assertEqual(calls_to(items), [])

    def test_a_backward_slice_from_the_end_needs_the_length(self):
        for name, layer, _ in self.layers():
            for key in (slice(None, None, -1), slice(-1, None), slice(None, -2)):
                with self.subTest(layer=name, key=key), self.assertRaises(IndexError) as caught:
                    layer[key]
                self.assertIn("needs the length", str(caught.exception))

    def test_no_length_no_assignment(self):
        for name, layer, _ in self.layers():
            with self.subTest(layer=name):
                with self.assertRaises(TypeError):
                    len(layer)
                with self.assertRaises(TypeError):
                    layer[0] = layer[1]
                with self.assertRaises(TypeError):
                    del layer[0]
                self.assertEqual(layer.count, self.COUNT)


class LayerIterationAndDisposalTest(LayerCases):

    def test_iteration_through_the_feature_enumerable(self):
        for name, layer, _ in self.layers():
            with self.subTest(layer=name):
                runtime.standin_journal_clear()
                features = list(layer)
                self.assertEqual(len(features), self.COUNT)
                self.assertTrue(all(type(f) is terrik.Feature for f in features))
                self.assertEqual(features, [layer[i] for i in range(self.COUNT)])
                self.assertEqual(delegates_called(FEATURE_ENUMERABLE)[:1], ["GetEnumerator"])

    def test_a_with_block_gives_the_layer_and_disposes_it_once(self):
        for name, layer, _ in self.layers():
            with self.subTest(layer=name):
                handle = handle_of(layer)
                runtime.standin_journal_clear()
                with self.assertRaises(KeyError):
                    with layer as entered:
                        self.assertIs(entered, layer)
                        raise KeyError("inside")
                disposals = [e for e in support.journal() if e.endswith("::Dispose(%d)" % handle)]
                self.assertEqual(len(disposals), 1, support.journal())
                self.assertEqual(runtime.standin_is_disposed(handle), 1)


class LayerClassTest(support.HandleBalance):

    def test_classes_sets_and_no_constructor(self):
        f = terrik.formats
        interop = terrik._plexor._interop
        for cls, module in ((f.kml.KmlLayer, f.kml), (f.geojson.GeoJsonLayer, f.geojson)):
            with self.subTest(cls=cls.__name__):
                self.assertIs(cls.__base__, terrik.VectorLayer)
                own = vars(cls)
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertEqual(own[key], {interop._IterableWrapper, interop._IDisposableWrapper})
                self.assertIsNone(own["_velmora_clr_host"])
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")
                self.assertIs(vars(module)[cls.__name__], cls)

    def test_properties_wrap_as_declared(self):
        f = terrik.formats
        generic = terrik._plexor._generic
        kml = layer_with_features(f.kml.KmlLayer, KML_DOTNET, 0)
        cases = [
            ("root", "get_Root", "Velmora.Terrik.XmlNodeLink", terrik.XmlNodeLink),
            ("region_list", "get_RegionList", "System.Collections.Generic.List`1[B2A0BAD5]",
             generic._ListWrapper_B2A0BAD5),
            ("ground_overlay_list", "get_GroundOverlayList", "System.Collections.Generic.List`1[3DC83356]",
             generic._ListWrapper_3DC83356),
            ("network_link_list", "get_NetworkLinkList", "System.Collections.Generic.List`1[44B4EBA9]",
             generic._ListWrapper_44B4EBA9),
            # The declared base class, whatever the driver's runtime type.
            ("driver", "get_Driver", "Velmora.Terrik.FileDriver", terrik.Driver),
            ("spatial_reference_system", "get_SpatialReferenceSystem",
             "Velmora.Terrik.SpatialReferencing.SpatialReferenceSystem",
             terrik.spatialreferencing.SpatialReferenceSystem),
            ("features", "get_Features", "Velmora.Standin.Array`1[77F1A941]", generic._ArrayWrapper_77F1A941),
        ]
        for python, delegate, runtime_type, expected in cases:
            with self.subTest(property=python):
                self.assertIsNone(getattr(kml, python))
                answers.queue(KML_DOTNET, delegate, "object", runtime_type)
                self.assertIs(type(getattr(kml, python)), expected)
                with self.assertRaises(AttributeError):
                    setattr(kml, python, None)
        answers.queue(KML_DOTNET, "get_GeometryType", "int", 1)
        self.assertIs(kml.geometry_type, terrik.geometries.GeometryType(1))
        geojson = layer_with_features(f.geojson.GeoJsonLayer, GEOJSON_DOTNET, 0)
        answers.queue(GEOJSON_DOTNET, "get_Root", "object", "Velmora.Terrik.JsonNodeLink")
        self.assertIs(type(geojson.root), terrik.JsonNodeLink)
        self.assertNotIn("features", vars(f.geojson.GeoJsonLayer))
        runtime.standin_journal_clear()
        geojson.geometry_type
        geojson.count
        self.assertEqual(delegates_called(GEOJSON_LAYER), ["get_GeometryType"])
        self.assertEqual(delegates_called(VECTOR_LAYER), ["get_Count"])


class SpecificFieldsTest(support.HandleBalance):

    def fields(self):
        return terrik.formats.kml.specificfields

    def new(self, name):
        """A wrapper of a specific-field class over a new stand-in object."""
        handle = runtime.standin_new_object((FIELDS_DOTNET + name).encode())
        return getattr(self.fields(), name)._reinterpret_obj(mirrant.Object(handle))

    def test_only_icon_info_is_constructible(self):
        sf = self.fields()
        icon = sf.IconInfo(None)
        self.assertIs(type(icon), sf.IconInfo)
        self.assertIs(sf.IconInfo(link=sf.IconInfo(None)).__class__, sf.IconInfo)
        self.assertIn("ctor_000_IconInfo(0)", calls_to(FIELDS + "PxrCs_IconInfo_5BDD3682"))
        with self.assertRaises(TypeError):
            sf.IconInfo()
        with self.assertRaises(TypeError) as caught:
            sf.IconInfo(1)
        self.assertEqual(str(caught.exception), "can't build NodeLink value from 'int'")
        for name in ("KmlGroundOverlayInfo", "KmlLatLonAltBox", "KmlLatLonBox", "KmlLodSettings",
                     "KmlNetworkLinkInfo", "KmlRegionInfo", "LinkInfo"):
            with self.subTest(cls=name), self.assertRaises(TypeError) as caught:
                getattr(sf, name)()
            self.assertEqual(str(caught.exception), "type has no available constructor")
        for name in ("IconInfo", "KmlRegionInfo", "LinkInfo"):
            self.assertIs(getattr(sf, name).__base__, terrik.XmlNodeLink)

    def test_optional_doubles_of_both_boxes(self):
        for name, code in (("KmlLatLonAltBox", "1CB199D7"), ("KmlLatLonBox", "35384B2E")):
            box = self.new(name)
            handle = handle_of(box)
            interop = FIELDS + "PxrCs_KmlLatLo_" + code
            with self.subTest(cls=name):
                self.assertIsNone(box.rotation)
                runtime.standin_journal_clear()
                box.min_altitude = None
                box.max_altitude = 0
                box.north = 1
                self.assertEqual(calls_to(interop), ["set_MinAltitude(%d, 0, 0.000000)" % handle,
                                                     "set_MaxAltitude(%d, 1, 0.000000)" % handle,
                                                     "set_North(%d, 1.000000)" % handle])
                self.assertIsNone(box.min_altitude)
                self.assertEqual((box.max_altitude, box.north), (0.0, 1.0))
                with self.assertRaises(TypeError) as caught:
                    box.rotation = "1"
                self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")

    def test_value_kinds(self):
        overlay = self.new("KmlGroundOverlayInfo")
        overlay.visibility = True
        overlay.name = "lake"
        overlay.draw_order = 2
        self.assertEqual((overlay.visibility, overlay.name, overlay.draw_order), (True, "lake", 2.0))
        with self.assertRaises(TypeError) as caught:
            overlay.visibility = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        lod = self.new("KmlLodSettings")
        lod.max_fade_extent = -7
        self.assertEqual(lod.max_fade_extent, -7)
        with self.assertRaises(TypeError) as caught:
            lod.max_fade_extent = 1.0
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
        with self.assertRaises(OverflowError):
            lod.min_lod_pixels = 2147483648
        region = self.new("KmlRegionInfo")
        handle = handle_of(region)
        runtime.standin_journal_clear()
        region.id = None
        self.assertEqual(calls_to(FIELDS + "PxrCs_KmlRegio_B2A0BAD5"), ["set_Id(%d, null)" % handle])
        with self.assertRaises(TypeError) as caught:
            region.id = 3
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        with self.assertRaises(TypeError):
            del region.id

    def test_class_valued_properties(self):
        link = self.new("KmlNetworkLinkInfo")
        region = self.new("KmlRegionInfo")
        link.region = region
        got = link.region
        self.assertIs(type(got), self.fields().KmlRegionInfo)
        self.assertEqual(got, region)
        self.assertIsNot(got, link.region)
        handle = handle_of(link)
        runtime.standin_journal_clear()
        link.region = None
        self.assertIsNone(link.region)
        self.assertEqual(calls_to(FIELDS + "PxrCs_KmlNetwo_44B4EBA9")[0], "set_Region(%d, 0)" % handle)
        with self.assertRaises(TypeError) as caught:
            link.region = 1
        self.assertEqual(str(caught.exception), "can't build KmlRegionInfo value from 'int'")
        # A wrapper of an unrelated class is asked about, then refused.
        overlay = self.new("KmlGroundOverlayInfo")
        other = self.new("LinkInfo")
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            overlay.icon = other
        self.assertEqual(str(caught.exception), "can't build IconInfo value from "
                         "'velmora.terrik.formats.kml.specificfields.LinkInfo'")
        self.assertEqual(calls_to(FIELDS + "PxrCs_IconInfo_5BDD3682"), ["btp_IsAssignable(%d)" % handle_of(other)])

    def test_the_layer_lists_take_and_give_their_elements(self):
        f = terrik.formats
        kml = layer_with_features(f.kml.KmlLayer, KML_DOTNET, 0)
        answers.queue(KML_DOTNET, "get_RegionList", "object", "System.Collections.Generic.List`1[B2A0BAD5]")
        regions = kml.region_list
        region = self.new("KmlRegionInfo")
        regions.append(region)
        regions.append(None)
        self.assertEqual(len(regions), 2)
        self.assertIs(type(regions[0]), self.fields().KmlRegionInfo)
        self.assertIsNone(regions[1])
        with self.assertRaises(TypeError) as caught:
            regions.append(self.new("LinkInfo"))
        self.assertEqual(str(caught.exception), "can't build KmlRegionInfo value from "
                         "'velmora.terrik.formats.kml.specificfields.LinkInfo'")


if __name__ == "__main__":
    unittest.main()
