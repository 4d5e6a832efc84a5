// String views, byte buffers and UTF-16 holders: what each converter hands
// to .NET, that nothing is copied, and that every acquired buffer is
// released exactly once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "embedded_python.h"
#include "runtime/buffers.h"

using namespace velmora;

namespace {

// One dictionary serves as the namespace for every expression. It exists only between
// SetUpTestSuite and TearDownTestSuite, so eval must not be called outside the fixture's tests.
PyObject* names = nullptr;

// The caller owns the returned reference and must drop it. A failed expression gives null with the
// Python error still set, which LengthLimit uses to skip when the memory cannot be mapped.
PyObject* eval(const std::string& expression) {
    return runtime_test::eval_in(names, expression);
}

using runtime_test::take_error;

// ---------------------------------------------------------------------------
// A buffer exporter that counts its exports and releases and can misbehave:
// mode 0 exports its bytes plainly, mode 1 exports them with a stride of 2
// whatever the request, mode 2 refuses with ValueError.

struct ExporterObject {
    PyObject_HEAD
    int mode;
    // Both counters start at zero because PyType_GenericNew hands out zero-filled memory. After a
    // balanced sequence gets equals releases.
    int gets;
    int releases;
    char bytes[8];
};

int exporter_get(PyObject* self, Py_buffer* view, int flags) {
    ExporterObject* exporter = reinterpret_cast<ExporterObject*>(self);
    // The refusal comes before any export is made, so neither counter moves. The buffer protocol
    // asks a failing exporter to set an error, leave view->obj null and return -1.
    if (exporter->mode == 2) {
        PyErr_SetString(PyExc_ValueError, "refused by the exporter");
        view->obj = nullptr;
        return -1;
    }
    // FillInfo stores a new reference to the exporter in the view, which keeps the object alive
    // until the buffer is released. The bytes are offered as read-only, so a request for a
    // writable buffer fails here.
    if (PyBuffer_FillInfo(view, self, exporter->bytes, sizeof(exporter->bytes), 1, flags) != 0) return -1;
    if (exporter->mode == 1) {
        // The view keeps pointers to these arrays after the function returns, so they must be
        // static. Four one-byte items at a stride of 2 lie at offsets 0, 2, 4 and 6 of the eight
        // bytes, which is not contiguous.
        static Py_ssize_t shape[1] = {4};
        static Py_ssize_t strides[1] = {2};
        view->ndim = 1;
        view->len = 4;
        view->shape = shape;
        view->strides = strides;
    }
    ++exporter->gets;
    return 0;
}

void exporter_release(PyObject* self, Py_buffer*) { ++reinterpret_cast<ExporterObject*>(self)->releases; }

PyBufferProcs exporter_procs = {exporter_get, exporter_release};

// Only the slots needed here are set; PyType_Ready fills in the rest in SetUpTestSuite and must
// run before the first exporter is created.
PyTypeObject ExporterType = [] {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "bufferstest.Exporter";
    type.tp_basicsize = sizeof(ExporterObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_as_buffer = &exporter_procs;
    type.tp_new = PyType_GenericNew;
    return type;
}();

// Returns a new reference that the test must drop. The eight letters fill the array exactly with
// no terminating zero, so the bytes must always be read with a length.
ExporterObject* new_exporter(int mode) {
    PyObject* object = PyType_GenericNew(&ExporterType, nullptr, nullptr);
    ExporterObject* exporter = reinterpret_cast<ExporterObject*>(object);
    exporter->mode = mode;
    std::memcpy(exporter->bytes, "abcdefgh", 8);
    return exporter;
}

class BuffersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(PyType_Ready(&ExporterType), 0);
        names = PyDict_New();
        // Expressions need the built-in names, and the import statement needs __import__ from
        // there too. PyEval_GetBuiltins returns a borrowed reference and the dictionary takes its
        // own, so nothing is released here.
        PyDict_SetItemString(names, "__builtins__", PyEval_GetBuiltins());
        PyObject* done = PyRun_String(
            "import array, mmap\nclass MyStr(str):\n    pass\n", Py_file_input, names, names);
        if (done == nullptr) PyErr_Print();
        ASSERT_NE(done, nullptr);
        Py_DECREF(done);
    }
    static void TearDownTestSuite() {
        PyDict_Clear(names);
        Py_CLEAR(names);
    }
    // An error left pending by a failed check would otherwise disturb the Python calls of the next
    // test.
    void TearDown() override { PyErr_Clear(); }
};

