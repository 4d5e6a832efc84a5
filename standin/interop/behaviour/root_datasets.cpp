// Datasets, paths and node links of velmora.terrik on the .NET side
// (root_datasets.h).
#include "standin/interop/behaviour/root_datasets.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/root_root_names.h"
#include "standin/interop/root_root_behaviour.h"

#include <string>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kDataset = ::standin::names::Dataset;
constexpr const char* kVectorLayer = ::standin::names::VectorLayer;
constexpr const char* kExtent = ::standin::names::Extent;
constexpr const char* kAbstractPath = ::standin::names::AbstractPath;
// The separator is stored as the character's code, 47, in the integer form that the Separator
// property carries.
constexpr std::int64_t kSlash = u'/';

// The type is looked up first, and a bare one with no namespace of bases is defined just when the
// lookup gives null. The object can therefore be made whether or not the type is already
// registered.
ObjectRef new_of(const char* type_name) {
    const TypeInfo* type = standin::find_type(type_name);
    if (type == nullptr) type = standin::define_type(type_name, "", {}, false);
    return standin::new_object(type);
}

// The text of a str argument, or nullopt after raising ArgumentNullException.
std::optional<std::u16string> required_text(const StrView* view, const char* parameter) {
    // Raising here does not leave the function: it returns nullopt, and the caller must test for
    // that and return at once with its own empty result.
    std::optional<std::u16string> text = standin::str_view_text(view);
    if (!text) interop::raise_null(parameter);
    return text;
}

// A property that is absent, null or not text comes out as the empty text, so callers can't tell
// these cases apart. A search for the name "" therefore matches an object that has no such
// property at all.
std::u16string text_property(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    if (value) {
        if (const std::u16string* text = std::get_if<std::u16string>(&*value)) return *text;
    }
    return {};
}

// The items are copied under the lock and the copy is returned. Callers loop over it, index it or
// recurse from it without holding the lock, and a change to the copy reaches the object just when
// set_items puts it back.
std::vector<Value> items_of(const ObjectRef& object) {
    standin::Lock lock(standin::runtime_mutex());
    return object->items;
}

// The new list and the raised version are written under one lock, so a reader that takes the lock
// can't see one without the other. Any new way of changing items here should raise the version
// too.
void set_items(const ObjectRef& object, std::vector<Value> items) {
    standin::Lock lock(standin::runtime_mutex());
    object->items = std::move(items);
    ++object->version;
}

// The append is done in place under a single lock. Building it from items_of and set_items would
// take the lock twice, and an append made by another thread in between would be lost.
void append_item(const ObjectRef& object, Value item) {
    standin::Lock lock(standin::runtime_mutex());
    object->items.push_back(std::move(item));
    ++object->version;
}

// An item that is null or holds a number or text gives a null reference, which callers test before
// using it.
ObjectRef object_item(const Value& value) {
    const ObjectRef* object = std::get_if<ObjectRef>(&value);
    return object ? *object : nullptr;
}

ClrHandle handle_to(const ObjectRef& object) { return object ? standin::new_handle(object) : 0; }

// The check raises by itself, so a caller just returns its empty result on false. With three
// items, 0 to 2 pass, while -1 and 3 raise.
bool index_in(std::int32_t index, std::size_t size) {
    if (index >= 0 && static_cast<std::size_t>(index) < size) return true;
    standin::raise("System.ArgumentOutOfRangeException",
                   "Index was out of range. Must be non-negative and less than the size of the collection. "
                   "(Parameter 'index', value " + std::to_string(index) + ")");
    return false;
}

// A new collection of a generic shape of an element code over the values.
void fill_collection(const TypeInfo* type, std::vector<Value> items, ResultRecord* out) {
    // The record must not be null here; callers test it first. The token comes from the type of
    // the collection just made, so that handle and token describe the same object.
    ObjectRef collection = standin::new_collection(type, std::move(items));
    out->kind = 0;
    out->handle = standin::new_handle(collection);
    out->type_token = collection->type->token;
}

// ---------------------------------------------------------------------------
// Datasets

