// The interop tables of the stand-in assembly as the module binds and calls
// them: every delegate by its exact name, the collection, enumeration and
// stream operations over real runtime objects, and the btp_ type
// operations over the type lattice.  Each test leaves no handle and no fake
// Python object behind.
#include "platform_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes in front of a table name to form the full type name that create_delegate, the rules and the
// journal use.
constexpr const char* kPrefix = "Velmora.Plexor.Interop.";

// Started on first use and kept until the process ends, so type definitions and registered
// callbacks carry over from one test to the next unless a test undoes them.
harness::Platform& platform() {
    static harness::Platform* p = new harness::Platform(harness::start_platform(STANDIN_ASSEMBLY_DIR));
    return *p;
}

// The collection and stream controls of the runtime.
struct Controls {
    // These are found by symbol name, which carries no signature. A pointer type here that does
    // not match its standin_ function would compile and then fail at the call.
    std::int64_t (*new_collection)(const char*);
    void (*add_int)(std::int64_t, std::int64_t);
    void (*add_str)(std::int64_t, const char*);
    void (*add_object)(std::int64_t, std::int64_t);
    std::int32_t (*length)(std::int64_t);
    const char* (*item_text)(std::int64_t, std::int32_t);
    std::int64_t (*new_stream)(const char*, const std::uint8_t*, std::int32_t, std::int32_t);
    void (*set_chunk)(std::int64_t, std::int32_t);
    std::int32_t (*contents)(std::int64_t, std::uint8_t*, std::int32_t);
    std::int64_t (*position)(std::int64_t);
    std::int32_t (*closed)(std::int64_t);
    void (*free_handle)(std::int64_t);
    const char* (*type_name_of)(std::int64_t);
};

// Looks the functions up once, on the first call, and hands out the same table afterwards.
Controls& controls() {
    static Controls c = [] {
        // Must come first: starting the platform is what brings the runtime library into the
        // process.
        platform();
        // RTLD_NOLOAD loads nothing and just finds a library that is already in the process, so
        // the controls act on the runtime the platform uses and not on a second copy. The dlclose
        // at the end gives back the reference taken here; the platform keeps the library loaded,
        // so the pointers stay valid.
        void* runtime = ::dlopen(STANDIN_RUNTIME_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        Controls k{};
        harness::resolve(runtime, k.new_collection, "standin_new_collection");
        harness::resolve(runtime, k.add_int, "standin_collection_add_int");
        harness::resolve(runtime, k.add_str, "standin_collection_add_str");
        harness::resolve(runtime, k.add_object, "standin_collection_add_object");
        harness::resolve(runtime, k.length, "standin_collection_length");
        harness::resolve(runtime, k.item_text, "standin_collection_item_text");
        harness::resolve(runtime, k.new_stream, "standin_new_stream");
        harness::resolve(runtime, k.set_chunk, "standin_stream_set_chunk");
        harness::resolve(runtime, k.contents, "standin_stream_contents");
        harness::resolve(runtime, k.position, "standin_stream_position");
        harness::resolve(runtime, k.closed, "standin_stream_closed");
        harness::resolve(runtime, k.free_handle, "standin_free_handle");
        harness::resolve(runtime, k.type_name_of, "standin_type_name_of");
        ::dlclose(runtime);
        return k;
    }();
    return c;
}

// A handle released at the end of the scope.
using Owned = harness::Owned<controls>;

// Takes no reference of its own, so the object must stay alive for the length of the call.
// VariantArg and HandleArg number their kinds differently: a Python object is kind 3 here but kind
// 2 in a HandleArg.
VariantArg python_arg(PyObjectRef object) { return VariantArg{3, reinterpret_cast<std::intptr_t>(object)}; }
// Kind 1 is a handle here, whereas in a HandleArg kind 0 is a reference and kind 1 a value type. A
// VariantArg of {0, 0} is None.
VariantArg handle_arg(std::int64_t handle) { return VariantArg{1, handle}; }

// Tests bind the delegates they need, call them on runtime objects and read the outcome back
// through the controls. Handles sit in Owned locals, which are destroyed when the test body ends
// and therefore before TearDown compares the counts. Freeing a collection must also release the
// Python elements it holds, and the object count checks that.
class InteropTables : public ::testing::Test {
protected:
    void SetUp() override {
        p = &platform();
        k = &controls();
        p->control.reset_rules();
        fake::raised().clear();
        base_handles = p->control.live_handles();
        base_objects = fake::live_objects();
    }
    void TearDown() override {
        // Exceptions still in the list are dropped without a failure, so a test that expects none
        // has to check the size of the list itself.
        fake::raised().clear();
        EXPECT_EQ(p->control.live_handles(), base_handles) << "handles left in the table";
        EXPECT_EQ(fake::live_objects(), base_objects) << "fake Python objects not released";
    }

    // The caller names the function type and nothing verifies it, so F must match the delegate
    // exactly. A failed bind is reported with table and method but does not stop the test.
    template <class F>
    F bind(const char* table, const char* method) {
        void* function = nullptr;
        std::string type = std::string(kPrefix) + table;
        EXPECT_EQ(p->host.create_delegate(harness::kAssembly, type.c_str(), method, &function), 0)
            << table << "::" << method;
        return reinterpret_cast<F>(function);
    }

    // The type of the one exception raised since the last call, as UTF-8.
    std::string raised_type() {
        EXPECT_EQ(fake::raised().size(), 1u);
        if (fake::raised().empty()) return "<none>";
        std::u16string type = fake::raised().back().first.value_or(u"<null>");
        fake::raised().clear();
        // Narrows unit by unit, which is right for ASCII alone; the exception type names compared
        // here are ASCII.
        return std::string(type.begin(), type.end());
    }

    // Takes an element reference over and gives its text.
    static std::u16string take_text(PyObjectRef object) {
        // A null becomes a text of its own, so a missing element shows up as a failed comparison
        // instead of a crash.
        if (!object) return u"<null>";
        std::u16string text = fake::as_object(object)->text;
        fake::decref(object);
        return text;
    }

    // Elements are shown by a runtime text: a Python object reads <python> and a null reads null.
    // To see the content of a Python element a test has to fetch it.
    std::vector<std::string> texts(std::int64_t collection) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < k->length(collection); ++i) out.emplace_back(k->item_text(collection, i));
        return out;
    }

    harness::Platform* p = nullptr;
    Controls* k = nullptr;
    std::int64_t base_handles = 0;
    int base_objects = 0;
};

