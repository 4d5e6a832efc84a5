"""The initialisation of velmora.terrik.rendering.symbolizers: what the
module holds (its attributes in order, markers, interface sets, TypeRegistry
names), its static attributes with their failures (a handle .NET handed
out released when it cannot be wrapped), every step made to fail in a
fresh interpreter, and an error left pending by the TypeRegistry entry,
which has no failure of its own and must not reach a successful import."""
import ctypes
import sys
import textwrap
import unittest

import support
from support import MISSING_FORMAT, ROOT_FAILURE, module_init_text, type_init_text

terrik = None
runtime = None
s = None

RENDERING = "velmora.terrik.rendering"
MODULE = RENDERING + ".symbolizers"
M = MODULE + "."
NET = "Velmora.Terrik.Rendering.Symbolizers."
ITERABLE = "velmora.terrik._plexor._interop._IterableWrapper"

ENUMERATIONS = ["HorizontalAnchor", "MarkerShapeType", "RenderingOrder", "VerticalAnchor"]
CLASSES = ["GeometryGenerator", "LayeredSymbolizer", "MarkerCluster", "MarkerLine", "MarkerPatternFill",
           "MixedGeometrySymbolizer", "NullVectorSymbolizer", "RasterImageMarker", "Rule", "RuleBasedSymbolizer",
           "SimpleFill", "SimpleLine", "SimpleMarker", "VectorSymbolizer"]
LISTS = ("LayeredSymbolizer", "RuleBasedSymbolizer")

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)


def setUpModule():
    global terrik, runtime, s
    terrik, _, _, runtime = support.package_modules()
    s = terrik.rendering.symbolizers


class ModuleShapeTest(unittest.TestCase):

    def test_attributes_in_order(self):
        names = [n for n in vars(s) if not n.startswith("__")]
        self.assertEqual(names, ENUMERATIONS + CLASSES)
        self.assertEqual(s.__package__, RENDERING)
        self.assertFalse(hasattr(s, "__path__"))
        self.assertIsNone(s.__doc__)
        self.assertIs(terrik.rendering.symbolizers, s)
        self.assertNotIn(MODULE, sys.modules)

    def test_markers_bases_and_interface_sets(self):
        iterable = terrik._plexor._interop._IterableWrapper
        for name in CLASSES:
            with self.subTest(name=name):
                cls = getattr(s, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__qualname__, name)
                self.assertIsNone(cls.__dict__["_velmora_clr_host"])
                self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                base = object if name in ("Rule", "VectorSymbolizer") else s.VectorSymbolizer
                self.assertIs(cls.__base__, base)
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    if name in LISTS:
                        self.assertEqual(cls.__dict__[key], {iterable})
                    else:
                        self.assertNotIn(key, cls.__dict__)

    def test_enumerations(self):
        import enum
        for name in ENUMERATIONS:
            with self.subTest(name=name):
                cls = getattr(s, name)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertEqual(cls.__module__, MODULE)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], Ellipsis)

    def test_classes_are_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        support.declare(runtime, EXTRA_PROTOTYPES)
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name in CLASSES:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        from velmora import mirrant
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual([type(item) for item in items], [getattr(s, name) for name in CLASSES])
        del items, wrapper


# The static attributes in a fresh interpreter whose tables fail: the live
# handle count around each read tells whether a handle .NET handed out was
# released.
STATIC_PROBE = textwrap.dedent("""
    import ctypes, gc, json, os
    import velmora.terrik as t
    s = t.rendering.symbolizers
    rt = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    rt.standin_live_handles.restype = ctypes.c_int64
    found = {}
    for name, read in (("null", lambda: s.VectorSymbolizer.null), ("fill_null", lambda: s.SimpleFill.null),
                       ("instance", lambda: s.NullVectorSymbolizer.instance)):
        gc.collect()
        before = rt.standin_live_handles()
        try:
            value = read()
            outcome = ["ok", type(value).__name__]
            del value
        except Exception as error:
            cause = error.__cause__
            outcome = [type(error).__name__, str(error), None if cause is None else str(cause)]
        gc.collect()
        found[name] = outcome + [rt.standin_live_handles() - before]
    print(json.dumps(found))
    """)

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Symbolizers."
NULL_INTEROP = NS + "PxrCs_NullVect_E041CD29"
BASE_INTEROP = NS + "PxrCs_VectorSy_63B332B2"
REFERENCED = "one or more refereced type is not initialized"


