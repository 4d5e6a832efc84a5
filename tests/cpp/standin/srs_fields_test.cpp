// The systems of the static fields of SpatialReferenceSystem in the
// stand-in: each of its kind and authority, the projected ones over the
// geographic fields, none of them (but WGS 84) found by EPSG code.
#include "standin/interop/behaviour/srs_systems.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using standin::srs::Authority;
using standin::srs::Kind;
using standin::srs::System;

struct FieldCase {
    const char* field;
    Kind kind;
    int code;
    const char* base;  // the field of a projected system's base
};

constexpr FieldCase kFields[] = {
    {"Wgs84", Kind::geographic, 4326, nullptr},
    {"WebMercator", Kind::projected, 3857, "Wgs84"},
    {"Wgs72", Kind::geographic, 4322, nullptr},
    {"Nad83", Kind::geographic, 4269, nullptr},
    {"Etrs89", Kind::geographic, 4258, nullptr},
    {"Etrs89LambertConformalConic", Kind::projected, 3034, "Etrs89"},
    {"Etrs89LambertAzimuthalEqualArea", Kind::projected, 3035, "Etrs89"},
    {"Osgb36", Kind::geographic, 4277, nullptr},
    {"Osgb36BritishNationalGrid", Kind::projected, 27700, "Osgb36"},
};

TEST(SrsFields, EachFieldIsASystemOfItsKind) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.field);
        std::optional<System> system = standin::srs::field_system(c.field);
        ASSERT_TRUE(system.has_value());
        EXPECT_EQ(system->kind, c.kind);
        EXPECT_EQ(system->authority, (Authority{"EPSG", std::to_string(c.code)}));
        // Written and read back whole.
        EXPECT_EQ(standin::srs::read(standin::srs::write(*system)), system);
        if (c.base != nullptr) {
            ASSERT_EQ(system->parts.size(), 1u);
            EXPECT_EQ(system->parts[0], standin::srs::field_system(c.base));
            EXPECT_FALSE(system->parameters.empty());
        }
        if (c.code != 4326) {
            EXPECT_FALSE(standin::srs::by_epsg(c.code).has_value());
        }
    }
    EXPECT_EQ(standin::srs::field_system("Wgs84"), standin::srs::by_epsg(4326));
}

TEST(SrsFields, TheFieldsDifferInTheirDefiningValues) {
    const System wgs84 = standin::srs::field_system("Wgs84").value();
    const System wgs72 = standin::srs::field_system("Wgs72").value();
    const System nad83 = standin::srs::field_system("Nad83").value();
    const System etrs89 = standin::srs::field_system("Etrs89").value();
    const System osgb36 = standin::srs::field_system("Osgb36").value();
    EXPECT_FALSE(standin::srs::equivalent(wgs84, wgs72));
    EXPECT_FALSE(standin::srs::equivalent(wgs84, osgb36));
    EXPECT_FALSE(standin::srs::equivalent(wgs84, nad83));
    // NAD83 and ETRS89 share the GRS 1980 spheroid: only names tell them apart.
    EXPECT_TRUE(standin::srs::equivalent(nad83, etrs89));
    EXPECT_EQ(osgb36.datum.spheroid.semi_major_axis, 6377563.396);
    EXPECT_FALSE(standin::srs::equivalent(standin::srs::field_system("Etrs89LambertConformalConic").value(),
                                          standin::srs::field_system("Etrs89LambertAzimuthalEqualArea").value()));
}

TEST(SrsFields, OtherNamesAreNoFields) {
    for (const char* name : {"", "wgs84", "WGS84", "Wgs84 ", "Osgb36British", "WebMercatorX"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(standin::srs::field_system(name).has_value());
    }
}

}  // namespace
