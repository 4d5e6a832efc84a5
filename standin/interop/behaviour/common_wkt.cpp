// The WKT values, tokenizer and writer on the .NET side (common_wkt.h).
#include "standin/interop/behaviour/common_wkt.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_wkt_names.h"
#include "standin/interop/common_wkt_behaviour.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

// These names serve two ends: Reader looks them up with find_type to make objects, and is_of looks
// them up to tell the kinds apart.
constexpr const char* kComposite = ::standin::names::Common::Formats::Wkt::WktCompositeValue;
constexpr const char* kNumber = ::standin::names::Common::Formats::Wkt::WktNumber;
constexpr const char* kString = ::standin::names::Common::Formats::Wkt::WktString;
constexpr const char* kKeyword = ::standin::names::Common::Formats::Wkt::WktKeyword;
// Reader makes no value of this kind, since it reads quoted text as kString; write_value checks
// for it so that a date built elsewhere is written in quotes as well.
constexpr const char* kDateTime = ::standin::names::Common::Formats::Wkt::WktDateTime;
constexpr const char* kToken = ::standin::names::Common::Formats::Wkt::WktToken;

// WktTokenType values.
enum TokenType : std::int64_t {
    // The underlying type is std::int64_t, so a value goes straight into a token's Type property
    // and compares directly with what integer_value reads back. The tokenizer gives no token the
    // number 4.
    kInvalid = 0, kKeywordToken = 1, kNumberToken = 2, kStringToken = 3,
    kComma = 5, kOpen = 6, kClose = 7, kSemiColon = 8, kEquals = 9, kEof = 10
};

// Only a to z change; every other unit comes back as it is, so names that differ in the case of an
// accented letter stay different.
char16_t ascii_upper(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

bool same_name(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    }
    return true;
}

