// The fixed systems and the system objects of srs_systems.h.
#include "standin/interop/behaviour/srs_systems.h"
#include "standin/interop/spatialreferencing_spatialreferencing_names.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The lattice of the described spatialreferencing types (generated).
void ensure_types_init_spatialreferencing_module();

namespace standin::srs {

namespace {

// The trailing dot matters: full appends short names to it, and build_system skips exactly this
// many characters of a full type name to get the short one back.
constexpr const char* kNamespace = "Velmora.Terrik.SpatialReferencing.";

std::string full(const char* name) { return std::string(kNamespace) + name; }

// The types the objects use, with their bases, after the generated ones.
void ensure_lattice() {
    // The static makes the first call run the lambda once, even with several threads, and later
    // calls only pass the check. The generated lattice goes first, so what it already defines
    // stands before these lines add to it.
    static const bool defined = [] {
        ::ensure_types_init_spatialreferencing_module();
        const std::string identifiable = full("IdentifiableObject");
        const std::string system = full("SpatialReferenceSystem");
        // Bases are defined before the types that name them as base: identifiable, then system,
        // then the four kinds.
        define_type(identifiable, "", {}, false);
        define_type(system, identifiable, {}, false);
        for (const char* kind : {"GeographicSpatialReferenceSystem", "ProjectedSpatialReferenceSystem",
                                 "VerticalSpatialReferenceSystem", "CompoundSpatialReferenceSystem"})
            define_type(full(kind), system, {}, false);
        for (const char* named : {"Ellipsoid", "GeographicDatum", "PrimeMeridian", "VerticalDatum", "Unit", "Projection"})
            define_type(full(named), identifiable, {}, false);
        for (const char* plain : {"Identifier", "Axis", "SpatialReferenceSystemTransformation"})
            define_type(full(plain), "", {}, false);
        return true;
    }();
    (void)defined;
}

// Takes the short name and makes sure the lattice exists before looking it up, so a builder can be
// the first thing called.
const TypeInfo* type_of(const char* name) {
    ensure_lattice();
    return find_type(full(name));
}

// ---------------------------------------------------------------------------
// The fixed systems

constexpr const char* kWgs84 =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";

// Serves both as system 5773 and as the tail inside the text of 9707, so an edit here changes
// both.
constexpr const char* kEgm96Height =
    "VERT_CS[\"EGM96 height\",VERT_DATUM[\"EGM96 geoid\",2005,AUTHORITY[\"EPSG\",\"5171\"]],"
    "UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Gravity-related height\",UP],"
    "AUTHORITY[\"EPSG\",\"5773\"]]";

struct Fixed {
    int code;
    std::string text;
};

// Built on the first call and kept for the life of the program. kWgs84 is pasted whole into 32633
// as its base and into 9707 as its head, so both carry the same datum, units and axes as 4326.
const std::vector<Fixed>& fixed_systems() {
    static const std::vector<Fixed> systems = {
        {4326, kWgs84},
        {32633, std::string("PROJCS[\"WGS 84 / UTM zone 33N\",") + kWgs84 +
                    ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
                    "PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
                    "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
                    "UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],"
                    "AUTHORITY[\"EPSG\",\"32633\"]]"},
        {5773, kEgm96Height},
        {9707, std::string("COMPD_CS[\"WGS 84 + EGM96 height\",") + kWgs84 + "," + kEgm96Height +
                   ",AUTHORITY[\"EPSG\",\"9707\"]]"},
    };
    return systems;
}

// The systems of the static fields (field_system), made from the texts of
// a geographic system and of a projected one over it.
std::string geographic_text(const char* name, const char* datum, const char* spheroid, const char* axes,
                            int spheroid_code, int datum_code, int code) {
    // The spheroid name is left with its quote open, and the axes argument closes it and brings
    // the two numbers. For ETRS89, GRS 1980 followed by the argument gives SPHEROID["GRS
    // 1980",6378137,298.257222101, and then the authority. An argument without the leading quote
    // would break the text.
    return std::string("GEOGCS[\"") + name + "\",DATUM[\"" + datum + "\",SPHEROID[\"" + spheroid + axes +
           ",AUTHORITY[\"EPSG\",\"" + std::to_string(spheroid_code) + "\"]],AUTHORITY[\"EPSG\",\"" +
           std::to_string(datum_code) +
           "\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
           "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
           "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"" + std::to_string(code) + "\"]]";
}

// Puts a projected system around the complete text of its base. The parameters come as one ready
// list of PARAMETER entries joined by commas, with no comma at either end, since both are written
// here. Unit and axes are fixed to metre, easting, northing.
std::string projected_text(const char* name, const std::string& base, const char* projection,
                           const char* parameters, int code) {
    return std::string("PROJCS[\"") + name + "\"," + base + ",PROJECTION[\"" + projection + "\"]," + parameters +
           ",UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],"
           "AUTHORITY[\"EPSG\",\"" + std::to_string(code) + "\"]]";
}

// One static field: the .NET field name that field_system searches by, and the well-known text it
// reads.
struct Field {
    const char* name;
    std::string text;
};

const std::vector<Field>& field_systems() {
    static const std::vector<Field> fields = [] {
        // Kept as a local because three entries use it: the geographic system itself and the base
        // of both Lambert projections, which thus agree on datum and units.
        const std::string etrs89 = geographic_text("ETRS89", "European_Terrestrial_Reference_System_1989",
                                                   "GRS 1980", "\",6378137,298.257222101", 7019, 6258, 4258);
        const std::string osgb36 =
            geographic_text("OSGB 1936", "OSGB_1936", "Airy 1830", "\",6377563.396,299.3249646", 7001, 6277, 4277);
        return std::vector<Field>{
            {"Wgs84", kWgs84},
            {"WebMercator",
             projected_text("WGS 84 / Pseudo-Mercator", kWgs84, "Mercator_1SP",
                            "PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",1],"
                            "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0]",
                            3857)},
            {"Wgs72", geographic_text("WGS 72", "WGS_1972", "WGS 72", "\",6378135,298.26", 7043, 6322, 4322)},
            {"Nad83", geographic_text("NAD83", "North_American_Datum_1983", "GRS 1980", "\",6378137,298.257222101",
                                      7019, 6269, 4269)},
            {"Etrs89", etrs89},
            {"Etrs89LambertConformalConic",
             projected_text("ETRS89 / LCC Europe", etrs89, "Lambert_Conformal_Conic_2SP",
                            "PARAMETER[\"standard_parallel_1\",35],PARAMETER[\"standard_parallel_2\",65],"
                            "PARAMETER[\"latitude_of_origin\",52],PARAMETER[\"central_meridian\",10],"
                            "PARAMETER[\"false_easting\",4000000],PARAMETER[\"false_northing\",2800000]",
                            3034)},
            {"Etrs89LambertAzimuthalEqualArea",
             projected_text("ETRS89 / LAEA Europe", etrs89, "Lambert_Azimuthal_Equal_Area",
                            "PARAMETER[\"latitude_of_center\",52],PARAMETER[\"longitude_of_center\",10],"
                            "PARAMETER[\"false_easting\",4321000],PARAMETER[\"false_northing\",3210000]",
                            3035)},
            {"Osgb36", osgb36},
            {"Osgb36BritishNationalGrid",
             projected_text("OSGB 1936 / British National Grid", osgb36, "Transverse_Mercator",
                            "PARAMETER[\"latitude_of_origin\",49],PARAMETER[\"central_meridian\",-2],"
                            "PARAMETER[\"scale_factor\",0.9996012717],PARAMETER[\"false_easting\",400000],"
                            "PARAMETER[\"false_northing\",-100000]",
                            27700)},
        };
    }();
    return fields;
}

// ---------------------------------------------------------------------------
// Reading the property bag

ObjectRef object_property(const ObjectRef& object, std::string_view name) {
    // Null stands for an absent property as well as for one that holds something other than an
    // object. Callers that cannot go on without the part use required instead.
    std::optional<Value> value = get_property(object, name);
    if (value && std::holds_alternative<ObjectRef>(*value)) return std::get<ObjectRef>(*value);
    return nullptr;
}

// Thrown by the readers below when a part is absent or of the wrong type. It carries no detail,
// because system_of catches it and turns it into nullopt.
struct Missing {};

std::string text_property(const ObjectRef& object, std::string_view name) {
    std::optional<Value> value = get_property(object, name);
    if (value && std::holds_alternative<std::u16string>(*value)) return to_utf8(std::get<std::u16string>(*value));
    // A property that is present but holds null reads as the empty text. One that is absent or of
    // another type ends the reading.
    if (value && std::holds_alternative<std::monostate>(*value)) return {};
    throw Missing{};
}

double number_property(const ObjectRef& object, std::string_view name) {
    std::optional<Value> value = get_property(object, name);
    if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
    // Whole numbers stored as integers are accepted too, so a factor of 1 reads the same as 1.0.
    if (value && std::holds_alternative<std::int64_t>(*value)) return static_cast<double>(std::get<std::int64_t>(*value));
    throw Missing{};
}

// Stricter than number_property: a double is refused even when it is whole, since the callers turn
// the result into an enum value or an int.
std::int64_t integer_property(const ObjectRef& object, std::string_view name) {
    std::optional<Value> value = get_property(object, name);
    if (value && std::holds_alternative<std::int64_t>(*value)) return std::get<std::int64_t>(*value);
    throw Missing{};
}

// The check goes by instance, so an object of a derived type passes. That lets Head and Tail ask
// for the common base SpatialReferenceSystem and take a system of whichever kind.
ObjectRef required(const ObjectRef& object, std::string_view name, const char* type) {
    ObjectRef part = object_property(object, name);
    if (!part || !is_instance_of(part, type_of(type))) throw Missing{};
    return part;
}

// Returns a copy made under the runtime lock, so callers can walk the list without holding the
// lock while other code changes the object.
std::vector<Value> items_of(const ObjectRef& object) {
    Lock lock(runtime_mutex());
    return object->items;
}

void set_items(const ObjectRef& object, std::vector<Value> items) {
    Lock lock(runtime_mutex());
    object->items = std::move(items);
    // The version goes up under the same lock as the change, so no one holding the lock sees new
    // items with the old version.
    ++object->version;
}

// ---------------------------------------------------------------------------
// Building

ObjectRef identifier(const Authority& authority) {
    ObjectRef id = new_object(type_of("Identifier"));
    set_property(id, "AuthorityName", from_utf8(authority.name));
    set_property(id, "AuthorityUniqueIdentifier", from_utf8(authority.code));
    return id;
}

// Gives 0 for anything but an authority named exactly EPSG with a code of one to nine digits. Nine
// digits reach at most 999999999, so the sum cannot overflow.
std::int64_t epsg_code_of(const std::optional<Authority>& authority) {
    if (!authority || authority->name != "EPSG" || authority->code.empty() || authority->code.size() > 9) return 0;
    std::int64_t code = 0;
    for (char c : authority->code) {
        if (c < '0' || c > '9') return 0;
        // For "4326" the value runs 4, 43, 432, 4326. A code such as "43A" leaves through the
        // check above with 0, not with 43.
        code = code * 10 + (c - '0');
    }
    return code;
}

// Common start of every object that has a name. EpsgCode is set in each case, 0 when there is no
// usable code, while Identifier is set only with an authority: its absence is how authority_of
// reads back that there was none.
ObjectRef named(const char* type, const std::string& name, const std::optional<Authority>& authority) {
    ObjectRef object = new_object(type_of(type));
    set_property(object, "Name", from_utf8(name));
    set_property(object, "EpsgCode", epsg_code_of(authority));
    if (authority) set_property(object, "Identifier", identifier(*authority));
    return object;
}

ObjectRef build_unit(const Unit& unit) {
    ObjectRef object = named("Unit", unit.name, unit.authority);
    set_property(object, "Factor", unit.factor);
    return object;
}

ObjectRef build_axis(const Axis& axis) {
    ObjectRef object = new_object(type_of("Axis"));
    set_property(object, "Name", from_utf8(axis.name));
    // The number stored here is what axes_of casts back. The four flags below are derived from it
    // and are not read back, so a change of Direction alone would leave them behind.
    set_property(object, "Direction", static_cast<std::int64_t>(axis.direction));
    const Direction d = axis.direction;
    set_property(object, "IsEastWestAxis", d == Direction::east || d == Direction::west);
    set_property(object, "IsNorthSouthAxis", d == Direction::north || d == Direction::south);
    set_property(object, "IsUpDownAxis", d == Direction::up || d == Direction::down);
    set_property(object, "IsOtherAxis", d == Direction::other);
    return object;
}

void set_axes(const ObjectRef& object, const std::vector<Axis>& axes) {
    std::vector<Value> items;
    for (const Axis& axis : axes) items.emplace_back(build_axis(axis));
    // Without axes the object is left as it is, and its version does not move.
    if (!items.empty()) set_items(object, std::move(items));
}

// 1 (latitude first, or northing first) when the first axis is north or
// south; 0 otherwise (the default order when no axes are given).
std::int64_t axes_order(const std::vector<Axis>& axes) {
    if (axes.empty()) return 0;
    // The text of 4326 starts with Latitude, NORTH and gives 1; that of 32633 starts with Easting,
    // EAST and gives 0.
    return axes.front().direction == Direction::north || axes.front().direction == Direction::south ? 1 : 0;
}

void set_system_flags(const ObjectRef& object, Kind kind, std::int64_t dimensions) {
    // Indexed by the numeric value of Kind, so the entries must stay in the order of that enum: a
    // new or moved kind needs its entry here too.
    static constexpr std::array<std::int64_t, 4> kTypes = {1, 3, 4, 0};
    set_property(object, "Type", kTypes[static_cast<std::size_t>(kind)]);
    set_property(object, "IsValid", true);
    set_property(object, "IsCompound", kind == Kind::compound);
    set_property(object, "IsSingle", kind != Kind::compound);
    set_property(object, "DimensionsCount", dimensions);
}

// Either part may be null, as for a vertical system or a compound one with a vertical head. The
// flag is then false and the property stays unset.
void set_geographic_parts(const ObjectRef& object, const ObjectRef& datum, const ObjectRef& meridian) {
    set_property(object, "HasGeographicDatum", datum != nullptr);
    set_property(object, "HasPrimeMeridian", meridian != nullptr);
    if (datum) set_property(object, "GeographicDatum", datum);
    if (meridian) set_property(object, "PrimeMeridian", meridian);
}

std::int64_t dimensions_of(const System& s) {
    switch (s.kind) {
        case Kind::geographic:
        case Kind::projected: return 2;
        case Kind::vertical: return 1;
        // Adds up head and tail through however many levels there are: 9707 has 2 for its
        // geographic head and 1 for its vertical tail, so 3. A compound description must hold two
        // parts, or at raises std::out_of_range.
        case Kind::compound: return dimensions_of(s.parts.at(0)) + dimensions_of(s.parts.at(1));
    }
    return 0;
}

ObjectRef build_system(const System& s) {
    // type_name gives the full name and named wants the short one, so the pointer is moved past
    // the namespace. This holds only while each name in the generated constants starts with
    // kNamespace.
    ObjectRef object = named(type_name(s.kind) + std::string_view(kNamespace).size(), s.name, s.authority);
    set_system_flags(object, s.kind, dimensions_of(s));
    switch (s.kind) {
        case Kind::geographic: {
            ObjectRef ellipsoid = named("Ellipsoid", s.datum.spheroid.name, s.datum.spheroid.authority);
            const double a = s.datum.spheroid.semi_major_axis;
            const double f = s.datum.spheroid.inverse_flattening;
            set_property(ellipsoid, "SemiMajorAxis", a);
            set_property(ellipsoid, "InverseFlattening", f);
            // The semi-minor axis is a - a / f. For WGS 84, 6378137 / 298.257223563 is about
            // 21384.686, which leaves about 6356752.314. An inverse flattening of 0 means a
            // sphere: both axes are equal and the division is avoided.
            set_property(ellipsoid, "SemiMinorAxis", f == 0 ? a : a - a / f);
            set_property(ellipsoid, "IsValid", true);
            set_property(ellipsoid, "IsSphere", f == 0);
            ObjectRef datum = named("GeographicDatum", s.datum.name, s.datum.authority);
            set_property(datum, "Ellipsoid", ellipsoid);
            ObjectRef meridian = named("PrimeMeridian", s.prime_meridian.name, s.prime_meridian.authority);
            set_property(meridian, "Longitude", s.prime_meridian.longitude);
            set_geographic_parts(object, datum, meridian);
            set_property(object, "AngularUnit", build_unit(s.unit));
            set_property(object, "AxisesOrder", axes_order(s.axes));
            set_axes(object, s.axes);
            break;
        }
        case Kind::projected: {
            // The base is built first because datum, prime meridian and angular unit are then
            // taken from it. They are the same objects, not copies, so a change made through one
            // is seen through the other.
            ObjectRef base = build_system(s.parts.at(0));
            set_property(object, "Base", base);
            set_geographic_parts(object, object_property(base, "GeographicDatum"), object_property(base, "PrimeMeridian"));
            ObjectRef linear = build_unit(s.unit);
            ObjectRef angular = object_property(base, "AngularUnit");
            ObjectRef projection = named("Projection", s.projection.name, s.projection.authority);
            std::vector<Value> names;
            for (const Parameter& p : s.parameters) {
                names.emplace_back(from_utf8(p.name));
                // The value goes under a key made from the name, for example
                // "Parameters.central_meridian" with 15, while the items keep the names and their
                // order. read_system needs both: it walks the names and looks up each value.
                set_property(projection, "Parameters." + p.name, p.value);
            }
            if (!names.empty()) set_items(projection, std::move(names));
            // The projection and the system share this one unit object, as they share the angular
            // unit of the base.
            set_property(projection, "LinearParametersUnit", linear);
            set_property(projection, "AngularParametersUnit", angular);
            set_property(object, "Projection", projection);
            set_property(object, "LinearUnit", linear);
            set_property(object, "AngularUnit", angular);
            set_property(object, "AxisesOrder", axes_order(s.axes));
            set_axes(object, s.axes);
            break;
        }
        case Kind::vertical: {
            ObjectRef datum = named("VerticalDatum", s.vertical_datum.name, s.vertical_datum.authority);
            set_property(datum, "DatumType", static_cast<std::int64_t>(s.vertical_datum.datum_type));
            set_property(object, "VerticalDatum", datum);
            set_property(object, "VerticalUnit", build_unit(s.unit));
            // A vertical system has neither part. The call is still needed so that both Has flags
            // exist and are false.
            set_geographic_parts(object, nullptr, nullptr);
            set_axes(object, s.axes);
            break;
        }
        case Kind::compound: {
            ObjectRef head = build_system(s.parts.at(0));
            ObjectRef tail = build_system(s.parts.at(1));
            set_property(object, "Head", head);
            set_property(object, "Tail", tail);
            // Only the head is asked; a datum in the tail does not show on the compound system.
            // The compound object gets no axes or units of its own, which is why axis_at and
            // unit_at go through its parts.
            set_geographic_parts(object, object_property(head, "GeographicDatum"), object_property(head, "PrimeMeridian"));
            break;
        }
    }
    return object;
}

// ---------------------------------------------------------------------------
// Reading back

std::optional<Authority> authority_of(const ObjectRef& object) {
    ObjectRef id = object_property(object, "Identifier");
    // No Identifier is a normal case and gives nullopt. An Identifier that lacks one of its two
    // texts raises Missing and so fails the whole system.
    if (!id) return std::nullopt;
    return Authority{text_property(id, "AuthorityName"), text_property(id, "AuthorityUniqueIdentifier")};
}

Unit unit_of(const ObjectRef& object) {
    return Unit{text_property(object, "Name"), number_property(object, "Factor"), authority_of(object)};
}

std::vector<Axis> axes_of(const ObjectRef& object) {
    std::vector<Axis> axes;
    for (const Value& item : items_of(object)) {
        const ObjectRef* axis = std::get_if<ObjectRef>(&item);
        if (!axis || !*axis || !is_instance_of(*axis, type_of("Axis"))) throw Missing{};
        const std::int64_t d = integer_property(*axis, "Direction");
        // The range is checked before the cast, so that a number without a Direction value does
        // not enter the description.
        if (d < 0 || d > 7) throw Missing{};
        axes.push_back(Axis{text_property(*axis, "Name"), static_cast<Direction>(d)});
    }
    return axes;
}

System read_system(const ObjectRef& object, int depth) {
    // Properties can link objects in a ring, such as a compound system that is its own head. The
    // limit ends that recursion and refuses the system instead of running out of stack.
    if (depth > kMaxDepth) throw Missing{};
    std::optional<Kind> kind = kind_of_object(object);
    if (!kind) throw Missing{};
    System s;
    s.kind = *kind;
    s.name = text_property(object, "Name");
    s.authority = authority_of(object);
    switch (s.kind) {
        case Kind::geographic: {
            ObjectRef datum = required(object, "GeographicDatum", "GeographicDatum");
            ObjectRef ellipsoid = required(datum, "Ellipsoid", "Ellipsoid");
            s.datum = Datum{text_property(datum, "Name"),
                            Spheroid{text_property(ellipsoid, "Name"), number_property(ellipsoid, "SemiMajorAxis"),
                                     number_property(ellipsoid, "InverseFlattening"), authority_of(ellipsoid)},
                            authority_of(datum)};
            ObjectRef meridian = required(object, "PrimeMeridian", "PrimeMeridian");
            s.prime_meridian = PrimeMeridian{text_property(meridian, "Name"), number_property(meridian, "Longitude"),
                                             authority_of(meridian)};
            s.unit = unit_of(required(object, "AngularUnit", "Unit"));
            s.axes = axes_of(object);
            break;
        }
        case Kind::projected: {
            // Only a geographic base is accepted, so a projected system cannot sit on another
            // projected or a compound one.
            ObjectRef base = required(object, "Base", "GeographicSpatialReferenceSystem");
            s.parts.push_back(read_system(base, depth + 1));
            ObjectRef projection = required(object, "Projection", "Projection");
            s.projection = Projection{text_property(projection, "Name"), authority_of(projection)};
            for (const Value& item : items_of(projection)) {
                const std::u16string* name = std::get_if<std::u16string>(&item);
                if (!name) throw Missing{};
                const std::string utf8 = to_utf8(*name);
                // A name in the items without a numeric value under its key raises Missing, so a
                // parameter is not silently dropped.
                s.parameters.push_back(Parameter{utf8, number_property(projection, "Parameters." + utf8)});
            }
            // Only the linear unit is read here. The angular unit comes with the base, and the
            // flags, DimensionsCount and AxisesOrder are derived values that build_system makes
            // again.
            s.unit = unit_of(required(object, "LinearUnit", "Unit"));
            s.axes = axes_of(object);
            break;
        }
        case Kind::vertical: {
            ObjectRef datum = required(object, "VerticalDatum", "VerticalDatum");
            const std::int64_t type = integer_property(datum, "DatumType");
            // The property holds 64 bits and the description an int, so a value that would be cut
            // off is refused before the cast.
            if (type < INT32_MIN || type > INT32_MAX) throw Missing{};
            s.vertical_datum = VerticalDatum{text_property(datum, "Name"), static_cast<int>(type), authority_of(datum)};
            s.unit = unit_of(required(object, "VerticalUnit", "Unit"));
            s.axes = axes_of(object);
            break;
        }
        case Kind::compound:
            // Head goes in first and tail second; build_system and dimensions_of rely on parts 0
            // and 1 in that order.
            s.parts.push_back(read_system(required(object, "Head", "SpatialReferenceSystem"), depth + 1));
            s.parts.push_back(read_system(required(object, "Tail", "SpatialReferenceSystem"), depth + 1));
            break;
    }
    return s;
}

// The defining values alone: names and authorities cleared.
void strip(System& s) {
    s.name.clear();
    s.authority.reset();
    s.datum.name.clear();
    s.datum.authority.reset();
    s.datum.spheroid.name.clear();
    s.datum.spheroid.authority.reset();
    s.prime_meridian.name.clear();
    s.prime_meridian.authority.reset();
    s.unit.name.clear();
    s.unit.authority.reset();
    for (Axis& axis : s.axes) axis.name.clear();
    // The name of the projection stays, as do the parameter names: they say which method is used
    // and what each number means, so they are defining values and not labels.
    s.projection.authority.reset();
    s.vertical_datum.name.clear();
    s.vertical_datum.authority.reset();
    for (System& part : s.parts) strip(part);
}

// The systems under a compound one, in the order of their dimensions.
void singles(const ObjectRef& system, std::vector<ObjectRef>& out, int depth) {
    // A null or too deeply nested part is left out here without an error, while read_system
    // refuses the whole system. The depth limit also ends a ring of compound systems.
    if (!system || depth > kMaxDepth) return;
    if (kind_of_object(system) == Kind::compound) {
        singles(object_property(system, "Head"), out, depth + 1);
        singles(object_property(system, "Tail"), out, depth + 1);
    } else {
        out.push_back(system);
    }
}

ObjectRef single_unit(const ObjectRef& system) {
    // An object that is no system is treated like a compound one and has no unit.
    switch (kind_of_object(system).value_or(Kind::compound)) {
        case Kind::geographic: return object_property(system, "AngularUnit");
        case Kind::projected: return object_property(system, "LinearUnit");
        case Kind::vertical: return object_property(system, "VerticalUnit");
        case Kind::compound: return nullptr;
    }
    return nullptr;
}

// The single system holding the dimension and the index within it.
std::pair<ObjectRef, std::size_t> dimension_of(const ObjectRef& system, int dimension) {
    // Checked before the cast to an unsigned type, which would turn -1 into a huge index.
    if (dimension < 0) return {nullptr, 0};
    std::vector<ObjectRef> parts;
    singles(system, parts, 0);
    std::size_t at = static_cast<std::size_t>(dimension);
    for (const ObjectRef& part : parts) {
        // The count comes from the kind, not from the DimensionsCount property or the number of
        // axes. In 9707, dimension 2 passes the head (2 - 2 = 0) and is index 0 of the tail;
        // dimension 3 passes both and gives null.
        const std::size_t count = kind_of_object(part) == Kind::vertical ? 1 : 2;
        if (at < count) return {part, at};
        at -= count;
    }
    return {nullptr, 0};
}

}  // namespace

