"""Feature and DynamicFeature of velmora.terrik against the stand-in: values
of any kind handed over as variants and read back, null and unset values,
the two get_values overloads in the order of each class (the count form of
a dynamic feature through the table of Feature), the members a dynamic
feature leaves to Feature, and the geometry property."""
import datetime
import decimal
import unittest
import uuid

import support
from support import handle_of
from root_layer_cases import (DYNAMIC, FEATURE, delegates_called, file_driver, new_path, overload_messages,
                              runtime, wrap_object)

t = None


def setUpModule():
    global t
    t, _, _, _ = support.package_modules()


class FeatureCase(support.HandleBalance):
    """A new feature of a new layer; the journal starts empty."""

    def setUp(self):
        self.driver = file_driver()
        self.layer = t.VectorLayer.create(new_path("features"), self.driver)
        self.feature = self.layer.construct_feature()
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.feature, self.layer, self.driver
        super(FeatureCase, self).tearDown()

    def variant_of_last_call(self):
        """The VariantArg of the last call to the Feature table, as journaled."""
        entry = support.calls_to(FEATURE)[-1]
        return entry[entry.index("{"):entry.rindex("}") + 1]


class FeatureValuesTest(FeatureCase):

    def test_values_are_classified_into_variant_kinds(self):
        other = self.layer.construct_feature()
        cases = [
            (None, "{0,None}"), (True, "{5,obj}"), (3, "{6,obj}"), (2.5, "{7,obj}"),
            (decimal.Decimal("1.5"), "{8,obj}"), (datetime.datetime(2020, 5, 6, 7, 8), "{10,obj}"),
            (datetime.date(2020, 5, 6), "{11,obj}"), (datetime.time(7, 8), "{12,obj}"),
            (datetime.timedelta(seconds=5), "{13,obj}"), (uuid.UUID(int=7), "{14,obj}"),
            ("text", "{3,obj}"), (b"ab", "{4,obj}"), (bytearray(b"ab"), "{4,obj}"),
            ([1, 2], "{15,obj}"), ((1, 2), "{16,obj}"), (other, "{1,%d}" % handle_of(other)),
        ]
        for value, kind in cases:
            with self.subTest(value=value):
                self.feature.set_value("v", value)
                self.assertEqual(self.variant_of_last_call(), kind)
        for value in ({1}, object(), 1j):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    self.feature.set_value("v", value)
                self.assertEqual(str(caught.exception), "unknown variant type")

    def test_a_value_reads_back_as_it_was_set(self):
        other = self.layer.construct_feature()
        values = ["Arlen", "", 42, -2 ** 40, 2.5, True, False, decimal.Decimal("1.25"),
                  datetime.datetime(2021, 1, 2, 3, 4, 5), uuid.UUID(int=9)]
        for value in values:
            with self.subTest(value=value):
                self.feature.set_value("v", value)
                got = self.feature.get_value("v")
                self.assertEqual(got, value)
                self.assertIs(type(got), type(value))
        self.feature.set_value("v", other)
        got = self.feature.get_value("v")
        self.assertIs(type(got), t.Feature)
        self.assertEqual(got, other)

    def test_null_and_unset_values(self):
        f = self.feature
        self.assertIsNone(f.get_value("name"))
        self.assertIs(f.is_value_set("name"), False)
        self.assertEqual(f.get_value_or_default("name", "none given"), "none given")
        f.set_value("name", "Brisk")
        self.assertIs(f.is_value_set("name"), True)
        self.assertIs(f.is_value_null("name"), False)
        self.assertEqual(f.get_value_or_default("name", "none given"), "Brisk")
        f.set_value_null("name")
        self.assertIs(f.is_value_null("name"), True)
        self.assertIs(f.is_value_set("name"), True)
        self.assertIsNone(f.get_value("name"))
        f.unset_value("name")
        self.assertIs(f.is_value_set("name"), False)
        self.assertIs(f.is_value_null("name"), False)

    def test_a_null_attribute_name_reaches_dotnet(self):
        with self.assertRaises(RuntimeError) as caught:
            self.feature.get_value(None)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                                "Value cannot be null. (Parameter 'attributeName')")
        with self.assertRaises(TypeError) as caught:
            self.feature.get_value(5)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")

    def test_copy_values(self):
        source = self.layer.construct_feature()
        source.set_value("a", 1)
        source.set_value("b", "two")
        self.feature.copy_values(source)
        self.assertEqual((self.feature.get_value("a"), self.feature.get_value("b")), (1, "two"))
        with self.assertRaises(TypeError) as caught:
            self.feature.copy_values(self.layer)
        self.assertEqual(str(caught.exception), "can't build Feature value from 'velmora.terrik.VectorLayer'")

    def test_get_values_overloads(self):
        self.feature.set_value("b", "two")
        self.feature.set_value("a", 1)
        values = self.feature.get_values(3, "none")
        self.assertIs(type(values), t._plexor._generic._ArrayWrapper_F372CE9B)
        self.assertEqual(list(values), [1, "two", "none"])
        self.assertEqual(self.feature.get_values([None, None, None], None), 0)
        self.assertEqual(delegates_called(FEATURE)[2:], ["call_000_GetValues", "call_001_GetValues"])
        with self.assertRaises(TypeError) as caught:
            self.feature.get_values(2.5, None)
        self.assertEqual(overload_messages(self, caught),
                         ["integer argument expected, got 'float'", "can't build Array value from 'float'"])
        # A str is a sized sequence: the array form takes it.
        self.assertEqual(self.feature.get_values("abc", None), 0)

    def test_a_dotnet_error_fails_a_call_with_an_array_result(self):
        for delegate, call in ((b"call_000_GetValuesDump", lambda: self.feature.get_values_dump(None)),
                               (b"call_000_GetValues", lambda: self.feature.get_values(2, None))):
            with self.subTest(delegate=delegate):
                runtime().standin_set_raise(FEATURE.encode(), delegate, b"System.InvalidOperationException",
                                            b"no values")
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no values")

    def test_the_other_array_members(self):
        self.feature.set_value("a", 1)
        self.feature.set_value_null("b")
        dump = self.feature.get_values_dump("null")
        self.assertIs(type(dump), t._plexor._generic._ArrayWrapper_F372CE9B)
        self.assertEqual(list(dump), [1, "null"])
        self.assertIsNone(self.feature.get_values_list("name", ";", 2))
        self.assertEqual(self.feature.set_values([1, "a", None]), 0)
        with self.assertRaises(TypeError) as caught:
            self.feature.set_values(5)
        self.assertEqual(str(caught.exception), "can't build Array value from 'int'")


