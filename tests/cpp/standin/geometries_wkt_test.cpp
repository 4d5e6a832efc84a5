// The stand-in's well-known text reader and writer on their own: texts of
// every geometry type read and write back, the shapes they give, the forms
// the reader accepts beside the written one, and the texts it refuses.
#include "standin/interop/behaviour/geometries_wkt.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using standin::wkt::Kind;
using standin::wkt::Shape;

// Pairs a text with the type of its outermost geometry. The text serves as both input and expected
// output, so a new row must already be in the exact written form, spacing and case included; a
// variant such as "point(1 2)" belongs in the table of other spellings instead.
struct Case {
    const char* text;
    // Checked apart from the text, so a shape that writes back correctly but carries the wrong
    // type still fails. Types nested inside the geometry are covered only through the written
    // text.
    Kind kind;
};

// Texts in the written form: each reads and writes back unchanged.
const std::vector<Case> kRoundTrips = {
    {"POINT (1 2)", Kind::point},
    {"POINT Z (1 2 3)", Kind::point},
    {"POINT M (1 2 4)", Kind::point},
    {"POINT ZM (1 2 3 4)", Kind::point},
    {"POINT EMPTY", Kind::point},
    {"POINT (-0.5 1e+20)", Kind::point},
    {"POINT (0.1 0.30000000000000004)", Kind::point},
    {"POINT (-0 5e-324)", Kind::point},
    {"LINESTRING (0 0, 1 1, 2 0)", Kind::line_string},
    {"LINESTRING ZM (0 0 1 2, 1 1 3 4)", Kind::line_string},
    {"LINESTRING EMPTY", Kind::line_string},
    {"LINEARRING (0 0, 1 0, 1 1, 0 0)", Kind::linear_ring},
    {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (3 3, 4 3, 4 4, 3 3))", Kind::polygon},
    {"POLYGON Z ((0 0 1, 1 0 1, 1 1 1, 0 0 1))", Kind::polygon},
    {"POLYGON EMPTY", Kind::polygon},
    {"CIRCULARSTRING (0 0, 1 1, 2 0)", Kind::circular_string},
    {"CIRCULARSTRING M (0 0 7, 1 1 8, 2 0 9)", Kind::circular_string},
    {"COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 3 0))", Kind::compound_curve},
    {"CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 0 0)), (0.1 0.1, 0.2 0.1, 0.1 0.1))",
     Kind::curve_polygon},
    {"CURVEPOLYGON (CIRCULARSTRING (0 0, 1 1, 2 0, 1 -1, 0 0))", Kind::curve_polygon},
    {"MULTIPOINT ((1 2), (3 4))", Kind::multi_point},
    {"MULTIPOINT Z ((1 2 3), EMPTY)", Kind::multi_point},
    {"MULTIPOINT EMPTY", Kind::multi_point},
    {"MULTILINESTRING ((0 0, 1 1), EMPTY, (2 2, 3 3))", Kind::multi_line_string},
    {"MULTICURVE ((0 0, 1 1), CIRCULARSTRING (0 0, 1 1, 2 0), COMPOUNDCURVE ((0 0, 1 0)))", Kind::multi_curve},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5), (5.1 5.1, 5.2 5.1, 5.1 5.1)))",
     Kind::multi_polygon},
    {"MULTIPOLYGON (EMPTY, ((0 0, 1 0, 1 1, 0 0)))", Kind::multi_polygon},
    {"MULTISURFACE (((0 0, 1 0, 1 1, 0 0)), CURVEPOLYGON (CIRCULARSTRING (0 0, 1 1, 2 0, 1 -1, 0 0)))",
     Kind::multi_surface},
    {"GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1), GEOMETRYCOLLECTION (POLYGON EMPTY, "
     "MULTIPOINT ((0 0))))",
     Kind::geometry_collection},
    {"GEOMETRYCOLLECTION ZM (POINT ZM (1 2 3 4), LINESTRING ZM (0 0 0 0, 1 1 1 1))", Kind::geometry_collection},
    {"GEOMETRYCOLLECTION EMPTY", Kind::geometry_collection},
};

// Number spelling is under test here as well as structure: 0.30000000000000004 must keep all 17
// significant digits, -0 its sign, and 5e-324, the smallest positive double, must not collapse to
// 0.
TEST(WktTest, TextsOfEveryTypeRoundTrip) {
    for (const Case& c : kRoundTrips) {
        SCOPED_TRACE(c.text);
        std::string error;
        std::optional<Shape> shape = standin::wkt::read(c.text, &error);
        // ASSERT leaves the whole test at the first text that fails to read, which keeps the
        // dereferences below from touching an empty optional. Rows after that one are then not
        // tried.
        ASSERT_TRUE(shape.has_value()) << error;
        EXPECT_EQ(shape->kind, c.kind);
        EXPECT_EQ(standin::wkt::write(*shape), c.text);
    }
}

