// Hand-written .NET behaviour of the EPSG entry records (behaviour.h): the
// static factories `Create` make a new record holding the values they are
// given, under the .NET names of the record's properties, as the
// parameterised constructors do.  Strings keep a null string as null (it
// reads back as ""), flags any nonzero byte as true, singles widened
// exactly.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// Records of reference type.
ClrHandle compound_crs_entry_create(const StrView* name, std::int32_t horizontal_crs_code,
                                    std::int32_t vertical_crs_code);
ClrHandle geocentric_crs_entry_create(const StrView* name, std::int32_t unit_code,
                                      std::int32_t datum_code);
ClrHandle geographic_crs_entry_create(const StrView* name, std::int32_t to_wgs84_entry_index,
                                      std::int32_t datum_code, std::int32_t unit_code,
                                      std::uint8_t three_dimensional, std::uint8_t deprecated);
ClrHandle geographic_datum_entry_create(const StrView* name, std::int32_t ellipsoid_code,
                                        std::int32_t prime_meridian_code);
ClrHandle projected_crs_entry_create(const StrView* name, std::int32_t geographic_crs_code,
                                     std::int32_t unit_code, std::int32_t projection_method_code,
                                     std::int32_t projection_parameters_value_code,
                                     const StrView* axises_orientation);
ClrHandle to_wgs84_entry_create(float dx, float dy, float dz, float rx, float ry, float rz,
                                float scale);
ClrHandle vertical_crs_entry_create(const StrView* name, std::int32_t unit_code,
                                    std::int32_t datum_code, std::uint8_t up);

// Records of value type (value handles).
ClrHandle ellipsoid_entry_create(const StrView* name, double semi_major_axis,
                                 double inverse_flattening);
ClrHandle prime_meridian_entry_create(const StrView* name, double longitude_in_degrees);
ClrHandle projection_method_entry_create(const StrView* name);
ClrHandle projection_parameter_value_entry_create(std::int32_t parameter_code, double value);
ClrHandle unit_entry_create(const StrView* name, double factor);
ClrHandle vertical_datum_entry_create(const StrView* name);

}  // namespace standin::behaviour
