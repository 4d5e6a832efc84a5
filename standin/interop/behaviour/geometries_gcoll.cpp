// Geometry collections and multi-geometries on the .NET side
// (geometries_gcoll.h).

#include "generic/generic_catalogue.h"
#include "standin/interop/behaviour/geometries_objects.h"
#include "standin/interop/behaviour/geometries_wkt.h"
#include "standin/interop/class_support.h"
#include "standin/interop/geometries_geometries_names.h"
#include "standin/interop/geometries_geometries_behaviour.h"

#include <optional>
#include <string>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

using wkt::Kind;

constexpr const char* kIGeometry = ::standin::names::Geometries::IGeometry;
constexpr std::int64_t kNoDimension = -1;

const TypeInfo* geometry_interface() { return standin::find_type(kIGeometry); }

bool is_geometry(const ObjectRef& object) {
    const TypeInfo* geometry = geometry_interface();
    return object && geometry && standin::is_assignable(object->type, geometry);
}

// The members changed: IsEmpty follows them, enumerators made before see
// the change.  Called under the runtime's lock.
void members_changed(const ObjectRef& collection) {
    ++collection->version;
    standin::set_property(collection, "IsEmpty", collection->items.empty());
}

ClrHandle new_collection_of(Kind kind, std::int64_t dimension) {
    ObjectRef object = standin::new_object(standin::find_type(wkt::type_name(kind)));
    standin::set_property(object, "HasZ", false);
    standin::set_property(object, "HasM", false);
    standin::set_property(object, "IsEmpty", true);
    standin::set_property(object, "GeometryType", static_cast<std::int64_t>(wkt::geometry_type(kind)));
    if (dimension != kNoDimension) standin::set_property(object, "Dimension", dimension);
    return standin::new_handle(object);
}

bool same_value(const Value& a, const Value& b, int depth);

// Geometries of the same runtime type holding equal properties and members,
// the geometries among them compared the same way; other objects by
// identity.  Called under the runtime's lock.
bool same_geometry(const ObjectRef& a, const ObjectRef& b, int depth) {
    if (a == b) return true;
    if (!is_geometry(a) || !is_geometry(b) || a->type != b->type) return false;
    if (depth > standin::kMaxNesting) throw standin::NestingTooDeep();
    if (a->properties.size() != b->properties.size() || a->items.size() != b->items.size()) return false;
    for (const auto& [name, value] : a->properties) {
        auto found = b->properties.find(name);
        if (found == b->properties.end() || !same_value(value, found->second, depth + 1)) return false;
    }
    for (std::size_t i = 0; i < a->items.size(); ++i) {
        if (!same_value(a->items[i], b->items[i], depth + 1)) return false;
    }
    return true;
}

bool same_value(const Value& a, const Value& b, int depth) {
    const ObjectRef* left = std::get_if<ObjectRef>(&a);
    const ObjectRef* right = std::get_if<ObjectRef>(&b);
    if (left && right) return same_geometry(*left, *right, depth);
    return standin::values_equal(a, b);
}

// The object of a HandleArg of a .NET object (kind 0 or 1): null for a
// null handle; false after raising.
bool object_arg(const HandleArg* arg, const char* parameter, ObjectRef& out) {
    out = nullptr;
    if (arg == nullptr || ((arg->kind == 0 || arg->kind == 1) && arg->value == 0)) {
        interop::raise_null(parameter);
        return false;
    }
    if (arg->kind != 0 && arg->kind != 1) {
        standin::raise("System.ArgumentException",
                       std::string("The argument is no .NET object. (Parameter '") + parameter + "')");
        return false;
    }
    out = standin::object_of(static_cast<ClrHandle>(arg->value));
    if (!out) standin::raise_invalid_handle(static_cast<ClrHandle>(arg->value));
    return out != nullptr;
}

// The members of a new collection of `kind` made of copies of the
// receiver's members, keeping its flags.
void linear_copy(ClrHandle self, std::optional<Kind> kind, InterfaceResult* out) {
    if (out) *out = {};
    ObjectRef source = standin::receiver(self);
    if (!source) return;
    if (!out) {
        interop::raise_null("result");
        return;
    }
    ObjectRef copy = geometries::copy_geometry(source);
    if (kind) {
        ObjectRef retyped = standin::new_object(standin::find_type(wkt::type_name(*kind)));
        Lock lock(standin::runtime_mutex());
        retyped->properties = copy->properties;
        retyped->items = copy->items;
        standin::set_property(retyped, "GeometryType", static_cast<std::int64_t>(wkt::geometry_type(*kind)));
        copy = retyped;
    }
    C::fill_interface(copy, out);
}

}  // namespace