// The underscore counts as a letter, so it may start a name. Digits are left out here, and the
// name loops accept them only after the first unit.
bool is_letter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_';
}
bool is_digit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool is_space(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

// A null object, or a type name that is not found, answers false. Callers rely on this and pass
// the result of child_at without a null check of their own.
bool is_of(const ObjectRef& object, const char* type) {
    const TypeInfo* target = standin::find_type(type);
    return object && target && standin::is_assignable(object->type, target);
}

// A property that is missing and one that holds something other than text both read as empty text,
// so callers cannot tell these cases from a stored empty string.
std::u16string text_property(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    const std::u16string* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
    return text ? *text : std::u16string();
}

// ---------------------------------------------------------------------------
// Parents: the composite a value was read into, kept beside the objects so
// that no child holds its parent (the parent holds its children).

struct ParentLink {
    // Both ends are weak, so an entry here keeps neither object alive. Once the composite is gone,
    // its child answers no parent even if the child itself is still held.
    std::weak_ptr<Object> child;
    std::weak_ptr<Object> parent;
};

// Callers must hold the runtime mutex for as long as they use the returned reference, as
// link_parent and parent_of do. Because the list is never destroyed, it also stays usable while
// other statics are torn down at exit.
std::vector<ParentLink>& parent_links() {
    static std::vector<ParentLink>* links = new std::vector<ParentLink>();  // never destroyed
    return *links;
}

void link_parent(const ObjectRef& child, const ObjectRef& parent) {
    Lock lock(standin::runtime_mutex());
    std::vector<ParentLink>& links = parent_links();
    // Dead pairs are dropped on each insertion, and nowhere else. This keeps the list near the
    // number of living children, at the price of one full pass for each child read.
    std::erase_if(links, [](const ParentLink& link) { return link.child.expired() || link.parent.expired(); });
    links.push_back({child, parent});
}

ObjectRef parent_of(const ObjectRef& child) {
    Lock lock(standin::runtime_mutex());
    for (const ParentLink& link : parent_links()) {
        // An expired child locks to null and so cannot match a living one. The parent may have
        // expired as well, in which case lock() gives null, the same answer as for a value without
        // a link.
        if (link.child.lock() == child) return link.parent.lock();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Reading

struct Reader {
    // A recursive descent reader: value() reads one value and calls composite() at a bracket,
    // which calls value() again for each child. The text is held by reference and must outlive the
    // reader. The order of the fields matters, because the tokenizer initialises text and at by
    // position.
    const std::u16string& text;
    std::size_t at = 0;
    int depth = 0;

    void skip() {
        while (at < text.size() && is_space(text[at])) ++at;
    }

    // Raises and returns false, so that callers can write "return fail(), nullptr". The offset in
    // the message is where reading stopped, which may lie past the start of the faulty value.
    bool fail() {
        standin::raise("System.FormatException",
                       "The text is no well-known text value (at offset " + std::to_string(at) + ").");
        return false;
    }

    // Takes the longest run of units that can occur in a number, then asks from_chars to parse all
    // of it. "+1.5e3" gives 1500, while "1.2.3" fails because parsing ends after "1.2". An empty
    // run fails too, which is how a stray unit such as '%' or ']' is rejected when a value is
    // expected.
    bool number(double& out) {
        std::string ascii;
        while (at < text.size() && (is_digit(text[at]) || text[at] == u'.' || text[at] == u'-' ||
                                    text[at] == u'+' || text[at] == u'e' || text[at] == u'E')) {
            ascii += static_cast<char>(text[at++]);
        }
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
        const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), out);
        return error == std::errc() && end == ascii.data() + ascii.size() && !ascii.empty();
    }

    // Expects at to stand on the opening quote. Appends the content to out without the outer
    // quotes and with each doubled quote made single: "a""b" gives a"b and moves at by six. False
    // means the text ended before a closing quote; at is then the end of the text and out holds
    // what was collected.
    bool quoted(std::u16string& out) {
        ++at;
        while (at < text.size()) {
            if (text[at] == u'"') {
                if (at + 1 < text.size() && text[at + 1] == u'"') {
                    out += u'"';
                    at += 2;
                    continue;
                }
                ++at;
                return true;
            }
            out += text[at++];
        }
        return false;
    }

    ObjectRef leaf(const char* type, Value value) {
        ObjectRef object = standin::new_object(standin::find_type(type));
        standin::set_property(object, "Value", std::move(value));
        return object;
    }

    // One value; null after raising.
    ObjectRef value() {
        skip();
        // A null result means that the exception has already been raised, so callers return at
        // once and do not raise a second one.
        if (at >= text.size()) return fail(), nullptr;
        const char16_t first = text[at];
        if (first == u'"') {
            std::u16string content;
            if (!quoted(content)) return fail(), nullptr;
            return leaf(kString, content);
        }
        // Whatever starts with neither a quote nor a letter is tried as a number; number() turns
        // down the rest.
        if (!is_letter(first)) {
            double read = 0;
            if (!number(read)) return fail(), nullptr;
            return leaf(kNumber, read);
        }
        const std::size_t start = at;
        while (at < text.size() && (is_letter(text[at]) || is_digit(text[at]))) ++at;
        std::u16string name = text.substr(start, at - start);
        // White space may stand between a name and its bracket, so "A [1]" is a composite. When no
        // bracket follows, the skipped space does no harm, because the callers skip space after a
        // value anyway.
        skip();
        if (at >= text.size() || (text[at] != u'[' && text[at] != u'(')) return leaf(kKeyword, name);
        return composite(std::move(name));
    }

    // Expects at to stand on the opening bracket. An empty list is accepted, so "A[]" has Count 0,
    // but "A[1,]" fails because a value must follow each comma.
    ObjectRef composite(std::u16string name) {
        // Bounds the recursion through value(), so deeply nested text ends in an exception and not
        // in stack exhaustion. The count drops again when a composite closes, so siblings do not
        // add up; a failed read leaves it raised, which is harmless as the whole read is then
        // abandoned.
        if (++depth > standin::kMaxNesting) throw standin::NestingTooDeep();
        // The closing bracket must be of the same form as the opening one: "A[1)" fails.
        const char16_t close = text[at] == u'[' ? u']' : u')';
        ++at;
        ObjectRef object = standin::new_object(standin::find_type(kComposite));
        std::vector<Value> children;
        skip();
        if (at < text.size() && text[at] == close) {
            ++at;
        } else {
            for (;;) {
                ObjectRef child = value();
                if (!child) return nullptr;
                // The link needs only the identity of the two objects, so it can be made before
                // the composite has its name and children.
                link_parent(child, object);
                children.push_back(child);
                skip();
                if (at < text.size() && text[at] == u',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == close) {
                    ++at;
                    break;
                }
                return fail(), nullptr;
            }
        }
        standin::set_property(object, "Name", std::move(name));
        // Count is a stored number, not computed from the items, and has to be taken before the
        // vector is moved away below.
        standin::set_property(object, "Count", static_cast<std::int64_t>(children.size()));
        {
            Lock lock(standin::runtime_mutex());
            object->items = std::move(children);
        }
        --depth;
        return object;
    }
};

// ---------------------------------------------------------------------------
// Writing

std::u16string ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// double: 0.1 is written "0.1" and 1500.0 is written "1500". An exponent such as "1e+20" is made
// of units that Reader::number accepts.
std::u16string number_text(double number) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return error == std::errc() ? ascii16(std::string(buffer, end)) : u"NaN";
}

