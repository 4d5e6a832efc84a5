// Stand-in behaviour of layers, feature sequences, features and feature
// attributes (root_features.h).
#include "standin/interop/behaviour/root_features.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/root_root_names.h"
#include "standin/interop/geometries_geometries_behaviour.h"
#include "standin/interop/root_root_behaviour.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kLayer = ::standin::names::VectorLayer;
constexpr const char* kSequence = ::standin::names::FeaturesSequence;
constexpr const char* kFeature = ::standin::names::Feature;
constexpr const char* kFeatureStyle = ::standin::names::FeatureStyle;
constexpr const char* kAttributes = ::standin::names::FeatureAttributeCollection;
constexpr const char* kAttribute = ::standin::names::FeatureAttribute;
// Where a value read back is kept while Python takes its own reference.
constexpr const char* kLastResult = "standin.result";

// Looks the type up first and defines it only when the lookup finds nothing, so a type that is
// already known keeps its definition.
const TypeInfo* type_named(const char* name) {
    const TypeInfo* type = standin::find_type(name);
    return type != nullptr ? type : standin::define_type(name, "", {}, false);
}

ObjectRef new_of(const char* name) { return standin::new_object(type_named(name)); }

// Raising does not leave the C++ function: control comes back here, so each caller has to return
// its own empty result straight afterwards.
void raise_null_argument(const char* parameter) {
    standin::raise("System.ArgumentNullException",
                   std::string("Value cannot be null. (Parameter '") + parameter + "')");
}

void raise_out_of_range(const char* parameter) {
    standin::raise("System.ArgumentOutOfRangeException",
                   std::string("Index was out of range. Must be non-negative and less than the size of the "
                               "collection. (Parameter '") + parameter + "')");
}

// The object of a handle argument, null for handle 0 (not live: raised).
bool argument_object(ClrHandle handle, ObjectRef& out) {
    // True with a null out means the argument was not given; false means the handle was given but
    // names no live object. Callers stop only on false and then test out to see whether there is
    // something to store.
    out = nullptr;
    if (handle == 0) return true;
    out = standin::receiver(handle);
    return out != nullptr;
}

// The object of a required handle argument, or null after raising.
ObjectRef required(ClrHandle handle, const char* parameter) {
    // A null result therefore has two causes, handle 0 and a handle that is not live. In both the
    // caller just returns, with no exception of its own.
    if (handle == 0) {
        raise_null_argument(parameter);
        return nullptr;
    }
    return standin::receiver(handle);
}

// Returns a copy made under the lock, so callers can walk the items and read their properties with
// the lock released, while the list itself may change.
std::vector<Value> items_of(const ObjectRef& object) {
    Lock lock(standin::runtime_mutex());
    return object->items;
}

void set_items(const ObjectRef& object, std::vector<Value> items) {
    // Declared outside the locked block so that the previous items are released after the mutex
    // is. Releasing the last reference to an object can run further cleanup, which should not
    // happen while the lock is held.
    std::vector<Value> old;
    {
        Lock lock(standin::runtime_mutex());
        old = std::move(object->items);
        object->items = std::move(items);
        // Each change to an item list in this file counts the version up, here as in layer_add,
        // layer_remove_at and layer_replace_at; a new way of changing items has to do the same.
        ++object->version;
    }
}

std::optional<Value> property(const ObjectRef& object, const char* name) {
    return standin::get_property(object, name);
}

// -------------------------------------------------------------------------
// Paths and the registered layers.

// The key of a path: the text of a str, the text or the identity of an
// AbstractPath; nullopt after raising (null path).
std::optional<std::u16string> text_key(const StrView* path, const char* parameter) {
    std::optional<std::u16string> text = standin::str_view_text(path);
    if (!text) raise_null_argument(parameter);
    return text;
}

// A path object with a text gets the same key as a str of that text, so a layer created through
// one form can be opened through the other. A path without text is known by its serial: 42 gives
// "#42", and only that same object finds the layer again.
std::optional<std::u16string> object_key(ClrHandle path, const char* parameter) {
    ObjectRef object = required(path, parameter);
    if (!object) return std::nullopt;
    Lock lock(standin::runtime_mutex());
    if (object->text) return *object->text;
    return u"#" + standin::from_utf8(std::to_string(object->serial));
}

// The map has no lock of its own. Callers hold the runtime mutex for as long as they use the
// reference, as register_layer and registered_at do.
std::map<std::u16string, ObjectRef>& registered() {
    static auto* layers = new std::map<std::u16string, ObjectRef>();  // never destroyed
    return *layers;
}

void register_layer(const std::u16string& key, ObjectRef layer) {
    // Locals are destroyed in reverse order, so old, declared before the lock, lets go of the
    // replaced layer only once the mutex is free. Swapping these two lines would release it under
    // the lock.
    ObjectRef old;
    Lock lock(standin::runtime_mutex());
    ObjectRef& slot = registered()[key];
    old = std::move(slot);
    slot = std::move(layer);
}

