"""A walk through the raster layers, the image metadata and the geotools: a
GeoTIFF raster layer opened with its size, a band, statistics and the values
of a cell read, a warp to another grid asked for, the metadata of a photo
read and written, a map built by the map builder from its options, a layers
map described, and a way asked of the way analyzer.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/raster.py

The stand-in platform holds and returns what it is given; it reads no
raster, no image and computes no map or way: an opened layer has no cell
and no band count, its bands come out as plain bands, a cell holds one
value a band (so none here), statistics that .NET would compute are
absent, a metadata reader finds nothing, a generated layer list that .NET
would fill comes back as no list, and a layers map keeps the list of layer
options it is given as a .NET array.
"""
import velmora.terrik as terrik

raster = terrik.raster
imagemetadata = terrik.imagemetadata
geometries = terrik.geometries
geotools = terrik.geotools
mapbuilder = geotools.mapbuilder
layersmap = geotools.layersmap
wayanalyzer = geotools.wayanalyzer


def shown(value):
    return "absent" if value is None else "%g" % value


def main():
    # A raster layer, opened by the GeoTIFF driver and closed by the block.
    with terrik.Drivers.geo_tiff.open_layer("elevation.tif") as layer:
        print("opened %s: %d x %d cells, %d bands" % (type(layer).__name__, layer.width, layer.height,
                                                      layer.band_count))
        # A band comes out as the class registered for its .NET type.
        band = layer.get_band(0)
        print("band 0: %s of %s" % (type(band).__name__, raster.BandTypes(band.data_type).name))
        statistics = layer.get_statistics(band_index=0, exclude_nodata_value=True)
        print("statistics of band 0: min %s, max %s, mean %s" % (
            shown(statistics.min), shown(statistics.max), shown(statistics.mean)))

        # The values of a cell: indexed by band, without a length of their own.
        values = layer.get_values(2, 3)
        print("the values of cell (2 3): %s, read to their end: %s" % (type(values).__name__, values[:]))
        try:
            values[-1]
        except IndexError as error:
            print("values[-1] raises IndexError: %s" % error)
        dump = layer.get_values_dump(raster.RasterRect(0, 0, 2, 2))
        print("the values of a 2 x 2 rectangle: %s" % ("none read" if dump is None else len(dump)))

        # A warp to another grid.
        options = raster.WarpOptions()
        options.width, options.height = 512, 256
        with layer.warp(options) as warped:
            print("warped to %d x %d: a new %s" % (options.width, options.height, type(warped).__name__))

    # The metadata of a photo, read through out-lists.
    with imagemetadata.ImageMetadataReader.get_reader("photo.jpg") as reader:
        artist, taken = [], []
        print("an artist found: %s %r" % (reader.try_get_artist(artist), artist))
        print("a date found: %s %s" % (reader.try_get_modify_date(taken), taken[0].isoformat()))
        reader.set_artist("A. Surveyor")
        print("read at once: %s" % type(reader.read_data()).__name__)

    # A map built by the map builder.
    options = mapbuilder.MapGeneratorOptions()
    options.width, options.height = 800, 600
    layers = mapbuilder.MapLayersGenerator.get_list_of_layers(options)
    print("generated layers: %s" % ("no list" if layers is None else len(layers)))
    built = mapbuilder.MapLayersGenerator.produce_map(options)
    print("produced a %s of %d layers" % (type(built).__name__, len(built)))

    # A layers map: the options of its layers, rasters and tiles.
    map_options = layersmap.MapOptions()
    layer_options = layersmap.MapLayerOptions()
    layer_options.symbolyzer = terrik.rendering.symbolizers.SimpleLine()
    map_options.layers = [layer_options]
    map_options.size_mode = layersmap.MapSizeModes.CUSTOM
    map_options.tiles = layersmap.MapTilesOptions()
    map_options.tiles.url = "https://tiles.example/{z}/{x}/{y}.png"
    print("layers map: size mode %s, %d layer options read back, the first one's symbolizer a %s" % (
        map_options.size_mode.name, len(map_options.layers), type(map_options.layers[0].symbolyzer).__name__))
    try:
        map_options.size_mode = 2
    except TypeError as error:
        print("size mode 2 refused: %s" % error)

    # A way through roads and blocks.
    way_options = wayanalyzer.WayOptions(scale=10)
    way_options.radius = 50
    generator = wayanalyzer.WayLayerGenerator(way_options)
    start, goal = geometries.Point(0.0, 0.0), geometries.Point(100.0, 80.0)
    generator.add_road(start, goal, velocity=50.0)
    generator.add_block(x=10, y=10, size_x=5, size_y=5, velocity=0.5)
    way = generator.find_the_way(start, goal, radius=way_options.radius)
    print("the way: a %s of %d points" % (type(way).__name__, len(way)))


if __name__ == "__main__":
    main()
