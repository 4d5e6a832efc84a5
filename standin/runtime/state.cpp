// Process-wide state, callbacks, exceptions, journal, rules and text helpers.
#include "standin/runtime/state.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "standin/common/missing_rules.h"
#include "standin/common/utf8.h"

namespace standin {
namespace detail {

// Holds one process-wide State: a type registry filled with built-in types on first use, host
// callbacks, the last exception, a call journal and the missing and raise rules. A recursive mutex
// guards it, while two atomic flags let calls skip the lock when there is nothing to journal or
// raise. read_environment fills the rules, keyed by rule_key; enter then journals a call and looks
// up its raise rule. Raised errors are first recorded as the last exception and then passed to the
// exception callback after the local lock is released. The UTF-8 and UTF-16 helpers convert texts
// on their way to the callbacks.
TypeInfo* add_type_locked(State& s, std::string_view name, const TypeInfo* base, bool is_value,
                          bool is_interface) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    info->token = s.next_token++;
    info->base = base;
    info->is_value_type = is_value;
    info->is_interface = is_interface;
    // The map takes over the unique_ptr below, but the object itself stays where it is, so this
    // bare pointer remains valid for types_by_token, for the base links of derived types and for
    // the caller.
    TypeInfo* raw = info.get();
    s.types_by_token[raw->token] = raw;
    s.types.emplace(raw->name, std::move(info));
    return raw;
}

namespace {

// Order matters twice here. A base must be added before the types derived from it, because its
// pointer is passed in, and tokens come from a running counter, so inserting or moving a line
// shifts the tokens of the types after it.
void add_builtin_types(State& s) {
    // Added directly: define_type would lock and look up System.Object.
    auto add = [&s](const char* name, const TypeInfo* base, bool is_value, bool is_interface) {
        return add_type_locked(s, name, base, is_value, is_interface);
    };
    TypeInfo* object = add("System.Object", nullptr, false, false);
    TypeInfo* value_type = add("System.ValueType", object, false, false);
    TypeInfo* disposable = add("System.IDisposable", nullptr, false, true);
    TypeInfo* comparable = add("System.IComparable", nullptr, false, true);
    TypeInfo* cloneable = add("System.ICloneable", nullptr, false, true);
    TypeInfo* enumerable = add("System.Collections.IEnumerable", nullptr, false, true);
    TypeInfo* enumerator = add("System.Collections.IEnumerator", nullptr, false, true);
    // The value flag is false although the base is System.ValueType: as in .NET, System.Enum
    // itself is a reference type and the concrete enums are the value types.
    add("System.Enum", value_type, false, false);
    TypeInfo* string = add("System.String", object, false, false);
    string->interfaces = {comparable, cloneable, enumerable};
    for (const char* name : {"System.Boolean", "System.Int32", "System.Int64", "System.Double"}) {
        TypeInfo* t = add(name, value_type, true, false);
        t->interfaces = {comparable};
    }
    TypeInfo* member_info = add("System.Reflection.MemberInfo", object, false, false);
    TypeInfo* type = add("System.Type", member_info, false, false);
    add("System.RuntimeType", type, false, false);

    TypeInfo* exception = add("System.Exception", object, false, false);
    TypeInfo* system = add("System.SystemException", exception, false, false);
    TypeInfo* argument = add("System.ArgumentException", system, false, false);
    add("System.ArgumentNullException", argument, false, false);
    add("System.ArgumentOutOfRangeException", argument, false, false);
    TypeInfo* invalid_operation = add("System.InvalidOperationException", system, false, false);
    add("System.ObjectDisposedException", invalid_operation, false, false);
    add("System.NullReferenceException", system, false, false);
    add("System.InvalidCastException", system, false, false);
    add("System.NotSupportedException", system, false, false);
    add("System.NotImplementedException", system, false, false);
    add("System.IndexOutOfRangeException", system, false, false);
    add("System.FormatException", system, false, false);
    TypeInfo* arithmetic = add("System.ArithmeticException", system, false, false);
    add("System.OverflowException", arithmetic, false, false);
    TypeInfo* io = add("System.IO.IOException", system, false, false);
    add("System.IO.FileNotFoundException", io, false, false);
    add("System.Collections.Generic.KeyNotFoundException", system, false, false);

    // Collections, enumerators and streams (collections.cpp).
    TypeInfo* collection = add("System.Collections.ICollection", nullptr, false, true);
    collection->interfaces = {enumerable};
    TypeInfo* list = add("System.Collections.IList", nullptr, false, true);
    list->interfaces = {collection, enumerable};
    TypeInfo* array = add("System.Array", object, false, false);
    array->interfaces = {cloneable, list};
    TypeInfo* array_list = add("System.Collections.ArrayList", object, false, false);
    array_list->interfaces = {list, cloneable};
    TypeInfo* collection_base = add("System.Collections.CollectionBase", object, false, false);
    collection_base->interfaces = {list};
    TypeInfo* read_only_base = add("System.Collections.ReadOnlyCollectionBase", object, false, false);
    read_only_base->interfaces = {collection};
    TypeInfo* collection_enumerator = add("System.Collections.CollectionEnumerator", object, false, false);
    collection_enumerator->interfaces = {enumerator, cloneable};
    TypeInfo* stream = add("System.IO.Stream", object, false, false);
    stream->interfaces = {disposable};
    add("System.IO.MemoryStream", stream, false, false);
    add("Velmora.Standin.PythonValue", object, false, false);
}

}  // namespace

// The instance is built once, under the language's lock for local statics, and is not destroyed at
// exit, so code running in late destructors can still reach it. The initializer passes the new
// State along by reference; calling state() from inside it would re-enter the initialization of
// the same static, which is undefined.
State& state() {
    static State* instance = [] {
        auto* s = new State;
        add_builtin_types(*s);
        return s;
    }();
    return *instance;
}

// Rules and lookups must build their keys here so that they match exactly: "A.B" and "Run" give
// "A.B::Run". The comparison is case-sensitive and knows nothing of overloads.
std::string rule_key(std::string_view type, std::string_view method) {
    std::string key;
    // The extra 2 is the length of the "::" separator, so the key is built with a single
    // allocation at most.
    key.reserve(type.size() + method.size() + 2);
    key.append(type).append("::").append(method);
    return key;
}

// Accepts blanks around the number, one sign and a decimal or 0x-prefixed magnitude. Empty text,
// trailing characters and values outside the range give nullopt rather than a clamped number.
std::optional<std::int32_t> parse_int32(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // At least one digit must follow the prefix. A bare "0x" stays in base 10, where parsing stops
    // at the x and the text is rejected below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    // Parsing into an unsigned 64-bit value leaves room to check the 32-bit limits afterwards. It
    // also makes from_chars refuse a second sign, so "+-5" fails.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars stops quietly at the first character that does not fit, so the end position has
    // to be compared as well; otherwise "12abc" would count as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Hexadecimal text names a 32-bit pattern, not a signed amount, so the full unsigned range is
    // allowed: "0xFFFFFFFF" gives -1. A minus sign negates in two's complement, so "-0x1" gives ~1
    // + 1 = 0xFFFFFFFF, also -1.
    if (base == 16) {
        if (magnitude > 0xffffffffull) return std::nullopt;
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative) bits = ~bits + 1u;
        return static_cast<std::int32_t>(bits);
    }
    if (negative) {
        // The negative side reaches one further than the positive: "-2147483648" is accepted while
        // "2147483648" is not. Negating in 64 bits keeps that lowest value from overflowing.
        if (magnitude > 0x80000000ull) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 0x7fffffffull) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls each with the trimmed, non-empty parts in order, so "a, ,b," yields a and b. The parts are
// views into the given text and must not outlive it.
template <class F>
void split(std::string_view text, char separator, F each) {
    while (true) {
        std::size_t at = text.find(separator);
        std::string_view part = trim(text.substr(0, at));
        if (!part.empty()) each(part);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
}

// Splits at the first "::", so a later "::" stays in the method. Both sides must be non-empty
// after trimming. The outputs may already be overwritten when this returns false, so use them on
// success alone.
bool split_pair(std::string_view text, std::string& type, std::string& method) {
    std::size_t at = text.find("::");
    if (at == std::string_view::npos || at == 0 || at + 2 >= text.size()) return false;
    type = std::string(trim(text.substr(0, at)));
    method = std::string(trim(text.substr(at + 2)));
    return !type.empty() && !method.empty();
}

void warn(const char* variable, std::string_view entry) {
    // The precision argument is needed because the entry is a view into a longer string and is not
    // terminated at its own end.
    std::fprintf(stderr, "stand-in runtime: ignoring malformed %s entry '%.*s'\n", variable,
                 static_cast<int>(entry.size()), entry.data());
}

}  // namespace

// Takes no lock itself, though it writes the shared rule tables. Malformed entries are reported to
// stderr and skipped, and the remaining entries still apply.
void read_environment(State& s) {
    if (const char* missing = std::getenv("VELMORA_STANDIN_MISSING")) {
        split(missing, ',', [&s](std::string_view entry) {
            std::string type, method;
            if (split_pair(entry, type, method)) {
                s.missing.insert(rule_key(type, method));
                // The pair is also kept unjoined because check_environment_rules needs type and
                // method separately. This must follow the insert above, since the strings are
                // moved from here.
                s.environment_missing.emplace_back(std::move(type), std::move(method));
            } else
                warn("VELMORA_STANDIN_MISSING", entry);
        });
    }
    if (const char* raise = std::getenv("VELMORA_STANDIN_RAISE")) {
        // Entries have the form Type::Method=ExceptionType:message. They are separated by
        // semicolons, not commas, so a message may contain commas but no semicolon.
        split(raise, ';', [&s](std::string_view entry) {
            std::size_t eq = entry.find('=');
            std::string type, method;
            if (eq == std::string_view::npos || !split_pair(entry.substr(0, eq), type, method)) {
                warn("VELMORA_STANDIN_RAISE", entry);
                return;
            }
            std::string_view rhs = entry.substr(eq + 1);
            std::size_t colon = rhs.find(':');
            RaiseRule rule;
            rule.exception_type = std::string(trim(rhs.substr(0, colon)));
            // The first colon ends the exception type; later colons belong to the message.
            // "A::B=X: a:b" gives type "X" and message " a:b", with the leading blank kept.
            // Without a colon the message is an empty string, not an absent one.
            rule.message = colon == std::string_view::npos ? std::string() : std::string(rhs.substr(colon + 1));
            if (rule.exception_type->empty()) {
                warn("VELMORA_STANDIN_RAISE", entry);
                return;
            }
            // A later entry for the same method replaces the earlier one.
            s.raises[rule_key(type, method)] = std::move(rule);
            // enter() tests this flag before taking the lock. Without it, and with journaling off,
            // the rule just stored would not be consulted.
            s.any_raises = true;
        });
    }
    if (const char* journal = std::getenv("VELMORA_STANDIN_JOURNAL")) {
        if (std::string_view(journal) == "0")
            s.journaling = false;
        else if (std::string_view(journal) == "1")
            s.journaling = true;
        else
            warn("VELMORA_STANDIN_JOURNAL", journal);
    }
    if (const char* init = std::getenv("VELMORA_STANDIN_INIT_RESULT")) {
        // A variable that is set but empty counts as unset and gives no warning, unlike the
        // journal variable above, where an empty value is reported.
        if (*init) {
            if (auto value = parse_int32(init))
                s.init_result = *value;
            else
                warn("VELMORA_STANDIN_INIT_RESULT", init);
        }
    }
}

// Reports rules whose type the assembly does not know. The result of the method lookup is not
// used, so a rule with a known type passes here whatever its method name.
void check_environment_rules(const State& s, const Assembly& assembly, std::string_view name) {
    for (const auto& [type, method] : s.environment_missing) {
        std::int32_t type_known = 0;
        assembly.lookup(type.c_str(), method.c_str(), &type_known);
        if (type_known) continue;
        report_unknown_missing_rule("stand-in runtime", type, method, name);
    }
}

}  // namespace detail

