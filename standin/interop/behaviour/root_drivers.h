// Hand-written .NET behaviour of the package root's drivers (behaviour.h).
#pragma once

#include "standin/runtime/standin_runtime.h"
#include "standin/interop/root_root_names.h"

namespace standin::behaviour {

// Drivers: each static field hands out a new handle of the one driver
// object of its format, whose runtime type is the driver class of the
// format's module (Velmora.Terrik.Formats.Shapefile.ShapefileDriver, a
// FileDriver; XyzTilesDriver a Driver; ...).
#define STANDIN_ROOT_DRIVERS(X)                                                         \
    X(EsriJson, "EsriJson.EsriJsonDriver", ::standin::names::FileDriver)                \
    X(GDAL, "GDAL.GdalDriver", ::standin::names::FileDriver)                            \
    X(GeoJson, "GeoJson.GeoJsonDriver", ::standin::names::FileDriver)                   \
    X(GeoJsonSeq, "GeoJsonSeq.GeoJsonSeqDriver", ::standin::names::FileDriver)          \
    X(InMemory, "InMemory.InMemoryDriver", ::standin::names::FileDriver)                \
    X(InFile, "InFile.InFileDriver", ::standin::names::FileDriver)                      \
    X(Kml, "Kml.KmlDriver", ::standin::names::FileDriver)                               \
    X(Shapefile, "Shapefile.ShapefileDriver", ::standin::names::FileDriver)             \
    X(OsmXml, "OsmXml.OsmXmlDriver", ::standin::names::FileDriver)                      \
    X(Gpx, "Gpx.GpxDriver", ::standin::names::FileDriver)                               \
    X(Gml, "Gml.GmlDriver", ::standin::names::FileDriver)                               \
    X(FileGdb, "FileGdb.FileGdbDriver", ::standin::names::FileDriver)                   \
    X(TopoJson, "TopoJson.TopoJsonDriver", ::standin::names::FileDriver)                \
    X(MapInfoInterchange, "MapInfoInterchange.MapInfoInterchangeDriver",                \
      ::standin::names::FileDriver)                                                     \
    X(MapInfoTab, "MapInfoTab.MapInfoTabDriver", ::standin::names::FileDriver)          \
    X(PostGis, "PostGis.PostGisDriver", ::standin::names::DatabaseDriver)               \
    X(SqlServer, "SqlServer.SqlServerDriver", ::standin::names::DatabaseDriver)         \
    X(EsriAscii, "EsriAscii.EsriAsciiDriver", ::standin::names::RasterDriver)           \
    X(GeoTiff, "GeoTiff.GeoTiffDriver", ::standin::names::RasterDriver)                 \
    X(WorldRaster, "WorldFile.WorldRasterDriver", ::standin::names::RasterDriver)       \
    X(JpegW, "JpegW.JpegWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver") \
    X(PngW, "PngW.PngWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver")    \
    X(BmpW, "BmpW.BmpWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver")    \
    X(TiffW, "TiffW.TiffWDriver", "Velmora.Terrik.Formats.WorldFile.WorldRasterDriver") \
    X(XyzTiles, "XyzTile.XyzTilesDriver", ::standin::names::Driver)                     \
    X(Csv, "Csv.CsvDriver", ::standin::names::FileDriver)                               \
    X(GeoPackage, "GeoPackage.GeoPackageDriver", ::standin::names::FileDriver)

// The header turns each row of the list into a declaration only, so Type and Base go unused here;
// root_drivers.cpp expands the same list into the bodies that pass them to driver_handle. The row
// Kml, for instance, becomes ClrHandle drivers_Kml(); at this point. The macro is undefined again
// right after use, which lets the source file define the same name with another body.
#define STANDIN_ROOT_DRIVER_GETTER(Name, Type, Base) ClrHandle drivers_##Name();
// A driver added to or taken from the list changes declaration and definition together, so neither
// is written by hand. The first entry of a row is pasted into a function name and must be a plain
// identifier, unique in the list. The second is appended to "Velmora.Terrik.Formats." to form the
// runtime type name, and the third is a complete type name for the base. The two names may differ:
// WorldRaster gives drivers_WorldRaster, while its type lies under WorldFile.
STANDIN_ROOT_DRIVERS(STANDIN_ROOT_DRIVER_GETTER)
#undef STANDIN_ROOT_DRIVER_GETTER

}  // namespace standin::behaviour