struct TableCase {
    const char* table;
    std::vector<const char*> delegates;
};

// The delegate lists as the module binds them.
const std::vector<TableCase> kTables = {
    {"SiApiDisposable", {"btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"}},
    {"SiApiEnumerator", {"MoveNext", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"}},
    {"SiApiEnumerable",
     {"GetEnumerator", "CreateInstanceFromPyIterable", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"}},
    {"SiApiCntCollection",
     {"SqLength", "SqContains", "CountOf", "CreateInstanceFromPyList", "CreateInstanceFromPyIterable",
      "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"}},
    {"SiApiCntList",
     {"SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoCheck", "Add", "Insert", "Remove", "RemoveAt", "Pop",
      "Clear", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse", "Sort", "IndexBy",
      "SqContains", "CountOf", "CreateInstanceFromPyList", "CreateInstanceFromPySequence", "btp_IsAssignable",
      "btp_TypeOf", "btp_CastTo", "btp_CastAs"}},
    {"SiApiCollectionBase",
     {"CreateInstanceFromPyList", "CreateInstanceFromPySequence", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
      "btp_ReInterpretObj", "btp_CastAs"}},
    {"SiApiReadOnlyCollectionBase",
     {"CreateInstanceFromPyList", "CreateInstanceFromPySequence", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
      "btp_ReInterpretObj", "btp_CastAs"}},
    {"SiApiArray",
     {"SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "MpSetItems",
      "Reverse", "Sort", "IndexBy", "CountOf", "CreateInstanceFromPyList", "CreateInstanceFromPySequence",
      "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs"}},
    {"SiApiArrayList",
     {"SqLength", "Add", "Remove", "Clear", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
      "SqSetItemNoChek", "Insert", "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
      "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf", "EnsureCapacity", "CreateInstanceFromPyList",
      "CreateInstanceFromPySequence", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
      "btp_CastAs"}},
    {"SiApiStream",
     {"CanRead", "CanSeek", "CanWrite", "Length", "Position", "Close", "Flush", "Read", "Seek", "SetLength", "Write",
      "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs"}},
};

// Goes through the lists above name by name. The names are matched exactly, including
// SqSetItemNoChek, so correcting a spelling here would break the binding.
TEST_F(InteropTables, EveryTableBindsItsDelegatesByTheirExactNames) {
    for (const TableCase& table : kTables) {
        for (const char* method : table.delegates) EXPECT_NE(bind<void*>(table.table, method), nullptr);
    }
    // The spellings are per table: no "SqSetItemNoCheck" on the array tables,
    // no "SqSetItemNoChek" on the list table; no ReInterpretObj on interfaces.
    struct Absent {
        // These pairs join an existing table with a method name that it does not have, so the
        // failure must come from the method lookup.
        const char* table;
        const char* method;
    };
    for (Absent absent : {Absent{"SiApiArray", "SqSetItemNoCheck"}, Absent{"SiApiArrayList", "SqSetItemNoCheck"},
                          Absent{"SiApiCntList", "SqSetItemNoChek"}, Absent{"SiApiCntList", "btp_ReInterpretObj"},
                          Absent{"SiApiArray", "Add"}}) {
        // A non-null start value shows that the failed call itself writes null.
        void* function = reinterpret_cast<void*>(1);
        std::string type = std::string(kPrefix) + absent.table;
        // The literal is larger than INT32_MAX and therefore unsigned; the cast gives it the
        // signed type of the status.
        EXPECT_EQ(p->host.create_delegate(harness::kAssembly, type.c_str(), absent.method, &function),
                  static_cast<std::int32_t>(0x80A10003))
            << absent.table << "::" << absent.method;
        EXPECT_EQ(function, nullptr);
    }
}

TEST_F(InteropTables, ListIndexesAndPythonElements) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    auto add = bind<AddFn>("SiApiArrayList", "Add");
    auto length = bind<SqLengthFn>("SiApiArrayList", "SqLength");
    auto get = bind<SqGetItemFn>("SiApiArrayList", "SqGetItem");
    auto get_no_check = bind<SqGetItemNoCheckFn>("SiApiArrayList", "SqGetItemNoCheck");
    auto set = bind<SqSetItemFn>("SiApiArrayList", "SqSetItem");
    auto remove_at = bind<RemoveAtFn>("SiApiArrayList", "RemoveAt");

    // The test drops its own reference straight after Add. Were the list to keep the bare pointer
    // without a reference, the reads below would touch released objects.
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        PyObjectRef element = fake::new_str(text);
        VariantArg arg = python_arg(element);
        add(list, &arg);
        fake::decref(element);  // the collection keeps its own reference
    }
    EXPECT_EQ(length(list), 3);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"<python>", "<python>", "<python>"}));

    struct Case {
        // Result 0 is success and 2 is an index out of range. A null text marks a row where
        // nothing may be stored.
        std::int32_t index;
        std::int32_t result;
        const char16_t* text;
    };
    // Indexes go to .NET as the module adjusted them: still negative means
    // out of range.
    for (Case c : {Case{0, 0, u"a"}, Case{2, 0, u"c"}, Case{3, 2, nullptr}, Case{-1, 2, nullptr}}) {
        PyObjectRef out = nullptr;
        // With three elements, index 3 is the first one past the end. This delegate reports it by
        // status and raises nothing.
        EXPECT_EQ(get(list, c.index, &out), c.result) << c.index;
        if (c.text) {
            EXPECT_EQ(take_text(out), c.text);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    // The variant without a check has no status to return, so it gives null and raises instead.
    EXPECT_EQ(get_no_check(list, 7), nullptr);
    EXPECT_EQ(raised_type(), "System.IndexOutOfRangeException");

    VariantArg none{0, 0};
    EXPECT_EQ(set(list, 1, &none), 0);
    EXPECT_EQ(set(list, 5, &none), 2);
    EXPECT_EQ(take_text(get_no_check(list, 1)), u"None");
    EXPECT_EQ(remove_at(list, 0), 0);
    // Removing index 0 left two elements, None and c, so index 2 was valid before and is out of
    // range now.
    EXPECT_EQ(remove_at(list, 2), 2);
    EXPECT_EQ(length(list), 2);
    EXPECT_EQ(fake::raised().size(), 0u);
}

TEST_F(InteropTables, ListMutationsFollowPythonListRules) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    // The comments below follow this list: d, b, a, c, b.
    for (const char* text : {"d", "b", "a", "c", "b"}) k->add_str(list, text);
    auto pop = bind<PopFn>("SiApiCntList", "Pop");
    auto insert = bind<InsertFn>("SiApiCntList", "Insert");
    auto index_by = bind<IndexByFn>("SiApiCntList", "IndexBy");
    auto sort = bind<SortFn>("SiApiCntList", "Sort");
    auto count_of = bind<CountOfFn>("SiApiCntList", "CountOf");
    auto contains = bind<SqContainsFn>("SiApiCntList", "SqContains");
    auto remove = bind<RemoveFn>("SiApiCntList", "Remove");

    PyObjectRef out = nullptr;
    // The second argument says whether an index was given. With 0 the index after it is ignored
    // and the last element goes, leaving d, b, a, c.
    EXPECT_EQ(pop(list, 0, 0, &out), 0);  // no index: the last one
    EXPECT_EQ(take_text(out), u"b");
    // With four elements, -4 + 4 is 0, so d is taken and b, a, c remain.
    EXPECT_EQ(pop(list, 1, -4, &out), 0);  // counts from the end once
    EXPECT_EQ(take_text(out), u"d");
    EXPECT_EQ(pop(list, 1, 3, &out), 2);
    // The same -4 now gives -4 + 3 = -1, which is still negative and so out of range. The size is
    // added once, not until the index fits.
    EXPECT_EQ(pop(list, 1, -4, &out), 2);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"b", "a", "c"}));

    VariantArg none{0, 0};
    // With three elements, -1 becomes 2, so the null goes in front of c. The second insert then
    // finds four elements and puts its null at the end.
    insert(list, -1, &none);   // before the last, as list.insert
    insert(list, 100, &none);  // clamped to the end
    EXPECT_EQ(texts(list), (std::vector<std::string>{"b", "a", "null", "c", "null"}));
    EXPECT_EQ(count_of(list, &none), 2);
    // The arguments are a flag and a start, then a flag and a stop. Without bounds the first null
    // is at 2, and from 3 on it is at 4. A stop of -1 means 5 - 1 = 4 and is exclusive, so just
    // index 3 is searched and the answer is -1.
    EXPECT_EQ(index_by(list, 0, 0, 0, 0, &none), 2);
    EXPECT_EQ(index_by(list, 1, 3, 0, 0, &none), 4);
    EXPECT_EQ(index_by(list, 1, 3, 1, -1, &none), -1);
    // One call removes one match and answers 1. The third call finds none left and answers 0
    // without raising.
    EXPECT_EQ(remove(list, &none), 1);
    EXPECT_EQ(remove(list, &none), 1);
    EXPECT_EQ(remove(list, &none), 0);
    EXPECT_EQ(contains(list, &none), 0);

    // A second argument of 1 sorts in descending order and 0 in ascending order.
    sort(list, 1);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"c", "b", "a"}));
    sort(list, 0);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"a", "b", "c"}));

    // Python objects cannot be ordered by .NET's comparer.
    PyObjectRef element = fake::new_str(u"x");
    VariantArg arg = python_arg(element);
    bind<AddFn>("SiApiCntList", "Add")(list, &arg);
    fake::decref(element);
    sort(list, 0);
    EXPECT_EQ(raised_type(), "System.InvalidOperationException");
    // The failed sort must have left the Python element at the end, where this pop finds it.
    PyObjectRef popped = nullptr;
    EXPECT_EQ(pop(list, 0, 0, &popped), 0);
    // Compares addresses, not text. The test had already dropped its own reference, so the object
    // lived on through the list, and the pop passes that reference to the caller.
    EXPECT_EQ(popped, element);  // the very object handed over
    fake::decref(popped);

    bind<ClearFn>("SiApiCntList", "Clear")(list);
    // An empty list answers 1, which differs from the 2 for a bad index. A caller can so word the
    // two errors differently.
    EXPECT_EQ(pop(list, 0, 0, &out), 1);
    EXPECT_EQ(fake::raised().size(), 0u);
}

