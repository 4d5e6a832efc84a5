// Stand-in behaviour of the rule-based labeling of
// velmora.terrik.rendering.labelings: its rules are its items, read by the
// generic tables of LabelingRule as the .NET read-only list it is.  Nothing
// of the labelling is computed.
#include "standin/interop/class_support.h"
#include "standin/interop/rendering_rendering_labelings_behaviour.h"

#include <variant>

namespace standin::behaviour {

// RuleBasedLabeling.Add(rule): the rule (a null one too) joins the items.
void rule_based_labeling_add(ClrHandle self, ClrHandle rule) {
    ObjectRef target = receiver(self);
    ObjectRef item = rule != 0 ? object_of(rule) : ObjectRef();
    if (!target) return;
    if (rule != 0 && !item) return raise_invalid_handle(rule);
    Lock lock(runtime_mutex());
    target->items.push_back(item ? Value(item) : Value(std::monostate{}));
    ++target->version;
}

}  // namespace standin::behaviour
