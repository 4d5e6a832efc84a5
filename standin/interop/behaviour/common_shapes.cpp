// Rectangles, sizes and bounding shapes on the .NET side (common_shapes.h).
#include "standin/interop/behaviour/common_shapes.h"

#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/common_common_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

// Computes the members of rectangles, sizes, bounding rectangles and bounding boxes from doubles
// kept as named properties on the runtime objects. A call resolves its receiver handle, copies the
// needed properties into plain Rect, Range or Bounds values, and works on those copies. Results go
// back through store_range when the shape grows or is cleared, or out as a number, a flag or a
// newly constructed object. When a receiver or a required argument fails to resolve, the call
// returns a zero value with the exception already raised. Emptiness is held per axis as min above
// max, and the grow, containment and length code all relies on it.
constexpr const char* kCoordinate = ::standin::names::Common::Coordinate;
constexpr const char* kSize = ::standin::names::Common::Size;
constexpr const char* kBoundingRectangle = ::standin::names::Common::BoundingRectangle;
constexpr const char* kBoundingBox = ::standin::names::Common::BoundingBox;

// Reads 0.0 from a null object, which lets constructors take a missing argument as zeros without
// raising.
double number(const ObjectRef& object, const std::string& name) {
    if (!object) return 0.0;
    return C::double_value(standin::get_property(object, name));
}

ClrHandle new_coordinate(double x, double y) { return C::construct(kCoordinate, {{"X", x}, {"Y", y}}); }

// The object of a value argument (a null or Python argument: none).
ObjectRef object_of_arg(const HandleArg* arg) {
    // Only kinds 0 and 1 carry a runtime handle in value; kind 2 carries a Python object pointer
    // there, so it must not be cast to ClrHandle.
    if (!arg || (arg->kind != 0 && arg->kind != 1) || arg->value == 0) return nullptr;
    return standin::object_of(static_cast<ClrHandle>(arg->value));
}

// ---------------------------------------------------------------------------
// Rectangles: X, Y, Width, Height.

struct Rect {
    // Filled by position in rect_of, so the order of these fields matters.
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

Rect rect_of(const ObjectRef& object) {
    return {number(object, "X"), number(object, "Y"), number(object, "Width"), number(object, "Height")};
}

// Resolves the receiver and hands its four values to point, which builds the result object; 0 is
// returned when the receiver fails.
template <class F>
ClrHandle rect_point(ClrHandle self, F point) {
    const ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    const Rect r = rect_of(object);
    return point(r);
}

// ---------------------------------------------------------------------------
// Bounds: <Axis>Min and <Axis>Max; min > max is an empty range.

struct Range {
    // The defaults are the identity for joined: the first value grown in replaces both ends, so an
    // empty range joined with 3 to 3 becomes 3 to 3.
    double min = DBL_MAX, max = -DBL_MAX;
    // Written as a negated <= so that a NaN at either end also counts as empty; min > max would
    // let it through.
    bool empty() const { return !(min <= max); }
    double length() const { return empty() ? 0.0 : max - min; }
    double center() const { return empty() ? 0.0 : (min + max) / 2.0; }
    bool holds(double v) const { return !empty() && min <= v && v <= max; }
    // Argument order matters for NaN: std::min and std::max keep their first argument when the
    // comparison is false, so joining a NaN value leaves this range as it was.
    Range joined(const Range& other) const { return {std::min(min, other.min), std::max(max, other.max)}; }
};

// The axis letter is the property prefix, so 'X' reads XMin and XMax. Bounding rectangles and
// boxes share these names, which lets both use the same helpers.
Range range_of(const ObjectRef& object, char axis) {
    const std::string name(1, axis);
    return {number(object, name + "Min"), number(object, name + "Max")};
}

void store_range(const ObjectRef& object, char axis, const Range& range) {
    const std::string name(1, axis);
    standin::set_property(object, name + "Min", range.min);
    standin::set_property(object, name + "Max", range.max);
}

// The X and Y part of a shape. One empty axis makes the whole empty, even if the other has values.
struct Bounds {
    Range x, y;
    bool empty() const { return x.empty() || y.empty(); }
};

// Reads X and Y only; on a bounding box the Z and M ranges are ignored.
Bounds bounds_of(const ObjectRef& object) { return {range_of(object, 'X'), range_of(object, 'Y')}; }

// A point is a rectangle of zero size, so the rectangle tests and distances serve points
// unchanged. A NaN ordinate makes it empty.
Bounds point_bounds(double x, double y) { return {{x, x}, {y, y}}; }

// The receiver, or null after raising.
ObjectRef self_of(ClrHandle self) { return standin::receiver(self); }

// A rectangle argument, or null after raising (null: ArgumentNullException).
ObjectRef other_of(ClrHandle other) {
    if (other == 0) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'other')");
        return nullptr;
    }
    return standin::receiver(other);
}

