// Hand-written .NET behaviour of class delegates (behaviour.h).
#include "standin/interop/behaviour.h"

#include "standin/interop/behaviour/geometries_objects.h"
#include "standin/interop/behaviour/geometries_wkt.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/geometries_geometries_names.h"
#include "standin/interop/common_common_behaviour.h"
#include "standin/interop/geometries_geometries_behaviour.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kPoint = ::standin::names::Geometries::Point;
constexpr const char* kGeometry = ::standin::names::Geometries::Geometry;
constexpr const char* kCoordinate = ::standin::names::Common::Coordinate;
// GeometryType.POINT.
constexpr std::int64_t kPointType = 2;

ObjectRef object_of_arg(const HandleArg* arg) {
    if (!arg || (arg->kind != 0 && arg->kind != 1) || arg->value == 0) return nullptr;
    return standin::object_of(static_cast<ClrHandle>(arg->value));
}

double number(const ObjectRef& object, const char* name) {
    if (!object) return 0.0;
    return C::double_value(standin::get_property(object, name));
}

// The receiver and the argument, or false after raising (null argument:
// ArgumentNullException).
bool pair_of(ClrHandle self, const HandleArg* other, ObjectRef& a, ObjectRef& b) {
    a = standin::receiver(self);
    if (!a) return false;
    b = object_of_arg(other);
    if (!b) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'other')");
        return false;
    }
    return true;
}

}  // namespace

ClrHandle copy_receiver(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    ObjectRef copy = standin::new_object(object->type);
    {
        standin::Lock lock(standin::runtime_mutex());
        copy->properties = object->properties;
    }
    return standin::new_handle(copy);
}

void geometry_from_text(const StrView* text, InterfaceResult* out) {
    if (out) *out = {};
    std::optional<std::u16string> wide = standin::str_view_text(text);
    if (!wide) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'wkt')");
        return;
    }
    const std::string utf8 = standin::to_utf8(*wide);
    // Test equipment: "OBJECT <.NET full name>" answers a new object of that
    // type (a class deriving System.Object when the name is unknown), so that
    // tests choose the runtime type of an interface result.
    constexpr std::string_view kObject = "OBJECT ";
    if (utf8.rfind(kObject, 0) == 0 && utf8.size() > kObject.size()) {
        const std::string name = utf8.substr(kObject.size());
        const TypeInfo* type = standin::find_type(name);
        if (type == nullptr) type = standin::define_type(name, "", {}, false);
        C::fill_interface(standin::new_object(type), out);
        return;
    }
    std::optional<wkt::Shape> shape = wkt::read(utf8);
    if (!shape) {
        standin::raise("System.FormatException", "'" + utf8 + "' is not a well-known text the stand-in reads.");
        return;
    }
    C::fill_interface(geometries::build(*shape), out);
}

void geometry_from_text_srs(const StrView* text, ClrHandle srs, InterfaceResult* out) {
    geometry_from_text(text, out);
    if (out && out->handle != 0 && srs != 0) {
        C::write(out->handle, "SpatialReferenceSystem", C::handle_value(srs));
    }
}

// The well-known text of a geometry of one of the text's types (a part that
// is no geometry raises InvalidOperationException); for another object
// "POINT (x y)" when it has X and Y, else "GEOMETRYCOLLECTION EMPTY".
PyObjectRef geometry_as_text(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return nullptr;
    bool raised = false;
    if (std::optional<wkt::Shape> shape = geometries::shape_of(object, &raised)) {
        return standin::build_py_str(standin::from_utf8(wkt::write(*shape)));
    }
    if (raised) return nullptr;
    if (!standin::get_property(object, "X") || !standin::get_property(object, "Y")) {
        return standin::build_py_str(u"GEOMETRYCOLLECTION EMPTY");
    }
    const std::string text =
        "POINT (" + wkt::number_text(number(object, "X")) + " " + wkt::number_text(number(object, "Y")) + ")";
    return standin::build_py_str(standin::from_utf8(text));
}

double geometry_distance_to(ClrHandle self, const HandleArg* other) {
    ObjectRef a, b;
    if (!pair_of(self, other, a, b)) return 0.0;
    return std::hypot(number(a, "X") - number(b, "X"), number(a, "Y") - number(b, "Y"));
}

