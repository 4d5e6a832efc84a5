// The engine of the per-class binding family (family.h): overload
// dispatch, argument storage, the delegate call and the results, written
// once for every generated member.
#include "runtime/family.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "host/clr_host.h"
#include "host/delegates.h"
#include "runtime/buffers.h"
#include "runtime/class_support.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

namespace velmora {

// `names` and `storage` run in parallel: the member called names[i] is loaded into storage[i].
// Loading stops at the first failure, so the later entries keep what they held before.
void bind_class_table(ClassTable& table, void** storage, const char* interop,
                      const char* const* names, std::size_t count) {
    table.assembly = host_assembly_name(ExchangeHost_api());
    for (std::size_t i = 0; i < count; ++i) {
        if (!load_member(table, interop, names[i], &storage[i])) break;
    }
}

// `message` is written only on failure; a caller that reuses the string must look at the result
// before reading it.
bool table_failed(const ApiTableHeader& table, std::string& message) {
    if (table.failed) message = table.message;
    return table.failed;
}

namespace {

// Returns 0, the failure value of an "O&" converter, so that converters can end with `return
// refuse(...)`.
int refuse(PyObject* object, const char* name) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

// A wrapper of another type: the status check (which binds the table), then
// the type's btp_IsAssignable about `asked`.  1 to accept; 0 with the
// check's TypeError, the delegate's pending error or the "can't build" text.
template <class Fn, class Arg>
int accept_if_assignable(PyObject* object, const ClassRecord& record, const Arg& asked) {
    // A nonzero check means its error is already pending. It has to run before the slot is read,
    // because the slot may not be filled until then.
    if (record.check()) return 0;
    // `Fn` must match what `asked` is: a bare ClrHandle for reference classes, a pointer to a
    // HandleArg for interfaces and value types. The cast hides a mismatch from the compiler.
    const auto assignable = reinterpret_cast<Fn>(record.api().slots[assignable_slot(record)]);
    const std::uint8_t answer = assignable(asked);
    // The error is looked at before the answer, which means nothing after a failed call. The note
    // makes Attempt::raised_in_dotnet() true, so that overload dispatch stops instead of treating
    // this as a refused argument.
    if (PyErr_Occurred()) {
        note_conversion_raised();
        return 0;
    }
    return answer != 0 ? 1 : refuse(object, record.name);
}

}  // namespace

// Reference classes; target: ClrHandle.  None: 0; an instance of the type
// (or a subclass): its handle; another reference-type wrapper: the status
// check, then btp_IsAssignable on its handle.
int class_record_from_py(PyObject* object, void* target, const ClassRecord& record) {
    auto* out = static_cast<ClrHandle*>(target);
    // None is a valid argument here and crosses as handle 0, without the class check or a call
    // into .NET.
    if (object == Py_None) {
        *out = 0;
        return 1;
    }
    if (PyObject_TypeCheck(object, record.type)) {
        *out = wrapper_handle(object);
        return 1;
    }
    ClrHandle handle = 0;
    // The handle is read into a local and copied to the target only once .NET has accepted it, so
    // a refused object leaves the target as init_word made it.
    if (!read_class_handle(object, &handle)) return refuse(object, record.name);
    if (!accept_if_assignable<BtpIsAssignableHandleFn>(object, record, handle)) return 0;
    *out = handle;
    return 1;
}

// Interfaces; target: HandleArg.  None: {0, 0}; an object of exactly the
// interface type: {0, handle}; a wrapper whose type lists the interface in
// `_additional_interfaces`: {kind, handle} without asking .NET; any other
// wrapper: the status check, then btp_IsAssignable on the HandleArg.
int interface_record_from_py(PyObject* object, void* target, const ClassRecord& record) {
    auto* out = static_cast<HandleArg*>(target);
    if (object == Py_None) {
        *out = HandleArg{kReferenceWrapper, 0};
        return 1;
    }
    // An exact type comparison, unlike the subclass test for reference classes: an instance of a
    // subclass goes on to the steps below.
    if (Py_TYPE(object) == record.type) {
        *out = HandleArg{kReferenceWrapper, static_cast<std::intptr_t>(wrapper_handle(object))};
        return 1;
    }
    std::int32_t kind = kReferenceWrapper;
    // The order matters: the first call fills in `kind`, which the record made here carries, and
    // the second asks only about the type's listed interfaces.
    if (wrapper_kind_by_dealloc(object, &kind) && has_additional_interface(object, record.type)) {
        *out = HandleArg{kind, static_cast<std::intptr_t>(wrapper_handle(object))};
        return 1;
    }
    HandleArg argument{kReferenceWrapper, 0};
    if (!read_handle_arg(object, &argument)) return refuse(object, record.name);
    // The address of the record is passed since this delegate form takes a pointer; the record
    // itself is copied out only after acceptance.
    if (!accept_if_assignable<BtpIsAssignableArgFn>(object, record, &argument)) return 0;
    *out = argument;
    return 1;
}

// Value types; target: HandleArg.  An object of exactly the type: {1,
// handle}; any other wrapper: the status check, then btp_IsAssignable on
// the HandleArg.  None is refused.
int value_record_from_py(PyObject* object, void* target, const ClassRecord& record) {
    auto* out = static_cast<HandleArg*>(target);
    if (Py_TYPE(object) == record.type) {
        *out = HandleArg{kValueWrapper, static_cast<std::intptr_t>(wrapper_handle(object))};
        return 1;
    }
    HandleArg argument{kReferenceWrapper, 0};
    // None is ruled out before the object is read as a wrapper: unlike the two converters above, a
    // value type has no null form to send.
    if (object == Py_None || !read_handle_arg(object, &argument)) return refuse(object, record.name);
    if (!accept_if_assignable<BtpIsAssignableArgFn>(object, record, &argument)) return 0;
    *out = argument;
    return 1;
}

// Picks the casting delegates out of a bound table by their distance from its end, so the number
// of ordinary members before them does not matter. `count` is the table's full length and must be
// at least as large as the kind's block: 1, 4 or 5 entries.
CastingDelegates casting_delegates_of(const ClassTable& table, std::size_t count, ClassKind kind) {
    CastingDelegates d;
    // With count 12 and a reference class, at(5) is slots[7] for type_of and at(1) is slots[11]
    // for the assignability test, the last entry.
    auto at = [&](std::size_t from_end) { return table.slots[count - from_end]; };
    switch (kind) {
        case ClassKind::static_class:
            d.type_of = reinterpret_cast<BtpTypeOfFn>(at(1));
            break;
        // An interface table ends in four entries, having no reinterpret delegate; that field
        // keeps the initial value CastingDelegates gives it.
        case ClassKind::interface:
            d.type_of = reinterpret_cast<BtpTypeOfFn>(at(4));
            d.cast_to = reinterpret_cast<BtpCastArgFn>(at(3));
            d.cast_as_arg = reinterpret_cast<BtpCastArgFn>(at(2));
            d.is_assignable_arg = reinterpret_cast<BtpIsAssignableArgFn>(at(1));
            break;
        case ClassKind::value:
            d.type_of = reinterpret_cast<BtpTypeOfFn>(at(5));
            d.cast_to = reinterpret_cast<BtpCastArgFn>(at(4));
            d.reinterpret_obj = reinterpret_cast<BtpReInterpretObjFn>(at(3));
            d.cast_as_arg = reinterpret_cast<BtpCastArgFn>(at(2));
            d.is_assignable_arg = reinterpret_cast<BtpIsAssignableArgFn>(at(1));
            break;
        // Both reference kinds lay out five entries as value types do, but their last two take a
        // bare handle and so go into the `_handle` fields rather than the `_arg` ones.
        case ClassKind::reference:
        case ClassKind::abstract_reference:
            d.type_of = reinterpret_cast<BtpTypeOfFn>(at(5));
            d.cast_to = reinterpret_cast<BtpCastArgFn>(at(4));
            d.reinterpret_obj = reinterpret_cast<BtpReInterpretObjFn>(at(3));
            d.cast_as_handle = reinterpret_cast<BtpCastHandleFn>(at(2));
            d.is_assignable_handle = reinterpret_cast<BtpIsAssignableHandleFn>(at(1));
            break;
    }
    return d;
}

namespace {

// ---------------------------------------------------------------------------
// The argument parser with N "O&" pairs (or N plain "O" targets), chosen at
// run time from the overload's parameter count.

constexpr std::size_t kMaxParams = 16;

// Parser format strings made at compile time. For N = 2 they are "O&O&" and "OO"; the zero
// initialisation supplies the terminator. There is no "|" in them, so the parser treats each
// parameter as required.
template <std::size_t N>
struct Formats {
    char converted[2 * N + 1] = {};
    char plain[N + 1] = {};
    constexpr Formats() {
        for (std::size_t i = 0; i < N; ++i) {
            converted[2 * i] = 'O';
            converted[2 * i + 1] = '&';
            plain[i] = 'O';
        }
    }
};

// One constant object per N, with static storage, so the format pointers passed to the parser stay
// valid.
template <std::size_t N>
constexpr Formats<N> kFormats{};

using ParseFn = int (*)(PyObject* args, PyObject* kwargs, const char* const* keywords,
                        const ValueConverterFn* converters, void* const* targets);
using PlainParseFn = int (*)(PyObject* args, PyObject* kwargs, const char* const* keywords,
                             PyObject** targets);

// The parser is a C variadic function, so an array of converters and targets must be spread into
// separate arguments. The pairs are joined into one flat tuple and applied: N = 2 gives
// converters[0], targets[0], converters[1], targets[1], the order "O&O&" reads them in.
template <std::size_t... I>
int parse_pairs(PyObject* args, PyObject* kwargs, const char* format, const char* const* keywords,
                const ValueConverterFn* converters, void* const* targets, std::index_sequence<I...>) {
    return std::apply(
        [&](auto... pairs) {
            // The cast only satisfies older signatures of this function; the keyword list is not
            // written to. It must end with a null pointer, as the parser requires.
            return PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(keywords),
                                               pairs...);
        },
        std::tuple_cat(std::make_tuple(converters[I], targets[I])...));
}

// Fixes N at compile time behind a signature that does not depend on it, so that all sizes fit in
// one table of function pointers.
template <std::size_t N>
int parse_converted(PyObject* args, PyObject* kwargs, const char* const* keywords,
                    const ValueConverterFn* converters, void* const* targets) {
    return parse_pairs(args, kwargs, kFormats<N>.converted, keywords, converters, targets,
                       std::make_index_sequence<N>{});
}

// With "O" the parser stores borrowed references and converts nothing, so neither .NET nor user
// code is asked about the arguments.
template <std::size_t... I>
int parse_plain_n(PyObject* args, PyObject* kwargs, const char* format, const char* const* keywords,
                  PyObject** targets, std::index_sequence<I...>) {
    return PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(keywords),
                                       &targets[I]...);
}

