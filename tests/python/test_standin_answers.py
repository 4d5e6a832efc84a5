"""Scripted answers of the stand-in: a test queues what one delegate of one
.NET type answers next, and the generated delegate gives it before its own
behaviour, once, oldest first; the answers that do not fit the delegate's
result are refused when they are queued."""
import os
import unittest

import support

geometries = None
answers = None
runtime = None

POINT = "Velmora.Terrik.Geometries.Point"
GEOMETRY = "Velmora.Terrik.Geometries.Geometry"
COORDINATE = "Velmora.Terrik.Common.Coordinate"
PRECISION = "Velmora.Terrik.PrecisionModel"


def setUpModule():
    global geometries, answers, runtime
    terrik, _, _, runtime = support.package_modules()
    geometries = terrik.geometries
    answers = support.Answers(runtime)


class AnswersTestCase(unittest.TestCase):

    def setUp(self):
        runtime.standin_reset_rules()
        self.point = geometries.Point(1.0, 2.0)

    def tearDown(self):
        runtime.standin_reset_rules()


class ResultFormsTest(AnswersTestCase):

    def test_each_result_form_gives_the_answer(self):
        G = geometries
        other = G.Point(3.0, 4.0)
        cases = (
            # (type, delegate, kind, value, call, check)
            (POINT, "get_X", "double", 2.5, lambda p: p.x, lambda r: self.assertEqual(r, 2.5)),
            (POINT, "get_X", "int", 7, lambda p: p.x, lambda r: self.assertEqual((type(r), r), (float, 7.0))),
            (POINT, "call_000_Equals", "bool", 1, lambda p: p.equals(other), lambda r: self.assertIs(r, True)),
            (GEOMETRY, "get_IsEmpty", "bool", 1, lambda p: p.is_empty, lambda r: self.assertIs(r, True)),
            (GEOMETRY, "get_CoordinateDimension", "int", -3, lambda p: p.coordinate_dimension,
             lambda r: self.assertEqual(r, -3)),
            (POINT, "get_Dimension", "int", 2, lambda p: p.dimension,
             lambda r: self.assertIs(r, G.GeometryDimension.SURFACE)),
            (GEOMETRY, "call_000_AsText", "str", "LINESTRING (0 0, 1 \u00e9)", lambda p: p.as_text(),
             lambda r: self.assertEqual(r, "LINESTRING (0 0, 1 \u00e9)")),
            (GEOMETRY, "call_000_AsText", "str", "", lambda p: p.as_text(), lambda r: self.assertEqual(r, "")),
            # A class result is wrapped as the declared class, an interface
            # result by its runtime type.
            (POINT, "call_000_Clone", "object", "Velmora.Terrik.Geometries.LineString", lambda p: p.clone(),
             lambda r: self.assertEqual((type(r), support.net_type(r)),
                                        (G.Geometry, "Velmora.Terrik.Geometries.LineString"))),
            (POINT, "call_000_Clone", "null", None, lambda p: p.clone(), lambda r: self.assertIsNone(r)),
            (GEOMETRY, "call_000_Intersection", "object", "Velmora.Terrik.Geometries.Polygon",
             lambda p: p.intersection(other), lambda r: self.assertIs(type(r), G.Polygon)),
            (GEOMETRY, "call_000_Intersection", "null", None, lambda p: p.intersection(other),
             lambda r: self.assertIsNone(r)),
            (GEOMETRY, "getsa_Null", "object", "Velmora.Terrik.Geometries.MultiPoint", lambda p: G.Geometry.null,
             lambda r: self.assertIs(type(r), G.MultiPoint)),
            (POINT, "get_SpatialReferenceSystem", "null", None, lambda p: p.spatial_reference_system,
             lambda r: self.assertIsNone(r)),
        )
        for dotnet, delegate, kind, value, call, check in cases:
            with self.subTest(delegate=delegate, kind=kind):
                answers.queue(dotnet, delegate, kind, value)
                check(call(self.point))
                self.assertEqual(answers.queued(dotnet, delegate), 0)

    def test_a_constructor_answers_an_object_it_did_not_build(self):
        answers.queue(POINT, "ctor_001_Point", "object", POINT)
        made = geometries.Point(5.0, 6.0)
        self.assertIs(type(made), geometries.Point)
        self.assertEqual((made.x, made.y), (0.0, 0.0))
        self.assertEqual(geometries.Point(5.0, 6.0).x, 5.0)

    def test_an_exception_comes_back_as_the_family_raises_it(self):
        for dotnet, delegate, call in ((POINT, "get_X", lambda: self.point.x),
                                       (POINT, "set_X", lambda: setattr(self.point, "x", 9.0)),
                                       (POINT, "ctor_001_Point", lambda: geometries.Point(5.0, 6.0)),
                                       (GEOMETRY, "call_000_AsText", lambda: self.point.as_text())):
            with self.subTest(delegate=delegate):
                answers.queue(dotnet, delegate, "raise", ("System.OverflowException", "too far: 1:2"))
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), "Proxy error(System.OverflowException): too far: 1:2")
                call()  # once only
        # The setter that raised stored nothing; the next one did.
        self.assertEqual(self.point.x, 9.0)