ClrHandle open_dataset(Value path, ClrHandle driver, ClrHandle options) {
    // No file is touched, so a path that does not exist still gives a dataset. Driver is set even
    // for handle 0, while Options is left unset when its handle is 0.
    ObjectRef dataset = new_of(kDataset);
    standin::set_property(dataset, "Path", std::move(path));
    standin::set_property(dataset, "Driver", C::handle_value(driver));
    if (options != 0) standin::set_property(dataset, "Options", C::handle_value(options));
    return standin::new_handle(dataset);
}

// A handle that yields no object gives a null value without an exception, whereas an object with
// no Location gives the empty text.
Value location_of(ClrHandle path) {
    ObjectRef object = standin::object_of(path);
    if (!object) return {};
    return text_property(object, "Location");
}

ClrHandle create_layer(ClrHandle self, const StrView* name, ClrHandle options, ClrHandle srs) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return 0;
    ObjectRef layer = new_of(kVectorLayer);
    std::optional<std::u16string> given = standin::str_view_text(name);
    // The position is taken before the layer is appended, so the number in a default name is the
    // index the layer is about to get: with two layers held, the new one is "layer2". A name that
    // was given, even an empty one, is used as it stands.
    const std::size_t position = items_of(dataset).size();
    standin::set_property(layer, "Name", given ? *given : u"layer" + standin::from_utf8(std::to_string(position)));
    if (options != 0) standin::set_property(layer, "Options", C::handle_value(options));
    if (srs != 0) standin::set_property(layer, "SpatialReferenceSystem", C::handle_value(srs));
    // The dataset and the returned handle refer to the same layer object, so a later rename
    // through the dataset shows through the handle as well.
    append_item(dataset, layer);
    return standin::new_handle(layer);
}

// The position of the layer of that name, or -1.
std::int32_t position_of(const ObjectRef& dataset, const std::u16string& name) {
    // The search runs from the front and compares the texts exactly, case included. Where several
    // layers share a name, the one with the lowest position is found; null items are passed over
    // but still count as positions.
    std::vector<Value> layers = items_of(dataset);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        ObjectRef layer = object_item(layers[i]);
        if (layer && text_property(layer, "Name") == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

ClrHandle layer_named(ClrHandle self, const StrView* name) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return 0;
    std::optional<std::u16string> text = required_text(name, "name");
    if (!text) return 0;
    const std::int32_t at = position_of(dataset, *text);
    // An unknown name answers 0 with no exception, unlike removing or renaming, which raise for
    // it. A null name has already raised above.
    return at < 0 ? 0 : handle_to(object_item(items_of(dataset)[at]));
}

ClrHandle layer_at(ClrHandle self, std::int32_t index) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return 0;
    // The bounds check and the access use the same copy of the items, so the index stays valid
    // even if another thread removes a layer meanwhile.
    std::vector<Value> layers = items_of(dataset);
    if (!index_in(index, layers.size())) return 0;
    return handle_to(object_item(layers[index]));
}

// ---------------------------------------------------------------------------
// Paths

ObjectRef new_path(std::u16string location) { return new_path_of(kAbstractPath, std::move(location)); }

// The position of the extension's dot in the file name part, or npos.
std::size_t extension_dot(const std::u16string& location) {
    // A dot before the last slash belongs to a directory and does not count. In "a/b.tif" the dot
    // is at 3 and the slash at 1, so 3 is returned; in "a.b/c" the dot at 1 lies before the slash
    // at 3, so npos is. A leading dot counts: "a/.x" gives 2.
    const std::size_t slash = location.rfind(u'/');
    const std::size_t dot = location.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return std::u16string::npos;
    return dot;
}

std::u16string file_name(const std::u16string& location) {
    // Just '/' divides a location, not a backslash. "a/b.tif" gives "b.tif", "a/" gives the empty
    // text, and a location without a slash is returned whole.
    const std::size_t slash = location.rfind(u'/');
    return slash == std::u16string::npos ? location : location.substr(slash + 1);
}

// The getters of file name and extension share this step and differ in the function they pass. It
// is a plain function pointer, so a lambda given here must not capture anything.
PyObjectRef location_part(ClrHandle self, std::u16string (*part)(const std::u16string&)) {
    ObjectRef path = standin::receiver(self);
    if (!path) return nullptr;
    return standin::build_py_str(part(text_property(path, "Location")));
}

