// The ten interop tables Velmora.Plexor.Interop.SiApi<Kind>: collection,
// enumeration and stream operations over the runtime's objects, and the
// btp_ type operations of each table's .NET type.
//
// Every operation first checks that its receiver is an object of the
// table's .NET type (InvalidCastException otherwise) and answers through
// the result conventions of clr_abi.h; a failure raises a .NET exception
// through the exception callback, which leaves the Python error set.
#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"
#include "standin/runtime/python_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace interop_tables {

using standin::Lock;
using standin::ObjectRef;
using standin::Value;

namespace {

const standin::TypeInfo* type_named(const char* name) { return standin::find_type(name); }

using standin::interop::raise_cast;
using standin::interop::raise_null;

void raise_fixed_size() { standin::raise("System.NotSupportedException", "Collection was of a fixed size."); }

// A .NET exception raised once the runtime's lock is released: declare it
// before the Lock, so that it goes out of scope after it (the exception
// callback is Python code).
struct PendingRaise {
    // The .NET type name and message to raise; they mean something only once any is true.
    std::string type;
    std::string message;
    // False until set() is called, so a guard on a path that succeeds does nothing when it goes
    // out of scope. A second set() before then simply replaces the first exception.
    bool any = false;
    void set(std::string exception_type, std::string text) {
        type = std::move(exception_type);
        message = std::move(text);
        any = true;
    }
    PendingRaise() = default;
    // A copy would raise the same exception a second time from its own destructor.
    PendingRaise(const PendingRaise&) = delete;
    // Locals are destroyed in reverse order of declaration, so a guard declared above a Lock runs
    // this after the mutex is released. The value returned by the enclosing function has already
    // been settled by then, which lets callers write pending.set(...) followed by return -1.
    ~PendingRaise() {
        if (!any) return;
        // Destructors are noexcept by default, so a C++ exception leaving this one would end the
        // process. Whatever raise throws is therefore caught here and handed on as the current
        // exception.
        try {
            standin::raise(type, message);
        } catch (...) {
            standin::raise_current_exception();
        }
    }
};

// Shared by the two stepped operations, mp_set_items and mp_remove_items. The unchecked
// single-item calls raise IndexOutOfRangeException with a text of their own instead.
const char* const kOutOfRange =
    "Index was out of range. Must be non-negative and less than the size of the collection. (Parameter 'index')";

// The receiver as an object of the table's type, or null after raising.
ObjectRef self_as(ClrHandle handle, const char* target) {
    // A null result means the operation has to stop at once: each caller returns its own failure
    // value without raising anything more.
    ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    // The test is assignability, not equality of types, so a table about an interface such as
    // System.Collections.IList accepts an object of any type that is assignable to it.
    if (!standin::is_assignable(object->type, type_named(target))) {
        raise_cast(object->type, target);
        return nullptr;
    }
    return object;
}

// The same for operations that change the number of elements.
ObjectRef resizable_self(ClrHandle handle, const char* target) {
    // Operations that add or remove elements start here, while Reverse, Sort and MpSetItems use
    // self_as, because they keep the element count. That is why the System.Array table can offer
    // those three.
    ObjectRef object = self_as(handle, target);
    if (object && standin::is_fixed_size(*object)) {
        raise_fixed_size();
        return nullptr;
    }
    return object;
}

// Takes the runtime's lock for itself. The functions that already hold it read items.size()
// directly instead of calling this.
std::int32_t size_of(const ObjectRef& object) {
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int32_t>(object->items.size());
}

// Plain 0-based test: -1 is out of range here. Counting from the end is done only by the
// operations that document it (insert, pop and index_by).
bool in_range(const ObjectRef& object, std::int32_t index) {
    return index >= 0 && index < size_of(object);
}

// Returns a copy, so the caller can convert the element to Python with the lock released. The
// index must have been checked by the caller; there is no test here.
Value item_at(const ObjectRef& object, std::int32_t index) {
    Lock lock(standin::runtime_mutex());
    return object->items[static_cast<std::size_t>(index)];
}

// Replaces one element; the old one is released after the lock.
void store_at(const ObjectRef& object, std::int32_t index, Value value) {
    // Declared before the Lock so that it is destroyed after it: dropping the last reference to an
    // object then happens with the mutex free. The same order is used for removed and dropped in
    // the functions below.
    Value old;
    Lock lock(standin::runtime_mutex());
    old = std::move(object->items[static_cast<std::size_t>(index)]);
    object->items[static_cast<std::size_t>(index)] = std::move(value);
    // Enumerators remember the version they were made at. Raising it makes the next move_next on
    // such an enumerator raise InvalidOperationException, so each change to the items must do this
    // under the same lock.
    ++object->version;
}

// Python-like normalisation of an optional bound: negative counts from the
// end, then clamped to 0..length.
std::int32_t clamp_bound(std::int32_t bound, std::int32_t length) {
    // With length 5, a bound of -2 becomes 3, -9 becomes -4 and is then clamped to 0, and 12 is
    // clamped to 5. The result may equal length, so it is a position between elements and not
    // always a readable index.
    std::int64_t value = bound;
    if (value < 0) value += length;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, length));
}

// The source object of a HandleArg that names a collection, or null (no
// error) when it names something else.  *failed is set after raising.
ObjectRef collection_operand(const HandleArg* operand, bool* failed) {
    *failed = false;
    // A missing operand is an error, unlike an operand that is merely not a collection. Callers
    // therefore look at *failed first, and only then take a null result as "not handled".
    if (!operand) {
        raise_null("other");
        *failed = true;
        return nullptr;
    }
    // Only operands of kinds 0 and 1 have their value read as an object handle. Other kinds give
    // null with *failed still false, so the caller answers 0.
    if (operand->kind != 0 && operand->kind != 1) return nullptr;
    auto handle = static_cast<ClrHandle>(operand->value);
    if (handle == 0) return nullptr;
    ObjectRef object = standin::object_of(handle);
    // A nonzero handle that leads to no object raises, rather than being passed off as an operand
    // of another type.
    if (!object) {
        standin::raise_invalid_handle(handle);
        *failed = true;
        return nullptr;
    }
    // An object that is only enumerable is not enough: the callers copy its items vector in one go
    // and need a collection for that.
    if (!standin::is_assignable(object->type, type_named("System.Collections.ICollection"))) return nullptr;
    return object;
}

// ---------------------------------------------------------------------------
// Collection operations

std::int32_t length(ClrHandle self, const char* target) {
    ObjectRef object = self_as(self, target);
    return object ? size_of(object) : -1;
}

