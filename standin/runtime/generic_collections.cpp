// The generic collections of the stand-in runtime: the types of every
// element code of the generic catalogue, and the test controls that make
// and fill a collection of a code.  Their elements are held as .NET holds
// them: numbers, strings and null as values, objects as objects (a
// value-type element as its own copy), a Python object in a PythonValue
// that keeps its own reference.
#include "generic/generic_catalogue.h"
#include "standin/runtime/state.h"

#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace standin {

namespace {

using velmora::generic::ElementKind;
using velmora::generic::kCodeCount;
using velmora::generic::kElements;

// Puts the code in brackets after the pattern: "Name`1" and "x" give "Name`1[x]".
std::string spelled(const char* pattern, const char* code) { return std::string(pattern) + "[" + code + "]"; }

// The types built so far. A code's slot and its by_class entries are filled together in
// generic_types, under the runtime mutex.
struct Registry {
    // Starts as all null; a null slot means that the types of that code have not been asked for
    // yet.
    std::array<GenericTypes*, kCodeCount> codes{};
    // The collection classes, to find a collection's code.
    std::unordered_map<const TypeInfo*, int> by_class;
};

// Never destroyed: the types outlive every destructor.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Defines the interfaces and classes of one code, under names that carry the code. generic_types
// calls it with the lock held and once per code, and the registry then keeps the result for good.
GenericTypes* make_types(int index) {
    const char* code = kElements[index].code;
    auto* t = new GenericTypes;
    t->code = index;
    const std::string enumerable = spelled("System.Collections.Generic.IEnumerable`1", code);
    const std::string collection = spelled("System.Collections.Generic.ICollection`1", code);
    const std::string list = spelled("System.Collections.Generic.IList`1", code);
    const std::string readonly_collection = spelled("System.Collections.Generic.IReadOnlyCollection`1", code);
    const std::string readonly_list = spelled("System.Collections.Generic.IReadOnlyList`1", code);
    const std::string enumerator = spelled("System.Collections.Generic.IEnumerator`1", code);
    // Parents come before the interfaces that name them: IEnumerable, then ICollection, then
    // IList, and likewise on the read-only side.
    t->ienumerable = define_interface(enumerable, {"System.Collections.IEnumerable"});
    t->ienumerator = define_interface(enumerator, {"System.Collections.IEnumerator", "System.IDisposable"});
    t->icollection = define_interface(collection, {enumerable});
    t->ilist = define_interface(list, {collection});
    t->ireadonly_collection = define_interface(readonly_collection, {enumerable});
    t->ireadonly_list = define_interface(readonly_list, {readonly_collection});
    // Declares only the generic IEnumerable, so that a test can have a collection which offers
    // neither a generic count nor a generic index.
    t->enumerable = define_type(spelled("Velmora.Standin.Enumerable`1", code), "System.Collections.ArrayList",
                                {enumerable}, false);
    // The list and the array declare the same generic interfaces and differ in their base class. A
    // place that asks for the List class itself therefore refuses the array.
    t->list = define_type(spelled("System.Collections.Generic.List`1", code), "System.Collections.ArrayList",
                          {list, readonly_list}, false);
    t->array = define_type(spelled("Velmora.Standin.Array`1", code), "System.Array", {list, readonly_list}, false);
    // Has the read-only count but no list interface, unlike the class after it.
    t->readonly_collection_class = define_type(spelled("Velmora.Standin.ReadOnlyCollection`1", code),
                                               "System.Collections.ReadOnlyCollectionBase", {readonly_collection}, false);
    // Declares IList as well as the read-only list, though its base is a read-only one.
    t->readonly_list_class = define_type(spelled("System.Collections.ObjectModel.ReadOnlyCollection`1", code),
                                         "System.Collections.ReadOnlyCollectionBase", {list, readonly_list}, false);
    t->enumerator = define_type(spelled("Velmora.Standin.Enumerator`1", code), "", {enumerator}, false);
    return t;
}

// Compares exactly, case included. The position in kElements is the code number used everywhere
// else, and -1 for a null or unknown name makes generic_types return null.
int code_of_name(const char* code) {
    if (!code) return -1;
    for (int i = 0; i < kCodeCount; ++i)
        if (std::strcmp(kElements[i].code, code) == 0) return i;
    return -1;
}

}  // namespace

