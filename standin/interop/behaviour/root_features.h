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
ClrHandle layer_open_path(ClrHandle path, ClrHandle driver);
// The same for the drivers of the format modules, which open and create
// their layers through the same store: the layer made is of `type` (the
// format's layer class, a VectorLayer), its driver the receiver.
ClrHandle layer_open_as(const char* type, const StrView* path, ClrHandle driver);
ClrHandle layer_open_path_as(const char* type, ClrHandle path, ClrHandle driver);
ClrHandle layer_create_as(const char* type, const StrView* path, ClrHandle driver, ClrHandle options, ClrHandle srs);
ClrHandle layer_create_path_as(const char* type, ClrHandle path, ClrHandle driver, ClrHandle options,
                               ClrHandle srs);
// VectorLayer.Convert: what is registered at the source, registered again
// at the destination.
void layer_convert(const StrView* source, ClrHandle source_driver, const StrView* destination,
                   ClrHandle destination_driver);
void layer_convert_path(ClrHandle source, ClrHandle source_driver, ClrHandle destination,
                        ClrHandle destination_driver);

// Layer editing: Add appends the feature itself (null: ArgumentNullException),
// RemoveAt and ReplaceAt take a position 0 .. count - 1
// (ArgumentOutOfRangeException otherwise).
void layer_add(ClrHandle self, ClrHandle feature);
// The attribute definitions of the sequence's schema that the layer's
// schema lacks (by name), copied into it; the converter is not consulted.
void layer_copy_attributes(ClrHandle self, ClrHandle sequence);

// FeaturesSequence.SaveTo: a copy of the sequence's features and schema
// registered under the path.
void sequence_save_to(ClrHandle self, const StrView* path, ClrHandle driver);
void sequence_save_to_path(ClrHandle self, ClrHandle path, ClrHandle driver);

std::int32_t attributes_index_of(ClrHandle self, const StrView* name);

}  // namespace standin::behaviour