// Answers 0 with a new element in *out, 2 for an index outside the items and -1 after raising. The
// 2 is given without any exception, so the caller has to act on it. *out is written only on
// success.
std::int32_t get_item(ClrHandle self, const char* target, std::int32_t index, PyObjectRef* out) {
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    if (!out) return raise_null("item"), -1;
    if (!in_range(object, index)) return 2;
    PyObjectRef item = standin::element_to_python(item_at(object, index));
    // The conversion goes into a local first, so a failure leaves the caller's *out as it was.
    if (!item) return -1;
    *out = item;
    return 0;
}

// Differs from get_item in how it reports a bad index: the result is the element itself, with no
// room for a status, so an index outside the items raises IndexOutOfRangeException and yields
// null.
PyObjectRef get_item_no_check(ClrHandle self, const char* target, std::int32_t index) {
    ObjectRef object = self_as(self, target);
    if (!object) return nullptr;
    if (!in_range(object, index)) {
        standin::raise("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
        return nullptr;
    }
    return standin::element_to_python(item_at(object, index));
}

// The index is tested before the value is converted, so a bad index answers 2 even when the value
// could not be converted either. A failed conversion leaves the collection untouched.
std::int32_t set_item(ClrHandle self, const char* target, std::int32_t index, const VariantArg* value) {
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    if (!in_range(object, index)) return 2;
    Value element;
    if (!standin::element_from_variant(value, element)) return -1;
    store_at(object, index, std::move(element));
    return 0;
}

// There is no return value, so both a bad index and a value that cannot be converted are reported
// by exception only.
void set_item_no_check(ClrHandle self, const char* target, std::int32_t index, const VariantArg* value) {
    ObjectRef object = self_as(self, target);
    if (!object) return;
    if (!in_range(object, index)) {
        standin::raise("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
        return;
    }
    Value element;
    if (!standin::element_from_variant(value, element)) return;
    store_at(object, index, std::move(element));
}

std::int32_t remove_at(ClrHandle self, const char* target, std::int32_t index) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return -1;
    // Takes the element out of the vector before the erase and, being declared above the Lock,
    // releases it once the mutex is free.
    Value removed;
    Lock lock(standin::runtime_mutex());
    // The range is tested under the same lock as the erase, so the index is still valid when it is
    // used. Negative indexes are refused with 2 and do not count from the end.
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return 2;
    removed = std::move(object->items[static_cast<std::size_t>(index)]);
    object->items.erase(object->items.begin() + index);
    ++object->version;
    return 0;
}

void add(ClrHandle self, const char* target, const VariantArg* value) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    Value element;
    // Conversion comes before the lock because it can fail by raising, and the exception callback
    // must not run while the lock is held. On failure nothing has been added.
    if (!standin::element_from_variant(value, element)) return;
    Lock lock(standin::runtime_mutex());
    object->items.push_back(std::move(element));
    ++object->version;
}

// Negative indexes count from the end; anything outside 0..length is
// clamped, as list.insert does.
void insert(ClrHandle self, const char* target, std::int32_t index, const VariantArg* value) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    Value element;
    if (!standin::element_from_variant(value, element)) return;
    Lock lock(standin::runtime_mutex());
    // The position is worked out under the lock, from the size that the insert will meet. With 3
    // elements, index -1 gives 2 and so inserts before the last one, while index 10 gives 3 and
    // appends.
    std::int32_t at = clamp_bound(index, static_cast<std::int32_t>(object->items.size()));
    object->items.insert(object->items.begin() + at, std::move(element));
    ++object->version;
}

void clear(ClrHandle self, const char* target) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    std::vector<Value> dropped;
    Lock lock(standin::runtime_mutex());
    // The swap empties the collection in one step and leaves its elements in dropped, which is
    // declared above the Lock, so they are all released after the mutex is.
    dropped.swap(object->items);
    ++object->version;
}

void reverse(ClrHandle self, const char* target) {
    ObjectRef object = self_as(self, target);
    if (!object) return;
    Lock lock(standin::runtime_mutex());
    // Elements only change places, so nothing is released under the lock, and a fixed-size
    // receiver is accepted.
    std::reverse(object->items.begin(), object->items.end());
    ++object->version;
}

// Removes the first equal element only and answers 1, or 0 if none is equal. It also answers 0
// after raising, so the number alone does not tell a failure from a value that was not found; the
// Python error does.
std::int32_t remove(ClrHandle self, const char* target, const VariantArg* value) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return 0;
    Value element;
    if (!standin::element_from_variant(value, element)) return 0;
    Value removed;
    Lock lock(standin::runtime_mutex());
    for (auto it = object->items.begin(); it != object->items.end(); ++it) {
        if (standin::elements_equal(*it, element)) {
            // The element is moved out so that it outlives the lock, and the function returns
            // right after the erase, since erasing invalidates the loop's iterator.
            removed = std::move(*it);
            object->items.erase(it);
            ++object->version;
            return 1;
        }
    }
    return 0;
}

// has_index 0: the last element.  A negative index counts from the end
// once, as list.pop does.
std::int32_t pop(ClrHandle self, const char* target, std::int32_t has_index, std::int32_t index, PyObjectRef* out) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return -1;
    if (!out) return raise_null("item"), -1;
    std::int32_t size = size_of(object);
    // An empty collection has an answer of its own, 1, whether or not an index was given; 2 is
    // kept for an index outside a collection that has elements.
    if (size == 0) return 1;
    std::int64_t at = has_index ? index : size - 1;
    // With 4 elements, index -1 becomes 3 and -4 becomes 0. Index -5 becomes -1, which the next
    // test refuses with 2 since the size is added only once.
    if (at < 0) at += size;
    if (at < 0 || at >= size) return 2;
    auto position = static_cast<std::int32_t>(at);
    // The Python object is made before the element is removed, so a failed conversion leaves the
    // collection as it was.
    PyObjectRef item = standin::element_to_python(item_at(object, position));
    if (!item) return -1;
    Value removed;
    Lock lock(standin::runtime_mutex());
    removed = std::move(object->items[static_cast<std::size_t>(position)]);
    object->items.erase(object->items.begin() + position);
    ++object->version;
    *out = item;
    return 0;
}

