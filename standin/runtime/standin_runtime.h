// The object model of the stand-in runtime, as the interop assembly sees it.
//
// libcoreclr.so (the stand-in runtime) defines everything declared here and
// exports it; the interop assembly calls it through undefined symbols that
// the dynamic linker resolves from the runtime, which the host library loads
// with RTLD_GLOBAL.  Nothing of the extension module includes this header.
//
// Model:
//  - Types live in a lattice (base class, interfaces) and never go away, so
//    `const TypeInfo*` stays valid for the life of the process.  Each type
//    has a runtime type token (never 0).
//  - Objects are shared (`ObjectRef`); a handle owns one reference to one
//    object.  Handles are int64, start at 1 and are never reused.  Objects
//    that only hold each other are freed when the domain shuts down.
//  - A value-type object behind a value-type handle is that handle's own
//    copy; boxing makes a new object (`boxed` set) holding a copy.
//  - A .NET exception is raised through the exception callback that the
//    module registered; without one it is kept in the last-exception slot.
//
// Locking: the functions below lock the runtime's mutex themselves.  Code
// that reads or writes an Object's fields directly holds `Lock`.  Nothing
// calls back into Python while holding the mutex.
#pragma once

#include <velmora/clr_abi.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#define STANDIN_API __attribute__((visibility("default")))

namespace standin {

// ---------------------------------------------------------------------------
// Types

struct TypeInfo {
    std::string name;  // full name, e.g. "System.String"
    ClrTypeToken token = 0;
    const TypeInfo* base = nullptr;  // null for System.Object and for interfaces
    std::vector<const TypeInfo*> interfaces;  // directly implemented (or, for an interface, inherited)
    bool is_value_type = false;
    bool is_interface = false;
};

// The type of that full name, or null.
STANDIN_API const TypeInfo* find_type(std::string_view name);
// The type of a runtime type token, or null.
STANDIN_API const TypeInfo* type_by_token(ClrTypeToken token);
// Adds a class or value type.  An empty base means System.Object (System.ValueType
// for a value type); an unknown base or interface name is defined on the fly
// (a class deriving from System.Object, an interface).  A name that is
// already defined keeps its first definition, which is returned.
STANDIN_API const TypeInfo* define_type(std::string_view name, std::string_view base,
                                        const std::vector<std::string>& interfaces,
                                        bool is_value_type);
// Adds an interface; `bases` are the interfaces it inherits.
STANDIN_API const TypeInfo* define_interface(std::string_view name,
                                             const std::vector<std::string>& bases = {});

// True when a value of `from` can be stored in a variable of `to`: the same
// type, a base class, an implemented interface (through bases and inherited
// interfaces), and System.Object for everything.
STANDIN_API bool is_assignable(const TypeInfo* from, const TypeInfo* to);

// ---------------------------------------------------------------------------
// Values and objects

struct Object;
using ObjectRef = std::shared_ptr<Object>;

// A property value: null, bool, int64, double, string (UTF-16) or an object.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::u16string, ObjectRef>;

struct Object {
    const TypeInfo* type = nullptr;
    std::uint64_t serial = 0;  // creation order; the identity hash is made from it
    bool boxed = false;  // a boxed value type: referenced by identity, compared by value
    bool disposed = false;
    std::optional<std::u16string> text;  // what ToString answers, when set
    std::optional<std::int32_t> hash;  // what GetHashCode answers, when set
    Value payload;  // the value of a string or boxed primitive
    std::map<std::string, Value, std::less<>> properties;
    const TypeInfo* represents = nullptr;  // for System.Type objects: the type they stand for
    std::vector<PyObjectRef> held;  // Python references kept for the object's life

