// The members of the feature classes that depart from the family: the two
// forms of GetValues, whose values-count form a dynamic feature calls
// through the table of Feature after trying its own array form.
#include "bindings/root/features.h"

#include "generic/enumerable/converters.h"
#include "generic/enumerable/generic_types.h"
#include "generic/readonly/readonly_converters.h"

namespace velmora {

namespace {

// GetValues is offered to Python as one method with two forms, tried in a fixed order. Each
// OverloadSpec joins a delegate slot to its keywords, argument converters, result conversion and
// typed call, and try_overload applies it to a receiver described by a ClassRecord. An attempt
// either settles the call or reports a parse error through its last argument, and only a parse
// error leads on to the next form. The parse errors are collected and raised together when neither
// form fits.
constexpr ClassRecord kFeatureRecord{&Feature_Type, "Feature", Feature_api, Feature_check,
                                     kFeature_btp_IsAssignable + 1, ClassKind::abstract_reference};
constexpr ClassRecord kDynamicFeatureRecord{&DynamicFeature_Type, "DynamicFeature", DynamicFeature_api,
                                            DynamicFeature_check, kDynamicFeature_btp_IsAssignable + 1,
                                            ClassKind::abstract_reference};

constexpr ResultSpec kObjectArrayResult = collection_result(
    false, &generic::generic_type_of<generic::kArray, generic::kF372CE9B>);
constexpr WordSpec kObjectArrayWord = record_word<HandleArg>(&generic::array_wrapper_from_py<generic::kF372CE9B>);

// Names and converters pair up by position, so the two arrays must keep the same order; the names
// end with a null, while the spec gives the number of parameters.
constexpr const char* const kCountKeywords[] = {"values_count", "default_value", nullptr};
constexpr const WordSpec* kCountParams[] = {&kWordInt32, &kWordObject};
constexpr const char* const kArrayKeywords[] = {"values", "default_value", nullptr};
// Shared by the array forms of both classes, which differ in slot, delegate type and record.
constexpr const WordSpec* kArrayParams[] = {&kObjectArrayWord, &kWordObject};

// Feature.GetValues(values_count, default_value) -> array of object.
const OverloadSpec kFeatureValuesCount{kFeature_call_000_GetValues, 2, false, kCountKeywords, kCountParams,
                                       &kObjectArrayResult, invoke<forms::Feature_call_000_GetValues_Fn>,
                                       "call_000_GetValues"};
// Feature.GetValues(values, default_value) -> int32.
const OverloadSpec kFeatureValuesArray{kFeature_call_001_GetValues, 2, false, kArrayKeywords, kArrayParams,
                                       &kResultInt32, invoke<forms::Feature_call_001_GetValues_Fn>,
                                       "call_001_GetValues"};
// DynamicFeature.GetValues(values, default_value) -> int32.
const OverloadSpec kDynamicValuesArray{kDynamicFeature_call_000_GetValues, 2, false, kArrayKeywords,
                                       kArrayParams, &kResultInt32,
                                       invoke<forms::DynamicFeature_call_000_GetValues_Fn>, "call_000_GetValues"};

}  // namespace

// Always uses Feature's record and slot, even when the receiver is a DynamicFeature.
PyObject* try_feature_get_values_count(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** parse_error) {
    return try_overload(kFeatureValuesCount, kFeatureRecord, self, args, kwargs, parse_error);
}

PyObject* Feature_get_values(PyObject* self, PyObject* args, PyObject* kwargs) {
    OverloadErrors errors;
    PyObject* failed = nullptr;
    PyObject* result = try_feature_get_values_count(self, args, kwargs, &failed);
    // A null here means the arguments parsed, so the result is final even if it is itself null:
    // the call's own error is then pending and must not be hidden by trying the other form.
    if (failed == nullptr) return result;
    errors.adopt(failed);
    // The next attempt needs this null on entry; a leftover value would make a settled call look
    // like a parse failure.
    failed = nullptr;
    result = try_overload(kFeatureValuesArray, kFeatureRecord, self, args, kwargs, &failed);
    if (failed == nullptr) return result;
    errors.adopt(failed);
    return errors.raise();
}

// Tries the class's own array form first and Feature's count form second, the reverse of
// Feature_get_values, so the collected errors come in that order too.
PyObject* DynamicFeature_get_values(PyObject* self, PyObject* args, PyObject* kwargs) {
    OverloadErrors errors;
    PyObject* failed = nullptr;
    PyObject* result = try_overload(kDynamicValuesArray, kDynamicFeatureRecord, self, args, kwargs, &failed);
    if (failed == nullptr) return result;
    errors.adopt(failed);
    failed = nullptr;
    result = try_feature_get_values_count(self, args, kwargs, &failed);
    if (failed == nullptr) return result;
    errors.adopt(failed);
    return errors.raise();
}

}  // namespace velmora
