// What the generic collection tables (generic_lists.cpp,
// generic_readonly.cpp) share: the receiver checks, reads and writes of a
// collection's items, the elements as they come in through a delegate in
// the form of the code's kind, and the searches and reorderings that the
// list and array tables run alike.
#pragma once

#include "generic/generic_catalogue.h"
#include "standin/runtime/standin_runtime.h"

#include <optional>
#include <string>
#include <vector>

namespace standin::interop::generic_items {

// ArgumentOutOfRangeException's text for an index outside the items.
extern const char* const kOutOfRange;

// A .NET exception raised once the runtime's lock is released: declare it
// before the Lock (the exception callback is Python code).
struct PendingRaise {
    std::string type;
    std::string message;
    bool any = false;
    void set(std::string exception_type, std::string text) {
        type = std::move(exception_type);
        message = std::move(text);
        any = true;
    }
    PendingRaise() = default;
    PendingRaise(const PendingRaise&) = delete;
    ~PendingRaise();
};

// The receiver as an object of the table's type, or null after raising.
ObjectRef self_as(ClrHandle handle, const TypeInfo* target);
// The same for operations that change the number of elements: an array
// raises "Collection was of a fixed size.", a read-only collection
// "Collection is read-only." (NotSupportedException both).
ObjectRef resizable_self(ClrHandle handle, const TypeInfo* target);
// The same for operations that replace elements: a read-only collection
// raises "Collection is read-only."; an array may be written.
ObjectRef writable_self(ClrHandle handle, const TypeInfo* target);

std::int32_t size_of(const ObjectRef& object);
// The element at index, or nullopt outside the items.
std::optional<Value> item_at(const ObjectRef& object, std::int32_t index);
// Replaces one element; false outside the items.
bool store_at(const ObjectRef& object, std::int32_t index, Value value);
// A value-type element as the collection's own copy.
Value own_copy(const Value& value);
// A bound as list.index and list.insert read it: negative counts from the
// end once, then clamped to 0..length.
std::int32_t clamp_bound(std::int32_t bound, std::int32_t length);
// The object of a handle (null for 0); false after raising for a handle
// that is not live.
bool live_object(ClrHandle handle, ObjectRef& object);

// An element coming in, in the form of the code's kind (false after
// raising):
//   class          its handle (0: null); int64 the number
//   int32, double  the number
//   string         a StrView (length -1: null)
//   HandleArg      a value type (kind 1, or 0 with a value handle); an
//                  interface (kind 0 or 1, any object; 0: null); a nested
//                  list (kind 0 a collection of the inner code or null;
//                  2 and 3 a Python list or sequence, read into a new List
//                  of the inner code)
//   VariantArg     an object element (element_from_variant)
bool element_in(int code, std::int64_t value, Value& out);
bool element_in(int code, std::int32_t value, Value& out);
bool element_in(int code, double value, Value& out);
bool element_in(int code, const StrView* view, Value& out);
bool element_in(int code, const HandleArg* argument, Value& out);
bool element_in(int code, const VariantArg* argument, Value& out);

// The number of equal elements (the first only: 1 or 0).
std::int32_t count_of(const ObjectRef& self, const Value& element, bool first_only);
// The position of the first equal element between the bounds (read as
// list.index reads them), or -1.
std::int32_t index_by(const ObjectRef& self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                      std::int32_t stop, const Value& element);
void reverse(const ObjectRef& self);
// The default comparer of the element: numbers of an int32, int64 or
// float64 code, strings ordinally (null first); the elements of other
// kinds are not comparable, which .NET finds as soon as two of them meet.
void sort(int code, const ObjectRef& self, std::int32_t descending);

// The control standin_generic_set_decline_bulk is on for the collection.
bool declines_bulk(const ObjectRef& self);
// The source of a bulk operation: a collection of the code named by the
// HandleArg, or null (not handled, no error).  *failed is set after raising.
ObjectRef bulk_source(int code, const HandleArg* operand, bool* failed);
// The source's elements, value types copied.
std::vector<Value> copied_items(const ObjectRef& source);
// MpSetItems: the source's count elements to start, start + step, ...;
// 1 done, 0 not handled (changes nothing), -1 after raising.
std::int32_t mp_set_items(int code, const ObjectRef& self, const HandleArg* source, std::int32_t start,
                          std::int32_t count, std::int32_t step);

}  // namespace standin::interop::generic_items