// Hands back the registered object itself, not a copy. Keys match exactly, so a difference in case
// or in separators makes a different path.
ObjectRef registered_at(const std::u16string& key) {
    Lock lock(standin::runtime_mutex());
    auto found = registered().find(key);
    return found == registered().end() ? nullptr : found->second;
}

// A new layer (of `type`, a VectorLayer) over the features and schema of
// `source` (a layer or a sequence), a snapshot of its feature list.
ObjectRef layer_over(const ObjectRef& source, const ObjectRef& driver, const char* type = kLayer) {
    ObjectRef layer = new_of(type);
    // The list is copied but the features in it are shared: adding to one layer does not show in
    // the other, while a value set on a common feature shows in both.
    set_items(layer, items_of(source));
    // The new layer refers to the same schema object as the source, so an attribute added through
    // one is seen through the other. A property the source lacks is left unset here as well.
    if (std::optional<Value> schema = property(source, "Attributes")) standin::set_property(layer, "Attributes", *schema);
    if (std::optional<Value> kind = property(source, "GeometryType")) standin::set_property(layer, "GeometryType", *kind);
    // A driver given by the caller wins over the one the source carries. A sequence made by a
    // filter has none, so without a given driver the layer gets no Driver property.
    if (driver) {
        standin::set_property(layer, "Driver", driver);
    } else if (std::optional<Value> kept = property(source, "Driver")) {
        standin::set_property(layer, "Driver", *kept);
    }
    return layer;
}

// An empty key means the key function has already raised, so this returns 0 without a second
// exception. Callers compute the key first, which makes a null path win over a bad driver handle.
ClrHandle open_at(const std::optional<std::u16string>& key, ClrHandle driver, const char* type = kLayer) {
    ObjectRef driver_object;
    if (!key || !argument_object(driver, driver_object)) return 0;
    ObjectRef stored = registered_at(*key);
    if (!stored) {
        standin::raise("System.IO.FileNotFoundException",
                       "Could not find file '" + standin::to_utf8(*key) + "'.");
        return 0;
    }
    // The caller gets a new layer, not the registered one: features added to it stay out of later
    // opens until it is saved under the path.
    return standin::new_handle(layer_over(stored, driver_object, type));
}

// Checks all handles before anything is created or registered, so a bad argument leaves the layer
// already at the path in place.
ClrHandle create_at(const std::optional<std::u16string>& key, ClrHandle driver, ClrHandle options, ClrHandle srs,
                    const char* type = kLayer) {
    if (!key) return 0;
    ObjectRef driver_object, options_object, srs_object;
    if (!argument_object(driver, driver_object) || !argument_object(options, options_object) ||
        !argument_object(srs, srs_object))
        return 0;
    ObjectRef layer = new_of(type);
    // The schema object exists from the start, though empty, since layer_copy_attributes does
    // nothing for a layer without one.
    standin::set_property(layer, "Attributes", standin::new_object(type_named(kAttributes)));
    if (driver_object) standin::set_property(layer, "Driver", driver_object);
    standin::set_property(layer, "GeometryType", std::int64_t{0});
    if (options_object) standin::set_property(layer, "Options", options_object);
    if (srs_object) standin::set_property(layer, "SpatialReferenceSystem", srs_object);
    // Registers the very object whose handle is returned, unlike open_at. Features added through
    // that handle are thus found by later opens of the same path with no save in between.
    register_layer(*key, layer);
    return standin::new_handle(layer);
}

// The source driver is only checked for being live. The destination receives a snapshot with the
// destination driver, or with the stored layer's own driver when none is given, and replaces any
// layer registered there.
void copy_at(const std::optional<std::u16string>& source, ClrHandle source_driver,
             const std::optional<std::u16string>& destination, ClrHandle destination_driver) {
    ObjectRef ignored, driver;
    if (!source || !destination || !argument_object(source_driver, ignored) ||
        !argument_object(destination_driver, driver))
        return;
    ObjectRef stored = registered_at(*source);
    if (!stored) {
        standin::raise("System.IO.FileNotFoundException", "Could not find file '" + standin::to_utf8(*source) + "'.");
        return;
    }
    register_layer(*destination, layer_over(stored, driver));
}

// Registers a snapshot, so features added to the receiver after the save do not reach the saved
// layer. The receiver may be a layer or a filtered sequence, as layer_over reads only what both
// can have.
void save_at(ClrHandle self, const std::optional<std::u16string>& key, ClrHandle driver) {
    ObjectRef sequence = standin::receiver(self);
    ObjectRef driver_object;
    if (!sequence || !key || !argument_object(driver, driver_object)) return;
    register_layer(*key, layer_over(sequence, driver_object));
}

// -------------------------------------------------------------------------
// Feature values.

