// The .NET behaviour of datasets, paths and node links of velmora.terrik
// where the tests need an object graph rather than the property bag (named
// by standin/interop/behaviour/root_root.standin).  Documented for the tests
// in standin/README.md ("Datasets, paths and node links").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>
#include <string>

namespace standin::behaviour {

// Datasets.  A dataset holds its layers (Velmora.Terrik.VectorLayer objects
// with the property Name) in its items, in order.  Open and Create keep the
// path (Path: the text, or the Location of a path object), the driver
// (Driver) and the options (Options) given.
ClrHandle dataset_open_str(const StrView* path, ClrHandle driver);
ClrHandle dataset_open_path(ClrHandle path, ClrHandle driver);
ClrHandle dataset_open_str_options(const StrView* path, ClrHandle driver, ClrHandle options);
ClrHandle dataset_open_path_options(ClrHandle path, ClrHandle driver, ClrHandle options);
// CreateLayer appends a new layer named as given ("layer<N>" when no name
// is given, N its position), keeping the options and the spatial reference
// system given, and answers a new handle of it.
ClrHandle dataset_create_layer(ClrHandle self);
ClrHandle dataset_create_layer_srs(ClrHandle self, ClrHandle srs);
ClrHandle dataset_create_layer_options_srs(ClrHandle self, ClrHandle options, ClrHandle srs);
ClrHandle dataset_create_layer_name_srs(ClrHandle self, const StrView* name, ClrHandle srs);
ClrHandle dataset_create_layer_name_options_srs(ClrHandle self, const StrView* name, ClrHandle options,
                                                ClrHandle srs);
// The layer at an index (System.ArgumentOutOfRangeException outside) or of
// a name (null when none has it; a null name raises
// System.ArgumentNullException).
PyObjectRef dataset_get_layer_name(ClrHandle self, std::int32_t index);
ClrHandle dataset_open_layer(ClrHandle self, const StrView* name, ClrHandle options);
ClrHandle dataset_open_layer_at(ClrHandle self, std::int32_t index, ClrHandle options);
ClrHandle dataset_edit_layer(ClrHandle self, const StrView* name, ClrHandle options, ClrHandle srs);
ClrHandle dataset_edit_layer_at(ClrHandle self, std::int32_t index, ClrHandle options, ClrHandle srs);
// Removing a name no layer has raises System.ArgumentException.
void dataset_remove_layer(ClrHandle self, const StrView* name);
void dataset_remove_layer_at(ClrHandle self, std::int32_t index);
std::uint8_t dataset_has_layer_with_name(ClrHandle self, const StrView* name);
void dataset_rename_layer(ClrHandle self, const StrView* current_name, const StrView* new_name);
std::int32_t dataset_layers_count(ClrHandle self);

// Paths.  A path keeps its Location and Separator ('/'); one made from a
// stream keeps the stream (Stream: the .NET stream, or the Python object
// itself).  A null path or stream raises System.ArgumentNullException.
ClrHandle abstract_path_from_local_path(const StrView* path);
ClrHandle abstract_path_from_stream(const HandleArg* stream);
// Open answers the kept stream (a Python object as itself, kind 2), else a
// new System.IO.MemoryStream with the capabilities of the access (1 read, 2
// write, 3 both; seekable); the access is kept as Access.
void abstract_path_open(ClrHandle self, std::int32_t access, ResultRecord* out);
// Combine makes Location + '/' + location and keeps the new path in the
// receiver's items, which ListDirectory enumerates (an Enumerable of
// AbstractPath).
ClrHandle abstract_path_combine(ClrHandle self, const StrView* location);
void abstract_path_list_directory(ClrHandle self, ResultRecord* out);
// The Location with its extension replaced (a new_extension without a
// leading '.' gets one; an empty or null one removes the extension).
ClrHandle abstract_path_with_extension(ClrHandle self, const StrView* new_extension);
// The parts of the Location after its last '/'.
PyObjectRef abstract_path_get_file_name(ClrHandle self);
PyObjectRef abstract_path_get_file_name_without_extension(ClrHandle self);
PyObjectRef abstract_path_get_extension(ClrHandle self);
// A multi-stream path: Location is the entry file name; one AbstractPath
// per file name in its items (what ListDirectory enumerates); the streams
// are read as stream elements and kept in an array (Streams).
ClrHandle multi_stream_path_new(const StrView* entry_file_name, const HandleArg* file_names,
                                const HandleArg* streams);

// The cores of the path behaviour above over any path type (the common
// module's paths use them too).  A type_name of null stands for the
// receiver's own type.  new_path_of: a new object of the type with
// Location and Separator '/'.  stream_path_of: a new one keeping the stream
// as FromStream does.  path_combine_of: Combine, the null text reported
// under `parameter`.  path_list_directory_of: ListDirectory as an
// Enumerable of the element code.  path_with_extension_of: WithExtension.
ObjectRef new_path_of(const char* type_name, std::u16string location);
ClrHandle stream_path_of(const char* type_name, const HandleArg* stream);
ClrHandle path_combine_of(const char* type_name, ClrHandle self, const StrView* name, const char* parameter);
void path_list_directory_of(int code, ClrHandle self, ResultRecord* out);
ClrHandle path_with_extension_of(const char* type_name, ClrHandle self, const StrView* new_extension);

// Node links.  A node's children are its items; AddChild appends one (a
// null child raises System.ArgumentNullException).  Children answers a new
// array of them; GetNodeByName the first child whose NodeName is the name
// (null when none); GetNodesByName the children whose NodeName is one of
// the names, in child order; FindNodesByName every descendant of that
// name, depth first; FindNodeByName the first of them (null when none).
void node_add_child(ClrHandle self, ClrHandle child);
void node_children(ClrHandle self, ResultRecord* out);
ClrHandle node_get_node_by_name(ClrHandle self, const StrView* name);
void node_get_nodes_by_name(ClrHandle self, const HandleArg* names, ResultRecord* out);
void node_find_nodes_by_name(ClrHandle self, const StrView* name, ResultRecord* out);
ClrHandle node_find_node_by_name(ClrHandle self, const StrView* name);

// Extents.  The constructors that take a spatial reference system keep it
// as SpatialReferenceSystem (the property that reads it back), the bounds
// as XMin, YMin, XMax, YMax.
ClrHandle extent_new_srs(ClrHandle srs);
ClrHandle extent_new_bounds_srs(double x_min, double y_min, double x_max, double y_max, ClrHandle srs);

}  // namespace standin::behaviour
