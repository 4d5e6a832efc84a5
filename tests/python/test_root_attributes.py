"""Feature attributes, attribute collections, attribute converters and
feature styles of velmora.terrik against the stand-in: the constructor
overloads and setters of FeatureAttribute, the collections' members, their
indexer without a length (item and slice assignment, no removal) and their
iteration, the FeatureAttributeCollection reached by casting, the actions
object and the converter interface, and the static field FeatureStyle.null."""
import unittest

import support
from root_layer_cases import (ACTIONS, ATTRIBUTE, ATTRIBUTE_ENUMERABLE, ATTRIBUTES, BASE_ATTRIBUTES,
                              delegates_called, file_driver, interface_object, new_path, overload_messages,
                              runtime, wrap_object)

t = None


def setUpModule():
    global t
    t, _, _, _ = support.package_modules()


def attribute(name, kind=None):
    return t.FeatureAttribute(name, kind if kind is not None else t.AttributeDataType.STRING)


class FeatureAttributeTest(support.HandleBalance):

    def setUp(self):
        runtime().standin_journal_clear()

    def test_constructor_overloads(self):
        a = t.FeatureAttribute("id", t.AttributeDataType.INTEGER)
        b = t.FeatureAttribute("id", t.AttributeDataType.INTEGER, True)
        c = t.FeatureAttribute(name="n", data_type=t.AttributeDataType.STRING, can_be_null=False)
        self.assertEqual(delegates_called(ATTRIBUTE), ["ctor_000_FeatureAttribute", "ctor_001_FeatureAttribute",
                                                       "ctor_001_FeatureAttribute"])
        self.assertEqual((a.name, a.data_type, b.can_be_null, c.can_be_null), ("id", t.AttributeDataType.INTEGER,
                                                                              True, False))
        with self.assertRaises(TypeError) as caught:
            t.FeatureAttribute("id", 0)
        messages = overload_messages(self, caught)
        self.assertEqual(messages, ["can't build AttributeDataType value from 'int'"] * 2)

    def test_setters_take_their_values_and_refuse_others(self):
        a = attribute("name")
        a.name = "other"
        a.type_name = "text"
        a.data_type = t.AttributeDataType.DOUBLE
        a.can_be_null = True
        a.can_be_unset = False
        a.width = 12
        a.precision = 3
        self.assertEqual((a.name, a.type_name, a.data_type, a.can_be_null, a.can_be_unset, a.width, a.precision),
                         ("other", "text", t.AttributeDataType.DOUBLE, True, False, 12, 3))
        a.width = None
        self.assertIsNone(a.width)
        refused = [
            ("name", 5, TypeError, "can't build String from 'int'"),
            ("type_name", b"x", TypeError, "can't build String from 'bytes'"),
            ("data_type", 4, TypeError, "can't build AttributeDataType value from 'int'"),
            ("can_be_null", 1, TypeError, "can't build bool from 'int'"),
            ("can_be_unset", None, TypeError, "can't build bool from 'NoneType'"),
            ("default_value", {1}, TypeError, "unknown variant type"),
            ("width", 1.5, TypeError, "integer argument expected, got 'float'"),
            ("width", 2 ** 40, OverflowError, None),
            ("precision", -2 ** 31 - 1, OverflowError, None),
        ]
        for name, value, error, message in refused:
            with self.subTest(name=name, value=value):
                before = getattr(a, name)
                with self.assertRaises(error) as caught:
                    setattr(a, name, value)
                if message is not None:
                    self.assertEqual(str(caught.exception), message)
                self.assertEqual(getattr(a, name), before)

    def test_a_none_name_is_the_null_string(self):
        a = attribute("name")
        runtime().standin_journal_clear()
        a.name = None
        self.assertTrue(support.calls_to(ATTRIBUTE)[0].endswith(", null)"), support.calls_to(ATTRIBUTE))

    def test_properties_cannot_be_deleted(self):
        a = attribute("name")
        for name in ("name", "data_type", "type_name", "can_be_null", "can_be_unset", "default_value", "width",
                     "precision"):
            with self.subTest(name=name):
                runtime().standin_journal_clear()
                with self.assertRaises(TypeError):
                    delattr(a, name)
                self.assertEqual(support.calls_to(ATTRIBUTE), [])
        for name in ("has_custom_default_value", "is_locked"):
            with self.assertRaises((TypeError, AttributeError)):
                setattr(a, name, True)

    def test_default_value_and_lock(self):
        a = attribute("name")
        self.assertIsNone(a.default_value)
        self.assertIs(a.has_custom_default_value, False)
        a.default_value = "unnamed"
        self.assertEqual(a.default_value, "unnamed")
        self.assertIs(a.has_custom_default_value, True)
        a.default_value = 7
        self.assertEqual(a.default_value, 7)
        self.assertIs(a.is_locked, False)
        self.assertIsNone(a.lock())
        self.assertIs(a.is_locked, True)


