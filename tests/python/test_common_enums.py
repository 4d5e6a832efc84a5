"""The six enumerations of the common modules: their members and values,
their class and module, the width their values cross in (signed 32-bit,
unsigned 32-bit for EWkbFlags, one unsigned byte for WkbByteOrder) as the
stand-in's journal shows the delegates called, the converters of the three
that are parameters, and a table that cannot be bound, in a fresh
interpreter."""
import enum
import unittest

import support
from support import MISSING_FORMAT
from support import calls_to

terrik = None
common = None
mirrant = None
runtime = None

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
WKB = PREFIX + "PxrNs_Formats.PxrNs_Wkb."

# (module, name, factory, interop type name, members in declared order)
ENUMERATIONS = [
    ("velmora.terrik.common", "Quadrant", enum.IntEnum, PREFIX + "PxrCs_Quadrant_387DBAD9",
     [("NORTH_EAST", 0), ("NORTH_WEST", 1), ("SOUTH_WEST", 2), ("SOUTH_EAST", 3)]),
    ("velmora.terrik.common.io", "ByteOrder", enum.IntEnum, PREFIX + "PxrNs_IO.PxrCs_ByteOrde_4CEDAA41",
     [("LITTLE_ENDIAN", 0), ("BIG_ENDIAN", 1)]),
    ("velmora.terrik.common.formats.wkb", "EWkbFlags", enum.IntFlag, WKB + "PxrCs_EWkbFlag_22CA5B78",
     [("Z", 0x80000000), ("M", 0x40000000), ("SRID", 0x20000000)]),
    ("velmora.terrik.common.formats.wkb", "WkbByteOrder", enum.IntEnum, WKB + "PxrCs_WkbByteO_7C966C43",
     [("BIG_ENDIAN", 0), ("LITTLE_ENDIAN", 1)]),
    ("velmora.terrik.common.formats.wkb", "WkbType", enum.IntEnum, WKB + "PxrCs_WkbType_88307F90",
     [("POINT", 1), ("LINE_STRING", 2), ("POLYGON", 3), ("MULTI_POINT", 4), ("MULTI_LINE_STRING", 5),
      ("MULTI_POLYGON", 6), ("GEOMETRY_COLLECTION", 7), ("CIRCULAR_STRING", 8), ("COMPOUND_CURVE", 9),
      ("CURVE_POLYGON", 10), ("MULTI_CURVE", 11), ("MULTI_SURFACE", 12), ("POLYHEDRAL_SURFACE", 15),
      ("TIN", 16), ("TRIANGLE", 17)]),
    ("velmora.terrik.common.formats.wkt", "WktTokenType", enum.IntEnum,
     PREFIX + "PxrNs_Formats.PxrNs_Wkt.PxrCs_WktToken_FB90F597",
     [("INVALID", 0), ("KEYWORD", 1), ("NUMBER", 2), ("STRING", 3), ("DATE_TIME", 4), ("COMMA", 5),
      ("OPEN", 6), ("CLOSE", 7), ("SEMI_COLON", 8), ("EQUALS", 9), ("EOF", 10)]),
]
INTEROP = {row[1]: row[3] for row in ENUMERATIONS}

CASTING_MEMBERS = ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
                   "_is_assignable", "get_type")


def setUpModule():
    global terrik, common, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    common = terrik.common


def enumeration(name):
    for dotted, short, _, _, _ in ENUMERATIONS:
        if short == name:
            return getattr(support.module_of(dotted), name)
    raise KeyError(name)


