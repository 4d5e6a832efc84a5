// Stand-in behaviour of velmora.terrik.painting.
//
// Nothing is painted or measured: these functions give the mechanisms of
// the module something to carry.  A view box never set answers "no value"
// with a live handle of a default rectangle, which the caller owns; the
// stroke templates' multiplier arrays are four static .NET double arrays,
// handed out by new handles of the same objects; the adapter's conversions
// hand out new objects of the drawing types.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/painting_painting_behaviour.h"

#include <string_view>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kRectangle = "Velmora.Terrik.Common.Rectangle";

// A new handle of one static multiplier array (made on first use).
ClrHandle multipliers(int which) {
    static const std::vector<double> kValues[] = {{1, 1}, {3, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    static ObjectRef arrays[4];
    Lock lock(runtime_mutex());
    if (!arrays[which]) {
        std::vector<Value> items(kValues[which].begin(), kValues[which].end());
        arrays[which] = new_collection(generic_types(velmora::generic::k1BA766B5)->array, std::move(items));
    }
    return new_handle(arrays[which]);
}

double number(const Value& value) {
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return 0.0;
}

ClrHandle drawing_object(std::string_view name) {
    return new_handle(new_object(define_type(name, "", {}, false)));
}

}  // namespace

ClrHandle svg_options_get_view_box(ClrHandle self, std::int32_t* present) {
    if (present != nullptr) *present = 0;
    ObjectRef options = receiver(self);
    if (!options) return 0;
    const std::optional<Value> value = get_property(options, "ViewBox");
    const bool has = value && !std::holds_alternative<std::monostate>(*value);
    if (present != nullptr) *present = has ? 1 : 0;
    return has ? C::handle_of(value) : C::new_object_handle(kRectangle);
}

ClrHandle stroke_templates_dot_multipliers() { return multipliers(0); }
ClrHandle stroke_templates_dash_multipliers() { return multipliers(1); }
ClrHandle stroke_templates_dash_dot_multipliers() { return multipliers(2); }
ClrHandle stroke_templates_dash_dot_dot_multipliers() { return multipliers(3); }

std::uint8_t stroke_templates_is_equal_pattern(const HandleArg* multipliers, const HandleArg* pattern) {
    // The numbers of each array: a .NET array's items, a Python list's read
    // through the item callbacks; a null array is empty.
    std::vector<Value> left, right;
    if (!C::collection_items(velmora::generic::k1BA766B5, C::CollectionWord::array, multipliers, left) ||
        !C::collection_items(velmora::generic::kFCB07591, C::CollectionWord::array, pattern, right) ||
        left.size() != right.size())
        return 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The pattern is float32: compared at its precision.
        if (static_cast<float>(number(left[i])) != static_cast<float>(number(right[i]))) return 0;
    }
    return 1;
}

ClrHandle drawing_adapter_convert_brush(ClrHandle) { return drawing_object("System.Drawing.SolidBrush"); }
ClrHandle drawing_adapter_convert_pen(ClrHandle) { return drawing_object("System.Drawing.Pen"); }
ClrHandle drawing_adapter_convert_shape(ClrHandle) {
    return drawing_object("System.Drawing.Drawing2D.GraphicsPath");
}
ClrHandle drawing_adapter_convert_transformation(ClrHandle) {
    return drawing_object("System.Drawing.Drawing2D.Matrix");
}
ClrHandle drawing_adapter_string_format() { return drawing_object("System.Drawing.StringFormat"); }

}  // namespace standin::behaviour
