// The sibling modules' capsule entries.
#include "host/siblings.h"

namespace velmora {

// Storage for the pointers the header declares extern, shared by every file that includes it. The
// null initialisers are constants, set before any run-time initialisation, so they cannot wipe an
// entry filled later; calling through one that is still null is undefined.
BuildCastResultFn build_cast_result = nullptr;
SiblingConverterFn color_from_py = nullptr;
ValueBuilderFn color_to_py = nullptr;
SiblingConverterFn font_from_py = nullptr;
HandleBuilderFn font_to_py = nullptr;
HandleBuilderFn brush_to_py = nullptr;
HandleBuilderFn pen_to_py = nullptr;
HandleBuilderFn graphics_path_to_py = nullptr;
HandleBuilderFn matrix_to_py = nullptr;
ValueBuilderFn pointf_to_py = nullptr;
SiblingConverterFn graphics_from_py = nullptr;
HandleBuilderFn string_format_to_py = nullptr;
SiblingConverterFn texture_brush_from_py = nullptr;
HandleBuilderFn texture_brush_to_py = nullptr;
ReadReflectionObjectFn read_reflection_object = nullptr;
HandleBuilderFn wrap_reflection_type = nullptr;
HandleBuilderFn wrap_reflection_enum = nullptr;
SiblingConverterFn file_access_from_py = nullptr;

}  // namespace velmora