std::optional<std::string> value_key(const StrView* name) {
    std::optional<std::u16string> text = standin::str_view_text(name);
    if (!text) {
        raise_null_argument("attributeName");
        return std::nullopt;
    }
    // The prefix keeps feature values apart from the other entries of the same property map, such
    // as kLastResult. The value "name" is stored as "Attribute:name", and values_of and
    // feature_copy_values recognise values by this prefix.
    return "Attribute:" + standin::to_utf8(*text);
}

void erase_property(const ObjectRef& object, const std::string& name) {
    // Takes the value out of the map before the erase and, being declared before the lock,
    // releases it after the mutex.
    std::optional<Value> old;
    Lock lock(standin::runtime_mutex());
    auto found = object->properties.find(name);
    if (found == object->properties.end()) return;
    old = std::move(found->second);
    object->properties.erase(found);
}

// A result record of a value: a .NET object as its handle, any other value
// as the Python object the value builders make, kept by the receiver under
// kLastResult while the caller takes its own reference.
void fill_value(const ObjectRef& owner, const std::optional<Value>& value, ResultRecord* out) {
    if (out == nullptr) return;
    *out = {};
    // An unset and a null value both leave the record cleared, so the caller cannot tell them
    // apart from it; feature_is_value_set and feature_is_value_null can.
    if (!value || std::holds_alternative<std::monostate>(*value)) return;
    if (std::holds_alternative<ObjectRef>(*value)) {
        C::fill_record(value, out);
        return;
    }
    PyObjectRef built = standin::element_to_python(*value);
    if (built == nullptr) return;
    ObjectRef holder = standin::python_value(built);
    standin::py_decref(built);
    if (!holder) return;
    // Holds the previous result until the new one is stored and the record filled. Each owner has
    // one slot, so the next such read of the same object replaces this result, and the caller must
    // have taken its reference by then.
    std::optional<Value> old = property(owner, kLastResult);
    standin::set_property(owner, kLastResult, holder);
    C::fill_record(Value(holder), out);
}

// The default of a values array (null for none); false after raising.
bool default_of(const VariantArg* fallback, Value& out) {
    out = std::monostate{};
    return fallback == nullptr || standin::element_from_variant(fallback, out);
}

// The feature's values in the order of their names, a null one as `given`.
std::vector<Value> values_of(const ObjectRef& feature, const Value& given) {
    // Only values that are set take a place, so positions follow the stored names and not the
    // schema. With a = 1, b null, c unset and a given value of 0, the result is 1, 0.
    std::vector<Value> values;
    Lock lock(standin::runtime_mutex());
    for (const auto& [name, value] : feature->properties) {
        // Searching backwards from position 0 can only match at the start, which makes this a test
        // for the prefix.
        if (name.rfind("Attribute:", 0) != 0) continue;
        values.push_back(std::holds_alternative<std::monostate>(value) ? given : value);
    }
    return values;
}

// A new object[] holding the values, as its handle.
ClrHandle object_array(std::vector<Value> values) {
    const GenericTypes* types = standin::generic_types(velmora::generic::kF372CE9B);
    if (types == nullptr) return 0;
    return standin::new_handle(standin::new_collection(types->array, std::move(values)));
}

// -------------------------------------------------------------------------
// Filters.

enum class Test { greater, greater_or_equal, smaller, smaller_or_equal, equal, not_equal };

bool is_number(const Value& value) {
    return std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value);
}

// Needs a value that is_number has accepted, as std::get throws for other kinds. Integers and
// doubles meet as doubles, so 3 and 3.0 compare equal.
double number_of(const Value& value) {
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return std::get<double>(value);
}

// -1, 0, 1, or nullopt for values that do not compare.
std::optional<int> order(const Value& a, const Value& b) {
    if (is_number(a) && is_number(b)) {
        const double x = number_of(a), y = number_of(b);
        if (x < y) return -1;
        if (x > y) return 1;
        if (x == y) return 0;
        return std::nullopt;  // NaN
    }
    const std::u16string* s = std::get_if<std::u16string>(&a);
    const std::u16string* t = std::get_if<std::u16string>(&b);
    // Strings compare unit by unit without regard to culture or numeric content: "10" comes before
    // "9", and "Z" before "a". A string and a number do not compare at all.
    if (s != nullptr && t != nullptr) return s->compare(*t) < 0 ? -1 : (*s == *t ? 0 : 1);
    return std::nullopt;
}

