// The `_interop` collection wrappers: their iteration and the descriptors
// of their primitives over the interop tables.
#include "runtime/interop_collections.h"

#include <cstdint>

#include "host/delegates.h"
#include "runtime/interop_tables.h"
#include "runtime/plexor_module.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Iteration.

PyObject* interop_collection_iter(PyObject* self) {
    const SiApiEnumerable_Table& table = SiApiEnumerable_api();
    if (table.GetEnumerator == nullptr) {
        PyErr_SetString(PyExc_SystemError, "GetEnumerator is not bound");
        return nullptr;
    }
    // Zeroed first, so the guard below holds handle 0 if the delegate fails before it fills the
    // record.
    ResultRecord record{0, 0, 0};
    const std::int32_t result = table.GetEnumerator(wrapper_handle(self), &record);
    // The guard takes the handle before any check, so one that arrives together with an exception
    // or a negative result is still released on the early returns. claim() further down hands it
    // on to the new wrapper.
    ReleaseUnclaimedHandle enumerator(record.handle);
    // The pending exception is tested before the result code, so an error the delegate raised is
    // kept. A negative result without one goes to fail_unreported.
    if (PyErr_Occurred()) return nullptr;
    if (result < 0) {
        fail_unreported("GetEnumerator");
        return nullptr;
    }
    // Reached only with a non-negative result and no exception, so handle 0 here means that there
    // is no enumerator, not that the call failed.
    if (record.handle == 0) Py_RETURN_NONE;
    return wrap_polymorphic(enumerator.claim(), record.type_token, &IterWrapper_Type);
}