TEST_F(InteropTables, SlicesConcatenationAndRepetition) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    Owned other(k->new_collection("System.Collections.ArrayList"));
    for (int i = 0; i < 5; ++i) k->add_int(list, i);
    k->add_int(other, 8);
    k->add_int(other, 9);
    auto set_items = bind<MpSetItemsFn>("SiApiArrayList", "MpSetItems");
    auto remove_items = bind<MpRemoveItemsFn>("SiApiArrayList", "MpRemoveItems");
    auto concat = bind<SqInplaceConcatFn>("SiApiArrayList", "SqInplaceConcat");
    auto repeat = bind<SqInplaceRepeatFn>("SiApiArrayList", "SqInplaceRepeat");

    HandleArg source{0, other};
    // The numbers are start, count and step. Start 4, count 2 and step -3 address the indexes 4
    // and 1, so 8 goes to index 4 and 9 to index 1.
    EXPECT_EQ(set_items(list, &source, 4, 2, -3), 1);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"0", "9", "2", "3", "8"}));
    // Three places but two source elements. The call raises, and the list is left as it was, as
    // the result of the removal below confirms.
    EXPECT_EQ(set_items(list, &source, 0, 3, 1), -1);  // sizes differ
    EXPECT_EQ(raised_type(), "System.ArgumentException");
    // Kind 2 stands for a Python object. Result 0 without an exception means not handled, as
    // opposed to the -1 of a real failure.
    HandleArg python{2, 0};
    EXPECT_EQ(set_items(list, &python, 0, 2, 1), 0);  // not a collection: not handled
    EXPECT_EQ(concat(list, &python), 0);

    // Taking out 8, 2 and 0 leaves 9 and 3. The removal has to allow for indexes that shift when
    // an earlier element goes.
    remove_items(list, 4, 3, -2);  // indexes 4, 2, 0
    EXPECT_EQ(texts(list), (std::vector<std::string>{"9", "3"}));
    remove_items(list, 5, 1, -1);
    EXPECT_EQ(raised_type(), "System.ArgumentOutOfRangeException");

    // Source and target are the same list here, so appending while reading from it would never
    // reach an end.
    HandleArg self{0, list};
    EXPECT_EQ(concat(list, &self), 1);  // itself, copied first
    EXPECT_EQ(texts(list), (std::vector<std::string>{"9", "3", "9", "3"}));
    // The count is the total number of copies, not the number added: four elements times 2 make 8.
    // A negative count empties the list, as in Python.
    repeat(list, 2);
    EXPECT_EQ(k->length(list), 8);
    repeat(list, -1);
    EXPECT_EQ(k->length(list), 0);
    EXPECT_EQ(fake::raised().size(), 0u);
}

