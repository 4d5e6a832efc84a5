// The stand-in's spatial reference systems on their own: the well-known
// text of systems read and written back, the texts refused, the fixed
// systems and their lookup by EPSG code, and the object graphs built from
// them and read back.  This binary links the runtime directly.
#include "standin/interop/behaviour/srs_systems.h"
#include "standin/interop/behaviour/srs_wkt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The generated lattice of the module is not linked here: the types come
// from srs_systems.cpp alone.
void ensure_types_init_spatialreferencing_module() {}

namespace {

using standin::ObjectRef;
using standin::Value;
using standin::srs::Direction;
using standin::srs::Kind;
using standin::srs::System;

// Serves as the base inside projected and compound texts. The round trip compares whole texts
// character by character, so this one has to stay exactly as write() gives it: capital keywords,
// square brackets, no spaces, shortest numbers.
const std::string kWgs84 =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";
// The smallest geographic system used here: no axes and no authorities. The inverse flattening of
// 0 also matters, since the object tests expect IsSphere to be true for it.
const std::string kBareGeographic =
    "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6370997,0]],PRIMEM[\"p\",-2.5],UNIT[\"grad\",0.015707963267949]]";
// Readable on its own, so where it is embedded in a refused text the refusal has to come from what
// surrounds it.
const std::string kVertical = "VERT_CS[\"h\",VERT_DATUM[\"v\",2005],UNIT[\"foot\",0.3048]]";

// A failed read is recorded with the reader's own message, and an empty System is returned instead
// of touching an empty optional. The test therefore carries on, and later mismatches may only be
// consequences of the first failure.
System read_ok(const std::string& text) {
    std::string error;
    std::optional<System> system = standin::srs::read(text, &error);
    EXPECT_TRUE(system.has_value()) << text << ": " << error;
    return system.value_or(System{});
}

// Gives the system of a code that is expected to be known. As with read_ok, an unknown code fails
// the test but does not stop it.
System fixed(int code) {
    std::optional<System> system = standin::srs::by_epsg(code);
    EXPECT_TRUE(system.has_value()) << code;
    return system.value_or(System{});
}

// ---------------------------------------------------------------------------
// Text

TEST(SrsWkt, FixedSystemsAndVariationsRoundTrip) {
    std::vector<std::string> texts;
    // The table's own texts go through the same comparison, so they must be stored in the written
    // form too, not merely in a readable one.
    for (int code : {4326, 32633, 5773, 9707}) texts.push_back(standin::srs::fixed_text(code).value());
    // Small variations: no axes, authorities or parameters, other numbers,
    // a quote in a name, compounds of other kinds and nested compounds.
    texts.push_back(kBareGeographic);
    texts.push_back(kVertical);
    // The datum type may be negative, and a quoted authority code is free text: "a b" is kept as
    // it stands, space included.
    texts.push_back("VERT_CS[\"h\",VERT_DATUM[\"v\",-1,AUTHORITY[\"X\",\"a b\"]],UNIT[\"m\",1],AXIS[\"depth\",DOWN]]");
    texts.push_back("PROJCS[\"p\"," + kBareGeographic + ",PROJECTION[\"Mercator_1SP\",AUTHORITY[\"EPSG\",\"9804\"]],"
                    "UNIT[\"m\",1],AXIS[\"N\",NORTH],AXIS[\"E\",EAST]]");
    // In the name, doubled quotes stand for single ones, so the three quotes at its end are one
    // escaped quote and then the closing one. The two parameters share the name k, and both must
    // survive in their order. Their values show the written exponent form, with a sign and at
    // least two digits.
    texts.push_back("PROJCS[\"say \"\"hi\"\"\"," + kWgs84 + ",PROJECTION[\"x\"],PARAMETER[\"k\",-1e-07],"
                    "PARAMETER[\"k\",1e+20],UNIT[\"m\",0.1]]");
    texts.push_back("COMPD_CS[\"c\"," + standin::srs::fixed_text(32633).value() + "," + kVertical + "]");
    // The head is itself a compound, and the authority of the outer system comes after both parts.
    texts.push_back("COMPD_CS[\"outer\",COMPD_CS[\"inner\"," + kBareGeographic + "," + kVertical + "]," + kVertical +
                    ",AUTHORITY[\"EPSG\",\"1\"]]");
    // Empty names are accepted everywhere a name is needed here, and OTHER and WEST are directions
    // like the rest.
    texts.push_back("GEOGCS[\"\",DATUM[\"\",SPHEROID[\"\",1,2]],PRIMEM[\"\",0],UNIT[\"\",1],AXIS[\"o\",OTHER],"
                    "AXIS[\"w\",WEST]]");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Comparing text with text also catches values that both directions drop or reorder, as
        // long as they are visible in the input.
        EXPECT_EQ(standin::srs::write(read_ok(text)), text);
    }
}

