// The list, list-interface and collection-interface kinds of the generic
// types (_ListWrapper_<H>, _IListWrapper_<H>, _IColWrapper_<H>): their
// constructors, casting members, sequence and mapping slots, methods and
// `length` property.
//
// The type objects themselves are made with the others of _generic
// (generic/enumerable/generic_types.h); install_list_types() gives the
// types of these kinds their members.  The start-up calls it once, before
// any module initialisation readies a generic type.
#pragma once

namespace velmora::generic {

void install_list_types();

}  // namespace velmora::generic
