"""The generated constructor defaults of the stand-in keep every argument in
the new object's property bag under the parameter's name, which the getter
of that name reads back: numbers, characters and enumerations as given,
value types as copies, the drawing colour by its value, and a nullable
argument as its value or, handed None, as null, which the getter gives
back as None.  A stream argument is kept as the stream .NET sees: a .NET
stream as itself, a Python stream as the stand-in's .NET view of it, which
holds a reference of its own until the object that keeps it goes."""
import ctypes
import gc
import io
import sys
import unittest

import support
from support import handle_of

terrik = None
interop = None
mirrant = None
runtime = None
brisken = None

# The stand-in's controls that reach what a constructor kept.
KEPT_PROTOTYPES = (
    ("standin_property_handle", ctypes.c_int64, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_new_stream", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
)

# A stand-in stream's capabilities: read, seek, write.
ALL_CAPS = 7


def setUpModule():
    global terrik, interop, mirrant, runtime, brisken
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, KEPT_PROTOTYPES)
    from velmora import brisken as module
    brisken = module


def styling():
    return terrik.common.formats.mapinfo.styling


def color(r, g, b):
    return styling().Color(r, g, b)


def coordinate(x, y):
    return terrik.common.Coordinate(x, y)


def measurement(value):
    rendering = terrik.rendering
    return rendering.Measurement(value, rendering.Unit(1))


def painter_pen():
    painting = terrik.painting
    style, join = painting.PenStyle(1), painting.PenLineJoin(2)
    return (painting.PainterPen(brisken.Color(0xFF0000FF), 2.5, style, join),
            {"color": brisken.Color(0xFF0000FF), "width": 2.5, "style": style, "line_join": join})


# One row per constructor: what it is, and a function that makes the
# object and names what each getter must give back.
ROWS = [
    ("Brush with a back colour",
     lambda: (styling().Brush(1, color(1, 2, 3), color(9, 9, 9)),
              {"pattern": 1, "fore_color": color(1, 2, 3), "back_color": color(9, 9, 9)})),
    ("Brush without a back colour",
     lambda: (styling().Brush(4, color(1, 2, 3), None),
              {"pattern": 4, "fore_color": color(1, 2, 3), "back_color": None})),
    ("Brush by keywords",
     lambda: (styling().Brush(back_color=color(7, 8, 9), fore_color=color(0, 0, 1), pattern=2),
              {"pattern": 2, "fore_color": color(0, 0, 1), "back_color": color(7, 8, 9)})),
    ("Pen",
     lambda: (styling().Pen(2, 3, color(4, 5, 6)), {"width": 2, "pattern": 3, "color": color(4, 5, 6)})),
    ("Symbol",
     lambda: (styling().Symbol(7, color(1, 1, 1), 8), {"shape": 7, "color": color(1, 1, 1), "size": 8})),
    ("BezierCurve",
     lambda: (terrik.common.BezierCurve(coordinate(1.0, 2.0), coordinate(3.0, 4.0), coordinate(5.0, 6.0),
                                        coordinate(7.0, 8.0)),
              {"c0": coordinate(1.0, 2.0), "c1": coordinate(3.0, 4.0), "c2": coordinate(5.0, 6.0),
               "c3": coordinate(7.0, 8.0)})),
    ("Ellipse",
     lambda: (terrik.common.Ellipse(coordinate(-1.0, 2.0), 3.0, 4.0, 0.5),
              {"center": coordinate(-1.0, 2.0), "x_radius": 3.0, "y_radius": 4.0, "rotation": 0.5})),
    ("DBaseField",
     lambda: (terrik.common.formats.dbase.DBaseField("id", "N", 10, 2, 1),
              {"name": "id", "type": "N", "length": 10, "decimals": 2, "offset": 1})),
    ("Map",
     lambda: (terrik.rendering.Map(measurement(3.0), measurement(4.0)),
              {"width": measurement(3.0), "height": measurement(4.0)})),
    ("PainterPen", painter_pen),
]