TEST_F(InteropTables, RepetitionStaysWithinTheInt32Range) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    auto repeat = bind<SqInplaceRepeatFn>("SiApiArrayList", "SqInplaceRepeat");
    repeat(list, INT32_MAX);  // an empty collection stays empty, and at once
    EXPECT_EQ(k->length(list), 0);
    EXPECT_EQ(fake::raised().size(), 0u);
    k->add_int(list, 1);
    k->add_int(list, 2);
    // Two elements times INT32_MAX is far too many. The second count is the smallest that fails:
    // INT32_MAX / 2 + 1 is 1073741824, and twice that is 2147483648, one more than INT32_MAX.
    for (std::int32_t count : {INT32_MAX, INT32_MAX / 2 + 1}) {
        repeat(list, count);
        EXPECT_EQ(raised_type(), "System.OutOfMemoryException");
        // The size is refused before anything is appended, so the two elements are untouched.
        EXPECT_EQ(texts(list), (std::vector<std::string>{"1", "2"}));
    }
    repeat(list, 3);
    EXPECT_EQ(k->length(list), 6);
    EXPECT_EQ(fake::raised().size(), 0u);
}

TEST_F(InteropTables, ArraysHaveAFixedSizeAndTablesCheckTheirReceiver) {
    Owned array(k->new_collection("System.Array"));
    k->add_str(array, "x");
    auto list_add = bind<AddFn>("SiApiCntList", "Add");
    auto list_clear = bind<ClearFn>("SiApiCntList", "Clear");
    auto set_no_check = bind<SqSetItemNoCheckFn>("SiApiArray", "SqSetItemNoChek");
    VariantArg none{0, 0};
    // The receiver passes the type check of the list table, and the operation itself fails. That
    // is why the exception is NotSupported and not InvalidCast.
    list_add(array, &none);  // an array is an IList, but of a fixed size
    EXPECT_EQ(raised_type(), "System.NotSupportedException");
    list_clear(array);
    EXPECT_EQ(raised_type(), "System.NotSupportedException");
    // Replacing an element keeps the size, so it is allowed on an array.
    set_no_check(array, 0, &none);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"null"}));

    // A receiver of another type, a null receiver and a freed one.
    Owned list(k->new_collection("System.Collections.ArrayList"));
    auto array_length = bind<SqLengthFn>("SiApiArray", "SqLength");
    // The result is -1 for all three bad receivers, and the exception type is what tells them
    // apart: InvalidCast for another type, NullReference for 0 and InvalidOperation for a freed
    // handle.
    EXPECT_EQ(array_length(list), -1);
    EXPECT_EQ(raised_type(), "System.InvalidCastException");
    EXPECT_EQ(array_length(0), -1);
    EXPECT_EQ(raised_type(), "System.NullReferenceException");
    // A plain number instead of an Owned, because the test frees the handle itself on the next
    // line.
    std::int64_t gone = k->new_collection("System.Array");
    k->free_handle(gone);
    EXPECT_EQ(array_length(gone), -1);
    EXPECT_EQ(raised_type(), "System.InvalidOperationException");
    EXPECT_EQ(bind<SqLengthFn>("SiApiCntCollection", "SqLength")(array), 1);
}

