// The element forms of the generic list tables per element code: what an
// element of code C is when it goes into a delegate (element_in_t<C>) and
// what a read writes (element_out_t<C>), and the delegate forms of the
// code's SiApiList, SiApiCntList and SiApiCntCollection tables built from
// them.  Shared by the module's tables and the stand-in's delegates, so
// that both sides are checked against one description.  No Python headers.
#pragma once

#include <type_traits>

#include "generic/generic_catalogue.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

namespace detail {
template <ElementKind K>
struct ListElementForm {
    static_assert(K != K, "no generic list table has elements of this kind");
};
template <>
struct ListElementForm<ElementKind::reference_class> {
    using In = ClrHandle;
    using Out = ClrHandle;
};
template <>
struct ListElementForm<ElementKind::value_type> {
    using In = const HandleArg*;
    using Out = ClrHandle;
};
template <>
struct ListElementForm<ElementKind::int32> {
    using In = std::int32_t;
    using Out = std::int32_t;
};
template <>
struct ListElementForm<ElementKind::string> {
    using In = const StrView*;
    using Out = PyObjectRef;
};
template <>
struct ListElementForm<ElementKind::nested_list> {
    using In = const HandleArg*;
    using Out = ResultRecord;
};
// Only btp_IsAssignable-only tables have interface elements.
template <>
struct ListElementForm<ElementKind::interface_type> {
    using In = const HandleArg*;
    using Out = HandleTokenPair;
};
}  // namespace detail

template <int C>
using element_in_t = typename detail::ListElementForm<kElements[C].kind>::In;
template <int C>
using element_out_t = typename detail::ListElementForm<kElements[C].kind>::Out;

template <int C>
using list_forms = SiApiListForms<element_in_t<C>, element_out_t<C>>;
template <int C>
using cnt_list_forms = SiApiCntListForms<element_in_t<C>, element_out_t<C>>;
template <int C>
using cnt_collection_forms = SiApiCntCollectionForms<element_in_t<C>>;

}  // namespace velmora::generic