    // Collections (types assignable to System.Collections.ICollection).
    std::vector<Value> items;
    std::uint64_t version = 0;  // bumped by every change of `items`
    // Enumerators (System.Collections.CollectionEnumerator).
    ObjectRef source;
    std::size_t cursor = 0;
    std::uint64_t source_version = 0;
    // Streams (types assignable to System.IO.Stream).
    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
    std::uint32_t stream_caps = 0;  // kStreamRead | kStreamSeek | kStreamWrite
    std::int32_t read_chunk = 0;  // most bytes one Read delivers; 0: no limit
    bool closed = false;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();  // releases `held` through the decref callback
};

// The runtime's mutex, for direct access to Object fields.
STANDIN_API std::recursive_mutex& runtime_mutex();
using Lock = std::lock_guard<std::recursive_mutex>;

// A new object of the type (a value type gives an unboxed value object).
STANDIN_API ObjectRef new_object(const TypeInfo* type);
// A System.String object holding the text.
STANDIN_API ObjectRef new_string(std::u16string text);
// An unboxed copy of a value (payload, properties, text and hash copied).
STANDIN_API ObjectRef copy_value(const Object& value);
// A boxed copy of a value.
STANDIN_API ObjectRef box_value(const Object& value);
// The one System.RuntimeType object of a type.
STANDIN_API ObjectRef type_object(const TypeInfo* type);

// Property bag.  A value-type object is copied in on set and out on get, so
// a property behaves like a field of a struct.  get_property gives nullopt
// for a property never set.
STANDIN_API void set_property(const ObjectRef& object, std::string_view name, Value value);
STANDIN_API std::optional<Value> get_property(const ObjectRef& object, std::string_view name);

// ToString: the text set for the object; else, for a System.Type object,
// the full name of the type it stands for; else a string payload itself,
// a bool payload as True/False, a number in decimal (doubles shortest
// round-trip); else the full name of the object's type.
STANDIN_API std::u16string text_of(const Object& object);
// GetHashCode: the hash set for the object; else stable per object for
// reference types, by value for value types (boxed or not).
STANDIN_API std::int32_t hash_of(const Object& object);
// Equals: identity for reference types; for value types the same type and
// equal payloads and properties.
STANDIN_API bool objects_equal(const ObjectRef& a, const ObjectRef& b);
STANDIN_API bool values_equal(const Value& a, const Value& b);

// Keeps a Python object alive (one new reference, taken through the incref
// callback) until the object goes.  False when no object callbacks are set.
STANDIN_API bool hold_python(const ObjectRef& object, PyObjectRef python_object);

// Casting.  The object seen as `target`: the same object for reference
// targets of a reference object; a boxed copy for a reference or interface
// target of an unboxed value; an unboxed copy for a value-type target.
// Null when the object's type is not assignable to the target.
STANDIN_API ObjectRef cast_object(const ObjectRef& object, const TypeInfo* target);
STANDIN_API bool is_instance_of(const ObjectRef& object, const TypeInfo* target);

// ---------------------------------------------------------------------------
// Collections, enumerators and streams (collections.cpp)

inline constexpr std::uint32_t kStreamRead = 1;
inline constexpr std::uint32_t kStreamSeek = 2;
inline constexpr std::uint32_t kStreamWrite = 4;

// A Velmora.Standin.PythonValue object holding one reference to a Python
// object (an element handed over as a Python object); null after raising
// when no object callbacks are registered.
STANDIN_API ObjectRef python_value(PyObjectRef python_object);
// The Python object of a PythonValue, or null.
STANDIN_API PyObjectRef python_of(const ObjectRef& object);
// A new collection of a type assignable to ICollection (System.Array and
// ReadOnlyCollectionBase types are fixed-size).
STANDIN_API ObjectRef new_collection(const TypeInfo* type, std::vector<Value> items = {});
// True for objects whose collection has a fixed size (arrays and read-only
// collections).
STANDIN_API bool is_fixed_size(const Object& object);
// A new enumerator over a collection, positioned before the first element.
STANDIN_API ObjectRef new_enumerator(const ObjectRef& collection);
// A new stream of a type assignable to System.IO.Stream.
STANDIN_API ObjectRef new_stream(const TypeInfo* type, std::vector<std::uint8_t> bytes, std::uint32_t caps);
// Element equality: PythonValues by the identity of their Python object,
// everything else as values_equal (strings and string objects alike).
STANDIN_API bool elements_equal(const Value& a, const Value& b);
// An element for .NET from a VariantArg: kind 0 null, kinds 1 and 2 the
// handle's object (value types boxed), str/bool/int/float through the
// module's value readers when it registered them, else the Python object
// itself (a PythonValue).  False after raising.
STANDIN_API bool element_from_variant(const VariantArg* arg, Value& out);
// A new Python reference for an element, or null (error pending): None, a
// PythonValue's own object, strings through the str builder, numbers,
// booleans and .NET objects through the module's value builders.
STANDIN_API PyObjectRef element_to_python(const Value& element);

// ---------------------------------------------------------------------------
// Generic collections (generic_collections.cpp)
//
// One set of types per element code of the generic catalogue
// (generic/catalogue.gen), addressed by the code's index in
// velmora::generic::kElements and defined on first use:
//   System.Collections.Generic.IEnumerable`1[<code>]  (System.Collections.IEnumerable)
//   System.Collections.Generic.IEnumerator`1[<code>]  (System.Collections.IEnumerator, System.IDisposable)
//   System.Collections.Generic.ICollection`1[<code>], IList`1[<code>],
//   IReadOnlyCollection`1[<code>], IReadOnlyList`1[<code>]
//   Velmora.Standin.Enumerable`1[<code>]   an enumerable only
//   System.Collections.Generic.List`1[<code>]  IList`1 and IReadOnlyList`1
//   Velmora.Standin.Array`1[<code>]        a System.Array, IList`1 and IReadOnlyList`1
//   Velmora.Standin.ReadOnlyCollection`1[<code>]  IReadOnlyCollection`1 only
//   System.Collections.ObjectModel.ReadOnlyCollection`1[<code>]  IList`1
//                                          and IReadOnlyList`1, refusing writes
//   Velmora.Standin.Enumerator`1[<code>]   the enumerator of all of them
// The enumerable and the list derive from System.Collections.ArrayList, so
// that a test reaches them as _interop._ArrListWrapper does any ArrayList;
// the two read-only shapes from System.Collections.ReadOnlyCollectionBase
// (reached as _interop._RoColBaseWrapper), which makes them fixed-size and
// read-only to every table.

enum GenericShape : std::int32_t {
    kGenericEnumerable = 0,
    kGenericList = 1,
    kGenericArray = 2,
    kGenericReadOnlyCollection = 3,
    kGenericReadOnlyList = 4,
};

struct GenericTypes {
    int code = -1;
    const TypeInfo* ienumerable = nullptr;
    const TypeInfo* ienumerator = nullptr;
    const TypeInfo* icollection = nullptr;
    const TypeInfo* ilist = nullptr;
    const TypeInfo* ireadonly_collection = nullptr;
    const TypeInfo* ireadonly_list = nullptr;
    const TypeInfo* enumerable = nullptr;
    const TypeInfo* list = nullptr;
    const TypeInfo* array = nullptr;
    const TypeInfo* readonly_collection_class = nullptr;
    const TypeInfo* readonly_list_class = nullptr;
    const TypeInfo* enumerator = nullptr;
};

// The types of a code (null outside the catalogue); they never go away.
STANDIN_API const GenericTypes* generic_types(int code);
// A new enumerator of the code over a collection, before its first element.
STANDIN_API ObjectRef new_generic_enumerator(int code, const ObjectRef& collection);
// Behaviour sources (standin/interop/behaviour/, compiled with
// STANDIN_BEHAVIOUR_SOURCE) do not see the two readers below: the delegate
// reads every collection argument before its behaviour runs, and the
// behaviour takes those items through collection_items or collection_value
// (standin/interop/class_support.h, CallReads) instead of reading again.
#ifndef STANDIN_BEHAVIOUR_SOURCE
// The elements of a Python list (kind 2) or other sized sequence (kind 3)
// handed over in place of a collection of the code, read through the item
// callback table the module handed over (its list or sequence reader of
// the code) and appended to `out` as a collection of the code holds them:
// value types as copies, a nested list that is itself a Python container
// as a new List of the inner code.  False after raising (or with the
// Python error of a callback pending).
STANDIN_API bool read_python_items(int code, std::int32_t kind, PyObjectRef object, std::vector<Value>& out);
// The elements of any Python iterable handed over in place of an
// IEnumerable of the code, read as .NET enumerates it: an iterator of the
// static table's collection queries, then the iterator step of the code's
// item callbacks, each converted form appended as read_python_items does.
// False after raising (or with the Python error of a callback pending).
STANDIN_API bool read_python_iteration(int code, PyObjectRef object, std::vector<Value>& out);
#endif

// ---------------------------------------------------------------------------
// Handles

// A new handle owning one reference to the object (which must not be null).
STANDIN_API ClrHandle new_handle(ObjectRef object);
// The object of a live handle, or null (0, unknown or freed).
STANDIN_API ObjectRef object_of(ClrHandle handle);
// Drops the handle's reference.  False for 0, an unknown or a freed handle:
// such a call is counted (stale_free_count) and otherwise ignored.
STANDIN_API bool release_handle(ClrHandle handle);
STANDIN_API std::int64_t live_handle_count();
STANDIN_API std::int64_t stale_free_count();

// ---------------------------------------------------------------------------
// Callbacks registered by the module

struct Callbacks {
    RaiseProxyErrorFn exception = nullptr;
    FormatPendingErrorFn catch_and_clear = nullptr;
    BuildU16StringFn u16_string = nullptr;
    BuildPyStrFn py_str = nullptr;
    BuildPyStrFn py_str_unraisable = nullptr;
    BuildPyBytesFn py_bytes = nullptr;
    const ObjectApiCallbacks* object_api = nullptr;
    const void* static_table = nullptr;
    const void* const* generic_table = nullptr;
};

STANDIN_API Callbacks callbacks();
STANDIN_API void set_exception_callback(RaiseProxyErrorFn fn);
STANDIN_API void set_catch_and_clear_callback(FormatPendingErrorFn fn);
STANDIN_API void set_u16_string_builder(BuildU16StringFn fn);
STANDIN_API void set_py_str_builder(BuildPyStrFn fn);
STANDIN_API void set_py_str_unraisable_builder(BuildPyStrFn fn);
STANDIN_API void set_py_bytes_builder(BuildPyBytesFn fn);
STANDIN_API void set_object_api(const ObjectApiCallbacks* table);
STANDIN_API void set_static_table(const void* table);
STANDIN_API void set_generic_table(const void* const* table);
STANDIN_API void mark_services_initialized();
STANDIN_API bool services_initialized();

// Python values made through the registered builders; null when the
// builder is not registered or fails (then the builder's error is pending).
STANDIN_API PyObjectRef build_py_str(std::u16string_view text);
STANDIN_API PyObjectRef build_py_str_unraisable(std::u16string_view text);
STANDIN_API PyObjectRef build_py_bytes(const std::uint8_t* data, std::int32_t length);
STANDIN_API void* build_u16_string(std::u16string_view text);
// Reference operations through the object callbacks; no-ops without them.
STANDIN_API void py_incref(PyObjectRef object);
STANDIN_API void py_decref(PyObjectRef object);
STANDIN_API PyObjectRef py_none();

// ---------------------------------------------------------------------------
// .NET exceptions

// Raises a .NET exception: both texts become str objects through the str
// builder (null texts stay null) and go to the exception callback, which
// takes them over.  Without a callback the exception only lands in the
// last-exception slot (which every raise updates).
STANDIN_API void raise(std::string_view exception_type, std::string_view message);
STANDIN_API void raise_nullable(const char* exception_type, const char* message);
// System.NullReferenceException, for a null receiver.
STANDIN_API void raise_null_reference();
// System.InvalidOperationException, for a handle that is not live.
STANDIN_API void raise_invalid_handle(ClrHandle handle);

// Raises the .NET exception that stands for the C++ exception being
// handled: System.OutOfMemoryException for an allocation failure
// (std::bad_alloc, std::length_error), System.InsufficientExecutionStackException
// for a value nested too deeply (NestingTooDeep), and
// System.Runtime.InteropServices.SEHException for anything else.  Call it
// only from a catch block.  It allocates nothing when raising the normal
// way fails as well.
STANDIN_API void raise_current_exception() noexcept;

// Thrown where a value nests beyond kMaxNesting levels (a list that holds
// itself, a chain of values a million deep); the delegate or C API entry
// that catches it raises System.InsufficientExecutionStackException.
inline constexpr int kMaxNesting = 256;
struct NestingTooDeep : std::exception {
    const char* what() const noexcept override { return "value nested too deeply"; }
};

// The shield of every delegate and C API entry: runs `body` and turns a C++
// exception leaving it into a .NET exception (raise_current_exception),
// answering `fallback` (the zero value of the result) instead.
template <class R, class F>
R shielded(R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        raise_current_exception();
    }
    return fallback;
}

