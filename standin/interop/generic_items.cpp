// The shared parts of the generic collection tables (generic_items.h).
#include "standin/interop/generic_items.h"

#include "standin/interop/class_support.h"
#include "standin/interop/generic_elements.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace standin::interop::generic_items {

using standin::Lock;
using velmora::generic::ElementInfo;
using velmora::generic::ElementKind;
using velmora::generic::kElements;

// Shared so that the index errors of the item delegates and of mp_set_items read the same.
const char* const kOutOfRange =
    "Index was out of range. Must be non-negative and less than the size of the collection. (Parameter 'index')";



// Raises on leaving the scope. Declared above a Lock, the object is destroyed after it, so the
// raise happens with the runtime mutex already released; sort and mp_set_items rely on that order.
PendingRaise::~PendingRaise() {
    // Without a call to set there is nothing to raise, so the normal path passes through silently.
    if (!any) return;
    // By default an exception leaving a destructor ends the program, so it is caught and passed on
    // as an error instead.
    try {
        standin::raise(type, message);
    } catch (...) {
        standin::raise_current_exception();
    }
}

// The receiver as an object of the table's type, or null after raising.
ObjectRef self_as(ClrHandle handle, const TypeInfo* target) {
    // Null means an error was raised, either by receiver for the handle or below for the type, so
    // callers only return their failure value.
    ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    if (!standin::is_assignable(object->type, target)) {
        standin::interop::raise_cast(object->type, target->name.c_str());
        return nullptr;
    }
    return object;
}

namespace {
// The stand-in's read-only collections derive from ReadOnlyCollectionBase.
bool is_read_only(const Object& object) {
    // Looked up on the first call and kept from then on; with no such type the answer is false.
    static const TypeInfo* base = standin::find_type("System.Collections.ReadOnlyCollectionBase");
    return base && standin::is_assignable(object.type, base);
}
}  // namespace

// Adds the size test on top of writable_self, so a collection that is both read-only and fixed is
// reported as read-only.
ObjectRef resizable_self(ClrHandle handle, const TypeInfo* target) {
    ObjectRef object = writable_self(handle, target);
    if (object && standin::is_fixed_size(*object)) {
        standin::raise("System.NotSupportedException", "Collection was of a fixed size.");
        return nullptr;
    }
    return object;
}

ObjectRef writable_self(ClrHandle handle, const TypeInfo* target) {
    ObjectRef object = self_as(handle, target);
    // The short-circuit matters: after a failed self_as there is no object to look at and its
    // error is already raised.
    if (object && is_read_only(*object)) {
        standin::raise("System.NotSupportedException", "Collection is read-only.");
        return nullptr;
    }
    return object;
}

// The size holds only for the moment of the call, since the lock is gone on return; item_at and
// store_at therefore test the index themselves.
std::int32_t size_of(const ObjectRef& object) {
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int32_t>(object->items.size());
}

// The element at index, or nullopt outside the items.
std::optional<Value> item_at(const ObjectRef& object, std::int32_t index) {
    // The value is copied out under the lock and stays usable afterwards; for an object element
    // the copy refers to the same object.
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return std::nullopt;
    return object->items[static_cast<std::size_t>(index)];
}

// Replaces one element; false outside the items.  The old element goes
// after the lock (it may hold a Python reference).
bool store_at(const ObjectRef& object, std::int32_t index, Value value) {
    // Locals are destroyed in reverse order, so this has to stay above the lock for the old
    // element to outlive it.
    Value old;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return false;
    old = std::move(object->items[static_cast<std::size_t>(index)]);
    object->items[static_cast<std::size_t>(index)] = std::move(value);
    // Marks the change to the items, as reverse, sort and mp_set_items do; a refused index leaves
    // the version as it was.
    ++object->version;
    return true;
}

// A value-type element is the collection's own copy.
Value own_copy(const Value& value) {
    // Only value-type objects are duplicated; other elements are handed back as they are, so
    // references stay shared.
    if (auto* object = std::get_if<ObjectRef>(&value); object && *object && (*object)->type->is_value_type)
        return standin::copy_value(**object);
    return value;
}

// A bound as list.index and list.insert read it: negative counts from the
// end once, then clamped to 0..length.
std::int32_t clamp_bound(std::int32_t bound, std::int32_t length) {
    // With length 5, a bound of -2 becomes 3, -9 becomes -4 and is clamped to 0, and 8 is clamped
    // to 5.
    std::int64_t value = bound;
    if (value < 0) value += length;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, length));
}

// ---------------------------------------------------------------------------
// Elements in

