// The pieces through which the stand-in runtime reads Python objects as the
// .NET side does: the entries of the module's static callback table and of
// its item callback table, a reference of the reader's own, and the text of
// a classified element (python_access.cpp).  Shared by the readers of
// python_access.cpp and item_reader.cpp; nothing here is exported.
#pragma once

#include <cstdint>
#include <string>

#include "standin/runtime/standin_runtime.h"

namespace standin {

// The entry of a sub-table of the static callback table, or null (no table
// yet, an index out of range or an entry the module left null).
const void* static_entry(std::int32_t sub_table, std::int32_t index);

template <class Fn>
Fn entry_as(std::int32_t sub_table, std::int32_t index) {
    return reinterpret_cast<Fn>(const_cast<void*>(static_entry(sub_table, index)));
}

// The item callback table: 56 entries, each the address of a cell holding
// one callback, then a null entry.
inline constexpr int kItemCallbackEntries = 56;

// The callback in the cell of an item callback entry, or null.
const void* item_callback_entry(int index);

template <class Fn>
Fn item_callback(int index) {
    return reinterpret_cast<Fn>(const_cast<void*>(item_callback_entry(index)));
}

// Raises System.NotSupportedException for an entry the module did not
// provide; true when `fn` is there.
bool need_entry(const void* fn, const char* what);

template <class Fn>
bool need(Fn fn, const char* what) {
    return need_entry(reinterpret_cast<const void*>(fn), what);
}

// A reference of the reader's own, released through the decref callback.
class Held {
public:
    Held() = default;
    // Takes over a new reference.
    static Held adopt(PyObjectRef object) {
        Held held;
        held.object_ = object;
        return held;
    }
    // Takes a reference of its own to a borrowed object.
    static Held take(PyObjectRef object) {
        py_incref(object);
        return adopt(object);
    }
    Held(Held&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Held& operator=(Held&&) = delete;
    Held(const Held&) = delete;
    ~Held() { py_decref(object_); }
    PyObjectRef get() const { return object_; }

private:
    PyObjectRef object_ = nullptr;
};

// The text of one classified element, read through the value readers;
// `depth` counts the containers around it.  False with the Python error (or
// a .NET exception) pending.
bool describe_variant(const VariantArg& arg, std::string& out, int depth);

// The same for an element that a list or tuple read lends: read under a
// reference of the reader's own, since reading may run Python code that
// empties the container.
bool describe_lent(const VariantArg& arg, std::string& out, int depth);

// A container nested deeper than the reader goes raises
// InsufficientExecutionStackException; true when `depth` is allowed.
bool nesting_allowed(int depth);

// Copies the text into the caller's buffer (cut to capacity, terminated)
// and returns its full length.
std::int32_t copy_text(const std::string& text, char* buffer, std::int32_t capacity);

}  // namespace standin
