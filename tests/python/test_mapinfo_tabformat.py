"""The MapInfo TAB and MAP classes against the stand-in: the static openers'
overloads, the MAP header's integer ranges and transform, the static
classes' attributes, the enumeration of object codes, the coordinate
section's two constructors, the reader's overloads and disposal, and the
transform's two out-lists, left as they were when a step fails."""
import ctypes
import json
import unittest

import support
from support import calls_to, handle_of

terrik = common = mi = tab = mp = mirrant = runtime = answers = None

TAB_NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo.PxrNs_TabFormat."
MAP_NS = TAB_NS + "PxrNs_Map."
DAT_READER = TAB_NS + "PxrCs_DatReade_D4045CBC"
TAB_FILE_DATA = TAB_NS + "PxrCs_TabFileD_89DF480F"
HEADER = MAP_NS + "PxrCs_MapHeade_11273B82"
HEADER_CONST = MAP_NS + "PxrCs_MapHeade_94D1EFF3"
BLOCK_TYPES = MAP_NS + "PxrCs_MapBlock_D49635CD"
READER = MAP_NS + "PxrCs_MapReade_FB66231E"
TRANSFORM = MAP_NS + "PxrCs_MapTrans_1A8957F2"
OBJECTS_HEADER = MAP_NS + "PxrCs_MapObjec_DF8680AC"
SECTION = MAP_NS + "PxrCs_MapCoord_A6DC85BD"
MAP_DOTNET = "Velmora.Terrik.Common.Formats.MapInfo.TabFormat.Map."
NO_CONSTRUCTOR = "type has no available constructor"
COLUMN_LIST = b"object:System.Collections.Generic.List`1[049D6E78]"


def setUpModule():
    global terrik, common, mi, tab, mp, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    common = terrik.common
    mi = common.formats.mapinfo
    tab = mi.tabformat
    mp = tab.map
    answers = support.Answers(runtime)
    support.declare(runtime, (("standin_property_text", ctypes.c_char_p, [ctypes.c_int64, ctypes.c_char_p]),))


def clear():
    runtime.standin_journal_clear()


class Case(unittest.TestCase):

    def setUp(self):
        clear()

    def tearDown(self):
        answers.clear()


def transform():
    return mp.MapTransform(1.0, 2.0, 3.0, 4.0, common.Quadrant.NORTH_EAST)


