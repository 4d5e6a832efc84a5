// The well-known text reader and writer of geometries_wkt.h.
#include "standin/interop/behaviour/geometries_wkt.h"
#include "standin/interop/geometries_geometries_names.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace standin::wkt {

namespace {

// One row ties a kind to its tag in the text, its .NET type name and its GeometryType number. Both
// directions of lookup scan the same rows.
struct KindName {
    Kind kind;
    const char* tag;
    const char* type;
    int geometry_type;
};

// Tags have to be upper case, because peek_word raises the input to upper case before the
// comparison. A new kind needs a row here, a case in Reader::body and, if its members may stand
// untagged, one in write_member.
constexpr std::array<KindName, 13> kKinds = {{
    {Kind::point, "POINT", ::standin::names::Geometries::Point, 2},
    {Kind::line_string, "LINESTRING", ::standin::names::Geometries::LineString, 3},
    {Kind::linear_ring, "LINEARRING", ::standin::names::Geometries::LinearRing, 4},
    {Kind::circular_string, "CIRCULARSTRING", ::standin::names::Geometries::CircularString, 5},
    {Kind::compound_curve, "COMPOUNDCURVE", ::standin::names::Geometries::CompoundCurve, 6},
    {Kind::curve_polygon, "CURVEPOLYGON", ::standin::names::Geometries::CurvePolygon, 7},
    {Kind::polygon, "POLYGON", ::standin::names::Geometries::Polygon, 8},
    {Kind::multi_point, "MULTIPOINT", ::standin::names::Geometries::MultiPoint, 9},
    {Kind::multi_curve, "MULTICURVE", ::standin::names::Geometries::MultiCurve, 10},
    {Kind::multi_line_string, "MULTILINESTRING", ::standin::names::Geometries::MultiLineString, 11},
    {Kind::multi_surface, "MULTISURFACE", ::standin::names::Geometries::MultiSurface, 12},
    {Kind::multi_polygon, "MULTIPOLYGON", ::standin::names::Geometries::MultiPolygon, 13},
    {Kind::geometry_collection, "GEOMETRYCOLLECTION", ::standin::names::Geometries::GeometryCollection, 14},
}};

// A kind without a row gets the first one, the point.
const KindName& entry(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

// The point counts here, unlike in holds_vertices of the object code: in a shape its single
// coordinate lies in points as well.
bool is_vertex_list(Kind kind) {
    return kind == Kind::point || kind == Kind::line_string || kind == Kind::linear_ring ||
           kind == Kind::circular_string;
}

// Thrown inside the reader; read() turns it into the error text.
struct Refused {
    std::string why;
};

// A recursive descent reader with one cursor and one dimension for the whole text. Neither is
// reset, so a Reader serves for a single call of top. It holds only a view, so the text must
// outlive it. Errors leave as Refused from any depth, so no half-read shape gets out.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    Shape top() {
        Shape shape = tagged(0);
        skip_space();
        // Only blanks may follow the geometry: "POINT (1 2) x" is refused at offset 12.
        if (at_ < text_.size()) fail("text after the geometry");
        // The dimension may become known only deep inside the text. In "GEOMETRYCOLLECTION (POINT
        // (1 2 3))" the collection is begun before the third value shows that there is a Z, so the
        // flags are set on the whole tree at the end.
        apply_dimension(shape);
        return shape;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    // The values per coordinate once known (2, 3 or 4) and whether the
    // third is M.
    int width_ = 0;
    // Meaningful only once width_ is not 0. A width of 3 alone does not tell Z from M, hence the
    // two flags beside it.
    bool has_z_ = false;
    bool has_m_ = false;

    // The offset is where the cursor stands, counted from 0, so callers place at_ before they
    // fail.
    [[noreturn]] void fail(const std::string& why) {
        throw Refused{why + " at offset " + std::to_string(at_)};
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                      text_[at_] == '\r'))
            ++at_;
    }

    // Moves past blanks but not past the character itself; the end of the text gives false.
    bool peek(char c) {
        skip_space();
        return at_ < text_.size() && text_[at_] == c;
    }

    void expect(char c) {
        if (!peek(c)) fail(std::string("'") + c + "' expected");
        ++at_;
    }

    // The next word in upper case (empty when none).
    std::string peek_word() {
        // Consumes blanks but no letters. The word runs to the first non-letter, so "POINTZ" is
        // one word and matches no tag, while "point z" gives POINT and then Z.
        skip_space();
        std::string word;
        for (std::size_t i = at_; i < text_.size(); ++i) {
            const char c = text_[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) break;
            word.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
        }
        return word;
    }

    void take_word(const std::string& word) {
        skip_space();
        // Must be given the word just peeked; its length is that of the source text because
        // upper-casing is letter for letter.
        at_ += word.size();
    }

    // The first call settles the dimension and later ones must agree with it. The flags are
    // compared as well as the width, since XYZ and XYM are both 3 wide.
    void set_dimension(bool z, bool m) {
        const int width = 2 + (z ? 1 : 0) + (m ? 1 : 0);
        if (width_ == 0) {
            width_ = width;
            has_z_ = z;
            has_m_ = m;
        } else if (width_ != width || has_z_ != z || has_m_ != m) {
            fail("a dimension other than the geometry's");
        }
    }

    // An optional Z, M or ZM marker.
    void marker() {
        const std::string word = peek_word();
        if (word == "Z" || word == "M" || word == "ZM") {
            take_word(word);
            // Z gives (true, false), M gives (false, true) and ZM gives (true, true). Without a
            // marker the dimension stays open for the first coordinate to settle.
            set_dimension(word != "M", word != "Z");
        }
    }

    bool empty_word() {
        if (peek_word() != "EMPTY") return false;
        take_word("EMPTY");
        return true;
    }

    // Keeps deeply nested text from exhausting the stack: it becomes an ordinary read error.
    void enter(int depth) {
        if (depth > kMaxDepth) fail("geometries nested too deeply");
    }

    // TAG [marker] (EMPTY | body).
    Shape tagged(int depth) {
        enter(depth);
        const std::string word = peek_word();
        const KindName* found = nullptr;
        for (const KindName& k : kKinds)
            if (word == k.tag) found = &k;
        if (found == nullptr) fail("a geometry tag expected");
        take_word(word);
        // Read before EMPTY, so "POINT Z EMPTY" fixes the dimension although no coordinate
        // follows.
        marker();
        Shape shape;
        shape.kind = found->kind;
        if (empty_word()) {
            shape.empty = true;
            return shape;
        }
        body(shape, depth);
        return shape;
    }

    // A bare body of the kind (or EMPTY where a member may be empty).
    Shape bare(Kind kind, int depth, bool may_be_empty) {
        enter(depth);
        Shape shape;
        shape.kind = kind;
        // Where a member may not be empty, the word is left for body, which then misses its
        // parenthesis: "POLYGON (EMPTY)" is refused, while "MULTIPOLYGON (EMPTY)" holds one empty
        // polygon.
        if (may_be_empty && empty_word()) {
            shape.empty = true;
            return shape;
        }
        body(shape, depth);
        return shape;
    }

    // The extent of the number is scanned by hand first, because from_chars would also accept
    // words such as "inf" and "nan".
    double number() {
        skip_space();
        const std::size_t start = at_;
        std::size_t i = at_;
        auto digits = [&] {
            // Moves i over the digits and returns how many there were.
            const std::size_t from = i;
            while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
            return i - from;
        };
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        const std::size_t sign_end = i;
        std::size_t count = digits();
        if (i < text_.size() && text_[i] == '.') {
            ++i;
            count += digits();
        }
        // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
        if (count == 0) fail("a number expected");
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            ++i;
            if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
            if (digits() == 0) fail("an exponent expected");
        }
        // from_chars takes no '+' sign.
        const std::size_t from = text_[start] == '+' ? sign_end : start;
        double value = 0;
        const auto [end, ec] = std::from_chars(text_.data() + from, text_.data() + i, value);
        // "1e999" fails here. The cursor has not moved yet, so the offset names the start of the
        // number.
        if (ec != std::errc() || end != text_.data() + i || !std::isfinite(value)) fail("a number out of range");
        // Moved before the check of what follows, so that the error for "1.2.3" points at the
        // second dot.
        at_ = i;
        // Numbers end at a blank, a comma or a parenthesis ("1.2.3", "1-2"
        // and "0x1" are no numbers).
        if (at_ < text_.size() && std::strchr(" \t\r\n,)", text_[at_]) == nullptr) fail("a number expected");
        return value;
    }

    // Looks only at the first character, to tell a further value from the comma or parenthesis
    // that ends the coordinate.
    bool number_next() {
        skip_space();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }

    Coord coord() {
        double values[4] = {};
        int count = 0;
        // Two values are required and up to four are taken; a fifth is left unread and fails where
        // a comma or parenthesis is expected.
        values[count++] = number();
        values[count++] = number();
        while (count < 4 && number_next()) values[count++] = number();
        // Without a marker the first coordinate decides: two values mean XY, three XYZ and four
        // XYZM. Three values mean M only after an explicit M marker.
        if (width_ == 0) set_dimension(count >= 3, count == 4);
        // Holds for the whole text: "LINESTRING (0 0, 1 1 1)" fails at its second coordinate, as
        // the first set the width to 2.
        if (count != width_) fail("a coordinate of " + std::to_string(width_) + " values expected");
        Coord c;
        c.x = values[0];
        c.y = values[1];
        if (has_z_) c.z = values[2];
        // M is the last value: index 3 after a Z, index 2 without one, so "POINT M (1 2 5)" gives
        // m = 5.
        if (has_m_) c.m = values[has_z_ ? 3 : 2];
        return c;
    }

    // At least one coordinate is required, so "()" is refused. With just_one a comma is not taken
    // and fails at the closing parenthesis.
    void vertices(Shape& shape, bool just_one) {
        expect('(');
        shape.points.push_back(coord());
        while (!just_one && peek(',')) {
            ++at_;
            shape.points.push_back(coord());
        }
        expect(')');
    }

    // "( member, ... )".
    template <class F>
    void members(Shape& shape, F&& member) {
        expect('(');
        // The first member is read unconditionally, so an empty list is refused. The loop
        // condition consumes the comma, so a trailing comma demands one more member.
        do {
            shape.parts.push_back(member());
        } while (peek(',') && (++at_, true));
        expect(')');
    }

    void body(Shape& shape, int depth) {
        const int inner = depth + 1;
        switch (shape.kind) {
        case Kind::point:
            return vertices(shape, true);
        case Kind::line_string:
        case Kind::linear_ring:
        case Kind::circular_string:
            return vertices(shape, false);
        case Kind::polygon:
            return members(shape, [&] { return bare(Kind::linear_ring, inner, false); });
        case Kind::curve_polygon:
            return members(shape, [&] {
                // A parenthesis means an untagged linear ring; otherwise a tag has to follow, and
                // only the two listed kinds are let in.
                return peek('(') ? bare(Kind::linear_ring, inner, false)
                                 : curve_member(inner, {Kind::circular_string, Kind::compound_curve});
            });
        case Kind::compound_curve:
            return members(shape, [&] {
                // An untagged member is a LineString. Its own tag is not accepted here, which is
                // why write_member leaves it out.
                return peek('(') ? bare(Kind::line_string, inner, false)
                                 : curve_member(inner, {Kind::circular_string});
            });
        case Kind::multi_point:
            return members(shape, [&] {
                // Members come in three forms, which may be mixed: "MULTIPOINT (1 2, (3 4),
                // EMPTY)" gives three points, the last one empty. The depth is checked here
                // because neither bare nor tagged is called.
                enter(inner);
                Shape point;
                point.kind = Kind::point;
                if (empty_word()) point.empty = true;
                else if (peek('(')) vertices(point, true);
                else point.points.push_back(coord());
                return point;
            });
        case Kind::multi_line_string:
            return members(shape, [&] { return bare(Kind::line_string, inner, true); });
        case Kind::multi_polygon:
            return members(shape, [&] { return bare(Kind::polygon, inner, true); });
        case Kind::multi_curve:
            return members(shape, [&] {
                // peek_word is empty when a parenthesis follows. EMPTY has to be caught as well,
                // since curve_member would take it for an unknown tag.
                return peek_word().empty() || peek_word() == "EMPTY"
                           ? bare(Kind::line_string, inner, true)
                           : curve_member(inner, {Kind::circular_string, Kind::compound_curve});
            });
        case Kind::multi_surface:
            return members(shape, [&] {
                return peek_word().empty() || peek_word() == "EMPTY" ? bare(Kind::polygon, inner, true)
                                                                     : curve_member(inner, {Kind::curve_polygon});
            });
        case Kind::geometry_collection:
            // Members keep their tags and may be collections themselves; each level adds one to
            // the depth.
            return members(shape, [&] { return tagged(inner); });
        }
    }

    // A tagged member of one of the kinds allowed.
    Shape curve_member(int depth, std::initializer_list<Kind> allowed) {
        const std::size_t start = at_;
        Shape shape = tagged(depth);
        for (Kind k : allowed)
            if (shape.kind == k) return shape;
        // The member has been read to its end by now; the cursor goes back so that the error names
        // where it began.
        at_ = start;
        fail(std::string("a ") + entry(shape.kind).tag + " is no member here");
    }

    void apply_dimension(Shape& shape) const {
        shape.has_z = has_z_;
        shape.has_m = has_m_;
        for (Shape& part : shape.parts) apply_dimension(part);
    }
};