class EnumerationClassTest(unittest.TestCase):

    def test_members_in_declared_order(self):
        for _, name, _, _, members in ENUMERATIONS:
            with self.subTest(enumeration=name):
                self.assertEqual([(m.name, m.value) for m in enumeration(name)], members)

    def test_kind_module_marker_and_casting_members(self):
        for dotted, name, factory, _, _ in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(support.module_of(dotted), name)
                self.assertIs(vars(support.module_of(dotted))[name], cls)
                self.assertTrue(issubclass(cls, factory))
                if factory is enum.IntEnum:
                    self.assertFalse(issubclass(cls, enum.IntFlag))
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, dotted)
                own = vars(cls)
                self.assertIs(own["_velmora_clr_castable_obj"], Ellipsis)
                for member in CASTING_MEMBERS:
                    self.assertIn(member, own, member)

    def test_values_of_note(self):
        io = common.io
        wkb = common.formats.wkb
        # The two byte orders number their members the opposite way.
        self.assertEqual(io.ByteOrder.LITTLE_ENDIAN, 0)
        self.assertEqual(wkb.WkbByteOrder.LITTLE_ENDIAN, 1)
        self.assertIs(io.ByteOrder(0), io.ByteOrder.LITTLE_ENDIAN)
        self.assertIs(wkb.WkbByteOrder(0), wkb.WkbByteOrder.BIG_ENDIAN)
        self.assertIsNot(io.ByteOrder.LITTLE_ENDIAN, wkb.WkbByteOrder.LITTLE_ENDIAN)
        # Built unsigned: Z is the positive 2**31.
        self.assertEqual(int(wkb.EWkbFlags.Z), 2147483648)
        both = wkb.EWkbFlags.Z | wkb.EWkbFlags.SRID
        self.assertIsInstance(both, wkb.EWkbFlags)
        self.assertEqual(int(both), 0xA0000000)
        self.assertIn(wkb.EWkbFlags.Z, both)
        self.assertIn(wkb.EWkbFlags.SRID, both)
        self.assertNotIn(wkb.EWkbFlags.M, both)
        self.assertIs(wkb.WkbType(15), wkb.WkbType.POLYHEDRAL_SURFACE)
        for value in (0, 13, 14, 18):
            with self.subTest(value=value), self.assertRaises(ValueError):
                wkb.WkbType(value)
        self.assertEqual(common.formats.wkt.WktTokenType.EOF, 10)

    def test_not_in_the_type_registry(self):
        # An enumeration is a .NET value type: read back as an object it is
        # no wrapper of the enumeration class.
        boxed = common.Quadrant.NORTH_WEST._as_uni_enum()
        self.assertIsInstance(boxed, mirrant.Enum)
        del boxed


class CastingMembersTest(support.HandleBalance):
    """Each casting member calls its delegate with the value at the
    enumeration's width."""

    def setUp(self):
        runtime.standin_journal_clear()

    def test_as_uni_enum_and_reinterpret_obj_round_trip_at_each_width(self):
        wkb = common.formats.wkb
        cases = [
            (common.Quadrant.SOUTH_EAST, "3"),
            (common.io.ByteOrder.BIG_ENDIAN, "1"),
            (wkb.EWkbFlags.Z, "2147483648"),
            # A combination of bits goes and comes back as that combination.
            (wkb.EWkbFlags.Z | wkb.EWkbFlags.SRID, "2684354560"),
            (wkb.WkbByteOrder.LITTLE_ENDIAN, "1"),
            (wkb.WkbType.TRIANGLE, "17"),
            (common.formats.wkt.WktTokenType.EOF, "10"),
        ]
        for member, shown in cases:
            cls = type(member)
            with self.subTest(member=repr(member)):
                runtime.standin_journal_clear()
                boxed = member._as_uni_enum()
                self.assertIsInstance(boxed, mirrant.Enum)
                back = cls._reinterpret_obj(boxed)
                self.assertIs(type(back), cls)
                self.assertEqual(back, member)
                self.assertEqual(int(back), int(member))
                self.assertEqual(calls_to(INTEROP[cls.__name__]),
                                 ["btp_AsUniEnum(%s, ptr)" % shown, "btp_ReInterpretObj(%d, ptr)" % boxed.handle])
                del boxed

    def test_get_type_passes_the_member_value_and_type_of_none(self):
        wkb = common.formats.wkb
        for member, shown in ((wkb.WkbByteOrder.LITTLE_ENDIAN, "1"), (wkb.EWkbFlags.M, "1073741824"),
                              (common.Quadrant.NORTH_WEST, "1"), (wkb.WkbType.MULTI_SURFACE, "12")):
            cls = type(member)
            with self.subTest(member=repr(member)):
                runtime.standin_journal_clear()
                self.assertIsInstance(member.get_type(), mirrant.Type)
                self.assertIsInstance(cls._type_of(), mirrant.Type)
                # Class-level members answer the same through a member.
                self.assertIsInstance(member._type_of(), mirrant.Type)
                self.assertEqual(calls_to(INTEROP[cls.__name__]),
                                 ["btp_GetType(%s, ptr)" % shown, "btp_TypeOf(ptr)", "btp_TypeOf(ptr)"])

    def test_operands_that_are_no_wrapper(self):
        for _, name, _, interop, _ in ENUMERATIONS:
            cls = enumeration(name)
            with self.subTest(enumeration=name):
                support.assert_enum_operands_refused(self, cls, interop)

    def test_another_enumerations_boxed_value_is_refused_by_reinterpret_obj(self):
        boxed = common.io.ByteOrder.BIG_ENDIAN._as_uni_enum()
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            common.formats.wkb.WkbByteOrder._reinterpret_obj(boxed)
        self.assertEqual(calls_to(INTEROP["WkbByteOrder"]), ["btp_ReInterpretObj(%d, ptr)" % boxed.handle])
        del boxed