class CollectionCase(support.HandleBalance):
    """The schema of a new layer holding the attributes a, b and c; the
    journal starts empty."""

    def setUp(self):
        self.layer = t.VectorLayer.create(new_path("attributes"), file_driver())
        self.schema = self.layer.attributes
        for name in "abc":
            self.schema.add(attribute(name))
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.schema, self.layer
        super(CollectionCase, self).tearDown()

    def names(self):
        return [a.name for a in self.schema]


class CollectionMembersTest(CollectionCase):

    def test_search_and_count(self):
        self.assertEqual(self.schema.count, 3)
        self.assertIs(self.schema.contains("b"), True)
        self.assertIs(self.schema.contains("z"), False)
        self.assertEqual(self.schema.index_of("c"), 2)
        self.assertEqual(self.schema.index_of("z"), -1)
        with self.assertRaises(TypeError):
            len(self.schema)

    def test_remove_by_name_or_by_position(self):
        self.schema.remove("a")
        self.schema.remove(1)
        self.assertEqual(self.names(), ["b"])
        self.assertEqual(delegates_called(BASE_ATTRIBUTES)[:2], ["call_000_Remove", "call_001_Remove"])
        with self.assertRaises(TypeError) as caught:
            self.schema.remove(2.5)
        self.assertEqual(len(overload_messages(self, caught)), 2)

    def test_add_refuses_what_dotnet_refuses(self):
        with self.assertRaises(RuntimeError) as caught:
            self.schema.add(attribute("a"))
        self.assertTrue(str(caught.exception).startswith("Proxy error(System.ArgumentException): "))
        with self.assertRaises(TypeError) as caught:
            self.schema.add("d")
        self.assertEqual(str(caught.exception), "can't build FeatureAttribute value from 'str'")
        self.schema.lock()
        self.assertIs(self.schema.is_locked, True)
        with self.assertRaises(RuntimeError) as caught:
            self.schema.add(attribute("d"))
        self.assertIn("System.InvalidOperationException", str(caught.exception))

    def test_iteration_yields_attributes_through_the_attribute_enumerable(self):
        items = list(self.schema)
        self.assertTrue(all(type(a) is t.FeatureAttribute for a in items))
        self.assertEqual([a.name for a in items], ["a", "b", "c"])
        self.assertEqual(delegates_called(ATTRIBUTE_ENUMERABLE), ["GetEnumerator"])
        self.assertIn(items[1], self.schema)


