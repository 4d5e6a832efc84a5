// Delegate tables and type status: the records every wrapped .NET type is
// served by.
//
// A table holds the delegates of one interop type, bound by name through
// the host library on first use, and remembers the first binding failure.
// A TypeStatus says whether a wrapper type can be used at all: its own
// table and those of the types it references bound completely.  Both are
// function-local statics of their getters, built once and kept to process
// exit; a failed record is never rebuilt.
//
// A class's table is a ClassTable (runtime/family.h): an ApiTableHeader with
// one slot per delegate, in declared order, bound by bind_table, which stops
// at the first failure.  The generated source of a class names its delegates
// and lets VELMORA_CLASS_TABLE_FUNCTIONS define the getters:
//
//     constexpr const char* const kNames[] = {"ctor_000_Point", ..., "btp_IsAssignable"};
//     VELMORA_CLASS_TABLE_FUNCTIONS(geometries_Point, 30, "PxrNs_...PxrCs_Point_458F1F42",
//                                   geometries_Point_local::kNames, ...)
//     // defines geometries_Point_api(), geometries_Point_status(), geometries_Point_check(), ...
//
// Nothing here needs Python except check_type_status.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace velmora {

// The header of every delegate table: the assembly name (owned by the
// ExchangeHost record), the failed flag and the first failure's message.
struct ApiTableHeader {
    const char* assembly = nullptr;
    bool failed = false;
    std::string message;
};

// One delegate to bind: its .NET method name and the slot to fill.
struct DelegateSlot {
    const char* name;
    void** slot;
};

// The slot of a function-pointer member, for DelegateSlot lists.
template <class Fn>
void** slot(Fn& member) {
    return reinterpret_cast<void**>(&member);
}

// Binds one delegate of `type_name` into `slot` (the load_member step).
// On failure sets the header's failed flag and message and returns false.
bool load_member(ApiTableHeader& table, const char* type_name, const char* name, void** slot);

// Fills the assembly name from the ExchangeHost record, then binds the
// delegates strictly in order, stopping at the first failure (that slot and
// all later ones stay null).  Returns !table.failed.
bool bind_table(ApiTableHeader& table, const char* type_name,
                std::initializer_list<DelegateSlot> delegates);
// The same over an array of `count` delegates.
bool bind_table(ApiTableHeader& table, const char* type_name, const DelegateSlot* delegates,
                std::size_t count);

struct TypeStatus {
    bool failed = false;
    bool referenced_failed = false;
    std::string message;
};

// What a status builder asks, in order: another wrapper type's status
// (which already includes its own references) or a table without a status.
struct StatusSource {
    const TypeStatus& (*status)() = nullptr;
    const ApiTableHeader& (*table)() = nullptr;

    static StatusSource of_status(const TypeStatus& (*getter)()) { return {getter, nullptr}; }
    static StatusSource of_table(const ApiTableHeader& (*getter)()) { return {nullptr, getter}; }
};

// Computes a type's status: the own table's failure first, then the first
// failed referenced source (later ones are not asked).
TypeStatus compute_type_status(const ApiTableHeader& own,
                               std::initializer_list<StatusSource> referenced);

// The probe other status builders call: copies the message and returns true
// when the status failed; leaves `message` alone otherwise.
bool type_status_failed(const TypeStatus& status, std::string& message);

// The check every constructor, static member, casting member and "O&"
// converter runs.  Returns false (nothing set) for a usable type; raises
// TypeError with the stored message, chained under "one or more refereced
// type is not initialized" for a failed reference, and returns true.
bool check_type_status(const TypeStatus& status);

}  // namespace velmora
