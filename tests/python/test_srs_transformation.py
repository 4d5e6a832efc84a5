"""SpatialReferenceSystemTransformation and TransformationException: their
constructors and overloads, transform, the source and target systems, and
the exception's coordinates."""
import unittest

import support
from srs_cases import EXCEPTION, NET, TRANSFORMATION, calls_to, clear, delegates_called, wrap_object

t = None
sr = None


def setUpModule():
    global t, sr
    t, _, _, _ = support.package_modules()
    sr = t.spatialreferencing


class TransformationTest(support.HandleBalance):

    def setUp(self):
        self.source = sr.SpatialReferenceSystem.create_from_epsg(4326)
        self.target = sr.SpatialReferenceSystem.create_from_epsg(32633)
        clear()

    def test_the_constructor_takes_two_systems_of_any_kind(self):
        cases = [(self.source, self.target), (self.source.as_geographic, self.target.as_projected),
                 (None, self.target), (None, None)]
        for source, target in cases:
            with self.subTest(source=type(source).__name__, target=type(target).__name__):
                clear()
                transformation = sr.SpatialReferenceSystemTransformation(source, target)
                self.assertEqual(calls_to(TRANSFORMATION), ["ctor_000_SpatialReferenceSystemTransformation(%d, %d)" % (
                    support.handle_of(source) if source is not None else 0,
                    support.handle_of(target) if target is not None else 0)])
                for read, given in ((transformation.source, source), (transformation.target, target)):
                    if given is None:
                        self.assertIsNone(read)
                    else:
                        self.assertIs(type(read), sr.SpatialReferenceSystem)
                        self.assertTrue(read.is_equivalent(given))
        by_keyword = sr.SpatialReferenceSystemTransformation(target_srs=self.target, source_srs=None)
        self.assertIsNone(by_keyword.source)

    def test_the_single_constructor_raises_the_parse_error_unchanged(self):
        cases = [((5, None), "can't build SpatialReferenceSystem value from 'int'"),
                 ((None, "x"), "can't build SpatialReferenceSystem value from 'str'")]
        for args, text in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    sr.SpatialReferenceSystemTransformation(*args)
                self.assertEqual(str(caught.exception), text)
        for args in ((), (None,), (None, None, None)):
            with self.subTest(count=len(args)):
                with self.assertRaises(TypeError) as caught:
                    sr.SpatialReferenceSystemTransformation(*args)
                self.assertNotIn("\n", str(caught.exception))
        self.assertEqual(delegates_called(TRANSFORMATION), [])

    def test_transform_takes_a_geometry_or_none(self):
        transformation = self.source.create_transformation_to(self.target)
        clear()
        self.assertIs(type(transformation.transform(None)), t.geometries.Geometry)
        point = t.geometries.Point(1.0, 2.0)
        clear()
        result = transformation.transform(geometry=point)
        self.assertIs(type(result), t.geometries.Geometry)
        entries = calls_to(TRANSFORMATION)
        self.assertEqual(entries, ["call_000_Transform(%d, {0,%d})" % (support.handle_of(transformation),
                                                                       support.handle_of(point))])
        with self.assertRaises(TypeError) as caught:
            transformation.transform(self.source)
        self.assertEqual(str(caught.exception),
                         "can't build IGeometry value from 'velmora.terrik.spatialreferencing.SpatialReferenceSystem'")
        with self.assertRaises(TypeError) as caught:
            transformation.transform(3)
        self.assertEqual(str(caught.exception), "can't build IGeometry value from 'int'")

    def test_source_and_target_are_read_only(self):
        transformation = self.source.create_transformation_to(self.target)
        for name in ("source", "target"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(transformation, name, None)


class TransformationExceptionTest(support.HandleBalance):

    def setUp(self):
        clear()

    def test_each_overload_reaches_its_constructor(self):
        cases = [((), {}, "ctor_000_TransformationException()", (0.0, 0.0, 0.0)),
                 (("text",), {}, 'ctor_001_TransformationException("text")', (0.0, 0.0, 0.0)),
                 ((None,), {}, "ctor_001_TransformationException(null)", (0.0, 0.0, 0.0)),
                 ((1, 2, 3, None), {}, "ctor_002_TransformationException(1.000000, 2.000000, 3.000000, null)", (1.0, 2.0, 3.0)),
                 ((0.5,), {"y": -2, "z": 4.25, "message": "m"},
                  'ctor_002_TransformationException(0.500000, -2.000000, 4.250000, "m")', (0.5, -2.0, 4.25))]
        for args, kwargs, entry, xyz in cases:
            with self.subTest(entry=entry):
                clear()
                error = sr.TransformationException(*args, **kwargs)
                self.assertEqual(calls_to(EXCEPTION)[0], entry)
                values = (error.x, error.y, error.z)
                self.assertEqual(values, xyz)
                self.assertTrue(all(type(v) is float for v in values))
                self.assertEqual(delegates_called(EXCEPTION)[1:], ["get_X", "get_Y", "get_Z"])

    def test_no_overload_fits(self):
        # The three parse messages, in the order of the overloads.
        # (the interpreter's text for a missing argument differs by version)
        cases = [((1, 2, 3), "'message' (pos 4)"),
                 ((1, 2, 3, 4), "can't build String from 'int'"),
                 (("a", "b", 3, None), "numeric argument expected, got 'str'")]
        for args, last in cases:
            with self.subTest(args=args):
                clear()
                with self.assertRaises(TypeError) as caught:
                    sr.TransformationException(*args)
                self.assertEqual(len(caught.exception.args), 1)
                messages = caught.exception.args[0]
                # The interpreter's argument-count texts, then the third parse's.
                self.assertEqual(len(messages), 3, messages)
                self.assertIn("at most 0 arguments (%d given)" % len(args), messages[0])
                self.assertIn("at most 1 argument (%d given)" % len(args), messages[1])
                self.assertIn(last, messages[2])
                self.assertEqual(delegates_called(EXCEPTION), [])

    def test_it_is_no_python_exception_and_a_net_error_stays_a_runtime_error(self):
        error = sr.TransformationException("m")
        with self.assertRaises(TypeError):
            raise error
        self.assertIs(type(sr.TransformationException._cast_to(error).value), sr.TransformationException)
        other = wrap_object(sr.TransformationException, NET + "TransformationException")
        self.assertEqual(other.x, 0.0)


if __name__ == "__main__":
    unittest.main()
