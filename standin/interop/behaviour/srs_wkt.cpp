// The reader and writer of srs_wkt.h: the text is read into a tree of
// keyword nodes first, and the tree is then taken apart by the grammar.
#include "standin/interop/behaviour/srs_wkt.h"

#include <array>
#include <charconv>
#include <cmath>
#include <variant>

namespace standin::srs {

namespace {

// Turns the bracketed text of a spatial reference system into a System and back. Reading has two
// passes: Parser builds a tree of Node values knowing only the bracket syntax, then system_of and
// the functions below it consume each node's arguments in grammar order through an Args cursor. A
// failure in either pass throws Refused, which read turns into nullopt and a message. Writing is
// one recursive pass that appends to a single string in the order the readers expect. The
// direction table serves both ways, so a name's position in it must equal its Direction value.
constexpr std::array<const char*, 8> kDirections = {"INVALID", "NORTH", "SOUTH", "EAST",
                                                    "WEST",    "UP",    "DOWN",  "OTHER"};

// Changes ASCII letters only and does not depend on the locale, so the bytes of other characters
// pass through as they are.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Carries the message from any depth of the recursion up to read. It does not derive from
// std::exception, so a handler for that type would not catch it.
struct Refused {
    std::string why;
};

// Being noreturn lets callers test a pointer, call this, and then use the pointer without an else
// branch.
[[noreturn]] void refuse(const std::string& why) { throw Refused{why}; }

// ---------------------------------------------------------------------------
// The tree

struct Node;

struct Quoted {
    std::string text;
};
// Keeps the spelling as well as the value: 4326 is integral, while 4326.0 and 4e3 are not,
// although their values are whole. Authority codes and datum types are refused on that flag.
struct Number {
    double value = 0;
    bool integral = false;  // digits only, with an optional sign
};
// A bare name with no bracket after it, such as the NORTH of an axis.
struct Word {
    std::string text;  // upper case
};
using Arg = std::variant<Quoted, Number, Word, std::shared_ptr<Node>>;

// Arg holds a nested node through a shared_ptr because Node is still incomplete where the variant
// is declared.
struct Node {
    std::string keyword;  // upper case
    std::vector<Arg> args;
};

// Moves one cursor forward over the text, with parse_node and parse_arg calling each other for
// nested nodes. The text is only viewed and must outlive the parser, but the nodes own copies of
// what they hold.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Node top() {
        Node node = parse_node(0);
        skip_space();
        // Blanks may follow the closing bracket. Without this test a second system after the first
        // would be dropped silently.
        if (at_ < text_.size()) fail("text after the system");
        return node;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;

    // The offset counts bytes from zero and is where the cursor stands. For a bad number that is
    // its first character, since number() moves the cursor only on success.
    [[noreturn]] void fail(const std::string& why) { refuse(why + " at offset " + std::to_string(at_)); }

    void skip_space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    static bool is_word_char(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9');
    }

    // Returns an empty string when the next character cannot start a name, a digit included. The
    // callers turn that into their own message.
    std::string word() {
        skip_space();
        const std::size_t from = at_;
        if (at_ < text_.size() && !(text_[at_] >= '0' && text_[at_] <= '9'))
            while (at_ < text_.size() && is_word_char(text_[at_])) ++at_;
        return upper(text_.substr(from, at_ - from));
    }

    // Reads a keyword, its opening bracket and a comma-separated list up to the matching bracket.
    // An argument is parsed before the closing bracket is looked for, so UNIT[] and a trailing
    // comma are both refused with "a value expected".
    Node parse_node(int depth) {
        // A node nests at most two levels per compound system, plus the
        // fixed depth of a projected one.
        if (depth > 2 * kMaxDepth + 8) fail("systems nested too deeply");
        Node node;
        node.keyword = word();
        if (node.keyword.empty()) fail("a keyword expected");
        skip_space();
        if (at_ >= text_.size() || (text_[at_] != '[' && text_[at_] != '(')) fail("'[' expected");
        // The opening bracket fixes the closing one for this node alone: UNIT("m",1] is refused,
        // but a node in round brackets may stand inside one in square brackets.
        const char close = text_[at_] == '[' ? ']' : ')';
        ++at_;
        for (;;) {
            node.args.push_back(parse_arg(depth));
            skip_space();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == close) {
                ++at_;
                return node;
            }
            // Does not return, so the loop ends only through the matching bracket or a refusal.
            fail(std::string("',' or '") + close + "' expected");
        }
    }

