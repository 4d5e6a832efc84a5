// The generic tables of the list kinds, for every element code of the
// generic catalogue whose `tables` have them:
//   Velmora.Plexor.Generic.SiApiList_<code>           List`1[<code>]
//   Velmora.Plexor.Generic.SiApiCntList_<code>        the item operations of IList`1[<code>]
//   Velmora.Plexor.Generic.SiApiCntCollection_<code>  ICollection`1[<code>]
// A code whose Python kinds have no wrapper of the table's kind (List for
// the List table, IList or ICol for the collection table) gets the
// converters' table alone: btp_IsAssignable.
//
// The operations work on the collection's items as the stand-in's
// List`1 holds them (generic_collections.cpp), with the index rules of a
// Python list where the wrappers leave them to .NET: Insert and Pop count a
// negative index from the end once, Insert clamps, IndexBy reads its bounds
// as list.index does, SqInplaceRepeat empties for a count of 0 or less.
// The range-checked reads and writes answer 2 outside the items; the
// unchecked ones raise ArgumentOutOfRangeException there, as the .NET
// indexer behind them does.  Elements cross in the form of the code's kind
// (class: a handle; value type: a HandleArg in, a new handle out; int32;
// string: a StrView in, a new str out; a nested list: a HandleArg in, whose
// Python list or sequence is read through the item callbacks into a new
// List of the inner code, and a ResultRecord out).
//
// SqInplaceConcat and MpSetItems take a source that is a collection of the
// same code (anything assignable to its IEnumerable`1) and answer 1; any
// other source, and every source while the target declines
// (standin_generic_set_decline_bulk), answers 0 and changes nothing.
#include "generic/generic_catalogue.h"
#include "generic/list/list_forms.h"
#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"
#include "standin/interop/generic_elements.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <limits>
#include <utility>

namespace generic_lists {

using standin::Lock;
using standin::ObjectRef;
using standin::TypeInfo;
using standin::Value;
using velmora::generic::ElementInfo;
using velmora::generic::ElementKind;
using velmora::generic::kCodeCount;
using velmora::generic::kElements;

namespace {

using standin::interop::raise_null;
using standin::interop::run_delegate;

const char* const kOutOfRange =
    "Index was out of range. Must be non-negative and less than the size of the collection. (Parameter 'index')";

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
    ~PendingRaise() {
        if (!any) return;
        try {
            standin::raise(type, message);
        } catch (...) {
            standin::raise_current_exception();
        }
    }
};

// The receiver as an object of the table's type, or null after raising.
ObjectRef self_as(ClrHandle handle, const TypeInfo* target) {
    ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    if (!standin::is_assignable(object->type, target)) {
        standin::interop::raise_cast(object->type, target->name.c_str());
        return nullptr;
    }
    return object;
}

// The same for operations that change the number of elements (an array
// seen as an IList`1 has a fixed size).
ObjectRef resizable_self(ClrHandle handle, const TypeInfo* target) {
    ObjectRef object = self_as(handle, target);
    if (object && standin::is_fixed_size(*object)) {
        standin::raise("System.NotSupportedException", "Collection was of a fixed size.");
        return nullptr;
    }
    return object;
}

std::int32_t size_of(const ObjectRef& object) {
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int32_t>(object->items.size());
}

// The element at index, or nullopt outside the items.
std::optional<Value> item_at(const ObjectRef& object, std::int32_t index) {
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return std::nullopt;
    return object->items[static_cast<std::size_t>(index)];
}

// Replaces one element; false outside the items.  The old element goes
// after the lock (it may hold a Python reference).
bool store_at(const ObjectRef& object, std::int32_t index, Value value) {
    Value old;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return false;
    old = std::move(object->items[static_cast<std::size_t>(index)]);
    object->items[static_cast<std::size_t>(index)] = std::move(value);
    ++object->version;
    return true;
}

// A value-type element is the collection's own copy.
Value own_copy(const Value& value) {
    if (auto* object = std::get_if<ObjectRef>(&value); object && *object && (*object)->type->is_value_type)
        return standin::copy_value(**object);
    return value;
}

// A bound as list.index and list.insert read it: negative counts from the
// end once, then clamped to 0..length.
std::int32_t clamp_bound(std::int32_t bound, std::int32_t length) {
    std::int64_t value = bound;
    if (value < 0) value += length;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, length));
}

// ---------------------------------------------------------------------------
// Elements in