template <std::size_t N>
int parse_plain(PyObject* args, PyObject* kwargs, const char* const* keywords, PyObject** targets) {
    return parse_plain_n(args, kwargs, kFormats<N>.plain, keywords, targets,
                         std::make_index_sequence<N>{});
}

// Entry N of each array parses exactly N parameters: `first` holds the converting parsers and
// `second` the plain ones.
template <std::size_t... N>
constexpr auto make_parsers(std::index_sequence<N...>) {
    return std::make_pair(std::array<ParseFn, sizeof...(N)>{&parse_converted<N>...},
                          std::array<PlainParseFn, sizeof...(N)>{&parse_plain<N>...});
}

// The extra one gives the entry for no parameters: 17 entries, for 0 to 16. An overload's
// param_count indexes this directly and must not exceed kMaxParams.
const auto kParsers = make_parsers(std::make_index_sequence<kMaxParams + 1>{});

// An empty dictionary counts as no keywords, so a caller that passes one still gets the direct
// conversion path.
bool no_keywords(PyObject* kwargs) { return kwargs == nullptr || PyDict_Size(kwargs) == 0; }

// ---------------------------------------------------------------------------
// The storage of one overload attempt.

constexpr std::size_t kArenaBytes = 4096;

// Puts one parameter's storage into the state it must have before conversion. It also has to be a
// state release_word can take, since an attempt may be abandoned before this parameter's converter
// has run.
void init_word(const WordSpec& word, unsigned char* at) {
    std::memset(at, 0, word.size);
    switch (word.shape) {
        case WordShape::plain:
            switch (word.init) {
                case WordSpec::Init::zero:
                    break;
                case WordSpec::Init::null_string:
                    *reinterpret_cast<StrView*>(at) = StrView{-1, 0, nullptr};
                    break;
                case WordSpec::Init::buffer:
                    // Needed even if no argument arrives: release_word hands this record to
                    // release_buffer_arg whether or not a conversion filled it.
                    init_buffer_arg(reinterpret_cast<BufferArg*>(at));
                    break;
                case WordSpec::Init::value_arg:
                    *reinterpret_cast<HandleArg*>(at) = HandleArg{kValueWrapper, 0};
                    break;
            }
            break;
        case WordShape::nullable: {
            // The inner record stays zeroed (a value-type HandleArg is {0,0},
            // not {kValueWrapper,0}): with no value it crosses as it was made,
            // and a value is written whole by the inner converter.
            unsigned char* inner = at + kNullableHeader;
            *reinterpret_cast<NullableArg*>(at) =
                NullableArg{0, word.element->convert, inner + word.element->target_offset};
            break;
        }
        // The element here is set up by its own rules, unlike a nullable's: .NET may leave it
        // unwritten, and a string element then still reads as the null string. The header in front
        // is filled afterwards and does not overlap it.
        case WordShape::out: {
            unsigned char* inner = at + kOutHeader;
            init_word(*word.element, inner);
            *reinterpret_cast<OutListArg*>(at) =
                OutListArg{nullptr, word.element->convert, inner + word.element->target_offset};
            break;
        }
    }
}