// A str or stream array argument's items (C::collection_items): null gives
// none.  False after raising.
bool read_array(int code, const HandleArg* arg, std::vector<Value>& out) {
    return C::collection_items(code, C::CollectionWord::array, arg, out);
}

// ---------------------------------------------------------------------------
// Node links

void collect_named(const ObjectRef& node, const std::u16string& name, std::vector<Value>& out, int depth) {
    // node_add_child does not look for cycles, so a node can end up below itself. This limit turns
    // such an endless descent into a NestingTooDeep exception instead of a stack overflow.
    if (depth > standin::kMaxNesting) throw standin::NestingTooDeep();
    for (const Value& item : items_of(node)) {
        ObjectRef child = object_item(item);
        if (!child) continue;
        // A match is added before its own children are searched, so a parent comes before its
        // descendants, and a whole branch before the next sibling. node_find_node_by_name relies
        // on this order when it takes the first entry. Children of a match are searched too.
        if (text_property(child, "NodeName") == name) out.push_back(child);
        collect_named(child, name, out, depth + 1);
    }
}

const TypeInfo* node_array_type() {
    return standin::generic_types(velmora::generic::kC3CCC160)->array;
}

}  // namespace

// Datasets.  A dataset holds its layers (Velmora.Terrik.VectorLayer objects
// with the property Name) in its items, in order.  Open and Create keep the
// path (Path: the text, or the Location of a path object), the driver
// (Driver) and the options (Options) given.
ClrHandle dataset_open_str(const StrView* path, ClrHandle driver) {
    // A null path is kept as a null Path here and does not raise, unlike
    // abstract_path_from_local_path.
    std::optional<std::u16string> text = standin::str_view_text(path);
    return open_dataset(text ? Value(*text) : Value(), driver, 0);
}

// The location text is copied when the dataset is made, so a later change to the path object does
// not alter the dataset's Path.
ClrHandle dataset_open_path(ClrHandle path, ClrHandle driver) { return open_dataset(location_of(path), driver, 0); }

ClrHandle dataset_open_str_options(const StrView* path, ClrHandle driver, ClrHandle options) {
    std::optional<std::u16string> text = standin::str_view_text(path);
    return open_dataset(text ? Value(*text) : Value(), driver, options);
}

ClrHandle dataset_open_path_options(ClrHandle path, ClrHandle driver, ClrHandle options) {
    return open_dataset(location_of(path), driver, options);
}

// CreateLayer appends a new layer named as given ("layer<N>" when no name
// is given, N its position), keeping the options and the spatial reference
// system given, and answers a new handle of it.
ClrHandle dataset_create_layer(ClrHandle self) { return create_layer(self, nullptr, 0, 0); }

ClrHandle dataset_create_layer_srs(ClrHandle self, ClrHandle srs) { return create_layer(self, nullptr, 0, srs); }

ClrHandle dataset_create_layer_options_srs(ClrHandle self, ClrHandle options, ClrHandle srs) {
    return create_layer(self, nullptr, options, srs);
}

ClrHandle dataset_create_layer_name_srs(ClrHandle self, const StrView* name, ClrHandle srs) {
    return create_layer(self, name, 0, srs);
}

ClrHandle dataset_create_layer_name_options_srs(ClrHandle self, const StrView* name, ClrHandle options,
                                                ClrHandle srs) {
    return create_layer(self, name, options, srs);
}

// The layer at an index (System.ArgumentOutOfRangeException outside) or of
// a name (null when none has it; a null name raises
// System.ArgumentNullException).
PyObjectRef dataset_get_layer_name(ClrHandle self, std::int32_t index) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return nullptr;
    std::vector<Value> layers = items_of(dataset);
    if (!index_in(index, layers.size())) return nullptr;
    ObjectRef layer = object_item(layers[index]);
    // An item that is no object still has a valid index, so it answers the empty text rather than
    // failing.
    return standin::build_py_str(layer ? text_property(layer, "Name") : std::u16string());
}

ClrHandle dataset_open_layer(ClrHandle self, const StrView* name, ClrHandle) { return layer_named(self, name); }

