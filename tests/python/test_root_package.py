"""The package root velmora.terrik as its initialisation leaves it: the
attributes in their order, the sixteen submodules (packages and modules,
none in the interpreter's module table), the classes' registry entries,
interface sets and markers, the static fields of Drivers; and, each in a
fresh interpreter, every step of the initialisation failing with its code."""
import sys
import unittest

import support

ROOT = "velmora.terrik"
ROOT_FAILURE = "One or more errors occurred while loading the module 'velmora.terrik' (-1006)"

# (attribute, kind) in creation order: the order of the .NET namespaces.
SUBMODULES = [
    ("common", "package"), ("epsg", "module"), ("formats", "package"), ("geotools", "package"),
    ("geometries", "module"), ("imagemetadata", "module"), ("indexing", "package"),
    ("labeling", "package"), ("operations", "module"), ("painting", "module"),
    ("projections", "module"), ("raster", "package"), ("relationship", "package"),
    ("rendering", "package"), ("spatialreferencing", "module"), ("topology", "package"),
]
ENUMERATIONS = ["AttributeDataType", "AutoIds", "PointFormats", "SpatialReferenceSystemMode"]
CLASSES = [
    "AbstractPath", "AttributesConverterActions", "BaseFeatureAttributeCollection",
    "ConversionOptions", "DatabaseDriver", "DatabaseDriverOptions", "Dataset", "Driver",
    "DriverOptions", "Drivers", "DynamicFeature", "Extent", "Feature", "FeatureAttribute",
    "FeatureAttributeCollection", "FeatureStyle", "FeaturesSequence", "FileDriver", "GeoConvert",
    "IAttributesConverter", "IFeatureStyle", "JsonNodeLink", "MultiStreamPath", "NodeLink",
    "NumericFormat", "PrecisionModel", "RasterDriver", "RasterDriverOptions", "SavingOptions",
    "TerrikException", "VectorLayer", "XmlNodeLink",
]


class RootAttributesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        import velmora.terrik
        cls.root = velmora.terrik

    def test_attributes_are_added_in_the_order_of_the_steps(self):
        names = [n for n in vars(self.root) if not (n.startswith("__") and n.endswith("__"))]
        self.assertEqual(names, ["get_pyinstaller_hook_dirs", "_FieldDescrType", "_MixMethodDescrType"]
                         + [name for name, _ in SUBMODULES] + ENUMERATIONS + CLASSES
                         + ["_plexor", "_ModuleVersionType", "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"])
        # __path__ comes last of the root's own, before what the entry point adds.
        everything = list(vars(self.root))
        self.assertEqual(everything.index("__path__"), everything.index("XmlNodeLink") + 1)

    def test_the_root_is_a_package(self):
        self.assertEqual(self.root.__package__, ROOT)
        self.assertEqual(self.root.__path__, [])
        self.assertIsInstance(self.root.__path__, list)

    def test_submodules_are_attributes_only(self):
        for name, kind in SUBMODULES:
            with self.subTest(submodule=name):
                module = getattr(self.root, name)
                full = ROOT + "." + name
                self.assertEqual(module.__name__, full)
                self.assertNotIn(full, sys.modules)
                if kind == "package":
                    self.assertEqual(module.__package__, full)
                    self.assertEqual(module.__path__, [])
                else:
                    self.assertEqual(module.__package__, ROOT)
                    self.assertFalse(hasattr(module, "__path__"))

    def test_classes_carry_the_reference_markers_and_their_names(self):
        for name in CLASSES:
            with self.subTest(cls=name):
                cls = getattr(self.root, name)
                self.assertEqual(cls.__module__ + "." + cls.__name__, ROOT + "." + name)
                self.assertIsNone(cls.__dict__["_velmora_clr_host"])
                self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_enumerations_carry_the_castable_marker_only(self):
        for name in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(self.root, name)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_velmora_clr_host", cls.__dict__)
                self.assertEqual(cls.__module__, ROOT)

    def test_interface_sets_are_two_sets_with_the_same_members(self):
        interop = self.root._plexor._interop
        iterable, disposable = interop._IterableWrapper, interop._IDisposableWrapper
        expected = {
            "VectorLayer": {iterable, disposable},
            "FeaturesSequence": {iterable},
            "BaseFeatureAttributeCollection": {iterable},
            "FeatureAttributeCollection": {iterable},
            "Dataset": {disposable},
            "MultiStreamPath": {disposable},
            "FeatureStyle": {self.root.IFeatureStyle},
        }
        for name in CLASSES:
            with self.subTest(cls=name):
                cls = getattr(self.root, name)
                if name not in expected:
                    self.assertNotIn("_additional_interfaces", cls.__dict__)
                    self.assertNotIn("_implicit_interfaces", cls.__dict__)
                    continue
                additional = cls.__dict__["_additional_interfaces"]
                implicit = cls.__dict__["_implicit_interfaces"]
                self.assertEqual(additional, expected[name])
                self.assertEqual(implicit, expected[name])
                self.assertIsNot(additional, implicit)

    def test_the_python_class_tree(self):
        r = self.root
        for cls, base in ((r.FileDriver, r.Driver), (r.RasterDriver, r.Driver), (r.DatabaseDriver, r.Driver),
                          (r.DatabaseDriverOptions, r.DriverOptions),
                          (r.RasterDriverOptions, r.DriverOptions), (r.VectorLayer, r.FeaturesSequence),
                          (r.DynamicFeature, r.Feature), (r.MultiStreamPath, r.AbstractPath),
                          (r.JsonNodeLink, r.NodeLink), (r.XmlNodeLink, r.NodeLink),
                          (r.FeatureAttributeCollection, r.BaseFeatureAttributeCollection)):
            self.assertEqual(cls.__bases__, (base,))
        self.assertEqual(r.Driver.__bases__, (object,))

    def test_a_handle_of_a_root_class_is_wrapped_as_that_class(self):
        from geometry_cases import array_list_wrapper, runtime
        from velmora import mirrant
        r = self.root
        # (the object's .NET type, the class it is handed over as, the class it comes back as)
        for dotnet, given, cls in (("Velmora.Terrik.TerrikException", r.TerrikException, r.TerrikException),
                                   ("Velmora.Terrik.XmlNodeLink", r.NodeLink, r.XmlNodeLink),
                                   ("Velmora.Terrik.DatabaseDriverOptions", r.DriverOptions,
                                    r.DatabaseDriverOptions)):
            with self.subTest(type=dotnet):
                # An object-typed read takes the class registered for the
                # object's runtime type.
                items = array_list_wrapper()
                handle = runtime().standin_new_object(dotnet.encode())
                items.append(given._reinterpret_obj(mirrant.Object(handle)))
                self.assertIs(type(items[0]), cls)

    def test_drivers_holds_its_static_fields_as_field_descriptors(self):
        fields = [name for name, value in self.root.Drivers.__dict__.items()
                  if type(value) is self.root._FieldDescrType]
        self.assertEqual(len(fields), 27)
        self.assertEqual(fields[0], "esri_json")
        self.assertEqual(fields[-1], "geo_package")


def type_text(code, *names):
    return "Type initialization internal error (%d) <%s>" % (code, ",".join(names))


def module_text(code, *names):
    return "Module initialization internal error (%d) <%s>" % (code, ",".join(names))


R = ROOT + "."
INTEROP = R + "_plexor._interop."

IMPORT_CHILD = """
    try:
        import velmora.terrik
    except ImportError as error:
        cause = error.__cause__
        print(error)
        print(type(cause).__name__)
        print(cause)
        print(cause.__context__ is cause.__cause__)
        print(type(cause.__cause__).__name__)
        inner = cause.__cause__
        print(inner if isinstance(inner, ImportError) else "-")
    else:
        print("imported")
"""