TEST(SrsWkt, OtherSpellingsGiveTheWrittenForm) {
    // Each pair holds a text the reader accepts and the one form the writer gives for it. Keyword
    // case, round brackets and white space are not kept. Numbers are normalised: +2005 becomes
    // 2005, and 3.048E-1 and .3048 both become 0.3048. An authority code given as a bare integer,
    // such as 5773 or -12, is written back in quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" geogcs ( \"g\" , datum(\"d\",spheroid(\"s\",6370997,0)) ,\n primem[\"p\",-2.5],\tunit[\"grad\","
         "0.015707963267949] ) ",
         kBareGeographic},
        {"VERT_CS[\"h\",VERT_DATUM[\"v\",+2005],UNIT[\"foot\",3.048E-1]]", kVertical},
        {"VERT_CS[\"h\",VERT_DATUM[\"v\",2005],UNIT[\"foot\",.3048],axis[\"u\",up],AUTHORITY[\"EPSG\",5773]]",
         "VERT_CS[\"h\",VERT_DATUM[\"v\",2005],UNIT[\"foot\",0.3048],AXIS[\"u\",UP],AUTHORITY[\"EPSG\",\"5773\"]]"},
        {"VERT_CS[\"h\",VERT_DATUM[\"v\",2005],UNIT[\"foot\",0.3048],AUTHORITY[\"EPSG\",-12]]",
         "VERT_CS[\"h\",VERT_DATUM[\"v\",2005],UNIT[\"foot\",0.3048],AUTHORITY[\"EPSG\",\"-12\"]]"},
    };
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(standin::srs::write(read_ok(text)), written);
    }
}

TEST(SrsWkt, NumbersAreWrittenShortestAndReadBack) {
    // The cases sit on the edges of the format. 0.00001 is still written plainly while 0.000001
    // turns into 1e-06; 9999999999999998 is plain while 1e16 turns into 1e+16. The sum 0.1 + 0.2
    // needs 17 digits to read back as the same double. The last two are the smallest positive and
    // the largest finite double, so the reader must not refuse either as out of range.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {500000.0, "500000"},
        {0.9996, "0.9996"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000001, "1e-06"},
        {9999999999999998.0, "9999999999999998"},
        {1e16, "1e+16"},
        {-1.5e300, "-1.5e+300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& [value, written] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(standin::srs::number_text(value), written);
        // The unit factor is used as the carrier because it is held as a double, whereas the datum
        // type takes integers only. Zero and negative factors are thus read without complaint.
        const System unit = read_ok(std::string("VERT_CS[\"h\",VERT_DATUM[\"v\",0],UNIT[\"u\",") + written + "]]");
        EXPECT_EQ(unit.unit.factor, value);
        // -0.0 and 0.0 compare equal, so the line above would pass with the sign lost. The sign
        // bit has to be checked on its own.
        EXPECT_EQ(std::signbit(unit.unit.factor), std::signbit(value));
    }
}

TEST(SrsWkt, DescriptionsHoldTheValuesRead) {
    const System wgs84 = fixed(4326);
    EXPECT_EQ(wgs84.kind, Kind::geographic);
    EXPECT_EQ(wgs84.name, "WGS 84");
    EXPECT_EQ(wgs84.authority, (standin::srs::Authority{"EPSG", "4326"}));
    EXPECT_EQ(wgs84.datum.name, "WGS_1984");
    EXPECT_EQ(wgs84.datum.spheroid.semi_major_axis, 6378137.0);
    EXPECT_EQ(wgs84.datum.spheroid.inverse_flattening, 298.257223563);
    // The authority is optional and is followed here without a check, so this line relies on the
    // fixed text giving the spheroid one.
    EXPECT_EQ(wgs84.datum.spheroid.authority->code, "7030");
    EXPECT_EQ(wgs84.prime_meridian.longitude, 0.0);
    EXPECT_EQ(wgs84.unit.factor, 0.0174532925199433);
    // An ASSERT, because the lines below index the vector and must not run when it is too short.
    // The other size checks before indexing follow the same rule.
    ASSERT_EQ(wgs84.axes.size(), 2u);
    EXPECT_EQ(wgs84.axes[0].direction, Direction::north);
    EXPECT_EQ(wgs84.axes[1].direction, Direction::east);

    const System utm = fixed(32633);
    EXPECT_EQ(utm.kind, Kind::projected);
    ASSERT_EQ(utm.parts.size(), 1u);
    // The base is compared whole, with names, authorities and axes, so the projected text must
    // embed the same geographic system that code 4326 gives.
    EXPECT_EQ(utm.parts[0], wgs84);
    EXPECT_EQ(utm.projection.name, "Transverse_Mercator");
    ASSERT_EQ(utm.parameters.size(), 5u);
    // Parameters keep the order of the text, which is why they can be checked by index. The
    // central meridian of UTM zone 33 is 33 * 6 - 183 = 15 degrees.
    EXPECT_EQ(utm.parameters[1].name, "central_meridian");
    EXPECT_EQ(utm.parameters[1].value, 15.0);
    EXPECT_EQ(utm.parameters[2].value, 0.9996);
    EXPECT_EQ(utm.unit.name, "metre");

    const System compound = fixed(9707);
    EXPECT_EQ(compound.kind, Kind::compound);
    // A compound keeps its head in parts[0] and its tail in parts[1]; a projected system uses the
    // same vector for its single base.
    ASSERT_EQ(compound.parts.size(), 2u);
    EXPECT_EQ(compound.parts[0], wgs84);
    EXPECT_EQ(compound.parts[1], fixed(5773));
    EXPECT_EQ(compound.parts[1].vertical_datum.datum_type, 2005);
    // at() throws when there is no axis, so a missing one fails the test instead of reading past
    // the end.
    EXPECT_EQ(compound.parts[1].axes.at(0).direction, Direction::up);

    // A doubled quote is one quote of the name.
    EXPECT_EQ(read_ok("VERT_CS[\"a\"\"b\",VERT_DATUM[\"\",0],UNIT[\"\",1]]").name, "a\"b");
}

