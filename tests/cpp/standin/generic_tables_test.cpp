// The generic enumerator and enumerable tables of the stand-in assembly
// (Velmora.Plexor.Generic.SiApiEnumerator_<code>, SiApiEnumerable_<code>)
// as the module binds and calls them, and the delegate lists of the
// read-only and array tables, over the generic collections that
// the runtime's controls make.  The code lists below are the ones the
// generic catalogue's documentation gives, written out here.  Each test
// leaves no handle and no fake Python object behind.
#include "platform_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The eight-digit code is appended to a prefix to make the full type name that bind and
// bind_status look up.
constexpr const char* kEnumeratorPrefix = "Velmora.Plexor.Generic.SiApiEnumerator_";
constexpr const char* kEnumerablePrefix = "Velmora.Plexor.Generic.SiApiEnumerable_";
// The two bind failures are kept apart throughout: this one means that the whole table type is
// absent for a code, kUnknownMethod that the table exists but lacks the named delegate.
constexpr std::int32_t kUnknownType = static_cast<std::int32_t>(0x80A10002);
constexpr std::int32_t kUnknownMethod = static_cast<std::int32_t>(0x80A10003);
// Shape argument of Controls::make. Only these three values are accepted; 5 and -1 are tested to
// give handle 0.
constexpr std::int32_t kEnumerable = 0, kList = 1, kArray = 2;

// The 54 codes with an Enumerator table.
const std::vector<const char*> kEnumeratorCodes = {
    "049D6E78", "10D4F22B", "1272D393", "19CE0548", "1BA766B5", "2BFA05AC", "320151C8", "33BE87A2", "353B2460",
    "3904285E", "3DC83356", "44B4EBA9", "4D0B07CE", "5C19B3B2", "604FE355", "62BB5C86", "63B332B2", "673294FF",
    "6A7336E5", "6E1BF8C9", "745B6871", "770E650B", "77F1A941", "7C72DEFA", "8284A69D", "864EEFBD", "9DFEBCC6",
    "A2577A3F", "A4A29720", "A7B36481", "AAA43266", "B2A0BAD5", "B9CAA82D", "BA60D2E5", "BAA65561", "BC7FD20C",
    "BCCDDA91", "C3A04634", "C3CCC160", "C5531421", "C6417A95", "CBE911FC", "CE783AEB", "D28DD3C5", "D2951F4F",
    "D47525FD", "D5792BD7", "E66332DD", "E7C32114", "EED2800E", "EF4B6B6A", "F372CE9B", "F9DFB34C", "FD95F768"};

// The Enumerable tables by delegate list.
const std::vector<const char*> kFullList = {"1BA766B5", "2BFA05AC", "320151C8", "604FE355", "62BB5C86",
                                            "745B6871", "8284A69D", "A2577A3F", "BC7FD20C", "D28DD3C5",
                                            "D5792BD7", "EED2800E", "F9DFB34C"};
// Tables with GetEnumerator and btp_IsAssignable, but without the TypeOf and the two cast
// operations of the full list.
const std::vector<const char*> kEnumerateAndTest = {"19CE0548", "673294FF", "B9CAA82D", "D47525FD"};
// These two codes have an Enumerable table that cannot enumerate, and so no Enumerator table
// either.
const std::vector<const char*> kTestOnly = {"0FAA222E", "458F1F42"};
// 37 codes. With the 13 full and 4 enumerate-and-test ones they make up the 54 entries of
// kEnumeratorCodes, so a new code with GetEnumerator belongs in two lists.
const std::vector<const char*> kEnumerateOnly = {
    "049D6E78", "10D4F22B", "1272D393", "33BE87A2", "353B2460", "3904285E", "3DC83356", "44B4EBA9",
    "4D0B07CE", "5C19B3B2", "63B332B2", "6A7336E5", "6E1BF8C9", "770E650B", "77F1A941", "7C72DEFA",
    "864EEFBD", "9DFEBCC6", "A4A29720", "A7B36481", "AAA43266", "B2A0BAD5", "BA60D2E5", "BAA65561",
    "BCCDDA91", "C3A04634", "C3CCC160", "C5531421", "C6417A95", "CBE911FC", "CE783AEB", "D2951F4F",
    "E66332DD", "E7C32114", "EF4B6B6A", "F372CE9B", "FD95F768"};
// Codes with neither table.
const std::vector<const char*> kNoEnumerable = {"5AAC0041", "7781FAA9", "89AB50BB", "D28651D3", "EF88FE1E",
                                                "FCB07591"};