bool live_object(ClrHandle handle, ObjectRef& object) {
    if (handle == 0) return true;
    object = standin::object_of(handle);
    if (!object) standin::raise_invalid_handle(handle);
    return object != nullptr;
}

// A class element: its handle (0 for null).
bool element_in(int code, ClrHandle handle, Value& out) {
    ObjectRef object;
    if (!live_object(handle, object)) return false;
    if (!object) {
        out = std::monostate{};
        return true;
    }
    if (object->type->is_value_type || standin::python_of(object)) {
        standin::interop::refuse_element(kElements[code], object);
        return false;
    }
    out = object;
    return true;
}

// An int32 element.
bool element_in(int, std::int32_t value, Value& out) {
    out = std::int64_t{value};
    return true;
}

// A string element (length -1: null).
bool element_in(int, const StrView* view, Value& out) {
    if (!view) return raise_null("item"), false;
    if (view->length == -1) {
        out = std::monostate{};
        return true;
    }
    std::optional<std::u16string> text = standin::str_view_text(*view);
    if (!text) {
        standin::raise("System.ArgumentException", "The string view cannot be read. (Parameter 'item')");
        return false;
    }
    out = std::move(*text);
    return true;
}

// A value-type element (a HandleArg of kind 1, or 0 with a value handle)
// or a nested list (kind 0 a List of the inner code or null; 2 and 3 a
// Python list or sequence, read into a new List of the inner code).
bool element_in(int code, const HandleArg* argument, Value& out) {
    if (!argument) return raise_null("item"), false;
    const ElementInfo& info = kElements[code];
    if (info.kind == ElementKind::nested_list) {
        const TypeInfo* inner = standin::generic_types(info.nested)->list;
        if (argument->kind == 2 || argument->kind == 3) {
            std::vector<Value> items;
            if (!standin::read_python_items(info.nested, argument->kind,
                                            reinterpret_cast<PyObjectRef>(argument->value), items))
                return false;
            out = standin::new_collection(inner, std::move(items));
            return true;
        }
        ObjectRef object;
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
        out = object;
        return true;
    }
    // A value type.
    if (argument->kind != 0 && argument->kind != 1) {
        standin::raise("System.ArgumentException",
                       "HandleArg kind " + std::to_string(argument->kind) + " is no value. (Parameter 'item')");
        return false;
    }
    ObjectRef object;
    if (!live_object(static_cast<ClrHandle>(argument->value), object)) return false;
    if (!object) return standin::raise_null_reference(), false;
    if (!object->type->is_value_type) {
        standin::interop::refuse_element(info, object);
        return false;
    }
    out = standin::copy_value(*object);
    return true;
}

// ---------------------------------------------------------------------------
// Operations over the items

void add(const ObjectRef& self, Value element) {
    Lock lock(standin::runtime_mutex());
    self->items.push_back(std::move(element));
    ++self->version;
}

void insert(const ObjectRef& self, std::int32_t index, Value element) {
    Lock lock(standin::runtime_mutex());
    std::int32_t at = clamp_bound(index, static_cast<std::int32_t>(self->items.size()));
    self->items.insert(self->items.begin() + at, std::move(element));
    ++self->version;
}

std::int32_t remove(const ObjectRef& self, const Value& element) {
    Value removed;
    Lock lock(standin::runtime_mutex());
    for (auto it = self->items.begin(); it != self->items.end(); ++it) {
        if (standin::elements_equal(*it, element)) {
            removed = std::move(*it);
            self->items.erase(it);
            ++self->version;
            return 1;
        }
    }
    return 0;
}

std::int32_t remove_at(const ObjectRef& self, std::int32_t index) {
    Value removed;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) return 2;
    removed = std::move(self->items[static_cast<std::size_t>(index)]);
    self->items.erase(self->items.begin() + index);
    ++self->version;
    return 0;
}

void clear(const ObjectRef& self) {
    std::vector<Value> dropped;
    Lock lock(standin::runtime_mutex());
    dropped.swap(self->items);
    ++self->version;
}

std::int32_t count_of(const ObjectRef& self, const Value& element, bool first_only) {
    Lock lock(standin::runtime_mutex());
    std::int32_t count = 0;
    for (const Value& v : self->items) {
        if (standin::elements_equal(v, element)) {
            ++count;
            if (first_only) break;
        }
    }
    return count;
}

