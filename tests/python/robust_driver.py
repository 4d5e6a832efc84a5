"""One scenario group of the robustness run, in the interpreter that imports
it (a fresh one started by tests/python/test_robustness.py).

Groups:
  types:<module>  every type that <module> is the first to expose (found by
                  walking velmora.terrik and its submodules as attributes):
                  every member, property, constructor and protocol slot,
                  called with hostile values;
  lists, sequences, iterators, streams
                  the stand-in's .NET side driving the callback tables of
                  the module over hostile Python containers and files.

Output, one line each on stdout: "@@P <key>" before each unit of work
(so that a crash names it), "@@F <json>" per finding, "@@S <json>" with
statistics at the end.  A unit whose key is in the skip list is left out,
which lets the parent resume a group after a crash.

Pass condition of a call: it returns, or raises an Exception.  A finding is
a SystemError other than the "failure without an error" kind, any
BaseException that is not an Exception, a Python error left pending after a
call that returned, and a change of the stand-in's live-handle or
stale-free counts over a type or scenario once its objects are dropped.
"""
import ctypes
import enum
import gc
import io
import itertools
import json
import os
import re
import sys
import time
import types
import weakref
import zlib

import robust_values as hv

# SystemError texts of the "a failure status came back without an error"
# kind: the module's own answer when .NET reports a failure but leaves no
# error, which is right.  Any other SystemError is a finding.
FAILURE_WITHOUT_ERROR = re.compile(
    r"failed without setting an error|returned no object|failed without an error"
    r"|reported a text but handed over no string|returned \d+ bytes for a request of")

# The bounds that keep a run short: the widest argument list searched for,
# the calls per callable (the search for argument lists that parse, then
# the hostile values), and the hostile values per parameter position
# besides the core ones (a slice of the table that rotates with the member
# and position).
MAX_ARITY = 6
SEARCH_CALLS = 120
CALLS_PER_CALLABLE = 260
SAMPLE_PER_POSITION = 14

_out = sys.stdout


def emit(tag, payload):
    _out.write("@@%s %s\n" % (tag, json.dumps(payload)))
    _out.flush()


def safe_repr(value, limit=80):
    try:
        text = repr(value)
    except BaseException:
        text = "<%s>" % type(value).__name__
    if len(text) > limit:
        text = text[:limit] + "..."
    return text


# ---------------------------------------------------------------------------
# The stand-in runtime's test API (standin/CONTROL.md)

_API = (
    ("standin_live_handles", ctypes.c_int64, []),
    ("standin_stale_frees", ctypes.c_int64, []),
    ("standin_reset_rules", None, []),
    ("standin_journal_enable", None, [ctypes.c_int32]),
    ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p]),
    ("standin_new_collection", ctypes.c_int64, [ctypes.c_char_p]),
    ("standin_collection_add_int", None, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_collection_add_str", None, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_new_stream", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
    ("standin_stream_set_chunk", None, [ctypes.c_int64, ctypes.c_int32]),
    ("standin_new_python_stream", ctypes.c_int64, [ctypes.py_object]),
    ("standin_python_stream_op", ctypes.c_int64,
     [ctypes.py_object, ctypes.c_int32, ctypes.c_int64, ctypes.c_int64, ctypes.c_void_p]),
    ("standin_free_handle", None, [ctypes.c_int64]),
    ("standin_read_python", ctypes.c_int32,
     [ctypes.c_int32, ctypes.py_object, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_keep_python", ctypes.c_int64, [ctypes.c_int32, ctypes.py_object, ctypes.c_int32]),
    ("standin_read_kept", ctypes.c_int32, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_call_static", ctypes.c_int64,
     [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64), ctypes.c_int32, ctypes.c_int32,
      ctypes.POINTER(ctypes.c_int64)]),
)


def load_runtime():
    runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    for name, restype, argtypes in _API:
        function = getattr(runtime, name)
        function.restype = restype
        function.argtypes = argtypes
    return runtime


_error_probe = ctypes.pythonapi.PyErr_Occurred
_error_probe.restype = ctypes.c_void_p
_error_probe.argtypes = []


# ---------------------------------------------------------------------------
# Outcomes

class Run(object):
    """Calls and their outcomes; findings go out as they are made."""

    def __init__(self, group):
        self.group = group
        self.calls = 0
        self.findings = 0
        self.unit = None
        self.tolerated = {}
        # The unit whose every call is announced (to find the call that
        # brought the interpreter down).
        self.trace = os.environ.get("VELMORA_ROBUST_TRACE")

    def finding(self, kind, where, detail):
        self.findings += 1
        emit("F", {"group": self.group, "unit": self.unit, "kind": kind, "where": where, "detail": detail})

    def describe(self, label, args, kwargs):
        parts = [safe_repr(a, 40) for a in args]
        parts += ["%s=%s" % (k, safe_repr(v, 40)) for k, v in sorted(kwargs.items())]
        return "%s(%s)" % (label, ", ".join(parts))

    def _judge(self, error, label, args, kwargs):
        if isinstance(error, SystemError):
            text = str(error)
            if FAILURE_WITHOUT_ERROR.search(text):
                self.tolerated[text] = self.tolerated.get(text, 0) + 1
            else:
                self.finding("SystemError", self.describe(label, args, kwargs), text)
        elif not isinstance(error, (Exception, hv.HostileExit)):
            self.finding("BaseException", self.describe(label, args, kwargs),
                         "%s: %s" % (type(error).__name__, safe_repr(error, 200)))

    def _probe(self, label, args, kwargs):
        try:
            _error_probe()
        except BaseException as stray:
            self.finding("pending-error", self.describe(label, args, kwargs),
                         "%s: %s left pending after a call that returned" % (type(stray).__name__,
                                                                             safe_repr(stray, 200)))

    def call(*positional, **kwargs):
        """call(label, function, *args, **kwargs): (True, result) or
        (False, (exception type, text)).  Every keyword goes to the call."""
        self, label, function = positional[:3]
        args = positional[3:]
        self.calls += 1
        if self.unit is not None and self.unit == self.trace:
            emit("C", self.describe(label, args, kwargs))
        try:
            result = function(*args, **kwargs)
        except BaseException as error:
            self._judge(error, label, args, kwargs)
            outcome = (False, (type(error), _text(error)))
            del error
            self._probe(label, args, kwargs)
            return outcome
        self._probe(label, args, kwargs)
        return True, result


def limit_memory():
    """A runaway allocation fails with MemoryError instead of taking the
    machine: the address space is capped, or under the sanitizer (which
    maps far more than it uses) the parent set an RSS limit."""
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        return
    import resource
    cap = 4 << 30
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    if hard == resource.RLIM_INFINITY or hard > cap:
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap if hard == resource.RLIM_INFINITY else hard))


def peak_memory_kb():
    import resource
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def _text(error):
    try:
        return str(error)
    except BaseException:
        return "<unprintable %s>" % type(error).__name__


class Handles(object):
    """The stand-in's live-handle and stale-free counts around a unit."""

    def __init__(self, runtime):
        self.runtime = runtime

    def counts(self):
        gc.collect()
        return self.runtime.standin_live_handles(), self.runtime.standin_stale_frees()


# ---------------------------------------------------------------------------
# The package, walked by attributes

PACKAGE = "velmora.terrik"


def _is(value, cls):
    """isinstance by the type alone: hostile values answer __class__ with
    an exception."""
    return issubclass(type(value), cls)


def _is_package_type(value):
    return isinstance(value, type) and getattr(value, "__module__", "").startswith(PACKAGE)


_walked = []


def walk_package():
    """[(module name, module, [types it is the first to expose])], every
    submodule reached through attributes, depth first."""
    if not _walked:
        _walked.extend(_walk())
    return _walked


def _walk():
    import velmora.terrik as root
    seen_modules = set()
    seen_types = set()
    found = []

    def add_type(cls, into):
        if id(cls) not in seen_types:
            seen_types.add(id(cls))
            into.append(cls)

    def visit(module, name):
        if id(module) in seen_modules:
            return
        seen_modules.add(id(module))
        own = []
        found.append((name, module, own))
        for attr in sorted(dir(module)):
            try:
                value = getattr(module, attr)
            except Exception:
                continue
            if isinstance(value, types.ModuleType):
                continue
            if _is_package_type(value):
                add_type(value, own)
                for item in list(vars(value).values()):
                    if _is_package_type(type(item)):
                        add_type(type(item), own)
            elif _is_package_type(type(value)):
                add_type(type(value), own)
        for attr in sorted(dir(module)):
            try:
                value = getattr(module, attr)
            except Exception:
                continue
            if isinstance(value, types.ModuleType) and value.__name__.startswith(PACKAGE):
                visit(value, name + "." + attr)

    visit(root, PACKAGE)
    return found


def group_names():
    return ["types:" + name for name, _, _ in walk_package()] + ["lists", "sequences", "iterators", "streams"]


def is_wrapper_type(cls):
    return "_velmora_clr_host" in vars(cls) or any("_velmora_clr_host" in vars(b) for b in cls.__mro__[1:-1])


def is_enumeration(cls):
    return isinstance(cls, enum.EnumMeta)


# ---------------------------------------------------------------------------
# Fixtures: stand-in .NET objects behind reflection Objects

