"""Hostile values for the robustness run (tests/python/test_robustness.py).

Each entry of `hostile_values()` is (name, factory): a factory makes the
value afresh, so one-shot values (iterators, generators, mutating lists)
are never shared between calls.  Every exception a hostile value raises on
purpose is a `Hostile`, so that it can be told from an error of the code
under test.
"""
import array
import datetime
import decimal
import io
import sys
import uuid


class Hostile(Exception):
    """Raised by the hostile values themselves."""


class HostileExit(SystemExit):
    """A BaseException raised by a hostile value: it must come out as it
    went in."""


def _raise(*args, **kwargs):
    raise Hostile("hostile hook")


class RaisingIndex(object):
    __index__ = _raise
    __int__ = _raise


class HugeIndex(object):
    def __index__(self):
        return 2 ** 100


class NegativeIndex(object):
    def __index__(self):
        return -2 ** 63 - 1


class IndexGivesStr(object):
    def __index__(self):
        return "3"


class RaisingFloat(object):
    __float__ = _raise
    __index__ = _raise


class RaisingLen(object):
    __len__ = _raise
    __getitem__ = _raise
    __iter__ = _raise


class NegativeLen(object):
    def __len__(self):
        return -1

    def __getitem__(self, index):
        return index


class HugeLen(object):
    def __len__(self):
        return 2 ** 31

    def __getitem__(self, index):
        if index > 3:
            raise IndexError(index)
        return index


class LyingLen(object):
    """Says 5, has 2."""

    def __len__(self):
        return 5

    def __getitem__(self, index):
        if index >= 2:
            raise IndexError(index)
        return "item"

    def __iter__(self):
        return iter(("item", "item"))


class RaisingIter(object):
    __iter__ = _raise


class IterGivesInt(object):
    def __iter__(self):
        return 5


class SelfIterator(object):
    """An iterator whose items are itself (five times: an endless one would
    only measure the memory)."""

    def __init__(self):
        self.left = 5

    def __iter__(self):
        return self

    def __next__(self):
        if self.left <= 0:
            raise StopIteration
        self.left -= 1
        return self


class RaisingEq(object):
    __eq__ = _raise
    __ne__ = _raise
    __lt__ = _raise
    __le__ = _raise
    __gt__ = _raise
    __ge__ = _raise
    __hash__ = _raise


class RaisingBool(object):
    __bool__ = _raise
    __len__ = _raise


class RaisingStr(object):
    __str__ = _raise
    __repr__ = _raise
    __format__ = _raise


class RaisingClass(object):
    """isinstance() falls back to __class__, which raises."""

    @property
    def __class__(self):
        raise Hostile("hostile __class__")


class RaisingGetattr(object):
    __getattr__ = _raise
    __getattribute__ = _raise


class IntWithRaisingHooks(int):
    __index__ = _raise
    __int__ = _raise
    __float__ = _raise
    __eq__ = _raise
    __hash__ = _raise


class FloatSub(float):
    __float__ = _raise


class StrSub(str):
    __eq__ = _raise
    __hash__ = _raise
    __len__ = _raise


class ListLyingLen(list):
    def __len__(self):
        return 1000


class TupleLyingLen(tuple):
    def __len__(self):
        return 1000

    def __getitem__(self, index):
        raise Hostile("tuple item")


class BytesSub(bytes):
    pass


# Foreign classes that carry the wrapper marker without being wrappers.
class ForeignNone(object):
    _velmora_clr_host = None


class ForeignEllipsis(object):
    _velmora_clr_host = Ellipsis


class ForeignIntNone(int):
    _velmora_clr_host = None


class ForeignListEllipsis(list):
    _velmora_clr_host = Ellipsis


class ForeignMarkerProperty(object):
    @property
    def _velmora_clr_host(self):
        raise Hostile("hostile marker")


def foreign_copies(package_types):
    """Foreign classes carrying every data attribute of a reference and of
    a value wrapper type (markers, interface sets), copied by name."""
    made = []
    for marker in (None, Ellipsis):
        for cls in package_types:
            attrs = vars(cls)
            if attrs.get("_velmora_clr_host", 0) is not marker:
                continue
            copied = dict((k, v) for k, v in attrs.items()
                          if k.startswith("_") and not k.startswith("__")
                          and isinstance(v, (type(None), type(Ellipsis), set, frozenset, bool)))
            made.append(("foreign-copy-of-" + cls.__name__, type("ForeignCopy" + cls.__name__, (object,), copied)))
            break
    return made