std::int32_t index_by(const ObjectRef& self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                      std::int32_t stop, const Value& element) {
    Lock lock(standin::runtime_mutex());
    auto size = static_cast<std::int32_t>(self->items.size());
    std::int32_t from = has_start ? clamp_bound(start, size) : 0;
    std::int32_t to = has_stop ? clamp_bound(stop, size) : size;
    for (std::int32_t i = from; i < to; ++i)
        if (standin::elements_equal(self->items[static_cast<std::size_t>(i)], element)) return i;
    return -1;
}

void reverse(const ObjectRef& self) {
    Lock lock(standin::runtime_mutex());
    std::reverse(self->items.begin(), self->items.end());
    ++self->version;
}

// The default comparer of the element: numbers of an int32 code, strings
// ordinally (null first); the elements of other kinds are not comparable,
// which .NET finds as soon as two of them meet.
void sort(int code, const ObjectRef& self, std::int32_t descending) {
    const ElementKind kind = kElements[code].kind;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    if (self->items.size() < 2) {
        ++self->version;
        return;
    }
    std::function<bool(const Value&, const Value&)> less;
    if (kind == ElementKind::int32) {
        auto number = [](const Value& v) {
            const auto* n = std::get_if<std::int64_t>(&v);
            return n ? *n : std::numeric_limits<std::int64_t>::min();
        };
        less = [number](const Value& a, const Value& b) { return number(a) < number(b); };
    } else if (kind == ElementKind::string) {
        less = [](const Value& a, const Value& b) {
            const auto* x = std::get_if<std::u16string>(&a);
            const auto* y = std::get_if<std::u16string>(&b);
            if (!x || !y) return !x && y;
            return *x < *y;
        };
    } else {
        pending.set("System.InvalidOperationException", "Failed to compare two elements in the array.");
        return;
    }
    if (descending)
        std::stable_sort(self->items.begin(), self->items.end(),
                         [&](const Value& a, const Value& b) { return less(b, a); });
    else
        std::stable_sort(self->items.begin(), self->items.end(), less);
    ++self->version;
}

// count <= 0 empties the collection, as list *= does.  A result longer
// than any .NET collection raises OutOfMemoryException.
void inplace_repeat(const ObjectRef& self, std::int32_t count) {
    std::vector<Value> dropped;
    bool too_long = false;
    {
        Lock lock(standin::runtime_mutex());
        const std::size_t size = self->items.size();
        if (count <= 0) {
            dropped.swap(self->items);
        } else if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) /
                              static_cast<std::size_t>(count)) {
            too_long = true;
        } else if (size != 0) {
            std::vector<Value> once = self->items;
            self->items.reserve(size * static_cast<std::size_t>(count));
            for (std::int32_t i = 1; i < count; ++i)
                for (const Value& v : once) self->items.push_back(own_copy(v));
        }
        if (!too_long) ++self->version;
    }
    if (too_long) standin::raise("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
}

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
    if (operand->kind != 0 && operand->kind != 1) return nullptr;
    ObjectRef object;
    if (!live_object(static_cast<ClrHandle>(operand->value), object)) {
        *failed = true;
        return nullptr;
    }
    if (!object || !standin::is_assignable(object->type, standin::generic_types(code)->ienumerable)) return nullptr;
    return object;
}

std::vector<Value> copied_items(const ObjectRef& source) {
    Lock lock(standin::runtime_mutex());
    std::vector<Value> copy;
    copy.reserve(source->items.size());
    for (const Value& v : source->items) copy.push_back(own_copy(v));
    return copy;
}

