// Surfaces, curves and Extent.ToPolygon (geometries_gsurf.h).
#include "standin/interop/behaviour/geometries_gsurf.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/behaviour/geometries_objects.h"
#include "standin/interop/behaviour/geometries_wkt.h"
#include "standin/interop/class_support.h"
#include "standin/interop/geometries_geometries_behaviour.h"
#include "standin/interop/root_root_behaviour.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;
namespace G = ::standin::geometries;
using wkt::Kind;

constexpr const char* kExteriorRing = "ExteriorRing";

ObjectRef object_in(const Value& value) {
    return std::holds_alternative<ObjectRef>(value) ? std::get<ObjectRef>(value) : nullptr;
}

// The object of a HandleArg of a .NET object: null for a null handle; false
// after raising for a handle that is not live.
bool object_arg(const HandleArg* arg, ObjectRef& out) {
    out = nullptr;
    if (arg == nullptr || arg->value == 0) return true;
    if (arg->kind != 0 && arg->kind != 1) {
        standin::raise("System.InvalidCastException", "The argument is no .NET object.");
        return false;
    }
    out = standin::object_of(static_cast<ClrHandle>(arg->value));
    if (!out) standin::raise_invalid_handle(static_cast<ClrHandle>(arg->value));
    return out != nullptr;
}

bool flag(const ObjectRef& object, const char* name) {
    std::optional<Value> value = object ? standin::get_property(object, name) : std::nullopt;
    return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

bool ring_is_empty(const ObjectRef& ring) { return !ring || G::items_of(ring).empty(); }

ObjectRef exterior_of(const ObjectRef& surface) {
    std::optional<Value> ring = standin::get_property(surface, kExteriorRing);
    return ring ? object_in(*ring) : nullptr;
}

// The interior rings of an enumerable argument: null none, a .NET
// enumerable its items, a Python iterable read through the item callbacks
// of the ring code.  A null ring raises ArgumentNullException.
bool interior_rings(int code, const HandleArg* arg, std::vector<Value>& out) {
    if (arg == nullptr || ((arg->kind == 0 || arg->kind == 1) && arg->value == 0)) return true;
    if (arg->kind == 2 || arg->kind == 3 || arg->kind == 4) {
        if (!C::collection_items(code, C::CollectionWord::enumerable, arg, out)) return false;
    } else {
        ObjectRef enumerable;
        if (!object_arg(arg, enumerable)) return false;
        out = G::items_of(enumerable);
    }
    for (const Value& ring : out) {
        if (!object_in(ring)) {
            standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'interiorRings')");
            return false;
        }
    }
    return true;
}

ClrHandle new_surface(Kind kind, const HandleArg* exterior, const HandleArg* interiors, int ring_code) {
    ObjectRef ring;
    if (!object_arg(exterior, ring)) return 0;
    std::vector<Value> holes;
    if (!interior_rings(ring_code, interiors, holes)) return 0;
    ObjectRef surface = standin::new_object(standin::find_type(wkt::type_name(kind)));
    standin::set_property(surface, "HasZ", flag(ring, "HasZ"));
    standin::set_property(surface, "HasM", flag(ring, "HasM"));
    standin::set_property(surface, "IsEmpty", ring_is_empty(ring));
    standin::set_property(surface, "GeometryType", static_cast<std::int64_t>(wkt::geometry_type(kind)));
    if (exterior != nullptr) standin::set_property(surface, kExteriorRing, ring ? Value(ring) : Value());
    if (!holes.empty()) G::set_items(surface, std::move(holes));
    return standin::new_handle(surface);
}

// The vertices of a curve shape in order (a compound curve's parts one
// after the other).
void collect_points(const wkt::Shape& shape, std::vector<wkt::Coord>& out) {
    out.insert(out.end(), shape.points.begin(), shape.points.end());
    for (const wkt::Shape& part : shape.parts) collect_points(part, out);
}

