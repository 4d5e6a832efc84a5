// The .NET side reading Python containers of typed elements through the
// module's item callback table: a list by index (its length through the
// CollectionQueries of the static table, then the list item reader of the
// element code), a sized sequence by index (the sequence item reader, which
// hands each item's reference over), and any iterable through an iterator
// of the static table and the iterator step of the code.  Each converted
// form is decoded to text; handed-over items are released after they are
// read.  Also a trampoline that calls one entry as .NET does.  See
// standin/CONTROL.md, "Item callback table".
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "generic/generic_catalogue.h"
#include "standin/runtime/python_access.h"
#include "standin/runtime/python_streams.h"
#include "standin/runtime/state.h"

namespace standin {

namespace {

using velmora::generic::CallbackForm;
using velmora::generic::ElementKind;
using velmora::generic::kElements;
using velmora::generic::kItemCallbacks;

using ListReaderFn = std::int32_t (*)(PyObjectRef list, std::int32_t index, void* converted);
using IteratorStepEntryFn = std::int32_t (*)(PyObjectRef iterator, PyObjectRef* item, void* converted);
using SequenceReaderFn = std::int32_t (*)(PyObjectRef sequence, std::int32_t index, PyObjectRef* item,
                                          void* converted);
using HandleEntryFn = std::int32_t (*)(PyObjectRef object, ClrHandle handle);

static_assert(std::size(kItemCallbacks) == kItemCallbackEntries, "the catalogue lists every entry");

// Room for any converted form.  Filled with a pattern before every call, as
// .NET hands over memory it has not cleared.
union Converted {
    std::int32_t int32;
    std::int64_t int64;
    float float32;
    double float64;
    StrView string;
    VariantArg variant;
    ClrHandle handle;
    HandleArg argument;
};

Converted uncleared() {
    Converted converted;
    std::memset(&converted, 0xA5, sizeof converted);
    return converted;
}

// The entry of a form and code, or -1.
int entry_for(int code, CallbackForm form) {
    for (int i = 0; i < kItemCallbackEntries; ++i) {
        if (kItemCallbacks[i].form == form && kItemCallbacks[i].code == code) return i;
    }
    return -1;
}

int code_named(const char* digits) {
    if (digits == nullptr) return -1;
    for (int code = 0; code < velmora::generic::kCodeCount; ++code) {
        if (std::strcmp(kElements[code].code, digits) == 0) return code;
    }
    return -1;
}

const char* form_name(CallbackForm form) {
    switch (form) {
    case CallbackForm::list:
        return "list";
    case CallbackForm::iter:
        return "iter";
    case CallbackForm::seq:
        return "seq";
    case CallbackForm::append:
        return "append";
    case CallbackForm::contains:
        return "contains";
    }
    return "?";
}

// The reader of a form and code, or null after raising NotSupportedException.
template <class Fn>
Fn reader_for(int code, CallbackForm form) {
    const int entry = entry_for(code, form);
    Fn fn = entry >= 0 ? item_callback<Fn>(entry) : nullptr;
    if (!fn) {
        raise("System.NotSupportedException", std::string("No ") + form_name(form) +
                                                   " item callback for the element code " + kElements[code].code +
                                                   ".");
    }
    return fn;
}

bool read_list(int code, PyObjectRef list, std::string& out, int depth);
bool read_sequence(int code, PyObjectRef sequence, std::string& out, int depth);

// "object:<type>" or "value:<type>" for a live handle, "null" for 0.
bool describe_handle(ClrHandle handle, bool value_type, std::string& out) {
    if (handle == 0) {
        out += "null";
        return true;
    }
    ObjectRef target = object_of(handle);
    if (!target) {
        raise_invalid_handle(handle);
        return false;
    }
    out += (value_type ? "value:" : "object:") + target->type->name;
    return true;
}

// A HandleArg as "{kind,<what it holds>}": a handle's object, or for a
// Python object the container read with the readers of `inner` (the
// element code of a nested list; -1 for no reading).
bool describe_argument(const HandleArg& argument, int inner, std::string& out, int depth) {
    out += std::string("{") + std::to_string(argument.kind) + ",";
    bool done = false;
    switch (argument.kind) {
    case 0:
    case 1:
        done = describe_handle(static_cast<ClrHandle>(argument.value), argument.kind == 1, out);
        break;
    case 2:
    case 3: {
        auto* object = reinterpret_cast<PyObjectRef>(argument.value);
        if (inner < 0) {
            out += "python";
            done = true;
            break;
        }
        // Read under a reference of the reader's own: the item that holds
        // it may go while its elements convert.
        Held held = Held::take(object);
        done = argument.kind == 2 ? read_list(inner, held.get(), out, depth + 1)
                                  : read_sequence(inner, held.get(), out, depth + 1);
        break;
    }
    default:
        raise("System.ArgumentException", "HandleArg kind " + std::to_string(argument.kind) + " is unknown.");
        return false;
    }
    if (!done) return false;
    out += "}";
    return true;
}

// The text of one converted form of an element of `code`.
bool describe_converted(int code, const Converted& converted, std::string& out, int depth) {
    char number[64];
    switch (kElements[code].kind) {
    case ElementKind::int32:
        std::snprintf(number, sizeof number, "int32:%" PRId32, converted.int32);
        out += number;
        return true;
    case ElementKind::int64:
        std::snprintf(number, sizeof number, "int64:%" PRId64, converted.int64);
        out += number;
        return true;
    case ElementKind::float32:
        std::snprintf(number, sizeof number, "float:%.17g", static_cast<double>(converted.float32));
        out += number;
        return true;
    case ElementKind::float64:
        std::snprintf(number, sizeof number, "float:%.17g", converted.float64);
        out += number;
        return true;
    case ElementKind::string: {
        if (converted.string.length == -1) {
            out += "null";
            return true;
        }
        std::optional<std::u16string> text = str_view_text(converted.string);
        if (!text) {
            raise("System.ArgumentException", "Unreadable string view.");
            return false;
        }
        out += "str:" + to_utf8(*text);
        return true;
    }
    case ElementKind::object:
        return describe_lent(converted.variant, out, depth);
    case ElementKind::reference_class:
        return describe_handle(converted.handle, false, out);
    case ElementKind::value_type:
    case ElementKind::interface_type:
    case ElementKind::stream:
        return describe_argument(converted.argument, -1, out, depth);
    case ElementKind::nested_list:
    case ElementKind::nested_readonly_list:
        return describe_argument(converted.argument, kElements[code].nested, out, depth);
    }
    raise("System.ArgumentException", "Unknown element kind.");
    return false;
}

bool read_list(int code, PyObjectRef list, std::string& out, int depth) {
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kListLength32);
    auto read = reader_for<ListReaderFn>(code, CallbackForm::list);
    if (!read || !need(length, "ListLength32") || !nesting_allowed(depth)) return false;
    std::int32_t count = length(list);
    if (count < 0) return false;
    out += "list[";
    for (std::int32_t i = 0; i < count; ++i) {
        Converted converted = uncleared();
        if (read(list, i, &converted) != 0) return false;
        if (i) out += ",";
        if (!describe_converted(code, converted, out, depth)) return false;
    }
    out += "]";
    return true;
}

bool read_sequence(int code, PyObjectRef sequence, std::string& out, int depth) {
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kSequenceLength32);
    auto read = reader_for<SequenceReaderFn>(code, CallbackForm::seq);
    if (!read || !need(length, "SequenceLength32") || !nesting_allowed(depth)) return false;
    std::int32_t count = length(sequence);
    if (count < 0) return false;
    out += "seq[";
    for (std::int32_t i = 0; i < count; ++i) {
        Converted converted = uncleared();
        PyObjectRef item = nullptr;
        std::int32_t status = read(sequence, i, &item, &converted);
        Held element = Held::adopt(status == 0 ? item : nullptr);
        if (status != 0) return false;
        if (i) out += ",";
        if (!describe_converted(code, converted, out, depth)) return false;
    }
    out += "]";
    return true;
}

