"""The status of the generic iterator and iterable types: what their
construction and static casting members raise when a table behind them
failed to bind, each scenario in a fresh interpreter with the failing
delegates named in VELMORA_STANDIN_MISSING."""
import json
import os
import unittest

import hostenv

PREFIX = "velmora.terrik._plexor._generic."
MISSING_FORMAT = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' "
                  "type, an error occurred - Method '%s' not found (error=-2136932349)")
REFERENCED = "one or more refereced type is not initialized"
ENUMERATOR = "Velmora.Plexor.Generic.SiApiEnumerator_"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_"
DISPOSABLE = "Velmora.Plexor.Interop.SiApiDisposable"
NOT_CONVERTIBLE = "cannot convert from  'int' to '%s'"

TESTS_DIR = os.path.dirname(os.path.abspath(__file__))

# What the child runs: `probe(label, callable)` reports how the call ended;
# `iterate(code)` iterates a stand-in enumerable of that code holding one
# null element and reports how it ended and whether the handles came back.
_CHILD = r'''
import gc, sys
sys.path.insert(0, %r)
import velmora.terrik
import support
g = velmora.terrik._plexor._generic
def ending(call):
    try:
        value = call()
    except Exception as error:
        cause = error.__cause__
        return {"raised": type(error).__name__, "text": str(error),
                "cause": None if cause is None else [type(cause).__name__, str(cause)],
                "has_context": error.__context__ is not None,
                "cause_is_context": cause is error.__context__,
                "suppress_context": bool(error.__suppress_context__)}
    if hasattr(value, "status"):
        return {"value": ["cast", value.status, value.value is None]}
    return {"value": value if isinstance(value, bool) else type(value).__name__}
def probe(label, call):
    report("PROBE", [label, ending(call)])
MEMBERS = (
    ("new", lambda t: t.__new__(t)),
    ("call", lambda t: t()),
    ("type_of", lambda t: t._type_of()),
    ("cast_to_none", lambda t: t._cast_to(None)),
    ("cast_as_5", lambda t: t._cast_as(5)),
    ("is_assignable_5", lambda t: t._is_assignable(5)),
    ("is_assignable_none", lambda t: t._is_assignable(None)),
    ("reinterpret_5", lambda t: t._reinterpret_obj(5)),
)
def probe_type(name):
    cls = getattr(g, name)
    for label, member in MEMBERS:
        probe(name + "." + label, lambda: member(cls))
def iterate(code):
    runtime = support.generic_runtime()
    gc.collect()
    before = support.standin_runtime().standin_live_handles()
    handle = runtime.standin_generic_new(code.encode(), support.GENERIC_ENUMERABLE)
    runtime.standin_generic_add_object(handle, 0)
    wrapper = support.generic_wrapper(getattr(g, "_IterableWrapper_" + code), handle)
    probe("iter_" + code, lambda: list(iter(wrapper)))
    del wrapper
    gc.collect()
    report("HANDLES", support.standin_runtime().standin_live_handles() - before)
def requests(type_name):
    with open(os.environ["VELMORA_STANDIN_HOST_LOG"]) as log:
        lines = [l.split() for l in log if l.startswith("nimbrel_create_delegate ")]
    return [[l[3], int(l[5])] for l in lines if l[2] == type_name]
''' % (TESTS_DIR,)


class Scenario(object):
    def __init__(self, test, missing, body):
        run = hostenv.run(_CHILD + body, env={"VELMORA_STANDIN_MISSING": ",".join(missing)},
                          trace=False)
        self.run = run
        self.probes = {}
        for tag, value in run.reports:
            if tag == "PROBE":
                self.probes.setdefault(value[0], []).append(value[1])

    def ending(self, label, index=0):
        return self.probes[label][index]

    def endings(self, label):
        return self.probes[label]

    def delegates(self, type_name):
        return [(method, result) for t, method, result in hostenv.delegate_requests(self.run.log)
                if t == type_name]


def failure(text, cause=None):
    """A TypeError of the status check: alone, or chained to its cause."""
    if cause is None:
        return {"raised": "TypeError", "text": text, "cause": None, "has_context": False,
                "cause_is_context": True, "suppress_context": False}
    return {"raised": "TypeError", "text": text, "cause": ["TypeError", cause],
            "has_context": True, "cause_is_context": True, "suppress_context": True}


CHECKED = ("new", "call", "type_of", "cast_to_none", "cast_as_5", "is_assignable_5",
           "is_assignable_none")


