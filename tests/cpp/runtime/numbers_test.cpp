// The boolean, integer, floating and character converters and the
// character builder: accepted and refused values at and past every range
// boundary, what is stored, and the texts of the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "embedded_python.h"
#include "runtime/numbers.h"

using namespace velmora;

namespace {

using Converter = int (*)(PyObject*, void*);

// The namespace the values of the tables are evaluated in.
PyObject* names = nullptr;

// Expressions are kept as text in the tables because those are built before the fixture has an
// interpreter namespace to evaluate them in. The caller owns the returned reference and must
// release it.
PyObject* eval(const std::string& expression) {
    return runtime_test::eval_in(names, expression);
}

using runtime_test::take_error;

// A pattern that differs from both zero fill and sign fill (0xFF), so a stray write of either kind
// past a target shows up.
constexpr unsigned char kFill = 0xA5;

// What one converter call did: its result, the target's bytes, the error.
struct Outcome {
    // Neither 0 nor 1, so an expression that could not be evaluated fails the result check whether
    // the row expects acceptance or refusal.
    int result = -99;
    // The converters get this buffer as a bare pointer and store up to eight bytes through it,
    // hence the alignment. Sixteen bytes leave at least eight guard bytes behind the widest
    // target.
    alignas(8) unsigned char bytes[16];
    std::string error;
    std::string text;
    // Zero means the converter neither kept a reference to its argument nor released one it did
    // not own.
    Py_ssize_t refcount_change = 0;
};

// Runs one converter on a freshly evaluated value, with the target prefilled so that the caller
// can tell stored bytes from skipped ones. The Python error is taken into the outcome, so one
// row's failure does not reach the next.
Outcome convert(Converter converter, const std::string& expression) {
    Outcome outcome;
    std::memset(outcome.bytes, kFill, sizeof(outcome.bytes));
    PyObject* value = eval(expression);
    if (value == nullptr) return outcome;
    // Counted after evaluation and before the call, so the difference belongs to the converter.
    // Where small integers, None and the booleans are immortal (Python 3.12 and later), their
    // count does not move, and the check has force for the other values.
    const Py_ssize_t before = Py_REFCNT(value);
    outcome.result = converter(value, outcome.bytes);
    // (an exception may refer to the value until it is taken)
    outcome.error = take_error(&outcome.text);
    // Has to be read before the release below, which would itself change the count and may free
    // the value.
    outcome.refcount_change = Py_REFCNT(value) - before;
    Py_DECREF(value);
    return outcome;
}

// Checks from the given index to the end of the buffer. After an accepted 16-bit value, from is 2
// and bytes 2 to 15 must still hold the fill; after a refusal the default 0 covers the whole
// target.
bool untouched(const unsigned char* bytes, std::size_t from = 0) {
    for (std::size_t i = from; i < 16; ++i) {
        if (bytes[i] != kFill) return false;
    }
    return true;
}

// Holds the one namespace shared by all tests of the suite. It is filled once before the first
// test and dropped after the last, so a test must not leave changes in it or in the modules its
// classes come from.
class NumbersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        names = PyDict_New();
        // PyEval_GetBuiltins lends its reference and the dictionary takes its own, so there is
        // nothing to release here.
        PyDict_SetItemString(names, "__builtins__", PyEval_GetBuiltins());
        // Running with names as both globals and locals turns the classes into entries that later
        // expressions can use. They cover the borderline kinds: integer enumerations and flags
        // count as integers, a plain int subclass does not, and Plain.ONE has an integer value
        // without being an integer. WIDE fits an unsigned byte but not a signed one, and BIG needs
        // 64 bits.
        PyObject* done = PyRun_String(R"(
import enum
class Color(enum.IntEnum):
    GREEN = 7
    WIDE = 200
    BIG = 2**40
class Perm(enum.IntFlag):
    R = 4
    W = 2
class MyInt(int):
    pass
class MyFloat(float):
    pass
class MyStr(str):
    pass
class Plain(enum.Enum):
    ONE = 1
)",
                                      Py_file_input, names, names);
        // Prints the Python traceback first, since the assertion below would report just a null
        // pointer.
        if (done == nullptr) PyErr_Print();
        ASSERT_NE(done, nullptr);
        Py_DECREF(done);
    }
    static void TearDownTestSuite() {
        // Emptying the dictionary lets go of the classes even if something else still holds a
        // reference to the dictionary itself.
        PyDict_Clear(names);
        Py_CLEAR(names);
    }
    // A test that stops at a fatal assertion may leave an exception pending, and the next test
    // would then start with it.
    void TearDown() override { PyErr_Clear(); }
};

