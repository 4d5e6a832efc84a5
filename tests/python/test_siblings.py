"""The stand-in sibling modules: their capsules, version objects, Python
types and environment switches.

Capsule words are called through ctypes with the interpreter lock held
(PYFUNCTYPE), the way the package calls them.
"""
import ctypes
import enum
import gc
import io
import os
import struct
import sys
import unittest
import weakref

import support

import velmora.brisken
import velmora.brisken.drawing2d
import velmora.fluvane
import velmora.holmgard
import velmora.kestrum
import velmora.mirrant

SIBLINGS = ("holmgard", "brisken", "mirrant", "fluvane", "kestrum")

_get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
_get_pointer.restype = ctypes.c_void_p
_get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
_capsule_import = ctypes.pythonapi.PyCapsule_Import
_capsule_import.restype = ctypes.c_void_p
_capsule_import.argtypes = [ctypes.c_char_p, ctypes.c_int]

CONVERTER = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_void_p)
HANDLE_BUILDER = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_int64)
ADDRESS_BUILDER = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)
CAST_BUILDER = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_int32, ctypes.c_void_p)
READ_OBJECT = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_void_p)

# (full capsule name, number of words it must hold)
CAPSULES = [
    ("velmora.holmgard._C_APIF", 1),
    ("velmora.brisken._C_APITV1_Color", 2),
    ("velmora.brisken._C_APIT_Font", 2),
    ("velmora.brisken._C_APIT_Brush", 2),
    ("velmora.brisken._C_APIT_Pen", 2),
    ("velmora.brisken.drawing2d._C_APIT_GraphicsPath", 2),
    ("velmora.brisken.drawing2d._C_APIT_Matrix", 2),
    ("velmora.brisken._C_APITV1_PointF", 2),
    ("velmora.brisken._C_APIT_Graphics", 2),
    ("velmora.brisken._C_APIT_StringFormat", 2),
    ("velmora.brisken._C_APIT_TextureBrush", 2),
    ("velmora.mirrant._C_APIT_Object", 3),
    ("velmora.mirrant._C_APIT_Type", 2),
    ("velmora.mirrant._C_APIT_Enum", 2),
    ("velmora.fluvane._C_APIT_FileAccess", 1),
]

# (capsule, Python class, fail-entry kind, module whose _standin_released
# reports the releases)
HANDLE_KINDS = [
    ("velmora.brisken._C_APIT_Font", velmora.brisken.Font, "Font", velmora.brisken),
    ("velmora.brisken._C_APIT_Brush", velmora.brisken.Brush, "Brush", velmora.brisken),
    ("velmora.brisken._C_APIT_Pen", velmora.brisken.Pen, "Pen", velmora.brisken),
    ("velmora.brisken.drawing2d._C_APIT_GraphicsPath", velmora.brisken.drawing2d.GraphicsPath,
     "GraphicsPath", velmora.brisken),
    ("velmora.brisken.drawing2d._C_APIT_Matrix", velmora.brisken.drawing2d.Matrix, "Matrix",
     velmora.brisken),
    ("velmora.brisken._C_APIT_Graphics", velmora.brisken.Graphics, "Graphics", velmora.brisken),
    ("velmora.brisken._C_APIT_StringFormat", velmora.brisken.StringFormat, "StringFormat",
     velmora.brisken),
    ("velmora.brisken._C_APIT_TextureBrush", velmora.brisken.TextureBrush, "TextureBrush",
     velmora.brisken),
    ("velmora.mirrant._C_APIT_Object", velmora.mirrant.Object, "Object", velmora.mirrant),
    ("velmora.mirrant._C_APIT_Type", velmora.mirrant.Type, "Type", velmora.mirrant),
    ("velmora.mirrant._C_APIT_Enum", velmora.mirrant.Enum, "Enum", velmora.mirrant),
]

HEADER = object.__basicsize__  # size of the object header


def capsule_object(full_name):
    obj = sys.modules[full_name.split(".")[0]]
    for part in full_name.split(".")[1:]:
        obj = getattr(obj, part)
    return obj


def word(full_name, index, prototype):
    pointer = _get_pointer(capsule_object(full_name), full_name.encode())
    address = ctypes.c_void_p.from_address(pointer + index * ctypes.sizeof(ctypes.c_void_p))
    return prototype(address.value)


def convert_handle(full_name, value):
    slot = ctypes.c_int64(-77)
    result = word(full_name, 0, CONVERTER)(value, ctypes.addressof(slot))
    return result, slot.value


