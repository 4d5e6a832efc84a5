// The platform layer on POSIX systems with the GNU dynamic loader.
//
// Paths, environment names and values and library names are UTF-8 bytes on
// this side and UTF-16 on the caller's; every conversion is strict, so a
// string that cannot be represented exactly on the other side is never
// passed on in a damaged form.

#include "host/platform/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace velmora::platform {

namespace {

// The text of the last failure of a library call made through this layer.
// One for the process, not one per thread: the leak checker of the sanitizer
// build can crash at exit on the dynamic thread-local storage of a library
// that was itself loaded with dlopen, as this layer is inside the module.
// Never destroyed, so that exit-time code may still load libraries.
struct LibraryError {
    std::mutex lock;
    std::string text;
};

LibraryError& library_error() {
    static LibraryError* const slot = new LibraryError;
    return *slot;
}

void set_library_error_text(const char* text) {
    LibraryError& slot = library_error();
    std::lock_guard<std::mutex> hold(slot.lock);
    slot.text = text;
}

// Takes dlerror's text, which is per thread, right after the failing call.
void set_library_error(const char* fallback) {
    const char* text = dlerror();
    set_library_error_text(text != nullptr ? text : fallback);
}

// The UTF-8 form of a string that is handed to the system as a C string:
// nullopt when it holds a NUL (the system would see a shorter string) or is
// not valid UTF-16.
std::optional<std::string> to_system_string(std::u16string_view text) {
    if (text.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    try {
        return to_utf8(text);
    } catch (const std::range_error&) {
        return std::nullopt;
    }
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// ---------------------------------------------------------------------------
// Text

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (is_high_surrogate(text[i])) {
            if (i + 1 >= text.size() || !is_low_surrogate(text[i + 1])) {
                throw std::range_error("to_utf8: unpaired high surrogate in UTF-16 text");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (is_low_surrogate(text[i])) {
            throw std::range_error("to_utf8: unpaired low surrogate in UTF-16 text");
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string from_utf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte_at(i);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t cp;
        // The accepted range of the second byte narrows for the leads whose
        // other values would be overlong, surrogates or above U+10FFFF.
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0) {
                second_min = 0xA0;
            } else if (lead == 0xED) {
                second_max = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0) {
                second_min = 0x90;
            } else if (lead == 0xF4) {
                second_max = 0x8F;
            }
        } else {
            throw std::range_error("from_utf8: invalid lead byte in UTF-8 text");
        }
        if (text.size() - i < length) {
            throw std::range_error("from_utf8: truncated sequence in UTF-8 text");
        }
        const unsigned char second = byte_at(i + 1);
        if (second < second_min || second > second_max) {
            throw std::range_error(is_continuation(second)
                                       ? "from_utf8: overlong, surrogate or out-of-range sequence in UTF-8 text"
                                       : "from_utf8: truncated sequence in UTF-8 text");
        }
        cp = (cp << 6) | (second & 0x3F);
        for (std::size_t k = 2; k < length; ++k) {
            const unsigned char next = byte_at(i + k);
            if (!is_continuation(next)) {
                throw std::range_error("from_utf8: truncated sequence in UTF-8 text");
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        i += length;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Process and environment

std::u16string executable_path() {
    // readlink neither terminates the text nor says whether it was cut, so
    // the buffer grows until the link fits with room to spare.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    try {
        return from_utf8(buffer);
    } catch (const std::range_error&) {
        // A path that is not UTF-8 has no exact UTF-16 form.
        return {};
    }
}

std::optional<std::u16string> get_env(std::u16string_view name) {
    if (name.empty() || name.find(u'=') != std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> narrow_name = to_system_string(name);
    if (!narrow_name) {
        return std::nullopt;
    }
    const char* value = std::getenv(narrow_name->c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    try {
        return from_utf8(value);
    } catch (const std::range_error&) {
        // Bytes that are not UTF-8 have no UTF-16 form: such a value names no
        // path the host library could be handed, and no number.
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Files and paths

std::optional<std::vector<DirEntry>> list_directory(const std::u16string& directory) {
    const std::optional<std::string> path = to_system_string(directory);
    if (!path) {
        return std::nullopt;
    }
    // Closed on every way out, an allocation failure included.
    const std::unique_ptr<DIR, int (*)(DIR*)> owner(opendir(path->c_str()), closedir);
    DIR* const stream = owner.get();
    if (stream == nullptr) {
        return std::nullopt;
    }
    std::vector<DirEntry> entries;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(stream);
        if (entry == nullptr) {
            failed = errno != 0;
            break;
        }
        std::u16string name;
        try {
            name = from_utf8(entry->d_name);
        } catch (const std::range_error&) {
            // A name that is not UTF-8 cannot be named by a caller; leave it out.
            continue;
        }
        bool is_directory = false;
        if (entry->d_type == DT_DIR) {
            is_directory = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link counts as what it points to; a file system that does not
            // fill in the type is asked directly.
            struct stat info;
            is_directory = fstatat(dirfd(stream), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(DirEntry{std::move(name), is_directory});
    }
    if (failed) {
        return std::nullopt;
    }
    return entries;
}

bool path_exists(const std::u16string& path) {
    const std::optional<std::string> narrow = to_system_string(path);
    if (!narrow) {
        return false;
    }
    struct stat info;
    return stat(narrow->c_str(), &info) == 0;
}

char16_t path_separator() { return u'/'; }

std::optional<std::u16string> path_append(std::u16string_view base, std::u16string_view element) {
    if (!to_system_string(base) || !to_system_string(element)) {
        return std::nullopt;
    }
    if (base.empty()) {
        return std::u16string(element);
    }
    const std::size_t start = element.find_first_not_of(path_separator());
    if (start == std::u16string_view::npos) {
        element = {};
    } else {
        element.remove_prefix(start);
    }
    std::u16string joined;
    joined.reserve(base.size() + 1 + element.size());
    joined.append(base);
    if (joined.back() != path_separator()) {
        joined.push_back(path_separator());
    }
    joined.append(element);
    return joined;
}

std::size_t file_name_offset(std::u16string_view path) {
    const std::size_t last = path.rfind(path_separator());
    return last == std::u16string_view::npos ? 0 : last + 1;
}

// ---------------------------------------------------------------------------
// Shared libraries

LibraryHandle open_library(const std::u16string& path) {
    const std::optional<std::string> narrow = to_system_string(path);
    if (!narrow) {
        set_library_error_text("open_library: the path cannot be passed to the system");
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(narrow->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        set_library_error("open_library: the library cannot be opened");
    }
    return handle;
}

namespace {

struct LoadedSearch {
    std::string_view file_name;
    std::vector<std::string> paths;
};

int collect_matching_object(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<LoadedSearch*>(data);
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        return 0;
    }
    const std::string_view path(info->dlpi_name);
    const std::size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (base == search->file_name) {
        search->paths.emplace_back(path);
    }
    return 0;
}

}  // namespace

LibraryHandle find_loaded_library(std::u16string_view file_name) {
    const std::optional<std::string> narrow = to_system_string(file_name);
    if (!narrow || narrow->empty() || narrow->find('/') != std::string::npos) {
        set_library_error_text("find_loaded_library: not a file name");
        return nullptr;
    }
    // The loader's list is walked first and the references taken after, so
    // no loader call is made while the walk holds the loader's lock.
    LoadedSearch search{*narrow, {}};
    dl_iterate_phdr(collect_matching_object, &search);
    for (const std::string& path : search.paths) {
        // The name exactly as the loader keeps it matches that object without
        // a new look at the file system; NOLOAD never loads anything new.
        dlerror();
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            return handle;
        }
    }
    set_library_error_text("find_loaded_library: no loaded library of that name");
    return nullptr;
}

void close_library(LibraryHandle library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

void* find_symbol(LibraryHandle library, const char* name) {
    // A null handle would make dlsym search the whole process.
    if (library == nullptr || name == nullptr) {
        set_library_error_text("find_symbol: no library or no name");
        return nullptr;
    }
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr) {
        set_library_error("find_symbol: the symbol has a null address");
    }
    return address;
}

std::string last_library_error() {
    LibraryError& slot = library_error();
    std::lock_guard<std::mutex> hold(slot.lock);
    return slot.text;
}

std::u16string library_file_name(std::u16string_view windows_file_name) {
    std::u16string_view stem = windows_file_name;
    if (stem.size() >= 4) {
        const std::u16string_view suffix = stem.substr(stem.size() - 4);
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (suffix[0] == u'.' && lower(suffix[1]) == u'd' && lower(suffix[2]) == u'l' && lower(suffix[3]) == u'l') {
            stem.remove_suffix(4);
        }
    }
    std::u16string name = u"lib";
    name.append(stem);
    name.append(u".so");
    return name;
}

}  // namespace velmora::platform