class QueueTest(AnswersTestCase):

    def test_taken_once_then_the_default_again(self):
        answers.queue(POINT, "get_X", "double", 8.0)
        self.assertEqual(answers.queued(POINT, "get_X"), 1)
        self.assertEqual(self.point.x, 8.0)
        self.assertEqual(self.point.x, 1.0)
        self.assertEqual(answers.queued(POINT, "get_X"), 0)

    def test_oldest_first(self):
        answers.queue(POINT, "get_X", "double", 1.5)
        answers.queue(POINT, "get_X", "raise", ("System.InvalidOperationException", "second"))
        answers.queue(POINT, "get_X", "int", 3)
        self.assertEqual(answers.queued(POINT, "get_X"), 3)
        self.assertEqual(self.point.x, 1.5)
        with self.assertRaises(RuntimeError) as caught:
            self.point.x
        self.assertIn("second", str(caught.exception))
        self.assertEqual(self.point.x, 3.0)
        self.assertEqual(self.point.x, 1.0)

    def test_each_type_and_delegate_has_its_own_queue(self):
        answers.queue(POINT, "get_X", "double", 10.0)
        coordinate = support.package_modules()[0].common.Coordinate(5.0, 6.0)
        # Another delegate of the type, and the same delegate of another type.
        self.assertEqual(self.point.y, 2.0)
        self.assertEqual(coordinate.x, 5.0)
        self.assertEqual(answers.queued(POINT, "get_X"), 1)
        self.assertEqual(self.point.x, 10.0)
        # A member reached through the base class asks the base's delegate.
        answers.queue(GEOMETRY, "get_IsEmpty", "bool", 1)
        self.assertIs(self.point.is_empty, True)
        self.assertIs(self.point.is_empty, False)

    def test_objects_are_new_each_time(self):
        for _ in range(2):
            answers.queue(POINT, "call_000_Clone", "object", POINT)
        first, second = self.point.clone(), self.point.clone()
        self.assertIsNot(first, second)
        self.assertNotEqual(hash(first), hash(second))

    def test_a_raise_rule_wins_and_leaves_the_answer_queued(self):
        interop_point = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
        runtime.standin_set_raise(interop_point.encode(), b"get_X", b"System.ArgumentException", b"rule")
        answers.queue(POINT, "get_X", "double", 4.0)
        with self.assertRaises(RuntimeError) as caught:
            self.point.x
        self.assertIn("rule", str(caught.exception))
        runtime.standin_set_raise(interop_point.encode(), b"get_X", None, None)
        self.assertEqual(self.point.x, 4.0)

    def test_clearing(self):
        answers.queue(POINT, "get_X", "double", 4.0)
        answers.queue(POINT, "get_Y", "double", 5.0)
        answers.queue(GEOMETRY, "get_IsEmpty", "bool", 1)
        answers.clear(POINT, "get_X")
        self.assertEqual((answers.queued(POINT, "get_X"), answers.queued(POINT, "get_Y")), (0, 1))
        answers.queue(POINT, "get_X", "double", 4.0)
        answers.clear(POINT)
        self.assertEqual((answers.queued(POINT, "get_X"), answers.queued(POINT, "get_Y")), (0, 0))
        self.assertEqual(answers.queued(GEOMETRY, "get_IsEmpty"), 1)
        answers.queue(POINT, "get_X", "double", 4.0)
        answers.clear()
        self.assertEqual((answers.queued(POINT, "get_X"), answers.queued(GEOMETRY, "get_IsEmpty")), (0, 0))
        answers.queue(POINT, "get_X", "double", 4.0)
        runtime.standin_reset_rules()
        self.assertEqual(answers.queued(POINT, "get_X"), 0)
        self.assertEqual(self.point.x, 1.0)


