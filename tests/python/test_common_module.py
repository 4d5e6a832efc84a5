"""The module tree of velmora.terrik.common: what each of its nine modules
holds, their __package__ and __path__, the markers and TypeRegistry names of
the 21 classes of common and of the 32 classes of its child modules (with
their interface sets), the order of the initialisation as a failed step
leaves it to be seen (types readied and marked, enumerations built), and
every step of the initialisation failing, each in a fresh interpreter."""
import ctypes
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
common = None
mirrant = None
runtime = None

COMMON = "velmora.terrik.common"
C = COMMON + "."
FORMATS = C + "formats"
F = FORMATS + "."
IO = C + "io"
NET = "Velmora.Terrik.Common."

# The classes of common in their order: (name, value type, a static class).
CLASSES = [
    ("AbstractPathInternal", False), ("AbstractPathInternalExtensions", False), ("BezierCurve", False),
    ("BinaryConverter", False), ("BoundingBox", False), ("BoundingRectangle", False),
    ("CharsetResolver", False), ("CircularArc", True), ("Coordinate", True), ("Ellipse", False),
    ("EllipticArc", True), ("Ensure", False), ("GlobOptions", False), ("IdSequence", False),
    ("LocalFilePath", False), ("MatrixTransformation", False), ("NumberOperations", False),
    ("Rectangle", True), ("SingleStreamPath", False), ("Size", True), ("StringOperations", False),
]
CLASS_NAMES = [name for name, _ in CLASSES]
BASES = {"LocalFilePath": "AbstractPathInternal", "SingleStreamPath": "AbstractPathInternal"}

# The classes of the other modules, in their order.
IO_CLASSES = ["BinaryDataReader", "BinaryDataWriter", "BomStream", "BufferingReadStream", "EventableStream",
              "IndexableStreamReader", "OutputBuffer", "TextIndex", "XmlReplacedStreamReader"]
DBASE_CLASSES = ["DBase", "DBaseException", "DBaseField", "DBaseOptions"]
WKT_CLASSES = ["WktCompositeValue", "WktDateTime", "WktKeyword", "WktNumber", "WktString", "WktToken",
               "WktTokenizer", "WktValue", "WktWriter", "WktWriterOptions"]
GDBTABLE_ENUMS = ["GdbCurveSegmentType", "GdbFieldType", "GdbTableShapeType", "GdbTableVersion"]
# The enumerations of the MapInfo package and its modules.
MAPINFO_ENUMS = ["ColumnType", "GraphicalObjectType", "MapObjectTypeCodes", "MifTokenType", "UnitId"]
GDBTABLE_CLASSES = ["GdbBezierSegment", "GdbBinaryReaderExtensions", "GdbBinaryWriterExtensions",
                    "GdbCircularArcSegment", "GdbCurveSegment", "GdbEllipticArcSegment", "GdbFieldDescription",
                    "GdbMultiPartShape", "GdbMultiPointShape", "GdbPointShape", "GdbShape",
                    "GdbShapeFieldDescription", "GdbTableException", "GdbTableFile", "GdbTableIndexFile",
                    "GdbTableRowReader", "GdbTableRowWriter"]
XML_CLASSES = ["PurifyingXmlReader", "TrackingXmlReader", "XmlIndex", "XmlIndex2", "XmlName",
               "XmlNamespacesBuilder", "XmlQualifiedNamespace", "XmlReaderExtensions"]

# module -> (__package__, a package, the names it holds first, its later classes)
MODULES = {
    COMMON: (COMMON, True, ["formats", "io", "Quadrant"] + CLASS_NAMES, []),
    FORMATS: (FORMATS, True, ["dbase", "gdbtable", "mapinfo", "wkb", "wkt", "xml"], ["DelayedReadWriteStream"]),
    IO: (COMMON, False, ["ByteOrder"], IO_CLASSES),
    F + "dbase": (FORMATS, False, [], DBASE_CLASSES),
    F + "gdbtable": (FORMATS, False, GDBTABLE_ENUMS, GDBTABLE_CLASSES),
    F + "mapinfo": (F + "mapinfo", True, ["graphicalobjects", "interchangeformat", "styling", "tabformat",
                                          "ColumnType", "UnitId"],
                    ["Column", "CoordinateSystem", "Datum", "IDataRow", "IDataRowsFile", "IGraphcialObjectsFile",
                     "MapInfoException", "MapInfoSizes"]),
    F + "wkb": (FORMATS, False, ["EWkbFlags", "WkbByteOrder", "WkbType"], []),
    F + "wkt": (FORMATS, False, ["WktTokenType"], WKT_CLASSES),
    F + "xml": (FORMATS, False, [], XML_CLASSES),
}

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)