# VELMORA_TEST_FAIL_MODULE_STEP -> the root's report of the failing step.
ROOT_STEPS = [
    (ROOT + ":-1003", module_text(-1003, ROOT)),
    (ROOT + ":-1015@" + R + "_FieldDescrType", type_text(-1015, R + "_FieldDescrType")),
    (ROOT + ":-1014@" + R + "_MixMethodDescrType", type_text(-1014, ROOT, R + "_MixMethodDescrType")),
    (ROOT + ":-1002@" + R + "epsg", module_text(-1002, ROOT, R + "epsg")),
    (ROOT + ":-1002@" + R + "topology", module_text(-1002, ROOT, R + "topology")),
    (ROOT + ":-1015@" + INTEROP + "_IDisposableWrapper", type_text(-1015, INTEROP + "_IDisposableWrapper")),
    (ROOT + ":-1015@" + R + "AbstractPath", type_text(-1015, R + "AbstractPath")),
    (ROOT + ":-1015@" + R + "XmlNodeLink", type_text(-1015, R + "XmlNodeLink")),
    (ROOT + ":-1013@" + R + "AttributeDataType", type_text(-1013, R + "AttributeDataType")),
    (ROOT + ":-1014@" + R + "SpatialReferenceSystemMode",
     type_text(-1014, ROOT, R + "SpatialReferenceSystemMode")),
    (ROOT + ":-1017@" + R + "VectorLayer", type_text(-1017, R + "VectorLayer")),
    (ROOT + ":-1018@" + R + "FeatureStyle", type_text(-1018, R + "FeatureStyle")),
    (ROOT + ":-1016@" + R + "Drivers", type_text(-1016, R + "Drivers")),
    (ROOT + ":-1021@" + R + "GeoConvert", type_text(-1021, R + "GeoConvert")),
    (ROOT + ":-1014@" + R + "Driver", type_text(-1014, ROOT, R + "Driver")),
    (ROOT + ":-1020@csv", type_text(-1020, R + "Drivers", "csv")),
    (ROOT + ":-1020@esri_json", type_text(-1020, R + "Drivers", "esri_json")),
    (ROOT + ":-1022@__package__", module_text(-1022, ROOT)),
    (ROOT + ":-1022@__path__", module_text(-1022, ROOT)),
]


class RootStepFailureTest(unittest.TestCase):

    def run_import(self, step):
        result = support.run_fresh(IMPORT_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.splitlines()

    def test_each_step_fails_with_its_code(self):
        for step, report in ROOT_STEPS:
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError", "-"])

    def test_an_enumeration_builder_failure_is_chained_under_its_code(self):
        # The castable marker of the class fails inside the builder (-1021
        # with the bare name); the root adds -1013 on top.
        lines = self.run_import(ROOT + ":-1021@AutoIds")
        self.assertEqual(lines, [ROOT_FAILURE, "ImportError", type_text(-1013, R + "AutoIds"), "True",
                                 "ImportError", type_text(-1021, "AutoIds")])
        lines = self.run_import(ROOT + ":-1020@_cast_to")
        self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", type_text(-1013, R + "AttributeDataType")])
        self.assertEqual(lines[5], type_text(-1020, "AttributeDataType", "_cast_to"))

    def test_a_failing_submodule_adds_no_report_of_the_root(self):
        for name in ("epsg", "formats", "topology"):
            with self.subTest(submodule=name):
                lines = self.run_import(R + name + ":-1022@__package__")
                self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", module_text(-1022, R + name)])

    def test_steps_that_classes_without_them_do_not_take(self):
        # Driver stores no interface sets; only Drivers has static fields.
        for step in (ROOT + ":-1017@" + R + "Driver", ROOT + ":-1018@" + R + "Driver",
                     ROOT + ":-1020@null_field_that_is_not_there"):
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step), ["imported"])


if __name__ == "__main__":
    unittest.main()