void write_coord(std::string& out, const Coord& c, bool z, bool m) {
    out += number_text(c.x);
    out += ' ';
    out += number_text(c.y);
    if (z) {
        out += ' ';
        out += number_text(c.z);
    }
    if (m) {
        out += ' ';
        out += number_text(c.m);
    }
}

// Declared ahead because write_body and the member writers call each other.
void write_body(std::string& out, const Shape& shape, bool z, bool m, int depth);

// Brings its own leading blank, so a plain XY geometry gets no extra one: "POINT (1 2)" beside
// "POINT Z (1 2 3)".
void write_marker(std::string& out, bool z, bool m) {
    if (z && m) out += " ZM";
    else if (z) out += " Z";
    else if (m) out += " M";
}

void write_tagged(std::string& out, const Shape& shape, bool z, bool m, int depth) {
    out += entry(shape.kind).tag;
    write_marker(out, z, m);
    out += ' ';
    write_body(out, shape, z, m, depth);
}

// A member as its container's grammar has it: bare for the default kind of
// the position, tagged otherwise.
void write_member(std::string& out, const Shape& container, const Shape& part, bool z, bool m, int depth) {
    std::optional<Kind> bare_kind;  // none: every member tagged
    // These defaults mirror the untagged members of Reader::body. The two have to change together,
    // or text written here would be refused or read back as another kind.
    switch (container.kind) {
    case Kind::polygon:
    case Kind::curve_polygon:
        bare_kind = Kind::linear_ring;
        break;
    case Kind::compound_curve:
    case Kind::multi_line_string:
    case Kind::multi_curve:
        bare_kind = Kind::line_string;
        break;
    case Kind::multi_point:
        bare_kind = Kind::point;
        break;
    case Kind::multi_polygon:
    case Kind::multi_surface:
        bare_kind = Kind::polygon;
        break;
    default:
        break;
    }
    // In a compound curve a LineString is written as "(0 0, 1 1)" and a CircularString with its
    // tag. A collection has no default kind, so its members are all tagged.
    if (bare_kind && part.kind == *bare_kind) write_body(out, part, z, m, depth);
    else write_tagged(out, part, z, m, depth);
}

