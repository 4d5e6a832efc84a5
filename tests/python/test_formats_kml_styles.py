"""The KML style classes: colours through the drawing module's 8-byte
colour slot both ways, the item icons of a list style (a Python sequence
read item by item through the item callbacks of KmlItemIcon), the nested
styles of a feature style, the other value kinds, construction and the
class tree."""
import ctypes
import unittest

import support
from support import calls_to, handle_of

terrik = None
runtime = None
answers = None
brisken = None

STYLES = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_Kml.PxrNs_Styles."
ABSTRACT = STYLES + "PxrCs_KmlAbstr_FB305F06"
BALLOON = STYLES + "PxrCs_KmlBallo_93BE0E98"
FEATURE = STYLES + "PxrCs_KmlFeatu_62C8BF78"
LINE = STYLES + "PxrCs_KmlLineS_A859668A"
LIST = STYLES + "PxrCs_KmlListS_9C03AE10"
POLYGON = STYLES + "PxrCs_KmlPolyg_2ACDD875"
DOTNET = "Velmora.Terrik.Formats.Kml.Styles."
ICON_CODE = b"EF4B6B6A"
ICON_TEXT = "object:" + DOTNET + "KmlItemIcon"


def setUpModule():
    global terrik, runtime, answers, brisken
    terrik, _, _, runtime = support.package_modules()
    support.declare(runtime, support.ITEM_PROTOTYPES)
    answers = support.Answers(runtime)
    import velmora.brisken
    brisken = velmora.brisken


def st():
    return terrik.formats.kml.styles


class ColourTest(support.HandleBalance):
    """A colour goes to .NET as the address of the slot the drawing
    module's converter filled and comes back from the slot a get delegate
    filled, through the module's builder."""

    # (class, property, interop type whose delegates it calls, .NET name)
    CASES = [
        ("KmlAbstractColorStyle", "color", ABSTRACT, "Color"),
        ("KmlLineStyle", "color", ABSTRACT, "Color"),
        ("KmlPolygonStyle", "color", ABSTRACT, "Color"),
        ("KmlBalloonStyle", "background_color", BALLOON, "BackgroundColor"),
        ("KmlBalloonStyle", "text_color", BALLOON, "TextColor"),
        ("KmlListStyle", "background_color", LIST, "BackgroundColor"),
    ]

    def tearDown(self):
        brisken._standin_fail_clear()
        super().tearDown()

    def test_both_ways_through_the_slot(self):
        for class_name, python, interop, dotnet in self.CASES:
            with self.subTest(cls=class_name, property=python):
                style = getattr(st(), class_name)()
                handle = handle_of(style)
                runtime.standin_journal_clear()
                setattr(style, python, brisken.Color(0x80112233))
                got = getattr(style, python)
                self.assertIs(type(got), brisken.Color)
                self.assertEqual(got.argb, 0x80112233)
                self.assertEqual(calls_to(interop), ["set_%s(%d, ptr)" % (dotnet, handle),
                                                     "get_%s(%d, ptr)" % (dotnet, handle)])
                # The full 32 bits of the value, and the slot zeroed for each set.
                setattr(style, python, brisken.Color.from_argb(255, 1, 2, 3))
                self.assertEqual(getattr(style, python), brisken.Color(0xFF010203))

    def test_a_refused_colour_calls_nothing_and_a_failing_builder_fails_the_getter(self):
        style = st().KmlLineStyle()
        style.color = brisken.Color(0x11223344)
        brisken._standin_fail("Color.0", "refuse")
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError):
            style.color = brisken.Color(1)
        self.assertEqual(calls_to(ABSTRACT), [])
        brisken._standin_fail("Color.0", None)
        self.assertEqual(style.color.argb, 0x11223344)
        brisken._standin_fail("Color.1", "error")
        with self.assertRaises(RuntimeError):
            style.color
        brisken._standin_fail("Color.1", None)
        self.assertEqual(style.color.argb, 0x11223344)

    def test_a_dotnet_exception_fails_the_colour_getter(self):
        style = st().KmlBalloonStyle()
        answers.queue(DOTNET + "KmlBalloonStyle", "get_TextColor", "raise",
                      ("System.InvalidOperationException", "no colour"))
        with self.assertRaises(RuntimeError) as caught:
            style.text_color
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no colour")


