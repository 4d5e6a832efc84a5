"""The spatial indexes: the R-tree's and the quadtree's open overloads, the
queries, the disposable trees as context managers, the option records and
IndexingException's two constructors."""
import unittest

import support
from support import overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
indexing = terrik.indexing
RTree = indexing.rtree.RTree
QixTree = indexing.qixtree.QixTree
common = terrik.common

RTREE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Indexing.PxrNs_RTree.PxrCs_RTree_C591B95E"
QIXTREE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Indexing.PxrNs_QixTree.PxrCs_QixTree_25A027E3"
EXCEPTION = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Indexing.PxrCs_Indexing_129CB5A0"
DISPOSE = "Velmora.Plexor.Interop.ObjectHost::Dispose(%d)"
PATH_REFUSED = "can't build AbstractPathInternal value from '%s'"


class TreesTest(support.HandleBalance):

    def setUp(self):
        self.path = common.LocalFilePath("towns.idx")
        self.path_handle = support.handle_of(self.path)
        self.answers = support.Answers(runtime)

    def test_no_constructor(self):
        for cls in (RTree, QixTree):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_rtree_open_picks_its_overload_by_the_arguments(self):
        options = indexing.rtree.RTreeOptions()
        given = support.handle_of(options)
        p = self.path_handle
        cases = [
            ((self.path, 8), {}, "call_000_Open(%d, 8)" % p),
            ((None, 5), {}, "call_000_Open(0, 5)"),
            ((self.path, options), {}, "call_002_Open(%d, %d)" % (p, given)),
            ((self.path, None), {}, "call_002_Open(%d, 0)" % p),
            (("towns.idx", options), {}, 'call_001_Open("towns.idx", %d)' % given),
            # None is no integer: the first overload refuses it.
            ((None, None), {}, "call_001_Open(null, 0)"),
            ((), {"path": None, "options": None}, "call_002_Open(0, 0)"),
            ((), {"filename": None, "options": None}, "call_001_Open(null, 0)"),
            ((), {"path": self.path, "max_values_per_node": 4}, "call_000_Open(%d, 4)" % p),
        ]
        for args, kwargs, call in cases:
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                tree = RTree.open(*args, **kwargs)
                self.assertIs(type(tree), RTree)
                self.assertEqual([c for c in support.calls_to(RTREE) if "Open" in c], [call])
                del tree

    def test_rtree_open_lists_every_overload_when_none_converts(self):
        cases = [
            (("towns.idx", 8), [PATH_REFUSED % "str", "can't build RTreeOptions value from 'int'", PATH_REFUSED % "str"]),
            ((self.path, "options"), ["integer argument expected, got 'str'", "can't build String from "
                                      "'velmora.terrik.common.LocalFilePath'", "can't build RTreeOptions value from 'str'"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    RTree.open(*args)
                self.assertEqual(overload_messages(self, caught), expected)
                self.assertEqual(support.calls_to(RTREE), [])
        with self.assertRaises(TypeError) as caught:
            RTree.open(self.path)
        self.assertEqual(len(overload_messages(self, caught)), 3)
        with self.assertRaises(TypeError) as caught:
            RTree.open(self.path, 2 ** 31)
        self.assertEqual(len(overload_messages(self, caught)), 3)
        with self.assertRaises(OverflowError):
            RTree.open_in_memory(2 ** 31)

    def test_qixtree_open(self):
        p = self.path_handle
        options = indexing.qixtree.QixTreeOptions()
        given = support.handle_of(options)
        for args, call in (((self.path,), "call_000_Open(%d)" % p), ((self.path, None), "call_001_Open(%d, 0)" % p),
                           ((self.path, options), "call_001_Open(%d, %d)" % (p, given))):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                self.assertIs(type(QixTree.open(*args)), QixTree)
                self.assertEqual(support.calls_to(QIXTREE), [call])
        with self.assertRaises(TypeError) as caught:
            QixTree.open("towns.idx")
        self.assertEqual(overload_messages(self, caught), [PATH_REFUSED % "str"] * 2)
        with self.assertRaises(TypeError) as caught:
            QixTree.open(self.path, indexing.rtree.RTreeOptions())
        self.assertEqual(overload_messages(self, caught)[1],
                         "can't build QixTreeOptions value from 'velmora.terrik.indexing.rtree.RTreeOptions'")

    def test_a_null_tree_is_none(self):
        self.answers.queue("Velmora.Terrik.Indexing.RTree.RTree", "call_000_OpenInMemory", "null")
        self.assertIsNone(RTree.open_in_memory(8))

    def test_insert_and_queries(self):
        tree = RTree.open_in_memory(16)
        handle = support.handle_of(tree)
        rectangle = common.BoundingRectangle(0.0, 0.0, 2.0, 2.0)
        box = support.handle_of(rectangle)
        self.assertIsNone(tree.insert(rectangle, 7))
        self.assertIsNone(tree.insert(None, 8))
        self.assertIsNone(tree.insert(data_extent=rectangle, data_id=2147483647))
        self.assertEqual(support.calls_to(RTREE), ["call_000_Insert(%d, %d, 7)" % (handle, box),
                                                   "call_000_Insert(%d, 0, 8)" % handle,
                                                   "call_000_Insert(%d, %d, 2147483647)" % (handle, box)])
        with self.assertRaises(OverflowError):
            tree.insert(rectangle, 2 ** 31)
        # A null list is None; a list is the mutable list wrapper of int32.
        self.assertIsNone(tree.where_intersects(rectangle))
        # The stand-in knows the generic list type once one list was made.
        generic = support.generic_runtime()
        generic.standin_free_handle(generic.standin_generic_new(b"A4A29720", support.GENERIC_LIST))
        self.answers.queue("Velmora.Terrik.Indexing.RTree.RTree", "call_000_WhereIntersects", "object",
                           "System.Collections.Generic.List`1[A4A29720]")
        found = tree.where_intersects(rectangle)
        self.assertEqual(type(found).__name__, "_ListWrapper_A4A29720")
        self.assertEqual(list(found), [])
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            tree.nearest_candidate_to(None)
        self.assertEqual(str(caught.exception), "can't build Coordinate value from 'NoneType'")
        self.assertEqual(support.calls_to(RTREE), [])
        tree.nearest_candidate_to(common.Coordinate(1.0, 2.0))
        self.assertEqual(support.delegates_called(RTREE), ["call_000_NearestCandidateTo"])
        self.answers.queue("Velmora.Terrik.Indexing.RTree.RTree", "get_IsNew", "bool", 1)
        self.assertIs(tree.is_new, True)
        self.assertIs(tree.is_new, False)
        quad = QixTree.open(self.path)
        runtime.standin_journal_clear()
        self.assertIsNone(quad.where_intersects_candidates(None))
        self.assertIsNone(quad.nearest_candidate_to(point=common.Coordinate(0.0, 0.0)))
        self.assertEqual(support.delegates_called(QIXTREE), ["call_000_WhereIntersectsCandidates",
                                                             "call_000_NearestCandidateTo"])
        self.assertFalse(hasattr(quad, "insert"))

    def test_a_with_block_disposes_the_tree_and_lets_its_error_through(self):
        for tree in (RTree.open_in_memory(4), QixTree.open(self.path)):
            with self.subTest(tree=type(tree).__name__):
                handle = support.handle_of(tree)
                with tree as inside:
                    self.assertIs(inside, tree)
                    self.assertNotIn(DISPOSE % handle, support.journal())
                self.assertEqual(support.journal().count(DISPOSE % handle), 1)
                runtime.standin_journal_clear()
                with self.assertRaises(KeyError):
                    with tree:
                        raise KeyError("inside")
                self.assertEqual(support.journal(), [DISPOSE % handle])
                # The handle stays until the wrapper goes.
                self.assertEqual(support.handle_of(tree), handle)
                self.assertIsNone(tree.__exit__(None, None, None, "more"))
                self.assertIn(interop._IDisposableWrapper, vars(type(tree))["_additional_interfaces"])
                self.assertIn(interop._IDisposableWrapper, vars(type(tree))["_implicit_interfaces"])

    def test_a_failed_disposable_table_fails_the_tree(self):
        out = support.fresh_outcomes(support.CHILD_OUTCOMES + """
import velmora.terrik as terrik
record("open", lambda: terrik.indexing.rtree.RTree.open_in_memory(1))
record("qix", lambda: terrik.indexing.qixtree.QixTree._type_of())
record("options", lambda: terrik.indexing.rtree.RTreeOptions())
print(json.dumps(outcomes))
""", missing="Velmora.Plexor.Interop.SiApiDisposable::btp_IsAssignable")
        for name in ("open", "qix"):
            self.assertEqual(out[name][:2], ["TypeError", "one or more refereced type is not initialized"])
            self.assertIn("SiApiDisposable", out[name][2][1])
        self.assertEqual(out["options"], ["ok", "RTreeOptions"])


class OptionsTest(support.HandleBalance):

    def test_the_integer_properties(self):
        for cls, names in ((indexing.rtree.RTreeOptions, ("max_values_per_node", "cache_size", "dirty_nodes_capacity")),
                           (indexing.bplustree.BPlusTreeOptions,
                            ("max_values_per_node", "cache_size", "dirty_nodes_capacity")),
                           (indexing.qixtree.QixTreeOptions, ("cache_size",))):
            options = cls()
            for name in names:
                with self.subTest(cls=cls.__name__, name=name):
                    setattr(options, name, 2147483647)
                    self.assertEqual(getattr(options, name), 2147483647)
                    with self.assertRaises(OverflowError):
                        setattr(options, name, 2147483648)
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, name, "12")
                    self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")
                    with self.assertRaises(TypeError):
                        delattr(options, name)
                    self.assertEqual(getattr(options, name), 2147483647)
            with self.assertRaises(TypeError):
                cls(1)

    def test_indexing_exception_constructors(self):
        runtime.standin_journal_clear()
        self.assertIs(type(indexing.IndexingException()), indexing.IndexingException)
        indexing.IndexingException("no node")
        indexing.IndexingException(message=None)
        self.assertEqual(support.calls_to(EXCEPTION), ["ctor_000_IndexingException()",
                                                       'ctor_001_IndexingException("no node")',
                                                       "ctor_001_IndexingException(null)"])
        with self.assertRaises(TypeError) as caught:
            indexing.IndexingException(5)
        self.assertEqual(overload_messages(self, caught)[1], "can't build String from 'int'")
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertFalse(issubclass(indexing.IndexingException, BaseException))

    def test_values_filter_type(self):
        kind = indexing.ValuesFilterType
        self.assertIs(kind(4), kind.EQUAL)
        self.assertEqual(kind.NOT_EQUAL, 5)
        self.assertEqual([m.name for m in kind], ["GREATER", "SMALLER", "GREATER_OR_EQUAL", "SMALLER_OR_EQUAL",
                                                  "EQUAL", "NOT_EQUAL"])
        self.assertEqual(kind.__module__, "velmora.terrik.indexing")


if __name__ == "__main__":
    unittest.main()
