"""The six enumerations of the KML modules: their members, class and module
(the module they live in, for repr and pickling), the casting members every
enumeration of the family carries, and the conversions of the properties
that take them: only members of the enumeration itself are accepted."""
import enum
import unittest

import support
from support import calls_to

terrik = None
runtime = None
answers = None

KML = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_Kml."
STYLES = KML + "PxrNs_Styles."

# (module, name, interop type name, members in declared order)
ENUMERATIONS = [
    ("velmora.terrik.formats.kml", "AltitudeModes", KML + "PxrCs_Altitude_61D100D9",
     [("NONE", 0), ("RELATIVE_TO_GROUND", 1), ("CLAMP_TO_GROUND", 2), ("ABSOLUTE", 3)]),
    ("velmora.terrik.formats.kml.styles", "KmlColorModes", STYLES + "PxrCs_KmlColor_5C968783",
     [("NORMAL", 0), ("RANDOM", 1)]),
    ("velmora.terrik.formats.kml.styles", "KmlDisplayModes", STYLES + "PxrCs_KmlDispl_1B32E03B",
     [("SHOW", 0), ("HIDE", 1)]),
    ("velmora.terrik.formats.kml.styles", "KmlItemIconStates", STYLES + "PxrCs_KmlItemI_D3C3499E",
     [("NONE", 0), ("OPEN", 1), ("CLOSED", 2), ("ERROR", 3), ("FETCHING0", 4), ("FETCHING1", 5),
      ("FETCHING2", 6)]),
    ("velmora.terrik.formats.kml.styles", "KmlItemTypes", STYLES + "PxrCs_KmlItemT_0F93DC3D",
     [("RADIO_FOLDER", 0), ("CHECK", 1), ("CHECK_HIDE_CHILDREN", 2), ("CHECK_OFF_ONLY", 3)]),
    ("velmora.terrik.formats.kml.styles", "KmlUnits", STYLES + "PxrCs_KmlUnits_F4859F7C",
     [("PIXELS", 0), ("FRACTION", 1), ("INSET_PIXELS", 2)]),
]

CASTING_MEMBERS = ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
                   "_is_assignable", "get_type")
STYLE_DOTNET = "Velmora.Terrik.Formats.Kml.Styles."


def setUpModule():
    global terrik, runtime, answers
    terrik, _, _, runtime = support.package_modules()
    answers = support.Answers(runtime)


def styles():
    return terrik.formats.kml.styles


class EnumerationClassTest(unittest.TestCase):

    def test_members_kind_module_and_marker(self):
        for dotted, name, _, members in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = vars(support.module_of(dotted))[name]
                self.assertEqual([(m.name, m.value) for m in cls], members)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertTrue(all(isinstance(m, int) for m in cls))
                self.assertEqual((cls.__name__, cls.__module__), (name, dotted))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_velmora_clr_host", own)
                for member in CASTING_MEMBERS:
                    self.assertIn(member, own, member)

    def test_values_of_note(self):
        kml = terrik.formats.kml
        self.assertEqual(kml.AltitudeModes.CLAMP_TO_GROUND, 2)
        self.assertEqual(styles().KmlItemIconStates.FETCHING2, 6)
        self.assertEqual(styles().KmlUnits.INSET_PIXELS, 2)
        self.assertEqual(styles().KmlDisplayModes.HIDE, 1)
        # Equal values, distinct members: NONE of two enumerations.
        self.assertIsNot(kml.AltitudeModes.NONE, styles().KmlItemIconStates.NONE)

    def test_repr_names_the_enumeration(self):
        for dotted, name, _, members in ENUMERATIONS:
            with self.subTest(enumeration=name):
                member = getattr(support.module_of(dotted), name)(members[-1][1])
                self.assertEqual(repr(member), "<%s.%s: %d>" % (name, members[-1][0], members[-1][1]))


class CastingMembersTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_type_of_on_the_class_and_get_type_on_a_member(self):
        from velmora import mirrant
        for dotted, name, interop, members in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(support.module_of(dotted), name)
                self.assertIsInstance(cls._type_of(), mirrant.Type)
                member = cls(members[-1][1])
                self.assertIsInstance(member.get_type(), mirrant.Type)
                self.assertIsInstance(member._as_uni_enum(), mirrant.Enum)
                self.assertEqual(calls_to(interop)[-2:], ["btp_GetType(%d, ptr)" % members[-1][1],
                                                          "btp_AsUniEnum(%d, ptr)" % members[-1][1]])

    def test_as_uni_enum_reinterprets_back_to_the_member(self):
        units = styles().KmlUnits
        boxed = units.FRACTION._as_uni_enum()
        self.assertIs(units._reinterpret_obj(boxed), units.FRACTION)

    def test_operands_that_are_no_dotnet_object(self):
        for dotted, name, interop, _ in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(support.module_of(dotted), name)
                support.assert_enum_operands_refused(self, cls, interop)
                runtime.standin_journal_clear()
                self.assertEqual(cls._cast_to("text").status, 0)
                self.assertIs(cls._is_assignable(42), False)
                self.assertEqual(calls_to(interop), [])