def setUpModule():
    global terrik, common, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    common = terrik.common


class ModuleTreeTest(unittest.TestCase):

    def test_package_and_path_of_each_module(self):
        for dotted, (package, is_package, _, _) in MODULES.items():
            with self.subTest(module=dotted):
                module = support.module_of(dotted)
                self.assertEqual(module.__name__, dotted)
                self.assertIsNone(module.__doc__)
                self.assertEqual(module.__package__, package)
                if is_package:
                    self.assertEqual(module.__path__, [])
                    self.assertIs(type(module.__path__), list)
                else:
                    self.assertFalse(hasattr(module, "__path__"))

    def test_what_each_module_holds_in_order(self):
        for dotted, (_, _, first, later) in MODULES.items():
            with self.subTest(module=dotted):
                public = [name for name in vars(support.module_of(dotted)) if not name.startswith("__")]
                self.assertEqual(public[:len(first)], first)
                rest = public[len(first):]
                if later is None:
                    # Filled by its own subsystem; empty until then.
                    self.assertEqual(rest, [])
                else:
                    self.assertEqual(rest, later)

    def test_children_are_the_modules_not_entered_in_sys_modules(self):
        import sys
        import types
        for dotted in MODULES:
            with self.subTest(module=dotted):
                self.assertIsInstance(support.module_of(dotted), types.ModuleType)
                self.assertNotIn(dotted, sys.modules)
        self.assertIs(terrik.common, common)

    def test_the_wkb_module_holds_only_its_enumerations(self):
        wkb = common.formats.wkb
        public = [name for name in vars(wkb) if not name.startswith("__")]
        self.assertEqual(public, ["EWkbFlags", "WkbByteOrder", "WkbType"])


class CommonClassesTest(unittest.TestCase):

    def test_markers_and_bases(self):
        for name, value in CLASSES:
            with self.subTest(name=name):
                cls = getattr(common, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, COMMON)
                base = BASES.get(name)
                self.assertEqual(cls.__bases__, (getattr(common, base) if base else object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], Ellipsis if value else None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)

    def test_static_attributes_are_field_descriptors(self):
        field = terrik._FieldDescrType
        for owner, names in (("Coordinate", ("min_value", "max_value")),
                             ("BinaryConverter", ("little_endian", "big_endian")),
                             ("NumberOperations", ("EPSILON",))):
            for name in names:
                with self.subTest(attribute=owner + "." + name):
                    own = vars(getattr(common, owner))
                    self.assertIs(type(own[name]), field)

    def test_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        names = [name for name, _ in CLASSES]
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name in names:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual(len(items), len(names))
        for name, item in zip(names, items):
            with self.subTest(name=name):
                self.assertIs(type(item), getattr(common, name))
                self.assertEqual(support.net_type(item), NET + name)
        del items, wrapper


