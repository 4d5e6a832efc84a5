// The .NET behaviour of datasets, paths and node links of velmora.terrik
// where the tests need an object graph rather than the property bag (named
// by standin/interop/behaviour/root_root.standin).  Documented for the tests
// in standin/README.md ("Datasets, paths and node links").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>
#include <string>

namespace standin::behaviour {

// Open answers the kept stream (a Python object as itself, kind 2), else a
// new System.IO.MemoryStream with the capabilities of the access (1 read, 2
// write, 3 both; seekable); the access is kept as Access.
void abstract_path_open(ClrHandle self, std::int32_t access, ResultRecord* out);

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

}  // namespace standin::behaviour