def fnv1a(major, minor, patch, sub):
    h = 2166136261
    for field in (major, minor, patch, sub):
        for byte in struct.pack("<i", field):
            h ^= byte
            h = (h * 16777619) % (1 << 32)
    if h >= 1 << 31:
        h -= 1 << 32
    return -2 if h == -1 else h


def read_layout(version):
    """The four numbers and the text, read out of the object's memory."""
    numbers = tuple(ctypes.c_int32.from_address(id(version) + HEADER + 4 * i).value
                    for i in range(4))
    text_address = ctypes.c_void_p.from_address(id(version) + HEADER + 16).value
    text = ctypes.cast(text_address, ctypes.py_object).value
    return numbers, text


class FailRulesCleared(unittest.TestCase):
    def tearDown(self):
        for name in ("holmgard", "brisken", "mirrant", "fluvane"):
            getattr(velmora, name)._standin_fail_clear()
        velmora.brisken._standin_released()
        velmora.mirrant._standin_released()


class PackageTest(unittest.TestCase):
    def test_every_sibling_is_an_extension_of_the_namespace_package(self):
        self.assertIsNone(getattr(velmora, "__file__", None))
        for name in SIBLINGS:
            module = sys.modules["velmora." + name]
            self.assertEqual(module.__name__, "velmora." + name)
            self.assertTrue(module.__file__.endswith(".so"), module.__file__)
            self.assertIs(getattr(velmora, name), module)

    def test_drawing2d_is_an_attribute_and_an_entry_of_sys_modules(self):
        self.assertIs(sys.modules["velmora.brisken.drawing2d"], velmora.brisken.drawing2d)
        self.assertEqual(velmora.brisken.drawing2d.__name__, "velmora.brisken.drawing2d")


class CapsuleTest(unittest.TestCase):
    def test_every_capsule_is_importable_by_its_dotted_name(self):
        for full_name, count in CAPSULES:
            with self.subTest(capsule=full_name):
                capsule = capsule_object(full_name)
                self.assertEqual(type(capsule).__name__, "PyCapsule")
                pointer = _get_pointer(capsule, full_name.encode())
                self.assertTrue(pointer)
                self.assertEqual(_capsule_import(full_name.encode(), 1), pointer)
                self.assertEqual(_capsule_import(full_name.encode(), 0), pointer)
                words = (ctypes.c_void_p * count).from_address(pointer)
                self.assertTrue(all(words), list(words))

    def test_a_capsule_refuses_another_name(self):
        capsule = velmora.brisken._C_APIT_Font
        with self.assertRaises(ValueError):
            _get_pointer(capsule, b"velmora.brisken._C_APIT_Pen")


class CastResultTest(FailRulesCleared):
    def build(self, status, value):
        builder = word("velmora.holmgard._C_APIF", 0, CAST_BUILDER)
        return builder(status, None if value is None else id(value))

    def test_result_keeps_its_own_reference_to_the_value(self):
        value = object()
        before = sys.getrefcount(value)
        result = self.build(7, value)
        self.assertIsInstance(result, velmora.holmgard.CastResult)
        self.assertEqual(result.status, 7)
        self.assertIs(result.value, value)
        self.assertEqual(sys.getrefcount(value), before + 1)
        del result
        self.assertEqual(sys.getrefcount(value), before)

    def test_not_castable_gives_status_0_and_none(self):
        result = self.build(0, None)
        self.assertEqual(result.status, 0)
        self.assertIsNone(result.value)

    def test_negative_status_is_kept(self):
        self.assertEqual(self.build(-3, 5).status, -3)

    def test_fields_are_read_only_and_the_type_is_not_callable(self):
        result = self.build(1, 5)
        for name in ("status", "value"):
            with self.assertRaises(AttributeError):
                setattr(result, name, 2)
        with self.assertRaises(TypeError):
            velmora.holmgard.CastResult(1, 2)

    def test_a_cycle_through_the_value_is_collected(self):
        class Holder(object):
            pass
        holder = Holder()
        holder.result = self.build(1, holder)
        probe = weakref.ref(holder)
        del holder
        gc.collect()
        self.assertIsNone(probe())

    def test_forced_error(self):
        velmora.holmgard._standin_fail("CastResult.0", "error")
        with self.assertRaises(RuntimeError):
            self.build(1, 5)
        velmora.holmgard._standin_fail("CastResult.0", None)
        self.assertEqual(self.build(1, 5).value, 5)