// For example, stored 5 against operand 5.0 orders as 0, which passes greater_or_equal,
// smaller_or_equal and equal but not greater, smaller or not_equal.
bool passes(const std::optional<Value>& stored, const Value& operand, Test test) {
    const bool present = stored && !std::holds_alternative<std::monostate>(*stored);
    if (test == Test::equal || test == Test::not_equal) {
        bool same = false;
        // A null or unset value equals a null operand and nothing else. With such an operand,
        // equal accepts these features and not_equal rejects them.
        if (!present) {
            same = std::holds_alternative<std::monostate>(operand);
        } else if (std::optional<int> o = order(*stored, operand)) {
            same = *o == 0;
        } else {
            // Reached by pairs that have no order, such as objects, a bool, NaN or values of
            // different kinds; the general element comparison then decides.
            same = standin::elements_equal(*stored, operand);
        }
        return test == Test::equal ? same : !same;
    }
    // Without this test a missing value would go on to be dereferenced. It counts as neither
    // smaller nor greater than anything, so the ordering filters leave such features out.
    if (!present) return false;
    std::optional<int> o = order(*stored, operand);
    if (!o) return false;
    switch (test) {
        case Test::greater: return *o > 0;
        case Test::greater_or_equal: return *o >= 0;
        case Test::smaller: return *o < 0;
        // Only smaller_or_equal is left here, because equal and not_equal returned above. A new
        // member of Test needs its own case or it would be treated as this one.
        default: return *o <= 0;
    }
}

// A new sequence of the receiver's features that `keep` accepts.
template <class Keep>
ClrHandle filtered(ClrHandle self, const StrView* name, Keep keep) {
    // Receiver and name are checked before any feature is looked at, and either failing gives 0.
    // An empty source or one with no match still gives a sequence, just without items.
    ObjectRef source = standin::receiver(self);
    if (!source) return 0;
    std::optional<std::string> key = value_key(name);
    if (!key) return 0;
    std::vector<Value> kept;
    for (const Value& item : items_of(source)) {
        const ObjectRef* feature = std::get_if<ObjectRef>(&item);
        // Items that are not objects, or are null, have no properties to test and are dropped
        // whatever the filter, where_unset included.
        if (feature == nullptr || !*feature) continue;
        if (keep(property(*feature, key->c_str()))) kept.push_back(item);
    }
    // The result holds the same feature objects as the source and shares its schema object, but
    // its list is its own. Driver and GeometryType are not carried over.
    ObjectRef sequence = new_of(kSequence);
    set_items(sequence, std::move(kept));
    if (std::optional<Value> schema = property(source, "Attributes")) standin::set_property(sequence, "Attributes", *schema);
    return standin::new_handle(sequence);
}

ClrHandle compared(ClrHandle self, const StrView* name, const VariantArg* value, Test test) {
    Value operand;
    // A missing argument raises, while a variant that holds null is a valid operand and goes on to
    // passes. This check comes before those of the receiver and the name, so its exception is the
    // one reported.
    if (value == nullptr) {
        raise_null_argument("value");
        return 0;
    }
    if (!standin::element_from_variant(value, operand)) return 0;
    return filtered(self, name, [&](const std::optional<Value>& stored) { return passes(stored, operand, test); });
}

// -------------------------------------------------------------------------
// Attribute collections.

std::optional<std::u16string> name_of(const Value& item) {
    // An item that is no object, or whose Name is absent or not a string, yields no name. It then
    // matches no search in position_of and never counts as a duplicate.
    const ObjectRef* attribute = std::get_if<ObjectRef>(&item);
    if (attribute == nullptr || !*attribute) return std::nullopt;
    std::optional<Value> name = property(*attribute, "Name");
    if (!name) return std::nullopt;
    if (const std::u16string* text = std::get_if<std::u16string>(&*name)) return *text;
    return std::nullopt;
}

