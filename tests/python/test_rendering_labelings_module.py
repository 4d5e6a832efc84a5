"""The labelings module of the rendering package: what it holds, its
classes' markers, bases, interface sets and TypeRegistry names, its static
attributes (each read a new NullLabeling, a failed table raising before
.NET is asked and a failed wrap releasing the handle), and every step of
its initialisation failing, each in a fresh interpreter."""
import ctypes
import json
import unittest

import support
from support import MISSING_FORMAT, module_init_text, type_init_text

terrik = None
mirrant = None
runtime = None
labelings = None

RENDERING = "velmora.terrik.rendering"
LABELINGS = RENDERING + ".labelings"
L = LABELINGS + "."
NET = "Velmora.Terrik.Rendering.Labelings."
ITERABLE = "velmora.terrik._plexor._interop._IterableWrapper"
INTEROP = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Labelings."
LABELING_INTEROP = INTEROP + "PxrCs_Labeling_92136AAD"
NULL_LABELING_INTEROP = INTEROP + "PxrCs_NullLabe_E134F78B"

ENUMS = ["FontStyle", "LineLabelAlignment", "MultipartMode"]
# The classes in the order they are readied, registered and added, with
# their bases.
CLASSES = [("LabelPlacement", None), ("Labeling", None), ("LabelingRule", None),
           ("LineLabelPlacement", "LabelPlacement"), ("NullLabeling", "Labeling"),
           ("PointLabelPlacement", "LabelPlacement"), ("RuleBasedLabeling", "Labeling"),
           ("SimpleLabeling", "Labeling")]
CLASS_NAMES = [name for name, _ in CLASSES]

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
)
# A .NET class of the tests, derived from NullLabeling.
DERIVED = "Velmora.Tests.QuietLabeling"


def setUpModule():
    global terrik, mirrant, runtime, labelings
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    labelings = terrik.rendering.labelings


SHAPE_CHILD = """
import json, sys
import velmora.terrik as terrik
module = terrik.rendering.labelings
print(json.dumps([list(vars(module)), module.__package__, hasattr(module, "__path__"),
                  %r in sys.modules, "labelings" in vars(terrik.rendering)]))
"""


