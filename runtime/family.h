// The engine of the per-class binding family.
//
// A generated wrapper class is data: one constant ClassRecord (its interop
// name, its delegate names, its type object, its status check) and one
// record per member (constructors, methods, properties, static
// properties).  Everything a member does at run time is here, written
// once:
//
//   overload dispatch   each overload parsed in declared order ("O&" per
//                       parameter), the failed parses' messages kept, the
//                       no-match TypeError; a member with one overload
//                       returns the parser's own error
//   arguments           each parameter's word says how its converted value
//                       is kept (WordSpec), how many delegate arguments it
//                       stands for and where they are
//   the call            one Invoke function per distinct C form of
//                       delegate (invoke<Fn>), reading its arguments from
//                       an array of pointers
//   results             each ResultSpec says how the delegate hands its
//                       result back and how it becomes a Python object
//
// The Python-facing entry points are templates over a member record
// (method_entry<M>, getter_entry, setter_entry, init_entry<C>), so the
// generated code holds tables, not functions.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "host/siblings.h"
#include "runtime/api_table.h"
#include "runtime/buffers.h"
#include "runtime/casting.h"
#include "runtime/class_support.h"
#include "runtime/dates.h"
#include "runtime/numbers.h"
#include "runtime/plexor_module.h"
#include "runtime/streams.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"
#include "velmora/clr_abi.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Delegate tables of generated classes: the header, then the slots in the
// declared order, bound by name on first use.

struct ClassTable : ApiTableHeader {
    void* const* slots = nullptr;
    std::size_t count = 0;
};

inline std::size_t table_size(const ClassTable& table) { return table.count; }

template <std::size_t N>
struct ClassTableOf : ClassTable {
    void* storage[N] = {};
    // Binds the N delegates of `interop` in order, stopping at the first
    // that cannot be bound (bind_table).
    ClassTableOf(const char* interop, const char* const* names);
    ClassTableOf(const ClassTableOf&) = delete;
    ClassTableOf& operator=(const ClassTableOf&) = delete;
};

void bind_class_table(ClassTable& table, void** storage, const char* interop,
                      const char* const* names, std::size_t count);

template <std::size_t N>
ClassTableOf<N>::ClassTableOf(const char* interop, const char* const* names) {
    slots = storage;
    count = N;
    bind_class_table(*this, storage, interop, names, N);
}

// A delegate of a bound table in its C form (for hand-written members).
template <class Fn>
Fn table_delegate(const ClassTable& table, std::size_t slot) {
    return reinterpret_cast<Fn>(table.slots[slot]);
}

// ---------------------------------------------------------------------------
// The constant record of one generated class.

enum class ClassKind : std::uint8_t { reference, abstract_reference, interface, value, static_class };

struct ClassRecord {
    PyTypeObject* type;
    const char* name;                   // the simple name, for converter texts
    const ClassTable& (*api)();         // <Class>_api
    bool (*check)();                    // <Class>_check
    std::uint16_t delegate_count;
    ClassKind kind;
};

// The slot of btp_IsAssignable, the last of every non-static class table.
inline std::size_t assignable_slot(const ClassRecord& record) { return record.delegate_count - 1; }

// The probe of a table in referenced lists: true with the message copied
// when it failed.
bool table_failed(const ApiTableHeader& table, std::string& message);

// The "O&" converters of a class, an interface and a value type over the
// class record (class_from_py, interface_from_py, value_from_py).
int class_record_from_py(PyObject* object, void* out, const ClassRecord& record);
int interface_record_from_py(PyObject* object, void* out, const ClassRecord& record);
int value_record_from_py(PyObject* object, void* out, const ClassRecord& record);

// The type operations close every class table, in the order of its kind:
// classes and value types "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
// "btp_CastAs", "btp_IsAssignable"; interfaces without "btp_ReInterpretObj";
// static classes "btp_TypeOf" only.
CastingDelegates casting_delegates_of(const ClassTable& table, std::size_t count, ClassKind kind);

