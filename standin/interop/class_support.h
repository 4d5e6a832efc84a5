// The .NET side of the generated class delegates (tools/bindgen writes one
// namespace per wrapped type whose delegates call these).
//
// Default behaviour, documented for the tests in standin/README.md:
//   constructor   a new object of the class's .NET type; every argument is
//                 stored in its property bag under the .NET name of the
//                 parameter (x -> X, quadrant_segments -> QuadrantSegments);
//                 a Python stream as the PythonStream over it (stream_value)
//   get_/set_     read and write the property bag; a property never set
//                 reads as the zero value of its type; a kept PythonStream
//                 reads as its Python stream (fill_stream)
//   method        the zero value of its result ("" for strings, an empty
//                 byte array), a new object of its declared class for a
//                 class or value-type result, null for an interface result
//   btp_*         the type operations below, over the type lattice
// A constructor, method or setter first reads each collection argument
// whose element the generic catalogue has (collection_value below): a
// wrong item fails the call with its converter's error pending, before
// anything is stored; a constructor keeps the collection read, a setter
// stores it.  A delegate with hand-written behaviour reads the same
// arguments the same way, into its CallReads, before the behaviour runs.
// A receiver that is not a live handle raises NullReferenceException (0) or
// InvalidOperationException and the delegate returns the zero value.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace standin::interop {

// Type operations of `target` (a .NET full name).
//   type_of       a new handle of the type's System.RuntimeType; 1
//   cast          1: the same object seen as the target (also for null,
//                 with handle 0); 2: a converted copy (boxing/unboxing);
//                 0: not castable when !strict, or a Python object (kinds 2
//                 to 4); -1: InvalidCastException when strict, or a bad
//                 operand
//   assignable    1 when the operand's object is of a type assignable to
//                 the target
//   reinterpret   1 with a new handle of the object seen as the target
//                 (null stays null); an object of another type raises
//                 InvalidCastException
std::int32_t type_of(const char* target, ClrHandle* out);
// System.InvalidCastException from one type to another, and
// System.ArgumentNullException naming a parameter.
void raise_cast(const TypeInfo* from, const char* to);
void raise_null(const char* parameter);
std::int32_t cast(const char* target, const HandleArg* operand, ClrHandle* out, bool strict);
std::uint8_t assignable(const char* target, const HandleArg* operand);
std::int32_t reinterpret(const char* target, ClrHandle object, ClrHandle* out);

namespace classes {

using Bag = std::initializer_list<std::pair<const char*, Value>>;

// A new object of the type with the given properties, as a new handle (a
// value type gives a value handle).
ClrHandle construct(const char* dotnet, Bag properties);
// A new object of the type, no properties set.
ClrHandle new_object_handle(const char* dotnet);
// The receiver is live (else the exception is raised).
bool live_receiver(ClrHandle self);

// The property of the receiver (nullopt when never set or not live).
std::optional<Value> read(ClrHandle self, const char* name);
void write(ClrHandle self, const char* name, Value value);
// An interface-typed property: the object's handle and runtime type token.
void read_interface(ClrHandle self, const char* name, InterfaceResult* out);

// Property-bag values of arguments.
Value text_value(const StrView* view);
Value bytes_value(const BufferSpan* span);
Value handle_value(ClrHandle handle);
Value arg_value(const HandleArg* arg);
// A stream argument: null and a .NET stream (kinds 0 and 1) as arg_value, a
// Python stream (kind 2) as a new Velmora.Standin.PythonStream over it,
// which holds a reference of its own until the object keeping it goes
// (null after raising when it cannot be made).
Value stream_value(const HandleArg* arg);
// An object argument: kinds 1 and 2 the handle's object, a Python object as
// a PythonValue; null for kind 0.
Value variant_value(const VariantArg* arg);

// Collection arguments (a HandleArg of a list, array, read-only list,
// enumerable or ICollection parameter whose element has a code in the
// generic catalogue), read as .NET reads them on entry to the member:
// a Python list or sized sequence (kinds 2 and 3) through the list or
// sequence item reader of the code, for a read-only list any sized
// sequence through the sequence reader, for an enumerable or ICollection
// any iterable (kinds 2 to 4) through the iterator step; each item goes
// through the module's converter of the element, whose error (the
// TypeError of a wrong item) stays pending.
enum class CollectionWord { list, array, readonly_list, enumerable, collection };

// The value the member keeps: null and a .NET collection (kinds 0 and 1)
// as given, the items of a Python container in a new collection of the
// code of the parameter's kind (a List`1 for a list, an enumerable or an
// ICollection, an array for an array, a ReadOnlyCollection`1 for a
// read-only list).  False with the error pending.
bool collection_value(int code, CollectionWord word, const HandleArg* arg, Value& out);
// The items of the argument: none for null, a .NET collection's own items,
// a Python container's read as above.  False with the error pending (a
// handle that is not live raises).
bool collection_items(int code, CollectionWord word, const HandleArg* arg, std::vector<Value>& out);

// The collection arguments of one call of a delegate with hand-written
// behaviour.  The generated delegate opens it first and reads every
// collection argument into it (read, the reading of collection_value)
// before a scripted answer is taken and before the behaviour runs, so a
// wrong item fails the call before anything is done, as in a default
// delegate, and no behaviour can leave an argument unread.  While it is
// open, collection_items and collection_value give the behaviour the items
// read for that argument (the same HandleArg) instead of reading again: a
// Python iterator cannot be read twice, and .NET reads its argument once.
// Python code run during the call may reach other delegates: their
// arguments are other HandleArgs, read afresh.  Asking for an argument read
// as another element raises System.InvalidOperationException.
class CallReads {
public:
    CallReads() noexcept;
    ~CallReads();
    CallReads(const CallReads&) = delete;
    CallReads& operator=(const CallReads&) = delete;

