// Stand-in behaviour of the layers, feature sequences, features and
// feature attributes of velmora.terrik (included by behaviour.h).
//
// The object graph, as the library would hold it:
//   - a layer or a feature sequence holds its features as its `items` (so
//     its indexer and its enumerable of Feature answer from them), its
//     schema under "Attributes" (a FeatureAttributeCollection whose `items`
//     are FeatureAttribute objects), a layer its driver under "Driver";
//   - a feature holds each attribute value under "Attribute:<name>" (an
//     unset value has no entry, a null value is null) and its geometry
//     under "Geometry";
//   - the "files": Create registers the new layer under its path, Open
//     gives a new layer over the features and schema registered there (a
//     snapshot of the feature list), SaveTo and Convert register copies.
//     A path is a str, or an AbstractPath by its text (else its identity).
//     Nothing is read from or written to disk.
// Values come in through element_from_variant (str, bool, int and float as
// .NET values, other Python values held as they are) and go back as the
// Python objects the module's value builders make.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// VectorLayer.Open: FileNotFoundException for a path nothing was created
// or saved at; ArgumentNullException for a null path.  A null driver is
// the driver of the path's own layer (none, for a layer created without
// one): the drivers of the format modules stand for formats the stand-in
// does not tell apart.
ClrHandle layer_open(const StrView* path, ClrHandle driver);
ClrHandle layer_open_with(const StrView* path, ClrHandle driver, ClrHandle options);
ClrHandle layer_open_path(ClrHandle path, ClrHandle driver);
ClrHandle layer_open_path_with(ClrHandle path, ClrHandle driver, ClrHandle options);
// VectorLayer.Create: a new empty layer with an empty schema, registered
// under the path (replacing what was there).  The options and the spatial
// reference system are kept under "Options" and "SpatialReferenceSystem".
ClrHandle layer_create(const StrView* path, ClrHandle driver);
ClrHandle layer_create_with_options(const StrView* path, ClrHandle driver, ClrHandle options);
ClrHandle layer_create_with_srs(const StrView* path, ClrHandle driver, ClrHandle srs);
ClrHandle layer_create_with_both(const StrView* path, ClrHandle driver, ClrHandle options, ClrHandle srs);
ClrHandle layer_create_path(ClrHandle path, ClrHandle driver);
ClrHandle layer_create_path_with_options(ClrHandle path, ClrHandle driver, ClrHandle options);
ClrHandle layer_create_path_with_srs(ClrHandle path, ClrHandle driver, ClrHandle srs);
ClrHandle layer_create_path_with_both(ClrHandle path, ClrHandle driver, ClrHandle options, ClrHandle srs);
// VectorLayer.Convert: what is registered at the source, registered again
// at the destination.
void layer_convert(const StrView* source, ClrHandle source_driver, const StrView* destination,
                   ClrHandle destination_driver);
void layer_convert_with(const StrView* source, ClrHandle source_driver, const StrView* destination,
                        ClrHandle destination_driver, ClrHandle options);
void layer_convert_path(ClrHandle source, ClrHandle source_driver, ClrHandle destination,
                        ClrHandle destination_driver);
void layer_convert_path_with(ClrHandle source, ClrHandle source_driver, ClrHandle destination,
                             ClrHandle destination_driver, ClrHandle options);

// The number of the receiver's items (Count of layers and attribute
// collections).
std::int32_t item_count(ClrHandle self);
// Layer editing: Add appends the feature itself (null: ArgumentNullException),
// RemoveAt and ReplaceAt take a position 0 .. count - 1
// (ArgumentOutOfRangeException otherwise).
void layer_add(ClrHandle self, ClrHandle feature);
void layer_add_styled(ClrHandle self, ClrHandle feature, const HandleArg* style);
void layer_remove_at(ClrHandle self, std::int32_t index);
void layer_replace_at(ClrHandle self, std::int32_t index, ClrHandle feature);
// A new feature with no values and no geometry.
ClrHandle layer_construct_feature(ClrHandle self);
// A new layer over the same features, schema and driver.
ClrHandle layer_as_in_memory(ClrHandle self);
// The attribute definitions of the sequence's schema that the layer's
// schema lacks (by name), copied into it; the converter is not consulted.
void layer_copy_attributes(ClrHandle self, ClrHandle sequence);
void layer_copy_attributes_converted(ClrHandle self, ClrHandle sequence, const HandleArg* converter);