template <const ClassTable& (*Api)(), ClassKind Kind>
CastingDelegates table_casting_delegates() {
    const ClassTable& table = Api();
    return casting_delegates_of(table, table_size(table), Kind);
}

// The casting entries of the other kinds, in the family's order: the
// five static ones, with the instance's `_cast_from` after `_cast_to`.
#define VELMORA_CLASS_CASTING_METHODS(descriptor)                                               \
    {"_type_of", ::velmora::CastingMethods<descriptor>::type_of, METH_NOARGS | METH_STATIC, nullptr}, \
        {"_cast_to", ::velmora::CastingMethods<descriptor>::cast_to, METH_O | METH_STATIC, nullptr}, \
        {"_cast_from", ::velmora::cast_from_not_castable, METH_O, nullptr},                       \
        {"_reinterpret_obj", ::velmora::CastingMethods<descriptor>::reinterpret_obj,               \
         METH_O | METH_STATIC, nullptr},                                                          \
        {"_cast_as", ::velmora::CastingMethods<descriptor>::cast_as, METH_O | METH_STATIC, nullptr}, \
        {"_is_assignable", ::velmora::CastingMethods<descriptor>::is_assignable,                   \
         METH_O | METH_STATIC, nullptr}

// The casting entries of a static class: only _type_of asks .NET.
#define VELMORA_STATIC_CLASS_CASTING_METHODS(descriptor)                                          \
    {"_type_of", ::velmora::CastingMethods<descriptor>::type_of, METH_NOARGS | METH_STATIC, nullptr}, \
        {"_cast_to", ::velmora::cast_from_not_castable, METH_O | METH_STATIC, nullptr},           \
        {"_cast_from", ::velmora::cast_from_not_castable, METH_O, nullptr},                       \
        {"_reinterpret_obj", ::velmora::CastingMethods<descriptor>::reinterpret_obj,               \
         METH_O | METH_STATIC, nullptr},                                                          \
        {"_cast_as", ::velmora::cast_from_not_castable, METH_O | METH_STATIC, nullptr},           \
        {"_is_assignable", ::velmora::static_class_is_assignable, METH_O | METH_STATIC, nullptr}

// ---------------------------------------------------------------------------
// Parameters.  A parameter keeps its converted value in a block of storage
// for the length of one overload attempt; the word says how big the block
// is, where the converter writes, which delegate arguments it stands for
// and what has to happen before the parse and after the attempt.

struct ResultSpec;

enum class WordShape : std::uint8_t {
    plain,     // one value or record, filled by the converter
    nullable,  // NullableArg, then the element's storage
    out,       // OutListArg, the element's storage, the out value, the release slot
};

struct WordSpec {
    ValueConverterFn convert;
    WordShape shape = WordShape::plain;
    // Bytes of storage; where the converter's target is.
    std::uint16_t size = 8;
    std::uint16_t target_offset = 0;
    // The delegate arguments the parameter stands for (1 to 3), as offsets
    // into the storage: the Invoke function reads a non-pointer argument
    // from there and passes a pointer argument as that address.
    std::uint8_t argument_count = 1;
    std::uint16_t argument_offsets[3] = {0, 0, 0};
    // What the storage holds before the parse.
    enum class Init : std::uint8_t { zero, null_string, buffer, value_arg } init = Init::zero;
    // A byte buffer acquired by the converter, released after the attempt.
    bool releases_buffer = false;
    // Nullable and out words: the element.
    const WordSpec* element = nullptr;
    // Out words: how the out value becomes a Python object; the wrapper
    // type whose handle the release slot holds (class elements), or null.
    const ResultSpec* element_result = nullptr;
    PyTypeObject* release_type = nullptr;
};

// The storage layout of the two compound shapes.
constexpr std::uint16_t kNullableHeader = 24;                // NullableArg, 8-aligned
constexpr std::uint16_t kOutHeader = 24;                     // OutListArg
constexpr std::uint16_t kOutValueBytes = 24;                 // the out value (up to a ResultRecord)
constexpr std::uint16_t align8(std::size_t n) { return static_cast<std::uint16_t>((n + 7) / 8 * 8); }

