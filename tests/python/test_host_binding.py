"""Binding the delegates of the two host classes at start-up, and what a
binding failure or a .NET error during the registration leaves.  Each
scenario runs in a fresh interpreter."""
import unittest

import hostenv
import support
from hostenv import ASSEMBLY, EXCHANGE_HOST, OBJECT_HOST

EXCHANGE_ORDER = [
    "GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback", "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks", "SetPyStaticCallbacks", "SetPyGenericCallbacks", "FreePendingArgs",
    "FreeInstance", "FreeInstance", "InitServices", "BoxStcTarget",
]
# The callbacks registered at start-up, in their order, with the journal
# text of their argument: a callback, or a table of them.
REGISTRATIONS = [
    ("SetExceptionCallback", "fn"), ("SetCatchAndClearErrorCallback", "fn"), ("SetU16StrBuilderCallback", "fn"),
    ("SetPyStrBuilderCallback", "fn"), ("SetPyUnraisableStrBuilderCallback", "fn"), ("SetPyObjApiCallbacks", "ptr"),
    ("SetPyStaticCallbacks", "ptr"), ("SetPyGenericCallbacks", "ptr"), ("SetPyBytesBuilderCallback", "fn"),
]
OBJECT_ORDER = [
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf", "GetTypeName", "GetObjType", "GetStcType", "Dispose",
]

# Lets a fresh run change the stand-in's rules between import attempts.
RUNTIME_API = '''
import ctypes
runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
'''

TWO_ATTEMPTS = RUNTIME_API + '''
report("FIRST", attempt_import())
runtime.standin_set_missing(%(type)r.encode(), %(method)r.encode(), 0)
report("SECOND", attempt_import())
'''


def binding_text(type_name, method, error):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - Method '%s' "
            "not found (error=%d)" % (type_name, ASSEMBLY, method, error))


def methods(requests):
    return [method for _, method, _ in requests]


class SuccessfulBinding(unittest.TestCase):
    def test_both_host_classes_bound_in_order_from_the_interop_assembly(self):
        run = hostenv.run(trace=False)
        self.assertEqual(run.outcome, {"ok": True}, run)
        exchange = hostenv.delegate_requests(run.log, EXCHANGE_HOST)
        objects = hostenv.delegate_requests(run.log, OBJECT_HOST)
        self.assertEqual(methods(exchange), EXCHANGE_ORDER, run)
        self.assertEqual(methods(objects), OBJECT_ORDER, run)
        self.assertTrue(all(result == 0 for _, _, result in exchange + objects), run)
        for line in hostenv.host_log_calls(run.log, "nimbrel_create_delegate"):
            self.assertEqual(line.split(" ")[1], ASSEMBLY)
        # ExchangeHost comes first.
        all_types = [t for t, _, _ in hostenv.delegate_requests(run.log)]
        self.assertEqual(all_types[:len(EXCHANGE_ORDER)], [EXCHANGE_HOST] * len(EXCHANGE_ORDER))

    def test_a_later_start_rebinds_exchange_host_only(self):
        # The start-up fails after the host step (a test hook of the entry
        # point), so the next import runs the entry point again.
        body = '''
report("FIRST", attempt_import())
del os.environ["VELMORA_TEST_FAIL_STEP"]
report("SECOND", attempt_import())
'''
        run = hostenv.run(body, env={"VELMORA_TEST_FAIL_STEP": "-1006"}, trace=False)
        self.assertEqual(run.report("FIRST")["chain"][0], ["ImportError", hostenv.STARTUP_ERROR % -1006], run)
        self.assertEqual(run.report("SECOND"), {"ok": True}, run)
        self.assertEqual(methods(hostenv.delegate_requests(run.log, EXCHANGE_HOST)), EXCHANGE_ORDER * 2, run)
        self.assertEqual(methods(hostenv.delegate_requests(run.log, OBJECT_HOST)), OBJECT_ORDER, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_load")), 1, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_initialize")), 1, run)


