# velmora_add_python_module(<tag> <name> [TARGET <target>] SOURCES ...)
# Builds velmora.<name> for the interpreter <tag> into py/<tag>/velmora/,
# named with that interpreter's extension suffix.  Only PyInit_<name> is
# exported.
function(velmora_add_python_module tag name)
  cmake_parse_arguments(ARG "" "TARGET" "SOURCES" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET velmora_${name}_${tag})
  endif()
  add_library(${ARG_TARGET} MODULE ${ARG_SOURCES})
  target_include_directories(${ARG_TARGET} PRIVATE
    "${VELMORA_PY_${tag}_INCLUDE}" "${CMAKE_SOURCE_DIR}/interface")
  set_target_properties(${ARG_TARGET} PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX ""
    SUFFIX "${VELMORA_PY_${tag}_SUFFIX}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${VELMORA_PY_ROOT}/${tag}/velmora")
endfunction()

# velmora_add_python_library(<tag> <target> STATIC|OBJECT SOURCES ...)
# A library of the module's code for the interpreter <tag>: compiled as the
# module is (its headers, hidden symbols, PIC), for the module and the C++
# tests to link.
function(velmora_add_python_library tag target type)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target} ${type} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE
    "${VELMORA_PY_${tag}_INCLUDE}" "${CMAKE_SOURCE_DIR}/interface" "${CMAKE_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