// Orders numbers (and booleans as 0/1) or strings; null elements first.
// Anything else cannot be compared, as .NET's default comparer fails on
// objects that are not IComparable.
void sort(ClrHandle self, const char* target, std::int32_t descending) {
    ObjectRef object = self_as(self, target);
    if (!object) return;
    // The order of these two declarations matters: the comparison failure is found under the lock
    // but must be raised after it is released.
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    enum Kind { kNull, kNumber, kString, kOther };
    // Sorts each element into one of four groups. A string counts as kString in both of its forms,
    // as a bare u16string and as an object of type System.String that keeps its text in the
    // payload.
    auto kind_of = [](const Value& v) {
        if (std::holds_alternative<std::monostate>(v)) return kNull;
        if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v) ||
            std::holds_alternative<bool>(v))
            return kNumber;
        if (std::holds_alternative<std::u16string>(v)) return kString;
        if (auto* o = std::get_if<ObjectRef>(&v); o && *o && (*o)->type->name == "System.String") return kString;
        return kOther;
    };
    // Remembers the one group that the elements other than null have shown so far.
    Kind seen = kNull;
    for (const Value& v : object->items) {
        Kind k = kind_of(v);
        if (k == kNull) continue;
        // The whole collection is examined before anything moves, so a refusal leaves the order
        // and the version unchanged. A list of 1, null, 2.5 and true passes, since nulls are
        // skipped and the rest are numbers; a list of 1 and a string is refused.
        if (k == kOther || (seen != kNull && seen != k)) {
            pending.set("System.InvalidOperationException", "Failed to compare two elements in the array.");
            return;
        }
        seen = k;
    }
    // Brings integers, doubles and booleans to one scale, so that true sorts between 0.5 and 2.
    auto number = [](const Value& v) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        if (auto* d = std::get_if<double>(&v)) return *d;
        return std::get<bool>(v) ? 1.0 : 0.0;
    };
    // Valid only for an element that kind_of has called kString; the std::get calls would throw
    // for anything else. It returns a reference into the element, so comparing copies no text.
    auto text = [](const Value& v) -> const std::u16string& {
        if (auto* t = std::get_if<std::u16string>(&v)) return *t;
        return std::get<std::u16string>(std::get<ObjectRef>(v)->payload);
    };
    // Needs to look at the kind of one side only once nulls are dealt with, because the pass above
    // has made sure that all other elements share one kind. Strings compare by UTF-16 code unit,
    // so "Z" comes before "a".
    auto less = [&](const Value& a, const Value& b) {
        Kind ka = kind_of(a), kb = kind_of(b);
        if (ka == kNull || kb == kNull) return ka == kNull && kb != kNull;
        if (ka == kNumber) return number(a) < number(b);
        return text(a) < text(b);
    };
    // Descending swaps the arguments of less instead of reversing a sorted result, so equal
    // elements keep their original order in both directions. It also moves nulls to the end: 2,
    // null, true gives null, true, 2 ascending and 2, true, null descending.
    if (descending)
        std::stable_sort(object->items.begin(), object->items.end(),
                         [&](const Value& a, const Value& b) { return less(b, a); });
    else
        std::stable_sort(object->items.begin(), object->items.end(), less);
    ++object->version;
}

// Bounds as list.index takes them: negative counts from the end, clamped.
std::int32_t index_by(ClrHandle self, const char* target, std::int32_t has_start, std::int32_t start,
                      std::int32_t has_stop, std::int32_t stop, const VariantArg* value) {
    // The answer -1 stands both for "not found" and for a failure that has raised; the two differ
    // only in whether an error is set.
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    Value element;
    if (!standin::element_from_variant(value, element)) return -1;
    Lock lock(standin::runtime_mutex());
    auto size = static_cast<std::int32_t>(object->items.size());
    // With 5 elements, a start of -2 and no stop, the search covers positions 3 and 4. The index
    // returned still counts from the beginning of the collection, not from start. A start at or
    // past the stop searches nothing and answers -1.
    std::int32_t from = has_start ? clamp_bound(start, size) : 0;
    std::int32_t to = has_stop ? clamp_bound(stop, size) : size;
    for (std::int32_t i = from; i < to; ++i)
        if (standin::elements_equal(object->items[static_cast<std::size_t>(i)], element)) return i;
    return -1;
}

// Serves both SqContains and CountOf. With first_only it stops at the first match and answers 0 or
// 1, and 0 after raising; without it, it goes through all the elements and answers their count, or
// -1 after raising.
std::int32_t count_of(ClrHandle self, const char* target, const VariantArg* value, bool first_only) {
    ObjectRef object = self_as(self, target);
    if (!object) return first_only ? 0 : -1;
    Value element;
    if (!standin::element_from_variant(value, element)) return first_only ? 0 : -1;
    Lock lock(standin::runtime_mutex());
    std::int32_t count = 0;
    for (const Value& v : object->items) {
        if (standin::elements_equal(v, element)) {
            ++count;
            if (first_only) break;
        }
    }
    return count;
}

// Appends the elements of another collection (itself included, copied
// first); 0 (not handled) for anything that is not a collection.
std::int32_t inplace_concat(ClrHandle self, const char* target, const HandleArg* other) {
    // Answers 1 when the elements were appended, 0 when the operand is not a collection and was
    // left alone, and -1 after raising.
    ObjectRef object = resizable_self(self, target);
    if (!object) return -1;
    bool failed = false;
    ObjectRef source = collection_operand(other, &failed);
    if (failed) return -1;
    if (!source) return 0;
    Lock lock(standin::runtime_mutex());
    // The copy is needed when both sides are the same object: inserting a vector's own range into
    // itself is not allowed, as growing it may invalidate the iterators being read. With the copy,
    // a list of 1 and 2 joined to itself becomes 1, 2, 1, 2.
    std::vector<Value> copy = source->items;
    object->items.insert(object->items.end(), copy.begin(), copy.end());
    ++object->version;
    return 1;
}

// count <= 0 empties the collection, as list *= does.  A result longer
// than any .NET collection can be raises OutOfMemoryException, as .NET does.
void inplace_repeat(ClrHandle self, const char* target, std::int32_t count) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    // Receives the old elements when count is 0 or less; it stands outside the locked block, so
    // they are released once the block has ended.
    std::vector<Value> dropped;
    bool too_long = false;
    {
        Lock lock(standin::runtime_mutex());
        // The length test below divides instead of multiplying, so it cannot overflow. For count 2
        // the limit is 2147483647 / 2 = 1073741823: that many elements still pass and give
        // 2147483646, while one more is refused.
        const std::size_t size = object->items.size();
        if (count <= 0) {
            dropped.swap(object->items);
        } else if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) /
                              static_cast<std::size_t>(count)) {
            too_long = true;
        } else if (size != 0) {  // an empty one stays empty, whatever the count
            // Appending from a separate copy keeps the source stable while items grows. The loop
            // starts at 1 because the first run is already in place: 3 elements with count 4
            // reserve 12 and append three times.
            std::vector<Value> once = object->items;
            object->items.reserve(size * static_cast<std::size_t>(count));
            for (std::int32_t i = 1; i < count; ++i) object->items.insert(object->items.end(), once.begin(), once.end());
        }
        // A refused repeat has changed nothing, so running enumerators stay valid. The other
        // outcomes raise the version, even a count of 1 that leaves the elements as they were.
        if (!too_long) ++object->version;
    }
    // Raised here, past the end of the locked block, because the exception callback runs Python
    // code.
    if (too_long) standin::raise("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
}

