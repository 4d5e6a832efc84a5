// The .NET behaviour of the spatial reference systems (spatialreferencing_srs.h).

#include "standin/interop/behaviour/srs_systems.h"
#include "standin/interop/spatialreferencing_spatialreferencing_behaviour.h"

#include <optional>
#include <string>

namespace standin::behaviour {

namespace {

namespace srs = ::standin::srs;

// Connects handle-based calls on spatial reference systems to the srs functions that read, build,
// compare and write them. Creation runs from text, an EPSG code or a field name to an srs::System
// description, then to an object and finally to a new handle; export goes back from object to
// description to text. Plain create methods raise when no description is found, while the try
// variants report failure through their result and out slots. Instance methods resolve self with
// receiver and stop if it yields nothing, whereas other operands may be the null handle.
ObjectRef object_or_null(ClrHandle handle) { return handle != 0 ? standin::object_of(handle) : nullptr; }

// Passes a null object on as handle 0, so callers can wrap a result that may be missing without
// testing it first.
ClrHandle handle_of(const ObjectRef& object) { return object ? standin::new_handle(object) : 0; }

// The system of a text, or nullopt after raising (when `raise` is set).
std::optional<srs::System> system_of_text(const StrView* wkt, bool raise) {
    std::optional<std::u16string> text = standin::str_view_text(wkt);
    // Missing text and malformed text are separate failures with their own exception types. With
    // raise off both end as nullopt, which is what the try variant relies on.
    if (!text) {
        if (raise) standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'wkt')");
        return std::nullopt;
    }
    std::string error;
    std::optional<srs::System> system = srs::read(standin::to_utf8(*text), &error);
    if (!system && raise) standin::raise("System.FormatException", "The well-known text is malformed: " + error);
    return system;
}

// Stores a new object as an out value: the handle in both slots (the
// caller wraps the first or releases the second).
std::uint8_t answer(const ObjectRef& object, ClrHandle* out, ClrHandle* release) {
    // One handle is made and written to both slots, so they refer to the same handle and it must
    // be released only once. A null object puts 0 in both and returns 0. Either slot pointer may
    // be null.
    const ClrHandle handle = handle_of(object);
    if (out) *out = handle;
    if (release) *release = handle;
    return object ? 1 : 0;
}

ClrHandle view(ClrHandle self, srs::Kind kind) {
    ObjectRef object = standin::receiver(self);
    return object ? handle_of(srs::view_as(object, kind)) : 0;
}

// Looks up the description by name and builds a new object on each call, so two reads of the same
// static field give separate objects. An unknown name gives handle 0. The names passed at the end
// of the namespace must match those field_system knows.
ClrHandle field(const char* name) {
    std::optional<srs::System> system = srs::field_system(name);
    return system ? handle_of(srs::build(*system)) : 0;
}

}  // namespace

std::uint8_t srs_is_equivalent_static(ClrHandle first, ClrHandle second) {
    return srs::equivalent(object_or_null(first), object_or_null(second)) ? 1 : 0;
}

std::uint8_t srs_is_equivalent(ClrHandle self, ClrHandle other) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    // Only the other operand may be null here; it is handed to equivalent as a null object, just
    // as both operands are in the static form.
    return srs::equivalent(object, object_or_null(other)) ? 1 : 0;
}

std::uint8_t srs_try_create_from_wkt(const StrView* wkt, ClrHandle, ClrHandle* out, ClrHandle* release) {
    // Parses with raising turned off, so null or malformed text leads to a null object and answer
    // reports 0 with both slots cleared.
    std::optional<srs::System> system = system_of_text(wkt, false);
    return answer(system ? srs::build(*system) : nullptr, out, release);
}

ClrHandle srs_create_from_wkt(const StrView* wkt) {
    std::optional<srs::System> system = system_of_text(wkt, true);
    return system ? handle_of(srs::build(*system)) : 0;
}

ClrHandle srs_create_from_epsg(std::int32_t epsg) {
    std::optional<srs::System> system = srs::by_epsg(epsg);
    if (!system) {
        // The error is raised before returning 0, so the caller can tell an unknown code from an
        // ordinary null result. The try variant below skips this step.
        srs::raise_unknown_epsg(epsg);
        return 0;
    }
    return handle_of(srs::build(*system));
}

std::uint8_t srs_try_create_from_epsg(std::int32_t epsg, ClrHandle, ClrHandle* out, ClrHandle* release) {
    std::optional<srs::System> system = srs::by_epsg(epsg);
    return answer(system ? srs::build(*system) : nullptr, out, release);
}