class Fixtures(object):
    def __init__(self, runtime):
        from velmora import mirrant
        self.runtime = runtime
        self.mirrant = mirrant

    def _object(self, handle):
        return self.mirrant.Object(handle) if handle > 0 else None

    def collection(self, type_name):
        """A collection of four elements: text, a number, null, text."""
        rt = self.runtime
        handle = rt.standin_new_collection(type_name.encode())
        if handle <= 0:
            return None
        rt.standin_collection_add_str(handle, b"a")
        rt.standin_collection_add_int(handle, 7)
        rt.standin_collection_add_str(handle, None)
        rt.standin_collection_add_str(handle, b"\xe2\x82\xac")
        return self._object(handle)

    def stream(self, caps=7, data=b"line one\nline two\nlast", chunk=0):
        handle = self.runtime.standin_new_stream(None, data, len(data), caps)
        if handle > 0 and chunk:
            self.runtime.standin_stream_set_chunk(handle, chunk)
        return self._object(handle)

    def python_stream(self, stream=None):
        handle = self.runtime.standin_new_python_stream(stream if stream is not None else io.BytesIO(b"py\nstream"))
        return self._object(handle)

    def plain(self, type_name="System.Object"):
        return self._object(self.runtime.standin_new_object(type_name.encode()))

    def makers(self):
        """(name, factory) of every fixture kind."""
        return [
            ("ArrayList", lambda: self.collection("System.Collections.ArrayList")),
            ("Array", lambda: self.collection("System.Array")),
            ("CollectionBase", lambda: self.collection("System.Collections.CollectionBase")),
            ("ReadOnlyCollectionBase", lambda: self.collection("System.Collections.ReadOnlyCollectionBase")),
            ("MemoryStream", lambda: self.stream()),
            ("MemoryStream-read-only-chunked", lambda: self.stream(caps=1, chunk=3)),
            ("MemoryStream-unseekable", lambda: self.stream(caps=5)),
            ("PythonStream", lambda: self.python_stream()),
            ("Object", lambda: self.plain()),
            ("String", lambda: self.plain("System.String")),
        ]


# ---------------------------------------------------------------------------
# Instances: recipes that make a new instance of a type

class Pool(object):
    """Recipes by type, and sample instances for arguments."""

    def __init__(self, run, fixtures, package_types):
        self.run = run
        self.fixtures = fixtures
        self.package_types = package_types
        self.by_name = {}
        for cls in package_types:
            self.by_name.setdefault(cls.__name__, []).append(cls)
        self.recipes = {}
        self.samples = {}
        self.harvested = set()
        self.turn = itertools.count()

    def add(self, cls, label, recipe, instance):
        recipes = self.recipes.setdefault(cls, [])
        if len(recipes) < 3 and all(label != l for l, _ in recipes):
            recipes.append((label, recipe))
        if cls not in self.samples:
            self.samples[cls] = instance

    def make(self, cls, index=0):
        recipes = self.recipes.get(cls)
        if not recipes:
            return None
        label, recipe = recipes[index % len(recipes)]
        ok, value = self.run.call(label, recipe)
        if ok and _is(value, cls):
            return value
        return None

    def instances_named(self, name):
        found = []
        for cls in self.by_name.get(name, ()):
            self.harvest(cls)
            if cls in self.samples:
                found.append(self.fresh_sample(cls))
        return found

    def fresh_sample(self, cls):
        """A new instance (calls change the instances they get), else the
        one kept from the harvest."""
        made = self.make(cls)
        return self.samples[cls] if made is None else made

    def harvest(self, cls):
        """Finds recipes for cls: module and class data, a constructor,
        static members, and the casting members over the fixtures and
        other instances."""
        if cls in self.harvested:
            return
        self.harvested.add(cls)
        run = self.run
        # Instances that already exist: members of enumerations, module
        # and class attributes of the type (VERSION, descriptors).
        if is_enumeration(cls):
            for member in list(cls)[:2]:
                self.add(cls, "%s.%s" % (cls.__name__, member.name), (lambda m=member: m), member)
            return
        for owner in self.package_types:
            for name, value in list(vars(owner).items()):
                if type(value) is cls:
                    self.add(cls, "%s.__dict__[%r]" % (owner.__name__, name), (lambda v=value: v), value)
        for module in _modules():
            for name in dir(module):
                value = getattr(module, name, None)
                if type(value) is cls:
                    self.add(cls, "%s.%s" % (module.__name__, name), (lambda v=value: v), value)
        if cls in self.recipes:
            return
        self.harvest_direct(cls)
        self.harvest_by_casting(cls)
        if cls not in self.recipes:
            self.harvest_from_protocols(cls)

    def harvest_direct(self, cls):
        run = self.run
        # A constructor.
        for arguments in self.argument_guesses():
            ok, value = run.call(cls.__name__, cls, *arguments)
            if ok and _is(value, cls):
                self.add(cls, "%s%r" % (cls.__name__, tuple(arguments)), (lambda a=arguments: cls(*a)), value)
                break
        # Static members without arguments.
        for name, value in list(vars(cls).items()):
            if name.startswith("__") or cls in self.recipes:
                continue
            ok, member = run.call("getattr", getattr, cls, name)
            if not ok:
                continue
            if _is(member, cls):
                self.add(cls, "%s.%s" % (cls.__name__, name), (lambda n=name: getattr(cls, n)), member)
                continue
            if callable(member) and not isinstance(value, (types.FunctionType,)):
                if name.startswith("_") or type(value).__name__ == "method_descriptor":
                    continue
                ok, result = run.call("%s.%s" % (cls.__name__, name), member)
                if ok and _is(result, cls):
                    self.add(cls, "%s.%s()" % (cls.__name__, name), (lambda n=name: getattr(cls, n)()), result)

    def harvest_by_casting(self, cls):
        """The casting members over fixtures and over instances of other types."""
        run = self.run
        if cls in self.recipes and len(self.recipes[cls]) >= 2:
            return
        if is_wrapper_type(cls):
            for fixture_name, maker in self.fixtures.makers():
                for caster in ("_reinterpret_obj", "_cast_to", "_cast_as"):
                    cast = getattr(cls, caster, None)
                    if cast is None:
                        continue
                    ok, source = run.call(fixture_name, maker)
                    if not ok or source is None:
                        continue
                    ok, result = run.call("%s.%s" % (cls.__name__, caster), cast, source)
                    if ok and type(result).__name__ == "CastResult":
                        result = result.value
                    if ok and _is(result, cls):
                        def recipe(maker=maker, cast=cast):
                            made = cast(maker())
                            return made.value if type(made).__name__ == "CastResult" else made
                        self.add(cls, "%s.%s(%s)" % (cls.__name__, caster, fixture_name), recipe, result)
                        break
            for other, instance in list(self.samples.items()):
                if cls in self.recipes and len(self.recipes[cls]) >= 2:
                    break
                if other is cls or not is_wrapper_type(other):
                    continue
                for caster in ("_cast_to", "_cast_as", "_reinterpret_obj"):
                    cast = getattr(cls, caster, None)
                    if cast is None:
                        continue
                    ok, result = run.call("%s.%s" % (cls.__name__, caster), cast, instance)
                    if ok and type(result).__name__ == "CastResult":
                        result = result.value
                    if ok and _is(result, cls):
                        source_recipe = self.recipes[other][0][1]

                        def recipe(cast=cast, source_recipe=source_recipe):
                            made = cast(source_recipe())
                            return made.value if type(made).__name__ == "CastResult" else made
                        self.add(cls, "%s.%s(<%s>)" % (cls.__name__, caster, other.__name__), recipe, result)
                        break

    def harvest_from_protocols(self, cls):
        """Objects the module makes for the protocol of other types'
        instances (their iterators) or hands to Python code (what a Python
        stream is given when the .NET side reads or writes it)."""
        run = self.run
        for other, recipes in list(self.recipes.items()):
            if cls in self.recipes:
                return
            if other is cls or not hasattr(other, "__iter__"):
                continue
            source_recipe = recipes[0][1]
            ok, made = run.call("iter", lambda: iter(source_recipe()))
            if ok and _is(made, cls):
                self.add(cls, "iter(<%s>)" % other.__name__, (lambda r=source_recipe: iter(r())), made)
            del made

        def handed():
            seen = []

            class Recorder(io.RawIOBase):
                def readable(self):
                    return True

                def writable(self):
                    return True

                def readinto(self, view):
                    seen.append(view)
                    return 0

                def write(self, view):
                    seen.append(view)
                    return 0
            buffer = ctypes.create_string_buffer(8)
            for op in (OP_READINTO, OP_WRITE):
                self.fixtures.runtime.standin_python_stream_op(Recorder(), op, 8, 0, ctypes.addressof(buffer))
            return seen
        ok, seen = run.call("handed to a Python stream", handed)
        for obj in seen if ok else ():
            if _is(obj, cls):
                self.add(cls, "handed to a Python stream", (lambda: [o for o in handed() if _is(o, cls)][0]), obj)
                break
        del seen

    def argument_guesses(self):
        yield ()
        for n in range(1, 4):
            for value in (0.5, 1, "POINT (1 2)", None, True):
                yield (value,) * n

    def sample_wrappers(self, exclude=None, count=4):
        """New instances of `count` wrapper types, taken in turn."""
        kinds = [cls for cls in self.samples if cls is not exclude and is_wrapper_type(cls)]
        if not kinds:
            return []
        start = next(self.turn) % len(kinds)
        return [self.fresh_sample(cls) for cls in (kinds[start:] + kinds[:start])[:count]]


def _modules():
    return [module for _, module, _ in walk_package()]


# ---------------------------------------------------------------------------
# Calls: finding an argument list that parses, then hostile values at
# each position

class Marker(object):
    pass


MARKERS = [type("robust_pos%d" % i, (Marker,), {}) for i in range(8)]
MARKER_NAME = re.compile(r"robust_pos(\d)")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
KEYWORD_NAME = re.compile(r"argument '([A-Za-z_][A-Za-z0-9_]*)'")

def base_guesses():
    """Plain values to try at a position, made anew for each search: an out
    list that a call fills must not outlive the search."""
    return [None, 0, 1.5, True, "x", b"x", [], ()]