bool read_iteration(int code, PyObjectRef iterable, std::string& out, int depth) {
    auto get_iterator = entry_as<GetIteratorFn>(kStaticCollectionQueries, kGetIterator);
    auto step = reader_for<IteratorStepEntryFn>(code, CallbackForm::iter);
    if (!step || !need(get_iterator, "GetIterator") || !nesting_allowed(depth)) return false;
    Held iterator = Held::adopt(get_iterator(iterable));
    if (!iterator.get()) return false;
    out += "iter[";
    for (int i = 0;; ++i) {
        Converted converted = uncleared();
        PyObjectRef item = nullptr;
        std::int32_t status = step(iterator.get(), &item, &converted);
        Held element = Held::adopt(status == 0 ? item : nullptr);
        if (status == 1) break;
        if (status != 0) return false;
        if (i) out += ",";
        if (!describe_converted(code, converted, out, depth)) return false;
    }
    out += "]";
    return true;
}

// The result of the last standin_call_item.
std::int32_t last_item_result = 0;

bool python_items(int code, std::int32_t kind, PyObjectRef object, std::vector<Value>& out, int depth);

// The .NET value of one converted form of an element of `code`, as a
// collection of the code holds it: a value type as its own copy, a Python
// stream as a new PythonStream over it, a nested list handed over as a
// Python container read into a new List of the inner code.  Called while
// the item the form was read from is still held.
bool converted_value(int code, const Converted& converted, Value& out, int depth) {
    auto object_at = [](ClrHandle handle, ObjectRef& object) {
        if (handle == 0) return true;
        object = object_of(handle);
        if (!object) raise_invalid_handle(handle);
        return object != nullptr;
    };
    ObjectRef object;
    switch (kElements[code].kind) {
    case ElementKind::int32:
        out = std::int64_t{converted.int32};
        return true;
    case ElementKind::int64:
        out = converted.int64;
        return true;
    case ElementKind::float32:
        out = static_cast<double>(converted.float32);
        return true;
    case ElementKind::float64:
        out = converted.float64;
        return true;
    case ElementKind::string: {
        if (converted.string.length == -1) {
            out = std::monostate{};
            return true;
        }
        std::optional<std::u16string> text = str_view_text(converted.string);
        if (!text) {
            raise("System.ArgumentException", "Unreadable string view.");
            return false;
        }
        out = std::move(*text);
        return true;
    }
    case ElementKind::reference_class:
        if (!object_at(converted.handle, object)) return false;
        out = object ? Value(object) : Value(std::monostate{});
        return true;
    case ElementKind::stream:
        // A Python stream comes as kind 2, as a stream argument does: the
        // collection keeps the PythonStream over it, which holds a
        // reference of its own (the item itself is only lent).
        if (converted.argument.kind == 2) {
            auto* python = reinterpret_cast<PyObjectRef>(converted.argument.value);
            if (!python) {
                raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
                return false;
            }
            ObjectRef stream = new_python_stream(python);
            if (!stream) return false;
            out = stream;
            return true;
        }
        [[fallthrough]];
    case ElementKind::value_type:
    case ElementKind::interface_type:
        if (converted.argument.kind != 0 && converted.argument.kind != 1) {
            raise("System.InvalidCastException", "The element is no .NET object.");
            return false;
        }
        if (!object_at(static_cast<ClrHandle>(converted.argument.value), object)) return false;
        if (!object) {
            out = std::monostate{};
        } else if (kElements[code].kind == ElementKind::value_type) {
            if (!object->type->is_value_type) {
                raise("System.InvalidCastException", "Unable to cast object of type '" + object->type->name +
                                                         "' to a value type.");
                return false;
            }
            out = copy_value(*object);
        } else {
            if (object->type->is_value_type && !object->boxed) object = box_value(*object);
            out = object;
        }
        return true;
    case ElementKind::nested_list:
    case ElementKind::nested_readonly_list: {
        const HandleArg& argument = converted.argument;
        const GenericTypes* inner = generic_types(kElements[code].nested);
        if (argument.kind == 2 || argument.kind == 3) {
            // Read under a reference of the reader's own: the item that
            // holds it may go while its elements convert.
            Held held = Held::take(reinterpret_cast<PyObjectRef>(argument.value));
            std::vector<Value> items;
            if (!python_items(kElements[code].nested, argument.kind, held.get(), items, depth + 1)) return false;
            out = new_collection(inner->list, std::move(items));
            return true;
        }
        if (argument.kind != 0) {
            raise("System.InvalidCastException", "The element is no list.");
            return false;
        }
        if (!object_at(static_cast<ClrHandle>(argument.value), object)) return false;
        if (object && !is_assignable(object->type, kElements[code].kind == ElementKind::nested_list
                                                       ? inner->list
                                                       : inner->ireadonly_list)) {
            raise("System.InvalidCastException", "Unable to cast object of type '" + object->type->name +
                                                     "' to type '" + inner->list->name + "'.");
            return false;
        }
        out = object ? Value(object) : Value(std::monostate{});
        return true;
    }
    case ElementKind::object:
        // An object element as an object-typed collection holds it: null,
        // a .NET object (boxed when a value), a str, bool or number by
        // value, any other Python object as itself (a PythonValue holding a
        // reference of its own).
        return element_from_variant(&converted.variant, out);
    }
    raise("System.NotSupportedException", std::string("No element of the code ") + kElements[code].code +
                                              " is read into a collection.");
    return false;
}

