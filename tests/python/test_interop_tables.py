"""Binding of the interop tables behind the `_interop` types, and the type
status of those types when a table cannot be bound.  Each scenario runs in
a fresh interpreter: tables and statuses are built once per process."""
import os
import tempfile
import unittest

import support

ASSEMBLY = "PxrInterop.Velmora.Terrik"
MISSING = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' "
           "type, an error occurred - Method '%s' not found (error=-2136932349)")
REFERENCED = "one or more refereced type is not initialized"

# The delegates of each table in binding order.
TABLES = {
    "SiApiDisposable": "btp_IsAssignable btp_TypeOf btp_CastTo btp_CastAs",
    "SiApiEnumerator": "MoveNext btp_IsAssignable btp_TypeOf btp_CastTo btp_CastAs",
    "SiApiEnumerable": ("GetEnumerator CreateInstanceFromPyIterable btp_IsAssignable btp_TypeOf "
                        "btp_CastTo btp_CastAs"),
    "SiApiCntCollection": ("SqLength SqContains CountOf CreateInstanceFromPyList "
                           "CreateInstanceFromPyIterable btp_IsAssignable btp_TypeOf btp_CastTo "
                           "btp_CastAs"),
    "SiApiCntList": ("SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoCheck Add Insert Remove "
                     "RemoveAt Pop Clear SqInplaceConcat SqInplaceRepeat MpSetItems MpRemoveItems "
                     "Reverse Sort IndexBy SqContains CountOf CreateInstanceFromPyList "
                     "CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
                     "btp_CastAs"),
    "SiApiCollectionBase": ("CreateInstanceFromPyList CreateInstanceFromPySequence "
                            "btp_IsAssignable btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs"),
    "SiApiReadOnlyCollectionBase": ("CreateInstanceFromPyList CreateInstanceFromPySequence "
                                    "btp_IsAssignable btp_TypeOf btp_CastTo btp_ReInterpretObj "
                                    "btp_CastAs"),
    "SiApiArray": ("SqLength SqContains SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek "
                   "MpSetItems Reverse Sort IndexBy CountOf CreateInstanceFromPyList "
                   "CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
                   "btp_ReInterpretObj btp_CastAs"),
    "SiApiArrayList": ("SqLength Add Remove Clear SqContains SqGetItem SqGetItemNoCheck SqSetItem "
                       "SqSetItemNoChek Insert RemoveAt Pop SqInplaceConcat SqInplaceRepeat "
                       "MpSetItems MpRemoveItems Reverse Sort IndexBy CountOf EnsureCapacity "
                       "CreateInstanceFromPyList CreateInstanceFromPySequence btp_IsAssignable "
                       "btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs"),
    "SiApiStream": ("CanRead CanSeek CanWrite Length Position Close Flush Read Seek SetLength Write "
                    "btp_IsAssignable btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs"),
}

# Each type: its own table, then the tables its status asks, in order.
STATUS = {
    "_IDisposableWrapper": ["SiApiDisposable"],
    "_IterWrapper": ["SiApiEnumerator"],
    "_IterableWrapper": ["SiApiEnumerable"],
    "_IColWrapper": ["SiApiCntCollection", "SiApiEnumerable"],
    "_IListWrapper": ["SiApiCntList", "SiApiCntCollection", "SiApiEnumerable"],
    "_RoColBaseWrapper": ["SiApiReadOnlyCollectionBase", "SiApiCntCollection", "SiApiEnumerable"],
    "_ColBaseWrapper": ["SiApiCollectionBase", "SiApiCntList", "SiApiCntCollection",
                        "SiApiEnumerable"],
    "_ArrayWrapper": ["SiApiArray", "SiApiEnumerable"],
    "_ArrListWrapper": ["SiApiArrayList", "SiApiEnumerable"],
    "_StreamWrapper": ["SiApiStream"],
}


def full(table):
    return "Velmora.Plexor.Interop." + table


# Prints, for each type named in argv-like NAMES, what each casting member
# and the constructor raise: the message, and the cause's message.
PROBE = r"""
import velmora.terrik
interop = velmora.terrik._plexor._interop

def outcome(call):
    try:
        call()
    except TypeError as error:
        cause = error.__cause__
        return [str(error), str(cause) if cause is not None else None,
                error.__context__ is cause]
    except Exception as error:
        return ["other", type(error).__name__, str(error)]
    return ["ok"]

results = {}
for name in NAMES:
    cls = getattr(interop, name)
    results[name] = [
        outcome(cls),
        outcome(cls._type_of),
        outcome(lambda: cls._cast_to(None)),
        outcome(lambda: cls._cast_as(None)),
        outcome(lambda: cls._is_assignable(None)),
        outcome(cls._type_of),
    ]
print(repr(results))
"""


