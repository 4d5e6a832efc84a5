"""The generated constructor defaults of the stand-in keep every argument in
the new object's property bag under the parameter's name, which the getter
of that name reads back: numbers, characters and enumerations as given,
value types as copies, the drawing colour by its value, and a nullable
argument as its value or, handed None, as null, which the getter gives
back as None."""
import unittest

import support

terrik = None
brisken = None


def setUpModule():
    global terrik, brisken
    terrik = support.package_modules()[0]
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


if __name__ == "__main__":
    unittest.main()
