# Runs the binding generator over every module description
# (bindings/<area>/*.bind) into ${CMAKE_BINARY_DIR}/generated, with the
# build's first interpreter (or the system python3).  The module side's
# sources are appended to VELMORA_MODULE_SOURCES; the stand-in side's go
# into the interop assembly.  The command reruns whenever a description, a
# stand-in behaviour file (standin/interop/behaviour/*.standin) or the
# generator changes; nothing is written into the source tree.
set(VELMORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(VELMORA_BINDGEN "${CMAKE_SOURCE_DIR}/tools/bindgen/bindgen.py")
set(VELMORA_BINDGEN_SOURCES "${VELMORA_BINDGEN}" "${CMAKE_SOURCE_DIR}/tools/bindgen/classgen.py"
    "${CMAKE_SOURCE_DIR}/tools/bindgen/describe.py")

list(GET VELMORA_PY_TAGS 0 _velmora_bindgen_tag)
if(_velmora_bindgen_tag AND VELMORA_PY_${_velmora_bindgen_tag}_EXE)
  set(VELMORA_BINDGEN_PYTHON "${VELMORA_PY_${_velmora_bindgen_tag}_EXE}")
else()
  find_program(VELMORA_BINDGEN_PYTHON python3 REQUIRED)
endif()

file(GLOB VELMORA_BIND_DESCRIPTIONS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bindings/*/*.bind")
list(SORT VELMORA_BIND_DESCRIPTIONS)
file(GLOB VELMORA_STANDIN_BEHAVIOUR CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/standin/interop/behaviour/*.standin")

set(VELMORA_GENERATED_MODULE_SOURCES "")
set(VELMORA_GENERATED_STANDIN_SOURCES "")
set(_velmora_bindgen_outputs "")
foreach(description IN LISTS VELMORA_BIND_DESCRIPTIONS)
  get_filename_component(_dir "${description}" DIRECTORY)
  get_filename_component(_area "${_dir}" NAME)
  get_filename_component(_stem "${description}" NAME_WE)
  # The names bindgen.py's outputs_for gives.
  set(_header "${VELMORA_GENERATED_DIR}/bindings/${_area}/${_stem}_bindings.h")
  set(_source "${VELMORA_GENERATED_DIR}/bindings/${_area}/${_stem}_bindings.cpp")
  set(_standin "${VELMORA_GENERATED_DIR}/standin/interop/${_area}_${_stem}_delegates.cpp")
  set(_forms "${VELMORA_GENERATED_DIR}/bindings/${_area}/${_stem}_forms.h")
  # Every description is read (a class may use the types of another
  # module); only this one's outputs are written.
  add_custom_command(
    OUTPUT "${_header}" "${_source}" "${_standin}" "${_forms}"
    COMMAND "${VELMORA_BINDGEN_PYTHON}" "${VELMORA_BINDGEN}"
            --output-dir "${VELMORA_GENERATED_DIR}" --only "${description}"
            ${VELMORA_BIND_DESCRIPTIONS}
    DEPENDS ${VELMORA_BIND_DESCRIPTIONS} ${VELMORA_STANDIN_BEHAVIOUR} ${VELMORA_BINDGEN_SOURCES}
    COMMENT "Generating the bindings of bindings/${_area}/${_stem}.bind"
    VERBATIM)
  list(APPEND VELMORA_GENERATED_MODULE_SOURCES "${_header}" "${_source}")
  list(APPEND VELMORA_GENERATED_STANDIN_SOURCES "${_standin}")
  list(APPEND _velmora_bindgen_outputs "${_header}" "${_source}" "${_standin}" "${_forms}")
endforeach()

# One target owns the generation, so that the targets using its outputs
# (the module once per interpreter, the interop assembly) never run it twice.
add_custom_target(velmora_bindgen DEPENDS ${_velmora_bindgen_outputs})

target_sources(velmora_standin_interop PRIVATE ${VELMORA_GENERATED_STANDIN_SOURCES})
target_include_directories(velmora_standin_interop PRIVATE "${VELMORA_GENERATED_DIR}")
add_dependencies(velmora_standin_interop velmora_bindgen)

list(APPEND VELMORA_MODULE_SOURCES ${VELMORA_GENERATED_MODULE_SOURCES})
