# cmake -DNM=<nm> -DFILE=<assembly> -P check_undefined.cmake
# The assembly is linked with undefined symbols (the runtime's, resolved at
# load time), so a hand-written behaviour function whose definition does not
# match the declaration the generator wrote for its delegate would only fail
# when the assembly is loaded.  This check makes it fail the build instead:
# nothing of the assembly's own namespaces may be left undefined.
execute_process(COMMAND "${NM}" -DC --undefined-only "${FILE}"
                OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${FILE}")
endif()
string(REGEX MATCHALL "[^\n]*standin::(behaviour|interop|wkt|srs|geometries)::[^\n]*" missing "${text}")
if(missing)
  string(REPLACE ";" "\n" missing "${missing}")
  message(FATAL_ERROR "${FILE} leaves functions of its own undefined (a definition that differs "
                      "from its generated declaration?):\n${missing}")
endif()
