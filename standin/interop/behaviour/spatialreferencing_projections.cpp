// Projections on the .NET side (spatialreferencing_projections.h).
#include "standin/interop/behaviour/spatialreferencing_projections.h"

#include "standin/interop/class_support.h"
#include "standin/interop/spatialreferencing_projections_names.h"
#include "standin/interop/spatialreferencing_projections_behaviour.h"

#include <cmath>
#include <optional>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

// Creates projection objects, moves coordinates between geographic and projected form by two
// stored offsets, and works out the shape values of an ellipsoid. Both directions go through one
// helper and differ only in a sign, so what one adds the other takes away. The ellipsoid methods
// read the two defining numbers into a small struct on each call and derive the rest from it;
// nothing derived is stored.
constexpr const char* kProjection = ::standin::names::Projections::Projection;
constexpr std::int32_t kLastMethod = 31;  // SWISS_OBLIQUE_CYLINDRICAL

double number(const ObjectRef& object, const char* name) {
    return C::double_value(standin::get_property(object, name));
}

// The ProjectionParameters object a projection holds, or null.
ObjectRef parameters_of(const ObjectRef& projection) {
    const std::optional<Value> held = standin::get_property(projection, "Parameters");
    if (!held) return nullptr;
    // A held value that is not an object reference counts as no parameters, so the caller needs a
    // single null test.
    const ObjectRef* object = std::get_if<ObjectRef>(&*held);
    return object != nullptr ? *object : nullptr;
}

// Both conversions: the offsets of the parameters added (sign 1) or taken
// away (sign -1); without parameters the ref values go back unchanged.
std::uint8_t shift(ClrHandle self, double sign, double x, double y, double x_in, double* x_out, double y_in,
                   double* y_out) {
    // The ref values are written before anything can fail, so both early returns leave the outputs
    // holding what came in. Either output pointer may be null.
    if (x_out != nullptr) *x_out = x_in;
    if (y_out != nullptr) *y_out = y_in;
    const ObjectRef projection = standin::receiver(self);
    if (!projection) return 0;
    const ObjectRef parameters = parameters_of(projection);
    if (!parameters) return 0;
    // With a FalseEasting of 500000, x = 10 becomes 500010 for sign 1, and 500010 becomes 10 again
    // for sign -1.
    if (x_out != nullptr) *x_out = x + sign * number(parameters, "FalseEasting");
    if (y_out != nullptr) *y_out = y + sign * number(parameters, "FalseNorthing");
    return 1;
}

struct Ellipsoid {
    double semi_major = 0.0;
    double inverse_flattening = 0.0;
    // An inverse of 0 marks a sphere, so it maps to flattening 0 instead of being divided by.
    double flattening() const { return inverse_flattening == 0.0 ? 0.0 : 1.0 / inverse_flattening; }
};

std::optional<Ellipsoid> ellipsoid_of(ClrHandle self) {
    const ObjectRef object = standin::receiver(self);
    if (!object) return std::nullopt;
    return Ellipsoid{number(object, "SemiMajorAxis"), number(object, "InverseFlattening")};
}

}  // namespace

ClrHandle projection_create(std::int32_t method, ClrHandle parameters) {
    // The upper bound is inclusive: 31 is accepted, while 32, 0 and negative values give the null
    // handle before any object is made.
    if (method <= 0 || method > kLastMethod) return 0;
    return C::construct(kProjection, {{"ProjectionMethodId", static_cast<std::int64_t>(method)},
                                      {"Parameters", C::handle_value(parameters)}});
}

std::uint8_t projection_to_projected(ClrHandle self, double longitude, double latitude, double easting_in,
                                     double* easting, double northing_in, double* northing) {
    return shift(self, 1.0, longitude, latitude, easting_in, easting, northing_in, northing);
}

std::uint8_t projection_to_geographic(ClrHandle self, double easting, double northing, double longitude_in,
                                      double* longitude, double latitude_in, double* latitude) {
    return shift(self, -1.0, easting, northing, longitude_in, longitude, latitude_in, latitude);
}

std::uint8_t ellipsoid_properties_is_valid(ClrHandle self) {
    const std::optional<Ellipsoid> e = ellipsoid_of(self);
    if (!e) return 0;
    // An inverse flattening of 1 would mean f = 1 and a semi-minor axis of 0, so besides the
    // sphere's 0 only values above 1 pass.
    return e->semi_major > 0.0 && (e->inverse_flattening == 0.0 || e->inverse_flattening > 1.0) ? 1 : 0;
}

std::uint8_t ellipsoid_properties_is_sphere(ClrHandle self) {
    const std::optional<Ellipsoid> e = ellipsoid_of(self);
    return e && e->inverse_flattening == 0.0 ? 1 : 0;
}

double ellipsoid_properties_semi_minor_axis(ClrHandle self) {
    const std::optional<Ellipsoid> e = ellipsoid_of(self);
    return e ? e->semi_major * (1.0 - e->flattening()) : 0.0;
}

double ellipsoid_properties_first_eccentricity_squared(ClrHandle self) {
    const std::optional<Ellipsoid> e = ellipsoid_of(self);
    if (!e) return 0.0;
    const double f = e->flattening();
    return f * (2.0 - f);
}

double ellipsoid_properties_first_eccentricity(ClrHandle self) {
    const double squared = ellipsoid_properties_first_eccentricity_squared(self);
    // f(2 - f) is negative once f exceeds 2: an inverse of 0.4 gives f = 2.5 and -1.25. The test
    // keeps such a value away from the square root, which would give NaN.
    return squared > 0.0 ? std::sqrt(squared) : 0.0;
}

}  // namespace standin::behaviour