// A coordinate argument's bounds; false after raising.
bool coordinate_bounds(const HandleArg* c, Bounds& out) {
    // Null and Python arguments both arrive here as no object and raise the same exception.
    const ObjectRef object = object_of_arg(c);
    if (!object) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'c')");
        return false;
    }
    out = point_bounds(number(object, "X"), number(object, "Y"));
    return true;
}

// Edges count as inside: an outer X range of 0 to 10 contains the point 10. An empty shape neither
// contains nor is contained, and this must be checked first because the sentinel bounds would
// otherwise pass some comparisons.
bool contains(const Bounds& outer, const Bounds& inner) {
    if (outer.empty() || inner.empty()) return false;
    return outer.x.min <= inner.x.min && inner.x.max <= outer.x.max && outer.y.min <= inner.y.min &&
           inner.y.max <= outer.y.max;
}

// Two ranges overlap when each starts no later than the other ends. Touching counts, so 0 to 5 and
// 5 to 9 intersect.
bool intersects(const Bounds& a, const Bounds& b) {
    if (a.empty() || b.empty()) return false;
    return a.x.min <= b.x.max && b.x.min <= a.x.max && a.y.min <= b.y.max && b.y.min <= a.y.max;
}

// Does not test for empty bounds: against the DBL_MAX sentinels the gap is so large that its
// square overflows to infinity.
double squared_distance(const Bounds& a, const Bounds& b) {
    // At most one difference is positive for non-empty ranges, and both are zero or less when they
    // overlap. For a from 0 to 2 and b from 5 to 9 the candidates are 0, 3 and -9, giving a gap of
    // 3; with a Y gap of 4 the result is 25.
    const double dx = std::max({0.0, b.x.min - a.x.max, a.x.min - b.x.max});
    const double dy = std::max({0.0, b.y.min - a.y.max, a.y.min - b.y.max});
    return dx * dx + dy * dy;
}

// Takes the added bounds by value copy from its callers, so growing a shape by itself is harmless.
// Joining empty bounds changes nothing.
void grow_by(ClrHandle self, const Bounds& by) {
    const ObjectRef object = self_of(self);
    if (!object) return;
    const Bounds b = bounds_of(object);
    store_range(object, 'X', b.x.joined(by.x));
    store_range(object, 'Y', b.y.joined(by.y));
}

// A member over the receiver's bounds and another rectangle's.
template <class R, class F>
R with_other(ClrHandle self, ClrHandle other, F f) {
    // The receiver is resolved before the argument, so a bad receiver is reported ahead of a null
    // other. R{} is only a placeholder beside the raised exception.
    const ObjectRef a = self_of(self);
    if (!a) return R{};
    const ObjectRef b = other_of(other);
    if (!b) return R{};
    return f(bounds_of(a), bounds_of(b));
}

// A member over the receiver's bounds and a point's.
template <class R, class F>
R with_point(ClrHandle self, const Bounds& point, F f) {
    const ObjectRef a = self_of(self);
    if (!a) return R{};
    return f(bounds_of(a), point);
}

