"""Shared helpers of the Python test suite.

The build hands the locations of the stand-in platform to the tests through
the environment (see tests/CMakeLists.txt); scenarios that need a state
before import, or that fail an import, run in a fresh interpreter through
run_fresh().
"""
import ctypes
import gc
import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

PLATFORM_ROOT = os.environ.get("VELMORA_PLATFORM_ROOT", "")
RUNTIME_LIBRARY = os.environ.get("VELMORA_RUNTIME_LIBRARY", "")
HOST_LIBRARY = os.environ.get("VELMORA_HOST_LIBRARY", "")

# The platform the tests run on: the stand-in ("standin"), or the Mono
# platform when mono_suite.py runs modules of the suite a second time.
PLATFORM = os.environ.get("VELMORA_TEST_PLATFORM", "standin")
ON_MONO = PLATFORM == "mono"


def standin_only(what):
    """Skips a test or a test class on the Mono platform: it needs `what` of
    the stand-in (its journal, its missing or raise rules, its scripted
    answers), which the C# side does not offer."""
    return unittest.skipIf(ON_MONO, "needs the stand-in's %s" % what)


# The controls of the stand-in runtime that the Mono platform's runtime
# library does not export (it offers the handle counters, the rule reset,
# the missing rules, standin_new_object, standin_free_handle and
# standin_collect), by name prefix, and what they are part of.
MONO_LACKS = (
    ("standin_journal_", "journal"),
    ("standin_answer", "scripted answers"),
    ("standin_clear_answers", "scripted answers"),
    ("standin_set_raise", "raise rules"),
    ("standin_raise_objects", "callback drivers"),
    ("standin_raise", "raise rules"),
    ("standin_generic_", "generic collection controls"),
    ("standin_read_items", "item callback drivers"),
    ("standin_call_", "item callback drivers"),
    ("standin_item_result", "item callback drivers"),
    ("standin_type_", "type lattice"),
    ("standin_is_assignable", "type lattice"),
    ("standin_define_type", "type lattice"),
    ("standin_new_collection", "collections"),
    ("standin_set_property", "object properties"),
    ("standin_set_text", "object texts"),
    ("standin_set_hash", "object hashes"),
    ("standin_new_stream", ".NET streams"),
    ("standin_stream_contents", ".NET streams"),
    ("standin_is_disposed", "disposal record"),
    ("standin_format_pending", "callback drivers"),
    ("standin_build_", "callback drivers"),
)


def lacked_control(name):
    """What of the stand-in a control the Mono platform lacks belongs to."""
    for prefix, what in MONO_LACKS:
        if name.startswith(prefix):
            return what
    return "controls"


def skip_on_mono(what):
    """Ends the running test (or its class or module set-up) as skipped on
    the Mono platform: it needs `what` of the stand-in."""
    if ON_MONO:
        raise unittest.SkipTest("needs the stand-in's %s, which the Mono platform does not offer" % what)


class _Runtime(ctypes.PyDLL):
    """The runtime library.  On the Mono platform, using a control that its
    runtime library does not export skips the test that uses it (clearing
    the journal does nothing there: a test skips when it reads it)."""

    def __getattr__(self, name):
        try:
            return ctypes.PyDLL.__getattr__(self, name)
        except AttributeError:
            if ON_MONO and name == "standin_journal_clear":
                # Nothing to clear: reading the journal skips the test.
                return lambda: None
            if ON_MONO and name.startswith("standin_"):
                raise unittest.SkipTest("needs the stand-in's %s (%s), which the Mono platform does not offer"
                                        % (lacked_control(name), name))
            raise


SANITIZER_MARKERS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Result(object):
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(rc=%r)\n--- stdout\n%s\n--- stderr\n%s" % (
            self.returncode, self.stdout, self.stderr)


# The binding failure text of a delegate the stand-in host does not find: the
# interop type name and the delegate's name.
MISSING_FORMAT = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' "
                  "type, an error occurred - Method '%s' not found (error=-2136932349)")


def temporary_log(test):
    """A host log file for a child interpreter (VELMORA_STANDIN_HOST_LOG),
    removed when the test ends."""
    handle, path = tempfile.mkstemp(prefix="velmora-host-", suffix=".log")
    os.close(handle)
    test.addCleanup(os.remove, path)
    return path


def host_log_delegates(path, type_name):
    """(method, result) of every create_delegate call of the host log for one
    interop type, in order."""
    found = []
    with open(path) as log:
        for line in log:
            parts = line.split()
            if parts[:1] == ["nimbrel_create_delegate"] and len(parts) >= 6 and parts[2] == type_name:
                found.append((parts[3], parts[5]))
    return found


