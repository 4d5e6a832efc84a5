"""Collection arguments on the .NET side: a Python list, sequence or
iterable handed over for a list, array, read-only list, enumerable or
collection parameter is read by .NET on entry to the member, each item
through the module's converter of the element.  A wrong item fails the call
with that converter's TypeError before the member does anything (a setter
stores nothing, a constructor makes no object, a method takes no answer);
good items are kept as the .NET collection the member holds, which its
getter gives back."""
import ctypes
import gc
import io
import sys
import unittest

import support
from support import calls_to, handle_of

terrik = None
interop = None
mirrant = None
runtime = None
answers = None

# The stand-in's controls that reach the objects a member kept.
KEPT_PROTOTYPES = (
    ("standin_property_handle", ctypes.c_int64, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_collection_length", ctypes.c_int32, [ctypes.c_int64]),
    ("standin_collection_item_handle", ctypes.c_int64, [ctypes.c_int64, ctypes.c_int32]),
    ("standin_new_stream", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
)

# A stand-in stream's capabilities: read, seek, write.
ALL_CAPS = 7


def setUpModule():
    global terrik, interop, mirrant, runtime, answers
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, KEPT_PROTOTYPES)
    answers = support.Answers(runtime)


def gdbtable():
    return terrik.common.formats.gdbtable


def graphics():
    return terrik.common.formats.mapinfo.graphicalobjects


def kml_styles():
    return terrik.formats.kml.styles


def layersmap():
    return terrik.geotools.layersmap


def labeling():
    return terrik.labeling


def coordinate(x=1.0, y=2.0):
    return terrik.common.Coordinate(x, y)


def position():
    return labeling().SimpleLabelPosition(terrik.common.Rectangle(0.0, 0.0, 10.0, 5.0), 0.0, 1.0)


def tetragon(index=0):
    return labeling().line.SymbolTetragon(0, 0, 10, 5, 0, index)


def chain():
    return terrik.topology.Chain([coordinate(0.0, 0.0), coordinate(1.0, 1.0)])


def dynamic_feature():
    """A wrapper of a new .NET DynamicFeature (the class has no constructor)."""
    from velmora import mirrant
    handle = support.class_runtime().standin_new_object(b"Velmora.Terrik.DynamicFeature")
    return terrik.DynamicFeature._reinterpret_obj(mirrant.Object(handle))


def axis():
    srs = terrik.spatialreferencing
    return srs.Axis("E", srs.AxisDirection.EAST)


class Setter(object):
    """A property set to a list with a wrong item: `owner` makes the
    receiver; `good` is set first, `bad` must then fail."""

    def __init__(self, owner, name, dotnet, delegate, good, bad):
        self.owner, self.name, self.dotnet, self.delegate = owner, name, dotnet, delegate
        self.good, self.bad = good, bad

    def attempt(self, test):
        receiver = self.owner()
        setattr(receiver, self.name, self.good())
        before = len(getattr(receiver, self.name))
        answers.queue(self.dotnet, self.delegate, "raise", ("System.InvalidOperationException", "not reached"))
        try:
            with test.assertRaises(TypeError) as caught:
                setattr(receiver, self.name, self.bad())
            # The setter stopped before its answer and stored nothing: the
            # good list is still there.
            test.assertEqual(answers.queued(self.dotnet, self.delegate), 1)
        finally:
            answers.clear(self.dotnet, self.delegate)
        test.assertEqual(len(getattr(receiver, self.name)), before)
        return caught.exception


class Call(object):
    """A constructor, method or static method given a list with a wrong
    item: no answer taken, no object made.  `make` gives the arguments (made
    before the handles are counted), `call` calls the member with them."""

    def __init__(self, dotnet, delegate, make, call):
        self.dotnet, self.delegate, self.make, self.call = dotnet, delegate, make, call

    def attempt(self, test):
        return self.attempt_with(test, self.make())

    def attempt_with(self, test, arguments):
        answers.queue(self.dotnet, self.delegate, "raise", ("System.InvalidOperationException", "not reached"))
        try:
            live = runtime.standin_live_handles()
            with test.assertRaises(TypeError) as caught:
                self.call(*arguments)
            test.assertEqual(answers.queued(self.dotnet, self.delegate), 1)
            test.assertEqual(runtime.standin_live_handles(), live)
        finally:
            answers.clear(self.dotnet, self.delegate)
        return caught.exception


class Fill(Call):
    """A method that fills the list it is handed, given one whose items .NET
    reads first: a wrong item fails before anything is appended, the list
    is left as it was."""

    def attempt(self, test):
        arguments = self.make()
        given = arguments[1]
        before = list(given)
        error = self.attempt_with(test, arguments)
        test.assertEqual(len(given), len(before))
        test.assertTrue(all(a is b for a, b in zip(given, before)))
        return error


GDB = "Velmora.Terrik.Common.Formats.GdbTable."
LAYERSMAP = "Velmora.Terrik.GeoTools.LayersMap."
GRAPHICS = "Velmora.Terrik.Common.Formats.MapInfo.GraphicalObjects."

# One row per element whose items only a default delegate read: the element,
# how the member is reached, and the text of the element's converter.
ROWS = [
    ("GdbCurveSegment, array setter",
     Setter(lambda: gdbtable().GdbMultiPartShape(), "curves", GDB + "GdbMultiPartShape", "set_Curves",
            lambda: [gdbtable().GdbBezierSegment()], lambda: [gdbtable().GdbBezierSegment(), 1]),
     "can't build GdbCurveSegment value from 'int'"),
    ("int32, array setter from a tuple",
     Setter(lambda: gdbtable().GdbMultiPartShape(), "parts_sizes", GDB + "GdbMultiPartShape", "set_PartsSizes",
            lambda: [1, 2], lambda: (3, "4")),
     "integer argument expected, got 'str'"),
    ("GraphicalObject, list setter",
     Setter(lambda: graphics().GraphicalCollection(), "elements", GRAPHICS + "GraphicalCollection", "set_Elements",
            lambda: [graphics().Point()], lambda: [graphics().Point(), coordinate()]),
     "can't build GraphicalObject value from 'velmora.terrik.common.Coordinate'"),
    ("MapInfo Polygon, list setter",
     Setter(lambda: graphics().Region(), "polygons", GRAPHICS + "Region", "set_Polygons",
            lambda: [graphics().Polygon()], lambda: [graphics().Polygon(), graphics().Region()]),
     "can't build Polygon value from 'velmora.terrik.common.formats.mapinfo.graphicalobjects.Region'"),
    ("list of Coordinate, list setter",
     Setter(lambda: graphics().Polyline(), "lines", GRAPHICS + "Polyline", "set_Lines",
            lambda: [[coordinate()]], lambda: [[coordinate()], 5]),
     "can't build List value from 'int'"),
    ("Coordinate inside a list of lists",
     Setter(lambda: graphics().Polyline(), "lines", GRAPHICS + "Polyline", "set_Lines",
            lambda: [[coordinate()]], lambda: [(coordinate(), "x")]),
     "can't build Coordinate value from 'str'"),
    ("KmlItemIcon, read-only list setter from a tuple",
     Setter(lambda: kml_styles().KmlListStyle(), "item_icons", "Velmora.Terrik.Formats.Kml.Styles.KmlListStyle",
            "set_ItemIcons", lambda: [kml_styles().KmlItemIcon()], lambda: (kml_styles().KmlItemIcon(), 7)),
     "can't build KmlItemIcon value from 'int'"),
    ("MapLayerOptions, array setter",
     Setter(lambda: layersmap().MapOptions(), "layers", LAYERSMAP + "MapOptions", "set_Layers",
            lambda: [layersmap().MapLayerOptions()], lambda: [layersmap().MapLayerOptions(), "x"]),
     "can't build MapLayerOptions value from 'str'"),
    ("MapRasterOptions, array setter from a tuple",
     Setter(lambda: layersmap().MapOptions(), "rasters", LAYERSMAP + "MapOptions", "set_Rasters",
            lambda: [layersmap().MapRasterOptions()], lambda: (layersmap().MapLayerOptions(),)),
     "can't build MapRasterOptions value from 'velmora.terrik.geotools.layersmap.MapLayerOptions'"),
    ("LabelPosition, list constructor argument",
     Call("Velmora.Terrik.Labeling.Label", "ctor_000_Label",
          lambda: ([position(), 5],), lambda positions: labeling().Label("A", None, positions, 1)),
     "can't build LabelPosition value from 'int'"),
    ("SymbolTetragon, read-only list constructor argument from a tuple",
     Call("Velmora.Terrik.Labeling.Line.CompoundLabelPosition", "ctor_000_CompoundLabelPosition",
          lambda: ((tetragon(), 5),), lambda parts: labeling().line.CompoundLabelPosition(parts, 1.5)),
     "can't build SymbolTetragon value from 'int'"),
    ("PlacedCharacter, array method argument",
     Call("Velmora.Terrik.Painting.Painter", "call_000_DrawCharacters",
          lambda: (terrik.painting.Painter(None), [terrik.painting.PlacedCharacter(), 2.5]),
          lambda painter, path: painter.draw_characters(path)),
     "can't build PlacedCharacter value from 'float'"),
    ("Coordinate, enumerable method argument from a generator",
     Call("Velmora.Terrik.Painting.PolylinesShape", "call_000_AddPolyline",
          lambda: (terrik.painting.PolylinesShape(), (c for c in (coordinate(), None))),
          lambda shape, coordinates: shape.add_polyline(coordinates)),
     "can't build Coordinate value from 'NoneType'"),
    ("TopologyGeometry, list static method argument",
     Call("Velmora.Terrik.Topology.Graph.PlanarGraph", "call_002_Build",
          lambda: ([terrik.topology.TopologyGeometry(), "g"],),
          lambda geometries: terrik.topology.graph.PlanarGraph.build(geometries)),
     "can't build TopologyGeometry value from 'str'"),
    ("Axis, collection static method argument",
     Call("Velmora.Terrik.SpatialReferencing.SpatialReferenceSystem", "call_000_CreateLocal",
          lambda: ([axis(), 3],),
          lambda axes: terrik.spatialreferencing.SpatialReferenceSystem.create_local("n", None, None, axes, None)),
     "can't build Axis value from 'int'"),
    ("object, array method argument",
     Call("Velmora.Terrik.DynamicFeature", "call_000_SetValues",
          lambda: (dynamic_feature(), [1, "a", {1}]), lambda feature, values: feature.set_values(values)),
     "unknown variant type"),
    ("Chain, enumerable constructor argument",
     Call("Velmora.Terrik.Topology.ContainmentTree", "ctor_000_ContainmentTree",
          lambda: ([chain(), coordinate()],), lambda chains: terrik.topology.ContainmentTree(chains)),
     "can't build Chain value from 'velmora.terrik.common.Coordinate'"),
]


def bezier():
    return terrik.common.BezierCurve(coordinate(0.0, 0.0), coordinate(1.0, 1.0), coordinate(2.0, 1.0),
                                     coordinate(3.0, 0.0))


def arc():
    return terrik.common.CircularArc(0.0, 0.0, 1.0, 1.0, 2.0, 0.0)


def point(x=1.0, y=2.0):
    return terrik.geometries.Point(x, y)


def ring():
    return terrik.geometries.LinearRing([point(0.0, 0.0), point(1.0, 0.0), point(0.0, 1.0), point(0.0, 0.0)])


COMMON = "Velmora.Terrik.Common."
GEOMETRIES = "Velmora.Terrik.Geometries."

# The lists a linearisation fills, each with a wrong item, and the text of
# the Coordinate converter: a str is a sized sequence of one-character strs.
FILLED = [
    ("a list", lambda: [None], "NoneType"),
    ("a list with a good item first", lambda: [coordinate(), None], "NoneType"),
    ("a str", lambda: "ab", "str"),
    ("a tuple", lambda: (None,), "NoneType"),
]

# The linearisations: the member, its class, its delegate, the receiver and
# the call.
LINEARIZATIONS = [
    ("BezierCurve.linearize", "BezierCurve", "call_000_Linearize", bezier,
     lambda curve, items: curve.linearize(items, 1)),
    ("CircularArc.linearize", "CircularArc", "call_000_Linearize", arc,
     lambda curve, items: curve.linearize(items, 0.5, True)),
    ("CircularArc.linearize with the index of mid", "CircularArc", "call_001_Linearize", arc,
     lambda curve, items: curve.linearize(items, 0.5, True, [])),
]

# One row per member of hand-written behaviour: it reads its collection
# arguments as the defaults do, before its scripted answer and before its
# behaviour runs.
HAND_WRITTEN_ROWS = [
    ("%s, %s" % (member, label),
     Fill(COMMON + owner, delegate, lambda receiver=receiver, make=make: (receiver(), make()), call),
     "can't build Coordinate value from '%s'" % name)
    for member, owner, delegate, receiver, call in LINEARIZATIONS
    for label, make, name in FILLED
] + [
    ("LineString, enumerable constructor argument from a generator",
     Call(GEOMETRIES + "LineString", "ctor_001_LineString",
          lambda: ((p for p in (point(), 1)),), lambda points: terrik.geometries.LineString(points)),
     "can't build IPoint value from 'int'"),
    ("Polygon, enumerable constructor argument from a tuple",
     Call(GEOMETRIES + "Polygon", "ctor_002_Polygon",
          lambda: (ring(), (ring(), "r")), lambda exterior, rings: terrik.geometries.Polygon(exterior, rings)),
     "can't build ILinearRing value from 'str'"),
    ("GeometryCollection.add_range, enumerable method argument",
     Call(GEOMETRIES + "GeometryCollection", "call_000_AddRange",
          lambda: (terrik.geometries.GeometryCollection(), [point(), 5]),
          lambda collection, members: collection.add_range(members)),
     "can't build IGeometry value from 'int'"),
    ("Chain, read-only list constructor argument from a tuple",
     Call("Velmora.Terrik.Topology.Chain", "ctor_000_Chain",
          lambda: ((coordinate(), None),), lambda cs: terrik.topology.Chain(cs)),
     "can't build Coordinate value from 'NoneType'"),
    ("StrokeTemplates.is_equal_pattern, array static method arguments",
     Call("Velmora.Terrik.Painting.StrokeTemplates", "call_000_IsEqualPattern",
          lambda: ([1.0, 2.0], [1.0, "2"]),
          lambda multipliers, pattern: terrik.painting.StrokeTemplates.is_equal_pattern(multipliers, pattern)),
     "numeric argument expected, got 'str'"),
]


class WrongItemTest(support.HandleBalance):

    def test_a_wrong_item_fails_before_the_member_does_anything(self):
        for name, row, text in ROWS:
            with self.subTest(row=name):
                error = row.attempt(self)
                self.assertEqual(str(error), text)

    def test_hand_written_behaviour_reads_first_too(self):
        for name, row, text in HAND_WRITTEN_ROWS:
            with self.subTest(row=name):
                error = row.attempt(self)
                self.assertEqual(str(error), text)


class CountedSequence(object):
    """A sized sequence that counts the reads of its items."""

    def __init__(self, items):
        self.items, self.reads = list(items), 0

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        self.reads += 1
        return self.items[index]


class ReadOnceTest(support.HandleBalance):
    """The items a delegate with hand-written behaviour read on entry are
    the ones its behaviour works with: nothing is read twice, so a
    generator's items all arrive."""

    def test_a_generator_reaches_the_behaviour_whole(self):
        line = terrik.geometries.LineString(p for p in (point(1.0, 2.0), point(3.0, 4.0)))
        self.assertEqual([(p.x, p.y) for p in line], [(1.0, 2.0), (3.0, 4.0)])
        collection = terrik.geometries.GeometryCollection()
        collection.add_range(p for p in (point(), point()))
        self.assertEqual(collection.count, 2)

    def test_each_item_of_a_sequence_is_read_once(self):
        given = CountedSequence([coordinate(1.0, 2.0), coordinate(3.0, 4.0)])
        chain = terrik.topology.Chain(given)
        self.assertEqual(given.reads, 2)
        self.assertEqual([(c.x, c.y) for c in chain], [(1.0, 2.0), (3.0, 4.0)])
        # A linearisation's sized sequence is read as a copy: its items are
        # read, none added.
        given = CountedSequence([coordinate(5.0, 6.0)])
        index = []
        arc().linearize(given, 0.5, True, index)
        self.assertEqual(given.reads, 1)
        self.assertEqual(len(given.items), 1)
        # Start follows the one item of the copy, then Mid.
        self.assertEqual(index, [2])


class GoodItemsTest(support.HandleBalance):

    def test_a_setter_keeps_the_items_as_its_collection(self):
        g = gdbtable()
        part = g.GdbMultiPartShape()
        segments = [g.GdbBezierSegment(), None, g.GdbCircularArcSegment()]
        part.curves = segments
        curves = part.curves
        self.assertEqual(type(curves).__name__, "_ArrayWrapper_BAA65561")
        self.assertEqual([c == s for c, s in zip(curves, segments)], [True, True, True])
        self.assertIsNone(curves[1])
        part.parts_sizes = (4, 5)
        self.assertEqual(list(part.parts_sizes), [4, 5])
        options = terrik.relationship.joins.JoinOptions()
        options.join_attribute_names = ["id", "name"]
        names = options.join_attribute_names
        self.assertEqual(type(names).__name__, "_ListWrapper_CBE911FC")
        self.assertEqual(list(names), ["id", "name"])

    def test_a_nested_list_is_kept_as_lists(self):
        line = graphics().Polyline()
        line.lines = [[coordinate(1.0, 2.0)], (coordinate(3.0, 4.0), coordinate(5.0, 6.0))]
        self.assertEqual([[(c.x, c.y) for c in inner] for inner in line.lines],
                         [[(1.0, 2.0)], [(3.0, 4.0), (5.0, 6.0)]])

    def test_a_constructor_keeps_what_it_read(self):
        symbols = (tetragon(3), tetragon(4))
        compound = labeling().line.CompoundLabelPosition(symbols, 1.5)
        self.assertEqual([p == s for p, s in zip(compound.parts, symbols)], [True, True])
        self.assertEqual(len(compound.parts), 2)

    def test_none_and_a_dotnet_collection_are_kept_as_given(self):
        g = gdbtable()
        part = g.GdbMultiPartShape()
        part.curves = [g.GdbBezierSegment()]
        kept = part.curves
        other = g.GdbMultiPartShape()
        other.curves = kept
        # The same .NET array: a write through one shows in the other.
        kept[0] = None
        self.assertEqual(list(other.curves), [None])
        other.curves = None
        self.assertIsNone(other.curves)


def pixels(value):
    rendering = terrik.rendering
    return rendering.Measurement(value, rendering.Unit.PIXELS)


def add_number(generic, handle, value):
    return generic.standin_generic_add_double(handle, value)


def add_measurement(generic, handle, value):
    item = pixels(value)
    return generic.standin_generic_add_object(handle, support.handle_of(item))


SYMBOLIZERS = "Velmora.Terrik.Rendering.Symbolizers."

# The enumerable setters of hand-written behaviour once: the receiver, the
# property, its class and setter delegate, the element's code, a good item
# of a number and the number of an item read back, how a number is added to
# a .NET collection of the code, and the text of the element's converter.
ENUMERABLE_SETTERS = [
    ("PainterPenOptions.dash_pattern", lambda: terrik.painting.PainterPenOptions(), "dash_pattern",
     "Velmora.Terrik.Painting.PainterPenOptions", "set_DashPattern", b"1BA766B5", float, float, add_number,
     "numeric argument expected, got 'NoneType'"),
    ("SimpleFill.stroke_dash_pattern", lambda: terrik.rendering.symbolizers.SimpleFill(), "stroke_dash_pattern",
     SYMBOLIZERS + "SimpleFill", "set_StrokeDashPattern", b"D5792BD7", pixels, lambda m: m.value,
     add_measurement, "can't build Measurement value from 'NoneType'"),
    ("SimpleLine.dash_pattern", lambda: terrik.rendering.symbolizers.SimpleLine(), "dash_pattern",
     SYMBOLIZERS + "SimpleLine", "set_DashPattern", b"D5792BD7", pixels, lambda m: m.value,
     add_measurement, "can't build Measurement value from 'NoneType'"),
    ("SimpleMarker.stroke_dash_pattern", lambda: terrik.rendering.symbolizers.SimpleMarker(), "stroke_dash_pattern",
     SYMBOLIZERS + "SimpleMarker", "set_StrokeDashPattern", b"D5792BD7", pixels, lambda m: m.value,
     add_measurement, "can't build Measurement value from 'NoneType'"),
]

CONTAINERS = [("list", list), ("tuple", tuple), ("generator", lambda items: (item for item in items))]


class EnumerableSetterTest(support.HandleBalance):

    def test_a_python_iterable_is_read_and_its_items_kept(self):
        for label, owner, name, dotnet, delegate, _, item, number, _, text in ENUMERABLE_SETTERS:
            for shape, make in CONTAINERS:
                with self.subTest(setter=label, given=shape):
                    receiver = owner()
                    given = make([item(1.0), item(2.5)])
                    setattr(receiver, name, given)
                    self.assertIsNot(getattr(receiver, name), given)
                    # Read twice: a kept generator would be spent after the first.
                    for _ in range(2):
                        self.assertEqual([number(x) for x in getattr(receiver, name)], [1.0, 2.5])
                    answers.queue(dotnet, delegate, "raise", ("System.InvalidOperationException", "not reached"))
                    try:
                        with self.assertRaises(TypeError) as caught:
                            setattr(receiver, name, make([item(3.0), None, "x"]))
                        self.assertEqual(answers.queued(dotnet, delegate), 1)
                    finally:
                        answers.clear(dotnet, delegate)
                    self.assertEqual(str(caught.exception), text)
                    self.assertEqual([number(x) for x in getattr(receiver, name)], [1.0, 2.5])

    def test_none_and_a_dotnet_enumerable_are_kept_as_given(self):
        generic = support.generic_runtime()
        for label, owner, name, _, _, code, _, number, add, _ in ENUMERABLE_SETTERS:
            with self.subTest(setter=label):
                receiver = owner()
                iterable = getattr(terrik._plexor._generic, "_IterableWrapper_" + code.decode())
                pattern = support.generic_wrapper(iterable, generic.standin_generic_new(code, support.GENERIC_LIST))
                setattr(receiver, name, pattern)
                # The same .NET collection: an item added to it later shows.
                self.assertEqual(add(generic, support.handle_of(pattern), 4.0), 0)
                self.assertEqual([number(x) for x in getattr(receiver, name)], [4.0])
                setattr(receiver, name, None)
                self.assertIsNone(getattr(receiver, name))


MULTI = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_MultiStr_5B067C50"


class StreamElementTest(support.HandleBalance):
    """The stream elements of MultiStreamPath's stream array: a Python
    stream crosses as itself (kind 2), as a stream argument does, and is
    kept as the stand-in's PythonStream over it, which holds a reference of
    its own until the array goes; .NET streams and None are kept as given."""

    def kept(self, path):
        """The elements of the path's Streams array: None for null, else
        (the element's .NET type, a stream wrapper of the element)."""
        handle = runtime.standin_property_handle(handle_of(path), b"Streams")
        self.assertNotEqual(handle, 0)
        array = mirrant.Object(handle)
        self.assertEqual(runtime.standin_type_name_of(handle), b"Velmora.Standin.Array`1[D28651D3]")
        elements = []
        for index in range(runtime.standin_collection_length(handle)):
            element = runtime.standin_collection_item_handle(handle, index)
            if element == 0:
                elements.append(None)
                continue
            name = runtime.standin_type_name_of(element).decode()
            elements.append((name, interop._StreamWrapper._reinterpret_obj(mirrant.Object(element))))
        del array
        return elements

    def test_python_streams_are_kept_beside_dotnet_streams(self):
        for container, kind in ((list, 2), (tuple, 3)):
            with self.subTest(container=container.__name__):
                python = io.BytesIO(b"py")
                dotnet = interop._StreamWrapper._reinterpret_obj(
                    mirrant.Object(runtime.standin_new_stream(None, b"net", 3, ALL_CAPS)))
                streams = container([python, dotnet, None])
                before = sys.getrefcount(python)
                runtime.standin_journal_clear()
                path = terrik.MultiStreamPath("a.shp", ["a.shp"], streams)
                entries = calls_to(MULTI)
                self.assertEqual(len(entries), 1, entries)
                self.assertRegex(entries[0], r'^ctor_000_MultiStreamPath\("a.shp", \{2,\d+\}, \{%d,\d+\}\)$' % kind)
                # One reference more: the PythonStream's own.
                self.assertEqual(sys.getrefcount(python), before + 1)
                kept = self.kept(path)
                self.assertEqual([element and element[0] for element in kept],
                                 ["Velmora.Standin.PythonStream", "System.IO.MemoryStream", None])
                # The .NET view reads the very Python stream; the .NET
                # stream is the one handed in (its position is shared).
                self.assertEqual(kept[0][1].read(), b"py")
                self.assertEqual(python.tell(), 2)
                self.assertEqual(kept[1][1].read(), b"net")
                self.assertEqual(dotnet.tell(), 3)
                del kept, path
                gc.collect()
                self.assertEqual(sys.getrefcount(python), before)

    def test_a_wrong_element_fails_and_keeps_nothing(self):
        python = io.BytesIO(b"py")
        for streams in ([python, 5], (python, 5), [5, python]):
            with self.subTest(streams=repr(streams)):
                before = sys.getrefcount(python)
                live = runtime.standin_live_handles()
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    terrik.MultiStreamPath("a.shp", ["a.shp"], streams)
                self.assertEqual(str(caught.exception), "can't build Stream from 'int'")
                # .NET was reached, and made nothing.
                self.assertEqual(len(calls_to(MULTI)), 1)
                self.assertEqual(runtime.standin_live_handles(), live)
                # The PythonStream made for a good element before the wrong
                # one went with its reference.
                self.assertEqual(sys.getrefcount(python), before)


if __name__ == "__main__":
    unittest.main()