std::int32_t inplace_concat(int code, const ObjectRef& self, const HandleArg* other) {
    if (declines_bulk(self)) return 0;
    bool failed = false;
    ObjectRef source = bulk_source(code, other, &failed);
    if (failed) return -1;
    if (!source) return 0;
    std::vector<Value> copy = copied_items(source);  // the receiver itself included
    Lock lock(standin::runtime_mutex());
    self->items.insert(self->items.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
    ++self->version;
    return 1;
}

std::int32_t mp_set_items(int code, const ObjectRef& self, const HandleArg* source_arg, std::int32_t start,
                          std::int32_t count, std::int32_t step) {
    if (declines_bulk(self)) return 0;
    bool failed = false;
    ObjectRef source = bulk_source(code, source_arg, &failed);
    if (failed) return -1;
    if (!source) return 0;
    std::vector<Value> copy = copied_items(source);  // the receiver itself included
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    if (count < 0 || copy.size() != static_cast<std::size_t>(count)) {
        pending.set("System.ArgumentException", "The source has " + std::to_string(copy.size()) +
                                                    " elements, not " + std::to_string(count) + ".");
        return -1;
    }
    const auto size = static_cast<std::int64_t>(self->items.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return -1;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(start + static_cast<std::int64_t>(i) * step);
        dropped.push_back(std::move(self->items[at]));
        self->items[at] = std::move(copy[static_cast<std::size_t>(i)]);
    }
    ++self->version;
    return 1;
}

// Removes count elements at start, start + step, ... (all checked first).
// `lowest_first`: the List table's form, where step -1 names the lowest
// index of a run of count elements; the IList tables always send the
// highest index.
void mp_remove_items(const ObjectRef& self, std::int32_t start, std::int32_t count, std::int32_t step,
                     bool lowest_first) {
    if (step == 0) {
        standin::raise("System.ArgumentException", "The step cannot be zero. (Parameter 'step')");
        return;
    }
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return;
    }
    if (lowest_first && step == -1) {
        start = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + count - 1,
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    const auto size = static_cast<std::int64_t>(self->items.size());
    std::vector<std::int64_t> positions;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return;
        }
        positions.push_back(at);
    }
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::int64_t at : positions) {
        dropped.push_back(std::move(self->items[static_cast<std::size_t>(at)]));
        self->items.erase(self->items.begin() + at);
    }
    if (count > 0) ++self->version;
}

void ensure_capacity(const ObjectRef& self, std::int32_t count) {
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'capacity')");
        return;
    }
    Lock lock(standin::runtime_mutex());
    self->items.reserve(self->items.size() + static_cast<std::size_t>(count));
}

// ---------------------------------------------------------------------------
// The delegates of one code and table

enum class Table { list, cnt_list, cnt_collection };

template <int C, Table T>
struct Ops {
    static constexpr ElementInfo kInfo = kElements[C];
    static constexpr auto kListName = velmora::generic::join_code("Velmora.Plexor.Generic.SiApiList_", kInfo.code);
    static constexpr auto kCntListName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntList_", kInfo.code);
    static constexpr auto kCntCollectionName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntCollection_", kInfo.code);

    static const char* name() {
        if constexpr (T == Table::list) return kListName.data();
        else if constexpr (T == Table::cnt_list) return kCntListName.data();
        else return kCntCollectionName.data();
    }
    // Made once and never destroyed.
    static const standin::GenericTypes& types() {
        static const standin::GenericTypes* made = standin::generic_types(C);
        return *made;
    }
    static const TypeInfo* target() {
        if constexpr (T == Table::list) return types().list;
        else if constexpr (T == Table::cnt_list) return types().ilist;
        else return types().icollection;
    }
    static const char* target_name() { return target()->name.c_str(); }

    // The type operations.  The List table takes a bare class handle in
    // btp_CastAs and btp_IsAssignable, the interface tables a HandleArg.
    static std::int32_t btp_TypeOf(ClrHandle* out) {
        return run_delegate<std::int32_t>(
            name(), "btp_TypeOf", [&] { return standin::interop::type_of(target_name(), out); }, out);
    }
    static std::int32_t btp_CastTo(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            name(), "btp_CastTo", [&] { return standin::interop::cast(target_name(), operand, out, true); },
            operand, out);
    }
    static std::int32_t btp_ReInterpretObj(ClrHandle object, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            name(), "btp_ReInterpretObj", [&] { return standin::interop::reinterpret(target_name(), object, out); },
            object, out);
    }
    static std::int32_t btp_CastAsHandle(ClrHandle object, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            name(), "btp_CastAs",
            [&] {
                const HandleArg operand{0, static_cast<std::intptr_t>(object)};
                return standin::interop::cast(target_name(), &operand, out, false);
            },
            object, out);
    }
    static std::int32_t btp_IsAssignableHandle(ClrHandle object) {
        return run_delegate<std::int32_t>(
            name(), "btp_IsAssignable",
            [&] {
                const HandleArg operand{0, static_cast<std::intptr_t>(object)};
                return std::int32_t{standin::interop::assignable(target_name(), &operand)};
            },
            object);
    }
    static std::int32_t btp_CastAsArg(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            name(), "btp_CastAs", [&] { return standin::interop::cast(target_name(), operand, out, false); },
            operand, out);
    }
    static std::int32_t btp_IsAssignableArg(const HandleArg* operand) {
        return run_delegate<std::int32_t>(
            name(), "btp_IsAssignable",
            [&] { return std::int32_t{standin::interop::assignable(target_name(), operand)}; }, operand);
    }
};

