"""The four static classes of velmora.terrik.common (NumberOperations,
Ensure, StringOperations, CharsetResolver): no constructor, the casting
members of a static class, and each class's table bound in its order and
failing alone, in a fresh interpreter."""
import unittest

import epsg_cases
import support
from epsg_cases import CASTING_ORDER
from support import MISSING_FORMAT

common = None
mirrant = None
terrik = None
runtime = None

MODULE = "velmora.terrik.common"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."

# name -> (interop type name, delegates in declared order, static methods
# in method-table order, a call of the class that parses: "C" is the class)
STATIC = {
    "NumberOperations": (PREFIX + "PxrCs_NumberOp_ED0B38A7", [
        "call_000_DegreesToRadians", "call_001_DegreesToRadians", "call_000_NearlyEqual",
        "call_000_NearlyEqualOrLess", "call_000_NearlyEqualOrMore", "call_000_StrictlyMore",
        "call_000_StrictlyLess", "call_000_Clamp", "call_000_WrapLongitude",
        "call_000_RadiansToDegrees", "getsa_Epsilon", "btp_TypeOf"],
        ["degrees_to_radians", "nearly_equal", "nearly_equal_or_less", "nearly_equal_or_more",
         "strictly_more", "strictly_less", "clamp", "wrap_longitude", "radians_to_degrees"],
        "C.clamp(1.0, 0.0, 2.0)"),
    "Ensure": (PREFIX + "PxrCs_Ensure_0AED4CEA", [
        "call_000_InRange", "call_001_InRange", "call_000_NotSpecialDouble", "call_000_MultiplesTo",
        "btp_TypeOf"],
        ["in_range", "not_special_double", "multiples_to"],
        "C.in_range(1, 0, 2, 'n')"),
    "StringOperations": (PREFIX + "PxrCs_StringOp_83A67F72", [
        "call_000_IsAscii", "call_000_Matches", "btp_TypeOf"],
        ["is_ascii", "matches"],
        "C.is_ascii('a')"),
    "CharsetResolver": (PREFIX + "PxrCs_CharsetR_94CD47A3", [
        "call_000_GetEncoding", "btp_TypeOf"],
        ["get_encoding"],
        "C.get_encoding('utf-8')"),
}

TYPE_OPERATIONS = ("btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable")


def setUpModule():
    global common, mirrant, terrik, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    common = terrik.common


class StaticShapeTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_type_objects(self):
        for name in STATIC:
            with self.subTest(name=name):
                cls = getattr(common, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for member in ("__enter__", "__exit__", "__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, member), member)

    def test_members_in_their_order_then_the_casting_members(self):
        for name, (_, _, methods, _) in STATIC.items():
            with self.subTest(name=name):
                own = vars(getattr(common, name))
                listed = [key for key in own if key in methods or key in CASTING_ORDER]
                self.assertEqual(listed, methods + CASTING_ORDER)
                for method in methods:
                    self.assertIsInstance(own[method], staticmethod, method)


class StaticMembersTest(support.StaticClassChecks, support.HandleBalance):
    module = MODULE
    classes = dict((name, entry[0]) for name, entry in STATIC.items())

    def other_wrapper(self):
        return common.GlobOptions()


class StaticTablesTest(unittest.TestCase):

    def test_each_table_binds_its_list_and_nothing_else(self):
        log = support.temporary_log(self)
        out = epsg_cases.run_child(self, "".join(
            "record(%r, lambda: velmora.terrik.common.%s._type_of())\n" % (name, name) for name in STATIC),
            env={"VELMORA_STANDIN_HOST_LOG": log})
        for name, (interop_name, delegates, _, _) in STATIC.items():
            with self.subTest(name=name):
                self.assertEqual(out[name], ["ok", "Type"])
                bound = support.host_log_delegates(log, interop_name)
                self.assertEqual([method for method, _ in bound], delegates)

    def test_a_missing_delegate_fails_the_class_alone(self):
        # The first delegate of each table, then its type operation: the
        # members check the status before parsing, so a call that would not
        # parse raises the table's message too.
        for name, (interop_name, delegates, methods, good_call) in STATIC.items():
            for missing in (delegates[0], "btp_TypeOf"):
                with self.subTest(name=name, missing=missing):
                    log = support.temporary_log(self)
                    out = epsg_cases.run_child(self, """
                        C = velmora.terrik.common.%s
                        record("new", lambda: C())
                        record("call", lambda: %s)
                        record("bad_call", lambda: C.%s(object(), object(), object(), object(), object()))
                        record("type_of", lambda: C._type_of())
                        record("again", lambda: C._type_of())
                        record("cast_to", lambda: C._cast_to(None))
                        record("is_assignable", lambda: C._is_assignable(5))
                        record("reinterpret", lambda: C._reinterpret_obj(5))
                        record("epsilon", lambda: velmora.terrik.common.NumberOperations.EPSILON)
                        record("other", lambda: velmora.terrik.common.GlobOptions())
                        """ % (name, good_call, methods[0]),
                        env={"VELMORA_STANDIN_MISSING": "%s::%s" % (interop_name, missing),
                             "VELMORA_STANDIN_HOST_LOG": log})
                    failure = ["TypeError", MISSING_FORMAT % (interop_name, missing), None]
                    for call in ("new", "call", "bad_call", "type_of", "again"):
                        self.assertEqual(out[call], failure, call)
                    if name == "NumberOperations":
                        self.assertEqual(out["epsilon"], failure)
                    else:
                        self.assertEqual(out["epsilon"], ["ok", "float"])
                    self.assertEqual(out["cast_to"], ["ok", 0, None])
                    self.assertEqual(out["is_assignable"], ["ok", "bool"])
                    self.assertEqual(out["reinterpret"][:2], [
                        "TypeError", "cannot convert from  'int' to '%s.%s'" % (MODULE, name)])
                    self.assertEqual(out["other"], ["ok", "GlobOptions"])
                    # Bound once up to the missing one; the four type
                    # operations of other classes are never looked for.
                    bound = [method for method, _ in support.host_log_delegates(log, interop_name)]
                    self.assertEqual(bound, delegates[:delegates.index(missing) + 1])
                    self.assertFalse(set(bound) & set(TYPE_OPERATIONS), bound)


if __name__ == "__main__":
    unittest.main()
