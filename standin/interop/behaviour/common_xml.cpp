// The XML names and indexes of velmora.terrik.common.formats.xml on the
// .NET side (common_xml.h).

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_xml_behaviour.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

void keep_split_names(const ObjectRef& index, std::vector<Value> names) {
    const auto count = static_cast<std::int64_t>(names.size());
    {
        standin::Lock lock(standin::runtime_mutex());
        index->items = std::move(names);
        ++index->version;
    }
    standin::set_property(index, "Count", count);
}

}  // namespace

// XmlName.EqualsName: the receiver's LocalName against the text (a null
// name equals only a null name).
std::uint8_t xml_name_equals_name(ClrHandle self, const StrView* name_of_local) {
    if (!C::live_receiver(self)) return 0;
    const std::optional<Value> own = C::read(self, "LocalName");
    const Value other = C::text_value(name_of_local);
    const std::u16string* own_text = own ? std::get_if<std::u16string>(&*own) : nullptr;
    const std::u16string* other_text = std::get_if<std::u16string>(&other);
    if (own_text == nullptr || other_text == nullptr) return own_text == other_text ? 1 : 0;
    return *own_text == *other_text ? 1 : 0;
}

// XmlIndex2.Build: the split names are read (an array's items, a Python
// list or sequence through the item callbacks of XmlName) and kept as the
// receiver's items; Count answers their number from then on.  The single
// name form keeps one name (a null one counts none); a null array raises
// System.ArgumentNullException.  The root name and the replacement
// character are only journaled.
void xml_index2_build_name(ClrHandle self, ClrHandle, ClrHandle split_name, char16_t) {
    ObjectRef index = standin::receiver(self);
    if (!index) return;
    std::vector<Value> names;
    if (split_name != 0) {
        ObjectRef name = standin::object_of(split_name);
        if (!name) {
            standin::raise_invalid_handle(split_name);
            return;
        }
        names.emplace_back(std::move(name));
    }
    keep_split_names(index, std::move(names));
}

void xml_index2_build_names(ClrHandle self, ClrHandle, const HandleArg* split_names, char16_t) {
    ObjectRef index = standin::receiver(self);
    if (!index) return;
    if (split_names == nullptr || ((split_names->kind == 0 || split_names->kind == 1) && split_names->value == 0)) {
        interop::raise_null("splitNames");
        return;
    }
    std::vector<Value> names;
    if (!C::collection_items(velmora::generic::k7781FAA9, C::CollectionWord::array, split_names, names)) return;
    keep_split_names(index, std::move(names));
}

}  // namespace standin::behaviour