// Builds the types of a code on first use. The lock covers both the check and the build, so two
// threads cannot build the same code twice. Built types are not removed, so the pointer stays
// valid.
const GenericTypes* generic_types(int code) {
    if (code < 0 || code >= kCodeCount) return nullptr;
    Registry& r = registry();
    Lock lock(runtime_mutex());
    // A reference to the slot, so that the assignment below fills the registry itself.
    GenericTypes*& slot = r.codes[static_cast<std::size_t>(code)];
    if (!slot) {
        slot = make_types(code);
        // Enters the five collection classes but not the enumerator class, so generic_of does not
        // find an enumerator's handle by its class.
        for (const TypeInfo* type : {slot->enumerable, slot->list, slot->array, slot->readonly_collection_class,
                                      slot->readonly_list_class})
            r.by_class.emplace(type, code);
    }
    return slot;
}

ObjectRef new_generic_enumerator(int code, const ObjectRef& collection) {
    const GenericTypes* types = generic_types(code);
    if (!types || !collection) return nullptr;
    ObjectRef enumerator = new_object(types->enumerator);
    Lock lock(runtime_mutex());
    // The enumerator refers to the collection itself and does not copy its items.
    enumerator->source = collection;
    // Notes the version the collection has now. Adding elements raises it, so a later difference
    // shows a change: an enumerator made at version 3 no longer matches once an append makes it 4.
    enumerator->source_version = collection->version;
    return enumerator;
}

}  // namespace standin

// ---------------------------------------------------------------------------
// Test control

using namespace standin;

namespace {

using velmora::generic::ElementKind;
using velmora::generic::kElements;

// A generic collection of the stand-in (a class of generic_types or one
// derived from it) and its code; or an object of a described class that is
// a read-only collection of the elements of a code (the node map of a
// planar graph) or, failing that, an enumerable of them (a table file of
// rows), whose items the code's tables read as they read a generic
// collection's.
struct Generic {
    ObjectRef object;
    // Stays -1 as long as no collection was found; the kind below means something only together
    // with a valid code.
    int code = -1;
    ElementKind kind = ElementKind::object;
    explicit operator bool() const { return object != nullptr; }
};

// Looks in three steps: the object's class and its bases, then the read-only collection
// interfaces, then the enumerable ones. An unknown handle or an object that fits none gives an
// empty Generic, which callers turn into -1.
Generic generic_of(std::int64_t handle) {
    Generic g;
    ObjectRef object = object_of(handle);
    if (!object) return g;
    Lock lock(runtime_mutex());
    const auto& by_class = registry().by_class;
    // Walks from the object's own class up through its bases, so a derived class gets the code of
    // the nearest registered one.
    for (const TypeInfo* type = object->type; type; type = type->base) {
        auto found = by_class.find(type);
        if (found != by_class.end()) {
            g.object = std::move(object);
            g.code = found->second;
            g.kind = kElements[g.code].kind;
            return g;
        }
    }
    // Only codes whose types are already built can match; null slots are skipped. When several
    // fit, the lowest code wins.
    const auto& codes = registry().codes;
    for (std::size_t code = 0; code < codes.size(); ++code) {
        if (codes[code] != nullptr && is_assignable(object->type, codes[code]->ireadonly_collection)) {
            g.object = std::move(object);
            g.code = static_cast<int>(code);
            g.kind = kElements[g.code].kind;
            return g;
        }
    }
    // Starts only after the loop above has failed for each code, because a read-only collection is
    // an enumerable too. A type that is enumerable for code 2 but a read-only collection for code
    // 5 so gets 5.
    for (std::size_t code = 0; code < codes.size(); ++code) {
        if (codes[code] != nullptr && is_assignable(object->type, codes[code]->ienumerable)) {
            g.object = std::move(object);
            g.code = static_cast<int>(code);
            g.kind = kElements[g.code].kind;
            return g;
        }
    }
    return g;
}

// Adds one item and raises the version under one lock, so no enumerator made under that lock sees
// one without the other. The kind of the value is not checked here: callers do that first. The
// result is 0 so that they can return it directly.
std::int32_t append(const Generic& g, Value value) {
    Lock lock(runtime_mutex());
    g.object->items.push_back(std::move(value));
    ++g.object->version;
    return 0;
}

// Tells whether the object stands for a Python object, which a code of a reference class does not
// accept as an element.
bool python_holder(const ObjectRef& object) { return python_of(object) != nullptr; }

}  // namespace