// Like with_point, but the point comes from a coordinate argument, which is read only once the
// receiver has resolved.
template <class R, class F>
R with_coordinate(ClrHandle self, const HandleArg* c, F f) {
    const ObjectRef a = self_of(self);
    if (!a) return R{};
    Bounds point;
    if (!coordinate_bounds(c, point)) return R{};
    return f(bounds_of(a), point);
}

// Passes the object itself rather than its bounds, for members that read single axes or
// properties.
template <class R, class F>
R with_self(ClrHandle self, F f) {
    const ObjectRef a = self_of(self);
    if (!a) return R{};
    return f(a);
}

// Uses the same sentinels as a default Range, so range_of reads the new object back as empty and
// growing needs no special first step.
ClrHandle empty_rectangle() {
    return C::construct(kBoundingRectangle, {{"XMin", DBL_MAX}, {"YMin", DBL_MAX}, {"XMax", -DBL_MAX}, {"YMax", -DBL_MAX}});
}

ClrHandle rectangle_of(const Bounds& b) {
    return C::construct(kBoundingRectangle, {{"XMin", b.x.min}, {"YMin", b.y.min}, {"XMax", b.x.max}, {"YMax", b.y.max}});
}

// Each letter is a property prefix for range_of and store_range; growing and clearing a box loop
// over this list.
constexpr char kBoxAxes[] = {'X', 'Y', 'Z', 'M'};

// Widens one axis to include v by joining the range v to v, leaving the other axes untouched.
void grow_axis(ClrHandle self, char axis, double v) {
    const ObjectRef object = self_of(self);
    if (object) store_range(object, axis, range_of(object, axis).joined({v, v}));
}

double axis_center(ClrHandle self, char axis) {
    return with_self<double>(self, [axis](const ObjectRef& o) { return range_of(o, axis).center(); });
}

double axis_length(ClrHandle self, char axis) {
    return with_self<double>(self, [axis](const ObjectRef& o) { return range_of(o, axis).length(); });
}

// Tells whether the axis holds a non-empty range, which a single grown value is enough to give.
std::uint8_t axis_present(ClrHandle self, char axis) {
    return with_self<std::uint8_t>(self, [axis](const ObjectRef& o) -> std::uint8_t { return !range_of(o, axis).empty(); });
}

}  // namespace

// Rectangle

ClrHandle rectangle_from_corner(const HandleArg* top_left, const HandleArg* size) {
    // Neither argument is required: a null or Python one yields no object, and number then
    // supplies 0.0 for its two values.
    const ObjectRef corner = object_of_arg(top_left);
    const ObjectRef extent = object_of_arg(size);
    return C::construct(::standin::names::Common::Rectangle, {{"X", number(corner, "X")},
                                                            {"Y", number(corner, "Y")},
                                                            {"Width", number(extent, "Width")},
                                                            {"Height", number(extent, "Height")}});
}

// A null or Python argument compares as unequal without raising. The comparison is exact, with no
// tolerance, and a NaN value makes even a rectangle unequal to itself.
std::uint8_t rectangle_equals(ClrHandle self, const HandleArg* other) {
    const ObjectRef a = self_of(self);
    if (!a) return 0;
    const ObjectRef b = object_of_arg(other);
    if (!b) return 0;
    const Rect r = rect_of(a), s = rect_of(b);
    return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height ? 1 : 0;
}

double rectangle_area(ClrHandle self) {
    return with_self<double>(self, [](const ObjectRef& o) { return number(o, "Width") * number(o, "Height"); });
}

ClrHandle rectangle_size(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return C::construct(kSize, {{"Width", r.width}, {"Height", r.height}}); });
}

ClrHandle rectangle_top_left(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return new_coordinate(r.x, r.y); });
}