// Walks the same nesting as init_word and must use the same header sizes, or a buffer held inside
// a nullable or out parameter would be looked for at the wrong address.
void release_word(const WordSpec& word, unsigned char* at) {
    if (word.releases_buffer) release_buffer_arg(reinterpret_cast<BufferArg*>(at));
    if (word.element != nullptr) {
        release_word(*word.element, at + (word.shape == WordShape::nullable ? kNullableHeader : kOutHeader));
    }
}

// Owns the storage of one try at an overload. The parameters' words lie one after another in the
// arena, and converters, delegate arguments and out values all point into it. The object therefore
// has to live until the call is made and its results are built; destroying it releases the
// buffers, whether or not parsing succeeded.
class Attempt {
public:
    // Words of 8, 16 and 8 bytes get offsets 0, 8 and 24. No padding is added, so each size must
    // leave the next word aligned, and the sum must stay within kArenaBytes. A target can lie
    // inside its word, at target_offset.
    explicit Attempt(const OverloadSpec& overload) : overload_(overload) {
        std::size_t used = 0;
        for (std::size_t i = 0; i < overload.param_count; ++i) {
            const WordSpec& word = *overload.params[i];
            offsets_[i] = used;
            init_word(word, arena_ + used);
            targets_[i] = arena_ + used + word.target_offset;
            converters_[i] = word.convert;
            used += word.size;
        }
    }
    // Goes over every parameter, including those whose converter never ran; init_word has made
    // that valid.
    ~Attempt() {
        for (std::size_t i = 0; i < overload_.param_count; ++i) {
            release_word(*overload_.params[i], arena_ + offsets_[i]);
        }
    }
    // targets_ and the header records hold addresses inside this object's own arena, so a copy
    // would write into and release the original's storage.
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // Parses the call into the storage: true, or false with the parser's
    // (or a converter's) error pending; after a false, raised_in_dotnet()
    // tells a .NET exception inside a conversion from a refused argument.
    // A call that gives exactly the parameters positionally goes straight
    // to the converters, in order, which is what the parser would do with
    // it.
    bool parse(PyObject* args, PyObject* kwargs) {
        (void)take_conversion_raised();
        // The mark cleared above may be left from an earlier conversion; without that,
        // raised_in_dotnet() could blame this attempt for it.
        const std::size_t count = overload_.param_count;
        // For an overload without parameters an empty tuple passes this test and the loop does
        // nothing, so the parse succeeds at once.
        if (args != nullptr && static_cast<std::size_t>(PyTuple_GET_SIZE(args)) == count &&
            no_keywords(kwargs)) {
            for (std::size_t i = 0; i < count; ++i) {
                // A later argument can fail after earlier ones were converted; whatever buffers
                // those took are released by the destructor.
                if (!converters_[i](PyTuple_GET_ITEM(args, i), targets_[i])) return false;
            }
            return true;
        }
        // Reached for keywords or a count that does not match, so the parser does the name
        // matching and writes the errors for missing or surplus arguments.
        return kParsers.first[count](args, kwargs, overload_.keywords, converters_, targets_) != 0;
    }