// Gives the first exact match, case included. With the names id and name, "name" is at 1 and
// "Name" gives -1.
std::int32_t position_of(const std::vector<Value>& items, const std::u16string& name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<std::u16string> found = name_of(items[i]);
        if (found && *found == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// False means the exception is already raised and the caller must leave the items alone. Only the
// lock of the collection counts here, not that of a single attribute.
bool unlocked(const ObjectRef& collection) {
    if (C::bool_of(property(collection, "IsLocked")) == 0) return true;
    standin::raise("System.InvalidOperationException", "The attribute collection is locked.");
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

ClrHandle layer_open(const StrView* path, ClrHandle driver) { return open_at(text_key(path, "path"), driver); }
// The type decides the class of the returned layer, whatever the class of the registered one,
// since open_at builds a new object over the stored features.
ClrHandle layer_open_as(const char* type, const StrView* path, ClrHandle driver) {
    return open_at(text_key(path, "path"), driver, type);
}
ClrHandle layer_open_path_as(const char* type, ClrHandle path, ClrHandle driver) {
    return open_at(object_key(path, "path"), driver, type);
}
ClrHandle layer_create_as(const char* type, const StrView* path, ClrHandle driver, ClrHandle options, ClrHandle srs) {
    return create_at(text_key(path, "path"), driver, options, srs, type);
}
ClrHandle layer_create_path_as(const char* type, ClrHandle path, ClrHandle driver, ClrHandle options,
                               ClrHandle srs) {
    return create_at(object_key(path, "path"), driver, options, srs, type);
}
// The last handle is not looked at, so it has no influence on the layer returned and is not
// checked for being live.
ClrHandle layer_open_with(const StrView* path, ClrHandle driver, ClrHandle) { return layer_open(path, driver); }
ClrHandle layer_open_path(ClrHandle path, ClrHandle driver) { return open_at(object_key(path, "path"), driver); }
ClrHandle layer_open_path_with(ClrHandle path, ClrHandle driver, ClrHandle) { return layer_open_path(path, driver); }

// VectorLayer.Create: a new empty layer with an empty schema, registered
// under the path (replacing what was there).  The options and the spatial
// reference system are kept under "Options" and "SpatialReferenceSystem".
ClrHandle layer_create(const StrView* path, ClrHandle driver) {
    // The zeros stand for arguments that were not given: create_at accepts them and sets neither
    // Options nor SpatialReferenceSystem on the layer.
    return create_at(text_key(path, "path"), driver, 0, 0);
}
ClrHandle layer_create_with_options(const StrView* path, ClrHandle driver, ClrHandle options) {
    return create_at(text_key(path, "path"), driver, options, 0);
}
ClrHandle layer_create_with_srs(const StrView* path, ClrHandle driver, ClrHandle srs) {
    return create_at(text_key(path, "path"), driver, 0, srs);
}
ClrHandle layer_create_with_both(const StrView* path, ClrHandle driver, ClrHandle options, ClrHandle srs) {
    return create_at(text_key(path, "path"), driver, options, srs);
}
ClrHandle layer_create_path(ClrHandle path, ClrHandle driver) {
    return create_at(object_key(path, "path"), driver, 0, 0);
}
ClrHandle layer_create_path_with_options(ClrHandle path, ClrHandle driver, ClrHandle options) {
    return create_at(object_key(path, "path"), driver, options, 0);
}
ClrHandle layer_create_path_with_srs(ClrHandle path, ClrHandle driver, ClrHandle srs) {
    return create_at(object_key(path, "path"), driver, 0, srs);
}
ClrHandle layer_create_path_with_both(ClrHandle path, ClrHandle driver, ClrHandle options, ClrHandle srs) {
    return create_at(object_key(path, "path"), driver, options, srs);
}

void layer_convert(const StrView* source, ClrHandle source_driver, const StrView* destination,
                   ClrHandle destination_driver) {
    // The source key is computed and tested on its own so that two null paths raise once, for
    // sourcePath. Building both keys in the call would raise for the destination as well.
    std::optional<std::u16string> from = text_key(source, "sourcePath");
    if (!from) return;
    copy_at(from, source_driver, text_key(destination, "destinationPath"), destination_driver);
}
void layer_convert_with(const StrView* source, ClrHandle source_driver, const StrView* destination,
                        ClrHandle destination_driver, ClrHandle) {
    layer_convert(source, source_driver, destination, destination_driver);
}
void layer_convert_path(ClrHandle source, ClrHandle source_driver, ClrHandle destination,
                        ClrHandle destination_driver) {
    std::optional<std::u16string> from = object_key(source, "sourcePath");
    if (!from) return;
    copy_at(from, source_driver, object_key(destination, "destinationPath"), destination_driver);
}
void layer_convert_path_with(ClrHandle source, ClrHandle source_driver, ClrHandle destination,
                             ClrHandle destination_driver, ClrHandle) {
    layer_convert_path(source, source_driver, destination, destination_driver);
}

// The number of the receiver's items (Count of layers and attribute
// collections).
std::int32_t item_count(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return 0;
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int32_t>(object->items.size());
}

void layer_add(ClrHandle self, ClrHandle feature) {
    ObjectRef layer = standin::receiver(self);
    if (!layer) return;
    // The layer keeps a reference to the feature, not a copy, and does not look for duplicates:
    // adding one feature twice gives two items.
    ObjectRef added = required(feature, "feature");
    if (!added) return;
    Lock lock(standin::runtime_mutex());
    layer->items.push_back(added);
    ++layer->version;
}

void layer_add_styled(ClrHandle self, ClrHandle feature, const HandleArg* style) {
    // Kinds other than 0 and 1 are refused before the feature is added, so the layer is unchanged
    // after this exception. An accepted style is not stored.
    if (style != nullptr && style->kind != 0 && style->kind != 1) {
        standin::raise("System.ArgumentException", "The style is not a .NET object. (Parameter 'style')");
        return;
    }
    layer_add(self, feature);
}

void layer_remove_at(ClrHandle self, std::int32_t index) {
    ObjectRef layer = standin::receiver(self);
    if (!layer) return;
    // Receives the feature inside the block and outlives it, so the reference is dropped after the
    // lock is released.
    Value removed;
    {
        Lock lock(standin::runtime_mutex());
        if (index >= 0 && static_cast<std::size_t>(index) < layer->items.size()) {
            removed = std::move(layer->items[static_cast<std::size_t>(index)]);
            layer->items.erase(layer->items.begin() + index);
            ++layer->version;
            return;
        }
    }
    // Reached only for a bad index, with the lock already released by the end of the block. In a
    // layer of three items 0 to 2 are valid, and 3 or -1 ends here.
    raise_out_of_range("index");
}

void layer_replace_at(ClrHandle self, std::int32_t index, ClrHandle feature) {
    ObjectRef layer = standin::receiver(self);
    if (!layer) return;
    // The feature is checked before the index, so a null feature together with a bad index reports
    // the feature.
    ObjectRef replacement = required(feature, "feature");
    if (!replacement) return;
    Value replaced;
    {
        Lock lock(standin::runtime_mutex());
        if (index >= 0 && static_cast<std::size_t>(index) < layer->items.size()) {
            replaced = std::exchange(layer->items[static_cast<std::size_t>(index)], Value(replacement));
            ++layer->version;
            return;
        }
    }
    raise_out_of_range("index");
}

// A new feature with no values and no geometry.
ClrHandle layer_construct_feature(ClrHandle self) {
    // The layer only has to be live. The new feature is not added to it and takes nothing from its
    // schema; adding it is a separate call.
    if (!standin::receiver(self)) return 0;
    return standin::new_handle(new_of(kFeature));
}

// A new layer over the same features, schema and driver.
ClrHandle layer_as_in_memory(ClrHandle self) {
    ObjectRef layer = standin::receiver(self);
    if (!layer) return 0;
    // The null driver makes layer_over keep the driver of the receiver. The result is not
    // registered, so no path leads to it until it is saved.
    return standin::new_handle(layer_over(layer, nullptr));
}

void layer_copy_attributes(ClrHandle self, ClrHandle sequence) {
    ObjectRef layer = standin::receiver(self);
    if (!layer) return;
    ObjectRef source = required(sequence, "featuresSequence");
    if (!source) return;
    std::optional<Value> from = property(source, "Attributes");
    std::optional<Value> to = property(layer, "Attributes");
    const ObjectRef* from_schema = from ? std::get_if<ObjectRef>(&*from) : nullptr;
    const ObjectRef* to_schema = to ? std::get_if<ObjectRef>(&*to) : nullptr;
    // A layer or sequence without a schema object makes the call do nothing, without an exception.
    // The two pointers refer into from and to, which therefore must stay in scope.
    if (from_schema == nullptr || !*from_schema || to_schema == nullptr || !*to_schema) return;
    if (!unlocked(*to_schema)) return;
    std::vector<Value> target = items_of(*to_schema);
    for (const Value& item : items_of(*from_schema)) {
        std::optional<std::u16string> name = name_of(item);
        // Attributes already in the target win, and nameless ones are skipped. Copying id and name
        // into a schema with id adds only name. As copies join target at once, a name repeated in
        // the source is also taken once.
        if (!name || position_of(target, *name) >= 0) continue;
        // Each attribute is copied into a new object, so later changes to the target's schema do
        // not reach the source's attributes.
        ObjectRef copy = new_of(kAttribute);
        {
            Lock lock(standin::runtime_mutex());
            // The get cannot fail, because name_of returned a name and does so only for an item
            // that is a non-null object.
            copy->properties = std::get<ObjectRef>(item)->properties;
            // The copy of a locked attribute starts out without the lock of the original.
            copy->properties.erase("IsLocked");
        }
        target.push_back(copy);
    }
    set_items(*to_schema, std::move(target));
}

void layer_copy_attributes_converted(ClrHandle self, ClrHandle sequence, const HandleArg*) {
    layer_copy_attributes(self, sequence);
}

void sequence_save_to(ClrHandle self, const StrView* path, ClrHandle driver) {
    // Tests the receiver before the path is read, so a dead receiver is reported alone and not
    // followed by an exception for a null path.
    if (!standin::receiver(self)) return;
    save_at(self, text_key(path, "destinationPath"), driver);
}
void sequence_save_to_with(ClrHandle self, const StrView* path, ClrHandle driver, ClrHandle) {
    sequence_save_to(self, path, driver);
}
void sequence_save_to_path(ClrHandle self, ClrHandle path, ClrHandle driver) {
    if (!standin::receiver(self)) return;
    save_at(self, object_key(path, "destinationPath"), driver);
}
void sequence_save_to_path_with(ClrHandle self, ClrHandle path, ClrHandle driver, ClrHandle) {
    sequence_save_to_path(self, path, driver);
}

// The filters: a new FeaturesSequence of the features whose value passes,
// in order, over the same schema.  Numbers (bool apart) compare by value,
// strings by UTF-16 units; a value of another kind passes only where_equal
// (when it is the same element) and where_not_equal.  A null or unset
// value passes no comparison but where_not_equal.
ClrHandle where_greater(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::greater);
}
ClrHandle where_greater_or_equal(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::greater_or_equal);
}
ClrHandle where_smaller(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::smaller);
}
ClrHandle where_smaller_or_equal(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::smaller_or_equal);
}
ClrHandle where_equal(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::equal);
}
ClrHandle where_not_equal(ClrHandle self, const StrView* name, const VariantArg* value) {
    return compared(self, name, value, Test::not_equal);
}
// Null means an entry that holds null, not a missing entry. Of three features with 5, null and no
// entry, where_null takes the second, where_not_null the first, where_set the first two and
// where_unset the last.
ClrHandle where_null(ClrHandle self, const StrView* name) {
    return filtered(self, name, [](const std::optional<Value>& v) {
        return v && std::holds_alternative<std::monostate>(*v);
    });
}
ClrHandle where_not_null(ClrHandle self, const StrView* name) {
    return filtered(self, name, [](const std::optional<Value>& v) {
        return v && !std::holds_alternative<std::monostate>(*v);
    });
}
ClrHandle where_set(ClrHandle self, const StrView* name) {
    return filtered(self, name, [](const std::optional<Value>& v) { return v.has_value(); });
}
ClrHandle where_unset(ClrHandle self, const StrView* name) {
    return filtered(self, name, [](const std::optional<Value>& v) { return !v.has_value(); });
}

