// The element forms of the generic read-only list, read-only collection
// and array tables per element code (what an element of code C is when it
// goes into a delegate, what a read yields), and the delegate forms of the
// code's SiApiCntReadOnlyList, SiApiCntReadOnlyCollection and SiApiArray
// tables built from them.  Shared by the module's tables and the stand-in's
// delegates.  No Python headers.
#pragma once

#include <type_traits>

#include "generic/generic_catalogue.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

namespace detail {
template <ElementKind K>
struct ReadOnlyElementForm {
    static_assert(K != K, "no generic read-only or array table has elements of this kind");
};
template <>
struct ReadOnlyElementForm<ElementKind::reference_class> {
    using In = ClrHandle;
    using Out = ClrHandle;
};
template <>
struct ReadOnlyElementForm<ElementKind::value_type> {
    using In = const HandleArg*;
    using Out = ClrHandle;
};
template <>
struct ReadOnlyElementForm<ElementKind::interface_type> {
    using In = const HandleArg*;
    using Out = HandleTokenPair;
};
template <>
struct ReadOnlyElementForm<ElementKind::int32> {
    using In = std::int32_t;
    using Out = std::int32_t;
};
template <>
struct ReadOnlyElementForm<ElementKind::int64> {
    using In = std::int64_t;
    using Out = std::int64_t;
};
template <>
struct ReadOnlyElementForm<ElementKind::float64> {
    using In = double;
    using Out = double;
};
template <>
struct ReadOnlyElementForm<ElementKind::object> {
    using In = const VariantArg*;
    using Out = PyObjectRef;
};
template <>
struct ReadOnlyElementForm<ElementKind::nested_list> {
    using In = const HandleArg*;
    using Out = ResultRecord;
};
template <>
struct ReadOnlyElementForm<ElementKind::nested_readonly_list> {
    using In = const HandleArg*;
    using Out = ResultRecord;
};
}  // namespace detail

template <int C>
using readonly_in_t = typename detail::ReadOnlyElementForm<kElements[C].kind>::In;
template <int C>
using readonly_out_t = typename detail::ReadOnlyElementForm<kElements[C].kind>::Out;

template <int C>
using readonly_list_forms = SiApiCntReadOnlyListForms<readonly_in_t<C>, readonly_out_t<C>>;
template <int C>
using readonly_collection_forms = SiApiCntReadOnlyCollectionForms<readonly_in_t<C>>;
template <int C>
using array_forms = SiApiArrayForms<readonly_in_t<C>, readonly_out_t<C>>;

// The shapes per code, from the catalogue: a table is of the cast variant
// (read-only) or full (array) exactly when the code has a wrapper type of
// its kind.
template <int C>
inline constexpr bool readonly_list_cast = (kElements[C].python_kinds & kIReadOnlyList) != 0;
template <int C>
inline constexpr bool readonly_collection_cast = (kElements[C].python_kinds & kIReadOnlyCol) != 0;
template <int C>
inline constexpr bool array_full = (kElements[C].python_kinds & kArray) != 0;

}  // namespace velmora::generic
