// The stand-in runtime's object model through its C++ interface (the one
// the interop assembly uses): the type lattice and casts, property bags,
// values, equality and hashing, handles, held Python references and the
// exception slot.  This binary links the runtime directly; no host library.
#include "fake_python.h"

#include "standin/runtime/standin_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using standin::ObjectRef;
using standin::TypeInfo;
using standin::Value;

// The expectation is not fatal: an unknown name marks the test as failed, prints the name and
// still returns null to the caller.
const TypeInfo* type(const char* name) {
    const TypeInfo* t = standin::find_type(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
}

// A small lattice: IShape <- IRound; Shape : IShape; Circle : Shape, IRound;
// Point a value type implementing IShape.
void define_lattice() {
    // Several tests call this in one process. That works because a type name keeps its first
    // definition, so later calls change nothing. Bases and interfaces come before the types that
    // name them.
    standin::define_interface("Velmora.Tests.IShape");
    standin::define_interface("Velmora.Tests.IRound", {"Velmora.Tests.IShape"});
    standin::define_type("Velmora.Tests.Shape", "", {"Velmora.Tests.IShape"}, false);
    standin::define_type("Velmora.Tests.Circle", "Velmora.Tests.Shape", {"Velmora.Tests.IRound"}, false);
    // The last argument makes Point a value type, which the cast, copy and equality tests depend
    // on.
    standin::define_type("Velmora.Tests.Point", "", {"Velmora.Tests.IShape"}, true);
}

TEST(StandinRuntime, IsAssignableFollowsBasesAndInterfaces) {
    define_lattice();
    struct Case {
        const char* from;
        const char* to;
        bool expected;
    };
    // Rows read "a from can be used as a to". Several pairs appear in both directions, such as
    // Circle to Shape and Shape to Circle, so a check that ignored direction would fail.
    const Case cases[] = {
        {"Velmora.Tests.Circle", "Velmora.Tests.Circle", true},
        {"Velmora.Tests.Circle", "Velmora.Tests.Shape", true},
        {"Velmora.Tests.Shape", "Velmora.Tests.Circle", false},
        {"Velmora.Tests.Circle", "Velmora.Tests.IShape", true},  // through the base class
        {"Velmora.Tests.Circle", "Velmora.Tests.IRound", true},
        {"Velmora.Tests.Shape", "Velmora.Tests.IRound", false},
        {"Velmora.Tests.IRound", "Velmora.Tests.IShape", true},  // inherited interface
        {"Velmora.Tests.IShape", "Velmora.Tests.IRound", false},
        {"Velmora.Tests.IShape", "System.Object", true},
        {"Velmora.Tests.Circle", "System.Object", true},
        {"Velmora.Tests.Point", "System.ValueType", true},
        {"Velmora.Tests.Point", "System.Object", true},
        {"Velmora.Tests.Point", "Velmora.Tests.IShape", true},
        {"Velmora.Tests.Shape", "System.ValueType", false},
        {"System.Object", "Velmora.Tests.Shape", false},
        {"System.String", "System.IComparable", true},
        {"System.RuntimeType", "System.Type", true},
        {"System.NullReferenceException", "System.Exception", true},
        {"System.ObjectDisposedException", "System.InvalidOperationException", true},
        {"System.Int32", "System.ValueType", true},
    };
    for (const Case& k : cases) EXPECT_EQ(standin::is_assignable(type(k.from), type(k.to)), k.expected) << k.from << " -> " << k.to;
    // A null source type is simply not assignable; it does not crash or raise.
    EXPECT_FALSE(standin::is_assignable(nullptr, type("System.Object")));
    EXPECT_EQ(standin_is_assignable("Velmora.Tests.Circle", "Velmora.Tests.IShape"), 1);
    // The C entry takes names and has a third answer: -1 for a name it does not know. A caller
    // that only tests for non-zero would take that for a yes.
    EXPECT_EQ(standin_is_assignable("Velmora.Tests.Unknown", "System.Object"), -1);
}

TEST(StandinRuntime, TypesHaveDistinctTokensAndKeepTheirFirstDefinition) {
    define_lattice();
    const TypeInfo* circle = type("Velmora.Tests.Circle");
    // Zero is kept free to mean "no type", which is why looking up token 0 below gives null.
    EXPECT_NE(circle->token, 0);
    EXPECT_EQ(standin::type_by_token(circle->token), circle);
    EXPECT_NE(circle->token, type("Velmora.Tests.Shape")->token);
    EXPECT_EQ(standin::type_by_token(0), nullptr);
    // The second definition disagrees on base, interfaces and value type, yet the first TypeInfo
    // comes back. The next two checks show that its contents were not altered either, so pointers
    // to a TypeInfo stay meaningful.
    EXPECT_EQ(standin::define_type("Velmora.Tests.Circle", "System.Exception", {}, true), circle);
    EXPECT_EQ(circle->base, type("Velmora.Tests.Shape"));
    EXPECT_FALSE(circle->is_value_type);
    // An unknown base and interface are defined on the fly.
    const TypeInfo* late = standin::define_type("Velmora.Tests.Late", "Velmora.Tests.LateBase", {"Velmora.Tests.ILate"}, false);
    EXPECT_TRUE(standin::is_assignable(late, type("Velmora.Tests.LateBase")));
    // A name first seen in an interface list is created as an interface, not as a class.
    EXPECT_TRUE(type("Velmora.Tests.ILate")->is_interface);
    EXPECT_TRUE(standin::is_assignable(late, type("Velmora.Tests.ILate")));
}

TEST(StandinRuntime, CastsKeepReferencesAndBoxOrUnboxValues) {
    define_lattice();
    ObjectRef circle = standin::new_object(type("Velmora.Tests.Circle"));
    // A reference cast hands back the very same object; the comparison is of pointers, not of
    // contents.
    EXPECT_EQ(standin::cast_object(circle, type("Velmora.Tests.Shape")), circle);
    EXPECT_EQ(standin::cast_object(circle, type("Velmora.Tests.IRound")), circle);
    // A cast that cannot succeed gives null, like C#'s "as", instead of raising an exception.
    EXPECT_EQ(standin::cast_object(circle, type("Velmora.Tests.Point")), nullptr);
    ObjectRef shape = standin::new_object(type("Velmora.Tests.Shape"));
    EXPECT_EQ(standin::cast_object(shape, type("Velmora.Tests.Circle")), nullptr);
    EXPECT_EQ(standin::cast_object(nullptr, type("System.Object")), nullptr);

    ObjectRef point = standin::new_object(type("Velmora.Tests.Point"));
    // Spelling out std::int64_t selects the integer alternative of Value; a plain 5 would not say
    // which one is meant.
    standin::set_property(point, "X", std::int64_t{5});
    // Point is a value type, so viewing it through an interface makes a box: a new object, marked
    // boxed, with equal contents.
    ObjectRef boxed = standin::cast_object(point, type("Velmora.Tests.IShape"));
    // Fatal on purpose, because the lines below dereference the pointer.
    ASSERT_NE(boxed, nullptr);
    EXPECT_NE(boxed, point);
    EXPECT_TRUE(boxed->boxed);
    EXPECT_TRUE(standin::objects_equal(boxed, point));
    // A boxed value cast to a reference type stays the same box; cast to
    // its value type it is copied out.
    EXPECT_EQ(standin::cast_object(boxed, type("System.Object")), boxed);
    // Unboxing copies once more, so point, boxed and unboxed are three separate objects with X
    // equal to 5.
    ObjectRef unboxed = standin::cast_object(boxed, type("Velmora.Tests.Point"));
    ASSERT_NE(unboxed, nullptr);
    EXPECT_NE(unboxed, boxed);
    EXPECT_FALSE(unboxed->boxed);
    EXPECT_TRUE(standin::objects_equal(unboxed, point));
}

TEST(StandinRuntime, PropertiesRoundTripEveryKindOfValue) {
    ObjectRef object = standin::new_object(type("System.Object"));
    ObjectRef other = standin::new_object(type("System.Object"));
    // One value for each kind. The integer is -(2^53 + 1), which a double cannot hold, so a detour
    // through double would show. The text has a character outside the basic plane, which takes two
    // UTF-16 units. The object comes last because the check after the loop reads what the final
    // pass left in P.
    const Value values[] = {Value{},
                            Value{true},
                            Value{std::int64_t{-9007199254740993}},
                            Value{2.5},
                            Value{std::u16string(u"caf\u00e9 \U0001F600")},
                            Value{other}};
    for (const Value& v : values) {
        // The same property is overwritten with a different kind on each pass, so nothing of the
        // previous kind may linger.
        standin::set_property(object, "P", v);
        std::optional<Value> back = standin::get_property(object, "P");
        ASSERT_TRUE(back.has_value()) << v.index();
        // The kind is compared separately from the value, so a changed alternative is reported as
        // such.
        EXPECT_EQ(back->index(), v.index());
        EXPECT_TRUE(standin::values_equal(*back, v)) << v.index();
    }
    // An object reference comes back as the same object.
    EXPECT_EQ(std::get<ObjectRef>(*standin::get_property(object, "P")), other);
    // A property never set gives no value at all, unlike the empty Value stored in the first pass,
    // which does come back.
    EXPECT_FALSE(standin::get_property(object, "Q").has_value());
    EXPECT_FALSE(standin::get_property(nullptr, "P").has_value());
}

TEST(StandinRuntime, ValueTypePropertiesAreCopiedInAndOut) {
    define_lattice();
    ObjectRef holder = standin::new_object(type("Velmora.Tests.Shape"));
    ObjectRef point = standin::new_object(type("Velmora.Tests.Point"));
    standin::set_property(point, "X", std::int64_t{1});
    // Storing a value type takes a copy, so point and the holder's Origin are independent from
    // here on.
    standin::set_property(holder, "Origin", point);
    standin::set_property(point, "X", std::int64_t{2});  // after storing: the stored copy keeps 1

    // Reading copies again. X is 2 in point, 1 in this copy and soon 3 here, while the holder's
    // own copy stays at 1 throughout.
    ObjectRef stored = std::get<ObjectRef>(*standin::get_property(holder, "Origin"));
    EXPECT_NE(stored, point);
    EXPECT_EQ(std::get<std::int64_t>(*standin::get_property(stored, "X")), 1);
    standin::set_property(stored, "X", std::int64_t{3});  // a copy out: the holder keeps 1
    // A second read is needed to see the holder's state, since stored is only a copy of it.
    ObjectRef again = std::get<ObjectRef>(*standin::get_property(holder, "Origin"));
    EXPECT_EQ(std::get<std::int64_t>(*standin::get_property(again, "X")), 1);
}

TEST(StandinRuntime, EqualityAndHashOfValues) {
    define_lattice();
    // Builds a new Point on each call, so the comparisons below cannot succeed through identity.
    auto point = [](Value x) {
        ObjectRef p = standin::new_object(standin::find_type("Velmora.Tests.Point"));
        standin::set_property(p, "X", std::move(x));
        return p;
    };
    EXPECT_TRUE(standin::objects_equal(point(std::int64_t{1}), point(std::int64_t{1})));
    EXPECT_EQ(standin::hash_of(*point(std::int64_t{1})), standin::hash_of(*point(std::int64_t{1})));
    EXPECT_FALSE(standin::objects_equal(point(std::int64_t{1}), point(std::int64_t{2})));
    EXPECT_FALSE(standin::objects_equal(point(std::int64_t{1}), point(1.0)));  // int64 1 is not double 1
    // NaN equals NaN here, as with .NET's Equals and unlike the C++ == operator; otherwise a value
    // holding NaN would not equal its own copy.
    EXPECT_TRUE(standin::objects_equal(point(std::nan("")), point(std::nan(""))));
    // The two zeros differ in their bits but compare equal, so the hash has to treat them alike:
    // equal values must have equal hashes.
    EXPECT_EQ(standin::hash_of(*point(0.0)), standin::hash_of(*point(-0.0)));
    EXPECT_TRUE(standin::objects_equal(point(0.0), point(-0.0)));

    // Strings compare and hash by text; other reference objects by identity.
    ObjectRef s1 = standin::new_string(u"abc");
    // A separate object with the same text, so equality has to come from the characters.
    ObjectRef s2 = standin::new_string(u"abc");
    EXPECT_TRUE(standin::objects_equal(s1, s2));
    EXPECT_EQ(standin::hash_of(*s1), standin::hash_of(*s2));
    EXPECT_FALSE(standin::objects_equal(s1, standin::new_string(u"abd")));
    EXPECT_EQ(standin::text_of(*s1), u"abc");
    ObjectRef a = standin::new_object(type("System.Object"));
    ObjectRef b = standin::new_object(type("System.Object"));
    EXPECT_TRUE(standin::objects_equal(a, a));
    EXPECT_FALSE(standin::objects_equal(a, b));
    EXPECT_FALSE(standin::objects_equal(a, nullptr));
}

TEST(StandinRuntime, HandlesAreNeverZeroNorReused) {
    // Compared at the end as a difference, because other tests in the process may have left
    // handles alive.
    std::int64_t base = standin::live_handle_count();
    ClrHandle first = standin::new_handle(standin::new_object(type("System.Object")));
    EXPECT_GT(first, 0);
    EXPECT_TRUE(standin::release_handle(first));
    ClrHandle second = standin::new_handle(standin::new_object(type("System.Object")));
    // The second handle is larger even though the first was already released: numbers go up and
    // freed ones are not handed out again.
    EXPECT_GT(second, first);
    // Because of that, a stale handle finds nothing instead of reaching whichever object was
    // created later.
    EXPECT_EQ(standin::object_of(first), nullptr);
    // Null needs no table entry; it is represented by 0, which release_handle then refuses as it
    // does an already released handle.
    EXPECT_EQ(standin::new_handle(nullptr), 0);
    EXPECT_FALSE(standin::release_handle(first));
    EXPECT_FALSE(standin::release_handle(0));
    EXPECT_TRUE(standin::release_handle(second));
    EXPECT_EQ(standin::live_handle_count(), base);
}

TEST(StandinRuntime, HeldPythonReferencesGoWithTheLastHandle) {
    // The table gives the runtime its access to Python reference counts, so it is set before
    // anything is held.
    standin::set_object_api(fake::object_api());
    PyObjectRef stream = fake::new_str(u"stream");
    ObjectRef object = standin::new_object(type("System.Object"));
    ASSERT_TRUE(standin::hold_python(object, stream));
    // One reference belongs to the test from new_str, the other was taken by hold_python.
    EXPECT_EQ(fake::as_object(stream)->refs, 2);
    ClrHandle h1 = standin::new_handle(object);
    ClrHandle h2 = standin::new_handle(object);
    // Drops the test's own pointer, leaving the two handles as the only owners; otherwise
    // releasing h2 would not destroy the object.
    object.reset();
    standin::release_handle(h1);
    // h1 and h2 are separate handles to one object, so after the first release the object and its
    // hold on stream live on.
    EXPECT_EQ(fake::as_object(stream)->refs, 2);
    standin::release_handle(h2);
    // The last handle is gone, the object with it, and its Python reference was given back: 2
    // falls to 1.
    EXPECT_EQ(fake::as_object(stream)->refs, 1);
    fake::decref(stream);
    EXPECT_EQ(fake::live_objects(), 0);
    // Callbacks and tables are shared by the whole process, so each test that sets them puts null
    // back for the next.
    standin::set_object_api(nullptr);
}

TEST(StandinRuntime, ExceptionGoesToTheSlotUntilACallbackIsRegistered) {
    // Starts from a known state whatever ran before: no callback, no builder and an empty
    // exception slot, which reads as -1.
    standin::set_exception_callback(nullptr);
    standin::set_py_str_builder(nullptr);
    standin::clear_last_exception();
    EXPECT_EQ(standin_last_exception_delivered(), -1);

    standin::raise("System.FormatException", "bad format");
    // Zero means recorded but not delivered; the type and message stay readable from the slot.
    EXPECT_EQ(standin_last_exception_delivered(), 0);
    EXPECT_STREQ(standin_last_exception_type(), "System.FormatException");
    EXPECT_STREQ(standin_last_exception_message(), "bad format");

    standin::set_object_api(fake::object_api());
    standin::set_py_str_builder(&fake::build_str);
    standin::set_exception_callback(&fake::on_exception);
    // The fake callback appends to one list shared by the tests, so it is cleared before each
    // expectation on its size.
    fake::raised().clear();
    // Handle 0 stands for null, so asking for a receiver raises the null reference exception and
    // returns null.
    EXPECT_EQ(standin::receiver(0), nullptr);
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.NullReferenceException");
    EXPECT_TRUE(fake::raised()[0].second.has_value());
    // Delivery does not leave the slot empty: it is still recorded, now marked 1.
    EXPECT_EQ(standin_last_exception_delivered(), 1);

    // A receiver handle that was never live raises too.
    fake::raised().clear();
    // A non-zero number that names no live object is a different error from null, hence the other
    // exception type.
    EXPECT_EQ(standin::receiver(123456789), nullptr);
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.InvalidOperationException");

    // Without a str builder the callback still runs, with two null texts.
    standin::set_py_str_builder(nullptr);
    fake::raised().clear();
    standin::raise("System.FormatException", "x");
    ASSERT_EQ(fake::raised().size(), 1u);
    // An absent text, not an empty one: without a builder there is no str object to pass.
    EXPECT_FALSE(fake::raised()[0].first.has_value());
    fake::raised().clear();
    EXPECT_EQ(fake::live_objects(), 0);
    standin::set_exception_callback(nullptr);
    standin::set_object_api(nullptr);
}

// The C++ exceptions the shield of a delegate or C API entry meets, and
// the .NET exception each becomes.
TEST(StandinRuntime, CppExceptionsBecomeDotNetExceptions) {
    standin::set_object_api(fake::object_api());
    standin::set_py_str_builder(&fake::build_str);
    standin::set_exception_callback(&fake::on_exception);
    struct Case {
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own throw.
        void (*thrower)();
        const char16_t* type;
        // Only the start is compared, so a row need not spell out the whole message.
        const char16_t* message_start;
    };
    // The second row asks a vector for more than max_size() elements, which throws
    // std::length_error, not bad_alloc, and has to become the same out-of-memory exception. The
    // runtime_error row expects its what() text in brackets; the thrown int is not a
    // std::exception and has no text to add, so it needs a catch-all.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, u"System.OutOfMemoryException", u"Insufficient memory"},
        {[] { std::vector<std::uint8_t>().resize(std::vector<std::uint8_t>().max_size() + 1); },
         u"System.OutOfMemoryException", u"Insufficient memory"},
        {[] { throw standin::NestingTooDeep(); }, u"System.InsufficientExecutionStackException",
         u"Insufficient stack"},
        {[] { throw std::runtime_error("broken"); }, u"System.Runtime.InteropServices.SEHException",
         u"External component has thrown an exception. (broken)"},
        {[] { throw 42; }, u"System.Runtime.InteropServices.SEHException", u"External component"},
    };
    for (const Case& k : cases) {
        fake::raised().clear();
        // The first argument is what the caller gets if the body throws: -7 comes back, and the 1
        // after the throw is never reached.
        EXPECT_EQ(standin::shielded(std::int32_t{-7}, [&]() -> std::int32_t {
                      k.thrower();
                      return 1;
                  }),
                  -7);
        ASSERT_EQ(fake::raised().size(), 1u);
        EXPECT_EQ(fake::raised()[0].first, std::u16string(k.type));
        ASSERT_TRUE(fake::raised()[0].second.has_value());
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(fake::raised()[0].second->rfind(k.message_start, 0), 0u);
    }
    fake::raised().clear();
    // The form for functions without a result: there is no fallback value, but the exception is
    // reported in the same way.
    standin::shielded([] { throw std::bad_alloc(); });
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.OutOfMemoryException");
    fake::raised().clear();
    EXPECT_EQ(fake::live_objects(), 0);
    standin::set_exception_callback(nullptr);
    standin::set_py_str_builder(nullptr);
    standin::set_object_api(nullptr);
}