// Assigns a collection's elements to start, start + step, ...; 0 (not
// handled) when the source is no collection.
std::int32_t mp_set_items(ClrHandle self, const char* target, const HandleArg* source_arg, std::int32_t start,
                          std::int32_t count, std::int32_t step) {
    // The length does not change, so fixed-size receivers are accepted. The answers are 1 when
    // done, 0 when the source is not a collection and -1 after raising.
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    bool failed = false;
    ObjectRef source = collection_operand(source_arg, &failed);
    if (failed) return -1;
    if (!source) return 0;
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // Copying the source makes it possible to assign a collection to its own positions. With 1, 2,
    // 3 as both sides, start 2, count 3 and step -1, the positions 2, 1, 0 receive 1, 2, 3 and the
    // result is 3, 2, 1; reading from the live items would pick up values already replaced.
    std::vector<Value> copy = source->items;
    // The count must match the source exactly; nothing is cut off or filled up. A negative count
    // is tested first, because the cast to size_t would turn it into a huge number.
    if (count < 0 || copy.size() != static_cast<std::size_t>(count)) {
        pending.set("System.ArgumentException", "The source has " + std::to_string(copy.size()) +
                                                       " elements, not " + std::to_string(count) + ".");
        return -1;
    }
    auto size = static_cast<std::int64_t>(object->items.size());
    // A first pass over the positions alone, so that one bad position refuses the whole assignment
    // before any element has been replaced.
    for (std::int32_t i = 0; i < count; ++i) {
        // Computed in 64 bits, since i * step can leave the int32 range. Start 8 with step -2 and
        // count 3 gives 8, 6, 4.
        std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return -1;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        auto at = static_cast<std::size_t>(start + static_cast<std::int64_t>(i) * step);
        // The replaced elements are collected and released after the lock. If a position comes up
        // twice, as with step 0, the later source element stays.
        dropped.push_back(std::move(object->items[at]));
        object->items[at] = std::move(copy[static_cast<std::size_t>(i)]);
    }
    ++object->version;
    return 1;
}

// Removes count elements at start, start + step, ... (all checked first).
void mp_remove_items(ClrHandle self, const char* target, std::int32_t start, std::int32_t count, std::int32_t step) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    // A step of 0 would name the same position count times, so it is refused before the collection
    // is looked at.
    if (step == 0) {
        standin::raise("System.ArgumentException", "The step cannot be zero.");
        return;
    }
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    auto size = static_cast<std::int64_t>(object->items.size());
    // Positions are gathered and checked in full before the first erase, so a position out of
    // range removes nothing. A count of 0 or less gathers none.
    std::vector<std::int64_t> positions;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return;
        }
        positions.push_back(at);
    }
    // Erasing from the highest position down keeps the lower ones valid. For start 1, step 2 and
    // count 3 on six elements, 5, 3 and 1 go in that order and the old 0, 2 and 4 remain; erasing
    // 1 first would have moved the old 3 to position 2.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::int64_t at : positions) {
        dropped.push_back(std::move(object->items[static_cast<std::size_t>(at)]));
        object->items.erase(object->items.begin() + at);
    }
    ++object->version;
}

void ensure_capacity(ClrHandle self, const char* target, std::int32_t count) {
    ObjectRef object = resizable_self(self, target);
    if (!object) return;
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'capacity')");
        return;
    }
    Lock lock(standin::runtime_mutex());
    // The count is taken as room on top of what is held: 3 elements and a count of 5 reserve 8. No
    // element changes, so the version stays and running enumerators go on.
    object->items.reserve(object->items.size() + static_cast<std::size_t>(count));
}

// Bound for completeness; the module never calls them.
std::int32_t create_instance(PyObjectRef, ClrHandle* out) {
    // The caller's handle is zeroed before the exception is raised, so it never reads a stale
    // value.
    if (out) *out = 0;
    standin::raise("System.NotSupportedException", "Creating a collection from a Python object is not supported.");
    return 0;
}

// ---------------------------------------------------------------------------
// Enumeration

std::int32_t get_enumerator(ClrHandle self, const char* target, ResultRecord* out) {
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    if (!out) return raise_null("record"), -1;
    *out = ResultRecord{0, 0, 0};
    // An enumerable that answers no enumerator (a null GetEnumerator()).
    if (std::optional<Value> none = standin::get_property(object, "standin.no_enumerator");
        none && std::holds_alternative<std::int64_t>(*none) && std::get<std::int64_t>(*none) != 0)
        return 0;
    // The record is filled only from here on. An enumerable switched to answer no enumerator
    // returns 0 earlier, with handle 0, so a caller must test the handle as well as the result.
    ObjectRef enumerator = standin::new_enumerator(object);
    out->handle = standin::new_handle(enumerator);
    out->type_token = enumerator->type->token;
    return 0;
}

// Answers 0 with an element in *out, 1 at the end and -1 after raising. At the end *out is not
// written and the cursor does not move, so later calls answer 1 again as long as the collection is
// unchanged.
std::int32_t move_next(ClrHandle self, const char* target, PyObjectRef* out) {
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    if (!out) return raise_null("item"), -1;
    Value item;
    {
        // This block ends before the element is converted, so that neither the conversion nor a
        // raise happens under the lock; item carries a copy of the element out of it.
        PendingRaise pending;
        Lock lock(standin::runtime_mutex());
        ObjectRef source = object->source;
        if (!source) return 1;  // an enumerator over nothing
        // Tested before the end of the items, so a collection changed after the last element was
        // read raises instead of reporting the end.
        if (source->version != object->source_version) {
            pending.set("System.InvalidOperationException",
                           "Collection was modified; enumeration operation may not execute.");
            return -1;
        }
        if (object->cursor >= source->items.size()) return 1;
        item = source->items[object->cursor];
    }
    PyObjectRef element = standin::element_to_python(item);
    // The cursor has not moved yet, so after a failed conversion the next call tries the same
    // element again.
    if (!element) return -1;
    Lock lock(standin::runtime_mutex());
    ++object->cursor;
    *out = element;
    return 0;
}

// ---------------------------------------------------------------------------
// Streams

