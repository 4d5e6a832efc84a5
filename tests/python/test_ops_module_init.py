"""The initialisations of the buffer and algorithms modules of the topology
package, the operations module, the indexing package with its three
modules and the relationship package with joins: what they hold, and each
step made to fail in a fresh interpreter, reported through the package
root."""
import unittest

import support
from support import module_init_text, type_init_text

T = "velmora.terrik."
TOPOLOGY = T + "topology"
BUFFER = TOPOLOGY + ".buffer"
ALGORITHMS = TOPOLOGY + ".algorithms"
OPERATIONS = T + "operations"
INDEXING = T + "indexing"
BPLUSTREE = INDEXING + ".bplustree"
QIXTREE = INDEXING + ".qixtree"
RTREE = INDEXING + ".rtree"
RELATIONSHIP = T + "relationship"
JOINS = RELATIONSHIP + ".joins"
DISPOSABLE = T + "_plexor._interop._IDisposableWrapper"

# (module, __package__, is a package, its own classes and enumerations in
# the order they are added, its classes with their .NET full names)
MODULES = [
    (BUFFER, TOPOLOGY, False,
     ["BufferEndCapStyle", "BufferJoinStyle", "BufferLineSimplifier", "BufferOptions", "CurveBuilder",
      "OffsetCurveBuilder"],
     {"BufferLineSimplifier": "Velmora.Terrik.Topology.Buffer.BufferLineSimplifier",
      "BufferOptions": "Velmora.Terrik.Topology.Buffer.BufferOptions",
      "CurveBuilder": "Velmora.Terrik.Topology.Buffer.CurveBuilder",
      "OffsetCurveBuilder": "Velmora.Terrik.Topology.Buffer.OffsetCurveBuilder"}),
    (ALGORITHMS, TOPOLOGY, False, ["Clipper"], {"Clipper": "Velmora.Terrik.Topology.Algorithms.Clipper"}),
    (OPERATIONS, "velmora.terrik", False, ["OperationError", "OperationErrorCollector", "TransformationError"],
     {"OperationError": "Velmora.Terrik.Operations.OperationError",
      "OperationErrorCollector": "Velmora.Terrik.Operations.OperationErrorCollector",
      "TransformationError": "Velmora.Terrik.Operations.TransformationError"}),
    (INDEXING, INDEXING, True, ["bplustree", "qixtree", "rtree", "ValuesFilterType", "IndexingException"],
     {"IndexingException": "Velmora.Terrik.Indexing.IndexingException"}),
    (BPLUSTREE, INDEXING, False, ["BPlusTreeOptions"],
     {"BPlusTreeOptions": "Velmora.Terrik.Indexing.BPlusTree.BPlusTreeOptions"}),
    (QIXTREE, INDEXING, False, ["QixTree", "QixTreeOptions"],
     {"QixTree": "Velmora.Terrik.Indexing.QixTree.QixTree",
      "QixTreeOptions": "Velmora.Terrik.Indexing.QixTree.QixTreeOptions"}),
    (RTREE, INDEXING, False, ["RTree", "RTreeOptions"],
     {"RTree": "Velmora.Terrik.Indexing.RTree.RTree", "RTreeOptions": "Velmora.Terrik.Indexing.RTree.RTreeOptions"}),
    (RELATIONSHIP, RELATIONSHIP, True, ["joins"], {}),
    (JOINS, RELATIONSHIP, False, ["JoinByGeometryOptions", "JoinOptions"],
     {"JoinByGeometryOptions": "Velmora.Terrik.Relationship.Joins.JoinByGeometryOptions",
      "JoinOptions": "Velmora.Terrik.Relationship.Joins.JoinOptions"}),
]

class ModuleShapeTest(unittest.TestCase):

    def test_each_module_holds_its_types_in_order(self):
        # Each module's attributes in order (private ones apart), its
        # __package__ and __path__, not in the interpreter's module table;
        # each class's markers, module and name.
        found = support.module_shapes([name for name, _, _, _, _ in MODULES])
        for name, package, is_package, own, registry in MODULES:
            with self.subTest(module=name):
                shape = found[name]
                support.assert_module_holds(self, shape, own, package, is_package)
                for attribute in registry:
                    cls = shape["types"][attribute]
                    self.assertEqual([cls["host"], cls["castable"], cls["module"], cls["qualname"]],
                                     ["None", "None", name, attribute])


# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
B = BUFFER + "."
O = OPERATIONS + "."
I = INDEXING + "."
J = JOINS + "."
STEPS = [
    (ALGORITHMS + ":-1003", module_init_text(-1003, ALGORITHMS)),
    (ALGORITHMS + ":-1015", type_init_text(-1015, ALGORITHMS + ".Clipper")),
    (ALGORITHMS + ":-1016", type_init_text(-1016, ALGORITHMS + ".Clipper")),
    (ALGORITHMS + ":-1021", type_init_text(-1021, ALGORITHMS + ".Clipper")),
    (ALGORITHMS + ":-1014", type_init_text(-1014, ALGORITHMS, ALGORITHMS + ".Clipper")),
    (ALGORITHMS + ":-1022@__package__", module_init_text(-1022, ALGORITHMS)),
    (TOPOLOGY + ":-1002@" + ALGORITHMS, module_init_text(-1002, TOPOLOGY, ALGORITHMS)),
    (TOPOLOGY + ":-1002@" + BUFFER, module_init_text(-1002, TOPOLOGY, BUFFER)),
    (BUFFER + ":-1003", module_init_text(-1003, BUFFER)),
    # Readied first, in order: the static simplifier heads the list.
    (BUFFER + ":-1015", type_init_text(-1015, B + "BufferLineSimplifier")),
    (BUFFER + ":-1015@" + B + "OffsetCurveBuilder", type_init_text(-1015, B + "OffsetCurveBuilder")),
    # The end cap style is built and added before the join style, and both
    # before any class.
    (BUFFER + ":-1013", type_init_text(-1013, B + "BufferEndCapStyle")),
    (BUFFER + ":-1013@" + B + "BufferJoinStyle", type_init_text(-1013, B + "BufferJoinStyle")),
    (BUFFER + ":-1014", type_init_text(-1014, BUFFER, B + "BufferEndCapStyle")),
    (BUFFER + ":-1014@" + B + "BufferJoinStyle", type_init_text(-1014, BUFFER, B + "BufferJoinStyle")),
    (BUFFER + ":-1016", type_init_text(-1016, B + "BufferLineSimplifier")),
    (BUFFER + ":-1016@" + B + "CurveBuilder", type_init_text(-1016, B + "CurveBuilder")),
    (BUFFER + ":-1021@" + B + "BufferOptions", type_init_text(-1021, B + "BufferOptions")),
    (BUFFER + ":-1014@" + B + "OffsetCurveBuilder", type_init_text(-1014, BUFFER, B + "OffsetCurveBuilder")),
    (BUFFER + ":-1022@__package__", module_init_text(-1022, BUFFER)),
    (OPERATIONS + ":-1003", module_init_text(-1003, OPERATIONS)),
    (OPERATIONS + ":-1015", type_init_text(-1015, O + "OperationError")),
    (OPERATIONS + ":-1015@" + O + "TransformationError", type_init_text(-1015, O + "TransformationError")),
    (OPERATIONS + ":-1016", type_init_text(-1016, O + "OperationError")),
    (OPERATIONS + ":-1016@" + O + "TransformationError", type_init_text(-1016, O + "TransformationError")),
    (OPERATIONS + ":-1021@" + O + "OperationErrorCollector", type_init_text(-1021, O + "OperationErrorCollector")),
    (OPERATIONS + ":-1014", type_init_text(-1014, OPERATIONS, O + "OperationError")),
    (OPERATIONS + ":-1014@" + O + "TransformationError",
     type_init_text(-1014, OPERATIONS, O + "TransformationError")),
    (OPERATIONS + ":-1022@__package__", module_init_text(-1022, OPERATIONS)),
    ("velmora.terrik:-1002@" + OPERATIONS, module_init_text(-1002, "velmora.terrik", OPERATIONS)),
    ("velmora.terrik:-1002@" + INDEXING, module_init_text(-1002, "velmora.terrik", INDEXING)),
    ("velmora.terrik:-1002@" + RELATIONSHIP, module_init_text(-1002, "velmora.terrik", RELATIONSHIP)),
    (INDEXING + ":-1003", module_init_text(-1003, INDEXING)),
    # The children in the order bplustree, qixtree, rtree.
    (INDEXING + ":-1002", module_init_text(-1002, INDEXING, BPLUSTREE)),
    (INDEXING + ":-1002@" + QIXTREE, module_init_text(-1002, INDEXING, QIXTREE)),
    (INDEXING + ":-1002@" + RTREE, module_init_text(-1002, INDEXING, RTREE)),
    (INDEXING + ":-1015", type_init_text(-1015, I + "IndexingException")),
    (INDEXING + ":-1013", type_init_text(-1013, I + "ValuesFilterType")),
    (INDEXING + ":-1014", type_init_text(-1014, INDEXING, I + "ValuesFilterType")),
    (INDEXING + ":-1016", type_init_text(-1016, I + "IndexingException")),
    (INDEXING + ":-1021@" + I + "IndexingException", type_init_text(-1021, I + "IndexingException")),
    (INDEXING + ":-1014@" + I + "IndexingException", type_init_text(-1014, INDEXING, I + "IndexingException")),
    (INDEXING + ":-1022@__package__", module_init_text(-1022, INDEXING)),
    (INDEXING + ":-1022@__path__", module_init_text(-1022, INDEXING)),
    (BPLUSTREE + ":-1003", module_init_text(-1003, BPLUSTREE)),
    (BPLUSTREE + ":-1015", type_init_text(-1015, BPLUSTREE + ".BPlusTreeOptions")),
    (BPLUSTREE + ":-1016", type_init_text(-1016, BPLUSTREE + ".BPlusTreeOptions")),
    (BPLUSTREE + ":-1021", type_init_text(-1021, BPLUSTREE + ".BPlusTreeOptions")),
    (BPLUSTREE + ":-1014", type_init_text(-1014, BPLUSTREE, BPLUSTREE + ".BPlusTreeOptions")),
    (BPLUSTREE + ":-1022@__package__", module_init_text(-1022, BPLUSTREE)),
    (QIXTREE + ":-1003", module_init_text(-1003, QIXTREE)),
    # The disposable interface is readied before the module's own classes.
    (QIXTREE + ":-1015", type_init_text(-1015, DISPOSABLE)),
    (QIXTREE + ":-1015@" + QIXTREE + ".QixTree", type_init_text(-1015, QIXTREE + ".QixTree")),
    (QIXTREE + ":-1015@" + QIXTREE + ".QixTreeOptions", type_init_text(-1015, QIXTREE + ".QixTreeOptions")),
    (QIXTREE + ":-1017", type_init_text(-1017, QIXTREE + ".QixTree")),
    (QIXTREE + ":-1018", type_init_text(-1018, QIXTREE + ".QixTree")),
    (QIXTREE + ":-1016", type_init_text(-1016, QIXTREE + ".QixTree")),
    (QIXTREE + ":-1021@" + QIXTREE + ".QixTreeOptions", type_init_text(-1021, QIXTREE + ".QixTreeOptions")),
    (QIXTREE + ":-1014@" + QIXTREE + ".QixTreeOptions",
     type_init_text(-1014, QIXTREE, QIXTREE + ".QixTreeOptions")),
    (QIXTREE + ":-1022@__package__", module_init_text(-1022, QIXTREE)),
    (RTREE + ":-1003", module_init_text(-1003, RTREE)),
    (RTREE + ":-1015", type_init_text(-1015, DISPOSABLE)),
    (RTREE + ":-1015@" + RTREE + ".RTree", type_init_text(-1015, RTREE + ".RTree")),
    (RTREE + ":-1015@" + RTREE + ".RTreeOptions", type_init_text(-1015, RTREE + ".RTreeOptions")),
    (RTREE + ":-1017", type_init_text(-1017, RTREE + ".RTree")),
    (RTREE + ":-1018", type_init_text(-1018, RTREE + ".RTree")),
    (RTREE + ":-1016", type_init_text(-1016, RTREE + ".RTree")),
    (RTREE + ":-1016@" + RTREE + ".RTreeOptions", type_init_text(-1016, RTREE + ".RTreeOptions")),
    (RTREE + ":-1021", type_init_text(-1021, RTREE + ".RTree")),
    (RTREE + ":-1014", type_init_text(-1014, RTREE, RTREE + ".RTree")),
    (RTREE + ":-1014@" + RTREE + ".RTreeOptions", type_init_text(-1014, RTREE, RTREE + ".RTreeOptions")),
    (RTREE + ":-1022@__package__", module_init_text(-1022, RTREE)),
    (RELATIONSHIP + ":-1003", module_init_text(-1003, RELATIONSHIP)),
    (RELATIONSHIP + ":-1002", module_init_text(-1002, RELATIONSHIP, JOINS)),
    (RELATIONSHIP + ":-1022@__package__", module_init_text(-1022, RELATIONSHIP)),
    (RELATIONSHIP + ":-1022@__path__", module_init_text(-1022, RELATIONSHIP)),
    (JOINS + ":-1003", module_init_text(-1003, JOINS)),
    (JOINS + ":-1015", type_init_text(-1015, J + "JoinByGeometryOptions")),
    (JOINS + ":-1015@" + J + "JoinOptions", type_init_text(-1015, J + "JoinOptions")),
    (JOINS + ":-1016", type_init_text(-1016, J + "JoinByGeometryOptions")),
    (JOINS + ":-1016@" + J + "JoinOptions", type_init_text(-1016, J + "JoinOptions")),
    (JOINS + ":-1021@" + J + "JoinOptions", type_init_text(-1021, J + "JoinOptions")),
    (JOINS + ":-1014", type_init_text(-1014, JOINS, J + "JoinByGeometryOptions")),
    (JOINS + ":-1014@" + J + "JoinOptions", type_init_text(-1014, JOINS, J + "JoinOptions")),
    (JOINS + ":-1022@__package__", module_init_text(-1022, JOINS)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        support.assert_steps_report(self, STEPS)

    def test_a_step_failing_without_an_exception_reports_alone(self):
        # No error pending: the report is raised with no cause.
        support.assert_steps_report_alone(self, (RTREE + ":-1017:noexc", JOINS + ":-1014:noexc", OPERATIONS + ":-1016:noexc"))

    def test_only_the_trees_store_interface_sets(self):
        support.assert_steps_not_taken(self, (RTREE + ":-1017@" + RTREE + ".RTreeOptions", QIXTREE + ":-1018@" + QIXTREE + ".QixTreeOptions",
                     OPERATIONS + ":-1017@" + O + "TransformationError", BUFFER + ":-1017@" + B + "CurveBuilder"))


if __name__ == "__main__":
    unittest.main()