bool python_items(int code, std::int32_t kind, PyObjectRef object, std::vector<Value>& out, int depth) {
    if (!nesting_allowed(depth)) return false;
    if (kind != 2 && kind != 3) {
        raise("System.ArgumentException", "A HandleArg of kind " + std::to_string(kind) +
                                              " is no Python list or sequence.");
        return false;
    }
    // A list is read with the list item reader of the code; a code that has
    // none (Column) reads it as the sized sequence it also is, through the
    // sequence item reader.
    const bool list = kind == 2 && entry_for(code, CallbackForm::list) >= 0;
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, list ? kListLength32 : kSequenceLength32);
    if (!need(length, list ? "ListLength32" : "SequenceLength32")) return false;
    ListReaderFn read_list_item = nullptr;
    SequenceReaderFn read_sequence_item = nullptr;
    if (list ? !(read_list_item = reader_for<ListReaderFn>(code, CallbackForm::list))
             : !(read_sequence_item = reader_for<SequenceReaderFn>(code, CallbackForm::seq)))
        return false;
    std::int32_t count = length(object);
    if (count < 0) return false;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Converted converted = uncleared();
        PyObjectRef item = nullptr;
        std::int32_t status = list ? read_list_item(object, i, &converted)
                                   : read_sequence_item(object, i, &item, &converted);
        // A sequence item is .NET's, released once its form is read.
        Held element = Held::adopt(!list && status == 0 ? item : nullptr);
        if (status != 0) return false;
        Value value;
        if (!converted_value(code, converted, value, depth)) return false;
        out.push_back(std::move(value));
    }
    return true;
}