class Attacker(object):
    def __init__(self, run, pool, hostile):
        self.run = run
        self.pool = pool
        self.hostile = hostile
        self.by_name = dict(hostile)
        self.core = [(n, self.by_name[n]) for n in hv.core_names()]
        self.rest = [(n, f) for n, f in hostile if n not in hv.core_names()]

    def hostile_sample(self, key, core_only=False):
        """The core values and a slice of the rest that rotates with key."""
        if core_only:
            return list(self.core)
        if SAMPLE_PER_POSITION < 0 or SAMPLE_PER_POSITION >= len(self.rest):
            return self.core + self.rest
        start = zlib.crc32(key.encode("utf-8", "surrogatepass")) % len(self.rest)
        rotated = self.rest[start:] + self.rest[:start]
        return self.core + rotated[:SAMPLE_PER_POSITION]

    def extra_values(self, exclude_type=None):
        """Package objects used as hostile values: other wrappers, handle-0
        wrappers, enumeration members, the type objects themselves."""
        values = []
        for instance in self.pool.sample_wrappers(exclude=exclude_type, count=3):
            values.append(("wrapper-" + type(instance).__name__, (lambda i=instance: i)))
        # A reference and a value wrapper type, in turn.
        for marker in (None, Ellipsis):
            kinds = [c for c in self.pool.package_types
                     if c is not exclude_type and vars(c).get("_velmora_clr_host", 0) is marker]
            if kinds:
                cls = kinds[next(self.pool.turn) % len(kinds)]
                values.append(("handle-0-" + cls.__name__, (lambda c=cls: c.__new__(c))))
                values.append(("type-" + cls.__name__, (lambda c=cls: c)))
        for cls in self.pool.package_types:
            if is_enumeration(cls):
                values.append(("member-" + cls.__name__, (lambda c=cls: list(c)[-1])))
                break
        return values

    def _call_with(self, label, function, args, kwargs=None):
        return self.run.call(label, function, *args, **(kwargs or {}))

    def guesses_for(self, message, position):
        """Arguments to try at a position: instances of the package types
        that a refusal text names, then plain values."""
        named = []
        for word in sorted(set(WORD.findall(message))):
            for instance in self.pool.instances_named(word):
                if all(instance is not n for n in named):
                    named.append(instance)
        others = []
        for instance in self.pool.sample_wrappers(count=6):
            if all(instance is not n for n in named):
                others.append(instance)
        return named + base_guesses() + others

    def find_signatures(self, label, function, budget, keywords=None):
        """Argument lists of each arity that get through the argument
        parsing (no TypeError), found by placing a marker object of its own
        type at each open position: a refusal text names the type of the
        first position an overload could not take."""
        found = []
        for arity in range(MAX_ARITY + 1):
            args = [MARKERS[i]() for i in range(arity)]
            ok, outcome = self._call_with(label, function, args)
            budget[0] -= 1
            while True:
                if ok or outcome[0] is not TypeError:
                    found.append(list(args))
                    break
                if budget[0] <= 0:
                    return found
                message = outcome[1]
                if keywords is not None:
                    for name in KEYWORD_NAME.findall(message):
                        if name not in keywords and len(keywords) < 6:
                            keywords.append(name)
                open_positions = [i for i in range(arity) if _is(args[i], Marker)]
                if not open_positions:
                    break
                named = [int(p) for p in MARKER_NAME.findall(message) if int(p) in open_positions]
                position = min(named) if named else open_positions[0]
                progressed = False
                for guess in self.guesses_for(message, position):
                    args[position] = guess
                    ok, outcome = self._call_with(label, function, args)
                    budget[0] -= 1
                    if ok or outcome[0] is not TypeError:
                        progressed = True
                        break
                    later = [int(p) for p in MARKER_NAME.findall(outcome[1]) if int(p) > position]
                    # Taken: an overload now stops at a later position, or
                    # the refusal is another one that blames neither this
                    # value nor a marker (a check after the parsing).
                    if later or (outcome[1] != message and not MARKER_NAME.search(outcome[1])
                                 and type(guess).__name__ not in outcome[1]):
                        progressed = True
                        break
                    if budget[0] <= 0:
                        return found
                if not progressed:
                    break
                if ok or outcome[0] is not TypeError:
                    found.append(list(args))
                    break
        return found

    def attack_callable(self, label, function, extra=(), core_only=False):
        """Signature search, then hostile values position by position, wrong
        argument counts, unknown keywords and the keywords the refusals
        named.  Returns the signatures found."""
        keywords = []
        signatures = self.find_signatures(label, function, [SEARCH_CALLS], keywords)
        budget = [CALLS_PER_CALLABLE]
        values = self.extra_values()
        for signature in signatures or [[None]]:
            for position in range(len(signature)):
                sample = self.hostile_sample("%s#%d#%d" % (label, len(signature), position), core_only)
                sample += list(extra) + values
                for name, factory in sample:
                    if budget[0] <= 0:
                        break
                    args = list(signature)
                    ok, value = self.run.call("make:" + name, factory)
                    if not ok:
                        continue
                    args[position] = value
                    budget[0] -= 1
                    self._call_with(label, function, args)
                    hv.disarm(value)
                    del args, value
        # Counts and keywords.
        widest = max(signatures, key=len) if signatures else []
        for args, kwargs in (
                ([None] * 9, {}),
                (widest + [None], {}),
                (widest[:-1], {}),
                ([], {"bogus": 1}),
                (widest, {"bogus": None}),
                (widest, {"\ud800": 1}),
                (widest, {"self": None, "value": 2 ** 63}),
        ):
            self._call_with(label, function, args, kwargs)
        for keyword in keywords:
            for _, factory in self.core[:8]:
                self._call_with(label, function, [], {keyword: factory()})
                self._call_with(label, function, widest, {keyword: factory()})
        return signatures


# ---------------------------------------------------------------------------
# Protocol slots

INDEX_KEYS = [0, 1, -1, 2, 3, 1000, 2 ** 31 - 1, 2 ** 31, -2 ** 31, -2 ** 31 - 1, 2 ** 63 - 1, 2 ** 63,
              -2 ** 63, -2 ** 63 - 1, 2 ** 1000, -2 ** 1000, True]
SLICE_KEYS = [slice(None), slice(None, None, -1), slice(1, None), slice(0, 2 ** 63), slice(-2 ** 63, 2 ** 63),
              slice(None, None, 2 ** 62), slice(None, None, -2 ** 63), slice(2 ** 1000, -2 ** 1000, -1),
              slice(-1, -2 ** 31 - 1, -1), slice(None, None, 0), slice(1, 2), slice(0, 0),
              slice(2 ** 31 - 1, None), slice(1.5), slice(None, "x"), slice(None, None, 3)]


def junk_keys():
    return [None, "x", 1.5, (0, 1), Ellipsis, b"0", hv.RaisingIndex(), hv.HugeIndex(),
            hv.NegativeIndex(), hv.IndexGivesStr(), slice(hv.RaisingIndex()), slice(None, None, hv.HugeIndex()),
            [0]]


def _fresh_or(fresh, instance):
    made = fresh()
    return instance if made is None else made