constexpr const char* kStream = "System.IO.Stream";

// The largest length of the stand-in's streams (that of a MemoryStream).
constexpr std::int64_t kMaxStreamLength = 0x7fffffff;
// Used with the parameter name added by the caller: 'offset' for a seek that overflows, 'value'
// for a length that is refused.
constexpr const char* kStreamLengthRange = "Stream length must be non-negative and less than 2^31 - 1 - origin.";

// The Python stream of a PythonStream receiver (python_streams.cpp), which
// answers every stream operation itself; null for the stand-in's own
// streams and for a receiver that is no stream (whose error the stand-in's
// own path raises).
// The object comes along and lives as long as the operation: the Python
// stream's own code may free the receiver's handle, and with the object's
// last reference its hold on the stream would go.
struct PythonReceiver {
    ObjectRef object;
    PyObjectRef stream = nullptr;
    // Lets the stream operations write if (PythonReceiver python = ...). The variable lives until
    // that if statement ends, so the object is held throughout the call made in its return.
    explicit operator bool() const { return stream != nullptr; }
};

// Asks object_of directly instead of going through self_as, so no type is checked and a receiver
// that is no Python stream falls through to the ordinary path, which makes the checks.
PythonReceiver python_stream(ClrHandle self) {
    PythonReceiver receiver;
    receiver.object = standin::object_of(self);
    if (receiver.object) receiver.stream = standin::python_stream_of(receiver.object);
    return receiver;
}

ObjectRef open_stream(ClrHandle self, std::uint32_t needs = 0) {
    ObjectRef stream = self_as(self, kStream);
    if (!stream) return nullptr;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // Comes before the capability tests, so a closed stream raises ObjectDisposedException even if
    // it never supported the operation.
    if (stream->closed || stream->disposed) {
        pending.set("System.ObjectDisposedException", "Cannot access a closed Stream.");
        return nullptr;
    }
    const char* refusal = nullptr;
    // The tests run in the order read, seek, write, and only the first one missing is reported. A
    // length change on a stream that can neither seek nor write therefore complains about seeking.
    if ((needs & standin::kStreamRead) && !(stream->stream_caps & standin::kStreamRead))
        refusal = "Stream does not support reading.";
    else if ((needs & standin::kStreamSeek) && !(stream->stream_caps & standin::kStreamSeek))
        refusal = "Stream does not support seeking.";
    else if ((needs & standin::kStreamWrite) && !(stream->stream_caps & standin::kStreamWrite))
        refusal = "Stream does not support writing.";
    if (refusal) {
        pending.set("System.NotSupportedException", refusal);
        return nullptr;
    }
    return stream;
}

// A closed stream can do nothing, without an exception.
std::uint8_t stream_can(ClrHandle self, std::uint32_t capability) {
    // A wrong receiver is the one case that raises here; it also answers 0. The reference in
    // stream keeps the object alive while a Python stream is being asked.
    ObjectRef stream = self_as(self, kStream);
    if (!stream) return 0;
    if (PyObjectRef python = standin::python_stream_of(stream)) return standin::python_stream_can(python, capability);
    Lock lock(standin::runtime_mutex());
    if (stream->closed || stream->disposed) return 0;
    return (stream->stream_caps & capability) ? 1 : 0;
}

std::int64_t stream_length(ClrHandle self) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_length(python.stream);
    // Length and position both require a stream that can seek, as .NET streams that cannot seek
    // refuse them; -1 is returned after raising.
    ObjectRef stream = open_stream(self, standin::kStreamSeek);
    if (!stream) return -1;
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int64_t>(stream->bytes.size());
}

std::int64_t stream_position(ClrHandle self) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_position(python.stream);
    ObjectRef stream = open_stream(self, standin::kStreamSeek);
    if (!stream) return -1;
    Lock lock(standin::runtime_mutex());
    return stream->position;
}

std::int32_t stream_read(ClrHandle self, void* data, std::int32_t count) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_read(python.stream, data, count);
    ObjectRef stream = open_stream(self, standin::kStreamRead);
    // The answer 0 means the end of the stream, a count of 0 or a failure; only the last leaves an
    // error set.
    if (!stream) return 0;
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return 0;
    }
    if (!data && count > 0) return raise_null("buffer"), 0;
    Lock lock(standin::runtime_mutex());
    auto size = static_cast<std::int64_t>(stream->bytes.size());
    // The position may lie past the end after a seek. With 10 bytes and position 15 the difference
    // is -5, which becomes 0, so the read answers 0 and does not move the position.
    std::int64_t available = std::max<std::int64_t>(0, size - stream->position);
    std::int64_t n = std::min<std::int64_t>(count, available);
    // A positive read_chunk caps each read, so a caller may get less than it asked for before the
    // end. With 10 bytes, position 7 and count 5, 3 bytes are available; a chunk of 2 reduces that
    // to 2, and the next call gets the last one.
    if (stream->read_chunk > 0) n = std::min<std::int64_t>(n, stream->read_chunk);
    if (n > 0) std::memcpy(data, stream->bytes.data() + stream->position, static_cast<std::size_t>(n));
    stream->position += n;
    return static_cast<std::int32_t>(n);
}

std::int64_t stream_seek(ClrHandle self, std::int64_t offset, std::int32_t whence) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_seek(python.stream, offset, whence);
    ObjectRef stream = open_stream(self, standin::kStreamSeek);
    if (!stream) return -1;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    std::int64_t origin = 0;
    // Whence picks the origin: 0 the start, 1 the current position, 2 the end. In a stream of 10
    // bytes, offset -3 with whence 2 leads to 7. Any other value is refused.
    if (whence == 1)
        origin = stream->position;
    else if (whence == 2)
        origin = static_cast<std::int64_t>(stream->bytes.size());
    else if (whence != 0) {
        pending.set("System.ArgumentException", "Invalid seek origin. (Parameter 'origin')");
        return -1;
    }
    // A position past the end is kept (writing there fills the gap), but
    // the arithmetic is checked: a target beyond the int64 range is refused.
    std::int64_t target = 0;
    if (__builtin_add_overflow(origin, offset, &target)) {
        pending.set("System.ArgumentOutOfRangeException", kStreamLengthRange + std::string(" (Parameter 'offset')"));
        return -1;
    }
    // A target before the start is refused and the old position stays, since it is assigned only
    // after all the checks.
    if (target < 0) {
        pending.set("System.IO.IOException", "An attempt was made to move the position before the beginning of the stream.");
        return -1;
    }
    stream->position = target;
    return target;
}