// One value of type T filled by `convert` and passed by value (numbers,
// bool, char, datetime ticks, enumerations, class handles).
template <class T>
constexpr WordSpec value_word(ValueConverterFn convert) {
    WordSpec w{convert};
    w.size = align8(sizeof(T));
    return w;
}

// A record filled by `convert` and passed by pointer (StrView, HandleArg,
// VariantArg).
template <class T>
constexpr WordSpec record_word(ValueConverterFn convert, WordSpec::Init init = WordSpec::Init::zero) {
    WordSpec w{convert};
    w.size = align8(sizeof(T));
    w.init = init;
    return w;
}

// Nullable<T>: the has-value flag and T's argument.
constexpr WordSpec nullable_word(ValueConverterFn nullable_convert, const WordSpec& element) {
    WordSpec w{nullable_convert};
    w.shape = WordShape::nullable;
    w.size = static_cast<std::uint16_t>(kNullableHeader + element.size);
    w.argument_count = 2;
    w.argument_offsets[0] = 0;  // NullableArg::has_value comes first
    w.argument_offsets[1] = static_cast<std::uint16_t>(kNullableHeader + element.argument_offsets[0]);
    w.element = &element;
    return w;
}

// ref/out T: T's in-value, a pointer to the out value and, when `release`
// names a wrapper type, a pointer to the release slot.  Whether there is a
// release slot is told by the overload, not by testing the type's address,
// which is no constant expression under every build.
constexpr WordSpec out_word_spec(ValueConverterFn out_convert, const WordSpec& element,
                                 const ResultSpec& element_result, PyTypeObject* release, bool releases) {
    WordSpec w{out_convert};
    w.shape = WordShape::out;
    const auto value_at = static_cast<std::uint16_t>(kOutHeader + element.size);
    w.size = static_cast<std::uint16_t>(value_at + kOutValueBytes + 8);
    w.argument_count = releases ? 3 : 2;
    w.argument_offsets[0] = static_cast<std::uint16_t>(kOutHeader + element.argument_offsets[0]);
    w.argument_offsets[1] = value_at;
    w.argument_offsets[2] = static_cast<std::uint16_t>(value_at + kOutValueBytes);
    w.element = &element;
    w.element_result = &element_result;
    w.release_type = release;
    return w;
}

// A value, string or interface out value: no release slot.
constexpr WordSpec out_word(ValueConverterFn out_convert, const WordSpec& element,
                            const ResultSpec& element_result, std::nullptr_t) {
    return out_word_spec(out_convert, element, element_result, nullptr, false);
}

// A class's out value, released through the slot when the call fails.
constexpr WordSpec out_word(ValueConverterFn out_convert, const WordSpec& element,
                            const ResultSpec& element_result, PyTypeObject* release) {
    return out_word_spec(out_convert, element, element_result, release, true);
}

// ---------------------------------------------------------------------------
// Results.