class SlotAttack(object):
    def __init__(self, run, attacker):
        self.run = run
        self.attacker = attacker

    def values(self, key):
        return [f for _, f in self.attacker.hostile_sample(key)[:12]]

    def sources(self, instance, fresh):
        """Slice and concatenation sources."""
        made = [[], [1, "a", None], "abc", 5, None, hv.self_referential_list(), hv.list_cleared_by_element(),
                hv.raising_generator(), iter([1, 2]), hv.RaisingIter(), hv.LyingLen(), hv.HugeLen(),
                hv.RaisingLen(), (1, 2), hv.ListLyingLen([1]), instance, hv.ForeignNone()]
        other = fresh()
        if other is not None:
            made.append(other)
        made.extend(self.attacker.pool.sample_wrappers(exclude=type(instance), count=2))
        return made

    def parts(self, cls):
        """(name, part) of the slot operations the type has; a part is
        called with (label, instance, fresh)."""
        parts = [("text", self.text), ("compare", self.compare)]
        if hasattr(cls, "__len__"):
            parts.append(("len", lambda label, instance, fresh: self.run.call(label + ".len", len, instance)))
        if hasattr(cls, "__getitem__"):
            parts.append(("getitem", self.getitem))
        if hasattr(cls, "__contains__"):
            parts.append(("contains", self.contains))
        if hasattr(cls, "__iter__") or hasattr(cls, "__next__"):
            parts.append(("iter", self.iterate))
        if hasattr(cls, "__setitem__"):
            parts.append(("setitem", self.setitem))
            parts.append(("setslice", self.setslice))
        if hasattr(cls, "__delitem__"):
            parts.append(("delitem", self.delitem))
        if any(hasattr(cls, n) for n in ("__mul__", "__rmul__", "__imul__")):
            parts.append(("repeat", self.repeat))
        if any(hasattr(cls, n) for n in ("__add__", "__radd__", "__iadd__")):
            parts.append(("concat", self.concat))
        parts.append(("buffer", self.buffer))
        if hasattr(cls, "__enter__"):
            parts.append(("with", self.enter_exit))
        return parts

    def text(self, label, instance, fresh):
        run = self.run
        run.call(label + ".repr", repr, instance)
        run.call(label + ".str", str, instance)
        run.call(label + ".hash", hash, instance)
        run.call(label + ".bool", bool, instance)
        run.call(label + ".format", format, instance, "")
        run.call(label + ".dir", dir, instance)

    def compare(self, label, instance, fresh):
        run = self.run
        others = [f() for _, f in self.attacker.hostile_sample(label + "#cmp")[:16]]
        others += [instance, fresh()] + self.attacker.pool.sample_wrappers(exclude=type(instance), count=3)
        for other in others:
            for name, op in (("==", lambda a, b: a == b), ("!=", lambda a, b: a != b),
                             ("<", lambda a, b: a < b), (">=", lambda a, b: a >= b)):
                run.call(label + name, op, instance, other)
                run.call(name + label, op, other, instance)

    def reentrant_keys(self, target):
        return [factory() for name, factory in hv.reentrant_values(target) if not name.startswith("list")]

    def getitem(self, label, instance, fresh):
        for key in INDEX_KEYS + SLICE_KEYS + junk_keys():
            self.run.call(label + "[]", lambda k: instance[k], key)
        target = _fresh_or(fresh, instance)
        for key in self.reentrant_keys(target):
            self.run.call(label + "[reentrant]", lambda k: target[k], key)
            hv.disarm(key)
            target = _fresh_or(fresh, instance)

    def contains(self, label, instance, fresh):
        for value in self.values(label + "#in") + [lambda: instance]:
            self.run.call(label + ".contains", lambda v: v in instance, value())

    def iterate(self, label, instance, fresh):
        run = self.run
        cls = type(instance)
        if hasattr(cls, "__iter__"):
            run.call(label + ".iter", lambda: list(itertools.islice(iter(instance), 2000)))
            ok, iterator = run.call(label + ".iter", iter, _fresh_or(fresh, instance))
            if ok:
                for _ in range(3):
                    run.call(label + ".next", next, iterator, None)
                run.call(label + ".iter-of-iter", lambda: list(itertools.islice(iter(iterator), 2000)))
                if hasattr(iterator, "__next__"):
                    for _ in range(2):
                        run.call(label + ".next-after-end", next, iterator, None)
            del iterator
        if hasattr(cls, "__next__"):
            target = _fresh_or(fresh, instance)
            run.call(label + ".next", lambda: list(itertools.islice(target, 2000)))
            run.call(label + ".next", next, target, None)

    def setitem(self, label, instance, fresh):
        values = [f() for f in self.values(label + "#set")]
        keys = INDEX_KEYS + SLICE_KEYS + junk_keys()
        for key, value in zip(keys, itertools.cycle(values)):
            target = _fresh_or(fresh, instance)
            self.run.call(label + "[]=", lambda k, v: target.__setitem__(k, v), key, value)
        target = _fresh_or(fresh, instance)
        for key in self.reentrant_keys(target):
            self.run.call(label + "[reentrant]=", lambda k: target.__setitem__(k, "v"), key)
            hv.disarm(key)
            target = _fresh_or(fresh, instance)
        for _, action in hv.destructive_actions(target):
            for key in (0, slice(0, 2)):
                value = hv.Reentrant(action)
                self.run.call(label + "[]=reentrant", lambda k, v: target.__setitem__(k, v), key,
                              value if type(key) is int else [value])
                value.disarm()
                target = _fresh_or(fresh, instance)

    def setslice(self, label, instance, fresh):
        for key in SLICE_KEYS[:9]:
            for source in self.sources(instance, fresh):
                target = _fresh_or(fresh, instance)
                self.run.call(label + "[:]=", lambda k, v: target.__setitem__(k, v), key, source)
                if source is instance:
                    self.run.call(label + "[:]=self", lambda k: target.__setitem__(k, target), key)

    def delitem(self, label, instance, fresh):
        for key in INDEX_KEYS + SLICE_KEYS + junk_keys():
            target = _fresh_or(fresh, instance)
            self.run.call(label + ".del[]", lambda k: target.__delitem__(k), key)
        target = _fresh_or(fresh, instance)
        for key in self.reentrant_keys(target):
            self.run.call(label + ".del[reentrant]", lambda k: target.__delitem__(k), key)
            hv.disarm(key)
            target = _fresh_or(fresh, instance)

    def enter_exit(self, label, instance, fresh):
        self.run.call(label + ".with", self._with, _fresh_or(fresh, instance))

    @staticmethod
    def _with(target):
        with target as entered:
            return entered is target

    def repeat(self, label, instance, fresh):
        cls = type(instance)
        run = self.run
        ok, length = run.call(label + ".len", len, instance) if hasattr(cls, "__len__") else (False, None)
        counts = [-1, 0, 1, 2, 2 ** 31, 2 ** 31 - 1, 2 ** 63, -2 ** 63 - 1, 2 ** 1000, True, 1.5, None, "x",
                  hv.RaisingIndex(), hv.HugeIndex(), hv.IntWithRaisingHooks(2)]
        if ok and type(length) is int and length > 0:
            counts.append(2 ** 31 // length + 1)
            counts.append(2 ** 63 // length + 1)
        for count in counts:
            run.call(label + "*", lambda c: instance * c, count)
            run.call("*" + label, lambda c: c * instance, count)
            target = fresh()
            if target is not None:
                run.call(label + "*=", self._imul, target, count)
            del target

    def concat(self, label, instance, fresh):
        run = self.run
        for source in self.sources(instance, fresh):
            run.call(label + "+", lambda s: instance + s, source)
            run.call("+" + label, lambda s: s + instance, source)
            target = fresh()
            if target is not None:
                run.call(label + "+=", self._iadd, target, source)
                run.call(label + "+=self", self._iadd, target, target)
            del target

    @staticmethod
    def _imul(target, count):
        target *= count
        return None

    @staticmethod
    def _iadd(target, source):
        target += source
        return None

    def buffer(self, label, instance, fresh):
        def take(obj):
            with memoryview(obj) as view:
                data = view.tobytes()
                if not view.readonly and len(view):
                    view[0:1] = data[0:1]
                return len(data)
        self.run.call(label + ".buffer", take, instance)


# ---------------------------------------------------------------------------
# The type walk

class TypeWalk(object):
    def __init__(self, run, runtime, skip):
        self.run = run
        self.runtime = runtime
        self.skip = skip
        self.handles = Handles(runtime)
        walked = walk_package()
        self.walked = walked
        self.package_types = [cls for _, _, own in walked for cls in own]
        self.fixtures = Fixtures(runtime)
        self.pool = Pool(run, self.fixtures, self.package_types)
        self.attacker = Attacker(run, self.pool, hv.hostile_values() + hv.foreign_copies(self.package_types))
        self.slots = SlotAttack(run, self.attacker)
        self.no_instance = []
        self.members = 0
        self.timing = {}

    def unit(self, key):
        if key in self.skip:
            return False
        self.run.unit = key
        emit("P", key)
        return True

    def members_of(self, cls):
        """(name, descriptor) of what the type's own dictionary holds that
        can be called, read or written, C-level only."""
        out = []
        for name, value in sorted(vars(cls).items()):
            if name in ("__new__", "__init__", "__doc__", "__module__", "__dict__", "__weakref__"):
                continue
            if isinstance(value, (types.FunctionType, classmethod, property)) and not _is_package_type(type(value)):
                continue
            if isinstance(value, staticmethod) and isinstance(getattr(value, "__func__", None), types.FunctionType):
                continue
            if is_enumeration(cls) and _is(value, cls):
                continue
            if callable(value) or hasattr(type(value), "__get__") or hasattr(type(value), "__set__"):
                out.append((name, value))
        return out

    def walk_group(self, module_name):
        own = []
        module = None
        for name, mod, types_of in self.walked:
            if name == module_name:
                own, module = types_of, mod
        # Module-level functions.
        for name in sorted(dir(module)):
            value = getattr(module, name, None)
            if isinstance(value, types.BuiltinFunctionType) and self.unit("%s.%s" % (module_name, name)):
                self.attacker.attack_callable("%s.%s" % (module_name, name), value)
        for cls in own:
            if self.unit("%s:harvest" % cls.__name__):
                self.pool.harvest(cls)
        # Casts from the instances found since (an interface from a class
        # that implements it).
        for cls in own:
            if not self.pool.recipes.get(cls) and self.unit("%s:harvest-again" % cls.__name__):
                self.pool.harvest_by_casting(cls)
                if not self.pool.recipes.get(cls):
                    self.pool.harvest_from_protocols(cls)
        for cls in own:
            self.walk_type(cls)

    def walk_type(self, cls):
        # Instances of the types that the members need are made before the
        # count starts: they stay in the pool to the end of the group.
        self.pool.harvest(cls)
        before = self.handles.counts()
        sampled = set(self.pool.samples)
        units = self.type_units(cls)
        for key, work in units:
            if self.unit(key):
                self.members += 1
                started = time.time()
                work()
                self.timing[key] = time.time() - started
        after = self.counts_without_new_samples(sampled)
        if after != before:
            per_unit = []
            for key, work in units:
                if key in self.skip:
                    continue
                self.run.unit = key
                first = self.handles.counts()
                work()
                second = self.handles.counts()
                if second != first:
                    per_unit.append("%s: live %+d, stale frees %+d" % (key, second[0] - first[0], second[1] - first[1]))
            self.run.unit = cls.__name__
            self.run.finding("handles", cls.__name__,
                             "live handles %d -> %d, stale frees %d -> %d after the type's calls; repeated unit by unit: %s"
                             % (before[0], after[0], before[1], after[1], "; ".join(per_unit) or "no single unit"))

    def counts_without_new_samples(self, sampled):
        """The counts once the samples that the units harvested for their
        arguments (types named by parameters, first met here) are dropped
        with their recipes, which may hold them: the pool would keep them
        to the end of the group.  A later type harvests them again."""
        for cls in [cls for cls in self.pool.samples if cls not in sampled]:
            del self.pool.samples[cls]
            self.pool.recipes.pop(cls, None)
        return self.handles.counts()

    def fresh_maker(self, cls):
        counter = itertools.count()
        return lambda: self.pool.make(cls, next(counter))

    def type_units(self, cls):
        label = cls.__name__
        fresh = self.fresh_maker(cls)
        units = []
        has_instances = bool(self.pool.recipes.get(cls))
        if not has_instances:
            self.no_instance.append(label)
        if not is_enumeration(cls):
            units.append(("%s()" % label, lambda: self.constructors(cls)))
        for name, descriptor in self.members_of(cls):
            units.append(("%s.%s" % (label, name), lambda n=name, d=descriptor: self.member(cls, n, d, fresh)))
        # What the package base types give, on this type's instances: the
        # core hostile values only (their own walk has the rest).
        if has_instances:
            inherited = set(vars(cls))
            for base in cls.__mro__[1:]:
                if base not in self.package_types:
                    continue
                for name, descriptor in self.members_of(base):
                    if name in inherited or name.startswith("__"):
                        continue
                    inherited.add(name)
                    units.append(("%s.%s<%s>" % (label, name, base.__name__),
                                  lambda n=name, d=descriptor: self.inherited_member(cls, n, d, fresh)))
        if has_instances:
            for part_name, part in self.slots.parts(cls):
                units.append(("%s:%s" % (label, part_name), lambda p=part: self.slot_part(cls, p, fresh)))
        if is_wrapper_type(cls):
            empty = lambda: cls.__new__(cls)
            for part_name, part in self.slots.parts(cls):
                units.append(("%s<handle 0>:%s" % (label, part_name),
                              lambda p=part: self.with_empty(p, "%s<handle 0>" % label, empty)))
            units.append(("%s<handle 0>:members" % label, lambda: self.handle_zero(cls)))
        return units

    def with_empty(self, part, label, empty):
        """Runs a slot part on an object made by __new__ alone; a type whose
        status refuses even that (its tables did not bind) raises, which is
        an answer too."""
        try:
            target = empty()
        except Exception:
            return
        part(label, target, empty)

    def constructors(self, cls):
        run = self.run
        label = cls.__name__
        signatures = self.attacker.attack_callable(label, cls)
        # __init__ again on an instance that holds a handle, and __new__
        # with arguments of all kinds.
        for signature in signatures[:2]:
            target = self.pool.make(cls)
            if target is None:
                break
            init = getattr(target, "__init__")
            self.attacker.attack_callable(label + ".__init__", init)
            del init, target
        for args in ((), (cls,), (cls, None), (cls, 2 ** 63), (int,), (None,), (object,)):
            run.call(label + ".__new__", cls.__new__, *args)

    def member(self, cls, name, descriptor, fresh):
        run = self.run
        label = "%s.%s" % (cls.__name__, name)
        # Through the class.
        ok, at_class = run.call("getattr", getattr, cls, name)
        if ok and callable(at_class) and not isinstance(at_class, type):
            self.attacker.attack_callable(label, at_class)
        # Through an instance: a fresh one for each member.
        instance = fresh()
        if instance is not None:
            ok, at_instance = run.call("getattr", getattr, instance, name)
            if ok and callable(at_instance) and at_instance is not at_class and not isinstance(at_instance, type):
                self.attacker.attack_callable(label, at_instance, extra=hv.reentrant_values(instance))
            if hasattr(type(descriptor), "__set__") and not callable(descriptor):
                self.setter(label, fresh, name)
            del at_instance
        # The descriptor's own slots.
        descriptor_type = type(descriptor)
        if hasattr(descriptor_type, "__get__"):
            for args in ((None, cls), (None,), (None, None), (5, int), (instance, cls), (instance, None),
                         (hv.ForeignNone(), cls), (cls, type(cls))):
                run.call(label + ".__get__", descriptor_type.__get__, descriptor, *args)
        if hasattr(descriptor_type, "__set__"):
            for args in ((None, 1), (5, 1), (hv.ForeignNone(), 0.5), (cls, None)):
                run.call(label + ".__set__", descriptor_type.__set__, descriptor, *args)
        if hasattr(descriptor_type, "__delete__"):
            run.call(label + ".__delete__", descriptor_type.__delete__, descriptor, hv.ForeignNone())
        run.call(label + ".repr", repr, descriptor)
        del instance, at_class

    def inherited_member(self, cls, name, descriptor, fresh):
        label = "%s.%s" % (cls.__name__, name)
        instance = fresh()
        if instance is None:
            return
        ok, member = self.run.call("getattr", getattr, instance, name)
        if ok and callable(member) and not isinstance(member, type):
            self.attacker.attack_callable(label, member, core_only=True)
        if hasattr(type(descriptor), "__set__") and not callable(descriptor):
            self.setter(label, fresh, name, core_only=True)
        del member, instance

    def setter(self, label, fresh, name, core_only=False):
        run = self.run
        target = fresh()
        ok, current = run.call(label + ".get", getattr, target, name)
        values = [f for _, f in self.attacker.hostile_sample(label + "#setter", core_only)]
        values += [f for _, f in self.attacker.extra_values()]
        if ok:
            values.append(lambda c=current: c)
        for factory in values:
            ok, value = run.call("make", factory)
            if ok:
                run.call(label + ".set", setattr, target, name, value)
            del value
        run.call(label + ".del", delattr, target, name)
        run.call(label + ".get-after", getattr, target, name)
        del target, current

    def slot_part(self, cls, part, fresh):
        instance = fresh()
        if instance is not None:
            part(cls.__name__, instance, fresh)

    def handle_zero(self, cls):
        run = self.run
        label = "%s<handle 0>" % cls.__name__
        ok, empty = run.call(label, cls.__new__, cls)
        if not ok:
            return
        for name, descriptor in self.members_of(cls):
            ok, member = run.call("getattr", getattr, empty, name)
            if ok and callable(member):
                budget = [40]
                for signature in self.attacker.find_signatures(label + "." + name, member, budget)[:2]:
                    run.call(label + "." + name, member, *signature)
            if hasattr(type(descriptor), "__set__") and not callable(descriptor):
                run.call(label + ".set", setattr, empty, name, None)
                run.call(label + ".del", delattr, empty, name)
            del member
        del empty


# ---------------------------------------------------------------------------
# Callback-table scenarios

READERS, BUILDERS, BUFFERS, RUNTIME_TYPE, ITERATOR, QUERIES, LISTS, SEQUENCES, STREAMS = range(9)
VOID, BYTE, INT32, INT64 = range(4)


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_int64)]