def run_fresh(code, env=None, unset=(), timeout=300, cwd=None):
    """Runs `code` in a new interpreter of the running kind.

    `env` adds or replaces variables, `unset` removes them; the rest of the
    environment (the package tree, the stand-in locations, a sanitizer
    runtime) is inherited.  Returns a Result with decoded output.
    """
    child_env = dict(os.environ)
    for name in unset:
        child_env.pop(name, None)
    if env:
        child_env.update(env)
    proc = subprocess.Popen(
        [sys.executable, "-c", textwrap.dedent(code)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=child_env, cwd=cwd)
    out, err = proc.communicate(timeout=timeout)
    result = Result(proc.returncode, out.decode("utf-8", "replace"),
                    err.decode("utf-8", "replace"))
    # Under the sanitizer build a child's report fails the test that ran it,
    # whatever the test expects of the child's exit.
    if any(marker in result.stderr for marker in SANITIZER_MARKERS):
        raise AssertionError("sanitizer report in a fresh interpreter: %r" % result)
    return result



EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "examples")


def example_output(test, file_name, quiet=True):
    """Runs examples/<file_name> as a script in a fresh interpreter, checks
    that it ends well (and, when `quiet`, writes nothing to stderr) and
    returns the lines it printed."""
    result = run_fresh("import runpy; runpy.run_path(%r, run_name='__main__')"
                       % os.path.join(EXAMPLES, file_name))
    test.assertEqual(result.returncode, 0, result)
    if quiet:
        test.assertEqual(result.stderr, "")
    return result.stdout.splitlines()

# The child side of a probe run in a fresh interpreter.  With
# CHILD_OUTCOMES, `record(name, call)` keeps in `outcomes` what the call
# raised (its type, its text and its cause's) or ["ok", the result's type];
# CHILD_TYPE_ERRORS' `outcome(call)` gives a TypeError's text, its cause's
# and whether it was raised from that cause, another error as "Type: text",
# and None for a call that returns.
# The child side of a walk over the types the interpreter holds: walk(root)
# gives every subclass of `root`, each once, breadth first.
CHILD_TYPE_WALK = """
def walk(root):
    seen, todo = [], [root]
    while todo:
        for sub in type.__subclasses__(todo.pop()):
            if sub not in seen:
                seen.append(sub)
                todo.append(sub)
    return seen
"""

CHILD_OUTCOMES = """
import json

def outcome(call):
    try:
        value = call()
    except Exception as error:
        cause = error.__cause__
        return [type(error).__name__, str(error),
                None if cause is None else [type(cause).__name__, str(cause)]]
    return ["ok", type(value).__name__]

outcomes = {}
def record(name, call):
    outcomes[name] = outcome(call)
"""

CHILD_TYPE_ERRORS = """
import json

def outcome(call):
    try:
        call()
    except TypeError as e:
        cause = e.__cause__
        return [str(e), None if cause is None else str(cause), cause is not None and e.__context__ is cause]
    except Exception as e:
        return ["%s: %s" % (type(e).__name__, e), None, None]
    return None
"""


def fresh_outcomes(code, missing=None, log=None):
    """Runs probe `code` in a fresh interpreter, with the `missing` delegates
    of the stand-in and the host log `log` when given, and returns what its
    last line of output holds as JSON."""
    env = {}
    if missing:
        env["VELMORA_STANDIN_MISSING"] = missing
    if log:
        env["VELMORA_STANDIN_HOST_LOG"] = log
    result = run_fresh(code, env=env)
    if result.returncode != 0:
        raise AssertionError("the probe failed: %r" % (result,))
    return json.loads(result.stdout.strip().splitlines()[-1])


def assert_probe_outcomes(test, probes, text, own=(), referenced=()):
    """`probes`: the outcomes of a child whose one delegate was made missing
    (fresh_outcomes), `text` that delegate's missing-method text.  The
    probes of `own` fail with it alone, those of `referenced` with the
    chained "one or more refereced type is not initialized" over it, and
    every other probe succeeds."""
    for name in own:
        test.assertEqual(probes[name], ["TypeError", text, None], name)
    for name in referenced:
        test.assertEqual(probes[name], ["TypeError", "one or more refereced type is not initialized",
                                        ["TypeError", text]], name)
    for name, value in probes.items():
        if name not in own and name not in referenced:
            test.assertEqual(value[0], "ok", (name, value))


def assert_bound_in_order(test, code, bound):
    """Runs `code` in a fresh interpreter with a host log and checks that
    every interop type of `bound` had exactly its delegates bound, in order,
    and found."""
    path = temporary_log(test)
    result = run_fresh(code, env={"VELMORA_STANDIN_HOST_LOG": path})
    test.assertEqual(result.returncode, 0, result)
    for interop, delegates in bound.items():
        with test.subTest(interop=interop):
            found = host_log_delegates(path, interop)
            test.assertEqual([name for name, _ in found], delegates)
            test.assertEqual({outcome for _, outcome in found}, {"0"})

# The child that binds the tables of the types at the given dotted paths
# below velmora.terrik: each type's _type_of runs its TypeStatus check first.
TYPE_OF_CHILD = """
import velmora.terrik as terrik
for path in %r:
    found = terrik
    for part in path.split("."):
        found = getattr(found, part)
    found._type_of()
"""


