# Sources of the host bridge that go into the extension module.
list(APPEND VELMORA_MODULE_SOURCES
  ${CMAKE_SOURCE_DIR}/host/module_entry.cpp
)