// The element delegates of a code whose kind crosses as Form<kind>.
template <int C, Table T>
struct Items : Ops<C, T> {
    using Base = Ops<C, T>;
    using Base::name;
    using Base::target;
    // How an element goes in and what a read writes (list_forms.h).
    using In = velmora::generic::element_in_t<C>;
    using Out = velmora::generic::element_out_t<C>;
    static constexpr bool kNested = kElements[C].kind == ElementKind::nested_list;

    // The receiver and the converted element, or null after raising.
    static ObjectRef with_element(ClrHandle self, In element, Value& value, bool resizing) {
        ObjectRef object = resizing ? resizable_self(self, target()) : self_as(self, target());
        if (!object || !element_in(C, element, value)) return nullptr;
        return object;
    }

    static std::int32_t SqLength(ClrHandle self) {
        return run_delegate<std::int32_t>(
            name(), "SqLength",
            [&] {
                ObjectRef object = self_as(self, target());
                return object ? size_of(object) : -1;
            },
            self);
    }
    static void Add(ClrHandle self, In element) {
        run_delegate<void>(
            name(), "Add",
            [&] {
                Value value;
                if (ObjectRef object = with_element(self, element, value, true)) add(object, std::move(value));
            },
            self, element);
    }
    static std::int32_t Remove(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            name(), "Remove",
            [&] {
                Value value;
                ObjectRef object = with_element(self, element, value, true);
                return object ? remove(object, value) : 0;
            },
            self, element);
    }
    static void Clear(ClrHandle self) {
        run_delegate<void>(
            name(), "Clear",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) clear(object);
            },
            self);
    }
    static std::int32_t SqContains(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            name(), "SqContains",
            [&] {
                Value value;
                ObjectRef object = with_element(self, element, value, false);
                return object ? count_of(object, value, true) : 0;
            },
            self, element);
    }
    static std::int32_t CountOf(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            name(), "CountOf",
            [&] {
                Value value;
                ObjectRef object = with_element(self, element, value, false);
                return object ? count_of(object, value, false) : 0;
            },
            self, element);
    }
    static std::int32_t SqGetItem(ClrHandle self, std::int32_t index, Out* out) {
        return run_delegate<std::int32_t>(
            name(), "SqGetItem",
            [&]() -> std::int32_t {
                ObjectRef object = self_as(self, target());
                if (!object) return -1;
                if (!out) return raise_null("item"), -1;
                std::optional<Value> item = item_at(object, index);
                if (!item) return 2;
                return standin::interop::write_element(C, *item, out);
            },
            self, index, out);
    }
    // The element, or the zero value after raising.
    static Out unchecked_read(ClrHandle self, std::int32_t index) {
        Out element{};
        ObjectRef object = self_as(self, target());
        if (!object) return element;
        std::optional<Value> item = item_at(object, index);
        if (!item) {
            standin::raise("System.ArgumentOutOfRangeException", kOutOfRange);
            return element;
        }
        if (standin::interop::write_element(C, *item, &element) != 0) return Out{};
        return element;
    }
    static Out SqGetItemNoCheck(ClrHandle self, std::int32_t index) {
        return run_delegate<Out>(name(), "SqGetItemNoCheck", [&] { return unchecked_read(self, index); }, self,
                                 index);
    }
    static void SqGetItemNoCheckRecord(ClrHandle self, std::int32_t index, ResultRecord* out) {
        run_delegate<void>(
            name(), "SqGetItemNoCheck",
            [&] {
                if (!out) return raise_null("item");
                *out = ResultRecord{0, 0, 0};
                *out = unchecked_read(self, index);
            },
            self, index, out);
    }
    static std::int32_t SqSetItem(ClrHandle self, std::int32_t index, In element) {
        return run_delegate<std::int32_t>(
            name(), "SqSetItem",
            [&]() -> std::int32_t {
                ObjectRef object = self_as(self, target());
                if (!object) return -1;
                if (index < 0 || index >= size_of(object)) return 2;
                Value value;
                if (!element_in(C, element, value)) return -1;
                return store_at(object, index, std::move(value)) ? 0 : 2;
            },
            self, index, element);
    }
    static void SqSetItemNoChek(ClrHandle self, std::int32_t index, In element) {
        run_delegate<void>(
            name(), "SqSetItemNoChek",
            [&] {
                Value value;
                ObjectRef object = with_element(self, element, value, false);
                if (object && !store_at(object, index, std::move(value)))
                    standin::raise("System.ArgumentOutOfRangeException", kOutOfRange);
            },
            self, index, element);
    }
    static void Insert(ClrHandle self, std::int32_t index, In element) {
        run_delegate<void>(
            name(), "Insert",
            [&] {
                Value value;
                if (ObjectRef object = with_element(self, element, value, true))
                    insert(object, index, std::move(value));
            },
            self, index, element);
    }
    static std::int32_t RemoveAt(ClrHandle self, std::int32_t index) {
        return run_delegate<std::int32_t>(
            name(), "RemoveAt",
            [&] {
                ObjectRef object = resizable_self(self, target());
                return object ? remove_at(object, index) : -1;
            },
            self, index);
    }
    // has_index 0: the last element; else the index, counted from the end
    // once when negative.
    static std::int32_t Pop(ClrHandle self, std::int32_t has_index, std::int32_t index, Out* out) {
        return run_delegate<std::int32_t>(
            name(), "Pop",
            [&]() -> std::int32_t {
                ObjectRef object = resizable_self(self, target());
                if (!object) return -1;
                if (!out) return raise_null("item"), -1;
                Value removed;
                {
                    Lock lock(standin::runtime_mutex());
                    const auto size = static_cast<std::int64_t>(object->items.size());
                    if (size == 0) return 1;
                    std::int64_t at = has_index ? index : size - 1;
                    if (at < 0) at += size;
                    if (at < 0 || at >= size) return 2;
                    removed = std::move(object->items[static_cast<std::size_t>(at)]);
                    object->items.erase(object->items.begin() + at);
                    ++object->version;
                }
                return standin::interop::write_element(C, removed, out);
            },
            self, has_index, index, out);
    }
    static std::int32_t SqInplaceConcat(ClrHandle self, const HandleArg* other) {
        return run_delegate<std::int32_t>(
            name(), "SqInplaceConcat",
            [&] {
                ObjectRef object = resizable_self(self, target());
                return object ? inplace_concat(C, object, other) : -1;
            },
            self, other);
    }
    static void SqInplaceRepeat(ClrHandle self, std::int32_t count) {
        run_delegate<void>(
            name(), "SqInplaceRepeat",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) inplace_repeat(object, count);
            },
            self, count);
    }
    static std::int32_t MpSetItems(ClrHandle self, const HandleArg* source, std::int32_t start, std::int32_t count,
                                   std::int32_t step) {
        return run_delegate<std::int32_t>(
            name(), "MpSetItems",
            [&] {
                ObjectRef object = self_as(self, target());
                return object ? mp_set_items(C, object, source, start, count, step) : -1;
            },
            self, source, start, count, step);
    }
    static void MpRemoveItems(ClrHandle self, std::int32_t start, std::int32_t count, std::int32_t step) {
        run_delegate<void>(
            name(), "MpRemoveItems",
            [&] {
                if (ObjectRef object = resizable_self(self, target()))
                    mp_remove_items(object, start, count, step, T == Table::list);
            },
            self, start, count, step);
    }
    static void Reverse(ClrHandle self) {
        run_delegate<void>(
            name(), "Reverse",
            [&] {
                if (ObjectRef object = self_as(self, target())) reverse(object);
            },
            self);
    }
    static void Sort(ClrHandle self, std::int32_t descending) {
        run_delegate<void>(
            name(), "Sort",
            [&] {
                if (ObjectRef object = self_as(self, target())) sort(C, object, descending);
            },
            self, descending);
    }
    static std::int32_t IndexBy(ClrHandle self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                                std::int32_t stop, In element) {
        return run_delegate<std::int32_t>(
            name(), "IndexBy",
            [&] {
                Value value;
                ObjectRef object = with_element(self, element, value, false);
                return object ? index_by(object, has_start, start, has_stop, stop, value) : -1;
            },
            self, has_start, start, has_stop, stop, element);
    }
    static void EnsureCapacity(ClrHandle self, std::int32_t count) {
        run_delegate<void>(
            name(), "EnsureCapacity",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) ensure_capacity(object, count);
            },
            self, count);
    }
};

