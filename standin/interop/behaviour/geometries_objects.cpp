// Geometry objects of the well-known text (geometries_objects.h).
#include "standin/interop/behaviour/geometries_objects.h"

#include "standin/interop/class_support.h"

#include <map>
#include <string>
#include <vector>

// The lattice of the described geometry types (generated).
void ensure_types_init_geometries_module();

namespace standin::geometries {

// Shared with the other geometry behaviour (geometries_objects.h).
void set_items(const ObjectRef& object, std::vector<Value> items) {
    // The move and the version step share one lock, so code that takes the same lock sees new
    // items only with the new version. IsEmpty is not touched here; whoever changes the number of
    // parts has to set it.
    Lock lock(runtime_mutex());
    object->items = std::move(items);
    ++object->version;
}

std::vector<Value> items_of(const ObjectRef& object) {
    // The copy is taken under the lock, so a caller may loop over it or edit it freely; an edit
    // reaches the object only through set_items.
    Lock lock(runtime_mutex());
    return object->items;
}

std::optional<wkt::Kind> kind_of_object(const ObjectRef& object) {
    // Walks from the runtime type up through its bases, so the nearest described type decides and
    // a class derived from Polygon counts as a polygon. A null object starts with a null type and
    // falls through to nullopt.
    for (const TypeInfo* type = object ? object->type : nullptr; type != nullptr; type = type->base)
        if (std::optional<wkt::Kind> kind = wkt::kind_of_type(type->name)) return kind;
    return std::nullopt;
}

namespace {

namespace C = ::standin::interop::classes;
using wkt::Kind;
using wkt::Shape;

// The geometry types are the described ones (generated), with their bases,
// interfaces and the generic interfaces that the point-list and enumerable
// tables read.
void ensure_lattice() { ::ensure_types_init_geometries_module(); }

// Defined as soon as the assembly is loaded, as the described types are:
// a test that defines one of these names as a plain class later keeps
// these definitions.
[[maybe_unused]] const bool kLatticeAtLoad = (ensure_lattice(), true);

bool holds_vertices(Kind kind) {
    return kind == Kind::line_string || kind == Kind::linear_ring || kind == Kind::circular_string;
}

bool is_polygon(Kind kind) { return kind == Kind::polygon || kind == Kind::curve_polygon; }

void set_flags(const ObjectRef& object, Kind kind, bool has_z, bool has_m, bool empty) {
    set_property(object, "HasZ", has_z);
    set_property(object, "HasM", has_m);
    set_property(object, "IsEmpty", empty);
    set_property(object, "GeometryType", static_cast<std::int64_t>(wkt::geometry_type(kind)));
    // Curves are of GeometryDimension.LINE.
    if (holds_vertices(kind) || kind == Kind::compound_curve) set_property(object, "Dimension", std::int64_t{1});
}

// Z and M are stored only under their flag, so a two-dimensional point has no such property even
// when the coordinate carries values.
ObjectRef new_point(const wkt::Coord& c, bool has_z, bool has_m) {
    ObjectRef point = new_object(find_type(wkt::type_name(Kind::point)));
    set_flags(point, Kind::point, has_z, has_m, false);
    set_property(point, "X", c.x);
    set_property(point, "Y", c.y);
    if (has_z) set_property(point, "Z", c.z);
    if (has_m) set_property(point, "M", c.m);
    return point;
}

// The flags come from the root shape through build and are handed down unchanged; has_z and has_m
// of the nested shapes are not read.
ObjectRef build_at(const Shape& shape, bool has_z, bool has_m) {
    // A point keeps its coordinate as properties, not as items. An empty point takes the general
    // path below and gets no X or Y, which shape_at reads back as empty.
    if (shape.kind == Kind::point && !shape.empty && !shape.points.empty())
        return new_point(shape.points.front(), has_z, has_m);
    ObjectRef object = new_object(find_type(wkt::type_name(shape.kind)));
    const bool empty = shape.empty || (shape.kind == Kind::point || holds_vertices(shape.kind)
                                           ? shape.points.empty()
                                           : shape.parts.empty());
    set_flags(object, shape.kind, has_z, has_m, empty);
    std::vector<Value> items;
    if (holds_vertices(shape.kind)) {
        for (const wkt::Coord& c : shape.points) items.emplace_back(new_point(c, has_z, has_m));
    } else {
        // The first ring of a polygon becomes the ExteriorRing property and the rest become items:
        // of three parts, part 0 is the property and parts 1 and 2 are the items. shape_at undoes
        // this split, so both must agree.
        std::size_t first = 0;
        if (is_polygon(shape.kind) && !shape.parts.empty()) {
            set_property(object, "ExteriorRing", build_at(shape.parts.front(), has_z, has_m));
            first = 1;
        }
        for (std::size_t i = first; i < shape.parts.size(); ++i)
            items.emplace_back(build_at(shape.parts[i], has_z, has_m));
    }
    // An object without parts keeps the items and version that new_object gave it.
    if (!items.empty()) set_items(object, std::move(items));
    return object;
}

double number(const ObjectRef& object, const char* property) {
    return C::double_value(get_property(object, property));
}

std::optional<bool> flag(const ObjectRef& object, const char* property) {
    std::optional<Value> value = get_property(object, property);
    if (value && std::holds_alternative<bool>(*value)) return std::get<bool>(*value);
    return std::nullopt;
}

ObjectRef object_in(const Value& value) {
    return std::holds_alternative<ObjectRef>(value) ? std::get<ObjectRef>(value) : nullptr;
}

wkt::Coord coord_of(const ObjectRef& point) {
    return {number(point, "X"), number(point, "Y"), number(point, "Z"), number(point, "M")};
}

// Returns false whatever happens, so that shape_at can raise, mark the failure and leave in one
// statement.
bool refuse(bool* raised, const std::string& what) {
    standin::raise("System.InvalidOperationException", what);
    if (raised) *raised = true;
    return false;
}

bool shape_at(const ObjectRef& object, Kind kind, int depth, Shape& out, bool* raised) {
    // Throws instead of setting *raised. The bound also ends the walk over an object that contains
    // itself.
    if (depth > wkt::kMaxDepth) throw NestingTooDeep();
    out.kind = kind;
    out.has_z = flag(object, "HasZ").value_or(false);
    out.has_m = flag(object, "HasM").value_or(false);
    if (kind == Kind::point) {
        // Either coordinate missing makes the whole point empty; a lone X or Y is dropped.
        if (!get_property(object, "X") || !get_property(object, "Y")) out.empty = true;
        else out.points.push_back(coord_of(object));
        // A point made with a Z or M but no flags writes them.
        if (!flag(object, "HasZ")) out.has_z = get_property(object, "Z").has_value();
        if (!flag(object, "HasM")) out.has_m = get_property(object, "M").has_value();
        return true;
    }
    if (holds_vertices(kind)) {
        // A line without points leaves out.empty false. That is enough, because build_at and the
        // writer also test whether the points are empty.
        for (const Value& item : items_of(object)) {
            ObjectRef point = object_in(item);
            if (!point) return refuse(raised, "A point of the geometry is null.");
            out.points.push_back(coord_of(point));
        }
        return true;
    }
    std::vector<Value> parts = items_of(object);
    // The exterior ring goes back in front of the interior ones. Interior rings alone are refused,
    // since the first of them would otherwise be taken for the exterior; a polygon with no rings
    // at all passes with no parts.
    if (is_polygon(kind)) {
        std::optional<Value> exterior = get_property(object, "ExteriorRing");
        ObjectRef ring = exterior ? object_in(*exterior) : nullptr;
        if (ring) parts.insert(parts.begin(), ring);
        else if (!parts.empty()) return refuse(raised, "The polygon has interior rings but no exterior ring.");
    }
    for (const Value& item : parts) {
        ObjectRef part = object_in(item);
        // The kind comes from the part's own type and not from its container, which lets the
        // writer tag a member that is not of the container's default kind. A null part has no kind
        // and is refused here too.
        std::optional<Kind> part_kind = kind_of_object(part);
        if (!part_kind) return refuse(raised, "A part of the geometry is no geometry.");
        Shape shape;
        if (!shape_at(part, *part_kind, depth + 1, shape, raised)) return false;
        out.parts.push_back(std::move(shape));
    }
    return true;
}

}  // namespace

ObjectRef build(const Shape& shape) {
    // build_at looks the classes up by name, so they have to be described before it runs.
    ensure_lattice();
    return build_at(shape, shape.has_z, shape.has_m);
}

std::optional<Shape> shape_of(const ObjectRef& object, bool* raised) {
    // Cleared first so that the caller can tell the two nullopt results apart: false means the
    // object is no geometry, true means an exception has been raised.
    if (raised) *raised = false;
    std::optional<Kind> kind = kind_of_object(object);
    if (!kind) return std::nullopt;
    Shape shape;
    if (!shape_at(object, *kind, 0, shape, raised)) return std::nullopt;
    return shape;
}

namespace {

// Calls back into copy_geometry one level deeper, which returns null and non-geometry objects as
// they are; these end up shared between original and copy.
Value copied(const Value& value, int depth) {
    if (const ObjectRef* object = std::get_if<ObjectRef>(&value)) return copy_geometry(*object, depth + 1);
    return value;
}

}  // namespace

ObjectRef copy_geometry(const ObjectRef& object, int depth) {
    if (!object || !kind_of_object(object)) return object;
    // A geometry that contains itself ends here instead of recursing without end.
    if (depth > kMaxNesting) throw NestingTooDeep();
    std::map<std::string, Value, std::less<>> properties;
    std::vector<Value> items;
    ObjectRef copy = new_object(object->type);
    {
        // Only a snapshot is taken under the lock. The nested copies are made after it is released
        // and take the lock for themselves.
        Lock lock(runtime_mutex());
        properties = object->properties;
        items = object->items;
        copy->text = object->text;
    }
    for (auto& [name, value] : properties) value = copied(value, depth);
    for (Value& item : items) item = copied(item, depth);
    {
        Lock lock(runtime_mutex());
        // Replaces the whole property bag, including anything new_object put there.
        copy->properties = std::move(properties);
    }
    if (!items.empty()) set_items(copy, std::move(items));
    return copy;
}

}  // namespace standin::geometries