ClrHandle dataset_open_layer_at(ClrHandle self, std::int32_t index, ClrHandle) { return layer_at(self, index); }

// Editing uses the same lookup as opening and ignores the other arguments. Both give a handle of
// the layer the dataset holds, not of a copy.
ClrHandle dataset_edit_layer(ClrHandle self, const StrView* name, ClrHandle, ClrHandle) {
    return layer_named(self, name);
}

ClrHandle dataset_edit_layer_at(ClrHandle self, std::int32_t index, ClrHandle, ClrHandle) {
    return layer_at(self, index);
}

// Removing a name no layer has raises System.ArgumentException.
void dataset_remove_layer(ClrHandle self, const StrView* name) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return;
    std::optional<std::u16string> text = required_text(name, "name");
    if (!text) return;
    const std::int32_t at = position_of(dataset, *text);
    if (at < 0) {
        standin::raise("System.ArgumentException", "The dataset has no layer '" + standin::to_utf8(*text) + "'.");
        return;
    }
    // The layer is erased from a copy, which then replaces the items and raises the version. Later
    // layers move down by one: removing "b" from a, b, c leaves c at index 1.
    std::vector<Value> layers = items_of(dataset);
    layers.erase(layers.begin() + at);
    set_items(dataset, std::move(layers));
}

void dataset_remove_layer_at(ClrHandle self, std::int32_t index) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return;
    std::vector<Value> layers = items_of(dataset);
    // The check must come before the erase, because erasing at an iterator outside the vector is
    // undefined behaviour in C++.
    if (!index_in(index, layers.size())) return;
    layers.erase(layers.begin() + index);
    set_items(dataset, std::move(layers));
}

std::uint8_t dataset_has_layer_with_name(ClrHandle self, const StrView* name) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return 0;
    std::optional<std::u16string> text = required_text(name, "name");
    // A null name raises and answers 0; the test of text comes first so that an empty optional is
    // not dereferenced. An unknown name answers 0 without an exception.
    return text && position_of(dataset, *text) >= 0 ? 1 : 0;
}

void dataset_rename_layer(ClrHandle self, const StrView* current_name, const StrView* new_name) {
    ObjectRef dataset = standin::receiver(self);
    if (!dataset) return;
    // Both names are checked before anything changes, the current one first, so when both are null
    // the exception names currentName. The new name is not compared with those of the other
    // layers.
    std::optional<std::u16string> current = required_text(current_name, "currentName");
    if (!current) return;
    std::optional<std::u16string> renamed = required_text(new_name, "newName");
    if (!renamed) return;
    const std::int32_t at = position_of(dataset, *current);
    if (at < 0) {
        standin::raise("System.ArgumentException", "The dataset has no layer '" + standin::to_utf8(*current) + "'.");
        return;
    }
    // The name is set on the layer object itself, so its position, the list of items and the
    // dataset's version stay as they were.
    standin::set_property(object_item(items_of(dataset)[at]), "Name", *renamed);
}

std::int32_t dataset_layers_count(ClrHandle self) {
    ObjectRef dataset = standin::receiver(self);
    return dataset ? static_cast<std::int32_t>(items_of(dataset).size()) : 0;
}

// Paths.  A path keeps its Location and Separator ('/'); one made from a
// stream keeps the stream (Stream: the .NET stream, or the Python object
// itself).  A null path or stream raises System.ArgumentNullException.
ClrHandle abstract_path_from_local_path(const StrView* path) {
    std::optional<std::u16string> text = required_text(path, "path");
    return text ? standin::new_handle(new_path(*text)) : 0;
}

ClrHandle abstract_path_from_stream(const HandleArg* stream) { return stream_path_of(kAbstractPath, stream); }

// The location is stored exactly as given, with no slashes added, removed or converted. The type
// name is a parameter so that other path classes can be built the same way.
ObjectRef new_path_of(const char* type_name, std::u16string location) {
    ObjectRef path = new_of(type_name);
    standin::set_property(path, "Location", std::move(location));
    standin::set_property(path, "Separator", kSlash);
    return path;
}

