"""The raster layer, its bands and warp options: the overloads and results
of the layer's methods, its polymorphic bands and cell sizes, its values
dump as a generic array, the context manager, and the warp options'
properties."""
import unittest

import support
from support import calls_to, handle_of, overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
raster = terrik.raster
geometries = terrik.geometries
generic = terrik._plexor._generic

LAYER = "Velmora.Terrik.Raster.RasterLayer"
LAYER_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterLa_AE3CC76A"
BAND_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterBa_ACE95F8C"
WARP_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_WarpOpti_4237EC2E"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
# A .NET class of cell values: the interface and a read-only collection of
# doubles, so that the stand-in's generic controls fill its items.
CELL_VALUES = "Velmora.Test.RasterCellValues"
runtime.standin_define_type.argtypes = [support.ctypes.c_char_p] * 3 + [support.ctypes.c_int32]
runtime.standin_define_type.restype = None
runtime.standin_define_type(CELL_VALUES.encode(), None,
                            b"Velmora.Terrik.Raster.IRasterValues,"
                            b"System.Collections.Generic.IReadOnlyCollection`1[1BA766B5]", 0)


# The stand-in enters the generic types of a code with its first collection.
_generic_runtime = support.generic_runtime()
_generic_runtime.standin_free_handle(_generic_runtime.standin_generic_new(b"5C19B3B2", support.GENERIC_ARRAY))