// add, once the function is checked against the C form the module binds.
template <class Form, class F>
void add_checked(const char* type_name, const char* method, F function);

template <class F>
void add(const char* type_name, const char* method, F function) {
    standin::interop::register_delegate(type_name, method, reinterpret_cast<void*>(function));
}

template <class Form, class F>
void add_checked(const char* type_name, const char* method, F function) {
    static_assert(std::is_same_v<F, Form>, "the stand-in's function differs from the module's C form");
    add(type_name, method, function);
}

// Both sides take the forms from one description.
template <class A, class B>
inline constexpr bool kSame = std::is_same_v<A, B>;

template <int C>
void register_list_table() {
    using O = Ops<C, Table::list>;
    using Forms = velmora::generic::list_forms<C>;
    constexpr ElementInfo info = kElements[C];
    if constexpr ((info.python_kinds & velmora::generic::kList) == 0) {
        add(O::name(), "btp_IsAssignable", &O::btp_IsAssignableHandle);
    } else {
        using I = Items<C, Table::list>;
        if constexpr (I::kNested)
            static_assert(kSame<decltype(&I::SqGetItemNoCheckRecord), typename Forms::SqGetItemNoCheck>);
        else
            static_assert(kSame<decltype(&I::SqGetItemNoCheck), typename Forms::SqGetItemNoCheck>);
        const char* n = O::name();
        add_checked<typename Forms::SqLength>(n, "SqLength", &I::SqLength);
        add_checked<typename Forms::Add>(n, "Add", &I::Add);
        add_checked<typename Forms::Remove>(n, "Remove", &I::Remove);
        add_checked<typename Forms::Clear>(n, "Clear", &I::Clear);
        add_checked<typename Forms::SqContains>(n, "SqContains", &I::SqContains);
        add_checked<typename Forms::SqGetItem>(n, "SqGetItem", &I::SqGetItem);
        if constexpr (I::kNested)
            add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheckRecord);
        else
            add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheck);
        add_checked<typename Forms::SqSetItem>(n, "SqSetItem", &I::SqSetItem);
        add_checked<typename Forms::SqSetItemNoChek>(n, "SqSetItemNoChek", &I::SqSetItemNoChek);
        add_checked<typename Forms::Insert>(n, "Insert", &I::Insert);
        add_checked<typename Forms::RemoveAt>(n, "RemoveAt", &I::RemoveAt);
        add_checked<typename Forms::Pop>(n, "Pop", &I::Pop);
        add_checked<typename Forms::SqInplaceConcat>(n, "SqInplaceConcat", &I::SqInplaceConcat);
        add_checked<typename Forms::SqInplaceRepeat>(n, "SqInplaceRepeat", &I::SqInplaceRepeat);
        add_checked<typename Forms::MpSetItems>(n, "MpSetItems", &I::MpSetItems);
        add_checked<typename Forms::MpRemoveItems>(n, "MpRemoveItems", &I::MpRemoveItems);
        add_checked<typename Forms::Reverse>(n, "Reverse", &I::Reverse);
        add_checked<typename Forms::Sort>(n, "Sort", &I::Sort);
        add_checked<typename Forms::IndexBy>(n, "IndexBy", &I::IndexBy);
        add_checked<typename Forms::CountOf>(n, "CountOf", &I::CountOf);
        add_checked<typename Forms::EnsureCapacity>(n, "EnsureCapacity", &I::EnsureCapacity);
        add_checked<typename Forms::btp_TypeOf>(n, "btp_TypeOf", &O::btp_TypeOf);
        add_checked<typename Forms::btp_CastTo>(n, "btp_CastTo", &O::btp_CastTo);
        add_checked<typename Forms::btp_ReInterpretObj>(n, "btp_ReInterpretObj", &O::btp_ReInterpretObj);
        add_checked<typename Forms::btp_CastAs>(n, "btp_CastAs", &O::btp_CastAsHandle);
        add_checked<typename Forms::btp_IsAssignable>(n, "btp_IsAssignable", &O::btp_IsAssignableHandle);
    }
}