TEST_F(InteropTables, EnumeratorsWalkTheCollectionOnce) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    k->add_str(list, "a");
    k->add_str(list, "b");
    auto get_enumerator = bind<GetEnumeratorFn>("SiApiEnumerable", "GetEnumerator");
    auto move_next = bind<MoveNextFn>("SiApiEnumerator", "MoveNext");

    // Starting from -1 in all fields shows that the call fills each of them in.
    ResultRecord record{-1, -1, -1};
    ASSERT_GE(get_enumerator(list, &record), 0);
    // The record carries a new handle that the caller owns, so it is put into an Owned at once.
    Owned enumerator(record.handle);
    EXPECT_EQ(record.kind, 0);
    EXPECT_NE(record.handle, 0);
    EXPECT_EQ(record.type_token, p->control.type_token("System.Collections.CollectionEnumerator"));
    EXPECT_EQ(p->control.type_token("System.Collections.CollectionEnumerator") != 0, true);

    PyObjectRef out = nullptr;
    // The status is 0 when an element was stored and 1 at the end.
    EXPECT_EQ(move_next(enumerator, &out), 0);
    EXPECT_EQ(take_text(out), u"a");
    EXPECT_EQ(move_next(enumerator, &out), 0);
    EXPECT_EQ(take_text(out), u"b");
    // take_text released the last element but left its address in out. Setting null here makes the
    // later check mean that the calls at the end stored nothing.
    out = nullptr;
    EXPECT_EQ(move_next(enumerator, &out), 1);
    EXPECT_EQ(move_next(enumerator, &out), 1);  // stays at the end
    EXPECT_EQ(out, nullptr);

    // A change of the collection invalidates an open enumerator.
    ResultRecord second{};
    ASSERT_GE(get_enumerator(list, &second), 0);
    Owned stale(second.handle);
    k->add_str(list, "c");
    // Neither 0 nor 1 means a failure, so the enumerator must not pretend to be at its end. The
    // test leaves the exception type open and clears it.
    EXPECT_NE(move_next(stale, &out), 0);
    EXPECT_NE(move_next(stale, &out), 1);
    fake::raised().clear();

    // Elements that have no Python builder fail instead of faking a value.
    Owned numbers(k->new_collection("System.Collections.ArrayList"));
    k->add_int(numbers, 5);
    ResultRecord third{};
    ASSERT_GE(get_enumerator(numbers, &third), 0);
    Owned numbers_enumerator(third.handle);
    // At this point no value builders are registered, so the integer 5 cannot be turned into a
    // Python object.
    EXPECT_NE(move_next(numbers_enumerator, &out), 0);
    EXPECT_EQ(raised_type(), "System.NotSupportedException");
    // Without a record there is nowhere to put the handle. The call must fail without making one,
    // or TearDown would find it in the table.
    EXPECT_EQ(get_enumerator(numbers, nullptr), -1);
    EXPECT_EQ(raised_type(), "System.ArgumentNullException");
}