// The constructors: an empty collection of the type, with HasZ, HasM,
// IsEmpty, GeometryType and (for the multi-geometries) Dimension set.
ClrHandle geometry_collection_new() { return new_collection_of(Kind::geometry_collection, kNoDimension); }
ClrHandle multi_point_new() { return new_collection_of(Kind::multi_point, 0); }
ClrHandle multi_curve_new() { return new_collection_of(Kind::multi_curve, 1); }
ClrHandle multi_line_string_new() { return new_collection_of(Kind::multi_line_string, 1); }
ClrHandle multi_surface_new() { return new_collection_of(Kind::multi_surface, 2); }
ClrHandle multi_polygon_new() { return new_collection_of(Kind::multi_polygon, 2); }

// Add appends the geometry itself (null: ArgumentNullException).  AddRange
// appends the members of a .NET enumerable of IGeometry (itself included,
// read first) or of a Python iterable read through the item callbacks, all
// or nothing; a null source or member raises ArgumentNullException.
void collection_add(ClrHandle self, const HandleArg* geometry) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    ObjectRef member;
    if (!object_arg(geometry, "geometry", member)) return;
    Lock lock(standin::runtime_mutex());
    collection->items.push_back(member);
    members_changed(collection);
}

void collection_add_range(ClrHandle self, const HandleArg* geometries) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    if (geometries == nullptr || ((geometries->kind == 0 || geometries->kind == 1) && geometries->value == 0)) {
        interop::raise_null("geometries");
        return;
    }
    std::vector<Value> members;
    if (geometries->kind == 0 || geometries->kind == 1) {
        ObjectRef source = standin::object_of(static_cast<ClrHandle>(geometries->value));
        if (!source) {
            standin::raise_invalid_handle(static_cast<ClrHandle>(geometries->value));
            return;
        }
        const GenericTypes* types = standin::generic_types(velmora::generic::kA2577A3F);
        if (!types || !standin::is_assignable(source->type, types->ienumerable)) {
            standin::raise("System.InvalidCastException", "Unable to cast object of type '" + source->type->name +
                                                              "' to type '" + (types ? types->ienumerable->name
                                                                                     : std::string("IEnumerable")) +
                                                              "'.");
            return;
        }
        Lock lock(standin::runtime_mutex());
        members = source->items;  // read first: the source may be the receiver
    } else if (!C::collection_items(velmora::generic::kA2577A3F, C::CollectionWord::enumerable, geometries, members)) {
        return;
    }
    for (const Value& member : members) {
        if (!std::holds_alternative<ObjectRef>(member) || !std::get<ObjectRef>(member)) {
            interop::raise_null("geometry");
            return;
        }
    }
    Lock lock(standin::runtime_mutex());
    collection->items.insert(collection->items.end(), members.begin(), members.end());
    members_changed(collection);
}

// RemoveAt takes a position 0 .. count - 1 (ArgumentOutOfRangeException
// otherwise); SetEmpty drops every member.
void collection_remove_at(ClrHandle self, std::int32_t index) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= collection->items.size()) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Index was out of range. Must be non-negative and less than the size of the collection. "
                       "(Parameter 'index')");
        return;
    }
    collection->items.erase(collection->items.begin() + index);
    members_changed(collection);
}

void collection_set_empty(ClrHandle self) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    Lock lock(standin::runtime_mutex());
    collection->items.clear();
    members_changed(collection);
}

// (Clone and ToEditable: geometry_copy of geometries_gsurf.h.)
// Equals: null is not equal; otherwise the same runtime type with equal
// properties and members, member geometries compared the same way (a copy
// equals its original), other objects by identity.
std::uint8_t collection_equals(ClrHandle self, const HandleArg* other) {
    ObjectRef collection = standin::receiver(self);
    if (!collection || other == nullptr || (other->kind != 0 && other->kind != 1) || other->value == 0) return 0;
    ObjectRef operand = standin::object_of(static_cast<ClrHandle>(other->value));
    if (!operand) {
        standin::raise_invalid_handle(static_cast<ClrHandle>(other->value));
        return 0;
    }
    Lock lock(standin::runtime_mutex());
    return same_geometry(collection, operand, 0);
}

// ToLinearGeometry: a copy of the receiver (collections, multi-points), a
// MultiLineString of copies of a multi-curve's members, a MultiPolygon of
// copies of a multi-surface's members; the tolerance is not consulted.
void collection_to_linear(ClrHandle self, InterfaceResult* out) { linear_copy(self, std::nullopt, out); }
void collection_to_linear_tolerance(ClrHandle self, double, InterfaceResult* out) {
    linear_copy(self, std::nullopt, out);
}
void multi_curve_to_linear(ClrHandle self, InterfaceResult* out) { linear_copy(self, Kind::multi_line_string, out); }
void multi_curve_to_linear_tolerance(ClrHandle self, double, InterfaceResult* out) {
    linear_copy(self, Kind::multi_line_string, out);
}
void multi_surface_to_linear(ClrHandle self, InterfaceResult* out) { linear_copy(self, Kind::multi_polygon, out); }
void multi_surface_to_linear_tolerance(ClrHandle self, double, InterfaceResult* out) {
    linear_copy(self, Kind::multi_polygon, out);
}

}  // namespace standin::behaviour