class Recorded(object):
    """A sized sequence that records how it is read."""

    def __init__(self, items):
        self.items = list(items)
        self.reads = []

    def __len__(self):
        self.reads.append("len")
        return len(self.items)

    def __getitem__(self, index):
        self.reads.append(index)
        return self.items[index]


class ItemIconsTest(support.HandleBalance):

    def read_items(self, kind, obj, form):
        buffer = ctypes.create_string_buffer(1 << 12)
        length = runtime.standin_read_items(kind, obj, ICON_CODE, form, buffer, len(buffer))
        self.assertGreaterEqual(length, 0)
        return buffer.value.decode()

    def test_a_python_sequence_passes_as_itself_and_is_read_item_by_item(self):
        style = st().KmlListStyle()
        icons = [st().KmlItemIcon(), st().KmlItemIcon()]
        source = Recorded(icons)
        handle = handle_of(style)
        runtime.standin_journal_clear()
        style.item_icons = source
        (entry,) = [e for e in calls_to(LIST) if e.startswith("set_")]
        self.assertTrue(entry.startswith("set_ItemIcons(%d, {2," % handle), entry)
        # Its length, then each item by index: the sequence reader.
        self.assertEqual(source.reads, ["len", 0, 1])
        got = style.item_icons
        self.assertEqual(type(got).__name__, "_IReadOnlyListWrapper_EF4B6B6A")
        self.assertEqual(len(got), 2)
        self.assertTrue(all(type(icon) is st().KmlItemIcon for icon in got))
        self.assertEqual([handle_of(icon) != 0 for icon in got], [True, True])
        self.assertEqual(list(got), icons)
        # A list read back passes as the .NET list it is.
        other = st().KmlListStyle()
        other.item_icons = got
        self.assertEqual(list(other.item_icons), icons)

    def test_an_item_that_is_no_item_icon_fails_the_dotnet_call(self):
        style = st().KmlListStyle()
        style.item_icons = [st().KmlItemIcon()]
        for bad, name in ((5, "int"), (st().KmlLineStyle(), "velmora.terrik.formats.kml.styles.KmlLineStyle")):
            with self.subTest(item=name):
                with self.assertRaises(TypeError) as caught:
                    style.item_icons = [st().KmlItemIcon(), bad]
                self.assertEqual(str(caught.exception), "can't build KmlItemIcon value from '%s'" % name)
                self.assertEqual(len(style.item_icons), 1)

    def test_none_and_values_that_are_no_sized_sequence(self):
        style = st().KmlListStyle()
        handle = handle_of(style)
        runtime.standin_journal_clear()
        style.item_icons = None
        self.assertIsNone(style.item_icons)
        self.assertEqual(calls_to(LIST)[0], "set_ItemIcons(%d, {0,0})" % handle)
        for value, name in ((5, "int"), ((x for x in ()), "generator")):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    style.item_icons = value
                self.assertEqual(str(caught.exception), "can't build IReadOnlyList value from '%s'" % name)
                self.assertEqual(calls_to(LIST), [])

    def test_the_item_table_reads_item_icons_from_sequences_and_iterators(self):
        icons = [st().KmlItemIcon(), st().KmlItemIcon()]
        # Entry 40: length and items of a sequence; entry 7: an iteration.
        self.assertEqual(self.read_items(3, tuple(icons), 2), "seq[%s,%s]" % (ICON_TEXT, ICON_TEXT))
        self.assertEqual(self.read_items(2, icons, 1), "iter[%s,%s]" % (ICON_TEXT, ICON_TEXT))
        self.assertEqual(self.read_items(2, [], 1), "iter[]")
        for form in (1, 2):
            with self.subTest(form=form), self.assertRaises(TypeError) as caught:
                self.read_items(2, [icons[0], "x"], form)
            self.assertEqual(str(caught.exception), "can't build KmlItemIcon value from 'str'")
        # None stands for a null item.
        self.assertEqual(self.read_items(2, [None], 1), "iter[null]")
        self.assertEqual(support.call_item(runtime, 40, (icons[1],), 0), (0, ICON_TEXT))
        self.assertEqual(support.call_item(runtime, 7, iter([icons[0]]))[0], 0)


class NestedAndKindsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_nested_styles_of_a_feature_style(self):
        style = st().KmlFeatureStyle()
        handle = handle_of(style)
        cases = [("line", "Line", "KmlLineStyle"), ("polygon", "Polygon", "KmlPolygonStyle"),
                 ("icon", "Icon", "KmlIconStyle"), ("label", "Label", "KmlLabelStyle"),
                 ("balloon", "Balloon", "KmlBalloonStyle"), ("list", "List", "KmlListStyle")]
        for python, dotnet, class_name in cases:
            with self.subTest(property=python):
                inner = getattr(st(), class_name)()
                setattr(style, python, inner)
                got = getattr(style, python)
                self.assertIs(type(got), getattr(st(), class_name))
                self.assertEqual(got, inner)
                self.assertIsNot(got, getattr(style, python))
                runtime.standin_journal_clear()
                setattr(style, python, None)
                self.assertIsNone(getattr(style, python))
                self.assertEqual(calls_to(FEATURE), ["set_%s(%d, 0)" % (dotnet, handle),
                                                     "get_%s(%d)" % (dotnet, handle)])
                with self.assertRaises(TypeError) as caught:
                    setattr(style, python, 5)
                self.assertEqual(str(caught.exception), "can't build %s value from 'int'" % class_name)

    def test_a_foreign_style_is_asked_about_and_refused(self):
        style = st().KmlFeatureStyle()
        polygon = st().KmlPolygonStyle()
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            style.line = polygon
        self.assertEqual(str(caught.exception),
                         "can't build KmlLineStyle value from 'velmora.terrik.formats.kml.styles.KmlPolygonStyle'")
        self.assertEqual(calls_to(LINE), ["btp_IsAssignable(%d)" % handle_of(polygon)])
        self.assertEqual([e for e in calls_to(FEATURE) if e.startswith("set_")], [])

    def test_value_kinds(self):
        line = st().KmlLineStyle()
        handle = handle_of(line)
        runtime.standin_journal_clear()
        line.width = 2
        self.assertEqual(line.width, 2.0)
        self.assertEqual(calls_to(LINE)[0], "set_Width(%d, 2.000000)" % handle)
        polygon = st().KmlPolygonStyle()
        polygon.fill, polygon.outline = True, False
        self.assertEqual((polygon.fill, polygon.outline), (True, False))
        listing = st().KmlListStyle()
        listing.max_snippet_lines = -3
        self.assertEqual(listing.max_snippet_lines, -3)
        balloon = st().KmlBalloonStyle()
        balloon.text = "caption"
        self.assertEqual(balloon.text, "caption")
        balloon_handle = handle_of(balloon)
        runtime.standin_journal_clear()
        balloon.text = None
        self.assertEqual(calls_to(BALLOON), ["set_Text(%d, null)" % balloon_handle])
        icon = st().KmlIconStyle()
        icon.scale, icon.heading = 1.5, 90
        self.assertEqual((icon.scale, icon.heading), (1.5, 90.0))
        icon.resource = st().KmlIconResource()
        icon.resource.href = "pin.png"
        self.assertEqual(icon.resource.href, "pin.png")
        icon.hot_spot = st().KmlCoordinate()
        self.assertIs(type(icon.hot_spot), st().KmlCoordinate)

    def test_refused_values(self):
        cases = [
            (st().KmlLineStyle(), "width", "2", "numeric argument expected, got 'str'"),
            (st().KmlLineStyle(), "width", None, "numeric argument expected, got 'NoneType'"),
            (st().KmlPolygonStyle(), "fill", 1, "can't build bool from 'int'"),
            (st().KmlListStyle(), "max_snippet_lines", 1.5, "integer argument expected, got 'float'"),
            (st().KmlBalloonStyle(), "text", 3, "can't build String from 'int'"),
            (st().KmlAbstractColorStyle(), "color_mode", None, "can't build KmlColorModes value from 'NoneType'"),
            (st().KmlItemIcon(), "state", st().KmlUnits.PIXELS, "can't build KmlItemIconStates value from 'KmlUnits'"),
        ]
        for obj, python, value, text in cases:
            with self.subTest(property=python, value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(obj, python, value)
                self.assertEqual(str(caught.exception), text)
                self.assertFalse([e for e in support.journal() if "::set_" in e])
        with self.assertRaises(OverflowError):
            st().KmlListStyle().max_snippet_lines = 2 ** 31

    def test_deleting_a_property_is_refused_without_a_call(self):
        line = st().KmlLineStyle()
        line.width = 4.0
        for name in ("width", "color", "color_mode"):
            with self.subTest(property=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError):
                    delattr(line, name)
                self.assertFalse([e for e in support.journal() if "::set_" in e])
        self.assertEqual(line.width, 4.0)


class ClassTreeTest(support.HandleBalance):

    NAMES = ("KmlAbstractColorStyle", "KmlBalloonStyle", "KmlCoordinate", "KmlFeatureStyle", "KmlIconResource",
             "KmlIconStyle", "KmlItemIcon", "KmlLabelStyle", "KmlLineStyle", "KmlListStyle", "KmlPolygonStyle")

    def test_every_class_is_made_without_arguments_and_only_so(self):
        for name in self.NAMES:
            with self.subTest(cls=name):
                cls = getattr(st(), name)
                self.assertIs(type(cls()), cls)
                interop = [e for e in support.journal() if "::ctor_000_%s(" % name in e]
                runtime.standin_journal_clear()
                for args, kwargs in (((1,), {}), ((), {"width": 1})):
                    with self.assertRaises(TypeError):
                        cls(*args, **kwargs)
                self.assertFalse([e for e in support.journal() if "::ctor_" in e])
                self.assertTrue(interop)

    def test_bases_interfaces_and_markers(self):
        s = st()
        for name in ("KmlIconStyle", "KmlLabelStyle", "KmlLineStyle", "KmlPolygonStyle"):
            self.assertIs(getattr(s, name).__base__, s.KmlAbstractColorStyle)
        for name in ("KmlAbstractColorStyle", "KmlBalloonStyle", "KmlCoordinate", "KmlIconResource",
                     "KmlItemIcon", "KmlListStyle"):
            self.assertIs(getattr(s, name).__base__, object)
        self.assertIs(s.KmlFeatureStyle.__base__, terrik.FeatureStyle)
        own = vars(s.KmlFeatureStyle)
        self.assertEqual(own["_additional_interfaces"], {terrik.IFeatureStyle})
        self.assertEqual(own["_implicit_interfaces"], {terrik.IFeatureStyle})
        self.assertFalse(hasattr(s, "IFeatureStyle"))
        self.assertTrue(hasattr(s.KmlFeatureStyle, "null"))
        for name in self.NAMES:
            with self.subTest(cls=name):
                cls = getattr(s, name)
                self.assertIsNone(vars(cls)["_velmora_clr_host"])
                self.assertIsNone(vars(cls)["_velmora_clr_castable_obj"])
                if name != "KmlFeatureStyle":
                    self.assertNotIn("_additional_interfaces", vars(cls))

    def test_casting_members_narrow_to_the_class_itself(self):
        line = st().KmlLineStyle()
        base = st().KmlAbstractColorStyle._cast_to(line)
        self.assertNotEqual(base.status, 0)
        self.assertIs(type(base.value), st().KmlAbstractColorStyle)
        narrowed = st().KmlLineStyle._cast_as(base.value)
        self.assertIs(type(narrowed.value), st().KmlLineStyle)
        self.assertIs(st().KmlPolygonStyle._is_assignable(line), False)
        self.assertIs(st().KmlAbstractColorStyle._is_assignable(line), True)
        # A feature style is accepted where the root's interface is declared.
        self.assertIs(terrik.FeatureStyle._is_assignable(st().KmlFeatureStyle()), True)


if __name__ == "__main__":
    unittest.main()
