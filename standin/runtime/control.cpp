// The test-control API of the stand-in runtime (standin/CONTROL.md).
#include "standin/runtime/state.h"

#include <algorithm>
#include <cstring>

namespace {

using standin::Lock;
using standin::detail::state;

// Cuts the list at commas and trims plain spaces, not tabs, from both ends of each part. Parts
// that end up empty are dropped, so " A, ,B " gives "A" and "B", and a null or blank list gives no
// names.
std::vector<std::string> split_names(const char* list) {
    std::vector<std::string> out;
    if (!list) return out;
    std::string_view rest(list);
    while (true) {
        // With no comma left, at is npos and substr takes the whole rest, so the last name goes
        // through the same trimming before the loop ends.
        std::size_t at = rest.find(',');
        std::string_view part = rest.substr(0, at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        if (at == std::string_view::npos) break;
        // A trailing comma leaves an empty rest; one more pass then adds nothing and ends the
        // loop.
        rest.remove_prefix(at + 1);
    }
    return out;
}

// Returned C strings live in one buffer per function until the next call
// of that function.  (No thread_local: the leak checker of the sanitizer
// build trips over dynamic TLS of dlopen'd libraries at exit.)
const char* keep(std::string& buffer, std::optional<std::string> text) {
    // Returns before the buffer is touched, so a call without text leaves the text of the previous
    // call in place.
    if (!text) return nullptr;
    // This may replace the buffer's storage, so a pointer from the previous call of the same
    // function must not be read after it.
    buffer = std::move(*text);
    return buffer.c_str();
}

// A leaked buffer, so that a pointer handed out stays valid during exit.
std::string& buffer_of(std::string*& slot) {
    // The slot is a static of the calling function and is filled here without a lock, so callers
    // take the mutex before they ask for the buffer.
    if (!slot) slot = new std::string;
    return *slot;
}

// Changes the raise rule of a pair: 0, or -1 when no rule names it.
template <class Change>
std::int32_t change_raise_rule(const char* type, const char* method, Change&& change) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        if (!type || !method) return -1;
        auto& s = state();
        Lock lock(s.mutex);
        auto found = s.raises.find(standin::detail::rule_key(type, method));
        // A change never creates a rule: standin_set_raise must have named the pair first.
        if (found == s.raises.end()) return -1;
        // Runs on the stored rule itself while the lock is held, so the fields the change does not
        // touch keep their values.
        change(found->second);
        return 0;
    });
}

}  // namespace

extern "C" {

std::int64_t standin_live_handles(void) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        return standin::live_handle_count();
    });
}

void standin_journal_clear(void) {
    standin::shielded([&] {
        auto& s = state();
        Lock lock(s.mutex);
        s.journal.clear();
    });
}

// Only the flag changes. Entries recorded before stay in the journal and can still be read after
// switching off.
void standin_journal_enable(std::int32_t enabled) {
    standin::shielded([&] {
        state().journaling = enabled != 0;
    });
}

std::int32_t standin_journal_size(void) {
    return standin::shielded(std::int32_t{0}, [&]() -> std::int32_t {
        auto& s = state();
        Lock lock(s.mutex);
        return static_cast<std::int32_t>(s.journal.size());
    });
}

// Indexes run from 0 to standin_journal_size() - 1; any other index gives null.
const char* standin_journal_entry(std::int32_t index) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        auto& s = state();
        Lock lock(s.mutex);
        static std::string* buffer_slot = nullptr;
        std::string& buffer = buffer_of(buffer_slot);
        if (index < 0 || static_cast<std::size_t>(index) >= s.journal.size()) return nullptr;
        // The entry is copied into the buffer, so the returned text survives a later
        // standin_journal_clear.
        return keep(buffer, s.journal[static_cast<std::size_t>(index)]);
    });
}

// standin_runtime_create_delegate looks for the key at each lookup and answers kMethodNotFound, so
// the rule has to be set before the lookup it is to fail. Setting a rule twice or removing one
// that is not there changes nothing.
void standin_set_missing(const char* type, const char* method, std::int32_t missing) {
    standin::shielded([&] {
        if (!type || !method) return;
        auto& s = state();
        Lock lock(s.mutex);
        std::string key = standin::detail::rule_key(type, method);
        if (missing)
            s.missing.insert(std::move(key));
        else
            s.missing.erase(key);
    });
}