using detail::state;

std::recursive_mutex& runtime_mutex() { return state().mutex; }

// ---------------------------------------------------------------------------
// Callbacks

Callbacks callbacks() {
    // Hands out a copy, so callers can invoke the function pointers after the lock is gone. The
    // tables behind pointer members such as object_api are not copied and must stay alive while
    // they are registered.
    auto& s = state();
    Lock lock(s.mutex);
    return s.callbacks;
}

// Replaces one callback field under the lock. Passing null unregisters it, and the helpers below
// then return null or do nothing.
#define STANDIN_SETTER(function, field, type)  \
    void function(type value) {                \
        auto& s = state();                     \
        Lock lock(s.mutex);                    \
        s.callbacks.field = value;             \
    }
STANDIN_SETTER(set_exception_callback, exception, RaiseProxyErrorFn)
STANDIN_SETTER(set_catch_and_clear_callback, catch_and_clear, FormatPendingErrorFn)
STANDIN_SETTER(set_u16_string_builder, u16_string, BuildU16StringFn)
STANDIN_SETTER(set_py_str_builder, py_str, BuildPyStrFn)
STANDIN_SETTER(set_py_str_unraisable_builder, py_str_unraisable, BuildPyStrFn)
STANDIN_SETTER(set_py_bytes_builder, py_bytes, BuildPyBytesFn)
STANDIN_SETTER(set_object_api, object_api, const ObjectApiCallbacks*)
STANDIN_SETTER(set_static_table, static_table, const void*)
STANDIN_SETTER(set_generic_table, generic_table, const void* const*)
#undef STANDIN_SETTER