extern "C" {

// Makes an empty collection of the given shape. Asking for the types also registers the code,
// which generic_of relies on later. An unknown code or shape gives 0.
std::int64_t standin_generic_new(const char* code, std::int32_t shape) {
    return shielded(std::int64_t{0}, [&]() -> std::int64_t {
        const GenericTypes* types = generic_types(code_of_name(code));
        if (!types) return 0;
        const TypeInfo* type = shape == kGenericEnumerable ? types->enumerable
                             : shape == kGenericList     ? types->list
                             : shape == kGenericArray    ? types->array
                             : shape == kGenericReadOnlyCollection ? types->readonly_collection_class
                             : shape == kGenericReadOnlyList       ? types->readonly_list_class
                                                         : nullptr;
        if (!type) return 0;
        return new_handle(new_collection(type));
    });
}

// Accepts whole numbers for the int32, int64 and object kinds; the floating kinds refuse them.
std::int32_t standin_generic_add_int(std::int64_t handle, std::int64_t value) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        switch (g.kind) {
        // The value is stored as an int64 for each kind, so the range has to be checked here:
        // 2147483648 is refused for int32 and accepted for int64.
        case ElementKind::int32:
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                return -1;
            return append(g, value);
        case ElementKind::int64:
        case ElementKind::object:
            return append(g, value);
        default:
            return -1;
        }
    });
}

// A batch of one, so it follows the same checks and raises the version once.
std::int32_t standin_generic_add_double(std::int64_t handle, double value) {
    return standin_generic_add_doubles(handle, &value, 1);
}

std::int32_t standin_generic_add_doubles(std::int64_t handle, const double* values, std::int32_t count) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        // Null values are accepted only with a count of 0.
        if (!g || count < 0 || (!values && count > 0)) return -1;
        if (g.kind != ElementKind::float64 && g.kind != ElementKind::float32 && g.kind != ElementKind::object)
            return -1;
        Lock lock(runtime_mutex());
        std::vector<Value>& items = g.object->items;
        // Takes the memory for the whole batch first. If that fails, no element has been added
        // yet.
        items.reserve(items.size() + static_cast<std::size_t>(count));
        // A float32 code also gets the doubles as they are; nothing is rounded here.
        for (std::int32_t i = 0; i < count; ++i) items.emplace_back(values[i]);
        // One step for the whole batch: five values raise the version by 1, and so does an empty
        // batch.
        ++g.object->version;
        return 0;
    });
}

std::int32_t standin_generic_add_str(std::int64_t handle, const char* value) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g || (g.kind != ElementKind::string && g.kind != ElementKind::object)) return -1;
        // Null adds a null element, while "" adds an empty string.
        return append(g, value ? Value(from_utf8(value)) : Value(std::monostate{}));
    });
}