// Values nest without bound only in error: a boxed value holding itself, a
// chain of value types hundreds deep.  Walking them gives up with
// NestingTooDeep instead of running out of stack.
TEST(StandinRuntime, NestedValuesAreWalkedToABoundedDepth) {
    define_lattice();
    // The box is stored in itself as a reference, not as a copy, which is what closes the loop.
    auto self_holding = [] {
        ObjectRef boxed = standin::box_value(*standin::new_object(type("Velmora.Tests.Point")));
        standin::set_property(boxed, "Self", boxed);
        return boxed;
    };
    ObjectRef first = self_holding();
    ObjectRef second = self_holding();
    EXPECT_THROW(standin::hash_of(*first), standin::NestingTooDeep);
    // Uses two separate boxes, since comparing one with itself could be answered from the pointer
    // alone without walking into it.
    EXPECT_THROW(standin::objects_equal(first, second), standin::NestingTooDeep);
    // Overwriting Self breaks the ownership cycle that would keep both boxes alive forever. It
    // also makes them finite, so the next two checks show that the earlier failures did no lasting
    // harm.
    for (const ObjectRef& boxed : {first, second}) standin::set_property(boxed, "Self", Value());  // else a leak
    EXPECT_NO_THROW(standin::hash_of(*first));
    EXPECT_TRUE(standin::objects_equal(first, second));

    ObjectRef chain = standin::new_object(type("Velmora.Tests.Point"));
    int depth = 0;
    // Each pass wraps the chain in one more Point. Storing an unboxed value copies it, and the
    // copy walks every level, so at some depth set_property throws.
    for (; depth < 1000; ++depth) {
        ObjectRef outer = standin::new_object(type("Velmora.Tests.Point"));
        try {
            standin::set_property(outer, "Inner", chain);
        } catch (const standin::NestingTooDeep&) {
            // Leaves before chain is replaced, so chain keeps the first value that was too deep to
            // copy.
            break;
        }
        chain = outer;
    }
    // The exact limit is left open, but it must allow more than 100 levels and stop before 1000.
    // Without a limit the loop would end with depth at 1000 and fail the second check.
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 1000);
    // The same chain that set_property refused is refused by a direct copy too.
    EXPECT_THROW(standin::copy_value(*chain), standin::NestingTooDeep) << depth;
}

