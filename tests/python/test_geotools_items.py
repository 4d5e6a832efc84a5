"""Python lists, sequences and iterables handed to .NET by the geotools
members, read item by item as the .NET side reads them (the item callback
entries of their element types), in a fresh interpreter since the failing
reads leave an error for .NET to take."""
import os
import unittest

import support

CHILD = r"""
import ctypes, os, sys
sys.path.insert(0, %r)
import velmora.terrik as terrik
import support
rt = support.declare(support.standin_runtime(), support.ITEM_PROTOTYPES)
layersmap, geometries = terrik.geotools.layersmap, terrik.geometries

def read(kind, obj, code, form):
    buffer = ctypes.create_string_buffer(1 << 12)
    try:
        length = rt.standin_read_items(kind, obj, code.encode(), form, buffer, len(buffer))
    except Exception as error:
        return "%%s: %%s" %% (type(error).__name__, error)
    return buffer.raw[:length].decode()

LIST, ITER, SEQ = 0, 1, 2
layer_options, raster_options = layersmap.MapLayerOptions(), layersmap.MapRasterOptions()
point = geometries.Point(1.0, 2.0)
# MapOptions.layers and .rasters: lists (kind 2) and sequences (kind 3).
print(read(2, [layer_options, None], "CE783AEB", LIST))
print(read(3, (layer_options,), "CE783AEB", SEQ))
print(read(2, [raster_options], "C6417A95", LIST))
print(read(3, (None, raster_options), "C6417A95", SEQ))
print(read(2, [layer_options, 5], "CE783AEB", LIST))
print(read(3, (raster_options,), "CE783AEB", SEQ))
print(read(2, [layer_options], "C6417A95", LIST))
# generate_tiles' layers: a str is iterable, its first character no layer.
print(read(2, "ab", "19CE0548", ITER))
print(read(2, [None], "19CE0548", ITER))
# build_centerline's and make_voronoi_graph's sites.
print(read(2, [point, 1], "458F1F42", ITER))
print(read(2, (p for p in [point]), "D47525FD", ITER))
print(read(2, [1], "D47525FD", ITER))
# add_features' geometries.
print(read(2, [point, "x"], "A2577A3F", ITER))
"""

OPTIONS = "Velmora.Terrik.GeoTools.LayersMap."


class ItemReadingTest(unittest.TestCase):

    def test_items_convert_with_their_element_converters(self):
        result = support.run_fresh(CHILD % os.path.dirname(os.path.abspath(support.__file__)))
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "list[object:%sMapLayerOptions,null]" % OPTIONS,
            "seq[object:%sMapLayerOptions]" % OPTIONS,
            "list[object:%sMapRasterOptions]" % OPTIONS,
            "seq[null,object:%sMapRasterOptions]" % OPTIONS,
            "TypeError: can't build MapLayerOptions value from 'int'",
            "TypeError: can't build MapLayerOptions value from 'velmora.terrik.geotools.layersmap.MapRasterOptions'",
            "TypeError: can't build MapRasterOptions value from 'velmora.terrik.geotools.layersmap.MapLayerOptions'",
            "TypeError: can't build VectorLayer value from 'str'",
            "iter[null]",
            "TypeError: can't build Point value from 'int'",
            "iter[{0,object:Velmora.Terrik.Geometries.Point}]",
            "TypeError: can't build IPoint value from 'int'",
            "TypeError: can't build IGeometry value from 'str'",
        ])


if __name__ == "__main__":
    unittest.main()
