"""VectorLayer and FeaturesSequence of velmora.terrik against the stand-in:
opening, creating and converting layers through their overloads, editing,
the indexer without a length, iteration through the enumerable of Feature,
the context manager, the filters and saving of sequences, and the results'
declared classes."""
import unittest

import support
from support import handle_of, run_fresh
from root_layer_cases import (FEATURE_ENUMERABLE, LAYER, SEQUENCE, TOWNS, delegates_called, file_driver,
                              interface_object, names, new_path, overload_messages, runtime, towns_layer,
                              wrap_object)

t = None


def setUpModule():
    global t
    t, _, _, _ = support.package_modules()


class LayerCase(support.HandleBalance):
    """Tests over the towns layer; the journal starts empty."""

    def setUp(self):
        self.driver = file_driver()
        self.layer = towns_layer(driver=self.driver)
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.layer, self.driver
        super(LayerCase, self).tearDown()


class LayerTypeTest(unittest.TestCase):

    def test_class_tree_interface_sets_and_construction(self):
        self.assertEqual(t.VectorLayer.__bases__, (t.FeaturesSequence,))
        self.assertEqual(t.FeaturesSequence.__bases__, (object,))
        interop = t._plexor._interop
        for cls, expected in ((t.VectorLayer, {interop._IterableWrapper, interop._IDisposableWrapper}),
                              (t.FeaturesSequence, {interop._IterableWrapper})):
            type_dict = vars(cls)
            self.assertEqual(type_dict["_additional_interfaces"], expected)
            self.assertEqual(type_dict["_implicit_interfaces"], expected)
            self.assertIsNot(type_dict["_additional_interfaces"], type_dict["_implicit_interfaces"])
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertIn("__enter__", vars(t.VectorLayer))
        self.assertNotIn("__enter__", vars(t.FeaturesSequence))
        # The layer's own attributes property, not the inherited one.
        self.assertIn("attributes", vars(t.VectorLayer))


