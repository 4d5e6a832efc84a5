// The parts of spatial reference systems on the .NET side
// (spatialreferencing_sparts.h).

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/spatialreferencing_spatialreferencing_behaviour.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builds and compares the parts that make up a spatial reference system, each a runtime object
// whose values sit in named properties. Factory helpers create an object of a looked-up type, fill
// its properties and wrap it in a new handle; the comparing and reading methods go the other way,
// from handle to object to typed property. The typed readers turn an absent or differently typed
// property into a zero, a null or an empty optional, so comparisons need no separate checks. Types
// must be defined before the first lookup, which the type helper sees to.
void ensure_types_init_spatialreferencing_module();

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

std::string full(const char* name) { return std::string("Velmora.Terrik.SpatialReferencing.") + name; }

// A type of the module's lattice (generated), defined on first use.
const TypeInfo* type_of(const char* name) {
    // The static initialiser runs once, on the first call, and the comma expression turns the void
    // call into a value it can hold. It has to come before the lookup below, which depends on the
    // types being defined.
    static const bool defined = (::ensure_types_init_spatialreferencing_module(), true);
    (void)defined;
    return standin::find_type(full(name));
}

ObjectRef identifier_of(const char* authority, const std::string& code) {
    ObjectRef id = standin::new_object(type_of("Identifier"));
    standin::set_property(id, "AuthorityName", standin::from_utf8(authority));
    standin::set_property(id, "AuthorityUniqueIdentifier", standin::from_utf8(code));
    return id;
}

// A named object with an EPSG identifier and code.
ObjectRef named(const char* type, const char* name, int epsg_code) {
    ObjectRef object = standin::new_object(type_of(type));
    standin::set_property(object, "Name", standin::from_utf8(name));
    standin::set_property(object, "EpsgCode", static_cast<std::int64_t>(epsg_code));
    // The code is kept in two forms: as an integer in EpsgCode and as decimal text inside the
    // Identifier object, the form identifier_get_epsg_code parses.
    standin::set_property(object, "Identifier", identifier_of("EPSG", std::to_string(epsg_code)));
    return object;
}

// Reads a numeric property as a double, whether it is held as a double or as an integer. An absent
// property or one of another type reads as 0.0, so callers cannot tell it from a stored zero.
double number(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
    if (value && std::holds_alternative<std::int64_t>(*value)) return static_cast<double>(std::get<std::int64_t>(*value));
    return 0.0;
}

ObjectRef part(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    if (value && std::holds_alternative<ObjectRef>(*value)) return std::get<ObjectRef>(*value);
    return nullptr;
}

std::optional<std::u16string> text(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    if (value && std::holds_alternative<std::u16string>(*value)) return std::get<std::u16string>(*value);
    return std::nullopt;
}

// The object of a handle that may be null (0 gives null; a stale one raises).
bool operand(ClrHandle handle, ObjectRef& out) {
    if (handle == 0) {
        out = nullptr;
        return true;
    }
    out = standin::receiver(handle);
    // False means that a nonzero handle yielded no object, while handle 0 succeeds with a null
    // object. Callers that need an object must therefore test the result for null as well.
    return out != nullptr;
}

// The argument f is the inverse flattening, not the flattening, so the semi-minor axis is a - a /
// f. For a = 6378137 and f = 298.257223563 that is about 6356752.314. An f of 0 means a sphere,
// where both axes equal a and the division is skipped.
void set_ellipsoid_values(const ObjectRef& object, double a, double f) {
    standin::set_property(object, "SemiMajorAxis", a);
    standin::set_property(object, "InverseFlattening", f);
    standin::set_property(object, "SemiMinorAxis", f == 0 ? a : a - a / f);
    standin::set_property(object, "IsValid", a > 0);
    standin::set_property(object, "IsSphere", f == 0);
}

ObjectRef ellipsoid(const char* name, double a, double f, int epsg_code) {
    ObjectRef object = named("Ellipsoid", name, epsg_code);
    set_ellipsoid_values(object, a, f);
    return object;
}

ObjectRef wgs84_ellipsoid() { return ellipsoid("WGS 84", 6378137.0, 298.257223563, 7030); }
ObjectRef wgs72_ellipsoid() { return ellipsoid("WGS 72", 6378135.0, 298.26, 7043); }
ObjectRef grs80_ellipsoid() { return ellipsoid("GRS 1980", 6378137.0, 298.257222101, 7019); }
ObjectRef airy_ellipsoid() { return ellipsoid("Airy 1830", 6377563.396, 299.3249646, 7001); }

