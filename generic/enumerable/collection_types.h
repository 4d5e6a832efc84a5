// What the type objects of the generic collection kinds share, filled in by
// the list and read-only subsystems: the casting descriptor of a kind and
// code, its type operations taken from one of its tables, the entries of
// its method table, and the walk over the readying order that installs a
// subsystem's kinds.  The iterator and iterable types take the casting
// entries and the interface form of the type operations too.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "generic/generic_catalogue.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

PyTypeObject* generic_type(std::uint16_t kind, int code);

// The type operations of an interface's table: HandleArg operands for
// btp_CastAs and btp_IsAssignable, no reinterpretation.
template <class Table>
CastingDelegates interface_casting_delegates(const Table& table) {
    CastingDelegates delegates;
    delegates.type_of = table.btp_TypeOf;
    delegates.cast_to = table.btp_CastTo;
    delegates.cast_as_arg = table.btp_CastAs;
    delegates.is_assignable_arg32 = table.btp_IsAssignable;
    return delegates;
}

// The type operations of a class's table: bare handles for btp_CastAs and
// btp_IsAssignable, reinterpretation through the table.
template <class Table>
CastingDelegates class_casting_delegates(const Table& table) {
    CastingDelegates delegates;
    delegates.type_of = table.btp_TypeOf;
    delegates.cast_to = table.btp_CastTo;
    delegates.cast_as_handle = table.btp_CastAs;
    delegates.is_assignable_handle32 = table.btp_IsAssignable;
    delegates.reinterpret_obj = table.btp_ReInterpretObj;
    return delegates;
}

// The casting descriptor of a collection kind and code, with its readiness
// check and its type operations; a class kind (a list, an array) takes the
// class operands and reinterprets, an interface kind neither.
template <std::uint16_t Kind, int C, bool (*Check)(), CastingDelegates (*Delegates)(), bool IsClass>
inline const CastingType kCollectionCasting = {
    generic_type(Kind, C),
    Check,
    Delegates,
    IsClass ? CastOperand::class_handle : CastOperand::handle_arg,
    IsClass ? CastOperand::class_handle : CastOperand::handle_arg,
    IsClass,
};

// A method-table entry whose function has any of the member forms.
#define VELMORA_GENERIC_METHOD(name, function, flags) \
    {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), flags, nullptr}

// _type_of, _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable,
// get_type, in this order, from the CastingMethods given.
#define VELMORA_GENERIC_CASTING_ENTRIES(...)                                                   \
    {"_type_of", __VA_ARGS__::type_of, METH_NOARGS | METH_STATIC, nullptr},                    \
        {"_cast_to", __VA_ARGS__::cast_to, METH_O | METH_STATIC, nullptr},                     \
        {"_cast_from", ::velmora::cast_from_not_castable, METH_O, nullptr},                    \
        {"_reinterpret_obj", __VA_ARGS__::reinterpret_obj, METH_O | METH_STATIC, nullptr},     \
        {"_cast_as", __VA_ARGS__::cast_as, METH_O | METH_STATIC, nullptr},                     \
        {"_is_assignable", __VA_ARGS__::is_assignable, METH_O | METH_STATIC, nullptr},         \
        {"get_type", ::velmora::class_get_type, METH_NOARGS, nullptr}

// Installer::install<Kind, C>() for every type of the readying order whose
// kind Installer::wanted accepts, in that order.
template <class Installer, std::size_t... I>
void install_kinds(std::index_sequence<I...>) {
    (
        [] {
            constexpr TypeRef ref = kReadyingOrder[I];
            if constexpr (Installer::wanted(ref.kind)) Installer::template install<ref.kind, ref.code>();
        }(),
        ...);
}

template <class Installer>
void install_kinds() {
    install_kinds<Installer>(std::make_index_sequence<sizeof(kReadyingOrder) / sizeof(kReadyingOrder[0])>{});
}

}  // namespace velmora::generic