class RefusalTest(AnswersTestCase):

    def test_answers_that_do_not_fit_are_refused(self):
        interop_point = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
        cases = (
            # (type, delegate, kind, value, words of the reason)
            ("Velmora.Terrik.Geometries.Pointt", "get_X", "double", 1.0, "no type Velmora.Terrik.Geometries.Pointt"),
            (interop_point, "get_X", "double", 1.0, "no type " + interop_point),
            (POINT, "get_W", "double", 1.0, "has no delegate get_W"),
            (POINT, "btp_TypeOf", "null", None, "has no delegate btp_TypeOf"),
            (POINT, "get_X", "str", "1.0", "a string does not fit"),
            (POINT, "get_X", "null", None, "a null does not fit"),
            (POINT, "get_X", "bool", 1, "a bool does not fit"),
            (POINT, "call_000_Equals", "int", 1, "gives bool: an integer does not fit"),
            (GEOMETRY, "get_CoordinateDimension", "double", 1.0, "a double does not fit"),
            (GEOMETRY, "get_CoordinateDimension", "int", 2 ** 31, "out of its range"),
            (GEOMETRY, "get_CoordinateDimension", "int", -2 ** 31 - 1, "out of its range"),
            (POINT, "get_Dimension", "str", "SURFACE", "a string does not fit"),
            (GEOMETRY, "call_000_AsText", "int", 1, "an integer does not fit"),
            (POINT, "set_X", "double", 1.0, "gives void: a double does not fit"),
            (POINT, "call_000_Clone", "object", "Velmora.Terrik.Geometries.Nowhere", "no type"),
            (POINT, "call_000_Clone", "object", COORDINATE, "is no " + GEOMETRY),
            (POINT, "call_000_Clone", "object", "Velmora.Terrik.Geometries.IPoint", "is an interface"),
            (POINT, "ctor_001_Point", "null", None, "a null does not fit"),
            (POINT, "ctor_001_Point", "object", "Velmora.Terrik.Geometries.LineString", "is no " + POINT),
            (POINT, "get_X", "raise", ("", "message"), "an exception needs a type"),
        )
        for dotnet, delegate, kind, value, reason in cases:
            with self.subTest(delegate=delegate, kind=kind, value=value):
                with self.assertRaises(ValueError) as caught:
                    answers.queue(dotnet, delegate, kind, value)
                self.assertIn(reason, str(caught.exception))
                self.assertIn(answers.queued(dotnet, delegate), (0, -1))
        # Nothing refused was queued.
        self.assertEqual(self.point.x, 1.0)
        self.assertEqual(answers.queued("Velmora.Terrik.Geometries.Pointt", "get_X"), -1)

    def test_the_reason_names_the_result(self):
        with self.assertRaises(ValueError) as caught:
            answers.queue(PRECISION, "get_SignificantDigits", "str", "3")
        self.assertEqual(str(caught.exception),
                         PRECISION + "::get_SignificantDigits gives int32: a string does not fit")

    def test_a_null_string_is_refused(self):
        self.assertEqual(runtime.standin_answer_str(POINT.encode(), b"call_000_AsText", None), -1)
        self.assertIn("null string", runtime.standin_answer_refusal().decode())


class WorkedExampleTest(unittest.TestCase):

    def test_the_example_of_the_control_page_runs(self):
        # standin/CONTROL.md, "Scripted answers": its example, as written.
        path = os.path.join(support_root(), "standin", "CONTROL.md")
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        section = text[text.index("## Scripted answers"):]
        example = section[section.index("```python\n") + len("```python\n"):section.index("```\n\n")]
        runtime.standin_reset_rules()
        try:
            exec(compile(example, path, "exec"), {})
        finally:
            runtime.standin_reset_rules()


def support_root():
    return os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


if __name__ == "__main__":
    unittest.main()