    // The first character decides between a quoted text and a number. Anything else must be a
    // name, and the character after the name tells a nested node from a bare word.
    Arg parse_arg(int depth) {
        skip_space();
        if (at_ >= text_.size()) fail("a value expected");
        const char c = text_[at_];
        if (c == '"') return Quoted{quoted()};
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return number();
        // Remembered because a bracket shows only after the name has been read. The cursor then
        // goes back here, as parse_node reads the keyword itself.
        const std::size_t from = at_;
        std::string name = word();
        if (name.empty()) fail("a value expected");
        skip_space();
        if (at_ < text_.size() && (text_[at_] == '[' || text_[at_] == '(')) {
            at_ = from;
            return std::make_shared<Node>(parse_node(depth + 1));
        }
        return Word{name};
    }

    // Expects the cursor on the opening quote. A quote followed by another stands for one quote,
    // so "a""b" gives a"b, while a quote followed by anything else, or by the end of the text,
    // closes the value.
    std::string quoted() {
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("an unterminated text");
            const char c = text_[at_++];
            if (c != '"') {
                out.push_back(c);
            } else if (at_ < text_.size() && text_[at_] == '"') {
                out.push_back('"');
                ++at_;
            } else {
                return out;
            }
        }
    }

    // Finds the extent of the number by hand first, then lets from_chars convert exactly that
    // stretch. The scan also learns whether a point or an exponent occurred, which the value alone
    // would not show.
    Number number() {
        const std::size_t from = at_;
        std::size_t i = at_;
        if (text_[i] == '+' || text_[i] == '-') ++i;
        const std::size_t digits_from = i;
        // Counts the digits on both sides of the point, so .5 and 5. pass, but a lone sign or
        // point does not.
        std::size_t digits = 0;
        bool integral = true;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i, ++digits;
        if (i < text_.size() && text_[i] == '.') {
            integral = false;
            ++i;
            while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i, ++digits;
        }
        if (digits == 0) fail("a number expected");
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            integral = false;
            ++i;
            if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
            const std::size_t exponent_from = i;
            while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
            if (i == exponent_from) fail("an exponent expected");
        }
        // from_chars takes no '+' sign.
        const std::size_t start = text_[from] == '+' ? digits_from : from;
        Number n;
        // The conversion must end where the scan ended, so the two cannot disagree about the
        // extent. A value too large for a double, such as 1e400, is refused here and not stored as
        // infinity.
        const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + i, n.value);
        if (ec != std::errc() || end != text_.data() + i || !std::isfinite(n.value)) fail("a number out of range");
        n.integral = integral;
        at_ = i;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Taking the tree apart

class Args {
public:
    // A forward cursor over one node's arguments. It keeps a reference, so the node must outlive
    // it. A reader moves the cursor only when the next argument has the wanted type, which lets
    // optional items be tried in turn.
    explicit Args(const Node& node) : node_(node) {}

    const std::string& keyword() const { return node_.keyword; }
    bool done() const { return next_ >= node_.args.size(); }

    std::string text(const char* what) {
        // Running out of arguments and finding another type both give a null pointer, so one
        // refusal covers the two cases.
        const Quoted* q = next_ < node_.args.size() ? std::get_if<Quoted>(&node_.args[next_]) : nullptr;
        if (!q) refuse(where() + ": " + what + " (a quoted text) expected");
        ++next_;
        return q->text;
    }

    // The reference points into the node, not into this cursor, and stays valid as long as the
    // tree does.
    const Number& number(const char* what) {
        const Number* n = next_ < node_.args.size() ? std::get_if<Number>(&node_.args[next_]) : nullptr;
        if (!n) refuse(where() + ": " + what + " (a number) expected");
        ++next_;
        return *n;
    }

    std::string word(const char* what) {
        const Word* w = next_ < node_.args.size() ? std::get_if<Word>(&node_.args[next_]) : nullptr;
        if (!w) refuse(where() + ": " + what + " expected");
        ++next_;
        return w->text;
    }

    // The next argument when it is a node of one of the keywords.
    const Node* node_of(std::initializer_list<const char*> keywords) {
        // A null result means no argument is left, the next one is no node, or its keyword is not
        // listed. In all three cases the cursor stays put, so the caller can try another keyword
        // or stop a loop of repeated items.
        if (next_ >= node_.args.size()) return nullptr;
        const auto* child = std::get_if<std::shared_ptr<Node>>(&node_.args[next_]);
        if (!child) return nullptr;
        for (const char* k : keywords)
            if ((*child)->keyword == k) {
                ++next_;
                return child->get();
            }
        return nullptr;
    }