// Other spellings the reader takes, and the written form they give.
TEST(WktTest, OtherSpellingsGiveTheWrittenForm) {
    // Without a Z or M tag the count of numbers decides the dimension: three give Z, four give ZM.
    // In the last row the EMPTY point comes before any coordinates, yet it is written as POINT Z
    // EMPTY, so the dimension found in a later member also reaches members already read.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"point(1 2)", "POINT (1 2)"},
        {"  Point ( 1   2 )  ", "POINT (1 2)"},
        {"POINT (1 2 3)", "POINT Z (1 2 3)"},
        {"POINT (1 2 3 4)", "POINT ZM (1 2 3 4)"},
        {"POINT (+1.5E2 -.5)", "POINT (150 -0.5)"},
        {"POINT (1. 2e-1)", "POINT (1 0.2)"},
        {"point empty", "POINT EMPTY"},
        {"MULTIPOINT (1 2, 3 4)", "MULTIPOINT ((1 2), (3 4))"},
        {"LINESTRING\n(0 0,\t1 1)", "LINESTRING (0 0, 1 1)"},
        {"LINESTRING (0 0 1, 1 1 2)", "LINESTRING Z (0 0 1, 1 1 2)"},
        {"GEOMETRYCOLLECTION (POINT Z (1 2 3))", "GEOMETRYCOLLECTION Z (POINT Z (1 2 3))"},
        {"GEOMETRYCOLLECTION (POINT EMPTY, POINT (1 2 3))", "GEOMETRYCOLLECTION Z (POINT Z EMPTY, POINT Z (1 2 3))"},
    };
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text);
        // The error pointer is left out here, so it is an optional argument of the reader.
        std::optional<Shape> shape = standin::wkt::read(text);
        ASSERT_TRUE(shape.has_value());
        EXPECT_EQ(standin::wkt::write(*shape), written);
    }
}

TEST(WktTest, ShapesHoldTheirPointsAndParts) {
    std::optional<Shape> polygon = standin::wkt::read("POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 1 1))");
    ASSERT_TRUE(polygon.has_value());
    ASSERT_EQ(polygon->parts.size(), 2u);
    // A polygon keeps its coordinates only in its rings, so its own point list stays empty.
    EXPECT_TRUE(polygon->points.empty());
    for (const Shape& ring : polygon->parts) EXPECT_EQ(ring.kind, Kind::linear_ring);
    // The closing point is stored too: 0 0, 4 0, 4 4, 0 0 gives four points, not three.
    EXPECT_EQ(polygon->parts[0].points.size(), 4u);
    EXPECT_EQ(polygon->parts[1].points[1].x, 2.0);

    std::optional<Shape> compound = standin::wkt::read("COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 3 0))");
    ASSERT_TRUE(compound.has_value());
    ASSERT_EQ(compound->parts.size(), 2u);
    EXPECT_EQ(compound->parts[0].kind, Kind::circular_string);
    // The second member has no tag and becomes a line string. That is its only accepted spelling
    // inside a compound curve, as the refused texts include one with an explicit LINESTRING
    // member.
    EXPECT_EQ(compound->parts[1].kind, Kind::line_string);

    // M alone is the third value; Z stays 0.
    std::optional<Shape> measured = standin::wkt::read("LINESTRING M (1 2 3, 4 5 6)");
    ASSERT_TRUE(measured.has_value());
    EXPECT_FALSE(measured->has_z);
    EXPECT_TRUE(measured->has_m);
    EXPECT_EQ(measured->points[1].m, 6.0);
    EXPECT_EQ(measured->points[1].z, 0.0);

    std::optional<Shape> zm = standin::wkt::read("POINT ZM (1 2 3 4)");
    ASSERT_TRUE(zm.has_value());
    // With both flags set the order is fixed: the third number is z and the fourth is m.
    EXPECT_EQ(zm->points[0].z, 3.0);
    EXPECT_EQ(zm->points[0].m, 4.0);

    // A nested dimension is the whole text's.
    std::optional<Shape> nested = standin::wkt::read("GEOMETRYCOLLECTION (MULTIPOINT M ((1 2 3)))");
    ASSERT_TRUE(nested.has_value());
    // Only the inner MULTIPOINT is tagged M, so the flag has to travel outwards to the collection
    // as well as down to the single point.
    EXPECT_TRUE(nested->has_m);
    EXPECT_TRUE(nested->parts[0].has_m);
    EXPECT_TRUE(nested->parts[0].parts[0].has_m);

    std::optional<Shape> empty = standin::wkt::read("MULTILINESTRING ((0 0, 1 1), EMPTY)");
    ASSERT_TRUE(empty.has_value());
    // An EMPTY member still takes up its place in the parts, so the positions of its siblings do
    // not shift.
    EXPECT_TRUE(empty->parts[1].empty);
}