class HandleKindTest(FailRulesCleared):
    def test_builder_takes_the_handle_over(self):
        for full_name, cls, _, module in HANDLE_KINDS:
            with self.subTest(capsule=full_name):
                module._standin_released()
                obj = word(full_name, 1, HANDLE_BUILDER)(9001)
                self.assertIs(type(obj), cls)
                self.assertEqual(obj.handle, 9001)
                self.assertEqual(convert_handle(full_name, obj), (1, 9001))
                self.assertEqual(module._standin_released(), [])
                del obj
                self.assertEqual(module._standin_released(), [9001])

    def test_builder_of_handle_0_gives_none(self):
        for full_name, _, _, module in HANDLE_KINDS:
            with self.subTest(capsule=full_name):
                self.assertIsNone(word(full_name, 1, HANDLE_BUILDER)(0))
                self.assertEqual(module._standin_released(), [])

    def test_converter_of_none_gives_handle_0(self):
        for full_name, _, _, _ in HANDLE_KINDS:
            with self.subTest(capsule=full_name):
                self.assertEqual(convert_handle(full_name, None), (1, 0))

    def test_converter_refuses_other_objects(self):
        foreign = [5, "font", velmora.brisken.Color(0), velmora.mirrant.Object(3)]
        for full_name, cls, _, _ in HANDLE_KINDS:
            for value in foreign:
                if isinstance(value, cls):
                    continue
                with self.subTest(capsule=full_name, value=value):
                    with self.assertRaises(TypeError):
                        convert_handle(full_name, value)

    def test_python_made_objects_own_their_handle(self):
        for full_name, cls, _, module in HANDLE_KINDS:
            with self.subTest(cls=cls):
                module._standin_released()
                obj = cls(-12)
                self.assertEqual(cls(handle=4).handle, 4)
                self.assertEqual(convert_handle(full_name, obj), (1, -12))
                with self.assertRaises(AttributeError):
                    obj.handle = 3
                del obj
                self.assertEqual(module._standin_released(), [4, -12])

    def test_constructor_needs_an_int64_handle(self):
        for bad in [(), ("1",), (1.5,), (1 << 63,)]:
            with self.subTest(args=bad):
                with self.assertRaises((TypeError, OverflowError)):
                    velmora.brisken.Font(*bad)

    def test_derived_kinds_pass_the_base_converter(self):
        texture = velmora.brisken.TextureBrush(21)
        self.assertEqual(convert_handle("velmora.brisken._C_APIT_Brush", texture), (1, 21))
        with self.assertRaises(TypeError):
            convert_handle("velmora.brisken._C_APIT_TextureBrush", velmora.brisken.Brush(22))
        for cls in (velmora.mirrant.Type, velmora.mirrant.Enum):
            self.assertEqual(convert_handle("velmora.mirrant._C_APIT_Object", cls(23)), (1, 23))

    def test_forced_refusal_and_error(self):
        for full_name, cls, kind, module in HANDLE_KINDS:
            with self.subTest(kind=kind):
                obj = cls(31)
                module._standin_fail(kind + ".0", "refuse")
                with self.assertRaises(TypeError):
                    convert_handle(full_name, obj)
                module._standin_fail(kind + ".0", "error")
                with self.assertRaises(RuntimeError):
                    convert_handle(full_name, obj)
                module._standin_fail(kind + ".0", None)
                self.assertEqual(convert_handle(full_name, obj), (1, 31))
                module._standin_released()
                module._standin_fail(kind + ".1", "error")
                with self.assertRaises(RuntimeError):
                    word(full_name, 1, HANDLE_BUILDER)(32)
                # a failing builder still owns what it was handed
                self.assertEqual(module._standin_released(), [32])
                module._standin_fail_clear()
                self.assertEqual(word(full_name, 1, HANDLE_BUILDER)(33).handle, 33)

    def test_fail_rejects_unknown_entries_and_modes(self):
        with self.assertRaises(ValueError):
            velmora.brisken._standin_fail("Font.7", "error")
        with self.assertRaises(ValueError):
            velmora.brisken._standin_fail("Object.0", "error")
        with self.assertRaises(ValueError):
            velmora.brisken._standin_fail("Font.0", "sometimes")