bool live_object(ClrHandle handle, ObjectRef& object) {
    // Success with `object` still empty means null, while false means an error was raised; callers
    // have to tell the two apart, and must pass an empty reference in.
    if (handle == 0) return true;
    object = standin::object_of(handle);
    if (!object) standin::raise_invalid_handle(handle);
    return object != nullptr;
}

namespace {

// A nested list (kind 0 a collection of the inner code or null; 2 and 3 a
// Python list or sequence, read into a new List of the inner code; for a
// nested read-only list kind 2 is any sized sequence).
bool nested_in(const ElementInfo& info, const HandleArg* argument, Value& out) {
    const standin::GenericTypes* inner_types = standin::generic_types(info.nested);
    const TypeInfo* inner = info.kind == ElementKind::nested_list ? inner_types->list : inner_types->ireadonly_list;
    if (argument->kind == 2 || argument->kind == 3) {
        // A read-only list's kind 2 is any sized sequence; a list's a list.
        const std::int32_t read_as = info.kind == ElementKind::nested_readonly_list ? 3 : argument->kind;
        std::vector<Value> items;
        if (!standin::read_python_items(info.nested, read_as, reinterpret_cast<PyObjectRef>(argument->value), items))
            return false;
        // The new collection is a List for both outer kinds, and it holds the items as they were
        // read at this moment, so later changes to the Python list do not reach it.
        out = standin::new_collection(inner_types->list, std::move(items));
        return true;
    }
    ObjectRef object;
    // Kind 1 is refused here too, unlike in interface_in, because a list is no value operand.
    if (argument->kind != 0) {
        standin::raise("System.ArgumentException",
                       "HandleArg kind " + std::to_string(argument->kind) + " is no list. (Parameter 'item')");
        return false;
    }
    if (!live_object(static_cast<ClrHandle>(argument->value), object)) return false;
    if (!object) {
        out = std::monostate{};
        return true;
    }
    if (!standin::is_assignable(object->type, inner)) {
        standin::interop::raise_cast(object->type, inner->name.c_str());
        return false;
    }
    // The caller's collection itself becomes the element, so both sides see later changes to it.
    out = object;
    return true;
}

// An interface element: kind 0 or 1, any object (value types boxed, as an
// interface reference holds them); 0 null.
bool interface_in(const ElementInfo& info, const HandleArg* argument, Value& out) {
    if (argument->kind != 0 && argument->kind != 1) {
        standin::raise("System.ArgumentException",
                       "HandleArg kind " + std::to_string(argument->kind) + " is no object. (Parameter 'item')");
        return false;
    }
    ObjectRef object;
    if (!live_object(static_cast<ClrHandle>(argument->value), object)) return false;
    if (!object) {
        out = std::monostate{};
        return true;
    }
    // write_element refuses such objects for interface elements as well, so one let in here could
    // not be read back.
    if (standin::python_of(object)) {
        standin::interop::refuse_element(info, object);
        return false;
    }
    // Boxing replaces only the local reference; the caller's unboxed value remains a separate
    // object.
    if (object->type->is_value_type && !object->boxed) object = standin::box_value(*object);
    out = object;
    return true;
}

}  // namespace

// A class element: its handle (0 for null); an int64 element: the number.
bool element_in(int code, std::int64_t value, Value& out) {
    // Handles and int64 elements arrive through this one overload, so the code's kind has to tell
    // them apart: 0 is the number zero for an int64 element but null for a class.
    if (kElements[code].kind == ElementKind::int64) {
        out = value;
        return true;
    }
    ObjectRef object;
    if (!live_object(value, object)) return false;
    if (!object) {
        out = std::monostate{};
        return true;
    }
    // The same refusals as in write_element's reference_class case, so what is stored here can be
    // read back.
    if (object->type->is_value_type || standin::python_of(object)) {
        standin::interop::refuse_element(kElements[code], object);
        return false;
    }
    out = object;
    return true;
}

// An int32 element.
bool element_in(int, std::int32_t value, Value& out) {
    // Widened because write_element and sort look for int64 even when the element is an int32.
    out = std::int64_t{value};
    return true;
}

// A float64 element.
bool element_in(int, double value, Value& out) {
    out = value;
    return true;
}

// A string element (length -1: null).
bool element_in(int, const StrView* view, Value& out) {
    // A missing view is an error, while a view of length -1 is a proper null string.
    if (!view) return raise_null("item"), false;
    if (view->length == -1) {
        out = std::monostate{};
        return true;
    }
    // An empty result means the view could not be read, which is different from an empty string.
    std::optional<std::u16string> text = standin::str_view_text(*view);
    if (!text) {
        standin::raise("System.ArgumentException", "The string view cannot be read. (Parameter 'item')");
        return false;
    }
    out = std::move(*text);
    return true;
}