// A keyword node nested n deep: A[A[...[1]...]].
std::string nested_nodes(int n) {
    // For n = 2 the result is A[A[1]]. The text is built in a loop, so the helper itself needs no
    // deep recursion whatever n is.
    std::string text;
    for (int i = 0; i < n; ++i) text += "A[";
    text += "1";
    text += std::string(static_cast<std::size_t>(n), ']');
    return text;
}

TEST(SrsWkt, MalformedTextsAreRefused) {
    std::string deep = kVertical;
    // The loop runs kMaxDepth + 1 times because of the <=, which puts one compound more around the
    // vertical system than NestingUpToTheLimitIsRead does. The two tests together fix the limit
    // exactly.
    for (int i = 0; i <= standin::srs::kMaxDepth; ++i) deep = "COMPD_CS[\"c\"," + deep + "," + kVertical + "]";
    // A readable datum, shared by many of the texts below so that the refusal comes from the fault
    // around it and not from the datum.
    const std::string datum = "DATUM[\"d\",SPHEROID[\"s\",1,2]]";
    // Many entries differ from a readable text in one spot. Some rules they fix: a geographic
    // system has no axes or two, so one and three are refused; a vertical one has at most one.
    // 1e999 overflows a double and is refused rather than read as infinity. The datum type must be
    // an integer that fits 32 bits, so 2005.5 and 3000000000 fail. The last entry, 100000 levels
    // deep, must be refused without exhausting the stack.
    const std::vector<std::string> texts = {
        "",
        "   ",
        "GEOGCS",
        "GEOGCS[",
        "GEOGCS[]",
        "GEOGCS[\"g\"]",
        "GEOCCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]",
        "POINT (1 2)",
        "GEOGCS[\"g\",PRIMEM[\"p\",0],UNIT[\"u\",1]]",                       // no datum
        "GEOGCS[\"g\",PRIMEM[\"p\",0]," + datum + ",UNIT[\"u\",1]]",          // out of order
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],5]",        // an extra item
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]",           // not closed
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1])",          // closed by another bracket
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]] x",        // text after it
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]],",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],]",
        "GEOGCS[\"g," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]",            // unterminated text
        "GEOGCS[g," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1]]",              // unquoted name
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",zero],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",1e],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",-],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",1e999],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",inf],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",\"1\"]]",
        "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1]],PRIMEM[\"p\",0],UNIT[\"u\",1]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTH]]",  // one axis of two
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTH],AXIS[\"b\",EAST],"
        "AXIS[\"c\",UP]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",NORTHWEST],AXIS[\"b\",EAST]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",INVALID],AXIS[\"b\",EAST]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AXIS[\"a\",\"NORTH\"],AXIS[\"b\",EAST]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AUTHORITY[\"EPSG\"]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AUTHORITY[\"EPSG\",4.5]]",
        "GEOGCS[\"g\"," + datum + ",PRIMEM[\"p\",0],UNIT[\"u\",1],AUTHORITY[\"EPSG\",\"1\",\"2\"]]",
        "PROJCS[\"p\"," + kWgs84 + ",UNIT[\"m\",1]]",                             // no projection
        "PROJCS[\"p\",PROJECTION[\"x\"],UNIT[\"m\",1]]",                          // no base
        "PROJCS[\"p\"," + kVertical + ",PROJECTION[\"x\"],UNIT[\"m\",1]]",        // a base of another kind
        "PROJCS[\"p\"," + kWgs84 + ",PROJECTION[\"x\"],PARAMETER[\"k\"],UNIT[\"m\",1]]",
        "PROJCS[\"p\"," + kWgs84 + ",PROJECTION[\"x\"],UNIT[\"m\",1],PARAMETER[\"k\",1]]",
        "VERT_CS[\"h\",VERT_DATUM[\"v\",2005.5],UNIT[\"m\",1]]",
        "VERT_CS[\"h\",VERT_DATUM[\"v\",3000000000],UNIT[\"m\",1]]",
        "VERT_CS[\"h\",VERT_DATUM[\"v\",1],UNIT[\"m\",1],AXIS[\"a\",UP],AXIS[\"b\",DOWN]]",
        "VERT_CS[\"h\",DATUM[\"v\",SPHEROID[\"s\",1,2]],UNIT[\"m\",1]]",
        "COMPD_CS[\"c\"," + kWgs84 + "]",                                         // no tail
        "COMPD_CS[\"c\"," + kWgs84 + "," + kVertical + "," + kVertical + "]",   // three parts
        "COMPD_CS[\"c\"," + kWgs84 + ",UNIT[\"m\",1]]",
        deep,
        nested_nodes(100000),
    };
    for (const std::string& text : texts) {
        // The nested texts are very long, so the trace shows only the first 200 characters.
        SCOPED_TRACE(text.substr(0, 200));
        std::string error;
        EXPECT_FALSE(standin::srs::read(text, &error).has_value());
        // A refusal must explain itself: callers such as read_ok print this message, and an empty
        // one would leave a failure without a cause.
        EXPECT_FALSE(error.empty());
    }
}

