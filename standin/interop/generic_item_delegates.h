// The delegates the generic collection tables (the list tables of
// generic_lists.cpp, the read-only and array tables of
// generic_readonly.cpp) share.  N gives the table's name() and the
// target() type its receiver must have (target_name() its name).
//
// TypeDelegates: the type operations, in both operand forms: a class's
// table (List, array) takes a bare handle in btp_CastAs and
// btp_IsAssignable, an interface's table a HandleArg.
//
// ItemDelegates: over the items of the receiver, the searches, the
// range-checked and unchecked reads and writes, the slice assignment and
// the reorderings; In and Out are the forms of the code's elements going
// in and coming out of a read.
#pragma once

#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"
#include "standin/interop/generic_elements.h"
#include "standin/interop/generic_items.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace standin::interop::generic_items {

// The methods share one shape: run_delegate gets the table's name, the delegate's name, the work
// as a lambda, and then the arguments once more. A changed parameter must therefore be changed in
// the signature, the lambda and that last list.
template <class N>
struct TypeDelegates {
    static std::int32_t btp_TypeOf(ClrHandle* out) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_TypeOf", [&] { return standin::interop::type_of(N::target_name(), out); }, out);
    }
    // In the call to cast, the final true is what separates this from btp_CastAsArg, which passes
    // false.
    static std::int32_t btp_CastTo(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_CastTo", [&] { return standin::interop::cast(N::target_name(), operand, out, true); },
            operand, out);
    }
    // Goes by the name btp_CastAs, as btp_CastAsHandle does; the C++ names differ only so that a
    // table can pick the operand form it needs.
    static std::int32_t btp_CastAsArg(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_CastAs", [&] { return standin::interop::cast(N::target_name(), operand, out, false); },
            operand, out);
    }
    static std::int32_t btp_IsAssignableArg(const HandleArg* operand) {
        // The braces widen the answer to the delegate's result type and would not compile if that
        // could lose anything.
        return run_delegate<std::int32_t>(
            N::name(), "btp_IsAssignable",
            [&] { return std::int32_t{standin::interop::assignable(N::target_name(), operand)}; }, operand);
    }
    static std::int32_t btp_ReInterpretObj(ClrHandle object, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_ReInterpretObj",
            [&] { return standin::interop::reinterpret(N::target_name(), object, out); }, object, out);
    }
    static std::int32_t btp_CastAsHandle(ClrHandle object, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_CastAs",
            [&] {
                // Wrapping the bare handle as an operand of kind 0 lets both forms share one cast;
                // the operand lives on the stack and only for this call.
                const HandleArg operand{0, static_cast<std::intptr_t>(object)};
                return standin::interop::cast(N::target_name(), &operand, out, false);
            },
            object, out);
    }
    static std::int32_t btp_IsAssignableHandle(ClrHandle object) {
        return run_delegate<std::int32_t>(
            N::name(), "btp_IsAssignable",
            [&] {
                // The same wrapping as in btp_CastAsHandle, so both operand forms get the same
                // answer for the same object.
                const HandleArg operand{0, static_cast<std::intptr_t>(object)};
                return std::int32_t{standin::interop::assignable(N::target_name(), &operand)};
            },
            object);
    }
};

// C is the index of the element in kElements. In selects the element_in overload, and Out must be
// exactly the form write_element produces for C's kind: that function takes a void pointer, so the
// compiler cannot check the pairing.
template <class N, int C, class In, class Out>
struct ItemDelegates {
    // The receiver and the converted element, or null after raising.
    static ObjectRef element_for(ClrHandle self, In element, Value& value, bool writing) {
        // The receiver is checked first, so if both are bad only the receiver's error is raised
        // and the element is not converted.
        ObjectRef object = writing ? writable_self(self, N::target()) : self_as(self, N::target());
        if (!object || !element_in(C, element, value)) return nullptr;
        return object;
    }

