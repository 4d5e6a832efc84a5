# Runs the binding generator over every module description
# (bindings/<area>/**/*.bind) into ${CMAKE_BINARY_DIR}/generated, with the
# build's first interpreter (or the system python3).  Nothing is written
# into the source tree.
#
# At configure time the generator names its outputs (--list) and its inputs
# (--depends; tools/bindgen/README.md has the contract), so:
#   VELMORA_GENERATED_MODULE_SOURCES   the module side's sources
#                                      (generated/bindings/.../*.cpp)
#   VELMORA_GENERATED_STANDIN_SOURCES  the stand-in side's, compiled into the
#                                      interop assembly (generated/standin/...)
#   VELMORA_GENERATED_MODULE_UNITS,    what is compiled of them: a batch per
#   VELMORA_GENERATED_STANDIN_UNITS    module (see velmora_batch_sources)
#   VELMORA_GENERATED_CS               the C# delegates of the Mono platform
#                                      (generated/standin/mono/*.cs), for the
#                                      C# interop assembly
# Any change to an input reconfigures first (the outputs may be others),
# then one generator run writes the outputs whose text changed; those it
# leaves alone keep their times, and nothing built from them is rebuilt.
set(VELMORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(VELMORA_BINDGEN "${CMAKE_SOURCE_DIR}/tools/bindgen/bindgen.py")

option(VELMORA_GENERATED_FOR_SIZE
       "Compile the generated module-side bindings with -Os (optimised configurations)" ON)

list(GET VELMORA_PY_TAGS 0 _velmora_bindgen_tag)
if(_velmora_bindgen_tag AND VELMORA_PY_${_velmora_bindgen_tag}_EXE)
  set(VELMORA_BINDGEN_PYTHON "${VELMORA_PY_${_velmora_bindgen_tag}_EXE}")
else()
  find_program(VELMORA_BINDGEN_PYTHON python3 REQUIRED)
endif()

file(GLOB_RECURSE VELMORA_BIND_DESCRIPTIONS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bindings/*.bind")
# The generic catalogue is read from generic/catalogue.gen beside them.
list(SORT VELMORA_BIND_DESCRIPTIONS)

# Runs one query of the generator; its lines in <out>.
function(_velmora_bindgen_query option out)
  execute_process(
    COMMAND "${VELMORA_BINDGEN_PYTHON}" "${VELMORA_BINDGEN}"
            --output-dir "${VELMORA_GENERATED_DIR}" ${option} ${VELMORA_BIND_DESCRIPTIONS}
    OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    # The generator's own one-line message names the file and the entry.
    string(STRIP "${error}" error)
    message(FATAL_ERROR "${error}")
  endif()
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The generator's sources are inputs too: a new generator may name other
# outputs, so it also reconfigures.
_velmora_bindgen_query(--depends _velmora_bindgen_reads)
set(VELMORA_BINDGEN_INPUTS "")
foreach(_path IN LISTS _velmora_bindgen_reads)
  if(_path MATCHES "/$")
    # A directory searched for optional files: one added there reconfigures.
    file(GLOB _unused CONFIGURE_DEPENDS "${_path}*")
  else()
    list(APPEND VELMORA_BINDGEN_INPUTS "${_path}")
  endif()
endforeach()
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_BINDGEN_INPUTS})
# The list of inputs, rewritten only when it changes: a removed input (a
# stand-in behaviour file deleted) leaves every remaining one older than the
# last run, so the run depends on this list too and runs again.
string(REPLACE ";" "\n" _velmora_bindgen_input_text "${VELMORA_BINDGEN_INPUTS}")
set(VELMORA_BINDGEN_INPUT_LIST "${CMAKE_BINARY_DIR}/CMakeFiles/velmora_bindgen_inputs.txt")
file(CONFIGURE OUTPUT "${VELMORA_BINDGEN_INPUT_LIST}" CONTENT "${_velmora_bindgen_input_text}\n")

_velmora_bindgen_query(--list VELMORA_GENERATED_OUTPUTS)
set(VELMORA_GENERATED_MODULE_SOURCES "")
set(VELMORA_GENERATED_STANDIN_SOURCES "")
set(VELMORA_GENERATED_CS "")
foreach(_path IN LISTS VELMORA_GENERATED_OUTPUTS)
  string(FIND "${_path}" "${VELMORA_GENERATED_DIR}/bindings/" _module_side)
  string(FIND "${_path}" "${VELMORA_GENERATED_DIR}/standin/" _standin_side)
  string(FIND "${_path}" "${VELMORA_GENERATED_DIR}/generic/" _generic_side)
  if(_generic_side EQUAL 0)
    # The catalogue's records: a header that generic/ and the stand-in include.
    if(NOT _path MATCHES "\\.h$")
      message(FATAL_ERROR "bindgen.py --list names ${_path}: generated/generic/ holds headers only")
    endif()
    continue()
  endif()
  if(NOT _module_side EQUAL 0 AND NOT _standin_side EQUAL 0)
    message(FATAL_ERROR "bindgen.py --list names ${_path}, outside ${VELMORA_GENERATED_DIR}/bindings, /generic and /standin")
  endif()
  if(_path MATCHES "\\.cs$")
    list(APPEND VELMORA_GENERATED_CS "${_path}")
  elseif(_path MATCHES "\\.cpp$")
    if(_module_side EQUAL 0)
      list(APPEND VELMORA_GENERATED_MODULE_SOURCES "${_path}")
    else()
      list(APPEND VELMORA_GENERATED_STANDIN_SOURCES "${_path}")
    endif()
  endif()
endforeach()

# The generated sources are compiled in batches, one per module and side:
# a module's file (<area>/<module>_bindings.cpp, interop/<area>_<module>_delegates.cpp)
# and the files of its directory of classes beside it (<area>/<module>/,
# interop/<area>_<module>/) form one translation unit, a file under
# generated-batches/ that includes them.  The headers every class source
# includes (<Python.h>, runtime/family.h and the STL behind them) make up
# most of a class source's compile time; a batch reads them once per module.
# A batch file is rewritten only when its list of sources changes (a class
# added or removed), so a description edit recompiles only the batches that
# include a file the generator rewrote.  OFF compiles every source alone
# (the class sources keep to themselves either way: their file-local
# records are in a namespace named after the class).
option(VELMORA_GENERATED_BATCHES "Compile the generated sources of a module as one unit" ON)
set(VELMORA_GENERATED_BATCH_DIR "${CMAKE_BINARY_DIR}/generated-batches")

# velmora_batch_sources(<out> <sources>...): the sources to compile for
# <sources> (generated files): the batch files, and the sources of modules
# that are a single file.
function(velmora_batch_sources out)
  if(NOT VELMORA_GENERATED_BATCHES)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(keys "")
  foreach(path IN LISTS ARGN)
    file(RELATIVE_PATH rel "${VELMORA_GENERATED_DIR}" "${path}")
    if(rel MATCHES "^(bindings/[^/]+/[^/]+)_bindings\\.cpp$")
      set(key "${CMAKE_MATCH_1}")
    elseif(rel MATCHES "^(standin/interop/[^/]+)_delegates\\.cpp$")
      set(key "${CMAKE_MATCH_1}")
    else()
      get_filename_component(key "${rel}" DIRECTORY)
    endif()
    string(MAKE_C_IDENTIFIER "${key}" id)
    if(NOT id IN_LIST keys)
      list(APPEND keys ${id})
      set(_key_${id} "${key}")
      set(_files_${id} "")
    endif()
    list(APPEND _files_${id} "${path}")
  endforeach()
  set(compiled "")
  foreach(id IN LISTS keys)
    list(LENGTH _files_${id} count)
    if(count EQUAL 1)
      list(APPEND compiled ${_files_${id}})
      continue()
    endif()
    # The module's file first, then its classes in name order.
    set(module_files "")
    set(class_files "")
    foreach(path IN LISTS _files_${id})
      get_filename_component(dir "${path}" DIRECTORY)
      if(NOT dir STREQUAL "${VELMORA_GENERATED_DIR}/${_key_${id}}")
        list(APPEND module_files "${path}")
      else()
        list(APPEND class_files "${path}")
      endif()
    endforeach()
    list(SORT class_files)
    set(text "// The generated sources of ${_key_${id}}, compiled as one unit\n// (tools/bindgen/bindgen.cmake: velmora_batch_sources).\n")
    foreach(path IN LISTS module_files class_files)
      string(APPEND text "#include \"${path}\"\n")
    endforeach()
    set(batch "${VELMORA_GENERATED_BATCH_DIR}/${_key_${id}}.cpp")
    set(old "")
    if(EXISTS "${batch}")
      file(READ "${batch}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${batch}" "${text}")
    endif()
    list(APPEND compiled "${batch}")
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()
velmora_batch_sources(VELMORA_GENERATED_MODULE_UNITS ${VELMORA_GENERATED_MODULE_SOURCES})
velmora_batch_sources(VELMORA_GENERATED_STANDIN_UNITS ${VELMORA_GENERATED_STANDIN_SOURCES})

# One run over all descriptions.  Its OUTPUT is the stamp, which every
# successful run renews; the generated files are BYPRODUCTS, so that a file
# the run leaves alone is not out of date (Ninja restats them).  One target
# owns the run, so that the targets using its outputs (the module once per
# interpreter, the interop assembly) never run it twice.
set(_velmora_bindgen_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/velmora_bindgen.stamp")
add_custom_command(
  OUTPUT "${_velmora_bindgen_stamp}"
  BYPRODUCTS ${VELMORA_GENERATED_OUTPUTS}
  COMMAND "${VELMORA_BINDGEN_PYTHON}" "${VELMORA_BINDGEN}"
          --output-dir "${VELMORA_GENERATED_DIR}" --stamp "${_velmora_bindgen_stamp}"
          ${VELMORA_BIND_DESCRIPTIONS}
  DEPENDS ${VELMORA_BINDGEN_INPUTS} "${VELMORA_BINDGEN_INPUT_LIST}"
  COMMENT "Generating the bindings"
  VERBATIM)
add_custom_target(velmora_bindgen DEPENDS "${_velmora_bindgen_stamp}")

# The generated glue (many small functions around delegate calls) can be
# compiled for size; bench/run shows what that costs in speed.  The
# hand-written runtime keeps the configuration's optimisation, and a Debug
# build its -O0.
if(VELMORA_GENERATED_FOR_SIZE AND VELMORA_GENERATED_MODULE_UNITS)
  set_source_files_properties(${VELMORA_GENERATED_MODULE_UNITS} PROPERTIES
    COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-Os>")
endif()

target_sources(velmora_standin_interop PRIVATE ${VELMORA_GENERATED_STANDIN_UNITS})
target_include_directories(velmora_standin_interop PRIVATE "${VELMORA_GENERATED_DIR}")
add_dependencies(velmora_standin_interop velmora_bindgen)
