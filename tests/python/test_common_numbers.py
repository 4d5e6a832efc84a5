"""NumberOperations and Ensure of velmora.terrik.common: numbers and names
pass to their delegates unchanged and in order, the overloads chosen by
what the converters take, EPSILON read from .NET on every access, and the
guards reporting only through the .NET side."""
import math
import unittest

import support
from support import calls_to, journal

common = None
terrik = None
runtime = None

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
NUMBERS = PREFIX + "PxrCs_NumberOp_ED0B38A7"
ENSURE = PREFIX + "PxrCs_Ensure_0AED4CEA"
NUMERIC = "numeric argument expected, got '%s'"
INTEGER = "integer argument expected, got '%s'"
STRING = "can't build String from '%s'"
INT32_OVERFLOW = "Python int too large to convert to C int"


def setUpModule():
    global common, terrik, runtime
    terrik, _, _, runtime = support.package_modules()
    common = terrik.common


def overload_messages(test, caught):
    """The messages of a TypeError of a failed overload set."""
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    return messages


class NumberOperationsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_degrees_to_radians_takes_the_double_overload_for_every_number(self):
        N = common.NumberOperations
        for args, kwargs, shown in (((180,), {}, "180.000000"), ((180.0,), {}, "180.000000"),
                                    ((), {"degrees": 90}, "90.000000"),
                                    ((-45.5,), {}, "-45.500000"), ((2 ** 40,), {}, "1099511627776.000000")):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                result = N.degrees_to_radians(*args, **kwargs)
                self.assertIs(type(result), float)
                degrees = (args or tuple(kwargs.values()))[0]
                self.assertAlmostEqual(result, math.radians(degrees))
                self.assertEqual(calls_to(NUMBERS), ["call_000_DegreesToRadians(%s)" % shown])

    def test_degrees_to_radians_failing_both_overloads(self):
        for value, name in (("180", "str"), (None, "NoneType"), (True, "bool"), ([1], "list")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    common.NumberOperations.degrees_to_radians(value)
                self.assertEqual(overload_messages(self, caught), [NUMERIC % name, INTEGER % name])
        with self.assertRaises(TypeError) as caught:
            common.NumberOperations.degrees_to_radians()
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(journal(), [])

    def test_three_number_methods_pass_their_arguments_in_order(self):
        N = common.NumberOperations
        # (method, delegate, arguments, result): the stand-in's formulas
        # show which argument went where.
        cases = (
            ("nearly_equal", "NearlyEqual", (1.0, 1.05, 0.1), True),
            ("nearly_equal", "NearlyEqual", (1.0, 1.5, 0.1), False),
            ("nearly_equal_or_less", "NearlyEqualOrLess", (1.0, 2.0, 0.1), True),
            ("nearly_equal_or_less", "NearlyEqualOrLess", (2.0, 1.0, 0.1), False),
            ("nearly_equal_or_more", "NearlyEqualOrMore", (2.0, 1.0, 0.1), True),
            ("nearly_equal_or_more", "NearlyEqualOrMore", (1.0, 2.0, 0.1), False),
            ("strictly_more", "StrictlyMore", (2.0, 1.0, 0.5), True),
            ("strictly_more", "StrictlyMore", (2.0, 1.0, 1.5), False),
            ("strictly_less", "StrictlyLess", (1.0, 2.0, 0.5), True),
            ("strictly_less", "StrictlyLess", (2.0, 1.0, 0.5), False),
            ("clamp", "Clamp", (5.0, 0.0, 2.5), 2.5),
            ("clamp", "Clamp", (-1.0, 0.0, 2.5), 0.0),
            ("clamp", "Clamp", (0.1, 0.0, 2.5), 0.1),
        )
        for name, dotnet, args, expected in cases:
            with self.subTest(name=name, args=args):
                runtime.standin_journal_clear()
                result = getattr(N, name)(*args)
                self.assertIs(type(result), type(expected))
                self.assertEqual(result, expected)
                self.assertEqual(calls_to(NUMBERS), ["call_000_%s(%s)" % (
                    dotnet, ", ".join("%f" % a for a in args))])

    def test_keywords(self):
        N = common.NumberOperations
        self.assertIs(N.nearly_equal(epsilon=0.1, b=1.05, a=1), True)
        self.assertEqual(N.clamp(max=3, min=1, value=7), 3.0)
        self.assertEqual(N.wrap_longitude(tolerance=0.0, longitude_in_radians=1.0), 1.0)
        self.assertEqual(N.radians_to_degrees(radians=math.pi), 180.0)
        self.assertEqual(calls_to(NUMBERS), [
            "call_000_NearlyEqual(1.000000, 1.050000, 0.100000)",
            "call_000_Clamp(7.000000, 1.000000, 3.000000)",
            "call_000_WrapLongitude(1.000000, 0.000000)",
            "call_000_RadiansToDegrees(3.141593)"])

    def test_two_and_one_number_methods(self):
        N = common.NumberOperations
        wrapped = N.wrap_longitude(4.0, 0.0)
        self.assertAlmostEqual(wrapped, 4.0 - 2 * math.pi)
        # The tolerance reaches .NET as the second argument.
        self.assertEqual(N.wrap_longitude(3.2, 0.1), 3.2)
        self.assertEqual(N.radians_to_degrees(math.pi / 2), 90.0)
        self.assertEqual(calls_to(NUMBERS), [
            "call_000_WrapLongitude(4.000000, 0.000000)", "call_000_WrapLongitude(3.200000, 0.100000)",
            "call_000_RadiansToDegrees(1.570796)"])

    def test_special_and_large_numbers_pass_through(self):
        N = common.NumberOperations
        self.assertTrue(math.isnan(N.radians_to_degrees(float("nan"))))
        self.assertEqual(N.radians_to_degrees(float("inf")), float("inf"))
        self.assertEqual(N.clamp(float("-inf"), -1.0, 1.0), -1.0)
        self.assertTrue(math.isnan(N.clamp(float("nan"), -1.0, 1.0)))
        # An int beyond int64 is read as unsigned; beyond uint64 it overflows.
        self.assertEqual(N.clamp(2 ** 64 - 1, 0.0, float("inf")), float(2 ** 64 - 1))
        self.assertIs(N.nearly_equal(float("nan"), float("nan"), 1.0), False)
        runtime.standin_journal_clear()
        with self.assertRaises(OverflowError):
            N.radians_to_degrees(2 ** 64)
        self.assertEqual(journal(), [])

    def test_refused_arguments(self):
        N = common.NumberOperations
        for call, message in ((lambda: N.radians_to_degrees("1"), NUMERIC % "str"),
                              (lambda: N.clamp(1.0, None, 2.0), NUMERIC % "NoneType"),
                              (lambda: N.nearly_equal(1.0, 2.0, False), NUMERIC % "bool")):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(caught.exception.args, (message,))
        # epsilon has no default; nothing else is taken.
        for call in (lambda: N.nearly_equal(1.0, 1.0), lambda: N.clamp(1.0, 2.0, 3.0, 4.0),
                     lambda: N.radians_to_degrees(degrees=1.0)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(len(caught.exception.args), 1)
            self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(journal(), [])

    def test_a_net_exception_is_the_pending_runtime_error(self):
        runtime.standin_set_raise(NUMBERS.encode(), b"call_000_Clamp", b"System.ArithmeticException",
                                  b"min above max")
        with self.assertRaises(RuntimeError) as caught:
            common.NumberOperations.clamp(1.0, 3.0, 2.0)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArithmeticException): min above max")
        self.assertEqual(common.NumberOperations.radians_to_degrees(0.0), 0.0)


class EpsilonTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_each_read_calls_the_delegate_again(self):
        N = common.NumberOperations
        first = N.EPSILON
        second = N.EPSILON
        self.assertIs(type(first), float)
        self.assertEqual(first, second)
        self.assertGreater(first, 0.0)
        self.assertEqual(calls_to(NUMBERS), ["getsa_Epsilon()"] * 2)
        runtime.standin_journal_clear()
        # From an instance made by __new__ alone too: no handle is needed.
        instance = N.__new__(N)
        self.assertEqual(instance.EPSILON, first)
        self.assertEqual(calls_to(NUMBERS), ["getsa_Epsilon()"])

    def test_a_field_descriptor_that_cannot_be_assigned(self):
        N = common.NumberOperations
        descriptor = vars(N)["EPSILON"]
        self.assertIs(type(descriptor), terrik._FieldDescrType)
        with self.assertRaises(TypeError):
            N.EPSILON = 1.0
        with self.assertRaises(TypeError):
            del N.EPSILON
        self.assertIs(vars(N)["EPSILON"], descriptor)
        self.assertFalse(hasattr(N, "epsilon"))

    def test_a_raising_getter(self):
        runtime.standin_set_raise(NUMBERS.encode(), b"getsa_Epsilon", b"System.InvalidOperationException",
                                  b"no tolerance")
        with self.assertRaises(RuntimeError) as caught:
            common.NumberOperations.EPSILON
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no tolerance")
        runtime.standin_reset_rules()
        self.assertIs(type(common.NumberOperations.EPSILON), float)


class EnsureTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_in_range_chooses_int32_while_all_three_fit(self):
        E = common.Ensure
        low, high = -2 ** 31, 2 ** 31 - 1
        cases = (
            ((5, 0, 10, "n"), "call_000_InRange(5, 0, 10, \"n\")"),
            ((5, 0, 10, None), "call_000_InRange(5, 0, 10, null)"),
            ((low, low, high, "n"), "call_000_InRange(%d, %d, %d, \"n\")" % (low, low, high)),
            ((2 ** 40, 0, 2 ** 41, "n"), "call_001_InRange(%d, 0, %d, \"n\")" % (2 ** 40, 2 ** 41)),
            ((5, 0, 2 ** 31, "n"), "call_001_InRange(5, 0, %d, \"n\")" % 2 ** 31),
            ((5, low - 1, 10, ""), "call_001_InRange(5, %d, 10, \"\")" % (low - 1)),
        )
        for args, entry in cases:
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                self.assertIsNone(E.in_range(*args))
                self.assertEqual(calls_to(ENSURE), [entry])
        runtime.standin_journal_clear()
        self.assertIsNone(E.in_range(parameter_name="k", max_exclusive=3, min=1, arg=2))
        self.assertEqual(calls_to(ENSURE), ["call_000_InRange(2, 1, 3, \"k\")"])

    def test_in_range_failing_both_overloads(self):
        E = common.Ensure
        for args, messages in (
                ((5, 0, 10, 3), [STRING % "int"] * 2),
                ((5, 0, 10, b"n"), [STRING % "bytes"] * 2),
                ((1.5, 0, 10, "n"), [INTEGER % "float"] * 2),
                ((5, True, 10, "n"), [INTEGER % "bool"] * 2)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    E.in_range(*args)
                self.assertEqual(overload_messages(self, caught), messages)
        with self.assertRaises(TypeError) as caught:
            E.in_range(2 ** 63, 0, 1, "n")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        # The interpreter's own texts of a value beyond both ranges.
        self.assertTrue(all(isinstance(m, str) and " too " in m for m in messages), messages)
        # Beyond int32 only: the 32-bit range's refusal, then the name's.
        with self.assertRaises(TypeError) as caught:
            E.in_range(2 ** 40, 0, 10, 3)
        self.assertEqual(overload_messages(self, caught), [INT32_OVERFLOW, STRING % "int"])
        with self.assertRaises(TypeError) as caught:
            E.in_range(5, 0, 10)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(journal(), [])

    def test_the_guards_that_hold_return_none(self):
        E = common.Ensure
        self.assertIsNone(E.not_special_double(1.5, "x"))
        self.assertIsNone(E.not_special_double(arg=-0.0, parameter_name=None))
        self.assertIsNone(E.multiples_to(9, 3, "m"))
        self.assertIsNone(E.multiples_to(-2 ** 31, -1, None))
        self.assertIsNone(E.multiples_to(parameter_name="m", multiplier=4, arg=-8))
        self.assertEqual(calls_to(ENSURE), [
            "call_000_NotSpecialDouble(1.500000, \"x\")", "call_000_NotSpecialDouble(-0.000000, null)",
            "call_000_MultiplesTo(9, 3, \"m\")", "call_000_MultiplesTo(%d, -1, null)" % -2 ** 31,
            "call_000_MultiplesTo(-8, 4, \"m\")"])

    def test_a_violated_guard_arrives_as_the_runtime_error(self):
        E = common.Ensure
        for call, exception in (
                (lambda: E.in_range(10, 0, 10, "n"), "System.ArgumentOutOfRangeException"),
                (lambda: E.in_range(2 ** 40, 0, 10, "n"), "System.ArgumentOutOfRangeException"),
                (lambda: E.not_special_double(float("nan"), "n"), "System.ArgumentException"),
                (lambda: E.not_special_double(float("-inf"), "n"), "System.ArgumentException"),
                (lambda: E.multiples_to(10, 3, "n"), "System.ArgumentException"),
                (lambda: E.multiples_to(10, 0, "n"), "System.ArgumentException")):
            with self.subTest(exception=exception):
                with self.assertRaises(RuntimeError) as caught:
                    call()
                text = str(caught.exception)
                self.assertTrue(text.startswith("Proxy error(%s): " % exception), text)
                self.assertTrue(text.endswith("(Parameter 'n')"), text)

    def test_nan_and_infinities_are_handed_over(self):
        E = common.Ensure
        for value in (float("nan"), float("inf"), float("-inf")):
            with self.assertRaises(RuntimeError):
                E.not_special_double(value, None)
        self.assertEqual(calls_to(ENSURE), ["call_000_NotSpecialDouble(%s, null)" % shown
                                            for shown in ("nan", "inf", "-inf")])

    def test_single_overload_refusals(self):
        E = common.Ensure
        for call, error, message in (
                (lambda: E.multiples_to(2 ** 31, 3, "m"), OverflowError, INT32_OVERFLOW),
                (lambda: E.multiples_to(9, 3.0, "m"), TypeError, INTEGER % "float"),
                (lambda: E.multiples_to(9, 3, 3), TypeError, STRING % "int"),
                (lambda: E.not_special_double("1", "x"), TypeError, NUMERIC % "str"),
                (lambda: E.not_special_double(1.0, ["x"]), TypeError, STRING % "list")):
            with self.assertRaises(error) as caught:
                call()
            self.assertEqual(caught.exception.args, (message,))
        with self.assertRaises(TypeError):
            E.not_special_double(1.0)
        self.assertEqual(journal(), [])


if __name__ == "__main__":
    unittest.main()
