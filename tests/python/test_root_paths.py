"""AbstractPath and MultiStreamPath of velmora.terrik against the stand-in
interop assembly: paths from local paths and streams, opening (the Python
stream itself or a stream wrapper), listing, combining, the file-name
parts, the multi-stream constructor's arrays, and the declared result
class of every path result."""
import ctypes
import io
import os
import tempfile
import unittest

import support
from support import calls_to, handle_of, net_type

terrik = None
interop = None
mirrant = None
runtime = None
fluvane = None

PATH = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Abstract_EED2800E"
MULTI = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_MultiStr_5B067C50"


def setUpModule():
    global terrik, interop, mirrant, runtime, fluvane
    terrik, interop, mirrant, runtime = support.package_modules()
    from velmora import fluvane as module
    fluvane = module


class AbstractPathTest(support.HandleBalance):

    def test_no_constructor(self):
        with self.assertRaises(TypeError) as caught:
            terrik.AbstractPath()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertNotIn("__enter__", vars(terrik.AbstractPath))

    def test_a_local_path_keeps_its_location_and_parts(self):
        runtime.standin_journal_clear()
        path = terrik.AbstractPath.from_local_path("/data/roads.shp")
        self.assertEqual(calls_to(PATH), ['call_000_FromLocalPath("/data/roads.shp")'])
        self.assertIs(type(path), terrik.AbstractPath)
        self.assertEqual(path.location, "/data/roads.shp")
        self.assertEqual(path.separator, "/")
        self.assertEqual((path.get_file_name(), path.get_file_name_without_extension(), path.get_extension()),
                         ("roads.shp", "roads", ".shp"))
        renamed = path.with_extension(new_extension="dbf")
        self.assertIs(type(renamed), terrik.AbstractPath)
        self.assertEqual(renamed.location, "/data/roads.dbf")
        with self.assertRaises(TypeError) as caught:
            path.combine(5)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        with self.assertRaises(AttributeError):
            path.location = "x"

    def test_listing_yields_plain_paths(self):
        folder = terrik.AbstractPath.from_local_path("/data")
        first = folder.combine("a.shp")
        folder.combine(location="b.shp")
        self.assertIs(type(first), terrik.AbstractPath)
        listing = folder.list_directory()
        self.assertEqual(type(listing).__name__, "_IterableWrapper_EED2800E")
        entries = list(listing)
        self.assertEqual([type(e) for e in entries], [terrik.AbstractPath] * 2)
        self.assertEqual([e.location for e in entries], ["/data/a.shp", "/data/b.shp"])

    def test_a_net_failure_of_the_listing_is_raised(self):
        folder = terrik.AbstractPath.from_local_path("/data")
        runtime.standin_set_raise(PATH.encode(), b"call_000_ListDirectory", b"System.IO.IOException", b"no disk")
        with self.assertRaises(RuntimeError) as caught:
            folder.list_directory()
        self.assertIn("no disk", str(caught.exception))

    def test_from_stream_takes_binary_streams_only(self):
        with tempfile.TemporaryDirectory() as directory:
            name = os.path.join(directory, "f.bin")
            with open(name, "wb") as handle:
                handle.write(b"abc")
            with open(name, "rb") as buffered, open(name, "rb", buffering=0) as raw:
                for stream in (io.BytesIO(b"x"), buffered, raw):
                    with self.subTest(stream=type(stream).__name__):
                        path = terrik.AbstractPath.from_stream(stream)
                        self.assertIs(type(path), terrik.AbstractPath)
                        # The path hands back the very Python stream.
                        self.assertIs(path.open(fluvane.FileAccess.READ), stream)
                        del path
            with open(name, "r") as text:
                for bad, shown in ((text, "_io.TextIOWrapper"), (b"abc", "bytes"), ("f.bin", "str")):
                    with self.subTest(bad=shown), self.assertRaises(TypeError) as caught:
                        terrik.AbstractPath.from_stream(bad)
                    self.assertEqual(str(caught.exception), "can't build Stream from '%s'" % shown)

    def test_from_stream_hands_none_over_as_a_null_stream(self):
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            terrik.AbstractPath.from_stream(None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(PATH), ["call_000_FromStream({0,0})"])

    def test_open_of_a_local_path_is_a_stream_wrapper(self):
        path = terrik.AbstractPath.from_local_path("/data/a.bin")
        h = handle_of(path)
        runtime.standin_journal_clear()
        stream = path.open(fluvane.FileAccess.READ_WRITE)
        self.assertEqual(calls_to(PATH), ["call_000_Open(%d, 3, ptr)" % h])
        self.assertIs(type(stream), interop._StreamWrapper)
        stream.write(b"hello")
        stream.seek(0)
        self.assertEqual(stream.read(), b"hello")
        stream.close()
        with self.assertRaises(TypeError):
            path.open(3)

    def test_path_parameters_refuse_strings(self):
        driver = terrik.FileDriver._reinterpret_obj(
            mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.FileDriver")))
        with self.assertRaises(TypeError) as caught:
            terrik.Dataset.open(path=5, driver=driver)
        self.assertEqual(caught.exception.args[0][1], "can't build AbstractPath value from 'int'")
        # A path object reaches only the path overloads; a wrapper of another
        # class is asked about on the .NET side and refused.
        with self.assertRaises(TypeError) as caught:
            terrik.Dataset.open(driver, driver)
        self.assertEqual(caught.exception.args[0][1],
                         "can't build AbstractPath value from 'velmora.terrik.FileDriver'")


class MultiStreamPathTest(support.HandleBalance):

    def test_arrays_by_kind(self):
        for args, pattern in (
                ((None, None, None), r'^ctor_000_MultiStreamPath\(null, \{0,0\}, \{0,0\}\)$'),
                (("main.shp", ["a.shp", "b.dbf"], []), r'^ctor_000_MultiStreamPath\("main.shp", \{2,\d+\}, \{2,\d+\}\)$'),
                (("main.shp", ("a.shp",), ()), r'^ctor_000_MultiStreamPath\("main.shp", \{3,\d+\}, \{3,\d+\}\)$')):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                path = terrik.MultiStreamPath(*args)
                entries = calls_to(MULTI)
                self.assertEqual(len(entries), 1, entries)
                self.assertRegex(entries[0], pattern)
                self.assertEqual(net_type(path), "Velmora.Terrik.MultiStreamPath")
        with self.assertRaises(TypeError) as caught:
            terrik.MultiStreamPath("main.shp", [], 5)
        self.assertEqual(str(caught.exception), "can't build Array value from 'int'")
        with self.assertRaises(TypeError) as caught:
            terrik.MultiStreamPath(entry_file_name="main.shp", file_names=[1], streams=[])
        self.assertIsInstance(caught.exception, TypeError)

    def test_entries_and_path_results_are_plain_paths(self):
        path = terrik.MultiStreamPath(entry_file_name="main.shp", file_names=["a.shp", "b.dbf"], streams=None)
        self.assertIsInstance(path, terrik.AbstractPath)
        h = handle_of(path)
        runtime.standin_journal_clear()
        self.assertEqual(path.location, "main.shp")
        self.assertEqual(path.separator, "/")
        entries = list(path.list_directory())
        self.assertEqual(calls_to(MULTI), ["get_Location(%d)" % h, "get_Separator(%d)" % h,
                                           "call_000_ListDirectory(%d, ptr)" % h])
        self.assertEqual([(type(e), e.location) for e in entries],
                         [(terrik.AbstractPath, "a.shp"), (terrik.AbstractPath, "b.dbf")])
        runtime.standin_journal_clear()
        for result in (path.combine("x"), path.with_extension(".dbf")):
            self.assertIs(type(result), terrik.AbstractPath)
        # The inherited members call the base class's delegates.
        self.assertEqual([c.split("(")[0] for c in calls_to(PATH)], ["call_000_Combine", "call_000_WithExtension"])
        self.assertIs(path.is_file(), False)
        self.assertIsNone(path.delete())
        self.assertEqual([c.split("(")[0] for c in calls_to(MULTI)], ["call_000_IsFile", "call_000_Delete"])

    def test_with_disposes(self):
        support.declare(runtime, (("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),))
        path = terrik.MultiStreamPath("main.shp", None, None)
        with path as entered:
            self.assertIs(entered, path)
        self.assertEqual(runtime.standin_is_disposed(handle_of(path)), 1)


if __name__ == "__main__":
    unittest.main()
