"""The path classes of velmora.terrik.common against the stand-in interop
assembly: the abstract path and its two concrete kinds (each over its own
table), results wrapped as the abstract path and narrowed by casting,
opening (a stream wrapper or the very Python stream), listing, the path
converter, and the static extensions class with its out-list."""
import io
import os
import tempfile
import unittest

import support
from support import calls_to, handle_of, journal, net_type

common = None
terrik = None
interop = None
mirrant = None
runtime = None
fluvane = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
PATH = NS + "PxrCs_Abstract_D28DD3C5"
LOCAL = NS + "PxrCs_LocalFil_36462617"
SINGLE = NS + "PxrCs_SingleSt_5B58273E"
EXTENSIONS = NS + "PxrCs_Abstract_284729E0"
PATH_NET = "Velmora.Terrik.Common.AbstractPathInternal"
LOCAL_NET = "Velmora.Terrik.Common.LocalFilePath"
SINGLE_NET = "Velmora.Terrik.Common.SingleStreamPath"

OUT_LIST = "argument should be empty list or list contains default value, not '%.200s'"
NO_CONSTRUCTOR = "type has no available constructor"


def setUpModule():
    global common, terrik, interop, mirrant, runtime, fluvane
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common
    from velmora import fluvane as module
    fluvane = module


