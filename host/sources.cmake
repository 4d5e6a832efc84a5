# Sources of the extension module, in three parts (the platform layer is a
# library of its own, host/platform; the generated bindings come from
# tools/bindgen/bindgen.cmake):
#   VELMORA_RUNTIME_SOURCES  the host bridge, the runtime and the generic
#                            wrappers: a static library per interpreter, which
#                            the module and the C++ tests link
#   VELMORA_PACKAGE_SOURCES  the package without its submodules: the module
#                            entry point and the root module
#   VELMORA_BINDING_SOURCES  the hand-written bindings: the root's list of
#                            submodules and the members named "hand_written"
set(VELMORA_PACKAGE_SOURCES
  ${CMAKE_SOURCE_DIR}/host/module_entry.cpp
  ${CMAKE_SOURCE_DIR}/bindings/root/root_module.cpp)
file(GLOB VELMORA_RUNTIME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/host/*.cpp
  ${CMAKE_SOURCE_DIR}/runtime/*.cpp
  ${CMAKE_SOURCE_DIR}/generic/*/*.cpp)
list(REMOVE_ITEM VELMORA_RUNTIME_SOURCES ${VELMORA_PACKAGE_SOURCES})
file(GLOB VELMORA_BINDING_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/bindings/*/*.cpp)
list(REMOVE_ITEM VELMORA_BINDING_SOURCES ${VELMORA_PACKAGE_SOURCES})
