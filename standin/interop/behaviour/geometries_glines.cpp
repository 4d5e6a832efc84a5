// Stand-in behaviour of the line-like geometries and compound curves
// (geometries_glines.h).
#include "standin/interop/behaviour/geometries_objects.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/geometries_geometries_names.h"
#include "standin/interop/geometries_geometries_behaviour.h"

#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

constexpr const char* kLineString = ::standin::names::Geometries::LineString;
constexpr const char* kLinearRing = ::standin::names::Geometries::LinearRing;
constexpr const char* kCircularString = ::standin::names::Geometries::CircularString;
constexpr const char* kCompoundCurve = ::standin::names::Geometries::CompoundCurve;
constexpr const char* kPoint = ::standin::names::Geometries::Point;

// The values of GeometryType.
constexpr std::int64_t kLineStringType = 3;
constexpr std::int64_t kLinearRingType = 4;
constexpr std::int64_t kCircularStringType = 5;
constexpr std::int64_t kCompoundCurveType = 6;
// GeometryDimension.LINE.
constexpr std::int64_t kLineDimension = 1;

constexpr int kPoints = velmora::generic::kD47525FD;
constexpr int kCurves = velmora::generic::k673294FF;

// Returns a copy taken under the lock, so callers can walk the members, build copies or recurse
// without holding the lock and without being upset by a later change to the object. The values are
// copied, but the objects they refer to are shared.
std::vector<Value> items_of(const ObjectRef& object) {
    Lock lock(runtime_mutex());
    return object->items;
}

void store_items(const ObjectRef& object, std::vector<Value> items) {
    // Read before the move below, after which the vector no longer tells whether it held anything.
    const bool empty = items.empty();
    {
        Lock lock(runtime_mutex());
        object->items = std::move(items);
        // Every change of the members raises the version, here and in append, so that an
        // enumerator made earlier can notice it.
        ++object->version;
    }
    set_property(object, "IsEmpty", empty);
}

// Starts every geometry as an empty, flat one. A caller that fills it goes through store_items or
// append, which bring IsEmpty into line with the members.
ObjectRef new_geometry(const char* type, std::int64_t geometry_type) {
    ObjectRef object = new_object(find_type(type));
    set_property(object, "HasZ", false);
    set_property(object, "HasM", false);
    set_property(object, "IsEmpty", true);
    set_property(object, "GeometryType", geometry_type);
    set_property(object, "Dimension", kLineDimension);
    return object;
}

// Gives null for a value that is no object as well as for a null reference, so callers need just
// one test.
ObjectRef object_in(const Value& value) {
    return std::holds_alternative<ObjectRef>(value) ? std::get<ObjectRef>(value) : nullptr;
}

// The object of a HandleArg of kind 0 or 1; null for a null handle.  False
// after raising for a handle that is not live.
bool argument_object(const HandleArg* arg, ObjectRef& out) {
    out = nullptr;
    // A null argument counts as success with a null `out`. Callers that need an object must test
    // for it and raise under their own parameter name.
    if (arg == nullptr || arg->value == 0) return true;
    out = object_of(static_cast<ClrHandle>(arg->value));
    if (!out) raise_invalid_handle(static_cast<ClrHandle>(arg->value));
    return out != nullptr;
}

// The elements of an enumerable of the code, as the header says.
bool read_enumerable(int code, const HandleArg* arg, const char* parameter, std::vector<Value>& out) {
    if (arg == nullptr || ((arg->kind == 0 || arg->kind == 1) && arg->value == 0)) {
        ::standin::interop::raise_null(parameter);
        return false;
    }
    // These kinds carry a sequence or iterable to be read item by item, not an object handle, so
    // they must be split off before argument_object treats the value as a handle.
    if (arg->kind >= 2 && arg->kind <= 4) return C::collection_items(code, C::CollectionWord::enumerable, arg, out);
    ObjectRef source;
    if (!argument_object(arg, source)) return false;
    const TypeInfo* enumerable = generic_types(code)->ienumerable;
    if (!is_assignable(source->type, enumerable)) {
        raise("System.InvalidCastException",
              "Unable to cast object of type '" + source->type->name + "' to type '" + enumerable->name + "'.");
        return false;
    }
    // The snapshot holds the source's own point or curve objects, so the new geometry shares them
    // with the source, unlike copy_of.
    out = items_of(source);
    return true;
}

