// Stand-in behaviour of the symbolizers of velmora.terrik.rendering.symbolizers.
//
// The dash patterns have no behaviour of their own: the generated setters
// read a Python iterable through the Measurement item callbacks and keep
// the items read as a .NET list, as every collection setter does.
//
// The layered and rule-based symbolizers hold what `add` gives them as
// their items, which the generic tables of their element read as the
// read-only list .NET shows; an else rule is a new Rule over the
// symbolizer.  Nothing is drawn or matched.
#include "standin/interop/class_support.h"
#include "standin/interop/rendering_rendering_symbolizers_behaviour.h"
#include "standin/interop/rendering_rendering_symbolizers_names.h"

#include <utility>
#include <variant>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

void append_value(const ObjectRef& list, Value item) {
    Lock lock(runtime_mutex());
    list->items.push_back(std::move(item));
    ++list->version;
}

// Appends the element (null for handle 0) to the receiver's items.
void append_item(ClrHandle self, ClrHandle element) {
    ObjectRef list = standin::receiver(self);
    if (!list) return;
    Value item = std::monostate{};
    if (element != 0) {
        ObjectRef object = standin::object_of(element);
        if (!object) {
            standin::raise_invalid_handle(element);
            return;
        }
        item = std::move(object);
    }
    append_value(list, std::move(item));
}

}  // namespace

void list_symbolizer_add(ClrHandle self, ClrHandle element) {
    append_item(self, element);
}

void rule_based_symbolizer_add_else_rule(ClrHandle self, ClrHandle symbolizer) {
    ObjectRef list = standin::receiver(self);
    if (!list) return;
    ObjectRef rule = standin::new_object(standin::find_type(::standin::names::Rendering::Symbolizers::Rule));
    standin::set_property(rule, "Symbolizer", C::handle_value(symbolizer));
    standin::set_property(rule, "IsElseRule", Value(true));
    append_value(list, Value(std::move(rule)));
}

}  // namespace standin::behaviour
