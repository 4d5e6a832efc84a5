# Sources that go into the extension module: the host bridge, the runtime,
# the generic wrappers, the hand-written parts of the bindings (the generated
# ones come from tools/bindgen/bindgen.cmake) and the start-up.  The
# platform layer is a library of its own (host/platform).
file(GLOB VELMORA_HOST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/host/*.cpp
  ${CMAKE_SOURCE_DIR}/runtime/*.cpp
  ${CMAKE_SOURCE_DIR}/generic/*/*.cpp
  ${CMAKE_SOURCE_DIR}/bindings/*/*.cpp
  ${CMAKE_SOURCE_DIR}/startup/*.cpp)
list(APPEND VELMORA_MODULE_SOURCES ${VELMORA_HOST_SOURCES})