template <class F>
void shielded(F&& body) noexcept {
    try {
        body();
    } catch (...) {
        raise_current_exception();
    }
}

struct LastException {
    bool any = false;
    bool delivered = false;  // went to a registered exception callback
    std::optional<std::string> type;
    std::optional<std::string> message;
};
STANDIN_API LastException last_exception();
STANDIN_API void clear_last_exception();

// The receiver of a delegate: the live object of the handle, or null after
// raising NullReferenceException (handle 0) or InvalidOperationException
// (unknown or freed handle).
STANDIN_API ObjectRef receiver(ClrHandle handle);

// ---------------------------------------------------------------------------
// Journal and rules

// A raise rule (VELMORA_STANDIN_RAISE, standin_set_raise): the .NET
// exception a delegate raises.
struct RaiseRule {
    std::optional<std::string> exception_type;
    std::optional<std::string> message;
    // What the delegate returns instead of its zero value (a number result
    // only; standin_set_raise_result); none: the zero value, or the body's
    // result after the body.
    std::optional<std::int64_t> result;
    // Raise once the body has run, instead of in its place
    // (standin_set_raise_after_body).
    bool after_body = false;
};

// Appends "type::method(args)" to the call journal; when a raise rule names
// the pair, raises its exception and returns true (the delegate then returns
// the rule's result, or the zero value of its result).  With `matched`, the
// rule is copied there, and one that raises after the body is not raised
// here: enter returns false with matched->after_body set, and the caller
// runs the body, then raise_rule(*matched).  Without it every rule raises
// at once.
STANDIN_API bool enter(std::string_view type, std::string_view method, std::string_view args,
                       RaiseRule* matched = nullptr);