// A known element code and a source to read; false after raising.
bool readable_source(int code, PyObjectRef object) {
    if (code < 0 || code >= velmora::generic::kCodeCount) {
        raise("System.ArgumentException", "Unknown element code.");
        return false;
    }
    if (!object) {
        raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'source')");
        return false;
    }
    return true;
}

}  // namespace

bool read_python_items(int code, std::int32_t kind, PyObjectRef object, std::vector<Value>& out) {
    if (!readable_source(code, object)) return false;
    return python_items(code, kind, object, out, 0);
}

bool read_python_iteration(int code, PyObjectRef object, std::vector<Value>& out) {
    if (!readable_source(code, object)) return false;
    auto get_iterator = entry_as<GetIteratorFn>(kStaticCollectionQueries, kGetIterator);
    auto step = reader_for<IteratorStepEntryFn>(code, CallbackForm::iter);
    if (!step || !need(get_iterator, "GetIterator")) return false;
    Held iterator = Held::adopt(get_iterator(object));
    if (!iterator.get()) return false;
    for (;;) {
        Converted converted = uncleared();
        PyObjectRef item = nullptr;
        std::int32_t status = step(iterator.get(), &item, &converted);
        // The item stays alive while its form is read.
        Held element = Held::adopt(status == 0 ? item : nullptr);
        if (status == 1) return true;
        if (status != 0) return false;
        Value value;
        if (!converted_value(code, converted, value, 0)) return false;
        out.push_back(std::move(value));
    }
}

}  // namespace standin

using namespace standin;

extern "C" {

STANDIN_API const void* const* standin_item_table(void) { return callbacks().generic_table; }

STANDIN_API std::int32_t standin_read_items(std::int32_t kind, PyObjectRef object, const char* code,
                                            std::int32_t form, char* buffer, std::int32_t capacity) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        const int element = code_named(code);
        if (element < 0) {
            raise("System.ArgumentException", std::string("Unknown element code '") + (code ? code : "") + "'.");
            return -1;
        }
        if (!object) {
            raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'source')");
            return -1;
        }
        std::string text;
        bool done = false;
        if (form == static_cast<std::int32_t>(CallbackForm::list) && kind == 2) {
            done = read_list(element, object, text, 0);
        } else if (form == static_cast<std::int32_t>(CallbackForm::seq) && (kind == 2 || kind == 3)) {
            done = read_sequence(element, object, text, 0);
        } else if (form == static_cast<std::int32_t>(CallbackForm::iter) && kind >= 2 && kind <= 4) {
            if (kind == 4) {
                auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kObjectLength32);
                if (!need(length, "ObjectLength32")) return -1;
                std::int32_t count = length(object);
                if (count < 0) return -1;
                text += "len=" + std::to_string(count) + ":";
            }
            done = read_iteration(element, object, text, 0);
        } else {
            raise("System.ArgumentException", "A HandleArg of kind " + std::to_string(kind) +
                                                  " is not read with item callbacks of form " +
                                                  std::to_string(form) + ".");
            return -1;
        }
        if (!done) return -1;
        return copy_text(text, buffer, capacity);
    });
}