wkt::Shape linear_of(const wkt::Shape& curve, Kind kind) {
    wkt::Shape line;
    line.kind = kind;
    line.has_z = curve.has_z;
    line.has_m = curve.has_m;
    collect_points(curve, line.points);
    line.empty = line.points.empty();
    return line;
}

// The linear form of the receiver: a copy when it is of `linear` kinds
// already, else the shape made of `make`; null for an object that is no
// geometry.
template <class Make>
void linear_form(ClrHandle self, InterfaceResult* out, std::initializer_list<Kind> linear, Make make) {
    if (out) *out = {};
    ObjectRef object = standin::receiver(self);
    if (!object) return;
    std::optional<Kind> kind = G::kind_of_object(object);
    if (!kind) return;
    if (std::find(linear.begin(), linear.end(), *kind) != linear.end()) {
        C::fill_interface(G::copy_geometry(object), out);
        return;
    }
    bool raised = false;
    std::optional<wkt::Shape> shape = G::shape_of(object, &raised);
    if (!shape) return;
    C::fill_interface(G::build(make(*shape)), out);
}

void reverse_curve(const ObjectRef& curve, int depth) {
    if (depth > standin::kMaxNesting) throw standin::NestingTooDeep();
    std::vector<Value> items = G::items_of(curve);
    std::reverse(items.begin(), items.end());
    for (const Value& item : items) {
        ObjectRef part = object_in(item);
        std::optional<Kind> kind = G::kind_of_object(part);
        if (kind && *kind != Kind::point) reverse_curve(part, depth + 1);
    }
    G::set_items(curve, std::move(items));
}

}  // namespace

// Constructors: a new polygon (curve polygon) with no rings; with its
// exterior ring (null allowed); with its exterior ring and the interior
// rings of an enumerable: null gives none, a .NET enumerable its items, a
// Python iterable is read through the item callbacks of ILinearRing
// (ICurve).  IsEmpty follows the exterior ring; GeometryType, HasZ and
// HasM are set as for a parsed polygon.
ClrHandle polygon_new() { return new_surface(Kind::polygon, nullptr, nullptr, velmora::generic::k0FAA222E); }
ClrHandle polygon_with_ring(const HandleArg* exterior) {
    return new_surface(Kind::polygon, exterior, nullptr, velmora::generic::k0FAA222E);
}
ClrHandle polygon_with_rings(const HandleArg* exterior, const HandleArg* interiors) {
    return new_surface(Kind::polygon, exterior, interiors, velmora::generic::k0FAA222E);
}
ClrHandle curve_polygon_new() {
    return new_surface(Kind::curve_polygon, nullptr, nullptr, velmora::generic::k673294FF);
}
ClrHandle curve_polygon_with_ring(const HandleArg* exterior) {
    return new_surface(Kind::curve_polygon, exterior, nullptr, velmora::generic::k673294FF);
}
ClrHandle curve_polygon_with_rings(const HandleArg* exterior, const HandleArg* interiors) {
    return new_surface(Kind::curve_polygon, exterior, interiors, velmora::generic::k673294FF);
}

// The interior ring at the index (System.ArgumentOutOfRangeException
// outside them), as an interface result of its runtime type.
void surface_get_interior_ring(ClrHandle self, std::int32_t index, InterfaceResult* out) {
    if (out) *out = {};
    ObjectRef surface = standin::receiver(self);
    if (!surface) return;
    std::vector<Value> rings = G::items_of(surface);
    if (index < 0 || static_cast<std::size_t>(index) >= rings.size()) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Index was out of range. Must be non-negative and less than the size of the collection. "
                       "(Parameter 'index')");
        return;
    }
    C::fill_interface(object_in(rings[static_cast<std::size_t>(index)]), out);
}

// Appends a ring (null: System.ArgumentNullException).
void surface_add_interior_ring(ClrHandle self, const HandleArg* ring) {
    ObjectRef surface = standin::receiver(self);
    if (!surface) return;
    ObjectRef added;
    if (!object_arg(ring, added)) return;
    if (!added) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'ring')");
        return;
    }
    std::vector<Value> rings = G::items_of(surface);
    rings.emplace_back(added);
    G::set_items(surface, std::move(rings));
}