// The inverse of Reader::quoted: a"b becomes "a""b".
std::u16string quote(const std::u16string& text) {
    std::u16string out = u"\"";
    for (char16_t unit : text) {
        if (unit == u'"') out += u'"';
        out += unit;
    }
    return out + u"\"";
}

// Writes the tree depth first. Composites always get square brackets, whichever form they were
// read with, so A(1, "x") comes back as A[1,"x"]. A null object, or a child that is no object,
// writes nothing but keeps its comma.
std::u16string write_value(const ObjectRef& object, int depth) {
    if (depth > standin::kMaxNesting) throw standin::NestingTooDeep();
    if (!object) return std::u16string();
    if (is_of(object, kComposite)) {
        std::vector<Value> children;
        {
            // The children are copied so that the mutex is free again before the recursion, which
            // takes it for each nested composite.
            Lock lock(standin::runtime_mutex());
            children = object->items;
        }
        std::u16string out = text_property(object, "Name") + u"[";
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i) out += u',';
            const ObjectRef* child = std::get_if<ObjectRef>(&children[i]);
            out += write_value(child ? *child : nullptr, depth + 1);
        }
        return out + u"]";
    }
    std::optional<Value> value = standin::get_property(object, "Value");
    if (is_of(object, kNumber)) {
        const double* number = value ? std::get_if<double>(&*value) : nullptr;
        return number_text(number ? *number : 0.0);
    }
    if (is_of(object, kString) || is_of(object, kDateTime)) return quote(text_property(object, "Value"));
    // Keywords, and any kind not named above, are written bare.
    return text_property(object, "Value");
}

// ---------------------------------------------------------------------------
// Lookups

std::vector<Value> children_of(const ObjectRef& composite) {
    Lock lock(standin::runtime_mutex());
    return composite->items;
}

// An index outside the children, a negative one included, gives null without raising; so does an
// item that is no object.
ObjectRef child_at(const ObjectRef& composite, std::int32_t index) {
    std::vector<Value> children = children_of(composite);
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    const ObjectRef* child = std::get_if<ObjectRef>(&children[static_cast<std::size_t>(index)]);
    return child ? *child : nullptr;
}

bool named(const ObjectRef& child, const std::u16string& name) {
    return is_of(child, kComposite) && same_name(text_property(child, "Name"), name);
}

// The children form the outer loop, so their order decides and not the order of the names: with
// names B, A and children A[1], B[2] the answer is A[1]. Only direct children are searched.
ObjectRef composite_named(const ObjectRef& composite, const std::vector<std::u16string>& names) {
    for (const Value& item : children_of(composite)) {
        const ObjectRef* child = std::get_if<ObjectRef>(&item);
        if (!child) continue;
        for (const std::u16string& name : names) {
            if (named(*child, name)) return *child;
        }
    }
    return nullptr;
}

// A null expected means that no name is asked for. Callers that were given a null name must
// therefore stop before this call, or the check would silently be dropped.
ObjectRef composite_at(const ObjectRef& composite, std::int32_t index, const std::u16string* expected) {
    ObjectRef child = child_at(composite, index);
    if (!is_of(child, kComposite)) return nullptr;
    if (expected && !named(child, *expected)) return nullptr;
    return child;
}

ClrHandle handle_or_zero(const ObjectRef& object) { return object ? standin::new_handle(object) : ClrHandle{0}; }

// Shared end of the Try lookups. The check on out comes before a handle is made, so no handle is
// created that nobody receives. out and release get the same single handle, not one each; when
// nothing is found both get zero.
std::uint8_t answer(const ObjectRef& found, ClrHandle* out, ClrHandle* release) {
    if (out == nullptr) {
        interop::raise_null("value");
        return 0;
    }
    *out = handle_or_zero(found);
    if (release) *release = *out;
    return found ? 1 : 0;
}