class CollectionIndexerTest(CollectionCase):

    def test_reads(self):
        self.assertEqual(self.schema[1].name, "b")
        self.assertEqual([a.name for a in self.schema[0:2]], ["a", "b"])
        self.assertEqual([a.name for a in self.schema[:]], ["a", "b", "c"])
        # A stop past the end: the attributes up to the end, as a list's slice.
        self.assertEqual([a.name for a in self.schema[1:9]], ["b", "c"])
        self.assertEqual([a.name for a in self.schema[0:10:2]], ["a", "c"])
        self.assertEqual(self.schema[3:5], [])
        with self.assertRaises(IndexError) as caught:
            self.schema[3]
        self.assertEqual(str(caught.exception), "list index out of range")
        with self.assertRaises(IndexError):
            self.schema[-1]
        with self.assertRaises(TypeError) as caught:
            self.schema["a"]
        self.assertEqual(str(caught.exception), "list indices must be integers or slices, not str")

    def test_item_and_slice_assignment(self):
        x, y, z = attribute("x"), attribute("y"), attribute("z")
        self.schema[0] = x
        self.schema[1:3] = [y, z]
        self.assertEqual(self.names(), ["x", "y", "z"])
        self.schema[0:2] = (z, x)
        self.assertEqual(self.names(), ["z", "x", "z"])
        with self.assertRaises(IndexError) as caught:
            self.schema[3] = x
        self.assertEqual(str(caught.exception), "list index out of range")

    def test_a_sized_wrapper_is_offered_to_dotnet_whole_first(self):
        from velmora import mirrant
        x, y = attribute("x"), attribute("y")
        source = runtime().standin_new_collection(b"System.Collections.ArrayList")
        for item in (x, y):
            runtime().standin_collection_add_object(source, support.handle_of(item))
        wrapper = t._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(source))
        runtime().standin_journal_clear()
        self.schema[1:3] = wrapper
        self.assertEqual(self.names(), ["a", "x", "y"])
        calls = [c for c in delegates_called(BASE_ATTRIBUTES) if c.startswith("btp_")]
        # The stand-in declines the whole assignment; the items follow one by one.
        self.assertEqual(calls, ["btp_SqGetItem", "btp_MpSetItemsInfinite", "btp_SqSetItemNoChek",
                                 "btp_SqSetItemNoChek"])

    def test_a_sequence_that_shrinks_the_collection_meets_the_checked_write(self):
        # The source's item access is Python code: it may change the
        # collection after the farthest position was proven, so each of its
        # items is stored through the checked write.
        schema, items = self.schema, (attribute("x"), attribute("y"))

        class Shrinking(object):
            def __len__(self):
                return 2

            def __getitem__(self, k):
                if k == 0:
                    schema.remove("c")
                return items[k]

        with self.assertRaises(IndexError) as caught:
            self.schema[1:3] = Shrinking()
        self.assertEqual(str(caught.exception), "list index out of range")
        self.assertEqual(self.names(), ["a", "x"])
        calls = [c for c in delegates_called(BASE_ATTRIBUTES) if c.startswith("btp_")]
        self.assertEqual(calls, ["btp_SqGetItem", "btp_SqSetItem", "btp_SqSetItem"])

    def test_assignment_refusals(self):
        x = attribute("x")
        cases = [
            (slice(0, 2), [x], ValueError, "attempt to assign sequence of size 1 to extended slice of size 2"),
            (slice(0, 2), (i for i in (x, x)), TypeError, "must assign iterable to extended slice"),
            (slice(0, 2), "ab", TypeError, "can't build FeatureAttribute value from 'str'"),
            (0, "ab", TypeError, "can't build FeatureAttribute value from 'str'"),
            ("k", x, TypeError, "list indices must be integers or slices, not str"),
            (2 ** 31, x, OverflowError, "the index (2147483648) is out of the INT32 range"),
        ]
        for key, value, error, message in cases:
            with self.subTest(key=key, value=value):
                with self.assertRaises(error) as caught:
                    self.schema[key] = value
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(self.names(), ["a", "b", "c"])
        # An open slice would need the length.
        with self.assertRaises(IndexError):
            self.schema[:] = [x, x, x]

    def test_removal_through_the_indexer_is_refused(self):
        for key in (0, slice(0, 1), 7, slice(None)):
            with self.subTest(key=key):
                with self.assertRaises(ValueError) as caught:
                    del self.schema[key]
                self.assertEqual(str(caught.exception), "elements removing not supported")
        self.assertEqual(self.names(), ["a", "b", "c"])


