// The host record, the location of the runtime and the assemblies, the
// loading of the host library, the runtime start and the exit-time shutdown.
#include "host/clr_host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

constexpr std::u16string_view kHostLibraryName = u"velmora.embed.nimbrel.dll";
constexpr std::u16string_view kRuntimeLibraryName = u"coreclr.dll";
// locate_host appends an underscore and the family prefix to each of these two stems, so the
// prefix "velmora" reads NETCORE_WRAPPER_NETCORE_DIR_velmora and
// NETCORE_WRAPPER_ASSEMBLY_DIR_velmora.
constexpr std::u16string_view kNetcoreDirStem = u"NETCORE_WRAPPER_NETCORE_DIR";
constexpr std::u16string_view kAssemblyDirStem = u"NETCORE_WRAPPER_ASSEMBLY_DIR";
constexpr std::u16string_view kBriskenDir = u"brisken";

// Relaxed ordering is enough for this flag, since no other data is published through it; a thread
// that sees a change late only prints or skips a few lines.
std::atomic<bool> g_trace_enabled{false};

// Directory listings may include these two names; without the check collect_assembly_dirs would
// add the root and its parent as assembly directories.
bool is_dot_entry(const std::u16string& name) { return name == u"." || name == u".."; }

// Lists a root the way a "<root>\*" pattern would: the root itself, or the
// current directory for an empty root.
std::optional<std::vector<platform::DirEntry>> list_root(const std::u16string& root) {
    return platform::list_directory(root.empty() ? std::u16string(u".") : root);
}

// Fills one typed entry point of the record. The slot is assigned only after the null check, so a
// missing symbol throws and leaves the slot as it was.
template <class Fn>
void resolve(ClrHost& host, const char* name, Fn& slot) {
    void* address = host.library.symbol(name);
    if (address == nullptr) throw std::runtime_error(std::string("No such symbol: ") + name);
    slot = reinterpret_cast<Fn>(address);
}

// The lead byte carries the length mark and the top bits, each following byte six more bits.
// U+20AC takes the three-byte branch: 0xE0|0x2, 0x80|0x02, 0x80|0x2C, giving E2 82 AC. Surrogates
// and values above U+10FFFF are not checked here; lenient_utf8 passes neither.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_trace_blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool is_ascii_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A non-empty run of ASCII digits as an int32; throws when it does not fit.
std::int32_t parse_version_part(std::u16string_view digits, std::u16string_view whole_name) {
    // The limit is tested after every digit, so the 64-bit value never exceeds ten times the int32
    // maximum plus nine and cannot overflow, however long the run is. "2147483647" is accepted,
    // "2147483648" throws at its last digit.
    std::int64_t value = 0;
    for (char16_t c : digits) {
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            throw std::out_of_range("runtime version out of range in directory name '" +
                                    lenient_utf8(whole_name) + "'");
        }
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// DynamicLibrary

DynamicLibrary::~DynamicLibrary() { release(); }

// The source's handle is cleared so that only one of the two objects can close it; the temporary
// returned by load() is then destroyed without effect.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_), loaded_by_us_(other.loaded_by_us_) {
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test a self-assignment would close the library's own handle in release() and
    // then keep using it.
    if (this != &other) {
        release();
        handle_ = other.handle_;
        loaded_by_us_ = other.loaded_by_us_;
        other.handle_ = nullptr;
    }
    return *this;
}