// Sets the raise rule of a pair, or removes it when exception_type is null.
void standin_set_raise(const char* type, const char* method, const char* exception_type, const char* message) {
    standin::shielded([&] {
        if (!type || !method) return;
        auto& s = state();
        Lock lock(s.mutex);
        std::string key = standin::detail::rule_key(type, method);
        if (!exception_type) {
            s.raises.erase(key);
            // any_raises mirrors whether the map holds a rule. It is worked out again here because
            // other pairs may still have theirs: removing one of two rules leaves it true.
            s.any_raises = !s.raises.empty();
            return;
        }
        // A fresh rule replaces the stored one whole, so a result or after_body set earlier is
        // lost. Call standin_set_raise_result and standin_set_raise_after_body after this
        // function, not before it.
        standin::RaiseRule rule;
        rule.exception_type = std::string(exception_type);
        // A null message stays apart from an empty one: null stores no message, "" stores an empty
        // text.
        rule.message = message ? std::optional<std::string>(message) : std::nullopt;
        s.raises[key] = std::move(rule);
        s.any_raises = true;
    });
}

std::int32_t standin_set_raise_result(const char* type, const char* method, std::int64_t result) {
    return change_raise_rule(type, method, [&](standin::RaiseRule& rule) { rule.result = result; });
}

// Any value but 0 counts as true. As with the result, -1 means that the pair has no rule to
// change.
std::int32_t standin_set_raise_after_body(const char* type, const char* method, std::int32_t after) {
    return change_raise_rule(type, method, [&](standin::RaiseRule& rule) { rule.after_body = after != 0; });
}

void standin_reset_rules(void) {
    standin::shielded([&] {
        auto& s = state();
        Lock lock(s.mutex);
        s.missing.clear();
        s.raises.clear();
        s.any_raises = false;
    });
    // Called after the block above has ended and its lock is released.
    standin_clear_answers(nullptr, nullptr);
}

// A null or empty name is ignored. The interfaces come as one comma-separated list, such as "IA,
// IB", and a null base is handed on as an empty name.
void standin_define_type(const char* name, const char* base, const char* interfaces, std::int32_t is_value_type) {
    standin::shielded([&] {
        if (!name || !*name) return;
        standin::define_type(name, base ? base : "", split_names(interfaces), is_value_type != 0);
    });
}

// 0 stands for a null or unknown name.
std::int64_t standin_type_token(const char* name) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        if (!name) return 0;
        const standin::TypeInfo* type = standin::find_type(name);
        return type ? type->token : 0;
    });
}

// Gives a handle the caller has to release with standin_free_handle, or 0 when the name is null or
// unknown or names an interface, which has no instances.
std::int64_t standin_new_object(const char* type_name) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        if (!type_name) return 0;
        const standin::TypeInfo* type = standin::find_type(type_name);
        if (!type || type->is_interface) return 0;
        return standin::new_handle(standin::new_object(type));
    });
}

// Null takes the text away, which differs from setting an empty one. An unknown handle is ignored.
void standin_set_text(std::int64_t handle, const char* text) {
    standin::shielded([&] {
        standin::ObjectRef object = standin::object_of(handle);
        if (!object) return;
        Lock lock(standin::runtime_mutex());
        if (text)
            object->text = standin::from_utf8(text);
        else
            object->text.reset();
    });
}

// A hash may be any int32, 0 and -1 included, so no value of it could mean "none". The set flag
// says that instead: with 0 the hash argument is ignored and the stored one is removed.
std::int32_t standin_set_hash(std::int64_t handle, std::int32_t hash, std::int32_t set) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        standin::ObjectRef object = standin::object_of(handle);
        if (!object) return -1;
        Lock lock(standin::runtime_mutex());
        if (set != 0)
            object->hash = hash;
        else
            object->hash.reset();
        return 0;
    });
}

void standin_raise(const char* exception_type, const char* message) {
    standin::shielded([&] {
        standin::raise_nullable(exception_type, message);
    });
}

void standin_raise_objects(void* first, void* second) {
    standin::shielded([&] {
        RaiseProxyErrorFn fn = standin::callbacks().exception;
        // Leaves before a reference is taken, since nothing would release it.
        if (!fn) return;
        // The callback takes over a reference to each part, as .NET hands
        // over the texts it builds.
        standin::py_incref(first);
        standin::py_incref(second);
        // Both references are taken before this call, as the callback may drop them while it runs.
        // The references the caller holds stay the caller's.
        fn(first, second);
    });
}

