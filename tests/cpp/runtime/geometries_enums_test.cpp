// The converters and wrap functions of the geometry enumerations, as the
// bindings of other types call them, over the classes the package built.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bindings/geometries/geometries_bindings.h"
#include "embedded_python.h"

using namespace velmora;
using runtime_test::take_error;

namespace {

// The module attribute `name` of velmora.terrik.geometries (new reference).
PyObject* geometries_attribute(const char* name) {
    PyObject* module = PyObject_GetAttrString(runtime_test::package(), "geometries");
    if (module == nullptr) return nullptr;
    PyObject* value = PyObject_GetAttrString(module, name);
    Py_DECREF(module);
    return value;
}

// New reference to an enumeration member, or null with the lookup's Python error still pending, so
// that a failing assertion can print it through take_error(). The member holds its own reference,
// which is why the class can be released before returning.
PyObject* member(const char* enumeration, const char* name) {
    PyObject* cls = geometries_attribute(enumeration);
    if (cls == nullptr) return nullptr;
    PyObject* value = PyObject_GetAttrString(cls, name);
    Py_DECREF(cls);
    return value;
}

using Converter = int (*)(PyObject*, void*);

// One row per converter under test: the enumeration's attribute name, its converter, one member
// and the integer that the converter must write for it.
struct ConverterCase {
    const char* enumeration;
    Converter convert;
    const char* member;
    std::int32_t value;
};

const ConverterCase kConverters[] = {
    {"GeometryType", GeometryType_from_py, "MULTI_POLYGON", 13},
    {"WkbVariant", WkbVariant_from_py, "EXTENDED_POST_GIS", 2},
    {"WktVariant", WktVariant_from_py, "ISO", 1},
};

TEST(GeometriesEnums, ConvertersAcceptMembersOfTheirOwnClassOnly) {
    for (const ConverterCase& c : kConverters) {
        SCOPED_TRACE(c.enumeration);
        PyObject* own = member(c.enumeration, c.member);
        ASSERT_NE(own, nullptr) << take_error();
        // No row uses -5, so it tells a written result from an untouched one: success must replace
        // it, a refusal must leave it.
        std::int32_t out = -5;
        EXPECT_EQ(c.convert(own, &out), 1);
        EXPECT_EQ(out, c.value);
        Py_DECREF(own);

        const std::string text = std::string("TypeError: can't build ") + c.enumeration + " value from ";
        // The plain int carries the very number of the accepted member, 13 in the first row, so
        // its refusal can only come from its type.
        PyObject* plain = PyLong_FromLong(c.value);
        PyObject* other = member("GeometryDimension", "LINE");
        ASSERT_NE(other, nullptr) << take_error();
        // Py_None and Py_True are borrowed here; only `plain` and `other` are owned and released
        // after the loop. True is an int subclass in Python, and `other` is a genuine member, but
        // of another enumeration.
        const std::pair<PyObject*, const char*> refused[] = {
            {plain, "'int'"}, {Py_None, "'NoneType'"}, {Py_True, "'bool'"}, {other, "'GeometryDimension'"}};
        for (const auto& [object, type_name] : refused) {
            out = -5;
            EXPECT_EQ(c.convert(object, &out), 0);
            EXPECT_EQ(take_error(), text + type_name);
            EXPECT_EQ(out, -5);
        }
        Py_DECREF(plain);
        Py_DECREF(other);
    }
}

// PyArg_ParseTuple hands an "O&" converter the object and the output address, and takes a return
// of 0 as failure with the converter's own exception left in place.
TEST(GeometriesEnums, ConverterWorksAsAnOAndConverter) {
    PyObject* point = member("GeometryType", "POINT");
    ASSERT_NE(point, nullptr) << take_error();
    // "(O)" gives the tuple a reference of its own, so `point` still has to be released separately
    // at the end.
    PyObject* args = Py_BuildValue("(O)", point);
    std::int32_t value = -1;
    EXPECT_TRUE(PyArg_ParseTuple(args, "O&", GeometryType_from_py, &value)) << take_error();
    EXPECT_EQ(value, 2);
    Py_DECREF(args);
    args = Py_BuildValue("(i)", 2);
    EXPECT_FALSE(PyArg_ParseTuple(args, "O&", GeometryType_from_py, &value));
    EXPECT_EQ(take_error(), "TypeError: can't build GeometryType value from 'int'");
    Py_DECREF(args);
    Py_DECREF(point);
}

TEST(GeometriesEnums, WrapGivesTheModulesMembers) {
    PyObject* wrapped = GeometryType_wrap(14);
    ASSERT_NE(wrapped, nullptr) << take_error();
    PyObject* expected = member("GeometryType", "GEOMETRY_COLLECTION");
    // Pointers are compared, not values: wrapping 14 must give the existing member object, since
    // an equal integer or a second instance would break `is` tests in Python.
    EXPECT_EQ(wrapped, expected);
    Py_DECREF(wrapped);
    Py_XDECREF(expected);

    wrapped = GeometryDimension_wrap(2);
    expected = member("GeometryDimension", "SURFACE");
    EXPECT_EQ(wrapped, expected);
    Py_XDECREF(wrapped);
    Py_XDECREF(expected);

    // Numbers that no member has give null and a ValueError. The rfind from position 0 is a
    // starts-with test, which leaves the rest of the message open.
    EXPECT_EQ(WkbVariant_wrap(3), nullptr);
    EXPECT_EQ(take_error().rfind("ValueError: ", 0), 0u);
    EXPECT_EQ(WktVariant_wrap(-1), nullptr);
    EXPECT_EQ(take_error().rfind("ValueError: ", 0), 0u);
}

TEST(GeometriesEnums, TablesBindTheSevenDelegatesOfTheirInteropType) {
    const GeometryType_Table& table = GeometryType_api();
    EXPECT_FALSE(table.failed) << table.message;
    EXPECT_STREQ(table.assembly, "PxrInterop.Velmora.Terrik");
    EXPECT_NE(table.btp_TypeOf, nullptr);
    EXPECT_NE(table.btp_GetType, nullptr);
    // The check reports failure with true, so false means that the binding can be used.
    EXPECT_FALSE(GeometryType_check());
    // Filled beforehand to show that the status call leaves the caller's text alone when there is
    // nothing to report.
    std::string message = "kept";
    EXPECT_FALSE(GeometryType_status_failed(message));
    EXPECT_EQ(message, "kept");
    // The stand-in answers the bound delegate: a boxed value of the type.
    ClrHandle handle = 0;
    EXPECT_EQ(table.btp_AsUniEnum(7, &handle), 1);
    ASSERT_NE(handle, 0);
    std::int32_t value = -1;
    // The 7 boxed just above must come back unchanged through the handle, which the GeometryType
    // table accepts as its own and the WkbVariant table refuses.
    EXPECT_EQ(table.btp_ReInterpretObj(handle, &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(table.btp_IsAssignable(handle), 1);
    EXPECT_EQ(WkbVariant_api().btp_IsAssignable(handle), 0);
    // The handle is released by a function looked up by name, so the cast must match that
    // function's real signature.
    auto free_handle = reinterpret_cast<void (*)(std::int64_t)>(runtime_test::standin_symbol("standin_free_handle"));
    free_handle(handle);
}

}  // namespace