class ReflectionObjectTest(FailRulesCleared):
    def read(self, value):
        slot = ctypes.c_int64(-5)
        reader = word("velmora.mirrant._C_APIT_Object", 2, READ_OBJECT)
        return reader(value, ctypes.addressof(slot)), slot.value

    def test_reflection_objects_give_their_borrowed_handle(self):
        for cls in (velmora.mirrant.Object, velmora.mirrant.Type, velmora.mirrant.Enum):
            with self.subTest(cls=cls):
                obj = cls(44)
                ok, handle = self.read(obj)
                self.assertNotEqual(ok, 0)
                self.assertEqual(handle, 44)
                # borrowed: still owned by the object
                self.assertEqual(velmora.mirrant._standin_released(), [])
                del obj
                self.assertEqual(velmora.mirrant._standin_released(), [44])

    def test_other_objects_give_0_without_an_exception(self):
        for value in (None, 44, velmora.brisken.Font(45), velmora.mirrant):
            with self.subTest(value=value):
                self.assertEqual(self.read(value), (0, -5))

    def test_python_subclass_is_read(self):
        class Derived(velmora.mirrant.Object):
            pass
        self.assertEqual(self.read(Derived(46)), (1, 46))

    def test_forced_refusal_raises_nothing(self):
        velmora.mirrant._standin_fail("Object.2", "refuse")
        self.assertEqual(self.read(velmora.mirrant.Object(47)), (0, -5))

    def test_type_builder_answers_a_null_handle(self):
        self.assertIsNone(word("velmora.mirrant._C_APIT_Type", 1, HANDLE_BUILDER)(0))
        built = word("velmora.mirrant._C_APIT_Type", 1, HANDLE_BUILDER)(48)
        self.assertIsInstance(built, velmora.mirrant.Object)
        self.assertEqual(self.read(built), (1, 48))


class ColorTest(FailRulesCleared):
    CAPSULE = "velmora.brisken._C_APITV1_Color"

    def test_converter_fills_the_8_byte_value(self):
        value = (ctypes.c_uint8 * 8)(*([0xAA] * 8))
        color = velmora.brisken.Color(0x80FF4020)
        self.assertEqual(word(self.CAPSULE, 0, CONVERTER)(color, ctypes.addressof(value)), 1)
        self.assertEqual(bytes(value), struct.pack("<II", 0x80FF4020, 0))

    def test_builder_reads_the_8_byte_value(self):
        value = ctypes.create_string_buffer(struct.pack("<II", 0x11223344, 0xDEAD), 8)
        color = word(self.CAPSULE, 1, ADDRESS_BUILDER)(ctypes.addressof(value))
        self.assertEqual(color, velmora.brisken.Color(0x11223344))
        self.assertEqual((color.argb, color.a, color.r, color.g, color.b),
                         (0x11223344, 0x11, 0x22, 0x33, 0x44))

    def test_converter_refuses_other_objects(self):
        value = (ctypes.c_uint8 * 8)()
        for bad in (None, 0x11223344, velmora.brisken.Font(1), (1, 2, 3, 4)):
            with self.subTest(value=bad):
                with self.assertRaises(TypeError):
                    word(self.CAPSULE, 0, CONVERTER)(bad, ctypes.addressof(value))
        self.assertEqual(bytes(value), bytes(8))

    def test_null_address_is_an_error_not_a_crash(self):
        with self.assertRaises(SystemError):
            word(self.CAPSULE, 1, ADDRESS_BUILDER)(None)
        with self.assertRaises(SystemError):
            word(self.CAPSULE, 0, CONVERTER)(velmora.brisken.Color(1), None)

    def test_python_side(self):
        Color = velmora.brisken.Color
        self.assertEqual(Color.from_argb(0x80, 0xFF, 0x40, 0x20), Color(0x80FF4020))
        self.assertNotEqual(Color(1), Color(2))
        self.assertEqual(hash(Color(0xFFFFFFFF)), hash(Color.from_argb(255, 255, 255, 255)))
        self.assertEqual(repr(Color(0x80FF4020)), "Color(0x80FF4020)")
        self.assertFalse(Color(1) == 1)
        for bad in [(-1,), (1 << 32,)]:
            with self.assertRaises(ValueError):
                Color(*bad)
        with self.assertRaises(TypeError):
            Color("red")
        with self.assertRaises(ValueError):
            Color.from_argb(256, 0, 0, 0)
        with self.assertRaises(ValueError):
            Color.from_argb(0, 0, 0, -1)

    def test_forced_failures(self):
        value = (ctypes.c_uint8 * 8)()
        velmora.brisken._standin_fail("Color.0", "refuse")
        with self.assertRaises(TypeError):
            word(self.CAPSULE, 0, CONVERTER)(velmora.brisken.Color(1), ctypes.addressof(value))
        velmora.brisken._standin_fail("Color.1", "error")
        with self.assertRaises(RuntimeError):
            word(self.CAPSULE, 1, ADDRESS_BUILDER)(ctypes.addressof(value))