    // Whether the failed parse ended in a .NET exception (forgotten once
    // asked).
    static bool raised_in_dotnet() { return take_conversion_raised(); }

    // The delegate arguments after the receiver, in declared order.
    std::size_t arguments(void** out) {
        // One parameter can give several delegate arguments, each the address of a piece of its
        // word: words with argument_count 1 and 3 give four pointers. The return value is how many
        // were written; callers reserve three places per parameter.
        std::size_t n = 0;
        for (std::size_t i = 0; i < overload_.param_count; ++i) {
            const WordSpec& word = *overload_.params[i];
            for (std::size_t j = 0; j < word.argument_count; ++j) {
                out[n++] = arena_ + offsets_[i] + word.argument_offsets[j];
            }
        }
        return n;
    }

    // After a call whose result is `result` (null: failed): each out value
    // goes into element 0 of its list, or its handle is released.  All or
    // none: every value is built before any list is written, and a failed
    // build or store leaves every list as it was.
    PyObject* finish_outs(PyObject* result) {
        PyObject* lists[kMaxParams];
        PyObject* built[kMaxParams];
        std::size_t outs = 0;
        bool build_failed = false;
        for (std::size_t i = 0; i < overload_.param_count; ++i) {
            const WordSpec& word = *overload_.params[i];
            // Only out parameters are handled here; `outs` counts them separately, so `lists` and
            // `built` stay dense even when in and out parameters are mixed.
            if (word.shape != WordShape::out) continue;
            unsigned char* at = arena_ + offsets_[i];
            const unsigned char* value = at + word.argument_offsets[1];
            // After a failed call or build, nothing more is built, but .NET may already have
            // handed out values, and each still has to be released.
            if (result == nullptr || build_failed) {
                // An element with a release_type is given up through the handle at the third
                // argument offset; the others are discarded by their result kind from the value at
                // the second.
                if (word.release_type != nullptr) {
                    release_handle_for(word.release_type,
                                       *reinterpret_cast<const ClrHandle*>(at + word.argument_offsets[2]));
                } else {
                    discard_result(*word.element_result, value);
                }
                continue;
            }
            // A failed build has released its own value; those after it are
            // released unbuilt, and the store refuses the whole.
            lists[outs] = reinterpret_cast<OutListArg*>(at)->list;
            // A str or object that .NET left out is a failure naming the
            // call: nothing null goes into the list.
            char what[96];
            std::snprintf(what, sizeof what, "%s out value", overload_.delegate);
            // The 1 says that a value is present: an out value carries no separate flag of its own
            // here. The build consumes the value, so it must not be discarded as well.
            built[outs] = build_result(*word.element_result, value, 1, what);
            build_failed = built[outs++] == nullptr;
        }
        // The result was built before the lists are written, so if storing fails it has to be
        // dropped and the call as a whole returns null.
        if (result != nullptr && outs > 0 && store_out_values(lists, built, outs) < 0) {
            Py_DECREF(result);
            result = nullptr;
        }
        return result;
    }

    // The call's arguments as a vector, exactly the parameters, in order.
    bool convert_vector(PyObject* const* args) {
        // There is no length check, so the caller must have compared the count. The .NET mark is
        // neither cleared nor read: this serves members with one overload, whose pending error is
        // final, and the next parse clears the mark.
        for (std::size_t i = 0; i < overload_.param_count; ++i) {
            if (!converters_[i](args[i], targets_[i])) return false;
        }
        return true;
    }

    // A setter's one value.
    bool convert_single(PyObject* value) { return converters_[0](value, targets_[0]) != 0; }

    // Lets call_parsed skip the out handling, with its two arrays and second walk, for overloads
    // that have none.
    bool has_outs() const {
        for (std::size_t i = 0; i < overload_.param_count; ++i) {
            if (overload_.params[i]->shape == WordShape::out) return true;
        }
        return false;
    }

private:
    // Held by reference and read again in the destructor, so the spec must outlive the attempt.
    // property_set, which makes one on the stack, declares it first for this reason.
    const OverloadSpec& overload_;
    // Only the bytes that belong to a parameter are initialised, by init_word; the rest of the
    // arena is left as it is.
    alignas(16) unsigned char arena_[kArenaBytes];
    std::size_t offsets_[kMaxParams];
    void* targets_[kMaxParams];
    ValueConverterFn converters_[kMaxParams];
};

// The message of an overload that was not tried because it takes fewer
// arguments than were given: the parser's own, made without converting.
void make_deferred_message(const OverloadSpec& overload, PyObject* args, PyObject* kwargs) {
    // The parse is bound to fail, since more arguments were given than the overload takes. The
    // pending error is the purpose, and errors.fill() picks it up next.
    PyObject* ignored[kMaxParams] = {};
    (void)kParsers.second[overload.param_count](args, kwargs, overload.keywords, ignored);
}