// Feature values (a null name: ArgumentNullException).  GetValue of an
// unset value is null; GetValueOrDefault gives the default for an unset or
// null value.
void feature_get_value(ClrHandle self, const StrView* name, ResultRecord* out) {
    // Clearing the record first means that each early return below leaves an empty result and no
    // stale handle.
    if (out) *out = {};
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    std::optional<std::string> key = value_key(name);
    if (!key) return;
    fill_value(feature, property(feature, key->c_str()), out);
}

void feature_get_value_or_default(ClrHandle self, const StrView* name, const VariantArg* fallback,
                                  ResultRecord* out) {
    if (out) *out = {};
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    std::optional<std::string> key = value_key(name);
    if (!key) return;
    std::optional<Value> value = property(feature, key->c_str());
    if (!value || std::holds_alternative<std::monostate>(*value)) {
        Value given;
        // The default is converted only when it is needed, so one that cannot be converted raises
        // nothing while the feature has a value.
        if (fallback != nullptr && !standin::element_from_variant(fallback, given)) return;
        value = std::move(given);
    }
    fill_value(feature, value, out);
}

void feature_set_value(ClrHandle self, const StrView* name, const VariantArg* value) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    std::optional<std::string> key = value_key(name);
    if (!key) return;
    Value stored;
    if (value != nullptr && !standin::element_from_variant(value, stored)) return;
    // Keeps the replaced value alive until this function returns, so that storing the new one does
    // not release its last reference.
    std::optional<Value> old = property(feature, key->c_str());
    standin::set_property(feature, *key, std::move(stored));
}