class TabFormatTest(Case):

    def test_the_openers_try_the_string_path_first(self):
        path = common.LocalFilePath("t.dat")
        ph = handle_of(path)
        for method, delegate in (("open_native", "OpenNative"), ("open_dbf", "OpenDbf")):
            with self.subTest(method=method):
                clear()
                opener = getattr(tab.DatReader, method)
                self.assertIs(type(opener("t.dat", "utf-8", None)), tab.DatReader)
                self.assertIs(type(opener(path, "utf-8", None)), tab.DatReader)
                self.assertIs(type(opener(path=None, encoding=None, columns=None)), tab.DatReader)
                calls = calls_to(DAT_READER)
                self.assertEqual(calls, ['call_000_%s("t.dat", "utf-8", {0,0})' % delegate,
                                         'call_001_%s(%d, "utf-8", {0,0})' % (delegate, ph),
                                         "call_000_%s(null, null, {0,0})" % delegate])
                with self.assertRaises(TypeError) as caught:
                    opener("t.dat", "utf-8")
                self.assertEqual(len(support.overload_messages(self, caught)), 2)
                with self.assertRaises(TypeError) as caught:
                    opener(5, "utf-8", None)
                self.assertEqual(support.overload_messages(self, caught),
                                 ["can't build String from 'int'", "can't build AbstractPathInternal value from 'int'"])

    def test_the_openers_hand_a_list_of_columns_over_as_itself_and_net_reads_it(self):
        path = common.LocalFilePath("t.dat")
        for method, delegate in (("open_native", "OpenNative"), ("open_dbf", "OpenDbf")):
            opener = getattr(tab.DatReader, method)
            for columns in ([mi.Column(), mi.Column()], (mi.Column(),), []):
                for where, path_arg, call in (("t.dat", "t.dat", "call_000_%s(\"t.dat\"" % delegate),
                                              ("a path", path, "call_001_%s(%d" % (delegate, handle_of(path)))):
                    with self.subTest(method=method, columns=len(columns), path=where):
                        clear()
                        reader = opener(path_arg, "utf-8", columns)
                        self.assertIs(type(reader), tab.DatReader)
                        self.assertEqual(calls_to(DAT_READER), ['%s, "utf-8", {2,%d})' % (call, id(columns))])
                        # Read at once through the item callbacks into a .NET list.
                        self.assertEqual(runtime.standin_property_text(handle_of(reader), b"Columns"),
                                         COLUMN_LIST)
        for columns, shown in (([mi.Column(), 5], "int"), ((None,), "NoneType"), ([mi.Datum()], mi.__name__ + ".Datum")):
            with self.subTest(shown=shown):
                with self.assertRaises(TypeError) as caught:
                    tab.DatReader.open_native("t.dat", "utf-8", columns)
                self.assertEqual(str(caught.exception), "can't build Column value from '%s'" % shown)

    def test_read_picks_its_overload_by_keyword(self):
        path = common.LocalFilePath("t.tab")
        ph = handle_of(path)
        self.assertIs(type(tab.TabFileData.read("t.tab")), tab.TabFileData)
        tab.TabFileData.read(tab_file_path="t.tab")
        tab.TabFileData.read(tab_path=path)
        self.assertEqual(calls_to(TAB_FILE_DATA), ['call_000_Read("t.tab")', 'call_000_Read("t.tab")',
                                                   "call_001_Read(%d)" % ph])
        with self.assertRaises(TypeError) as caught:
            tab.TabFileData.read(tab_path="t.tab")
        self.assertEqual(len(support.overload_messages(self, caught)), 2)

    def test_no_constructors(self):
        for cls in (tab.DatReader, tab.TabFileData, mp.MapHeaderConst, mp.MapBlockTypes):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_tab_file_data_hands_out_the_ready_made_values(self):
        data = tab.TabFileData.read("t.tab")
        answers.queue("Velmora.Terrik.Common.Formats.MapInfo.TabFormat.TabFileData", "get_TableEncoding",
                      "str", "WindowsLatin1")
        self.assertEqual(data.table_encoding, "WindowsLatin1")


class MapHeaderTest(Case):

    def test_integer_properties_check_their_range(self):
        header = mp.MapHeader()
        cases = (("block_size", 40000, "value '40000' is out of the INT16 range"),
                 ("distance_units_code", 256, "value '256' is out of the UINT8 range"),
                 ("reflect_x_axis_coordinate", 256, "value '256' is out of the UINT8 range"))
        for prop, value, text in cases:
            with self.subTest(prop=prop):
                with self.assertRaises(OverflowError) as caught:
                    setattr(header, prop, value)
                self.assertEqual(str(caught.exception), text)
        h = handle_of(header)
        clear()
        header.distance_units_code = 255
        header.coordinate_system_to_distance_units = 2
        self.assertEqual(calls_to(HEADER), ["set_DistanceUnitsCode(%d, 255)" % h,
                                            "set_CoordinateSystemToDistanceUnits(%d, 2.000000)" % h])
        self.assertEqual(header.distance_units_code, 255)
        with self.assertRaises(TypeError):
            mp.MapHeader(1)
        with self.assertRaises(AttributeError):
            header.first_block_size = 1

    def test_the_transform_takes_a_map_transform_or_none(self):
        header = mp.MapHeader()
        h = handle_of(header)
        t = transform()
        th = handle_of(t)
        clear()
        header.transform = None
        header.transform = t
        self.assertEqual(calls_to(HEADER), ["set_Transform(%d, 0)" % h, "set_Transform(%d, %d)" % (h, th)])
        self.assertIs(type(header.transform), mp.MapTransform)
        for value, shown in ((5, "int"), (common.Coordinate(1, 2), "velmora.terrik.common.Coordinate")):
            with self.subTest(value=shown):
                with self.assertRaises(TypeError) as caught:
                    header.transform = value
                self.assertEqual(str(caught.exception), "can't build MapTransform value from '%s'" % shown)