// With free-on-destroy cleared this does nothing at all: the handle stays set and has_handle()
// stays true. get_clr_host relies on that to recognise a record that has already been through a
// start.
void DynamicLibrary::release() noexcept {
    if (handle_ != nullptr && free_on_destroy_) {
        platform::close_library(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return platform::find_symbol(handle_, name);
}

DynamicLibrary DynamicLibrary::load(const std::u16string& path, std::u16string_view file_name) {
    DynamicLibrary library;
    host_trace(u"Try get module...");
    // The loaded modules are searched by file name before the path is tried, so modules of the
    // family in one process share a single host library. In that case `path` is not used, even if
    // it points to another directory.
    if (platform::LibraryHandle found = platform::find_loaded_library(file_name)) {
        library.handle_ = found;
        library.loaded_by_us_ = false;
        host_trace(u"Using existed module...");
        return library;
    }
    host_trace(u"No existed module...");
    if (platform::LibraryHandle opened = platform::open_library(path)) {
        library.handle_ = opened;
        // This flag decides who owns the runtime: load_host loads the runtime library,
        // get_clr_host starts the domain and shutdown_host_at_exit stops it only when it is true.
        library.loaded_by_us_ = true;
        return library;
    }
    host_trace(u"No module...");
    host_trace(u"No: '%s'", path);
    library.release();
    throw std::runtime_error("DynamicLibrary::load");
}

// ---------------------------------------------------------------------------
// Location

std::optional<RuntimeVersion> parse_netcore_version(std::u16string_view name) {
    // Splits at the first dot after the prefix. "netcore3.1" gives 3 and 1; "netcore5" has no dot
    // and is rejected; "netcore3.1.4" leaves "1.4" as the minor part, which fails the digit test.
    // The prefix match is case-sensitive.
    constexpr std::u16string_view prefix = u"netcore";
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::u16string_view rest = name.substr(prefix.size());
    std::size_t dot = rest.find(u'.');
    if (dot == std::u16string_view::npos) return std::nullopt;
    std::u16string_view major = rest.substr(0, dot);
    std::u16string_view minor = rest.substr(dot + 1);
    auto all_digits = [](std::u16string_view part) {
        // std::all_of is true for an empty range, so the explicit test is what rejects "netcore.1"
        // and "netcore3.".
        return !part.empty() && std::all_of(part.begin(), part.end(), is_ascii_digit);
    };
    if (!all_digits(major) || !all_digits(minor)) return std::nullopt;
    return RuntimeVersion{parse_version_part(major, name), parse_version_part(minor, name)};
}

bool find_runtime_dir(const std::u16string& root, std::u16string_view library_file_name,
                      std::u16string& out_directory) {
    // `out_directory` is written only on success, so a caller's value survives each of the false
    // returns.
    auto entries = list_root(root);
    if (!entries) return false;
    std::vector<RuntimeDirCandidate> candidates;
    for (const platform::DirEntry& entry : *entries) {
        if (!entry.is_directory || is_dot_entry(entry.name)) continue;
        if (auto version = parse_netcore_version(entry.name)) {
            candidates.push_back(RuntimeDirCandidate{*version, entry.name});
        }
    }
    if (candidates.empty()) return false;
    // Versions are compared as numbers, not as text: netcore10.0 ranks above netcore9.0, and
    // netcore3.10 above netcore3.9. Sorting is ascending and the loop below walks backwards, so
    // the highest version is tried first. For equal versions, such as netcore3.1 and netcore3.01,
    // the one listed later is tried first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RuntimeDirCandidate& a, const RuntimeDirCandidate& b) {
                         if (a.version.major != b.version.major) return a.version.major < b.version.major;
                         return a.version.minor < b.version.minor;
                     });
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        // A path that cannot be formed rules the candidate out.
        std::optional<std::u16string> directory = platform::path_append(root, it->name);
        if (!directory) continue;
        std::optional<std::u16string> library = platform::path_append(*directory, library_file_name);
        if (!library) continue;
        // A directory with a matching name but without the library is passed over and the next
        // lower version is tried.
        if (platform::path_exists(*library)) {
            out_directory = std::move(*directory);
            return true;
        }
    }
    return false;
}

void collect_assembly_dirs(const std::u16string& root, std::vector<std::u16string>& list) {
    auto entries = list_root(root);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (!entry.is_directory || is_dot_entry(entry.name)) continue;
        std::optional<std::u16string> path = platform::path_append(root, entry.name);
        if (!path) continue;
        // Inserting at the front reverses the listing order: entries a, b, brisken and c end up as
        // c, b, a, brisken. The order matters because locate_host joins the list into the search
        // path as it stands.
        if (entry.name == kBriskenDir) {
            list.push_back(std::move(*path));
        } else {
            list.insert(list.begin(), std::move(*path));
        }
    }
}

std::u16string executable_directory(const std::u16string& executable_path) {
    // The offset is where the file name starts, so the part before it keeps its trailing
    // separator. Offset 0 means there is no directory part.
    std::size_t offset = platform::file_name_offset(executable_path);
    if (offset == 0) return executable_path;
    return executable_path.substr(0, offset);
}