# The classes of the child modules: (module, name, value type, interface
# sets stored, base, the interface the sets hold).  "AI": both sets, "A":
# `_additional_interfaces` alone.
WKT_MODULE = F + "wkt"
STREAM = "_StreamWrapper"
DISPOSABLE = "_IDisposableWrapper"
CHILD_CLASSES = [
    (IO, "BinaryDataReader", False, "AI", None, DISPOSABLE),
    (IO, "BinaryDataWriter", False, "AI", None, DISPOSABLE),
    (IO, "BomStream", False, "A", STREAM, DISPOSABLE),
    (IO, "BufferingReadStream", False, "A", STREAM, DISPOSABLE),
    (IO, "EventableStream", False, "A", STREAM, DISPOSABLE),
    (IO, "IndexableStreamReader", False, "AI", None, DISPOSABLE),
    (IO, "OutputBuffer", False, "", None, None),
    (IO, "TextIndex", False, "", None, None),
    (IO, "XmlReplacedStreamReader", False, "AI", None, DISPOSABLE),
    (FORMATS, "DelayedReadWriteStream", False, "A", STREAM, DISPOSABLE),
    (F + "dbase", "DBase", False, "AI", None, DISPOSABLE),
    (F + "dbase", "DBaseException", False, "", None, None),
    (F + "dbase", "DBaseField", True, "", None, None),
    (F + "dbase", "DBaseOptions", False, "", None, None),
    (WKT_MODULE, "WktCompositeValue", False, "AI", "WktValue", "_IterableWrapper"),
    (WKT_MODULE, "WktDateTime", False, "", "WktValue", None),
    (WKT_MODULE, "WktKeyword", False, "", "WktValue", None),
    (WKT_MODULE, "WktNumber", False, "", "WktValue", None),
    (WKT_MODULE, "WktString", False, "", "WktValue", None),
    (WKT_MODULE, "WktToken", True, "", None, None),
    (WKT_MODULE, "WktTokenizer", False, "", None, None),
    (WKT_MODULE, "WktValue", False, "", None, None),
    (WKT_MODULE, "WktWriter", False, "AI", None, DISPOSABLE),
    (WKT_MODULE, "WktWriterOptions", False, "", None, None),
    (F + "xml", "PurifyingXmlReader", False, "AI", None, DISPOSABLE),
    (F + "xml", "TrackingXmlReader", False, "AI", None, DISPOSABLE),
    (F + "xml", "XmlIndex", False, "AI", None, DISPOSABLE),
    (F + "xml", "XmlIndex2", False, "AI", None, DISPOSABLE),
    (F + "xml", "XmlName", False, "", None, None),
    (F + "xml", "XmlNamespacesBuilder", False, "", None, None),
    (F + "xml", "XmlQualifiedNamespace", False, "", None, None),
    (F + "xml", "XmlReaderExtensions", False, "", None, None),
]

# The .NET namespace of each child module.
NAMESPACES = {IO: "Velmora.Terrik.Common.IO", FORMATS: "Velmora.Terrik.Common.Formats",
              F + "dbase": "Velmora.Terrik.Common.Formats.DBase", WKT_MODULE: "Velmora.Terrik.Common.Formats.Wkt",
              F + "xml": "Velmora.Terrik.Common.Formats.Xml"}