// Y grows downwards, so the bottom edge is at y plus height.
ClrHandle rectangle_bottom_left(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return new_coordinate(r.x, r.y + r.height); });
}

// For X 1, Y 2, Width 10 and Height 4 this gives (11, 6).
ClrHandle rectangle_bottom_right(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return new_coordinate(r.x + r.width, r.y + r.height); });
}

ClrHandle rectangle_top_right(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return new_coordinate(r.x + r.width, r.y); });
}

ClrHandle rectangle_center(ClrHandle self) {
    return rect_point(self, [](const Rect& r) { return new_coordinate(r.x + r.width / 2.0, r.y + r.height / 2.0); });
}

// Size

ClrHandle size_to_coordinate(ClrHandle self) {
    return with_self<ClrHandle>(self, [](const ObjectRef& o) { return new_coordinate(number(o, "Width"), number(o, "Height")); });
}

// Follows rectangle_equals: exact comparison, and false rather than an exception for a missing
// argument.
std::uint8_t size_equals(ClrHandle self, const HandleArg* other) {
    const ObjectRef a = self_of(self);
    if (!a) return 0;
    const ObjectRef b = object_of_arg(other);
    if (!b) return 0;
    return number(a, "Width") == number(b, "Width") && number(a, "Height") == number(b, "Height") ? 1 : 0;
}

// BoundingRectangle

ClrHandle bounding_rectangle_new() { return empty_rectangle(); }

std::uint8_t bounding_rectangle_contains(ClrHandle self, ClrHandle other) {
    return with_other<std::uint8_t>(self, other, [](const Bounds& a, const Bounds& b) -> std::uint8_t { return contains(a, b); });
}

// A NaN x or y gives empty point bounds, so the answer is false.
std::uint8_t bounding_rectangle_contains_xy(ClrHandle self, double x, double y) {
    return with_point<std::uint8_t>(self, point_bounds(x, y), [](const Bounds& a, const Bounds& b) -> std::uint8_t { return contains(a, b); });
}

std::uint8_t bounding_rectangle_contains_coordinate(ClrHandle self, const HandleArg* c) {
    return with_coordinate<std::uint8_t>(self, c, [](const Bounds& a, const Bounds& b) -> std::uint8_t { return contains(a, b); });
}

// Resolves the receiver here, although grow_by does so again, so that its error comes before the
// one for a null other.
void bounding_rectangle_grow(ClrHandle self, ClrHandle other) {
    const ObjectRef a = self_of(self);
    if (!a) return;
    const ObjectRef b = other_of(other);
    if (b) grow_by(self, bounds_of(b));
}

void bounding_rectangle_grow_xy(ClrHandle self, double x, double y) { grow_by(self, point_bounds(x, y)); }

void bounding_rectangle_grow_coordinate(ClrHandle self, const HandleArg* c) {
    // Checked first so that a bad receiver is reported before a null coordinate.
    if (!self_of(self)) return;
    Bounds point;
    if (coordinate_bounds(c, point)) grow_by(self, point);
}

// Takes the root of the squared distance; gaps of 3 and 4 give 5. Overlapping or touching shapes
// give 0.
double bounding_rectangle_distance(ClrHandle self, ClrHandle other) {
    return with_other<double>(self, other, [](const Bounds& a, const Bounds& b) { return std::sqrt(squared_distance(a, b)); });
}

double bounding_rectangle_distance_xy(ClrHandle self, double x, double y) {
    return with_point<double>(self, point_bounds(x, y), [](const Bounds& a, const Bounds& b) { return std::sqrt(squared_distance(a, b)); });
}

double bounding_rectangle_distance_coordinate(ClrHandle self, const HandleArg* c) {
    return with_coordinate<double>(self, c, [](const Bounds& a, const Bounds& b) { return std::sqrt(squared_distance(a, b)); });
}

double bounding_rectangle_squared_distance(ClrHandle self, ClrHandle other) {
    return with_other<double>(self, other, squared_distance);
}