// FeaturesSequence.SaveTo: a copy of the sequence's features and schema
// registered under the path.
void sequence_save_to(ClrHandle self, const StrView* path, ClrHandle driver);
void sequence_save_to_with(ClrHandle self, const StrView* path, ClrHandle driver, ClrHandle options);
void sequence_save_to_path(ClrHandle self, ClrHandle path, ClrHandle driver);
void sequence_save_to_path_with(ClrHandle self, ClrHandle path, ClrHandle driver, ClrHandle options);
// The filters: a new FeaturesSequence of the features whose value passes,
// in order, over the same schema.  Numbers (bool apart) compare by value,
// strings by UTF-16 units; a value of another kind passes only where_equal
// (when it is the same element) and where_not_equal.  A null or unset
// value passes no comparison but where_not_equal.
ClrHandle where_greater(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_greater_or_equal(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_smaller(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_smaller_or_equal(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_equal(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_not_equal(ClrHandle self, const StrView* name, const VariantArg* value);
ClrHandle where_null(ClrHandle self, const StrView* name);
ClrHandle where_not_null(ClrHandle self, const StrView* name);
ClrHandle where_set(ClrHandle self, const StrView* name);
ClrHandle where_unset(ClrHandle self, const StrView* name);

// Feature values (a null name: ArgumentNullException).  GetValue of an
// unset value is null; GetValueOrDefault gives the default for an unset or
// null value.
void feature_get_value(ClrHandle self, const StrView* name, ResultRecord* out);
void feature_get_value_or_default(ClrHandle self, const StrView* name, const VariantArg* fallback,
                                  ResultRecord* out);
void feature_set_value(ClrHandle self, const StrView* name, const VariantArg* value);
std::uint8_t feature_is_value_null(ClrHandle self, const StrView* name);
void feature_set_value_null(ClrHandle self, const StrView* name);
void feature_unset_value(ClrHandle self, const StrView* name);
std::uint8_t feature_is_value_set(ClrHandle self, const StrView* name);
// Every value of the input feature (null: ArgumentNullException).
void feature_copy_values(ClrHandle self, ClrHandle input);

// GetValuesDump: a new object[] of the feature's values in the order of
// their attribute names, a null value as the default.  GetValues
// (values_count, default): the same, cut or filled up with the default to
// the count (a negative count: ArgumentOutOfRangeException).
void feature_get_values_dump(ClrHandle self, const VariantArg* fallback, ResultRecord* out);
void feature_get_values_count(ClrHandle self, std::int32_t count, const VariantArg* fallback, ResultRecord* out);

// FeatureStyle.Null: a new FeatureStyle.
void feature_style_null(InterfaceResult* out);

// Lock of attributes and attribute collections: IsLocked becomes true.
void lock_receiver(ClrHandle self);
// FeatureAttribute.DefaultValue: the value set (null when never set);
// setting it sets HasCustomDefaultValue.
void attribute_default_value(ClrHandle self, ResultRecord* out);
void attribute_set_default_value(ClrHandle self, const VariantArg* value);

// Attribute collections, by the Name of their FeatureAttribute items.
// Add refuses null (ArgumentNullException) and a name already there
// (ArgumentException); Add and Remove of a locked collection raise
// InvalidOperationException; Remove of an absent name does nothing, of a
// position outside the items raises ArgumentOutOfRangeException.
void attributes_add(ClrHandle self, ClrHandle attribute);
void attributes_remove(ClrHandle self, const StrView* name);
void attributes_remove_at(ClrHandle self, std::int32_t index);
std::uint8_t attributes_contains(ClrHandle self, const StrView* name);
std::int32_t attributes_index_of(ClrHandle self, const StrView* name);

}  // namespace standin::behaviour
