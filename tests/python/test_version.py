"""The module version type and the package's two version objects."""
import ctypes
import struct
import unittest

import support


def fnv1a_of_numbers(*numbers):
    """32-bit FNV-1a over the four numbers, little-endian, as a signed value
    with -1 moved to -2 (independent of the module's code)."""
    h = 0x811C9DC5
    for byte in bytearray(struct.pack("<4i", *numbers)):
        h ^= byte
        h = (h * 16777619) & 0xFFFFFFFF
    if h >= 0x80000000:
        h -= 0x100000000
    return -2 if h == -1 else h


class VersionObjectsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import velmora.terrik as package
        cls.package = package
        cls.version = package.VERSION
        cls.threshold = package._BACKWARD_COMPATIBILITY_THRESHOLD
        cls.type = package._ModuleVersionType

    def test_fields_and_texts(self):
        for obj, numbers, text in ((self.version, (26, 6, 0, 0), "26.6.0.0"),
                                   (self.threshold, (22, 6, 0, 0), "22.6.0.0")):
            with self.subTest(text=text):
                self.assertIs(type(obj), self.type)
                self.assertEqual((obj.major, obj.minor, obj.patch, obj.sub), numbers)
                for value in (obj.major, obj.minor, obj.patch, obj.sub):
                    self.assertIs(type(value), int)
                self.assertEqual(str(obj), text)
                self.assertIs(type(str(obj)), str)
                self.assertEqual(repr(obj), "<velmora.terrik._ModuleVersionType: %s>" % text)
                # The view is the text object itself, the same that str() gives.
                self.assertIs(obj.view, str(obj))
                self.assertIs(obj.view, obj.view)

    def test_comparisons(self):
        v, t = self.version, self.threshold
        self.assertTrue(v > t)
        self.assertTrue(v >= t)
        self.assertTrue(t < v)
        self.assertTrue(t <= v)
        self.assertTrue(v != t)
        self.assertFalse(v == t)
        self.assertFalse(v < t)
        self.assertTrue(v == v and v <= v and v >= v)
        self.assertFalse(v != v or v < v or v > v)

    def test_other_types_are_not_comparable(self):
        for other in ((26, 6, 0, 0), "26.6.0.0", 26, None, object()):
            with self.subTest(other=other):
                self.assertIs(self.version.__eq__(other), NotImplemented)
                self.assertIs(self.version.__lt__(other), NotImplemented)
                self.assertFalse(self.version == other)
                self.assertTrue(self.version != other)
                with self.assertRaises(TypeError):
                    self.version < other
                with self.assertRaises(TypeError):
                    other >= self.version

    def test_sibling_version_objects_are_another_type(self):
        # The siblings' version objects share the layout but not the type:
        # comparisons between them are not defined.
        import velmora.holmgard
        sibling = velmora.holmgard.VERSION
        self.assertIsNot(type(sibling), self.type)
        self.assertIs(self.version.__eq__(sibling), NotImplemented)
        with self.assertRaises(TypeError):
            self.version > sibling

    def test_hash(self):
        self.assertEqual(hash(self.version), fnv1a_of_numbers(26, 6, 0, 0))
        self.assertEqual(hash(self.threshold), fnv1a_of_numbers(22, 6, 0, 0))
        self.assertLess(hash(self.version), 0)
        self.assertEqual({self.version: 1}[self.version], 1)

    def test_type_cannot_be_called_or_subclassed(self):
        with self.assertRaises(TypeError):
            self.type()
        with self.assertRaises(TypeError):
            self.type(26, 6, 0, 0, "26.6.0.0")
        with self.assertRaises(TypeError):
            type("Sub", (self.type,), {})

    def test_attributes_are_read_only(self):
        for name in ("major", "minor", "patch", "sub", "view"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(self.version, name, 1)
        with self.assertRaises(AttributeError):
            self.version.other = 1
        self.assertFalse(hasattr(self.version, "__dict__"))

    def test_layout(self):
        # header, four int32 numbers, then the text pointer
        self.assertEqual(self.type.__basicsize__,
                         object.__basicsize__ + 16 + ctypes.sizeof(ctypes.c_void_p))
        self.assertEqual(self.type.__itemsize__, 0)


class VersionNumbersTest(unittest.TestCase):
    """Rewrites the numbers of the package's objects in place (in a fresh
    interpreter) to reach cases no start-up object has."""

    SCRIPT = r"""
import ctypes, velmora.terrik as t
def set_numbers(obj, *numbers):
    for i, n in enumerate(numbers):
        ctypes.c_int32.from_address(id(obj) + object.__basicsize__ + 4 * i).value = n
v, th = t.VERSION, t._BACKWARD_COMPATIBILITY_THRESHOLD
"""

    def run_script(self, body):
        result = support.run_fresh(self.SCRIPT + body)
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.split()

    def test_same_numbers_different_texts(self):
        out = self.run_script("""
set_numbers(th, 26, 6, 0, 0)
print(str(th), v == th, v != th, v <= th, v < th, hash(v) == hash(th), len({v, th}))
""")
        self.assertEqual(out, ["22.6.0.0", "True", "False", "True", "False", "True", "1"])

    def test_hash_of_minus_one_becomes_minus_two(self):
        # FNV-1a of (3, 0, 0, 618139235) is 0xFFFFFFFF.
        self.assertEqual(fnv1a_of_numbers(3, 0, 0, 618139235), -2)
        out = self.run_script("""
set_numbers(v, 3, 0, 0, 618139235)
print(hash(v))
""")
        self.assertEqual(out, ["-2"])

    def test_numbers_compare_signed_and_in_order(self):
        cases = [
            # (version numbers, threshold numbers, version > threshold)
            ((1, 0, 0, 0), (0, 9, 9, 9), True),
            ((0, 0, 0, -1), (0, 0, 0, 0), False),
            ((-5, 0, 0, 0), (1, 0, 0, 0), False),
            ((2147483647, 0, 0, 0), (-2147483648, 0, 0, 0), True),
            ((1, 2, 3, 5), (1, 2, 3, 4), True),
            ((1, 2, 4, 0), (1, 3, 0, 0), False),
        ]
        body = "".join("set_numbers(v, *%r); set_numbers(th, *%r); print(v > th, v < th)\n"
                       % (a, b) for a, b, _ in cases)
        out = self.run_script(body)
        for i, (a, b, greater) in enumerate(cases):
            with self.subTest(version=a, threshold=b):
                self.assertEqual(out[2 * i:2 * i + 2], [str(greater), str(not greater)])

    def test_hash_follows_the_numbers(self):
        cases = [(0, 0, 0, 0), (1, 2, 3, 4), (-1, -1, -1, -1), (24, 5, 3, 0)]
        body = "".join("set_numbers(v, *%r); print(hash(v))\n" % (c,) for c in cases)
        out = self.run_script(body)
        self.assertEqual(out, [str(fnv1a_of_numbers(*c)) for c in cases])


if __name__ == "__main__":
    unittest.main()