// A value type (a HandleArg of kind 1, or 0 with a value handle), an
// interface or a nested list.
bool element_in(int code, const HandleArg* argument, Value& out) {
    if (!argument) return raise_null("item"), false;
    // Nested lists and interfaces branch off before the kind test below because they have their
    // own rules for kinds and accept null.
    const ElementInfo& info = kElements[code];
    if (info.kind == ElementKind::nested_list || info.kind == ElementKind::nested_readonly_list)
        return nested_in(info, argument, out);
    if (info.kind == ElementKind::interface_type) return interface_in(info, argument, out);
    if (argument->kind != 0 && argument->kind != 1) {
        standin::raise("System.ArgumentException",
                       "HandleArg kind " + std::to_string(argument->kind) + " is no value. (Parameter 'item')");
        return false;
    }
    ObjectRef object;
    if (!live_object(static_cast<ClrHandle>(argument->value), object)) return false;
    // A value type cannot be null, so handle 0 raises here.
    if (!object) return standin::raise_null_reference(), false;
    if (!object->type->is_value_type) {
        standin::interop::refuse_element(info, object);
        return false;
    }
    // The collection gets its own copy, so the caller can change its value later without affecting
    // the element.
    out = standin::copy_value(*object);
    return true;
}

// An object element.
bool element_in(int, const VariantArg* argument, Value& out) {
    // Null here is a missing argument, not a null element, so it raises.
    if (!argument) return raise_null("item"), false;
    return standin::element_from_variant(argument, out);
}

std::int32_t count_of(const ObjectRef& self, const Value& element, bool first_only) {
    // Held for the whole loop so that the items cannot be changed while they are walked.
    Lock lock(standin::runtime_mutex());
    std::int32_t count = 0;
    for (const Value& v : self->items) {
        if (standin::elements_equal(v, element)) {
            ++count;
            // Makes the result 0 or 1, which is all a containment test needs.
            if (first_only) break;
        }
    }
    return count;
}

std::int32_t index_by(const ObjectRef& self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                      std::int32_t stop, const Value& element) {
    Lock lock(standin::runtime_mutex());
    auto size = static_cast<std::int32_t>(self->items.size());
    // The flags are needed because 0 is a valid bound. With 5 items, a start of -2 and no stop,
    // the search covers indexes 3 and 4.
    std::int32_t from = has_start ? clamp_bound(start, size) : 0;
    std::int32_t to = has_stop ? clamp_bound(stop, size) : size;
    // If the bounds cross, for example from 4 to 2, the loop does not run and the result is -1
    // with no error.
    for (std::int32_t i = from; i < to; ++i)
        if (standin::elements_equal(self->items[static_cast<std::size_t>(i)], element)) return i;
    return -1;
}

void reverse(const ObjectRef& self) {
    Lock lock(standin::runtime_mutex());
    std::reverse(self->items.begin(), self->items.end());
    // Raised even when there was nothing to reverse.
    ++self->version;
}

void sort(int code, const ObjectRef& self, std::int32_t descending) {
    const ElementKind kind = kElements[code].kind;
    // Must stay above the lock, so that the error set below is raised only after the mutex is
    // released.
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // This comes before an order is chosen, so a list of fewer than two elements sorts without
    // error even if its kind has no order.
    if (self->items.size() < 2) {
        ++self->version;
        return;
    }
    std::function<bool(const Value&, const Value&)> less;
    if (kind == ElementKind::int32 || kind == ElementKind::int64) {
        auto number = [](const Value& v) {
            const auto* n = std::get_if<std::int64_t>(&v);
            // A value that is not an int64 counts as the smallest number and so comes first in
            // ascending order.
            return n ? *n : std::numeric_limits<std::int64_t>::min();
        };
        less = [number](const Value& a, const Value& b) { return number(a) < number(b); };
    } else if (kind == ElementKind::float64) {
        // NaN first, as .NET's comparer of Double orders it.
        auto number = [](const Value& v) {
            const auto* n = std::get_if<double>(&v);
            // A value that is not a double counts as negative infinity, which places it after NaN
            // and before finite numbers.
            return n ? *n : -std::numeric_limits<double>::infinity();
        };
        less = [number](const Value& a, const Value& b) {
            const double x = number(a), y = number(b);
            // A NaN is less than any number but not less than another NaN. Plain `<` is false for
            // NaN both ways, which would make it equal to every number and break the ordering
            // stable_sort requires.
            if (std::isnan(x)) return !std::isnan(y);
            return !std::isnan(y) && x < y;
        };
    } else if (kind == ElementKind::string) {
        less = [](const Value& a, const Value& b) {
            const auto* x = std::get_if<std::u16string>(&a);
            const auto* y = std::get_if<std::u16string>(&b);
            // Null sorts before text, and two nulls count as equal.
            if (!x || !y) return !x && y;
            // Compares UTF-16 code units without regard to language, so "Z" (90) comes before "a"
            // (97).
            return *x < *y;
        };
    } else {
        // Other kinds have no order here; the items and the version stay as they were.
        pending.set("System.InvalidOperationException", "Failed to compare two elements in the array.");
        return;
    }
    // Descending swaps the arguments instead of reversing the result, so equal elements keep their
    // original order in both directions.
    if (descending)
        std::stable_sort(self->items.begin(), self->items.end(),
                         [&](const Value& a, const Value& b) { return less(b, a); });
    else
        std::stable_sort(self->items.begin(), self->items.end(), less);
    ++self->version;
}