class Scenarios(object):
    """Named cases of one group, each run as a unit."""

    def __init__(self, run, runtime, skip):
        self.run = run
        self.runtime = runtime
        self.skip = skip
        self.handles = Handles(runtime)
        self.fixtures = Fixtures(runtime)
        import velmora.terrik
        self.interop = velmora.terrik._plexor._interop
        self.count = 0

    def case(self, key, work):
        if key in self.skip:
            return
        self.run.unit = key
        emit("P", key)
        self.count += 1
        before = self.handles.counts()
        self.run.call(key, lambda: work() and None)
        after = self.handles.counts()
        if after != before:
            self.run.finding("handles", key, "live handles %d -> %d, stale frees %d -> %d"
                             % (before[0], after[0], before[1], after[1]))

    # Reading as .NET reads.

    def read(self, kind, obj, enumerable=0):
        buffer = ctypes.create_string_buffer(1 << 16)
        length = self.runtime.standin_read_python(kind, obj, enumerable, buffer, len(buffer))
        return buffer.raw[:max(length, 0)]

    def keep_and_read(self, kind, obj, enumerable, change):
        handle = self.runtime.standin_keep_python(kind, obj, enumerable)
        try:
            change(obj)
            buffer = ctypes.create_string_buffer(1 << 16)
            return self.runtime.standin_read_kept(handle, buffer, len(buffer))
        finally:
            self.runtime.standin_free_handle(handle)

    def entry(self, sub, index, *args, **kw):
        values = (ctypes.c_int64 * 4)(*args)
        out = ctypes.c_int64()
        return self.runtime.standin_call_static(sub, index, values, len(args), kw.get("result", INT32),
                                                ctypes.byref(out))

    @staticmethod
    def new_ref(obj):
        ctypes.pythonapi.Py_IncRef(ctypes.py_object(obj))
        return id(obj)


def _element_changes(holder):
    """Elements whose __class__ property changes the list holding them in
    one way each, while the reader classifies them."""

    def element(action):
        class Changer(object):
            @property
            def __class__(self):
                action()
                return Changer
        return Changer()

    def remove_all():
        del holder[:]

    def shrink():
        if holder:
            holder.pop()

    def grow():
        if len(holder) < 50:
            holder.extend([1, "x"])

    def replace():
        for i in range(len(holder)):
            holder[i] = "replaced-%d" % i

    def self_insert():
        if len(holder) < 10:
            holder.insert(0, holder)

    return [("clears", remove_all), ("shrinks", shrink), ("grows", grow), ("replaces", replace),
            ("inserts-itself", self_insert)], element


