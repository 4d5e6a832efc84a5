"""The module velmora.terrik._plexor._generic: the 110 generic wrapper types
it holds (names, bases, interface sets, markers, constructors) and the
failures of its initialisation, each in a fresh interpreter."""
import json
import unittest

import support

MODULE = "velmora.terrik._plexor._generic"
PREFIX = MODULE + "."
FINAL = "One or more errors occurred while loading the module 'velmora.terrik' (-1005)"
STANDARD_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__"}
KEYS = ("_additional_interfaces", "_implicit_interfaces", "_velmora_clr_host",
        "_velmora_clr_castable_obj")

# The order in which the module readies, marks and adds its types.
ORDER = (
    # 1-10
    "_IterableWrapper_A2577A3F", "_IReadOnlyListWrapper_62BB5C86", "_IReadOnlyColWrapper_62BB5C86",
    "_IterableWrapper_62BB5C86", "_ListWrapper_C5531421", "_ListWrapper_A4A29720",
    "_ArrayWrapper_1BA766B5", "_IterableWrapper_8284A69D", "_ArrayWrapper_C3CCC160",
    "_IReadOnlyListWrapper_7C72DEFA",
    # 11-20
    "_ListWrapper_19CE0548", "_ArrayWrapper_CE783AEB", "_ArrayWrapper_C6417A95",
    "_ListWrapper_D2951F4F", "_IterableWrapper_2BFA05AC", "_IterableWrapper_745B6871",
    "_IReadOnlyListWrapper_EF4B6B6A", "_IColWrapper_FD95F768", "_IReadOnlyListWrapper_320151C8",
    "_IterableWrapper_320151C8",
    # 21-30
    "_IReadOnlyColWrapper_604FE355", "_IterableWrapper_604FE355", "_ListWrapper_62BB5C86",
    "_IReadOnlyListWrapper_B9CAA82D", "_IterableWrapper_1BA766B5", "_IReadOnlyListWrapper_1BA766B5",
    "_IReadOnlyListWrapper_6E1BF8C9", "_IReadOnlyListWrapper_BA60D2E5", "_ListWrapper_CBE911FC",
    "_ArrayWrapper_5C19B3B2",
    # 31-40
    "_IReadOnlyListWrapper_6A7336E5", "_IterableWrapper_F9DFB34C", "_IReadOnlyColWrapper_B9CAA82D",
    "_ArrayWrapper_F372CE9B", "_IReadOnlyListWrapper_9DFEBCC6", "_IReadOnlyListWrapper_049D6E78",
    "_IReadOnlyListWrapper_E7C32114", "_IListWrapper_AAA43266", "_IterableWrapper_EED2800E",
    "_IterableWrapper_D28DD3C5",
    # 41-50
    "_ListWrapper_9DFEBCC6", "_ListWrapper_4D0B07CE", "_IListWrapper_CBE911FC",
    "_IterWrapper_33BE87A2", "_IterWrapper_770E650B", "_IReadOnlyListWrapper_1272D393",
    "_ArrayWrapper_62BB5C86", "_ArrayWrapper_A4A29720", "_ArrayWrapper_BAA65561",
    "_IterWrapper_C3A04634",
    # 51-60
    "_ListWrapper_A7B36481", "_IterableWrapper_D5792BD7", "_IReadOnlyListWrapper_353B2460",
    "_IterWrapper_77F1A941", "_ArrayWrapper_19CE0548", "_IterableWrapper_BC7FD20C",
    "_IterWrapper_E66332DD", "_IterWrapper_673294FF", "_IterWrapper_A2577A3F",
    "_IterWrapper_864EEFBD",
    # 61-70
    "_IterWrapper_62BB5C86", "_ListWrapper_B2A0BAD5", "_ListWrapper_3DC83356",
    "_ListWrapper_44B4EBA9", "_ArrayWrapper_77F1A941", "_IterWrapper_BCCDDA91",
    "_IterWrapper_10D4F22B", "_IterWrapper_63B332B2", "_IterWrapper_D47525FD",
    "_IterWrapper_3904285E",
    # 71-80
    "_IterWrapper_A7B36481", "_IterWrapper_8284A69D", "_IterWrapper_2BFA05AC",
    "_IterWrapper_745B6871", "_IterWrapper_19CE0548", "_IterWrapper_320151C8",
    "_IterWrapper_604FE355", "_IterWrapper_1BA766B5", "_IterWrapper_F9DFB34C",
    "_IterWrapper_EED2800E",
    # 81-90
    "_IterWrapper_D28DD3C5", "_IterWrapper_D5792BD7", "_IterWrapper_BC7FD20C",
    "_IterWrapper_C5531421", "_IterWrapper_A4A29720", "_IterWrapper_C3CCC160",
    "_IterWrapper_7C72DEFA", "_IterWrapper_CE783AEB", "_IterWrapper_C6417A95",
    "_IterWrapper_D2951F4F",
    # 91-100
    "_IterWrapper_EF4B6B6A", "_IterWrapper_FD95F768", "_IterWrapper_B9CAA82D",
    "_IterWrapper_6E1BF8C9", "_IterWrapper_BA60D2E5", "_IterWrapper_CBE911FC",
    "_IterWrapper_5C19B3B2", "_IterWrapper_6A7336E5", "_IterWrapper_F372CE9B",
    "_IterWrapper_9DFEBCC6",
    # 101-110
    "_IterWrapper_049D6E78", "_IterWrapper_E7C32114", "_IterWrapper_AAA43266",
    "_IterWrapper_4D0B07CE", "_IterWrapper_1272D393", "_IterWrapper_BAA65561",
    "_IterWrapper_353B2460", "_IterWrapper_B2A0BAD5", "_IterWrapper_3DC83356",
    "_IterWrapper_44B4EBA9",
)