    // The mandatory form of node_of: a missing or different item becomes a refusal that names the
    // enclosing keyword.
    const Node& required(const char* keyword) {
        const Node* child = node_of({keyword});
        if (!child) refuse(where() + ": " + keyword + " expected");
        return *child;
    }

    // Looks without consuming, for authority_of, where either of two types may come next.
    bool next_is_number() const {
        return next_ < node_.args.size() && std::holds_alternative<Number>(node_.args[next_]);
    }

    // Must come last in each reader, or surplus and misplaced items would be ignored. The position
    // counts from one: in UNIT["m",1,2] two arguments are consumed and item 3 is reported.
    void finish() {
        if (!done()) refuse(where() + ": an unexpected item " + std::to_string(next_ + 1));
    }

    std::string where() const { return node_.keyword; }

private:
    const Node& node_;
    std::size_t next_ = 0;
};


std::string integer_text(double value) {
    // An integral value within the range where doubles are exact.
    if (std::fabs(value) > 9007199254740992.0) refuse("AUTHORITY: the code is out of range");
    // Going through an integer gives "4326", where to_string of the double would give
    // "4326.000000".
    return std::to_string(static_cast<long long>(value));
}

// A code may be quoted or a bare integer, and both are stored as text. "4326" and 4326 therefore
// give equal authorities, and the writer quotes either.
Authority authority_of(const Node& node) {
    Args a(node);
    Authority authority;
    authority.name = a.text("the authority name");
    if (a.next_is_number()) {
        const Number& n = a.number("the code");
        if (!n.integral) refuse("AUTHORITY: the code is no integer");
        authority.code = integer_text(n.value);
    } else {
        authority.code = a.text("the code");
    }
    a.finish();
    return authority;
}

// When some other item comes next this returns nullopt without an error. The finish() of the
// caller then refuses that item.
std::optional<Authority> optional_authority(Args& a) {
    if (const Node* node = a.node_of({"AUTHORITY"})) return authority_of(*node);
    return std::nullopt;
}

// Shows the pattern of the readers below: open a cursor, take the items in grammar order, then
// finish. The statement order is the grammar, as the cursor never goes back.
Unit unit_of(const Node& node) {
    Args a(node);
    Unit unit;
    unit.name = a.text("the name");
    unit.factor = a.number("the factor").value;
    unit.authority = optional_authority(a);
    a.finish();
    return unit;
}

Spheroid spheroid_of(const Node& node) {
    Args a(node);
    Spheroid s;
    s.name = a.text("the name");
    s.semi_major_axis = a.number("the semi-major axis").value;
    s.inverse_flattening = a.number("the inverse flattening").value;
    s.authority = optional_authority(a);
    a.finish();
    return s;
}

Datum datum_of(const Node& node) {
    Args a(node);
    Datum d;
    d.name = a.text("the name");
    d.spheroid = spheroid_of(a.required("SPHEROID"));
    d.authority = optional_authority(a);
    a.finish();
    return d;
}

PrimeMeridian prime_meridian_of(const Node& node) {
    Args a(node);
    PrimeMeridian p;
    p.name = a.text("the name");
    p.longitude = a.number("the longitude").value;
    p.authority = optional_authority(a);
    a.finish();
    return p;
}

VerticalDatum vertical_datum_of(const Node& node) {
    Args a(node);
    VerticalDatum d;
    d.name = a.text("the name");
    const Number& type = a.number("the datum type");
    // Checked before the cast, because converting a double outside the range of int is undefined.
    if (!type.integral || std::fabs(type.value) > 2147483647.0) refuse("VERT_DATUM: the datum type is no Int32");
    d.datum_type = static_cast<int>(type.value);
    d.authority = optional_authority(a);
    a.finish();
    return d;
}

Axis axis_of(const Node& node) {
    Args a(node);
    Axis axis;
    axis.name = a.text("the name");
    const std::string direction = a.word("the direction");
    std::optional<Direction> d = direction_of(direction);
    // direction_of also knows the name INVALID, which is a value of the enumeration but no
    // direction an axis may have, so it is refused separately.
    if (!d || *d == Direction::invalid) refuse("AXIS: an unknown direction " + direction);
    axis.direction = *d;
    a.finish();
    return axis;
}

Projection projection_of(const Node& node) {
    Args a(node);
    Projection p;
    p.name = a.text("the name");
    p.authority = optional_authority(a);
    a.finish();
    return p;
}