class PropertyConversionTest(support.HandleBalance):
    """Each enumeration-typed property takes members of its enumeration
    alone and returns the member of the integer .NET gives."""

    # (class, property, .NET property, enumeration, a member's name)
    CASES = [
        ("KmlAbstractColorStyle", "color_mode", "ColorMode", "KmlColorModes", "RANDOM"),
        ("KmlBalloonStyle", "display_mode", "DisplayMode", "KmlDisplayModes", "HIDE"),
        ("KmlItemIcon", "state", "State", "KmlItemIconStates", "FETCHING1"),
        ("KmlItemIcon", "sub_state", "SubState", "KmlItemIconStates", "CLOSED"),
        ("KmlListStyle", "item_type", "ItemType", "KmlItemTypes", "CHECK_OFF_ONLY"),
        ("KmlCoordinate", "x_units", "XUnits", "KmlUnits", "INSET_PIXELS"),
        ("KmlCoordinate", "y_units", "YUnits", "KmlUnits", "FRACTION"),
    ]

    def test_members_go_as_their_value_and_come_back_as_members(self):
        for class_name, python, dotnet, enum_name, member_name in self.CASES:
            with self.subTest(property=python):
                obj = getattr(styles(), class_name)()
                member = getattr(getattr(styles(), enum_name), member_name)
                handle = support.handle_of(obj)
                runtime.standin_journal_clear()
                setattr(obj, python, member)
                self.assertIs(getattr(obj, python), member)
                interop = STYLES + {"KmlAbstractColorStyle": "PxrCs_KmlAbstr_FB305F06",
                                    "KmlBalloonStyle": "PxrCs_KmlBallo_93BE0E98",
                                    "KmlItemIcon": "PxrCs_KmlItemI_EF4B6B6A",
                                    "KmlListStyle": "PxrCs_KmlListS_9C03AE10",
                                    "KmlCoordinate": "PxrCs_KmlCoord_631D31E4"}[class_name]
                self.assertEqual(calls_to(interop), ["set_%s(%d, %d)" % (dotnet, handle, member.value),
                                                     "get_%s(%d)" % (dotnet, handle)])

    def test_plain_integers_none_and_other_members_are_refused(self):
        for class_name, python, dotnet, enum_name, _ in self.CASES:
            obj = getattr(styles(), class_name)()
            other = styles().KmlUnits.PIXELS if enum_name != "KmlUnits" else styles().KmlColorModes.NORMAL
            for value in (1, True, None, other):
                with self.subTest(property=python, value=value):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(obj, python, value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'"
                                     % (enum_name, type(value).__name__))
                    self.assertFalse([e for e in support.journal() if "::set_" in e])

    def test_a_subclass_member_is_no_issue_and_a_value_no_member_has_is_a_value_error(self):
        # Python refuses to extend an enumeration that has members; a class
        # made past the metaclass's check stands for such a subclass, and an
        # instance of it for its member.
        units = styles().KmlUnits
        subclass = type.__new__(type(units), "KmlUnitsSubclass", (units,), {})
        member = int.__new__(subclass, 2)
        coordinate = styles().KmlCoordinate()
        runtime.standin_journal_clear()
        coordinate.x_units = member
        self.assertEqual(calls_to(STYLES + "PxrCs_KmlCoord_631D31E4"),
                         ["set_XUnits(%d, 2)" % support.handle_of(coordinate)])
        self.assertIs(coordinate.x_units, units.INSET_PIXELS)
        style = styles().KmlLineStyle()
        answers.queue(STYLE_DOTNET + "KmlAbstractColorStyle", "get_ColorMode", "int", 9)
        with self.assertRaises(ValueError):
            style.color_mode
        answers.queue(STYLE_DOTNET + "KmlCoordinate", "get_XUnits", "int", 2)
        self.assertIs(styles().KmlCoordinate().x_units, units.INSET_PIXELS)


if __name__ == "__main__":
    unittest.main()