# The child that reports the shape of modules below velmora.terrik (one
# line of JSON, keyed by dotted name): for each its own public names in
# order, __package__, __path__ (or "absent"), whether it is in sys.modules,
# and per public attribute what it is: a module (its name), an enumeration
# (castable marker, __module__, members with aliases) or a class (bases, markers,
# __module__, __qualname__, both interface sets, None where absent).
MODULE_SHAPES_CHILD = """
import enum, json, sys, types
import velmora.terrik as terrik

def sets_of(cls):
    found = []
    for key in ("_additional_interfaces", "_implicit_interfaces"):
        value = vars(cls).get(key)
        found.append(None if value is None else sorted(t.__name__ for t in value))
    return found

def shape_of(value):
    if isinstance(value, types.ModuleType):
        return {"kind": "module", "name": value.__name__}
    if isinstance(value, type) and issubclass(value, enum.Enum):
        return {"kind": "enum", "castable": repr(vars(value).get("_velmora_clr_castable_obj", "absent")),
                "module": value.__module__,
                "members": [[k, v.value] for k, v in value.__members__.items()]}
    if isinstance(value, type):
        return {"kind": "class", "bases": [b.__name__ for b in value.__bases__],
                "host": repr(vars(value).get("_velmora_clr_host", "absent")),
                "castable": repr(vars(value).get("_velmora_clr_castable_obj", "absent")),
                "module": value.__module__, "qualname": value.__qualname__, "sets": sets_of(value)}
    return {"kind": type(value).__name__}

found = {}
for name in %r:
    module = terrik
    for part in name.split(".")[2:]:
        module = getattr(module, part)
    own = [n for n in vars(module) if not n.startswith("_")]
    found[name] = {"own": own, "package": module.__package__, "path": getattr(module, "__path__", "absent"),
                   "in_table": name in sys.modules, "types": {n: shape_of(getattr(module, n)) for n in own}}
print(json.dumps(found))
"""


def module_shapes(names):
    """{dotted name: shape} of the modules, read in a fresh interpreter
    (MODULE_SHAPES_CHILD says what a shape holds)."""
    result = run_fresh(MODULE_SHAPES_CHILD % (list(names),))
    if result.returncode != 0:
        raise AssertionError("the module shapes child failed: %r" % (result,))
    return json.loads(result.stdout.splitlines()[-1])


def assert_module_holds(test, shape, own, package, is_package):
    """A module shape holds `own` in order, has the __package__ given and a
    __path__ only when it is a package (an empty one), and is not in the
    interpreter's module table."""
    test.assertEqual(shape["own"], own)
    test.assertEqual(shape["package"], package)
    test.assertEqual(shape["path"], [] if is_package else "absent")
    test.assertFalse(shape["in_table"])


def class_row(cls):
    """A class of a module shape as [first base's name, host marker,
    castable marker, __module__, additional set, implicit set], an absent
    set as an empty one."""
    return [cls["bases"][0], cls["host"], cls["castable"], cls["module"]] + [found or [] for found in cls["sets"]]


def public_names(module):
    """A module's attributes in order, the dunder ones apart."""
    return [name for name in vars(module) if not name.startswith("__")]


# The head of a child that makes the import fail at a step (the test sets
# VELMORA_TEST_FAIL_MODULE_STEP), collects, and finds the classes of the
# module %(module)r that were made so far: `types` by name, enumerations
# apart; `order` is %(names)r.  The caller's lines print what it reads.
FAILED_IMPORT_TYPES_CHILD = """
import enum, gc
try:
    import velmora.terrik
except ImportError:
    pass
gc.collect()
""" + CHILD_TYPE_WALK + """types = {t.__name__: t for t in walk(object) if t.__module__ == %(module)r and not issubclass(t, enum.Enum)}
order = %(names)r
"""