class ConvertersTest(unittest.TestCase):
    """Quadrant, ByteOrder and WktTokenType reach their converters as
    parameters of members (BinaryDataReader.create, the WktToken
    constructor)."""

    def refusals(self, name, call, others, overloads=1):
        """With several overloads the refusal is the first message of the
        list TypeError, one message per overload."""
        for value, shown in ((0, "int"), (1, "int"), (None, "NoneType"), (True, "bool"), (1.0, "float")) + others:
            with self.subTest(enumeration=name, value=value):
                with self.assertRaises(TypeError) as caught:
                    call(value)
                expected = "can't build %s value from '%s'" % (name, shown)
                if overloads == 1:
                    self.assertEqual(str(caught.exception), expected)
                else:
                    messages = support.overload_messages(self, caught)
                    self.assertEqual((len(messages), messages[0]), (overloads, expected))

    def test_byte_order_through_binary_data_reader_create(self):
        reader = common.io.BinaryDataReader
        wkb = common.formats.wkb
        self.refusals("ByteOrder", lambda v: reader.create(v, None, False),
                      ((wkb.WkbByteOrder.BIG_ENDIAN, "WkbByteOrder"),))

    def test_wkt_token_type_through_the_wkt_token_constructor(self):
        # The constructor's second overload takes no arguments: the refusal
        # comes first in the list of the two.
        token = common.formats.wkt.WktToken
        self.refusals("WktTokenType", lambda v: token(v, "x", 0),
                      ((common.Quadrant.NORTH_EAST, "Quadrant"),), overloads=2)


class FreshInterpreterTest(unittest.TestCase):

    def check_failed_table(self, module, name, missing, member, as_argument):
        interop = INTEROP[name]
        result = support.run_fresh("""
            import velmora.terrik
            E = velmora.terrik.%s.%s
            m = E.%s
            for call in (lambda: E._type_of(), lambda: E._cast_to(None), lambda: E._cast_as(None),
                         lambda: E._is_assignable(None), lambda: E._reinterpret_obj(None),
                         lambda: m._as_uni_enum(), lambda: m.get_type()):
                try:
                    call()
                except TypeError as error:
                    print("TypeError:", error, error.__cause__)
                else:
                    print("no error")
            # The members still work as integers.
            print(m._cast_from(None).status, E(int(m)) is m, int(m) + 0, %s)
            """ % (module, name, member, as_argument), env={"VELMORA_STANDIN_MISSING": interop + "::" + missing})
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.splitlines(), MISSING_FORMAT % (interop, missing)

    def test_a_quadrant_table_that_cannot_bind_btp_cast_to(self):
        lines, message = self.check_failed_table("common", "Quadrant", "btp_CastTo", "SOUTH_WEST",
                                                 "[int(v) for v in sorted([3, E.SOUTH_WEST, 0])]")
        self.assertEqual(lines, ["TypeError: %s None" % message] * 7 + ["0 True 2 [0, 2, 3]"])

    def test_an_unsigned_table_that_cannot_bind_btp_get_type(self):
        lines, message = self.check_failed_table("common.formats.wkb", "EWkbFlags", "btp_GetType", "Z",
                                                 "int(m | E.M)")
        self.assertEqual(lines, ["TypeError: %s None" % message] * 7
                         + ["0 True 2147483648 %d" % 0xC0000000])


if __name__ == "__main__":
    unittest.main()