# kind prefix -> (number of types, the _interop members of its interface set)
KINDS = {
    "_IterWrapper_": (54, ("_IterWrapper", "_IDisposableWrapper")),
    "_IterableWrapper_": (13, ("_IterableWrapper",)),
    "_IReadOnlyListWrapper_": (14, ("_IterableWrapper",)),
    "_IReadOnlyColWrapper_": (3, ("_IterableWrapper",)),
    "_IListWrapper_": (2, ("_IterableWrapper",)),
    "_IColWrapper_": (1, ("_IterableWrapper",)),
    "_ListWrapper_": (12, ("_IListWrapper", "_IColWrapper", "_IterableWrapper")),
    "_ArrayWrapper_": (11, ("_IListWrapper", "_IColWrapper", "_IterableWrapper")),
}

# The eleven types whose sets also hold generic types of their own code.
ALSO_HOLDS = {
    "_IReadOnlyListWrapper_62BB5C86": ("_IReadOnlyColWrapper_62BB5C86", "_IterableWrapper_62BB5C86"),
    "_IReadOnlyColWrapper_62BB5C86": ("_IterableWrapper_62BB5C86",),
    "_ArrayWrapper_1BA766B5": ("_IterableWrapper_1BA766B5", "_IReadOnlyListWrapper_1BA766B5"),
    "_IReadOnlyListWrapper_320151C8": ("_IterableWrapper_320151C8",),
    "_IReadOnlyColWrapper_604FE355": ("_IterableWrapper_604FE355",),
    "_ListWrapper_62BB5C86": ("_IterableWrapper_62BB5C86", "_IReadOnlyListWrapper_62BB5C86",
                              "_IReadOnlyColWrapper_62BB5C86"),
    "_IReadOnlyListWrapper_B9CAA82D": ("_IReadOnlyColWrapper_B9CAA82D",),
    "_IReadOnlyListWrapper_1BA766B5": ("_IterableWrapper_1BA766B5",),
    "_ListWrapper_CBE911FC": ("_IListWrapper_CBE911FC",),
    "_ListWrapper_9DFEBCC6": ("_IReadOnlyListWrapper_9DFEBCC6",),
    "_ArrayWrapper_62BB5C86": ("_IterableWrapper_62BB5C86", "_IReadOnlyListWrapper_62BB5C86"),
}