// The elements are read in full before the object is made, so a failing read returns 0 and leaves
// no half-filled geometry behind.
ClrHandle from_elements(const char* type, std::int64_t geometry_type, int code, const HandleArg* arg,
                        const char* parameter) {
    std::vector<Value> items;
    if (!read_enumerable(code, arg, parameter, items)) return 0;
    ObjectRef object = new_geometry(type, geometry_type);
    store_items(object, std::move(items));
    return new_handle(object);
}

// A new object of the type holding a copy of the other's flags and items.
ClrHandle copy_of(const char* type, std::int64_t geometry_type, const HandleArg* other) {
    ObjectRef source;
    if (!argument_object(other, source)) return 0;
    if (!source) {
        ::standin::interop::raise_null("other");
        return 0;
    }
    ObjectRef object = new_geometry(type, geometry_type);
    // Only flags present on the source are carried over; the others keep the defaults of
    // new_geometry. GeometryType and Dimension are left out because they follow the target type,
    // and IsEmpty because store_items sets it.
    for (const char* flag : {"HasZ", "HasM", "SpatialReferenceSystem"}) {
        if (std::optional<Value> value = get_property(source, flag)) set_property(object, flag, *value);
    }
    std::vector<Value> items = items_of(source);
    // Each member object is replaced in the local list by its own copy, so moving a point of the
    // new geometry leaves the source unchanged.
    for (Value& item : items) {
        if (ObjectRef part = object_in(item)) item = geometries::copy_geometry(part, 1);
    }
    store_items(object, std::move(items));
    return new_handle(object);
}

void append(ClrHandle self, Value item) {
    ObjectRef object = receiver(self);
    if (!object) return;
    {
        Lock lock(runtime_mutex());
        object->items.push_back(std::move(item));
        ++object->version;
    }
    // No check is needed, as the object has just gained a member.
    set_property(object, "IsEmpty", false);
}

void append_argument(ClrHandle self, const HandleArg* arg, const char* parameter) {
    // The receiver is tested first, so a bad one ends the call before the argument is looked at.
    if (!receiver(self)) return;
    ObjectRef item;
    if (!argument_object(arg, item)) return;
    if (!item) {
        ::standin::interop::raise_null(parameter);
        return;
    }
    // The object itself is added, not a copy: a later change to it shows through this geometry
    // too.
    append(self, item);
}

void append_point(ClrHandle self, C::Bag coordinates) {
    if (!receiver(self)) return;
    ObjectRef point = new_object(find_type(kPoint));
    // Only the coordinates passed in are set: line_add_xyz with 1, 2, 3 makes a point with X 1, Y
    // 2 and Z 3, and no M.
    for (const auto& [name, value] : coordinates) set_property(point, name, value);
    append(self, point);
}

bool is_compound(const ObjectRef& object) { return is_assignable(object->type, find_type(kCompoundCurve)); }

// The first (or last) point of a curve; null when it has none.
ObjectRef end_of(const ObjectRef& curve, bool last, int depth) {
    // Compound curves can hold compound curves, and since append keeps the very object given, one
    // could even contain itself. The limit ends such a descent with an exception instead of
    // endless recursion.
    if (depth > kMaxNesting) throw NestingTooDeep();
    std::vector<Value> items = items_of(curve);
    if (items.empty()) return nullptr;
    ObjectRef item = object_in(last ? items.back() : items.front());
    // The items of a plain curve are its points, so the item is the answer. Those of a compound
    // curve are curves, which have to be descended into.
    if (!item || !is_compound(curve)) return item;
    // With the parts (0 0, 1 1) and (1 1, 2 0), the last point is found by taking the second part,
    // then its last item, 2 0. If the part at that end is empty the result is null; its neighbours
    // are not tried.
    return end_of(item, last, depth + 1);
}

}  // namespace

ClrHandle line_string_new() { return new_handle(new_geometry(kLineString, kLineStringType)); }
ClrHandle line_string_from_points(const HandleArg* collection) {
    return from_elements(kLineString, kLineStringType, kPoints, collection, "collection");
}
ClrHandle line_string_copy(const HandleArg* other) { return copy_of(kLineString, kLineStringType, other); }