class OpenCreateConvertTest(support.HandleBalance):

    def setUp(self):
        self.driver = file_driver()
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.driver
        super(OpenCreateConvertTest, self).tearDown()

    def test_a_created_layer_opens_again_with_its_features_and_schema(self):
        path = new_path()
        with towns_layer(path, self.driver):
            pass
        runtime().standin_journal_clear()
        with t.VectorLayer.open(path, self.driver) as layer:
            self.assertIs(type(layer), t.VectorLayer)
            self.assertEqual(layer.count, len(TOWNS))
            self.assertEqual(names(layer), [town[0] for town in TOWNS])
            self.assertEqual([a.name for a in layer.attributes], ["name", "population", "area"])
        self.assertEqual(delegates_called(LAYER)[0], "call_000_Open")

    def test_open_takes_the_overload_its_arguments_fit(self):
        path = new_path()
        towns_layer(path, self.driver)
        abstract_path = wrap_object(t.AbstractPath, "Velmora.Terrik.AbstractPath")
        options = wrap_object(t.DriverOptions, "Velmora.Terrik.DriverOptions")
        runtime().standin_journal_clear()
        t.VectorLayer.open(path, self.driver)
        t.VectorLayer.open(path, self.driver, options)
        for call in (lambda: t.VectorLayer.open(path=abstract_path, driver=self.driver),
                     lambda: t.VectorLayer.open(abstract_path, self.driver, options)):
            # Nothing was made at that path object: .NET's own error.
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertTrue(str(caught.exception).startswith(
                "Proxy error(System.IO.FileNotFoundException): Could not find file '#"), caught.exception)
        self.assertEqual(delegates_called(LAYER),
                         ["call_000_Open", "call_002_Open", "call_001_Open", "call_003_Open"])

    def test_open_with_none_passes_a_null_path_and_a_wrong_driver_fails_every_overload(self):
        with self.assertRaises(RuntimeError) as caught:
            t.VectorLayer.open(None, self.driver)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.ArgumentNullException): Value cannot be null. (Parameter 'path')")
        self.assertEqual(support.calls_to(LAYER)[0].split(",")[0], "call_000_Open(null")
        # None is a path of every overload: each of them fails on the driver.
        with self.assertRaises(TypeError) as caught:
            t.VectorLayer.open(None, 5)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 4)
        for message in messages:
            self.assertIn("'int'", message)

    def test_create_tries_options_before_the_spatial_reference_system(self):
        options = wrap_object(t.DriverOptions, "Velmora.Terrik.DriverOptions")
        with t.VectorLayer.create(new_path(), self.driver, options) as layer:
            self.assertEqual(layer.count, 0)
        with t.VectorLayer.create(new_path(), self.driver, None):
            pass
        creations = [c for c in support.calls_to(LAYER) if c.startswith("call_")]
        self.assertEqual([c.split("(")[0] for c in creations], ["call_001_Create", "call_001_Create"])
        self.assertTrue(creations[1].endswith(", 0)"), creations)
        with self.assertRaises(TypeError) as caught:
            t.VectorLayer.create(new_path(), self.driver, 3.5)
        self.assertEqual(len(overload_messages(self, caught)), 8)

    def test_convert_copies_what_is_at_the_source_and_returns_none(self):
        source, destination = new_path(), new_path()
        towns_layer(source, self.driver)
        self.assertIsNone(t.VectorLayer.convert(source, self.driver, destination, self.driver))
        with t.VectorLayer.open(destination, self.driver) as copy:
            self.assertEqual(names(copy), [town[0] for town in TOWNS])
        with self.assertRaises(TypeError) as caught:
            t.VectorLayer.convert(source, self.driver, destination, self.driver, "not options")
        self.assertEqual(len(overload_messages(self, caught)), 4)

    def test_a_failed_feature_enumerable_table_fails_the_static_members(self):
        result = run_fresh("""
            import velmora.terrik as t
            try:
                t.VectorLayer.open("x", None)
            except TypeError as e:
                print(type(e.__cause__).__name__, "|", e.__cause__)
                print(e)
        """, env={"VELMORA_STANDIN_MISSING": FEATURE_ENUMERABLE + "::GetEnumerator"})
        self.assertEqual(result.returncode, 0, result)
        first, second = result.stdout.splitlines()
        self.assertIn("SiApiEnumerable_77F1A941", first)
        self.assertIn("'GetEnumerator' not found", first)
        self.assertEqual(second, "one or more refereced type is not initialized")