class ModuleShapeTest(unittest.TestCase):

    def test_attributes_in_the_order_they_are_added(self):
        result = support.run_fresh(SHAPE_CHILD % LABELINGS)
        self.assertEqual(result.returncode, 0, result)
        attributes, package, has_path, in_table, in_parent = json.loads(result.stdout.splitlines()[-1])
        own = [name for name in attributes if not name.startswith("__")]
        self.assertEqual(own, ENUMS + CLASS_NAMES)
        self.assertEqual(package, RENDERING)
        self.assertFalse(has_path)
        self.assertFalse(in_table)
        self.assertTrue(in_parent)

    def test_markers_bases_and_interface_sets(self):
        interop = terrik._plexor._interop
        for name, base in CLASSES:
            with self.subTest(name=name):
                cls = getattr(labelings, name)
                self.assertEqual(cls.__module__, LABELINGS)
                self.assertEqual(cls.__bases__, (object if base is None else getattr(labelings, base),))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                if name == "RuleBasedLabeling":
                    self.assertEqual(own["_additional_interfaces"], {interop._IterableWrapper})
                    self.assertEqual(own["_implicit_interfaces"], {interop._IterableWrapper})
                    self.assertIsNot(own["_additional_interfaces"], own["_implicit_interfaces"])
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)

    def test_enumerations_are_not_classes_of_the_registry(self):
        for name in ENUMS:
            with self.subTest(name=name):
                cls = getattr(labelings, name)
                self.assertEqual(cls.__module__, LABELINGS)
                self.assertIs(vars(cls)["_velmora_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_velmora_clr_host", vars(cls))

    def test_registered_under_their_net_names(self):
        # Objects of each .NET class, read through a collection of objects:
        # each comes back as the class the registry holds for its name.
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name in CLASS_NAMES:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual([type(item) for item in items], [getattr(labelings, name) for name in CLASS_NAMES])
        del items, wrapper


class StaticAttributesTest(support.HandleBalance):

    def test_each_read_is_a_new_null_labeling(self):
        for owner, attribute in (("Labeling", "null"), ("SimpleLabeling", "null"), ("RuleBasedLabeling", "null"),
                                 ("NullLabeling", "null"), ("NullLabeling", "instance")):
            with self.subTest(owner=owner, attribute=attribute):
                cls = getattr(labelings, owner)
                first, second = getattr(cls, attribute), getattr(cls, attribute)
                self.assertIs(type(first), labelings.NullLabeling)
                self.assertIs(type(second), labelings.NullLabeling)
                self.assertIsNot(first, second)
                del first, second

    def test_descriptors_lie_in_their_owners(self):
        descriptor = vars(labelings.Labeling)["null"]
        self.assertEqual(type(descriptor).__name__, "_FieldDescrType")
        self.assertEqual(type(vars(labelings.NullLabeling)["instance"]).__name__, "_FieldDescrType")
        self.assertNotIn("null", vars(labelings.NullLabeling))
        self.assertNotIn("instance", vars(labelings.Labeling))

    def test_reads_ask_dotnet_each_time_and_a_null_handle_is_none(self):
        answers = support.Answers(runtime)
        answers.queue(NET + "Labeling", "getsa_Null", "null")
        answers.queue(NET + "NullLabeling", "getsa_Instance", "null")
        self.assertIsNone(labelings.Labeling.null)
        self.assertIsNone(labelings.NullLabeling.instance)
        answers.queue(NET + "Labeling", "getsa_Null", "raise", ("System.InvalidOperationException", "no"))
        with self.assertRaises(RuntimeError) as caught:
            labelings.SimpleLabeling.null
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no")
        # Whatever its runtime type, the result is the declared NullLabeling.
        runtime.standin_define_type(DERIVED.encode(), (NET + "NullLabeling").encode(), b"", 0)
        answers.queue(NET + "Labeling", "getsa_Null", "object", DERIVED)
        read = labelings.Labeling.null
        self.assertIs(type(read), labelings.NullLabeling)
        self.assertEqual(support.net_type(read), DERIVED)
        del read

    def test_not_assignable(self):
        for cls, attribute in ((labelings.Labeling, "null"), (labelings.NullLabeling, "instance")):
            with self.subTest(attribute=attribute):
                with self.assertRaises((AttributeError, TypeError)):
                    setattr(cls, attribute, None)


# In a fresh interpreter with one delegate missing: the reads of the
# statics, the handles left live after them and the delegates called.
FAILED_TABLE_CHILD = support.CHILD_OUTCOMES + """
import ctypes, gc, os
import velmora.terrik
labelings = velmora.terrik.rendering.labelings
runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
live = runtime.standin_live_handles
live.restype = ctypes.c_int64
gc.collect()
before = live()
record("null", lambda: labelings.Labeling.null)
record("null_again", lambda: labelings.SimpleLabeling.null)
record("instance", lambda: labelings.NullLabeling.instance)
gc.collect()
print(json.dumps([outcomes, live() - before]))
"""


class FailedTableTest(unittest.TestCase):

    def run_with_missing(self, interop, delegate):
        result = support.run_fresh(FAILED_TABLE_CHILD,
                                   env={"VELMORA_STANDIN_MISSING": "%s::%s" % (interop, delegate)})
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.splitlines()[-1])

    def test_a_failed_labeling_table_raises_before_dotnet_is_asked(self):
        outcomes, left = self.run_with_missing(LABELING_INTEROP, "btp_IsAssignable")
        failure = ["TypeError", MISSING_FORMAT % (LABELING_INTEROP, "btp_IsAssignable"), None]
        self.assertEqual(outcomes["null"], failure)
        self.assertEqual(outcomes["null_again"], failure)
        # NullLabeling's status tests Labeling's after its own table.
        self.assertEqual(outcomes["instance"], ["TypeError", "one or more refereced type is not initialized",
                                                failure[:2]])
        self.assertEqual(left, 0)

    def test_a_failed_null_labeling_table_releases_the_handle_null_gave(self):
        # `null` checks Labeling's status only: .NET hands a handle over,
        # and the wrap as NullLabeling fails in its own status check, the
        # handle released at once.
        outcomes, left = self.run_with_missing(NULL_LABELING_INTEROP, "getsa_Instance")
        failure = ["TypeError", MISSING_FORMAT % (NULL_LABELING_INTEROP, "getsa_Instance"), None]
        self.assertEqual(outcomes["null"], failure)
        self.assertEqual(outcomes["null_again"], failure)
        self.assertEqual(outcomes["instance"], failure)
        self.assertEqual(left, 0)


# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
STEPS = [
    (RENDERING + ":-1002@" + LABELINGS, module_init_text(-1002, RENDERING, LABELINGS)),
    (LABELINGS + ":-1003", module_init_text(-1003, LABELINGS)),
    # _IterableWrapper is readied first, then the classes in their order.
    (LABELINGS + ":-1015", type_init_text(-1015, ITERABLE)),
    (LABELINGS + ":-1015@" + L + "LabelPlacement", type_init_text(-1015, L + "LabelPlacement")),
    (LABELINGS + ":-1015@" + L + "RuleBasedLabeling", type_init_text(-1015, L + "RuleBasedLabeling")),
    (LABELINGS + ":-1015@" + L + "SimpleLabeling", type_init_text(-1015, L + "SimpleLabeling")),
    (LABELINGS + ":-1013", type_init_text(-1013, L + "FontStyle")),
    (LABELINGS + ":-1013@" + L + "LineLabelAlignment", type_init_text(-1013, L + "LineLabelAlignment")),
    (LABELINGS + ":-1013@" + L + "MultipartMode", type_init_text(-1013, L + "MultipartMode")),
    (LABELINGS + ":-1014", type_init_text(-1014, LABELINGS, L + "FontStyle")),
    (LABELINGS + ":-1014@" + L + "MultipartMode", type_init_text(-1014, LABELINGS, L + "MultipartMode")),
    (LABELINGS + ":-1014@" + L + "LabelPlacement", type_init_text(-1014, LABELINGS, L + "LabelPlacement")),
    (LABELINGS + ":-1014@" + L + "SimpleLabeling", type_init_text(-1014, LABELINGS, L + "SimpleLabeling")),
    (LABELINGS + ":-1016", type_init_text(-1016, L + "LabelPlacement")),
    (LABELINGS + ":-1016@" + L + "NullLabeling", type_init_text(-1016, L + "NullLabeling")),
    (LABELINGS + ":-1016@" + L + "SimpleLabeling", type_init_text(-1016, L + "SimpleLabeling")),
    # Only the rule-based labeling stores interface sets.
    (LABELINGS + ":-1017", type_init_text(-1017, L + "RuleBasedLabeling")),
    (LABELINGS + ":-1018", type_init_text(-1018, L + "RuleBasedLabeling")),
    (LABELINGS + ":-1021@" + L + "LabelPlacement", type_init_text(-1021, L + "LabelPlacement")),
    (LABELINGS + ":-1021@" + L + "LabelingRule", type_init_text(-1021, L + "LabelingRule")),
    (LABELINGS + ":-1020@null", type_init_text(-1020, L + "Labeling", "null")),
    (LABELINGS + ":-1020@instance", type_init_text(-1020, L + "NullLabeling", "instance")),
    (LABELINGS + ":-1022@__package__", module_init_text(-1022, LABELINGS)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        support.assert_steps_report(self, STEPS)

    def test_a_step_failing_without_an_exception_reports_alone(self):
        support.assert_steps_report_alone(self, (LABELINGS + ":-1017:noexc", LABELINGS + ":-1020@instance:noexc"))

    def test_no_path_is_added(self):
        self.assertEqual(support.import_with_failing_step(LABELINGS + ":-1022@__path__"), ["imported"])


# In a fresh interpreter: the import fails at `step`; then which labelings
# classes hold their host marker, and which static attributes are stored.
ORDER_CHILD = support.FAILED_IMPORT_TYPES_CHILD + """print(sorted((n for n in types if n in order and "_velmora_clr_host" in vars(types[n])), key=order.index))
print(sorted(a for n in ("Labeling", "NullLabeling") if n in types
             for a in ("null", "instance") if a in vars(types[n])))
"""


class InitialisationOrderTest(unittest.TestCase):

    def state_after(self, step):
        return support.state_after_failed_step(self, ORDER_CHILD, step, LABELINGS, CLASS_NAMES, 2)

    def test_null_is_stored_right_after_labeling_is_added(self):
        marked, statics = self.state_after(LABELINGS + ":-1016@" + L + "LabelingRule")
        self.assertEqual(marked, ["LabelPlacement", "Labeling"])
        self.assertEqual(statics, ["null"])
        marked, statics = self.state_after(LABELINGS + ":-1014@" + L + "Labeling")
        self.assertEqual(marked, ["LabelPlacement", "Labeling"])
        self.assertEqual(statics, [])

    def test_instance_is_stored_right_after_null_labeling_is_added(self):
        marked, statics = self.state_after(LABELINGS + ":-1016@" + L + "PointLabelPlacement")
        self.assertEqual(marked, CLASS_NAMES[:CLASS_NAMES.index("PointLabelPlacement")])
        self.assertEqual(statics, ["instance", "null"])
        _, statics = self.state_after(LABELINGS + ":-1014@" + L + "NullLabeling")
        self.assertEqual(statics, ["null"])


if __name__ == "__main__":
    unittest.main()