def destructive_actions(target):
    """(name, action) of what can empty or end `target` through its
    protocol alone: delete every element, repeat by zero, close it, leave
    its context."""
    actions = []
    cls = type(target)
    if hasattr(cls, "__delitem__"):
        def clear():
            del target[:]
        actions.append(("clears", clear))
    if hasattr(cls, "__imul__"):
        def zero():
            target.__imul__(0)
        actions.append(("repeats-by-zero", zero))
    if callable(getattr(cls, "close", None)):
        actions.append(("closes", lambda: target.close()))
    if hasattr(cls, "__exit__"):
        actions.append(("exits", lambda: target.__exit__(None, None, None)))
    return actions


class Reentrant(object):
    """A value whose conversion hooks change the receiver of the call they
    are passed to, then answer something valid."""

    def __init__(self, action, answer=1):
        self.action = action
        self.answer = answer

    def _act(self):
        action = self.action
        if action is None:
            return
        try:
            action()
        except Exception:
            pass

    def disarm(self):
        """Drops the action (and with it the receiver): a value that the
        receiver keeps would otherwise hold it in a cycle through .NET."""
        self.action = None

    def __index__(self):
        self._act()
        return self.answer

    __int__ = __index__

    def __float__(self):
        self._act()
        return float(self.answer)

    def __bool__(self):
        self._act()
        return True

    def __len__(self):
        self._act()
        return 1

    def __iter__(self):
        self._act()
        return iter([self.answer])

    def __getitem__(self, index):
        self._act()
        if index >= 1:
            raise IndexError(index)
        return self.answer

    def __eq__(self, other):
        self._act()
        return False

    def __hash__(self):
        self._act()
        return 0


def disarm(value):
    """Disarms a re-entrant value, or those a slice or list holds."""
    if type(value) is Reentrant:
        value.disarm()
    elif type(value) is slice:
        for part in (value.start, value.stop, value.step):
            disarm(part)
    elif type(value) is list:
        for item in value:
            if type(item) is Reentrant:
                item.disarm()


def reentrant_values(target):
    """(name, factory) of re-entrant values bound to `target`."""
    made = []
    for name, action in destructive_actions(target):
        for answer in (0, 1):
            made.append(("reentrant-%s-%d" % (name, answer), (lambda a=action, n=answer: Reentrant(a, n))))
        made.append(("slice-reentrant-" + name, (lambda a=action: slice(Reentrant(a, 1), Reentrant(a, 3)))))
        made.append(("list-of-reentrant-" + name, (lambda a=action: [Reentrant(a, 1), Reentrant(a, 2)])))
    return made


def self_referential_list():
    items = [1]
    items.append(items)
    return items


def deep_list(depth=2000):
    items = []
    for _ in range(depth):
        items = [items]
    return items


def raising_generator():
    yield 1
    raise Hostile("generator")


def released_view():
    view = memoryview(b"abc")
    view.release()
    return view


def closed_bytes_io():
    stream = io.BytesIO(b"abc")
    stream.close()
    return stream


class ClearsListOnClass(object):
    """An element whose __class__ empties the list that holds it."""

    def __init__(self, holder):
        self.holder = holder

    @property
    def __class__(self):
        del self.holder[:]
        return ClearsListOnClass


def list_cleared_by_element():
    holder = []
    holder.append(ClearsListOnClass(holder))
    holder.append(ClearsListOnClass(holder))
    return holder


NAN = float("nan")
INF = float("inf")