// ---------------------------------------------------------------------------
// Integers

struct IntegerCase {
    // Used for the failure trace, as a function pointer cannot be printed by name.
    const char* converter_name;
    Converter converter;
    int width;  // bytes stored
    const char* value;
    // Accepted: the stored bits, sign-extended to 64.
    bool accepted;
    // For -128 this is 0xFFFFFFFFFFFFFF80; the test masks it down to the stored width before
    // comparing.
    std::uint64_t stored;
    // Refused: the exception type and its text.  A null text means the
    // interpreter's own conversion error, which must not be one of the
    // converters' range texts.
    const char* error;
    const char* text;
};

// The cast sign-extends negative expectations into the 64-bit field, and #conv gives the trace its
// name. The two error fields are fillers that an accepted row does not use.
#define ACCEPT(conv, width, value, stored) {#conv, conv, width, value, true, static_cast<std::uint64_t>(stored), "", nullptr}
// The 0 in the stored field is a filler; a refused row is checked for an untouched target instead.
#define REFUSE(conv, width, value, error, text) {#conv, conv, width, value, false, 0, error, text}

// The narrow types show two kinds of overflow. A value that fits 32 bits but not the type gets the
// converters' own range text: 2**31 - 1 for int8 does. One that does not fit 32 bits gets the
// interpreter's error, as 2**31 does, and so does -1 for an unsigned type. Rows such as 2**32 + 5
// catch silent truncation, because their low 32 bits alone would be the acceptable value 5.
const IntegerCase integer_cases[] = {
    // SByte
    ACCEPT(int8_from_py, 1, "127", 127),
    ACCEPT(int8_from_py, 1, "-128", -128),
    ACCEPT(int8_from_py, 1, "0", 0),
    REFUSE(int8_from_py, 1, "128", "OverflowError", "value '128' is out of the INT8 range"),
    REFUSE(int8_from_py, 1, "-129", "OverflowError", "value '-129' is out of the INT8 range"),
    REFUSE(int8_from_py, 1, "2**31 - 1", "OverflowError", "value '2147483647' is out of the INT8 range"),
    REFUSE(int8_from_py, 1, "-2**31", "OverflowError", "value '-2147483648' is out of the INT8 range"),
    REFUSE(int8_from_py, 1, "2**31", "OverflowError", nullptr),
    REFUSE(int8_from_py, 1, "-2**31 - 1", "OverflowError", nullptr),
    REFUSE(int8_from_py, 1, "2**32 + 5", "OverflowError", nullptr),
    // Byte
    ACCEPT(uint8_from_py, 1, "255", 255),
    ACCEPT(uint8_from_py, 1, "0", 0),
    REFUSE(uint8_from_py, 1, "256", "OverflowError", "value '256' is out of the UINT8 range"),
    REFUSE(uint8_from_py, 1, "2**32 - 1", "OverflowError", "value '4294967295' is out of the UINT8 range"),
    REFUSE(uint8_from_py, 1, "-1", "OverflowError", nullptr),
    REFUSE(uint8_from_py, 1, "2**32", "OverflowError", nullptr),
    REFUSE(uint8_from_py, 1, "2**32 + 1", "OverflowError", nullptr),
    // Int16
    ACCEPT(int16_from_py, 2, "32767", 32767),
    ACCEPT(int16_from_py, 2, "-32768", -32768),
    REFUSE(int16_from_py, 2, "32768", "OverflowError", "value '32768' is out of the INT16 range"),
    REFUSE(int16_from_py, 2, "-32769", "OverflowError", "value '-32769' is out of the INT16 range"),
    REFUSE(int16_from_py, 2, "2**31", "OverflowError", nullptr),
    // UInt16
    ACCEPT(uint16_from_py, 2, "65535", 65535),
    ACCEPT(uint16_from_py, 2, "0", 0),
    REFUSE(uint16_from_py, 2, "65536", "OverflowError", "value '65536' is out of the UINT16 range"),
    REFUSE(uint16_from_py, 2, "2**32 - 1", "OverflowError", "value '4294967295' is out of the UINT16 range"),
    REFUSE(uint16_from_py, 2, "-1", "OverflowError", nullptr),
    REFUSE(uint16_from_py, 2, "2**32", "OverflowError", nullptr),
    // Int32: the bounds of a 32-bit integer, whatever the width of long
    ACCEPT(int32_from_py, 4, "2**31 - 1", 2147483647),
    ACCEPT(int32_from_py, 4, "-2**31", INT32_MIN),
    ACCEPT(int32_from_py, 4, "-1", -1),
    REFUSE(int32_from_py, 4, "2**31", "OverflowError", nullptr),
    REFUSE(int32_from_py, 4, "-2**31 - 1", "OverflowError", nullptr),
    REFUSE(int32_from_py, 4, "2**63", "OverflowError", nullptr),
    REFUSE(int32_from_py, 4, "2**100", "OverflowError", nullptr),
    // UInt32
    ACCEPT(uint32_from_py, 4, "2**32 - 1", 4294967295u),
    ACCEPT(uint32_from_py, 4, "0", 0),
    ACCEPT(uint32_from_py, 4, "2**31", 2147483648u),
    REFUSE(uint32_from_py, 4, "2**32", "OverflowError", nullptr),
    REFUSE(uint32_from_py, 4, "-1", "OverflowError", nullptr),
    REFUSE(uint32_from_py, 4, "2**64", "OverflowError", nullptr),
    // Int64
    ACCEPT(int64_from_py, 8, "2**63 - 1", INT64_MAX),
    ACCEPT(int64_from_py, 8, "-2**63", INT64_MIN),
    REFUSE(int64_from_py, 8, "2**63", "OverflowError", nullptr),
    REFUSE(int64_from_py, 8, "-2**63 - 1", "OverflowError", nullptr),
    // UInt64
    ACCEPT(uint64_from_py, 8, "2**64 - 1", UINT64_MAX),
    ACCEPT(uint64_from_py, 8, "2**63", 0x8000000000000000ull),
    ACCEPT(uint64_from_py, 8, "0", 0),
    REFUSE(uint64_from_py, 8, "2**64", "OverflowError", nullptr),
    REFUSE(uint64_from_py, 8, "-1", "OverflowError", nullptr),
    // What counts as an integer
    ACCEPT(int32_from_py, 4, "Color.GREEN", 7),
    ACCEPT(uint8_from_py, 1, "Color.WIDE", 200),
    ACCEPT(int64_from_py, 8, "Color.BIG", 1ll << 40),
    ACCEPT(int16_from_py, 2, "Perm.R | Perm.W", 6),
    REFUSE(int8_from_py, 1, "Color.WIDE", "OverflowError", "value '200' is out of the INT8 range"),
    REFUSE(int32_from_py, 4, "Color.BIG", "OverflowError", nullptr),
    REFUSE(int32_from_py, 4, "True", "TypeError", "integer argument expected, got 'bool'"),
    REFUSE(uint8_from_py, 1, "False", "TypeError", "integer argument expected, got 'bool'"),
    REFUSE(int64_from_py, 8, "MyInt(3)", "TypeError", "integer argument expected, got 'MyInt'"),
    REFUSE(uint64_from_py, 8, "1.0", "TypeError", "integer argument expected, got 'float'"),
    REFUSE(int16_from_py, 2, "'1'", "TypeError", "integer argument expected, got 'str'"),
    REFUSE(uint16_from_py, 2, "None", "TypeError", "integer argument expected, got 'NoneType'"),
    REFUSE(uint32_from_py, 4, "Plain.ONE", "TypeError", "integer argument expected, got 'Plain'"),
};