def shown(value):
    """What is compared: a drawing colour by its ARGB value, any other value
    as it is (value types compare by value)."""
    if isinstance(value, brisken.Color):
        return ("argb", value.argb)
    return value


class ConstructorArgumentsTest(support.HandleBalance):

    def test_every_argument_is_read_back_by_its_getter(self):
        for name, make in ROWS:
            with self.subTest(row=name):
                made, expected = make()
                for attribute, value in expected.items():
                    got = getattr(made, attribute)
                    if value is None:
                        self.assertIsNone(got, attribute)
                        continue
                    self.assertIs(type(got), type(value), attribute)
                    self.assertEqual(shown(got), shown(value), attribute)

    def test_the_getter_of_a_nullable_argument_reads_the_value_given(self):
        # The colour handed in, not another one: the comparison tells
        # colours apart.
        brush = styling().Brush(1, color(1, 2, 3), color(9, 9, 9))
        self.assertEqual(brush.back_color, color(9, 9, 9))
        self.assertNotEqual(brush.back_color, color(1, 2, 3))
        self.assertNotEqual(brush.back_color, color(9, 9, 8))


# The constructors whose generated default keeps a stream argument under
# `Stream`: what each is, and a function that makes one over a stream.
STREAM_CONSTRUCTORS = [
    ("XmlReplacedStreamReader(stream)",
     lambda stream: terrik.common.io.XmlReplacedStreamReader(stream)),
    ("XmlReplacedStreamReader(stream, encoding, detect)",
     lambda stream: terrik.common.io.XmlReplacedStreamReader(stream, "utf-8", True)),
    ("TrackingXmlReader(stream, dispose_stream)",
     lambda stream: terrik.common.formats.xml.TrackingXmlReader(stream, True)),
    ("XmlIndex2(stream)",
     lambda stream: terrik.common.formats.xml.XmlIndex2(stream)),
]


class StreamArgumentTest(support.HandleBalance):

    def kept_stream(self, made):
        """(the .NET type name, a stream wrapper) of what the object keeps
        under `Stream`, or None when it keeps nothing there."""
        handle = runtime.standin_property_handle(handle_of(made), b"Stream")
        if handle == 0:
            return None
        name = runtime.standin_type_name_of(handle).decode()
        return name, interop._StreamWrapper._reinterpret_obj(mirrant.Object(handle))

    def test_a_python_stream_is_kept_as_its_dotnet_view_until_the_object_goes(self):
        for name, make in STREAM_CONSTRUCTORS:
            with self.subTest(constructor=name):
                python = io.BytesIO(b"xy")
                before = sys.getrefcount(python)
                made = make(python)
                # One reference more: the view's own.
                self.assertEqual(sys.getrefcount(python), before + 1)
                kept = self.kept_stream(made)
                self.assertIsNotNone(kept, "nothing kept under Stream")
                self.assertEqual(kept[0], "Velmora.Standin.PythonStream")
                # The view reads the very stream handed in.
                self.assertEqual(kept[1].read(1), b"x")
                self.assertEqual(python.tell(), 1)
                del kept, made
                gc.collect()
                self.assertEqual(sys.getrefcount(python), before)

    def test_a_dotnet_stream_and_none_are_kept_as_given(self):
        for name, make in STREAM_CONSTRUCTORS:
            with self.subTest(constructor=name):
                dotnet = interop._StreamWrapper._reinterpret_obj(
                    mirrant.Object(runtime.standin_new_stream(None, b"net", 3, ALL_CAPS)))
                kept = self.kept_stream(make(dotnet))
                self.assertEqual(kept[0], "System.IO.MemoryStream")
                # The same stream: its position is shared.
                self.assertEqual(kept[1].read(2), b"ne")
                self.assertEqual(dotnet.tell(), 2)
                del kept, dotnet
                self.assertIsNone(self.kept_stream(make(None)))


if __name__ == "__main__":
    unittest.main()