class StaticFailureTest(unittest.TestCase):

    def probe(self, missing=None):
        env = {"VELMORA_STANDIN_MISSING": missing} if missing else None
        result = support.run_fresh(STATIC_PROBE, env=env)
        self.assertEqual(result.returncode, 0, result)
        import json
        return json.loads(result.stdout.splitlines()[-1])

    def test_reads_balance_their_handles(self):
        found = self.probe()
        for name in ("null", "fill_null", "instance"):
            self.assertEqual(found[name], ["ok", "NullVectorSymbolizer", 0], name)

    def test_a_handle_that_cannot_be_wrapped_is_released(self):
        # VectorSymbolizer's status passes and getsa_Null hands out a handle;
        # the NullVectorSymbolizer it is wrapped as fails its status.
        found = self.probe(NULL_INTEROP + "::btp_CastAs")
        own = MISSING_FORMAT % (NULL_INTEROP, "btp_CastAs")
        for name in ("null", "fill_null", "instance"):
            self.assertEqual(found[name], ["TypeError", own, None, 0], name)

    def test_a_failed_base_table_fails_before_dotnet(self):
        found = self.probe(BASE_INTEROP + "::getsa_Null")
        own = MISSING_FORMAT % (BASE_INTEROP, "getsa_Null")
        self.assertEqual(found["null"], ["TypeError", own, None, 0])
        self.assertEqual(found["fill_null"], ["TypeError", own, None, 0])
        self.assertEqual(found["instance"], ["TypeError", REFERENCED, own, 0])


STEPS = [
    (MODULE + ":-1003", module_init_text(-1003, MODULE)),
    (RENDERING + ":-1002@" + MODULE, module_init_text(-1002, RENDERING, MODULE)),
    # _IterableWrapper first, then the classes in alphabetical order.
    (MODULE + ":-1015", type_init_text(-1015, ITERABLE)),
] + [(MODULE + ":-1015@" + M + name, type_init_text(-1015, M + name)) for name in CLASSES] + [
    (MODULE + ":-1013", type_init_text(-1013, M + "HorizontalAnchor")),
] + [(MODULE + ":-1013@" + M + name, type_init_text(-1013, M + name)) for name in ENUMERATIONS] + [
    # Enumerations are added before the first class.
    (MODULE + ":-1014", type_init_text(-1014, MODULE, M + "HorizontalAnchor")),
] + [(MODULE + ":-1014@" + M + name, type_init_text(-1014, MODULE, M + name)) for name in ENUMERATIONS + CLASSES] + [
    (MODULE + ":-1017", type_init_text(-1017, M + "LayeredSymbolizer")),
    (MODULE + ":-1017@" + M + "RuleBasedSymbolizer", type_init_text(-1017, M + "RuleBasedSymbolizer")),
    (MODULE + ":-1018", type_init_text(-1018, M + "LayeredSymbolizer")),
    (MODULE + ":-1018@" + M + "RuleBasedSymbolizer", type_init_text(-1018, M + "RuleBasedSymbolizer")),
    (MODULE + ":-1016", type_init_text(-1016, M + "GeometryGenerator")),
] + [(MODULE + ":-1016@" + M + name, type_init_text(-1016, M + name)) for name in CLASSES] + [
] + [(MODULE + ":-1021@" + M + name, type_init_text(-1021, M + name)) for name in CLASSES] + [
    # Each static right after its owner is added (the enumerations' casting
    # members come first under the same code).
    (MODULE + ":-1020@instance", type_init_text(-1020, M + "NullVectorSymbolizer", "instance")),
    (MODULE + ":-1020@null", type_init_text(-1020, M + "VectorSymbolizer", "null")),
    (MODULE + ":-1022", module_init_text(-1022, MODULE)),
    (MODULE + ":-1022@__package__", module_init_text(-1022, MODULE)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.assertEqual(support.import_with_failing_step(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_only_the_two_lists_store_interface_sets(self):
        for code in ("-1017", "-1018"):
            for name in CLASSES:
                if name in LISTS:
                    continue
                with self.subTest(code=code, name=name):
                    self.assertEqual(support.import_with_failing_step("%s:%s@%s%s" % (MODULE, code, M, name)),
                                     ["imported"])

    def test_the_module_has_no_path(self):
        self.assertEqual(support.import_with_failing_step(MODULE + ":-1022@__path__"), ["imported"])

    def test_an_error_left_by_the_registration_does_not_survive_the_import(self):
        # The code 0 of the hook is the TypeRegistry entry: it leaves a
        # RuntimeError pending and enters nothing.  The next steps of the
        # class and the import go on as if it had succeeded.
        checks = ('"imported", __import__("sys").exc_info()[0], '
                  'type(velmora.terrik.rendering.symbolizers.SimpleFill.null).__name__')
        for name in ("SimpleFill", "VectorSymbolizer", "NullVectorSymbolizer"):
            with self.subTest(name=name):
                lines = support.import_with_failing_step(MODULE + ":0@" + M + name, imported=checks)
                self.assertEqual(lines, ["imported None NullVectorSymbolizer"])


if __name__ == "__main__":
    unittest.main()