TEST_F(NumbersTest, IntegerConverters) {
    for (const IntegerCase& c : integer_cases) {
        SCOPED_TRACE(std::string(c.converter_name) + "(" + c.value + ")");
        const Outcome outcome = convert(c.converter, c.value);
        EXPECT_EQ(outcome.refcount_change, 0);
        if (c.accepted) {
            // Fatal, because after an unexpected refusal the buffer holds just the fill and the
            // comparisons below would add noise.
            ASSERT_EQ(outcome.result, 1) << outcome.error << ": " << outcome.text;
            EXPECT_EQ(outcome.error, "");
            // Starts at zero so that the bytes beyond the copied width compare as zero. On a
            // little-endian machine the copied bytes land in the low end of the word, where the
            // mask keeps the expected bits.
            std::uint64_t stored = 0;
            std::memcpy(&stored, outcome.bytes, c.width);
            // Width 8 is handled apart because shifting a 64-bit value by 64 is undefined. For
            // width 1 the mask is 0xFF, which turns the expected -128 into 0x80.
            const std::uint64_t mask = c.width == 8 ? ~0ull : ((1ull << (8 * c.width)) - 1);
            EXPECT_EQ(stored, c.stored & mask);
            EXPECT_TRUE(untouched(outcome.bytes, c.width)) << "wrote past the target";
        } else {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.error, c.error) << outcome.text;
            if (c.text != nullptr) {
                EXPECT_EQ(outcome.text, c.text);
            } else {
                // The interpreter's wording differs between versions, so the test asks for some
                // text that is not the converters' range text rather than for an exact one.
                EXPECT_EQ(outcome.text.find("is out of the"), std::string::npos) << outcome.text;
                EXPECT_FALSE(outcome.text.empty());
            }
            // Callers may rely on a refused argument leaving their variable as it was, so even a
            // partial write counts as a failure.
            EXPECT_TRUE(untouched(outcome.bytes)) << "the target was written on failure";
        }
    }
}

