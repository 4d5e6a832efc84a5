"""Members whose result is a .NET array: the delegate returns the array's
handle (no result record follows the arguments), and the binding wraps it
as the declared generic array type whatever the object's runtime type,
None for a null handle; a failed call or a failed wrap leaves no handle
behind."""
import os
import unittest

import support
from support import handle_of, net_type

terrik, interop, mirrant, runtime = support.package_modules()
generic = terrik._plexor._generic
_generic_runtime = support.generic_runtime()

# The stand-in enters the generic types of a code with its first collection.
for _code in (b"1BA766B5", b"5C19B3B2", b"CE783AEB", b"77F1A941", b"F372CE9B", b"19CE0548", b"C3CCC160",
              b"A4A29720"):
    _generic_runtime.standin_free_handle(_generic_runtime.standin_generic_new(_code, support.GENERIC_ARRAY))


def wrapper_of(cls, dotnet):
    """A wrapper of `cls` over a new stand-in object of a .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


def layer():
    return wrapper_of(terrik.raster.RasterLayer, "Velmora.Terrik.Raster.RasterLayer")


# (label, the .NET class whose delegate answers, delegate, element code of
# the declared array, the receiver, the read, the arguments the delegate is
# journaled with after the receiver's handle).
CASES = [
    ("StrokeTemplates.DASH_MULTIPLIERS", "Velmora.Terrik.Painting.StrokeTemplates", "getsa_DashMultipliers",
     "1BA766B5", lambda: None, lambda _: terrik.painting.StrokeTemplates.DASH_MULTIPLIERS, None),
    ("RasterLayer.get_values_dump", "Velmora.Terrik.Raster.RasterLayer", "call_000_GetValuesDump", "5C19B3B2",
     layer, lambda r: r.get_values_dump(None), ", 0"),
    ("MapOptions.layers", "Velmora.Terrik.GeoTools.LayersMap.MapOptions", "get_Layers", "CE783AEB",
     lambda: terrik.geotools.layersmap.MapOptions(), lambda r: r.layers, ""),
    ("KmlLayer.features", "Velmora.Terrik.Formats.Kml.KmlLayer", "get_Features", "77F1A941",
     lambda: wrapper_of(terrik.formats.kml.KmlLayer, "Velmora.Terrik.Formats.Kml.KmlLayer"),
     lambda r: r.features, ""),
    ("Feature.get_values_list", "Velmora.Terrik.Feature", "call_000_GetValuesList", "F372CE9B",
     lambda: wrapper_of(terrik.Feature, "Velmora.Terrik.Feature"),
     lambda r: r.get_values_list("a", ",", 2), ', "a", ",", 2'),
    ("FeaturesSequence.split_to", "Velmora.Terrik.FeaturesSequence", "call_000_SplitTo", "19CE0548",
     lambda: wrapper_of(terrik.FeaturesSequence, "Velmora.Terrik.FeaturesSequence"), lambda r: r.split_to(), ""),
    ("NodeLink.children", "Velmora.Terrik.NodeLink", "get_Children", "C3CCC160",
     lambda: wrapper_of(terrik.NodeLink, "Velmora.Terrik.NodeLink"), lambda r: r.children, ""),
    ("CoordinateSystem.projection_parameters", "Velmora.Terrik.Common.Formats.MapInfo.CoordinateSystem",
     "get_ProjectionParameters", "1BA766B5",
     lambda: terrik.common.formats.mapinfo.CoordinateSystem(), lambda r: r.projection_parameters, ""),
    ("GdbMultiPartShape.parts_sizes", "Velmora.Terrik.Common.Formats.GdbTable.GdbMultiPartShape",
     "get_PartsSizes", "A4A29720",
     lambda: terrik.common.formats.gdbtable.GdbMultiPartShape(), lambda r: r.parts_sizes, ""),
]


class ArrayResultTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)

    def tearDown(self):
        self.answers.clear()
        super(ArrayResultTest, self).tearDown()

    def each_case(self):
        for label, dotnet, delegate, code, receiver, read, args in CASES:
            with self.subTest(member=label):
                yield dotnet, delegate, getattr(generic, "_ArrayWrapper_" + code), code, receiver(), read, args

    def test_the_returned_handle_comes_back_as_the_declared_array_type(self):
        for dotnet, delegate, declared, code, receiver, read, args in self.each_case():
            runtime_type = "Velmora.Standin.Array`1[%s]" % code
            self.answers.queue(dotnet, delegate, "object", runtime_type)
            support.class_journal().runtime.standin_journal_clear()
            result = read(receiver)
            # The receiver's handle and the arguments, nothing after them.
            called = [e.split("::", 1)[1] for e in support.journal() if "::%s(" % delegate in e]
            expected = "%s()" % delegate if args is None else "%s(%d%s)" % (delegate, handle_of(receiver), args)
            self.assertEqual(called, [expected])
            self.assertIs(type(result), declared)
            self.assertEqual(net_type(result), runtime_type)

    def test_a_null_handle_is_none(self):
        for dotnet, delegate, _, _, receiver, read, _ in self.each_case():
            self.answers.queue(dotnet, delegate, "null")
            self.assertIsNone(read(receiver))

    def test_the_runtime_class_is_never_looked_up(self):
        # An object of a registered class comes back as the declared array
        # type all the same.
        self.answers.queue("Velmora.Terrik.Painting.StrokeTemplates", "getsa_DotMultipliers", "object",
                           "Velmora.Terrik.Painting.PainterPen")
        result = terrik.painting.StrokeTemplates.DOT_MULTIPLIERS
        self.assertIs(type(result), generic._ArrayWrapper_1BA766B5)
        self.assertEqual(net_type(result), "Velmora.Terrik.Painting.PainterPen")

    def test_a_dotnet_exception_fails_the_read(self):
        for dotnet, delegate, _, _, receiver, read, _ in self.each_case():
            self.answers.queue(dotnet, delegate, "raise", ("System.InvalidOperationException", "no array"))
            with self.assertRaises(RuntimeError) as caught:
                read(receiver)
            self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no array")

    def test_the_stand_in_arrays_are_read_through_their_handles(self):
        # The stand-in's own behaviour: the stroke templates' shared arrays
        # and the arrays a property was set to.
        templates = terrik.painting.StrokeTemplates
        self.assertEqual(list(templates.DASH_DOT_MULTIPLIERS), [3.0, 1.0, 1.0, 1.0])
        options = terrik.geotools.layersmap.MapOptions()
        self.assertIsNone(options.layers)
        options.layers = [terrik.geotools.layersmap.MapLayerOptions()]
        self.assertIs(type(options.layers), generic._ArrayWrapper_CE783AEB)
        self.assertEqual(len(options.layers), 1)


class FailedArrayTypeTest(unittest.TestCase):
    """The declared array type failed to bind: the read fails with its
    TypeError and the handle the delegate returned is released."""

    def test_the_returned_handle_is_released(self):
        result = support.run_fresh("""
            import gc, sys
            sys.path.insert(0, %r)
            import support
            terrik, interop, mirrant, runtime = support.package_modules()
            gc.collect()
            before = runtime.standin_live_handles()
            try:
                terrik.painting.StrokeTemplates.DASH_MULTIPLIERS
            except TypeError as e:
                print("TypeError", e)
            gc.collect()
            print(runtime.standin_live_handles() - before)
            print([e.split("::")[1] for e in support.journal() if "Multipliers" in e])
        """ % os.path.dirname(os.path.abspath(__file__)),
            env={"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiArray_1BA766B5::SqLength"})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 3, result)
        self.assertTrue(lines[0].startswith("TypeError While initializing the host for the "
                                            "'Velmora.Plexor.Generic.SiApiArray_1BA766B5 "), lines[0])
        self.assertEqual(lines[1], "0")
        # The delegate handed out a handle (the status of StrokeTemplates
        # does not cover the array type).
        self.assertEqual(lines[2], "['getsa_DashMultipliers()']")


if __name__ == "__main__":
    unittest.main()