TEST(SrsWkt, NestingUpToTheLimitIsRead) {
    std::string text = kVertical;
    // Exactly kMaxDepth compounds are wrapped around the vertical system. Nesting grows in the
    // head, while the tail stays a single system.
    for (int i = 0; i < standin::srs::kMaxDepth; ++i) text = "COMPD_CS[\"c\"," + text + "," + kVertical + "]";
    EXPECT_EQ(standin::srs::write(read_ok(text)), text);
}

// ---------------------------------------------------------------------------
// EPSG codes

TEST(SrsEpsg, FixedCodesGiveTheirSystems) {
    const struct {
        int code;
        Kind kind;
        const char* name;
    } cases[] = {
        {4326, Kind::geographic, "WGS 84"},
        {32633, Kind::projected, "WGS 84 / UTM zone 33N"},
        {5773, Kind::vertical, "EGM96 height"},
        {9707, Kind::compound, "WGS 84 + EGM96 height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const System system = fixed(c.code);
        EXPECT_EQ(system.kind, c.kind);
        EXPECT_EQ(system.name, c.name);
        EXPECT_EQ(system.authority, (standin::srs::Authority{"EPSG", std::to_string(c.code)}));
    }
}

TEST(SrsEpsg, UnknownCodesAreRefused) {
    // 3857 is the code of the WebMercator field, yet the lookup by code does not find it. 7030 is
    // the code of the spheroid inside 4326, which shows that codes of parts are not looked up. The
    // last value is the smallest int, written as a subtraction because the literal 2147483648 does
    // not fit an int.
    for (int code : {0, -1, -4326, 4327, 3857, 7030, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(standin::srs::by_epsg(code).has_value());
        EXPECT_FALSE(standin::srs::fixed_text(code).has_value());
    }
    // Clears the record first, so that the exception examined below can only come from the call
    // under test and not from an earlier one.
    standin::clear_last_exception();
    standin::srs::raise_unknown_epsg(3857);
    const standin::LastException last = standin::last_exception();
    ASSERT_TRUE(last.any);
    EXPECT_EQ(last.type, "System.ArgumentException");
    EXPECT_EQ(last.message, "The EPSG code 3857 is not known.");
}

// ---------------------------------------------------------------------------
// Objects

Value property(const ObjectRef& object, const char* name) {
    // A missing property is recorded as a failure and replaced by an empty Value, so the typed
    // helpers below can still inspect the result.
    std::optional<Value> value = standin::get_property(object, name);
    EXPECT_TRUE(value.has_value()) << name;
    return value.value_or(Value{});
}

ObjectRef object(const ObjectRef& owner, const char* name) {
    Value value = property(owner, name);
    EXPECT_TRUE(std::holds_alternative<ObjectRef>(value)) << name;
    return std::holds_alternative<ObjectRef>(value) ? std::get<ObjectRef>(value) : nullptr;
}

std::string text(const ObjectRef& owner, const char* name) {
    Value value = property(owner, name);
    EXPECT_TRUE(std::holds_alternative<std::u16string>(value)) << name;
    // The objects hold their strings as UTF-16; they are converted here so that tests can compare
    // with plain literals.
    return std::holds_alternative<std::u16string>(value) ? standin::to_utf8(std::get<std::u16string>(value)) : "";
}

// T must be the very alternative the Value holds, as nothing is converted. Asking for a double
// fails if the property was stored as an integer, so these checks fix the stored type along with
// the value. Enumerations are read as std::int64_t.
template <class T>
T scalar(const ObjectRef& owner, const char* name) {
    Value value = property(owner, name);
    EXPECT_TRUE(std::holds_alternative<T>(value)) << name;
    return std::holds_alternative<T>(value) ? std::get<T>(value) : T{};
}

// Gives a name for a null reference too, so a missing object shows up as a readable mismatch
// instead of a crash.
std::string type_of(const ObjectRef& object) { return object ? object->type->name : "null"; }

// Follows the inheritance of the type, unlike type_of, which gives only the exact type. Tests use
// it to check base types such as IdentifiableObject.
bool is_a(const ObjectRef& object, const char* short_name) {
    return standin::is_instance_of(object,
                                   standin::find_type(std::string("Velmora.Terrik.SpatialReferencing.") + short_name));
}

// A system object keeps its axes as its own items, not under a property. std::get throws if an
// item is anything but an object.
std::vector<ObjectRef> axes(const ObjectRef& system) {
    std::vector<ObjectRef> out;
    for (const Value& item : system->items) out.push_back(std::get<ObjectRef>(item));
    return out;
}

TEST(SrsObjects, GeographicSystemHoldsItsParts) {
    ObjectRef wgs84 = standin::srs::build(fixed(4326));
    EXPECT_EQ(type_of(wgs84), "Velmora.Terrik.SpatialReferencing.GeographicSpatialReferenceSystem");
    EXPECT_TRUE(is_a(wgs84, "SpatialReferenceSystem"));
    EXPECT_TRUE(is_a(wgs84, "IdentifiableObject"));
    EXPECT_EQ(text(wgs84, "Name"), "WGS 84");
    EXPECT_EQ(scalar<std::int64_t>(wgs84, "EpsgCode"), 4326);
    ObjectRef id = object(wgs84, "Identifier");
    EXPECT_EQ(type_of(id), "Velmora.Terrik.SpatialReferencing.Identifier");
    EXPECT_EQ(text(id, "AuthorityName"), "EPSG");
    EXPECT_EQ(text(id, "AuthorityUniqueIdentifier"), "4326");
    EXPECT_EQ(scalar<std::int64_t>(wgs84, "Type"), 1);  // GEOGRAPHIC
    EXPECT_EQ(scalar<std::int64_t>(wgs84, "DimensionsCount"), 2);
    EXPECT_TRUE(scalar<bool>(wgs84, "IsValid"));
    EXPECT_TRUE(scalar<bool>(wgs84, "IsSingle"));
    EXPECT_FALSE(scalar<bool>(wgs84, "IsCompound"));
    EXPECT_TRUE(scalar<bool>(wgs84, "HasGeographicDatum"));
    EXPECT_TRUE(scalar<bool>(wgs84, "HasPrimeMeridian"));
    // The order follows from the axes: latitude first gives 1 here, while the easting-first UTM
    // system and the system without axes give 0 in the checks further on.
    EXPECT_EQ(scalar<std::int64_t>(wgs84, "AxisesOrder"), 1);  // LATITUDE_LONGITUDE

    ObjectRef datum = object(wgs84, "GeographicDatum");
    EXPECT_EQ(type_of(datum), "Velmora.Terrik.SpatialReferencing.GeographicDatum");
    EXPECT_EQ(text(datum, "Name"), "WGS_1984");
    EXPECT_EQ(scalar<std::int64_t>(datum, "EpsgCode"), 6326);
    ObjectRef ellipsoid = object(datum, "Ellipsoid");
    EXPECT_EQ(type_of(ellipsoid), "Velmora.Terrik.SpatialReferencing.Ellipsoid");
    EXPECT_EQ(scalar<double>(ellipsoid, "SemiMajorAxis"), 6378137.0);
    EXPECT_EQ(scalar<double>(ellipsoid, "InverseFlattening"), 298.257223563);
    EXPECT_FALSE(scalar<bool>(ellipsoid, "IsSphere"));
    EXPECT_EQ(scalar<std::int64_t>(ellipsoid, "EpsgCode"), 7030);
    ObjectRef meridian = object(wgs84, "PrimeMeridian");
    EXPECT_EQ(type_of(meridian), "Velmora.Terrik.SpatialReferencing.PrimeMeridian");
    EXPECT_EQ(text(meridian, "Name"), "Greenwich");
    EXPECT_EQ(scalar<double>(meridian, "Longitude"), 0.0);
    ObjectRef unit = object(wgs84, "AngularUnit");
    EXPECT_EQ(type_of(unit), "Velmora.Terrik.SpatialReferencing.Unit");
    EXPECT_EQ(text(unit, "Name"), "degree");
    EXPECT_EQ(scalar<double>(unit, "Factor"), 0.0174532925199433);
    EXPECT_EQ(scalar<std::int64_t>(unit, "EpsgCode"), 9122);

    std::vector<ObjectRef> a = axes(wgs84);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(type_of(a[0]), "Velmora.Terrik.SpatialReferencing.Axis");
    EXPECT_EQ(text(a[0], "Name"), "Latitude");
    EXPECT_EQ(scalar<std::int64_t>(a[0], "Direction"), 1);  // NORTH
    EXPECT_TRUE(scalar<bool>(a[0], "IsNorthSouthAxis"));
    EXPECT_FALSE(scalar<bool>(a[0], "IsEastWestAxis"));
    EXPECT_EQ(scalar<std::int64_t>(a[1], "Direction"), 3);  // EAST
    EXPECT_TRUE(scalar<bool>(a[1], "IsEastWestAxis"));
    // ObjectRef is a shared pointer, so this comparison asks for the same object and not for one
    // with equal values. The unit check below and the shared datum checks in the next tests work
    // the same way.
    EXPECT_EQ(standin::srs::axis_at(wgs84, 1), a[1]);
    EXPECT_EQ(standin::srs::unit_at(wgs84, 0), unit);
    // An index equal to the number of axes and a negative one both give null rather than an error.
    EXPECT_EQ(standin::srs::axis_at(wgs84, 2), nullptr);
    EXPECT_EQ(standin::srs::axis_at(wgs84, -1), nullptr);

    // An object without an authority has no identifier and code 0.
    ObjectRef bare = standin::srs::build(read_ok(kBareGeographic));
    // An absent part is a property without a value, so get_property is called directly; the
    // property helper would count this as a failure.
    EXPECT_FALSE(standin::get_property(bare, "Identifier").has_value());
    EXPECT_EQ(scalar<std::int64_t>(bare, "EpsgCode"), 0);
    // The spheroid of this text has an inverse flattening of 0, which stands for a sphere.
    EXPECT_TRUE(scalar<bool>(object(object(bare, "GeographicDatum"), "Ellipsoid"), "IsSphere"));
    EXPECT_EQ(scalar<std::int64_t>(bare, "AxisesOrder"), 0);
    // Without axes even dimension 0 has none to give.
    EXPECT_EQ(standin::srs::axis_at(bare, 0), nullptr);
}

TEST(SrsObjects, ProjectedSystemHoldsItsBaseAndProjection) {
    ObjectRef utm = standin::srs::build(fixed(32633));
    EXPECT_EQ(type_of(utm), "Velmora.Terrik.SpatialReferencing.ProjectedSpatialReferenceSystem");
    EXPECT_EQ(scalar<std::int64_t>(utm, "Type"), 3);  // PROJECTED
    EXPECT_EQ(scalar<std::int64_t>(utm, "EpsgCode"), 32633);
    EXPECT_EQ(scalar<std::int64_t>(utm, "AxisesOrder"), 0);  // XY
    ObjectRef base = object(utm, "Base");
    EXPECT_EQ(type_of(base), "Velmora.Terrik.SpatialReferencing.GeographicSpatialReferenceSystem");
    EXPECT_EQ(scalar<std::int64_t>(base, "EpsgCode"), 4326);
    // The datum, prime meridian and angular unit are the base's own objects.
    EXPECT_EQ(object(utm, "GeographicDatum"), object(base, "GeographicDatum"));
    EXPECT_EQ(object(utm, "PrimeMeridian"), object(base, "PrimeMeridian"));
    EXPECT_EQ(object(utm, "AngularUnit"), object(base, "AngularUnit"));
    ObjectRef linear = object(utm, "LinearUnit");
    EXPECT_EQ(text(linear, "Name"), "metre");
    EXPECT_EQ(scalar<double>(linear, "Factor"), 1.0);

    ObjectRef projection = object(utm, "Projection");
    EXPECT_EQ(type_of(projection), "Velmora.Terrik.SpatialReferencing.Projection");
    EXPECT_TRUE(is_a(projection, "IdentifiableObject"));
    EXPECT_EQ(text(projection, "Name"), "Transverse_Mercator");
    // The projection refers to the unit objects its system already uses: the linear one of the
    // projected system and the angular one of the base. Separate copies would fail here.
    EXPECT_EQ(object(projection, "LinearParametersUnit"), linear);
    EXPECT_EQ(object(projection, "AngularParametersUnit"), object(base, "AngularUnit"));
    std::vector<std::string> names;
    // The items of a projection are only the parameter names, in the order of the text. The values
    // are reached by name through parameter_value.
    for (const Value& item : projection->items) names.push_back(standin::to_utf8(std::get<std::u16string>(item)));
    EXPECT_EQ(names, (std::vector<std::string>{"latitude_of_origin", "central_meridian", "scale_factor",
                                               "false_easting", "false_northing"}));
    EXPECT_EQ(standin::srs::parameter_value(projection, "central_meridian"), 15.0);
    EXPECT_EQ(standin::srs::parameter_value(projection, "false_easting"), 500000.0);
    // The lookup is case-sensitive, and both an unmatched name and a null projection give no
    // value.
    EXPECT_EQ(standin::srs::parameter_value(projection, "Central_Meridian"), std::nullopt);
    EXPECT_EQ(standin::srs::parameter_value(nullptr, "central_meridian"), std::nullopt);

    std::vector<ObjectRef> a = axes(utm);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(text(a[0], "Name"), "Easting");
    EXPECT_EQ(standin::srs::unit_at(utm, 1), linear);
}

TEST(SrsObjects, CompoundSystemHoldsHeadAndTail) {
    ObjectRef compound = standin::srs::build(fixed(9707));
    EXPECT_EQ(type_of(compound), "Velmora.Terrik.SpatialReferencing.CompoundSpatialReferenceSystem");
    EXPECT_EQ(scalar<std::int64_t>(compound, "Type"), 0);  // UNKNOWN: no member of its own
    EXPECT_TRUE(scalar<bool>(compound, "IsCompound"));
    EXPECT_FALSE(scalar<bool>(compound, "IsSingle"));
    EXPECT_EQ(scalar<std::int64_t>(compound, "DimensionsCount"), 3);
    ObjectRef head = object(compound, "Head");
    ObjectRef tail = object(compound, "Tail");
    EXPECT_EQ(type_of(head), "Velmora.Terrik.SpatialReferencing.GeographicSpatialReferenceSystem");
    EXPECT_EQ(type_of(tail), "Velmora.Terrik.SpatialReferencing.VerticalSpatialReferenceSystem");
    // The compound has no datum of its own making: it hands out the object that belongs to its
    // head.
    EXPECT_EQ(object(compound, "GeographicDatum"), object(head, "GeographicDatum"));
    EXPECT_TRUE(scalar<bool>(compound, "HasGeographicDatum"));

    EXPECT_EQ(scalar<std::int64_t>(tail, "Type"), 4);  // VERTICAL
    EXPECT_EQ(scalar<std::int64_t>(tail, "DimensionsCount"), 1);
    EXPECT_FALSE(scalar<bool>(tail, "HasGeographicDatum"));
    EXPECT_FALSE(scalar<bool>(tail, "HasPrimeMeridian"));
    // The Has flags and the properties must agree: where the flag is false, the property has no
    // value.
    EXPECT_FALSE(standin::get_property(tail, "GeographicDatum").has_value());
    ObjectRef datum = object(tail, "VerticalDatum");
    EXPECT_EQ(type_of(datum), "Velmora.Terrik.SpatialReferencing.VerticalDatum");
    EXPECT_EQ(text(datum, "Name"), "EGM96 geoid");
    EXPECT_EQ(scalar<std::int64_t>(datum, "DatumType"), 2005);
    EXPECT_EQ(scalar<std::int64_t>(datum, "EpsgCode"), 5171);
    EXPECT_EQ(text(object(tail, "VerticalUnit"), "Name"), "metre");

    // Dimensions run through the head, then the tail.
    const std::int64_t directions[] = {1, 3, 5};  // NORTH, EAST, UP
    // The head has two dimensions, so 0 and 1 are its axes, and 2 becomes dimension 2 - 2 = 0 of
    // the tail, which points up. Units follow the same split, as the checks after the loop show.
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        ObjectRef axis = standin::srs::axis_at(compound, d);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(scalar<std::int64_t>(axis, "Direction"), directions[d]);
    }
    EXPECT_TRUE(scalar<bool>(standin::srs::axis_at(compound, 2), "IsUpDownAxis"));
    EXPECT_EQ(standin::srs::axis_at(compound, 3), nullptr);
    EXPECT_EQ(standin::srs::unit_at(compound, 1), object(head, "AngularUnit"));
    EXPECT_EQ(standin::srs::unit_at(compound, 2), object(tail, "VerticalUnit"));
    EXPECT_EQ(standin::srs::unit_at(compound, 3), nullptr);
}

TEST(SrsObjects, ObjectsReadBackIntoTheirSystems) {
    std::vector<std::string> texts;
    for (int code : {4326, 32633, 5773, 9707}) texts.push_back(standin::srs::fixed_text(code).value());
    texts.push_back(kBareGeographic);
    // A compound as head and a projected system as tail: the graph must keep this nesting and not
    // flatten it into a list of parts.
    texts.push_back("COMPD_CS[\"outer\",COMPD_CS[\"inner\"," + kBareGeographic + "," + kVertical + "]," +
                    standin::srs::fixed_text(32633).value() + "]");
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const System system = read_ok(t);
        // The graph is a temporary, so whatever system_of returns has to be complete in itself and
        // cannot depend on the objects staying alive.
        std::optional<System> back = standin::srs::system_of(standin::srs::build(system));
        ASSERT_TRUE(back.has_value());
        // This equality covers names and authorities as well, so it is stricter than equivalent().
        // The written text is then compared as a second check.
        EXPECT_EQ(*back, system);
        EXPECT_EQ(standin::srs::write(*back), t);
    }
}

