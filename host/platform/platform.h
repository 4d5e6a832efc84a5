// The host bridge's only way to the operating system.
//
// A small set of services with one implementation per platform (POSIX here,
// platform_posix.cpp).  Wide strings are UTF-16 in char16_t on every
// platform.  Nothing here needs Python.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// The path of the running executable (the interpreter, not this module);
// empty when it cannot be told.
std::u16string executable_path();

// The value of an environment variable; an unset variable and an empty
// value both give nullopt, and so do a name that no variable can have
// (empty, or holding '=', a NUL or a lone surrogate) and a value that is not
// valid UTF-8 (it has no UTF-16 form), so that such a value counts as unset.
std::optional<std::u16string> get_env(std::u16string_view name);

struct DirEntry {
    std::u16string name;
    bool is_directory;
};

// Lists the entries of a directory, "." and ".." included when the system
// reports them, in the system's order.  nullopt when the listing cannot start
// or fails part way.  An entry's directory test follows symbolic links; an
// entry whose name is not valid UTF-8 is left out, since no UTF-16 path can
// name it.
std::optional<std::vector<DirEntry>> list_directory(const std::u16string& directory);

// True when a file or directory exists at the path.
bool path_exists(const std::u16string& path);

// The platform's path separator.
char16_t path_separator();

// Appends one path element with exactly one separator between the parts; an
// empty base gives the element alone.  Nothing is cut; nullopt when the
// result cannot be formed (a part with a NUL or a lone surrogate).  Leading
// separators of the element are dropped when the base is not empty; a base
// that ends with a separator gets none added.
std::optional<std::u16string> path_append(std::u16string_view base, std::u16string_view element);

// The offset of the file name part: the character after the last separator,
// or 0 when the path has none.
std::size_t file_name_offset(std::u16string_view path);

// Shared libraries.  A handle is an opaque reference; close_library drops it.
using LibraryHandle = void*;

// Opens the library at a full path; nullptr on failure.
LibraryHandle open_library(const std::u16string& path);

// Finds a library already loaded in the process by its file name alone,
// whatever directory it came from, and takes a reference on it; nullptr when
// none is loaded.
LibraryHandle find_loaded_library(std::u16string_view file_name);

void close_library(LibraryHandle library);

// The address of an exported symbol, or nullptr.
void* find_symbol(LibraryHandle library, const char* name);

// The text of the last failure of open_library, find_loaded_library or
// find_symbol in the process, for messages.
std::string last_library_error();

// This platform's file name for a library named by its Windows file name:
// "velmora.embed.nimbrel.dll" -> "libvelmora.embed.nimbrel.so" (a trailing
// ".dll", in any letter case, is dropped, "lib" put before and ".so" after).
// The one place where the names of outside libraries are mapped.
std::u16string library_file_name(std::u16string_view windows_file_name);

// UTF-16 <-> UTF-8.  to_utf8 throws std::range_error on an invalid UTF-16
// sequence (a lone surrogate); from_utf8 throws on invalid UTF-8.
std::string to_utf8(std::u16string_view text);
std::u16string from_utf8(std::string_view text);

}  // namespace velmora::platform