// Gives the length of the whole text in UTF-8 bytes, without a terminator, even when less was
// copied. -2 means that no callback is set, -1 that the callback failed.
std::int32_t standin_format_pending(char* buffer, std::int32_t capacity) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        FormatPendingErrorFn fn = standin::callbacks().catch_and_clear;
        if (!fn) return -2;
        PyObjectRef text = nullptr;
        StrView view{-1, 0, nullptr};
        if (fn(&text, &view) != 0) return -1;
        // The text object is ours now; the view is valid only while we hold it.
        struct Release {
            PyObjectRef object;
            // Runs on each way out of the function from here on, also when a conversion below
            // throws. The guard is made only after the callback succeeded, so a failed call
            // releases nothing.
            ~Release() { standin::py_decref(object); }
        } release{text};
        std::optional<std::u16string> decoded = standin::str_view_text(view);
        // A view that cannot be decoded counts as an empty text, so the result is then 0 and not
        // an error.
        std::string utf8 = decoded ? standin::to_utf8(*decoded) : std::string();
        if (buffer && capacity > 0) {
            // Copies at most capacity bytes. For "hello", capacity 3 stores "hel" and the function
            // still returns 5, which tells the caller that the text was cut. The cut goes by bytes
            // and can fall inside a multi-byte character.
            std::size_t n = std::min(utf8.size(), static_cast<std::size_t>(capacity));
            std::memcpy(buffer, utf8.data(), n);
            // The terminator is written only where room is left: "hello" gets one with capacity 6
            // but none with capacity 5, so the caller must go by the returned length.
            if (n < static_cast<std::size_t>(capacity)) buffer[n] = '\0';
        }
        return static_cast<std::int32_t>(utf8.size());
    });
}

// The length counts UTF-16 units, so a character made of a surrogate pair counts as two. Null data
// is accepted only with length 0.
void* standin_build_str(const char16_t* data, std::int32_t length) {
    return standin::shielded(static_cast<void*>(nullptr), [&]() -> void* {
        if (length < 0 || (!data && length > 0)) return nullptr;
        // Null data with length 0 becomes a view of an empty literal, so the builder gets a real
        // pointer.
        return standin::build_py_str(std::u16string_view(data ? data : u"", static_cast<std::size_t>(length)));
    });
}

void* standin_build_str_unraisable(const char16_t* data, std::int32_t length) {
    return standin::shielded(static_cast<void*>(nullptr), [&]() -> void* {
        if (length < 0 || (!data && length > 0)) return nullptr;
        return standin::build_py_str_unraisable(std::u16string_view(data ? data : u"", static_cast<std::size_t>(length)));
    });
}

void* standin_build_bytes(const std::uint8_t* data, std::int32_t length) {
    return standin::shielded(static_cast<void*>(nullptr), [&]() -> void* {
        if (length < 0 || (!data && length > 0)) return nullptr;
        // An address to pass when data is null; the length is 0 then, so the byte is not part of
        // the result.
        static const std::uint8_t empty = 0;
        return standin::build_py_bytes(data ? data : &empty, length);
    });
}

void standin_free_handle(std::int64_t handle) {
    standin::shielded([&] {
        standin::release_handle(handle);
    });
}

std::int64_t standin_stale_frees(void) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        return standin::stale_free_count();
    });
}

// Type and message have a buffer each, so a caller can hold both pointers at once. Null means that
// no type is recorded.
const char* standin_last_exception_type(void) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        Lock lock(standin::runtime_mutex());
        static std::string* buffer_slot = nullptr;
        std::string& buffer = buffer_of(buffer_slot);
        return keep(buffer, standin::last_exception().type);
    });
}

const char* standin_last_exception_message(void) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        Lock lock(standin::runtime_mutex());
        static std::string* buffer_slot = nullptr;
        std::string& buffer = buffer_of(buffer_slot);
        return keep(buffer, standin::last_exception().message);
    });
}

// -1 when no exception is recorded, 0 when one is recorded but was not delivered, 1 when it was
// delivered.
std::int32_t standin_last_exception_delivered(void) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        standin::LastException last = standin::last_exception();
        return !last.any ? -1 : last.delivered ? 1 : 0;
    });
}