// A recognisable address that is only compared, never read through; finding it again proves that a
// converter did not write the field.
const void* const kUnset = reinterpret_cast<const void*>(0x5151);

// ---------------------------------------------------------------------------
// Strings

TEST_F(BuffersTest, StringViews) {
    struct Case {
        const char* value;
        int length;
        int kind;
    } cases[] = {
        {"''", 0, 1},
        {"'abc'", 3, 1},
        {"'\\u00e9'", 1, 1},
        {"'\\xff\\x00'", 2, 1},
        {"'\\u20ac'", 1, 2},
        {"'a\\u20ac'", 2, 2},
        {"'\\ud800'", 1, 2},  // a lone surrogate goes as it is stored
        {"'\\U0001F600'", 1, 4},
        {"'x\\U0010FFFF\\u20ac'", 3, 4},
        {"MyStr('sub')", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        // An unchanged count after the call shows that the view holds no reference. The string
        // must therefore outlive every use of view.data.
        const Py_ssize_t references = Py_REFCNT(value);
        StrView view{-1, 0, nullptr};
        ASSERT_EQ(string_from_py(value, &view), 1);
        EXPECT_FALSE(PyErr_Occurred());
        EXPECT_EQ(view.length, c.length);
        EXPECT_EQ(view.kind, c.kind);
        // the string's own storage, not a copy
        EXPECT_NE(view.data, nullptr);
        EXPECT_EQ(view.data, PyUnicode_DATA(value));
        EXPECT_EQ(Py_REFCNT(value), references);
        Py_DECREF(value);
    }
}

TEST_F(BuffersTest, StringViewOfNoneAndRefusals) {
    StrView view{-1, 7, kUnset};
    // Any length other than -1 will do here, so that the -1 expected below must have been written
    // by the call. None changes the length alone: kind and data keep their old values, so a reader
    // must look at the length first.
    view.length = 5;
    ASSERT_EQ(string_from_py(Py_None, &view), 1);
    EXPECT_EQ(view.length, -1);
    EXPECT_EQ(view.kind, 7);
    EXPECT_EQ(view.data, kUnset);

    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {"b'abc'", "can't build String from 'bytes'"},
        {"5", "can't build String from 'int'"},
        {"bytearray(b'x')", "can't build String from 'bytearray'"},
        {"['a']", "can't build String from 'list'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        StrView untouched{-1, 0, nullptr};
        // The converters follow the convention for O& in PyArg_ParseTuple: 1 for success, 0 for
        // failure with a Python error set.
        EXPECT_EQ(string_from_py(value, &untouched), 0);
        std::string text;
        EXPECT_EQ(take_error(&text), "TypeError");
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(untouched.length, -1);
        EXPECT_EQ(untouched.data, nullptr);
        Py_DECREF(value);
    }
}

// The view's length is 32 bits: a string of 2**31 code points would reach
// .NET as a negative length.  (The storage is allocated but never touched.)
TEST_F(BuffersTest, StringTooLongForTheView) {
    // A maximum character of 127 selects one byte per character, the smallest storage possible,
    // which still comes to about 2 GiB.
    PyObject* huge = PyUnicode_New(static_cast<Py_ssize_t>(1) << 31, 127);
    if (huge == nullptr) {
        PyErr_Clear();
        GTEST_SKIP() << "no memory for the string";
    }
    StrView view{-1, 0, nullptr};
    EXPECT_EQ(string_from_py(huge, &view), 0);
    std::string text;
    EXPECT_EQ(take_error(&text), "OverflowError") << text;
    EXPECT_EQ(view.length, -1);
    EXPECT_EQ(view.data, nullptr);
    Py_DECREF(huge);
}

// The limit itself, without the memory: a one-character string is made to
// claim a length that its storage does not have (the view reads only the
// length and the address of the storage, never the characters), then
// given its own back.  2**31 - 1 is the longest view; every longer length,
// 2**32 + 5 among them (which the int32 field would hold as 5), is refused
// with the length named and the view untouched.
TEST_F(BuffersTest, StringLengthLimitOfTheView) {
    const long long kLimit = 2147483647ll;
    struct Case {
        long long length;
        bool accepted;
        const char* text;
    } cases[] = {
        {kLimit, true, ""},
        {kLimit + 1, false, "string is too long to pass to .NET: 2147483648 characters, at most 2147483647"},
        {(1ll << 32) + 5, false, "string is too long to pass to .NET: 4294967301 characters, at most 2147483647"},
        {1ll << 40, false, "string is too long to pass to .NET: 1099511627776 characters, at most 2147483647"},
    };
    // The three maxima select storage of one, two and four bytes per character, so the limit is
    // checked for each kind and is seen to count characters, not bytes.
    for (int kind_max : {127, 0xFFFF, 0x10FFFF}) {
        PyObject* text = PyUnicode_New(1, static_cast<Py_UCS4>(kind_max));
        ASSERT_NE(text, nullptr);
        PyUnicode_WRITE(PyUnicode_KIND(text), PyUnicode_DATA(text), 0, static_cast<Py_UCS4>(kind_max));
        // Every compact string begins with a PyASCIIObject whatever its kind, so the length field
        // is reached the same way for all three.
        auto* header = reinterpret_cast<PyASCIIObject*>(text);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind_max) + " " + std::to_string(c.length));
            const Py_ssize_t own = header->length;
            header->length = static_cast<Py_ssize_t>(c.length);
            StrView view{-1, 0, nullptr};
            const int result = string_from_py(text, &view);
            // The true length goes back before the error is fetched or any check runs, because
            // other code that used the string with the false length would read past its storage.
            header->length = own;
            std::string message;
            const std::string error = take_error(&message);
            if (c.accepted) {
                EXPECT_EQ(result, 1) << error << ": " << message;
                EXPECT_EQ(view.length, INT32_MAX);
                EXPECT_EQ(view.kind, static_cast<std::int32_t>(PyUnicode_KIND(text)));
                EXPECT_EQ(view.data, PyUnicode_DATA(text));
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(error, "OverflowError");
                EXPECT_EQ(message, c.text);
                EXPECT_EQ(view.length, -1);
                EXPECT_EQ(view.kind, 0);
                EXPECT_EQ(view.data, nullptr);
            }
        }
        Py_DECREF(text);
    }
}

