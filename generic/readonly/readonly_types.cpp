#include "generic/readonly/readonly_types.h"

#include <cstddef>
#include <utility>

#include "generic/enumerable/generic_types.h"
#include "generic/readonly/readonly_converters.h"
#include "generic/readonly/readonly_ops.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

constexpr bool is_readonly_kind(std::uint16_t kind) {
    return kind == kIReadOnlyList || kind == kIReadOnlyCol || kind == kArray;
}

// The readiness check of a kind.
template <std::uint16_t Kind, int C>
bool kind_check() {
    if constexpr (Kind == kIReadOnlyList) {
        return readonly_list_check<C>();
    } else if constexpr (Kind == kIReadOnlyCol) {
        return readonly_collection_check<C>();
    } else {
        return array_check<C>();
    }
}

// IReadOnlyListWrapper_<H>_new and its kin: the check, then an object with
// handle 0; the arguments go to the generic allocation and nowhere else.
template <std::uint16_t Kind, int C>
PyObject* readonly_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (kind_check<Kind, C>()) return nullptr;
    PyObject* object = PyType_GenericNew(type, args, kwargs);
    if (object == nullptr) return nullptr;
    set_wrapper_handle(object, 0);
    return object;
}

// The type operations: a read-only list's from its list table, a read-only
// collection's from its collection table (HandleArg operands, no
// reinterpretation); an array's from its array table (bare handles for
// btp_CastAs and btp_IsAssignable, reinterpretation through the table).
template <std::uint16_t Kind, int C>
CastingDelegates readonly_casting_delegates() {
    CastingDelegates delegates;
    if constexpr (Kind == kArray) {
        const auto& table = array_api<C>();
        delegates.type_of = table.btp_TypeOf;
        delegates.cast_to = table.btp_CastTo;
        delegates.cast_as_handle = table.btp_CastAs;
        delegates.is_assignable_handle32 = table.btp_IsAssignable;
        delegates.reinterpret_obj = table.btp_ReInterpretObj;
    } else {
        const auto& table = ReadOnlyAccess<Kind, C>::items();
        delegates.type_of = table.btp_TypeOf;
        delegates.cast_to = table.btp_CastTo;
        delegates.cast_as_arg = table.btp_CastAs;
        delegates.is_assignable_arg32 = table.btp_IsAssignable;
    }
    return delegates;
}

template <std::uint16_t Kind, int C>
const CastingType kReadOnlyCasting = {
    generic_type(Kind, C),
    kind_check<Kind, C>,
    readonly_casting_delegates<Kind, C>,
    Kind == kArray ? CastOperand::class_handle : CastOperand::handle_arg,
    Kind == kArray ? CastOperand::class_handle : CastOperand::handle_arg,
    Kind == kArray,
};

template <std::uint16_t Kind, int C>
using Casting = CastingMethods<kReadOnlyCasting<Kind, C>>;
template <std::uint16_t Kind, int C>
using Slots = CollectionSlots<kReadOnlyOps<Kind, C>>;

#define VELMORA_RO_METHOD(name, function, flags) \
    {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), flags, nullptr}

// _type_of, _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable,
// get_type, in this order.
#define VELMORA_RO_CASTING_ENTRIES(Kind, C)                                                            \
    VELMORA_RO_METHOD("_type_of", (Casting<Kind, C>::type_of), METH_NOARGS | METH_STATIC),             \
        VELMORA_RO_METHOD("_cast_to", (Casting<Kind, C>::cast_to), METH_O | METH_STATIC),              \
        VELMORA_RO_METHOD("_cast_from", cast_from_not_castable, METH_O),                               \
        VELMORA_RO_METHOD("_reinterpret_obj", (Casting<Kind, C>::reinterpret_obj), METH_O | METH_STATIC), \
        VELMORA_RO_METHOD("_cast_as", (Casting<Kind, C>::cast_as), METH_O | METH_STATIC),              \
        VELMORA_RO_METHOD("_is_assignable", (Casting<Kind, C>::is_assignable), METH_O | METH_STATIC),  \
        VELMORA_RO_METHOD("get_type", class_get_type, METH_NOARGS)

template <std::uint16_t Kind, int C>
PyMethodDef readonly_list_methods[] = {
    VELMORA_RO_CASTING_ENTRIES(Kind, C),
    VELMORA_RO_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_RO_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_RO_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_RO_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef readonly_collection_methods[] = {
    VELMORA_RO_CASTING_ENTRIES(Kind, C),
    VELMORA_RO_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_RO_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_RO_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

template <std::uint16_t Kind, int C>
PyMethodDef array_methods[] = {
    VELMORA_RO_CASTING_ENTRIES(Kind, C),
    VELMORA_RO_METHOD("index", (Slots<Kind, C>::index), METH_VARARGS),
    VELMORA_RO_METHOD("count", (Slots<Kind, C>::count), METH_O),
    VELMORA_RO_METHOD("sort", (Slots<Kind, C>::sort), METH_VARARGS | METH_KEYWORDS),
    VELMORA_RO_METHOD("reverse", (Slots<Kind, C>::reverse), METH_NOARGS),
    VELMORA_RO_METHOD("copy", (Slots<Kind, C>::copy), METH_NOARGS),
    VELMORA_RO_METHOD("contains", (Slots<Kind, C>::contains_method), METH_O),
    {nullptr, nullptr, 0, nullptr},
};

#undef VELMORA_RO_CASTING_ENTRIES
#undef VELMORA_RO_METHOD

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

template <std::uint16_t Kind, int C>
PyMappingMethods readonly_mapping = {
    Slots<Kind, C>::length,
    Slots<Kind, C>::subscript,
    Kind == kArray ? Slots<Kind, C>::ass_subscript : nullptr,
};

template <std::uint16_t Kind, int C>
void install() {
    PyTypeObject* type = generic_type(Kind, C);
    type->tp_new = readonly_new<Kind, C>;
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

template <std::size_t I>
void install_entry() {
    constexpr TypeRef ref = kReadyingOrder[I];
    if constexpr (is_readonly_kind(ref.kind)) install<ref.kind, ref.code>();
}

template <std::size_t... I>
void install_all(std::index_sequence<I...>) {
    (install_entry<I>(), ...);
}

}  // namespace

void install_readonly_types() {
    install_all(std::make_index_sequence<sizeof(kReadyingOrder) / sizeof(kReadyingOrder[0])>{});
    install_readonly_element_converters();
}

}  // namespace velmora::generic