enum class ResultKind : std::uint8_t {
    none,        // void
    float64,     // double
    float32,     // float
    int8, uint8, int16, uint16, int32, uint32, int64, uint64,
    boolean,     // std::uint8_t, any nonzero byte is True
    character,   // std::uint16_t: a one-unit str
    object,      // PyObjectRef the delegate built (str, bytes)
    enumeration, // std::int32_t through wrap_enum
    class_handle,      // ClrHandle: a wrapper of exactly `type`
    interface_record,  // trailing InterfaceResult*: wrap_polymorphic
    stream_record,     // trailing ResultRecord*: wrap_stream_result
    pending_handle,    // ClrHandle of a class not bound yet
    pending_record,    // trailing InterfaceResult* of an interface not bound yet
    nullable,          // the element's value and a trailing std::int32_t* flag
    datetime_record,   // trailing DateTimeResult*: datetime_to_py
    timespan,          // std::int64_t signed ticks: timedelta_to_py
    decimal_record,    // trailing DecimalWords*: decimal_to_py
    guid_record,       // trailing 16 bytes (std::uint8_t*): uuid_to_py
    variant_record,    // trailing ResultRecord* of an object result: wrap_object_result
    sibling_handle,    // ClrHandle taken over by a drawing builder (*handle_builder)
    sibling_value,     // a trailing value record a drawing builder reads (*value_builder)
    pending_collection,  // trailing ResultRecord* of a generic collection not bound yet
    collection_class,     // trailing ResultRecord* of a generic list: wrap_class_result
    collection_interface, // trailing ResultRecord* of a generic interface: wrap_interface_result
    array_handle,         // ClrHandle of a generic array: wrap_handle as the declared array type
    pending_array,        // ClrHandle of a generic array not bound yet
};

struct ResultSpec {
    ResultKind kind;
    PyTypeObject* type = nullptr;                       // class, interface, stream
    PyObject* (*wrap_enum)(std::int32_t) = nullptr;     // enumerations
    const char* pending_name = nullptr;                 // pending
    const ResultSpec* element = nullptr;                // nullable
    // Drawing results: the capsule slot the builder is read from at the
    // call (the slots are filled at start-up).
    const HandleBuilderFn* handle_builder = nullptr;
    const ValueBuilderFn* value_builder = nullptr;
    // Generic collections: their declared type, looked up at the call
    // (the generic types are made by the layer below, not constants here).
    PyTypeObject* (*declared_type)() = nullptr;
};

// Whether the delegate of a result takes a trailing record pointer (before
// the has-value flag of a nullable result).
constexpr bool takes_result_record(const ResultSpec& result) {
    switch (result.kind == ResultKind::nullable ? result.element->kind : result.kind) {
        case ResultKind::interface_record:
        case ResultKind::stream_record:
        case ResultKind::pending_record:
        case ResultKind::datetime_record:
        case ResultKind::decimal_record:
        case ResultKind::guid_record:
        case ResultKind::variant_record:
        case ResultKind::sibling_value:
        case ResultKind::pending_collection:
        case ResultKind::collection_class:
        case ResultKind::collection_interface:
            return true;
        default:
            return false;
    }
}

// Releases what a result's storage holds (the handle or record the
// delegate handed out) without building it: the out value of a failed
// call.
void discard_result(const ResultSpec& result, const void* value);

// Storage for a result: the returned value or the trailing record, then
// the has-value flag of a nullable result.
constexpr std::size_t kResultBytes = 24;
struct alignas(8) ResultStorage {
    unsigned char value[kResultBytes];
    std::int32_t present;
};

// Builds the Python object of a result from its storage, after the call:
// fails (null) when a Python error is pending, releasing what the delegate
// handed out.  `delegate` names the call in SystemError texts.
// `value` is the returned value or record, `present` the has-value flag.
PyObject* build_result(const ResultSpec& result, const void* value, std::int32_t present,
                       const char* delegate);

// The storage of one parameter outside an overload attempt (the sequence
// slots convert their element with it): prepared as the parse would find
// it, and released after the call as an attempt releases it.
void prepare_word_storage(const WordSpec& word, unsigned char* at);
void release_word_storage(const WordSpec& word, unsigned char* at);

// ---------------------------------------------------------------------------
// Calls.

// One per distinct C form: calls `fn` with the arguments `args` points at
// and stores its return value (if any) at `result`.
using InvokeFn = void (*)(void* fn, void* const* args, void* result);