INTEROP_TYPES = ("_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper",
                 "_IListWrapper", "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper",
                 "_ArrListWrapper", "_StreamWrapper")

generic = None
interop = None


def setUpModule():
    global generic, interop
    import velmora.terrik
    generic = velmora.terrik._plexor._generic
    interop = velmora.terrik._plexor._interop


def kind_of(name):
    return name[:name.rindex("_") + 1]


def expected_set(name):
    members = {getattr(interop, n) for n in KINDS[kind_of(name)][1]}
    members.update(getattr(generic, n) for n in ALSO_HOLDS.get(name, ()))
    return members


class ModuleContentsTest(unittest.TestCase):

    def test_the_110_types_in_the_readying_order_and_nothing_else(self):
        names = [name for name in vars(generic) if name not in STANDARD_ATTRIBUTES]
        # Added one by one in the readying order: the dictionary keeps it.
        self.assertEqual(names, list(ORDER))
        self.assertEqual(set(vars(generic)) - set(ORDER), STANDARD_ATTRIBUTES)
        for name in ORDER:
            self.assertIsInstance(getattr(generic, name), type, name)

    def test_module_attributes(self):
        self.assertEqual(generic.__name__, MODULE)
        self.assertIsNone(generic.__doc__)
        self.assertIsNone(generic.__package__)
        self.assertNotIn("__path__", vars(generic))

    def test_every_kind_has_its_number_of_types(self):
        names = [name for name in vars(generic) if name not in STANDARD_ATTRIBUTES]
        for prefix, (count, _) in KINDS.items():
            self.assertEqual(len([n for n in names if n.startswith(prefix)]), count, prefix)
        self.assertEqual(len(names), 110)

    def test_names_and_module_of_every_type(self):
        for name in ORDER:
            cls = getattr(generic, name)
            self.assertEqual(cls.__name__, name)
            self.assertEqual(cls.__module__, MODULE)
            self.assertEqual(repr(cls), "<class '%s%s'>" % (PREFIX, name))
            self.assertIsNone(cls.__doc__, name)


class InterfaceSetTest(unittest.TestCase):

    def test_sets_of_every_type(self):
        for name in ORDER:
            type_dict = vars(getattr(generic, name))
            additional = type_dict["_additional_interfaces"]
            implicit = type_dict["_implicit_interfaces"]
            self.assertIs(type(additional), set, name)
            self.assertIs(type(implicit), set, name)
            self.assertEqual(additional, expected_set(name), name)
            # Two sets with the same members, not one set stored twice.
            self.assertEqual(implicit, additional, name)
            self.assertIsNot(implicit, additional, name)

    def test_named_edge_cases(self):
        g, i = generic, interop
        self.assertEqual(vars(g._ListWrapper_62BB5C86)["_additional_interfaces"], {
            i._IListWrapper, i._IColWrapper, i._IterableWrapper, g._IterableWrapper_62BB5C86,
            g._IReadOnlyListWrapper_62BB5C86, g._IReadOnlyColWrapper_62BB5C86})
        # The array holds the read-only list but not the read-only collection
        # that the list of the same code holds.
        array_set = vars(g._ArrayWrapper_62BB5C86)["_implicit_interfaces"]
        self.assertEqual(array_set, {i._IListWrapper, i._IColWrapper, i._IterableWrapper,
                                     g._IterableWrapper_62BB5C86,
                                     g._IReadOnlyListWrapper_62BB5C86})
        self.assertNotIn(g._IReadOnlyColWrapper_62BB5C86, array_set)
        # The list-interface and collection-interface kinds hold neither
        # _interop list interface.
        for cls in (g._IColWrapper_FD95F768, g._IListWrapper_AAA43266, g._IListWrapper_CBE911FC):
            for key in ("_additional_interfaces", "_implicit_interfaces"):
                self.assertEqual(vars(cls)[key], {i._IterableWrapper}, (cls, key))

    def test_no_set_holds_a_list_or_an_array_type(self):
        for name in ORDER:
            for member in vars(getattr(generic, name))["_additional_interfaces"]:
                self.assertFalse(member.__name__.startswith(("_ListWrapper_", "_ArrayWrapper_")),
                                 (name, member))
                if name.startswith(("_IterWrapper_", "_IterableWrapper_")):
                    self.assertEqual(member.__module__, interop.__name__, (name, member))