PyObject* interop_iter_next(PyObject* self) {
    const SiApiEnumerator_Table& table = SiApiEnumerator_api();
    if (table.MoveNext == nullptr) {
        PyErr_SetString(PyExc_SystemError, "MoveNext is not bound");
        return nullptr;
    }
    PyObject* item = nullptr;
    const std::int32_t result =
        table.MoveNext(wrapper_handle(self), reinterpret_cast<PyObjectRef*>(&item));
    // Holds whatever reference MoveNext wrote, also when the call reports the end or an error.
    // Only claim() on the success path passes it to the caller.
    ReleaseUnclaimedRef element(item);
    if (PyErr_Occurred()) return nullptr;
    if (result == 0) {
        // Result 0 has to come with an element. A null returned from tp_iternext with no exception
        // set would be read by Python as the normal end of the loop, so it is turned into an
        // error.
        if (item == nullptr) {
            fail_unreported("MoveNext");
            return nullptr;
        }
        return element.claim();
    }
    if (result == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    // Any result other than 0 or 1, such as 2 or -1, with no exception pending is a failure and
    // not the end of the iteration.
    fail_unreported("MoveNext");
    return nullptr;
}

// ---------------------------------------------------------------------------
// The primitives of the `_interop` collection wrappers over their interop
// tables.  Elements go in through to_variant.

namespace {

// The delegates one wrapper kind uses, copied out of its tables (null where
// the kind has none).
struct VariantDelegates {
    // All fields start null, so a builder below sets only what its table offers. A primitive whose
    // field stayed null ends in a SystemError from unbound() instead of calling through a null
    // pointer.
    SqLengthFn SqLength = nullptr;
    SqGetItemFn SqGetItem = nullptr;
    SqGetItemNoCheckFn SqGetItemNoCheck = nullptr;
    SqSetItemFn SqSetItem = nullptr;
    SqSetItemNoCheckFn SqSetItemNoCheck = nullptr;
    RemoveAtFn RemoveAt = nullptr;
    AddFn Add = nullptr;
    InsertFn Insert = nullptr;
    RemoveFn Remove = nullptr;
    PopFn Pop = nullptr;
    ClearFn Clear = nullptr;
    ReverseFn Reverse = nullptr;
    SortFn Sort = nullptr;
    IndexByFn IndexBy = nullptr;
    SqContainsFn SqContains = nullptr;
    CountOfFn CountOf = nullptr;
    SqInplaceConcatFn SqInplaceConcat = nullptr;
    SqInplaceRepeatFn SqInplaceRepeat = nullptr;
    MpSetItemsFn MpSetItems = nullptr;
    MpRemoveItemsFn MpRemoveItems = nullptr;
    EnsureCapacityFn EnsureCapacity = nullptr;
};

// The members the list and the array-list tables share by name.
template <class Table>
void copy_list_members(VariantDelegates& d, const Table& t) {
    // SqLength, SqSetItemNoCheck and EnsureCapacity are not copied here: the list takes its length
    // from another table, the two tables spell the unchecked setter differently, and only the
    // array list has EnsureCapacity.
    d.SqGetItem = t.SqGetItem;
    d.SqGetItemNoCheck = t.SqGetItemNoCheck;
    d.SqSetItem = t.SqSetItem;
    d.RemoveAt = t.RemoveAt;
    d.Add = t.Add;
    d.Insert = t.Insert;
    d.Remove = t.Remove;
    d.Pop = t.Pop;
    d.Clear = t.Clear;
    d.Reverse = t.Reverse;
    d.Sort = t.Sort;
    d.IndexBy = t.IndexBy;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    d.SqInplaceConcat = t.SqInplaceConcat;
    d.SqInplaceRepeat = t.SqInplaceRepeat;
    d.MpSetItems = t.MpSetItems;
    d.MpRemoveItems = t.MpRemoveItems;
}

VariantDelegates list_delegates() {
    const SiApiCntList_Table& t = SiApiCntList_api();
    VariantDelegates d;
    // The length comes from the collection table, so the first primitive used on a list wrapper
    // binds two tables, SiApiCntCollection and SiApiCntList.
    d.SqLength = SiApiCntCollection_api().SqLength;
    copy_list_members(d, t);
    d.SqSetItemNoCheck = t.SqSetItemNoCheck;
    return d;
}

VariantDelegates array_list_delegates() {
    const SiApiArrayList_Table& t = SiApiArrayList_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    copy_list_members(d, t);
    // The table member ends in Chek, while the shared field ends in Check. The field's spelling is
    // the one that appears in the error text of unbound().
    d.SqSetItemNoCheck = t.SqSetItemNoChek;
    d.EnsureCapacity = t.EnsureCapacity;
    return d;
}

// The delegates that add or remove elements stay null here. indexed_ops(false) leaves the matching
// primitives out of the descriptor, so the two places have to change together.
VariantDelegates array_delegates() {
    const SiApiArray_Table& t = SiApiArray_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    d.SqGetItem = t.SqGetItem;
    d.SqGetItemNoCheck = t.SqGetItemNoCheck;
    d.SqSetItem = t.SqSetItem;
    d.SqSetItemNoCheck = t.SqSetItemNoChek;
    d.Reverse = t.Reverse;
    d.Sort = t.Sort;
    d.IndexBy = t.IndexBy;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    d.MpSetItems = t.MpSetItems;
    return d;
}

// There is no SqGetItem among these, so elements cannot be read by index. make_collection_ops
// offers just the three primitives that these delegates serve.
VariantDelegates collection_delegates() {
    const SiApiCntCollection_Table& t = SiApiCntCollection_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    return d;
}

// A delegate the table could not provide.
bool unbound(const void* delegate, const char* name) {
    if (delegate != nullptr) return false;
    // Sets the exception itself, so the caller only has to return its own failure value: -1
    // through VELMORA_DELEGATE, null in get_item_no_check.
    PyErr_Format(PyExc_SystemError, "the delegate %s is not bound", name);
    return true;
}

// Declares d in the calling function and returns -1 from it when the field is null. It therefore
// fits only functions that fail with -1, and can stand once in a scope. VELMORA_DELEGATE(Pop)
// tests d.Pop and reports "Pop".
#define VELMORA_DELEGATE(name)                                         \
    const VariantDelegates d = Get();                                  \
    if (unbound(reinterpret_cast<const void*>(d.name), #name)) return -1;

// Get selects the wrapper kind at compile time, which lets plain function pointers serve as
// descriptor entries without extra state. It runs on every primitive call, so tables are bound at
// first use and not while the descriptors are built. The usual order is: find the delegate,
// convert the arguments, call, look for a pending exception, and only then read the result.
template <VariantDelegates (*Get)()>
struct VariantPrimitives {
    static Py_ssize_t length(PyObject* self) {
        VELMORA_DELEGATE(SqLength)
        const std::int32_t length = d.SqLength(wrapper_handle(self));
        if (PyErr_Occurred()) return -1;
        // A length of -5 without an exception must not reach the caller as a size. It goes through
        // fail_unreported and becomes the plain -1 of a failure.
        if (length < 0) {
            fail_unreported("SqLength");
            return -1;
        }
        return length;
    }

    // Returns 0 with a new element in *out, 2 when the delegate answers 2, and -1 on failure. *out
    // is written only in the first case.
    static int get_item(PyObject* self, std::int32_t index, PyObject** out) {
        VELMORA_DELEGATE(SqGetItem)
        PyObject* item = nullptr;
        const std::int32_t result =
            d.SqGetItem(wrapper_handle(self), index, reinterpret_cast<PyObjectRef*>(&item));
        ReleaseUnclaimedRef element(item);
        if (PyErr_Occurred()) return -1;
        if (result == 2) return 2;
        if (result != 0 || item == nullptr) {
            fail_unreported("SqGetItem");
            return -1;
        }
        *out = element.claim();
        return 0;
    }

    // Null is the failure value here, so the delegate check is written out instead of using
    // VELMORA_DELEGATE, which returns -1.
    static PyObject* get_item_no_check(PyObject* self, std::int32_t index) {
        const VariantDelegates d = Get();
        if (unbound(reinterpret_cast<const void*>(d.SqGetItemNoCheck), "SqGetItemNoCheck"))
            return nullptr;
        ReleaseUnclaimedRef element(
            static_cast<PyObject*>(d.SqGetItemNoCheck(wrapper_handle(self), index)));
        if (PyErr_Occurred()) return nullptr;
        // This delegate has no status to return, so a null element without an exception is the
        // only other sign of failure.
        if (element.get() == nullptr) {
            fail_unreported("SqGetItemNoCheck");
            return nullptr;
        }
        return element.claim();
    }

    // 0 / 2 / -1 for the delegates that answer a status.
    static int status(std::int32_t result, const char* name) {
        // A pending exception wins over the result: a delegate that returns 0 but left an error
        // still gives -1. Without one, 0 and 2 pass through, and a value such as 1 is reported
        // under the delegate's name.
        if (PyErr_Occurred()) return -1;
        if (result == 0 || result == 2) return result;
        fail_unreported(name);
        return -1;
    }

    // 0, or -1 when the delegate left an error.
    static int done() { return PyErr_Occurred() ? -1 : 0; }

    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        VELMORA_DELEGATE(SqSetItem)
        VariantArg variant{0, 0};
        // A failed conversion returns before the delegate runs, so the collection is not touched.
        // No exception is set here, which relies on to_variant having set it.
        if (!to_variant(value, &variant)) return -1;
        return status(d.SqSetItem(wrapper_handle(self), index, &variant), "SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        VELMORA_DELEGATE(SqSetItemNoCheck)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        // The call gives no status to read, so done() can learn of a failure only from the pending
        // exception.
        d.SqSetItemNoCheck(wrapper_handle(self), index, &variant);
        return done();
    }

    static int remove_at(PyObject* self, std::int32_t index) {
        VELMORA_DELEGATE(RemoveAt)
        return status(d.RemoveAt(wrapper_handle(self), index), "RemoveAt");
    }

    static int add(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(Add)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        d.Add(wrapper_handle(self), &variant);
        return done();
    }

    // The element first, then the index against the INT32 range.
    static int insert(PyObject* self, Py_ssize_t index, PyObject* value) {
        VELMORA_DELEGATE(Insert)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        std::int32_t position = 0;
        // With an element that cannot be converted and an index of 3000000000, the caller sees the
        // element's error, since the index is not looked at until the conversion has succeeded.
        if (!int32_argument(index, &position)) return -1;
        d.Insert(wrapper_handle(self), position, &variant);
        return done();
    }

    static int remove(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(Remove)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        const std::int32_t removed = d.Remove(wrapper_handle(self), &variant);
        if (PyErr_Occurred()) return -1;
        // Any nonzero answer becomes 1, so callers can tell removed (1), not found (0) and failed
        // (-1) apart without knowing the delegate's exact value.
        return removed != 0 ? 1 : 0;
    }

    static int pop(PyObject* self, std::int32_t has_index, std::int32_t index, PyObject** out) {
        VELMORA_DELEGATE(Pop)
        PyObject* item = nullptr;
        const std::int32_t result = d.Pop(wrapper_handle(self), has_index, index,
                                          reinterpret_cast<PyObjectRef*>(&item));
        ReleaseUnclaimedRef element(item);
        if (PyErr_Occurred()) return -1;
        // Both codes are handed on for the caller to interpret, and *out stays unwritten. The
        // guard releases an element that came along with them.
        if (result == 1 || result == 2) return result;
        if (result != 0 || item == nullptr) {
            fail_unreported("Pop");
            return -1;
        }
        *out = element.claim();
        return 0;
    }

    static int clear(PyObject* self) {
        VELMORA_DELEGATE(Clear)
        d.Clear(wrapper_handle(self));
        return done();
    }

    static int reverse(PyObject* self) {
        VELMORA_DELEGATE(Reverse)
        d.Reverse(wrapper_handle(self));
        return done();
    }

    static int sort(PyObject* self, std::int32_t descending) {
        VELMORA_DELEGATE(Sort)
        d.Sort(wrapper_handle(self), descending);
        return done();
    }

    static int index_by(PyObject* self, std::int32_t has_start, Py_ssize_t start,
                        std::int32_t has_stop, Py_ssize_t stop, PyObject* value,
                        std::int32_t* position) {
        VELMORA_DELEGATE(IndexBy)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        std::int32_t start32 = 0;
        std::int32_t stop32 = 0;
        // Both bounds must fit INT32 even when has_start or has_stop is 0, because the flags are
        // only passed on and not consulted here. A caller without a bound has to supply a small
        // filler such as 0.
        if (!int32_argument(start, &start32) || !int32_argument(stop, &stop32)) return -1;
        *position =
            d.IndexBy(wrapper_handle(self), has_start, start32, has_stop, stop32, &variant);
        // *position has already been stored at this point, even if the delegate raised. It means
        // something only when the return value is 0.
        return done();
    }

    static int contains(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(SqContains)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        const std::int32_t contained = d.SqContains(wrapper_handle(self), &variant);
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }

    // The count travels through the out parameter so that the return value is free to signal
    // failure. As in index_by, *count is also written when -1 is returned.
    static int count_of(PyObject* self, PyObject* value, std::int32_t* count) {
        VELMORA_DELEGATE(CountOf)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        *count = d.CountOf(wrapper_handle(self), &variant);
        return done();
    }

    static int inplace_concat(PyObject* self, const HandleArg* other) {
        VELMORA_DELEGATE(SqInplaceConcat)
        const std::int32_t result = d.SqInplaceConcat(wrapper_handle(self), other);
        if (PyErr_Occurred()) return -1;
        // Only an answer of exactly 1 is passed on as 1; other values become 0. The exception
        // check has to come first, or a raised error would look like one of these two answers.
        return result == 1 ? 1 : 0;
    }

    static int inplace_repeat(PyObject* self, std::int32_t count) {
        VELMORA_DELEGATE(SqInplaceRepeat)
        d.SqInplaceRepeat(wrapper_handle(self), count);
        return done();
    }

    // The source goes to the delegate as a ready HandleArg, so no element is converted here. The
    // range is already in start, count and step form, and is passed on unchecked.
    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start,
                         std::int32_t count, std::int32_t step) {
        VELMORA_DELEGATE(MpSetItems)
        const std::int32_t result = d.MpSetItems(wrapper_handle(self), source, start, count, step);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int remove_items(PyObject* self, std::int32_t start, std::int32_t count,
                            std::int32_t step) {
        VELMORA_DELEGATE(MpRemoveItems)
        d.MpRemoveItems(wrapper_handle(self), start, count, step);
        return done();
    }

    // Of the four delegate builders only array_list_delegates fills EnsureCapacity, which is why
    // make_array_list_ops adds this entry by itself.
    static int ensure_capacity(PyObject* self, std::int32_t count) {
        VELMORA_DELEGATE(EnsureCapacity)
        d.EnsureCapacity(wrapper_handle(self), count);
        return done();
    }
};

#undef VELMORA_DELEGATE

// Builds the descriptor from function addresses alone and never calls Get, so no interop table is
// bound here.
template <VariantDelegates (*Get)()>
CollectionOps indexed_ops(bool resizable) {
    using P = VariantPrimitives<Get>;
    CollectionOps ops;
    ops.length = P::length;
    ops.get_item = P::get_item;
    ops.get_item_no_check = P::get_item_no_check;
    ops.set_item = P::set_item;
    ops.set_item_no_check = P::set_item_no_check;
    ops.reverse = P::reverse;
    ops.sort = P::sort;
    ops.index_by = P::index_by;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    ops.set_items = P::set_items;
    if (resizable) {
        ops.remove_at = P::remove_at;
        ops.add = P::add;
        ops.insert = P::insert;
        ops.remove = P::remove;
        ops.pop = P::pop;
        ops.clear = P::clear;
        ops.inplace_concat = P::inplace_concat;
        ops.inplace_repeat = P::inplace_repeat;
        ops.remove_items = P::remove_items;
    } else {
        // The entries of the other branch keep their CollectionOps defaults, and the flag tells
        // users of the descriptor that this kind cannot shrink.
        ops.no_removal = true;
    }
    return ops;
}

CollectionOps make_array_list_ops() {
    CollectionOps ops = indexed_ops<array_list_delegates>(true);
    ops.ensure_capacity = VariantPrimitives<array_list_delegates>::ensure_capacity;
    return ops;
}

CollectionOps make_collection_ops() {
    using P = VariantPrimitives<collection_delegates>;
    CollectionOps ops;
    ops.length = P::length;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    return ops;
}

}  // namespace

// These four objects are filled during static initialization. Code that runs in the initializers
// of another source file must not rely on them being ready, as C++ gives no order between files.
const CollectionOps kInteropListOps = indexed_ops<list_delegates>(true);
const CollectionOps kInteropArrayListOps = make_array_list_ops();
const CollectionOps kInteropArrayOps = indexed_ops<array_delegates>(false);
const CollectionOps kInteropCollectionOps = make_collection_ops();

}  // namespace velmora