double bounding_rectangle_squared_distance_xy(ClrHandle self, double x, double y) {
    return with_point<double>(self, point_bounds(x, y), squared_distance);
}

double bounding_rectangle_squared_distance_coordinate(ClrHandle self, const HandleArg* c) {
    return with_coordinate<double>(self, c, squared_distance);
}

std::uint8_t bounding_rectangle_intersects(ClrHandle self, ClrHandle other) {
    return with_other<std::uint8_t>(self, other, [](const Bounds& a, const Bounds& b) -> std::uint8_t { return intersects(a, b); });
}

// Looks at the X range alone, so it can be true while Y is still empty and the rectangle has no
// values.
std::uint8_t bounding_rectangle_contains_x(ClrHandle self, double x) {
    return with_self<std::uint8_t>(self, [x](const ObjectRef& o) -> std::uint8_t { return range_of(o, 'X').holds(x); });
}

std::uint8_t bounding_rectangle_contains_y(ClrHandle self, double y) {
    return with_self<std::uint8_t>(self, [y](const ObjectRef& o) -> std::uint8_t { return range_of(o, 'Y').holds(y); });
}

// Returns a null handle without raising when the shapes are apart or either is empty.
ClrHandle bounding_rectangle_intersection(ClrHandle self, ClrHandle other) {
    return with_other<ClrHandle>(self, other, [](const Bounds& a, const Bounds& b) -> ClrHandle {
        if (!intersects(a, b)) return 0;
        // The larger minimum and the smaller maximum bound the common part. X ranges 0 to 5 and 3
        // to 9 give 3 to 5; ranges that only touch at 5 give 5 to 5, a rectangle of zero width
        // that still has values.
        return rectangle_of({{std::max(a.x.min, b.x.min), std::min(a.x.max, b.x.max)},
                             {std::max(a.y.min, b.y.min), std::min(a.y.max, b.y.max)}});
    });
}

// On an empty rectangle this fills X only; HasValues stays false until Y has been grown too.
void bounding_rectangle_grow_x(ClrHandle self, double x) { grow_axis(self, 'X', x); }

void bounding_rectangle_grow_y(ClrHandle self, double y) { grow_axis(self, 'Y', y); }

// Does not go through with_other, because a null argument must answer false here instead of
// raising. Two freshly made rectangles are equal, since their sentinels match.
std::uint8_t bounding_rectangle_equals(ClrHandle self, ClrHandle other) {
    const ObjectRef a = self_of(self);
    if (!a || other == 0) return 0;
    const ObjectRef b = standin::receiver(other);
    if (!b) return 0;
    const Bounds p = bounds_of(a), q = bounds_of(b);
    return p.x.min == q.x.min && p.x.max == q.x.max && p.y.min == q.y.min && p.y.max == q.y.max ? 1 : 0;
}

std::uint8_t bounding_rectangle_has_values(ClrHandle self) {
    return with_self<std::uint8_t>(self, [](const ObjectRef& o) -> std::uint8_t { return !bounds_of(o).empty(); });
}

double bounding_rectangle_width(ClrHandle self) { return axis_length(self, 'X'); }

double bounding_rectangle_height(ClrHandle self) { return axis_length(self, 'Y'); }

// Each axis is centred on its own, so an empty axis contributes 0 while the other keeps its real
// centre.
ClrHandle bounding_rectangle_center(ClrHandle self) {
    return with_self<ClrHandle>(self, [](const ObjectRef& o) {
        return new_coordinate(range_of(o, 'X').center(), range_of(o, 'Y').center());
    });
}

// An empty axis has length 0. Without that rule two inverted ranges would multiply to a positive
// area.
double bounding_rectangle_area(ClrHandle self) {
    return with_self<double>(self, [](const ObjectRef& o) { return range_of(o, 'X').length() * range_of(o, 'Y').length(); });
}

