/*
 * Turns the argument given for an IEnumerable parameter into one HandleArg, trying the cheapest
 * test first. Both entry points test for None, then for a wrapper, then for a Python iterable, and
 * the first match settles the outcome. The output is written only just before returning 1, so a
 * refused argument leaves it untouched.
 */
#include "generic/enumerable/converters.h"

#include "runtime/class_support.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

void store(void* out, std::int32_t kind, std::intptr_t value) {
    *static_cast<HandleArg*>(out) = HandleArg{kind, value};
}

int refuse(PyObject* object) {
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

// A wrapper (read_handle_arg has read it into `read`), asked through the
// table after the status check: 1 accepted, 0 refused with an error.
int accept_if_assignable(PyObject* object, void* out, const HandleArg& read, bool (*check)(),
                         const EnumerableTable& (*api)()) {
    // A true result means the status failed and the error is already set, so the delegate is not
    // called.
    if (check()) return 0;
    const std::int32_t assignable = api().btp_IsAssignable(&read);
    if (PyErr_Occurred()) {
        // A .NET exception, not a refusal: an overload walk ends with it.
        note_conversion_raised();
        return 0;
    }
    if (assignable == 0) return refuse(object);
    store(out, read.kind, read.value);
    return 1;
}

// The rest of both shapes: a Python iterable or sequence is handed over.
int python_iterable(PyObject* object, void* out) {
    if (!is_iterable_or_sequence(object)) return refuse(object);
    store(out, 2, reinterpret_cast<std::intptr_t>(object));
    return 1;
}

constexpr int converter_count() {
    int count = 0;
    for (const ElementInfo& element : kElements) count += element.converter != ConverterShape::none;
    return count;
}
// Adding or dropping a converter in the catalogue stops the build here until the named list in the
// header is brought into line.
static_assert(converter_count() == 10, "converters.h names every IEnumerable converter");

}  // namespace

namespace detail {

int enumerable_through_type(PyObject* object, void* out, PyTypeObject* own, bool (*check)(),
                            const EnumerableTable& (*api)()) {
    if (object == Py_None) {
        store(out, kReferenceWrapper, 0);
        return 1;
    }
    // A null `own` skips both shortcuts, which leaves a wrapper to the table's answer.
    if (own != nullptr && Py_TYPE(object) == own) {
        store(out, kReferenceWrapper, static_cast<std::intptr_t>(wrapper_handle(object)));
        return 1;
    }
    std::int32_t kind = kReferenceWrapper;
    // The kind found here is passed on with the handle, because a type that lists the interface
    // need not be a reference wrapper.
    if (own != nullptr && wrapper_kind_by_dealloc(object, &kind) && has_additional_interface(object, own)) {
        store(out, kind, static_cast<std::intptr_t>(wrapper_handle(object)));
        return 1;
    }
    HandleArg read{kReferenceWrapper, 0};
    if (read_handle_arg(object, &read)) return accept_if_assignable(object, out, read, check, api);
    return python_iterable(object, out);
}

int enumerable_through_table(PyObject* object, void* out, bool (*check)(), const EnumerableTable& (*api)()) {
    if (object == Py_None) {
        store(out, kReferenceWrapper, 0);
        return 1;
    }
    HandleArg read{kReferenceWrapper, 0};
    // Returning the table's answer directly keeps a refused wrapper from falling through to the
    // iterable test.
    if (read_handle_arg(object, &read)) return accept_if_assignable(object, out, read, check, api);
    return python_iterable(object, out);
}

}  // namespace detail

}  // namespace velmora::generic