TEST(SrsObjects, IncompleteGraphsAreNoSystems) {
    EXPECT_EQ(standin::srs::system_of(nullptr), std::nullopt);
    // A valid object of a type that is no spatial reference system. Its content looks like a
    // keyword but must not be parsed.
    EXPECT_EQ(standin::srs::system_of(standin::new_string(u"GEOGCS")), std::nullopt);
    // Each graph loses or changes one part.
    const struct {
        int code;
        // Changes the finished graph in place; a plain function pointer suffices because the
        // lambdas capture nothing. Between them they cover missing parts, objects of the wrong
        // type (a prime meridian as angular unit), values of the wrong type (text as longitude), a
        // direction of 9, and a parameter name changed to one the projection has no value for.
        void (*spoil)(const ObjectRef&);
    } cases[] = {
        {4326, [](const ObjectRef& s) { standin::set_property(s, "GeographicDatum", Value{}); }},
        {4326, [](const ObjectRef& s) { standin::set_property(s, "AngularUnit", object(s, "PrimeMeridian")); }},
        {4326, [](const ObjectRef& s) { standin::set_property(object(s, "GeographicDatum"), "Ellipsoid", Value{}); }},
        {4326, [](const ObjectRef& s) { standin::set_property(object(s, "PrimeMeridian"), "Longitude", std::u16string(u"0")); }},
        {4326, [](const ObjectRef& s) { s->items[0] = Value{}; }},
        {4326, [](const ObjectRef& s) { standin::set_property(std::get<ObjectRef>(s->items[1]), "Direction", std::int64_t{9}); }},
        {32633, [](const ObjectRef& s) { standin::set_property(s, "Base", object(object(s, "Base"), "AngularUnit")); }},
        {32633, [](const ObjectRef& s) { object(s, "Projection")->items[0] = std::int64_t{1}; }},
        {32633, [](const ObjectRef& s) { object(s, "Projection")->items[0] = std::u16string(u"unknown"); }},
        {9707, [](const ObjectRef& s) { standin::set_property(s, "Tail", Value{}); }},
        {9707, [](const ObjectRef& s) {
             // 1 << 40 is 1099511627776, which a 64-bit property can hold but a 32-bit datum type
             // cannot. It must be refused, not cut down to its low bits, which would give 0.
             standin::set_property(object(object(s, "Tail"), "VerticalDatum"), "DatumType", std::int64_t{1} << 40);
         }},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        // A new graph for each case, so that one change never hides or adds to another.
        ObjectRef system = standin::srs::build(fixed(c.code));
        c.spoil(system);
        EXPECT_EQ(standin::srs::system_of(system), std::nullopt);
    }
}