std::int64_t stream_set_length(ClrHandle self, std::int32_t at_position, std::int64_t size) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_set_length(python.stream, at_position, size);
    ObjectRef stream = open_stream(self, standin::kStreamSeek | standin::kStreamWrite);
    if (!stream) return -1;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // With at_position set, the size argument is ignored and the stream is cut or extended to
    // where it stands. This happens before the range test because the position itself may lie
    // beyond the longest length allowed.
    if (at_position) size = stream->position;
    if (size < 0 || size > kMaxStreamLength) {
        pending.set("System.ArgumentOutOfRangeException", kStreamLengthRange + std::string(" (Parameter 'value')"));
        return -1;
    }
    stream->bytes.resize(static_cast<std::size_t>(size));
    // Shortening pulls a position past the new end back to it: position 8 with a new size of 5
    // becomes 5. Lengthening leaves the position where it is.
    stream->position = std::min(stream->position, size);
    return size;
}

void stream_write(ClrHandle self, const void* data, std::int32_t count) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_write(python.stream, data, count);
    ObjectRef stream = open_stream(self, standin::kStreamWrite);
    if (!stream) return;
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return;
    }
    // A null buffer is accepted for a count of 0, as there is nothing to read from it.
    if (!data && count > 0) return raise_null("buffer");
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // The stream's bytes never grow past kMaxStreamLength (the bound of
    // SetLength); the position may lie anywhere from 0 up.
    if (stream->position > kMaxStreamLength - count) {
        pending.set("System.IO.IOException", "Stream was too long.");
        return;
    }
    // Cannot overflow, because the test above compared the position with the limit minus count
    // instead of adding first. With 4 bytes held, position 6 and count 3, the end is 9: the stream
    // grows to 9, positions 4 and 5 form the gap and the data goes to 6 through 8.
    const std::int64_t end = stream->position + count;
    if (stream->bytes.size() < static_cast<std::size_t>(end))
        stream->bytes.resize(static_cast<std::size_t>(end));  // a gap after the end reads as zeros
    // The guard keeps memcpy from being called with the null pointer that a count of 0 allows.
    if (count > 0) std::memcpy(stream->bytes.data() + stream->position, data, static_cast<std::size_t>(count));
    stream->position = end;
}

void stream_close(ClrHandle self) {
    ObjectRef stream = self_as(self, kStream);
    if (!stream) return;
    if (PyObjectRef python = standin::python_stream_of(stream)) return standin::python_stream_close(python);
    Lock lock(standin::runtime_mutex());
    // Only the flag is set; the bytes stay. From now on open_stream raises for this stream and
    // stream_can answers 0, while closing it again is harmless.
    stream->closed = true;
}

void stream_flush(ClrHandle self) {
    if (PythonReceiver python = python_stream(self)) return standin::python_stream_flush(python.stream);
    (void)open_stream(self);
}

// ---------------------------------------------------------------------------
}  // namespace
}  // namespace interop_tables

// Delegate definitions, one namespace per table (the method name is the
// C++ identifier).  kType is the table's .NET type, kTarget the .NET type
// its receivers and type operations are about.
#define IT interop_tables
// Expects kType and kTarget in the namespace where it is used and defines the four type operations
// from them. CastTo and CastAs differ only in the last argument of cast. Each static_assert
// compares a delegate with its ABI signature, so a changed parameter stops the build. The last one
// has no semicolon because the place of use supplies it; the other macros follow the same pattern.
#define D_BTP_COMMON                                                                                         \
    STANDIN_DELEGATE(kType, btp_IsAssignable, std::uint8_t, (const HandleArg* operand), (operand)) {         \
        return ::standin::interop::assignable(kTarget, operand);                                                             \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, btp_TypeOf, std::int32_t, (ClrHandle * out), (out)) { return ::standin::interop::type_of(kTarget, out); } \
    STANDIN_DELEGATE(kType, btp_CastTo, std::int32_t, (const HandleArg* operand, ClrHandle* out), (operand, out)) { \
        return ::standin::interop::cast(kTarget, operand, out, true);                                                        \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, btp_CastAs, std::int32_t, (const HandleArg* operand, ClrHandle* out), (operand, out)) { \
        return ::standin::interop::cast(kTarget, operand, out, false);                                                       \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&btp_IsAssignable), BtpIsAssignableArgFn>);                        \
    static_assert(std::is_same_v<decltype(&btp_TypeOf), BtpTypeOfFn>);                                       \
    static_assert(std::is_same_v<decltype(&btp_CastTo), BtpCastArgFn>);                                      \
    static_assert(std::is_same_v<decltype(&btp_CastAs), BtpCastArgFn>)
// Kept apart from D_BTP_COMMON because only the tables about a class use it (the two collection
// bases, Array, ArrayList and Stream); those about an interface do without. It takes a bare object
// handle where the casts take a HandleArg.
#define D_BTP_REINTERPRET                                                                                    \
    STANDIN_DELEGATE(kType, btp_ReInterpretObj, std::int32_t, (ClrHandle object, ClrHandle* out), (object, out)) { \
        return ::standin::interop::reinterpret(kTarget, object, out);                                                        \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&btp_ReInterpretObj), BtpReInterpretObjFn>)
#define D_SQLENGTH                                                                                           \
    STANDIN_DELEGATE(kType, SqLength, std::int32_t, (ClrHandle self), (self)) { return IT::length(self, kTarget); } \
    static_assert(std::is_same_v<decltype(&SqLength), SqLengthFn>)
// Passes true for first_only, so the delegate answers 0 or 1 and never a larger count.
#define D_SQCONTAINS                                                                                         \
    STANDIN_DELEGATE(kType, SqContains, std::int32_t, (ClrHandle self, const VariantArg* value), (self, value)) { \
        return IT::count_of(self, kTarget, value, true);                                                     \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&SqContains), SqContainsFn>)
#define D_COUNTOF                                                                                            \
    STANDIN_DELEGATE(kType, CountOf, std::int32_t, (ClrHandle self, const VariantArg* value), (self, value)) { \
        return IT::count_of(self, kTarget, value, false);                                                    \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&CountOf), CountOfFn>)
// NAME becomes the method name of the delegate, so one body serves the list, sequence and iterable
// variants.
#define D_CREATE(NAME)                                                                                       \
    STANDIN_DELEGATE(kType, NAME, std::int32_t, (PyObjectRef source, ClrHandle* out), (source, out)) {       \
        return IT::create_instance(source, out);                                                             \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&NAME), CreateInstanceFromPyFn>)