class StatusTest(unittest.TestCase):

    def assertUnusable(self, scenario, name, expected, times=2):
        for label in CHECKED:
            # Every check raises the same again, the first and later ones.
            self.assertEqual(scenario.endings(name + "." + label), [expected] * times,
                             (name, label))
        self.assertReinterpretRefuses(scenario, name)

    def assertUsable(self, scenario, name):
        self.assertEqual(scenario.ending(name + ".is_assignable_5"), {"value": False})
        self.assertEqual(scenario.ending(name + ".is_assignable_none"), {"value": False})
        self.assertEqual(scenario.ending(name + ".cast_as_5"), {"value": ["cast", 0, True]})
        self.assertEqual(scenario.ending(name + ".type_of"), {"value": "Type"})
        self.assertEqual(scenario.ending(name + ".call")["text"], "type has no available constructor")
        self.assertReinterpretRefuses(scenario, name)

    def assertReinterpretRefuses(self, scenario, name):
        for ending in scenario.endings(name + ".reinterpret_5"):
            self.assertEqual(ending, failure(NOT_CONVERTIBLE % (PREFIX + name)), name)

    def test_enumerator_table_lacking_a_later_member(self):
        table = ENUMERATOR + "62BB5C86"
        scenario = Scenario(self, [table + "::btp_CastAs"], """
probe_type("_IterWrapper_62BB5C86")
probe_type("_IterWrapper_62BB5C86")
probe_type("_IterWrapper_A4A29720")
probe_type("_IterableWrapper_62BB5C86")
iterate("62BB5C86")
""")
        own = failure(MISSING_FORMAT % (table, "btp_CastAs"))
        self.assertUnusable(scenario, "_IterWrapper_62BB5C86", own)
        # The other codes' iterators and the iterable of the same code stand.
        self.assertUsable(scenario, "_IterWrapper_A4A29720")
        self.assertUsable(scenario, "_IterableWrapper_62BB5C86")
        # An enumerator handed back for the failed iterator type: iter()
        # raises the type's error and the enumerator is released.
        self.assertEqual(scenario.ending("iter_62BB5C86"), own)
        self.assertEqual(scenario.run.report("HANDLES"), 0)
        # Bound in order up to the member that failed, once for the process.
        self.assertEqual(scenario.delegates(table), [("MoveNext", 0), ("btp_TypeOf", 0),
                                                     ("btp_CastTo", 0),
                                                     ("btp_CastAs", -2136932349)])

    def test_enumerator_table_lacking_its_first_member(self):
        table = ENUMERATOR + "1BA766B5"
        scenario = Scenario(self, [table + "::MoveNext"], """
probe_type("_IterWrapper_1BA766B5")
probe_type("_IterWrapper_1BA766B5")
probe_type("_IterWrapper_62BB5C86")
""")
        self.assertUnusable(scenario, "_IterWrapper_1BA766B5",
                            failure(MISSING_FORMAT % (table, "MoveNext")))
        self.assertUsable(scenario, "_IterWrapper_62BB5C86")
        # No other member of the table is attempted.
        self.assertEqual(scenario.delegates(table), [("MoveNext", -2136932349)])

    def test_disposable_table_failing_makes_every_iterator_unusable(self):
        scenario = Scenario(self, [DISPOSABLE + "::btp_IsAssignable"], """
probe_type("_IterWrapper_62BB5C86")
probe_type("_IterWrapper_62BB5C86")
probe_type("_IterWrapper_F372CE9B")
probe_type("_IterWrapper_F372CE9B")
probe_type("_IterableWrapper_62BB5C86")
probe_type("_IterableWrapper_A2577A3F")
iterate("62BB5C86")
""")
        chained = failure(REFERENCED, MISSING_FORMAT % (DISPOSABLE, "btp_IsAssignable"))
        for name in ("_IterWrapper_62BB5C86", "_IterWrapper_F372CE9B"):
            self.assertUnusable(scenario, name, chained)
        # Iterables reference no disposable table.
        for name in ("_IterableWrapper_62BB5C86", "_IterableWrapper_A2577A3F"):
            self.assertUsable(scenario, name)
        self.assertEqual(scenario.ending("iter_62BB5C86"), chained)
        self.assertEqual(scenario.run.report("HANDLES"), 0)

    def test_own_failure_wins_over_the_disposable_one(self):
        table = ENUMERATOR + "62BB5C86"
        scenario = Scenario(self, [table + "::MoveNext", DISPOSABLE + "::btp_IsAssignable"], """
probe_type("_IterWrapper_62BB5C86")
report("DISPOSABLE", requests(%r))
probe_type("_IterWrapper_E7C32114")
""" % DISPOSABLE)
        self.assertUnusable(scenario, "_IterWrapper_62BB5C86",
                            failure(MISSING_FORMAT % (table, "MoveNext")), times=1)
        # The disposable table is asked only for an iterator whose own table
        # bound.
        self.assertEqual(scenario.run.report("DISPOSABLE"), [])
        self.assertUnusable(scenario, "_IterWrapper_E7C32114",
                            failure(REFERENCED, MISSING_FORMAT % (DISPOSABLE, "btp_IsAssignable")),
                            times=1)

    def test_enumerable_table_failing(self):
        table = ENUMERABLE + "62BB5C86"
        scenario = Scenario(self, [table + "::btp_CastTo"], """
probe_type("_IterableWrapper_62BB5C86")
probe_type("_IterableWrapper_62BB5C86")
probe_type("_IterableWrapper_1BA766B5")
probe_type("_IterWrapper_62BB5C86")
""")
        self.assertUnusable(scenario, "_IterableWrapper_62BB5C86",
                            failure(MISSING_FORMAT % (table, "btp_CastTo")))
        self.assertUsable(scenario, "_IterableWrapper_1BA766B5")
        self.assertUsable(scenario, "_IterWrapper_62BB5C86")
        self.assertEqual(scenario.delegates(table), [("GetEnumerator", 0), ("btp_TypeOf", 0),
                                                     ("btp_CastTo", -2136932349)])


if __name__ == "__main__":
    unittest.main()