class TypeObjectTest(unittest.TestCase):

    def test_markers_are_none(self):
        for name in ORDER:
            type_dict = vars(getattr(generic, name))
            for key in ("_velmora_clr_host", "_velmora_clr_castable_obj"):
                self.assertIn(key, type_dict, (name, key))
                self.assertIsNone(type_dict[key], (name, key))
            # Attribute lookup sees what was stored after the type was ready.
            for key in KEYS:
                self.assertIs(getattr(getattr(generic, name), key), type_dict[key], (name, key))

    def test_bases(self):
        interop_types = [getattr(interop, n) for n in INTEROP_TYPES]
        for name in ORDER:
            cls = getattr(generic, name)
            if name.startswith("_ArrayWrapper_"):
                self.assertEqual(cls.__bases__, (interop._ArrayWrapper,), name)
                self.assertTrue(issubclass(cls, interop._ArrayWrapper), name)
            else:
                self.assertEqual(cls.__bases__, (object,), name)
                # A list's sets name three _interop types; it derives none.
                for base in interop_types:
                    self.assertFalse(issubclass(cls, base), (name, base))

    def test_not_subclassable(self):
        for name in ORDER:
            with self.assertRaises(TypeError, msg=name):
                type("Derived", (getattr(generic, name),), {})

    def test_iterator_and_iterable_members(self):
        casting = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                   "_is_assignable", "get_type"]
        statics = ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable")
        for name in ORDER:
            if not name.startswith(("_IterWrapper_", "_IterableWrapper_")):
                continue
            cls = getattr(generic, name)
            type_dict = vars(cls)
            expected = casting + (["__enter__", "__exit__"] if name.startswith("_IterWrapper_") else [])
            members = [k for k in type_dict if k in expected]
            self.assertEqual(members, expected, name)
            for member in statics:
                self.assertIsInstance(type_dict[member], staticmethod, (name, member))
            for member in ("_cast_from", "get_type"):
                self.assertNotIsInstance(type_dict[member], staticmethod, (name, member))
            self.assertNotIn("__repr__", type_dict, name)
            self.assertNotIn("__len__", type_dict, name)
            self.assertNotIn("__getitem__", type_dict, name)
            self.assertIn("__iter__", type_dict, name)
            self.assertEqual("__next__" in type_dict, name.startswith("_IterWrapper_"), name)


class ConstructionTest(support.HandleBalance):

    def test_calling_a_type_raises_without_a_net_call(self):
        journal = support.class_journal()
        for name in ORDER:
            cls = getattr(generic, name)
            for args, kwargs in (((), {}), ((1, "x"), {"handle": 5})):
                journal.runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    cls(*args, **kwargs)
                self.assertEqual(str(caught.exception), "type has no available constructor", name)
                # The object __new__ made held handle 0: released without
                # asking .NET anything.
                self.assertEqual(journal.entries(), [], name)

    def test_an_object_of_new_alone_has_the_default_repr(self):
        journal = support.class_journal()
        for name in ("_IterWrapper_62BB5C86", "_IterableWrapper_A2577A3F"):
            cls = getattr(generic, name)
            obj = cls.__new__(cls, 1, key=2)
            self.assertIs(type(obj), cls)
            self.assertTrue(repr(obj).startswith("<%s%s object at 0x" % (PREFIX, name)), repr(obj))
            journal.runtime.standin_journal_clear()
            del obj
            self.assertEqual(journal.entries(), [], name)


