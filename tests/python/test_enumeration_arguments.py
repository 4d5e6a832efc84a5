"""Enumeration arguments beyond the int32 range: a flag member with high
bits set fails as a plain int32 argument does, with the interpreter's own
OverflowError, and reaches no delegate."""
import unittest

import support

terrik = None
runtime = None

INT32_OVERFLOW = "Python int too large to convert to C int"


def setUpModule():
    global terrik, runtime
    terrik, _, _, runtime = support.package_modules()


class EnumerationRangeTest(support.HandleBalance):

    def test_a_member_beyond_int32_fails_as_a_plain_int32_does(self):
        top = terrik.topology
        labelings = terrik.rendering.labelings
        location = top.Location.INTERIOR
        labeling = labelings.SimpleLabeling()
        matrix = top.IntersectionMatrix()
        # (what is called, the member's class, the interop type whose
        # delegates must not be reached)
        cases = (
            ("IntersectionMatrix.set", lambda v: matrix.set(location, location, v),
             top.IntersectionMatrixDimension, matrix),
            ("IntersectionMatrix.set_at_least", lambda v: matrix.set_at_least(location, location, v),
             top.IntersectionMatrixDimension, matrix),
            ("SimpleLabeling.font_style", lambda v: setattr(labeling, "font_style", v),
             labelings.FontStyle, labeling),
        )
        for value in (2 ** 31, 2 ** 31 + 5, 2 ** 32 | 1):
            # The plain int32 argument of the same class, for comparison.
            with self.assertRaises(OverflowError) as plain:
                labeling.priority = value
            self.assertEqual(str(plain.exception), INT32_OVERFLOW)
            for name, call, enumeration, receiver in cases:
                member = enumeration(value)
                self.assertEqual(int(member), value)
                with self.subTest(member=name, value=value):
                    runtime.standin_journal_clear()
                    with self.assertRaises(OverflowError) as caught:
                        call(member)
                    self.assertEqual(str(caught.exception), str(plain.exception))
                    self.assertEqual(support.journal(), [])
        # In range, the same members reach .NET.
        runtime.standin_journal_clear()
        labeling.font_style = labelings.FontStyle(2 ** 31 - 1)
        self.assertEqual(len(support.journal()), 1)


if __name__ == "__main__":
    unittest.main()
