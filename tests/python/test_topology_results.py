"""The collection, iterable and class results of the topology and graph
members, each through a scripted answer of its delegate: an object of a
.NET class that no module registers comes back as the member's declared
wrapper type, and a null answer as None."""
import ctypes
import unittest

import support

terrik, interop, mirrant, runtime = support.package_modules()
top = terrik.topology
graph = terrik.topology.graph
generic = terrik._plexor._generic

NET = "Velmora.Terrik.Topology."
GRAPH_NET = NET + "Graph."
# A plain .NET class: no Python type is registered for it, so an interface
# result of it takes the declared type.
UNREGISTERED = "Velmora.Test.TopologyResult"

support.declare(runtime, (("standin_define_type", None, [ctypes.c_char_p] * 3 + [ctypes.c_int32]),))
runtime.standin_define_type(UNREGISTERED.encode(), None, None, 0)


def wrapper_of(cls, dotnet):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


# (receiver class, its .NET full name, delegate, how the member is read,
#  the declared result type, the object answered for it)
CASES = [
    (top.TopologyGeometry, NET + "TopologyGeometry", "get_ExteriorRings", lambda r: r.exterior_rings,
     "_IReadOnlyColWrapper_B9CAA82D", UNREGISTERED),
    (top.TopologyGeometry, NET + "TopologyGeometry", "get_InteriorRings", lambda r: r.interior_rings,
     "_IReadOnlyColWrapper_B9CAA82D", UNREGISTERED),
    (top.TopologyGeometry, NET + "TopologyGeometry", "get_Lines", lambda r: r.lines,
     "_IReadOnlyColWrapper_B9CAA82D", UNREGISTERED),
    (top.TopologyGeometry, NET + "TopologyGeometry", "get_Points", lambda r: r.points,
     "_IReadOnlyColWrapper_62BB5C86", UNREGISTERED),
    (top.TopologyGeometry, NET + "TopologyGeometry", "call_000_GetIntersections",
     lambda r: r.get_intersections(), "_IterableWrapper_F9DFB34C", UNREGISTERED),
    (top.ContainmentTree, NET + "ContainmentTree", "get_TopLevelNodes", lambda r: r.top_level_nodes,
     "_IReadOnlyColWrapper_604FE355", UNREGISTERED),
    (top.ContainmentTree, NET + "ContainmentTree", "get_Nodes", lambda r: r.nodes,
     "_IterableWrapper_604FE355", UNREGISTERED),
    (top.ContainmentTreeNode, NET + "ContainmentTreeNode", "get_Children", lambda r: r.children,
     "_IReadOnlyColWrapper_604FE355", UNREGISTERED),
    (top.Chain, NET + "Chain", "call_000_TakeCoordinatesDangerous", lambda r: r.take_coordinates_dangerous(),
     "_ListWrapper_62BB5C86", UNREGISTERED),
    (graph.PlanarGraph, GRAPH_NET + "PlanarGraph", "get_Edges", lambda r: r.edges,
     "_IColWrapper_FD95F768", UNREGISTERED),
    (graph.PlanarGraph, GRAPH_NET + "PlanarGraph", "get_EdgeEnds", lambda r: r.edge_ends,
     "_IReadOnlyListWrapper_320151C8", UNREGISTERED),
    (graph.PlanarGraph, GRAPH_NET + "PlanarGraph", "call_000_GetIntersectionMatrix",
     lambda r: r.get_intersection_matrix(), top.IntersectionMatrix, NET + "IntersectionMatrix"),
    (graph.NodeMap, GRAPH_NET + "NodeMap", "get_Coordinates", lambda r: r.coordinates,
     "_IterableWrapper_62BB5C86", UNREGISTERED),
    (graph.EdgeEndStar, GRAPH_NET + "EdgeEndStar", "call_000_EnumerateClockwise",
     lambda r: r.enumerate_clockwise(), "_IterableWrapper_320151C8", UNREGISTERED),
    (graph.EdgeEndStar, GRAPH_NET + "EdgeEndStar", "call_000_EnumerateCounterClockwise",
     lambda r: r.enumerate_counter_clockwise(), "_IterableWrapper_320151C8", UNREGISTERED),
    (graph.EdgeEndStar, GRAPH_NET + "EdgeEndStar", "call_000_EnumerateClockwiseFrom",
     lambda r: r.enumerate_clockwise_from(None), "_IterableWrapper_320151C8", UNREGISTERED),
    (graph.EdgeEndStar, GRAPH_NET + "EdgeEndStar", "call_000_EnumerateCounterClockwiseFrom",
     lambda r: r.enumerate_counter_clockwise_from(None), "_IterableWrapper_320151C8", UNREGISTERED),
]


class ResultTypeTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.addCleanup(self.answers.clear)

    def test_each_result_is_its_declared_type_and_none_for_null(self):
        for cls, dotnet, delegate, read, declared, answered in CASES:
            expected = getattr(generic, declared) if isinstance(declared, str) else declared
            with self.subTest(member=delegate):
                receiver = wrapper_of(cls, dotnet)
                self.answers.queue(dotnet, delegate, "object", answered)
                self.answers.queue(dotnet, delegate, "null")
                result = read(receiver)
                self.assertIs(type(result), expected)
                self.assertIsNone(read(receiver))
                # Both answers were taken by the member's own delegate.
                self.assertEqual(self.answers.queued(dotnet, delegate), 0)
                del receiver, result


if __name__ == "__main__":
    unittest.main()