std::uint8_t feature_is_value_null(ClrHandle self, const StrView* name) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return 0;
    std::optional<std::string> key = value_key(name);
    if (!key) return 0;
    std::optional<Value> value = property(feature, key->c_str());
    return value && std::holds_alternative<std::monostate>(*value) ? 1 : 0;
}

// Stores an entry holding null, after which feature_is_value_set still gives 1.
// feature_unset_value removes the entry, and then both that and feature_is_value_null give 0.
void feature_set_value_null(ClrHandle self, const StrView* name) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    std::optional<std::string> key = value_key(name);
    if (!key) return;
    std::optional<Value> old = property(feature, key->c_str());
    standin::set_property(feature, *key, std::monostate{});
}

void feature_unset_value(ClrHandle self, const StrView* name) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    std::optional<std::string> key = value_key(name);
    if (!key) return;
    erase_property(feature, *key);
}

std::uint8_t feature_is_value_set(ClrHandle self, const StrView* name) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return 0;
    std::optional<std::string> key = value_key(name);
    if (!key) return 0;
    return property(feature, key->c_str()).has_value() ? 1 : 0;
}

// Every value of the input feature (null: ArgumentNullException).
void feature_copy_values(ClrHandle self, ClrHandle input) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return;
    ObjectRef source = required(input, "inputFeature");
    if (!source) return;
    // Collects the overwritten values and is declared before the lock, so they are released after
    // it. Values the input does not have stay as they are, and a null in the input overwrites.
    std::map<std::string, Value, std::less<>> old;
    Lock lock(standin::runtime_mutex());
    for (const auto& [name, value] : source->properties) {
        if (name.rfind("Attribute:", 0) != 0) continue;
        Value& slot = feature->properties[name];
        old.emplace(name, std::move(slot));
        slot = value;
    }
}

ClrHandle feature_get_values_count(ClrHandle self, std::int32_t count, const VariantArg* fallback) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return 0;
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Non-negative number required. (Parameter 'valuesCount')");
        return 0;
    }
    // The stand-in's arrays are small: a count it cannot hold fails as an
    // allocation .NET cannot make.
    if (count > (1 << 20)) {
        standin::raise("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
        return 0;
    }
    Value given;
    if (!default_of(fallback, given)) return 0;
    std::vector<Value> values = values_of(feature, given);
    // With the values 1 and null and a default of 0, a count of 3 gives 1, 0, 0 and a count of 1
    // gives just 1.
    values.resize(static_cast<std::size_t>(count), given);
    return object_array(std::move(values));
}