def state_after_failed_step(test, child, step, module, names, lines):
    """Runs `child` (FAILED_IMPORT_TYPES_CHILD and its own lines) with the
    import failing at `step`; the values of its `lines` printed lines."""
    result = run_fresh(child % {"module": module, "names": names}, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
    test.assertEqual(result.returncode, 0, result)
    printed = result.stdout.splitlines()
    test.assertEqual(len(printed), lines, result)
    return [eval(line) for line in printed]


def module_of(dotted):
    """The module object of a dotted name below velmora.terrik, reached by
    attributes as a user reaches it."""
    import velmora.terrik as terrik
    found = terrik
    for part in dotted.split(".")[2:]:
        found = getattr(found, part)
    return found


def assert_nothing_bound(test, code, interops):
    """Runs `code` in a fresh interpreter with a host log and checks that
    none of the interop types was asked for a delegate."""
    path = temporary_log(test)
    result = run_fresh(code, env={"VELMORA_STANDIN_HOST_LOG": path})
    test.assertEqual(result.returncode, 0, result)
    for interop in interops:
        with test.subTest(interop=interop):
            test.assertEqual(host_log_delegates(path, interop), [])


def assert_tables_bound(test, tables):
    """`tables`: (dotted path below velmora.terrik, interop type name, its
    delegates in binding order) for each type; checks, in a fresh
    interpreter, that each binds exactly those, in order."""
    assert_bound_in_order(test, TYPE_OF_CHILD % [path for path, _, _ in tables],
                          {interop: delegates for _, interop, delegates in tables})

# Module initialisation steps made to fail (VELMORA_TEST_FAIL_MODULE_STEP
# "<module>:<code>[@<subject>][:noexc]"): the start-up error that every such
# failure ends in, and the texts of the reports.
ROOT_FAILURE = "One or more errors occurred while loading the module 'velmora.terrik' (-1006)"


def type_init_text(code, *names):
    return "Type initialization internal error (%d) <%s>" % (code, ",".join(names))


def module_init_text(code, *names):
    return "Module initialization internal error (%d) <%s>" % (code, ",".join(names))


# Prints the start-up error, its cause's type, the cause, whether the cause
# chains the pending error (as cause and context) and that error's type; or,
# when the import succeeds, the arguments of print given as `imported`.
FAILING_STEP_CHILD = """
try:
    import velmora.terrik
except ImportError as error:
    cause = error.__cause__
    print(error)
    print(type(cause).__name__)
    print(cause)
    print(cause.__context__ is cause.__cause__)
    print(type(cause.__cause__).__name__)
else:
    print(%s)
"""


def import_with_failing_step(step, imported='"imported"'):
    """The lines that an import in a fresh interpreter prints with one step
    of a module initialisation made to fail."""
    result = run_fresh(FAILING_STEP_CHILD % imported, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
    if result.returncode != 0:
        raise AssertionError("the import child failed: %r" % (result,))
    return result.stdout.splitlines()


def assert_steps_report_alone(test, steps):
    """Each step made to fail with no error pending ends the import with the
    root's error, caused by a report that chains nothing."""
    for step in steps:
        with test.subTest(step=step):
            lines = import_with_failing_step(step)
            test.assertEqual(lines[:2], [ROOT_FAILURE, "ImportError"])
            test.assertEqual(lines[3:], ["True", "NoneType"])


# Prints, as JSON, what the steps of each named module's initialisation can
# name, by code (the codes as strings), from the module the import made:
# the types it holds by their type names (an enumeration, being a class
# the enumeration factory made, by its class name alone), its enumerations
# and children by their full names, the members of its types, "__package__"
# and "__path__".  A module the import did not make gives null.
STEP_SUBJECTS_CHILD = """
import enum, json, sys, types
import velmora.terrik

def module_named(name):
    found = velmora.terrik
    for part in name.split(".")[2:]:
        found = getattr(found, part, None)
        if not isinstance(found, types.ModuleType):
            return sys.modules.get(name)
    return found

def type_name(cls):
    return cls.__name__ if cls.__flags__ & (1 << 9) else "%%s.%%s" %% (cls.__module__, cls.__name__)

out = {}
for name in %r:
    module = module_named(name)
    if module is None or module.__name__ != name:
        out[name] = None
        continue
    held = list(vars(module).items())
    classes = [value for _, value in held if isinstance(value, type)]
    enums = [cls for cls in classes if issubclass(cls, enum.Enum)]
    plain = [type_name(cls) for cls in classes if not issubclass(cls, enum.Enum)]
    enum_names = [name + "." + cls.__name__ for cls in enums]
    children = sorted(set([value.__name__ for _, value in held if isinstance(value, types.ModuleType)]
                          + [name + "." + key for key, value in held if isinstance(value, types.ModuleType)]))
    out[name] = {
        "-1003": [], "-1002": children, "-1013": enum_names, "-1014": plain + enum_names,
        "-1015": plain, "-1016": plain, "-1017": plain, "-1018": plain, "0": plain,
        "-1020": sorted(set(key for cls in classes for key in vars(cls))),
        "-1021": plain + [type_name(cls) for cls in enums],
        "-1022": ["__package__", "__path__"],
    }
print(json.dumps(out))
"""


def split_step(step):
    """(module, code, subject or None) of a VELMORA_TEST_FAIL_MODULE_STEP
    value."""
    module, _, rest = step.partition(":")
    if rest.endswith(":noexc"):
        rest = rest[:-len(":noexc")]
    code, _, subject = rest.partition("@")
    return module, code, subject or None


def step_subjects(modules):
    """What the steps of each module's initialisation can name, by code
    (STEP_SUBJECTS_CHILD); None for a module the import does not make."""
    result = run_fresh(STEP_SUBJECTS_CHILD % sorted(modules))
    if result.returncode != 0:
        raise AssertionError("the step subjects child failed: %r" % (result,))
    return json.loads(result.stdout)


def assert_steps_not_taken(test, steps):
    """Each step names a step the initialisation never takes (a type that
    stores no interface set): the import succeeds.  The step must still be
    one the run could take: a module the import makes, a code of its steps
    and, when given, a subject that a step of that code can name there; a
    step that names nothing (a misspelt module or subject) would pass
    whatever the initialisation did, and is refused."""
    parts = [split_step(step) for step in steps]
    subjects = step_subjects(set(module for module, _, _ in parts))
    for step, (module, code, subject) in zip(steps, parts):
        with test.subTest(step=step):
            named = subjects[module]
            test.assertIsNotNone(named, "the import makes no module %s" % module)
            test.assertTrue(code in named, "no step of the initialisation has the code %s" % code)
            if subject is not None:
                test.assertTrue(subject in named[code], "no step %s of %s names %s" % (code, module, subject))
            test.assertEqual(import_with_failing_step(step), ["imported"])


def assert_steps_report(test, steps):
    """`steps`: (VELMORA_TEST_FAIL_MODULE_STEP value, the report) pairs; each
    step made to fail in a fresh interpreter ends the import with the root's
    error, caused by the report, which chains the pending RuntimeError."""
    for step, report in steps:
        with test.subTest(step=step):
            test.assertEqual(import_with_failing_step(step),
                             [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

def standin_runtime():
    """The stand-in runtime's test API, with the interpreter lock held
    during calls (its functions may call back into Python).  The handle
    counters and the rule reset are declared (both platforms offer them);
    tests declare the rest."""
    runtime = _Runtime(RUNTIME_LIBRARY)
    runtime.standin_live_handles.restype = ctypes.c_int64
    runtime.standin_live_handles.argtypes = []
    runtime.standin_stale_frees.restype = ctypes.c_int64
    runtime.standin_stale_frees.argtypes = []
    runtime.standin_reset_rules.restype = None
    runtime.standin_reset_rules.argtypes = []
    return runtime


# The stand-in's test API the wrapper-class tests use (standin/CONTROL.md).
CLASS_TEST_PROTOTYPES = (
    ("standin_journal_clear", None, []),
    ("standin_journal_size", ctypes.c_int32, []),
    ("standin_journal_entry", ctypes.c_char_p, [ctypes.c_int32]),
    ("standin_type_name_of", ctypes.c_char_p, [ctypes.c_int64]),
    ("standin_is_assignable", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p]),
    ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p]),
    ("standin_new_collection", ctypes.c_int64, [ctypes.c_char_p]),
    ("standin_set_property_int", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),
    ("standin_set_raise", None, [ctypes.c_char_p] * 4),
)


# The stand-in's drivers of the item callbacks (standin/CONTROL.md):
# standin_call_item runs one entry of the item callback table over a Python
# object as .NET would, standin_read_items reads a Python list, iterator or
# sequence through them.
ITEM_PROTOTYPES = (
    ("standin_read_items", ctypes.c_int32,
     [ctypes.c_int32, ctypes.py_object, ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_call_item", ctypes.c_int32,
     [ctypes.c_int32, ctypes.py_object, ctypes.c_int64, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_call_list_record", ctypes.c_int32,
     [ctypes.c_int32, ctypes.c_int32, ctypes.py_object, ctypes.c_int32, ctypes.c_int64]),
    ("standin_item_result", ctypes.c_int32, []),
    ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p]),
)

# The members of a list record (the item callback table's entry of Python
# lists of Axis), in their order.
LIST_APPEND, LIST_INSERT, LIST_REMOVE, LIST_CONTAINS = range(4)
AXIS_LIST_ENTRY = 21


# The stand-in's scripted answers (standin/CONTROL.md, "Scripted answers").
ANSWER_PROTOTYPES = (
    ("standin_answer_null", ctypes.c_int32, [ctypes.c_char_p] * 2),
    ("standin_answer_bool", ctypes.c_int32, [ctypes.c_char_p] * 2 + [ctypes.c_int32]),
    ("standin_answer_int", ctypes.c_int32, [ctypes.c_char_p] * 2 + [ctypes.c_int64]),
    ("standin_answer_double", ctypes.c_int32, [ctypes.c_char_p] * 2 + [ctypes.c_double]),
    ("standin_answer_str", ctypes.c_int32, [ctypes.c_char_p] * 3),
    ("standin_answer_object", ctypes.c_int32, [ctypes.c_char_p] * 3),
    ("standin_answer_raise", ctypes.c_int32, [ctypes.c_char_p] * 4),
    ("standin_answers_queued", ctypes.c_int32, [ctypes.c_char_p] * 2),
    ("standin_clear_answers", None, [ctypes.c_char_p] * 2),
    ("standin_answer_refusal", ctypes.c_char_p, []),
)


class Answers(object):
    """Queues what a delegate of a .NET type (its full name) answers next.

        answers.queue("Velmora.Terrik.Geometries.Point", "get_X", "double", 2.5)

    Kinds: "null" (no value), "bool", "int", "double", "str", "object" (the
    runtime type's full name), "raise" ((exception type, message)).  A
    refused answer raises ValueError with the stand-in's reason."""

    def __init__(self, runtime=None):
        skip_on_mono("scripted answers")
        self.runtime = declare(runtime or standin_runtime(), ANSWER_PROTOTYPES)

    def queue(self, dotnet, delegate, kind, value=None):
        names = (dotnet.encode(), delegate.encode())
        if kind == "null":
            result = self.runtime.standin_answer_null(*names)
        elif kind == "raise":
            exception, message = value
            result = self.runtime.standin_answer_raise(*(names + (exception.encode(), message.encode())))
        else:
            if kind in ("str", "object"):
                value = value.encode()
            result = getattr(self.runtime, "standin_answer_" + kind)(*(names + (value,)))
        if result != 0:
            raise ValueError(self.runtime.standin_answer_refusal().decode())

    def queued(self, dotnet, delegate):
        return self.runtime.standin_answers_queued(dotnet.encode(), delegate.encode())

    def clear(self, dotnet=None, delegate=None):
        self.runtime.standin_clear_answers(dotnet.encode() if dotnet else None,
                                           delegate.encode() if delegate else None)


def call_item(runtime, entry, obj, argument=0):
    """Runs one item callback entry: (its result, the text of the converted
    form, or of the error it raised)."""
    buffer = ctypes.create_string_buffer(1 << 12)
    try:
        result = runtime.standin_call_item(entry, obj, argument, buffer, len(buffer))
    except Exception as error:
        return runtime.standin_item_result(), "%s: %s" % (type(error).__name__, error)
    return result, buffer.value.decode()

def call_list_record(runtime, member, obj, handle=0, index=0, entry=AXIS_LIST_ENTRY):
    """Calls one member of a list record as .NET does: (its result, "" or
    the text of the error it left pending)."""
    try:
        result = runtime.standin_call_list_record(entry, member, obj, index, handle)
    except Exception as error:
        return runtime.standin_item_result(), "%s: %s" % (type(error).__name__, error)
    return result, ""

def declare(runtime, prototypes=CLASS_TEST_PROTOTYPES):
    """Declares result and argument types of stand-in API functions.  On
    the Mono platform a function that its runtime library lacks is left
    out: a test that calls it is skipped then."""
    for name, restype, argtypes in prototypes:
        try:
            function = getattr(runtime, name)
        except unittest.SkipTest:
            continue
        function.restype = restype
        function.argtypes = argtypes
    return runtime


class Journal(object):
    """The stand-in's call journal, read through its test API (declared by
    `declare`)."""

    HASH_CALL = re.compile(r"^Velmora\.Plexor\.Interop\.ObjectHost::GetHashOf(Obj|Stc)\((\d+)\)$")

    def __init__(self, runtime):
        skip_on_mono("journal")
        self.runtime = runtime

    def entries(self):
        return [self.runtime.standin_journal_entry(i).decode("utf-8")
                for i in range(self.runtime.standin_journal_size())]

    def calls_to(self, interop_name):
        """The calls to one interop type, "<delegate>(<args>)"."""
        prefix = interop_name + "::"
        return [entry[len(prefix):] for entry in self.entries() if entry.startswith(prefix)]

    def assignability_asked(self):
        return [entry for entry in self.entries() if "::btp_IsAssignable(" in entry]

    def handle_of(self, wrapper):
        """The .NET handle a wrapper holds, read from the journal of a
        hash() call (which reaches ObjectHost with the handle alone)."""
        self.runtime.standin_journal_clear()
        hash(wrapper)
        found = [self.HASH_CALL.match(e) for e in self.entries()]
        found = [m for m in found if m]
        self.runtime.standin_journal_clear()
        assert found, "no hash call journaled"
        return int(found[-1].group(2))

    def net_type(self, wrapper):
        """The .NET full name of the wrapper's object."""
        return self.runtime.standin_type_name_of(self.handle_of(wrapper)).decode()


_journal = None
_class_runtime = None


def package_modules():
    """(velmora.terrik, its _interop module, velmora.mirrant, the declared
    stand-in runtime): the globals of the class test modules."""
    import velmora.terrik
    from velmora import mirrant
    return velmora.terrik, velmora.terrik._plexor._interop, mirrant, class_runtime()


def class_runtime():
    """The process's stand-in runtime with the class tests' API declared."""
    global _class_runtime
    if _class_runtime is None:
        _class_runtime = declare(standin_runtime())
    return _class_runtime


def array_list_wrapper():
    """An _ArrListWrapper over a new, empty .NET ArrayList: a wrapper of no
    class of the package."""
    terrik, interop, mirrant, runtime = package_modules()
    handle = runtime.standin_new_collection(b"System.Collections.ArrayList")
    return interop._ArrListWrapper._reinterpret_obj(mirrant.Object(handle))


def xy(coordinate):
    """A Coordinate's (x, y)."""
    return (coordinate.x, coordinate.y)


def overload_messages(test, caught):
    """The list of per-overload messages a dispatch TypeError carries (one
    argument, a list of strings)."""
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    test.assertTrue(all(isinstance(m, str) for m in messages), messages)
    return messages


def too_many_arguments_text(at_most, given, keywords=False):
    """The interpreter's refusal of more arguments than a parse without a
    function name takes; from 3.7 on it says "keyword arguments" when only
    keywords were given."""
    keyword = "keyword " if keywords and sys.version_info >= (3, 7) else ""
    return "function takes at most %d %sargument%s (%d given)" % (at_most, keyword, "" if at_most == 1 else "s",
                                                                  given)


def missing_argument_text(name, position):
    """The interpreter's refusal of a parse without a function name that
    lacks a required argument."""
    if sys.version_info < (3, 7):
        return "Required argument '%s' (pos %d) not found" % (name, position)
    return "function missing required argument '%s' (pos %d)" % (name, position)


def class_journal():
    """The process's Journal over a declared stand-in runtime."""
    global _journal
    if _journal is None:
        _journal = Journal(class_runtime())
    return _journal


# Module-level forms, for `from support import journal, calls_to, ...`.
def journal():
    return class_journal().entries()


def calls_to(interop_name):
    return class_journal().calls_to(interop_name)


def delegates_called(interop_name):
    """The delegate names called on an interop type since the journal was
    cleared, in order."""
    return [entry.split("(", 1)[0] for entry in calls_to(interop_name)]


def assignability_asked():
    return class_journal().assignability_asked()


def handle_of(wrapper):
    return class_journal().handle_of(wrapper)


def net_type(wrapper):
    return class_journal().net_type(wrapper)


GENERIC_ENUMERABLE, GENERIC_LIST, GENERIC_ARRAY = 0, 1, 2
GENERIC_READONLY_COLLECTION, GENERIC_READONLY_LIST = 3, 4

GENERIC_PROTOTYPES = (
    ("standin_generic_new", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_int32]),
    ("standin_generic_add_int", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_generic_add_double", ctypes.c_int32, [ctypes.c_int64, ctypes.c_double]),
    ("standin_generic_add_doubles", ctypes.c_int32,
     [ctypes.c_int64, ctypes.POINTER(ctypes.c_double), ctypes.c_int32]),
    ("standin_generic_add_str", ctypes.c_int32, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_generic_add_object", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_generic_add_python", ctypes.c_int32, [ctypes.c_int64, ctypes.py_object]),
    ("standin_generic_add_collection", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_generic_set_null_enumerator", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int32]),
    ("standin_generic_set_decline_bulk", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int32]),
    ("standin_generic_set_length_offset", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int32]),
    ("standin_generic_count", ctypes.c_int32, [ctypes.c_int64]),
    ("standin_free_handle", None, [ctypes.c_int64]),
    ("standin_type_name_of", ctypes.c_char_p, [ctypes.c_int64]),
    ("standin_is_assignable", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p]),
)


