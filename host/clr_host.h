// The process-wide host record: where the .NET runtime and the interop
// assemblies live, the host library that loads the runtime, its resolved
// entry points and whether the runtime domain is running.
//
// Nothing here needs Python: the record is filled while the module starts
// (start_host) and read by every delegate binding afterwards.  Loading and
// starting report failures by throwing (std::runtime_error and
// CoreClrInitException); start_host turns them into a Python TypeError.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/platform/platform.h"
#include "velmora/clr_abi.h"

namespace velmora {

// One loaded native library.  Releasing it closes the library only when it
// holds a handle and free-on-destroy is set; the host record clears that flag
// once the host library is open, so the host library is never unloaded.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    // Takes the other's handle and loaded-by-us flag and clears its handle;
    // free-on-destroy is this object's own (set for a new one).
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    // Releases this object first, then takes over as the move constructor.
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Uses a library of that file name that is already loaded in the
    // process (from any directory), else opens the one at `path`.  Throws
    // std::runtime_error "DynamicLibrary::load" when neither works.
    static DynamicLibrary load(const std::u16string& path, std::u16string_view file_name);

    void release() noexcept;
    // The address of an exported symbol, or nullptr (also without a handle).
    void* symbol(const char* name) const;

    bool has_handle() const { return handle_ != nullptr; }
    bool loaded_by_us() const { return loaded_by_us_; }
    bool free_on_destroy() const { return free_on_destroy_; }
    void set_free_on_destroy(bool value) { free_on_destroy_ = value; }

private:
    bool free_on_destroy_ = true;
    platform::LibraryHandle handle_ = nullptr;
    bool loaded_by_us_ = false;
};

struct ClrHost {
    std::u16string executable_path;
    std::u16string runtime_dir;     // NETCORE_DIR
    std::u16string assembly_dirs;   // PRODUCT_ASSEMBLY_DIR, joined with ';'
    DynamicLibrary library;
    nimbrel_initialize_fn initialize = nullptr;
    nimbrel_create_delegate_fn create_delegate = nullptr;
    nimbrel_shutdown_fn shutdown = nullptr;
    nimbrel_is_domain_initialized_fn is_domain_initialized = nullptr;
    bool domain_ready = false;

    // Set when a start failed after the host library was opened: the text of
    // that failure.  Such a record is never used to start again; every later
    // start attempt fails with the same text (see get_clr_host).
    std::optional<std::string> start_failure;
};

// The process-wide record, created on the first call.
//
// With a package family prefix ("velmora"), a call while the record holds no
// host library runs the start: the trace switch, the location of the
// directories, the loading of the host library and then either the start of
// the runtime (when this module opened the library) or the question whether
// a domain is already running (when another module of the family had loaded
// it).  It throws whatever the start throws.  A call while the record holds
// a library returns it at once, or throws std::runtime_error with the stored
// text when that earlier start failed part-way (a half-opened host is never
// restarted, and no entry point that was not resolved is ever called).
//
// Without a prefix (every caller after the module's start-up) the record is
// returned as it is and nothing is started; create_delegate then answers an
// error number when the host library is not ready.
ClrHost& get_clr_host(const char* family_prefix = nullptr);

// The location step: executable path, runtime directory and assembly
// directories of the record, from the environment variables built from the
// prefix.  Traces its decisions.  Throws std::out_of_range for a runtime
// version number too large for an int32.
void locate_host(ClrHost& host, const char* family_prefix);

// The location step, then opening the host library into the record and
// resolving its entry points (and loading the runtime library when this
// module opened the host library itself).  Throws on failure.
void load_host(ClrHost& host, const char* family_prefix);

// Creates the runtime domain unless the record says it is ready; throws
// CoreClrInitException when the runtime refuses.
void start_runtime(ClrHost& host);

// The exit-time shutdown: the runtime is shut down only by the module that
// opened the host library and only while the domain is ready; the flag is
// cleared in every case.  Safe to call more than once.
void shutdown_host_at_exit();

