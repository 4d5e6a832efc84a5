// Hand-written .NET behaviour of the package root's drivers (behaviour.h).
#pragma once

#include "standin/runtime/standin_runtime.h"

namespace standin::behaviour {

// Drivers: each static field hands out a new handle of the one driver
// object of its format, whose runtime type is the driver class of the
// format's module (Velmora.Terrik.Formats.Shapefile.ShapefileDriver, a
// FileDriver; XyzTilesDriver a Driver; ...).
#define STANDIN_ROOT_DRIVERS(X)                                                   \
    X(EsriJson, "EsriJson.EsriJsonDriver", "Velmora.Terrik.FileDriver")           \
    X(GDAL, "GDAL.GdalDriver", "Velmora.Terrik.FileDriver")                       \
    X(GeoJson, "GeoJson.GeoJsonDriver", "Velmora.Terrik.FileDriver")              \
    X(GeoJsonSeq, "GeoJsonSeq.GeoJsonSeqDriver", "Velmora.Terrik.FileDriver")     \
    X(InMemory, "InMemory.InMemoryDriver", "Velmora.Terrik.FileDriver")           \
    X(InFile, "InFile.InFileDriver", "Velmora.Terrik.FileDriver")                 \
    X(Kml, "Kml.KmlDriver", "Velmora.Terrik.FileDriver")                          \
    X(Shapefile, "Shapefile.ShapefileDriver", "Velmora.Terrik.FileDriver")        \
    X(OsmXml, "OsmXml.OsmXmlDriver", "Velmora.Terrik.FileDriver")                 \
    X(Gpx, "Gpx.GpxDriver", "Velmora.Terrik.FileDriver")                          \
    X(Gml, "Gml.GmlDriver", "Velmora.Terrik.FileDriver")                          \
    X(FileGdb, "FileGdb.FileGdbDriver", "Velmora.Terrik.FileDriver")              \
    X(TopoJson, "TopoJson.TopoJsonDriver", "Velmora.Terrik.FileDriver")           \
    X(MapInfoInterchange, "MapInfoInterchange.MapInfoInterchangeDriver",          \
      "Velmora.Terrik.FileDriver")                                                \
    X(MapInfoTab, "MapInfoTab.MapInfoTabDriver", "Velmora.Terrik.FileDriver")     \
    X(PostGis, "PostGis.PostGisDriver", "Velmora.Terrik.DatabaseDriver")          \
    X(SqlServer, "SqlServer.SqlServerDriver", "Velmora.Terrik.DatabaseDriver")    \
    X(EsriAscii, "EsriAscii.EsriAsciiDriver", "Velmora.Terrik.RasterDriver")      \
    X(GeoTiff, "GeoTiff.GeoTiffDriver", "Velmora.Terrik.RasterDriver")            \
    X(WorldRaster, "WorldFile.WorldRasterDriver", "Velmora.Terrik.RasterDriver")  \
    X(JpegW, "JpegW.JpegWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver") \
    X(PngW, "PngW.PngWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver")    \
    X(BmpW, "BmpW.BmpWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver")    \
    X(TiffW, "TiffW.TiffWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver") \
    X(XyzTiles, "XyzTile.XyzTilesDriver", "Velmora.Terrik.Driver")                \
    X(Csv, "Csv.CsvDriver", "Velmora.Terrik.FileDriver")                          \
    X(GeoPackage, "GeoPackage.GeoPackageDriver", "Velmora.Terrik.FileDriver")

#define STANDIN_ROOT_DRIVER_GETTER(Name, Type, Base) ClrHandle drivers_##Name();
STANDIN_ROOT_DRIVERS(STANDIN_ROOT_DRIVER_GETTER)
#undef STANDIN_ROOT_DRIVER_GETTER

}  // namespace standin::behaviour
