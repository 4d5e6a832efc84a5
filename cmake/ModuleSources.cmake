# Sources of the extension module, in three parts (the platform layer is a
# library of its own, host/platform; the generated bindings come from
# tools/bindgen/bindgen.cmake):
#   VELMORA_RUNTIME_SOURCES  the host bridge, the runtime and the generic
#                            wrappers: a static library per interpreter, which
#                            the module and the C++ tests link
#   VELMORA_PACKAGE_SOURCES  the package without its submodules: the start-up
#                            (the module entry point and its steps) and the
#                            package module (bindings/root/root_module.cpp)
#   VELMORA_BINDING_SOURCES  the hand-written bindings: the members named
#                            "hand_written" and what they share
file(GLOB VELMORA_PACKAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/startup/*.cpp)
list(APPEND VELMORA_PACKAGE_SOURCES ${CMAKE_SOURCE_DIR}/bindings/root/root_module.cpp)
file(GLOB VELMORA_RUNTIME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/host/*.cpp
  ${CMAKE_SOURCE_DIR}/runtime/*.cpp
  ${CMAKE_SOURCE_DIR}/generic/*/*.cpp)
file(GLOB VELMORA_BINDING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bindings/*/*.cpp)
list(REMOVE_ITEM VELMORA_BINDING_SOURCES ${CMAKE_SOURCE_DIR}/bindings/root/root_module.cpp)