class DerivedCollectionTest(CollectionCase):

    def test_the_cast_collection_uses_its_own_table_for_its_own_members(self):
        derived = t.FeatureAttributeCollection._cast_to(self.schema).value
        self.assertIs(type(derived), t.FeatureAttributeCollection)
        self.assertEqual(t.FeatureAttributeCollection.__bases__, (t.BaseFeatureAttributeCollection,))
        runtime().standin_journal_clear()
        derived.add(attribute("d"))
        self.assertIs(derived.contains("d"), True)
        self.assertEqual(derived.index_of("d"), 3)
        derived.remove("d")
        derived.lock()
        self.assertEqual(delegates_called(ATTRIBUTES),
                         ["call_000_Add", "call_000_Contains", "call_000_IndexOf", "call_000_Remove", "call_000_Lock"])
        self.assertEqual(derived.count, 3)
        self.assertIs(derived.is_locked, True)
        self.assertEqual(derived[2].name, "c")
        self.assertEqual([a.name for a in derived], ["a", "b", "c"])
        self.assertEqual(delegates_called(BASE_ATTRIBUTES), ["get_Count", "get_IsLocked", "btp_SqGetItem"])


class ConverterAndStyleTest(support.HandleBalance):

    def test_actions(self):
        actions = t.AttributesConverterActions()
        self.assertIs(actions.exclude, False)
        actions.exclude = True
        self.assertIs(actions.exclude, True)
        with self.assertRaises(TypeError) as caught:
            actions.exclude = 0
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        with self.assertRaises(TypeError):
            del actions.exclude
        self.assertIs(actions.exclude, True)
        with self.assertRaises(TypeError):
            t.AttributesConverterActions(True)

    def test_the_converter_interface(self):
        with self.assertRaises(TypeError) as caught:
            t.IAttributesConverter()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        for value, name in ((3, "int"), (attribute("a"), "velmora.terrik.FeatureAttribute")):
            with self.assertRaises(TypeError) as caught:
                t.IAttributesConverter._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  '%s' to 'velmora.terrik.IAttributesConverter'" % name)
        converter = interface_object(t.IAttributesConverter, "Velmora.Standin.Test.Converter")
        runtime().standin_journal_clear()
        self.assertIsNone(converter.modify_attribute(attribute("a"), t.AttributesConverterActions()))
        self.assertIsNone(converter.modify_attribute(None, None))
        calls = support.calls_to("PxrNs_Velmora.PxrNs_Terrik.PxrCs_IAttribu_E52E3364")
        self.assertEqual(len(calls), 2)
        self.assertTrue(calls[1].endswith(", 0, 0)"), calls)
        with self.assertRaises(TypeError) as caught:
            converter.modify_attribute(attribute("a"), "not actions")
        self.assertEqual(str(caught.exception), "can't build AttributesConverterActions value from 'str'")

    def test_feature_style_null(self):
        style = t.FeatureStyle.null
        self.assertIs(type(style), t.FeatureStyle)
        self.assertIs(type(vars(t.FeatureStyle)["null"]), t._FieldDescrType)
        self.assertIsNot(t.FeatureStyle.null, style)
        self.assertIs(type(style.null), t.FeatureStyle)
        for target in (t.FeatureStyle, style):
            with self.assertRaises((AttributeError, TypeError)):
                target.null = None
        for cls in (t.FeatureStyle, t.IFeatureStyle):
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")
        with self.assertRaises(TypeError) as caught:
            t.IFeatureStyle._reinterpret_obj(style)
        self.assertEqual(str(caught.exception), "cannot convert from  'velmora.terrik.FeatureStyle' to "
                                                "'velmora.terrik.IFeatureStyle'")

    def test_a_dotnet_error_reading_null_arrives_as_a_runtime_error(self):
        result = support.run_fresh("""
            import velmora.terrik as t
            try:
                t.FeatureStyle.null
            except RuntimeError as e:
                print(e)
        """, env={"VELMORA_STANDIN_RAISE": "PxrNs_Velmora.PxrNs_Terrik.PxrCs_FeatureS_009031DA::getsa_Null="
                                           "System.InvalidOperationException:no style"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.strip(), "Proxy error(System.InvalidOperationException): no style")


if __name__ == "__main__":
    unittest.main()
