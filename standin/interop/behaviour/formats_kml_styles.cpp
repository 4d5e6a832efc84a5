// Stand-in behaviour of the KML styles of velmora.terrik.formats.kml.styles.
//
// A list style holds its item icons under "ItemIcons" as .NET holds them: a
// read-only list of KmlItemIcon.  A Python sequence handed over in place of
// the list (HandleArg kind 2) is read at once, as the library copies it:
// its length, then each item through the sequence item reader of the
// element code (each item converted by the module's KmlItemIcon
// converter, whose TypeError fails the call).  A .NET list or null is kept
// as it is.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/formats_kml_styles_behaviour.h"

#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

void kml_list_style_set_item_icons(ClrHandle self, const HandleArg* item_icons) {
    ObjectRef style = standin::receiver(self);
    if (!style) return;
    // Kind 2 is any sized sequence here, read with the sequence reader,
    // into a read-only list.
    Value icons;
    if (!C::collection_value(velmora::generic::kEF4B6B6A, C::CollectionWord::readonly_list, item_icons, icons))
        return;
    standin::set_property(style, "ItemIcons", std::move(icons));
}

}  // namespace standin::behaviour