namespace detail {

template <class A>
A read_argument(void* where) {
    if constexpr (std::is_pointer_v<A>) {
        return static_cast<A>(where);
    } else {
        return *static_cast<const A*>(where);
    }
}

template <class Fn>
struct Invoker;

template <class R, class... A>
struct Invoker<R (*)(A...)> {
    template <std::size_t... I>
    static void run(void* fn, void* const* args, void* result, std::index_sequence<I...>) {
        auto target = reinterpret_cast<R (*)(A...)>(fn);
        if constexpr (std::is_void_v<R>) {
            (void)result;
            target(read_argument<A>(args[I])...);
        } else {
            *static_cast<R*>(result) = target(read_argument<A>(args[I])...);
        }
    }
    static void call(void* fn, void* const* args, void* result) {
        run(fn, args, result, std::index_sequence_for<A...>{});
    }
};

}  // namespace detail

template <class Fn>
constexpr InvokeFn invoke = &detail::Invoker<Fn>::call;

struct OverloadSpec {
    std::uint16_t slot;                    // the delegate in the class table
    std::uint8_t param_count;
    bool is_static;
    const char* const* keywords;           // param_count names, then null
    const WordSpec* const* params;
    const ResultSpec* result;              // null for constructors
    InvokeFn invoke;
    const char* delegate;                  // its name, for messages
};

struct MemberSpec {
    const ClassRecord* owner;              // whose table the delegates are in
    const OverloadSpec* overloads;
    std::uint8_t overload_count;
    bool is_static;                        // static members check the status first
};

struct PropertySpec {
    const ClassRecord* owner;
    const char* python;                    // for the deletion text
    std::uint16_t get_slot;
    std::uint16_t set_slot;                // 0xFFFF: read-only
    const ResultSpec* result;
    const WordSpec* word;                  // the setter's parameter
    InvokeFn get_invoke;
    InvokeFn set_invoke;
    const char* get_delegate;
    bool is_static;                        // getsa_: status check first, no receiver
};

constexpr std::uint16_t kNoSlot = 0xFFFF;

// The shared bodies.
PyObject* call_member(const MemberSpec& member, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* call_member_noargs(const MemberSpec& member, PyObject* self);
int construct(const MemberSpec& constructors, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* property_get(PyObject* self, void* closure);
int property_set(PyObject* self, PyObject* value, void* closure);
PyObject* static_property_get(PyObject* self, void* closure);

// Overload attempts: the inherited overloads that a subclass's method of
// the same name takes after its own (a method table has one entry per
// name).  An attempt tries overload `index` of its class's `member` alone,
// with the receiver's handle, and tells its three outcomes apart by the
// caller's error slot (null before the call):
//   did not parse   null, the parse error's value kept in the slot, no
//                   error pending;
//   failed after    null, the slot left null, the error pending;
//   succeeded       the result, the slot left null.
// It checks no TypeStatus: only an object of a subclass reaches it.
using OverloadAttemptFn = PyObject* (*)(PyObject* self, PyObject* args, PyObject* kwargs,
                                        PyObject** error_slot);
PyObject* try_overload(const MemberSpec& member, std::size_t index, PyObject* self, PyObject* args,
                       PyObject* kwargs, PyObject** error_slot);
// A method whose own overloads are tried first, then `attempts` in order;
// the first that parses ends the call with its outcome.  When none
// parses: TypeError whose single argument is the list of str() of every
// kept error, own overloads first.
PyObject* call_member_with_attempts(const MemberSpec& member, std::span<const OverloadAttemptFn> attempts,
                                    PyObject* self, PyObject* args, PyObject* kwargs);

// Entry points of the method tables.
template <const MemberSpec& M>
PyObject* method_entry(PyObject* self, PyObject* args, PyObject* kwargs) {
    return call_member(M, self, args, kwargs);
}

template <const MemberSpec& M>
PyObject* method_entry_noargs(PyObject* self, PyObject*) {
    return call_member_noargs(M, self);
}

template <const MemberSpec& M>
int init_entry(PyObject* self, PyObject* args, PyObject* kwargs) {
    return construct(M, self, args, kwargs);
}

#if PY_VERSION_HEX >= 0x03070000
// Members with parameters take the vector call where the interpreter has
// it: a call that gives exactly the parameters of a single overload
// positionally goes straight to the converters; any other call is parsed
// as with METH_VARARGS | METH_KEYWORDS.
PyObject* call_member_vector(const MemberSpec& member, PyObject* self, PyObject* const* args,
                             Py_ssize_t nargs, PyObject* kwnames);

template <const MemberSpec& M>
PyObject* method_entry_vector(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_member_vector(M, self, args, nargs, kwnames);
}

inline constexpr int kArgsFlags = METH_FASTCALL | METH_KEYWORDS;

template <const MemberSpec& M>
constexpr PyCFunction method_function() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&method_entry_vector<M>));
}
#else
inline constexpr int kArgsFlags = METH_VARARGS | METH_KEYWORDS;

