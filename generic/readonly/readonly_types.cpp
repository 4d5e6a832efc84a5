/*
 * Fills in the Python type slots of the generic read-only list, read-only collection and array
 * types, for each kind and element code the installer is run on. The method, property, sequence
 * and mapping tables are variable templates keyed by kind and code. Their entries come from two
 * families: casting methods fed by the kind's readiness check and type delegates, and collection
 * slots driven by the kind's operations descriptor. The install step stores pointers to these
 * tables in the type objects, so a Python call goes from a slot through the descriptor to the .NET
 * delegates.
 */
#include "generic/readonly/readonly_types.h"

#include <cstddef>
#include <utility>

#include "generic/enumerable/collection_types.h"
#include "generic/enumerable/generic_types.h"
#include "generic/readonly/readonly_converters.h"
#include "generic/readonly/readonly_ops.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

// The readiness check of a kind.
template <std::uint16_t Kind, int C>
bool kind_check() {
    // The branches must stay `if constexpr`: each check static-asserts that the code has that
    // kind, so a plain `if` would instantiate all three and fail to compile for a code with only
    // an array type.
    if constexpr (Kind == kIReadOnlyList) {
        return readonly_list_check<C>();
    } else if constexpr (Kind == kIReadOnlyCol) {
        return readonly_collection_check<C>();
    } else {
        return array_check<C>();
    }
}

// The type operations: a read-only list's from its list table, a read-only
// collection's from its collection table (both interfaces); an array's from
// its array table (a class).
template <std::uint16_t Kind, int C>
CastingDelegates readonly_casting_delegates() {
    if constexpr (Kind == kArray) {
        return class_casting_delegates(array_api<C>());
    } else {
        // items() rather than collection(): for a read-only list the latter is the read-only
        // collection table, whose type operations belong to the other interface.
        return interface_casting_delegates(ReadOnlyAccess<Kind, C>::items());
    }
}

template <std::uint16_t Kind, int C>
using Casting = CastingMethods<
    kCollectionCasting<Kind, C, kind_check<Kind, C>, readonly_casting_delegates<Kind, C>, Kind == kArray>>;
// The descriptor is built by a function that is not constexpr, so it is bound here by reference,
// which gives each kind and code its own set of plain functions that fit C slots.
template <std::uint16_t Kind, int C>
using Slots = CollectionSlots<kReadOnlyOps<Kind, C>>;

template <std::uint16_t Kind, int C>
PyMethodDef readonly_list_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef readonly_collection_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef array_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_GENERIC_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyGetSetDef readonly_getset[] = {
    {const_cast<char*>("length"), Slots<Kind, C>::length_property, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A read-only list reads by position but writes nothing; a read-only
// collection has no item slots; an array reads and writes by position.  No
// kind has the in-place forms.
template <std::uint16_t Kind, int C>
PySequenceMethods readonly_sequence = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::concat,
    Slots<Kind, C>::repeat,
    Kind == kIReadOnlyCol ? nullptr : Slots<Kind, C>::item,
    nullptr,
    Kind == kArray ? Slots<Kind, C>::ass_item : nullptr,
    nullptr,
    Slots<Kind, C>::contains,
    nullptr,
    nullptr,
};

// Python sends both `a[i] = v` and `del a[i]` to the third slot, the deletion with a null value;
// the array descriptor's no_removal covers that second case.
template <std::uint16_t Kind, int C>
PyMappingMethods readonly_mapping = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::subscript,
    Kind == kArray ? Slots<Kind, C>::ass_subscript : nullptr,
};

template <std::uint16_t Kind, int C>
void install_kind() {
    PyTypeObject* type = generic_type(Kind, C);
    // The check is passed as a function and not called here, so this line binds no delegates.
    type->tp_new = checked_wrapper_new<kind_check<Kind, C>>;  // IReadOnlyListWrapper_<H>_new and its kin
    type->tp_getset = readonly_getset<Kind, C>;
    type->tp_as_sequence = &readonly_sequence<Kind, C>;
    if constexpr (Kind == kIReadOnlyList) {
        type->tp_methods = readonly_list_methods<Kind, C>;
        type->tp_as_mapping = &readonly_mapping<Kind, C>;
    } else if constexpr (Kind == kIReadOnlyCol) {
        type->tp_methods = readonly_collection_methods<Kind, C>;
    } else {
        type->tp_methods = array_methods<Kind, C>;
        type->tp_as_mapping = &readonly_mapping<Kind, C>;
    }
}

struct ReadOnlyInstaller {
    // A kind added here also needs its own branch in kind_check and install_kind, whose final
    // `else` would otherwise treat it as an array.
    static constexpr bool wanted(std::uint16_t kind) {
        return kind == kIReadOnlyList || kind == kIReadOnlyCol || kind == kArray;
    }
    template <std::uint16_t Kind, int C>
    static void install() {
        install_kind<Kind, C>();
    }
};

}  // namespace

void install_readonly_types() {
    install_kinds<ReadOnlyInstaller>();
    install_readonly_element_converters();
}

}  // namespace velmora::generic