void mark_services_initialized() {
    auto& s = state();
    Lock lock(s.mutex);
    s.services_initialized = true;
}

bool services_initialized() {
    auto& s = state();
    Lock lock(s.mutex);
    return s.services_initialized;
}

// Yields null when no builder is registered, so callers must be ready for a missing object. The
// length is passed separately and counts UTF-16 units, not characters.
PyObjectRef build_py_str(std::u16string_view text) {
    BuildPyStrFn fn = callbacks().py_str;
    return fn ? fn(text.data(), static_cast<std::int32_t>(text.size())) : nullptr;
}

PyObjectRef build_py_str_unraisable(std::u16string_view text) {
    BuildPyStrFn fn = callbacks().py_str_unraisable;
    return fn ? fn(text.data(), static_cast<std::int32_t>(text.size())) : nullptr;
}

PyObjectRef build_py_bytes(const std::uint8_t* data, std::int32_t length) {
    BuildPyBytesFn fn = callbacks().py_bytes;
    return fn ? fn(data, length) : nullptr;
}

void* build_u16_string(std::u16string_view text) {
    BuildU16StringFn fn = callbacks().u16_string;
    return fn ? fn(text.data(), static_cast<std::int32_t>(text.size())) : nullptr;
}

void py_incref(PyObjectRef object) {
    // Both the table and its entry are checked, as a host may register a table with some entries
    // left null.
    const ObjectApiCallbacks* api = callbacks().object_api;
    if (api && api->incref_object && object) api->incref_object(object);
}