template <const MemberSpec& M>
constexpr PyCFunction method_function() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&method_entry<M>));
}
#endif

// ---------------------------------------------------------------------------
// The thin functions of a generated class over its table and status: the
// table getter, the probes other types' statuses call and the check.
#define VELMORA_CLASS_TABLE_FUNCTIONS(Class, Count, Interop, Names, ...)                            \
    const ClassTable& Class##_api() {                                                               \
        static const ClassTableOf<Count> table(Interop, Names);                                     \
        return table;                                                                               \
    }                                                                                               \
    const ApiTableHeader& Class##_api_header() { return Class##_api(); }                            \
    bool Class##_api_failed(std::string& message) { return table_failed(Class##_api(), message); }  \
    const TypeStatus& Class##_status() {                                                            \
        static const TypeStatus status = compute_type_status(Class##_api(), {__VA_ARGS__});         \
        return status;                                                                              \
    }                                                                                               \
    bool Class##_status_failed(std::string& message) {                                              \
        return type_status_failed(Class##_status(), message);                                       \
    }                                                                                               \
    bool Class##_check() { return check_type_status(Class##_status()); }

// ---------------------------------------------------------------------------
// The words and results of the runtime; the class, interface and value
// words are made per class by the generator (value_word<ClrHandle> /
// record_word<HandleArg> around the class's converter).

inline constexpr WordSpec kWordFloat64 = value_word<double>(double_from_py);
inline constexpr WordSpec kWordFloat32 = value_word<float>(float_from_py);
inline constexpr WordSpec kWordInt8 = value_word<std::int8_t>(int8_from_py);
inline constexpr WordSpec kWordUint8 = value_word<std::uint8_t>(uint8_from_py);
inline constexpr WordSpec kWordInt16 = value_word<std::int16_t>(int16_from_py);
inline constexpr WordSpec kWordUint16 = value_word<std::uint16_t>(uint16_from_py);
inline constexpr WordSpec kWordInt32 = value_word<std::int32_t>(int32_from_py);
inline constexpr WordSpec kWordUint32 = value_word<std::uint32_t>(uint32_from_py);
inline constexpr WordSpec kWordInt64 = value_word<std::int64_t>(int64_from_py);
inline constexpr WordSpec kWordUint64 = value_word<std::uint64_t>(uint64_from_py);
inline constexpr WordSpec kWordBool = value_word<std::uint8_t>(bool_from_py);
inline constexpr WordSpec kWordChar = value_word<char16_t>(char_from_py);
inline constexpr WordSpec kWordDateTime = value_word<std::int64_t>(datetime_from_py);
inline constexpr WordSpec kWordTimeSpan = value_word<std::int64_t>(timedelta_from_py);
inline constexpr WordSpec kWordDecimal = record_word<DecimalWords>(decimal_from_py);
// A Guid: its 16 bytes_le bytes, passed by pointer.
struct GuidBytes {
    std::uint8_t bytes[16];
};
inline constexpr WordSpec kWordGuid = record_word<GuidBytes>(guid_from_py);
inline constexpr WordSpec kWordStr = record_word<StrView>(string_from_py, WordSpec::Init::null_string);
inline constexpr WordSpec kWordStream = record_word<HandleArg>(stream_from_py);
inline constexpr WordSpec kWordObject = record_word<VariantArg>(to_variant);
// byte[]: the buffer is released after the attempt; the delegate gets the
// span inside it.
inline constexpr WordSpec kWordBytes = [] {
    WordSpec w = record_word<BufferArg>(bytes_from_py, WordSpec::Init::buffer);
    w.argument_offsets[0] = static_cast<std::uint16_t>(offsetof(BufferArg, span));
    w.releases_buffer = true;
    return w;
}();