# ---------------------------------------------------------------------------
# Failures of the module's initialisation, made by the module-step hook in a
# fresh interpreter.  The child reports the ImportError chain and, for each
# generic type that is ready (found among the subclasses of object and of
# _interop._ArrayWrapper, as the module that held them is gone), which of the
# four keys its own dictionary holds.

_STEP_CHILD = r"""
import gc, json
def chain_of(error):
    out = []
    while error is not None:
        out.append({"type": type(error).__name__, "text": str(error),
                    "cause_is_context": error.__cause__ is error.__context__,
                    "has_context": error.__context__ is not None})
        error = error.__cause__
    return out
try:
    import velmora.terrik
    chain = []
except ImportError as error:
    chain = chain_of(error)
    del error
KEYS = %r
found = [t for t in object.__subclasses__() if t.__module__ == "velmora.terrik._plexor._interop"]
arrays = [t for t in found if t.__name__ == "_ArrayWrapper"]
generic = [t for t in object.__subclasses__() + (arrays[0].__subclasses__() if arrays else [])
           if t.__module__ == "velmora.terrik._plexor._generic"]
keys = dict((t.__name__, [k for k in KEYS if k in vars(t)]) for t in generic)
gc.collect()
alive = [m.__name__ for m in gc.get_objects()
         if type(m).__name__ == "module" and m.__name__ == "velmora.terrik._plexor._generic"]
print("RESULT " + json.dumps({"chain": chain, "keys": keys, "alive": alive}))
""" % (KEYS,)


def type_text(code, *names):
    return "Type initialization internal error (%d) <%s>" % (code, ",".join(names))


def module_text(code, name):
    return "Module initialization internal error (%d) <%s>" % (code, name)


# code -> the keys stored by the steps before it, for the type it fails at
KEYS_BEFORE = {
    -1017: [],
    -1018: ["_additional_interfaces"],
    -1016: ["_additional_interfaces", "_implicit_interfaces"],
    -1021: ["_additional_interfaces", "_implicit_interfaces", "_velmora_clr_host"],
    -1014: list(KEYS),
}