// A property that is absent, zero or not an integer means bulk work is accepted.
bool declines_bulk(const ObjectRef& self) {
    std::optional<Value> on = standin::get_property(self, "standin.decline_bulk");
    return on && std::holds_alternative<std::int64_t>(*on) && std::get<std::int64_t>(*on) != 0;
}

// The source of SqInplaceConcat and MpSetItems: a collection of the code
// named by the HandleArg, or null (not handled, no error).  *failed is set
// after raising.
ObjectRef bulk_source(int code, const HandleArg* operand, bool* failed) {
    *failed = false;
    if (!operand) {
        raise_null("source");
        *failed = true;
        return nullptr;
    }
    // Other kinds are declined without an error, which mp_set_items passes on as 0.
    if (operand->kind != 0 && operand->kind != 1) return nullptr;
    ObjectRef object;
    if (!live_object(static_cast<ClrHandle>(operand->value), object)) {
        *failed = true;
        return nullptr;
    }
    // A null handle and a collection of another element type are declined in the same quiet way;
    // only a handle that is not live fails.
    if (!object || !standin::is_assignable(object->type, standin::generic_types(code)->ienumerable)) return nullptr;
    return object;
}

std::vector<Value> copied_items(const ObjectRef& source) {
    Lock lock(standin::runtime_mutex());
    std::vector<Value> copy;
    copy.reserve(source->items.size());
    // own_copy gives the receiver separate value-type objects, so the two collections do not share
    // them.
    for (const Value& v : source->items) copy.push_back(own_copy(v));
    return copy;
}

std::int32_t mp_set_items(int code, const ObjectRef& self, const HandleArg* source_arg, std::int32_t start,
                          std::int32_t count, std::int32_t step) {
    // Asked before the source is examined, so a receiver that declines gives 0 even for a null
    // operand.
    if (declines_bulk(self)) return 0;
    bool failed = false;
    ObjectRef source = bulk_source(code, source_arg, &failed);
    if (failed) return -1;
    if (!source) return 0;
    // Taken in full before anything is written, so assigning a collection to itself in reverse
    // still reads the original elements.
    std::vector<Value> copy = copied_items(source);  // the receiver itself included
    // Replaced elements are collected here, above the lock, so they are released only after the
    // mutex; one of them may hold a Python reference.
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    // The sign is tested first because a negative count cast to std::size_t would turn into a huge
    // number.
    if (count < 0 || copy.size() != static_cast<std::size_t>(count)) {
        pending.set("System.ArgumentException", "The source has " + std::to_string(copy.size()) +
                                                    " elements, not " + std::to_string(count) + ".");
        return -1;
    }
    // All positions are checked before the first write, so a bad slice leaves the collection
    // unchanged.
    const auto size = static_cast<std::int64_t>(self->items.size());
    for (std::int32_t i = 0; i < count; ++i) {
        // Worked out in 64 bits because i times step can exceed an int32, as with 3 times
        // 1000000000. For start 4, count 3 and step -2 the positions are 4, 2 and 0.
        const std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return -1;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(start + static_cast<std::int64_t>(i) * step);
        // The old element is moved out before its place is overwritten; assigning straight over it
        // would release it under the lock.
        dropped.push_back(std::move(self->items[at]));
        self->items[at] = std::move(copy[static_cast<std::size_t>(i)]);
    }
    // The whole slice counts as one change, and an empty one with count 0 counts too.
    ++self->version;
    return 1;
}

}  // namespace standin::interop::generic_items