ObjectRef token_object(std::int64_t type, std::u16string text, std::int64_t position) {
    // construct answers a handle, but the tokenizer needs the object. The reference is taken
    // before the handle is released, so the token survives and no handle is left behind.
    const ClrHandle handle = C::construct(kToken, {{"Type", type}, {"Text", std::move(text)}, {"Position", position}});
    ObjectRef token = standin::object_of(handle);
    standin::release_handle(handle);
    return token;
}

// The writer's Text so far, with a comma before a value that follows a
// sibling.
void append(const ObjectRef& writer, const std::u16string& piece, bool value_follows) {
    // The flag standin.separate says whether a value has just ended. For A holding 1 and 2 the
    // text grows as "A[", "A[1", "A[1,2", "A[1,2]": the opening bracket clears the flag, each
    // value sets it, and a closing bracket takes no comma but sets it for the next sibling.
    std::u16string text = text_property(writer, "Text");
    std::optional<Value> separate = standin::get_property(writer, "standin.separate");
    if (separate && std::holds_alternative<bool>(*separate) && std::get<bool>(*separate) && piece != u"]" &&
        piece != u")") {
        text += u',';
    }
    standin::set_property(writer, "Text", text + piece);
    standin::set_property(writer, "standin.separate", value_follows);
}

// The fallback counts only when the writer has no Options object. With one, a flag that is missing
// or not a bool reads as false.
bool writer_option(const ObjectRef& writer, const char* name, bool fallback) {
    std::optional<Value> options = standin::get_property(writer, "Options");
    const ObjectRef* object = options ? std::get_if<ObjectRef>(&*options) : nullptr;
    if (!object || !*object) return fallback;
    std::optional<Value> flag = standin::get_property(*object, name);
    return flag && std::holds_alternative<bool>(*flag) && std::get<bool>(*flag);
}

}  // namespace

ClrHandle wkt_value_create(const StrView* text) {
    const std::optional<std::u16string> wkt = standin::str_view_text(text);
    if (!wkt) {
        interop::raise_null("wkt");
        return 0;
    }
    Reader reader{*wkt};
    ObjectRef top = reader.value();
    if (!top) return 0;
    // Only white space may follow the top value: "A[1] x" stops at offset 5 of 6 and raises. A
    // lone keyword, number or string is read completely but raises too, as the top must be a
    // composite.
    reader.skip();
    if (reader.at != wkt->size() || !is_of(top, kComposite)) {
        reader.fail();
        return 0;
    }
    return standin::new_handle(top);
}

PyObjectRef wkt_value_to_string(ClrHandle self) {
    ObjectRef value = standin::receiver(self);
    if (!value) return nullptr;
    return standin::build_py_str(write_value(value, 0));
}

ClrHandle wkt_value_parent(ClrHandle self) {
    ObjectRef value = standin::receiver(self);
    if (!value) return 0;
    return handle_or_zero(parent_of(value));
}

// WktCompositeValue lookups.
ClrHandle wkt_composite_by_names(ClrHandle self, const StrView* regular_name, const StrView* other_name) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    std::vector<std::u16string> names;
    for (const StrView* view : {regular_name, other_name}) {
        // Either name may be null and is then left out; with both null nothing can match and the
        // answer is a zero handle.
        if (std::optional<std::u16string> name = standin::str_view_text(view)) names.push_back(*name);
    }
    return handle_or_zero(composite_named(composite, names));
}

ClrHandle wkt_composite_by_name_array(ClrHandle self, const HandleArg* other_names) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    std::vector<Value> read;
    // Two forms of argument are accepted: kinds 2 and 3 are read through collection_items, any
    // other kind with a nonzero value is taken as the handle of an array whose items are read
    // directly.
    if (other_names != nullptr && (other_names->kind == 2 || other_names->kind == 3)) {
        if (!C::collection_items(velmora::generic::kCBE911FC, C::CollectionWord::array, other_names, read)) return 0;
    } else if (other_names != nullptr && other_names->value != 0) {
        ObjectRef array = standin::object_of(static_cast<ClrHandle>(other_names->value));
        if (!array) {
            standin::raise_invalid_handle(static_cast<ClrHandle>(other_names->value));
            return 0;
        }
        read = children_of(array);
    } else {
        interop::raise_null("otherNames");
        return 0;
    }
    std::vector<std::u16string> names;
    for (const Value& item : read) {
        // Items that hold no text, null ones for instance, are skipped without raising.
        if (const std::u16string* name = std::get_if<std::u16string>(&item)) names.push_back(*name);
    }
    return handle_or_zero(composite_named(composite, names));
}