// The four operations on types and casts. The tests append them to a table's own delegates, or use
// them as the names that must be absent.
const std::vector<const char*> kTypeOperations = {"btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};
// The same names as std::string, because Shape::absent needs a vector of strings and a vector of
// const char* does not convert to one.
std::vector<std::string> kTypeOperations_strings() { return {kTypeOperations.begin(), kTypeOperations.end()}; }

// Starts the platform on the first call and hands the same one to every test. The object is
// allocated and never deleted, so its destructor does not run during static destruction at exit.
harness::Platform& platform() {
    static harness::Platform* p = new harness::Platform(harness::start_platform(STANDIN_ASSEMBLY_DIR));
    return *p;
}

// The generic controls of the runtime.
struct Controls {
    // Takes a code and a shape and gives a handle that the caller must free, or 0 for a null or
    // unknown code or a shape outside 0 to 2.
    std::int64_t (*make)(const char*, std::int32_t);
    // The add functions return 0 when the element was taken and -1 when the handle or the element
    // does not suit the collection's code; a refused element leaves the collection as it was.
    std::int32_t (*add_int)(std::int64_t, std::int64_t);
    std::int32_t (*add_double)(std::int64_t, double);
    // Adds the whole array in one call; a null array is refused with -1, whether the length is 2
    // or -1.
    std::int32_t (*add_doubles)(std::int64_t, const double*, std::int32_t);
    std::int32_t (*add_str)(std::int64_t, const char*);
    // Handle 0 adds a null element; a number that is no live handle is refused.
    std::int32_t (*add_object)(std::int64_t, std::int64_t);
    // The collection takes a reference of its own, so the caller keeps and must still release the
    // one it had.
    std::int32_t (*add_python)(std::int64_t, void*);
    std::int32_t (*add_collection)(std::int64_t, std::int64_t);
    // A second argument of 1 makes GetEnumerator answer with a null enumerator, 0 turns that off
    // again.
    std::int32_t (*null_enumerator)(std::int64_t, std::int32_t);
    std::int32_t (*count)(std::int64_t);
    void (*free_handle)(std::int64_t);
    // The text belongs to the runtime, so a caller that goes on to free the handle copies it
    // first, as build_by_runtime_type does.
    const char* (*type_name_of)(std::int64_t);
};

// Resolves the control functions once, on first use, into a static that all tests and every Owned
// handle share.
Controls& controls() {
    static Controls c = [] {
        // The platform has to be started first: RTLD_NOLOAD only finds a library that is already
        // loaded, and would give null before that. The dlclose below gives back just the extra
        // reference taken here, so the resolved pointers stay usable while the platform keeps the
        // library loaded.
        platform();
        void* runtime = ::dlopen(STANDIN_RUNTIME_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        Controls k{};
        harness::resolve(runtime, k.make, "standin_generic_new");
        harness::resolve(runtime, k.add_int, "standin_generic_add_int");
        harness::resolve(runtime, k.add_double, "standin_generic_add_double");
        harness::resolve(runtime, k.add_doubles, "standin_generic_add_doubles");
        harness::resolve(runtime, k.add_str, "standin_generic_add_str");
        harness::resolve(runtime, k.add_object, "standin_generic_add_object");
        harness::resolve(runtime, k.add_python, "standin_generic_add_python");
        harness::resolve(runtime, k.add_collection, "standin_generic_add_collection");
        harness::resolve(runtime, k.null_enumerator, "standin_generic_set_null_enumerator");
        harness::resolve(runtime, k.count, "standin_generic_count");
        harness::resolve(runtime, k.free_handle, "standin_free_handle");
        harness::resolve(runtime, k.type_name_of, "standin_type_name_of");
        ::dlclose(runtime);
        return k;
    }();
    return c;
}

using Owned = harness::Owned<controls>;

// The module's value builders, as the object elements use them: numbers
// and .NET objects come back as fake str objects naming what was built.
// The runtime-type builder takes the handle over.
PyObjectRef build_int64(std::int64_t value) { return fake::new_str(fake::u16("int:" + std::to_string(value))); }
// The %g format drops trailing zeros, so 1.5 becomes "float:1.5", the text that the object element
// test compares with.
PyObjectRef build_double(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "float:%g", value);
    return fake::new_str(fake::u16(text));
}
// Copies the name before the handle is freed. The handle must be freed here because the builder
// owns it; otherwise TearDown would count it as left over. The type token is not needed, as the
// name is read from the handle.
PyObjectRef build_by_runtime_type(ClrHandle handle, ClrTypeToken) {
    std::string name = controls().type_name_of(handle);
    controls().free_handle(handle);
    return fake::new_str(fake::u16("object:" + name));
}

// Fixture that turns every test into a leak check: SetUp notes how many handles and fake objects
// exist, TearDown expects the same numbers. Owned locals are destroyed when the test body ends,
// which is before TearDown, so a handle held that way needs no explicit release.
class GenericTables : public ::testing::Test {
protected:
    // Rules, recorded exceptions and callbacks are shared by the whole process, so each test
    // starts by resetting them and cannot inherit the state of the one before.
    void SetUp() override {
        p = &platform();
        k = &controls();
        p->control.reset_rules();
        fake::raised().clear();
        // The tables are static because the callbacks are used long after SetUp has returned; as
        // locals their storage would be gone by then.
        static void* const readers[11] = {};
        // The position selects the builder: slot 0 takes objects by runtime type, slot 4 int64 and
        // slot 6 double. The other slots stay null, so an element that needed one of them would
        // have no builder to call.
        static void* const builders[14] = {reinterpret_cast<void*>(&build_by_runtime_type), nullptr, nullptr,
                                           nullptr, reinterpret_cast<void*>(&build_int64), nullptr,
                                           reinterpret_cast<void*>(&build_double)};
        // Slot 0 holds the readers, slot 1 the builders; the remaining eight entries are null.
        static const void* const table[10] = {readers, builders};
        p->exchange.SetPyStaticCallbacks(table);
        // The baselines come last, after the platform and the controls have been started, so that
        // handles which exist from then on are not blamed on the test.
        base_handles = p->control.live_handles();
        base_objects = fake::live_objects();
    }
    // Removes the callbacks before counting. The rules are reset here as well, since a raise or
    // missing rule set by one test would otherwise act on later ones in the same platform.
    void TearDown() override {
        p->exchange.SetPyStaticCallbacks(nullptr);
        fake::raised().clear();
        p->control.reset_rules();
        EXPECT_EQ(p->control.live_handles(), base_handles) << "handles left in the table";
        EXPECT_EQ(fake::live_objects(), base_objects) << "fake Python objects not released";
    }

    // Binds one delegate and returns the raw status, for cases where failure may be the expected
    // answer. The out pointer is preset to 1, so a null seen after a failed bind was written by
    // the bind itself and is not just left from before.
    std::int32_t bind_status(const std::string& type, const char* method, void** function) {
        *function = reinterpret_cast<void*>(1);
        return p->host.create_delegate(harness::kAssembly, type.c_str(), method, function);
    }

    // For delegates that must exist: a failing status is recorded with the full name. F has to be
    // the exact function pointer type of the delegate, as the cast checks nothing.
    template <class F>
    F bind(const char* prefix, const char* code, const char* method) {
        void* function = nullptr;
        EXPECT_EQ(bind_status(std::string(prefix) + code, method, &function), 0) << prefix << code << "::" << method;
        return reinterpret_cast<F>(function);
    }

    // Expects exactly one exception since the last check and clears the list, so that consecutive
    // checks do not see each other's exceptions. The name is narrowed one UTF-16 unit at a time,
    // which is right for the ASCII type names compared here.
    std::string raised_type() {
        EXPECT_EQ(fake::raised().size(), 1u);
        if (fake::raised().empty()) return "<none>";
        std::u16string type = fake::raised().back().first.value_or(u"<null>");
        fake::raised().clear();
        return std::string(type.begin(), type.end());
    }

    // Uses up one reference of the object. The text is copied before decref, because that call
    // deletes the object when it held the last reference.
    static std::string take_text(PyObjectRef object) {
        if (!object) return "<null>";
        std::u16string text = fake::as_object(object)->text;
        fake::decref(object);
        return std::string(text.begin(), text.end());
    }

    // A new enumerator of a collection (released by the caller).
    std::int64_t enumerator_of(const char* code, std::int64_t collection) {
        // Both fields start at -1, which is neither a live handle nor the 0 of a null enumerator,
        // so a call that writes nothing fails the check below.
        HandleTokenPair pair{-1, -1};
        EXPECT_EQ(bind<GenericGetEnumeratorFn>(kEnumerablePrefix, code, "GetEnumerator")(collection, &pair), 0);
        EXPECT_GT(pair.handle, 0);
        // The token must be that of the enumerator's own runtime type, so it is compared with the
        // token looked up by the handle's type name.
        EXPECT_EQ(pair.type_token, p->control.type_token(k->type_name_of(pair.handle)));
        return pair.handle;
    }

    // Set in SetUp for each test, since the test framework makes a new fixture object every time;
    // both point to the process-wide instances.
    harness::Platform* p = nullptr;
    Controls* k = nullptr;
    std::int64_t base_handles = 0;
    int base_objects = 0;
};

// Checks both directions: a delegate in the list of a code binds, and one outside it is refused. A
// table that offers too much fails as surely as one that offers too little.
TEST_F(GenericTables, EveryCodeBindsExactlyTheDelegatesOfItsLists) {
    void* function = nullptr;
    std::vector<std::string> all_enumerable = {"GetEnumerator"};
    all_enumerable.insert(all_enumerable.end(), kTypeOperations.begin(), kTypeOperations.end());
    struct List {
        const std::vector<const char*>* codes;
        std::vector<std::string> delegates;
    };
    // Each group of codes with the delegates that its tables must have; everything else in
    // all_enumerable must be refused for that group.
    const std::vector<List> lists = {
        {&kFullList, all_enumerable},
        {&kEnumerateAndTest, {"GetEnumerator", "btp_IsAssignable"}},
        {&kTestOnly, {"btp_IsAssignable"}},
        {&kEnumerateOnly, {"GetEnumerator"}},
    };
    std::size_t enumerables = 0;
    for (const List& list : lists) {
        for (const char* code : *list.codes) {
            ++enumerables;
            const std::string type = std::string(kEnumerablePrefix) + code;
            // All five names are tried on every code. For "19CE0548", for example, GetEnumerator
            // and btp_IsAssignable give 0, while the other three give kUnknownMethod and not
            // kUnknownType, as the table itself exists.
            for (const std::string& method : all_enumerable) {
                bool listed = std::find(list.delegates.begin(), list.delegates.end(), method) != list.delegates.end();
                EXPECT_EQ(bind_status(type, method.c_str(), &function), listed ? 0 : kUnknownMethod)
                    << type << "::" << method;
                // A refused bind must also clear the pointer, which bind_status had preset to 1.
                EXPECT_EQ(function != nullptr, listed);
            }
        }
    }
    // 13 full, 4 enumerate-and-test, 2 test-only and 37 enumerate-only tables. The sum catches a
    // code dropped from a list, which the loop alone would pass over silently.
    EXPECT_EQ(enumerables, 56u);
    std::vector<std::string> enumerator_list = {"MoveNext"};
    enumerator_list.insert(enumerator_list.end(), kTypeOperations.begin(), kTypeOperations.end());
    for (const char* code : kEnumeratorCodes) {
        for (const std::string& method : enumerator_list)
            EXPECT_EQ(bind_status(std::string(kEnumeratorPrefix) + code, method.c_str(), &function), 0) << code;
        // GetEnumerator belongs to the Enumerable table of the same code, so here the type is
        // found and only the method is unknown.
        EXPECT_EQ(bind_status(std::string(kEnumeratorPrefix) + code, "GetEnumerator", &function), kUnknownMethod);
    }
    // Two fewer than the 56 Enumerable tables, the difference being the two test-only codes.
    EXPECT_EQ(kEnumeratorCodes.size(), 54u);
    // The codes without an iterator type have no Enumerator table; those
    // of array, list and collection arguments alone have no Enumerable one.
    for (const char* code : kTestOnly)
        EXPECT_EQ(bind_status(std::string(kEnumeratorPrefix) + code, "MoveNext", &function), kUnknownType) << code;
    // Here the type is missing under both prefixes, so even btp_IsAssignable, the smallest list,
    // gives kUnknownType.
    for (const char* code : kNoEnumerable) {
        EXPECT_EQ(bind_status(std::string(kEnumeratorPrefix) + code, "MoveNext", &function), kUnknownType) << code;
        EXPECT_EQ(bind_status(std::string(kEnumerablePrefix) + code, "btp_IsAssignable", &function), kUnknownType)
            << code;
    }
}

// What MoveNext writes, per element kind: the out value is a slot of 24
// bytes filled with 0xAB first, so that a write of the wrong width shows.
struct Slot {
    unsigned char bytes[24];
    // Fills the bytes anew for each slot, so that nothing of an earlier element can pass for a
    // write.
    Slot() { std::memset(bytes, 0xAB, sizeof bytes); }
    // Reads the leading bytes as a T. Copying with memcpy avoids the alignment and aliasing
    // trouble of casting the byte array to a T pointer; T has to be trivially copyable and at most
    // 24 bytes.
    template <class T>
    T as() const {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // True if no byte from the offset to the end was changed. After an int32 element, offset 4
    // checks bytes 4 to 23, so an eight-byte write would be noticed.
    bool untouched_from(std::size_t offset) const {
        for (std::size_t i = offset; i < sizeof bytes; ++i)
            if (bytes[i] != 0xAB) return false;
        return true;
    }
};

// The enumerables of the MapInfo file sequences (graphical objects and
// rows) answer GetEnumerator in the one record every generic enumerable
// uses, the two-field {handle, runtime type token} pair, and write nothing
// past it (a three-field result record would put the handle in its second
// word and the token in a third).
TEST_F(GenericTables, TheMapInfoFileEnumerablesFillTheTwoFieldEnumeratorRecord) {
    static_assert(sizeof(HandleTokenPair) == 2 * sizeof(std::int64_t));
    static_assert(offsetof(HandleTokenPair, handle) == 0 && offsetof(HandleTokenPair, type_token) == 8);
    constexpr std::int64_t kGuard = 0x5A5A5A5A5A5A5A5A;
    for (const char* code : {"A7B36481", "3904285E"}) {
        SCOPED_TRACE(code);
        // A bare enumerable and a list are both tried, since the record must not depend on the
        // kind of collection behind the interface.
        for (std::int32_t shape : {kEnumerable, kList}) {
            Owned collection(k->make(code, shape));
            ASSERT_GT(collection.handle, 0);
            // Two words for the pair and a third as guard. A writer of three words would overwrite
            // kGuard, and one that skipped the first word would leave -1 there.
            alignas(HandleTokenPair) std::int64_t words[3] = {-1, -1, kGuard};
            auto get = bind<GenericGetEnumeratorFn>(kEnumerablePrefix, code, "GetEnumerator");
            ASSERT_EQ(get(collection, reinterpret_cast<HandleTokenPair*>(words)), 0);
            // Takes the handle over before the checks, so it is freed even if one of them fails.
            Owned enumerator(words[0]);
            EXPECT_GT(words[0], 0);
            EXPECT_EQ(words[1], p->control.type_token(k->type_name_of(words[0])));
            EXPECT_EQ(words[2], kGuard);
        }
    }
}

TEST_F(GenericTables, MoveNextWritesEachElementInTheFormOfItsKind) {
    // The last argument tells the two apart: Coordinate, with 1, acts as a value type in the
    // blocks below and is copied, while Layer, with 0, acts as a class and keeps its identity.
    p->control.define_type("Test.Generic.Coordinate", nullptr, nullptr, 1);
    p->control.define_type("Test.Generic.Layer", nullptr, nullptr, 0);

    // Steps a collection of the code to its end; the slots in order.
    auto walk = [&](const char* code, std::int64_t collection) {
        Owned enumerator(enumerator_of(code, collection));
        auto move_next = bind<GenericMoveNextFn>(kEnumeratorPrefix, code, "MoveNext");
        std::vector<Slot> slots;
        for (;;) {
            Slot slot;
            std::int32_t result = move_next(enumerator, slot.bytes);
            if (result == 1) break;
            EXPECT_EQ(result, 0);
            if (result != 0) break;
            slots.push_back(slot);
        }
        // A further call past the end must answer 1 again and leave the out value alone.
        Slot after;
        EXPECT_EQ(move_next(enumerator, after.bytes), 1);  // the end, every time
        EXPECT_TRUE(after.untouched_from(0));
        EXPECT_TRUE(fake::raised().empty());
        return slots;
    };

    {  // int32, int64, double: plain numbers of their width
        Owned ints(k->make("A4A29720", kList));
        ASSERT_EQ(k->add_int(ints, -7), 0);
        // The largest int32 fills all four bytes, and the check from offset 4 then shows that
        // nothing wider was written.
        ASSERT_EQ(k->add_int(ints, 2147483647), 0);
        auto slots = walk("A4A29720", ints);
        ASSERT_EQ(slots.size(), 2u);
        EXPECT_EQ(slots[0].as<std::int32_t>(), -7);
        EXPECT_EQ(slots[1].as<std::int32_t>(), 2147483647);
        EXPECT_TRUE(slots[1].untouched_from(4));

        Owned longs(k->make("E7C32114", kArray));
        // Minus 2 to the power 40 does not fit in 32 bits, so an element cut to int32 anywhere on
        // the way would come back different.
        ASSERT_EQ(k->add_int(longs, -(std::int64_t{1} << 40)), 0);
        slots = walk("E7C32114", longs);
        ASSERT_EQ(slots.size(), 1u);
        EXPECT_EQ(slots[0].as<std::int64_t>(), -(std::int64_t{1} << 40));
        EXPECT_TRUE(slots[0].untouched_from(8));

        Owned doubles(k->make("1BA766B5", kEnumerable));
        // 1e-300 would become 0 if it passed through a float, so the exact comparison below proves
        // that the full double width is kept.
        const double values[] = {0.5, -INFINITY, 1e-300};
        ASSERT_EQ(k->add_doubles(doubles, values, 3), 0);
        slots = walk("1BA766B5", doubles);
        ASSERT_EQ(slots.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[i].as<double>(), values[i]);
    }
    {  // strings: new str objects through the str builder; null as None
        Owned strings(k->make("CBE911FC", kList));
        // The two UTF-8 bytes C3 A9 must arrive as the single UTF-16 unit 00E9, so the text goes
        // in as UTF-8 and comes out as UTF-16.
        ASSERT_EQ(k->add_str(strings, "h\xc3\xa9llo"), 0);
        ASSERT_EQ(k->add_str(strings, nullptr), 0);
        auto slots = walk("CBE911FC", strings);
        ASSERT_EQ(slots.size(), 2u);
        EXPECT_EQ(fake::as_object(slots[0].as<PyObjectRef>())->text, u"h\u00e9llo");
        fake::decref(slots[0].as<PyObjectRef>());
        // Null gives the shared None object and not a new one, so there is nothing to release:
        // decref leaves None alone.
        EXPECT_EQ(slots[1].as<PyObjectRef>(), fake::get_none());
        EXPECT_TRUE(slots[1].untouched_from(sizeof(void*)));
    }
    {  // objects: through the value builders; a held Python object is itself
        Owned layer(p->control.new_object("Test.Generic.Layer"));
        PyObjectRef python = fake::new_str(u"mine");
        Owned objects(k->make("F372CE9B", kArray));
        // One element for each way through the builders. The number builders mark their result
        // with "int:" or "float:", so the texts below also show which builder was called; "x"
        // comes from the str builder and has no mark.
        ASSERT_EQ(k->add_int(objects, 5), 0);
        ASSERT_EQ(k->add_double(objects, 1.5), 0);
        ASSERT_EQ(k->add_str(objects, "x"), 0);
        ASSERT_EQ(k->add_str(objects, nullptr), 0);
        ASSERT_EQ(k->add_python(objects, python), 0);
        ASSERT_EQ(k->add_object(objects, layer), 0);
        EXPECT_EQ(fake::as_object(python)->refs, 2);  // the collection's own reference
        auto slots = walk("F372CE9B", objects);
        ASSERT_EQ(slots.size(), 6u);
        EXPECT_EQ(take_text(slots[0].as<PyObjectRef>()), "int:5");
        EXPECT_EQ(take_text(slots[1].as<PyObjectRef>()), "float:1.5");
        EXPECT_EQ(take_text(slots[2].as<PyObjectRef>()), "x");
        EXPECT_EQ(slots[3].as<PyObjectRef>(), fake::get_none());
        EXPECT_EQ(slots[4].as<PyObjectRef>(), python);
        // One reference each for the test, the collection and the slot. The two decref calls below
        // give back the slot's and the test's, and the last one goes when the collection is freed
        // at the end of the block.
        EXPECT_EQ(fake::as_object(python)->refs, 3);
        fake::decref(python);
        EXPECT_EQ(take_text(slots[5].as<PyObjectRef>()), "object:Test.Generic.Layer");
        fake::decref(python);  // the test's own; the collection still holds one
        EXPECT_EQ(fake::as_object(python)->refs, 1);
    }
    {  // value types: a new handle of a copy each time; null as handle 0
        Owned value(p->control.new_object("Test.Generic.Coordinate"));
        // The text serves to tell copies apart. The collection copies the value when it is added,
        // so the change to "changed after" below must not show in any element.
        p->control.set_text(value, "stored");
        Owned coordinates(k->make("62BB5C86", kList));
        ASSERT_EQ(k->add_object(coordinates, value), 0);
        ASSERT_EQ(k->add_object(coordinates, 0), 0);
        p->control.set_text(value, "changed after");
        auto text_of = [&](std::int64_t handle) {
            PyObjectRef text = nullptr;
            EXPECT_EQ(p->objects.ToStringOfStc(handle, &text), 1);
            return take_text(text);
        };
        auto slots = walk("62BB5C86", coordinates);
        ASSERT_EQ(slots.size(), 2u);
        Owned first(slots[0].as<ClrHandle>());
        EXPECT_STREQ(k->type_name_of(first), "Test.Generic.Coordinate");
        EXPECT_EQ(text_of(first), "stored");
        EXPECT_EQ(slots[1].as<ClrHandle>(), 0);
        // Changes the copy just received. The second walk must still read "stored", which shows
        // that each MoveNext hands out a fresh copy and not the collection's own value.
        p->control.set_text(first, "changed by the receiver");
        slots = walk("62BB5C86", coordinates);
        Owned again(slots[0].as<ClrHandle>());
        EXPECT_EQ(text_of(again), "stored");
    }
    {  // reference classes: a new handle of the same object; interfaces add its token
        Owned layer(p->control.new_object("Test.Generic.Layer"));
        Owned value(p->control.new_object("Test.Generic.Coordinate"));
        Owned layers(k->make("10D4F22B", kEnumerable));
        ASSERT_EQ(k->add_object(layers, layer), 0);
        ASSERT_EQ(k->add_object(layers, 0), 0);
        auto slots = walk("10D4F22B", layers);
        ASSERT_EQ(slots.size(), 2u);
        Owned same(slots[0].as<ClrHandle>());
        // The handle number is new although the object is the same, so identity has to be asked of
        // IsEqualsOfObj and cannot be read from the handles. Both handles must be freed.
        EXPECT_NE(same.handle, layer.handle);
        HandleArg original{0, layer};
        EXPECT_EQ(p->objects.IsEqualsOfObj(same, &original), 1);
        EXPECT_EQ(slots[1].as<ClrHandle>(), 0);
        EXPECT_TRUE(slots[1].untouched_from(8));

        // Elements of this code take 16 bytes, a handle followed by a token, where those of
        // "10D4F22B" above take only the 8 bytes of the handle.
        Owned geometries(k->make("A2577A3F", kList));
        ASSERT_EQ(k->add_object(geometries, layer), 0);
        ASSERT_EQ(k->add_object(geometries, value), 0);  // held boxed
        ASSERT_EQ(k->add_object(geometries, 0), 0);
        slots = walk("A2577A3F", geometries);
        ASSERT_EQ(slots.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            auto pair = slots[i].as<HandleTokenPair>();
            Owned element(pair.handle);
            // The token names the element's runtime type, which differs from one element to the
            // next in the same collection.
            EXPECT_EQ(pair.type_token, p->control.type_token(i == 0 ? "Test.Generic.Layer" : "Test.Generic.Coordinate"));
        }
        EXPECT_EQ(slots[2].as<HandleTokenPair>().handle, 0);
        EXPECT_EQ(slots[2].as<HandleTokenPair>().type_token, 0);
        EXPECT_TRUE(slots[2].untouched_from(16));
    }
    {  // nested lists: a ResultRecord of kind 0 with the inner collection
        Owned inner(k->make("62BB5C86", kList));
        Owned inner_array(k->make("62BB5C86", kArray));
        // A bare enumerable is neither a list nor an array, so even the read-only list element,
        // which accepts both of those, refuses it below.
        Owned not_a_list(k->make("62BB5C86", kEnumerable));
        Owned lists(k->make("9DFEBCC6", kList));
        Owned readonly_lists(k->make("6A7336E5", kArray));
        ASSERT_EQ(k->add_collection(lists, inner), 0);
        ASSERT_EQ(k->add_collection(lists, 0), 0);
        EXPECT_EQ(k->add_collection(lists, inner_array), -1);  // an array is no List
        ASSERT_EQ(k->add_collection(readonly_lists, inner_array), 0);
        ASSERT_EQ(k->add_collection(readonly_lists, inner), 0);
        EXPECT_EQ(k->add_collection(readonly_lists, not_a_list), -1);
        auto slots = walk("9DFEBCC6", lists);
        ASSERT_EQ(slots.size(), 2u);
        auto record = slots[0].as<ResultRecord>();
        // The record's handle is new and belongs to the receiver; the inner list that was added
        // keeps its own handle in inner.
        Owned element(record.handle);
        EXPECT_EQ(record.kind, 0);
        EXPECT_STREQ(k->type_name_of(element), "System.Collections.Generic.List`1[62BB5C86]");
        EXPECT_EQ(record.type_token, p->control.type_token("System.Collections.Generic.List`1[62BB5C86]"));
        auto null_record = slots[1].as<ResultRecord>();
        EXPECT_EQ(null_record.handle, 0);
        EXPECT_EQ(null_record.type_token, 0);
        slots = walk("6A7336E5", readonly_lists);
        ASSERT_EQ(slots.size(), 2u);
        // Wraps each handle so that it is freed within the pass; the array and the list must both
        // have come through as non-null elements.
        for (const Slot& slot : slots) {
            Owned each(slot.as<ResultRecord>().handle);
            EXPECT_GT(each.handle, 0);
        }
    }
}

// Uses an int32 collection of 1, 2, 3, so the value read also tells the position of the enumerator
// that produced it.
TEST_F(GenericTables, EnumeratorsAreIndependentAndFailAsDotNetEnumeratorsDo) {
    auto get_enumerator = bind<GenericGetEnumeratorFn>(kEnumerablePrefix, "A4A29720", "GetEnumerator");
    auto move_next = bind<GenericMoveNextFn>(kEnumeratorPrefix, "A4A29720", "MoveNext");
    Owned ints(k->make("A4A29720", kArray));
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(k->add_int(ints, i), 0);
    Owned first(enumerator_of("A4A29720", ints));
    Owned second(enumerator_of("A4A29720", ints));
    std::int32_t value = 0;
    EXPECT_EQ(move_next(first, &value), 0);
    // Two steps bring the first enumerator to 2, while the second one starts at 1: the position
    // belongs to the enumerator and not to the collection.
    EXPECT_EQ(move_next(first, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(move_next(second, &value), 0);
    EXPECT_EQ(value, 1);

    // A change of the collection fails every enumerator made before it.
    ASSERT_EQ(k->add_int(ints, 4), 0);
    // The second enumerator still had elements ahead of it, so the failure comes from the change
    // and not from reaching the end.
    EXPECT_EQ(move_next(second, &value), -1);
    EXPECT_EQ(raised_type(), "System.InvalidOperationException");
    // Made after the change, so it is valid and sees all four elements.
    Owned third(enumerator_of("A4A29720", ints));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(move_next(third, &value), 0);
        EXPECT_EQ(value, i);
    }

    // Receivers: 0, a freed handle, an object of another table's type.
    HandleTokenPair pair{7, 7};
    Owned doubles(k->make("1BA766B5", kList));
    Owned double_enumerator(enumerator_of("1BA766B5", doubles));
    // Kept as a plain number and not as an Owned, because it is freed on the next line and must
    // not be freed a second time.
    std::int64_t freed = k->make("A4A29720", kList);
    k->free_handle(freed);
    struct Receiver {
        std::int64_t handle;
        const char* exception;
    };
    // Each bad receiver has its own exception: null, a handle no longer live, and a live object of
    // the wrong type. The collection of doubles has the right shape but another code, so it fails
    // the cast.
    for (Receiver r : {Receiver{0, "System.NullReferenceException"},
                       Receiver{freed, "System.InvalidOperationException"},
                       Receiver{doubles, "System.InvalidCastException"}}) {
        EXPECT_LT(get_enumerator(r.handle, &pair), 0) << r.handle;
        EXPECT_EQ(raised_type(), r.exception);
    }
    EXPECT_EQ(pair.handle, 7);  // left alone after a failure
    // The last entry is a collection of the very same code. It still fails the cast, because
    // MoveNext needs an enumerator and not the thing enumerated.
    for (Receiver r : {Receiver{0, "System.NullReferenceException"},
                       Receiver{freed, "System.InvalidOperationException"},
                       Receiver{double_enumerator, "System.InvalidCastException"},
                       Receiver{ints, "System.InvalidCastException"}}) {
        EXPECT_EQ(move_next(r.handle, &value), -1) << r.handle;
        EXPECT_EQ(raised_type(), r.exception);
    }
    // A valid receiver with no place for the result: the call fails with an exception and writes
    // nothing.
    EXPECT_LT(get_enumerator(ints, nullptr), 0);
    EXPECT_EQ(raised_type(), "System.ArgumentNullException");

    // The null-enumerator switch: handle 0, result 0; off again, an enumerator.
    ASSERT_EQ(k->null_enumerator(ints, 1), 0);
    // Reset to 7 so that the zeros checked below are known to have been written by this call.
    pair = HandleTokenPair{7, 7};
    EXPECT_EQ(get_enumerator(ints, &pair), 0);
    EXPECT_EQ(pair.handle, 0);
    EXPECT_EQ(pair.type_token, 0);
    ASSERT_EQ(k->null_enumerator(ints, 0), 0);
    Owned back(enumerator_of("A4A29720", ints));

    // Enumerators are disposable through ObjectHost.
    EXPECT_EQ(p->control.is_disposed(back), 0);
    p->objects.Dispose(back);
    EXPECT_EQ(p->control.is_disposed(back), 1);
    EXPECT_TRUE(fake::raised().empty());
}

// Compares two codes and the two interfaces of one code, so that a table which looked only at the
// interface, or only at the code, would fail.
TEST_F(GenericTables, TypeOperationsAreAboutTheGenericInterfaceOfTheirCode) {
    Owned list(k->make("1BA766B5", kList));
    Owned array(k->make("1BA766B5", kArray));
    Owned enumerable(k->make("1BA766B5", kEnumerable));
    Owned other(k->make("62BB5C86", kList));
    Owned enumerator(enumerator_of("1BA766B5", list));
    Owned other_enumerator(enumerator_of("62BB5C86", other));

    // One row per table: members must pass its casts and test, strangers must not. The strangers
    // always include an object of the other code and one of the same code but the other interface.
    struct Table {
        const char* prefix;
        const char* type;
        std::vector<std::int64_t> members;
        std::vector<std::int64_t> strangers;
    };
    for (const Table& t : {Table{kEnumerablePrefix, "System.Collections.Generic.IEnumerable`1[1BA766B5]",
                                 {list, array, enumerable}, {other, enumerator}},
                           Table{kEnumeratorPrefix, "System.Collections.Generic.IEnumerator`1[1BA766B5]",
                                 {enumerator}, {other_enumerator, list}}}) {
        ClrHandle type = -1;
        // The type comes back as a new handle, which the block below owns and reads as text.
        ASSERT_EQ(bind<BtpTypeOfFn>(t.prefix, "1BA766B5", "btp_TypeOf")(&type), 1);
        {
            Owned owned(type);
            PyObjectRef text = nullptr;
            ASSERT_EQ(p->objects.ToStringOfObj(type, &text), 1);
            EXPECT_EQ(take_text(text), t.type);
        }
        auto cast_to = bind<BtpCastArgFn>(t.prefix, "1BA766B5", "btp_CastTo");
        auto cast_as = bind<BtpCastArgFn>(t.prefix, "1BA766B5", "btp_CastAs");
        auto assignable = bind<GenericIsAssignableFn>(t.prefix, "1BA766B5", "btp_IsAssignable");
        for (std::int64_t member : t.members) {
            // Kind 0 marks the argument as an object handle.
            HandleArg arg{0, member};
            ClrHandle out = 0;
            EXPECT_EQ(cast_to(&arg, &out), 1);
            // Every successful cast gives a new handle to the same object, so both results are
            // owned and freed within the pass.
            Owned same(out);
            HandleArg original{0, member};
            EXPECT_EQ(p->objects.IsEqualsOfObj(same, &original), 1);
            out = 0;
            EXPECT_EQ(cast_as(&arg, &out), 1);
            Owned again(out);
            EXPECT_EQ(assignable(&arg), 1);
        }
        for (std::int64_t stranger : t.strangers) {
            HandleArg arg{0, stranger};
            ClrHandle out = 0;
            // The same mismatch is reported in two ways: btp_CastTo gives -1 and raises an
            // exception, btp_CastAs gives 0 with a null handle.
            EXPECT_EQ(cast_to(&arg, &out), -1);
            EXPECT_EQ(raised_type(), "System.InvalidCastException");
            EXPECT_EQ(cast_as(&arg, &out), 0);
            EXPECT_EQ(out, 0);
            EXPECT_EQ(assignable(&arg), 0);
        }
        HandleArg none{0, 0};
        ClrHandle out = -1;
        // Null can be cast to any interface and gives 1 with handle 0, yet it is an instance of
        // none, so the test below answers 0.
        EXPECT_EQ(cast_to(&none, &out), 1);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(assignable(&none), 0);
        // An argument of kind 2 carries no object handle, so it cannot be an instance of the
        // interface and both operations answer 0.
        HandleArg python{2, 1234};
        EXPECT_EQ(cast_as(&python, &out), 0);
        EXPECT_EQ(assignable(&python), 0);
    }
    // The enumerator is an IDisposable, the collections IEnumerables.
    HandleArg arg{0, enumerator};
    void* function = nullptr;
    ASSERT_EQ(bind_status("Velmora.Plexor.Interop.SiApiDisposable", "btp_IsAssignable", &function), 0);
    EXPECT_EQ(reinterpret_cast<BtpIsAssignableArgFn>(function)(&arg), 1);
    ASSERT_EQ(bind_status("Velmora.Plexor.Interop.SiApiEnumerable", "btp_IsAssignable", &function), 0);
    // The non-generic interface accepts all three shapes, so code that knows nothing of the
    // element type can still recognize them.
    for (std::int64_t collection : {list.handle, array.handle, enumerable.handle}) {
        arg = HandleArg{0, collection};
        EXPECT_EQ(reinterpret_cast<BtpIsAssignableArgFn>(function)(&arg), 1);
    }
}

TEST_F(GenericTables, CallsAreJournaledAndFollowTheRaiseAndMissingRules) {
    const std::string enumerable = std::string(kEnumerablePrefix) + "62BB5C86";
    const std::string enumerator = std::string(kEnumeratorPrefix) + "62BB5C86";
    Owned list(k->make("62BB5C86", kList));
    auto get_enumerator = bind<GenericGetEnumeratorFn>(kEnumerablePrefix, "62BB5C86", "GetEnumerator");
    auto move_next = bind<GenericMoveNextFn>(kEnumeratorPrefix, "62BB5C86", "MoveNext");
    auto assignable = bind<GenericIsAssignableFn>(kEnumerablePrefix, "62BB5C86", "btp_IsAssignable");

    // Cleared after the binds, so the indexes 0 to 2 below belong to the three calls that follow.
    p->control.journal_clear();
    HandleTokenPair pair{0, 0};
    ASSERT_EQ(get_enumerator(list, &pair), 0);
    Owned owned(pair.handle);
    ClrHandle slot = 0;
    // The list is empty, so the very first step already gives 1, and the slot holds nothing to
    // free.
    EXPECT_EQ(move_next(pair.handle, &slot), 1);
    HandleArg arg{0, list};
    EXPECT_EQ(assignable(&arg), 1);
    ASSERT_EQ(p->control.journal_size(), 3);
    // Handles are written in decimal, out pointers only as "ptr" and an argument record as its
    // kind and handle. With list handle 12 the entry ends in "GetEnumerator(12, ptr)", and the
    // argument of the third one is "{0,12}".
    EXPECT_EQ(std::string(p->control.journal_entry(0)), enumerable + "::GetEnumerator(" + std::to_string(list) + ", ptr)");
    EXPECT_EQ(std::string(p->control.journal_entry(1)),
              enumerator + "::MoveNext(" + std::to_string(pair.handle) + ", ptr)");
    EXPECT_EQ(std::string(p->control.journal_entry(2)),
              enumerable + "::btp_IsAssignable({0," + std::to_string(list) + "})");

    // A raise rule: the exception, the zero value, nothing done.
    p->control.set_raise(enumerable.c_str(), "GetEnumerator", "System.IO.IOException", "disk gone");
    p->control.set_raise(enumerator.c_str(), "MoveNext", "System.FormatException", "bad element");
    // Taken while the rules are set, to show that neither of the calls below creates a handle
    // before the exception is raised.
    const std::int64_t handles = p->control.live_handles();
    pair = HandleTokenPair{0, 0};
    EXPECT_EQ(get_enumerator(list, &pair), 0);
    EXPECT_EQ(pair.handle, 0);
    EXPECT_EQ(raised_type(), "System.IO.IOException");
    // With a raise rule the result is 0, the same number as for an element, and not the -1 of an
    // ordinary failure. Only the recorded exception tells the two apart.
    EXPECT_EQ(move_next(owned, &slot), 0);
    EXPECT_EQ(raised_type(), "System.FormatException");
    EXPECT_EQ(p->control.live_handles(), handles);

    // A missing rule: the delegate cannot be bound; the other tables can.
    void* function = nullptr;
    // The rule names one type and one method, so the same delegate in the table of another code
    // must still bind.
    p->control.set_missing(enumerable.c_str(), "GetEnumerator", 1);
    EXPECT_EQ(bind_status(enumerable, "GetEnumerator", &function), kUnknownMethod);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(bind_status(std::string(kEnumerablePrefix) + "1BA766B5", "GetEnumerator", &function), 0);
}

// Each control checks the element against the code of its collection. The refusals are plain
// return values: the test ends by checking that no exception was recorded.
TEST_F(GenericTables, ControlsTakeOnlyTheFormsOfTheirCode) {
    Owned ints(k->make("A4A29720", kList));
    Owned doubles(k->make("1BA766B5", kArray));
    Owned strings(k->make("CBE911FC", kEnumerable));
    Owned values(k->make("62BB5C86", kList));
    Owned layers(k->make("10D4F22B", kList));
    Owned lists(k->make("9DFEBCC6", kList));
    // A value type as an object handle, to be refused by a collection of reference classes; the
    // plain object next to it is the opposite case.
    Owned value(p->control.new_object("System.Int32"));
    Owned plain(p->control.new_object("System.Object"));
    Owned stranger(p->control.new_object("System.Collections.ArrayList"));
    PyObjectRef python = fake::new_str(u"p");

    EXPECT_EQ(k->make("12345678", kList), 0);
    // Codes are compared with regard to case, so the lower-case form of a known code is unknown.
    EXPECT_EQ(k->make("1ba766b5", kList), 0);
    EXPECT_EQ(k->make(nullptr, kList), 0);
    EXPECT_EQ(k->make("1BA766B5", 5), 0);
    EXPECT_EQ(k->make("1BA766B5", -1), 0);
    // 2 to the power 31 is 2147483648, one more than an int32 can hold, and is refused rather than
    // wrapped; its negative is the smallest int32 and is accepted.
    EXPECT_EQ(k->add_int(ints, std::int64_t{1} << 31), -1);
    EXPECT_EQ(k->add_int(ints, -(std::int64_t{1} << 31)), 0);
    EXPECT_EQ(k->add_int(doubles, 1), -1);
    EXPECT_EQ(k->add_double(ints, 1.0), -1);
    EXPECT_EQ(k->add_str(ints, "1"), -1);
    EXPECT_EQ(k->add_python(strings, python), -1);
    EXPECT_EQ(k->add_object(values, plain), -1);  // no value type
    EXPECT_EQ(k->add_object(layers, value), -1);  // a value type
    EXPECT_EQ(k->add_object(layers, 999999), -1);  // not live
    EXPECT_EQ(k->add_object(lists, stranger), -1);
    EXPECT_EQ(k->add_collection(layers, lists), -1);
    EXPECT_EQ(k->add_doubles(doubles, nullptr, 2), -1);
    EXPECT_EQ(k->add_doubles(doubles, nullptr, -1), -1);
    // An ArrayList is a live collection, but not one made by the generic controls, so adding,
    // counting and the enumerator switch all refuse it.
    EXPECT_EQ(k->add_int(stranger, 1), -1);  // no generic collection
    EXPECT_EQ(k->count(stranger), -1);
    EXPECT_EQ(k->null_enumerator(stranger, 1), -1);
    // The refused add must not have kept a reference.
    EXPECT_EQ(fake::as_object(python)->refs, 1);
    fake::decref(python);

    // A large bulk add that ends in an exact count: since the earlier adds to this collection were
    // all refused, the total is the million added here and nothing more.
    std::vector<double> many(1000000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
    ASSERT_EQ(k->add_doubles(doubles, many.data(), static_cast<std::int32_t>(many.size())), 0);
    EXPECT_EQ(k->count(doubles), 1000000);
    // Only the smallest int32 was accepted above; a count over 1 would mean that a refused element
    // was stored after all.
    EXPECT_EQ(k->count(ints), 1);
    EXPECT_TRUE(fake::raised().empty());
}

// Uses plain handles and frees them by hand, because the order of the releases is what is being
// tested.
TEST_F(GenericTables, APythonElementIsReleasedWithItsCollection) {
    PyObjectRef python = fake::new_str(u"kept");
    std::int64_t objects = k->make("F372CE9B", kList);
    ASSERT_EQ(k->add_python(objects, python), 0);
    // The same object goes in twice and each element holds its own reference, so the count is 1
    // for the test plus 2.
    ASSERT_EQ(k->add_python(objects, python), 0);
    EXPECT_EQ(fake::as_object(python)->refs, 3);
    // An enumerator keeps the collection alive after its last handle.
    std::int64_t enumerator = enumerator_of("F372CE9B", objects);
    k->free_handle(objects);
    EXPECT_EQ(fake::as_object(python)->refs, 3);
    PyObjectRef out = nullptr;
    EXPECT_EQ(bind<GenericMoveNextFn>(kEnumeratorPrefix, "F372CE9B", "MoveNext")(enumerator, &out), 0);
    // The element read is the held object itself with one more reference, which the next line
    // gives back, returning the count to 3.
    EXPECT_EQ(out, python);
    fake::decref(out);
    // With the enumerator goes the last hold on the collection, and both element references with
    // it: 3 becomes 1.
    k->free_handle(enumerator);
    EXPECT_EQ(fake::as_object(python)->refs, 1);
    fake::decref(python);
}

}  // namespace

// The read-only and array tables, by the shapes the catalogue gives each
// code: the read-only ones bind their type operations only for a code with
// a wrapper of their kind, an array table is full or btp_IsAssignable alone.
TEST_F(GenericTables, ReadOnlyAndArrayTablesBindTheDelegatesOfTheirShapes) {
    const std::string collection = "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_";
    const std::string list = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_";
    const std::string array = "Velmora.Plexor.Generic.SiApiArray_";
    // Delegates without the type operations; with_casts adds those for the codes that have them.
    const std::vector<std::string> collection_core = {"SqLength", "SqContains", "CountOf"};
    const std::vector<std::string> list_core = {"SqGetItem", "SqGetItemNoCheck", "SqContains", "IndexBy", "CountOf"};
    // The complete set of 16 delegates. Binding goes by the exact spelling, so the names have to
    // stay as they are written here.
    const std::vector<std::string> array_full = {
        "SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek",
        "MpSetItems", "Reverse", "Sort", "IndexBy", "CountOf", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable"};
    // Delegates must bind and absent names must give kUnknownMethod, which also shows that the
    // table itself exists. An empty absent list makes no claim about further delegates.
    struct Shape {
        std::string table;
        std::vector<const char*> codes;
        std::vector<std::string> delegates;
        std::vector<std::string> absent;
    };
    // Takes the list by value, so the core lists stay unchanged and can be used again for the
    // shapes without type operations.
    auto with_casts = [](std::vector<std::string> core) {
        for (const char* name : kTypeOperations) core.emplace_back(name);
        return core;
    };
    const std::vector<const char*> readonly_list_codes = {"049D6E78", "1272D393", "1BA766B5", "320151C8", "353B2460",
                                                          "62BB5C86", "6A7336E5", "6E1BF8C9", "7C72DEFA", "9DFEBCC6",
                                                          "B9CAA82D", "BA60D2E5", "E7C32114", "EF4B6B6A"};
    const std::vector<const char*> core_list_codes = {"10D4F22B", "3904285E", "63B332B2", "864EEFBD",
                                                      "A7B36481", "BCCDDA91", "D47525FD"};
    // The collection tables without type operations: the 7 core list codes, one code that has no
    // list table, and the read-only list codes. The loop leaves out two of those, as they are
    // already in the first shape with type operations; adding them here would contradict it.
    std::vector<const char*> core_collection_codes = core_list_codes;
    core_collection_codes.push_back("E66332DD");
    for (const char* code : readonly_list_codes)
        if (std::strcmp(code, "62BB5C86") != 0 && std::strcmp(code, "B9CAA82D") != 0)
            core_collection_codes.push_back(code);
    const std::vector<Shape> shapes = {
        {collection, {"604FE355", "62BB5C86", "B9CAA82D"}, with_casts(collection_core), {}},
        {collection, core_collection_codes, collection_core, kTypeOperations_strings()},
        {list, readonly_list_codes, with_casts(list_core), {"SqLength"}},
        {list, core_list_codes, list_core, kTypeOperations_strings()},
        {array, {"19CE0548", "1BA766B5", "5C19B3B2", "62BB5C86", "77F1A941", "A4A29720", "BAA65561", "C3CCC160",
                 "C6417A95", "CE783AEB", "F372CE9B"}, array_full, {}},
        {array, {"7781FAA9", "89AB50BB", "CBE911FC", "D28651D3", "FCB07591"}, {"btp_IsAssignable"}, {"SqLength"}},
    };
    void* function = nullptr;
    std::size_t tables = 0;
    for (const Shape& shape : shapes) {
        for (const char* code : shape.codes) {
            ++tables;
            for (const std::string& method : shape.delegates)
                EXPECT_EQ(bind_status(shape.table + code, method.c_str(), &function), 0) << shape.table << code
                                                                                        << "::" << method;
            for (const std::string& method : shape.absent)
                EXPECT_EQ(bind_status(shape.table + code, method.c_str(), &function), kUnknownMethod)
                    << shape.table << code << "::" << method;
        }
    }
    // Collections 3 + 20, lists 14 + 7, arrays 11 + 5. Kept as three terms so that a change to one
    // kind of table is easy to place.
    EXPECT_EQ(tables, 23u + 21u + 16u);
    // No list table for the collection-only codes.
    for (const char* code : {"604FE355", "E66332DD"})
        EXPECT_EQ(bind_status(list + code, "SqGetItem", &function), kUnknownType) << code;
}