std::int32_t standin_generic_add_object(std::int64_t handle, std::int64_t element_handle) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        ObjectRef element;
        // Handle 0 asks for a null element. Any other handle must name an object, so a stale one
        // gives -1 and is not taken for null.
        if (element_handle != 0) {
            element = object_of(element_handle);
            if (!element) return -1;
        }
        // Each kind has its own test for the element. The kinds not listed, such as numbers,
        // strings and nested lists, have their own add functions.
        switch (g.kind) {
        case ElementKind::value_type:
            // The collection's own copy: a later change of the value leaves it alone.
            if (!element) return append(g, std::monostate{});
            if (!element->type->is_value_type) return -1;
            return append(g, copy_value(*element));
        case ElementKind::reference_class:
            if (!element) return append(g, std::monostate{});
            // The object itself is stored, not a copy, so a later change to it shows in the
            // collection too.
            if (element->type->is_value_type || python_holder(element)) return -1;
            return append(g, element);
        case ElementKind::stream:
            if (!element) return append(g, std::monostate{});
            // Classes derived from Stream pass as well.
            if (!is_assignable(element->type, find_type("System.IO.Stream"))) return -1;
            return append(g, element);
        case ElementKind::interface_type:
        case ElementKind::object:
            // Held as a reference: value types boxed.
            if (!element) return append(g, std::monostate{});
            // Boxes a plain value only; one that is boxed already is stored as it is and not
            // wrapped a second time.
            if (element->type->is_value_type && !element->boxed) element = box_value(*element);
            return append(g, element);
        default:
            return -1;
        }
    });
}

std::int32_t standin_generic_add_python(std::int64_t handle, void* object) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        // A null pointer is refused. To add a null element to an object collection, call
        // standin_generic_add_object with element 0.
        if (!g || g.kind != ElementKind::object || !object) return -1;
        // Without the object callbacks no reference can be taken.
        const ObjectApiCallbacks* api = callbacks().object_api;
        if (!api || !api->incref_object || !api->decref_object) return -1;
        // The holder keeps a reference of its own, so the caller's reference stays with the
        // caller.
        ObjectRef holder = python_value(object);
        if (!holder) return -1;
        return append(g, holder);
    });
}

// Adds a collection as an element of a collection whose code is a nested list. An inner handle of
// 0 adds null; a handle that names no object is refused.
std::int32_t standin_generic_add_collection(std::int64_t handle, std::int64_t inner_handle) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        if (g.kind != ElementKind::nested_list && g.kind != ElementKind::nested_readonly_list) return -1;
        if (inner_handle == 0) return append(g, std::monostate{});
        ObjectRef inner = object_of(inner_handle);
        if (!inner) return -1;
        // The outer code's entry names the code of the inner elements. Its types are built here if
        // nobody asked for them before.
        const GenericTypes* inner_types = generic_types(kElements[g.code].nested);
        if (!inner_types) return -1;
        // A List of the inner element, or anything that is a read-only list of it.
        const TypeInfo* needed = g.kind == ElementKind::nested_list ? inner_types->list : inner_types->ireadonly_list;
        // The inner element code has to match as well as the shape. An Array of the right code
        // passes for a nested read-only list but not for a nested list, which needs the List
        // class.
        if (!is_assignable(inner->type, needed)) return -1;
        return append(g, inner);
    });
}

std::int32_t standin_generic_set_null_enumerator(std::int64_t handle, std::int32_t on) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        // The switch is kept as a property of the collection, so it holds for each handle to the
        // same object. Switching off stores 0 and does not remove the property.
        set_property(g.object, "standin.no_enumerator", std::int64_t{on != 0 ? 1 : 0});
        return 0;
    });
}

std::int32_t standin_generic_set_decline_bulk(std::int64_t handle, std::int32_t on) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        // Kept like the switch above, under its own name, so the two can be combined.
        set_property(g.object, "standin.decline_bulk", std::int64_t{on != 0 ? 1 : 0});
        return 0;
    });
}

