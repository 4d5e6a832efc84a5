"""The image metadata reader: its overloads over file names and streams,
its out-lists (a value .NET leaves out is a failure, never a null in the
list), the date-times it reads (kind bits 3 read as local time, as kind 2
does), and the values it hands out."""
import datetime
import io
import unittest

import support
from support import calls_to, handle_of, overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
metadata = terrik.imagemetadata

READER = "Velmora.Terrik.ImageMetadata.ImageMetadataReader"
READER_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata.PxrCs_ImageMet_982635A1"
DATA = "Velmora.Terrik.ImageMetadata.ImageData"
SIZE = "Velmora.Terrik.ImageMetadata.ImageSize"
LOCATION = "Velmora.Terrik.ImageMetadata.GeoLocation"
MILLENNIUM = 630822816000000000  # 2000-01-01 in .NET ticks
OUT_LIST = "argument should be empty list or list contains default value, not '%s'"


def wrapper_of(cls, type_name):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class Name(str):
    pass


class ReaderOverloadsTest(support.HandleBalance):

    def setUp(self):
        self.reader = metadata.ImageMetadataReader.get_reader("photo.jpg")
        self.handle = handle_of(self.reader)

    def tearDown(self):
        del self.reader
        super(ReaderOverloadsTest, self).tearDown()

    def last(self):
        return calls_to(READER_TYPE)[-1]

    def test_get_reader_by_name_or_stream(self):
        self.assertIs(type(self.reader), metadata.ImageMetadataReader)
        metadata.ImageMetadataReader.get_reader(None)
        self.assertEqual(self.last(), "call_000_GetReader(null)")
        metadata.ImageMetadataReader.get_reader(stream=io.BytesIO(b"\xff\xd8"))
        self.assertTrue(self.last().startswith("call_001_GetReader({2,"), self.last())
        with self.assertRaises(TypeError) as caught:
            metadata.ImageMetadataReader.get_reader(1)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build String from 'int'", "can't build Stream from 'int'"])
        with self.assertRaises(TypeError) as caught:
            metadata.ImageMetadataReader()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_save_overloads(self):
        cases = [
            (("out.png",), 'call_000_Save(%d, "out.png")'),
            ((Name("out.png"),), 'call_000_Save(%d, "out.png")'),
            (("out.png", metadata.ImageFormat.PNG), 'call_001_Save(%d, "out.png", 6)'),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertIsNone(self.reader.save(*args))
                self.assertEqual(self.last(), expected % self.handle)
        self.reader.save(io.BytesIO())
        self.assertTrue(self.last().startswith("call_002_Save(%d, {2," % self.handle), self.last())
        self.reader.save(io.BytesIO(), metadata.ImageFormat.ICON)
        self.assertTrue(self.last().startswith("call_003_Save(%d, {2," % self.handle) and self.last().endswith(", 9)"))
        for args in (("out.png", 6), (io.BytesIO(), None)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    self.reader.save(*args)
                self.assertEqual(len(overload_messages(self, caught)), 4)

    def test_image_format_members(self):
        self.assertEqual([m.name for m in metadata.ImageFormat],
                         ["MEMORY_BMP", "BMP", "EMF", "WMF", "GIF", "JPEG", "PNG", "TIFF", "EXIF", "ICON"])
        self.assertEqual(metadata.ImageFormat.PNG, 6)
        self.assertEqual(int(metadata.ImageFormat.ICON), 9)

    def test_setters_convert_their_arguments(self):
        self.reader.set_artist(None)
        self.assertEqual(self.last(), "call_000_SetArtist(%d, null)" % self.handle)
        self.reader.set_image_size(640, 480)
        self.assertEqual(self.last(), "call_000_SetImageSize(%d, 640, 480)" % self.handle)
        self.reader.set_modify_date(datetime.datetime(2000, 1, 1))
        self.assertEqual(self.last(), "call_000_SetModifyDate(%d, %d)" % (self.handle, MILLENNIUM))
        cases = [
            (lambda: self.reader.set_image_size(1, 2 ** 31), OverflowError, None),
            (lambda: self.reader.set_geo_location("1", 2.0), TypeError, "numeric argument expected, got 'str'"),
            (lambda: self.reader.set_modify_date(None), TypeError, "can't build DateTime from 'NoneType'"),
            (lambda: self.reader.set_description(b"x"), TypeError, "can't build String from 'bytes'"),
        ]
        for call, error, text in cases:
            with self.assertRaises(error) as caught:
                call()
            if text:
                self.assertEqual(str(caught.exception), text)

    def test_read_data_and_context_manager(self):
        self.assertIs(type(self.reader.read_data()), metadata.ImageData)
        with self.reader as entered:
            self.assertIs(entered, self.reader)
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::Dispose(%d)" % self.handle, support.journal())


class OutListsTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.reader = metadata.ImageMetadataReader.get_reader("photo.jpg")
        self.handle = handle_of(self.reader)

    def tearDown(self):
        del self.reader
        super(OutListsTest, self).tearDown()

    def test_string_out_lists_append_or_replace(self):
        for name, delegate in (("try_get_artist", "call_000_TryGetArtist"),
                               ("try_get_description", "call_000_TryGetDescription")):
            with self.subTest(name=name):
                method = getattr(self.reader, name)
                empty = []
                self.assertIs(method(empty), False)
                self.assertEqual(empty, [""])
                held = ["Ada", "kept"]
                method(held)
                self.assertTrue(calls_to(READER_TYPE)[-1].startswith('%s(%d, "Ada", ' % (delegate, self.handle)))
                self.assertEqual(held, ["", "kept"])
                for bad, text in (((), OUT_LIST % "tuple"), ([1], "can't build String from 'int'"),
                                  (type("Sub", (list,), {})(), OUT_LIST % "Sub")):
                    with self.assertRaises(TypeError) as caught:
                        method(bad)
                    self.assertEqual(str(caught.exception), text)

    def test_a_string_left_out_fails_without_touching_the_list(self):
        # .NET answers without filling the out slot: no null goes into the
        # list, the call fails naming it.
        for name, delegate in (("try_get_artist", "call_000_TryGetArtist"),
                               ("try_get_description", "call_000_TryGetDescription")):
            for answer in (True, False):
                with self.subTest(name=name, answer=answer):
                    self.answers.queue(READER, delegate, "bool", answer)
                    held = ["before"]
                    with self.assertRaises(SystemError) as caught:
                        getattr(self.reader, name)(held)
                    self.assertEqual(str(caught.exception), "%s out value returned no object" % delegate)
                    self.assertEqual(held, ["before"])
                    empty = []
                    self.answers.queue(READER, delegate, "bool", answer)
                    with self.assertRaises(SystemError):
                        getattr(self.reader, name)(empty)
                    self.assertEqual(empty, [])

    def test_an_error_stores_nothing(self):
        self.answers.queue(READER, "call_000_TryGetArtist", "raise", ("System.IO.IOException", "locked"))
        held = []
        with self.assertRaises(RuntimeError):
            self.reader.try_get_artist(held)
        self.assertEqual(held, [])

    def test_handle_out_lists(self):
        size = wrapper_of(metadata.ImageSize, SIZE)
        for initial, expected in (([], "0"), ([None], "0"), ([size], str(handle_of(size)))):
            with self.subTest(initial=initial):
                held = list(initial)
                self.assertIs(self.reader.try_get_image_size(held), False)
                self.assertTrue(calls_to(READER_TYPE)[-1].startswith(
                    "call_000_TryGetImageSize(%d, %s," % (self.handle, expected)))
                self.assertEqual(held, [None])
        # A true answer with the slot left null stores None.
        self.answers.queue(READER, "call_000_TryGetImageSize", "bool", True)
        held = [size]
        self.assertIs(self.reader.try_get_image_size(held), True)
        self.assertEqual(held, [None])
        for bad, text in (([1], "can't build GeoLocation value from 'int'"),
                          ([size], "can't build GeoLocation value from "
                                   "'velmora.terrik.imagemetadata.ImageSize'")):
            with self.assertRaises(TypeError) as caught:
                self.reader.try_get_geo_location(bad)
            self.assertEqual(str(caught.exception), text)
        # Another class's wrapper is asked about.
        location = wrapper_of(metadata.GeoLocation, LOCATION)
        with self.assertRaises(TypeError):
            self.reader.try_get_image_size([location])
        self.assertIn("btp_IsAssignable", "".join(calls_to(
            "PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata.PxrCs_ImageSiz_0DD4C5D8")))

    def test_a_dotnet_error_in_the_element_check_fails_and_stores_nothing(self):
        location = wrapper_of(metadata.GeoLocation, LOCATION)
        runtime.standin_set_raise(b"PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata.PxrCs_ImageSiz_0DD4C5D8",
                                  b"btp_IsAssignable", b"System.InvalidOperationException", b"cannot tell")
        held = [location]
        with self.assertRaises(RuntimeError):
            self.reader.try_get_image_size(held)
        self.assertEqual(held, [location])
        self.assertNotIn("call_000_TryGetImageSize", "".join(calls_to(READER_TYPE)))

    def test_date_out_list(self):
        held = []
        self.assertIs(self.reader.try_get_modify_date(held), False)
        self.assertEqual(held, [datetime.datetime(1, 1, 1)])
        held = [datetime.datetime(2000, 1, 1)]
        self.reader.try_get_modify_date(held)
        self.assertTrue(calls_to(READER_TYPE)[-1].startswith(
            "call_000_TryGetModifyDate(%d, %d," % (self.handle, MILLENNIUM)))
        with self.assertRaises(TypeError) as caught:
            self.reader.try_get_modify_date(["2000-01-01"])
        self.assertEqual(str(caught.exception), "can't build DateTime from 'str'")


class ImageValuesTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.data = wrapper_of(metadata.ImageData, DATA)
        self.handle = handle_of(self.data)

    def tearDown(self):
        del self.data
        super(ImageValuesTest, self).tearDown()

    def test_no_constructors(self):
        for cls in (metadata.ImageData, metadata.ImageSize, metadata.GeoLocation):
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_modify_date_by_its_kind(self):
        cases = [
            (MILLENNIUM, datetime.datetime(2000, 1, 1)),
            (MILLENNIUM | (1 << 62), datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone.utc)),
            # Local, with the offset .NET hands over (none here); kind 3 reads the same.
            (MILLENNIUM | (2 << 62), datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(0)))),
            (MILLENNIUM | (3 << 62), datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(0)))),
        ]
        for binary, expected in cases:
            with self.subTest(binary=binary):
                runtime.standin_set_property_int(self.handle, b"ModifyDate", binary - (1 << 64) * (binary >> 63))
                got = self.data.modify_date
                self.assertEqual(got, expected)
                self.assertEqual(got.tzinfo, expected.tzinfo)

    def test_objects_are_new_wrappers_or_none(self):
        for name, cls, dotnet, delegate in (("image_size", metadata.ImageSize, SIZE, "get_ImageSize"),
                                            ("geo_location", metadata.GeoLocation, LOCATION, "get_GeoLocation")):
            with self.subTest(name=name):
                self.answers.queue(DATA, delegate, "object", dotnet)
                self.answers.queue(DATA, delegate, "object", dotnet)
                self.answers.queue(DATA, delegate, "null")
                first, second = getattr(self.data, name), getattr(self.data, name)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertIsNone(getattr(self.data, name))
                with self.assertRaises(AttributeError):
                    setattr(self.data, name, None)

    def test_size_and_location_numbers(self):
        size = wrapper_of(metadata.ImageSize, SIZE)
        location = wrapper_of(metadata.GeoLocation, LOCATION)
        self.answers.queue(SIZE, "get_Width", "int", 640)
        self.answers.queue(LOCATION, "get_Latitude", "double", 51.5)
        self.assertEqual(size.width, 640)
        self.assertEqual(location.latitude, 51.5)
        self.assertIs(type(location.longitude), float)
        self.answers.queue(DATA, "get_Artist", "str", "Ada")
        self.assertEqual(self.data.artist, "Ada")


if __name__ == "__main__":
    unittest.main()