// A module's value builders: numbers come back as fake str objects.
PyObjectRef build_int64(std::int64_t value) {
    // A decimal number is plain ASCII, so widening each char to char16_t gives the right text.
    std::string text = std::to_string(value);
    return fake::new_str(std::u16string(text.begin(), text.end()));
}

TEST_F(InteropTables, NumbersComeBackThroughTheModulesValueBuilders) {
    // The arrays are static so that their addresses stay valid while the table is registered. The
    // int64 builder has to sit at index 4 of the builders, and the builders at index 1 of the
    // table, because entries are found by position.
    static void* const readers[11] = {};
    static void* const builders[14] = {nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(&build_int64)};
    static const void* const table[10] = {readers, builders, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr};
    p->exchange.SetPyStaticCallbacks(table);
    Owned list(k->new_collection("System.Collections.ArrayList"));
    k->add_int(list, -12);
    PyObjectRef out = nullptr;
    EXPECT_EQ(bind<SqGetItemFn>("SiApiArrayList", "SqGetItem")(list, 0, &out), 0);
    EXPECT_EQ(take_text(out), u"-12");
    // The registration belongs to the shared platform. Left in place, it would let
    // EnumeratorsWalkTheCollectionOnce build its integer and so break that test.
    p->exchange.SetPyStaticCallbacks(nullptr);
}

TEST_F(InteropTables, StreamsReadSeekWriteAndClose) {
    const std::uint8_t data[] = {'a', 'b', '\n', 'c', 'd'};
    // The last argument selects the capabilities: 7 gives a stream that reads, seeks and writes,
    // and the 1 used further down one that can just read.
    Owned stream(k->new_stream("System.IO.MemoryStream", data, 5, 7));
    auto read = bind<StreamReadFn>("SiApiStream", "Read");
    auto seek = bind<StreamSeekFn>("SiApiStream", "Seek");
    auto write = bind<StreamWriteFn>("SiApiStream", "Write");
    auto set_length = bind<StreamSetLengthFn>("SiApiStream", "SetLength");
    auto length = bind<StreamLengthFn>("SiApiStream", "Length");
    auto position = bind<StreamPositionFn>("SiApiStream", "Position");
    auto close = bind<StreamCloseFn>("SiApiStream", "Close");
    auto can_read = bind<StreamCanFn>("SiApiStream", "CanRead");

    // Caps a single read at two bytes, so the five bytes arrive as 2, 2 and 1 although 8 are asked
    // for. A short read is therefore not the end; a read of 0 is.
    k->set_chunk(stream, 2);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(read(stream, buffer, 8), 2);
    EXPECT_EQ(read(stream, buffer + 2, 8), 2);
    EXPECT_EQ(read(stream, buffer + 4, 8), 1);
    EXPECT_EQ(read(stream, buffer + 5, 8), 0);
    EXPECT_EQ(std::memcmp(buffer, data, 5), 0);
    EXPECT_EQ(read(stream, buffer, 0), 0);

    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. From the
    // end, 5 - 2 is 3; from there, 3 - 1 is 2; then 2 - 3 would be -1 and fails.
    EXPECT_EQ(seek(stream, -2, 2), 3);
    EXPECT_EQ(seek(stream, -1, 1), 2);
    EXPECT_EQ(seek(stream, -3, 1), -1);
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    EXPECT_EQ(seek(stream, 0, 3), -1);
    EXPECT_EQ(raised_type(), "System.ArgumentException");

    EXPECT_EQ(seek(stream, 7, 0), 7);  // past the end: writing fills the gap with zeros
    write(stream, "xy", 2);
    // The two bytes written at position 7 bring the length to 9.
    EXPECT_EQ(length(stream), 9);
    // With the flag 0 the given length counts. Cutting to 4 also pulls the position back from 9 to
    // 4, so it does not stay behind the new end.
    EXPECT_EQ(set_length(stream, 0, 4), 4);
    EXPECT_EQ(position(stream), 4);
    EXPECT_EQ(seek(stream, 1, 0), 1);
    // With the flag 1 the position decides and the 99 is ignored.
    EXPECT_EQ(set_length(stream, 1, 99), 1);  // at the current position
    std::uint8_t contents[8] = {};
    EXPECT_EQ(k->contents(stream, contents, 8), 1);
    EXPECT_EQ(contents[0], 'a');

    close(stream);
    EXPECT_EQ(k->closed(stream), 1);
    EXPECT_EQ(can_read(stream), 0);
    // A closed stream gives 0 as the end of the data does, so a caller must look for the exception
    // to tell the two apart.
    EXPECT_EQ(read(stream, buffer, 1), 0);
    EXPECT_EQ(raised_type(), "System.ObjectDisposedException");
    close(stream);  // again: nothing
    EXPECT_EQ(fake::raised().size(), 0u);

    // Capabilities: a read-only stream that cannot seek.
    Owned read_only(k->new_stream("System.IO.MemoryStream", data, 5, 1));
    EXPECT_EQ(bind<StreamCanFn>("SiApiStream", "CanSeek")(read_only), 0);
    // Write has no result, so the exception is the one sign that it was refused.
    write(read_only, "z", 1);
    EXPECT_EQ(raised_type(), "System.NotSupportedException");
    EXPECT_EQ(seek(read_only, 0, 0), -1);
    EXPECT_EQ(raised_type(), "System.NotSupportedException");
}