void write_body(std::string& out, const Shape& shape, bool z, bool m, int depth) {
    // Looks at the contents as well as the flag, because shapes read from objects may have no
    // points or parts without being marked empty.
    if (shape.empty || (is_vertex_list(shape.kind) ? shape.points.empty() : shape.parts.empty())) {
        out += "EMPTY";
        return;
    }
    out += '(';
    if (is_vertex_list(shape.kind)) {
        for (std::size_t i = 0; i < shape.points.size(); ++i) {
            if (i) out += ", ";
            write_coord(out, shape.points[i], z, m);
        }
    } else {
        for (std::size_t i = 0; i < shape.parts.size(); ++i) {
            if (i) out += ", ";
            write_member(out, shape, shape.parts[i], z, m, depth + 1);
        }
    }
    out += ')';
}

}  // namespace

const char* type_name(Kind kind) { return entry(kind).type; }

// Compares the full type name exactly; derived classes are found by kind_of_object, which asks
// again for each base.
std::optional<Kind> kind_of_type(std::string_view name) {
    for (const KindName& k : kKinds)
        if (name == k.type) return k.kind;
    return std::nullopt;
}

int geometry_type(Kind kind) { return entry(kind).geometry_type; }

std::optional<Shape> read(std::string_view text, std::string* error) {
    try {
        // Only Refused is turned into an error text; other exceptions pass through. On success
        // *error is left as it was.
        return Reader(text).top();
    } catch (const Refused& refused) {
        if (error) *error = refused.why;
        return std::nullopt;
    }
}

std::string write(const Shape& shape) {
    std::string out;
    // The root's flags decide for every coordinate and marker; those of the parts are not read.
    write_tagged(out, shape, shape.has_z, shape.has_m, 0);
    return out;
}

// Without a precision to_chars gives the shortest digits that read back as the same double, so
// writing and reading loses nothing. The scientific form is made first because it shows the
// exponent.
std::string number_text(double value) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    // The decimal exponent decides the form, as for the shortest texts of
    // most languages: plain digits from 1e-5 up to 1e16, else an exponent.
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    // In "1.5e+20" the e is at 3 and parsing starts two further on, as from_chars takes no plus
    // sign; in "1e-05" it starts at the minus.
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);
    // 0.00001 has exponent -5 and is written out in full, while 0.000001 becomes "1e-06"; likewise
    // 1e16 becomes "1e+16". Whole numbers get no decimal point: 5.0 is "5".
    if (exponent >= -5 && exponent < 16) {
        // Overwrites the buffer that the scientific view refers to, so that view must not be used
        // from here on. In the exponent case the buffer and end still hold the first text.
        const std::to_chars_result plain = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (plain.ec != std::errc()) return "0";
        end = plain.ptr;
    }
    return std::string(buffer, end);
}

}  // namespace standin::wkt