TEST(WktTest, NumbersReadBackToTheSameDouble) {
    // Covers the ends of the double range and values awkward to print. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so the literal is already rounded to 9007199254740992 before
    // the test starts.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             -2.5e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             123456789012345680000.0,
                             9007199254740993.0,
                             -0.0};
    for (double value : values) {
        SCOPED_TRACE(value);
        const std::string text = "POINT (" + standin::wkt::number_text(value) + " 0)";
        std::optional<Shape> shape = standin::wkt::read(text);
        ASSERT_TRUE(shape.has_value()) << text;
        EXPECT_EQ(shape->points[0].x, value);
        // Needed beside the equality check because -0.0 == 0.0 is true; without it a lost minus
        // sign on zero would pass.
        EXPECT_EQ(std::signbit(shape->points[0].x), std::signbit(value));
        // Ties the two writers together: a coordinate inside a written geometry must be spelled
        // just as number_text spells it alone.
        EXPECT_EQ(standin::wkt::write(*shape), text);
    }
}

// The rows cover unfinished or trailing text, wrong counts of numbers, bad number spellings,
// members of a type the container does not take, and mixed dimensions. 1e999 is refused for
// overflowing a double rather than read as infinity. POLYGON (EMPTY) is refused although EMPTY is
// a valid member of a MULTIPOLYGON.
TEST(WktTest, MalformedTextsAreRefused) {
    const char* texts[] = {
        "",
        "   ",
        "POINT",
        "POINT ()",
        "POINT (1)",
        "POINT (1 2",
        "POINT (1 2))",
        "POINT (1 2) x",
        "POINT (1 2), POINT (3 4)",
        "POINT (1 2, 3 4)",
        "POINT (1 2 3 4 5)",
        "POINT Z (1 2)",
        "POINT ZM (1 2 3)",
        "POINT M (1 2 3 4)",
        "POINT Q (1 2)",
        "POINT (1.2.3 4)",
        "POINT (1-2 3)",
        "POINT (0x10 2)",
        "POINT (- 1 2)",
        "POINT (1e 2)",
        "POINT (. 2)",
        "POINT (1e999 0)",
        "POINT (nan 0)",
        "POINT (inf 0)",
        "POINT (1,2)",
        "CIRCLE (1 2)",
        "LINESTRING (0 0,)",
        "LINESTRING (0 0, 1 1 1)",
        "LINESTRING ((0 0, 1 1))",
        "LINESTRING EMPTY EMPTY",
        "POLYGON (0 0, 1 1, 0 0)",
        "POLYGON (EMPTY)",
        "POLYGON ((0 0, 1 1, 0 0)",
        "COMPOUNDCURVE (LINESTRING (0 0, 1 1))",
        "COMPOUNDCURVE (POINT (1 2))",
        "CURVEPOLYGON (POLYGON ((0 0, 1 1, 0 0)))",
        "MULTIPOINT ()",
        "MULTIPOLYGON (POINT (1 2))",
        "MULTIPOLYGON ((0 0, 1 1, 0 0))",
        "MULTISURFACE (MULTIPOLYGON EMPTY)",
        "MULTICURVE (POINT (1 2))",
        "GEOMETRYCOLLECTION ((0 0))",
        "GEOMETRYCOLLECTION (POINT (1 2),)",
        "GEOMETRYCOLLECTION Z (POINT M (1 2 3))",
        "GEOMETRYCOLLECTION (POINT (1 2), POINT (1 2 3))",
        "GEOMETRYCOLLECTION (POINT Z (1 2 3), POINT M (1 2 3))",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Declared inside the loop so that each text starts with an empty message; one left over
        // from an earlier text would otherwise satisfy the check below.
        std::string error;
        EXPECT_FALSE(standin::wkt::read(text, &error).has_value());
        // Only the presence of a message is required, so its wording can change freely.
        EXPECT_FALSE(error.empty());
    }
}

// Wraps one point in the given number of collections. The result is already in the written form,
// so it can be compared directly with the writer's output.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "GEOMETRYCOLLECTION (";
    text += "POINT (1 2)";
    for (int i = 0; i < depth; ++i) text += ")";
    return text;
}

TEST(WktTest, NestingIsBounded) {
    const std::string deep = nested(100);
    std::optional<Shape> shape = standin::wkt::read(deep);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(standin::wkt::write(*shape), deep);
    std::string error;
    // This text is well formed, about 2.1 million characters long, so its depth is the only ground
    // for refusing it. The exact limit is not pinned: anything from 100 up to below 100000 passes.
    EXPECT_FALSE(standin::wkt::read(nested(100000), &error).has_value());
    // Looks for the word "nested" so that a refusal for some other reason does not count.
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

}  // namespace
