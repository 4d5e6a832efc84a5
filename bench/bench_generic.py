"""Iteration of .NET enumerables through the generic wrappers, next to a
Python list of the same values; indexing, slicing and iteration of a
read-only list and an array of float64, next to a tuple and a Python list.

Run through bench/run (which builds everything and starts this script under
the build's launcher, so the stand-in platform is on its paths).  Two
enumerables of the stand-in are iterated to their end, one element per
MoveNext: 10^6 float64 through `_IterableWrapper_1BA766B5` (each element a
new float) and 10^6 `common.Coordinate` through `_IterableWrapper_62BB5C86`
(each element a new value-type wrapper owning its handle, released as the
loop drops it).  The Python lists hold equal values: floats, and Coordinate
wrappers made beforehand.

The second table reads 10^6 float64 out of `_IReadOnlyListWrapper_1BA766B5`
(a stand-in List`1, which is an IReadOnlyList`1 as well: the stand-in has
no read-only list shape of its own) and `_ArrayWrapper_1BA766B5` (shape 2):
x[i] for every i, x[:] (one slice of every element) and a for loop, each
next to the same on a tuple and a list of equal floats.  A type whose
tables the stand-in does not offer is reported and skipped.
"""

import ctypes
import os
import sys
import time

from timing import best_seconds, parse_arguments

# Target printed beside the ratio (not enforced): the scalars within 3x of
# the Python list.
SCALAR_TARGET = 3.0

DOUBLE = "1BA766B5"
COORDINATE = "62BB5C86"
ENUMERABLE = 0  # the stand-in's collection shapes: a plain IEnumerable<T>,
LIST = 1        # a List<T> (also an IReadOnlyList<T>)
ARRAY = 2       # and a T[]


def load_runtime():
    runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    for name, restype, argtypes in (
            ("standin_journal_enable", None, [ctypes.c_int32]),
            ("standin_journal_clear", None, []),
            ("standin_generic_new", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_int32]),
            ("standin_generic_add_doubles", ctypes.c_int32,
             [ctypes.c_int64, ctypes.POINTER(ctypes.c_double), ctypes.c_int32]),
            ("standin_generic_add_object", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int64]),
            ("standin_generic_add_int", ctypes.c_int32, [ctypes.c_int64, ctypes.c_int64]),
            ("standin_generic_count", ctypes.c_int32, [ctypes.c_int64]),
            ("standin_generic_drain", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_int64])):
        function = getattr(runtime, name)
        function.restype = restype
        function.argtypes = argtypes
    return runtime


def drain(iterable):
    for _ in iterable:
        pass


def main():
    arguments = parse_arguments(__doc__.splitlines()[0], 10 ** 6, 7, 10 ** 5, "elements per enumerable")
    import velmora.terrik  # starts the stand-in runtime and the interop assembly
    _generic = velmora.terrik._plexor._generic
    _interop = velmora.terrik._plexor._interop
    from velmora.mirrant import Object
    Coordinate = velmora.terrik.common.Coordinate
    runtime = load_runtime()
    runtime.standin_journal_enable(0)
    count = arguments.count

    def wrapped(generic_type, handle, holder_type=_interop._ArrListWrapper):
        # A handle becomes a wrapper of the generic type by a cast of any
        # wrapper holding it.
        holder = holder_type._reinterpret_obj(Object(handle))
        return generic_type._cast_to(holder).value

    doubles = runtime.standin_generic_new(DOUBLE.encode(), ENUMERABLE)
    values = [float(i) for i in range(count)]
    runtime.standin_generic_add_doubles(doubles, (ctypes.c_double * count)(*values), count)
    coordinates = runtime.standin_generic_new(COORDINATE.encode(), ENUMERABLE)
    points = [Coordinate(float(i), 1.0) for i in range(count)]
    for point in points:
        runtime.standin_generic_add_object(coordinates, _handle_of(point))
    assert runtime.standin_generic_count(doubles) == count and runtime.standin_generic_count(coordinates) == count
    # The casts below take the handles over.

    cases = [
        ("float64", DOUBLE, doubles, wrapped(_generic._IterableWrapper_1BA766B5, doubles), values, SCALAR_TARGET),
        ("Coordinate", COORDINATE, coordinates, wrapped(_generic._IterableWrapper_62BB5C86, coordinates),
         points, None),
    ]
    print("iterating %d elements, best of %d loops (ns per element)" % (count, arguments.repeat))
    print("%-12s %9s %9s %9s %9s %8s %8s" % ("element", "wrapper", "delegate", "module", "list",
                                               "ratio", "module"))
    for label, code, handle, enumerable, python_list, target in cases:
        assert sum(1 for _ in enumerable) == count
        wrapper = best_seconds(lambda: drain(enumerable), arguments.repeat) / count * 1e9
        # The wrapper holds its own handle of the collection (the cast made it).
        handle = _handle_of(enumerable)
        bare = best_seconds(lambda: runtime.standin_generic_drain(code.encode(), handle),
                            arguments.repeat) / count * 1e9
        listed = best_seconds(lambda: drain(python_list), arguments.repeat) / count * 1e9
        module = max(wrapper - bare, 0.0)
        ratio, module_ratio = wrapper / listed, module / listed
        verdict = "" if target is None else ("  (target %.1fx for the module's share: %s)"
                                             % (target, "met" if module_ratio <= target else "missed"))
        print("%-12s %9.1f %9.1f %9.1f %9.1f %7.2fx %7.2fx%s" % (label, wrapper, bare, module, listed, ratio,
                                                                module_ratio, verdict))
    lists(arguments, runtime, wrapped, _generic, Coordinate)
    print()
    print("wrapper: the for loop over the generic wrapper; delegate: the stand-in's GetEnumerator and")
    print("MoveNext called in a C loop, no Python (its handle table and locks, part of the wrapper's")
    print("figure); module: wrapper minus delegate, what the binding adds; list: the for loop over")
    print("a Python list of equal values.  ratio and module: wrapper and module against list.")
    print()
    sequences(runtime, wrapped, _generic, _interop, values, arguments.repeat)
    sys.stdout.flush()