// ---------------------------------------------------------------------------
// Floating

struct FloatingCase {
    // Each row drives both converters. They must agree on what they accept and on the error, and
    // differ only in the precision of what they store.
    const char* value;
    bool accepted;
    // Ignored in refused rows, like the single precision value after it.
    double as_double;  // what double_from_py stores
    float as_single;   // what float_from_py stores
    const char* error;
    const char* text;
};

const double kInf = std::numeric_limits<double>::infinity();
const float kInfF = std::numeric_limits<float>::infinity();

// The rounding rows rest on the spacing of the formats. Near 2**62 singles lie 2**39 apart, so
// 2**38 is exactly half a step and the extra 1 decides for rounding up; doubles there lie 2**10
// apart and cannot hold that 1. At 2**24 singles are 2 apart, so 2**24 + 1 is a tie and goes to
// the even neighbour 2**24. In both formats 2**64 - 1 rounds up to 2**64.
const FloatingCase floating_cases[] = {
    {"1.5", true, 1.5, 1.5f, "", nullptr},
    {"MyFloat(-2.25)", true, -2.25, -2.25f, "", nullptr},
    {"7", true, 7.0, 7.0f, "", nullptr},
    {"Color.GREEN", true, 7.0, 7.0f, "", nullptr},
    {"-2**63", true, -9223372036854775808.0, -9223372036854775808.0f, "", nullptr},
    // beyond the signed reading: the unsigned one
    {"2**63", true, 9223372036854775808.0, 9223372036854775808.0f, "", nullptr},
    {"2**64 - 1", true, 18446744073709551616.0, 18446744073709551616.0f, "", nullptr},
    // an integer goes straight to single precision: through double, the
    // low bit would be lost and the tie would round down to 2**62
    {"2**62 + 2**38 + 1", true, std::ldexp(1.0, 62) + std::ldexp(1.0, 38),
     static_cast<float>(std::ldexp(1.0, 62) + std::ldexp(1.0, 39)), "", nullptr},
    {"2**63 + 2**39 + 1", true, std::ldexp(1.0, 63) + std::ldexp(1.0, 39),
     static_cast<float>(std::ldexp(1.0, 63) + std::ldexp(1.0, 40)), "", nullptr},
    {"2**24 + 1", true, 16777217.0, 16777216.0f, "", nullptr},
    {"0.1", true, 0.1, 0.1f, "", nullptr},
    // no range error: beyond the single range an infinity
    {"1e300", true, 1e300, kInfF, "", nullptr},
    {"-1e300", true, -1e300, -kInfF, "", nullptr},
    {"3.4028234663852886e38", true, 3.4028234663852886e38, std::numeric_limits<float>::max(), "", nullptr},
    // the single range ends at the midpoint past its largest value
    {"float.fromhex('0x1.fffffefffffffp+127')", true, 0x1.fffffefffffffp+127,
     std::numeric_limits<float>::max(), "", nullptr},
    {"float.fromhex('0x1.ffffffp+127')", true, 0x1.ffffffp+127, kInfF, "", nullptr},
    {"-float.fromhex('0x1.ffffffp+127')", true, -0x1.ffffffp+127, -kInfF, "", nullptr},
    {"float('inf')", true, kInf, kInfF, "", nullptr},
    {"float('-inf')", true, -kInf, -kInfF, "", nullptr},
    {"2**64", false, 0, 0, "OverflowError", nullptr},
    {"-2**63 - 1", false, 0, 0, "OverflowError", nullptr},
    {"True", false, 0, 0, "TypeError", "numeric argument expected, got 'bool'"},
    {"MyInt(1)", false, 0, 0, "TypeError", "numeric argument expected, got 'MyInt'"},
    {"'1.0'", false, 0, 0, "TypeError", "numeric argument expected, got 'str'"},
    {"None", false, 0, 0, "TypeError", "numeric argument expected, got 'NoneType'"},
    {"1j", false, 0, 0, "TypeError", "numeric argument expected, got 'complex'"},
};