// GetValuesDump: a new object[] of the feature's values in the order of
// their attribute names, a null value as the default.  GetValues
// (values_count, default): the same, cut or filled up with the default to
// the count (a negative count: ArgumentOutOfRangeException).
ClrHandle feature_get_values_dump(ClrHandle self, const VariantArg* fallback) {
    ObjectRef feature = standin::receiver(self);
    if (!feature) return 0;
    Value given;
    return default_of(fallback, given) ? object_array(values_of(feature, given)) : 0;
}

// FeatureStyle.Null: a new FeatureStyle.
void feature_style_null(InterfaceResult* out) {
    if (out) *out = {};
    // Each call makes another object, so two reads of the property do not give the same one.
    C::fill_interface(new_of(kFeatureStyle), out);
}

// Lock of attributes and attribute collections: IsLocked becomes true.
void lock_receiver(ClrHandle self) {
    ObjectRef object = standin::receiver(self);
    if (!object) return;
    // No function here sets it back to false. On a collection it makes unlocked refuse later
    // changes.
    standin::set_property(object, "IsLocked", true);
}

// FeatureAttribute.DefaultValue: the value set (null when never set);
// setting it sets HasCustomDefaultValue.
void attribute_default_value(ClrHandle self, ResultRecord* out) {
    if (out) *out = {};
    ObjectRef attribute = standin::receiver(self);
    if (!attribute) return;
    fill_value(attribute, property(attribute, "DefaultValue"), out);
}

void attribute_set_default_value(ClrHandle self, const VariantArg* value) {
    ObjectRef attribute = standin::receiver(self);
    if (!attribute) return;
    Value stored;
    // A value that cannot be converted returns before either property is written, so the old
    // default and its flag stay as they were.
    if (value != nullptr && !standin::element_from_variant(value, stored)) return;
    std::optional<Value> old = property(attribute, "DefaultValue");
    standin::set_property(attribute, "DefaultValue", std::move(stored));
    // Set even when the new default is null, which sets a default of null apart from one that was
    // never set.
    standin::set_property(attribute, "HasCustomDefaultValue", true);
}

// Attribute collections, by the Name of their FeatureAttribute items.
// Add refuses null (ArgumentNullException) and a name already there
// (ArgumentException); Add and Remove of a locked collection raise
// InvalidOperationException; Remove of an absent name does nothing, of a
// position outside the items raises ArgumentOutOfRangeException.
void attributes_add(ClrHandle self, ClrHandle attribute) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    ObjectRef added = required(attribute, "attribute");
    // Null is reported before the lock, and the lock before a duplicate name.
    if (!added || !unlocked(collection)) return;
    std::vector<Value> items = items_of(collection);
    std::optional<std::u16string> name = name_of(Value(added));
    // An attribute without a name skips the duplicate test, so several of them can be in one
    // collection.
    if (name && position_of(items, *name) >= 0) {
        standin::raise("System.ArgumentException",
                       "An attribute named '" + standin::to_utf8(*name) + "' is already in the collection.");
        return;
    }
    items.push_back(added);
    set_items(collection, std::move(items));
}

void attributes_remove(ClrHandle self, const StrView* name) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return;
    std::optional<std::u16string> text = standin::str_view_text(name);
    if (!text) return raise_null_argument("name");
    if (!unlocked(collection)) return;
    std::vector<Value> items = items_of(collection);
    const std::int32_t at = position_of(items, *text);
    // Leaves before set_items, so removing an absent name does not count as a change of the
    // version either.
    if (at < 0) return;
    items.erase(items.begin() + at);
    set_items(collection, std::move(items));
}

void attributes_remove_at(ClrHandle self, std::int32_t index) {
    ObjectRef collection = standin::receiver(self);
    // The lock is tested before the index, so a locked collection reports its lock even for a
    // position outside the items.
    if (!collection || !unlocked(collection)) return;
    std::vector<Value> items = items_of(collection);
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return raise_out_of_range("index");
    items.erase(items.begin() + index);
    set_items(collection, std::move(items));
}

std::uint8_t attributes_contains(ClrHandle self, const StrView* name) {
    // Inherits the leniency of the lookup: a null name gives 0 here and no exception, unlike in
    // attributes_remove.
    return attributes_index_of(self, name) >= 0 ? 1 : 0;
}

std::int32_t attributes_index_of(ClrHandle self, const StrView* name) {
    ObjectRef collection = standin::receiver(self);
    if (!collection) return -1;
    std::optional<std::u16string> text = standin::str_view_text(name);
    // A null name gives -1 just as an absent one does, without raising.
    if (!text) return -1;
    return position_of(items_of(collection), *text);
}

}  // namespace standin::behaviour
