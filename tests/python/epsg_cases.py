"""The record classes of velmora.terrik.epsg as the tests know them: interop
type names, fields (keyword, property, getter delegate, .NET type) and a
sample value per field, shared by the test_epsg_* modules."""
import json
import textwrap

import support
from support import MISSING_FORMAT, temporary_log, host_log_delegates

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Epsg."
CASTING_ORDER = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                 "_is_assignable"]
TYPE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]


class Field(object):
    def __init__(self, keyword, prop, getter, kind, sample):
        self.keyword = keyword    # keyword of the factory (and the value constructor)
        self.prop = prop          # the property's Python name
        self.getter = getter      # its getter delegate
        self.kind = kind          # "String", "Int32", "Boolean", "Single", "Double"
        self.sample = sample      # a value that reads back unchanged


def f(keyword, getter, kind, sample, prop=None):
    return Field(keyword, prop or keyword, getter, kind, sample)


# name -> (interop type name, fields in order)
REFERENCE = {
    "CompoundCrsEntry": (PREFIX + "PxrCs_Compound_331F3ED8", [
        f("name", "get_Name", "String", "RGF93 + NGF-IGN69"),
        f("horizontal_crs_code", "get_HorizontalCrsCode", "Int32", 4171),
        f("vertical_crs_code", "get_VerticalCrsCode", "Int32", 5720)]),
    "GeocentricCrsEntry": (PREFIX + "PxrCs_Geocentr_439A1D57", [
        f("name", "get_Name", "String", "WGS 84"),
        f("unit_code", "get_UnitCode", "Int32", 9001),
        f("datum_code", "get_DatumCode", "Int32", 6326)]),
    "GeographicCrsEntry": (PREFIX + "PxrCs_Geograph_B903ED86", [
        f("name", "get_Name", "String", "WGS 84"),
        f("to_wgs_84_entry_index", "get_ToWgs84EntryIndex", "Int32", -1),
        f("datum_code", "get_DatumCode", "Int32", 6326),
        f("unit_code", "get_UnitCode", "Int32", 9122),
        f("three_dimensional", "get_ThreeDimensional", "Boolean", True),
        f("deprecated", "get_Deprecated", "Boolean", False)]),
    "GeographicDatumEntry": (PREFIX + "PxrCs_Geograph_12948097", [
        f("name", "get_Name", "String", "World Geodetic System 1984"),
        f("ellipsoid_code", "get_EllipsoidCode", "Int32", 7030),
        f("prime_meridian_code", "get_PrimeMeridianCode", "Int32", 8901)]),
    "ProjectedCrsEntry": (PREFIX + "PxrCs_Projecte_6673C7CA", [
        f("name", "get_Name", "String", "WGS 84 / UTM zone 33N"),
        f("geog_crs_code", "get_GeographicCrsCode", "Int32", 4326, prop="geographic_crs_code"),
        f("unit_code", "get_UnitCode", "Int32", 9001),
        f("projection_method_code", "get_ProjectionMethodCode", "Int32", 9807),
        f("projection_parameters_value_code", "get_ProjectionParametersValueCode", "Int32", 16033),
        f("axises_orientation", "get_AxisesOrientation", "String", "EN")]),
    "ToWgs84Entry": (PREFIX + "PxrCs_ToWgs84E_3428A2F9", [
        f("dx", "get_Dx", "Single", -87.0),
        f("dy", "get_Dy", "Single", -98.0),
        f("dz", "get_Dz", "Single", -121.0),
        f("rx", "get_Rx", "Single", 0.5),
        f("ry", "get_Ry", "Single", -0.25),
        f("rz", "get_Rz", "Single", 0.125),
        f("scale", "get_Scale", "Single", 1.5)]),
    "VerticalCrsEntry": (PREFIX + "PxrCs_Vertical_4092EB10", [
        f("name", "get_Name", "String", "EGM96 height"),
        f("unit_code", "get_UnitCode", "Int32", 9001),
        f("datum_code", "get_DatumCode", "Int32", 5171),
        f("up", "get_Up", "Boolean", True)]),
}

VALUE = {
    "EllipsoidEntry": (PREFIX + "PxrCs_Ellipsoi_F59E7D56", [
        f("name", "get_Name", "String", "WGS 84"),
        f("semi_major_axis", "get_SemiMajorAxis", "Double", 6378137.0),
        f("inverse_flattening", "get_InverseFlattening", "Double", 298.257223563)]),
    "PrimeMeridianEntry": (PREFIX + "PxrCs_PrimeMer_6AD0443D", [
        f("name", "get_Name", "String", "Paris"),
        f("longitude_in_degrees", "get_LongitudeInDegrees", "Double", 2.33722917)]),
    "ProjectionMethodEntry": (PREFIX + "PxrCs_Projecti_3A14F5EF", [
        f("name", "get_Name", "String", "Transverse Mercator")]),
    "ProjectionParameterValueEntry": (PREFIX + "PxrCs_Projecti_9FF40910", [
        f("parameter_code", "get_ParameterCode", "Int32", 8801),
        f("value", "get_Value", "Double", -0.5)]),
    "UnitEntry": (PREFIX + "PxrCs_UnitEntr_769A328D", [
        f("name", "get_Name", "String", "metre"),
        f("factor", "get_Factor", "Double", 1.0)]),
    "VerticalDatumEntry": (PREFIX + "PxrCs_Vertical_FBCE73B8", [
        f("name", "get_Name", "String", "Mean Sea Level")]),
}

# The delegate tables as the interop assembly must be asked for them.
REFERENCE_DELEGATES = {
    name: ["ctor_000_" + name, "call_000_Create"] + [x.getter for x in fields] + TYPE_OPERATIONS
    for name, (_, fields) in REFERENCE.items()}
VALUE_DELEGATES = {
    name: ["ctor_000_" + name, "ctor_001_" + name, "call_000_Create"] + [x.getter for x in fields]
    + TYPE_OPERATIONS
    for name, (_, fields) in VALUE.items()}


def samples(fields):
    return tuple(x.sample for x in fields)


# The child's side: runs named calls and prints one JSON object of their
# outcomes: ["ok", result type name] or [error type, text, cause or None].
CHILD_PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik
    from velmora import mirrant
    e = velmora.terrik.epsg

    def outcome(call):
        try:
            value = call()
        except Exception as error:
            cause = error.__cause__
            return [type(error).__name__, str(error),
                    None if cause is None else [type(cause).__name__, str(cause)]]
        if hasattr(value, "status"):
            return ["ok", value.status, value.value]
        return ["ok", type(value).__name__]

    outcomes = {}
    def record(name, call):
        outcomes[name] = outcome(call)
    """)


def run_child(test, calls, env=None):
    code = CHILD_PRELUDE + textwrap.dedent(calls) + "\nprint(json.dumps(outcomes))\n"
    result = support.run_fresh(code, env=env)
    test.assertEqual(result.returncode, 0, result)
    return json.loads(result.stdout.splitlines()[-1])