// The domain's shutdown frees the objects that only hold each other (what
// .NET's collector would reclaim) and leaves alone every object that a
// handle or any other owner outside the objects still reaches.
TEST(StandinRuntime, ShutdownFreesObjectsThatOnlyHoldEachOther) {
    // The keys and values are paired by position, and the 5 passed below has to match the length
    // of both arrays.
    const char* keys[] = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                          "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"};
    const char* values[] = {"", "", "", "", ""};
    ASSERT_EQ(standin_runtime_initialize("/usr/bin/python3", "Domain", 5, keys, values), 0);
    standin::set_object_api(fake::object_api());
    const TypeInfo* list_type = type("System.Collections.ArrayList");
    auto list_of = [&](std::vector<Value> items) { return standin::new_collection(list_type, std::move(items)); };
    // Writes to the item list directly, bypassing the runtime's own functions, so it takes the
    // runtime mutex itself.
    auto append = [](const ObjectRef& list, Value item) {
        standin::Lock lock(standin::runtime_mutex());
        list->items.push_back(std::move(item));
    };
    // A Python object the freed objects hold: not counted by the fakes, as
    // it is never released (the interpreter is gone when the domain ends).
    static fake::FakeObject python{fake::FakeObject::kStr, u"held", {}, 1};

    // Weak pointers watch the objects without keeping them alive, so they do not count as owners.
    std::vector<std::weak_ptr<standin::Object>> freed;
    {
        // The objects in this block are tied into cycles of different shapes: a list in itself, a
        // pair linked by properties, and a list with its enumerator. inner is in no cycle but is
        // owned by one.
        ObjectRef self = list_of({});  // a list appended to itself
        append(self, self);
        append(self, Value(std::int64_t{7}));
        ObjectRef a = standin::new_object(type("System.Object"));  // two objects through their properties
        ObjectRef b = standin::new_object(type("System.Object"));
        standin::set_property(a, "Other", b);
        standin::set_property(b, "Other", a);
        ObjectRef holder = list_of({});  // a list and its enumerator, holding a Python object
        ObjectRef enumerator = standin::new_enumerator(holder);
        append(holder, enumerator);
        ASSERT_TRUE(standin::hold_python(holder, &python));
        ObjectRef inner = list_of({});  // what only a freed cycle holds
        append(self, inner);
        // The order matters when reading a failure: the index printed below is 0 for self, 1 and 2
        // for a and b, 3 for holder, 4 for enumerator and 5 for inner.
        for (const ObjectRef& object : {self, a, b, holder, enumerator, inner}) freed.emplace_back(object);
    }
    ObjectRef by_handle = list_of({});  // cycles that a handle or a local still reaches
    append(by_handle, by_handle);
    ObjectRef below = list_of({Value(by_handle)});
    // by_handle now holds itself and below, and below holds by_handle, so below is reachable from
    // the handle only through another object.
    append(by_handle, below);
    ClrHandle handle = standin::new_handle(by_handle);
    std::weak_ptr<standin::Object> by_handle_seen = by_handle;
    // With the locals dropped, the handle is the only thing outside the cycle that reaches these
    // two lists.
    by_handle.reset();
    below.reset();
    // No handle this time: an ordinary C++ pointer outside the objects must be enough to protect a
    // cycle.
    ObjectRef local = list_of({});
    append(local, local);
    const std::int64_t handles = standin::live_handle_count();
    // The block's locals are gone but all six objects are still alive, which proves that reference
    // counting alone does not free them and that shutdown has to.
    for (const auto& object : freed) ASSERT_FALSE(object.expired());
    EXPECT_EQ(python.refs, 2);

    ASSERT_EQ(standin_runtime_shutdown(), 0);
    for (std::size_t i = 0; i < freed.size(); ++i) EXPECT_TRUE(freed[i].expired()) << i;
    EXPECT_EQ(python.refs, 2);  // kept, not released
    // Shutdown leaves the handle table alone, so handles stay valid across it.
    EXPECT_EQ(standin::live_handle_count(), handles);
    ObjectRef kept = standin::object_of(handle);
    ASSERT_EQ(kept.get(), by_handle_seen.lock().get());
    // The contents are checked, not just the survival: a surviving list must not have lost items
    // when the dead cycles were taken apart.
    ASSERT_EQ(kept->items.size(), 2u);
    EXPECT_EQ(std::get<ObjectRef>(kept->items[0]), kept);
    ASSERT_EQ(std::get<ObjectRef>(kept->items[1])->items.size(), 1u);
    EXPECT_EQ(local->items.size(), 1u);

    // Without the handle and the local the rest goes at the next shutdown.
    std::weak_ptr<standin::Object> local_seen = local;
    // kept and local count as outside owners, so both have to go before the second shutdown for
    // the cycles to be freed.
    kept.reset();
    local.reset();
    EXPECT_TRUE(standin::release_handle(handle));
    // The domain can be started again after a shutdown in the same process; the second round frees
    // what the first had to spare.
    ASSERT_EQ(standin_runtime_initialize("/usr/bin/python3", "Domain", 5, keys, values), 0);
    ASSERT_EQ(standin_runtime_shutdown(), 0);
    EXPECT_TRUE(by_handle_seen.expired());
    EXPECT_TRUE(local_seen.expired());
    standin::set_object_api(nullptr);
}