// Raises the exception of a rule that enter left for after the body.
STANDIN_API void raise_rule(const RaiseRule& rule);
// Whether calls are journaled (VELMORA_STANDIN_JOURNAL, standin_journal_enable);
// when not, delegates skip decoding their arguments.
STANDIN_API bool journaling();
STANDIN_API void journal(std::string entry);
STANDIN_API std::vector<std::string> journal_entries();
STANDIN_API bool is_missing(std::string_view type, std::string_view method);

// ---------------------------------------------------------------------------
// Scripted answers (standin/CONTROL.md, "Scripted answers")
//
// A test queues the answers one delegate of one type (its .NET full name)
// gives next; the generated delegate takes the oldest before its own
// behaviour.  Each class source registers, for every delegate with a
// result, the answers the result can take, so that one that does not fit
// is refused when it is queued.

// The kinds of answer a result takes (a mask); an exception fits every
// delegate.
inline constexpr std::int32_t kAnswerNull = 1;
inline constexpr std::int32_t kAnswerBool = 2;
inline constexpr std::int32_t kAnswerInt = 4;  // within [min, max]
inline constexpr std::int32_t kAnswerDouble = 8;
inline constexpr std::int32_t kAnswerStr = 16;
inline constexpr std::int32_t kAnswerObject = 32;  // of a type assignable to `target`