class ModuleStepFailureTest(unittest.TestCase):

    def run_step(self, step):
        result = support.run_fresh(_STEP_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
        self.assertEqual(result.returncode, 0, result)
        lines = [l for l in result.stdout.splitlines() if l.startswith("RESULT ")]
        self.assertEqual(len(lines), 1, result)
        return json.loads(lines[0][len("RESULT "):])

    def assertChain(self, chain, text, code, pending=True):
        self.assertEqual([link["type"] for link in chain],
                         ["ImportError", "ImportError"] + (["RuntimeError"] if pending else []))
        self.assertEqual(chain[0]["text"], FINAL)
        self.assertEqual(chain[1]["text"], text)
        if pending:
            self.assertTrue(chain[1]["cause_is_context"])
            self.assertEqual(chain[2]["text"],
                             "injected failure of module initialisation step (%d)" % code)
        else:
            self.assertFalse(chain[1]["has_context"])

    def test_creating_the_module(self):
        outcome = self.run_step(MODULE + ":-1003")
        self.assertChain(outcome["chain"], module_text(-1003, MODULE), -1003)
        self.assertEqual([name for name, keys in outcome["keys"].items() if keys], [])

    def test_readying_a_type(self):
        # Every type is readied before the first key is stored: a failure
        # to ready one leaves every type without keys.
        for k in (2, 47, 110):
            name = ORDER[k - 1]
            with self.subTest(type=name):
                outcome = self.run_step("%s:-1015@%s%s" % (MODULE, PREFIX, name))
                self.assertChain(outcome["chain"], type_text(-1015, PREFIX + name), -1015)
                self.assertEqual([n for n, keys in outcome["keys"].items() if keys], [])
                for before in ORDER[:k - 1]:
                    self.assertIn(before, outcome["keys"])
                self.assertEqual(outcome["alive"], [])

    def test_storing_a_key_or_adding_the_kth_type(self):
        cases = [(-1017, 1), (-1017, 6), (-1018, 61), (-1016, 47), (-1021, 110), (-1014, 23),
                 (-1014, 65)]
        for code, k in cases:
            name = ORDER[k - 1]
            with self.subTest(code=code, type=name):
                outcome = self.run_step("%s:%d@%s%s" % (MODULE, code, PREFIX, name))
                if code == -1014:
                    text = type_text(-1014, MODULE, PREFIX + name)
                else:
                    text = type_text(code, PREFIX + name)
                self.assertChain(outcome["chain"], text, code)
                self.check_keys_after(outcome, code, k)

    def check_keys_after(self, outcome, code, k):
        # All 110 were ready; types 1 to k-1 have the four keys, the k-th
        # those of the steps before the failing one, the rest none.
        keys = outcome["keys"]
        self.assertEqual(sorted(keys), sorted(ORDER))
        for position, name in enumerate(ORDER, 1):
            if position < k:
                expected = list(KEYS)
            elif position == k:
                expected = KEYS_BEFORE[code]
            else:
                expected = []
            self.assertEqual(keys[name], expected, (position, name))
        # The module that held types 1 to k-1 was released.
        self.assertEqual(outcome["alive"], [])

    def test_without_a_subject_the_first_type_fails(self):
        first = ORDER[0]
        for code in (-1017, -1014):
            with self.subTest(code=code):
                outcome = self.run_step("%s:%d" % (MODULE, code))
                names = (MODULE, PREFIX + first) if code == -1014 else (PREFIX + first,)
                self.assertChain(outcome["chain"], type_text(code, *names), code)
                self.check_keys_after(outcome, code, 1)

    def test_a_failure_without_an_error_pending_stands_alone(self):
        for step, text in (
                ("%s:-1003:noexc" % MODULE, module_text(-1003, MODULE)),
                ("%s:-1016@%s_IterWrapper_62BB5C86:noexc" % (MODULE, PREFIX),
                 type_text(-1016, PREFIX + "_IterWrapper_62BB5C86")),
                ("%s:-1014@%s_ArrayWrapper_77F1A941:noexc" % (MODULE, PREFIX),
                 type_text(-1014, MODULE, PREFIX + "_ArrayWrapper_77F1A941"))):
            with self.subTest(step=step):
                self.assertChain(self.run_step(step)["chain"], text, None, pending=False)

    def test_import_again_after_a_failure(self):
        result = support.run_fresh("""
            import os
            os.environ["VELMORA_TEST_FAIL_MODULE_STEP"] = "%s:-1018@%s_IterWrapper_62BB5C86"
            try:
                import velmora.terrik
            except ImportError as error:
                print(error.__cause__)
            del os.environ["VELMORA_TEST_FAIL_MODULE_STEP"]
            import velmora.terrik
            g = velmora.terrik._plexor._generic
            t = g._IterWrapper_62BB5C86
            print(len([n for n in vars(g) if not n.startswith("__")]),
                  sorted(c.__name__ for c in vars(t)["_implicit_interfaces"]),
                  vars(t)["_implicit_interfaces"] is not vars(t)["_additional_interfaces"])
        """ % (MODULE, PREFIX))
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            type_text(-1018, PREFIX + "_IterWrapper_62BB5C86"),
            "110 ['_IDisposableWrapper', '_IterWrapper'] True"])


if __name__ == "__main__":
    unittest.main()