def wrapper_of(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of a .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


def new_layer():
    return wrapper_of(raster.RasterLayer, LAYER)


class RasterLayerTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.layer = new_layer()
        self.handle = handle_of(self.layer)

    def tearDown(self):
        del self.layer
        super(RasterLayerTest, self).tearDown()

    def test_no_constructor(self):
        with self.assertRaises(TypeError) as caught:
            raster.RasterLayer()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_with_statement_disposes_once_also_when_the_block_raises(self):
        with self.layer as entered:
            self.assertIs(entered, self.layer)
        with self.assertRaises(KeyError):
            with self.layer:
                raise KeyError("inside")
        disposals = [e for e in support.journal() if e == "%s::Dispose(%d)" % (OBJECT_HOST, self.handle)]
        self.assertEqual(len(disposals), 2)
        # The wrapper keeps its handle after __exit__.
        self.assertEqual(handle_of(self.layer), self.handle)

    def test_crop_chooses_its_overload_by_the_arguments(self):
        doubles = generic._ArrayWrapper_1BA766B5
        point = geometries.Point(1.0, 2.0)
        point_handle = handle_of(point)
        cases = [
            (([1.0, 2.0],), "call_001_Crop(%d, {2," % self.handle),
            (((1.0, 2.0),), "call_001_Crop(%d, {3," % self.handle),
            ((None,), "call_001_Crop(%d, {0,0})" % self.handle),
            ((None, [0.5]), "call_000_Crop(%d, {0,0}, {2," % self.handle),
            ((point, None), "call_000_Crop(%d, {0,%d}, {0,0})" % (self.handle, point_handle)),
        ]
        for args, start in cases:
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                self.assertIs(type(self.layer.crop(*args)), raster.RasterLayer)
                self.assertTrue(calls_to(LAYER_TYPE)[-1].startswith(start), calls_to(LAYER_TYPE))
        self.assertTrue(doubles.__name__.endswith("1BA766B5"))

    def test_crop_without_arguments_lists_both_messages(self):
        with self.assertRaises(TypeError) as caught:
            self.layer.crop()
        self.assertEqual(len(overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            self.layer.crop(1)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[1], "can't build Array value from 'int'")

    def test_crop_and_warp_give_raster_layers_by_the_declared_class(self):
        options = raster.WarpOptions()
        self.answers.queue(LAYER, "call_000_Warp", "object", LAYER)
        warped = self.layer.warp(options)
        self.assertIs(type(warped), raster.RasterLayer)
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_Warp(%d, %d)" % (self.handle, handle_of(options)))
        self.answers.queue(LAYER, "call_000_Warp", "null")
        self.assertIsNone(self.layer.warp(None))
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_Warp(%d, 0)" % self.handle)
        with self.assertRaises(TypeError) as caught:
            self.layer.warp(self.layer)
        self.assertEqual(str(caught.exception), "can't build WarpOptions value from 'velmora.terrik.raster.RasterLayer'")

    def test_a_dotnet_error_in_a_converters_assignability_check_fails_the_call(self):
        # Another class's wrapper is asked about; the .NET error is the
        # call's, not one refused overload.
        band = raster.RasterBand(raster.BandTypes.BIT)
        runtime.standin_set_raise(WARP_TYPE.encode(), b"btp_IsAssignable", b"System.InvalidOperationException",
                                  b"cannot tell")
        with self.assertRaises(RuntimeError) as caught:
            self.layer.warp(band)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): cannot tell")
        self.assertNotIn("call_000_Warp", "".join(calls_to(LAYER_TYPE)))

    def test_get_band_is_polymorphic_through_the_registry(self):
        runtime.standin_define_type(b"Velmora.Test.OtherBand", None, b"Velmora.Terrik.Raster.IRasterBand", 0)
        self.answers.queue(LAYER, "call_000_GetBand", "object", "Velmora.Terrik.Raster.RasterBand")
        self.answers.queue(LAYER, "call_000_GetBand", "object", "Velmora.Test.OtherBand")
        self.answers.queue(LAYER, "call_000_GetBand", "null")
        self.assertIs(type(self.layer.get_band(0)), raster.RasterBand)
        self.assertIs(type(self.layer.get_band(1)), raster.IRasterBand)
        self.assertIsNone(self.layer.get_band(2))
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_GetBand(%d, 2, ptr)" % self.handle)

    def test_cell_size_is_polymorphic_too(self):
        self.answers.queue(LAYER, "get_CellSize", "object", "Velmora.Terrik.Raster.RasterCellSize")
        self.assertIs(type(self.layer.cell_size), raster.RasterCellSize)
        self.assertIsNone(self.layer.cell_size)

    def test_values_and_no_data_values_are_raster_values(self):
        self.answers.queue(LAYER, "call_000_GetValues", "object", CELL_VALUES)
        self.answers.queue(LAYER, "get_NoDataValues", "object", CELL_VALUES)
        values = self.layer.get_values(3, 4)
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_GetValues(%d, 3, 4, ptr)" % self.handle)
        self.assertIs(type(values), raster.IRasterValues)
        self.assertIs(type(self.layer.no_data_values), raster.IRasterValues)
        self.answers.queue(LAYER, "call_000_GetValues", "null")
        self.assertIsNone(self.layer.get_values(0, 0))

    def test_by_default_bands_are_raster_bands_and_values_one_a_band(self):
        runtime.standin_set_property_int(self.handle, b"BandCount", 3)
        self.assertIs(type(self.layer.get_band(1)), raster.RasterBand)
        for values in (self.layer.get_values(0, 0), self.layer.no_data_values):
            self.assertIs(type(values), raster.IRasterValues)
            self.assertEqual(list(values), [0.0, 0.0, 0.0])
            self.assertEqual(values[:], [0.0, 0.0, 0.0])

    def test_spatial_point_by_the_point_registry(self):
        self.answers.queue(LAYER, "call_000_GetSpatialPoint", "object", "Velmora.Terrik.Geometries.Point")
        self.assertIs(type(self.layer.get_spatial_point(1, 2)), geometries.Point)
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_GetSpatialPoint(%d, 1, 2, ptr)" % self.handle)

    def test_declared_class_results_ignore_the_runtime_type(self):
        runtime.standin_define_type(b"Velmora.Test.TiffDriver", b"Velmora.Terrik.RasterDriver", None, 0)
        self.answers.queue(LAYER, "get_Driver", "object", "Velmora.Test.TiffDriver")
        self.assertIs(type(self.layer.driver), terrik.Driver)
        self.assertIs(type(self.layer.get_extent()), terrik.Extent)
        self.answers.queue(LAYER, "get_Bounds", "object", "Velmora.Terrik.Raster.RasterRect")
        self.assertIs(type(self.layer.bounds), raster.RasterRect)
        self.answers.queue(LAYER, "call_000_GetStatistics", "object", "Velmora.Terrik.Raster.RasterStatistics")
        self.assertIs(type(self.layer.get_statistics(0, True)), raster.RasterStatistics)
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_GetStatistics(%d, 0, 1)" % self.handle)
        for name in ("call_000_GetExtent", "get_Bounds", "get_SpatialReferenceSystem", "get_Driver"):
            self.answers.queue(LAYER, name, "null")
        self.assertIsNone(self.layer.get_extent())
        self.assertIsNone(self.layer.bounds)
        self.assertIsNone(self.layer.spatial_reference_system)
        self.assertIsNone(self.layer.driver)

    def test_argument_errors_are_the_converters_own(self):
        cases = [
            (lambda: self.layer.get_statistics(0, 1), TypeError, "can't build bool from 'int'"),
            (lambda: self.layer.get_band(True), TypeError, "integer argument expected, got 'bool'"),
            (lambda: self.layer.get_band(2 ** 31), OverflowError, None),
            (lambda: self.layer.get_values_dump(1), TypeError, "can't build RasterRect value from 'int'"),
            (lambda: self.layer.get_extent(1), TypeError, None),
        ]
        for call, error, text in cases:
            with self.assertRaises(error) as caught:
                call()
            if text is not None:
                self.assertEqual(str(caught.exception), text)

    def test_read_only_numbers(self):
        self.answers.queue(LAYER, "get_BandCount", "int", 3)
        self.answers.queue(LAYER, "get_UpperLeftX", "double", -0.5)
        self.assertEqual(self.layer.band_count, 3)
        self.assertEqual(self.layer.upper_left_x, -0.5)
        for name in ("band_count", "width", "height", "upper_left_x", "cell_size", "bounds", "driver"):
            with self.assertRaises(AttributeError):
                setattr(self.layer, name, None)

    def test_values_dump_is_an_array_of_raster_values(self):
        generic_runtime = support.generic_runtime()
        rect = raster.RasterRect(0, 0, 2, 1)
        self.answers.queue(LAYER, "call_000_GetValuesDump", "object", "Velmora.Standin.Array`1[5C19B3B2]")
        dump = self.layer.get_values_dump(rect)
        self.assertEqual(calls_to(LAYER_TYPE)[-1], "call_000_GetValuesDump(%d, %d)" % (self.handle, handle_of(rect)))
        self.assertIs(type(dump), generic._ArrayWrapper_5C19B3B2)
        self.assertEqual(len(dump), 0)
        # Filled by .NET: its items come out as raster values.
        cell = runtime.standin_new_object(CELL_VALUES.encode())
        self.assertEqual(generic_runtime.standin_generic_add_object(handle_of(dump), cell), 0)
        generic_runtime.standin_free_handle(cell)
        self.assertEqual(len(dump), 1)
        self.assertIs(type(dump[0]), raster.IRasterValues)
        self.assertIsNone(self.layer.get_values_dump(None))


class RasterBandTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)

    def test_constructor_takes_a_band_type_member_only(self):
        band = raster.RasterBand(raster.BandTypes.FLOAT)
        self.assertEqual(calls_to(BAND_TYPE)[-1], "ctor_000_RasterBand(10)")
        raster.RasterBand(data_type=raster.BandTypes.BIT)
        self.assertEqual(calls_to(BAND_TYPE)[-1], "ctor_000_RasterBand(1)")
        with self.assertRaises(TypeError) as caught:
            raster.RasterBand(10)
        self.assertEqual(str(caught.exception), "can't build BandTypes value from 'int'")
        with self.assertRaises(TypeError) as caught:
            raster.RasterBand()
        self.assertNotIsInstance(caught.exception.args[0], list)
        del band

    def test_data_type_is_a_member_and_an_unknown_value_raises(self):
        band = raster.RasterBand(raster.BandTypes.DOUBLE)
        self.answers.queue("Velmora.Terrik.Raster.RasterBand", "get_DataType", "int", 4)
        self.answers.queue("Velmora.Terrik.Raster.RasterBand", "get_DataType", "int", 12)
        self.assertIs(band.data_type, raster.BandTypes.SHORT)
        with self.assertRaises(ValueError):
            band.data_type
        with self.assertRaises(AttributeError):
            band.data_type = raster.BandTypes.BIT

    def test_band_types_members(self):
        names = [m.name for m in raster.BandTypes]
        self.assertEqual(names, ["RAW_BITS", "BIT", "S_BYTE", "BYTE", "SHORT", "U_SHORT", "INTEGER", "U_INTEGER",
                                 "LONG", "U_LONG", "FLOAT", "DOUBLE"])
        self.assertEqual([int(m) for m in raster.BandTypes], list(range(12)))
        self.assertIs(raster.BandTypes(3), raster.BandTypes.BYTE)
        self.assertEqual(raster.BandTypes.DOUBLE, 11)

    def test_band_interface_has_no_constructor_and_reinterprets_nothing(self):
        with self.assertRaises(TypeError) as caught:
            raster.IRasterBand()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        for cls in (raster.IRasterBand, raster.IRasterCellSize, raster.IRasterValues):
            with self.assertRaises(TypeError) as caught:
                cls._reinterpret_obj(1)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  'int' to 'velmora.terrik.raster.%s'" % cls.__name__)
            self.assertIs(cls._is_assignable(1), False)

    def test_is_assignable_with_a_dotnet_error_fails(self):
        band = raster.RasterBand(raster.BandTypes.BIT)
        for cls, interop_name in ((raster.RasterBand, BAND_TYPE),
                                  (raster.IRasterBand, "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster."
                                                       "PxrCs_IRasterB_FD09AF34"),
                                  (raster.BandTypes, "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster."
                                                     "PxrCs_BandType_4C312121")):
            with self.subTest(cls=cls.__name__):
                runtime.standin_set_raise(interop_name.encode(), b"btp_IsAssignable",
                                          b"System.InvalidOperationException", b"cannot tell")
                with self.assertRaises(RuntimeError) as caught:
                    cls._is_assignable(band)
                self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): cannot tell")
                runtime.standin_reset_rules()
                self.assertIsInstance(cls._is_assignable(band), bool)