std::optional<std::string> fixed_text(int epsg_code) {
    for (const Fixed& f : fixed_systems())
        if (f.code == epsg_code) return f.text;
    return std::nullopt;
}

std::optional<System> by_epsg(int epsg_code) {
    std::optional<std::string> text = fixed_text(epsg_code);
    if (!text) return std::nullopt;
    // The text is read again on each call, so every caller gets a description of its own.
    return read(*text);
}

void raise_unknown_epsg(int epsg_code) {
    standin::raise("System.ArgumentException", "The EPSG code " + std::to_string(epsg_code) + " is not known.");
}

// Compares the characters of the name, with upper and lower case distinct: "wgs84" finds nothing.
std::optional<System> field_system(std::string_view field) {
    for (const Field& f : field_systems())
        if (f.name == field) return read(f.text);
    return std::nullopt;
}

const char* type_name(Kind kind) {
    switch (kind) {
        case Kind::geographic: return ::standin::names::SpatialReferencing::GeographicSpatialReferenceSystem;
        case Kind::projected: return ::standin::names::SpatialReferencing::ProjectedSpatialReferenceSystem;
        case Kind::vertical: return ::standin::names::SpatialReferencing::VerticalSpatialReferenceSystem;
        case Kind::compound: return ::standin::names::SpatialReferencing::CompoundSpatialReferenceSystem;
    }
    return "";
}