void py_decref(PyObjectRef object) {
    const ObjectApiCallbacks* api = callbacks().object_api;
    if (api && api->decref_object && object) api->decref_object(object);
}

PyObjectRef py_none() {
    const ObjectApiCallbacks* api = callbacks().object_api;
    return api && api->get_none ? api->get_none() : nullptr;
}

// ---------------------------------------------------------------------------
// Exceptions

namespace {

// Common end of the raise functions. An absent text reaches the callback as a null object, which
// differs from an empty string. C++ control returns to the caller normally, so callers must leave
// their own work themselves after raising.
void raise_texts(const std::optional<std::string>& type, const std::optional<std::string>& message) {
    auto& s = state();
    Callbacks cb;
    {
        // The record and the callback snapshot are taken under the same lock, so delivered agrees
        // with the callback used below. The scope ends before foreign code runs, so this lock is
        // not held during the callback.
        Lock lock(s.mutex);
        cb = s.callbacks;
        s.last_exception.any = true;
        s.last_exception.delivered = cb.exception != nullptr;
        s.last_exception.type = type;
        s.last_exception.message = message;
    }
    if (!cb.exception) return;
    // The callback takes over both texts, so nothing is released here.
    PyObjectRef first = type && cb.py_str ? build_py_str(from_utf8(*type)) : nullptr;
    PyObjectRef second = message && cb.py_str ? build_py_str(from_utf8(*message)) : nullptr;
    cb.exception(first, second);
}

}  // namespace

void raise(std::string_view exception_type, std::string_view message) {
    raise_texts(std::string(exception_type), std::string(message));
}

// Null pointers become absent texts. Building a std::string from null is undefined, hence the
// tests.
void raise_nullable(const char* exception_type, const char* message) {
    raise_texts(exception_type ? std::optional<std::string>(exception_type) : std::nullopt,
                message ? std::optional<std::string>(message) : std::nullopt);
}

void raise_null_reference() {
    raise("System.NullReferenceException", "Object reference not set to an instance of an object.");
}

void raise_invalid_handle(ClrHandle handle) {
    raise("System.InvalidOperationException",
          "Handle " + std::to_string(handle) + " is not a live object handle.");
}