struct AnswerShape {
    const char* delegate;
    std::int32_t accepts;
    std::int64_t min;
    std::int64_t max;
    const char* target;  // object answers: the declared .NET type; null: any
    const char* result;  // the result as a message shows it ("double", "void", a type name)
};

// Registers the shapes of a type's delegates (at the assembly's load).
STANDIN_API void register_answer_shapes(const char* type, const AnswerShape* shapes, std::size_t count);

struct Answer {
    bool given = false;   // an answer was queued and is now taken
    bool raised = false;  // it was an exception, raised already
    std::optional<Value> value;  // otherwise the value: null, a number, text or a new object
    explicit operator bool() const { return given; }
};

// Takes the oldest answer queued for the pair (none: `given` false).  An
// exception answer is raised here.
STANDIN_API Answer take_answer(std::string_view type, std::string_view delegate);

// ---------------------------------------------------------------------------
// Text helpers

STANDIN_API std::string to_utf8(std::u16string_view text);  // lone surrogates become U+FFFD
STANDIN_API std::u16string from_utf8(std::string_view text);  // invalid bytes become U+FFFD
// The UTF-16 text of a StrView (kinds 1, 2 and 4); nullopt for length -1,
// a null data pointer with a positive length, or an unknown kind.
STANDIN_API std::optional<std::u16string> str_view_text(const StrView& view);
// The same through a pointer; nullopt for a null one too.
inline std::optional<std::u16string> str_view_text(const StrView* view) {
    return view ? str_view_text(*view) : std::nullopt;
}

}  // namespace standin