void locate_host(ClrHost& host, const char* family_prefix) {
    host_trace(u"Initializing .NET Core host...");
    // A null prefix is read as empty, which still leaves the trailing underscore in both variable
    // names.
    const std::u16string prefix = platform::from_utf8(family_prefix ? family_prefix : "");

    host.executable_path = platform::executable_path();
    const std::u16string exe_dir = executable_directory(host.executable_path);

    std::u16string runtime_dir;
    std::u16string netcore_var = std::u16string(kNetcoreDirStem) + u"_" + prefix;
    std::optional<std::u16string> netcore_root = platform::get_env(netcore_var);
    // The executable's directory is used both when the variable is unset and when it is set but no
    // netcore directory under it holds the host library.
    if (!netcore_root ||
        !find_runtime_dir(*netcore_root, platform::library_file_name(kHostLibraryName), runtime_dir)) {
        runtime_dir = exe_dir;
    }
    host.runtime_dir = runtime_dir;
    host_trace(u"NETCORE_DIR: '%s'", host.runtime_dir);

    std::vector<std::u16string> dirs;
    std::u16string assembly_var = std::u16string(kAssemblyDirStem) + u"_" + prefix;
    // A set variable replaces the executable's directory completely, even when its root cannot be
    // listed; the list then holds only the runtime directory added below.
    if (std::optional<std::u16string> assembly_root = platform::get_env(assembly_var)) {
        collect_assembly_dirs(*assembly_root, dirs);
    } else {
        dirs.push_back(exe_dir);
    }
    // The runtime directory must be on the search path too. It is compared as exact text, so when
    // both fall back to the executable's directory it appears once; the same directory spelled
    // differently would be added again.
    if (std::find(dirs.begin(), dirs.end(), host.runtime_dir) == dirs.end()) {
        dirs.push_back(host.runtime_dir);
    }
    std::u16string joined;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (i != 0) joined += u';';
        joined += dirs[i];
    }
    host.assembly_dirs = std::move(joined);
    host_trace(u"PRODUCT_ASSEMBLY_DIR: '%s'", host.assembly_dirs);
}

// ---------------------------------------------------------------------------
// Loading, start and shutdown

void load_host(ClrHost& host, const char* family_prefix) {
    locate_host(host, family_prefix);

    const std::u16string library_file = platform::library_file_name(kHostLibraryName);
    std::optional<std::u16string> library_path = platform::path_append(host.runtime_dir, library_file);
    if (!library_path) throw std::runtime_error("DynamicLibrary::load");
    host_trace(u"Loading: '%s'", *library_path);
    host.library = DynamicLibrary::load(*library_path, library_file);
    host_trace(u"wrap dll loaded");
    // Cleared straight after opening, before anything below can throw, so that neither a failed
    // start nor the destruction of the static record unloads the library.
    host.library.set_free_on_destroy(false);

    resolve(host, "nimbrel_initialize", host.initialize);
    resolve(host, "nimbrel_create_delegate", host.create_delegate);
    resolve(host, "nimbrel_shutdown", host.shutdown);
    resolve(host, "nimbrel_is_domain_initialized", host.is_domain_initialized);

    // When another module had already loaded the host library, the runtime library is left to that
    // module and nimbrel_load is not even looked up.
    if (host.library.loaded_by_us()) {
        nimbrel_load_fn load = nullptr;
        resolve(host, "nimbrel_load", load);
        std::optional<std::u16string> runtime_path =
            platform::path_append(host.runtime_dir, platform::library_file_name(kRuntimeLibraryName));
        if (!runtime_path) throw std::runtime_error("init nimbrel");
        host_trace(u"Loading2: '%s'", *runtime_path);
        // Zero means failure here, the opposite of nimbrel_initialize, where zero means success.
        if (load(runtime_path->c_str()) == 0) throw std::runtime_error("init nimbrel");
    }
    host_trace(u".NET Core host ready.");
}

// Each key is paired by index with the values array in start_runtime. Adding or moving a key means
// changing that array and, for a new one, kDomainPropertyCount.
const char* const kDomainPropertyKeys[kDomainPropertyCount] = {
    "TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS", "NATIVE_DLL_SEARCH_DIRECTORIES",
    "AppDomainCompatSwitch",
};