ClrHandle stream_path_of(const char* type_name, const HandleArg* stream) {
    // For kinds 0 and 1 a zero value means null. The test must come first, since below it the
    // value is used as a Python object for kind 2 and as a .NET handle for the other kinds.
    if (stream == nullptr || ((stream->kind == 0 || stream->kind == 1) && stream->value == 0)) {
        interop::raise_null("stream");
        return 0;
    }
    Value kept;
    if (stream->kind == 2) {
        ObjectRef python = standin::python_value(reinterpret_cast<PyObjectRef>(stream->value));
        if (!python) return 0;
        kept = python;
    } else {
        ObjectRef object = standin::object_of(static_cast<ClrHandle>(stream->value));
        if (!object) {
            standin::raise_invalid_handle(static_cast<ClrHandle>(stream->value));
            return 0;
        }
        kept = object;
    }
    // A stream brings no name, so Location is empty and the file name and extension getters answer
    // the empty text.
    ObjectRef path = new_path_of(type_name, u"");
    standin::set_property(path, "Stream", std::move(kept));
    return standin::new_handle(path);
}

void abstract_path_open(ClrHandle self, std::int32_t access, ResultRecord* out) {
    // The record is cleared before the receiver is checked, so a failed call leaves an empty
    // result rather than old contents.
    if (out) *out = {};
    ObjectRef path = standin::receiver(self);
    if (!path || !out) return;
    standin::set_property(path, "Access", static_cast<std::int64_t>(access));
    std::optional<Value> stream = standin::get_property(path, "Stream");
    // A path made from a stream hands out that same stream at each open, and the access asked for
    // does not change what it can do. A missing or null Stream goes on to the memory stream below.
    if (stream && std::holds_alternative<ObjectRef>(*stream)) {
        C::fill_record(stream, out);
        return;
    }
    // Access is read as bits, 1 for reading and 2 for writing, on top of seeking: 2 gives seek and
    // write, 3 gives all three. The new stream starts empty and is not kept on the path, so what
    // is written to it does not appear at the next open.
    std::uint32_t caps = kStreamSeek;
    if (access & 1) caps |= kStreamRead;
    if (access & 2) caps |= kStreamWrite;
    ObjectRef memory = standin::new_stream(standin::find_type("System.IO.MemoryStream"), {}, caps);
    C::fill_record(Value(memory), out);
}

// Combine makes Location + '/' + location and keeps the new path in the
// receiver's items, which ListDirectory enumerates (an Enumerable of
// AbstractPath).
ClrHandle abstract_path_combine(ClrHandle self, const StrView* location) {
    return path_combine_of(kAbstractPath, self, location, "location");
}

ClrHandle path_combine_of(const char* type_name, ClrHandle self, const StrView* name, const char* parameter) {
    ObjectRef path = standin::receiver(self);
    if (!path) return 0;
    std::optional<std::u16string> text = required_text(name, parameter);
    if (!text) return 0;
    // A null type name means the receiver's own type, so a derived path combines into its own
    // kind. The slash is put in whatever the Location holds: "data" and "x.tif" give "data/x.tif",
    // and an empty Location gives "/x.tif".
    ObjectRef combined = new_path_of(type_name ? type_name : path->type->name.c_str(),
                                     text_property(path, "Location") + u"/" + *text);
    // Combining the same name twice appends two entries, and both are listed.
    append_item(path, combined);
    return standin::new_handle(combined);
}

void abstract_path_list_directory(ClrHandle self, ResultRecord* out) {
    path_list_directory_of(velmora::generic::kEED2800E, self, out);
}

void path_list_directory_of(int code, ClrHandle self, ResultRecord* out) {
    if (out) *out = {};
    ObjectRef path = standin::receiver(self);
    if (!path || !out) return;
    // The listing shows what was combined from this path, not the contents of a disk. It is built
    // over a copy of the items, so a path combined later is missing from a listing already handed
    // out.
    fill_collection(standin::generic_types(code)->enumerable, items_of(path), out);
}

// The Location with its extension replaced (a new_extension without a
// leading '.' gets one; an empty or null one removes the extension).
ClrHandle abstract_path_with_extension(ClrHandle self, const StrView* new_extension) {
    return path_with_extension_of(kAbstractPath, self, new_extension);
}

