// Stand-in behaviour of the TAB-format readers of
// velmora.terrik.common.formats.mapinfo.tabformat.
//
// A DatReader keeps the column descriptions it was opened with under
// "Columns".  A Python list or other sized sequence handed over in their
// place (HandleArg kind 2 or 3) is read by the delegate on entry, as the
// library copies it, through the sequence item reader of Column, each item
// converted by the module's converter, whose TypeError fails the call; the
// items read are kept as a new List`1.  A .NET list or null is kept as it
// is.  The path and encoding are not read.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/commonformats_mapinfo_tabformat_behaviour.h"
#include "standin/interop/commonformats_mapinfo_tabformat_names.h"

#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

ClrHandle open_with(const HandleArg* columns) {
    const char* const reader = ::standin::names::Common::Formats::MapInfo::TabFormat::DatReader;
    // Python columns, as the delegate read them, are copied into a List`1.
    Value kept;
    if (!C::collection_value(velmora::generic::k049D6E78, C::CollectionWord::list, columns, kept)) return 0;
    return C::construct(reader, {{"Columns", kept}});
}

}  // namespace

ClrHandle dat_reader_open(const StrView*, const StrView*, const HandleArg* columns) { return open_with(columns); }

ClrHandle dat_reader_open_path(ClrHandle, const StrView*, const HandleArg* columns) { return open_with(columns); }

}  // namespace standin::behaviour