STANDIN_API std::int32_t standin_call_item(std::int32_t entry, PyObjectRef object, std::int64_t argument,
                                           char* buffer, std::int32_t capacity) {
    if (buffer && capacity > 0) buffer[0] = '\0';
    last_item_result = 0;
    return shielded(std::int32_t{0}, [&]() -> std::int32_t {
        if (entry < 0 || entry >= kItemCallbackEntries) {
            raise("System.ArgumentOutOfRangeException", "No item callback entry " + std::to_string(entry) + ".");
            return 0;
        }
        const int code = kItemCallbacks[entry].code;
        const CallbackForm form = kItemCallbacks[entry].form;
        const void* fn = item_callback_entry(entry);
        if (!need_entry(fn, kItemCallbacks[entry].name)) return 0;
        Converted converted = uncleared();
        PyObjectRef item = nullptr;
        std::int32_t result = 0;
        switch (form) {
        case CallbackForm::list:
            result = reinterpret_cast<ListReaderFn>(const_cast<void*>(fn))(
                object, static_cast<std::int32_t>(argument), &converted);
            break;
        case CallbackForm::iter:
            result = reinterpret_cast<IteratorStepEntryFn>(const_cast<void*>(fn))(object, &item, &converted);
            break;
        case CallbackForm::seq:
            result = reinterpret_cast<SequenceReaderFn>(const_cast<void*>(fn))(
                object, static_cast<std::int32_t>(argument), &item, &converted);
            break;
        case CallbackForm::append:
        case CallbackForm::contains:
            result = reinterpret_cast<HandleEntryFn>(const_cast<void*>(fn))(object, argument);
            break;
        }
        last_item_result = result;
        const bool read = form == CallbackForm::list || form == CallbackForm::iter || form == CallbackForm::seq;
        // The item is .NET's after a successful iterator step or sequence
        // read, released once its converted form is read.
        Held element = Held::adopt(read && result == 0 ? item : nullptr);
        if (read && result == 0) {
            std::string text;
            if (!describe_converted(code, converted, text, 0)) return result;
            copy_text(text, buffer, capacity);
        }
        return result;
    });
}

STANDIN_API std::int32_t standin_call_list_record(std::int32_t entry, std::int32_t member, PyObjectRef list,
                                                  std::int32_t index, std::int64_t handle) {
    last_item_result = 0;
    return shielded(std::int32_t{0}, [&]() -> std::int32_t {
        if (entry < 0 || entry >= kItemCallbackEntries || kItemCallbacks[entry].form != CallbackForm::append) {
            raise("System.ArgumentOutOfRangeException", "Entry " + std::to_string(entry) + " is no list record.");
            return 0;
        }
        const void* const* table = callbacks().generic_table;
        const auto* record = table ? static_cast<const ItemListRecord*>(table[entry]) : nullptr;
        std::int32_t result = 0;
        switch (member) {
        case 0:
            if (!need(record ? record->append : nullptr, "append")) return 0;
            result = record->append(list, handle);
            break;
        case 1:
            if (!need(record ? record->insert : nullptr, "insert")) return 0;
            result = record->insert(list, index, handle);
            break;
        case 2:
            if (!need(record ? record->remove : nullptr, "remove")) return 0;
            result = record->remove(list, handle);
            break;
        case 3:
            if (!need(record ? record->contains : nullptr, "contains")) return 0;
            result = record->contains(list, handle);
            break;
        default:
            raise("System.ArgumentOutOfRangeException", "A list record has no member " + std::to_string(member) + ".");
            return 0;
        }
        last_item_result = result;
        return result;
    });
}

STANDIN_API std::int32_t standin_item_result(void) { return last_item_result; }

}  // extern "C"