TEST(SrsObjects, EquivalenceComparesDefiningValues) {
    const System wgs84 = fixed(4326);
    // Changes only names and authorities, at several levels: the system, its spheroid, its unit
    // and an axis. None of them counts for equivalence, while operator== sees them all.
    System renamed = wgs84;
    renamed.name = "other";
    renamed.authority.reset();
    renamed.datum.spheroid.name = "x";
    renamed.unit.authority = standin::srs::Authority{"X", "1"};
    renamed.axes[0].name = "Lat";
    EXPECT_TRUE(standin::srs::equivalent(wgs84, renamed));
    EXPECT_FALSE(wgs84 == renamed);

    System flattened = wgs84;
    // Differs from the WGS 84 value of 298.257223563 only from the sixth decimal on, by about
    // 0.0000015. Any tolerance in the comparison would have to be finer than that.
    flattened.datum.spheroid.inverse_flattening = 298.257222101;
    System swapped = wgs84;
    // Both axes are still there, so this shows that their order counts. The system below has none
    // at all and must not be treated as if it had the usual two.
    std::swap(swapped.axes[0], swapped.axes[1]);
    System unaxed = wgs84;
    unaxed.axes.clear();
    System shifted = wgs84;
    shifted.prime_meridian.longitude = 2.33722917;
    for (const System* other : {&flattened, &swapped, &unaxed, &shifted})
        EXPECT_FALSE(standin::srs::equivalent(wgs84, *other));

    System utm = fixed(32633);
    System moved = utm;
    moved.parameters[1].value = 9;
    EXPECT_FALSE(standin::srs::equivalent(utm, moved));
    EXPECT_FALSE(standin::srs::equivalent(utm, wgs84));
    // The head of this compound is the very system it is compared with, but a compound is not
    // equivalent to its own head.
    EXPECT_FALSE(standin::srs::equivalent(fixed(9707), wgs84));

    ObjectRef a = standin::srs::build(wgs84);
    // Two separate graphs, so the answer has to come from the values read out of them and not from
    // comparing references.
    EXPECT_TRUE(standin::srs::equivalent(a, standin::srs::build(renamed)));
    EXPECT_TRUE(standin::srs::equivalent(a, a));
    EXPECT_FALSE(standin::srs::equivalent(a, standin::srs::build(flattened)));
    EXPECT_FALSE(standin::srs::equivalent(a, nullptr));
    // Null is equivalent to nothing, not even to another null, so equal references alone are not
    // enough for a true result.
    EXPECT_FALSE(standin::srs::equivalent(nullptr, nullptr));
}