def wrap_object(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class TypesTest(unittest.TestCase):

    def test_bases_names_and_markers(self):
        for name, base in (("AbstractPathInternal", object), ("LocalFilePath", common.AbstractPathInternal),
                           ("SingleStreamPath", common.AbstractPathInternal),
                           ("AbstractPathInternalExtensions", object)):
            with self.subTest(name=name):
                cls = getattr(common, name)
                self.assertEqual(cls.__module__, "velmora.terrik.common")
                self.assertEqual(cls.__bases__, (base,))
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for slot in ("__enter__", "__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, slot), slot)

    def test_each_kind_repeats_every_member_itself(self):
        members = ("is_file", "delete", "open", "list_directory", "combine", "with_extension",
                   "with_location", "get_type", "location", "separator")
        for cls in (common.AbstractPathInternal, common.LocalFilePath, common.SingleStreamPath):
            for name in members:
                self.assertIn(name, vars(cls), (cls.__name__, name))
            for name in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"):
                self.assertIsInstance(vars(cls)[name], staticmethod, (cls.__name__, name))

    def test_no_public_constructor(self):
        for cls in (common.AbstractPathInternal, common.AbstractPathInternalExtensions):
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_objects_are_of_their_net_types(self):
        self.assertEqual(net_type(common.LocalFilePath("/data/a.shp")), LOCAL_NET)
        self.assertEqual(net_type(common.SingleStreamPath(io.BytesIO())), SINGLE_NET)
        # Reinterpreting keeps the class asked, whatever the .NET type.
        seen = wrap_object(common.AbstractPathInternal, SINGLE_NET)
        self.assertIs(type(seen), common.AbstractPathInternal)
        self.assertEqual(net_type(seen), SINGLE_NET)
        with self.assertRaises(RuntimeError):
            wrap_object(common.LocalFilePath, SINGLE_NET)


class LocalFilePathTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_construction_passes_the_text(self):
        for args, kwargs in ((("/data/roads.shp",), {}), ((), {"path": "/data/roads.shp"})):
            with self.subTest(kwargs=kwargs):
                runtime.standin_journal_clear()
                path = common.LocalFilePath(*args, **kwargs)
                self.assertIs(type(path), common.LocalFilePath)
                self.assertEqual(calls_to(LOCAL), ['ctor_000_LocalFilePath("/data/roads.shp")'])
                self.assertEqual(path.location, "/data/roads.shp")
                self.assertEqual(calls_to(PATH), [])

    def test_none_is_a_null_string_and_a_non_string_is_refused(self):
        with self.assertRaises(RuntimeError) as caught:
            common.LocalFilePath(None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(LOCAL), ["ctor_000_LocalFilePath(null)"])
        runtime.standin_journal_clear()
        for value, shown in ((5, "int"), (b"/data", "bytes")):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                common.LocalFilePath(value)
            self.assertIn("can't build String from '%s'" % shown, str(caught.exception))
        for args, kwargs in (((), {}), (("a", "b"), {}), ((), {"filename": "a"})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                common.LocalFilePath(*args, **kwargs)
        self.assertEqual(journal(), [])

    def test_a_long_location_passes_whole(self):
        # Nothing on this platform cuts a path at 260 characters.
        location = "/" + "/".join(["segment%03d" % i for i in range(40)]) + "/file.dbf"
        self.assertGreater(len(location), 260)
        path = common.LocalFilePath(location)
        self.assertEqual(path.location, location)
        combined = path.combine("more.shp")
        self.assertEqual(combined.location, location + "/more.shp")

    def test_constructor_raising(self):
        runtime.standin_set_raise(LOCAL.encode(), b"ctor_000_LocalFilePath", b"System.IO.IOException", b"bad path")
        with self.assertRaises(RuntimeError) as caught:
            common.LocalFilePath("x")
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): bad path")

    def test_init_again_releases_the_first_handle(self):
        path = common.LocalFilePath("/a")
        first = handle_of(path)
        path.__init__("/b")
        self.assertEqual(path.location, "/b")
        self.assertNotEqual(handle_of(path), first)


class MembersTest(support.HandleBalance):
    """The members of the three kinds: each calls its own class's
    delegates with the receiver's handle."""

    def kinds(self):
        return ((common.LocalFilePath("/data/roads.shp"), LOCAL, "filename", "new_location"),
                (common.SingleStreamPath(io.BytesIO(b"abc")), SINGLE, "path", "path"),
                (common.LocalFilePath("/data").combine("roads.shp"), PATH, "path", "path"))

    def test_each_kind_calls_its_own_table(self):
        for path, interop_name, _, _ in self.kinds():
            with self.subTest(kind=type(path).__name__):
                h = handle_of(path)
                runtime.standin_journal_clear()
                is_file = path.is_file()
                location = path.location
                separator = path.separator
                self.assertIsNone(path.delete())
                self.assertEqual(calls_to(interop_name), ["call_000_IsFile(%d)" % h, "get_Location(%d)" % h,
                                                          "get_Separator(%d)" % h, "call_000_Delete(%d)" % h])
                self.assertIs(is_file, True)
                self.assertIs(type(location), str)
                self.assertEqual(separator, "/")
                self.assertIs(path.is_file(), False)
                # The other tables are never reached.
                others = {PATH, LOCAL, SINGLE} - {interop_name}
                self.assertEqual([e for e in journal() if e.split("::")[0] in others], [])
                del path

    def test_keywords_of_combine_and_with_location(self):
        for path, interop_name, combine_kw, location_kw in self.kinds():
            with self.subTest(kind=type(path).__name__):
                h = handle_of(path)
                runtime.standin_journal_clear()
                for result in (path.combine("a.shp"), path.combine(**{combine_kw: "b.shp"}),
                               path.with_location(**{location_kw: "/other/c.shp"}),
                               path.with_extension(new_extension="dbf")):
                    self.assertIs(type(result), common.AbstractPathInternal)
                self.assertEqual(calls_to(interop_name), [
                    'call_000_Combine(%d, "a.shp")' % h, 'call_000_Combine(%d, "b.shp")' % h,
                    'call_000_WithLocation(%d, "/other/c.shp")' % h, 'call_000_WithExtension(%d, "dbf")' % h])
                wrong = "path" if combine_kw == "filename" else "filename"
                with self.assertRaises(TypeError):
                    path.combine(**{wrong: "a.shp"})
                wrong = "path" if location_kw == "new_location" else "new_location"
                with self.assertRaises(TypeError):
                    path.with_location(**{wrong: "x"})
                with self.assertRaises(TypeError) as caught:
                    path.combine(5)
                self.assertEqual(str(caught.exception), "can't build String from 'int'")
                del path

    def test_results_are_exactly_the_abstract_path_and_narrow_by_casting(self):
        local = common.LocalFilePath("data")
        combined = local.combine("a.shp")
        self.assertIs(type(combined), common.AbstractPathInternal)
        self.assertEqual(net_type(combined), LOCAL_NET)
        self.assertEqual(combined.location, "data/a.shp")
        cast = common.LocalFilePath._cast_to(combined)
        self.assertNotEqual(cast.status, 0)
        self.assertIs(type(cast.value), common.LocalFilePath)
        self.assertEqual(cast.value.location, "data/a.shp")
        narrowed = common.LocalFilePath._cast_as(combined)
        self.assertIs(type(narrowed.value), common.LocalFilePath)
        refused = common.SingleStreamPath._cast_as(combined)
        self.assertEqual((refused.status, refused.value), (0, None))
        self.assertIs(common.LocalFilePath._is_assignable(combined), True)
        self.assertIs(common.SingleStreamPath._is_assignable(combined), False)
        self.assertIs(common.AbstractPathInternal._is_assignable(local), True)
        del cast, narrowed

    def test_null_texts_reach_net_as_null(self):
        local = common.LocalFilePath("/data/roads.shp")
        h = handle_of(local)
        runtime.standin_journal_clear()
        without = local.with_extension(None)
        self.assertEqual(without.location, "/data/roads")
        for call in (lambda: local.combine(None), lambda: local.with_location(None)):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(LOCAL), ["call_000_WithExtension(%d, null)" % h,
                                           "call_000_Combine(%d, null)" % h,
                                           "call_000_WithLocation(%d, null)" % h])

    def test_listing_yields_abstract_paths(self):
        folder = common.LocalFilePath("/data")
        folder.combine("a.shp")
        folder.combine(filename="b.dbf")
        h = handle_of(folder)
        runtime.standin_journal_clear()
        listing = folder.list_directory()
        self.assertEqual(calls_to(LOCAL), ["call_000_ListDirectory(%d, ptr)" % h])
        self.assertEqual(type(listing).__name__, "_IterableWrapper_D28DD3C5")
        entries = list(listing)
        self.assertEqual([type(e) for e in entries], [common.AbstractPathInternal] * 2)
        self.assertEqual([e.location for e in entries], ["/data/a.shp", "/data/b.dbf"])
        self.assertEqual([net_type(e) for e in entries], [LOCAL_NET] * 2)
        self.assertEqual(list(common.LocalFilePath("/empty").list_directory()), [])

    def test_net_failures_are_raised_as_they_stand(self):
        for interop_name, path in ((LOCAL, common.LocalFilePath("/data")),
                                   (SINGLE, common.SingleStreamPath(io.BytesIO()))):
            for delegate, call in ((b"call_000_ListDirectory", lambda: path.list_directory()),
                                   (b"call_000_Delete", lambda: path.delete()),
                                   (b"call_000_Open", lambda: path.open(fluvane.FileAccess.READ)),
                                   (b"get_Location", lambda: path.location)):
                with self.subTest(kind=type(path).__name__, delegate=delegate):
                    runtime.standin_set_raise(interop_name.encode(), delegate, b"System.IO.IOException", b"no disk")
                    with self.assertRaises(RuntimeError) as caught:
                        call()
                    self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): no disk")
                    runtime.standin_reset_rules()
            del path
        twice = common.LocalFilePath("/data/a.shp")
        twice.delete()
        with self.assertRaises(RuntimeError) as caught:
            twice.delete()
        self.assertIn("System.IO.FileNotFoundException", str(caught.exception))

    def test_an_object_made_by_new_alone_fails_cleanly(self):
        empty = common.LocalFilePath.__new__(common.LocalFilePath)
        for call in (lambda: empty.location, lambda: empty.is_file(), lambda: empty.combine("a")):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("System.NullReferenceException", str(caught.exception))