namespace {

// The UTF-16 form of an ASCII text in a fixed buffer (other bytes as '?'),
// for raising without allocating.
struct FixedText {
    char16_t units[256];
    std::int32_t length = 0;
    explicit FixedText(const char* text) {
        for (; text && text[length] && length < 255; ++length) {
            auto c = static_cast<unsigned char>(text[length]);
            units[length] = c < 0x80 ? c : u'?';
        }
    }
};

// raise() for when memory is short: the texts go straight to the callback.
void raise_without_allocating(const char* exception_type, const char* message) noexcept {
    auto& s = state();
    Callbacks cb;
    {
        Lock lock(s.mutex);
        cb = s.callbacks;
        s.last_exception.any = true;
        s.last_exception.delivered = cb.exception != nullptr;
        // Cleared first, so that if a copy below fails, the record shows an absent text and not
        // one left over from an earlier exception.
        s.last_exception.type.reset();
        s.last_exception.message.reset();
        // Recording the texts may need memory. A failure is swallowed because the callback below
        // must still be reached, and an exception leaving this noexcept function would end the
        // process.
        try {
            s.last_exception.type = exception_type;
            s.last_exception.message = message;
        } catch (...) {
        }
    }
    if (!cb.exception) return;
    FixedText type(exception_type);
    FixedText text(message);
    PyObjectRef first = cb.py_str ? cb.py_str(type.units, type.length) : nullptr;
    PyObjectRef second = cb.py_str ? cb.py_str(text.units, text.length) : nullptr;
    cb.exception(first, second);
}

}  // namespace

// Meant to be called from inside a catch block, and turns the C++ exception being handled into a
// raised managed one. With no exception in flight, the SEHException defaults are raised.
void raise_current_exception() noexcept {
    const char* type = "System.Runtime.InteropServices.SEHException";
    const char* message = "External component has thrown an exception.";
    std::exception_ptr current = std::current_exception();
    try {
        // Rethrowing lets the handlers below sort the exception by type. Those for bad_alloc and
        // length_error must stand before std::exception, which is their base and would otherwise
        // take them.
        if (current) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        type = "System.OutOfMemoryException";
        message = "Insufficient memory to continue the execution of the program.";
    } catch (const std::length_error&) {
        type = "System.OutOfMemoryException";
        message = "Insufficient memory to continue the execution of the program.";
    } catch (const NestingTooDeep&) {
        type = "System.InsufficientExecutionStackException";
        message = "Insufficient stack to continue executing the program safely: the value is nested more than 256 "
                  "levels deep.";
    } catch (const std::exception& error) {
        try {
            // Appends the original text, so what() of "disk" gives "External component has thrown
            // an exception. (disk)". If building or raising it fails, control falls through to the
            // plain message.
            std::string text = std::string(message) + " (" + error.what() + ")";
            raise(type, text);
            // Without this return the exception would be raised a second time below.
            return;
        } catch (...) {
        }
    } catch (...) {
    }
    try {
        raise(type, message);
    } catch (...) {
        // Last resort when the normal path threw, for instance because copying the texts ran out
        // of memory.
        raise_without_allocating(type, message);
    }
}

LastException last_exception() {
    auto& s = state();
    Lock lock(s.mutex);
    return s.last_exception;
}

void clear_last_exception() {
    auto& s = state();
    Lock lock(s.mutex);
    s.last_exception = LastException{};
}

// Resolves a handle for a call on an object. On null the exception is already raised, so the
// caller should just return. Zero counts as a null reference; any other handle without an object
// is reported as invalid.
ObjectRef receiver(ClrHandle handle) {
    if (handle == 0) {
        raise_null_reference();
        return nullptr;
    }
    ObjectRef object = object_of(handle);
    if (!object) raise_invalid_handle(handle);
    return object;
}

// ---------------------------------------------------------------------------
// Journal and rules

bool journaling() { return state().journaling.load(std::memory_order_relaxed); }