class WarpOptionsTest(support.HandleBalance):

    def setUp(self):
        self.options = raster.WarpOptions()
        self.handle = handle_of(self.options)

    def tearDown(self):
        del self.options
        super(WarpOptionsTest, self).tearDown()

    def test_constructor_takes_no_argument(self):
        with self.assertRaises(TypeError):
            raster.WarpOptions(1)

    def test_numbers_round_trip_with_their_converters(self):
        self.options.width = 640
        self.options.cell_width = 2
        self.assertEqual(self.options.width, 640)
        self.assertEqual(self.options.cell_width, 2.0)
        self.assertIs(type(self.options.cell_width), float)
        self.assertEqual(calls_to(WARP_TYPE)[-1], "get_CellWidth(%d)" % self.handle)
        with self.assertRaises(TypeError) as caught:
            self.options.width = 2.0
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
        with self.assertRaises(TypeError) as caught:
            self.options.cell_height = "1"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")
        with self.assertRaises(OverflowError):
            self.options.height = 2 ** 31
        with self.assertRaises(TypeError):
            del self.options.width

    def test_objects_pass_as_handles_and_none_as_null(self):
        runtime.standin_journal_clear()
        self.options.target_extent = None
        self.assertEqual(calls_to(WARP_TYPE)[-1], "set_TargetExtent(%d, 0)" % self.handle)
        self.options.target_spatial_reference_system = None
        self.assertEqual(calls_to(WARP_TYPE)[-1], "set_TargetSpatialReferenceSystem(%d, 0)" % self.handle)
        self.assertIsNone(self.options.default_spatial_reference_system)
        with self.assertRaises(TypeError) as caught:
            self.options.target_extent = self.options
        self.assertEqual(str(caught.exception), "can't build Extent value from 'velmora.terrik.raster.WarpOptions'")


if __name__ == "__main__":
    unittest.main()