class OpenTest(support.HandleBalance):

    def test_a_local_path_opens_a_stream_wrapper(self):
        path = common.LocalFilePath("/data/a.bin")
        h = handle_of(path)
        for access, number in ((fluvane.FileAccess.READ, 1), (fluvane.FileAccess.WRITE, 2),
                               (fluvane.FileAccess.READ_WRITE, 3)):
            with self.subTest(access=access):
                runtime.standin_journal_clear()
                stream = path.open(access)
                self.assertEqual(calls_to(LOCAL), ["call_000_Open(%d, %d, ptr)" % (h, number)])
                self.assertIs(type(stream), interop._StreamWrapper)
                stream.close()
                del stream
        stream = path.open(access=fluvane.FileAccess.READ_WRITE)
        stream.write(b"hello")
        stream.seek(0)
        self.assertEqual(stream.read(), b"hello")
        stream.close()
        for bad in (3, "r", None):
            with self.subTest(bad=bad), self.assertRaises(TypeError):
                path.open(bad)

    def test_a_single_stream_path_over_a_python_stream_opens_that_stream(self):
        with tempfile.TemporaryDirectory() as directory:
            name = os.path.join(directory, "f.bin")
            with open(name, "wb") as handle:
                handle.write(b"abc")
            with open(name, "rb") as buffered, open(name, "rb", buffering=0) as raw:
                for stream in (io.BytesIO(b"abc"), buffered, raw):
                    with self.subTest(stream=type(stream).__name__):
                        runtime.standin_journal_clear()
                        path = common.SingleStreamPath(stream=stream)
                        self.assertEqual(calls_to(SINGLE), ["ctor_000_SingleStreamPath({2,%d})" % id(stream)])
                        self.assertIs(type(path), common.SingleStreamPath)
                        self.assertIs(path.open(fluvane.FileAccess.READ), stream)
                        self.assertIs(path.is_file(), True)
                        del path

    def test_a_single_stream_path_over_a_net_stream(self):
        source = common.LocalFilePath("/data/a.bin").open(fluvane.FileAccess.READ_WRITE)
        source.write(b"kept")
        runtime.standin_journal_clear()
        path = common.SingleStreamPath(source)
        entries = calls_to(SINGLE)
        self.assertEqual(len(entries), 1, entries)
        self.assertRegex(entries[0], r"^ctor_000_SingleStreamPath\(\{0,[1-9]\d*\}\)$")
        reopened = path.open(fluvane.FileAccess.READ)
        self.assertIs(type(reopened), interop._StreamWrapper)
        # The same .NET stream behind both wrappers.
        reopened.seek(0)
        self.assertEqual(reopened.read(), b"kept")
        source.close()
        del reopened, path, source

    def test_single_stream_path_refusals(self):
        runtime.standin_journal_clear()
        with tempfile.TemporaryDirectory() as directory:
            name = os.path.join(directory, "t.txt")
            with open(name, "w") as text:
                for bad, shown in (("abc", "str"), (b"abc", "bytes"), (5, "int"), (text, "_io.TextIOWrapper"),
                                   (common.LocalFilePath, "type")):
                    with self.subTest(bad=shown), self.assertRaises(TypeError) as caught:
                        common.SingleStreamPath(bad)
                    self.assertEqual(str(caught.exception), "can't build Stream from '%s'" % shown)
        self.assertEqual(calls_to(SINGLE), [])
        with self.assertRaises(RuntimeError) as caught:
            common.SingleStreamPath(None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(SINGLE), ["ctor_000_SingleStreamPath({0,0})"])


class CreateOrOpenTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_created_appended_to_an_empty_list_then_replaced(self):
        Ext = common.AbstractPathInternalExtensions
        path = common.LocalFilePath("x.bin")
        h = handle_of(path)
        created = []
        stream = Ext.create_or_open(path, created)
        self.assertIs(type(stream), interop._StreamWrapper)
        self.assertEqual(created, [True])
        self.assertIs(created[0], True)
        again = Ext.create_or_open(path=path, created=created)
        self.assertEqual(created, [False])
        held = [None]
        Ext.create_or_open(path, held).close()
        self.assertEqual(held, [False])
        # The value taken from the list is handed in: false for an empty
        # list or None, else the element.
        self.assertEqual(calls_to(EXTENSIONS), ["call_000_CreateOrOpen(%d, 0, ptr, ptr)" % h,
                                                "call_000_CreateOrOpen(%d, 1, ptr, ptr)" % h,
                                                "call_000_CreateOrOpen(%d, 0, ptr, ptr)" % h])
        self.assertEqual(calls_to(LOCAL), [])
        stream.close()
        again.close()

    def test_a_python_stream_comes_back_as_itself(self):
        raw = io.BytesIO(b"abc")
        created = [None]
        self.assertIs(common.AbstractPathInternalExtensions.create_or_open(common.SingleStreamPath(raw), created), raw)
        self.assertEqual(created, [True])

    def test_the_path_converter(self):
        Ext = common.AbstractPathInternalExtensions
        abstract = common.LocalFilePath("/d").combine("a.bin")
        single = common.SingleStreamPath(io.BytesIO())
        # The abstract path and both subclasses pass without asking .NET.
        for path in (abstract, single, common.LocalFilePath("/d/b.bin")):
            with self.subTest(path=type(path).__name__):
                runtime.standin_journal_clear()
                Ext.create_or_open(path, []).close()
                self.assertEqual(support.assignability_asked(), [])
        # A wrapper of another class is asked about on the path's table.
        other = interop._ArrListWrapper._reinterpret_obj(
            mirrant.Object(runtime.standin_new_collection(b"System.Collections.ArrayList")))
        ho = handle_of(other)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            Ext.create_or_open(other, [])
        self.assertEqual(str(caught.exception),
                         "can't build AbstractPathInternal value from 'velmora.terrik._plexor._interop._ArrListWrapper'")
        self.assertEqual(calls_to(PATH), ["btp_IsAssignable(%d)" % ho])
        runtime.standin_journal_clear()
        for bad, shown in (("x.bin", "str"), (5, "int"), (io.BytesIO(), "_io.BytesIO"),
                           (common.Coordinate(1.0, 2.0), "velmora.terrik.common.Coordinate")):
            with self.subTest(bad=shown), self.assertRaises(TypeError) as caught:
                Ext.create_or_open(bad, [])
            self.assertEqual(str(caught.exception), "can't build AbstractPathInternal value from '%s'" % shown)
        self.assertEqual(calls_to(EXTENSIONS), [])
        # None is a null handle.
        created = []
        with self.assertRaises(RuntimeError) as caught:
            Ext.create_or_open(None, created)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(EXTENSIONS), ["call_000_CreateOrOpen(0, 0, ptr, ptr)"])
        self.assertEqual(created, [])

    def test_out_list_refusals(self):
        Ext = common.AbstractPathInternalExtensions
        path = common.LocalFilePath("x.bin")
        runtime.standin_journal_clear()

        class Derived(list):
            pass

        for bad, shown in (((), "tuple"), (None, "NoneType"), (Derived(), "Derived"), (True, "bool")):
            with self.subTest(bad=shown), self.assertRaises(TypeError) as caught:
                Ext.create_or_open(path, bad)
            self.assertEqual(str(caught.exception), OUT_LIST % shown)
        for element, shown in ((0, "int"), ("yes", "str"), (1.0, "float")):
            with self.subTest(element=element), self.assertRaises(TypeError) as caught:
                Ext.create_or_open(path, [element])
            self.assertEqual(str(caught.exception), "can't build bool from '%s'" % shown)
        for args, kwargs in (((path,), {}), ((), {"path": path}), ((path, [], []), {}),
                             ((), {"path": path, "create": []})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                Ext.create_or_open(*args, **kwargs)
        self.assertEqual(calls_to(EXTENSIONS), [])

    def test_the_list_is_left_alone_after_a_net_failure(self):
        Ext = common.AbstractPathInternalExtensions
        path = common.LocalFilePath("x.bin")
        runtime.standin_set_raise(EXTENSIONS.encode(), b"call_000_CreateOrOpen",
                                  b"System.UnauthorizedAccessException", b"denied")
        for created in ([], [True], [None]):
            before = list(created)
            with self.subTest(created=before):
                with self.assertRaises(RuntimeError) as caught:
                    Ext.create_or_open(path, created)
                self.assertEqual(str(caught.exception), "Proxy error(System.UnauthorizedAccessException): denied")
                self.assertEqual(created, before)


class ExtensionsCastingTest(support.HandleBalance):

    def test_static_members(self):
        Ext = common.AbstractPathInternalExtensions
        self.assertIsInstance(vars(Ext)["create_or_open"], staticmethod)
        runtime.standin_journal_clear()
        type_object = Ext._type_of()
        self.assertIsInstance(type_object, mirrant.Type)
        self.assertEqual(calls_to(EXTENSIONS), ["btp_TypeOf(ptr)"])
        path = common.LocalFilePath("x")
        runtime.standin_journal_clear()
        for value, shown in ((None, "NoneType"), (5, "int"), ("x", "str"),
                             (path, "velmora.terrik.common.LocalFilePath")):
            with self.subTest(value=shown):
                self.assertIs(Ext._is_assignable(value), False)
                with self.assertRaises(TypeError) as caught:
                    Ext._reinterpret_obj(value)
                self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s'" % (
                    shown, "velmora.terrik.common.AbstractPathInternalExtensions"))
                for cast in (Ext._cast_to, Ext._cast_as):
                    self.assertEqual(cast(value).status, 0)
        self.assertEqual(journal(), [])