// The runtime domain's name and its five properties, in the order they are
// handed to the host library.
inline constexpr const char* kDomainName = "VelmoraCLRHostDomain";
inline constexpr int kDomainPropertyCount = 5;
extern const char* const kDomainPropertyKeys[kDomainPropertyCount];

// Thrown when the runtime refuses to create its domain.
class CoreClrInitException : public std::exception {
public:
    CoreClrInitException(std::int32_t result, std::string_view executable_path_utf8,
                         std::string_view domain_name, const char* const* keys,
                         const char* const* values, int property_count);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// ---------------------------------------------------------------------------
// Location rules, exposed for the start-up and for tests.

struct RuntimeVersion {
    std::int32_t major;
    std::int32_t minor;
};

struct RuntimeDirCandidate {
    RuntimeVersion version;
    std::u16string name;
};

// "netcore<major>.<minor>" with both parts non-empty ASCII digit strings;
// nullopt for every other name.  Throws std::out_of_range when a part does
// not fit an int32.
std::optional<RuntimeVersion> parse_netcore_version(std::u16string_view name);

// The highest netcoreX.Y subdirectory of `root` that holds the library
// file, in numeric order.  False when the root cannot be listed or no
// candidate holds the library.
bool find_runtime_dir(const std::u16string& root, std::u16string_view library_file_name,
                      std::u16string& out_directory);

// Adds the subdirectories of `root` to `list`: each at the front, except the
// one named exactly "brisken", which goes at the end.  Nothing when the root
// cannot be listed.
void collect_assembly_dirs(const std::u16string& root, std::vector<std::u16string>& list);

// The directory part of an executable path, its last separator included; a
// path without a separator is its own directory.
std::u16string executable_directory(const std::u16string& executable_path);

// ---------------------------------------------------------------------------
// Tracing.

// The integer reading of the trace switch's value: leading white space, an
// optional sign and decimal digits; anything else reads as 0, and values
// beyond the int32 range are clamped.
std::int32_t parse_trace_value(std::u16string_view text);

// Reads COREHOST_TRACE while tracing is off; a value above 0 turns tracing
// on for the rest of the process.
void read_trace_switch();

bool host_trace_enabled();
// Turns tracing on or off (tests).
void set_host_trace_enabled(bool enabled);

// One argument of a trace line: a wide string (%s), a narrow UTF-8 string
// (%hs) or an integer (%d).  Each directive takes the next argument as what
// it is, whatever the directive's letter says.
struct TraceArg {
    enum class Kind { wide, narrow, integer };
    Kind kind;
    std::u16string_view wide;
    std::string_view narrow;
    long long integer = 0;

    TraceArg(const std::u16string& s) : kind(Kind::wide), wide(s) {}
    TraceArg(std::u16string_view s) : kind(Kind::wide), wide(s) {}
    TraceArg(const char16_t* s) : kind(Kind::wide), wide(s ? s : u"") {}
    TraceArg(const std::string& s) : kind(Kind::narrow), narrow(s) {}
    TraceArg(std::string_view s) : kind(Kind::narrow), narrow(s) {}
    TraceArg(const char* s) : kind(Kind::narrow), narrow(s ? s : "") {}
    TraceArg(int v) : kind(Kind::integer), integer(v) {}
    TraceArg(long v) : kind(Kind::integer), integer(v) {}
    TraceArg(long long v) : kind(Kind::integer), integer(v) {}
};

// Expands a trace format to UTF-8 ("%%" is a percent sign; an unknown
// directive or one without an argument is kept as written).  Wide text that
// is not valid UTF-16 shows U+FFFD for the bad units.
std::string format_trace(std::u16string_view format, std::initializer_list<TraceArg> args);

// Writes one line and "\r\n" to the process's standard output and flushes.
void write_trace_line(const std::string& line);

template <class... Args>
void host_trace(std::u16string_view format, const Args&... args) {
    if (!host_trace_enabled()) return;
    write_trace_line(format_trace(format, {TraceArg(args)...}));
}

// UTF-16 to UTF-8 that never fails (lone surrogates become U+FFFD).
std::string lenient_utf8(std::u16string_view text);

}  // namespace velmora