// The name of the unchecked setter is a parameter because the tables spell it differently: the
// list table has SqSetItemNoCheck, the array and array list tables SqSetItemNoChek. As the
// identifier is also the method name, neither spelling may be corrected.
#define D_GETITEMS(NOCHECK_SET)                                                                              \
    STANDIN_DELEGATE(kType, SqGetItem, std::int32_t, (ClrHandle self, std::int32_t index, PyObjectRef* out),  \
                     (self, index, out)) {                                                                   \
        return IT::get_item(self, kTarget, index, out);                                                      \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, SqGetItemNoCheck, PyObjectRef, (ClrHandle self, std::int32_t index), (self, index)) { \
        return IT::get_item_no_check(self, kTarget, index);                                                  \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, SqSetItem, std::int32_t, (ClrHandle self, std::int32_t index, const VariantArg* value), \
                     (self, index, value)) {                                                                 \
        return IT::set_item(self, kTarget, index, value);                                                    \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, NOCHECK_SET, void, (ClrHandle self, std::int32_t index, const VariantArg* value), \
                     (self, index, value)) {                                                                 \
        IT::set_item_no_check(self, kTarget, index, value);                                                  \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&SqGetItem), SqGetItemFn>);                                        \
    static_assert(std::is_same_v<decltype(&SqGetItemNoCheck), SqGetItemNoCheckFn>);                          \
    static_assert(std::is_same_v<decltype(&SqSetItem), SqSetItemFn>);                                        \
    static_assert(std::is_same_v<decltype(&NOCHECK_SET), SqSetItemNoCheckFn>)
// The operations that rearrange, replace or search without changing the length, which is why the
// fixed-size array table can include them next to the list tables.
#define D_ORDER                                                                                              \
    STANDIN_DELEGATE(kType, MpSetItems, std::int32_t,                                                        \
                     (ClrHandle self, const HandleArg* source, std::int32_t start, std::int32_t count, std::int32_t step), \
                     (self, source, start, count, step)) {                                                   \
        return IT::mp_set_items(self, kTarget, source, start, count, step);                                  \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, Reverse, void, (ClrHandle self), (self)) { IT::reverse(self, kTarget); }         \
    STANDIN_DELEGATE(kType, Sort, void, (ClrHandle self, std::int32_t descending), (self, descending)) {      \
        IT::sort(self, kTarget, descending);                                                                 \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, IndexBy, std::int32_t,                                                           \
                     (ClrHandle self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,      \
                      std::int32_t stop, const VariantArg* value),                                           \
                     (self, has_start, start, has_stop, stop, value)) {                                      \
        return IT::index_by(self, kTarget, has_start, start, has_stop, stop, value);                         \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&MpSetItems), MpSetItemsFn>);                                      \
    static_assert(std::is_same_v<decltype(&Reverse), ReverseFn>);                                            \
    static_assert(std::is_same_v<decltype(&Sort), SortFn>);                                                  \
    static_assert(std::is_same_v<decltype(&IndexBy), IndexByFn>)
// The operations that can change the length, used by the two list tables only. Each of them ends
// in a function that starts with resizable_self, so a fixed-size receiver raises
// NotSupportedException.
#define D_RESIZE                                                                                             \
    STANDIN_DELEGATE(kType, Add, void, (ClrHandle self, const VariantArg* value), (self, value)) {           \
        IT::add(self, kTarget, value);                                                                       \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, Insert, void, (ClrHandle self, std::int32_t index, const VariantArg* value),      \
                     (self, index, value)) {                                                                 \
        IT::insert(self, kTarget, index, value);                                                             \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, Remove, std::int32_t, (ClrHandle self, const VariantArg* value), (self, value)) { \
        return IT::remove(self, kTarget, value);                                                             \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, RemoveAt, std::int32_t, (ClrHandle self, std::int32_t index), (self, index)) {    \
        return IT::remove_at(self, kTarget, index);                                                          \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, Pop, std::int32_t,                                                               \
                     (ClrHandle self, std::int32_t has_index, std::int32_t index, PyObjectRef* out),          \
                     (self, has_index, index, out)) {                                                        \
        return IT::pop(self, kTarget, has_index, index, out);                                                \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, Clear, void, (ClrHandle self), (self)) { IT::clear(self, kTarget); }             \
    STANDIN_DELEGATE(kType, SqInplaceConcat, std::int32_t, (ClrHandle self, const HandleArg* other), (self, other)) { \
        return IT::inplace_concat(self, kTarget, other);                                                     \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, SqInplaceRepeat, void, (ClrHandle self, std::int32_t count), (self, count)) {     \
        IT::inplace_repeat(self, kTarget, count);                                                            \
    }                                                                                                        \
    STANDIN_DELEGATE(kType, MpRemoveItems, void, (ClrHandle self, std::int32_t start, std::int32_t count, std::int32_t step), \
                     (self, start, count, step)) {                                                           \
        IT::mp_remove_items(self, kTarget, start, count, step);                                              \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&Add), AddFn>);                                                    \
    static_assert(std::is_same_v<decltype(&Insert), InsertFn>);                                              \
    static_assert(std::is_same_v<decltype(&Remove), RemoveFn>);                                              \
    static_assert(std::is_same_v<decltype(&RemoveAt), RemoveAtFn>);                                          \
    static_assert(std::is_same_v<decltype(&Pop), PopFn>);                                                    \
    static_assert(std::is_same_v<decltype(&Clear), ClearFn>);                                                \
    static_assert(std::is_same_v<decltype(&SqInplaceConcat), SqInplaceConcatFn>);                            \
    static_assert(std::is_same_v<decltype(&SqInplaceRepeat), SqInplaceRepeatFn>);                            \
    static_assert(std::is_same_v<decltype(&MpRemoveItems), MpRemoveItemsFn>)

namespace si_api_disposable {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiDisposable";
constexpr const char* kTarget = "System.IDisposable";
// Disposable objects get type operations alone; the table has no delegate that disposes of
// anything.
D_BTP_COMMON;
}  // namespace si_api_disposable

namespace si_api_enumerator {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiEnumerator";
constexpr const char* kTarget = "System.Collections.IEnumerator";
// Works on the untyped enumerator: the element comes out as a Python reference through out,
// whatever its kind.
STANDIN_DELEGATE(kType, MoveNext, std::int32_t, (ClrHandle self, PyObjectRef* out), (self, out)) {
    return IT::move_next(self, kTarget, out);
}
static_assert(std::is_same_v<decltype(&MoveNext), MoveNextFn>);
D_BTP_COMMON;
}  // namespace si_api_enumerator