ClrHandle srs_create_compound(const StrView* name, ClrHandle head, ClrHandle tail, ClrHandle) {
    std::optional<srs::System> first = srs::system_of(object_or_null(head));
    std::optional<srs::System> second = srs::system_of(object_or_null(tail));
    // Both operands are turned into descriptions first, so a null handle and an object that yields
    // no description end in the same exception.
    if (!first || !second) {
        standin::raise("System.ArgumentException", "A compound system needs two systems.");
        return 0;
    }
    srs::System compound;
    compound.kind = srs::Kind::compound;
    std::optional<std::u16string> text = standin::str_view_text(name);
    compound.name = text ? standin::to_utf8(*text) : std::string();
    // Order is kept: the head comes first and the tail second. The compound holds copies of the
    // two descriptions, and the build works from those rather than from the original objects.
    compound.parts = {*first, *second};
    return handle_of(srs::build(compound));
}

std::uint8_t srs_validate(ClrHandle self, const StrView*, PyObjectRef* message) {
    // Cleared up front, so the caller never reads an old pointer when self yields no object.
    if (message) *message = nullptr;
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    // A system counts as whole when a complete description can be read back from its object, the
    // same condition that srs_export_to_wkt needs to succeed.
    const bool whole = srs::system_of(object).has_value();
    if (message) *message = standin::build_py_str(whole ? u"" : u"The system is incomplete.");
    return whole ? 1 : 0;
}

ClrHandle srs_get_axis(ClrHandle self, std::int32_t dimension) {
    ObjectRef object = standin::receiver(self);
    // The dimension is passed on unchanged, so its range is decided by axis_at; a null result
    // becomes handle 0. srs_get_unit works the same way.
    return object ? handle_of(srs::axis_at(object, dimension)) : 0;
}

ClrHandle srs_get_unit(ClrHandle self, std::int32_t dimension) {
    ObjectRef object = standin::receiver(self);
    return object ? handle_of(srs::unit_at(object, dimension)) : 0;
}

PyObjectRef srs_export_to_wkt(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return nullptr;
    std::optional<srs::System> system = srs::system_of(object);
    if (!system) {
        standin::raise("System.InvalidOperationException", "The system cannot be written as well-known text.");
        return nullptr;
    }
    return standin::build_py_str(standin::from_utf8(srs::write(*system)));
}

std::uint8_t srs_try_create_transformation_to(ClrHandle self, ClrHandle target, ClrHandle, ClrHandle* out,
                                              ClrHandle* release) {
    ObjectRef object = standin::receiver(self);
    // Goes through answer even on failure, so both slots are set to 0 rather than left as they
    // were.
    if (!object) return answer(nullptr, out, release);
    return answer(srs::new_transformation(object, object_or_null(target)), out, release);
}

ClrHandle srs_create_transformation_to(ClrHandle self, ClrHandle target) {
    ObjectRef object = standin::receiver(self);
    // A target of 0 is passed on as a null object, and a null transformation becomes handle 0.
    return object ? handle_of(srs::new_transformation(object, object_or_null(target))) : 0;
}

ClrHandle srs_as_geographic(ClrHandle self) { return view(self, srs::Kind::geographic); }
ClrHandle srs_as_projected(ClrHandle self) { return view(self, srs::Kind::projected); }
ClrHandle srs_as_vertical(ClrHandle self) { return view(self, srs::Kind::vertical); }
ClrHandle srs_as_compound(ClrHandle self) { return view(self, srs::Kind::compound); }

// The constructor of SpatialReferenceSystemTransformation.
ClrHandle srs_new_transformation(ClrHandle source, ClrHandle target) {
    return handle_of(srs::new_transformation(object_or_null(source), object_or_null(target)));
}

ClrHandle srs_wgs84() { return field("Wgs84"); }
ClrHandle srs_web_mercator() { return field("WebMercator"); }
ClrHandle srs_wgs72() { return field("Wgs72"); }
ClrHandle srs_nad83() { return field("Nad83"); }
ClrHandle srs_etrs89() { return field("Etrs89"); }
ClrHandle srs_etrs89_lambert_conformal_conic() { return field("Etrs89LambertConformalConic"); }
ClrHandle srs_etrs89_lambert_azimuthal_equal_area() { return field("Etrs89LambertAzimuthalEqualArea"); }
ClrHandle srs_osgb36() { return field("Osgb36"); }
ClrHandle srs_osgb36_british_national_grid() { return field("Osgb36BritishNationalGrid"); }

}  // namespace standin::behaviour