void start_runtime(ClrHost& host) {
    if (host.domain_ready) return;
    host_trace(u"Creating default AppDomain...");
    // These two strings must stay alive until initialize returns or the exception has copied them,
    // because the values array and the call hold only pointers into them.
    const std::string dirs = platform::to_utf8(host.assembly_dirs);
    host_trace(u"APP_PATH: '%hs'", dirs);
    host_trace(u"APP_NI_PATHS: '%hs'", dirs);
    host_trace(u"NATIVE_DLL_SEARCH_DIRECTORIES: '%hs'", dirs);
    const std::string exe = platform::to_utf8(host.executable_path);
    host_trace(u"HOST_EXE_PATH: '%hs'", exe);

    const char* keys[kDomainPropertyCount];
    std::copy(std::begin(kDomainPropertyKeys), std::end(kDomainPropertyKeys), keys);
    const char* values[kDomainPropertyCount] = {
        "", dirs.c_str(), dirs.c_str(), dirs.c_str(), "UseLatestBehaviorWhenTFMNotSpecified",
    };
    // Guards a record that never went through load_host; the text matches the one resolve() throws
    // for a missing symbol.
    if (host.initialize == nullptr) throw std::runtime_error("No such symbol: nimbrel_initialize");
    std::int32_t result = host.initialize(exe.c_str(), kDomainName, kDomainPropertyCount, keys, values);
    if (result != 0) {
        throw CoreClrInitException(result, exe, kDomainName, keys, values, kDomainPropertyCount);
    }
    // Set only after success, so a refused start leaves the flag false and shutdown_host_at_exit
    // does not call the runtime.
    host.domain_ready = true;
    host_trace(u"Default AppDomain ready.");
}

ClrHost& get_clr_host(const char* family_prefix) {
    static ClrHost host;
    if (family_prefix == nullptr) return host;
    // A held library means a start was already tried, so nothing is run twice. Any stored failure
    // is reported again rather than returning a record whose entry points may be unresolved.
    if (host.library.has_handle()) {
        if (host.start_failure) throw std::runtime_error(*host.start_failure);
        return host;
    }
    try {
        // The switch is read first so that the location step can already be traced.
        read_trace_switch();
        load_host(host, family_prefix);
        if (host.library.loaded_by_us()) {
            start_runtime(host);
        } else {
            // A domain that is not yet running is no error here: the call succeeds with
            // domain_ready false.
            host.domain_ready = host.is_domain_initialized() != 0;
        }
    } catch (const std::exception& error) {
        // A failure before the library was opened, such as a missing file, stores nothing, so a
        // later call can try again. After opening, the text is copied because the exception object
        // does not outlive the handler. The first caller gets the original exception type, later
        // ones a std::runtime_error.
        if (host.library.has_handle()) host.start_failure = error.what();
        throw;
    }
    return host;
}

void shutdown_host_at_exit() {
    // Called without a prefix, so exiting never starts a runtime that was not in use.
    ClrHost& host = get_clr_host();
    if (host.shutdown != nullptr && host.domain_ready) {
        if (host.library.has_handle() && host.library.loaded_by_us()) {
            host_trace(u"Shutdowning .NET Core host...");
            std::int32_t result = host.shutdown();
            host_trace(u".NET Core host is down: %d", result);
        }
        // Cleared also when another module owns the runtime. A second call finds the flag false
        // and skips the shutdown call.
        host.domain_ready = false;
    }
    // After load_host has cleared free-on-destroy this keeps the handle, so a later get_clr_host
    // call with a prefix returns the record without starting the runtime again.
    host.library.release();
    host.executable_path.clear();
    host.runtime_dir.clear();
    host.assembly_dirs.clear();
}