class PointFTest(FailRulesCleared):
    CAPSULE = "velmora.brisken._C_APITV1_PointF"

    def test_builder_reads_two_doubles_of_the_16_byte_buffer(self):
        value = ctypes.create_string_buffer(struct.pack("<dd", 1.5, -2.25), 16)
        point = word(self.CAPSULE, 1, ADDRESS_BUILDER)(ctypes.addressof(value))
        self.assertIsInstance(point, velmora.brisken.PointF)
        self.assertEqual((point.x, point.y), (1.5, -2.25))
        self.assertEqual(point, velmora.brisken.PointF(1.5, -2.25))

    def test_converter_writes_the_16_byte_buffer(self):
        value = (ctypes.c_uint8 * 16)()
        point = velmora.brisken.PointF(x=3.0, y=0.125)
        self.assertEqual(word(self.CAPSULE, 0, CONVERTER)(point, ctypes.addressof(value)), 1)
        self.assertEqual(bytes(value), struct.pack("<dd", 3.0, 0.125))
        with self.assertRaises(TypeError):
            word(self.CAPSULE, 0, CONVERTER)((3.0, 0.125), ctypes.addressof(value))

    def test_python_side(self):
        PointF = velmora.brisken.PointF
        self.assertNotEqual(PointF(1, 2), PointF(2, 1))
        self.assertEqual(hash(PointF(1, 2)), hash(PointF(1.0, 2.0)))
        self.assertEqual(repr(PointF(1.5, 2)), "PointF(1.5, 2.0)")
        with self.assertRaises(AttributeError):
            PointF(1, 2).x = 3
        with self.assertRaises(TypeError):
            PointF(1)

    def test_forced_error(self):
        value = ctypes.create_string_buffer(16)
        velmora.brisken._standin_fail("PointF.1", "error")
        with self.assertRaises(RuntimeError):
            word(self.CAPSULE, 1, ADDRESS_BUILDER)(ctypes.addressof(value))


class FileAccessTest(FailRulesCleared):
    CAPSULE = "velmora.fluvane._C_APIT_FileAccess"

    def convert(self, value):
        slot = ctypes.c_int32(-9)
        result = word(self.CAPSULE, 0, CONVERTER)(value, ctypes.addressof(slot))
        return result, slot.value

    def test_enumeration(self):
        FileAccess = velmora.fluvane.FileAccess
        self.assertTrue(issubclass(FileAccess, enum.IntEnum))
        self.assertEqual(FileAccess.__module__, "velmora.fluvane")
        self.assertEqual([(m.name, m.value) for m in FileAccess],
                         [("READ", 1), ("WRITE", 2), ("READ_WRITE", 3)])

    def test_members_convert_to_their_value(self):
        FileAccess = velmora.fluvane.FileAccess
        for member, expected in ((FileAccess.READ, 1), (FileAccess.WRITE, 2),
                                 (FileAccess.READ_WRITE, 3)):
            with self.subTest(member=member):
                self.assertEqual(self.convert(member), (1, expected))

    def test_other_objects_are_refused_with_type_error(self):
        for value in (1, 2.0, "READ", None, enum.IntEnum("Other", "READ")(1)):
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    self.convert(value)

    def test_forced_refusal(self):
        velmora.fluvane._standin_fail("FileAccess.0", "refuse")
        with self.assertRaises(TypeError):
            self.convert(velmora.fluvane.FileAccess.READ)