// A class's word: its converter into a handle passed by value.
constexpr WordSpec class_word(ValueConverterFn convert) { return value_word<ClrHandle>(convert); }
// An interface's word: a HandleArg passed by pointer.
constexpr WordSpec interface_word(ValueConverterFn convert) { return record_word<HandleArg>(convert); }
// A value type's word: a HandleArg of the value kind, by pointer.
constexpr WordSpec value_type_word(ValueConverterFn convert) {
    return record_word<HandleArg>(convert, WordSpec::Init::value_arg);
}

// The drawing types of velmora.brisken: the capsule converters, called
// through their slots (SystemError while a slot is empty).  Color is its
// 8-byte value, filled into a zeroed slot whose address the delegate gets;
// Font, Graphics and TextureBrush a handle.
int color_arg_from_py(PyObject* object, void* target);
int font_arg_from_py(PyObject* object, void* target);
int graphics_arg_from_py(PyObject* object, void* target);
int texture_brush_arg_from_py(PyObject* object, void* target);
inline constexpr WordSpec kWordColor = value_word<std::uint64_t>(color_arg_from_py);
inline constexpr WordSpec kWordFont = value_word<ClrHandle>(font_arg_from_py);
inline constexpr WordSpec kWordGraphics = value_word<ClrHandle>(graphics_arg_from_py);
inline constexpr WordSpec kWordTextureBrush = value_word<ClrHandle>(texture_brush_arg_from_py);
// The file-access enumeration of velmora.fluvane: its int32 value.
int file_access_arg_from_py(PyObject* object, void* target);
inline constexpr WordSpec kWordFileAccess = value_word<std::int32_t>(file_access_arg_from_py);

inline constexpr ResultSpec kResultNone{ResultKind::none};
inline constexpr ResultSpec kResultFloat64{ResultKind::float64};
inline constexpr ResultSpec kResultFloat32{ResultKind::float32};
inline constexpr ResultSpec kResultInt8{ResultKind::int8};
inline constexpr ResultSpec kResultUint8{ResultKind::uint8};
inline constexpr ResultSpec kResultInt16{ResultKind::int16};
inline constexpr ResultSpec kResultUint16{ResultKind::uint16};
inline constexpr ResultSpec kResultInt32{ResultKind::int32};
inline constexpr ResultSpec kResultUint32{ResultKind::uint32};
inline constexpr ResultSpec kResultInt64{ResultKind::int64};
inline constexpr ResultSpec kResultUint64{ResultKind::uint64};
inline constexpr ResultSpec kResultBool{ResultKind::boolean};
inline constexpr ResultSpec kResultChar{ResultKind::character};
inline constexpr ResultSpec kResultObject{ResultKind::object};
inline constexpr ResultSpec kResultStream{ResultKind::stream_record, &StreamWrapper_Type};
inline constexpr ResultSpec kResultDateTime{ResultKind::datetime_record};
inline constexpr ResultSpec kResultTimeSpan{ResultKind::timespan};
inline constexpr ResultSpec kResultDecimal{ResultKind::decimal_record};
inline constexpr ResultSpec kResultGuid{ResultKind::guid_record};
inline constexpr ResultSpec kResultVariant{ResultKind::variant_record};