class StaticClassTest(Case):

    def test_the_constants_are_read_at_every_access(self):
        answers.queue(MAP_DOTNET + "MapHeaderConst", "getsa_MapVersion", "int", 500)
        answers.queue(MAP_DOTNET + "MapBlockTypes", "getsa_RawBin", "int", 0)
        self.assertEqual(mp.MapHeaderConst.MAP_VERSION, 500)
        self.assertEqual(mp.MapBlockTypes.RAW_BIN, 0)
        mp.MapHeaderConst.MAP_VERSION
        mp.MapBlockTypes.TOOL
        self.assertEqual(calls_to(HEADER_CONST), ["getsa_MapVersion()", "getsa_MapVersion()"])
        self.assertEqual(calls_to(BLOCK_TYPES), ["getsa_RawBin()", "getsa_Tool()"])
        with self.assertRaises((AttributeError, TypeError)):
            mp.MapBlockTypes.RAW_BIN = 3

    def test_object_type_codes(self):
        codes = mp.MapObjectTypeCodes
        self.assertIs(codes(38), codes.MULTI_POLYLINE)
        self.assertEqual((codes.V800_COLLECTION, codes.NONE), (71, 0))
        with self.assertRaises(ValueError):
            codes(29)


class SectionAndObjectsHeaderTest(Case):

    def test_the_section_takes_both_counts_or_none(self):
        mp.MapCoordinatesSection()
        mp.MapCoordinatesSection(3, 1)
        mp.MapCoordinatesSection(coordinates_count=3, holes_count=1)
        self.assertEqual(calls_to(SECTION), ["ctor_001_MapCoordinatesSection()",
                                             "ctor_000_MapCoordinatesSection(3, 1)",
                                             "ctor_000_MapCoordinatesSection(3, 1)"])
        with self.assertRaises(TypeError) as caught:
            mp.MapCoordinatesSection(3)
        self.assertEqual(len(support.overload_messages(self, caught)), 2)
        section = mp.MapCoordinatesSection(3, 1)
        self.assertEqual((section.coordinates_count, section.holes_count), (3, 1))

    def test_the_objects_header_is_signed(self):
        header = mp.MapObjectsHeader()
        header.identifier = -1
        self.assertEqual(header.identifier, -1)
        with self.assertRaises(OverflowError) as caught:
            header.identifier = 32768
        self.assertEqual(str(caught.exception), "value '32768' is out of the INT16 range")


class MapReaderTest(Case):

    def test_the_path_string_is_tried_first(self):
        path = common.LocalFilePath("t.map")
        ph = handle_of(path)
        mp.MapReader("t.map", "utf-8")
        mp.MapReader(path, "utf-8")
        mp.MapReader(None, None)
        self.assertEqual(calls_to(READER), ['ctor_000_MapReader("t.map", "utf-8")',
                                            'ctor_001_MapReader(%d, "utf-8")' % ph,
                                            "ctor_000_MapReader(null, null)"])
        with self.assertRaises(TypeError) as caught:
            mp.MapReader("t.map")
        self.assertEqual(len(support.overload_messages(self, caught)), 2)

    def test_the_common_type_is_optional(self):
        reader = mp.MapReader("t.map", "utf-8")
        self.assertIsNone(reader.common_graphical_objects_type)
        answers.queue(MAP_DOTNET + "MapReader", "get_CommonGraphicalObjectsType", "int", 1)
        self.assertIs(reader.common_graphical_objects_type, mi.graphicalobjects.GraphicalObjectType.POINT)

    def test_with_disposes_also_when_the_block_raises(self):
        reader = mp.MapReader("t.map", "utf-8")
        h = handle_of(reader)
        clear()
        with self.assertRaises(KeyError):
            with reader as entered:
                self.assertIs(entered, reader)
                raise KeyError("k")
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::Dispose(%d)" % h, support.journal())


