// Stand-in behaviour of the symbolizers of velmora.terrik.rendering.symbolizers.
//
// A dash pattern is kept as .NET keeps the enumerable it is given.  A
// Python iterable handed over in place of the enumerable (HandleArg kind
// 2) is enumerated during the call, as the library does, through the
// iterator callback of the Measurement code (each item converted by the
// module's Measurement converter, whose TypeError fails the call); the
// object itself is then kept with a reference of its own, released when
// the symbolizer goes, and handed back as kind 2 by the getter.  A .NET
// enumerable or null is kept as it is.
//
// The layered and rule-based symbolizers hold what `add` gives them as
// their items, which the generic tables of their element read as the
// read-only list .NET shows; an else rule is a new Rule over the
// symbolizer.  Nothing is drawn or matched.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/rendering_rendering_symbolizers_behaviour.h"
#include "standin/interop/rendering_rendering_symbolizers_names.h"

#include <utility>
#include <variant>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

void keep_dash_pattern(ClrHandle self, const char* property, const HandleArg* pattern) {
    ObjectRef symbolizer = standin::receiver(self);
    if (!symbolizer) return;
    if (pattern == nullptr || pattern->kind != 2) {
        standin::set_property(symbolizer, property, C::arg_value(pattern));
        return;
    }
    const PyObjectRef python = reinterpret_cast<PyObjectRef>(pattern->value);
    std::vector<Value> read;
    if (!standin::read_python_iteration(velmora::generic::kD5792BD7, python, read)) return;
    ObjectRef kept = standin::python_value(python);
    if (!kept) return;
    standin::set_property(symbolizer, property, Value(kept));
}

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

void symbolizer_set_dash_pattern(ClrHandle self, const HandleArg* value) {
    keep_dash_pattern(self, "DashPattern", value);
}

void symbolizer_set_stroke_dash_pattern(ClrHandle self, const HandleArg* value) {
    keep_dash_pattern(self, "StrokeDashPattern", value);
}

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