    // Reads a Python container (kinds 2 to 4) and keeps its items for the
    // call; null and a .NET collection are read by the behaviour itself.
    // False with the error pending.
    bool read(int code, CollectionWord word, const HandleArg* arg);

    struct Read {
        const HandleArg* arg;
        int code;
        std::vector<Value> items;
    };
    // What an open call read of the argument, or null.
    static const Read* find(const HandleArg* arg);

private:
    std::vector<Read> reads_;
    CallReads* outer_;
};

// A value of `size` bytes (a decimal, a Guid) kept as it is, one UTF-16
// unit per two bytes; an odd tail byte is dropped.
Value blob_value(const void* data, std::size_t size);

// Results from a property value.
double double_value(const std::optional<Value>& value);
template <class T>
T double_of(const std::optional<Value>& value) {
    return static_cast<T>(double_value(value));
}
std::int64_t integer_value(const std::optional<Value>& value);
template <class T>
T integer_of(const std::optional<Value>& value) {
    return static_cast<T>(integer_value(value));
}
std::uint8_t bool_of(const std::optional<Value>& value);
// A new Python str (never set: ""); null after raising.
PyObjectRef str_of(const std::optional<Value>& value);
// A new byte array through the bytes builder (never set: empty).
PyObjectRef bytes_of(const std::optional<Value>& value);
// A new handle of an object-valued property (a copy for value types); 0.
ClrHandle handle_of(const std::optional<Value>& value);

// The bytes of a blob_value, or of a text of two hexadecimal digits a byte
// (a scripted answer); never set, of another size or not hexadecimal: zeros.
void fill_blob(const std::optional<Value>& value, void* out, std::size_t size);
// A DateTime result from the binary form kept as an integer: offset 0.
void fill_datetime(const std::optional<Value>& value, DateTimeResult* out);
// A result record of an object-valued property: a Python object held by a
// PythonValue as kind 2 (borrowed, the property keeps it), else the
// object's new handle, kind 1 for a value, 0 for a reference; null: all 0.
void fill_record(const std::optional<Value>& value, ResultRecord* out);
// A stream result from a property value: a PythonStream as its Python
// stream, kind 2 (borrowed, the PythonStream keeps it), so that a Python
// stream handed in comes back as itself; else as fill_record.
void fill_stream(const std::optional<Value>& value, ResultRecord* out);

// An interface result for an object (null: {0, 0}).
void fill_interface(const ObjectRef& object, InterfaceResult* out);
// An interface result for a value that holds an object (else {0, 0}).
void interface_of(const std::optional<Value>& value, InterfaceResult* out);

// The indexer of a class (btp_SqGetItem and kin): the receiver's `items`,
// which a test fills through the runtime; an item never stored reads as
// the zero value of the element.
//   indexer_read    0 with *value the item; 2 outside the items; -1 after
//                   raising (a receiver that is not live)
//   indexer_write   0 stored; 2 outside the items; -1 after raising
// The unchecked forms raise System.ArgumentOutOfRangeException outside the
// items, as the .NET indexer behind them does.
std::int32_t indexer_read(ClrHandle self, std::int32_t index, std::optional<Value>* value);
std::optional<Value> indexer_read_unchecked(ClrHandle self, std::int32_t index);
std::int32_t indexer_write(ClrHandle self, std::int32_t index, Value value);
void indexer_write_unchecked(ClrHandle self, std::int32_t index, Value value);

}  // namespace classes
}  // namespace standin::interop
