// The type lattice, objects, property bags, the handle table, ToString,
// hashing, equality and casting.
#include "standin/runtime/state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace standin {

using detail::state;

// ---------------------------------------------------------------------------
// Types

namespace {

// Keeps types, objects and handles in one shared state and works out an object's text, hash,
// equality and casts from its type and fields. Types are registered once per name; objects are
// made by one helper that numbers them and lists them by weak reference, so the list keeps none of
// them alive. Handles and other objects hold strong references. Helpers with a "locked" suffix
// expect the caller to hold the state mutex, which the public functions take first. Objects that
// may own Python references are let go after that mutex is released. The final collector uses the
// weak list to find objects that only hold each other.
TypeInfo* find_locked(detail::State& s, std::string_view name) {
    auto found = s.types.find(name);
    return found == s.types.end() ? nullptr : found->second.get();
}


// An unknown name is registered on the spot as an interface without bases. A known name is
// returned as it is, whatever its kind.
const TypeInfo* interface_locked(detail::State& s, std::string_view name) {
    if (TypeInfo* found = find_locked(s, name)) return found;
    return detail::add_type_locked(s, name, nullptr, false, true);
}

}  // namespace

const TypeInfo* find_type(std::string_view name) {
    auto& s = state();
    Lock lock(s.mutex);
    return find_locked(s, name);
}

const TypeInfo* type_by_token(ClrTypeToken token) {
    auto& s = state();
    Lock lock(s.mutex);
    auto found = s.types_by_token.find(token);
    return found == s.types_by_token.end() ? nullptr : found->second;
}

const TypeInfo* define_type(std::string_view name, std::string_view base,
                            const std::vector<std::string>& interfaces, bool is_value_type) {
    if (name.empty()) return nullptr;
    auto& s = state();
    Lock lock(s.mutex);
    // The first definition of a name wins: later calls get the same pointer, and their base,
    // interfaces and value flag are ignored. Type identity can therefore be compared by pointer.
    if (TypeInfo* existing = find_locked(s, name)) return existing;
    const TypeInfo* base_type = nullptr;
    if (base.empty()) {
        base_type = find_locked(s, is_value_type ? "System.ValueType" : "System.Object");
    } else {
        base_type = find_locked(s, base);
        // A base that is not yet known becomes a plain class under System.Object. Because the
        // first definition wins, a base with its own parent or interfaces has to be defined before
        // the types that derive from it.
        if (!base_type) base_type = detail::add_type_locked(s, base, find_locked(s, "System.Object"), false, false);
    }
    TypeInfo* info = detail::add_type_locked(s, name, base_type, is_value_type, false);
    // The map holds types through pointers, so info stays usable while this loop registers further
    // interfaces.
    for (const auto& interface_name : interfaces)
        if (!interface_name.empty()) info->interfaces.push_back(interface_locked(s, interface_name));
    return info;
}

const TypeInfo* define_interface(std::string_view name, const std::vector<std::string>& bases) {
    if (name.empty()) return nullptr;
    auto& s = state();
    Lock lock(s.mutex);
    if (TypeInfo* existing = find_locked(s, name)) return existing;
    // An interface has no base type; the interfaces it extends go into its own interfaces list,
    // where implements follows them.
    TypeInfo* info = detail::add_type_locked(s, name, nullptr, false, true);
    for (const auto& base : bases)
        if (!base.empty()) info->interfaces.push_back(interface_locked(s, base));
    return info;
}

namespace {

bool implements(const TypeInfo* type, const TypeInfo* target) {
    // Searches depth first through the interfaces that interfaces extend. If a type lists A and A
    // lists B, B is found one level down. Base classes are not followed here; is_assignable climbs
    // those and calls this at each step.
    for (const TypeInfo* i : type->interfaces)
        if (i == target || implements(i, target)) return true;
    return false;
}

}  // namespace

