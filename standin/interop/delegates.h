// Writing delegates of the stand-in interop assembly.
//
// A delegate is a plain function registered under its .NET type name and
// method name; the runtime finds it through the assembly's one export,
// standin_assembly_lookup.  Any source file of the assembly can add
// delegates (the CMake target picks up every .cpp of this directory and its
// subdirectories).  The usual form journals the call with its decoded
// arguments and applies the raise rules before the body runs:
//
//     namespace object_host {
//     constexpr const char* kType = "Velmora.Plexor.Interop.ObjectHost";
//
//     STANDIN_DELEGATE(kType, GetHashOfObj, std::int32_t, (ClrHandle handle), (handle)) {
//         standin::ObjectRef object = standin::receiver(handle);
//         return object ? standin::hash_of(*object) : 0;
//     }
//     }
//
// The macro defines `GetHashOfObj` (the registered entry) and the body
// after it; the method name is the C++ identifier, so keep each .NET type's
// delegates in a namespace of their own.  When a raise rule matches, the
// entry returns the zero value of the result without running the body; a
// rule may give the number a number result takes instead, and may raise
// only after the body has run (the body's result is returned then, unless
// the rule gives one).  No C++ exception leaves the entry: one thrown by
// the journal or the body becomes a .NET exception
// (standin::raise_current_exception) and the zero value.
//
// STANDIN_REGISTER(type, "Method", function) registers a function written
// by hand (it should call standin::enter itself, and catch what it throws);
// run_delegate below does both for a delegate that is a function (as the
// generic tables' members, one per element code), and register_delegate
// registers it.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <string>
#include <type_traits>

namespace standin::interop {

// Adds a delegate to the assembly's registry.  A second registration of
// the same pair is reported on stderr and ignored.
void register_delegate(const char* type_name, const char* method, void* function);

struct Registrar {
    Registrar(const char* type_name, const char* method, void* function) {
        register_delegate(type_name, method, function);
    }
};

template <class T>
T zero_value() {
    if constexpr (!std::is_void_v<T>) return T{};
}

inline std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// "{first,second}", each part a number or a text; appended piece by piece.
template <class A, class B>
std::string braced(const A& first, const B& second) {
    auto piece = [](std::string& out, const auto& part) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(part)>>)
            out += std::to_string(part);
        else
            out += part;
    };
    std::string out = "{";
    piece(out, first);
    out += ',';
    piece(out, second);
    out += '}';
    return out;
}

// The journal text of one argument: integers in decimal, strings quoted,
// a HandleArg as {kind,value}, a VariantArg as {kind,handle} or {kind,obj}
// ({0,None} for None), a BufferSpan as {acquired,length}, function
// pointers as fn, other pointers as ptr, null pointers as null.
template <class T>
std::string arg_text(const T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<V>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
        return "null";
    } else if constexpr (std::is_same_v<V, StrView>) {
        std::optional<std::u16string> text = str_view_text(value);
        return text ? quote(to_utf8(*text)) : "null";
    } else if constexpr (std::is_same_v<V, HandleArg>) {
        return braced(value.kind, value.value);
    } else if constexpr (std::is_same_v<V, VariantArg>) {
        // Kinds 1 and 2 carry a handle; the others a Python object.
        if (value.kind == 1 || value.kind == 2)
            return braced(value.kind, value.value);
        return braced(value.kind, value.kind == 0 ? "None" : "obj");
    } else if constexpr (std::is_same_v<V, BufferSpan>) {
        return braced(value.acquired, value.length);
    } else if constexpr (std::is_pointer_v<V>) {
        using P = std::remove_cv_t<std::remove_pointer_t<V>>;
        if (value == nullptr) return "null";
        if constexpr (std::is_same_v<P, StrView> || std::is_same_v<P, HandleArg> || std::is_same_v<P, BufferSpan> ||
                      std::is_same_v<P, VariantArg>)
            return arg_text(*value);
        else if constexpr (std::is_same_v<P, char>)
            return quote(value);
        else if constexpr (std::is_function_v<P>)
            return "fn";
        else
            return "ptr";
    } else {
        static_assert(std::is_pointer_v<V>, "no journal text for this argument type");
        return {};
    }
}

template <class... A>
std::string format_args(const A&... args) {
    std::string out;
    ((out += (out.empty() ? "" : ", "), out += arg_text(args)), ...);
    return out;
}

// What a delegate returns under its raise rule: the rule's number for a
// number result, else `otherwise` (the zero value, or the body's result).
template <class R>
R ruled_result(const ::standin::RaiseRule& rule, R otherwise) {
    if constexpr (std::is_arithmetic_v<R> || std::is_enum_v<R>) {
        if (rule.result) return static_cast<R>(*rule.result);
    }
    return otherwise;
}

// The entry of every delegate: journals the call (`journal_text` gives its
// decoded arguments, asked only while journaling), applies the raise rules
// (before the body, or after it) and runs the body, turning a C++
// exception into a .NET exception and the zero value.
template <class R, class JournalText, class Body>
R enter_and_run(const char* type_name, const char* method, JournalText&& journal_text, Body&& body) noexcept {
    try {
        ::standin::RaiseRule rule;
        const bool raised =
            ::standin::enter(type_name, method, ::standin::journaling() ? journal_text() : std::string(), &rule);
        if constexpr (std::is_void_v<R>) {
            if (raised) return;
            body();
            if (rule.after_body) ::standin::raise_rule(rule);
        } else {
            if (raised) return ruled_result<R>(rule, zero_value<R>());
            if (!rule.after_body) return body();
            R result = body();
            ::standin::raise_rule(rule);
            return ruled_result<R>(rule, std::move(result));
        }
    } catch (...) {
        ::standin::raise_current_exception();
    }
    return zero_value<R>();
}

// The entry of a delegate written as a function (a template's member, for
// delegates that exist once per generic code), as STANDIN_DELEGATE writes
// it.
//
//     static std::int32_t MoveNext(ClrHandle self, void* out) {
//         return run_delegate<std::int32_t>(kName, "MoveNext", [&] { return body(self, out); }, self, out);
//     }
template <class R, class Body, class... A>
R run_delegate(const char* type_name, const char* method, Body&& body, const A&... args) noexcept {
    return enter_and_run<R>(type_name, method, [&] { return format_args(args...); }, body);
}

}  // namespace standin::interop

#define STANDIN_CONCAT_(a, b) a##b
#define STANDIN_CONCAT(a, b) STANDIN_CONCAT_(a, b)

#define STANDIN_REGISTER(TYPE, METHOD, FUNCTION)                                      \
    static const ::standin::interop::Registrar STANDIN_CONCAT(standin_registrar_, __COUNTER__)( \
        TYPE, METHOD, reinterpret_cast<void*>(&(FUNCTION)))

#define STANDIN_DELEGATE(TYPE, NAME, RESULT, PARAMS, ARGS)                                     \
    static RESULT standin_body_##NAME PARAMS;                                                  \
    static RESULT NAME PARAMS {                                                                \
        return ::standin::interop::enter_and_run<RESULT>(                                      \
            TYPE, #NAME, [&] { return ::standin::interop::format_args ARGS; },                 \
            [&]() -> RESULT { return standin_body_##NAME ARGS; });                              \
    }                                                                                          \
    static const ::standin::interop::Registrar standin_registrar_##NAME(TYPE, #NAME,            \
                                                                        reinterpret_cast<void*>(&NAME)); \
    static RESULT standin_body_##NAME PARAMS