// Returns the stored bounds as they are: an empty rectangle gives (DBL_MAX, DBL_MAX), unlike the
// centre, which falls back to 0.
ClrHandle bounding_rectangle_min_coordinate(ClrHandle self) {
    return with_self<ClrHandle>(self, [](const ObjectRef& o) { return new_coordinate(number(o, "XMin"), number(o, "YMin")); });
}

ClrHandle bounding_rectangle_max_coordinate(ClrHandle self) {
    return with_self<ClrHandle>(self, [](const ObjectRef& o) { return new_coordinate(number(o, "XMax"), number(o, "YMax")); });
}

// BoundingBox

ClrHandle bounding_box_new() {
    const ClrHandle handle = C::new_object_handle(kBoundingBox);
    // Puts all four axes into the empty state before the handle is given out, so the first grow
    // simply takes over the incoming values.
    bounding_box_clear(handle);
    return handle;
}

// X and Y are always joined, Z and M only when their flags are non-zero. An axis that is empty in
// the other box leaves this one unchanged.
void bounding_box_grow(ClrHandle self, ClrHandle other, std::uint8_t has_z, std::uint8_t has_m) {
    const ObjectRef a = self_of(self);
    if (!a) return;
    const ObjectRef b = other_of(other);
    if (!b) return;
    for (char axis : kBoxAxes) {
        if ((axis == 'Z' && !has_z) || (axis == 'M' && !has_m)) continue;
        store_range(a, axis, range_of(a, axis).joined(range_of(b, axis)));
    }
}

void bounding_box_grow_x(ClrHandle self, double x) { grow_axis(self, 'X', x); }
void bounding_box_grow_y(ClrHandle self, double y) { grow_axis(self, 'Y', y); }
void bounding_box_grow_z(ClrHandle self, double z) { grow_axis(self, 'Z', z); }
void bounding_box_grow_m(ClrHandle self, double m) { grow_axis(self, 'M', m); }

// Works for a box because both types store X and Y under the same property names; values on Z or M
// alone do not count.
std::uint8_t bounding_box_has_values(ClrHandle self) { return bounding_rectangle_has_values(self); }

void bounding_box_clear(ClrHandle self) {
    const ObjectRef object = self_of(self);
    if (!object) return;
    for (char axis : kBoxAxes) store_range(object, axis, Range{});
}

// The result is a separate object built from copied bounds, so growing it later does not affect
// the box.
ClrHandle bounding_box_bounding_rectangle(ClrHandle self) {
    return with_self<ClrHandle>(self, [](const ObjectRef& o) -> ClrHandle {
        const Bounds b = bounds_of(o);
        return b.empty() ? 0 : rectangle_of(b);
    });
}

double bounding_box_x_center(ClrHandle self) { return axis_center(self, 'X'); }
double bounding_box_y_center(ClrHandle self) { return axis_center(self, 'Y'); }
double bounding_box_z_center(ClrHandle self) { return axis_center(self, 'Z'); }
double bounding_box_m_center(ClrHandle self) { return axis_center(self, 'M'); }

// Reuses the rectangle code, which reads just the X and Y properties that a box also has.
ClrHandle bounding_box_xy_center(ClrHandle self) { return bounding_rectangle_center(self); }

std::uint8_t bounding_box_has_z(ClrHandle self) { return axis_present(self, 'Z'); }
std::uint8_t bounding_box_has_m(ClrHandle self) { return axis_present(self, 'M'); }

// A single grown value and an empty axis both give length 0; HasZ and HasM tell the two apart for
// Z and M.
double bounding_box_x_length(ClrHandle self) { return axis_length(self, 'X'); }
double bounding_box_y_length(ClrHandle self) { return axis_length(self, 'Y'); }
double bounding_box_z_length(ClrHandle self) { return axis_length(self, 'Z'); }
double bounding_box_m_length(ClrHandle self) { return axis_length(self, 'M'); }

}  // namespace standin::behaviour