// The order matters: bursa_wolf pairs these names by position with its seven values, so a shift
// list is written as three Dx to Dz values, three Rx to Rz values and then Scale. The comparison
// and the null test walk the same list.
constexpr const char* kShifts[] = {"Dx", "Dy", "Dz", "Rx", "Ry", "Rz", "Scale"};

ObjectRef bursa_wolf(const double (&values)[7]) {
    ObjectRef object = standin::new_object(type_of("BursaWolfParameters"));
    for (int i = 0; i < 7; ++i) standin::set_property(object, kShifts[i], values[i]);
    return object;
}

// Two absent shifts count as equal, but one absent and one present do not, even if the present one
// is all zeros. The numbers are compared exactly, with no tolerance.
bool same_shift(const ObjectRef& a, const ObjectRef& b) {
    if (!a || !b) return !a && !b;
    for (const char* name : kShifts)
        if (number(a, name) != number(b, name)) return false;
    return true;
}

// Unlike same_shift, an absent object on either side gives false, even when both are absent. The
// match is exact: WGS 84 and GRS 1980 share the semi-major axis but differ in inverse flattening
// (298.257223563 against 298.257222101), so they are not the same.
bool same_ellipsoid(const ObjectRef& a, const ObjectRef& b) {
    return a && b && number(a, "SemiMajorAxis") == number(b, "SemiMajorAxis") &&
           number(a, "InverseFlattening") == number(b, "InverseFlattening");
}

// Takes its own ellipsoid object, builds a fresh shift object from the seven values and attaches
// both before the handle is made. The property names used here are the ones datum_is_equivalent
// reads back.
ClrHandle datum(const char* name, ObjectRef spheroid, const double (&shift)[7], int epsg_code) {
    ObjectRef object = named("GeographicDatum", name, epsg_code);
    standin::set_property(object, "Ellipsoid", std::move(spheroid));
    standin::set_property(object, "ToWgs84Parameters", bursa_wolf(shift));
    return standin::new_handle(object);
}

ClrHandle unit(const char* name, double factor, int epsg_code) {
    ObjectRef object = named("Unit", name, epsg_code);
    standin::set_property(object, "Factor", factor);
    return standin::new_handle(object);
}

// Reading, adding and error paths share this prefix, which keeps parameter names apart from the
// object's other properties. A null name becomes the bare prefix, the same key as for an empty
// name.
std::string parameter_key(const StrView* name) {
    std::optional<std::u16string> text = standin::str_view_text(name);
    return "Parameters." + (text ? standin::to_utf8(*text) : std::string());
}

// A parameter's value: a number of the bag, an integer one as its double.
std::optional<double> parameter(const ObjectRef& object, const StrView* name) {
    std::optional<Value> value = standin::get_property(object, parameter_key(name));
    if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
    if (value && std::holds_alternative<std::int64_t>(*value)) return static_cast<double>(std::get<std::int64_t>(*value));
    return std::nullopt;
}

void raise_unknown_parameter(const StrView* name) {
    std::optional<std::u16string> text = standin::str_view_text(name);
    standin::raise("System.ArgumentException",
                   "The parameter " + (text ? standin::to_utf8(*text) : std::string("(null)")) + " is not known.");
}

// Copies the list while holding the runtime lock, so callers can compare or walk it after the lock
// is released. The object must not be null.
std::vector<Value> items_of(const ObjectRef& object) {
    Lock lock(runtime_mutex());
    return object->items;
}

constexpr double kNoShift[7] = {0, 0, 0, 0, 0, 0, 0};

}  // namespace

ClrHandle identifier_epsg(std::int32_t epsg_code) {
    return standin::new_handle(identifier_of("EPSG", std::to_string(epsg_code)));
}