TEST(SrsObjects, ViewsAndTransformations) {
    ObjectRef wgs84 = standin::srs::build(fixed(4326));
    ObjectRef utm = standin::srs::build(fixed(32633));
    // A view is the same object when the kind matches and null when it does not; nothing is
    // converted or copied.
    EXPECT_EQ(standin::srs::view_as(wgs84, Kind::geographic), wgs84);
    EXPECT_EQ(standin::srs::view_as(wgs84, Kind::projected), nullptr);
    EXPECT_EQ(standin::srs::view_as(utm, Kind::projected), utm);
    EXPECT_EQ(standin::srs::view_as(nullptr, Kind::compound), nullptr);

    ObjectRef t = standin::srs::new_transformation(wgs84, utm);
    EXPECT_EQ(type_of(t), "Velmora.Terrik.SpatialReferencing.SpatialReferenceSystemTransformation");
    EXPECT_EQ(object(t, "Source"), wgs84);
    EXPECT_EQ(object(t, "Target"), utm);
    // Null ends are accepted when the transformation is made, and the property then reads as
    // having no value.
    ObjectRef empty = standin::srs::new_transformation(nullptr, nullptr);
    EXPECT_FALSE(standin::get_property(empty, "Source").has_value());
}

// No object of a graph holds itself or an owner, so a graph goes with its
// last reference.
TEST(SrsObjects, GraphsHoldNoCycles) {
    for (int code : {4326, 32633, 5773, 9707}) {
        SCOPED_TRACE(code);
        ObjectRef system = standin::srs::build(fixed(code));
        // Weak references watch the objects without keeping them alive; a strong one left in this
        // scope would make the checks below fail.
        std::weak_ptr<standin::Object> weak = system;
        std::vector<std::weak_ptr<standin::Object>> parts;
        // Names that a kind lacks are skipped: 5773 gives only its vertical datum, while 32633
        // gives a geographic datum, a base and a projection. The Value read in the condition lives
        // only for that pass, so it no longer holds the part when the system is released.
        for (const char* name : {"GeographicDatum", "Base", "Projection", "Head", "Tail", "VerticalDatum"})
            if (std::optional<Value> v = standin::get_property(system, name))
                parts.push_back(std::get<ObjectRef>(*v));
        // Drops the only strong reference. If a part pointed back to its owner, both would keep
        // each other alive and the weak references would not expire.
        system.reset();
        EXPECT_TRUE(weak.expired());
        for (const auto& part : parts) EXPECT_TRUE(part.expired());
    }
}

}  // namespace