template <int C>
void register_cnt_list_table() {
    using I = Items<C, Table::cnt_list>;
    using Forms = velmora::generic::cnt_list_forms<C>;
    if constexpr (I::kNested)
        static_assert(kSame<decltype(&I::SqGetItemNoCheckRecord), typename Forms::SqGetItemNoCheck>);
    else
        static_assert(kSame<decltype(&I::SqGetItemNoCheck), typename Forms::SqGetItemNoCheck>);
    const char* n = I::name();
    add_checked<typename Forms::SqGetItem>(n, "SqGetItem", &I::SqGetItem);
    if constexpr (I::kNested)
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheckRecord);
    else
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheck);
    add_checked<typename Forms::SqSetItem>(n, "SqSetItem", &I::SqSetItem);
    add_checked<typename Forms::SqSetItemNoChek>(n, "SqSetItemNoChek", &I::SqSetItemNoChek);
    add_checked<typename Forms::Insert>(n, "Insert", &I::Insert);
    add_checked<typename Forms::RemoveAt>(n, "RemoveAt", &I::RemoveAt);
    add_checked<typename Forms::Pop>(n, "Pop", &I::Pop);
    add_checked<typename Forms::SqInplaceConcat>(n, "SqInplaceConcat", &I::SqInplaceConcat);
    add_checked<typename Forms::SqInplaceRepeat>(n, "SqInplaceRepeat", &I::SqInplaceRepeat);
    add_checked<typename Forms::MpSetItems>(n, "MpSetItems", &I::MpSetItems);
    add_checked<typename Forms::MpRemoveItems>(n, "MpRemoveItems", &I::MpRemoveItems);
    add_checked<typename Forms::Reverse>(n, "Reverse", &I::Reverse);
    add_checked<typename Forms::Sort>(n, "Sort", &I::Sort);
    add_checked<typename Forms::IndexBy>(n, "IndexBy", &I::IndexBy);
    add_checked<typename Forms::CountOf>(n, "CountOf", &I::CountOf);
    add_checked<typename Forms::btp_TypeOf>(n, "btp_TypeOf", &I::btp_TypeOf);
    add_checked<typename Forms::btp_CastTo>(n, "btp_CastTo", &I::btp_CastTo);
    add_checked<typename Forms::btp_CastAs>(n, "btp_CastAs", &I::btp_CastAsArg);
    add_checked<typename Forms::btp_IsAssignable>(n, "btp_IsAssignable", &I::btp_IsAssignableArg);
}

