// The type objects of the 110 generic types, instantiated once each through
// the catalogue's readying order, and their shared members.
#include "generic/enumerable/generic_types.h"

#include <array>
#include <cstddef>
#include <utility>

#include "generic/enumerable/collection_types.h"
#include "runtime/interop_tables.h"
#include "runtime/plexor_module.h"
#include "runtime/type_registry.h"

namespace velmora::generic {

namespace detail {

TypeStatus iter_status(const ApiTableHeader& own) {
    // An iterator is disposable: SiApiDisposable is its referenced table,
    // asked only when its own table bound.
    return compute_type_status(own, {StatusSource::of_table(&SiApiDisposable_header)});
}

TypeStatus iterable_status(const ApiTableHeader& own) { return compute_type_status(own, {}); }

PyObject* wrap_enumerator(std::int32_t result, const HandleTokenPair& pair, PyTypeObject* iterator_type) {
    if (result < 0) {
        // Any handle written beside a failure is not the caller's to keep.
        if (pair.handle != 0) release_handle_for(iterator_type, pair.handle);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "GetEnumerator failed without an error");
        return nullptr;
    }
    if (PyErr_Occurred()) {
        release_handle_for(iterator_type, pair.handle);
        return nullptr;
    }
    return wrap_polymorphic(pair.handle, pair.type_token, iterator_type);
}

PyObject* iterator_next(std::int32_t result) {
    // An error the .NET side raised wins over what the result says.
    if (PyErr_Occurred()) return nullptr;
    if (result == 1) {
        PyErr_SetNone(PyExc_StopIteration);
    } else {
        PyErr_Format(PyExc_SystemError, "MoveNext failed (%d) without an error", static_cast<int>(result));
    }
    return nullptr;
}

}  // namespace detail

namespace {

// ---------------------------------------------------------------------------
// Names.

template <std::uint16_t Kind, int C>
constexpr auto type_name() {
    constexpr const char* code = kElements[C].code;
    if constexpr (Kind == kIter) return join_code("velmora.terrik._plexor._generic._IterWrapper_", code);
    else if constexpr (Kind == kIterable) return join_code("velmora.terrik._plexor._generic._IterableWrapper_", code);
    else if constexpr (Kind == kList) return join_code("velmora.terrik._plexor._generic._ListWrapper_", code);
    else if constexpr (Kind == kIList) return join_code("velmora.terrik._plexor._generic._IListWrapper_", code);
    else if constexpr (Kind == kICol) return join_code("velmora.terrik._plexor._generic._IColWrapper_", code);
    else if constexpr (Kind == kIReadOnlyList)
        return join_code("velmora.terrik._plexor._generic._IReadOnlyListWrapper_", code);
    else if constexpr (Kind == kIReadOnlyCol)
        return join_code("velmora.terrik._plexor._generic._IReadOnlyColWrapper_", code);
    else return join_code("velmora.terrik._plexor._generic._ArrayWrapper_", code);
}

template <std::uint16_t Kind, int C>
inline constexpr auto kTypeName = type_name<Kind, C>();

template <std::uint16_t Kind, int C>
struct GenericType {
    static PyTypeObject type;
};

// ---------------------------------------------------------------------------
// Status and construction.

// The check of a type: its own records for the iterator and iterable kinds;
// the collection kinds are iterated through their code's Enumerable table,
// which their status covers.
template <std::uint16_t Kind, int C>
bool type_check() {
    if constexpr (Kind == kIter) {
        return iter_check<C>();
    } else if constexpr (Kind == kIterable) {
        return iterable_check<C>();
    } else {
        static const TypeStatus status = detail::iterable_status(enumerable_api<C>());
        return status.failed && check_type_status(status);
    }
}

// ---------------------------------------------------------------------------
// Casting members: the interface form, with the type's own table.

template <std::uint16_t Kind, int C>
CastingDelegates casting_delegates() {
    if constexpr (Kind == kIter) {
        return interface_casting_delegates(enumerator_api<C>());
    } else {
        return interface_casting_delegates(enumerable_api<C>());
    }
}

template <std::uint16_t Kind, int C>
inline const CastingType kCasting = {&GenericType<Kind, C>::type, type_check<Kind, C>, casting_delegates<Kind, C>,
                                     CastOperand::handle_arg, CastOperand::handle_arg, false};

template <std::uint16_t Kind, int C>
using Casting = CastingMethods<kCasting<Kind, C>>;

template <int C>
PyMethodDef iter_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<kIter, C>),
    {"__enter__", return_self, METH_NOARGS, nullptr},
    {"__exit__", dispose_on_exit, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

template <int C>
PyMethodDef iterable_methods[] = {
    VELMORA_GENERIC_CASTING_ENTRIES(Casting<kIterable, C>),
    {nullptr, nullptr, 0, nullptr},
};

// The collection kinds carry the members every wrapper shares; their own
// protocols come with the list and read-only subsystems.
PyMethodDef collection_methods[] = {
    {"get_type", class_get_type, METH_NOARGS, nullptr},
    {"_cast_from", cast_from_not_castable, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------------------
// Type objects.

template <std::uint16_t Kind, int C>
PyTypeObject make_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = kTypeName<Kind, C>.data();
    type.tp_basicsize = sizeof(WrapperObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = class_wrapper_dealloc;
    type.tp_hash = class_wrapper_hash;
    type.tp_richcompare = class_wrapper_richcompare;
    type.tp_flags = Py_TPFLAGS_DEFAULT;  // not a base type for Python classes
    type.tp_init = no_constructor_init;
    type.tp_new = checked_wrapper_new<type_check<Kind, C>>;  // IterWrapper_<H>_new and its kin
    if constexpr (Kind == kIter) {
        type.tp_iter = return_self_iter;
        type.tp_iternext = iter_next<C>;
        type.tp_methods = iter_methods<C>;
    } else if constexpr (Kind == kIterable) {
        type.tp_iter = enumerable_iter<C>;
        type.tp_methods = iterable_methods<C>;
    } else {
        type.tp_iter = enumerable_iter<C>;
        type.tp_methods = collection_methods;
        if constexpr (Kind == kArray) type.tp_base = &ArrayWrapper_Type;
    }
    return type;
}

template <std::uint16_t Kind, int C>
PyTypeObject GenericType<Kind, C>::type = make_type<Kind, C>();

// ---------------------------------------------------------------------------
// The lookup of generic_type(): every type of the order, by kind and code.

constexpr int kind_index(std::uint16_t kind) {
    int index = 0;
    while (kind > 1) {
        kind >>= 1;
        ++index;
    }
    return index;
}

using TypeTable = std::array<std::array<PyTypeObject*, kCodeCount>, 8>;

template <std::size_t... I>
TypeTable make_type_table(std::index_sequence<I...>) {
    TypeTable table{};
    ((table[kind_index(kReadyingOrder[I].kind)][kReadyingOrder[I].code] =
          &GenericType<kReadyingOrder[I].kind, kReadyingOrder[I].code>::type),
     ...);
    return table;
}

const TypeTable& type_table() {
    static const TypeTable table =
        make_type_table(std::make_index_sequence<sizeof(kReadyingOrder) / sizeof(kReadyingOrder[0])>{});
    return table;
}

}  // namespace

PyTypeObject* generic_type(std::uint16_t kind, int code) {
    if (kind == 0 || (kind & (kind - 1)) != 0 || kind > kArray || code < 0 || code >= kCodeCount) return nullptr;
    return type_table()[kind_index(kind)][code];
}

}  // namespace velmora::generic