def list_cases(s):
    cases = []

    def changing(name, action_index, where):
        def work():
            holder = []
            actions, element = _element_changes(holder)
            action = actions[action_index][1]
            items = [1, element(action), "tail"] if where == "middle" else [element(action), element(action)]
            holder.extend(items)
            del items
            s.read(2, holder)
        return ("list-element-%s-%s" % (name, where), work)

    actions, _ = _element_changes([])
    for index, (name, _) in enumerate(actions):
        for where in ("middle", "all"):
            cases.append(changing(name, index, where))

    def sole_reference_cleared():
        holder = []
        holder.append(hv.ClearsListOnClass(holder))
        s.read(2, holder)
    cases.append(("list-element-clears-its-only-holder", sole_reference_cleared))

    def raising_class():
        s.read(2, [1, hv.RaisingClass(), 2])
    cases.append(("list-element-raising-class", raising_class))

    cases.append(("list-self-referential", lambda: s.read(2, hv.self_referential_list())))

    def mutually_referential():
        a, b = [1], [2]
        a.append(b)
        b.append(a)
        s.read(2, a)
    cases.append(("list-mutually-referential", mutually_referential))
    cases.append(("list-deep-100000", lambda: s.read(2, hv.deep_list(100000))))
    cases.append(("list-wide", lambda: s.read(2, list(range(20000)))))
    cases.append(("list-lying-len-subclass", lambda: s.read(2, hv.ListLyingLen([1, 2]))))

    class RaisingLenList(list):
        __len__ = hv._raise

    class NegativeLenList(list):
        def __len__(self):
            return -5

    class HugeLenList(list):
        def __len__(self):
            return 2 ** 40
    for cls in (RaisingLenList, NegativeLenList, HugeLenList):
        cases.append(("list-" + cls.__name__, lambda c=cls: s.read(2, c([1, 2]))))
    for name, factory in hv.hostile_values():
        cases.append(("list-holding-" + name, lambda f=factory: s.read(2, [f(), f()])))
    for name, obj in (("tuple", (1, 2)), ("dict", {1: 2}), ("str", "ab"), ("int", 5), ("None", None),
                      ("object", object()), ("lying-len", hv.LyingLen())):
        cases.append(("list-reader-on-" + name, lambda o=obj: s.read(2, o)))

    # Kept by the .NET side, changed by Python, read later.
    for name, change in (("cleared", lambda o: o.clear()), ("self-appended", lambda o: o.append(o)),
                         ("grown", lambda o: o.extend(range(1000))),
                         ("changer-added", lambda o: o.append(hv.ClearsListOnClass(o)))):
        cases.append(("kept-list-" + name, lambda c=change: s.keep_and_read(2, [1, "x", None], 0, c)))

    # The list entries called directly, as .NET calls them.
    def direct():
        arg = VariantArg()
        for index in (-1, 2 ** 31 - 1, -2 ** 31, 0, 5):
            for target in ([], [1], (1,), {}, hv.ListLyingLen([1])):
                s.run.call("ListGetItem", s.entry, LISTS, 0, id(target), index, ctypes.addressof(arg))
                s.run.call("ListSetItem", s.entry, LISTS, 1, id(target), index, s.new_ref("v"))
                s.run.call("ListInsert", s.entry, LISTS, 3, id(target), index, s.new_ref("v"))
        for target in ([1], (1,), "ab", None, hv.RaisingEq()):
            s.run.call("ListAppend", s.entry, LISTS, 2, id(target), s.new_ref(1))
            s.run.call("ListRemove", s.entry, LISTS, 4, id(target), s.new_ref(hv.RaisingEq()))
            s.run.call("ListContains", s.entry, LISTS, 5, id(target), s.new_ref(hv.RaisingEq()))
            s.run.call("ListIndexOf", s.entry, LISTS, 6, id(target), s.new_ref(2))
            s.run.call("ListPop", s.entry, QUERIES, 2, id(target), -2 ** 31)
            s.run.call("ListClear", s.entry, QUERIES, 3, id(target))
            for query in (0, 1, 4, 5, 7):
                s.run.call("Length", s.entry, QUERIES, query, id(target), result=INT64)

        class OddIndex(list):
            def __init__(self, answer):
                list.__init__(self, [1])
                self.answer = answer

            def index(self, item):
                if isinstance(self.answer, Exception):
                    raise _copy(self.answer)
                return self.answer
        for answer in (2 ** 40, -1, -2 ** 63, "3", None, hv.HugeIndex(), True, hv.Hostile("index")):
            target = OddIndex(answer)
            s.run.call("ListIndexOf", s.entry, LISTS, 6, id(target), s.new_ref(1))
            s.run.call("ListContains", s.entry, LISTS, 5, id(target), s.new_ref(1))

        class DelMutates(object):
            def __init__(self, holder):
                self.holder = holder

            def __del__(self):
                del self.holder[:]
        holder = [0, 1]
        holder[0] = DelMutates(holder)
        s.run.call("ListSetItem-over-mutating-old", s.entry, LISTS, 1, id(holder), 0, s.new_ref("new"))
        out = ctypes.c_void_p()
        for count in (-1, 0, 3):
            s.run.call("NewList32", s.entry, QUERIES, 8, count, ctypes.addressof(out), result=INT64)
            if out.value:  # empty slots are allowed when the list goes
                ctypes.pythonapi.Py_DecRef(ctypes.c_void_p(out.value))
            out.value = None
        for count in (-1, 2 ** 62, 2 ** 63 - 1):
            s.run.call("NewList64", s.entry, QUERIES, 9, count, ctypes.addressof(out), result=INT64)
            out.value = None
    cases.append(("list-entries-direct", direct))

    # Hostile containers handed to the list wrappers, which read them.
    def through_wrappers():
        makers = (("ArrayList", s.interop._ArrListWrapper, "System.Collections.ArrayList"),
                  ("IList", s.interop._IListWrapper, "System.Collections.ArrayList"),
                  ("Array", s.interop._ArrayWrapper, "System.Array"))
        for name, cls, dotnet in makers:
            for source_name, source in _hostile_containers():
                def one(cls=cls, dotnet=dotnet, source=source):
                    wrapper = cls._reinterpret_obj(s.fixtures.collection(dotnet)) \
                        if cls is not s.interop._IListWrapper \
                        else cls._cast_to(s.fixtures.collection(dotnet)).value
                    for op in (lambda w, v: w.extend(v), lambda w, v: w.__setitem__(slice(0, 2), v),
                               lambda w, v: w.__iadd__(v), lambda w, v: w.__contains__(v),
                               lambda w, v: w.index(v), lambda w, v: w.count(v), lambda w, v: w.append(v),
                               lambda w, v: w.remove(v)):
                        s.run.call("%s<-%s" % (name, source_name), op, wrapper, source())
                s.run.call(name, one)
    cases.append(("list-wrappers-over-hostile-containers", through_wrappers))

    class Endless(object):
        """An honest sized sequence longer than any .NET collection: adding
        it to one in place cannot succeed, so its items may not be read one
        by one; it stops the reader after 10**6."""

        def __init__(self):
            self.read = 0

        def __len__(self):
            return 2 ** 31 + 1

        def __getitem__(self, index):
            self.read += 1
            if self.read > 10 ** 6:
                raise hv.Hostile("read too far")
            if index > 2 ** 31:
                raise IndexError(index)
            return None

        def __iter__(self):
            return (self[i] for i in range(len(self)))

    def beyond_int32():
        for name, cls, dotnet in (("ArrayList", s.interop._ArrListWrapper, "System.Collections.ArrayList"),
                                  ("Array", s.interop._ArrayWrapper, "System.Array")):
            # In place only: `+` makes a Python list, which may be that long.
            for op_name, op in (("+=", lambda w, v: w.__iadd__(v)),
                                ("extend", lambda w, v: w.extend(v)), ("[:]=", lambda w, v: w.__setitem__(slice(None), v))):
                wrapper = cls._reinterpret_obj(s.fixtures.collection(dotnet))
                source = Endless()
                s.run.call("%s %s" % (name, op_name), op, wrapper, source)
                if source.read > 10 ** 6:
                    s.run.finding("reads-past-int32", "%s %s <sized sequence of 2**31+1>" % (name, op_name),
                                  "read its items one by one past 10**6 where the result size (beyond "
                                  "the INT32 range) fails the operation before anything is read")
    cases.append(("list-concatenation-beyond-int32", beyond_int32))
    return cases


def _hostile_containers():
    return [("self-list", hv.self_referential_list), ("cleared-by-element", hv.list_cleared_by_element),
            ("deep", lambda: hv.deep_list(5000)), ("lying-len", hv.LyingLen), ("huge-len", hv.HugeLen),
            ("raising-len", hv.RaisingLen), ("raising-generator", hv.raising_generator),
            ("self-iterator", hv.SelfIterator), ("list-lying-len", lambda: hv.ListLyingLen([1])),
            ("tuple-lying", lambda: hv.TupleLyingLen((1,))), ("of-hostiles", lambda: [hv.RaisingEq(), hv.NAN])]