std::int32_t surface_interior_rings_count(ClrHandle self) {
    ObjectRef surface = standin::receiver(self);
    if (!surface) return 0;
    return static_cast<std::int32_t>(G::items_of(surface).size());
}

// No rings any more; IsEmpty.
void surface_set_empty(ClrHandle self) {
    ObjectRef surface = standin::receiver(self);
    if (!surface) return;
    standin::set_property(surface, kExteriorRing, Value());
    standin::set_property(surface, "IsEmpty", true);
    G::set_items(surface, {});
}

// True when there is no exterior ring or it holds no points or parts.
std::uint8_t surface_is_empty(ClrHandle self) {
    ObjectRef surface = standin::receiver(self);
    if (!surface) return 0;
    return ring_is_empty(exterior_of(surface)) ? 1 : 0;
}

// The same runtime type, both geometries with equal parts (their
// well-known text); a null other is not equal.
std::uint8_t geometry_equals(ClrHandle self, const HandleArg* other) {
    ObjectRef a = standin::receiver(self);
    if (!a) return 0;
    ObjectRef b;
    if (!object_arg(other, b) || !b) return 0;
    if (a == b) return 1;
    if (a->type != b->type) return 0;
    bool raised = false;
    std::optional<wkt::Shape> first = G::shape_of(a, &raised);
    if (raised) return 0;
    std::optional<wkt::Shape> second = G::shape_of(b, &raised);
    if (raised || !first || !second) return 0;
    return wkt::write(*first) == wkt::write(*second) ? 1 : 0;
}

void surface_to_linear(ClrHandle self, InterfaceResult* out) {
    linear_form(self, out, {Kind::polygon}, [](const wkt::Shape& surface) {
        wkt::Shape polygon = surface;
        polygon.kind = Kind::polygon;
        for (wkt::Shape& ring : polygon.parts) ring = linear_of(ring, Kind::linear_ring);
        return polygon;
    });
}

void surface_to_linear_tolerance(ClrHandle self, double, InterfaceResult* out) { surface_to_linear(self, out); }

ClrHandle geometry_copy(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    return standin::new_handle(G::copy_geometry(object));
}

// Curves: reverses the points in place (a compound curve: its parts and each of
// them).
void curve_reverse(ClrHandle self) {
    ObjectRef curve = standin::receiver(self);
    if (curve) reverse_curve(curve, 0);
}

void curve_to_linear(ClrHandle self, InterfaceResult* out) {
    linear_form(self, out, {Kind::line_string, Kind::linear_ring},
                [](const wkt::Shape& curve) { return linear_of(curve, Kind::line_string); });
}

void curve_to_linear_tolerance(ClrHandle self, double, InterfaceResult* out) { curve_to_linear(self, out); }

// Extent.ToPolygon: a new Polygon whose exterior ring is a LinearRing of
// the extent's corners (XMin YMin, XMax YMin, XMax YMax, XMin YMax, XMin
// YMin).
ClrHandle extent_to_polygon(ClrHandle self) {
    ObjectRef extent = standin::receiver(self);
    if (!extent) return 0;
    auto number = [&](const char* name) { return C::double_value(standin::get_property(extent, name)); };
    const double x_min = number("XMin"), y_min = number("YMin"), x_max = number("XMax"), y_max = number("YMax");
    wkt::Shape ring;
    ring.kind = Kind::linear_ring;
    ring.points = {{x_min, y_min}, {x_max, y_min}, {x_max, y_max}, {x_min, y_max}, {x_min, y_min}};
    wkt::Shape polygon;
    polygon.kind = Kind::polygon;
    polygon.parts.push_back(std::move(ring));
    return standin::new_handle(G::build(polygon));
}

}  // namespace standin::behaviour