    static std::int32_t SqContains(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            N::name(), "SqContains",
            [&] {
                Value value;
                ObjectRef object = element_for(self, element, value, false);
                // Stops at the first match, so for the items 5, 5, 7 and the element 5 this gives
                // 1 where CountOf gives 2. A 0 can also mean that an error was raised.
                return object ? count_of(object, value, true) : 0;
            },
            self, element);
    }
    static std::int32_t CountOf(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            N::name(), "CountOf",
            [&] {
                Value value;
                ObjectRef object = element_for(self, element, value, false);
                return object ? count_of(object, value, false) : 0;
            },
            self, element);
    }
    static std::int32_t IndexBy(ClrHandle self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                                std::int32_t stop, In element) {
        return run_delegate<std::int32_t>(
            N::name(), "IndexBy",
            [&] {
                Value value;
                ObjectRef object = element_for(self, element, value, false);
                // The result -1 stands for "not found" as well as for a failure, so a caller has
                // to look for a pending error to tell them apart.
                return object ? index_by(object, has_start, start, has_stop, stop, value) : -1;
            },
            self, has_start, start, has_stop, stop, element);
    }
    // Returns 0 with the element written, 2 for an index outside the items, with no error raised,
    // or -1 after an error.
    static std::int32_t SqGetItem(ClrHandle self, std::int32_t index, Out* out) {
        return run_delegate<std::int32_t>(
            N::name(), "SqGetItem",
            [&]() -> std::int32_t {
                ObjectRef object = self_as(self, N::target());
                if (!object) return -1;
                if (!out) return raise_null("item"), -1;
                // item_at returns its own copy of the value, so the conversion below runs without
                // holding the runtime lock.
                std::optional<Value> item = item_at(object, index);
                if (!item) return 2;
                return standin::interop::write_element(C, *item, out);
            },
            self, index, out);
    }
    // The element, or the zero value after raising.  An object element
    // that cannot be had is the null reference, with the error pending.
    static Out unchecked_read(ClrHandle self, std::int32_t index) {
        Out element{};
        ObjectRef object = self_as(self, N::target());
        if (!object) return element;
        std::optional<Value> item = item_at(object, index);
        // There is no status to return here, so an index outside the items raises instead of
        // giving 2 as SqGetItem does.
        if (!item) {
            standin::raise("System.ArgumentOutOfRangeException", kOutOfRange);
            return element;
        }
        // A fresh zero value is returned instead of `element`, so the result does not depend on
        // what a failed write left behind.
        if (standin::interop::write_element(C, *item, &element) != 0) return Out{};
        return element;
    }
    // Despite the name, the index is still tested; what is left out is the status code.
    static Out SqGetItemNoCheck(ClrHandle self, std::int32_t index) {
        return run_delegate<Out>(N::name(), "SqGetItemNoCheck", [&] { return unchecked_read(self, index); }, self,
                                 index);
    }
    static std::int32_t SqSetItem(ClrHandle self, std::int32_t index, In element) {
        return run_delegate<std::int32_t>(
            N::name(), "SqSetItem",
            [&]() -> std::int32_t {
                ObjectRef object = writable_self(self, N::target());
                if (!object) return -1;
                // Tested before the element is converted, so a bad index gives 2 even if the
                // element is bad too.
                if (index < 0 || index >= size_of(object)) return 2;
                Value value;
                if (!element_in(C, element, value)) return -1;
                // store_at tests the index again under its own lock, because the collection may
                // have shrunk since size_of let go of it; that case gives 2 as well.
                return store_at(object, index, std::move(value)) ? 0 : 2;
            },
            self, index, element);
    }
    static void SqSetItemNoChek(ClrHandle self, std::int32_t index, In element) {
        run_delegate<void>(
            N::name(), "SqSetItemNoChek",
            [&] {
                Value value;
                // The element is converted before the index is looked at, the reverse of
                // SqSetItem: if both are bad, the element's error is the one raised.
                ObjectRef object = element_for(self, element, value, true);
                if (object && !store_at(object, index, std::move(value)))
                    standin::raise("System.ArgumentOutOfRangeException", kOutOfRange);
            },
            self, index, element);
    }
    static std::int32_t MpSetItems(ClrHandle self, const HandleArg* source, std::int32_t start, std::int32_t count,
                                   std::int32_t step) {
        return run_delegate<std::int32_t>(
            N::name(), "MpSetItems",
            [&] {
                ObjectRef object = writable_self(self, N::target());
                // Returns 1 when the items were assigned, 0 when the request was declined without
                // an error, and -1 after raising.
                return object ? mp_set_items(C, object, source, start, count, step) : -1;
            },
            self, source, start, count, step);
    }
    static void Reverse(ClrHandle self) {
        run_delegate<void>(
            N::name(), "Reverse",
            [&] {
                // Reordering asks for a writable receiver, not a resizable one, so collections of
                // a fixed size can be reversed and sorted too.
                if (ObjectRef object = writable_self(self, N::target())) reverse(object);
            },
            self);
    }
    static void Sort(ClrHandle self, std::int32_t descending) {
        run_delegate<void>(
            N::name(), "Sort",
            [&] {
                // Any nonzero `descending` turns the order round.
                if (ObjectRef object = writable_self(self, N::target())) sort(C, object, descending);
            },
            self, descending);
    }
};

}  // namespace standin::interop::generic_items