// Calls the parsed overload and builds its result.
PyObject* call_parsed(const OverloadSpec& overload, const ClassRecord& owner, PyObject* self,
                      Attempt& attempt) {
    // Room for the receiver, three addresses for each of 16 parameters, the result record and the
    // presence flag: 1 + 48 + 2 = 51.
    void* arguments[1 + 3 * kMaxParams + 2];
    std::size_t n = 0;
    ClrHandle receiver = 0;
    // A static member has no receiver argument, and `self` is not looked at for one. Otherwise the
    // handle is kept in a local because the delegate gets its address.
    if (!overload.is_static) {
        receiver = wrapper_handle(self);
        arguments[n++] = &receiver;
    }
    n += attempt.arguments(arguments + n);
    // Zeroed, so that after a failed call the result holds null handles rather than stray bytes
    // when build_result releases it.
    ResultStorage storage{};
    const ResultSpec& result = *overload.result;
    // The order is fixed by the delegate's signature: receiver, parameters, result record,
    // presence flag. A result not returned through a record comes back through the last argument
    // of invoke.
    if (takes_result_record(result)) arguments[n++] = storage.value;
    if (result.kind == ResultKind::nullable) arguments[n++] = &storage.present;
    overload.invoke(owner.api().slots[overload.slot], arguments, storage.value);
    // Called even when the delegate has raised: build_result is what releases a handle that came
    // back together with an error.
    PyObject* built = build_result(result, storage.value, storage.present, overload.delegate);
    // The outs come after the result, because whether they are stored or released depends on
    // whether the result could be built.
    return attempt.has_outs() ? attempt.finish_outs(built) : built;
}

// A constructor takes no receiver and no result record, so the array needs room for the parameters
// only. The new handle arrives through invoke's last argument and is stored in `self`, or turned
// into the error, by store_constructed.
int construct_parsed(const OverloadSpec& overload, const ClassRecord& owner, PyObject* self,
                     Attempt& attempt) {
    void* arguments[3 * kMaxParams];
    attempt.arguments(arguments);
    ClrHandle handle = 0;
    overload.invoke(owner.api().slots[overload.slot], arguments, &handle);
    return store_constructed(self, handle, overload.delegate);
}

// The overload dispatch: each overload in declared order is parsed in
// full and the first that parses is called.  An overload that takes fewer
// arguments than were given is refused by the parser before any converter
// runs, so its attempt is skipped and its message made only when no
// overload takes the call (the same message, in its place).  A member with
// one overload returns the parser's own error.
template <class Result, class OnParsed>
Result dispatch(const MemberSpec& member, PyObject* args, PyObject* kwargs, Result failure,
                OnParsed on_parsed) {
    // With a single overload there is nothing to compare, so no errors are collected and the
    // pending one passes through unchanged.
    if (member.overload_count == 1) {
        Attempt attempt(member.overloads[0]);
        if (!attempt.parse(args, kwargs)) return failure;
        return on_parsed(member.overloads[0], attempt);
    }
    OverloadErrors errors;
    const Py_ssize_t given = argument_count(args, kwargs);
    for (std::size_t k = 0; k < member.overload_count; ++k) {
        const OverloadSpec& overload = member.overloads[k];
        // Take overloads of one and three parameters and two given arguments: the first is
        // deferred, the second is parsed and fails for a missing argument. The loop below then
        // fills in the message of the first, and both are raised in declared order.
        if (given > overload.param_count) {
            errors.defer();
            continue;
        }
        // Made anew for each overload, so the buffers of a refused attempt are released before the
        // next one converts the same objects.
        Attempt attempt(overload);
        if (attempt.parse(args, kwargs)) {
            // The refusals of earlier overloads are dropped before the call, so they cannot mix
            // with an error the call itself raises.
            errors.clear();
            return on_parsed(overload, attempt);
        }
        // An exception from .NET stays pending and ends the search; trying the next overload would
        // hide it.
        if (Attempt::raised_in_dotnet()) return failure;
        errors.keep();
    }
    // Index k works because the first loop used exactly one place per overload, through either
    // defer() or keep().
    for (std::size_t k = 0; k < member.overload_count; ++k) {
        if (!errors.deferred(k)) continue;
        make_deferred_message(member.overloads[k], args, kwargs);
        errors.fill(k);
    }
    errors.raise();
    return failure;
}

}  // namespace

// ---------------------------------------------------------------------------

PyObject* call_member(const MemberSpec& member, PyObject* self, PyObject* args, PyObject* kwargs) {
    // Only static members are checked here, before any argument is converted, so a class that is
    // not usable reports that instead of an argument error.
    if (member.is_static && member.owner->check()) return nullptr;
    return dispatch<PyObject*>(member, args, kwargs, nullptr,
                               [&](const OverloadSpec& overload, Attempt& attempt) {
                                   return call_parsed(overload, *member.owner, self, attempt);
                               });
}