// Walks from the object's own type up through its bases and returns the first kind that matches,
// so a type derived from one of the four has its kind. For null the loop does not start.
std::optional<Kind> kind_of_object(const ObjectRef& object) {
    for (const TypeInfo* type = object ? object->type : nullptr; type != nullptr; type = type->base)
        for (Kind kind : {Kind::geographic, Kind::projected, Kind::vertical, Kind::compound})
            if (type->name == type_name(kind)) return kind;
    return std::nullopt;
}

ObjectRef build(const System& system) {
    ensure_lattice();
    return build_system(system);
}

// Only Missing becomes nullopt. Any other exception from the runtime passes through to the caller.
std::optional<System> system_of(const ObjectRef& object) {
    try {
        return read_system(object, 0);
    } catch (const Missing&) {
        return std::nullopt;
    }
}

// An empty result of kind_of_object equals no kind, so null and objects that are no system give
// null without a check of their own.
ObjectRef view_as(const ObjectRef& object, Kind kind) { return kind_of_object(object) == kind ? object : nullptr; }

bool equivalent(const System& a, const System& b) {
    // Works on copies, since strip clears in place. Datum names do not count: the field systems
    // Etrs89 and Nad83 share spheroid numbers, meridian, unit and axis directions and are
    // equivalent, while Wgs84 differs from both by its inverse flattening, 298.257223563 against
    // 298.257222101.
    System x = a, y = b;
    strip(x);
    strip(y);
    return x == y;
}