// Takes no authority, so an AUTHORITY inside a PARAMETER is refused by finish().
Parameter parameter_of(const Node& node) {
    Args a(node);
    Parameter p;
    p.name = a.text("the name");
    p.value = a.number("the value").value;
    a.finish();
    return p;
}

// Takes every consecutive AXIS before counting, so that the message can give the number found. The
// axes are optional as a group: with most at 2, none or two pass, while one or three are refused.
void axes(Args& a, System& s, std::size_t most) {
    while (const Node* node = a.node_of({"AXIS"})) s.axes.push_back(axis_of(*node));
    if (!s.axes.empty() && s.axes.size() != most)
        refuse(a.where() + ": " + std::to_string(most) + (most == 1 ? " axis" : " axes") + " expected, not " +
               std::to_string(s.axes.size()));
}

// Declared ahead because compound_of and system_of call each other.
System system_of(const Node& node, int depth);

System geographic_of(const Node& node) {
    Args a(node);
    System s;
    s.kind = Kind::geographic;
    s.name = a.text("the name");
    s.datum = datum_of(a.required("DATUM"));
    s.prime_meridian = prime_meridian_of(a.required("PRIMEM"));
    s.unit = unit_of(a.required("UNIT"));
    axes(a, s, 2);
    s.authority = optional_authority(a);
    a.finish();
    return s;
}

System projected_of(const Node& node) {
    Args a(node);
    System s;
    s.kind = Kind::projected;
    s.name = a.text("the name");
    // Calls geographic_of directly and not system_of, so a projected system cannot have another
    // kind as its base. The base becomes parts[0].
    s.parts.push_back(geographic_of(a.required("GEOGCS")));
    s.projection = projection_of(a.required("PROJECTION"));
    while (const Node* p = a.node_of({"PARAMETER"})) s.parameters.push_back(parameter_of(*p));
    s.unit = unit_of(a.required("UNIT"));
    axes(a, s, 2);
    s.authority = optional_authority(a);
    a.finish();
    return s;
}

System vertical_of(const Node& node) {
    Args a(node);
    System s;
    s.kind = Kind::vertical;
    s.name = a.text("the name");
    s.vertical_datum = vertical_datum_of(a.required("VERT_DATUM"));
    s.unit = unit_of(a.required("UNIT"));
    axes(a, s, 1);
    s.authority = optional_authority(a);
    a.finish();
    return s;
}

// Reads exactly two systems and keeps their order, head first. Either may be a compound again,
// which is why the depth is handed on.
System compound_of(const Node& node, int depth) {
    Args a(node);
    System s;
    s.kind = Kind::compound;
    s.name = a.text("the name");
    for (int i = 0; i < 2; ++i) {
        const Node* part = a.node_of({"GEOGCS", "PROJCS", "VERT_CS", "COMPD_CS"});
        if (!part) refuse(std::string("COMPD_CS: the ") + (i == 0 ? "head" : "tail") + " system expected");
        s.parts.push_back(system_of(*part, depth + 1));
    }
    s.authority = optional_authority(a);
    a.finish();
    return s;
}

// Here depth counts compound nesting alone: the outermost system is 0, 32 still passes and 33 is
// refused. The parser's own limit of 72 node levels counts every node, and it bounds the recursion
// before any keyword is understood.
System system_of(const Node& node, int depth) {
    if (depth > kMaxDepth) refuse("systems nested too deeply");
    if (node.keyword == "GEOGCS") return geographic_of(node);
    if (node.keyword == "PROJCS") return projected_of(node);
    if (node.keyword == "VERT_CS") return vertical_of(node);
    if (node.keyword == "COMPD_CS") return compound_of(node, depth);
    refuse("an unknown system " + node.keyword);
}

// ---------------------------------------------------------------------------
// The writer