TEST(StandinRuntime, ToStringOfValuesAndTypes) {
    define_lattice();
    ObjectRef object = standin::new_object(type("Velmora.Tests.Circle"));
    // With no text of its own, an object prints its type's full name.
    EXPECT_EQ(standin::text_of(*object), u"Velmora.Tests.Circle");
    EXPECT_EQ(standin::text_of(*standin::type_object(type("Velmora.Tests.Circle"))), u"Velmora.Tests.Circle");
    // There is one type object per type, so type objects can be compared by pointer.
    EXPECT_EQ(standin::type_object(type("Velmora.Tests.Circle")), standin::type_object(type("Velmora.Tests.Circle")));
    EXPECT_EQ(standin::type_object(type("Velmora.Tests.Circle"))->type, type("System.RuntimeType"));
    ObjectRef boxed_int = standin::box_value(*standin::new_object(type("System.Int32")));
    // Sets the payload directly, which changes what the box prints without going through a
    // property.
    boxed_int->payload = std::int64_t{-42};
    EXPECT_EQ(standin::text_of(*boxed_int), u"-42");
    // The type is still System.Int32, but the text follows the kind of the payload, so a bool
    // prints as "True" with a capital as in .NET.
    boxed_int->payload = true;
    EXPECT_EQ(standin::text_of(*boxed_int), u"True");
}