# Operations on a .NET list next to a Python list of equal values: (label,
# statement over `lst`, per how many elements the time is divided).
LIST_CASES = [
    ("lst[i]", "for i in indexes: lst[i]", "indexes"),
    ("len(lst)", "for _ in indexes: len(lst)", "indexes"),
    ("lst[a:b]", "lst[1000:1000 + span]", "span"),
    ("iteration", "for _ in lst: pass", "count"),
    ("lst.append(x)", "for x in extra: lst.append(x)", "extra"),
    ("lst.sort()", "lst.sort()", "count"),
]
# Targets printed beside the ratios (not enforced): iteration and indexing.
LIST_TARGETS = {"lst[i]": 3.0, "iteration": 3.0}


def lists(arguments, runtime, wrapped, _generic, Coordinate):
    """The .NET list kinds: int32 (the catalogue has no list of float64)
    and Coordinate, each next to a Python list of the same values."""
    count = arguments.count
    ints = list(range(count))
    int_list = runtime.standin_generic_new(b"A4A29720", LIST)
    for value in ints:
        runtime.standin_generic_add_int(int_list, value)
    points = [Coordinate(float(i), 1.0) for i in range(count)]
    coordinate_list = runtime.standin_generic_new(COORDINATE.encode(), LIST)
    for point in points:
        runtime.standin_generic_add_object(coordinate_list, _handle_of(point))
    cases = [("int32", wrapped(_generic._ListWrapper_A4A29720, int_list), ints, lambda i: i),
             ("Coordinate", wrapped(_generic._ListWrapper_62BB5C86, coordinate_list), points,
              lambda i: Coordinate(float(i), 2.0))]
    sizes = {"indexes": min(count, 10 ** 5), "span": min(count - 1000, 10 ** 5) if count > 1000 else 1,
             "count": count, "extra": min(count, 10 ** 4)}
    print()
    print(".NET lists of %d elements, best of %d runs (ns per element)" % (count, arguments.repeat))
    print("%-12s %-14s %10s %10s %8s" % ("element", "operation", "wrapper", "list", "ratio"))
    for label, wrapper, python_list, make in cases:
        indexes = [(i * 7919) % count for i in range(sizes["indexes"])]
        extra = [make(i) for i in range(sizes["extra"])]
        for operation, statement, per in LIST_CASES:
            if operation == "lst.sort()" and label == "Coordinate":
                continue  # no order of Coordinate values
            times = []
            for lst in (wrapper, python_list):
                namespace = {"lst": lst, "indexes": indexes, "extra": extra, "span": sizes["span"]}
                code = compile(statement, "<bench>", "exec")
                best = float("inf")
                for _ in range(arguments.repeat):
                    start = time.perf_counter()
                    exec(code, namespace)
                    best = min(best, time.perf_counter() - start)
                    if operation == "lst.append(x)":
                        del lst[len(lst) - len(extra):]
                times.append(best / sizes[per] * 1e9)
            ratio = times[0] / times[1]
            target = LIST_TARGETS.get(operation)
            verdict = "" if target is None else "  (target %.1fx: %s)" % (target, "met" if ratio <= target else "missed")
            print("%-12s %-14s %10.1f %10.1f %7.2fx%s" % (label, operation, times[0], times[1], ratio, verdict))


def index_all(sequence, count):
    for i in range(count):
        sequence[i]


def sequences(runtime, wrapped, _generic, _interop, values, repeat):
    """Indexing, slicing and iteration of the read-only list and the array."""
    count = len(values)
    filled = []
    for label, shape, generic_type, holder in (
            ("IReadOnlyList", LIST, _generic._IReadOnlyListWrapper_1BA766B5, _interop._ArrListWrapper),
            ("Array", ARRAY, _generic._ArrayWrapper_1BA766B5, _interop._ArrayWrapper)):
        handle = runtime.standin_generic_new(DOUBLE.encode(), shape)
        runtime.standin_generic_add_doubles(handle, (ctypes.c_double * count)(*values), count)
        try:
            wrapper = wrapped(generic_type, handle, holder)
            assert len(wrapper) == count and wrapper[count - 1] == values[-1]
        except (TypeError, AssertionError) as error:
            print("%s of float64: skipped, the stand-in does not serve it (%s)" % (label, error))
            continue
        filled.append((label, wrapper))
    if not filled:
        return
    plain = [("tuple", tuple(values)), ("list", list(values))]
    operations = [
        ("x[i]", lambda x: index_all(x, count)),
        ("x[:]", lambda x: x[:]),
        ("for", drain),
    ]
    print("float64 sequences of %d elements, best of %d loops (ns per element)" % (count, repeat))
    names = [label for label, _ in filled + plain]
    print("%-6s" % "" + "".join("%15s" % name for name in names))
    for name, operation in operations:
        row = [best_seconds(lambda: operation(x), repeat) / count * 1e9 for _, x in filled + plain]
        print("%-6s" % name + "".join("%15.1f" % ns for ns in row))
    print()
    print("x[i]: every element by index; x[:]: one slice of all elements (a new list); for: a for loop.")


def _handle_of(wrapper):
    """The .NET handle a wrapper holds (the word after the object header)."""
    return ctypes.c_int64.from_address(id(wrapper) + ctypes.sizeof(ctypes.c_ssize_t) * 2).value


if __name__ == "__main__":
    main()