class ExchangeHostFailure(unittest.TestCase):
    def test_first_missing_method_is_named_and_binding_stops(self):
        for method in ("SetPyStrBuilderCallback", "GetTypeName", "FreePendingArgs", "FreeInstance", "BoxStcTarget"):
            with self.subTest(method):
                run = hostenv.run(env={"VELMORA_STANDIN_MISSING": "%s::%s" % (EXCHANGE_HOST, method)}, trace=False)
                requests = hostenv.delegate_requests(run.log, EXCHANGE_HOST)
                position = EXCHANGE_ORDER.index(method)
                self.assertEqual(methods(requests), EXCHANGE_ORDER[:position + 1], run)
                self.assertTrue(all(result == 0 for _, _, result in requests[:-1]), run)
                error = requests[-1][2]
                self.assertNotEqual(error, 0)
                self.assertEqual(run.outcome["chain"], hostenv.startup_chain(
                    -1007, "TypeError", binding_text(EXCHANGE_HOST, method, error)), run)
                self.assertEqual(hostenv.delegate_requests(run.log, OBJECT_HOST), [], run)

    def test_unraisable_builder_is_bound_before_the_plain_one(self):
        run = hostenv.run(env={"VELMORA_STANDIN_MISSING": "%s::SetPyStrBuilderCallback" % EXCHANGE_HOST},
                          trace=False)
        requests = hostenv.delegate_requests(run.log, EXCHANGE_HOST)
        self.assertEqual(requests[-2][1:], ("SetPyUnraisableStrBuilderCallback", 0), run)
        self.assertEqual(requests[-1][1], "SetPyStrBuilderCallback", run)

    def test_next_import_rebinds_without_reloading(self):
        method = "SetPyStaticCallbacks"
        run = hostenv.run(TWO_ATTEMPTS % {"type": EXCHANGE_HOST, "method": method},
                          env={"VELMORA_STANDIN_MISSING": "%s::%s" % (EXCHANGE_HOST, method)}, trace=False)
        first = run.report("FIRST")
        self.assertEqual(first["chain"][1][0], "TypeError", run)
        self.assertIn("Method '%s' not found" % method, first["chain"][1][1])
        self.assertEqual(run.report("SECOND"), {"ok": True}, run)
        position = EXCHANGE_ORDER.index(method)
        self.assertEqual(methods(hostenv.delegate_requests(run.log, EXCHANGE_HOST)),
                         EXCHANGE_ORDER[:position + 1] + EXCHANGE_ORDER, run)
        self.assertEqual(methods(hostenv.delegate_requests(run.log, OBJECT_HOST)), OBJECT_ORDER, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_load")), 1, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_initialize")), 1, run)


class ObjectHostFailure(unittest.TestCase):
    def test_missing_method_fails_the_start_up(self):
        for method in ("IsTypeOf", "ToStringOfObj", "Dispose"):
            with self.subTest(method):
                run = hostenv.run(env={"VELMORA_STANDIN_MISSING": "%s::%s" % (OBJECT_HOST, method)}, trace=False)
                requests = hostenv.delegate_requests(run.log, OBJECT_HOST)
                self.assertEqual(methods(requests), OBJECT_ORDER[:OBJECT_ORDER.index(method) + 1], run)
                self.assertEqual(run.outcome["chain"], hostenv.startup_chain(
                    -1007, "TypeError", binding_text(OBJECT_HOST, method, requests[-1][2])), run)

    def test_failure_stays_for_every_later_import(self):
        method = "IsTypeOf"
        run = hostenv.run(TWO_ATTEMPTS % {"type": OBJECT_HOST, "method": method},
                          env={"VELMORA_STANDIN_MISSING": "%s::%s" % (OBJECT_HOST, method)}, trace=False)
        first, second = run.report("FIRST"), run.report("SECOND")
        self.assertFalse(first["ok"], run)
        self.assertEqual(second, first, run)
        # The ObjectHost delegates were asked for once; ExchangeHost twice.
        self.assertEqual(methods(hostenv.delegate_requests(run.log, OBJECT_HOST)),
                         OBJECT_ORDER[:OBJECT_ORDER.index(method) + 1], run)
        self.assertEqual(methods(hostenv.delegate_requests(run.log, EXCHANGE_HOST)), EXCHANGE_ORDER * 2, run)


POINT_NAME = "Velmora.Terrik.Geometries.Point"
POINT_INTEROP = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
METHOD_NOT_FOUND = -2136932349

# Reads a point's coordinate and reports what came of it.
READ_POINT = '''
report("RESULT", attempt_import())
import velmora.terrik as terrik
try:
    report("X", terrik.geometries.Point(1.5, 2.5).x)
except TypeError as error:
    report("X", ["TypeError", str(error)])
'''


def no_type_warning(rule):
    # The platform's own prefix ("stand-in runtime: ", "Mono runtime: ")
    # comes before it.
    return "VELMORA_STANDIN_MISSING entry '%s' names no type of the assembly %s" % (rule, ASSEMBLY)