ClrHandle path_with_extension_of(const char* type_name, ClrHandle self, const StrView* new_extension) {
    ObjectRef path = standin::receiver(self);
    if (!path) return 0;
    std::u16string location = text_property(path, "Location");
    // The old extension goes first, then the new one is added. "a/b.tif" with "png" gives
    // "a/b.png", "a.d/b" with ".png" gives "a.d/b.png", and "b.tar.gz" with "zip" gives
    // "b.tar.zip" because just the last dot counts. Unlike a combined path, the result does not
    // join the receiver's items.
    const std::size_t dot = extension_dot(location);
    if (dot != std::u16string::npos) location.erase(dot);
    std::u16string extension = standin::str_view_text(new_extension).value_or(u"");
    if (!extension.empty() && extension[0] != u'.') extension.insert(extension.begin(), u'.');
    return standin::new_handle(new_path_of(type_name ? type_name : path->type->name.c_str(), location + extension));
}

// The parts of the Location after its last '/'.
PyObjectRef abstract_path_get_file_name(ClrHandle self) { return location_part(self, file_name); }

PyObjectRef abstract_path_get_file_name_without_extension(ClrHandle self) {
    return location_part(self, [](const std::u16string& location) {
        // The directory part is cut off first, so a plain search for the last dot is enough.
        // "a/b.tar.gz" gives "b.tar", and ".x" gives the empty text.
        std::u16string name = file_name(location);
        const std::size_t dot = name.rfind(u'.');
        return dot == std::u16string::npos ? name : name.substr(0, dot);
    });
}

PyObjectRef abstract_path_get_extension(ClrHandle self) {
    return location_part(self, [](const std::u16string& location) {
        // The dot stays with the extension: "a/b.tar.gz" gives ".gz", and a name without a dot
        // gives the empty text.
        const std::size_t dot = extension_dot(location);
        return dot == std::u16string::npos ? std::u16string() : location.substr(dot);
    });
}

// A multi-stream path: Location is the entry file name; one AbstractPath
// per file name in its items (what ListDirectory enumerates); the streams
// are read as stream elements and kept in an array (Streams).
ClrHandle multi_stream_path_new(const StrView* entry_file_name, const HandleArg* file_names,
                                const HandleArg* streams) {
    std::vector<Value> names;
    std::vector<Value> kept;
    // Both arrays are read before the path is made, so a failed read leaves no half-filled object.
    // If the names fail, the streams are not read at all.
    if (!read_array(velmora::generic::kCBE911FC, file_names, names) ||
        !read_array(velmora::generic::kD28651D3, streams, kept)) {
        return 0;
    }
    ObjectRef path = new_of(::standin::names::MultiStreamPath);
    std::optional<std::u16string> entry = standin::str_view_text(entry_file_name);
    standin::set_property(path, "Location", entry ? Value(*entry) : Value());
    standin::set_property(path, "Separator", kSlash);
    std::vector<Value> entries;
    for (const Value& name : names) {
        const std::u16string* text = std::get_if<std::u16string>(&name);
        // A name that is null or not text still makes a path, with an empty Location, so that
        // entries and names keep the same positions.
        entries.emplace_back(std::in_place_type<ObjectRef>, new_path(text ? *text : std::u16string()));
    }
    set_items(path, std::move(entries));
    standin::set_property(path, "Streams",
                          standin::new_collection(standin::generic_types(velmora::generic::kD28651D3)->array,
                                                  std::move(kept)));
    return standin::new_handle(path);
}

// Node links.  A node's children are its items; AddChild appends one (a
// null child raises System.ArgumentNullException).  Children answers a new
// array of them; GetNodeByName the first child whose NodeName is the name
// (null when none); GetNodesByName the children whose NodeName is one of
// the names, in child order; FindNodesByName every descendant of that
// name, depth first; FindNodeByName the first of them (null when none).
void node_add_child(ClrHandle self, ClrHandle child) {
    ObjectRef node = standin::receiver(self);
    if (!node) return;
    ObjectRef added = standin::object_of(child);
    // An object that can't be found has two causes, told apart by the handle: 0 is a null
    // argument, while another value is a handle that leads to no object.
    if (!added) {
        if (child == 0) {
            interop::raise_null("child");
        } else {
            standin::raise_invalid_handle(child);
        }
        return;
    }
    // The child is appended without looking for it among the items, so adding it twice makes it
    // appear twice.
    append_item(node, added);
}