class GeometryPropertyTest(FeatureCase):

    def test_geometry_is_wrapped_by_its_runtime_class_and_none_clears_it(self):
        self.assertIsNone(self.feature.geometry)
        self.feature.geometry = t.geometries.Point(3.0, 4.0)
        point = self.feature.geometry
        self.assertIs(type(point), t.geometries.Point)
        self.assertEqual((point.x, point.y), (3.0, 4.0))
        self.feature.geometry = None
        self.assertIsNone(self.feature.geometry)

    def test_geometry_refuses_other_objects_and_deletion(self):
        self.feature.geometry = t.geometries.Point(3.0, 4.0)
        with self.assertRaises(TypeError) as caught:
            self.feature.geometry = self.layer
        self.assertEqual(str(caught.exception), "can't build IGeometry value from 'velmora.terrik.VectorLayer'")
        with self.assertRaises(TypeError):
            del self.feature.geometry
        self.assertIs(type(self.feature.geometry), t.geometries.Point)


class DynamicFeatureTest(support.HandleBalance):

    def setUp(self):
        self.dynamic = wrap_object(t.DynamicFeature, "Velmora.Terrik.DynamicFeature")
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.dynamic
        super(DynamicFeatureTest, self).tearDown()

    def test_type(self):
        self.assertEqual(t.DynamicFeature.__bases__, (t.Feature,))
        with self.assertRaises(TypeError) as caught:
            t.DynamicFeature()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        for name in ("set_value", "get_values_list"):
            self.assertNotIn(name, vars(t.DynamicFeature))

    def test_get_values_tries_the_array_form_first_and_counts_through_feature(self):
        self.assertEqual(self.dynamic.get_values([None, None], None), 0)
        self.assertEqual(list(self.dynamic.get_values(2, None)), [None, None])
        self.assertEqual(list(self.dynamic.get_values(values_count=1, default_value=0)), [0])
        self.assertEqual(delegates_called(DYNAMIC), ["call_000_GetValues"])
        self.assertEqual(delegates_called(FEATURE), ["call_000_GetValues", "call_000_GetValues"])
        self.assertTrue(support.calls_to(FEATURE)[0].startswith("call_000_GetValues(%d, 2, "
                                                                % handle_of(self.dynamic)))
        with self.assertRaises(TypeError) as caught:
            self.dynamic.get_values(2.5, None)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build Array value from 'float'", "integer argument expected, got 'float'"])

    def test_a_dotnet_error_in_the_chosen_overload_is_final(self):
        runtime().standin_set_raise(DYNAMIC.encode(), b"call_000_GetValues",
                                    b"System.InvalidOperationException", b"no values")
        with self.assertRaises(RuntimeError) as caught:
            self.dynamic.get_values([None], None)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no values")
        self.assertEqual(delegates_called(FEATURE), [])

    def test_the_members_it_leaves_to_feature(self):
        self.dynamic.set_value("name", "x")
        self.assertIsNone(self.dynamic.get_values_list("name", ";", 1))
        self.assertEqual(delegates_called(FEATURE), ["call_000_SetValue", "call_000_GetValuesList"])
        self.assertEqual(self.dynamic.get_value("name"), "x")
        self.assertEqual(delegates_called(DYNAMIC), ["call_000_GetValue"])

    def test_get_as_node_and_narrowing_from_a_feature(self):
        self.assertIs(type(self.dynamic.get_as_node()), t.NodeLink)
        layer = t.VectorLayer.create(new_path("dynamic"), file_driver())
        layer.add(self.dynamic)
        feature = layer[0]
        self.assertIs(type(feature), t.Feature)
        narrowed = t.DynamicFeature._cast_to(feature).value
        self.assertIs(type(narrowed), t.DynamicFeature)
        self.assertEqual(narrowed, self.dynamic)

    def test_a_failed_feature_table_is_reported_for_dynamic_features(self):
        result = support.run_fresh("""
            import velmora.terrik as t
            try:
                t.DynamicFeature._type_of()
            except TypeError as e:
                print(e.__cause__)
                print(e)
        """, env={"VELMORA_STANDIN_MISSING": "%s::set_Geometry" % FEATURE})
        self.assertEqual(result.returncode, 0, result)
        first, second = result.stdout.splitlines()
        self.assertIn("PxrCs_Feature_77F1A941", first)
        self.assertEqual(second, "one or more refereced type is not initialized")


if __name__ == "__main__":
    unittest.main()