// Geometry.Null: a new, empty Velmora.Terrik.Geometries.Geometry.
void geometry_null(InterfaceResult* out) {
    ObjectRef object = standin::new_object(standin::find_type(kGeometry));
    standin::set_property(object, "IsEmpty", true);
    C::fill_interface(object, out);
}

// Points: of GeometryType.POINT, empty until made with coordinates; a Z or M
// given to the constructor sets HasZ or HasM.
ClrHandle point_new() { return C::construct(kPoint, {{"GeometryType", kPointType}, {"IsEmpty", true}}); }
ClrHandle point_new_xy(double x, double y) {
    return C::construct(kPoint, {{"X", x}, {"Y", y}, {"GeometryType", kPointType}, {"IsEmpty", false}});
}
ClrHandle point_new_xyz(double x, double y, double z) {
    return C::construct(kPoint, {{"X", x}, {"Y", y}, {"Z", z}, {"HasZ", true}, {"GeometryType", kPointType},
                                 {"IsEmpty", false}});
}
ClrHandle point_new_xyzm(double x, double y, double z, double m) {
    return C::construct(kPoint, {{"X", x}, {"Y", y}, {"Z", z}, {"M", m}, {"HasZ", true}, {"HasM", true},
                                 {"GeometryType", kPointType}, {"IsEmpty", false}});
}

// A new point with the other's coordinates and flags; null:
// ArgumentNullException.
ClrHandle point_copy(const HandleArg* other) {
    ObjectRef source = object_of_arg(other);
    if (!source) {
        if (other && (other->kind == 0 || other->kind == 1) && other->value != 0) {
            standin::raise_invalid_handle(static_cast<ClrHandle>(other->value));
        } else {
            standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'other')");
        }
        return 0;
    }
    ObjectRef copy = standin::new_object(standin::find_type(kPoint));
    {
        standin::Lock lock(standin::runtime_mutex());
        copy->properties = source->properties;
    }
    standin::set_property(copy, "GeometryType", kPointType);
    return standin::new_handle(copy);
}

// The coordinates go; the flags stay.
void point_set_empty(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return;
    {
        standin::Lock lock(standin::runtime_mutex());
        for (const char* name : {"X", "Y", "Z", "M"}) object->properties.erase(name);
    }
    standin::set_property(object, "IsEmpty", true);
}

// X, Y, Z and M equal.
std::uint8_t point_equals(ClrHandle self, const HandleArg* other) {
    ObjectRef a, b;
    if (!pair_of(self, other, a, b)) return 0;
    for (const char* name : {"X", "Y", "Z", "M"}) {
        if (number(a, name) != number(b, name)) return 0;
    }
    return 1;
}

// Coordinates: X and Y.
std::uint8_t coordinate_equals(ClrHandle self, const HandleArg* other) {
    ObjectRef a, b;
    if (!pair_of(self, other, a, b)) return 0;
    return number(a, "X") == number(b, "X") && number(a, "Y") == number(b, "Y") ? 1 : 0;
}

// -1, 0 or 1 comparing X, then Y.
std::int32_t coordinate_compare_to(ClrHandle self, const HandleArg* other) {
    ObjectRef a, b;
    if (!pair_of(self, other, a, b)) return 0;
    for (const char* name : {"X", "Y"}) {
        const double x = number(a, name);
        const double y = number(b, name);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return 0;
}

double coordinate_distance_to(ClrHandle self, const HandleArg* other) {
    return geometry_distance_to(self, other);
}

// Both differences within 1e-9.
std::uint8_t coordinate_nearly_equal(ClrHandle self, const HandleArg* other) {
    ObjectRef a, b;
    if (!pair_of(self, other, a, b)) return 0;
    return std::fabs(number(a, "X") - number(b, "X")) <= 1e-9 && std::fabs(number(a, "Y") - number(b, "Y")) <= 1e-9
               ? 1
               : 0;
}

// New values of the lowest and highest coordinates (-/+ DBL_MAX).
ClrHandle coordinate_min_value() { return C::construct(kCoordinate, {{"X", -DBL_MAX}, {"Y", -DBL_MAX}}); }

ClrHandle coordinate_max_value() { return C::construct(kCoordinate, {{"X", DBL_MAX}, {"Y", DBL_MAX}}); }

}  // namespace standin::behaviour