def generic_runtime():
    """The stand-in runtime with its generic collection controls declared
    (standin/CONTROL.md, "Generic collections")."""
    return declare(standin_runtime(), GENERIC_PROTOTYPES)


def generic_wrapper(generic_type, handle):
    """A wrapper of `generic_type` (a type of velmora.terrik._plexor._generic,
    or any wrapper type with `_cast_to`) over the stand-in generic collection
    `handle` (standin_generic_new), which it takes over.

    The handle first becomes a wrapper of the module through the
    `_reinterpret_obj` of `_interop._ArrayWrapper` (arrays) or
    `_interop._ArrListWrapper` (enumerables and lists, which the stand-in
    derives from ArrayList) or `_interop._RoColBaseWrapper` (the read-only
    shapes, derived from ReadOnlyCollectionBase); `generic_type._cast_to`
    then asks the .NET side about the object.  On the Mono platform, whose
    collections are real .NET ones, the handle goes straight to
    `generic_type._reinterpret_obj` (a list type's).  The wrapper holds a
    handle of its own: the one given is released here, so keep another
    (support.handle_of of the result) to fill the collection later."""
    import velmora.terrik
    from velmora import mirrant
    interop = velmora.terrik._plexor._interop
    runtime = generic_runtime()
    name = runtime.standin_type_name_of(handle)
    if name is None:
        raise ValueError("%r is not a live handle" % (handle,))
    if ON_MONO:
        # The collections of the Mono platform are real .NET collections,
        # none an ArrayList: a type that reinterprets takes the handle itself.
        result = generic_type._reinterpret_obj(mirrant.Object(handle))
        if result is None:
            raise TypeError("%s is not a %s" % (name.decode(), generic_type.__name__))
        return result
    if runtime.standin_is_assignable(name, b"System.Array") == 1:
        vehicle_type = interop._ArrayWrapper
    elif runtime.standin_is_assignable(name, b"System.Collections.ReadOnlyCollectionBase") == 1:
        vehicle_type = interop._RoColBaseWrapper
    else:
        vehicle_type = interop._ArrListWrapper
    vehicle = vehicle_type._reinterpret_obj(mirrant.Object(handle))
    result = generic_type._cast_to(vehicle)
    if result.status == 0 or result.value is None:
        raise TypeError("%s is not a %s" % (name.decode(), generic_type.__name__))
    return result.value