def sequence_cases(s):
    cases = []

    class Fresh(object):
        """Every item a new object: the reader is its only holder."""

        def __init__(self, make, size=3):
            self.make = make
            self.size = size

        def __len__(self):
            return self.size

        def __getitem__(self, index):
            if index >= self.size:
                raise IndexError(index)
            return self.make(index)

    for name, make in (("str", lambda i: "item-%d" % i), ("list", lambda i: [i, "x"]),
                       ("tuple", lambda i: (i, ("nested", i))), ("bytes", lambda i: bytes([i]) * 3),
                       ("big-int", lambda i: 2 ** 70 + i), ("float", lambda i: i + 0.5)):
        cases.append(("sequence-fresh-items-" + name, lambda m=make: s.read(3, Fresh(m))))

    class Tracked(float):
        """A number that can be watched by a weak reference."""

    def fresh_items_released():
        """The items a sequence makes for a read are gone when the read is
        over, whatever its outcome: nothing of the reader keeps them."""
        made = []

        def make(i):
            item = Tracked(i + 0.5)
            made.append(weakref.ref(item))
            return item
        s.run.call("read", s.read, 3, Fresh(make))
        gc.collect()
        alive = [i for i, ref in enumerate(made) if ref() is not None]
        if alive:
            s.run.finding("kept-item", "sequence read", "item(s) %s that the sequence made for the read are still "
                          "alive after it: the reader keeps a reference that nothing releases" % alive)
    cases.append(("sequence-fresh-items-released-after-the-read", fresh_items_released))

    class Nested(object):
        """Fresh tuples of fresh sequences."""

        def __len__(self):
            return 2

        def __getitem__(self, index):
            if index >= 2:
                raise IndexError(index)
            return tuple(Fresh(lambda i: "inner-%d" % i) for _ in range(2))
    cases.append(("sequence-nested-fresh", lambda: s.read(3, Nested())))

    class Lying(object):
        def __init__(self, length, items, error=None):
            self.length = length
            self.items = items
            self.error = error

        def __len__(self):
            if isinstance(self.length, Exception):
                raise _copy(self.length)
            return self.length

        def __getitem__(self, index):
            if self.error is not None and index >= 1:
                raise _copy(self.error)
            return self.items[index]
    for name, obj in (("longer", Lying(10, [1, 2])), ("huge", Lying(2 ** 31, [1])), ("negative", Lying(-1, [1])),
                      ("raising-len", Lying(hv.Hostile("len"), [1])), ("raising-item", Lying(3, [1, 2, 3], hv.Hostile("x"))),
                      ("stop-iteration-item", Lying(3, [1, 2, 3], StopIteration())),
                      ("keyerror-item", Lying(3, [1, 2, 3], KeyError(1))),
                      ("len-not-int", Lying("3", [1])), ("len-float", Lying(2.0, [1, 2]))):
        cases.append(("sequence-lying-" + name, lambda o=obj: s.read(3, o)))

    class SelfItem(object):
        def __len__(self):
            return 2

        def __getitem__(self, index):
            if index >= 2:
                raise IndexError
            return self
    cases.append(("sequence-returns-itself", lambda: s.read(3, SelfItem())))

    class Shrinking(object):
        def __init__(self):
            self.items = ["a", "b", "c", "d"]

        def __len__(self):
            return len(self.items)

        def __getitem__(self, index):
            item = self.items[index]
            self.items.pop()
            return item
    cases.append(("sequence-shrinks-while-read", lambda: s.read(3, Shrinking())))
    for name, obj in (("tuple-subclass", hv.TupleLyingLen((1, 2))), ("list", [1, 2]), ("str", "abc"),
                      ("bytes", b"ab"), ("range-huge", range(2 ** 40)), ("dict", {0: "a", 1: "b"}),
                      ("self-tuple", _self_tuple()), ("deep-tuple", _deep_tuple(100000))):
        cases.append(("sequence-reader-on-" + name, lambda o=obj: s.read(3, o)))
    for name, factory in hv.hostile_values():
        cases.append(("tuple-holding-" + name, lambda f=factory: s.read(3, (f(), f()))))

    def direct():
        arg = VariantArg()
        for target in ((), (1,), Fresh(lambda i: object()), hv.LyingLen(), [1], None, hv.RaisingLen()):
            for index in (-1, 0, 1, 2 ** 31 - 1, -2 ** 31):
                s.run.call("SequenceGetItem", s.entry, SEQUENCES, 0, id(target), index, ctypes.addressof(arg))
            s.run.call("SequenceContains", s.entry, SEQUENCES, 1, id(target), s.new_ref(hv.RaisingEq()))
            s.run.call("SequenceIndexOf", s.entry, SEQUENCES, 2, id(target), s.new_ref(2))
    cases.append(("sequence-entries-direct", direct))
    cases.append(("kept-tuple-of-fresh", lambda: s.keep_and_read(3, Fresh(lambda i: "k%d" % i), 0, lambda o: None)))
    return cases


def _copy(error):
    """A new exception like `error`: raising one stored instance again would
    keep the frames of every raise alive through its traceback."""
    return type(error)(*error.args)


def _self_tuple():
    holder = []
    made = (1, holder)
    holder.append(made)
    return made


def _deep_tuple(depth):
    made = ()
    for _ in range(depth):
        made = (made,)
    return made


def iterator_cases(s):
    cases = []

    class Raising(object):
        def __init__(self, after, error):
            self.left = after
            self.error = error

        def __iter__(self):
            return self

        def __next__(self):
            if self.left <= 0:
                raise _copy(self.error)
            self.left -= 1
            return "item"
    for name, error in (("at-start", hv.Hostile("start")), ("keyerror", KeyError("k")),
                        ("stop-subclass", type("StopHere", (StopIteration,), {})()),
                        ("system-exit", hv.HostileExit(3)), ("memory", MemoryError())):
        cases.append(("iterator-raises-" + name, lambda e=error: s.read(2, Raising(2, e), 1)))
    cases.append(("iterator-returns-itself", lambda: s.read(2, hv.SelfIterator(), 1)))

    class IterReturnsOther(object):
        def __init__(self, value):
            self.value = value

        def __iter__(self):
            return self.value
    for name, value in (("int", 5), ("list", [1]), ("None", None), ("self-less", object())):
        cases.append(("iterable-iter-gives-" + name, lambda v=value: s.read(2, IterReturnsOther(v), 1)))
        cases.append(("sized-iterable-iter-gives-" + name, lambda v=value: s.read(4, _Sized(IterReturnsOther(v)), 0)))
    cases.append(("iterable-raising-iter", lambda: s.read(2, hv.RaisingIter(), 1)))

    def reentrant():
        def gen():
            yield 1
            yield s.read(2, made[0], 1)
        made = [gen()]
        s.read(2, made[0], 1)
    cases.append(("generator-reads-itself", reentrant))

    def mutating():
        items = [1, 2, 3]

        def gen():
            for i in range(5):
                items.clear() if i == 1 else items.append(i)
                yield items
        s.read(2, gen(), 1)
    cases.append(("generator-yields-a-list-it-mutates", mutating))

    for name, factory in hv.hostile_values():
        cases.append(("iterator-yielding-" + name, lambda f=factory: s.read(2, iter([f(), f()]), 1)))
    for name, obj in (("lying-len", hv.LyingLen()), ("huge-len", hv.HugeLen()), ("raising-len", hv.RaisingLen()),
                      ("negative-len", hv.NegativeLen()), ("dict", {"a": 1}), ("set", {1, 2}),
                      ("generator", (i for i in range(3)))):
        cases.append(("sized-iterable-" + name, lambda o=obj: s.read(4, o, 0)))

    def direct():
        out = ctypes.c_void_p()
        arg = VariantArg()
        for target in ([1], iter([]), hv.SelfIterator(), 5, None, _exhausted()):
            s.run.call("IteratorStep", s.entry, ITERATOR, 0, id(target), ctypes.addressof(out), ctypes.addressof(arg))
            if out.value:
                ctypes.pythonapi.Py_DecRef(ctypes.c_void_p(out.value))
                out.value = None
            s.run.call("GetIterator", _take_new, s, QUERIES, 6, id(target))
    cases.append(("iterator-entries-direct", direct))
    cases.append(("kept-iterator-exhausted", lambda: s.keep_and_read(2, iter([1, 2]), 1, lambda o: list(o))))
    return cases


class _Sized(object):
    def __init__(self, inner):
        self.inner = inner

    def __len__(self):
        return 1

    def __iter__(self):
        return iter(self.inner)


def _exhausted():
    made = iter([1])
    next(made)
    return made


def _take_new(s, sub, index, *args):
    address = s.entry(sub, index, *args, result=INT64)
    if address:
        ctypes.pythonapi.Py_DecRef(ctypes.c_void_p(address))


# Streams

OP_WRITE, OP_WRITE_BYTE, OP_READINTO, OP_READ_BYTE, OP_SEEK, OP_SET_LENGTH, OP_FLUSH, OP_CLOSE, \
    OP_CAN_READ, OP_CAN_WRITE, OP_CAN_SEEK, OP_TELL, OP_LENGTH = range(13)


def _answers():
    """What a misbehaving read/readinto/write may answer."""
    return [("None", None), ("str", "2"), ("float", 2.0), ("bytes", b"ab"), ("huge", 2 ** 40), ("2**63", 2 ** 63),
            ("-1", -1), ("-2", -2), ("-2**31", -2 ** 31), ("beyond-buffer", 10 ** 6), ("True", True),
            ("raising-index", hv.RaisingIndex()), ("int-with-hooks", hv.IntWithRaisingHooks(1)),
            ("self", "self"), ("list", [1])]


class FiniteStream(io.RawIOBase):
    """A misbehaving Python stream that ends all the same: after 40 reads
    or writes it answers 0 (an endless stream would only measure memory)."""

    def __init__(self):
        io.RawIOBase.__init__(self)
        self.left = 40

    def spent(self):
        self.left -= 1
        return self.left < 0

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return True