#if PY_VERSION_HEX >= 0x03070000
// Takes the arguments as an array and avoids building a tuple when one overload matches exactly.
// Everything else is packed into a tuple and dictionary for call_member. `nargs` must be the plain
// positional count, with no flag bits of the vectorcall protocol left in it.
PyObject* call_member_vector(const MemberSpec& member, PyObject* self, PyObject* const* args,
                             Py_ssize_t nargs, PyObject* kwnames) {
    if (kwnames == nullptr && member.overload_count == 1 &&
        nargs == member.overloads[0].param_count) {
        if (member.is_static && member.owner->check()) return nullptr;
        const OverloadSpec& overload = member.overloads[0];
        Attempt attempt(overload);
        if (!attempt.convert_vector(args)) return nullptr;
        return call_parsed(overload, *member.owner, self, attempt);
    }
    PyObject* tuple = PyTuple_New(nargs);
    if (tuple == nullptr) return nullptr;
    // The array's references are borrowed and PyTuple_SET_ITEM takes one over, so each object
    // needs an extra reference first.
    for (Py_ssize_t i = 0; i < nargs; ++i) {
        Py_INCREF(args[i]);
        PyTuple_SET_ITEM(tuple, i, args[i]);
    }
    PyObject* kwargs = nullptr;
    const Py_ssize_t keywords = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
    if (keywords > 0) {
        kwargs = PyDict_New();
        for (Py_ssize_t i = 0; kwargs != nullptr && i < keywords; ++i) {
            // Keyword values follow the positional ones: with nargs 2 and two names, they are
            // args[2] and args[3]. Clearing `kwargs` on failure also ends the loop, and the null
            // is then handled below.
            if (PyDict_SetItem(kwargs, PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0) Py_CLEAR(kwargs);
        }
        if (kwargs == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
    }
    // The static class check is left to call_member, so on this path it runs once.
    PyObject* result = call_member(member, self, tuple, kwargs);
    Py_DECREF(tuple);
    Py_XDECREF(kwargs);
    return result;
}
#endif

// Tries one overload and tells two kinds of null apart: with *error_slot set, the arguments were
// refused and another overload may be tried; with it untouched, the call itself failed and its
// error is pending. The caller must set the slot to null first and, for a static member, have done
// the class check.
PyObject* try_overload(const MemberSpec& member, std::size_t index, PyObject* self, PyObject* args,
                       PyObject* kwargs, PyObject** error_slot) {
    const OverloadSpec& overload = member.overloads[index];
    Attempt attempt(overload);
    if (!attempt.parse(args, kwargs)) {
        // A .NET failure while converting ends the walk as a failed call.
        if (!Attempt::raised_in_dotnet()) *error_slot = take_error_value();
        return nullptr;
    }
    return call_parsed(overload, *member.owner, self, attempt);
}

// Tries the member's own overloads first and then the extra attempt functions, in order, under one
// shared list of errors.
PyObject* call_member_with_attempts(const MemberSpec& member, std::span<const OverloadAttemptFn> attempts,
                                    PyObject* self, PyObject* args, PyObject* kwargs) {
    if (member.is_static && member.owner->check()) return nullptr;
    OverloadErrors errors;
    // No overload is deferred by its count here; each one is parsed, so the messages arise in
    // order and no second pass is needed.
    for (std::size_t k = 0; k < member.overload_count; ++k) {
        const OverloadSpec& overload = member.overloads[k];
        Attempt attempt(overload);
        if (attempt.parse(args, kwargs)) {
            errors.clear();
            return call_parsed(overload, *member.owner, self, attempt);
        }
        if (Attempt::raised_in_dotnet()) return nullptr;
        errors.keep();
    }
    for (OverloadAttemptFn attempt : attempts) {
        PyObject* error = nullptr;
        PyObject* result = attempt(self, args, kwargs, &error);
        // An empty error slot means the attempt took the call, even if `result` is null; in that
        // case its pending error is the answer and no further attempt is made.
        if (error == nullptr) {
            errors.clear();
            return result;
        }
        errors.adopt(error);
    }
    return errors.raise();
}

// Calls the first overload without looking at any arguments, so it is meant for members whose
// overload 0 has no parameters; nothing here would convert them.
PyObject* call_member_noargs(const MemberSpec& member, PyObject* self) {
    if (member.is_static && member.owner->check()) return nullptr;
    const OverloadSpec& overload = member.overloads[0];
    Attempt attempt(overload);
    return call_parsed(overload, *member.owner, self, attempt);
}

// Follows the convention of tp_init: 0 for success, -1 with an error pending. Unlike call_member,
// it makes no class check before parsing.
int construct(const MemberSpec& constructors, PyObject* self, PyObject* args, PyObject* kwargs) {
    return dispatch<int>(constructors, args, kwargs, -1,
                         [&](const OverloadSpec& overload, Attempt& attempt) {
                             return construct_parsed(overload, *constructors.owner, self, attempt);
                         });
}

// Reads a property in the steps call_parsed uses, without argument parsing. `closure` must point
// to a PropertySpec that lives as long as the descriptor using it.
PyObject* property_get(PyObject* self, void* closure) {
    const auto& property = *static_cast<const PropertySpec*>(closure);
    if (property.is_static && property.owner->check()) return nullptr;
    void* arguments[2];
    std::size_t n = 0;
    ClrHandle receiver = 0;
    if (!property.is_static) {
        receiver = wrapper_handle(self);
        arguments[n++] = &receiver;
    }
    ResultStorage storage{};
    const ResultSpec& result = *property.result;
    if (takes_result_record(result)) arguments[n++] = storage.value;
    if (result.kind == ResultKind::nullable) arguments[n++] = &storage.present;
    property.get_invoke(property.owner->api().slots[property.get_slot], arguments, storage.value);
    // Run even when the getter raised, so that a handle returned along with the error is released.
    return build_result(result, storage.value, storage.present, property.get_delegate);
}

int property_set(PyObject* self, PyObject* value, void* closure) {
    const auto& property = *static_cast<const PropertySpec*>(closure);
    // Python signals `del obj.attr` by calling the setter with a null value, which must be refused
    // before it reaches a converter.
    if (value == nullptr) return refuse_property_delete(self, property.python);
    // The setter is dressed up as an overload with one parameter so that Attempt can hold and
    // release its value. The null fields are the ones this path does not read: parse() and the
    // result building are not used.
    const WordSpec* params[1] = {property.word};
    const OverloadSpec setter{property.set_slot, 1, false, nullptr, params, nullptr, property.set_invoke,
                              nullptr};
    Attempt attempt(setter);
    if (!attempt.convert_single(value)) return -1;
    // The receiver and at most three addresses for the value.
    void* arguments[4];
    ClrHandle receiver = wrapper_handle(self);
    arguments[0] = &receiver;
    attempt.arguments(arguments + 1);
    property.set_invoke(property.owner->api().slots[property.set_slot], arguments, nullptr);
    // A setter returns nothing, so a pending Python error is the only sign that it failed.
    return PyErr_Occurred() != nullptr ? -1 : 0;
}

// ---------------------------------------------------------------------------

namespace {

// Returns 0, as a refusing converter does. The default module serves the drawing types; FileAccess
// passes its own.
int no_sibling_converter(const char* what, const char* module = "velmora.brisken") {
    PyErr_Format(PyExc_SystemError, "the %s %s converter is not available", module, what);
    return 0;
}

}  // namespace

// The five functions from here on have fixed addresses that static parameter tables can hold. The
// pointer behind each is read at the call, so one set later is still used, and one still null
// gives a SystemError.
int color_arg_from_py(PyObject* object, void* target) {
    return color_from_py != nullptr ? color_from_py(object, target) : no_sibling_converter("Color");
}
int font_arg_from_py(PyObject* object, void* target) {
    return font_from_py != nullptr ? font_from_py(object, target) : no_sibling_converter("Font");
}
int graphics_arg_from_py(PyObject* object, void* target) {
    return graphics_from_py != nullptr ? graphics_from_py(object, target) : no_sibling_converter("Graphics");
}
int file_access_arg_from_py(PyObject* object, void* target) {
    return file_access_from_py != nullptr ? file_access_from_py(object, target)
                                          : no_sibling_converter("FileAccess", "velmora.fluvane");
}
int texture_brush_arg_from_py(PyObject* object, void* target) {
    return texture_brush_from_py != nullptr ? texture_brush_from_py(object, target)
                                            : no_sibling_converter("TextureBrush");
}

// Gives up a result without building it; the counterpart of build_result for values nobody will
// receive. A value must go through one of the two once, not both, or its handle would be released
// twice.
void discard_result(const ResultSpec& result, const void* value) {
    // Only the type of the argument matters. The bytes are copied out because `value` points into
    // raw storage, where reading through a cast pointer would break the aliasing rules.
    auto as = [value](auto zero) {
        decltype(zero) v;
        std::memcpy(&v, value, sizeof v);
        return v;
    };
    switch (result.kind) {
        case ResultKind::object:
            Py_XDECREF(static_cast<PyObject*>(as(PyObjectRef{})));
            break;
        case ResultKind::class_handle:
            release_handle_for(result.type, as(ClrHandle{}));
            break;
        case ResultKind::pending_handle:
        case ResultKind::sibling_handle:
        case ResultKind::array_handle:
        case ResultKind::pending_array:
            release_handle_for(nullptr, as(ClrHandle{}));
            break;
        case ResultKind::interface_record:
        case ResultKind::pending_record:
            release_handle_for(nullptr, as(InterfaceResult{}).handle);
            break;
        case ResultKind::stream_record:
        case ResultKind::variant_record:
        case ResultKind::pending_collection:
        case ResultKind::collection_class:
        case ResultKind::collection_interface:
            release_result_record(as(ResultRecord{}));
            break;
        // The nullable adds only a presence flag, so what has to be released depends on the
        // element's kind.
        case ResultKind::nullable:
            discard_result(*result.element, value);
            break;
        default:
            break;  // plain values hold nothing
    }
}

// Turns the raw result into a new Python reference, or null with an error pending. It may be
// called with an error already pending, and then still has to deal with what the delegate
// returned. `present` matters only for nullable results, and `delegate` names the call in
// messages.
PyObject* build_result(const ResultSpec& result, const void* value, std::int32_t present,
                       const char* delegate) {
    auto as = [value](auto zero) {
        decltype(zero) v;
        std::memcpy(&v, value, sizeof v);
        return v;
    };
    switch (result.kind) {
        case ResultKind::none:
            return none_result();
        case ResultKind::float64:
            return double_result(as(double{}));
        case ResultKind::float32:
            return double_result(as(float{}));
        case ResultKind::int8:
            return int_result(as(std::int8_t{}));
        case ResultKind::uint8:
            return uint_result(as(std::uint8_t{}));
        case ResultKind::int16:
            return int_result(as(std::int16_t{}));
        case ResultKind::uint16:
            return uint_result(as(std::uint16_t{}));
        case ResultKind::int32:
            return int_result(as(std::int32_t{}));
        case ResultKind::uint32:
            return uint_result(as(std::uint32_t{}));
        case ResultKind::int64:
            return int_result(as(std::int64_t{}));
        case ResultKind::uint64:
            return uint_result(as(std::uint64_t{}));
        case ResultKind::boolean:
            return bool_result(as(std::uint8_t{}));
        case ResultKind::character:
            return char_result(as(std::uint16_t{}));
        case ResultKind::object:
            return object_result(as(PyObjectRef{}), delegate);
        case ResultKind::enumeration:
            return enum_result(as(std::int32_t{}), result.wrap_enum);
        case ResultKind::class_handle:
            return class_result(as(ClrHandle{}), result.type);
        case ResultKind::interface_record:
            return interface_result(as(InterfaceResult{}), result.type);
        case ResultKind::stream_record:
            return stream_result(as(ResultRecord{}), result.type);
        case ResultKind::pending_handle:
            return pending_result(as(ClrHandle{}), result.pending_name);
        case ResultKind::pending_record:
            return pending_result(as(InterfaceResult{}).handle, result.pending_name);
        case ResultKind::nullable:
            // A pending error goes through the element, which releases
            // what the delegate handed out.
            if (PyErr_Occurred()) return build_result(*result.element, value, 1, delegate);
            // No value present gives None, but the storage is still discarded by the element's
            // rules in case something was handed out with it.
            if (present == 0) {
                discard_result(*result.element, value);
                Py_RETURN_NONE;
            }
            return build_result(*result.element, value, 1, delegate);
        // This and the timespan, decimal and guid kinds hold no handle, so on a pending error they
        // return without releasing anything. The test must come first, because the conversion
        // would otherwise run with an error set.
        case ResultKind::datetime_record: {
            if (PyErr_Occurred()) return nullptr;
            const auto record = as(DateTimeResult{});
            return datetime_to_py(&record);
        }
        case ResultKind::timespan:
            if (PyErr_Occurred()) return nullptr;
            return timedelta_to_py(as(std::int64_t{}));
        case ResultKind::decimal_record: {
            if (PyErr_Occurred()) return nullptr;
            const auto words = as(DecimalWords{});
            return decimal_to_py(&words);
        }
        case ResultKind::guid_record: {
            if (PyErr_Occurred()) return nullptr;
            const auto guid = as(GuidBytes{});
            return uuid_to_py(guid.bytes);
        }
        // The record may own a handle, so the error path releases it before returning; otherwise
        // it is passed on to wrap_object_result.
        case ResultKind::variant_record: {
            const auto record = as(ResultRecord{});
            if (PyErr_Occurred()) {
                release_result_record(record);
                return nullptr;
            }
            return wrap_object_result(record);
        }
        case ResultKind::sibling_handle: {
            const auto handle = as(ClrHandle{});
            // `handle_builder` points to a pointer that is read only now, so a builder registered
            // after the static tables were made is found.
            const HandleBuilderFn builder = *result.handle_builder;
            if (PyErr_Occurred() || builder == nullptr) {
                release_handle_for(nullptr, handle);
                // Raised only when nothing is pending, so a missing builder does not replace the
                // error of the call itself.
                if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s: no drawing builder", delegate);
                return nullptr;
            }
            return builder(handle);
        }
        // No handle is involved, so neither failure needs a release. The builder gets the address
        // of the raw value and must read it before this storage goes away.
        case ResultKind::sibling_value: {
            if (PyErr_Occurred()) return nullptr;
            const ValueBuilderFn builder = *result.value_builder;
            if (builder == nullptr) {
                PyErr_Format(PyExc_SystemError, "%s: no drawing builder", delegate);
                return nullptr;
            }
            return builder(value);
        }
        case ResultKind::pending_collection: {
            const auto record = as(ResultRecord{});
            // Released on every path, since no wrapper will take it over. The local copy still
            // tells afterwards whether the handle was 0, which gives None, or a real collection,
            // which raises NotImplementedError.
            release_result_record(record);
            if (PyErr_Occurred()) return nullptr;
            if (record.handle == 0) Py_RETURN_NONE;
            PyErr_Format(PyExc_NotImplementedError, "the %s collection is not available yet",
                         result.pending_name);
            return nullptr;
        }
        case ResultKind::collection_class:
        case ResultKind::collection_interface: {
            // A pending error fails the call and releases what the delegate
            // handed out.
            const auto record = as(ResultRecord{});
            if (PyErr_Occurred()) {
                release_result_record(record);
                return nullptr;
            }
            return result.kind == ResultKind::collection_class
                       ? wrap_class_result(record, result.declared_type())
                       : wrap_interface_result(record, result.declared_type());
        }
        case ResultKind::array_handle:
            // The declared array type, never one looked up by runtime type.
            return class_result(as(ClrHandle{}), result.declared_type());
        // The same steps as for pending_collection, with a bare handle in place of a record.
        case ResultKind::pending_array: {
            const auto handle = as(ClrHandle{});
            release_handle_for(nullptr, handle);
            if (PyErr_Occurred()) return nullptr;
            if (handle == 0) Py_RETURN_NONE;
            PyErr_Format(PyExc_NotImplementedError, "the %s collection is not available yet",
                         result.pending_name);
            return nullptr;
        }
    }
    // Reached by a kind that no case handles; a new ResultKind needs a case here and, if it owns
    // something, one in discard_result too.
    PyErr_SetString(PyExc_SystemError, "unknown result kind");
    return nullptr;
}

// ---------------------------------------------------------------------------

void prepare_word_storage(const WordSpec& word, unsigned char* at) { init_word(word, at); }

// Must follow prepare_word_storage on the same word and address, also when the conversion in
// between failed or never ran.
void release_word_storage(const WordSpec& word, unsigned char* at) { release_word(word, at); }

}  // namespace velmora