CoreClrInitException::CoreClrInitException(std::int32_t result, std::string_view executable_path_utf8,
                                           std::string_view domain_name, const char* const* keys,
                                           const char* const* values, int property_count) {
    char hex[16];
    // The cast to unsigned shows a negative result as its 32-bit pattern: -1 prints as ffffffff.
    // Eight digits and the terminator fit the buffer.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(static_cast<std::uint32_t>(result)));
    message_ = "coreclr_initialize failed (0x";
    message_ += hex;
    message_ += ") [<APP_DOMAIN_NAME>='";
    message_ += domain_name;
    message_ += "',<HOST_EXE_PATH>='";
    message_ += executable_path_utf8;
    message_ += "'";
    for (int i = 0; i < property_count; ++i) {
        message_ += ",<";
        // Appending a null pointer to a std::string is undefined, so null keys and values are
        // shown as empty text.
        message_ += keys[i] ? keys[i] : "";
        message_ += ">='";
        message_ += values[i] ? values[i] : "";
        message_ += "'";
    }
    message_ += "]";
}

// ---------------------------------------------------------------------------
// Tracing

std::int32_t parse_trace_value(std::u16string_view text) {
    // Reading stops at the first character that does not fit: " +12abc" gives 12, "-7" gives -7,
    // and "on" or a lone sign gives 0.
    std::size_t i = 0;
    while (i < text.size() && is_trace_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    // One above the int32 maximum, so that -2147483648 can still be reached. Holding the value at
    // this limit after each digit also keeps the 64-bit product from overflowing on long input.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && is_ascii_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > limit) value = limit;
    }
    if (negative) return static_cast<std::int32_t>(std::max(-value, std::int64_t{std::numeric_limits<std::int32_t>::min()}));
    return static_cast<std::int32_t>(std::min(value, std::int64_t{std::numeric_limits<std::int32_t>::max()}));
}

bool host_trace_enabled() { return g_trace_enabled.load(std::memory_order_relaxed); }

void set_host_trace_enabled(bool enabled) { g_trace_enabled.store(enabled, std::memory_order_relaxed); }

void read_trace_switch() {
    // Tracing that is already on is never turned off here, whatever the variable holds.
    if (host_trace_enabled()) return;
    std::optional<std::u16string> value = platform::get_env(u"COREHOST_TRACE");
    if (!value) return;
    if (parse_trace_value(*value) > 0) {
        set_host_trace_enabled(true);
        host_trace(u"%s", u"CLR host tracing enabled");
    }
}

std::string lenient_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        // The index test comes before the next unit is read, so a high surrogate at the very end
        // falls through to the replacement branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra increment below skips the low half, which was consumed with it.
            char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            append_utf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::string format_trace(std::u16string_view format, std::initializer_list<TraceArg> args) {
    std::string out;
    auto next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        std::size_t percent = format.find(u'%', i);
        // Copies the literal text up to the next percent sign, or to the end when there is none.
        // Cutting at a percent sign cannot split a surrogate pair.
        out += lenient_utf8(format.substr(i, percent == std::u16string_view::npos ? std::u16string_view::npos
                                                                                  : percent - i));
        if (percent == std::u16string_view::npos) break;
        std::u16string_view rest = format.substr(percent);
        std::size_t directive = 0;
        if (rest.substr(0, 2) == u"%%") {
            out += '%';
            i = percent + 2;
            continue;
        }
        if (rest.substr(0, 2) == u"%s" || rest.substr(0, 2) == u"%d") {
            directive = 2;
        } else if (rest.substr(0, 3) == u"%hs") {
            directive = 3;
        }
        // For "%x" only the percent sign is kept and the x follows as literal text in the next
        // round. For a "%s" with no argument left, the whole directive is kept. Either way the
        // index advances, so the loop ends.
        if (directive == 0 || next == args.end()) {
            // Unknown directive, or none left to fill it: keep it as written.
            std::size_t keep = directive == 0 ? 1 : directive;
            out += lenient_utf8(rest.substr(0, keep));
            i = percent + keep;
            continue;
        }
        // The directive only decided how many characters to skip; the argument's own kind decides
        // how it is printed. Arguments left over at the end are ignored.
        switch (next->kind) {
            case TraceArg::Kind::wide: out += lenient_utf8(next->wide); break;
            case TraceArg::Kind::narrow: out += next->narrow; break;
            case TraceArg::Kind::integer: out += std::to_string(next->integer); break;
        }
        ++next;
        i = percent + directive;
    }
    return out;
}

void write_trace_line(const std::string& line) {
    // Written by length, so percent signs and null characters in the line come out unchanged.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fwrite("\r\n", 1, 2, stdout);
    std::fflush(stdout);
}

}  // namespace velmora