// To be called before a method's body. True means an exception was raised and the body must be
// skipped. If matched is given and a rule applies, the rule is moved into it; without a match it
// is left untouched.
bool enter(std::string_view type, std::string_view method, std::string_view args, RaiseRule* matched) {
    auto& s = state();
    std::optional<RaiseRule> rule;
    // Cheap exit for the common case, before locking or building strings. The relaxed reads order
    // nothing else, so the settings are tested again under the lock below.
    if (!s.journaling.load(std::memory_order_relaxed) && !s.any_raises.load(std::memory_order_relaxed)) return false;
    {
        Lock lock(s.mutex);
        if (!s.journaling && s.raises.empty()) return false;
        std::string key = detail::rule_key(type, method);
        if (s.journaling) {
            // With type "A", method "B" and args "1, 2" the journal gets "A::B(1, 2)". The call is
            // recorded before the rule lookup, so calls that end in a raised exception are
            // journaled too.
            std::string entry = key;
            entry.append("(").append(args).append(")");
            s.journal.push_back(std::move(entry));
        }
        auto found = s.raises.find(key);
        // The rule is copied out so that it can be raised after the lock is released, when the
        // table may already have changed.
        if (found != s.raises.end()) rule = found->second;
    }
    if (!rule) return false;
    if (matched != nullptr) {
        *matched = std::move(*rule);
        // False here still leaves work to do: the caller must run the body, then test after_body
        // and call raise_rule itself. A caller that passes no matched gets the exception before
        // the body regardless of after_body.
        if (matched->after_body) return false;
        raise_rule(*matched);
        return true;
    }
    raise_rule(*rule);
    return true;
}

void raise_rule(const RaiseRule& rule) { raise_texts(rule.exception_type, rule.message); }

// Appends whether or not journaling is on, so callers that want to respect the setting must ask
// journaling() first.
void journal(std::string entry) {
    auto& s = state();
    Lock lock(s.mutex);
    s.journal.push_back(std::move(entry));
}

std::vector<std::string> journal_entries() {
    auto& s = state();
    Lock lock(s.mutex);
    return s.journal;
}

bool is_missing(std::string_view type, std::string_view method) {
    auto& s = state();
    Lock lock(s.mutex);
    return s.missing.count(detail::rule_key(type, method)) != 0;
}

// ---------------------------------------------------------------------------
// Text

std::string to_utf8(std::u16string_view text) {
    // The result is dereferenced unchecked, which relies on the non-strict conversion giving a
    // value even for malformed UTF-16.
    return *utf16_to_utf8(text, /*strict=*/false);
}

namespace {

// Expects at most 0x10FFFF, which both callers ensure. Above 0xFFFF it writes a surrogate pair:
// 0x1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void append_code_point(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

// Decodes strictly but does not fail: a byte that starts no valid sequence becomes U+FFFD and
// decoding resumes at the next byte. The bytes E2 82 AC build up 0x2, 0x82 and then 0x20AC.
std::u16string from_utf8(std::string_view text) {
    std::u16string out;
    // The byte count is an upper limit for the UTF-16 units, since even a four-byte sequence
    // yields two, so the string does not grow again.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // Number of continuation bytes announced by the lead byte; -1 marks a byte that cannot
        // start a sequence.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // Tests that the last continuation byte lies inside the text, so a sequence cut off at the
        // end is rejected before the loop reads past it.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (cont & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past the Unicode range and encoded surrogates. C0 80
        // decodes to 0, below the two-byte minimum 0x80, and ends up as two U+FFFD. Testing ok
        // first also keeps extra = -1 from indexing the table.
        if (ok && (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // Skips one byte, not the announced length, so a valid character right after a broken
            // lead byte is still decoded.
            ++i;
            continue;
        }
        append_code_point(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The kind is the width of one unit in bytes, and length counts units, not bytes. A negative
// length, null data with a positive length or another kind gives nullopt; a zero length with a
// known kind gives an empty text.
std::optional<std::u16string> str_view_text(const StrView& view) {
    if (view.length < 0) return std::nullopt;
    if (view.length > 0 && !view.data) return std::nullopt;
    std::u16string out;
    auto n = static_cast<std::size_t>(view.length);
    switch (view.kind) {
        case 1: {
            const auto* p = static_cast<const std::uint8_t*>(view.data);
            // Each byte becomes the code point of the same value, as in Latin-1; the data is not
            // treated as UTF-8.
            for (std::size_t i = 0; i < n; ++i) out += static_cast<char16_t>(p[i]);
            return out;
        }
        case 2: {
            const auto* p = static_cast<const char16_t*>(view.data);
            // Units are copied unchanged, including unpaired surrogates.
            out.assign(p, n);
            return out;
        }
        case 4: {
            const auto* p = static_cast<const char32_t*>(view.data);
            for (std::size_t i = 0; i < n; ++i) {
                char32_t c = p[i];
                // Values past the Unicode range would break the surrogate arithmetic, so they are
                // replaced. Surrogate values pass through as single units.
                append_code_point(out, c > 0x10FFFF ? U'\uFFFD' : c);
            }
            return out;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace standin
