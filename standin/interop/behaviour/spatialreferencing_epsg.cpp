// Hand-written .NET behaviour of the EPSG entry records (spatialreferencing_epsg.cpp).

#include "standin/interop/class_support.h"
#include "standin/interop/spatialreferencing_epsg_names.h"
#include "standin/interop/spatialreferencing_epsg_behaviour.h"

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

// Builds EPSG records by handing a class name and a list of property name and value pairs to
// C::construct, whose handle goes straight back to the caller. Numbers and flags first pass
// through three small converters, and strings through C::text_value, so that each property arrives
// as a Value. The functions keep no state and can be called in any order. Codes that point to
// other records are stored as plain numbers and are not looked up here. Widening to 64 bits keeps
// the sign, so -1 stays -1.
Value code(std::int32_t value) { return static_cast<std::int64_t>(value); }
// The comparison turns the byte into a real bool, so the record holds a truth value and not a
// number. Any nonzero byte counts as true: 2 gives true just as 1 does.
Value flag(std::uint8_t value) { return value != 0; }
// Widening a float to double is exact but does not restore decimal digits: 0.1f becomes about
// 0.10000000149, which is not equal to the double 0.1. Casting the result back to float gives the
// original value.
Value single(float value) { return static_cast<double>(value); }

}  // namespace

// Records of reference type.
ClrHandle compound_crs_entry_create(const StrView* name, std::int32_t horizontal_crs_code,
                                    std::int32_t vertical_crs_code) {
    // The two codes have the same type, so swapping them still compiles; only the pairing with the
    // property names here keeps horizontal and vertical apart.
    return C::construct(::standin::names::Epsg::CompoundCrsEntry,
                        {{"Name", C::text_value(name)},
                         {"HorizontalCrsCode", code(horizontal_crs_code)},
                         {"VerticalCrsCode", code(vertical_crs_code)}});
}

// The unit code comes before the datum code, the reverse of geographic_crs_entry_create. Both are
// int32, so the compiler will not notice a mix-up.
ClrHandle geocentric_crs_entry_create(const StrView* name, std::int32_t unit_code,
                                      std::int32_t datum_code) {
    return C::construct(::standin::names::Epsg::GeocentricCrsEntry,
                        {{"Name", C::text_value(name)},
                         {"UnitCode", code(unit_code)},
                         {"DatumCode", code(datum_code)}});
}

ClrHandle geographic_crs_entry_create(const StrView* name, std::int32_t to_wgs84_entry_index,
                                      std::int32_t datum_code, std::int32_t unit_code,
                                      std::uint8_t three_dimensional, std::uint8_t deprecated) {
    // The property names are string literals, so a misspelt one still compiles. The index is
    // stored as given, without a range check here.
    return C::construct(::standin::names::Epsg::GeographicCrsEntry,
                        {{"Name", C::text_value(name)},
                         {"ToWgs84EntryIndex", code(to_wgs84_entry_index)},
                         {"DatumCode", code(datum_code)},
                         {"UnitCode", code(unit_code)},
                         {"ThreeDimensional", flag(three_dimensional)},
                         {"Deprecated", flag(deprecated)}});
}

ClrHandle geographic_datum_entry_create(const StrView* name, std::int32_t ellipsoid_code,
                                        std::int32_t prime_meridian_code) {
    return C::construct(::standin::names::Epsg::GeographicDatumEntry,
                        {{"Name", C::text_value(name)},
                         {"EllipsoidCode", code(ellipsoid_code)},
                         {"PrimeMeridianCode", code(prime_meridian_code)}});
}

ClrHandle projected_crs_entry_create(const StrView* name, std::int32_t geographic_crs_code,
                                     std::int32_t unit_code, std::int32_t projection_method_code,
                                     std::int32_t projection_parameters_value_code,
                                     const StrView* axises_orientation) {
    // Four neighbouring int32 codes are told apart only by position, so keep this list in step
    // with the parameters. The axis orientation is text and takes the same route as the name.
    return C::construct(::standin::names::Epsg::ProjectedCrsEntry,
                        {{"Name", C::text_value(name)},
                         {"GeographicCrsCode", code(geographic_crs_code)},
                         {"UnitCode", code(unit_code)},
                         {"ProjectionMethodCode", code(projection_method_code)},
                         {"ProjectionParametersValueCode", code(projection_parameters_value_code)},
                         {"AxisesOrientation", C::text_value(axises_orientation)}});
}

ClrHandle to_wgs84_entry_create(float dx, float dy, float dz, float rx, float ry, float rz,
                                float scale) {
    // This record has no name, only seven floats. Each goes through single, so a reader sees the
    // widened double and should compare with float precision in mind.
    return C::construct(::standin::names::Epsg::ToWgs84Entry,
                        {{"Dx", single(dx)},
                         {"Dy", single(dy)},
                         {"Dz", single(dz)},
                         {"Rx", single(rx)},
                         {"Ry", single(ry)},
                         {"Rz", single(rz)},
                         {"Scale", single(scale)}});
}

ClrHandle vertical_crs_entry_create(const StrView* name, std::int32_t unit_code,
                                    std::int32_t datum_code, std::uint8_t up) {
    // The last argument is a byte, not a code, and goes through flag, so 0 gives false and
    // anything else true.
    return C::construct(::standin::names::Epsg::VerticalCrsEntry,
                        {{"Name", C::text_value(name)},
                         {"UnitCode", code(unit_code)},
                         {"DatumCode", code(datum_code)},
                         {"Up", flag(up)}});
}

// Records of value type (value handles).
ClrHandle ellipsoid_entry_create(const StrView* name, double semi_major_axis,
                                 double inverse_flattening) {
    // Both numbers are already double and need no converter, so they are passed on without
    // rounding. A zero inverse flattening is passed on as zero, and nothing is divided here.
    return C::construct(::standin::names::Epsg::EllipsoidEntry,
                        {{"Name", C::text_value(name)},
                         {"SemiMajorAxis", semi_major_axis},
                         {"InverseFlattening", inverse_flattening}});
}

ClrHandle prime_meridian_entry_create(const StrView* name, double longitude_in_degrees) {
    return C::construct(::standin::names::Epsg::PrimeMeridianEntry,
                        {{"Name", C::text_value(name)},
                         {"LongitudeInDegrees", longitude_in_degrees}});
}

ClrHandle projection_method_entry_create(const StrView* name) {
    // The outer braces form the property list and the inner ones its single pair, so both levels
    // are needed even for one property.
    return C::construct(::standin::names::Epsg::ProjectionMethodEntry, {{"Name", C::text_value(name)}});
}

ClrHandle projection_parameter_value_entry_create(std::int32_t parameter_code, double value) {
    // Only the code is widened; the value is already a double and is passed on unchanged.
    return C::construct(::standin::names::Epsg::ProjectionParameterValueEntry,
                        {{"ParameterCode", code(parameter_code)}, {"Value", value}});
}

ClrHandle unit_entry_create(const StrView* name, double factor) {
    return C::construct(::standin::names::Epsg::UnitEntry,
                        {{"Name", C::text_value(name)}, {"Factor", factor}});
}

ClrHandle vertical_datum_entry_create(const StrView* name) {
    return C::construct(::standin::names::Epsg::VerticalDatumEntry, {{"Name", C::text_value(name)}});
}

}  // namespace standin::behaviour
