// The interned-string table.  Each run of intern_strings() builds a complete
// new set first and swaps it in only when every string was made, so a
// failure leaves the previous table (or the empty one) intact.
#include "host/interned.h"

#include <cstddef>

namespace velmora {

namespace {

// The one table of the process, with each slot null at first. intern_strings() overwrites its
// slots in place, so a reference from interned() stays good across runs, while a pointer copied
// out of a slot is borrowed and needs its own reference to outlast a later run.
InternedStrings table = {};

// Ties a text to a pointer to member rather than to an address, so the same row can reach the
// matching slot in both the new set and the live table.
struct Slot {
    PyObject* InternedStrings::*member;
    const char* text;
};

// Row order is free, since each row names its member. List each member exactly once: the size
// check below compares totals only, so a repeated row could hide a missing one, whose slot would
// stay null.
const Slot slots[] = {
    {&InternedStrings::write, "write"},
    {&InternedStrings::readinto, "readinto"},
    {&InternedStrings::seek, "seek"},
    {&InternedStrings::flush, "flush"},
    {&InternedStrings::close, "close"},
    {&InternedStrings::closed, "closed"},
    {&InternedStrings::readable, "readable"},
    {&InternedStrings::writable, "writable"},
    {&InternedStrings::seekable, "seekable"},
    {&InternedStrings::tell, "tell"},
    {&InternedStrings::truncate, "truncate"},
    {&InternedStrings::clr_host, "_velmora_clr_host"},
    {&InternedStrings::clr_castable_obj, "_velmora_clr_castable_obj"},
    {&InternedStrings::additional_interfaces, "_additional_interfaces"},
    {&InternedStrings::implicit_interfaces, "_implicit_interfaces"},
    {&InternedStrings::EnumType, "EnumType"},
    {&InternedStrings::IntEnum, "IntEnum"},
    {&InternedStrings::IntFlag, "IntFlag"},
    {&InternedStrings::UUID, "UUID"},
    {&InternedStrings::Decimal, "Decimal"},
    {&InternedStrings::DecimalTuple, "DecimalTuple"},
    {&InternedStrings::RawIOBase, "RawIOBase"},
    {&InternedStrings::BufferedIOBase, "BufferedIOBase"},
    {&InternedStrings::BytesAsStream, "BytesAsStream"},
    {&InternedStrings::datetime, "datetime"},
    {&InternedStrings::timezone, "timezone"},
    {&InternedStrings::bytes_le, "bytes_le"},
    {&InternedStrings::exponent, "exponent"},
    {&InternedStrings::sign, "sign"},
    {&InternedStrings::digits, "digits"},
    {&InternedStrings::as_tuple, "as_tuple"},
    {&InternedStrings::tzinfo, "tzinfo"},
    {&InternedStrings::utcoffset, "utcoffset"},
    {&InternedStrings::utc, "utc"},
    {&InternedStrings::extend, "extend"},
    {&InternedStrings::pop, "pop"},
    {&InternedStrings::clear, "clear"},
    {&InternedStrings::remove, "remove"},
    {&InternedStrings::index, "index"},
    {&InternedStrings::empty, ""},
    {&InternedStrings::format_exception, "format_exception"},
    {&InternedStrings::format_exception_only, "format_exception_only"},
    {&InternedStrings::FormatCallbackException, "FormatCallbackException"},
    {&InternedStrings::unknown, "<unknown>"},
    {&InternedStrings::qualname, "__qualname__"},
    {&InternedStrings::VERSION, "VERSION"},
    {&InternedStrings::BACKWARD_COMPATIBILITY_THRESHOLD, "_BACKWARD_COMPATIBILITY_THRESHOLD"},
    {&InternedStrings::dirname, "dirname"},
    {&InternedStrings::join, "join"},
};

// Every member of InternedStrings is a slot of the list above.
static_assert(sizeof(slots) / sizeof(slots[0]) == sizeof(InternedStrings) / sizeof(PyObject*),
              "every interned-string slot needs its text");

}  // namespace

InternedStrings& interned() {
    return table;
}

int intern_strings() {
    // Starting from null lets the failure path tell filled slots from unfilled ones.
    InternedStrings fresh = {};
    for (const Slot& slot : slots) {
        PyObject* text = PyUnicode_InternFromString(slot.text);
        if (text == nullptr) {
            // Walks the whole list, not just the part done: if "seek" fails, the references for
            // "write" and "readinto" are dropped and the null slots are skipped.
            for (const Slot& made : slots) {
                Py_XDECREF(fresh.*made.member);
            }
            return -1;
        }
        fresh.*slot.member = text;
    }
    for (const Slot& slot : slots) {
        // The new pointer is stored before the old reference is dropped, so the slot never holds a
        // released object. On the first run the old value is null, hence the X form.
        PyObject* old = table.*slot.member;
        table.*slot.member = fresh.*slot.member;
        Py_XDECREF(old);
    }
    return 0;
}

}  // namespace velmora
