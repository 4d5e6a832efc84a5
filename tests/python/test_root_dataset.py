"""Dataset of velmora.terrik against the stand-in interop assembly: the
static open and create with their four overloads, create_layer with its
five, a dataset holding layers (open, edit, rename, remove), the declared
result classes, the context manager, and the TypeStatus failures in a fresh
interpreter."""
import ctypes
import unittest

import support
from support import calls_to, handle_of, net_type, overload_messages

terrik = None
interop = None
mirrant = None
runtime = None

DATASET = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Dataset_F12B7572"
DATASET_NET = "Velmora.Terrik.Dataset"

EXTRA_PROTOTYPES = (
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
    ("standin_property_text", ctypes.c_char_p, [ctypes.c_int64, ctypes.c_char_p]),
)


def setUpModule():
    global terrik, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)


def wrap_new(cls, dotnet):
    """A new stand-in object of the .NET type, as a wrapper of `cls`."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


def property_text(wrapper, name):
    text = runtime.standin_property_text(handle_of(wrapper), name.encode())
    return None if text is None else text.decode()


class DatasetCase(support.HandleBalance):

    def setUp(self):
        self.driver = wrap_new(terrik.FileDriver, "Velmora.Terrik.FileDriver")
        self.d = handle_of(self.driver)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.driver
        super(DatasetCase, self).tearDown()


class DatasetTypeTest(unittest.TestCase):

    def test_no_constructor_and_a_context_manager(self):
        self.assertEqual(terrik.Dataset.__bases__, (object,))
        with self.assertRaises(TypeError) as caught:
            terrik.Dataset()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        for name in ("__enter__", "__exit__"):
            self.assertIn(name, vars(terrik.Dataset))


class DatasetOpenTest(DatasetCase):

    def test_open_and_create_select_by_arguments(self):
        d = self.d
        path = terrik.AbstractPath.from_local_path("/data/world.gpkg")
        options = wrap_new(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        p, o = handle_of(path), handle_of(options)
        for method, dotnet in (("open", "Open"), ("create", "Create")):
            for args, kwargs, entry, kept in (
                    (("a.gpkg", self.driver), {}, 'call_000_%s("a.gpkg", %d)' % (dotnet, d), "a.gpkg"),
                    ((None, self.driver), {}, "call_000_%s(null, %d)" % (dotnet, d), None),
                    ((), {"path": path, "driver": self.driver}, "call_001_%s(%d, %d)" % (dotnet, p, d),
                     "/data/world.gpkg"),
                    (("a.gpkg", self.driver, options), {}, 'call_002_%s("a.gpkg", %d, %d)' % (dotnet, d, o),
                     "a.gpkg"),
                    ((path, None, None), {}, "call_003_%s(%d, 0, 0)" % (dotnet, p), "/data/world.gpkg"),
                    ((), {"path": None, "driver": None, "options": None}, "call_002_%s(null, 0, 0)" % dotnet,
                     None)):
                with self.subTest(method=method, args=args, kwargs=kwargs):
                    runtime.standin_journal_clear()
                    dataset = getattr(terrik.Dataset, method)(*args, **kwargs)
                    self.assertEqual(calls_to(DATASET), [entry])
                    self.assertIs(type(dataset), terrik.Dataset)
                    self.assertEqual(property_text(dataset, "Path"), kept)

    def test_no_matching_overload_lists_four_messages(self):
        with self.assertRaises(TypeError) as caught:
            terrik.Dataset.open("a.gpkg", 5)
        messages = overload_messages(self, caught)
        self.assertEqual(messages, ["can't build FileDriver value from 'int'",
                                    "can't build AbstractPath value from 'str'",
                                    "can't build FileDriver value from 'int'",
                                    "can't build AbstractPath value from 'str'"])
        with self.assertRaises(TypeError) as caught:
            terrik.Dataset.create()
        self.assertEqual(len(overload_messages(self, caught)), 4)
        self.assertEqual(calls_to(DATASET), [])

    def test_a_net_failure_ends_the_call_without_trying_later_overloads(self):
        runtime.standin_set_raise(DATASET.encode(), b"call_000_Open", b"System.IO.IOException", b"locked")
        with self.assertRaises(RuntimeError) as caught:
            terrik.Dataset.open("a.gpkg", self.driver)
        self.assertIn("locked", str(caught.exception))
        self.assertEqual(calls_to(DATASET), ['call_000_Open("a.gpkg", %d)' % self.d])

    def test_driver_is_the_declared_class_for_a_driver_subclass(self):
        runtime.standin_define_type(b"Velmora.Test.ShapeDriver", b"Velmora.Terrik.FileDriver", None, 0)
        special = wrap_new(terrik.FileDriver, "Velmora.Test.ShapeDriver")
        dataset = terrik.Dataset.open("a.shp", special)
        driver = dataset.driver
        self.assertIs(type(driver), terrik.Driver)
        self.assertEqual(net_type(driver), "Velmora.Test.ShapeDriver")
        self.assertEqual(driver, special)


class DatasetLayersTest(DatasetCase):

    def setUp(self):
        super(DatasetLayersTest, self).setUp()
        self.dataset = terrik.Dataset.create("world.gpkg", self.driver)
        self.h = handle_of(self.dataset)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.dataset
        super(DatasetLayersTest, self).tearDown()

    def test_create_layer_selects_by_arguments(self):
        h = self.h
        options = wrap_new(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        o = handle_of(options)
        runtime.standin_journal_clear()
        for args, kwargs, entry in (
                ((), {}, "call_000_CreateLayer(%d)" % h),
                ((None,), {}, "call_001_CreateLayer(%d, 0)" % h),
                ((None, None), {}, "call_002_CreateLayer(%d, 0, 0)" % h),
                ((options, None), {}, "call_002_CreateLayer(%d, %d, 0)" % (h, o)),
                ((), {"name": "roads", "spatial_reference_system": None}, 'call_003_CreateLayer(%d, "roads", 0)' % h),
                (("rivers", None, None), {}, 'call_004_CreateLayer(%d, "rivers", 0, 0)' % h),
                (("lakes", options, None), {}, 'call_004_CreateLayer(%d, "lakes", %d, 0)' % (h, o))):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                layer = self.dataset.create_layer(*args, **kwargs)
                self.assertEqual(calls_to(DATASET), [entry])
                self.assertIs(type(layer), terrik.VectorLayer)
        self.assertEqual(self.dataset.layers_count, 7)
        self.assertEqual([self.dataset.get_layer_name(i) for i in range(7)],
                         ["layer0", "layer1", "layer2", "layer3", "roads", "rivers", "lakes"])
        with self.assertRaises(TypeError) as caught:
            self.dataset.create_layer(5)
        self.assertEqual(len(overload_messages(self, caught)), 5)

    def test_the_dataset_holds_its_layers(self):
        roads = self.dataset.create_layer("roads", None)
        self.dataset.create_layer("rivers", None)
        self.assertEqual(self.dataset.layers_count, 2)
        self.assertIs(self.dataset.has_layer_with_name("roads"), True)
        self.assertIs(self.dataset.has_layer_with_name(name="lakes"), False)
        for opened in (self.dataset.open_layer("roads", None), self.dataset.open_layer_at(0, None),
                       self.dataset.edit_layer("roads", None, None), self.dataset.edit_layer_at(0, None, None)):
            self.assertIs(type(opened), terrik.VectorLayer)
            self.assertEqual(opened, roads)  # the same .NET layer
        self.assertIsNone(self.dataset.open_layer("lakes", None))
        self.dataset.rename_layer("roads", new_name="streets")
        self.assertEqual(self.dataset.get_layer_name(0), "streets")
        self.dataset.remove_layer_at(1)
        self.dataset.remove_layer("streets")
        self.assertEqual(self.dataset.layers_count, 0)
        with self.assertRaises(RuntimeError) as caught:
            self.dataset.remove_layer("streets")
        self.assertIn("System.ArgumentException", str(caught.exception))

    def test_index_arguments_are_int32(self):
        with self.assertRaises(RuntimeError) as caught:
            self.dataset.get_layer_name(3)
        self.assertIn("System.ArgumentOutOfRangeException", str(caught.exception))
        for value, error in ((2 ** 31, OverflowError), (1.0, TypeError), (True, TypeError)):
            with self.subTest(value=value), self.assertRaises(error):
                self.dataset.get_layer_name(value)
        self.assertEqual(calls_to(DATASET), ["call_000_GetLayerName(%d, 3)" % self.h])

    def test_read_only_properties(self):
        self.assertEqual((self.dataset.can_create_layers, self.dataset.can_remove_layers), (False, False))
        runtime.standin_set_property_int(self.h, b"CanCreateLayers", 1)
        self.assertIs(self.dataset.can_create_layers, True)
        for name in ("can_create_layers", "can_remove_layers", "driver", "layers_count"):
            with self.subTest(name=name), self.assertRaises(AttributeError):
                setattr(self.dataset, name, None)

    def test_with_disposes_and_lets_exceptions_through(self):
        with self.dataset as entered:
            self.assertIs(entered, self.dataset)
        self.assertEqual(runtime.standin_is_disposed(self.h), 1)
        other = terrik.Dataset.open("b.gpkg", self.driver)
        with self.assertRaises(KeyError):
            with other:
                raise KeyError("inside")
        self.assertEqual(runtime.standin_is_disposed(handle_of(other)), 1)
        # The handle stays held: calls go on to the .NET side.
        self.assertEqual(self.dataset.layers_count, 0)


class DatasetStatusTest(unittest.TestCase):

    def run_scenario(self, missing):
        result = support.run_fresh("""
import velmora.terrik as t
for call in (lambda: t.Dataset.open("a", None), lambda: t.Dataset.create("a", None)):
    try:
        call()
    except TypeError as e:
        cause = e.__cause__
        print(repr(str(e)), None if cause is None else repr(str(cause)))
""", env={"VELMORA_STANDIN_MISSING": missing})
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.splitlines()

    def test_own_table_failure(self):
        lines = self.run_scenario(DATASET + "::get_LayersCount")
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("Method 'get_LayersCount' not found", lines[0])
        self.assertTrue(lines[0].endswith(" None"), lines[0])

    def test_disposable_table_failure_is_a_referenced_failure(self):
        lines = self.run_scenario("Velmora.Plexor.Interop.SiApiDisposable::btp_IsAssignable")
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(lines[0].startswith("'one or more refereced type is not initialized' "), lines[0])
        self.assertIn("SiApiDisposable", lines[0])


if __name__ == "__main__":
    unittest.main()