// Positions are int64 and a position past the end is kept, so the
// arithmetic of Seek and Write is checked rather than left to wrap.
TEST_F(InteropTables, StreamPositionsNeverOverflow) {
    const std::uint8_t data[] = {'a', 'b', 'c'};
    Owned stream(k->new_stream("System.IO.MemoryStream", data, 3, 7));
    auto seek = bind<StreamSeekFn>("SiApiStream", "Seek");
    auto write = bind<StreamWriteFn>("SiApiStream", "Write");
    auto read = bind<StreamReadFn>("SiApiStream", "Read");
    auto set_length = bind<StreamSetLengthFn>("SiApiStream", "SetLength");
    constexpr std::int64_t kMax = INT64_MAX;
    constexpr std::int64_t kMin = INT64_MIN;

    // A position far behind the end is accepted, since seeking alone stores nothing.
    EXPECT_EQ(seek(stream, kMax, 0), kMax);
    EXPECT_EQ(seek(stream, 1, 1), -1);
    EXPECT_EQ(raised_type(), "System.ArgumentOutOfRangeException");
    // The failed seek must leave the position where it was; the calls below still start from
    // INT64_MAX.
    EXPECT_EQ(k->position(stream), kMax);
    std::uint8_t buffer[4] = {};
    // Reading behind the end is simply the end of the data and raises nothing.
    EXPECT_EQ(read(stream, buffer, 4), 0);
    write(stream, "x", 1);
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    EXPECT_EQ(set_length(stream, 1, 0), -1);  // at the position
    EXPECT_EQ(raised_type(), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(seek(stream, kMax, 1), -1);
    EXPECT_EQ(raised_type(), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(seek(stream, kMin, 1), -1);  // kMax + kMin is -1: before the start
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    // The end is 3, and 3 + INT64_MIN is negative. Targets before the start raise IOException,
    // while targets beyond the int64 range raise ArgumentOutOfRangeException.
    EXPECT_EQ(seek(stream, kMin, 2), -1);
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    EXPECT_EQ(seek(stream, kMax - 2, 2), -1);  // the end (3) plus kMax - 2 leaves the int64 range
    EXPECT_EQ(raised_type(), "System.ArgumentOutOfRangeException");
    // 3 + (INT64_MAX - 3) is exactly INT64_MAX, the largest position that is accepted.
    EXPECT_EQ(seek(stream, kMax - 3, 2), kMax);

    // Writing grows the stream to at most 2^31 - 1 bytes.
    EXPECT_EQ(seek(stream, 0x7fffffff - 1, 0), 0x7fffffff - 1);
    write(stream, "xy", 2);
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    EXPECT_EQ(k->position(stream), 0x7fffffff - 1);
    // A null buffer of capacity 0 asks for the size alone.
    EXPECT_EQ(k->contents(stream, nullptr, 0), 3);
}

TEST_F(InteropTables, TypeOperationsFollowTheLattice) {
    // The second argument names the base and the third an interface. MyList can so pass as an
    // ArrayList, and Point is a value type that implements IDisposable.
    p->control.define_type("Test.Interop.MyList", "System.Collections.ArrayList", nullptr, 0);
    p->control.define_type("Test.Interop.Point", nullptr, "System.IDisposable", 1);
    Owned derived(k->new_collection("Test.Interop.MyList"));
    Owned plain(p->control.new_object("System.Object"));
    Owned point(p->control.new_object("Test.Interop.Point"));
    auto type_of = bind<BtpTypeOfFn>("SiApiArrayList", "btp_TypeOf");
    auto cast_to = bind<BtpCastArgFn>("SiApiArrayList", "btp_CastTo");
    auto cast_as = bind<BtpCastArgFn>("SiApiArrayList", "btp_CastAs");
    auto assignable = bind<BtpIsAssignableArgFn>("SiApiArrayList", "btp_IsAssignable");
    auto reinterpret = bind<BtpReInterpretObjFn>("SiApiArrayList", "btp_ReInterpretObj");
    auto disposable_cast = bind<BtpCastArgFn>("SiApiDisposable", "btp_CastTo");
    auto enumerable_assignable = bind<BtpIsAssignableArgFn>("SiApiEnumerable", "btp_IsAssignable");

    // Results of these calls are new handles that the caller frees. The inner scopes release one
    // before out is used again.
    ClrHandle out = -1;
    EXPECT_EQ(type_of(&out), 1);
    {
        Owned type(out);
        EXPECT_STREQ(k->type_name_of(type), "System.RuntimeType");
    }

    // In both cast columns 1 is success and 0 is no result. CastTo uses -1 for a failure that
    // raises.
    struct Case {
        HandleArg operand;
        std::int32_t cast_to;
        std::int32_t cast_as;
        std::uint8_t assignable;
    };
    // Null can be cast to any reference type but is not assignable, so its row reads 1, 1, 0. An
    // unrelated object makes CastTo raise while CastAs quietly gives 0. The Python operand gets 0
    // from both casts, with no exception.
    for (Case c : {Case{{0, derived}, 1, 1, 1}, Case{{0, 0}, 1, 1, 0}, Case{{0, plain}, -1, 0, 0},
                   Case{{1, point}, -1, 0, 0}, Case{{2, 1234}, 0, 0, 0}}) {
        out = -1;
        EXPECT_EQ(cast_to(&c.operand, &out), c.cast_to) << c.operand.value;
        if (c.cast_to == -1) {
            EXPECT_EQ(raised_type(), "System.InvalidCastException");
        }
        if (out > 0) k->free_handle(out);
        out = -1;
        EXPECT_EQ(cast_as(&c.operand, &out), c.cast_as);
        // A new handle comes from a successful cast of something other than null. Casting null
        // succeeds too, but there is nothing to free.
        EXPECT_EQ(out > 0, c.cast_as == 1 && c.operand.value != 0);
        if (out > 0) k->free_handle(out);
        EXPECT_EQ(assignable(&c.operand), c.assignable);
    }
    // A value type cast to an interface is boxed: a converted object.
    HandleArg value{1, point};
    // Result 2 tells the caller that the handle names a new boxed object and not the operand
    // itself.
    EXPECT_EQ(disposable_cast(&value, &out), 2);
    {
        Owned boxed(out);
        EXPECT_NE(boxed.handle, point.handle);
    }
    HandleArg list_arg{0, derived};
    EXPECT_EQ(enumerable_assignable(&list_arg), 1);

    // Takes a bare handle instead of a HandleArg, and answers 0 with an exception on a wrong type,
    // where CastTo answers -1.
    EXPECT_EQ(reinterpret(derived, &out), 1);
    {
        Owned same(out);
        // The object keeps its runtime type; being viewed as an ArrayList does not turn it into
        // one.
        EXPECT_STREQ(k->type_name_of(same), "Test.Interop.MyList");
    }
    EXPECT_EQ(reinterpret(plain, &out), 0);
    EXPECT_EQ(raised_type(), "System.InvalidCastException");
    EXPECT_EQ(reinterpret(0, &out), 1);
    EXPECT_EQ(out, 0);
}

TEST_F(InteropTables, RaiseRulesAndJournalCoverTheTables) {
    Owned list(k->new_collection("System.Collections.ArrayList"));
    // The rule is named by full class and method. TearDown leaves it in place, and the next SetUp
    // removes it.
    p->control.set_raise("Velmora.Plexor.Interop.SiApiArrayList", "SqLength", "System.Exception", "boom");
    p->control.journal_clear();
    // The raise rule takes the place of the body, so the result is 0 and not the -1 that a bad
    // receiver gives.
    EXPECT_EQ(bind<SqLengthFn>("SiApiArrayList", "SqLength")(list), 0);  // the zero value, with an error
    EXPECT_EQ(raised_type(), "System.Exception");
    VariantArg none{0, 0};
    VariantArg handle = handle_arg(list);
    bind<SqContainsFn>("SiApiArrayList", "SqContains")(list, &none);
    bind<SqContainsFn>("SiApiArrayList", "SqContains")(list, &handle);
    // The journal was cleared before the delegates were bound, so a count of 3 shows that binding
    // is not recorded while the raising call is, as entry 0.
    ASSERT_EQ(p->control.journal_size(), 3);
    std::string id = std::to_string(list.handle);
    // In a VariantArg kind 0 is written as None, whereas a HandleArg of {0, 0} shows its number.
    EXPECT_EQ(std::string(p->control.journal_entry(1)),
              "Velmora.Plexor.Interop.SiApiArrayList::SqContains(" + id + ", {0,None})");
    EXPECT_EQ(std::string(p->control.journal_entry(2)),
              "Velmora.Plexor.Interop.SiApiArrayList::SqContains(" + id + ", {1," + id + "})");
}

}  // namespace