class TableOrderTest(unittest.TestCase):

    def test_each_table_is_bound_in_its_declared_order(self):
        log = support.temporary_log(self)
        result = support.run_fresh("""
            import velmora.terrik
            c = velmora.terrik.common
            for cls in (c.AbstractPathInternal, c.LocalFilePath, c.SingleStreamPath,
                        c.AbstractPathInternalExtensions):
                cls._type_of()
            """, env={"VELMORA_STANDIN_HOST_LOG": log})
        self.assertEqual(result.returncode, 0, result)
        base = ["call_000_IsFile", "call_000_Delete", "call_000_Open", "call_000_ListDirectory",
                "call_000_Combine", "call_000_WithExtension", "call_000_WithLocation", "get_Location",
                "get_Separator", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                "btp_IsAssignable"]
        for interop_name, expected in ((PATH, base), (LOCAL, ["ctor_000_LocalFilePath"] + base),
                                       (SINGLE, ["ctor_000_SingleStreamPath"] + base),
                                       (EXTENSIONS, ["call_000_CreateOrOpen", "btp_TypeOf"])):
            with self.subTest(interop_name=interop_name):
                bound = support.host_log_delegates(log, interop_name)
                self.assertEqual([method for method, _ in bound], expected)


if __name__ == "__main__":
    unittest.main()