std::int32_t standin_generic_set_length_offset(std::int64_t handle, std::int32_t offset) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        // The offset may be negative. It is only noted here and leaves the items alone, so
        // standin_generic_count still gives their real number.
        set_property(g.object, "standin.length_offset", std::int64_t{offset});
        return 0;
    });
}

std::int32_t standin_generic_count(std::int64_t handle) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        Generic g = generic_of(handle);
        if (!g) return -1;
        Lock lock(runtime_mutex());
        // Counts the stored items directly, without a delegate, so the switches above have no
        // effect on it.
        return static_cast<std::int32_t>(g.object->items.size());
    });
}

// Benchmarks: every element of a generic collection of a float64, int32,
// int64 or class code stepped through its GetEnumerator and MoveNext
// delegates in a C loop, no Python: the stand-in's own share of an
// iteration.  The number of elements, or -1 (bad code or handle, a
// delegate failed or is missing).
std::int64_t standin_generic_drain(const char* code, std::int64_t handle) {
    // Fetches both delegates, gets an enumerator and steps it to the end. The runtime must be
    // initialised with the interop assembly in reach, as the lookups fail otherwise and the result
    // is -1.
    return shielded(std::int64_t{-1}, [&]() -> std::int64_t {
        const int index = code_of_name(code);
        if (index < 0) return -1;
        const ElementKind kind = kElements[index].kind;
        // For these two kinds a step writes a handle into the slot, which has to be released; the
        // numeric kinds write the number itself.
        const bool handles = kind == ElementKind::value_type || kind == ElementKind::reference_class;
        if (kind != ElementKind::float64 && kind != ElementKind::int32 && kind != ElementKind::int64 && !handles)
            return -1;
        const std::string enumerable = std::string("Velmora.Plexor.Generic.SiApiEnumerable_") + code;
        const std::string enumerator = std::string("Velmora.Plexor.Generic.SiApiEnumerator_") + code;
        void* get_enumerator = nullptr;
        void* move_next = nullptr;
        if (standin_runtime_create_delegate("PxrInterop.Velmora.Terrik", enumerable.c_str(), "GetEnumerator",
                                            &get_enumerator) != 0 ||
            standin_runtime_create_delegate("PxrInterop.Velmora.Terrik", enumerator.c_str(), "MoveNext",
                                            &move_next) != 0)
            return -1;
        HandleTokenPair pair = {0, 0};
        // A call that succeeds but hands back no enumerator also counts as a failure. Nothing has
        // to be released at this point.
        if (reinterpret_cast<GenericGetEnumeratorFn>(get_enumerator)(handle, &pair) != 0 || pair.handle == 0)
            return -1;
        const auto step = reinterpret_cast<GenericMoveNextFn>(move_next);
        std::int64_t count = 0;
        for (;;) {
            // Cleared before each step, so a handle left from the step before cannot be read and
            // released twice.
            alignas(8) unsigned char slot[24] = {};
            const std::int32_t result = step(pair.handle, slot);
            // A step answers 0 when it delivered an element and 1 at the end; anything else is a
            // failure.
            if (result == 1) break;
            if (result != 0) {
                // Replaces the count reached so far but leaves by break, so that the enumerator's
                // handle is still released below.
                count = -1;
                break;
            }
            if (handles) {
                ClrHandle element = 0;
                // The slot is raw bytes, so the handle is copied out and not read through a cast
                // pointer.
                std::memcpy(&element, slot, sizeof element);
                // Without this each element would leave a live handle behind. 0 is a null element
                // and has nothing to release.
                if (element != 0) release_handle(element);
            }
            // Null elements count too: three elements with one null among them give 3.
            ++count;
        }
        // Reached after the end and after a failed step alike, as the enumerator's handle belongs
        // to this function. The collection's handle stays with the caller.
        release_handle(pair.handle);
        return count;
    });
}

}  // extern "C"