class ChildModuleClassesTest(unittest.TestCase):

    def test_markers_bases_and_interface_sets(self):
        interop = terrik._plexor._interop
        for dotted, name, value, sets, base, interface in CHILD_CLASSES:
            with self.subTest(name=name):
                module = support.module_of(dotted)
                cls = getattr(module, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, dotted)
                if base is None:
                    expected_base = object
                elif base == STREAM:
                    expected_base = interop._StreamWrapper
                else:
                    expected_base = getattr(module, base)
                self.assertEqual(cls.__bases__, (expected_base,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], Ellipsis if value else None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                if "A" in sets:
                    self.assertEqual(own["_additional_interfaces"], {getattr(interop, interface)})
                    self.assertIs(type(own["_additional_interfaces"]), set)
                else:
                    self.assertNotIn("_additional_interfaces", own)
                if "I" in sets:
                    self.assertEqual(own["_implicit_interfaces"], {getattr(interop, interface)})
                    self.assertIsNot(own["_implicit_interfaces"], own["_additional_interfaces"])
                else:
                    self.assertNotIn("_implicit_interfaces", own)

    def test_registered_under_their_net_names(self):
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for dotted, name, _, _, _, _ in CHILD_CLASSES:
            runtime.standin_collection_add_object(
                collection, runtime.standin_new_object((NAMESPACES[dotted] + "." + name).encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual(len(items), len(CHILD_CLASSES))
        for (dotted, name, _, _, _, _), item in zip(CHILD_CLASSES, items):
            with self.subTest(name=name):
                self.assertIs(type(item), getattr(support.module_of(dotted), name))
                self.assertEqual(support.net_type(item), NAMESPACES[dotted] + "." + name)
        del items, wrapper


# In a fresh interpreter: the import fails at `step`; then the common types
# that were readied (in order of CLASSES), those among them whose host
# marker is stored, and the common enumerations built, with the static
# attributes each owner holds so far.
ORDER_CHILD = support.FAILED_IMPORT_TYPES_CHILD + """print(sorted((n for n in types if n in order), key=order.index))
print(sorted((n for n in types if n in order and "_velmora_clr_host" in vars(types[n])), key=order.index))
print(sorted(set(e.__name__ for e in walk(enum.Enum) if e.__module__.startswith(%(module)r))))
print(sorted(a for n in ("BinaryConverter", "Coordinate", "NumberOperations") if n in types
             for a in ("little_endian", "big_endian", "min_value", "max_value", "EPSILON") if a in vars(types[n])))
"""

OTHER_ENUMS = sorted(["ByteOrder", "EWkbFlags", "WkbByteOrder", "WkbType", "WktTokenType"] + GDBTABLE_ENUMS
                     + MAPINFO_ENUMS)


class InitialisationOrderTest(unittest.TestCase):

    def state_after(self, step):
        return support.state_after_failed_step(self, ORDER_CHILD, step, COMMON, CLASS_NAMES, 4)

    def test_the_formats_subtree_then_io_before_any_common_class(self):
        readied, marked, enums, _ = self.state_after(IO + ":-1013@" + IO + ".ByteOrder")
        self.assertEqual((readied, marked), ([], []))
        # formats and all its children are built; io's own enumeration failed.
        self.assertEqual(enums, sorted(["EWkbFlags", "WkbByteOrder", "WkbType", "WktTokenType"] + GDBTABLE_ENUMS
                                       + MAPINFO_ENUMS))
        readied, marked, enums, _ = self.state_after(COMMON + ":-1015@" + C + "AbstractPathInternal")
        self.assertEqual((readied, marked), ([], []))
        self.assertEqual(enums, OTHER_ENUMS)

    def test_quadrant_after_every_class_is_readied_and_before_the_first_is_registered(self):
        readied, marked, enums, statics = self.state_after(COMMON + ":-1015@" + C + "StringOperations")
        self.assertEqual(readied, CLASS_NAMES[:-1])
        self.assertNotIn("Quadrant", enums)
        readied, marked, enums, statics = self.state_after(COMMON + ":-1013@" + C + "Quadrant")
        self.assertEqual((readied, marked, statics), (CLASS_NAMES, [], []))
        readied, marked, enums, statics = self.state_after(COMMON + ":-1016@" + C + "AbstractPathInternal")
        self.assertEqual((readied, marked, statics), (CLASS_NAMES, [], []))
        self.assertEqual(enums, sorted(OTHER_ENUMS + ["Quadrant"]))

    def test_classes_are_registered_in_order_with_their_statics_at_once(self):
        _, marked, _, statics = self.state_after(COMMON + ":-1016@" + C + "Ellipse")
        self.assertEqual(marked, CLASS_NAMES[:CLASS_NAMES.index("Ellipse")])
        self.assertIn("min_value", statics)
        self.assertIn("max_value", statics)
        _, marked, _, statics = self.state_after(COMMON + ":-1016@" + C + "Coordinate")
        self.assertNotIn("min_value", statics)
        for owner, attributes, next_class in (("BinaryConverter", ["big_endian", "little_endian"], "BoundingBox"),
                                              ("NumberOperations", ["EPSILON"], "Rectangle")):
            with self.subTest(owner=owner):
                _, _, _, statics = self.state_after(COMMON + ":-1016@" + C + next_class)
                for attribute in attributes:
                    self.assertIn(attribute, statics)
                _, _, _, statics = self.state_after(COMMON + ":-1016@" + C + owner)
                for attribute in attributes:
                    self.assertNotIn(attribute, statics)


WKB = F + "wkb"
WKT = F + "wkt"
DBASE = F + "dbase"
MAPINFO = F + "mapinfo"
GDBTABLE = F + "gdbtable"
INTEROP = "velmora.terrik._plexor._interop."

# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
# A child's failure surfaces unchanged through every parent.
STEPS = [
    (COMMON + ":-1003", module_init_text(-1003, COMMON)),
    (FORMATS + ":-1003", module_init_text(-1003, FORMATS)),
    (DBASE + ":-1003", module_init_text(-1003, DBASE)),
    (GDBTABLE + ":-1003", module_init_text(-1003, GDBTABLE)),
    (MAPINFO + ":-1003", module_init_text(-1003, MAPINFO)),
    (IO + ":-1003", module_init_text(-1003, IO)),
    (COMMON + ":-1002@" + FORMATS, module_init_text(-1002, COMMON, FORMATS)),
    (COMMON + ":-1002@" + IO, module_init_text(-1002, COMMON, IO)),
    (FORMATS + ":-1002@" + DBASE, module_init_text(-1002, FORMATS, DBASE)),
    (FORMATS + ":-1002@" + MAPINFO, module_init_text(-1002, FORMATS, MAPINFO)),
    (FORMATS + ":-1002@" + F + "xml", module_init_text(-1002, FORMATS, F + "xml")),
    (DBASE + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (IO + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (WKT + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (WKT + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (COMMON + ":-1015", type_init_text(-1015, C + "AbstractPathInternal")),
    (COMMON + ":-1015@" + C + "Size", type_init_text(-1015, C + "Size")),
    (COMMON + ":-1013", type_init_text(-1013, C + "Quadrant")),
    (IO + ":-1013", type_init_text(-1013, IO + ".ByteOrder")),
    (WKB + ":-1013", type_init_text(-1013, WKB + ".EWkbFlags")),
    (WKB + ":-1013@" + WKB + ".WkbByteOrder", type_init_text(-1013, WKB + ".WkbByteOrder")),
    (WKB + ":-1013@" + WKB + ".WkbType", type_init_text(-1013, WKB + ".WkbType")),
    (WKT + ":-1013", type_init_text(-1013, WKT + ".WktTokenType")),
    # Enumerations are added before the first class.
    (COMMON + ":-1014", type_init_text(-1014, COMMON, C + "Quadrant")),
    (COMMON + ":-1014@" + C + "AbstractPathInternal", type_init_text(-1014, COMMON, C + "AbstractPathInternal")),
    (COMMON + ":-1014@" + C + "StringOperations", type_init_text(-1014, COMMON, C + "StringOperations")),
    (IO + ":-1014", type_init_text(-1014, IO, IO + ".ByteOrder")),
    (WKB + ":-1014@" + WKB + ".WkbType", type_init_text(-1014, WKB, WKB + ".WkbType")),
    (COMMON + ":-1016", type_init_text(-1016, C + "AbstractPathInternal")),
    (COMMON + ":-1016@" + C + "Size", type_init_text(-1016, C + "Size")),
    (COMMON + ":-1021@" + C + "AbstractPathInternal", type_init_text(-1021, C + "AbstractPathInternal")),
    (COMMON + ":-1021@" + C + "Rectangle", type_init_text(-1021, C + "Rectangle")),
    (COMMON + ":-1020@min_value", type_init_text(-1020, C + "Coordinate", "min_value")),
    (COMMON + ":-1020@max_value", type_init_text(-1020, C + "Coordinate", "max_value")),
    (DBASE + ":-1017", type_init_text(-1017, DBASE + ".DBase")),
    (DBASE + ":-1018", type_init_text(-1018, DBASE + ".DBase")),
    (DBASE + ":-1016@" + DBASE + ".DBaseField", type_init_text(-1016, DBASE + ".DBaseField")),
    (DBASE + ":-1021@" + DBASE + ".DBaseOptions", type_init_text(-1021, DBASE + ".DBaseOptions")),
    (DBASE + ":-1015@" + DBASE + ".DBaseException", type_init_text(-1015, DBASE + ".DBaseException")),
    (DBASE + ":-1014@" + DBASE + ".DBaseField", type_init_text(-1014, DBASE, DBASE + ".DBaseField")),
    (IO + ":-1017", type_init_text(-1017, IO + ".BinaryDataReader")),
    (IO + ":-1018@" + IO + ".XmlReplacedStreamReader", type_init_text(-1018, IO + ".XmlReplacedStreamReader")),
    (WKT + ":-1017", type_init_text(-1017, WKT + ".WktCompositeValue")),
    (WKT + ":-1018@" + WKT + ".WktWriter", type_init_text(-1018, WKT + ".WktWriter")),
    (F + "xml:-1017@" + F + "xml.XmlIndex2", type_init_text(-1017, F + "xml.XmlIndex2")),
    (F + "xml:-1018", type_init_text(-1018, F + "xml.PurifyingXmlReader")),
    (COMMON + ":-1022@__package__", module_init_text(-1022, COMMON)),
    (COMMON + ":-1022@__path__", module_init_text(-1022, COMMON)),
    (FORMATS + ":-1022@__path__", module_init_text(-1022, FORMATS)),
    (IO + ":-1022@__package__", module_init_text(-1022, IO)),
    (WKB + ":-1022@__package__", module_init_text(-1022, WKB)),
    (MAPINFO + ":-1022@__path__", module_init_text(-1022, MAPINFO)),
]

# The static attributes other classes add: (owner, attribute).
LATER_STATICS = [("BinaryConverter", "little_endian"), ("BinaryConverter", "big_endian"),
                 ("NumberOperations", "EPSILON")]

# Prints the start-up error's cause, what it chains, and what that chains.
CHAINED_CHILD = """
try:
    import velmora.terrik
except ImportError as error:
    cause = error.__cause__
    print(error)
    print(cause)
    print(type(cause.__cause__).__name__, cause.__cause__, cause.__context__ is cause.__cause__)
    print(type(cause.__cause__.__cause__).__name__)
else:
    print("imported")
"""


class ModuleStepFailureTest(unittest.TestCase):

    def check(self, step, report):
        self.assertEqual(support.import_with_failing_step(step),
                         [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.check(step, report)

    def test_the_static_attributes_of_the_other_classes(self):
        for owner, attribute in LATER_STATICS:
            with self.subTest(attribute=owner + "." + attribute):
                self.check(COMMON + ":-1020@" + attribute, type_init_text(-1020, C + owner, attribute))

    def test_the_interface_set_of_the_stream_classes(self):
        # Only the additional set is stored: a failing implicit set is
        # never reached.
        for dotted, name in ((IO, "BomStream"), (FORMATS, "DelayedReadWriteStream")):
            with self.subTest(name=name):
                full = dotted + "." + name
                self.check(dotted + ":-1017@" + full, type_init_text(-1017, full))
                self.assertEqual(support.import_with_failing_step(dotted + ":-1018@" + full), ["imported"])

    def test_a_failure_deep_in_the_tree_surfaces_unchanged(self):
        # Without an error of its own: the report alone, no -1002 of formats
        # or common around it.
        self.assertEqual(support.import_with_failing_step(DBASE + ":-1022@__package__:noexc"),
                         [ROOT_FAILURE, "ImportError", module_init_text(-1022, DBASE), "True", "NoneType"])

    def test_an_enumeration_builder_failing_inside_is_chained_to_minus_1013(self):
        cases = [
            (WKB + ":-1021@EWkbFlags", WKB + ".EWkbFlags", type_init_text(-1021, "EWkbFlags")),
            (WKB + ":-1020@get_type", WKB + ".EWkbFlags", type_init_text(-1020, "EWkbFlags", "get_type")),
            (COMMON + ":-1021@Quadrant", C + "Quadrant", type_init_text(-1021, "Quadrant")),
            (IO + ":-1020@_type_of", IO + ".ByteOrder", type_init_text(-1020, "ByteOrder", "_type_of")),
        ]
        for step, name, inner in cases:
            with self.subTest(step=step):
                result = support.run_fresh(CHAINED_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(result.stdout.splitlines(),
                                 [ROOT_FAILURE, type_init_text(-1013, name), "ImportError %s True" % inner,
                                  "RuntimeError"], result)


if __name__ == "__main__":
    unittest.main()