class VersionTest(unittest.TestCase):
    def test_layout_defaults_and_type(self):
        for name in SIBLINGS:
            module = getattr(velmora, name)
            with self.subTest(module=name):
                version = module.VERSION
                threshold = module._BACKWARD_COMPATIBILITY_THRESHOLD
                vtype = module._ModuleVersionType
                self.assertIs(type(version), vtype)
                self.assertIs(type(threshold), vtype)
                self.assertEqual("%s.%s" % (vtype.__module__, vtype.__name__),
                                 "velmora.%s._ModuleVersionType" % name)
                numbers, text = read_layout(version)
                self.assertEqual(numbers,
                                 (version.major, version.minor, version.patch, version.sub))
                self.assertIs(text, version.view)
                self.assertIs(str(version), text)
                self.assertEqual(text, "%d.%d.%d.%d" % numbers)
                # the handshake against 24.5.3.0 passes
                self.assertGreaterEqual(numbers, (24, 5, 3, 0))
                self.assertLessEqual(read_layout(threshold)[0], (24, 5, 3, 0))
                self.assertGreater(version, threshold)
                self.assertEqual(repr(version),
                                 "<velmora.%s._ModuleVersionType: %s>" % (name, text))
                self.assertEqual(hash(version), fnv1a(*numbers))

    def test_type_cannot_be_called_or_subclassed(self):
        vtype = velmora.brisken._ModuleVersionType
        with self.assertRaises(TypeError):
            vtype()
        with self.assertRaises(TypeError):
            type("Derived", (vtype,), {})
        with self.assertRaises(AttributeError):
            velmora.brisken.VERSION.major = 1

    def test_comparison_with_other_objects_is_not_implemented(self):
        version = velmora.brisken.VERSION
        self.assertFalse(version == (24, 6, 0, 0))
        self.assertFalse(version == str(version))
        self.assertTrue(version != (24, 6, 0, 0))
        with self.assertRaises(TypeError):
            version < (24, 6, 0, 0)
        # another module's version objects are of another type
        self.assertFalse(version == velmora.holmgard.VERSION)

    def test_environment_overrides(self):
        code = """
            import sys
            import velmora.brisken, velmora.mirrant, velmora.fluvane, velmora.holmgard
            import velmora.kestrum
            def show(v):
                return (type(v).__name__, v.major, v.minor, v.patch, v.sub, str(v), hash(v))
            b = velmora.brisken
            print(show(b.VERSION), show(b._BACKWARD_COMPATIBILITY_THRESHOLD))
            print(b.VERSION < b._BACKWARD_COMPATIBILITY_THRESHOLD)
            print(hasattr(velmora.mirrant, "VERSION"),
                  hasattr(velmora.mirrant, "_BACKWARD_COMPATIBILITY_THRESHOLD"))
            print(hasattr(velmora.fluvane, "_BACKWARD_COMPATIBILITY_THRESHOLD"))
            print(repr(velmora.holmgard.VERSION))
            k = velmora.kestrum
            print(show(k.VERSION), show(k._BACKWARD_COMPATIBILITY_THRESHOLD),
                  k.VERSION == k._BACKWARD_COMPATIBILITY_THRESHOLD)
            """
        result = support.run_fresh(code, env={
            "VELMORA_STANDIN_VERSION_brisken": "24.5.2.9",
            "VELMORA_STANDIN_THRESHOLD_brisken": "25.-1.2147483647.0",
            "VELMORA_STANDIN_VERSION_mirrant": "none",
            "VELMORA_STANDIN_THRESHOLD_fluvane": "none",
            "VELMORA_STANDIN_VERSION_holmgard": "str:24.6.0.0",
            "VELMORA_STANDIN_VERSION_kestrum": "24.5.1221.2032002",
            "VELMORA_STANDIN_THRESHOLD_kestrum": "24.05.01221.2032002",
        })
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "%r %r" % (
            ("_ModuleVersionType", 24, 5, 2, 9, "24.5.2.9", fnv1a(24, 5, 2, 9)),
            ("_ModuleVersionType", 25, -1, 2147483647, 0, "25.-1.2147483647.0",
             fnv1a(25, -1, 2147483647, 0))))
        self.assertEqual(lines[1], "True")
        self.assertEqual(lines[2], "False True")
        self.assertEqual(lines[3], "False")
        self.assertEqual(lines[4], "'24.6.0.0'")
        # the same numbers with another text: equal, the same hash, -2 for
        # a hash of all ones
        self.assertEqual(lines[5], "%r %r True" % (
            ("_ModuleVersionType", 24, 5, 1221, 2032002, "24.5.1221.2032002", -2),
            ("_ModuleVersionType", 24, 5, 1221, 2032002, "24.05.01221.2032002", -2)))

    def test_malformed_override_fails_the_import(self):
        for value in ("24.5", "24.5.3.0.1", "24.5.x.0", "24.5.3.2147483648", "", " 24.5.3.0"):
            with self.subTest(value=value):
                result = support.run_fresh("""
                    try:
                        import velmora.fluvane
                    except ImportError as e:
                        print("ImportError", e)
                    """, env={"VELMORA_STANDIN_VERSION_fluvane": value})
                self.assertEqual(result.returncode, 0, result)
                self.assertTrue(result.stdout.startswith("ImportError"), result)
                self.assertIn("VELMORA_STANDIN_VERSION_fluvane", result.stdout)


