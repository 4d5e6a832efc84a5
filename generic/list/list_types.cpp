#include "generic/list/list_types.h"

#include <cstddef>
#include <utility>

#include "generic/enumerable/generic_types.h"
#include "generic/list/list_converters.h"
#include "generic/list/list_ops.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

constexpr bool is_list_kind(std::uint16_t kind) { return kind == kList || kind == kIList || kind == kICol; }

// The readiness check of a kind.
template <std::uint16_t Kind, int C>
bool kind_check() {
    if constexpr (Kind == kList) {
        return list_check<C>();
    } else if constexpr (Kind == kIList) {
        return ilist_check<C>();
    } else {
        return icol_check<C>();
    }
}

// The type operations: a list's from its List table (bare handles for
// btp_CastAs and btp_IsAssignable), a list interface's from its CntList
// table, a collection interface's from its CntCollection table (both
// HandleArg operands).
template <std::uint16_t Kind, int C>
CastingDelegates list_casting_delegates() {
    CastingDelegates delegates;
    if constexpr (Kind == kList) {
        const auto& table = list_api<C>();
        delegates.type_of = table.btp_TypeOf;
        delegates.cast_to = table.btp_CastTo;
        delegates.cast_as_handle = table.btp_CastAs;
        delegates.is_assignable_handle32 = table.btp_IsAssignable;
        delegates.reinterpret_obj = table.btp_ReInterpretObj;
    } else {
        const auto& table = ListAccess<Kind, C>::items();
        delegates.type_of = table.btp_TypeOf;
        delegates.cast_to = table.btp_CastTo;
        delegates.cast_as_arg = table.btp_CastAs;
        delegates.is_assignable_arg32 = table.btp_IsAssignable;
    }
    return delegates;
}

template <std::uint16_t Kind, int C>
const CastingType kListCasting = {
    generic_type(Kind, C),
    kind_check<Kind, C>,
    list_casting_delegates<Kind, C>,
    Kind == kList ? CastOperand::class_handle : CastOperand::handle_arg,
    Kind == kList ? CastOperand::class_handle : CastOperand::handle_arg,
    Kind == kList,
};

template <std::uint16_t Kind, int C>
using Casting = CastingMethods<kListCasting<Kind, C>>;
template <std::uint16_t Kind, int C>
using Slots = CollectionSlots<kListOps<Kind, C>>;

#define VELMORA_LIST_METHOD(name, function, flags) \
    {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), flags, nullptr}

// _type_of, _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable,
// get_type, in this order.
#define VELMORA_LIST_CASTING_ENTRIES(Kind, C)                                                         \
    VELMORA_LIST_METHOD("_type_of", (Casting<Kind, C>::type_of), METH_NOARGS | METH_STATIC),          \
        VELMORA_LIST_METHOD("_cast_to", (Casting<Kind, C>::cast_to), METH_O | METH_STATIC),           \
        VELMORA_LIST_METHOD("_cast_from", cast_from_not_castable, METH_O),                            \
        VELMORA_LIST_METHOD("_reinterpret_obj", (Casting<Kind, C>::reinterpret_obj), METH_O | METH_STATIC), \
        VELMORA_LIST_METHOD("_cast_as", (Casting<Kind, C>::cast_as), METH_O | METH_STATIC),           \
        VELMORA_LIST_METHOD("_is_assignable", (Casting<Kind, C>::is_assignable), METH_O | METH_STATIC), \
        VELMORA_LIST_METHOD("get_type", class_get_type, METH_NOARGS)

template <std::uint16_t Kind, int C>
PyMethodDef list_methods[] = {
    VELMORA_LIST_CASTING_ENTRIES(Kind, C),
    VELMORA_LIST_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_LIST_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_LIST_METHOD("insert", (Slots<Kind, C>::insert), METH_VARARGS),
    VELMORA_LIST_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_LIST_METHOD("pop", (Slots<Kind, C>::pop), METH_VARARGS),
    VELMORA_LIST_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_LIST_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_LIST_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_LIST_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_LIST_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_LIST_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_LIST_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef ilist_methods[] = {
    VELMORA_LIST_CASTING_ENTRIES(Kind, C),
    VELMORA_LIST_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_LIST_METHOD("insert", (Slots<Kind, C>::insert), METH_VARARGS),
    VELMORA_LIST_METHOD("pop", (Slots<Kind, C>::pop), METH_VARARGS),
    VELMORA_LIST_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_LIST_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_LIST_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_LIST_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_LIST_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_LIST_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_LIST_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_LIST_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_LIST_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef icol_methods[] = {
    VELMORA_LIST_CASTING_ENTRIES(Kind, C),
    VELMORA_LIST_METHOD("append", (Slots<Kind, C>::append), METH_O),
    VELMORA_LIST_METHOD("remove", (Slots<Kind, C>::remove), METH_O),
    VELMORA_LIST_METHOD("clear", (Slots<Kind, C>::clear), METH_NOARGS),
    VELMORA_LIST_METHOD("extend", (Slots<Kind, C>::extend), METH_O),
    VELMORA_LIST_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    VELMORA_LIST_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_LIST_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    {nullptr, nullptr, 0, nullptr},
};

#undef VELMORA_LIST_CASTING_ENTRIES
#undef VELMORA_LIST_METHOD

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

template <std::uint16_t Kind, int C>
PyMappingMethods list_mapping = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::subscript,
    Slots<Kind, C>::ass_subscript,
};

template <std::uint16_t Kind, int C>
void install() {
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
        type->tp_methods = icol_methods<Kind, C>;
    }
}

template <std::size_t I>
void install_entry() {
    constexpr TypeRef ref = kReadyingOrder[I];
    if constexpr (is_list_kind(ref.kind)) install<ref.kind, ref.code>();
}

template <std::size_t... I>
void install_all(std::index_sequence<I...>) {
    (install_entry<I>(), ...);
}

}  // namespace

void install_list_types() {
    install_all(std::make_index_sequence<sizeof(kReadyingOrder) / sizeof(kReadyingOrder[0])>{});
    install_list_element_converters();
}

}  // namespace velmora::generic