// A new array of NodeLink over the values, as its handle.
ClrHandle node_array(std::vector<Value> items) {
    return standin::new_handle(standin::new_collection(node_array_type(), std::move(items)));
}

ClrHandle node_children(ClrHandle self) {
    ObjectRef node = standin::receiver(self);
    if (!node) return 0;
    // The array is built over a copy, so changing it does not add or remove children of the node.
    return node_array(items_of(node));
}

ClrHandle node_get_node_by_name(ClrHandle self, const StrView* name) {
    ObjectRef node = standin::receiver(self);
    if (!node) return 0;
    std::optional<std::u16string> text = required_text(name, "name");
    if (!text) return 0;
    for (const Value& item : items_of(node)) {
        ObjectRef child = object_item(item);
        if (child && text_property(child, "NodeName") == *text) return standin::new_handle(child);
    }
    return 0;
}

ClrHandle node_get_nodes_by_name(ClrHandle self, const HandleArg* names) {
    ObjectRef node = standin::receiver(self);
    if (!node) return 0;
    std::vector<Value> wanted;
    // A null names argument reads as no names and so gives an empty array, whereas the functions
    // that take a single name raise for null.
    if (!read_array(velmora::generic::kCBE911FC, names, wanted)) return 0;
    std::vector<Value> found;
    for (const Value& item : items_of(node)) {
        ObjectRef child = object_item(item);
        if (!child) continue;
        const std::u16string name = text_property(child, "NodeName");
        for (const Value& one : wanted) {
            const std::u16string* text = std::get_if<std::u16string>(&one);
            // A null among the names is skipped, so it does not match a child without a NodeName.
            if (text && *text == name) {
                found.push_back(child);
                // Stopping at the first match adds a child once even if its name is repeated. For
                // children b, a and names a, b, a the result is b, a.
                break;
            }
        }
    }
    return node_array(std::move(found));
}

ClrHandle node_find_nodes_by_name(ClrHandle self, const StrView* name) {
    ObjectRef node = standin::receiver(self);
    if (!node) return 0;
    std::optional<std::u16string> text = required_text(name, "name");
    if (!text) return 0;
    std::vector<Value> found;
    // The search starts with the node's children at depth 0, so the node itself is not in the
    // result even if it bears the name.
    collect_named(node, *text, found, 0);
    return node_array(std::move(found));
}

ClrHandle node_find_node_by_name(ClrHandle self, const StrView* name) {
    ObjectRef node = standin::receiver(self);
    if (!node) return 0;
    std::optional<std::u16string> text = required_text(name, "name");
    if (!text) return 0;
    std::vector<Value> found;
    // The whole tree below the node is searched before the first match is taken, so the nesting
    // limit can end the call even when a match lies near the top.
    collect_named(node, *text, found, 0);
    return found.empty() ? 0 : handle_to(object_item(found.front()));
}

// Extents.  The constructors that take a spatial reference system keep it
// as SpatialReferenceSystem (the property that reads it back), the bounds
// as XMin, YMin, XMax, YMax.
ClrHandle extent_new_srs(ClrHandle srs) {
    ObjectRef extent = new_of(kExtent);
    // For handle 0 the property is left unset rather than set to null. The bounds are not set here
    // either.
    if (srs != 0) standin::set_property(extent, "SpatialReferenceSystem", C::handle_value(srs));
    return standin::new_handle(extent);
}

ClrHandle extent_new_bounds_srs(double x_min, double y_min, double x_max, double y_max, ClrHandle srs) {
    ObjectRef extent = new_of(kExtent);
    // The bounds are kept as given; a minimum greater than its maximum is neither swapped nor
    // refused.
    standin::set_property(extent, "XMin", x_min);
    standin::set_property(extent, "YMin", y_min);
    standin::set_property(extent, "XMax", x_max);
    standin::set_property(extent, "YMax", y_max);
    if (srs != 0) standin::set_property(extent, "SpatialReferenceSystem", C::handle_value(srs));
    return standin::new_handle(extent);
}

}  // namespace standin::behaviour