def probe(names, missing, log_path=None):
    env = {"VELMORA_STANDIN_MISSING": ",".join("%s::%s" % (full(t), m) for t, m in missing)}
    if log_path:
        env["VELMORA_STANDIN_HOST_LOG"] = log_path
    result = support.run_fresh("NAMES = %r\n" % (names,) + PROBE, env=env)
    if result.returncode != 0:
        raise AssertionError(repr(result))
    return eval(result.stdout.strip().splitlines()[-1])


def delegates_asked(log_path):
    """(type, method) of each delegate the host library was asked for."""
    asked = []
    with open(log_path) as log:
        for line in log:
            words = line.split()
            if words and words[0] == "nimbrel_create_delegate" and words[1] == ASSEMBLY:
                asked.append((words[2], words[3], words[-1]))
    return asked


class TableBindingTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        with tempfile.TemporaryDirectory() as directory:
            log_path = os.path.join(directory, "host.log")
            results = probe(sorted(STATUS), [], log_path)
            asked = delegates_asked(log_path)
        for name, outcomes in results.items():
            self.assertEqual(outcomes[0], ["type has no available constructor", None, True], name)
            self.assertEqual(outcomes[1:], [["ok"]] * 5, name)
        for table, delegates in TABLES.items():
            mine = [(method, result) for type_name, method, result in asked
                    if type_name == full(table)]
            self.assertEqual([method for method, _ in mine], delegates.split(), table)
            self.assertTrue(all(result == "0" for _, result in mine), table)

    def test_own_table_failure(self):
        # The table stops at its first missing delegate; the type fails with
        # that message and asks for no binding again.
        with tempfile.TemporaryDirectory() as directory:
            log_path = os.path.join(directory, "host.log")
            results = probe(["_ArrayWrapper"], [("SiApiArray", "SqSetItemNoChek"),
                                                ("SiApiArray", "btp_CastAs")], log_path)
            asked = delegates_asked(log_path)
        message = MISSING % (full("SiApiArray"), "SqSetItemNoChek")
        self.assertEqual(results["_ArrayWrapper"], [[message, None, True]] * 6)
        array_asked = [method for type_name, method, _ in asked if type_name == full("SiApiArray")]
        self.assertEqual(array_asked, TABLES["SiApiArray"].split()[:6])
        # A failed own table: the referenced tables are not asked.
        self.assertNotIn(full("SiApiEnumerable"), [type_name for type_name, _, _ in asked])

    def test_every_delegate_is_required(self):
        # The last delegate of each table: missing it fails the table too.
        for table, delegates in sorted(TABLES.items()):
            last = delegates.split()[-1]
            names = [name for name, tables in STATUS.items() if tables[0] == table]
            results = probe(names, [(table, last)])
            for name in names:
                self.assertEqual(results[name][1], [MISSING % (full(table), last), None, True],
                                 (table, name))

    def test_referenced_table_failure_is_chained(self):
        message = MISSING % (full("SiApiEnumerable"), "CreateInstanceFromPyIterable")
        dependants = [name for name, tables in STATUS.items() if "SiApiEnumerable" in tables[1:]]
        results = probe(dependants + ["_IterableWrapper", "_StreamWrapper"],
                        [("SiApiEnumerable", "CreateInstanceFromPyIterable")])
        for name in dependants:
            self.assertEqual(results[name], [[REFERENCED, message, True]] * 6, name)
        self.assertEqual(results["_IterableWrapper"], [[message, None, True]] * 6)
        self.assertEqual(results["_StreamWrapper"][0],
                         ["type has no available constructor", None, True])
        self.assertEqual(results["_StreamWrapper"][1:], [["ok"]] * 5)

    def test_first_failed_reference_gives_the_message(self):
        # _ColBaseWrapper asks SiApiCntList before SiApiCntCollection.
        list_message = MISSING % (full("SiApiCntList"), "Pop")
        collection_message = MISSING % (full("SiApiCntCollection"), "CountOf")
        results = probe(["_ColBaseWrapper", "_IColWrapper", "_RoColBaseWrapper"],
                        [("SiApiCntList", "Pop"), ("SiApiCntCollection", "CountOf")])
        self.assertEqual(results["_ColBaseWrapper"][1], [REFERENCED, list_message, True])
        self.assertEqual(results["_IColWrapper"][1], [collection_message, None, True])
        self.assertEqual(results["_RoColBaseWrapper"][1], [REFERENCED, collection_message, True])

    def test_disposable_failure_spares_the_stream(self):
        message = MISSING % (full("SiApiDisposable"), "btp_IsAssignable")
        results = probe(["_IDisposableWrapper", "_StreamWrapper"],
                        [("SiApiDisposable", "btp_IsAssignable")])
        self.assertEqual(results["_IDisposableWrapper"][1], [message, None, True])
        self.assertEqual(results["_StreamWrapper"][1], ["ok"])


if __name__ == "__main__":
    unittest.main()
