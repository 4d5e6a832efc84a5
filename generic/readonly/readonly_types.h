// The read-only list, read-only collection and array kinds of the generic
// types (_IReadOnlyListWrapper_<H>, _IReadOnlyColWrapper_<H>,
// _ArrayWrapper_<H>): their constructors, casting members, sequence and
// mapping slots, methods and `length` property.
//
// The type objects themselves are made with the others of _generic
// (generic/enumerable/generic_types.h); install_readonly_types() gives the
// types of these kinds their members and enters the element converter of
// the nested read-only lists.  The start-up calls it once, before any
// module initialisation readies a generic type.
#pragma once

namespace velmora::generic {

void install_readonly_types();

}  // namespace velmora::generic