ClrHandle linear_ring_new() { return new_handle(new_geometry(kLinearRing, kLinearRingType)); }
ClrHandle linear_ring_from_points(const HandleArg* collection) {
    return from_elements(kLinearRing, kLinearRingType, kPoints, collection, "collection");
}
ClrHandle linear_ring_copy(const HandleArg* other) { return copy_of(kLinearRing, kLinearRingType, other); }

ClrHandle circular_string_new() { return new_handle(new_geometry(kCircularString, kCircularStringType)); }
ClrHandle circular_string_from_points(const HandleArg* collection) {
    return from_elements(kCircularString, kCircularStringType, kPoints, collection, "collection");
}
ClrHandle circular_string_copy(const HandleArg* other) {
    return copy_of(kCircularString, kCircularStringType, other);
}

ClrHandle compound_curve_new() { return new_handle(new_geometry(kCompoundCurve, kCompoundCurveType)); }
ClrHandle compound_curve_from_curves(const HandleArg* curves) {
    return from_elements(kCompoundCurve, kCompoundCurveType, kCurves, curves, "curves");
}
ClrHandle compound_curve_copy(const HandleArg* other) {
    return copy_of(kCompoundCurve, kCompoundCurveType, other);
}

void line_add_point(ClrHandle self, const HandleArg* point) { append_argument(self, point, "point"); }
void line_add_xy(ClrHandle self, double x, double y) { append_point(self, {{"X", x}, {"Y", y}}); }
void line_add_xyz(ClrHandle self, double x, double y, double z) {
    append_point(self, {{"X", x}, {"Y", y}, {"Z", z}});
}
void line_add_xyzm(ClrHandle self, double x, double y, double z, double m) {
    append_point(self, {{"X", x}, {"Y", y}, {"Z", z}, {"M", m}});
}
void compound_add_curve(ClrHandle self, const HandleArg* curve) { append_argument(self, curve, "curve"); }

void clear_items(ClrHandle self) {
    // Storing an empty list also sets IsEmpty to true, and raises the version even if there was
    // nothing to clear.
    if (ObjectRef object = receiver(self)) store_items(object, {});
}

void curve_start_point(ClrHandle self, InterfaceResult* out) {
    // Cleared before anything can fail, so a bad receiver leaves an empty result rather than stale
    // data.
    if (out) *out = {};
    if (ObjectRef object = receiver(self)) C::fill_interface(end_of(object, false, 0), out);
}

void curve_end_point(ClrHandle self, InterfaceResult* out) {
    if (out) *out = {};
    if (ObjectRef object = receiver(self)) C::fill_interface(end_of(object, true, 0), out);
}

std::uint8_t curve_is_closed(ClrHandle self) {
    ObjectRef object = receiver(self);
    if (!object) return 0;
    ObjectRef start = end_of(object, false, 0);
    ObjectRef end = end_of(object, true, 0);
    // A curve without points is not closed. One with a single point is compared with itself and so
    // counts as closed, unless a coordinate is NaN.
    if (!start || !end) return 0;
    for (const char* name : {"X", "Y", "Z", "M"}) {
        // The comparison is exact, with no tolerance: ends that differ by a rounding error leave
        // the curve open.
        if (C::double_value(get_property(start, name)) != C::double_value(get_property(end, name))) return 0;
    }
    return 1;
}

// Sums the cross products of neighbouring points, which gives twice the signed area, negative for
// clockwise order with Y pointing up. For 0 0, 0 1, 1 1, 1 0 the terms are 0, -1, -1 and 0, so the
// sum is -2 and the result 1.
std::uint8_t ring_is_clockwise(ClrHandle self) {
    ObjectRef object = receiver(self);
    if (!object) return 0;
    std::vector<Value> items = items_of(object);
    double twice_area = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ObjectRef a = object_in(items[i]);
        // The index wraps to join the last point to the first. A ring that repeats its first point
        // at the end merely adds a zero term, and an empty one never reaches the modulo.
        ObjectRef b = object_in(items[(i + 1) % items.size()]);
        if (!a || !b) continue;
        twice_area += C::double_value(get_property(a, "X")) * C::double_value(get_property(b, "Y")) -
                      C::double_value(get_property(b, "X")) * C::double_value(get_property(a, "Y"));
    }
    // A sum of exactly zero, as for an empty ring or points on one line, is reported as not
    // clockwise.
    return twice_area < 0.0 ? 1 : 0;
}

}  // namespace standin::behaviour
