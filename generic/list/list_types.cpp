/*
 * Fills in the Python type objects of three generic kinds, kList, kIList and kICol, for the
 * element codes that install_kinds supplies. For each pair of Kind and C the templates below stamp
 * out static method, property, sequence and mapping tables, and install_kind stores their
 * addresses in the type object that generic_type returns. The entries lead to two sets of
 * functions: Casting for the type operations and Slots for the collection behaviour over the
 * kListOps descriptor. Types keep pointers into these tables, so the tables need static storage,
 * and they must be attached before PyType_Ready runs.
 */
#include "generic/list/list_types.h"

#include <cstddef>
#include <utility>

#include "generic/enumerable/collection_types.h"
#include "generic/enumerable/generic_types.h"
#include "generic/list/list_converters.h"
#include "generic/list/list_ops.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

// The readiness check of a kind.
template <std::uint16_t Kind, int C>
bool kind_check() {
    // The choice is made at compile time and the discarded branches are not instantiated. Whatever
    // is neither kList nor kIList lands in the last branch, so a further kind would need a branch
    // of its own here.
    if constexpr (Kind == kList) {
        return list_check<C>();
    } else if constexpr (Kind == kIList) {
        return ilist_check<C>();
    } else {
        return icol_check<C>();
    }
}

// The type operations: a list's from its List table (a class), a list
// interface's from its CntList table, a collection interface's from its
// CntCollection table (both interfaces).
template <std::uint16_t Kind, int C>
CastingDelegates list_casting_delegates() {
    if constexpr (Kind == kList) {
        return class_casting_delegates(list_api<C>());
    } else {
        return interface_casting_delegates(ListAccess<Kind, C>::items());
    }
}

// Binds the readiness check and the type operations into the casting methods as template
// arguments. The last argument is true for kList alone, the one kind whose delegates are taken
// from a class table.
template <std::uint16_t Kind, int C>
using Casting =
    CastingMethods<kCollectionCasting<Kind, C, kind_check<Kind, C>, list_casting_delegates<Kind, C>, Kind == kList>>;
// CPython calls a slot with no context pointer, so the descriptor is part of the type: each Kind
// and C pair gets its own C functions, already tied to its kListOps.
template <std::uint16_t Kind, int C>
using Slots = CollectionSlots<kListOps<Kind, C>>;

// The METH flags must agree with the C signature behind each entry: METH_O passes one object,
// METH_VARARGS a tuple, and METH_KEYWORDS adds a dictionary for sort. The all-null entry ends the
// table.
template <std::uint16_t Kind, int C>
PyMethodDef list_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_GENERIC_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_GENERIC_METHOD("insert", (Slots<Kind, C>::insert), METH_VARARGS),
    VELMORA_GENERIC_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_GENERIC_METHOD("pop", (Slots<Kind, C>::pop), METH_VARARGS),
    VELMORA_GENERIC_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_GENERIC_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_GENERIC_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

// Offers the same names as list_methods in a different order, so a method added to one table
// normally belongs in the other too.
template <std::uint16_t Kind, int C>
PyMethodDef ilist_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_GENERIC_METHOD("insert", (Slots<Kind, C>::insert), METH_VARARGS),
    VELMORA_GENERIC_METHOD("pop", (Slots<Kind, C>::pop), METH_VARARGS),
    VELMORA_GENERIC_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_GENERIC_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_GENERIC_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_GENERIC_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_GENERIC_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

// Has no insert, pop, index, sort or reverse, since these work by position and this kind gets no
// item slots either.
template <std::uint16_t Kind, int C>
PyMethodDef icol_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<Kind, C>),
    VELMORA_GENERIC_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_GENERIC_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_GENERIC_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_GENERIC_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_GENERIC_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    VELMORA_GENERIC_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_GENERIC_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    {nullptr, nullptr, 0, nullptr},
};

// The null setter makes `length` read-only: assigning to it raises AttributeError.
template <std::uint16_t Kind, int C>
PyGetSetDef list_getset[] = {
    {const_cast<char*>("length"), Slots<Kind, C>::length_property, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The indexed kinds have every sequence slot; the collection interface no
// item slots.
template <std::uint16_t Kind, int C>
PySequenceMethods list_sequence = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::concat,
    Slots<Kind, C>::repeat,
    Kind == kICol ? nullptr : Slots<Kind, C>::item,
    nullptr,
    Kind == kICol ? nullptr : Slots<Kind, C>::ass_item,
    nullptr,
    Slots<Kind, C>::contains,
    Slots<Kind, C>::inplace_concat,
    Slots<Kind, C>::inplace_repeat,
};

// Square brackets reach subscript before the sequence item slot, with the key as written.
// PySequence_GetItem goes to the item slot instead and first adds the length to a negative index,
// so -1 on five elements arrives there as 4.
template <std::uint16_t Kind, int C>
PyMappingMethods list_mapping = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::subscript,
    Slots<Kind, C>::ass_subscript,
};

// The type pointer is used without a null test, so the type object for this Kind and C must
// already exist. PyType_Ready builds the type's dictionary from tp_methods and tp_getset, which is
// why they have to be set before it.
template <std::uint16_t Kind, int C>
void install_kind() {
    PyTypeObject* type = generic_type(Kind, C);
    type->tp_new = checked_wrapper_new<kind_check<Kind, C>>;  // ListWrapper_<H>_new and its kin
    type->tp_getset = list_getset<Kind, C>;
    type->tp_as_sequence = &list_sequence<Kind, C>;
    if constexpr (Kind == kList) {
        type->tp_methods = list_methods<Kind, C>;
        type->tp_as_mapping = &list_mapping<Kind, C>;
    } else if constexpr (Kind == kIList) {
        type->tp_methods = ilist_methods<Kind, C>;
        type->tp_as_mapping = &list_mapping<Kind, C>;
    } else {
        // No mapping table is set for this kind, in line with the null item slots in
        // list_sequence.
        type->tp_methods = icol_methods<Kind, C>;
    }
}

// The filter in wanted matters because install_kind treats every kind other than kList and kIList
// as kICol; a kArray let through would be given icol_methods.
struct ListInstaller {
    static constexpr bool wanted(std::uint16_t kind) { return kind == kList || kind == kIList || kind == kICol; }
    template <std::uint16_t Kind, int C>
    static void install() {
        install_kind<Kind, C>();
    }
};

}  // namespace

void install_list_types() {
    install_kinds<ListInstaller>();
    install_list_element_converters();
}

}  // namespace velmora::generic