// ---------------------------------------------------------------------------
// Entry points the host library resolves with dlsym, and the test-control
// API (standin/CONTROL.md).  All extern "C".
extern "C" {
STANDIN_API std::int32_t standin_runtime_attach(void);
STANDIN_API std::int32_t standin_runtime_initialize(const char* exe_path, const char* domain_name,
                                                    std::int32_t property_count, const char** keys,
                                                    const char** values);
STANDIN_API std::int32_t standin_runtime_create_delegate(const char* assembly, const char* type_name,
                                                         const char* method, void** delegate);
STANDIN_API std::int32_t standin_runtime_shutdown(void);
STANDIN_API std::int32_t standin_domain_ready(void);

STANDIN_API std::int64_t standin_live_handles(void);
STANDIN_API void standin_journal_clear(void);
STANDIN_API void standin_journal_enable(std::int32_t enabled);
STANDIN_API std::int32_t standin_journal_size(void);
STANDIN_API const char* standin_journal_entry(std::int32_t index);
STANDIN_API void standin_set_missing(const char* type, const char* method, std::int32_t missing);
STANDIN_API void standin_set_raise(const char* type, const char* method, const char* exception_type,
                                   const char* message);
// Change the pair's raise rule: 0, or -1 when no raise rule names the pair.
STANDIN_API std::int32_t standin_set_raise_result(const char* type, const char* method, std::int64_t result);
STANDIN_API std::int32_t standin_set_raise_after_body(const char* type, const char* method, std::int32_t after);
STANDIN_API void standin_reset_rules(void);
// Scripted answers: 0 queued, -1 refused (standin_answer_refusal says why).
STANDIN_API std::int32_t standin_answer_null(const char* type, const char* delegate);
STANDIN_API std::int32_t standin_answer_bool(const char* type, const char* delegate, std::int32_t value);
STANDIN_API std::int32_t standin_answer_int(const char* type, const char* delegate, std::int64_t value);
STANDIN_API std::int32_t standin_answer_double(const char* type, const char* delegate, double value);
STANDIN_API std::int32_t standin_answer_str(const char* type, const char* delegate, const char* value);
STANDIN_API std::int32_t standin_answer_object(const char* type, const char* delegate, const char* runtime_type);
STANDIN_API std::int32_t standin_answer_raise(const char* type, const char* delegate, const char* exception_type,
                                              const char* message);
STANDIN_API std::int32_t standin_answers_queued(const char* type, const char* delegate);  // -1: takes none
STANDIN_API void standin_clear_answers(const char* type, const char* delegate);  // null type: every pair
STANDIN_API const char* standin_answer_refusal(void);
STANDIN_API void standin_define_type(const char* name, const char* base, const char* interfaces,
                                     std::int32_t is_value_type);
STANDIN_API std::int64_t standin_type_token(const char* name);
STANDIN_API std::int64_t standin_new_object(const char* type_name);
STANDIN_API void standin_set_text(std::int64_t handle, const char* text);
// The hash GetHashCode answers for the object (set: nonzero), or its own
// hash again (set: 0).  0, or -1 for a handle of no live object.
STANDIN_API std::int32_t standin_set_hash(std::int64_t handle, std::int32_t hash, std::int32_t set);
STANDIN_API void standin_raise(const char* exception_type, const char* message);
// Hands the two Python objects (either may be null) to the exception callback.
STANDIN_API void standin_raise_objects(void* first, void* second);
STANDIN_API std::int32_t standin_format_pending(char* buffer, std::int32_t capacity);
STANDIN_API void* standin_build_str(const char16_t* data, std::int32_t length);
STANDIN_API void* standin_build_str_unraisable(const char16_t* data, std::int32_t length);
STANDIN_API void* standin_build_bytes(const std::uint8_t* data, std::int32_t length);
// Releases a handle as FreeInstance does (for the sibling modules' objects);
// not journaled.
STANDIN_API void standin_free_handle(std::int64_t handle);

// Additions beyond the contract, for tests that look deeper.
STANDIN_API std::int64_t standin_stale_frees(void);
STANDIN_API const char* standin_last_exception_type(void);  // null when none, or raised with a null type
STANDIN_API const char* standin_last_exception_message(void);
STANDIN_API std::int32_t standin_last_exception_delivered(void);  // -1 none, 0 kept in the slot, 1 delivered
STANDIN_API void standin_clear_last_exception(void);
STANDIN_API std::int32_t standin_is_disposed(std::int64_t handle);  // -1 not a live handle
STANDIN_API const char* standin_type_name_of(std::int64_t handle);  // null when not a live handle
STANDIN_API std::int32_t standin_is_assignable(const char* from, const char* to);  // -1 unknown type
STANDIN_API void standin_set_property_int(std::int64_t handle, const char* name, std::int64_t value);
STANDIN_API void standin_set_property_str(std::int64_t handle, const char* name, const char* value);
// Sets a property to the object of a live handle (0: null), and reads a
// property back as text (a string, an integer in decimal, "object:<type>"
// or "null" for an object-valued one; null when never set or of another
// kind).
STANDIN_API void standin_set_property_object(std::int64_t handle, const char* name, std::int64_t element);
STANDIN_API const char* standin_property_text(std::int64_t handle, const char* name);
// A new handle of an object-valued property (a value type's own copy); 0
// when never set, null, of another kind or not a live handle.
STANDIN_API std::int64_t standin_property_handle(std::int64_t handle, const char* name);

// Collections and streams (standin/README.md, "Interop tables").
STANDIN_API std::int64_t standin_new_collection(const char* type_name);
STANDIN_API void standin_collection_add_int(std::int64_t handle, std::int64_t value);
STANDIN_API void standin_collection_add_str(std::int64_t handle, const char* value);
STANDIN_API void standin_collection_add_object(std::int64_t handle, std::int64_t element_handle);
STANDIN_API std::int32_t standin_collection_length(std::int64_t handle);  // -1 not a collection
// The element's text (ToString of numbers, strings, objects; "null" for
// null; "<python>" for a Python object); null when out of range.
STANDIN_API const char* standin_collection_item_text(std::int64_t handle, std::int32_t index);
// A new handle of an object element (the element itself, not a copy); 0
// for null, a number or string, an index out of range or no collection.
STANDIN_API std::int64_t standin_collection_item_handle(std::int64_t handle, std::int32_t index);
STANDIN_API std::int64_t standin_new_stream(const char* type_name, const std::uint8_t* data, std::int32_t length,
                                            std::int32_t caps);
STANDIN_API void standin_stream_set_chunk(std::int64_t handle, std::int32_t chunk);
STANDIN_API std::int32_t standin_stream_contents(std::int64_t handle, std::uint8_t* buffer, std::int32_t capacity);
STANDIN_API std::int64_t standin_stream_position(std::int64_t handle);
STANDIN_API std::int32_t standin_stream_closed(std::int64_t handle);

// Generic collections (standin/CONTROL.md, "Generic collections").  The
// appends answer 0, or -1 for a handle that is no generic collection or a
// value that the code's elements cannot be.
STANDIN_API std::int64_t standin_generic_new(const char* code, std::int32_t shape);
STANDIN_API std::int32_t standin_generic_add_int(std::int64_t handle, std::int64_t value);
STANDIN_API std::int32_t standin_generic_add_double(std::int64_t handle, double value);
STANDIN_API std::int32_t standin_generic_add_doubles(std::int64_t handle, const double* values, std::int32_t count);
STANDIN_API std::int32_t standin_generic_add_str(std::int64_t handle, const char* value);
STANDIN_API std::int32_t standin_generic_add_object(std::int64_t handle, std::int64_t element_handle);
STANDIN_API std::int32_t standin_generic_add_python(std::int64_t handle, void* object);
STANDIN_API std::int32_t standin_generic_add_collection(std::int64_t handle, std::int64_t inner_handle);
STANDIN_API std::int32_t standin_generic_set_null_enumerator(std::int64_t handle, std::int32_t on);
// While on, SqInplaceConcat and MpSetItems of the generic list tables
// answer "not handled" (0) on this collection, changing nothing.
STANDIN_API std::int32_t standin_generic_set_decline_bulk(std::int64_t handle, std::int32_t on);
STANDIN_API std::int32_t standin_generic_set_length_offset(std::int64_t handle, std::int32_t offset);
STANDIN_API std::int32_t standin_generic_count(std::int64_t handle);
// Benchmarks: a generic collection drained through its delegates in a C loop.
STANDIN_API std::int64_t standin_generic_drain(const char* code, std::int64_t handle);
}