TEST_F(NumbersTest, FloatingConverters) {
    for (const FloatingCase& c : floating_cases) {
        for (int single = 0; single < 2; ++single) {
            SCOPED_TRACE(std::string(single ? "float_from_py(" : "double_from_py(") + c.value + ")");
            // Both converters have the same signature, which is what lets the conditional choose
            // between them.
            const Outcome outcome = convert(single ? float_from_py : double_from_py, c.value);
            EXPECT_EQ(outcome.refcount_change, 0);
            if (c.accepted) {
                ASSERT_EQ(outcome.result, 1) << outcome.error << ": " << outcome.text;
                if (single) {
                    float stored;
                    std::memcpy(&stored, outcome.bytes, sizeof(stored));
                    // Exact equality is intended: the rounding of the last bit is what the table
                    // tests, and a tolerance would hide it. Infinities compare equal to
                    // themselves, so they need no special case.
                    EXPECT_EQ(stored, c.as_single);
                    EXPECT_TRUE(untouched(outcome.bytes, sizeof(float)));
                } else {
                    double stored;
                    std::memcpy(&stored, outcome.bytes, sizeof(stored));
                    EXPECT_EQ(stored, c.as_double);
                    EXPECT_TRUE(untouched(outcome.bytes, sizeof(double)));
                }
            } else {
                EXPECT_EQ(outcome.result, 0);
                EXPECT_EQ(outcome.error, c.error) << outcome.text;
                // With a null text just the exception type is checked here, because the message
                // then is the interpreter's.
                if (c.text != nullptr) {
                    EXPECT_EQ(outcome.text, c.text);
                }
                EXPECT_TRUE(untouched(outcome.bytes));
            }
        }
    }
}

TEST_F(NumbersTest, NotANumberPassesUnchanged) {
    // Kept out of the table because a NaN is unequal to itself, so the equality check there could
    // not pass.
    for (Converter converter : {double_from_py, float_from_py}) {
        const Outcome outcome = convert(converter, "float('nan')");
        ASSERT_EQ(outcome.result, 1);
        // The target's size depends on the converter: reading a single's four bytes as a double
        // would mix in fill bytes.
        if (converter == float_from_py) {
            float stored;
            std::memcpy(&stored, outcome.bytes, sizeof(stored));
            EXPECT_TRUE(std::isnan(stored));
        } else {
            double stored;
            std::memcpy(&stored, outcome.bytes, sizeof(stored));
            EXPECT_TRUE(std::isnan(stored));
        }
    }
}