class EnvironmentSwitchTest(unittest.TestCase):
    def test_capsules_left_out(self):
        code = """
            import ctypes
            import velmora.brisken, velmora.holmgard, velmora.mirrant
            imp = ctypes.pythonapi.PyCapsule_Import
            imp.restype = ctypes.c_void_p
            imp.argtypes = [ctypes.c_char_p, ctypes.c_int]
            for name in ("velmora.brisken._C_APIT_Pen",
                         "velmora.brisken.drawing2d._C_APIT_Matrix",
                         "velmora.holmgard._C_APIF",
                         "velmora.brisken._C_APIT_Brush",
                         "velmora.brisken.drawing2d._C_APIT_GraphicsPath",
                         "velmora.mirrant._C_APIT_Object"):
                try:
                    found = bool(imp(name.encode(), 1))
                except AttributeError:
                    found = False
                print(name, found)
            print(hasattr(velmora.brisken, "Pen"))
            """
        result = support.run_fresh(code, env={"VELMORA_STANDIN_NO_CAPSULE": (
            "velmora.brisken._C_APIT_Pen, velmora.brisken.drawing2d._C_APIT_Matrix,"
            "velmora.holmgard._C_APIF")})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.split(), [
            "velmora.brisken._C_APIT_Pen", "False",
            "velmora.brisken.drawing2d._C_APIT_Matrix", "False",
            "velmora.holmgard._C_APIF", "False",
            "velmora.brisken._C_APIT_Brush", "True",
            "velmora.brisken.drawing2d._C_APIT_GraphicsPath", "True",
            "velmora.mirrant._C_APIT_Object", "True",
            "True"])

    def test_refused_imports(self):
        code = """
            import importlib
            for name in ("brisken", "kestrum", "mirrant", "holmgard", "brisken"):
                try:
                    importlib.import_module("velmora." + name)
                    print(name, "imported")
                except ImportError as e:
                    print(name, "ImportError", "velmora." + name in str(e))
            """
        result = support.run_fresh(code, env={"VELMORA_STANDIN_FAIL_IMPORT": " brisken ,kestrum"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "brisken ImportError True", "kestrum ImportError True", "mirrant imported",
            "holmgard imported", "brisken ImportError True"])

    @unittest.skipUnless(os.path.exists(support.RUNTIME_LIBRARY), "no stand-in runtime built")
    def test_released_handles_go_back_to_the_runtime(self):
        code = """
            import ctypes
            runtime = ctypes.PyDLL(%r, mode=ctypes.RTLD_GLOBAL)
            for name in ("standin_free_handle", "standin_new_object", "standin_live_handles"):
                if not hasattr(runtime, name):
                    print("missing", name)
                    raise SystemExit(0)
            runtime.standin_new_object.restype = ctypes.c_int64
            runtime.standin_new_object.argtypes = [ctypes.c_char_p]
            runtime.standin_live_handles.restype = ctypes.c_int64
            import velmora.brisken
            handle = runtime.standin_new_object(b"System.Object")
            if handle == 0:
                print("missing handle")
                raise SystemExit(0)
            before = runtime.standin_live_handles()
            font = velmora.brisken.Font(handle)
            del font
            print(before - runtime.standin_live_handles())
            """ % support.RUNTIME_LIBRARY
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        if result.stdout.startswith("missing"):
            self.skipTest("the runtime cannot make handles: " + result.stdout.strip())
        self.assertEqual(result.stdout.strip(), "1")