constexpr ResultSpec sibling_handle_result(const HandleBuilderFn* builder) {
    return {ResultKind::sibling_handle, nullptr, nullptr, nullptr, nullptr, builder, nullptr};
}
constexpr ResultSpec sibling_value_result(const ValueBuilderFn* builder) {
    return {ResultKind::sibling_value, nullptr, nullptr, nullptr, nullptr, nullptr, builder};
}
inline constexpr ResultSpec kResultColor = sibling_value_result(&color_to_py);
inline constexpr ResultSpec kResultPointF = sibling_value_result(&pointf_to_py);
inline constexpr ResultSpec kResultFont = sibling_handle_result(&font_to_py);
inline constexpr ResultSpec kResultBrush = sibling_handle_result(&brush_to_py);
inline constexpr ResultSpec kResultPen = sibling_handle_result(&pen_to_py);
inline constexpr ResultSpec kResultGraphicsPath = sibling_handle_result(&graphics_path_to_py);
inline constexpr ResultSpec kResultMatrix = sibling_handle_result(&matrix_to_py);
inline constexpr ResultSpec kResultStringFormat = sibling_handle_result(&string_format_to_py);
inline constexpr ResultSpec kResultTextureBrush = sibling_handle_result(&texture_brush_to_py);

// A generic collection of a catalogue not bound yet: None for a null
// handle, else NotImplementedError naming `name`.
constexpr ResultSpec pending_collection_result(const char* name) {
    return {ResultKind::pending_collection, nullptr, nullptr, name};
}

// A generic collection result of the catalogue: a list is wrapped as its
// declared type (or a registered class of its runtime type when the record
// says so), an interface through its runtime type's registered class when
// that lists the declared type, else as the declared type.
constexpr ResultSpec collection_result(bool interface, PyTypeObject* (*declared_type)()) {
    return {interface ? ResultKind::collection_interface : ResultKind::collection_class,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, declared_type};
}

// A generic array result: the delegate returns the array's handle, wrapped
// as the declared array type whatever the array's runtime type (None for a
// null handle); released when an error is pending after the call.
constexpr ResultSpec array_result(PyTypeObject* (*declared_type)()) {
    return {ResultKind::array_handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, declared_type};
}

// An array result of an element the catalogue has no array type for: the
// returned handle is released; None for a null handle, else
// NotImplementedError naming `name`.
constexpr ResultSpec pending_array_result(const char* name) {
    return {ResultKind::pending_array, nullptr, nullptr, name};
}

// The words and results of a class whose module is not bound yet: None
// passes where the class's own converter would take it (class and
// interface kinds), anything else is refused with its "can't build" text;
// a result is None for a null handle and NotImplementedError otherwise.
template <std::size_t N>
struct FixedName {
    char text[N] = {};
    constexpr FixedName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }
};

template <FixedName Name, bool AcceptsNone>
int pending_converter(PyObject* object, void*) {
    return pending_from_py(object, Name.text, AcceptsNone);
}

template <FixedName Name>
inline constexpr WordSpec pending_class_word = value_word<ClrHandle>(&pending_converter<Name, true>);
template <FixedName Name>
inline constexpr WordSpec pending_interface_word = record_word<HandleArg>(&pending_converter<Name, true>);
template <FixedName Name>
inline constexpr WordSpec pending_value_word = record_word<HandleArg>(&pending_converter<Name, false>);
template <FixedName Name>
inline constexpr ResultSpec pending_handle_result{ResultKind::pending_handle, nullptr, nullptr, Name.text};
template <FixedName Name>
inline constexpr ResultSpec pending_record_result{ResultKind::pending_record, nullptr, nullptr, Name.text};

constexpr ResultSpec class_result_spec(PyTypeObject* type) { return {ResultKind::class_handle, type}; }
constexpr ResultSpec interface_result_spec(PyTypeObject* type) {
    return {ResultKind::interface_record, type};
}
constexpr ResultSpec enum_result_spec(PyObject* (*wrap)(std::int32_t)) {
    return {ResultKind::enumeration, nullptr, wrap};
}
constexpr ResultSpec nullable_result_spec(const ResultSpec& element) {
    return {ResultKind::nullable, nullptr, nullptr, nullptr, &element};
}

}  // namespace velmora
