"""A tour of velmora.terrik.spatialreferencing: parse a spatial reference
system from well-known text and from an EPSG code, look at its parts
(datum, ellipsoid, prime meridian, axes, units, projection), compare systems
and make a transformation between them.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/spatialreferencing.py

The stand-in platform knows a few fixed systems (EPSG 4326, 32633, 5773 and
9707) and holds what it is given; it computes no geodesy, so transformed
coordinates are left out here.
"""
from velmora.terrik import geometries as g
from velmora.terrik import spatialreferencing as sr

WGS84_TEXT = ('GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],'
              'PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433],'
              'AXIS["Latitude",NORTH],AXIS["Longitude",EAST]]')


def axes(system):
    """The axes of a system with the unit of each."""
    described = []
    for dimension in range(system.dimensions_count):
        axis = system.get_axis(dimension)
        described.append("%s %s (%s)" % (axis.name, axis.direction.name, system.get_unit(dimension).name))
    return described


def main():
    # Parse a system from its text: the factory declares SpatialReferenceSystem;
    # the as_ properties narrow it to its kind.
    wgs84 = sr.SpatialReferenceSystem.create_from_wkt(WGS84_TEXT)
    print("parsed: %s %r, %s, %d dimensions" % (type(wgs84).__name__, wgs84.name, wgs84.type.name,
                                                 wgs84.dimensions_count))
    geographic = wgs84.as_geographic
    print("as %s: axes order %s, angular unit %s" % (type(geographic).__name__, geographic.axises_order.name,
                                                     geographic.angular_unit.name))
    print("not projected:", wgs84.as_projected)

    # Its parts.
    datum = wgs84.geographic_datum
    ellipsoid = datum.ellipsoid
    print("datum %s on %s: a = %.1f m, 1/f = %.9f" % (datum.name, ellipsoid.name, ellipsoid.semi_major_axis,
                                                      ellipsoid.inverse_flattening))
    meridian = wgs84.prime_meridian
    print("prime meridian %s at %g" % (meridian.name, meridian.longitude))
    print("axes:", axes(wgs84))

    # The try_ form reports failure through its result and fills a list.
    found = []
    print("a bad text parses:", sr.SpatialReferenceSystem.try_create_from_wkt("GEOGCS[", found), found)
    try:
        sr.SpatialReferenceSystem.create_from_wkt("GEOGCS[")
    except RuntimeError as error:
        print("create_from_wkt raises", type(error).__name__)

    # Systems by EPSG code: a projected one with its projection.
    utm = sr.SpatialReferenceSystem.create_from_epsg(32633)
    projected = utm.as_projected
    projection = projected.projection
    print("EPSG %d: %s, %s on %s" % (utm.epsg_code, utm.name, projection.name, projected.base.name))
    names = list(projection.parameters_names)
    print("projection parameters:", names)
    print("central meridian:", projection.get_parameter_value("central_meridian", sr.ParameterType.ANGULAR))
    print("no such parameter:", projection.try_get_parameter_value("azimuth", sr.ParameterType.ANGULAR))
    print("axes:", axes(utm))

    # A compound system: a horizontal head and a vertical tail.
    compound = sr.SpatialReferenceSystem.create_from_epsg(9707).as_compound
    print("compound %r: head %r, tail %r, %d dimensions" % (compound.name, compound.head.name,
                                                           compound.tail.name, compound.dimensions_count))
    print("its vertical datum:", compound.tail.as_vertical.vertical_datum.name)

    try:
        sr.SpatialReferenceSystem.create_from_epsg(1)
    except RuntimeError as error:
        print("an unknown code:", error)

    # Compare: names and authorities aside, the parsed text is WGS 84.
    print("the parsed text is EPSG 4326:", wgs84.is_equivalent(sr.SpatialReferenceSystem.create_from_epsg(4326)))
    print("WGS 84 and UTM 33N are equivalent:", sr.SpatialReferenceSystem.is_equivalent(wgs84, utm))

    # A transformation object between two systems.
    transformation = wgs84.create_transformation_to(utm)
    print("%s from %s to %s" % (type(transformation).__name__, transformation.source.name,
                                transformation.target.name))

    # A geometry parsed in a system keeps it.
    point = g.Geometry.from_text("POINT (15 52)", wgs84)
    print("the point's system:", point.spatial_reference_system.name)

    # Write a system back as text.
    print("written:", utm.export_to_wkt()[:32] + "...")


if __name__ == "__main__":
    main()
