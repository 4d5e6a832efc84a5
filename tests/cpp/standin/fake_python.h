// Callbacks that play the module's part for the stand-in's tests, without
// Python: a "Python object" is a heap FakeObject with a reference count,
// and every callback records what it was given.
#pragma once

#include <velmora/clr_abi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fake {

struct FakeObject {
    enum Kind { kStr, kBytes, kNone } kind = kStr;
    std::u16string text;
    std::vector<std::uint8_t> bytes;
    int refs = 1;
};

// Objects made by the builders and not yet released.
inline int& live_objects() {
    static int count = 0;
    return count;
}

inline FakeObject* as_object(PyObjectRef ref) { return static_cast<FakeObject*>(ref); }

inline FakeObject& none_object() {
    static FakeObject none{FakeObject::kNone, u"None", {}, 1};
    return none;
}

inline PyObjectRef new_str(std::u16string text) {
    ++live_objects();
    return new FakeObject{FakeObject::kStr, std::move(text), {}, 1};
}

inline void incref(PyObjectRef ref) {
    if (ref && ref != &none_object()) ++as_object(ref)->refs;
}

inline void decref(PyObjectRef ref) {
    if (!ref || ref == &none_object()) return;
    if (--as_object(ref)->refs == 0) {
        --live_objects();
        delete as_object(ref);
    }
}

inline PyObjectRef get_none() { return &none_object(); }

inline const ObjectApiCallbacks* object_api() {
    static const ObjectApiCallbacks table{&get_none, &incref, &decref, nullptr};
    return &table;
}

inline PyObjectRef build_str(const char16_t* data, std::int32_t length) {
    return new_str(std::u16string(data, static_cast<std::size_t>(length)));
}

inline PyObjectRef build_bytes(const std::uint8_t* data, std::int32_t length) {
    ++live_objects();
    return new FakeObject{FakeObject::kBytes, {}, std::vector<std::uint8_t>(data, data + length), 1};
}

// The receiver owns the result and deletes it.
inline void* build_u16(const char16_t* data, std::int32_t length) {
    return new std::u16string(data, static_cast<std::size_t>(length));
}

// One .NET exception as the exception callback saw it.
struct Raised {
    std::optional<std::u16string> first;
    std::optional<std::u16string> second;
};

inline std::vector<Raised>& raised() {
    static std::vector<Raised> list;
    return list;
}

// Takes over both texts, as the module's callback does.
inline void on_exception(PyObjectRef first, PyObjectRef second) {
    Raised r;
    if (first) r.first = as_object(first)->text;
    if (second) r.second = as_object(second)->text;
    raised().push_back(std::move(r));
    decref(first);
    decref(second);
}

// The pending "Python error" that the catch-and-clear callback hands out.
inline std::optional<std::u16string>& pending_error() {
    static std::optional<std::u16string> pending;
    return pending;
}

inline std::int32_t format_pending(PyObjectRef* out_text, StrView* out_view) {
    if (!pending_error()) return -1;
    PyObjectRef text = new_str(*pending_error());
    pending_error().reset();
    *out_text = text;
    out_view->length = static_cast<std::int32_t>(as_object(text)->text.size());
    out_view->kind = 2;
    out_view->data = as_object(text)->text.data();
    return 0;
}

inline std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace fake
