// The 110 generic wrapper types of velmora.terrik._plexor._generic, one
// static type object per (kind, code) of the catalogue, made by templates:
//
//   _IterWrapper_<H>      a .NET enumerator: next() through MoveNext of the
//                         Enumerator table, the casting members, `with`
//   _IterableWrapper_<H>  a .NET enumerable: iter() through GetEnumerator of
//                         the Enumerable table, the casting members
//   _ListWrapper_<H>, _IListWrapper_<H>, _IColWrapper_<H>,
//   _IReadOnlyListWrapper_<H>, _IReadOnlyColWrapper_<H>, _ArrayWrapper_<H>
//                         the collection kinds: readied, marked and added by
//                         _generic, iterated through the Enumerable table of
//                         their code; the arrays derive _interop._ArrayWrapper
//
// Each iterator and iterable type keeps its TypeStatus inside its own check
// function; its tp_new refuses to make an object while that failed, so no
// object exists whose tables did not bind, and the instance slots check
// nothing again.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "generic/enumerable/catalogue.h"
#include "generic/enumerable/elements.h"
#include "generic/enumerable/generic_tables.h"
#include "generic/generic_catalogue.h"
#include "runtime/api_table.h"
#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

// The type object of a kind (one PythonKind bit) and code; null when the
// catalogue has no such type.
PyTypeObject* generic_type(std::uint16_t kind, int code);
inline PyTypeObject* generic_type(TypeRef ref) { return generic_type(ref.kind, ref.code); }

// generic_type as a function of no arguments, for the results of the
// bindings (their declared type, looked up at the call).
template <std::uint16_t Kind, int C>
PyTypeObject* generic_type_of() {
    static_assert((kElements[C].python_kinds & Kind) != 0, "the catalogue has no such type");
    return generic_type(Kind, C);
}

template <int C>
inline PyTypeObject* iter_type() {
    static_assert((kElements[C].python_kinds & kIter) != 0, "the code has no iterator type");
    return generic_type(kIter, C);
}
template <int C>
inline PyTypeObject* iterable_type() {
    static_assert((kElements[C].python_kinds & kIterable) != 0, "the code has no iterable type");
    return generic_type(kIterable, C);
}

// ---------------------------------------------------------------------------
// Status checks (IterWrapper_<H>_check, IterableWrapper_<H>_check): true with
// the TypeError pending when the type is unusable.

namespace detail {
TypeStatus iter_status(const ApiTableHeader& own);
TypeStatus iterable_status(const ApiTableHeader& own);
}  // namespace detail

template <int C>
bool iter_check() {
    static const TypeStatus status = detail::iter_status(enumerator_api<C>());
    return status.failed && check_type_status(status);
}

template <int C>
bool iterable_check() {
    static const TypeStatus status = detail::iterable_status(enumerable_api<C>());
    return status.failed && check_type_status(status);
}

// ---------------------------------------------------------------------------
// The iteration slot over a .NET enumerable of code C (IterableWrapper_<H>_iter
// and the slots that share it, ListWrapper_A7B36481_iter and
// ArrayWrapper_77F1A941_iter among them): GetEnumerator on the receiver's
// handle, the enumerator wrapped as _IterWrapper_<H>.  Binding classes that
// are enumerables take it as their tp_iter.

namespace detail {
PyObject* wrap_enumerator(std::int32_t result, const HandleTokenPair& pair, PyTypeObject* iterator_type);
PyObject* iterator_next(std::int32_t result);
}  // namespace detail

template <int C>
PyObject* enumerable_iter(PyObject* self) {
    HandleTokenPair pair = {0, 0};
    const std::int32_t result = enumerable_api<C>().GetEnumerator(wrapper_handle(self), &pair);
    return detail::wrap_enumerator(result, pair, iter_type<C>());
}

// A binding class's type object with the iteration slot of an enumerable of
// code C.
template <int C>
PyTypeObject with_enumerable_iteration(PyTypeObject type) {
    type.tp_iter = enumerable_iter<C>;
    return type;
}

// IterWrapper_<H>_next: one MoveNext per element, the element converted by
// the code's kind; StopIteration set explicitly at the end, every time.
template <int C>
PyObject* iter_next(PyObject* self) {
    ElementSlot slot{};
    const std::int32_t result = enumerator_api<C>().MoveNext(wrapper_handle(self), &slot);
    if (result != 0) return detail::iterator_next(result);
    if (PyErr_Occurred()) {
        // A .NET failure reported with a "done" status: nothing handed over
        // is kept.
        release_element_slot(C, slot);
        return nullptr;
    }
    return element_to_py<C>(slot);
}

}  // namespace velmora::generic