class MissingRulesByTypeName(unittest.TestCase):
    """A missing rule names the type a delegate is bound under, the interop
    type name; one that names no type of the interop assembly (a .NET full
    name, a misspelling) would do nothing, and is reported."""

    def test_rules_are_checked_against_the_types_of_the_interop_assembly(self):
        net_name = POINT_NAME + "::get_X"
        misspelt = POINT_INTEROP.replace("Point", "Pont") + "::get_X"
        interop = POINT_INTEROP + "::get_X"
        # A table is bound under its own name.
        table = "Velmora.Plexor.Generic.SiApiList_A4A29720::SqLength"
        not_found = ["TypeError", binding_text(POINT_INTEROP, "get_X", METHOD_NOT_FOUND)]
        cases = [
            # rules, the point's x, the rules reported
            ([net_name], 1.5, [net_name]),
            ([misspelt], 1.5, [misspelt]),
            ([interop], not_found, []),
            ([net_name, interop, misspelt], not_found, [net_name, misspelt]),
            ([table], 1.5, []),
        ]
        for rules, x, reported in cases:
            with self.subTest(rules=rules):
                run = hostenv.run(READ_POINT, env={"VELMORA_STANDIN_MISSING": ",".join(rules)}, trace=False,
                                  log=False)
                self.assertEqual(run.outcome, {"ok": True}, run)
                self.assertEqual(run.report("X"), x, run)
                warnings = [line for line in run.result.stderr.splitlines() if "names no type" in line]
                self.assertEqual(len(warnings), len(reported), run)
                for line, rule in zip(warnings, reported):
                    self.assertIn(no_type_warning(rule), line)
                    # It says what a rule takes instead.
                    self.assertIn("interop type name", line)


@support.standin_only("raise rules")
class ErrorsRaisedWhileRegistering(unittest.TestCase):
    def test_error_raised_by_the_net_side_fails_the_start(self):
        for method in ("InitServices", "SetPyStaticCallbacks"):
            with self.subTest(method):
                rule = "%s::%s=System.InvalidOperationException:services are down" % (EXCHANGE_HOST, method)
                run = hostenv.run(env={"VELMORA_STANDIN_RAISE": rule}, trace=False)
                chain = run.outcome["chain"]
                self.assertEqual(chain[0], ["ImportError", hostenv.STARTUP_ERROR % -1007], run)
                self.assertEqual(chain[1][0], "RuntimeError", run)
                self.assertTrue(chain[1][1].startswith("Proxy error("), run)
                self.assertIn("services are down", chain[1][1])
                # Nothing after the failing call: ObjectHost is not bound.
                self.assertEqual(hostenv.delegate_requests(run.log, OBJECT_HOST), [], run)

    def test_the_start_stops_at_a_registration_that_raises(self):
        # Each registration raises after its own work: the first can raise
        # only once .NET holds the exception callback.
        body = RUNTIME_API + '''
runtime.standin_journal_entry.restype = ctypes.c_char_p
def calls():
    return [runtime.standin_journal_entry(i).decode() for i in range(runtime.standin_journal_size())]
runtime.standin_journal_enable(1)
method = os.environ["FAILING_REGISTRATION"].encode()
runtime.standin_set_raise(%(type)r.encode(), method, b"System.InvalidOperationException", b"registration refused")
runtime.standin_set_raise_after_body(%(type)r.encode(), method, 1)
report("FIRST", attempt_import())
report("FIRST_CALLS", calls())
runtime.standin_set_raise(%(type)r.encode(), method, None, None)
runtime.standin_journal_clear()
report("SECOND", attempt_import())
report("SECOND_CALLS", calls()[:len(%(registrations)r) + 1])
''' % {"type": EXCHANGE_HOST, "registrations": REGISTRATIONS}
        registered = ["%s::%s(%s)" % (EXCHANGE_HOST, method, argument) for method, argument in REGISTRATIONS]
        texts_from = [method for method, _ in REGISTRATIONS].index("SetPyStrBuilderCallback")
        for position, (method, _) in enumerate(REGISTRATIONS):
            with self.subTest(method):
                run = hostenv.run(body, env={"FAILING_REGISTRATION": method}, trace=False, log=False)
                # The .NET side builds the texts once it holds the str builder.
                cause = ("Proxy error(System.InvalidOperationException): registration refused"
                         if position >= texts_from else "Proxy error(<unknown>): <unknown>")
                self.assertEqual(run.report("FIRST")["chain"], hostenv.startup_chain(-1007, "RuntimeError", cause),
                                 run)
                # No host call after the failing registration: no later
                # registration, no InitServices, no ObjectHost service.
                self.assertEqual(run.report("FIRST_CALLS"), registered[:position + 1], run)
                # The next import registers everything anew.
                self.assertEqual(run.report("SECOND"), {"ok": True}, run)
                self.assertEqual(run.report("SECOND_CALLS"), registered + [EXCHANGE_HOST + "::InitServices()"], run)


if __name__ == "__main__":
    unittest.main()