namespace si_api_enumerable {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiEnumerable";
constexpr const char* kTarget = "System.Collections.IEnumerable";
// The result record carries the new enumerator's handle together with its runtime type token.
STANDIN_DELEGATE(kType, GetEnumerator, std::int32_t, (ClrHandle self, ResultRecord* out), (self, out)) {
    return IT::get_enumerator(self, kTarget, out);
}
static_assert(std::is_same_v<decltype(&GetEnumerator), GetEnumeratorFn>);
D_CREATE(CreateInstanceFromPyIterable);
D_BTP_COMMON;
}  // namespace si_api_enumerable

namespace si_api_cnt_collection {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiCntCollection";
constexpr const char* kTarget = "System.Collections.ICollection";
// The collection table stops at counting and searching: ICollection has no access by index, so
// D_GETITEMS, D_ORDER and D_RESIZE are left out.
D_SQLENGTH;
D_SQCONTAINS;
D_COUNTOF;
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPyIterable);
D_BTP_COMMON;
}  // namespace si_api_cnt_collection

namespace si_api_cnt_list {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiCntList";
constexpr const char* kTarget = "System.Collections.IList";
// This table has no SqLength of its own; that delegate is found in the collection, array and array
// list tables.
D_GETITEMS(SqSetItemNoCheck);
D_RESIZE;
D_ORDER;
D_SQCONTAINS;
D_COUNTOF;
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPySequence);
D_BTP_COMMON;
}  // namespace si_api_cnt_list

namespace si_api_collection_base {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiCollectionBase";
constexpr const char* kTarget = "System.Collections.CollectionBase";
// No item operations are bound for this type, only creation and the type operations; the read-only
// base below has the same set.
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPySequence);
D_BTP_COMMON;
D_BTP_REINTERPRET;
}  // namespace si_api_collection_base

namespace si_api_read_only_collection_base {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiReadOnlyCollectionBase";
constexpr const char* kTarget = "System.Collections.ReadOnlyCollectionBase";
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPySequence);
D_BTP_COMMON;
D_BTP_REINTERPRET;
}  // namespace si_api_read_only_collection_base

namespace si_api_array {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiArray";
constexpr const char* kTarget = "System.Array";
D_SQLENGTH;
D_SQCONTAINS;
// D_RESIZE is absent here on purpose of the type: an array's elements can be replaced and
// reordered, but their number is fixed.
D_GETITEMS(SqSetItemNoChek);
D_ORDER;
D_COUNTOF;
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPySequence);
D_BTP_COMMON;
D_BTP_REINTERPRET;
}  // namespace si_api_array

namespace si_api_array_list {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiArrayList";
constexpr const char* kTarget = "System.Collections.ArrayList";
D_SQLENGTH;
D_SQCONTAINS;
D_GETITEMS(SqSetItemNoChek);
D_RESIZE;
D_ORDER;
D_COUNTOF;
// The one delegate that only the array list table has.
STANDIN_DELEGATE(kType, EnsureCapacity, void, (ClrHandle self, std::int32_t count), (self, count)) {
    IT::ensure_capacity(self, kTarget, count);
}
static_assert(std::is_same_v<decltype(&EnsureCapacity), EnsureCapacityFn>);
D_CREATE(CreateInstanceFromPyList);
D_CREATE(CreateInstanceFromPySequence);
D_BTP_COMMON;
D_BTP_REINTERPRET;
}  // namespace si_api_array_list

namespace si_api_stream {
constexpr const char* kType = "Velmora.Plexor.Interop.SiApiStream";
// Used here by the type operations alone. The stream functions check their receiver against
// kStream, so both constants have to name the same type.
constexpr const char* kTarget = "System.IO.Stream";
// The three capability delegates share stream_can and differ only in the flag they pass. A closed
// stream answers 0 to each of them without raising.
STANDIN_DELEGATE(kType, CanRead, std::uint8_t, (ClrHandle self), (self)) {
    return IT::stream_can(self, standin::kStreamRead);
}
STANDIN_DELEGATE(kType, CanSeek, std::uint8_t, (ClrHandle self), (self)) {
    return IT::stream_can(self, standin::kStreamSeek);
}
STANDIN_DELEGATE(kType, CanWrite, std::uint8_t, (ClrHandle self), (self)) {
    return IT::stream_can(self, standin::kStreamWrite);
}
STANDIN_DELEGATE(kType, Length, std::int64_t, (ClrHandle self), (self)) { return IT::stream_length(self); }
STANDIN_DELEGATE(kType, Position, std::int64_t, (ClrHandle self), (self)) { return IT::stream_position(self); }
STANDIN_DELEGATE(kType, Close, void, (ClrHandle self), (self)) { IT::stream_close(self); }
STANDIN_DELEGATE(kType, Flush, void, (ClrHandle self), (self)) { IT::stream_flush(self); }
STANDIN_DELEGATE(kType, Read, std::int32_t, (ClrHandle self, void* data, std::int32_t count), (self, data, count)) {
    return IT::stream_read(self, data, count);
}
STANDIN_DELEGATE(kType, Seek, std::int64_t, (ClrHandle self, std::int64_t offset, std::int32_t whence),
                 (self, offset, whence)) {
    return IT::stream_seek(self, offset, whence);
}
// Returns the resulting length, which is the only way a caller that passed at_position learns the
// size that was used.
STANDIN_DELEGATE(kType, SetLength, std::int64_t, (ClrHandle self, std::int32_t at_position, std::int64_t size),
                 (self, at_position, size)) {
    return IT::stream_set_length(self, at_position, size);
}
STANDIN_DELEGATE(kType, Write, void, (ClrHandle self, const void* data, std::int32_t count), (self, data, count)) {
    IT::stream_write(self, data, count);
}
// The three capability queries share one signature type, while each of the other stream delegates
// is checked against a type of its own.
static_assert(std::is_same_v<decltype(&CanRead), StreamCanFn>);
static_assert(std::is_same_v<decltype(&CanSeek), StreamCanFn>);
static_assert(std::is_same_v<decltype(&CanWrite), StreamCanFn>);
static_assert(std::is_same_v<decltype(&Length), StreamLengthFn>);
static_assert(std::is_same_v<decltype(&Position), StreamPositionFn>);
static_assert(std::is_same_v<decltype(&Close), StreamCloseFn>);
static_assert(std::is_same_v<decltype(&Flush), StreamFlushFn>);
static_assert(std::is_same_v<decltype(&Read), StreamReadFn>);
static_assert(std::is_same_v<decltype(&Seek), StreamSeekFn>);
static_assert(std::is_same_v<decltype(&SetLength), StreamSetLengthFn>);
static_assert(std::is_same_v<decltype(&Write), StreamWriteFn>);
D_BTP_COMMON;
D_BTP_REINTERPRET;
}  // namespace si_api_stream