ClrHandle wkt_composite_by_index(ClrHandle self, std::int32_t index) {
    ObjectRef composite = standin::receiver(self);
    return composite ? handle_or_zero(composite_at(composite, index, nullptr)) : 0;
}

ClrHandle wkt_composite_by_index_name(ClrHandle self, std::int32_t index, const StrView* expected_name) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    const std::optional<std::u16string> name = standin::str_view_text(expected_name);
    // A null name finds nothing; it does not fall back to a lookup by index alone.
    return name ? handle_or_zero(composite_at(composite, index, &*name)) : 0;
}

std::uint8_t wkt_composite_try_by_name(ClrHandle self, const StrView* value_name, ClrHandle, ClrHandle* out,
                                       ClrHandle* release) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    const std::optional<std::u16string> name = standin::str_view_text(value_name);
    // A null name still goes through answer, so that out and release are set to zero.
    return answer(name ? composite_named(composite, {*name}) : nullptr, out, release);
}

std::uint8_t wkt_composite_try_by_index(ClrHandle self, std::int32_t index, ClrHandle, ClrHandle* out,
                                        ClrHandle* release) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    return answer(composite_at(composite, index, nullptr), out, release);
}

std::uint8_t wkt_composite_try_by_index_name(ClrHandle self, std::int32_t index, const StrView* expected_name,
                                             ClrHandle, ClrHandle* out, ClrHandle* release) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    const std::optional<std::u16string> name = standin::str_view_text(expected_name);
    return answer(name ? composite_at(composite, index, &*name) : nullptr, out, release);
}

double wkt_composite_get_double(ClrHandle self, std::int32_t index) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    ObjectRef child = child_at(composite, index);
    // Also covers an index outside the children, since is_of is false for null.
    if (!is_of(child, kNumber)) return 0;
    std::optional<Value> value = standin::get_property(child, "Value");
    const double* number = value ? std::get_if<double>(&*value) : nullptr;
    return number ? *number : 0.0;
}

std::uint8_t wkt_composite_try_get_double(ClrHandle self, std::int32_t index, double fallback, double* out) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    // Checked before the lookup, because out is written on both paths below: with the fallback
    // when there is no number child, with the number otherwise.
    if (out == nullptr) {
        interop::raise_null("output");
        return 0;
    }
    ObjectRef child = child_at(composite, index);
    if (!is_of(child, kNumber)) {
        *out = fallback;
        return 0;
    }
    *out = wkt_composite_get_double(self, index);
    return 1;
}