void standin_clear_last_exception(void) {
    standin::shielded([&] {
        standin::clear_last_exception();
    });
}

// -1 keeps an unknown handle apart from an object that is not disposed, which gives 0.
std::int32_t standin_is_disposed(std::int64_t handle) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        standin::ObjectRef object = standin::object_of(handle);
        if (!object) return -1;
        Lock lock(standin::runtime_mutex());
        return object->disposed ? 1 : 0;
    });
}

const char* standin_type_name_of(std::int64_t handle) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        Lock lock(standin::runtime_mutex());
        static std::string* buffer_slot = nullptr;
        std::string& buffer = buffer_of(buffer_slot);
        standin::ObjectRef object = standin::object_of(handle);
        if (!object) return nullptr;
        // A copy of the name goes into the buffer, so the pointer does not depend on the object
        // staying alive.
        return keep(buffer, object->type->name);
    });
}

// Asks whether a value of type from fits where to is wanted: a class and an interface it declares
// give 1, the same two swapped usually 0. A null or unknown name on either side gives -1.
std::int32_t standin_is_assignable(const char* from, const char* to) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        const standin::TypeInfo* a = from ? standin::find_type(from) : nullptr;
        const standin::TypeInfo* b = to ? standin::find_type(to) : nullptr;
        if (!a || !b) return -1;
        return standin::is_assignable(a, b) ? 1 : 0;
    });
}

// The number is kept as an int64, which standin_property_text gives back in decimal: 42 reads as
// "42".
void standin_set_property_int(std::int64_t handle, const char* name, std::int64_t value) {
    standin::shielded([&] {
        if (!name) return;
        standin::set_property(standin::object_of(handle), name, value);
    });
}

void standin_set_property_str(std::int64_t handle, const char* name, const char* value) {
    standin::shielded([&] {
        if (!name) return;
        standin::set_property(standin::object_of(handle), name,
                              value ? standin::Value(standin::from_utf8(value)) : standin::Value());
    });
}

void standin_set_property_object(std::int64_t handle, const char* name, std::int64_t element) {
    standin::shielded([&] {
        standin::ObjectRef object = standin::object_of(handle);
        if (!name || !object) return;
        // An element of 0 and a handle that names no object both end as null here, and the
        // property is then set to a default Value.
        standin::ObjectRef value = element != 0 ? standin::object_of(element) : nullptr;
        standin::set_property(object, name, value ? standin::Value(value) : standin::Value());
    });
}

// The text is kept per thread, unlike the buffers above, so a pointer lasts until the same thread
// reads another property's text. Numbers come out in decimal and an object as "object:" and its
// type name; an empty reference gives "null".
const char* standin_property_text(std::int64_t handle, const char* name) {
    static thread_local std::string text;
    return standin::shielded<const char*>(nullptr, [&]() -> const char* {
        standin::ObjectRef object = standin::object_of(handle);
        if (!name || !object) return nullptr;
        std::optional<standin::Value> value = standin::get_property(object, name);
        if (!value) return nullptr;
        if (const std::u16string* wide = std::get_if<std::u16string>(&*value)) {
            text = standin::to_utf8(*wide);
        } else if (const std::int64_t* number = std::get_if<std::int64_t>(&*value)) {
            text = std::to_string(*number);
        } else if (const standin::ObjectRef* held = std::get_if<standin::ObjectRef>(&*value)) {
            text = *held ? "object:" + (*held)->type->name : "null";
        } else {
            // Other kinds of value have no text form here and read like a property that is not
            // set.
            return nullptr;
        }
        return text.c_str();
    });
}

// Gives 0 when the property is not set, holds something other than an object, or holds an empty
// reference.
std::int64_t standin_property_handle(std::int64_t handle, const char* name) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        standin::ObjectRef object = standin::object_of(handle);
        if (!name || !object) return 0;
        std::optional<standin::Value> value = standin::get_property(object, name);
        const standin::ObjectRef* held = value ? std::get_if<standin::ObjectRef>(&*value) : nullptr;
        // Each successful call makes a handle of its own, which the caller has to free: two reads
        // need two releases.
        return held && *held ? standin::new_handle(*held) : 0;
    });
}

}  // extern "C"