# (name, factory); the names are what a finding reports.
_TABLE = [
    ("None", lambda: None),
    ("True", lambda: True),
    ("False", lambda: False),
    ("0", lambda: 0),
    ("-1", lambda: -1),
    ("1", lambda: 1),
    ("2**31-1", lambda: 2 ** 31 - 1),
    ("2**31", lambda: 2 ** 31),
    ("-2**31-1", lambda: -2 ** 31 - 1),
    ("2**32", lambda: 2 ** 32),
    ("2**63-1", lambda: 2 ** 63 - 1),
    ("2**63", lambda: 2 ** 63),
    ("-2**63", lambda: -2 ** 63),
    ("-2**63-1", lambda: -2 ** 63 - 1),
    ("2**64", lambda: 2 ** 64),
    ("2**1000", lambda: 2 ** 1000),
    ("-2**1000", lambda: -2 ** 1000),
    ("0.0", lambda: 0.0),
    ("-0.0", lambda: -0.0),
    ("1.5", lambda: 1.5),
    ("nan", lambda: NAN),
    ("inf", lambda: INF),
    ("-inf", lambda: -INF),
    ("1e308", lambda: 1e308),
    ("5e-324", lambda: 5e-324),
    ("complex", lambda: complex(1, 2)),
    ("Decimal-nan", lambda: decimal.Decimal("NaN")),
    ("Decimal-huge", lambda: decimal.Decimal("1e1000")),
    ("Decimal-sNaN", lambda: decimal.Decimal("sNaN")),
    ("empty-str", lambda: ""),
    ("str", lambda: "x"),
    ("lone-surrogate", lambda: "\ud800"),
    ("surrogates-in-text", lambda: "a\udfffb\ud800"),
    ("nul-in-str", lambda: "a\x00b"),
    ("astral", lambda: "\U0010ffff"),
    ("long-str", lambda: "\u20ac" * 70000),
    ("str-subclass", lambda: StrSub("abc")),
    ("empty-bytes", lambda: b""),
    ("bytes", lambda: b"\x00" * 16),
    ("bytes-subclass", lambda: BytesSub(b"ab")),
    ("bytearray", lambda: bytearray(b"abc")),
    ("memoryview", lambda: memoryview(b"abcd")),
    ("memoryview-strided", lambda: memoryview(b"abcd")[::2]),
    ("memoryview-doubles", lambda: memoryview(array.array("d", [1.0, 2.0]))),
    ("memoryview-2d", lambda: memoryview(b"abcd").cast("B", (2, 2))),
    ("memoryview-released", released_view),
    ("empty-list", lambda: []),
    ("list", lambda: [1, "x", None]),
    ("list-of-nones", lambda: [None] * 8),
    ("list-self", self_referential_list),
    ("list-deep", deep_list),
    ("list-cleared-by-element", list_cleared_by_element),
    ("list-lying-len", lambda: ListLyingLen([1, 2])),
    ("list-of-hostiles", lambda: [RaisingEq(), RaisingIndex(), NAN, "\ud800"]),
    ("empty-tuple", lambda: ()),
    ("tuple", lambda: (1, 2.5, "x")),
    ("tuple-lying", lambda: TupleLyingLen((1, 2))),
    ("dict", lambda: {1: 2}),
    ("set", lambda: {1, 2}),
    ("range", lambda: range(3)),
    ("iterator", lambda: iter([1, 2])),
    ("raising-generator", raising_generator),
    ("self-iterator", SelfIterator),
    ("object", object),
    ("type-object", lambda: int),
    ("function", lambda: _raise),
    ("module", lambda: sys),
    ("Ellipsis", lambda: Ellipsis),
    ("NotImplemented", lambda: NotImplemented),
    ("raising-index", RaisingIndex),
    ("huge-index", HugeIndex),
    ("negative-index", NegativeIndex),
    ("index-gives-str", IndexGivesStr),
    ("raising-float", RaisingFloat),
    ("raising-len", RaisingLen),
    ("negative-len", NegativeLen),
    ("huge-len", HugeLen),
    ("lying-len", LyingLen),
    ("raising-iter", RaisingIter),
    ("iter-gives-int", IterGivesInt),
    ("raising-eq-hash", RaisingEq),
    ("raising-bool", RaisingBool),
    ("raising-str", RaisingStr),
    ("raising-class", RaisingClass),
    ("raising-getattr", RaisingGetattr),
    ("int-with-raising-hooks", lambda: IntWithRaisingHooks(7)),
    ("float-subclass", lambda: FloatSub(2.5)),
    ("foreign-marker-None", ForeignNone),
    ("foreign-marker-Ellipsis", ForeignEllipsis),
    ("foreign-marker-class-None", lambda: ForeignNone),
    ("foreign-int-marker", lambda: ForeignIntNone(3)),
    ("foreign-list-marker", lambda: ForeignListEllipsis([1])),
    ("foreign-marker-property", ForeignMarkerProperty),
    ("datetime-max", lambda: datetime.datetime.max),
    ("datetime-aware", lambda: datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=23)))),
    ("date-min", lambda: datetime.date.min),
    ("time-aware", lambda: datetime.time(1, tzinfo=datetime.timezone.utc)),
    ("timedelta-max", lambda: datetime.timedelta.max),
    ("uuid", lambda: uuid.UUID(int=2 ** 128 - 1)),
    ("bytes-io", lambda: io.BytesIO(b"abc\n")),
    ("closed-bytes-io", closed_bytes_io),
    ("string-io", lambda: io.StringIO("abc")),
]

# Always tried at every parameter position; the rest is sampled.
_CORE = ("None", "-1", "2**63", "-2**63-1", "2**1000", "nan", "inf", "lone-surrogate",
         "memoryview-strided", "list-self", "list-cleared-by-element", "raising-index",
         "raising-float", "raising-eq-hash", "raising-class", "foreign-marker-None",
         "foreign-marker-Ellipsis", "str", "object")


def hostile_values():
    return list(_TABLE)


def core_names():
    return _CORE
