"""The GeoPackage, raster, tile and database drivers: list every driver
that Drivers hands out with its class, open a GeoPackage dataset and create
a layer in it, ask an XYZ tile source for a tile, open a raster through a
world-file driver, and build a PostGIS query data source step by step.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/drivers.py

(The stand-in touches no file, tile server or database: a URL template, a
path, a query text or a table name is handed over as given.  Query texts
and names reach the database unchanged, so a program that builds them from
untrusted input quotes them itself.)
"""
import velmora.terrik as terrik
from velmora.terrik import AttributeDataType, Drivers

formats = terrik.formats


def list_drivers():
    fields = sorted(name for name in vars(Drivers) if not name.startswith("_") and name != "get_type")
    for field in fields:
        driver = getattr(Drivers, field)
        cls = type(driver)
        print("%-22s %s of %s" % (field, cls.__name__, cls.__module__))
    print("%d drivers" % len(fields))


def geopackage():
    gpkg = formats.geopackage
    path = terrik.AbstractPath.from_local_path("/data/city.gpkg")
    with gpkg.GeoPackageDataset.open(path, gpkg.GeoPackageOptions()) as dataset:
        print("opened /data/city.gpkg as %s" % type(dataset).__name__)
        layer = dataset.create_layer("parks", gpkg.GeoPackageOptions(), None)
        print("created layer 'parks' as %s" % type(layer).__name__)
        tiles = gpkg.GeoPackageTileMatrixSet(0, 0, 4096, 4096)
        tiles.srs_id = 3857
        print("tile matrix set %g..%g x %g..%g, srs %d" % (tiles.x_min, tiles.x_max, tiles.y_min, tiles.y_max,
                                                          tiles.srs_id))
        dataset.create_tile_layer("basemap", "/data/basemap.tif", gpkg.GeoPackageTileOptions(tiles), None)
        print("created tile layer 'basemap'")


def xyz_tiles():
    connection = formats.xyztile.XyzConnection("https://tiles.example.org/{z}/{x}/{y}.png")
    with Drivers.xyz_tiles.open_layer(connection) as source:
        print("tile source %s at %s" % (type(source).__name__, connection.url))
        tile = source.get_tile(12, 2200, 1343)
        print("tile 12/2200/1343: %s" % type(tile).__name__)


def world_file_raster():
    driver = Drivers.png_w
    layer = driver.open_layer("/data/scan.png")
    print("opened /data/scan.png through %s as %s" % (type(driver).__name__, type(layer).__name__))


def postgis_source():
    query = Drivers.post_gis.from_query("SELECT id, name, geom, srid FROM parks")
    query = query.geometry_field("geom")
    query = query.add_attribute("id", AttributeDataType.INTEGER)
    query = query.add_attribute("name", AttributeDataType.STRING)
    query = query.srid_field("srid")
    print("query builder: %s" % type(query).__name__)
    source = query.build()
    print("built %s" % type(source).__name__)
    tracked = query.as_trackable_for_changes("parks", "id", True, "now()").build()
    print("with change tracking: %s" % type(tracked).__name__)


if __name__ == "__main__":
    list_drivers()
    geopackage()
    xyz_tiles()
    world_file_raster()
    postgis_source()