// ---------------------------------------------------------------------------
// Byte buffers

TEST_F(BuffersTest, InitialisedRecord) {
    BufferArg arg;
    // Filling the record with a non-zero pattern makes sure the values below come from
    // init_buffer_arg and not from memory that happened to be zero.
    std::memset(&arg, 0x77, sizeof(arg));
    EXPECT_EQ(init_buffer_arg(&arg), &arg);
    EXPECT_EQ(arg.span.acquired, 0);
    EXPECT_EQ(arg.span.length, -1);
    EXPECT_EQ(arg.span.data, nullptr);
    EXPECT_EQ(buffer_arg_view(&arg), &arg.span);
    release_buffer_arg(&arg);  // nothing acquired: nothing released
}

TEST_F(BuffersTest, AcceptedBuffers) {
    // Lengths are in bytes, not items: three 'h' elements of two bytes give 6. The slice [2:5]
    // starts inside its parent's storage, so its data begins at "c". An empty bytes object still
    // yields a pointer and counts as acquired, unlike None.
    struct Case {
        const char* value;
        int length;
        const char* first;  // the leading bytes, or null
    } cases[] = {
        {"b''", 0, nullptr},
        {"b'abc'", 3, "abc"},
        {"bytearray(b'ab')", 2, "ab"},
        {"memoryview(b'ab')", 2, "ab"},
        {"memoryview(b'abcdef')[2:5]", 3, "cde"},
        {"array.array('h', [1, 2, 3])", 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        BufferArg arg;
        init_buffer_arg(&arg);
        ASSERT_EQ(bytes_from_py(value, &arg), 1);
        EXPECT_FALSE(PyErr_Occurred());
        BufferSpan* span = buffer_arg_view(&arg);
        EXPECT_EQ(span->acquired, 1);
        EXPECT_EQ(span->length, c.length);
        EXPECT_NE(span->data, nullptr);
        if (c.first != nullptr) {
            EXPECT_EQ(std::memcmp(span->data, c.first, c.length), 0);
        }
        if (PyBytes_Check(value)) {
            EXPECT_EQ(span->data, PyBytes_AS_STRING(value));  // no copy
        }
        release_buffer_arg(&arg);
        EXPECT_EQ(arg.span.acquired, 0);
        // a bytearray can be resized only once no export is left
        if (PyByteArray_Check(value)) {
            EXPECT_EQ(PyByteArray_Resize(value, 10), 0);
        }
        Py_DECREF(value);
    }
}

TEST_F(BuffersTest, NoneAndRefusedValues) {
    BufferArg arg;
    init_buffer_arg(&arg);
    // None is accepted as a null array: length -1 with nothing acquired, where b'' gives length 0
    // and an acquired buffer.
    ASSERT_EQ(bytes_from_py(Py_None, &arg), 1);
    EXPECT_EQ(arg.span.acquired, 0);
    EXPECT_EQ(arg.span.length, -1);

    struct Case {
        const char* value;
        const char* error;
        const char* text;
    } cases[] = {
        {"'abc'", "TypeError", "can't build byte[] from 'str'"},
        {"5", "TypeError", "can't build byte[] from 'int'"},
        {"[1, 2]", "TypeError", "can't build byte[] from 'list'"},
        // a non-contiguous view cannot give a simple buffer
        {"memoryview(b'abcd')[::2]", "BufferError", "can't get internal buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        // The same record serves each row, so it is reset first; the checks on acquired and length
        // then speak for this row alone.
        init_buffer_arg(&arg);
        EXPECT_EQ(bytes_from_py(value, &arg), 0);
        std::string text;
        EXPECT_EQ(take_error(&text), c.error);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(arg.span.acquired, 0);
        EXPECT_EQ(arg.span.length, -1);
        Py_DECREF(value);
    }
}

// The exporter's own refusal is replaced; a non-contiguous export and a
// too long one leave the buffer held, and the owner's release gives it back
// exactly once.
TEST_F(BuffersTest, AcquisitionFailures) {
    ExporterObject* refusing = new_exporter(2);
    BufferArg arg;
    init_buffer_arg(&arg);
    EXPECT_EQ(bytes_from_py(reinterpret_cast<PyObject*>(refusing), &arg), 0);
    // The exporter raised ValueError with its own text, yet the caller sees BufferError with a
    // fixed message.
    std::string text;
    EXPECT_EQ(take_error(&text), "BufferError");
    EXPECT_EQ(text, "can't get internal buffer");
    EXPECT_EQ(arg.span.acquired, 0);
    Py_DECREF(refusing);

    ExporterObject* strided = new_exporter(1);
    init_buffer_arg(&arg);
    EXPECT_EQ(bytes_from_py(reinterpret_cast<PyObject*>(strided), &arg), 0);
    EXPECT_EQ(take_error(&text), "BufferError");
    EXPECT_EQ(text, "buffer is not contiguous");
    // Here the export succeeded and was rejected afterwards. The acquired flag, not the length or
    // the result, therefore decides whether a release is due.
    EXPECT_EQ(arg.span.acquired, 1);
    EXPECT_EQ(arg.span.length, -1);
    EXPECT_EQ(strided->gets, 1);
    EXPECT_EQ(strided->releases, 0);
    release_buffer_arg(&arg);
    // The second call must do nothing, since the first one has already given the buffer back; the
    // release count stays at 1.
    release_buffer_arg(&arg);
    EXPECT_EQ(strided->releases, 1);
    Py_DECREF(strided);
}

// 2**31 - 1 bytes is the longest buffer; one more is refused.  The mapping
// is anonymous, so its pages are never touched.
TEST_F(BuffersTest, LengthLimit) {
    for (const long long size : {2147483647ll, 2147483648ll}) {
        SCOPED_TRACE(size);
        PyObject* mapping = eval("mmap.mmap(-1, " + std::to_string(size) + ")");
        if (mapping == nullptr) {
            PyErr_Clear();
            GTEST_SKIP() << "cannot map the memory";
        }
        BufferArg arg;
        init_buffer_arg(&arg);
        const int result = bytes_from_py(mapping, &arg);
        std::string text;
        // The error is fetched before the mapping is used again, because Python calls should not
        // be made with an exception pending.
        const std::string error = take_error(&text);
        // Both sizes end up holding a buffer: the length is checked only after the export, so the
        // refused one needs its release too.
        EXPECT_EQ(arg.span.acquired, 1);
        if (size == 2147483647ll) {
            EXPECT_EQ(result, 1) << error << ": " << text;
            EXPECT_EQ(arg.span.length, 2147483647);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(error, "BufferError");
            EXPECT_EQ(text, "buffer is too long");
            EXPECT_EQ(arg.span.length, -1);
        }
        // while the buffer is held the mapping cannot be closed
        PyObject* closed = PyObject_CallMethod(mapping, "close", nullptr);
        EXPECT_EQ(closed, nullptr);
        EXPECT_EQ(take_error(&text), "BufferError");
        release_buffer_arg(&arg);
        closed = PyObject_CallMethod(mapping, "close", nullptr);
        EXPECT_NE(closed, nullptr) << take_error(&text) << ": " << text;
        Py_XDECREF(closed);
        Py_DECREF(mapping);
    }
}

// A record parsed again (the next overload of a binding) does not lose the
// buffer the earlier attempt acquired.
TEST_F(BuffersTest, ReparsedRecordReleasesTheEarlierBuffer) {
    ExporterObject* first = new_exporter(0);
    ExporterObject* second = new_exporter(0);
    BufferArg arg;
    init_buffer_arg(&arg);
    ASSERT_EQ(bytes_from_py(reinterpret_cast<PyObject*>(first), &arg), 1);
    EXPECT_EQ(arg.span.data, first->bytes);
    // Taking the second buffer gives back the first. The record has room for one export only, so
    // overwriting it without a release would leave the first exporter locked for good.
    ASSERT_EQ(bytes_from_py(reinterpret_cast<PyObject*>(second), &arg), 1);
    EXPECT_EQ(first->releases, 1);
    EXPECT_EQ(arg.span.data, second->bytes);
    // None also releases what the record held and returns it to the empty state, so an old buffer
    // cannot be mistaken for the new argument.
    ASSERT_EQ(bytes_from_py(Py_None, &arg), 1);
    EXPECT_EQ(second->releases, 1);
    EXPECT_EQ(arg.span.acquired, 0);
    EXPECT_EQ(arg.span.length, -1);
    // Nothing is held by now, so this final release must leave both counts at 1.
    release_buffer_arg(&arg);
    EXPECT_EQ(first->gets, 1);
    EXPECT_EQ(second->gets, 1);
    EXPECT_EQ(first->releases, 1);
    EXPECT_EQ(second->releases, 1);
    Py_DECREF(first);
    Py_DECREF(second);
}

// The binding's sequence: the buffer acquired by one converter is released
// after a later converter fails the parse.
TEST_F(BuffersTest, ReleasedAfterAFailedParse) {
    ExporterObject* exporter = new_exporter(0);
    // The O format adds a reference for the tuple, so the test still owns its own and drops the
    // two separately at the end.
    PyObject* args = Py_BuildValue("(Oi)", reinterpret_cast<PyObject*>(exporter), 3);
    BufferArg arg;
    init_buffer_arg(&arg);
    StrView view{-1, 0, nullptr};
    // Converters run from left to right: the buffer is acquired, then the integer 3 is refused as
    // a string. A converter that returned plain 1 is not called again to clean up, so the buffer
    // stays held until the caller releases it.
    EXPECT_FALSE(PyArg_ParseTuple(args, "O&O&", bytes_from_py, &arg, string_from_py, &view));
    std::string text;
    EXPECT_EQ(take_error(&text), "TypeError");
    EXPECT_EQ(text, "can't build String from 'int'");
    EXPECT_EQ(exporter->gets, 1);
    release_buffer_arg(&arg);
    EXPECT_EQ(exporter->releases, 1);
    Py_DECREF(args);
    Py_DECREF(exporter);
}

// The records .NET allocates itself.
TEST_F(BuffersTest, RecordsForTheDotNetSide) {
    EXPECT_EQ(buffer_record_size(), 80);
    EXPECT_EQ(buffer_record_size(), static_cast<std::int32_t>(sizeof(Py_buffer)));
    // The 16 bytes beyond the 80 of the record act as a guard: they must keep 0xEE, which shows
    // that clearing does not run past the end.
    unsigned char storage[96];
    std::memset(storage, 0xEE, sizeof(storage));
    Py_buffer* record = reinterpret_cast<Py_buffer*>(storage);
    clear_buffer_record(record);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(storage[i], 0) << i;
    for (int i = 80; i < 96; ++i) ASSERT_EQ(storage[i], 0xEE) << i;

    ExporterObject* exporter = new_exporter(0);
    BufferSpan span{0, -1, nullptr};
    // The record keeps what Python needs for the release, while the span carries only the flag,
    // length and address. The release takes the record, so it must be kept unchanged until then.
    ASSERT_EQ(acquire_buffer(reinterpret_cast<PyObject*>(exporter), record, &span), 1);
    EXPECT_EQ(span.acquired, 1);
    EXPECT_EQ(span.length, 8);
    EXPECT_EQ(span.data, exporter->bytes);
    release_buffer_record(record);
    EXPECT_EQ(exporter->releases, 1);
    Py_DECREF(exporter);
}

// ---------------------------------------------------------------------------
// UTF-16 holders

TEST_F(BuffersTest, Utf16Holders) {
    // The expected count is in UTF-16 units, so one emoji gives 2. The row with the embedded NUL
    // states its length of 3, since a plain literal pointer would stop after the a.
    struct Case {
        const char* value;
        std::u16string units;
    } cases[] = {
        {"'ab'", u"ab"},
        {"''", u""},
        {"'\\u00e9\\u20ac'", u"\u00e9\u20ac"},
        {"'\\U0001F600'", u"\U0001F600"},  // two units
        {"'a\\x00b'", std::u16string(u"a\0b", 3)},
        {"MyStr('q')", u"q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        // On success the caller owns the holder, and data points into its bytes, so the characters
        // are valid only while that reference is kept.
        PyObject* holder = nullptr;
        std::int32_t count = -1;
        const char16_t* data = nullptr;
        ASSERT_EQ(str_as_utf16(value, &holder, &count, &data), 1);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(PyBytes_CheckExact(holder));
        EXPECT_EQ(Py_REFCNT(holder), 1);  // the receiver's alone
        EXPECT_EQ(count, static_cast<std::int32_t>(c.units.size()));
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(holder));
        EXPECT_EQ(raw[0], 0xFF);  // the mark, little-endian
        EXPECT_EQ(raw[1], 0xFE);
        // The two-byte mark is skipped and not counted. 'ab' is stored as FF FE 61 00 62 00: six
        // bytes, a count of 2, and data starting at the third byte.
        EXPECT_EQ(reinterpret_cast<const char*>(data), PyBytes_AS_STRING(holder) + 2);
        EXPECT_EQ(std::u16string(data, count), c.units);
        Py_DECREF(holder);
        Py_DECREF(value);
    }
}

TEST_F(BuffersTest, Utf16Refusals) {
    // The last row differs from string_from_py, which passes a lone surrogate on as stored: here
    // the text is really encoded, and UTF-16 encoding refuses it.
    struct Case {
        const char* value;
        const char* error;
        const char* text;  // null: the interpreter's own
    } cases[] = {
        {"b'x'", "TypeError", "can't build Char from 'bytes'"},
        {"None", "TypeError", "can't build Char from 'NoneType'"},
        {"7", "TypeError", "can't build Char from 'int'"},
        {"'a\\ud800'", "UnicodeEncodeError", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PyObject* value = eval(c.value);
        // The odd starting values are only compared, never used as an object or a size. They show
        // that a refusal leaves the outputs alone, so a caller must not release the holder after a
        // result of 0.
        PyObject* holder = reinterpret_cast<PyObject*>(0x1);
        std::int32_t count = -7;
        const char16_t* data = nullptr;
        EXPECT_EQ(str_as_utf16(value, &holder, &count, &data), 0);
        std::string text;
        EXPECT_EQ(take_error(&text), c.error);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(holder, reinterpret_cast<PyObject*>(0x1));
        EXPECT_EQ(count, -7);
        Py_DECREF(value);
    }
}

}  // namespace
