"""The TypeError of an overload dispatch that no overload takes: its list
holds one message per overload, in overload order.  An overload that takes
fewer arguments than were given holds the interpreter's own argument-count
refusal in its place, whether the overloads before or after it failed on a
converter or on a missing argument."""
import unittest

import support
from support import overload_messages, missing_argument_text as missing, too_many_arguments_text as too_many

terrik = None

NUMERIC = "numeric argument expected, got '%s'"
COORDINATE = "can't build Coordinate value from '%s'"


def setUpModule():
    global terrik
    terrik, _, _, _ = support.package_modules()


def rectangle(*args, **kwargs):
    # Overloads (x, y, width, height), (top_left, size), ().
    return terrik.common.Rectangle(*args, **kwargs)


def transformation_exception(*args, **kwargs):
    # Overloads (), (message), (x, y, z, message).
    return terrik.spatialreferencing.TransformationException(*args, **kwargs)


def bursa_wolf(*args):
    # Overloads (dx, dy, dz), (dx, dy, dz, rx, ry, rz, scale).
    return terrik.spatialreferencing.BursaWolfParameters(*args)


def translate(*args):
    # An instance method: overloads (c), (x, y).
    return terrik.painting.Painter(None).translate(*args)


def from_center(*args):
    # A static method: overloads (center, start, end, clockwise),
    # (center, radius, start_angle_rad, end_angle_rad, clockwise).
    return terrik.common.CircularArc.from_center(*args)


# (what is called, the call, the whole list of messages)
CASES = [
    ("rectangle, three numbers", lambda: rectangle(1, 2, 3),
     [missing("height", 4), too_many(2, 3), too_many(0, 3)]),
    ("rectangle, a str first", lambda: rectangle("a", 2, 3, 4),
     [NUMERIC % "str", too_many(2, 4), too_many(0, 4)]),
    ("rectangle, three keywords", lambda: rectangle(x=1, y=2, width=3),
     [missing("height", 4), too_many(2, 3, keywords=True), too_many(0, 3, keywords=True)]),
    ("transformation exception, three numbers", lambda: transformation_exception(1, 2, 3),
     [too_many(0, 3), too_many(1, 3), missing("message", 4)]),
    ("transformation exception, two keywords", lambda: transformation_exception(message="m", x=1),
     [too_many(0, 2, keywords=True), too_many(1, 2, keywords=True), missing("y", 2)]),
    ("transformation exception, five arguments", lambda: transformation_exception("a", "b", "c", "d", "e"),
     [too_many(0, 5), too_many(1, 5), too_many(4, 5)]),
    ("bursa-wolf parameters, four numbers", lambda: bursa_wolf(1, 2, 3, 4),
     [too_many(3, 4), missing("ry", 5)]),
    ("translate, three numbers", lambda: translate(1, 2, 3),
     [too_many(1, 3), too_many(2, 3)]),
    ("translate, two str", lambda: translate("a", "b"),
     [too_many(1, 2), NUMERIC % "str"]),
    ("from_center, five ints", lambda: from_center(1, 2, 3, 4, 5),
     [too_many(4, 5), COORDINATE % "int"]),
    ("from_center, six arguments", lambda: from_center(1, 2, 3, 4, 5, 6),
     [too_many(4, 6), too_many(5, 6)]),
]


class OverloadListTest(support.HandleBalance):

    def test_every_message_in_overload_order(self):
        for name, call, messages in CASES:
            with self.subTest(case=name):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(overload_messages(self, caught), messages)


if __name__ == "__main__":
    unittest.main()
