"""The operation errors: the optional coordinates of TransformationError,
the collector's members and its read-only list of errors, read back as the
declared class."""
import ctypes
import unittest

import support

terrik, interop, mirrant, runtime = support.package_modules()
operations = terrik.operations
runtime = support.declare(runtime, support.GENERIC_PROTOTYPES + (
    ("standin_set_property_object", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),))

OPERATION_ERROR = "Velmora.Terrik.Operations.OperationError"
TRANSFORMATION_ERROR = "Velmora.Terrik.Operations.TransformationError"
ERROR_TABLE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Operations.PxrCs_Operatio_6E1BF8C9"
COLLECTOR = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Operations.PxrCs_Operatio_EDF50F7B"
TRANSFORMATION = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Operations.PxrCs_Transfor_C2DF9D99"


def wrapper_of(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of a .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class OptionalCoordinatesTest(unittest.TestCase):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.error = wrapper_of(operations.TransformationError, TRANSFORMATION_ERROR)
        self.handle = support.handle_of(self.error)  # clears the journal

    def tearDown(self):
        runtime.standin_reset_rules()

    def test_flag_zero_gives_none_and_a_set_flag_the_value_even_zero(self):
        for name, delegate in (("x", "get_X"), ("y", "get_Y"), ("z", "get_Z")):
            with self.subTest(name=name):
                self.answers.queue(TRANSFORMATION_ERROR, delegate, "null")
                self.assertIsNone(getattr(self.error, name))
                self.answers.queue(TRANSFORMATION_ERROR, delegate, "double", 0.0)
                value = getattr(self.error, name)
                self.assertIs(type(value), float)
                self.assertEqual(value, 0.0)
                self.answers.queue(TRANSFORMATION_ERROR, delegate, "double", -7.25)
                self.assertEqual(getattr(self.error, name), -7.25)
        # Each getter passes the handle and the address of its flag.
        calls = [c for c in support.calls_to(TRANSFORMATION) if c.startswith("get_X")]
        self.assertEqual(calls, ["get_X(%d, ptr)" % self.handle] * 3)

    def test_a_value_answered_after_none_is_not_lost(self):
        # A zero flag after a set one: the flag is zeroed before every call.
        self.answers.queue(TRANSFORMATION_ERROR, "get_Z", "double", 3.5)
        self.answers.queue(TRANSFORMATION_ERROR, "get_Z", "null")
        self.assertEqual([self.error.z, self.error.z], [3.5, None])

    def test_a_net_failure_fails_the_read(self):
        self.answers.queue(TRANSFORMATION_ERROR, "get_Y", "raise", ("System.InvalidOperationException", "gone"))
        with self.assertRaises(RuntimeError) as caught:
            self.error.y
        self.assertIn("gone", str(caught.exception))

    def test_feature_index_and_message_through_the_base(self):
        self.answers.queue(TRANSFORMATION_ERROR, "get_FeatureIndex", "int", 41)
        self.assertEqual(self.error.feature_index, 41)
        # message is OperationError's property, called with this handle.
        self.answers.queue(OPERATION_ERROR, "get_Message", "str", "bad ring")
        self.assertEqual(self.error.message, "bad ring")
        self.assertIn("message", vars(operations.OperationError))
        self.assertNotIn("message", vars(operations.TransformationError))

    def test_the_errors_have_no_constructor(self):
        for cls in (operations.OperationError, operations.TransformationError):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertTrue(issubclass(operations.TransformationError, operations.OperationError))


class CollectorTest(unittest.TestCase):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.collector = operations.OperationErrorCollector()
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()

    def test_construction_takes_no_arguments(self):
        for args, kwargs in (((1,), {}), ((), {"errors": None})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    operations.OperationErrorCollector(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)

    def test_add_takes_any_operation_error_or_none(self):
        error = wrapper_of(operations.TransformationError, TRANSFORMATION_ERROR)
        added = support.handle_of(error)
        handle = support.handle_of(self.collector)
        self.collector.add(error)
        self.collector.add(error=None)
        self.assertEqual(support.calls_to(COLLECTOR),
                         ["call_000_Add(%d, %d)" % (handle, added), "call_000_Add(%d, 0)" % handle])
        runtime.standin_journal_clear()
        for value, shown in (("error", "str"), (self.collector, "velmora.terrik.operations.OperationErrorCollector")):
            with self.subTest(value=shown):
                with self.assertRaises(TypeError) as caught:
                    self.collector.add(value)
                self.assertEqual(str(caught.exception), "can't build OperationError value from '%s'" % shown)
        self.assertEqual(support.delegates_called(COLLECTOR), [])

    def test_clear_refuses_an_argument_before_any_call(self):
        with self.assertRaises(TypeError):
            self.collector.clear(1)
        self.assertEqual(support.calls_to(COLLECTOR), [])
        self.assertIsNone(self.collector.clear())
        self.assertEqual(support.delegates_called(COLLECTOR), ["call_000_Clear"])

    def test_count_and_has_errors(self):
        self.answers.queue("Velmora.Terrik.Operations.OperationErrorCollector", "get_Count", "int", 3)
        self.answers.queue("Velmora.Terrik.Operations.OperationErrorCollector", "get_HasErrors", "bool", 1)
        self.assertEqual(self.collector.count, 3)
        self.assertIs(self.collector.has_errors, True)
        self.assertIs(self.collector.has_errors, False)

    def test_errors_read_back_as_operation_errors(self):
        self.assertIsNone(self.collector.errors)
        errors = runtime.standin_generic_new(b"6E1BF8C9", support.GENERIC_READONLY_LIST)
        held = [runtime.standin_new_object(TRANSFORMATION_ERROR.encode()),
                runtime.standin_new_object(OPERATION_ERROR.encode())]
        for element in held:
            self.assertEqual(runtime.standin_generic_add_object(errors, element), 0)
        runtime.standin_set_property_object(support.handle_of(self.collector), b"Errors", errors)
        first, second = self.collector.errors, self.collector.errors
        self.assertIsNot(first, second)
        self.assertEqual(type(first).__name__, "_IReadOnlyListWrapper_6E1BF8C9")
        self.assertEqual(len(first), 2)
        self.assertEqual([type(e) for e in first], [operations.OperationError] * 2)
        self.assertIs(type(first[0]), operations.OperationError)
        with self.assertRaises(IndexError) as caught:
            first[2]
        self.assertEqual(str(caught.exception), "list index out of range")
        self.assertFalse(hasattr(first, "append"))
        # The transformation fields are reached through the casting members.
        cast = operations.TransformationError._cast_as(first[0])
        self.assertIs(type(cast.value), operations.TransformationError)
        self.assertIsNone(cast.value.x)
        self.assertEqual(operations.TransformationError._cast_as(first[1]).status, 0)
        self.assertIn(first[0], first)
        with self.assertRaises(TypeError) as caught:
            "error" in first
        self.assertEqual(str(caught.exception), "can't build OperationError value from 'str'")
        for handle in held + [errors]:
            runtime.standin_free_handle(handle)


class TableFailureTest(unittest.TestCase):

    def test_a_failed_operation_error_table_fails_the_transformation_error(self):
        out = support.fresh_outcomes(support.CHILD_OUTCOMES + """
import velmora.terrik as terrik
o = terrik.operations
record("error", lambda: o.OperationError._type_of())
record("transformation", lambda: o.TransformationError._type_of())
record("collector", lambda: o.OperationErrorCollector())
record("add", lambda: o.OperationErrorCollector().add(o.OperationErrorCollector()))
print(json.dumps(outcomes))
""", missing=ERROR_TABLE + "::get_Message")
        missing = support.MISSING_FORMAT % (ERROR_TABLE, "get_Message")
        self.assertEqual(out["error"], ["TypeError", missing, None])
        self.assertEqual(out["transformation"][:2], ["TypeError", "one or more refereced type is not initialized"])
        self.assertEqual(out["transformation"][2], ["TypeError", missing])
        # The collector's own status does not ask the error's table, but its
        # converter does before it asks .NET about a foreign wrapper.
        self.assertEqual(out["collector"], ["ok", "OperationErrorCollector"])
        self.assertEqual(out["add"], ["TypeError", missing, None])


class DriverOptionsCollectorTest(unittest.TestCase):
    """DriverOptions.error_collector reads and writes a collector."""

    DRIVER_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_DriverOp_1DB1EEFC"

    def setUp(self):
        self.options = wrapper_of(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()

    def test_a_collector_goes_in_and_comes_back_as_a_collector(self):
        collector = operations.OperationErrorCollector()
        given = support.handle_of(collector)
        options = support.handle_of(self.options)
        self.options.error_collector = collector
        self.assertIn("set_ErrorCollector(%d, %d)" % (options, given), support.calls_to(self.DRIVER_OPTIONS))
        back = self.options.error_collector
        self.assertIs(type(back), operations.OperationErrorCollector)
        self.assertIsNot(back, collector)
        self.assertEqual(support.net_type(back), "Velmora.Terrik.Operations.OperationErrorCollector")
        self.options.error_collector = None
        self.assertIsNone(self.options.error_collector)

    def test_anything_else_is_refused_before_any_call(self):
        for value, shown in (("collector", "str"), (self.options, "velmora.terrik.DriverOptions"),
                             (wrapper_of(operations.OperationError, OPERATION_ERROR),
                              "velmora.terrik.operations.OperationError")):
            with self.subTest(value=shown):
                with self.assertRaises(TypeError) as caught:
                    self.options.error_collector = value
                self.assertEqual(str(caught.exception), "can't build OperationErrorCollector value from '%s'"
                                 % shown)
        self.assertNotIn("set_ErrorCollector", support.delegates_called(self.DRIVER_OPTIONS))


if __name__ == "__main__":
    unittest.main()