std::int32_t identifier_get_epsg_code(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object || text(object, "AuthorityName") != u"EPSG") return 0;
    std::optional<std::u16string> code = text(object, "AuthorityUniqueIdentifier");
    // At most nine digits are accepted, because 999999999 still fits a 32-bit integer while ten
    // digits might not.
    if (!code || code->empty() || code->size() > 9) return 0;
    std::int32_t value = 0;
    for (char16_t c : *code) {
        if (c < u'0' || c > u'9') return 0;
        // Builds the number digit by digit: the text 4326 gives 4, 43, 432 and then 4326.
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Compares authority and code as text, so codes written as 4326 and 04326 differ. A property
// missing on both sides counts as equal, since two empty optionals compare equal.
std::uint8_t identifier_equals(ClrHandle self, ClrHandle other) {
    ObjectRef a = standin::receiver(self), b;
    if (!a || !operand(other, b) || !b) return 0;
    return text(a, "AuthorityName") == text(b, "AuthorityName") &&
                   text(a, "AuthorityUniqueIdentifier") == text(b, "AuthorityUniqueIdentifier")
               ? 1
               : 0;
}

// The four flags are worked out once here and stored beside the direction. A direction of 3 sets
// only IsEastWestAxis; a value outside 1 to 7 is stored as given and leaves all four false.
ClrHandle axis_new(const StrView* name, std::int32_t direction) {
    // AxisDirection: NORTH 1, SOUTH 2, EAST 3, WEST 4, UP 5, DOWN 6, OTHER 7.
    return C::construct(full("Axis").c_str(), {{"Name", C::text_value(name)},
                                               {"Direction", static_cast<std::int64_t>(direction)},
                                               {"IsEastWestAxis", direction == 3 || direction == 4},
                                               {"IsNorthSouthAxis", direction == 1 || direction == 2},
                                               {"IsUpDownAxis", direction == 5 || direction == 6},
                                               {"IsOtherAxis", direction == 7}});
}

// Multiplying by Factor converts to the base unit: 180 degrees times 0.0174532925199433 is about
// 3.14159265 radians. unit_deapply is the inverse.
double unit_apply(ClrHandle self, double value) {
    ObjectRef object = standin::receiver(self);
    return object ? value * number(object, "Factor") : 0.0;
}

double unit_deapply(ClrHandle self, double value) {
    ObjectRef object = standin::receiver(self);
    return object ? value / number(object, "Factor") : 0.0;
}

ClrHandle unit_meter() { return unit("metre", 1.0, 9001); }
ClrHandle unit_radian() { return unit("radian", 1.0, 9101); }
ClrHandle unit_degree() { return unit("degree", 0.0174532925199433, 9122); }

ClrHandle ellipsoid_new(const StrView* name, double semi_major_axis, double inverse_flattening,
                        ClrHandle identifier) {
    ObjectRef object = standin::new_object(type_of("Ellipsoid"));
    standin::set_property(object, "Name", C::text_value(name));
    standin::set_property(object, "Identifier", C::handle_value(identifier));
    // Shares the derived values with the fixed ellipsoids, so one made here with the same two
    // numbers is equivalent to them. EpsgCode is not set on this path.
    set_ellipsoid_values(object, semi_major_axis, inverse_flattening);
    return standin::new_handle(object);
}

std::uint8_t ellipsoid_is_equivalent(ClrHandle a, ClrHandle b) {
    ObjectRef x, y;
    if (!operand(a, x) || !operand(b, y)) return 0;
    return same_ellipsoid(x, y) ? 1 : 0;
}

ClrHandle ellipsoid_wgs84() { return standin::new_handle(wgs84_ellipsoid()); }
ClrHandle ellipsoid_wgs72() { return standin::new_handle(wgs72_ellipsoid()); }
ClrHandle ellipsoid_grs80() { return standin::new_handle(grs80_ellipsoid()); }
ClrHandle ellipsoid_airy() { return standin::new_handle(airy_ellipsoid()); }

std::uint8_t bursa_wolf_equals(ClrHandle self, ClrHandle other) {
    ObjectRef a = standin::receiver(self), b;
    if (!a || !operand(other, b) || !b) return 0;
    return same_shift(a, b) ? 1 : 0;
}

// A shift is null when all seven values are zero. Because number reads an absent property as 0, an
// object with none of them set also passes.
std::uint8_t bursa_wolf_is_null(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    for (const char* name : kShifts)
        if (number(object, name) != 0) return 0;
    return 1;
}

ClrHandle bursa_wolf_null() { return standin::new_handle(bursa_wolf(kNoShift)); }

// Only the ellipsoid and the shift decide. The NAD83 and ETRS89 datums below are therefore
// equivalent: both use GRS 1980 and a zero shift, though their names and codes differ.
std::uint8_t datum_is_equivalent(ClrHandle a, ClrHandle b) {
    ObjectRef x, y;
    if (!operand(a, x) || !operand(b, y) || !x || !y) return 0;
    return same_ellipsoid(part(x, "Ellipsoid"), part(y, "Ellipsoid")) &&
                   same_shift(part(x, "ToWgs84Parameters"), part(y, "ToWgs84Parameters"))
               ? 1
               : 0;
}

ClrHandle datum_wgs84() { return datum("WGS_1984", wgs84_ellipsoid(), kNoShift, 6326); }
ClrHandle datum_wgs72() {
    // By position this sets Dz to 4.5, Rz to 0.554 and Scale to 0.2263, and the other four to
    // zero.
    return datum("WGS_1972", wgs72_ellipsoid(), {0, 0, 4.5, 0, 0, 0.554, 0.2263}, 6322);
}
ClrHandle datum_nad83() { return datum("North_American_Datum_1983", grs80_ellipsoid(), kNoShift, 6269); }
ClrHandle datum_etrs89() {
    return datum("European_Terrestrial_Reference_System_1989", grs80_ellipsoid(), kNoShift, 6258);
}
ClrHandle datum_osgb36() {
    return datum("OSGB_1936", airy_ellipsoid(), {446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489}, 6277);
}

ClrHandle prime_meridian_greenwich() {
    ObjectRef object = named("PrimeMeridian", "Greenwich", 8901);
    standin::set_property(object, "Longitude", 0.0);
    return standin::new_handle(object);
}

double projection_parameter_value(ClrHandle self, const StrView* name, std::int32_t type) {
    (void)type;
    ObjectRef object = standin::receiver(self);
    if (!object) return 0.0;
    if (std::optional<double> value = parameter(object, name)) return *value;
    raise_unknown_parameter(name);
    return 0.0;
}

double projection_try_parameter_value(ClrHandle self, const StrView* name, std::int32_t type,
                                      std::int32_t* has_value) {
    (void)type;
    ObjectRef object = standin::receiver(self);
    if (!object) return 0.0;
    std::optional<double> value = parameter(object, name);
    // The flag separates a stored 0.0 from an unknown name, since both return 0.0. Nothing is
    // raised for an unknown name, unlike in projection_parameter_value.
    if (has_value) *has_value = value ? 1 : 0;
    return value.value_or(0.0);
}

std::uint8_t projection_is_equivalent(ClrHandle self, ClrHandle other) {
    ObjectRef a = standin::receiver(self), b;
    if (!a || !operand(other, b) || !b) return 0;
    std::vector<Value> names = items_of(a);
    // The lists are compared in order, so the same names in a different order are not equivalent.
    // After this test one list serves for both objects.
    if (names != items_of(b)) return 0;
    for (const Value& name : names) {
        const std::u16string* text = std::get_if<std::u16string>(&name);
        if (!text) continue;
        const std::string key = "Parameters." + standin::to_utf8(*text);
        // Whole property values are compared, not doubles, so an integer 5 and a double 5.0 count
        // as different. A name without a value on both sides matches.
        if (standin::get_property(a, key) != standin::get_property(b, key)) return 0;
    }
    return 1;
}

void projection_parameters_names(ClrHandle self, ResultRecord* out) {
    // The record is cleared first, so it is empty rather than stale when no object is found.
    if (out) *out = {};
    ObjectRef object = standin::receiver(self);
    if (!object) return;
    const GenericTypes* types = standin::generic_types(velmora::generic::kCBE911FC);
    // The collection is built from a copy of the names, so changing the returned list leaves the
    // projection as it was.
    C::fill_record(Value(standin::new_collection(types->list, items_of(object))), out);
}

void projected_parameters_add(ClrHandle self, const StrView* name, double value) {
    ObjectRef object = standin::receiver(self);
    if (object) standin::set_property(object, parameter_key(name), value);
}

double projected_parameters_get(ClrHandle self, const StrView* name) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0.0;
    if (std::optional<double> value = parameter(object, name)) return *value;
    raise_unknown_parameter(name);
    return 0.0;
}

}  // namespace standin::behaviour