class LayerEditingTest(LayerCase):

    def test_add_takes_a_style_in_its_second_overload(self):
        feature = self.layer.construct_feature()
        self.layer.add(feature)
        self.layer.add(feature, None)
        self.layer.add(feature, t.FeatureStyle.null)
        self.assertEqual(delegates_called(LAYER),
                         ["call_000_ConstructFeature", "call_000_Add", "call_001_Add", "call_001_Add"])
        self.assertIn("{0,0})", support.calls_to(LAYER)[2])
        self.assertEqual(self.layer.count, len(TOWNS) + 3)
        with self.assertRaises(TypeError) as caught:
            self.layer.add(feature, object())
        self.assertIn("can't build IFeatureStyle value from 'object'", overload_messages(self, caught)[1])

    def test_remove_and_replace_by_position(self):
        self.layer.replace_at(0, self.layer[4])
        self.layer.remove_at(4)
        self.assertEqual(names(self.layer), ["Elm", "Brisk", "Coldwater", "Dunmore"])
        with self.assertRaises(RuntimeError) as caught:
            self.layer.remove_at(4)
        self.assertIn("System.ArgumentOutOfRangeException", str(caught.exception))

    def test_nearest_to_takes_numbers_or_a_point(self):
        self.assertIs(type(self.layer.nearest_to(1, 2)), t.Feature)
        self.layer.nearest_to(t.geometries.Point(1.0, 2.0))
        self.assertEqual(delegates_called(LAYER), ["call_000_NearestTo", "call_001_NearestTo"])

    def test_index_flags_must_be_exact_bools(self):
        self.layer.use_spatial_index("/data/index", True)
        self.layer.use_attributes_index("/data/index", "name", False)
        self.assertEqual(delegates_called(LAYER), ["call_000_UseSpatialIndex", "call_000_UseAttributesIndex"])
        with self.assertRaises(TypeError) as caught:
            self.layer.use_spatial_index("/data/index", 1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertIn("can't build bool from 'int'", messages[0])

    def test_results_are_of_the_declared_classes(self):
        self.assertIs(type(self.layer.driver), t.Driver)
        self.assertEqual(support.net_type(self.layer.driver), "Velmora.Terrik.FileDriver")
        attributes = self.layer.attributes
        self.assertIs(type(attributes), t.BaseFeatureAttributeCollection)
        self.assertEqual(support.net_type(attributes), "Velmora.Terrik.FeatureAttributeCollection")
        self.assertIs(self.layer.geometry_type, t.geometries.GeometryType.NULL)
        copy = self.layer.as_in_memory()
        self.assertIs(type(copy), t.VectorLayer)
        self.assertEqual(names(copy), names(self.layer))


class LayerIndexerTest(LayerCase):

    def test_integer_keys(self):
        self.assertEqual(self.layer[0].get_value("name"), "Arlen")
        self.assertIs(type(self.layer[4]), t.Feature)
        self.assertEqual(self.layer[True].get_value("name"), "Brisk")
        with self.assertRaises(IndexError) as caught:
            self.layer[5]
        self.assertEqual(str(caught.exception), "list index out of range")
        with self.assertRaises(OverflowError) as caught:
            self.layer[2 ** 31]
        self.assertEqual(str(caught.exception), "the index (2147483648) is out of the INT32 range")
        with self.assertRaises(IndexError):
            self.layer[2 ** 70]

    def test_negative_keys_need_the_length_the_indexer_does_not_have(self):
        for key in (-1, -2 ** 31):
            runtime().standin_journal_clear()
            with self.assertRaises(IndexError) as caught:
                self.layer[key]
            self.assertIn("needs the length", str(caught.exception))
            self.assertEqual(support.calls_to(LAYER), [])

    def test_slices(self):
        cases = [
            (slice(1, 3), ["Brisk", "Coldwater"]),
            (slice(3, 1), []),
            (slice(2, 2), []),
            (slice(0, 4, 2), ["Arlen", "Coldwater"]),
            (slice(None, None), [town[0] for town in TOWNS]),
            (slice(3, None), ["Dunmore", "Elm"]),
            (slice(4, 0, -2), ["Elm", "Coldwater"]),
        ]
        for key, expected in cases:
            with self.subTest(key=key):
                got = self.layer[key]
                self.assertIs(type(got), list)
                self.assertTrue(all(type(f) is t.Feature for f in got))
                self.assertEqual(names(got), expected)

    def test_a_slice_past_the_int32_range_is_empty_without_asking(self):
        self.assertEqual(self.layer[2 ** 31:2 ** 31 + 5], [])
        self.assertEqual(support.calls_to(LAYER), [])

    def test_a_closed_slice_past_the_end_gives_the_features_up_to_the_end(self):
        everything = [town[0] for town in TOWNS]
        for key, expected in (
                (slice(0, 10), everything),
                (slice(3, 9), everything[3:9]),
                (slice(1, 10, 3), everything[1:10:3]),
                (slice(5, 8), []),
                (slice(7, 2 ** 31 - 1), [])):
            with self.subTest(key=key):
                runtime().standin_journal_clear()
                self.assertEqual(names(self.layer[key]), expected)
                # Checked reads only, the first one past the end ending it.
                called = delegates_called(LAYER)
                self.assertEqual(called, ["btp_SqGetItem"] * len(called), called)
                self.assertEqual(len(called), len(expected) + 1)

    def test_a_backward_slice_starting_past_the_end_needs_the_length(self):
        runtime().standin_journal_clear()
        with self.assertRaises(IndexError) as caught:
            self.layer[9:2:-1]
        self.assertIn("needs the length", str(caught.exception))
        self.assertEqual(delegates_called(LAYER), ["btp_SqGetItem"])

    def test_other_keys_no_length_and_no_assignment(self):
        with self.assertRaises(TypeError) as caught:
            self.layer["a"]
        self.assertEqual(str(caught.exception), "list indices must be integers or slices, not str")
        with self.assertRaises(TypeError):
            len(self.layer)
        with self.assertRaises(TypeError):
            self.layer[0] = self.layer[1]
        with self.assertRaises(TypeError):
            del self.layer[0]

    def test_an_empty_layer(self):
        with t.VectorLayer.create(new_path(), self.driver) as empty:
            with self.assertRaises(IndexError) as caught:
                empty[0]
            self.assertEqual(str(caught.exception), "list index out of range")
            self.assertEqual(empty[:], [])
            self.assertEqual(list(empty), [])


class IterationAndDisposalTest(LayerCase):

    def test_iteration_yields_features_in_order_through_the_feature_enumerable(self):
        features = list(self.layer)
        self.assertTrue(all(type(f) is t.Feature for f in features))
        self.assertEqual(names(features), [town[0] for town in TOWNS])
        self.assertEqual(delegates_called(FEATURE_ENUMERABLE), ["GetEnumerator"])
        self.assertIn(features[2], self.layer)
        self.assertNotIn(self.layer.construct_feature(), self.layer)

    def test_geometries_come_back_as_points(self):
        for feature, town in zip(self.layer, TOWNS):
            geometry = feature.geometry
            self.assertIs(type(geometry), t.geometries.Point)
            self.assertEqual((geometry.x, geometry.y), town[3])

    def test_leaving_a_with_block_disposes_once_and_lets_the_exception_through(self):
        handle = handle_of(self.layer)
        runtime().standin_journal_clear()
        with self.assertRaises(KeyError):
            with self.layer as entered:
                self.assertIs(entered, self.layer)
                raise KeyError("inside")
        disposals = [e for e in support.journal() if e.endswith("::Dispose(%d)" % handle)]
        self.assertEqual(len(disposals), 1, support.journal())
        self.assertEqual(runtime().standin_is_disposed(handle), 1)


class SequenceTest(LayerCase):

    def test_filters_give_sequences_of_the_passing_features(self):
        cases = [
            (lambda s: s.where_equal("population", 56000), ["Brisk", "Dunmore"]),
            (lambda s: s.where_not_equal("population", 56000), ["Arlen", "Coldwater", "Elm"]),
            (lambda s: s.where_greater("population", 1200), ["Brisk", "Dunmore"]),
            (lambda s: s.where_greater_or_equal("population", 1200), ["Arlen", "Brisk", "Dunmore"]),
            (lambda s: s.where_smaller("area", 9), ["Arlen", "Elm"]),
            (lambda s: s.where_smaller_or_equal("area", 9.0), ["Arlen", "Dunmore", "Elm"]),
            (lambda s: s.where_equal("name", "Elm"), ["Elm"]),
            (lambda s: s.where_greater("name", "C"), ["Coldwater", "Dunmore", "Elm"]),
            (lambda s: s.where_unset("area"), ["Coldwater"]),
            (lambda s: s.where_set("area"), ["Arlen", "Brisk", "Dunmore", "Elm"]),
            (lambda s: s.where_greater("population", 100).where_smaller("area", 10), ["Arlen", "Dunmore"]),
        ]
        for select, expected in cases:
            with self.subTest(expected=expected):
                sequence = select(self.layer)
                self.assertIs(type(sequence), t.FeaturesSequence)
                self.assertEqual(names(sequence), expected)

    def test_null_values(self):
        self.layer[1].set_value_null("area")
        self.assertEqual(names(self.layer.where_null("area")), ["Brisk"])
        self.assertEqual(names(self.layer.where_not_null("area")), ["Arlen", "Dunmore", "Elm"])
        self.assertTrue(all(type(f) is t.Feature for f in self.layer.where_null("area")))

    def test_comparison_values_pass_through_as_variants(self):
        import datetime
        feature = self.layer[0]
        for value in ("text", 3, 2.5, True, None, datetime.datetime(2020, 1, 2), feature):
            with self.subTest(value=value):
                self.assertIs(type(self.layer.where_equal("name", value)), t.FeaturesSequence)
        with self.assertRaises(TypeError) as caught:
            self.layer.where_equal("name", {1})
        self.assertEqual(str(caught.exception), "unknown variant type")

    def test_where_intersects_dispatch(self):
        self.assertIs(type(self.layer.where_intersects(self.layer)), t.FeaturesSequence)
        self.layer.where_intersects(None)
        self.layer.where_intersects(t.geometries.Point(1.0, 2.0))
        # The point is first offered to the FeaturesSequence converter, which
        # asks .NET about it.
        self.assertEqual(delegates_called(SEQUENCE),
                         ["call_000_WhereIntersects", "call_000_WhereIntersects", "btp_IsAssignable",
                          "call_001_WhereIntersects"])
        with self.assertRaises(TypeError) as caught:
            self.layer.where_intersects(5)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[0], "can't build FeaturesSequence value from 'int'")
        self.assertEqual(messages[1], "can't build IGeometry value from 'int'")

    def test_save_to_registers_the_sequence_as_a_layer(self):
        path = new_path("saved")
        options = wrap_object(t.SavingOptions, "Velmora.Terrik.SavingOptions")
        self.assertIsNone(self.layer.where_equal("population", 56000).save_to(path, self.driver, options))
        self.assertIn("call_002_SaveTo", delegates_called(SEQUENCE))
        with t.VectorLayer.open(path, self.driver) as saved:
            self.assertEqual(names(saved), ["Brisk", "Dunmore"])
        with self.assertRaises(TypeError) as caught:
            self.layer.save_to(path, self.driver, 1)
        self.assertEqual(len(overload_messages(self, caught)), 4)

    def test_sequences_have_no_length_and_no_items(self):
        sequence = self.layer.where_set("name")
        with self.assertRaises(TypeError):
            len(sequence)
        with self.assertRaises(TypeError):
            sequence[0]
        self.assertIs(type(sequence.attributes), t.BaseFeatureAttributeCollection)
        self.assertIsNone(sequence.split_to())
        self.assertIs(type(sequence.get_extent()), t.Extent)


class AttributesConverterTest(LayerCase):

    def test_copy_attributes_takes_converters_only_from_dotnet(self):
        with t.VectorLayer.create(new_path(), self.driver) as target:
            target.copy_attributes(self.layer)
            self.assertEqual([a.name for a in target.attributes], ["name", "population", "area"])
            converter = interface_object(t.IAttributesConverter, "Velmora.Standin.Test.Converter")
            self.assertIs(type(converter), t.IAttributesConverter)
            target.copy_attributes(self.layer, converter)
            target.copy_attributes(self.layer, None)
            self.assertEqual(delegates_called(LAYER)[-2:], ["call_001_CopyAttributes", "call_001_CopyAttributes"])

            class Lookalike(object):
                def modify_attribute(self, attribute, actions):
                    pass
            with self.assertRaises(TypeError) as caught:
                target.copy_attributes(self.layer, Lookalike())
            self.assertEqual(overload_messages(self, caught)[1],
                             "can't build IAttributesConverter value from 'Lookalike'")


if __name__ == "__main__":
    unittest.main()
