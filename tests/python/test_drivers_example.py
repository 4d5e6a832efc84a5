"""The example program of the GeoPackage, raster, tile and database drivers
(examples/drivers.py) runs to its end in a fresh interpreter and prints what
a user would see."""
import unittest

import support

# Every field of Drivers with the class it hands out and that class's module.
FIELDS = [
    ("bmp_w", "BmpWDriver", "bmpw"), ("csv", "CsvDriver", "csv"), ("esri_ascii", "EsriAsciiDriver", "esriascii"),
    ("esri_json", "EsriJsonDriver", "esrijson"), ("file_gdb", "FileGdbDriver", "filegdb"),
    ("gdal", "GdalDriver", "gdal"), ("geo_json", "GeoJsonDriver", "geojson"),
    ("geo_json_seq", "GeoJsonSeqDriver", "geojsonseq"), ("geo_package", "GeoPackageDriver", "geopackage"),
    ("geo_tiff", "GeoTiffDriver", "geotiff"), ("gml", "GmlDriver", "gml"), ("gpx", "GpxDriver", "gpx"),
    ("in_file", "InFileDriver", "infile"), ("in_memory", "InMemoryDriver", "inmemory"),
    ("jpeg_w", "JpegWDriver", "jpegw"), ("kml", "KmlDriver", "kml"),
    ("map_info_interchange", "MapInfoInterchangeDriver", "mapinfointerchange"),
    ("map_info_tab", "MapInfoTabDriver", "mapinfotab"), ("osm_xml", "OsmXmlDriver", "osmxml"),
    ("png_w", "PngWDriver", "pngw"), ("post_gis", "PostGisDriver", "postgis"),
    ("shapefile", "ShapefileDriver", "shapefile"), ("sql_server", "SqlServerDriver", "sqlserver"),
    ("tiff_w", "TiffWDriver", "tiffw"), ("topo_json", "TopoJsonDriver", "topojson"),
    ("world_raster", "WorldRasterDriver", "worldfile"), ("xyz_tiles", "XyzTilesDriver", "xyztile"),
]


class DriversExampleTest(unittest.TestCase):

    def test_the_example_runs(self):
        lines = support.example_output(self, "drivers.py")
        self.assertEqual([line.split() for line in lines[:len(FIELDS)]],
                         [[field, cls, "of", "velmora.terrik.formats." + module] for field, cls, module in FIELDS])
        self.assertEqual(lines[len(FIELDS):], [
            "27 drivers",
            "opened /data/city.gpkg as GeoPackageDataset",
            "created layer 'parks' as VectorLayer",
            "tile matrix set 0..4096 x 0..4096, srs 3857",
            "created tile layer 'basemap'",
            "tile source XyzTiles at https://tiles.example.org/{z}/{x}/{y}.png",
            "tile 12/2200/1343: WebTile",
            "opened /data/scan.png through PngWDriver as RasterLayer",
            "query builder: DatabaseQueryDataSourceBuilder",
            "built IDatabaseDataSource",
            "with change tracking: IDatabaseEditableDataSource",
        ])


if __name__ == "__main__":
    unittest.main()