bool equivalent(const ObjectRef& a, const ObjectRef& b) {
    std::optional<System> x = system_of(a), y = system_of(b);
    // Both sides must read back whole, so two nulls, or a damaged system compared with itself,
    // give false.
    return x && y && equivalent(*x, *y);
}

ObjectRef axis_at(const ObjectRef& system, int dimension) {
    auto [single, index] = dimension_of(system, dimension);
    if (!single) return nullptr;
    std::vector<Value> items = items_of(single);
    // A system may list fewer axes than its kind has dimensions, for instance none at all, so an
    // index that dimension_of allows can still lie past the end.
    if (index >= items.size()) return nullptr;
    const ObjectRef* axis = std::get_if<ObjectRef>(&items[index]);
    return axis ? *axis : nullptr;
}

ObjectRef unit_at(const ObjectRef& system, int dimension) {
    auto [single, index] = dimension_of(system, dimension);
    (void)index;
    // All dimensions of a single system share one unit, so the index plays no part. In 9707,
    // dimensions 0 and 1 give the degree of the head and dimension 2 the metre of the tail.
    return single ? single_unit(single) : nullptr;
}

std::optional<double> parameter_value(const ObjectRef& projection, std::string_view name) {
    if (!projection) return std::nullopt;
    std::optional<Value> value = get_property(projection, "Parameters." + std::string(name));
    // Only a double counts, which is how build_system stores the values; number_property, used for
    // reading back, takes an integer as well.
    if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
    return std::nullopt;
}

ObjectRef new_transformation(const ObjectRef& source, const ObjectRef& target) {
    ObjectRef transformation = new_object(type_of("SpatialReferenceSystemTransformation"));
    // A null side leaves its property unset instead of storing a null. The systems themselves are
    // held, not copies, so later changes to them show through the transformation.
    if (source) set_property(transformation, "Source", source);
    if (target) set_property(transformation, "Target", target);
    return transformation;
}

}  // namespace standin::srs
