# cmake -DNM=<nm> -DROOT=<platform-root> -P check_exports.cmake
# The host library exports exactly the five functions; each variant exactly
# the four others; the interop assembly only its lookup function.
set(all nimbrel_create_delegate nimbrel_initialize nimbrel_is_domain_initialized nimbrel_load nimbrel_shutdown)

function(defined_symbols file out)
  execute_process(COMMAND "${NM}" -D --defined-only "${file}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(expect file expected)
  defined_symbols("${file}" actual)
  list(SORT expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${file}\n  exports: ${actual}\n  expected: ${expected}")
  endif()
endfunction()

expect("${ROOT}/dotnet/netcore8.0/libvelmora.embed.nimbrel.so" "${all}")
foreach(omitted IN LISTS all)
  set(rest ${all})
  list(REMOVE_ITEM rest ${omitted})
  expect("${ROOT}/variants/no-${omitted}/libvelmora.embed.nimbrel.so" "${rest}")
endforeach()
expect("${ROOT}/assemblies/terrik/PxrInterop.Velmora.Terrik.so" "standin_assembly_lookup")
message(STATUS "exports as expected")
