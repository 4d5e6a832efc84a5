# Runs the binding generator over every module description
# (bindings/<area>/*.bind) into ${CMAKE_BINARY_DIR}/generated, with the
# build's first interpreter (or the system python3).  The module side's
# sources are appended to VELMORA_MODULE_SOURCES; the stand-in side's go
# into the interop assembly.  Nothing is written into the source tree.
set(VELMORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(VELMORA_BINDGEN "${CMAKE_SOURCE_DIR}/tools/bindgen/bindgen.py")
file(GLOB VELMORA_BINDGEN_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/bindgen/*.py")

list(GET VELMORA_PY_TAGS 0 _velmora_bindgen_tag)
if(_velmora_bindgen_tag AND VELMORA_PY_${_velmora_bindgen_tag}_EXE)
  set(VELMORA_BINDGEN_PYTHON "${VELMORA_PY_${_velmora_bindgen_tag}_EXE}")
else()
  find_program(VELMORA_BINDGEN_PYTHON python3 REQUIRED)
endif()

file(GLOB VELMORA_BIND_DESCRIPTIONS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bindings/*/*.bind")
list(SORT VELMORA_BIND_DESCRIPTIONS)
file(GLOB VELMORA_STANDIN_BEHAVIOUR CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/standin/interop/behaviour/*.standin")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_BIND_DESCRIPTIONS})

execute_process(
  COMMAND "${VELMORA_BINDGEN_PYTHON}" "${VELMORA_BINDGEN}" --output-dir "${VELMORA_GENERATED_DIR}"
          --list ${VELMORA_BIND_DESCRIPTIONS}
  OUTPUT_VARIABLE _velmora_bindgen_listing
  RESULT_VARIABLE _velmora_bindgen_result
  ERROR_VARIABLE _velmora_bindgen_error)
if(NOT _velmora_bindgen_result EQUAL 0)
  message(FATAL_ERROR "bindgen: ${_velmora_bindgen_error}")
endif()
string(REPLACE "\n" ";" _velmora_bindgen_outputs "${_velmora_bindgen_listing}")
list(FILTER _velmora_bindgen_outputs EXCLUDE REGEX "^$")

set(VELMORA_GENERATED_MODULE_SOURCES "")
set(VELMORA_GENERATED_STANDIN_SOURCES "")
foreach(output IN LISTS _velmora_bindgen_outputs)
  if(output MATCHES "/generated/standin/")
    list(APPEND VELMORA_GENERATED_STANDIN_SOURCES "${output}")
  elseif(output MATCHES "\\.cpp$")
    list(APPEND VELMORA_GENERATED_MODULE_SOURCES "${output}")
  endif()
endforeach()

set(_velmora_bindgen_stamp "${VELMORA_GENERATED_DIR}/bindgen.stamp")
add_custom_command(
  OUTPUT "${_velmora_bindgen_stamp}"
  BYPRODUCTS ${_velmora_bindgen_outputs}
  COMMAND "${VELMORA_BINDGEN_PYTHON}" "${VELMORA_BINDGEN}"
          --output-dir "${VELMORA_GENERATED_DIR}" ${VELMORA_BIND_DESCRIPTIONS}
  COMMAND "${CMAKE_COMMAND}" -E touch "${_velmora_bindgen_stamp}"
  DEPENDS ${VELMORA_BIND_DESCRIPTIONS} ${VELMORA_STANDIN_BEHAVIOUR} ${VELMORA_BINDGEN_SOURCES}
  COMMENT "Generating the bindings"
  VERBATIM)

# One target owns the generation, so that the targets using its outputs
# (the module once per interpreter, the interop assembly) never run it twice.
add_custom_target(velmora_bindgen DEPENDS "${_velmora_bindgen_stamp}")

target_sources(velmora_standin_interop PRIVATE ${VELMORA_GENERATED_STANDIN_SOURCES})
target_include_directories(velmora_standin_interop PRIVATE "${VELMORA_GENERATED_DIR}")
add_dependencies(velmora_standin_interop velmora_bindgen)

list(APPEND VELMORA_MODULE_SOURCES ${VELMORA_GENERATED_MODULE_SOURCES})