class BytesAsStreamTest(unittest.TestCase):
    Stream = velmora.kestrum.BytesAsStream

    # Scripts of calls, run on a BytesAsStream and on an io.BytesIO over the
    # same bytes: results, raised exception types and final contents must
    # agree.
    SCRIPTS = [
        (b"hello world", [("read", 5), ("tell",), ("read",), ("read",), ("tell",)]),
        (b"hello", [("read", 0), ("read", -1), ("seek", 1), ("read", None), ("read", 99)]),
        (b"ab\ncd\n\nef", [("readline",), ("readline", 1), ("readline", 10), ("readline",),
                           ("readline",), ("readline",)]),
        (b"ab\ncd\nef", [("readlines", 1)]),
        (b"ab\ncd\nef", [("readlines", 4)]),
        (b"ab\ncd\nef", [("read", 1), ("readlines",)]),
        (b"abcdef", [("seek", 2), ("write", b"XY"), ("tell",), ("read",)]),
        (b"abc", [("seek", 0, 2), ("write", b"de"), ("seek", -1, 2), ("read",)]),
        (b"abc", [("seek", 6), ("write", b"Z"), ("tell",), ("seek", 0), ("read",)]),
        (b"abc", [("seek", 6), ("read",), ("tell",), ("readinto", 4), ("tell",)]),
        (b"abc", [("seek", 2), ("seek", -10, 1), ("tell",), ("seek", 1, 1), ("tell",)]),
        (b"abc", [("seek", -1), ("seek", 0, 3), ("seek", "1"), ("tell",)]),
        (b"abcdef", [("seek", 4), ("truncate",), ("tell",), ("truncate", 2), ("tell",),
                     ("read",), ("write", b"!")]),
        (b"abc", [("truncate", 10), ("truncate", -1), ("read",)]),
        (b"abcdef", [("readinto", 4), ("readinto", 4), ("readinto", 4), ("tell",)]),
        (b"", [("write", b""), ("write", memoryview(b"xyz")[::2]), ("write", bytearray(b"q")),
               ("write", "text"), ("write", None), ("tell",)]),
        (b"abc", [("read", 1.5), ("readline", "1"), ("read", 1)]),
        (b"", [("writelines", [b"a", b"bc"]), ("seek", 0), ("read",)]),
        (b"abc", [("readable",), ("writable",), ("seekable",), ("isatty",), ("flush",)]),
    ]

    @staticmethod
    def run_script(stream, calls):
        outcome = []
        for call in calls:
            name, args = call[0], call[1:]
            try:
                if name == "readinto":
                    target = bytearray(b"-" * args[0])
                    value = (stream.readinto(target), bytes(target))
                else:
                    value = getattr(stream, name)(*args)
                outcome.append(("ok", value))
            except Exception as e:  # the kind of failure is compared
                outcome.append(("raised", type(e)))
        outcome.append(("value", stream.getvalue()))
        return outcome

    def test_behaves_as_bytesio(self):
        for initial, calls in self.SCRIPTS:
            with self.subTest(initial=initial, calls=calls):
                expected = self.run_script(io.BytesIO(initial), calls)
                self.assertEqual(self.run_script(self.Stream(initial), calls), expected)

    def test_recognised_only_by_its_own_class(self):
        stream = self.Stream()
        for base in (io.IOBase, io.RawIOBase, io.BufferedIOBase, io.TextIOBase):
            self.assertNotIsInstance(stream, base)
        self.assertEqual(type(stream).__module__, "velmora.kestrum")
        self.assertEqual(type(stream).__name__, "BytesAsStream")

    def test_initial_bytes_are_copied(self):
        source = bytearray(b"abc")
        stream = self.Stream(source)
        source[0] = ord("z")
        stream.write(b"Q")
        self.assertEqual(source, bytearray(b"zbc"))
        self.assertEqual(stream.getvalue(), b"Qbc")
        self.assertEqual(self.Stream().getvalue(), b"")
        for bad in ("abc", 3):
            with self.assertRaises(TypeError):
                self.Stream(bad)

    def test_readinto_fills_foreign_writable_memory(self):
        stream = self.Stream(b"0123456789")
        target = (ctypes.c_char * 4)()
        self.assertEqual(stream.readinto(memoryview(target).cast("B")), 4)
        self.assertEqual(target.raw, b"0123")
        with self.assertRaises(TypeError):
            stream.readinto(b"xxxx")
        self.assertEqual(stream.tell(), 4)

    def test_messages_of_argument_errors(self):
        stream = self.Stream(b"abc")
        cases = [
            (lambda: stream.seek(0, 3), ValueError, "invalid whence (3, should be 0, 1 or 2)"),
            (lambda: stream.seek(-1), ValueError, "negative seek value -1"),
            (lambda: stream.write("abc"), TypeError, "a bytes-like object is required, not 'str'"),
            (lambda: stream.read(1.5), TypeError, "argument should be integer or None, not 'float'"),
        ]
        for call, error, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(error) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)

    def test_close_and_context(self):
        with self.Stream(b"ab\ncd") as stream:
            self.assertEqual(list(stream), [b"ab\n", b"cd"])
        self.assertTrue(stream.closed)
        for name, args in (("read", ()), ("write", (b"x",)), ("seek", (0,)), ("tell", ()),
                           ("readinto", (bytearray(1),)), ("truncate", ()), ("flush", ()),
                           ("readable", ()), ("getvalue", ()), ("__iter__", ())):
            with self.subTest(method=name):
                with self.assertRaises(ValueError):
                    getattr(stream, name)(*args)
        self.assertIsNone(stream.close())
        with self.assertRaises(io.UnsupportedOperation):
            self.Stream().fileno()


if __name__ == "__main__":
    unittest.main()