TEST(StandinRuntime, ParsesStrViewsOfEveryKind) {
    // The fields of a StrView are length in characters, bytes per character (1, 2 or 4) and data.
    // One-byte text is Latin-1, not UTF-8, so the lone 0xE9 is an accented e.
    const std::uint8_t latin1[] = {'c', 'a', 'f', 0xE9};
    const char16_t ucs2[] = {u'c', 0x20AC};
    const char32_t ucs4[] = {U'a', 0x1F600};
    EXPECT_EQ(standin::str_view_text(StrView{4, 1, latin1}), u"caf\u00e9");
    EXPECT_EQ(standin::str_view_text(StrView{2, 2, ucs2}), u"c\u20ac");
    // Two characters in, three UTF-16 units out: the second lies above 0xFFFF and becomes a
    // surrogate pair.
    EXPECT_EQ(standin::str_view_text(StrView{2, 4, ucs4}), u"a\U0001F600");
    // Null data is accepted when the length is 0, and the result is an empty text, not a missing
    // one.
    EXPECT_EQ(standin::str_view_text(StrView{0, 1, nullptr}), u"");
    // Malformed views give no value: a negative length here, then null data with three characters
    // promised, then a width of 3.
    EXPECT_FALSE(standin::str_view_text(StrView{-1, 1, nullptr}).has_value());
    EXPECT_FALSE(standin::str_view_text(StrView{3, 1, nullptr}).has_value());
    EXPECT_FALSE(standin::str_view_text(StrView{1, 3, latin1}).has_value());
    EXPECT_EQ(standin::to_utf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(standin::from_utf8("a\xF0\x9F\x98\x80"), u"a\U0001F600");
    EXPECT_EQ(standin::from_utf8("a\xC3"), u"a\uFFFD");  // cut sequence
    // A lone surrogate has no UTF-8 form, so it is written as the replacement character U+FFFD,
    // whose three bytes are EF BF BD.
    EXPECT_EQ(standin::to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