void put_text(std::string& out, const std::string& text) {
    // The reverse of Parser::quoted: a quote inside the text is written twice, so a"b becomes
    // "a""b".
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Puts the separating comma itself, so it must follow an item already written.
void put_number(std::string& out, double value) {
    out.push_back(',');
    out += number_text(value);
}

// An absent authority writes nothing, not even its comma.
void put_authority(std::string& out, const std::optional<Authority>& authority) {
    if (!authority) return;
    out += ",AUTHORITY[";
    put_text(out, authority->name);
    out.push_back(',');
    put_text(out, authority->code);
    out.push_back(']');
}

// Leaves the bracket open for further items; the caller must push the closing one.
void open(std::string& out, const char* keyword, const std::string& name) {
    out += keyword;
    out.push_back('[');
    put_text(out, name);
}

void put_unit(std::string& out, const Unit& unit) {
    out.push_back(',');
    open(out, "UNIT", unit.name);
    put_number(out, unit.factor);
    put_authority(out, unit.authority);
    out.push_back(']');
}

void put_axes(std::string& out, const std::vector<Axis>& axes) {
    for (const Axis& axis : axes) {
        out.push_back(',');
        open(out, "AXIS", axis.name);
        out.push_back(',');
        // Written without quotes, since axis_of accepts a bare word here and no quoted text.
        out += direction_name(axis.direction);
        out.push_back(']');
    }
}

void put_system(std::string& out, const System& s) {
    open(out, keyword(s.kind), s.name);
    switch (s.kind) {
        case Kind::geographic:
            out.push_back(',');
            open(out, "DATUM", s.datum.name);
            out.push_back(',');
            open(out, "SPHEROID", s.datum.spheroid.name);
            put_number(out, s.datum.spheroid.semi_major_axis);
            put_number(out, s.datum.spheroid.inverse_flattening);
            put_authority(out, s.datum.spheroid.authority);
            // The spheroid must be closed before the datum's authority is written, otherwise that
            // authority would land inside the spheroid.
            out.push_back(']');
            put_authority(out, s.datum.authority);
            // Closes the datum and puts the comma before PRIMEM, because open() writes none.
            out += "],";
            open(out, "PRIMEM", s.prime_meridian.name);
            put_number(out, s.prime_meridian.longitude);
            put_authority(out, s.prime_meridian.authority);
            out.push_back(']');
            put_unit(out, s.unit);
            put_axes(out, s.axes);
            break;
        case Kind::projected:
            for (const System& base : s.parts) {
                out.push_back(',');
                put_system(out, base);
            }
            out.push_back(',');
            open(out, "PROJECTION", s.projection.name);
            put_authority(out, s.projection.authority);
            out.push_back(']');
            for (const Parameter& p : s.parameters) {
                out.push_back(',');
                open(out, "PARAMETER", p.name);
                put_number(out, p.value);
                out.push_back(']');
            }
            put_unit(out, s.unit);
            put_axes(out, s.axes);
            break;
        case Kind::vertical:
            out.push_back(',');
            open(out, "VERT_DATUM", s.vertical_datum.name);
            out.push_back(',');
            // Written as an integer with no point or exponent, the only form vertical_datum_of
            // reads back.
            out += std::to_string(s.vertical_datum.datum_type);
            put_authority(out, s.vertical_datum.authority);
            out.push_back(']');
            put_unit(out, s.unit);
            put_axes(out, s.axes);
            break;
        case Kind::compound:
            for (const System& part : s.parts) {
                out.push_back(',');
                put_system(out, part);
            }
            break;
    }
    // Shared by the four kinds, as the authority is the last item in each of them.
    put_authority(out, s.authority);
    out.push_back(']');
}

}  // namespace

const char* keyword(Kind kind) {
    switch (kind) {
        case Kind::geographic: return "GEOGCS";
        case Kind::projected: return "PROJCS";
        case Kind::vertical: return "VERT_CS";
        case Kind::compound: return "COMPD_CS";
    }
    // Reached only by a value outside the enumeration, since the switch covers its four members.
    return "GEOGCS";
}

// A negative value turns into a huge index through the unsigned cast, so the one comparison
// catches values outside the table on either side.
const char* direction_name(Direction direction) {
    const auto index = static_cast<std::size_t>(direction);
    return index < kDirections.size() ? kDirections[index] : "OTHER";
}

// Compares in upper case, so "north" finds index 1 and gives Direction::north. INVALID is found as
// well, and a caller that does not want it must test for it.
std::optional<Direction> direction_of(std::string_view name) {
    const std::string wanted = upper(name);
    for (std::size_t i = 0; i < kDirections.size(); ++i)
        if (wanted == kDirections[i]) return static_cast<Direction>(i);
    return std::nullopt;
}

// Leaves *error untouched on success. Only Refused is caught, so a failure to allocate memory
// still reaches the caller as an exception.
std::optional<System> read(std::string_view text, std::string* error) {
    try {
        Node node = Parser(text).top();
        return system_of(node, 0);
    } catch (const Refused& refused) {
        if (error) *error = refused.why;
        return std::nullopt;
    }
}

// Checks nothing: a description built by hand is written as it stands, even with a number of axes
// that read would refuse.
std::string write(const System& system) {
    std::string out;
    put_system(out, system);
    return out;
}

}  // namespace standin::srs
