// Matrix transformations and curves of velmora.terrik.common (see
// common_curves.h).
#include "standin/interop/behaviour.h"

#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/common_common_behaviour.h"

#include <optional>
#include <string>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kMatrix = ::standin::names::Common::MatrixTransformation;
constexpr const char* kCoordinate = ::standin::names::Common::Coordinate;
constexpr const char* kCircularArc = ::standin::names::Common::CircularArc;
constexpr const char* kEllipticArc = ::standin::names::Common::EllipticArc;

double element(ClrHandle self, const char* name) { return C::double_value(C::read(self, name)); }

ObjectRef object_value(const std::optional<Value>& value) {
    const ObjectRef* object = value ? std::get_if<ObjectRef>(&*value) : nullptr;
    return object ? *object : nullptr;
}

double coordinate_part(const ObjectRef& coordinate, const char* name) {
    return coordinate ? C::double_value(standin::get_property(coordinate, name)) : 0.0;
}

ObjectRef new_coordinate(double x, double y) {
    ObjectRef coordinate = standin::new_object(standin::find_type(kCoordinate));
    standin::set_property(coordinate, "X", x);
    standin::set_property(coordinate, "Y", y);
    return coordinate;
}

// The object of an argument, or null after raising ArgumentNullException.
ObjectRef object_arg(const HandleArg* arg, const char* parameter) {
    ObjectRef coordinate = object_value(C::arg_value(arg));
    if (!coordinate) standin::interop::raise_null(parameter);
    return coordinate;
}

ClrHandle transformed(ClrHandle self, double x, double y) {
    if (!C::live_receiver(self)) return 0;
    return standin::new_handle(new_coordinate(element(self, "M11") * x + element(self, "M21") * y + element(self, "Dx"),
                                              element(self, "M12") * x + element(self, "M22") * y + element(self, "Dy")));
}

template <class Fn>
Fn static_callback(std::int32_t sub_table, std::int32_t index) {
    const auto* table = static_cast<const StaticCallbackTable*>(standin::callbacks().static_table);
    if (!table || !table->sub_tables[sub_table]) return nullptr;
    return reinterpret_cast<Fn>(table->sub_tables[sub_table][index]);
}

// Appends the coordinate to the list of a linearisation: the list's new
// count, or -1 after raising (or with the Python error of a callback
// pending).  A sized sequence reaches .NET as a copy, so it keeps its items
// and the count is that of the copy.
std::int64_t append_coordinate(const HandleArg* list, const ObjectRef& coordinate, const char* parameter) {
    if (!list || ((list->kind == 0 || list->kind == 1) && list->value == 0)) {
        standin::interop::raise_null(parameter);
        return -1;
    }
    if (list->kind == 0 || list->kind == 1) {
        ObjectRef target = standin::object_of(static_cast<ClrHandle>(list->value));
        if (!target) {
            standin::raise_invalid_handle(static_cast<ClrHandle>(list->value));
            return -1;
        }
        standin::Lock lock(standin::runtime_mutex());
        target->items.push_back(coordinate);
        ++target->version;
        return static_cast<std::int64_t>(target->items.size());
    }
    auto* object = reinterpret_cast<PyObjectRef>(list->value);
    if (list->kind == 3) {
        auto length = static_callback<Length32Fn>(kStaticCollectionQueries, kSequenceLength32);
        if (!length) {
            standin::raise("System.NotSupportedException", "No sequence length callback.");
            return -1;
        }
        const std::int32_t count = length(object);
        return count < 0 ? -1 : count + 1;
    }
    auto append = static_callback<ListItemFn>(kStaticListOps, kListAppend);
    if (!append) {
        standin::raise("System.NotSupportedException", "No list append callback.");
        return -1;
    }
    PyObjectRef item = standin::element_to_python(Value(coordinate));
    if (!item) return -1;
    return append(object, item);  // consumes the item
}

// Start, Mid and End of the receiver into the list; the count after Mid,
// or -1.
std::int64_t linearize_arc(ClrHandle self, const HandleArg* result, std::uint8_t add_endpoints) {
    if (!C::live_receiver(self)) return -1;
    const auto point = [&](const char* name) {
        ObjectRef stored = object_value(C::read(self, name));
        return new_coordinate(coordinate_part(stored, "X"), coordinate_part(stored, "Y"));
    };
    if (add_endpoints && append_coordinate(result, point("Start"), "result") < 0) return -1;
    const std::int64_t after_mid = append_coordinate(result, point("Mid"), "result");
    if (after_mid < 0) return -1;
    if (add_endpoints && append_coordinate(result, point("End"), "result") < 0) return -1;
    return after_mid;
}

}  // namespace

ClrHandle matrix_new() {
    return C::construct(kMatrix, {{"M11", 1.0}, {"M12", 0.0}, {"M21", 0.0}, {"M22", 1.0}, {"Dx", 0.0},
                                  {"Dy", 0.0}, {"IsEditable", true}});
}