def assert_enum_operands_refused(test, cls, interop_name):
    """An enumeration's casting members with operands that are no .NET
    object: `_cast_as` and `_is_assignable` refuse without asking .NET, a
    member casts from None to nothing, `_cast_to(None)` asks .NET with a null
    handle, and `_reinterpret_obj` refuses an int."""
    class_journal().runtime.standin_journal_clear()
    for value in (None, 5):
        test.assertEqual(cls._cast_as(value).status, 0)
        test.assertIs(cls._is_assignable(value), False)
    test.assertEqual(next(iter(cls))._cast_from(None).status, 0)
    test.assertEqual(calls_to(interop_name), [])
    with test.assertRaises(RuntimeError):
        cls._cast_to(None)
    test.assertEqual(calls_to(interop_name), ["btp_CastTo({0,0}, ptr)"])
    with test.assertRaises(TypeError) as caught:
        cls._reinterpret_obj(5)
    test.assertEqual(str(caught.exception),
                     "_reinterpret_obj() expects a .Net Object argument, got a int object")

class StaticClassChecks(object):
    """What every static class of a module shows: no constructor, `_type_of`
    asking its own table once, casts that never succeed and never ask .NET,
    and `_reinterpret_obj` refusing everything.  Mixed in before a TestCase
    that sets `module` (the dotted module name), `classes` ({class name:
    interop type name}) and `other_wrapper()` (a wrapper of another class)."""

    def static_class(self, name):
        import velmora.terrik
        found = velmora.terrik
        for part in self.module.split(".")[2:] + [name]:
            found = getattr(found, part)
        return found

    def test_no_constructor(self):
        for name in self.classes:
            for args, kwargs in (((), {}), ((1,), {}), ((), {"text": "x"})):
                with self.subTest(name=name, args=args, kwargs=kwargs):
                    with self.assertRaises(TypeError) as caught:
                        self.static_class(name)(*args, **kwargs)
                    self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_type_of_asks_the_class_table(self):
        runtime = class_journal().runtime
        from velmora import mirrant
        for name, interop_name in self.classes.items():
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                result = self.static_class(name)._type_of()
                self.assertIsInstance(result, mirrant.Type)
                self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
                self.assertEqual(calls_to(interop_name), ["btp_TypeOf(ptr)"])

    def test_casts_never_succeed_and_never_ask(self):
        from velmora import mirrant
        other = self.other_wrapper()
        class_journal().runtime.standin_journal_clear()
        for name in self.classes:
            cls = self.static_class(name)
            for operand in (None, 5, "text", cls, other, mirrant.Object(0)):
                with self.subTest(name=name, operand=type(operand).__name__):
                    for member in (cls._cast_to, cls._cast_as):
                        result = member(operand)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(cls._is_assignable(operand), False)
        self.assertEqual(journal(), [])

    def test_reinterpret_obj_always_refuses(self):
        from velmora import mirrant
        class_journal().runtime.standin_journal_clear()
        for name in self.classes:
            for operand, shown in ((5, "int"), (None, "NoneType"),
                                   (mirrant.Object(0), "velmora.mirrant.Object")):
                with self.subTest(name=name, operand=shown):
                    with self.assertRaises(TypeError) as caught:
                        self.static_class(name)._reinterpret_obj(operand)
                    self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s.%s'"
                                     % (shown, self.module, name))
        self.assertEqual(journal(), [])


class HandleBalance(unittest.TestCase):
    """A test class after which every handle its tests made has been
    released exactly once (none left live, none freed twice).  The stand-in's
    missing and raise rules are reset after each test."""

    @classmethod
    def setUpClass(cls):
        cls.standin = standin_runtime()
        gc.collect()
        cls.live_at_start = cls.standin.standin_live_handles()
        cls.stale_at_start = cls.standin.standin_stale_frees()

    @classmethod
    def tearDownClass(cls):
        gc.collect()
        live = cls.standin.standin_live_handles()
        stale = cls.standin.standin_stale_frees()
        if live != cls.live_at_start or stale != cls.stale_at_start:
            raise AssertionError("handles: %d live at start, %d at end; %d stale frees"
                                 % (cls.live_at_start, live, stale - cls.stale_at_start))

    def tearDown(self):
        self.standin.standin_reset_rules()

    def run(self, result=None):
        kept = set(vars(self))
        try:
            return super(HandleBalance, self).run(result)
        finally:
            if ON_MONO:
                # A test that its setUp skipped (it reached a control the
                # Mono platform lacks) had no tearDown: what setUp kept on
                # the test goes now, before the class counts its handles.
                for name in set(vars(self)) - kept:
                    delattr(self, name)