// A float subclass whose reading fails is not an integer: its error passes.
TEST_F(NumbersTest, FloatSubclassesAreReadAsDoubles) {
    // The subclass has a __float__ that raises, yet the conversion must succeed with 4.5. The
    // number therefore has to come from the value stored in the float object, without calling the
    // override.
    const Outcome outcome = convert(double_from_py, "type('F', (float,), {'__float__': lambda s: 1/0})(4.5)");
    EXPECT_EQ(outcome.result, 1);
    double stored;
    std::memcpy(&stored, outcome.bytes, sizeof(stored));
    EXPECT_EQ(stored, 4.5);
}

// ---------------------------------------------------------------------------
// Booleans

TEST_F(NumbersTest, BooleanConverter) {
    // The result field is both the expected return value and the switch for which checks apply.
    // Numbers, None and the empty list are refused although Python gives them a truth value: a
    // real bool is required.
    struct Case {
        const char* value;
        int result;
        unsigned char stored;
        const char* text;
    } cases[] = {
        {"True", 1, 1, nullptr},
        {"False", 1, 0, nullptr},
        {"1", 0, 0, "can't build bool from 'int'"},
        {"0", 0, 0, "can't build bool from 'int'"},
        {"None", 0, 0, "can't build bool from 'NoneType'"},
        {"Perm.R", 0, 0, "can't build bool from 'Perm'"},
        {"[]", 0, 0, "can't build bool from 'list'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Outcome outcome = convert(bool_from_py, c.value);
        ASSERT_EQ(outcome.result, c.result);
        if (c.result == 1) {
            EXPECT_EQ(outcome.bytes[0], c.stored);
            // Exactly one byte may be written, so a C int stored here would be caught by its upper
            // bytes.
            EXPECT_TRUE(untouched(outcome.bytes, 1));
        } else {
            EXPECT_EQ(outcome.error, "TypeError");
            EXPECT_EQ(outcome.text, c.text);
            EXPECT_TRUE(untouched(outcome.bytes));
        }
    }
}

// ---------------------------------------------------------------------------
// Characters

TEST_F(NumbersTest, CharacterConverter) {
    struct Case {
        const char* value;
        int result;
        char16_t stored;
        const char* error;
        const char* text;  // null: the interpreter's own
    } cases[] = {
        {"'a'", 1, u'a', "", nullptr},
        {"'\\u00e9'", 1, 0x00E9, "", nullptr},
        {"'\\u20ac'", 1, 0x20AC, "", nullptr},
        {"'\\uffff'", 1, 0xFFFF, "", nullptr},
        {"'\\x00'", 1, 0, "", nullptr},
        {"MyStr('x')", 1, u'x', "", nullptr},
        {"''", 0, 0, "TypeError", "string must contain one UTF-16 code unit"},
        {"'ab'", 0, 0, "TypeError", "string must contain one UTF-16 code unit"},
        {"'\\U0001F600'", 0, 0, "TypeError", "string must contain one UTF-16 code unit"},
        {"'\\U00010000'", 0, 0, "TypeError", "string must contain one UTF-16 code unit"},
        {"b'a'", 0, 0, "TypeError", "can't build Char from 'bytes'"},
        {"97", 0, 0, "TypeError", "can't build Char from 'int'"},
        {"None", 0, 0, "TypeError", "can't build Char from 'NoneType'"},
        {"'\\ud800'", 0, 0, "UnicodeEncodeError", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Outcome outcome = convert(char_from_py, c.value);
        EXPECT_EQ(outcome.refcount_change, 0);
        ASSERT_EQ(outcome.result, c.result) << outcome.error << ": " << outcome.text;
        if (c.result == 1) {
            char16_t stored;
            std::memcpy(&stored, outcome.bytes, sizeof(stored));
            // Widened to unsigned so that a failure prints plain code numbers.
            EXPECT_EQ(static_cast<unsigned>(stored), static_cast<unsigned>(c.stored));
            EXPECT_TRUE(untouched(outcome.bytes, sizeof(char16_t)));
        } else {
            EXPECT_EQ(outcome.error, c.error) << outcome.text;
            if (c.text != nullptr) {
                EXPECT_EQ(outcome.text, c.text);
            }
            EXPECT_TRUE(untouched(outcome.bytes));
        }
    }
}

TEST_F(NumbersTest, CharacterBuilder) {
    struct Case {
        // The units sit on the edges of the surrogate range: 0xD7FF and 0xE000 just outside must
        // build, while 0xD800, 0xDBFF, 0xDC00 and 0xDFFF, the ends of its two halves, must fail
        // because half a pair is no character.
        std::uint16_t unit;
        const char* expected;  // a Python expression, or null for a decoding error
    } cases[] = {
        {0x41, "'A'"},         {0x00, "'\\x00'"},     {0xE9, "'\\u00e9'"}, {0x20AC, "'\\u20ac'"},
        {0xD7FF, "'\\ud7ff'"}, {0xE000, "'\\ue000'"}, {0xFFFF, "'\\uffff'"},
        {0xD800, nullptr},     {0xDBFF, nullptr},     {0xDC00, nullptr},   {0xDFFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        PyObject* built = char_to_py(c.unit);
        std::string text;
        // Taken before the expected value is evaluated, since Python code must not be run with an
        // exception still pending.
        const std::string error = take_error(&text);
        if (c.expected == nullptr) {
            EXPECT_EQ(built, nullptr);
            EXPECT_EQ(error, "UnicodeDecodeError") << text;
            continue;
        }
        ASSERT_NE(built, nullptr) << error << ": " << text;
        PyObject* expected = eval(c.expected);
        EXPECT_TRUE(PyUnicode_CheckExact(built));
        EXPECT_EQ(PyUnicode_GET_LENGTH(built), 1);
        // The comparison returns -1 on error, so the test asks for 1 and not merely for a nonzero
        // result.
        EXPECT_EQ(PyObject_RichCompareBool(built, expected, Py_EQ), 1);
        Py_DECREF(expected);
        Py_DECREF(built);
    }
}

// ---------------------------------------------------------------------------
// The integer test

TEST_F(NumbersTest, IntegerTest) {
    // The answer depends on the type, not on the size: -2**100 counts although no C integer here
    // could hold it.
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"0", 1},          {"-2**100", 1},     {"Color.GREEN", 1}, {"Perm.R", 1},
        {"Perm.R | Perm.W", 1}, {"True", 0},   {"False", 0},       {"MyInt(2)", 0},
        {"Plain.ONE", 0},  {"2.0", 0},         {"'2'", 0},         {"None", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(is_integer_value(value), c.expected);
        // A 0 is a plain answer and must come without an exception; -1 is the result that carries
        // one.
        EXPECT_FALSE(PyErr_Occurred());
        Py_DECREF(value);
    }
}

// The enumeration metaclass is looked up on every call: when it cannot be
// imported the test fails with the import error, and it works again as
// soon as the module has it back.
TEST_F(NumbersTest, IntegerTestFailsWhenTheMetaclassCannotBeImported) {
#if PY_VERSION_HEX >= 0x030B0000
    // EnumType is the metaclass's name from Python 3.11 on. The script parks it under another name
    // in the same module, so that the second script can put the very same object back.
    const char* hide = "import enum\nenum._saved = enum.EnumType\ndel enum.EnumType\n";
    const char* restore = "import enum\nenum.EnumType = enum._saved\ndel enum._saved\n";
#else
    // Older interpreters have no enum.EnumType, so there the enumeration base class is the name
    // taken away.
    const char* hide = "import enum\nenum._saved = enum.Enum\ndel enum.Enum\n";
    const char* restore = "import enum\nenum.Enum = enum._saved\ndel enum._saved\n";
#endif
    // The values are built while the enum module is whole, so that the calls under test are what
    // meets the missing name.
    PyObject* member = eval("Color.GREEN");
    PyObject* subclass = eval("MyInt(5)");
    PyObject* exact = eval("12345678901");
    ASSERT_EQ(runtime_test::run(hide), "");

    // A member and an int subclass are both neither exact int nor bool, so telling them apart
    // takes the metaclass and both calls must report -1.
    EXPECT_EQ(is_integer_value(member), -1);
    std::string text;
    // Taking the error also clears it, so the next call starts without a pending exception.
    EXPECT_EQ(take_error(&text), "ImportError");
    EXPECT_EQ(is_integer_value(subclass), -1);
    EXPECT_EQ(take_error(&text), "ImportError");
    // exact ints and bools need no metaclass
    EXPECT_EQ(is_integer_value(exact), 1);
    EXPECT_EQ(is_integer_value(Py_True), 0);
    EXPECT_FALSE(PyErr_Occurred());

    // the converters fail with that error, not with their TypeError
    alignas(8) unsigned char target[16];
    std::memset(target, kFill, sizeof(target));
    // With the module whole, int32_from_py would store 7 for this member and double_from_py would
    // refuse the subclass with a TypeError. Here both must pass on the import error and leave the
    // target alone.
    EXPECT_EQ(int32_from_py(member, target), 0);
    EXPECT_EQ(take_error(&text), "ImportError");
    EXPECT_EQ(double_from_py(subclass, target), 0);
    EXPECT_EQ(take_error(&text), "ImportError");
    EXPECT_TRUE(untouched(target));

    // The checks since the hiding are all non-fatal so that this line is reached even when one
    // fails; otherwise the later tests would run against a damaged enum module.
    ASSERT_EQ(runtime_test::run(restore), "");
    EXPECT_EQ(is_integer_value(member), 1);
    EXPECT_EQ(is_integer_value(subclass), 0);
    EXPECT_FALSE(PyErr_Occurred());
    Py_DECREF(member);
    Py_DECREF(subclass);
    Py_DECREF(exact);
}

// The converters under the argument parser, the way a binding calls them.
TEST_F(NumbersTest, ConvertersServeTheArgumentParser) {
    // The values follow the order of the converters in the call below, and several are the extreme
    // ones their types accept.
    PyObject* args = eval("(True, -128, 65535, 2**32 - 1, 2.5, 'q')");
    ASSERT_NE(args, nullptr);
    // Starts at a value that is neither false nor true, so the check for 1 proves that the
    // converter wrote it.
    std::uint8_t flag = 9;
    std::int8_t small = 0;
    std::uint16_t medium = 0;
    std::uint32_t wide = 0;
    float single = 0;
    char16_t unit = 0;
    // O& takes a converter and an address for each item and treats a 0 result as failure with the
    // exception already set. The addresses pass through variable arguments, so the compiler cannot
    // check that a variable has the width its converter writes.
    ASSERT_TRUE(PyArg_ParseTuple(args, "O&O&O&O&O&O&", bool_from_py, &flag, int8_from_py, &small,
                                 uint16_from_py, &medium, uint32_from_py, &wide, float_from_py,
                                 &single, char_from_py, &unit));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(small, -128);
    EXPECT_EQ(medium, 65535);
    EXPECT_EQ(wide, 4294967295u);
    EXPECT_EQ(single, 2.5f);
    EXPECT_EQ(unit, u'q');
    Py_DECREF(args);

    args = eval("(1, 300)");
    std::int32_t first = 0;
    // Its starting value must survive: the first item converts, then 300 exceeds the byte limit of
    // 255 and the parser stops with this variable unwritten.
    std::uint8_t second = 17;
    // Non-fatal, so that the tuple is still released below.
    EXPECT_FALSE(PyArg_ParseTuple(args, "O&O&", int32_from_py, &first, uint8_from_py, &second));
    std::string text;
    EXPECT_EQ(take_error(&text), "OverflowError");
    EXPECT_EQ(text, "value '300' is out of the UINT8 range");
    EXPECT_EQ(second, 17);
    Py_DECREF(args);
}

}  // namespace