void matrix_translate(ClrHandle self, double x, double y) {
    if (!C::live_receiver(self)) return;
    C::write(self, "Dx", element(self, "Dx") + x);
    C::write(self, "Dy", element(self, "Dy") + y);
}

void matrix_translate_coordinate(ClrHandle self, const HandleArg* c) {
    if (!C::live_receiver(self)) return;
    ObjectRef offset = object_arg(c, "c");
    if (offset) matrix_translate(self, coordinate_part(offset, "X"), coordinate_part(offset, "Y"));
}

ClrHandle matrix_transform(ClrHandle self, double x, double y) { return transformed(self, x, y); }

ClrHandle matrix_transform_coordinate(ClrHandle self, const HandleArg* coordinate) {
    if (!C::live_receiver(self)) return 0;
    ObjectRef point = object_arg(coordinate, "coordinate");
    return point ? transformed(self, coordinate_part(point, "X"), coordinate_part(point, "Y")) : 0;
}

void matrix_scale(ClrHandle self, double zoom_x, double zoom_y) {
    if (!C::live_receiver(self)) return;
    for (const char* name : {"M11", "M12"}) C::write(self, name, element(self, name) * zoom_x);
    for (const char* name : {"M21", "M22"}) C::write(self, name, element(self, name) * zoom_y);
}

void matrix_lock_from_editing(ClrHandle self) {
    if (C::live_receiver(self)) C::write(self, "IsEditable", false);
}

std::uint8_t matrix_equals(ClrHandle self, ClrHandle other) {
    if (!C::live_receiver(self) || other == 0) return 0;
    if (!C::live_receiver(other)) return 0;
    for (const char* name : {"M11", "M12", "M21", "M22", "Dx", "Dy"}) {
        if (element(self, name) != element(other, name)) return 0;
    }
    return 1;
}

ClrHandle circular_arc_from_numbers(double x0, double y0, double x1, double y1, double x2, double y2) {
    return C::construct(kCircularArc, {{"Start", new_coordinate(x0, y0)},
                                       {"Mid", new_coordinate(x1, y1)},
                                       {"End", new_coordinate(x2, y2)}});
}

void circular_arc_linearize(ClrHandle self, const HandleArg* result, double, std::uint8_t add_endpoints) {
    linearize_arc(self, result, add_endpoints);
}

void circular_arc_linearize_index(ClrHandle self, const HandleArg* result, double, std::uint8_t add_endpoints,
                                  std::int32_t, std::int32_t* index_out) {
    if (index_out) *index_out = 0;
    const std::int64_t after_mid = linearize_arc(self, result, add_endpoints);
    if (after_mid > 0 && index_out) *index_out = static_cast<std::int32_t>(after_mid - 1);
}

std::uint8_t circular_arc_equals(ClrHandle self, const HandleArg* other) {
    if (!C::live_receiver(self)) return 0;
    ObjectRef arc = object_arg(other, "other");
    if (!arc) return 0;
    for (const char* name : {"Start", "Mid", "End"}) {
        ObjectRef mine = object_value(C::read(self, name));
        ObjectRef theirs = object_value(standin::get_property(arc, name));
        for (const char* part : {"X", "Y"}) {
            if (coordinate_part(mine, part) != coordinate_part(theirs, part)) return 0;
        }
    }
    return 1;
}

void circular_arc_normalized_angles(ClrHandle self, double start_in, double* start_out, double mid_in,
                                    double* mid_out, double end_in, double* end_out) {
    if (!C::live_receiver(self)) return;
    if (start_out) *start_out = start_in + 1.0;
    if (mid_out) *mid_out = mid_in + 1.0;
    if (end_out) *end_out = end_in + 1.0;
}

ClrHandle ellipse_get_arc(ClrHandle self, const HandleArg* start, const HandleArg* end, std::uint8_t clockwise) {
    ObjectRef ellipse = standin::receiver(self);
    if (!ellipse) return 0;
    ObjectRef from = object_arg(start, "start");
    if (!from) return 0;
    ObjectRef to = object_arg(end, "end");
    if (!to) return 0;
    return C::construct(kEllipticArc, {{"Ellipse", ellipse},
                                       {"StartCoordinate", from},
                                       {"EndCoordinate", to},
                                       {"Clockwise", clockwise != 0}});
}

void bezier_linearize(ClrHandle self, const HandleArg* coordinates, double) {
    if (!C::live_receiver(self)) return;
    for (const char* name : {"C0", "C1", "C2", "C3"}) {
        ObjectRef stored = object_value(C::read(self, name));
        if (append_coordinate(coordinates, new_coordinate(coordinate_part(stored, "X"), coordinate_part(stored, "Y")),
                              "coordinates") < 0) {
            return;
        }
    }
}

}  // namespace standin::behaviour