class TransformTest(Case):

    def test_the_quadrant_must_be_a_member(self):
        with self.assertRaises(TypeError) as caught:
            mp.MapTransform(1, 2, 3, 4, 0)
        self.assertEqual(str(caught.exception), "can't build Quadrant value from 'int'")
        t = mp.MapTransform(1, 2, 3, 4, common.Quadrant.SOUTH_WEST)
        self.assertEqual(calls_to(TRANSFORM)[0],
                         "ctor_000_MapTransform(1.000000, 2.000000, 3.000000, 4.000000, 2)")
        self.assertIs(type(t.apply(1, 2)), common.Coordinate)
        with self.assertRaises(TypeError) as caught:
            t.apply(1.5, 2)
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")

    def test_to_int_coordinate_fills_both_out_lists(self):
        t = transform()
        h = handle_of(t)
        coordinate = common.Coordinate(1, 2)
        ch = handle_of(coordinate)
        n_x, n_y = [], []
        clear()
        self.assertIsNone(t.to_int_coordinate(coordinate, n_x, n_y))
        self.assertEqual((len(n_x), len(n_y)), (1, 1))
        self.assertIsInstance(n_x[0], int)
        n_x, n_y = [7, "kept"], [None]
        t.to_int_coordinate(coordinate, n_x, n_y)
        self.assertEqual(n_x[1], "kept")
        self.assertIsInstance(n_y[0], int)
        calls = calls_to(TRANSFORM)
        self.assertEqual(calls[0], "call_000_ToIntCoordinate(%d, {1,%d}, 0, ptr, 0, ptr)" % (h, ch))
        self.assertEqual(calls[1], "call_000_ToIntCoordinate(%d, {1,%d}, 7, ptr, 0, ptr)" % (h, ch))

    def test_refused_arguments_call_nothing(self):
        t = transform()
        coordinate = common.Coordinate(1, 2)
        clear()
        cases = (((coordinate, (), []), "argument should be empty list or list contains default value, not 'tuple'"),
                 ((None, [], []), "can't build Coordinate value from 'NoneType'"),
                 ((coordinate, [], ["y"]), "integer argument expected, got 'str'"))
        for args, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    t.to_int_coordinate(*args)
                self.assertEqual(str(caught.exception), text)
        self.assertEqual(calls_to(TRANSFORM), [])

    def test_a_dotnet_failure_writes_no_list(self):
        t = transform()
        answers.queue(MAP_DOTNET + "MapTransform", "call_000_ToIntCoordinate", "raise",
                      ("System.OverflowException", "too far"))
        n_x, n_y = [], [5]
        with self.assertRaises(RuntimeError):
            t.to_int_coordinate(common.Coordinate(1, 2), n_x, n_y)
        self.assertEqual((n_x, n_y), ([], [5]))


# The second store fails (as only memory exhaustion can make it fail): the
# first list, already written, is put back as it was.
FAILED_STORE_CHILD = """
import json
import velmora.terrik as t
c = t.common
mp = c.formats.mapinfo.tabformat.map
transform = mp.MapTransform(1.0, 2.0, 3.0, 4.0, c.Quadrant.NORTH_EAST)
shared = [None]
outcome = []
for n_x, n_y in (([], []), ([1, "a"], [2]), (shared, shared)):
    try:
        transform.to_int_coordinate(c.Coordinate(1, 2), n_x, n_y)
        outcome.append(["ok", n_x, n_y])
    except MemoryError:
        outcome.append(["MemoryError", n_x, n_y])
print(json.dumps(outcome))
"""


class OutListFailureTest(unittest.TestCase):

    def test_a_failed_second_store_leaves_both_lists_as_they_were(self):
        result = support.run_fresh(FAILED_STORE_CHILD, env={"VELMORA_TEST_FAIL_OUT_STORE": "2"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(json.loads(result.stdout.splitlines()[-1]),
                         [["MemoryError", [], []], ["MemoryError", [1, "a"], [2]],
                          ["MemoryError", [None], [None]]])

    def test_without_the_failure_both_are_written(self):
        result = support.run_fresh(FAILED_STORE_CHILD)
        self.assertEqual(result.returncode, 0, result)
        outcome = json.loads(result.stdout.splitlines()[-1])
        self.assertEqual([entry[0] for entry in outcome], ["ok"] * 3)
        self.assertEqual([len(entry[1]) for entry in outcome], [1, 2, 1])


if __name__ == "__main__":
    unittest.main()