bool is_assignable(const TypeInfo* from, const TypeInfo* to) {
    if (!from || !to) return false;
    // System.Object is matched by name because an interface has a null base, so the walk below
    // would not reach it from there.
    if (from == to || to->name == "System.Object") return true;
    // Interfaces are tested at each level of the base chain, so a derived type also counts as what
    // its bases implement.
    for (const TypeInfo* t = from; t; t = t->base) {
        if (t == to) return true;
        if (to->is_interface && implements(t, to)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Objects

Object::~Object() {
    // Gives back the references that hold_python took. Since this can happen wherever the last
    // owner lets go, code that drops objects should do so outside the state lock.
    for (PyObjectRef held_object : held) py_decref(held_object);
}

namespace {

ObjectRef make_locked(detail::State& s, const TypeInfo* type) {
    auto object = std::make_shared<Object>();
    object->type = type;
    // The serial is the object's identity for hashing, so it does not depend on the address.
    object->serial = s.next_serial++;
    // Sweeps expired entries only when the list reaches its threshold, then sets the next one to
    // twice the survivors, at least 1024. With 3000 survivors the next sweep comes at 6000, with
    // 100 at 1024, so the cost is spread over many creations. make_shared puts object and control
    // block in one allocation, so an expired entry still pins that memory until it is erased.
    if (s.objects.size() >= s.objects_sweep_at) {
        s.objects.erase(std::remove_if(s.objects.begin(), s.objects.end(),
                                       [](const std::weak_ptr<Object>& entry) { return entry.expired(); }),
                        s.objects.end());
        s.objects_sweep_at = std::max<std::size_t>(1024, 2 * s.objects.size());
    }
    s.objects.emplace_back(object);
    return object;
}

// Values nest (a value type's property holding another value, a boxed
// value holding itself); every walk over them counts its depth and gives up
// past kMaxNesting levels with NestingTooDeep.
void check_nesting(int depth) {
    // Depth kMaxNesting itself still passes; the next level throws.
    if (depth > kMaxNesting) throw NestingTooDeep();
}

// Copies a value for storage: value-type objects by value, the rest as is.
Value copy_for_store(const Value& value, int depth = 0);

// Expects a freshly made target, since emplace does not overwrite an existing property. The boxed
// flag is left alone for the caller to set. The held Python references are not copied either: the
// copy took none, so its destructor must not give them back.
void copy_fields(const Object& from, Object& to, int depth = 0) {
    check_nesting(depth);
    to.text = from.text;
    to.hash = from.hash;
    to.payload = copy_for_store(from.payload, depth + 1);
    for (const auto& [name, value] : from.properties) to.properties.emplace(name, copy_for_store(value, depth + 1));
    to.represents = from.represents;
}

Value copy_for_store(const Value& value, int depth) {
    if (auto* object = std::get_if<ObjectRef>(&value)) {
        // Only an unboxed value-type object is copied. Boxed values and reference objects stay
        // shared, so a change through one holder is seen by the others.
        if (*object && (*object)->type->is_value_type && !(*object)->boxed) {
            auto& s = state();
            ObjectRef copy = make_locked(s, (*object)->type);
            // Passes depth on unchanged because copy_fields adds one for each value inside, so a
            // level of nesting counts once.
            copy_fields(**object, *copy, depth);
            return copy;
        }
    }
    return value;
}

}  // namespace

ObjectRef new_object(const TypeInfo* type) {
    if (!type) return nullptr;
    auto& s = state();
    Lock lock(s.mutex);
    return make_locked(s, type);
}

ObjectRef new_string(std::u16string text) {
    auto& s = state();
    Lock lock(s.mutex);
    ObjectRef object = make_locked(s, find_locked(s, "System.String"));
    // The characters go into the payload, not the text field, because is_string_object needs both
    // the System.String type and a string payload before strings compare by content.
    object->payload = std::move(text);
    return object;
}

ObjectRef copy_value(const Object& value) {
    auto& s = state();
    Lock lock(s.mutex);
    // The result is unboxed even when the source is boxed, which is how cast_object unboxes.
    ObjectRef copy = make_locked(s, value.type);
    copy_fields(value, *copy);
    return copy;
}

ObjectRef box_value(const Object& value) {
    auto& s = state();
    Lock lock(s.mutex);
    ObjectRef boxed = make_locked(s, value.type);
    copy_fields(value, *boxed);
    // From here on copy_for_store shares this object instead of copying it.
    boxed->boxed = true;
    return boxed;
}

ObjectRef type_object(const TypeInfo* type) {
    if (!type) return nullptr;
    auto& s = state();
    Lock lock(s.mutex);
    // One object per type is kept for reuse, so two requests for the same type give the same
    // reference and compare equal by identity. The strong reference in this map keeps it alive.
    ObjectRef& slot = s.type_objects[type];
    if (!slot) {
        slot = make_locked(s, find_locked(s, "System.RuntimeType"));
        slot->represents = type;
    }
    return slot;
}

void set_property(const ObjectRef& object, std::string_view name, Value value) {
    if (!object) return;
    Value old;  // released after the lock, since it may hold Python references
    {
        auto& s = state();
        Lock lock(s.mutex);
        // The copy is made before the map is touched: later changes to the caller's value do not
        // reach the property, and if NestingTooDeep is thrown the old value stays in place.
        Value stored = copy_for_store(value);
        auto found = object->properties.find(name);
        if (found == object->properties.end()) {
            object->properties.emplace(std::string(name), std::move(stored));
        } else {
            old = std::move(found->second);
            found->second = std::move(stored);
        }
    }
}

std::optional<Value> get_property(const ObjectRef& object, std::string_view name) {
    if (!object) return std::nullopt;
    auto& s = state();
    Lock lock(s.mutex);
    auto found = object->properties.find(name);
    // nullopt means a null object or a missing name; a property that holds a null reference is
    // still returned as a value.
    if (found == object->properties.end()) return std::nullopt;
    // A value-type result is a copy, so a change to it has to be written back with set_property.
    return copy_for_store(found->second);
}

bool hold_python(const ObjectRef& object, PyObjectRef python_object) {
    if (!object || !python_object) return false;
    const ObjectApiCallbacks* api = callbacks().object_api;
    // Both callbacks are required up front, because a reference taken here must later be given
    // back by the destructor.
    if (!api || !api->incref_object || !api->decref_object) return false;
    // The reference is taken before the object is listed and before the lock, so held never names
    // an object without its reference.
    api->incref_object(python_object);
    auto& s = state();
    Lock lock(s.mutex);
    object->held.push_back(python_object);
    return true;
}

// ---------------------------------------------------------------------------
// ToString, hash, equality

namespace {

// Widens byte by byte, which is right only for ASCII such as the number text passed in here.
std::u16string ascii16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string payload_text(const Value& value, bool& has_text) {
    // has_text separates an empty string, which is real text, from a payload that is empty or an
    // object and has no text of its own.
    has_text = true;
    if (auto* text = std::get_if<std::u16string>(&value)) return *text;
    if (auto* b = std::get_if<bool>(&value)) return *b ? u"True" : u"False";
    if (auto* i = std::get_if<std::int64_t>(&value)) return ascii16(std::to_string(*i));
    if (auto* d = std::get_if<double>(&value)) {
        // Handled apart because to_chars would write nan and inf instead of these spellings.
        if (std::isnan(*d)) return u"NaN";
        if (std::isinf(*d)) return *d > 0 ? u"Infinity" : u"-Infinity";
        char buffer[64];
        // Gives the shortest digits that read back to the same double: 0.1 becomes "0.1" and 2.0
        // becomes "2".
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return ec == std::errc() ? ascii16(std::string_view(buffer, end - buffer)) : u"";
    }
    has_text = false;
    return {};
}

bool is_string_object(const Object& object) {
    return object.type && object.type->name == "System.String" && std::holds_alternative<std::u16string>(object.payload);
}

// FNV-1a over the bytes, continuing from the given hash, so hashing "a" and then "b" equals
// hashing "ab". Unsigned overflow wraps and is part of the method.
std::uint32_t fnv(std::uint32_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// Scrambles the serial so that neighbours such as 5 and 6 get unrelated hashes. The cut to 32 bits
// means two objects can still share one.
std::uint32_t identity_hash(std::uint64_t serial) {
    std::uint64_t z = serial + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
}

std::uint32_t value_hash(const Value& value, std::uint32_t hash, int depth);

// Must stay in step with equal_locked: objects equal there need the same hash here. Strings hash
// by content, other reference objects by serial, and value types by type name, payload and
// properties.
std::uint32_t object_hash(const Object& object, int depth = 0) {
    check_nesting(depth);
    if (is_string_object(object)) {
        const auto& text = std::get<std::u16string>(object.payload);
        return fnv(2166136261u, text.data(), text.size() * sizeof(char16_t));
    }
    if (!object.type->is_value_type) return identity_hash(object.serial);
    std::uint32_t hash = fnv(2166136261u, object.type->name.data(), object.type->name.size());
    hash = value_hash(object.payload, hash, depth);
    for (const auto& [name, value] : object.properties) {
        hash = fnv(hash, name.data(), name.size());
        hash = value_hash(value, hash, depth);
    }
    return hash;
}

std::uint32_t value_hash(const Value& value, std::uint32_t hash, int depth) {
    // The kind of value goes in first, so false and the integer 0 start from different hashes,
    // just as value_equal_locked keeps them apart.
    auto index = static_cast<unsigned char>(value.index());
    hash = fnv(hash, &index, 1);
    if (auto* b = std::get_if<bool>(&value)) {
        unsigned char byte = *b ? 1 : 0;
        return fnv(hash, &byte, 1);
    }
    if (auto* i = std::get_if<std::int64_t>(&value)) return fnv(hash, i, sizeof *i);
    if (auto* d = std::get_if<double>(&value)) {
        // Equality treats 0.0 and -0.0 as the same and NaN as equal to NaN, though their bits can
        // differ. Each group is folded to one bit pattern before hashing.
        double canonical = std::isnan(*d) ? std::nan("") : (*d == 0.0 ? 0.0 : *d);
        std::uint64_t bits;
        std::memcpy(&bits, &canonical, sizeof bits);
        return fnv(hash, &bits, sizeof bits);
    }
    if (auto* text = std::get_if<std::u16string>(&value)) return fnv(hash, text->data(), text->size() * sizeof(char16_t));
    if (auto* object = std::get_if<ObjectRef>(&value)) {
        // A nested object adds its own hash as four bytes, and a null reference adds zero.
        std::uint32_t inner = *object ? object_hash(**object, depth + 1) : 0;
        return fnv(hash, &inner, sizeof inner);
    }
    return hash;
}

bool equal_locked(const Object* a, const Object* b, int depth = 0);

bool value_equal_locked(const Value& a, const Value& b, int depth = 0) {
    // Different kinds are never equal, so the integer 1 does not equal the double 1.0.
    if (a.index() != b.index()) return false;
    if (auto* d = std::get_if<double>(&a)) {
        double other = std::get<double>(b);
        return *d == other || (std::isnan(*d) && std::isnan(other));
    }
    if (auto* object = std::get_if<ObjectRef>(&a))
        return equal_locked(object->get(), std::get<ObjectRef>(b).get(), depth + 1);
    return a == b;
}

bool equal_locked(const Object* a, const Object* b, int depth) {
    check_nesting(depth);
    // Also covers two null references, which are equal.
    if (a == b) return true;
    if (!a || !b) return false;
    if (is_string_object(*a) && is_string_object(*b)) return a->payload == b->payload;
    // Reference objects other than strings are equal only by identity, which was settled above.
    // The boxed flag is not compared, so a value equals its boxed copy.
    if (!a->type->is_value_type || a->type != b->type) return false;
    if (!value_equal_locked(a->payload, b->payload, depth)) return false;
    // Equal sizes let the loop below move both iterators together while testing only one for the
    // end.
    if (a->properties.size() != b->properties.size()) return false;
    for (auto ia = a->properties.begin(), ib = b->properties.begin(); ia != a->properties.end(); ++ia, ++ib)
        if (ia->first != ib->first || !value_equal_locked(ia->second, ib->second, depth)) return false;
    return true;
}

}  // namespace

std::u16string text_of(const Object& object) {
    auto& s = state();
    Lock lock(s.mutex);
    // The first source that applies wins: explicit text, the name of a represented type, the
    // payload, then the object's own type name. An object with payload 42 and no explicit text
    // reads "42".
    if (object.text) return *object.text;
    if (object.represents) return from_utf8(object.represents->name);
    bool has_text = false;
    std::u16string text = payload_text(object.payload, has_text);
    if (has_text) return text;
    return from_utf8(object.type->name);
}

std::int32_t hash_of(const Object& object) {
    auto& s = state();
    Lock lock(s.mutex);
    // An explicit hash answers only for the object asked about; object_hash does not read it when
    // it walks nested values.
    if (object.hash) return *object.hash;
    return static_cast<std::int32_t>(object_hash(object));
}

bool objects_equal(const ObjectRef& a, const ObjectRef& b) {
    auto& s = state();
    Lock lock(s.mutex);
    return equal_locked(a.get(), b.get());
}

bool values_equal(const Value& a, const Value& b) {
    auto& s = state();
    Lock lock(s.mutex);
    return value_equal_locked(a, b);
}

// ---------------------------------------------------------------------------
// Casting

bool is_instance_of(const ObjectRef& object, const TypeInfo* target) {
    // A null reference is an instance of nothing.
    return object && is_assignable(object->type, target);
}

ObjectRef cast_object(const ObjectRef& object, const TypeInfo* target) {
    // Past this check the target is not null either, since is_assignable refuses a null type.
    if (!is_instance_of(object, target)) return nullptr;
    if (!object->type->is_value_type) return object;
    // Unboxing or passing by value gives a fresh copy, so changes to the result leave the source
    // alone.
    if (target->is_value_type) return copy_value(*object);
    // A value seen as a class or interface must be boxed. An existing box is returned as it is to
    // keep its identity; an unboxed value gets a new box.
    return object->boxed ? object : box_value(*object);
}

// ---------------------------------------------------------------------------
// Handles

ClrHandle new_handle(ObjectRef object) {
    if (!object) return 0;
    auto& s = state();
    Lock lock(s.mutex);
    // Numbers count up and released ones are not put back, so an old handle finds no entry instead
    // of a newer object.
    ClrHandle handle = s.next_handle++;
    // The entry is a strong reference. Calling this twice for one object gives two handles, and
    // each needs its own release.
    s.handles.emplace(handle, std::move(object));
    return handle;
}

ObjectRef object_of(ClrHandle handle) {
    auto& s = state();
    Lock lock(s.mutex);
    auto found = s.handles.find(handle);
    // The caller gets its own reference, so the object outlives a release of the handle during
    // use.
    return found == s.handles.end() ? nullptr : found->second;
}

bool release_handle(ClrHandle handle) {
    ObjectRef released;  // dropped after the lock: the object may release Python references
    {
        auto& s = state();
        Lock lock(s.mutex);
        auto found = s.handles.find(handle);
        if (found == s.handles.end()) {
            // Releasing a handle twice lands here the second time, adding one to the count and
            // returning false.
            ++s.stale_frees;
            return false;
        }
        released = std::move(found->second);
        s.handles.erase(found);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Objects that only hold each other

namespace {

// Calls `fn` with every object reference an object holds itself.
template <class F>
void for_each_reference(const Object& object, F&& fn) {
    auto value = [&](const Value& v) {
        // Repeated references are reported each time, because each is a separate owner in
        // use_count; nulls own nothing and are skipped.
        if (const ObjectRef* held = std::get_if<ObjectRef>(&v); held && *held) fn(*held);
    };
    // A reference field left out of this walk would make its target look held from outside, so
    // that target would be kept, not freed.
    for (const Value& item : object.items) value(item);
    for (const auto& property : object.properties) value(property.second);
    value(object.payload);
    if (object.source) fn(object.source);
}

}  // namespace

namespace detail {

// Finds cycles by comparing owner counts. If A and B hold only each other, each has one owner
// besides live and one inner reference, so both are freed. A handle on A gives it two owners
// against one inner reference: A is reached, and B through it.
std::size_t free_unreachable_objects() {
    auto& s = state();
    std::vector<ObjectRef> unreachable;
    // What the freed objects held, dropped after the lock.
    std::vector<Value> dropped;
    std::vector<ObjectRef> dropped_sources;
    {
        Lock lock(s.mutex);
        // Strong references keep the objects from dying during the scan and add exactly one owner
        // to each.
        std::vector<ObjectRef> live;
        live.reserve(s.objects.size());
        for (const std::weak_ptr<Object>& entry : s.objects)
            if (ObjectRef object = entry.lock()) live.push_back(std::move(object));
        s.objects.clear();
        std::unordered_map<const Object*, std::size_t> index;
        index.reserve(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) index.emplace(live[i].get(), i);

        // An object is reached from outside when it has more owners than
        // the references other objects hold to it (and `live` itself).
        std::vector<long> inner(live.size(), 0);
        for (const ObjectRef& object : live)
            for_each_reference(*object, [&](const ObjectRef& held) {
                auto found = index.find(held.get());
                if (found != index.end()) ++inner[found->second];
            });
        std::vector<char> reached(live.size(), 0);
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (live[i].use_count() - 1 > inner[i]) {
                reached[i] = 1;
                pending.push_back(i);
            }
        }
        // Marks what the outside-held objects lead to. An explicit stack avoids deep recursion on
        // long chains, and marking before pushing queues each object once.
        while (!pending.empty()) {
            std::size_t i = pending.back();
            pending.pop_back();
            for_each_reference(*live[i], [&](const ObjectRef& held) {
                auto found = index.find(held.get());
                if (found != index.end() && !reached[found->second]) {
                    reached[found->second] = 1;
                    pending.push_back(found->second);
                }
            });
        }

        for (std::size_t i = 0; i < live.size(); ++i) {
            if (reached[i]) {
                s.objects.emplace_back(live[i]);
                continue;
            }
            Object& object = *live[i];
            // Contents are moved out, not destroyed, because dropping a last reference here would
            // run destructors under the lock.
            for (Value& item : object.items) dropped.push_back(std::move(item));
            object.items.clear();
            for (auto& property : object.properties) dropped.push_back(std::move(property.second));
            object.properties.clear();
            dropped.push_back(std::move(object.payload));
            // A moved-from variant keeps its old kind, so the payload is reset explicitly.
            object.payload = std::monostate{};
            if (object.source) dropped_sources.push_back(std::move(object.source));
            // The Python references are handed to the shared state without being released;
            // clearing held then keeps the destructor from giving them back.
            s.kept_at_shutdown.insert(s.kept_at_shutdown.end(), object.held.begin(), object.held.end());
            object.held.clear();
            unreachable.push_back(std::move(live[i]));
        }
    }
    // Every freed object lets go of the others first, so none frees another
    // from its destructor.
    std::size_t freed = unreachable.size();
    dropped.clear();
    dropped_sources.clear();
    unreachable.clear();
    return freed;
}

}  // namespace detail

std::int64_t live_handle_count() {
    auto& s = state();
    Lock lock(s.mutex);
    // Counts handles, not objects, so an object with two handles counts twice.
    return static_cast<std::int64_t>(s.handles.size());
}

std::int64_t stale_free_count() {
    auto& s = state();
    Lock lock(s.mutex);
    return s.stale_frees;
}

}  // namespace standin