template <int C>
void register_cnt_collection_table() {
    using O = Ops<C, Table::cnt_collection>;
    constexpr ElementInfo info = kElements[C];
    constexpr auto kinds = info.python_kinds;
    static_assert(kSame<decltype(&O::btp_IsAssignableArg), GenericIsAssignableFn>);
    static_assert(kSame<decltype(&O::btp_TypeOf), BtpTypeOfFn>);
    static_assert(kSame<decltype(&O::btp_CastTo), BtpCastArgFn>);
    static_assert(kSame<decltype(&O::btp_CastAsArg), BtpCastArgFn>);
    if constexpr ((kinds & (velmora::generic::kIList | velmora::generic::kICol)) == 0) {
        add(O::name(), "btp_IsAssignable", &O::btp_IsAssignableArg);
    } else {
        using I = Items<C, Table::cnt_collection>;
        using Forms = velmora::generic::cnt_collection_forms<C>;
        const char* n = O::name();
        add_checked<typename Forms::SqLength>(n, "SqLength", &I::SqLength);
        add_checked<typename Forms::Add>(n, "Add", &I::Add);
        add_checked<typename Forms::Remove>(n, "Remove", &I::Remove);
        add_checked<typename Forms::Clear>(n, "Clear", &I::Clear);
        add_checked<typename Forms::SqInplaceConcat>(n, "SqInplaceConcat", &I::SqInplaceConcat);
        add_checked<typename Forms::SqInplaceRepeat>(n, "SqInplaceRepeat", &I::SqInplaceRepeat);
        add_checked<typename Forms::SqContains>(n, "SqContains", &I::SqContains);
        add_checked<typename Forms::CountOf>(n, "CountOf", &I::CountOf);
        // The collection table of a list interface has no type operations.
        if constexpr ((kinds & velmora::generic::kICol) != 0) {
            add(n, "btp_TypeOf", &O::btp_TypeOf);
            add(n, "btp_CastTo", &O::btp_CastTo);
            add(n, "btp_CastAs", &O::btp_CastAsArg);
            add(n, "btp_IsAssignable", &O::btp_IsAssignableArg);
        }
    }
}

template <int C>
void register_delegates() {
    constexpr ElementInfo info = kElements[C];
    if constexpr ((info.tables & velmora::generic::kListTable) != 0) register_list_table<C>();
    if constexpr ((info.tables & velmora::generic::kCntListTable) != 0) register_cnt_list_table<C>();
    if constexpr ((info.tables & velmora::generic::kCntCollectionTable) != 0) register_cnt_collection_table<C>();
}

template <std::size_t... I>
bool register_all(std::index_sequence<I...>) {
    (register_delegates<static_cast<int>(I)>(), ...);
    return true;
}

// Runs when the assembly is loaded, as the registrars of the other tables do.
const bool registered = register_all(std::make_index_sequence<kCodeCount>{});

}  // namespace
}  // namespace generic_lists