def stream_cases(s):
    cases = []
    interop = s.interop

    def wrapped(python_stream):
        return interop._StreamWrapper._reinterpret_obj(s.fixtures.python_stream(python_stream))

    def drive(wrapper):
        """Every operation of the .NET side on the Python stream, through the wrapper."""
        for op in (lambda w: w.read(4), lambda w: w.read(), lambda w: w.readline(), lambda w: w.readlines(),
                   lambda w: w.readinto(bytearray(8)), lambda w: w.write(b"abcdef"), lambda w: w.seek(0, 2),
                   lambda w: w.tell(), lambda w: w.truncate(1), lambda w: w.flush(), lambda w: w.readable(),
                   lambda w: w.writable(), lambda w: w.seekable(), lambda w: list(itertools.islice(w, 10)),
                   lambda w: w.writelines([b"a", b"b"]), lambda w: w.close(), lambda w: w.read(1)):
            s.run.call("stream-op", op, wrapper)

    def direct(python_stream):
        """Every stream entry, as the .NET side calls it."""
        buffer = ctypes.create_string_buffer(8)
        for op, a, b in ((OP_READINTO, 8, 0), (OP_READ_BYTE, 0, 0), (OP_WRITE, 8, 0), (OP_WRITE_BYTE, 300, 0),
                         (OP_SEEK, 2 ** 62, 0), (OP_SEEK, -2 ** 63, 2), (OP_SEEK, 0, 7), (OP_SET_LENGTH, -1, 0),
                         (OP_SET_LENGTH, 2 ** 62, 0), (OP_FLUSH, 0, 0), (OP_CAN_READ, 0, 0), (OP_CAN_WRITE, 0, 0),
                         (OP_CAN_SEEK, 0, 0), (OP_TELL, 0, 0), (OP_LENGTH, 0, 0), (OP_READINTO, 0, 0),
                         (OP_WRITE, -1, 0), (OP_READINTO, -5, 0), (OP_CLOSE, 0, 0), (OP_READINTO, 8, 0)):
            s.run.call("stream-entry-%d" % op, s.runtime.standin_python_stream_op, python_stream, op, a, b,
                       ctypes.addressof(buffer))

    def both(make):
        def work():
            direct(make())
            drive(wrapped(make()))
        return work

    for name, answer in _answers():
        class Answering(FiniteStream):
            def __init__(self, answer=answer):
                FiniteStream.__init__(self)
                self.answer = answer

            def reply(self):
                if self.spent():
                    return 0
                return self if self.answer == "self" else self.answer

            def readinto(self, view):
                return self.reply()

            def write(self, view):
                return self.reply()

            def seek(self, offset, whence=0):
                return self.reply()

            def tell(self):
                return self.reply()
        cases.append(("stream-answers-" + name, both(Answering)))

    class ReadOnly(io.BufferedIOBase):
        """readinto comes from BufferedIOBase, which calls read."""

        def __init__(self, answer):
            io.BufferedIOBase.__init__(self)
            self.answer = answer
            self.left = 40

        def readable(self):
            return True

        def read(self, size=-1):
            self.left -= 1
            if self.left < 0:
                return b""
            if isinstance(self.answer, Exception):
                raise _copy(self.answer)
            return self.answer
    for name, answer in (("too-much", b"x" * 100), ("str", "text"), ("None", None), ("int", 5),
                         ("bytearray", bytearray(b"ab")), ("memoryview", memoryview(b"abc")),
                         ("raises", hv.Hostile("read")), ("strided", memoryview(b"abcdef")[::2])):
        cases.append(("stream-read-gives-" + name, both(lambda a=answer: ReadOnly(a))))

    class Raising(FiniteStream):
        def __del__(self):
            pass  # its close would flush, which raises: nothing to report

        readinto = hv._raise
        write = hv._raise
        seek = hv._raise
        tell = hv._raise
        flush = hv._raise
        truncate = hv._raise
    cases.append(("stream-raises-everywhere", both(Raising)))

    class RaisingCapabilities(io.RawIOBase):
        readable = hv._raise
        writable = hv._raise
        seekable = hv._raise

        @property
        def closed(self):
            raise hv.Hostile("closed")
    cases.append(("stream-capabilities-raise", both(RaisingCapabilities)))

    kept_views = []

    class Keeper(FiniteStream):
        """Keeps the view and a memoryview of it beyond the call."""

        def readinto(self, view):
            if self.spent():
                return 0
            kept_views.append(view)
            held = memoryview(view)
            kept_views.append(held)
            held[:2] = b"ok"
            return 2

        def write(self, view):
            kept_views.append(view)
            kept_views.append(memoryview(view))
            return len(memoryview(view))

    def late_use():
        """Uses what the stream kept after the calls returned: reading and
        writing must not reach memory the calls lent."""
        for kept in list(kept_views):
            s.run.call("kept-view-len", lambda k: len(memoryview(k)), kept)
            s.run.call("kept-view-read", lambda k: memoryview(k).tobytes(), kept)
            s.run.call("kept-view-write", lambda k: memoryview(k).__setitem__(slice(0, 2), b"XX"), kept)
        del kept_views[:]

    def keeper_direct():
        direct(Keeper())
        late_use()

    def keeper_wrapped():
        wrapper = wrapped(Keeper())
        data = wrapper.read(2)
        snapshot = bytes(bytearray(data))
        written = wrapper.write(b"abcd")
        del wrapper
        late_use()
        if snapshot != b"ok":
            s.run.finding("wrong-answer", "read(2)", "gave %r where the stream wrote b'ok'" % (snapshot,))
        if data != snapshot:
            s.run.finding("wrong-answer", "read(2)", "the bytes it returned, %r, became %r when the stream "
                          "wrote into the view it kept" % (snapshot, data))
        if written != 4:
            s.run.finding("wrong-answer", "write(b'abcd')", "gave %r" % (written,))
    cases.append(("stream-keeps-views-direct", keeper_direct))
    cases.append(("stream-keeps-views-wrapped", keeper_wrapped))

    class Closing(FiniteStream):
        def readinto(self, view):
            if self.closed:
                raise ValueError("closed")
            self.close()
            return 1

        def write(self, view):
            if self.closed:
                raise ValueError("closed")
            self.close()
            return len(memoryview(view))
    cases.append(("stream-closes-during-call", both(Closing)))

    holder = []

    class Reentrant(FiniteStream):
        """Reads and writes the wrapper that is reading it."""

        def readinto(self, view):
            return holder[0].readinto(view) if holder else 0

        def write(self, view):
            return holder[0].write(view) if holder else 0

    def reentrant():
        wrapper = wrapped(Reentrant())
        holder.append(wrapper)
        try:
            drive(wrapper)
        finally:
            del holder[:]
    cases.append(("stream-reenters-its-wrapper", reentrant))

    for name, make in (("object", object), ("str", lambda: "text"), ("raising-getattr", hv.RaisingGetattr),
                       ("text-stream", lambda: io.StringIO("abc")), ("closed", hv.closed_bytes_io),
                       ("bytes-as-stream", lambda: _sibling_stream(b"abc\ndef"))):
        cases.append(("stream-that-is-" + name, both(make)))

    class AcceptsNothing(FiniteStream):
        def write(self, view):
            return 0
    cases.append(("stream-write-accepts-nothing", both(AcceptsNothing)))

    # .NET streams of the stand-in at the edges of their positions.
    def positions():
        for maker in (lambda: s.fixtures.stream(), lambda: s.fixtures.python_stream(io.BytesIO(b"abc"))):
            wrapper = interop._StreamWrapper._reinterpret_obj(maker())
            for offset, whence in ((2 ** 63 - 1, 0), (2 ** 62, 1), (2 ** 62, 1), (-2 ** 63, 1), (2 ** 63 - 1, 2),
                                   (-1, 0), (2 ** 63, 0), (-2 ** 63 - 1, 0), (0, 3), (0, -1)):
                s.run.call("seek", wrapper.seek, offset, whence)
                s.run.call("write", wrapper.write, b"x")
                s.run.call("read", wrapper.read, 1)
                s.run.call("tell", wrapper.tell)
            for size in (2 ** 63 - 1, -1, 2 ** 31, 2 ** 63):
                s.run.call("truncate", wrapper.truncate, size)
            for size in (2 ** 31, 2 ** 63 - 1, -2, 2 ** 63):
                s.run.call("read", wrapper.read, size)
                s.run.call("readline", wrapper.readline, size)
                s.run.call("readlines", wrapper.readlines, size)
            del wrapper
    cases.append(("stream-positions-at-the-edges", positions))

    def views_into_wrappers():
        for target in (bytearray(4), memoryview(bytearray(8))[::2], memoryview(b"ro"), bytearray(0),
                       memoryview(bytearray(16)).cast("d"), array_of_doubles()):
            wrapper = interop._StreamWrapper._reinterpret_obj(s.fixtures.stream())
            s.run.call("readinto", wrapper.readinto, target)
            s.run.call("write", wrapper.write, target)
    cases.append(("stream-wrapper-buffers", views_into_wrappers))
    return cases


def _sibling_stream(data):
    """A binary stream of a sibling module, derived from no io class."""
    from velmora import kestrum
    return kestrum.BytesAsStream(data)


def array_of_doubles():
    import array
    return array.array("d", [1.0, 2.0])


# ---------------------------------------------------------------------------

def main(group, skip):
    start = time.time()
    limit_memory()
    if "libasan" not in os.environ.get("LD_PRELOAD", ""):
        import faulthandler
        faulthandler.enable()
    # Errors the code reports as unraisable (a close that fails) are
    # counted, not printed (from 3.8 on).
    unraisable = []
    if hasattr(sys, "unraisablehook"):
        sys.unraisablehook = lambda report: unraisable.append(report.exc_type.__name__)
    run = Run(group)
    import velmora.terrik  # noqa: F401  (starts the runtime)
    runtime = load_runtime()
    # The journal would grow with every call: nothing here reads it.
    runtime.standin_journal_enable(0)
    gc.collect()
    live_at_start = (runtime.standin_live_handles(), runtime.standin_stale_frees())
    stats = {"group": group}
    if group.startswith("types:"):
        walk = TypeWalk(run, runtime, set(skip))
        walk.walk_group(group[len("types:"):])
        stats["types"] = len([1 for name, _, own in walk.walked if name == group[6:] for _ in own])
        stats["units"] = walk.members
        stats["no_instance"] = walk.no_instance
        stats["slowest"] = ["%s %.2fs" % (k, t) for k, t in sorted(walk.timing.items(), key=lambda kv: -kv[1])[:8]]
        del walk
    else:
        scenarios = Scenarios(run, runtime, set(skip))
        make = {"lists": list_cases, "sequences": sequence_cases, "iterators": iterator_cases,
                "streams": stream_cases}[group]
        for key, work in make(scenarios):
            scenarios.case(key, work)
        stats["units"] = scenarios.count
        del scenarios
    run.unit = None
    gc.collect()
    gc.collect()
    live_at_end = (runtime.standin_live_handles(), runtime.standin_stale_frees())
    if live_at_end != live_at_start:
        run.finding("handles", group, "live handles %d -> %d, stale frees %d -> %d over the whole group"
                    % (live_at_start[0], live_at_end[0], live_at_start[1], live_at_end[1]))
    stats["unraisable"] = len(unraisable)
    stats["peak_mb"] = peak_memory_kb() // 1024
    stats["calls"] = run.calls
    stats["findings"] = run.findings
    stats["tolerated_system_errors"] = run.tolerated
    stats["seconds"] = round(time.time() - start, 2)
    emit("S", stats)


if __name__ == "__main__":
    main(sys.argv[1], json.loads(sys.argv[2]) if len(sys.argv) > 2 else [])