// The position of the first composite child of that name, -1 when none.
std::int32_t wkt_composite_index_of(ClrHandle self, const StrView* value_name) {
    ObjectRef composite = standin::receiver(self);
    if (!composite) return 0;
    const std::optional<std::u16string> name = standin::str_view_text(value_name);
    if (!name) return -1;
    const std::vector<Value> children = children_of(composite);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ObjectRef* child = std::get_if<ObjectRef>(&children[i]);
        // The position counts children of every kind, although only composites can match: in
        // T[5,A[1]] the index of A is 1.
        if (child && named(*child, *name)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// WktToken.IsKeywordWithText: a KEYWORD token of that text (ASCII case
// ignored).  Equals: the same type, text and position.
std::uint8_t wkt_token_is_keyword_with_text(ClrHandle self, const StrView* text) {
    ObjectRef token = standin::receiver(self);
    if (!token) return 0;
    const std::optional<std::u16string> wanted = standin::str_view_text(text);
    return wanted && C::integer_value(standin::get_property(token, "Type")) == kKeywordToken &&
                   same_name(text_property(token, "Text"), *wanted)
               ? 1
               : 0;
}

std::uint8_t wkt_token_equals(ClrHandle self, const HandleArg* other) {
    ObjectRef token = standin::receiver(self);
    // A null operand, or one of another kind of argument, is simply unequal; only a handle that
    // leads to no object raises.
    if (!token || other == nullptr || (other->kind != 0 && other->kind != 1) || other->value == 0) return 0;
    ObjectRef operand = standin::object_of(static_cast<ClrHandle>(other->value));
    if (!operand) {
        standin::raise_invalid_handle(static_cast<ClrHandle>(other->value));
        return 0;
    }
    return token->type == operand->type && standin::objects_equal(token, operand) ? 1 : 0;
}

// The state between calls is the offset kept on the tokenizer, so each call resumes where the last
// one stopped. At the end of the text type stays kEof with an empty Text, and the offset stays at
// the end, which makes further calls give the same token.
void wkt_tokenizer_extract_next(ClrHandle self) {
    ObjectRef tokenizer = standin::receiver(self);
    if (!tokenizer) return;
    const std::u16string text = text_property(tokenizer, "Text");
    std::size_t at = static_cast<std::size_t>(C::integer_value(standin::get_property(tokenizer, "standin.offset")));
    while (at < text.size() && is_space(text[at])) ++at;
    const std::size_t start = at;
    std::int64_t type = kEof;
    std::u16string token;
    if (at < text.size()) {
        const char16_t first = text[at];
        if (is_letter(first)) {
            type = kKeywordToken;
            while (at < text.size() && (is_letter(text[at]) || is_digit(text[at]))) ++at;
            token = text.substr(start, at - start);
        } else if (is_digit(first) || first == u'-' || first == u'+' || first == u'.') {
            type = kNumberToken;
            // The token is cut by its units alone and not parsed, so its Text keeps the spelling
            // of the source: 1.50 stays "1.50".
            ++at;
            while (at < text.size() && (is_digit(text[at]) || text[at] == u'.' || text[at] == u'e' ||
                                        text[at] == u'E' || text[at] == u'-' || text[at] == u'+')) {
                ++at;
            }
            token = text.substr(start, at - start);
        } else if (first == u'"') {
            type = kStringToken;
            // Borrows the reader's quote handling. The offset must come back from the reader and
            // cannot be derived from the token's length, as outer and doubled quotes are gone from
            // it. An unclosed string raises nothing: it becomes an INVALID token that takes the
            // rest of the text.
            Reader reader{text, at};
            if (!reader.quoted(token)) type = kInvalid;
            at = reader.at;
        } else {
            // The unit is consumed even when it turns out to be INVALID, so repeated calls always
            // get further and reach the end.
            ++at;
            token = std::u16string(1, first);
            switch (first) {
                case u',': type = kComma; break;
                case u'[': case u'(': type = kOpen; break;
                case u']': case u')': type = kClose; break;
                case u';': type = kSemiColon; break;
                case u'=': type = kEquals; break;
                default: type = kInvalid; break;
            }
        }
    }
    standin::set_property(tokenizer, "standin.offset", static_cast<std::int64_t>(at));
    // Position is the start of the token after the white space, not the offset at which the call
    // began.
    standin::set_property(tokenizer, "CurrentToken", token_object(type, token, static_cast<std::int64_t>(start)));
}

void wkt_writer_number(ClrHandle self, double number) {
    if (ObjectRef writer = standin::receiver(self)) append(writer, number_text(number), true);
}

void wkt_writer_integer(ClrHandle self, std::int32_t number) {
    if (ObjectRef writer = standin::receiver(self)) append(writer, ascii16(std::to_string(number)), true);
}

void wkt_writer_composite_start(ClrHandle self, const StrView* name) {
    ObjectRef writer = standin::receiver(self);
    if (!writer) return;
    const bool square = writer_option(writer, "UseSquareBrackets", true);
    // The choice is kept on the writer so that the end writes the bracket that fits the latest
    // start without reading Options again.
    standin::set_property(writer, "standin.square", square);
    append(writer, standin::str_view_text(name).value_or(u"") + (square ? u"[" : u"("), false);
}

void wkt_writer_composite_end(ClrHandle self) {
    ObjectRef writer = standin::receiver(self);
    if (!writer) return;
    std::optional<Value> square = standin::get_property(writer, "standin.square");
    // Without a stored choice, that is with no start before it, the end is written as a square
    // bracket.
    const bool round = square && std::holds_alternative<bool>(*square) && !std::get<bool>(*square);
    append(writer, round ? u")" : u"]", true);
}

void wkt_writer_keyword(ClrHandle self, const StrView* keyword) {
    ObjectRef writer = standin::receiver(self);
    if (!writer) return;
    // Null text is treated as empty here, as in the other writes that take text, and raises
    // nothing.
    std::u16string text = standin::str_view_text(keyword).value_or(u"");
    if (writer_option(writer, "ForceUppercaseKeywords", false)) {
        for (char16_t& unit : text) unit = ascii_upper(unit);
    }
    append(writer, text, true);
}

void wkt_writer_string(ClrHandle self, const StrView* text) {
    if (ObjectRef writer = standin::receiver(self)) append(writer, quote(standin::str_view_text(text).value_or(u"")), true);
}

}  // namespace standin::behaviour
