// The helper classes of velmora.terrik.common on the .NET side
// (common_helpers.h).

#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/common_common_behaviour.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kGlobOptions = ::standin::names::Common::GlobOptions;
constexpr double kPi = 3.14159265358979323846;

// " (Parameter 'name')" when a name is given, as .NET words it.
std::string parameter_suffix(const StrView* name) {
    if (name == nullptr) return std::string();
    const std::optional<std::u16string> text = standin::str_view_text(*name);
    if (!text) return std::string();
    return " (Parameter '" + standin::to_utf8(*text) + "')";
}

void check_range(std::int64_t arg, std::int64_t min, std::int64_t max_exclusive, const StrView* name) {
    if (min <= arg && arg < max_exclusive) return;
    standin::raise("System.ArgumentOutOfRangeException",
                   "Value " + std::to_string(arg) + " is not in [" + std::to_string(min) + ", " +
                       std::to_string(max_exclusive) + ")." + parameter_suffix(name));
}

char16_t ascii_lower(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

struct Glob {
    char16_t wild_card = u'*';
    char16_t single_char = u'?';
    char16_t escape_char = u'\\';
    bool match_case = false;
};

// One pattern element: a literal unit, any run of units, or one unit.
struct Token {
    enum Kind { literal, any_run, any_one } kind;
    char16_t unit;
};

std::vector<Token> tokens_of(const std::u16string& pattern, const Glob& glob) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t unit = pattern[i];
        if (unit == glob.escape_char && i + 1 < pattern.size()) {
            tokens.push_back({Token::literal, pattern[++i]});
        } else if (unit == glob.wild_card) {
            tokens.push_back({Token::any_run, unit});
        } else if (unit == glob.single_char) {
            tokens.push_back({Token::any_one, unit});
        } else {
            tokens.push_back({Token::literal, unit});
        }
    }
    return tokens;
}

// The whole text against the tokens: the usual walk that goes back to the
// last run seen, so no recursion and at most text * pattern steps.
bool glob_match(const std::u16string& text, const std::vector<Token>& tokens, bool match_case) {
    std::size_t t = 0, p = 0;
    std::size_t run = tokens.size(), run_text = 0;
    const auto same = [match_case](char16_t a, char16_t b) {
        return match_case ? a == b : ascii_lower(a) == ascii_lower(b);
    };
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == Token::any_run) {
            run = p++;
            run_text = t;
        } else if (p < tokens.size() &&
                   (tokens[p].kind == Token::any_one || same(tokens[p].unit, text[t]))) {
            ++p;
            ++t;
        } else if (run != tokens.size()) {
            p = run + 1;
            t = ++run_text;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::any_run) ++p;
    return p == tokens.size();
}

// The options' characters, or the defaults for null options; nullopt after
// raising (options that are not a live handle).
std::optional<Glob> glob_of(ClrHandle options) {
    Glob glob;
    if (options == 0) return glob;
    if (!C::live_receiver(options)) return std::nullopt;
    glob.wild_card = C::integer_of<char16_t>(C::read(options, "WildCard"));
    glob.single_char = C::integer_of<char16_t>(C::read(options, "SingleChar"));
    glob.escape_char = C::integer_of<char16_t>(C::read(options, "EscapeChar"));
    glob.match_case = C::bool_of(C::read(options, "MatchCase")) != 0;
    return glob;
}

}  // namespace

// NumberOperations: the plain formulas (degrees and radians, a clamp, the
// tolerant comparisons |a - b| <= epsilon and their one-sided forms).  A
// longitude within pi plus the tolerance comes back unchanged, else wrapped
// into [-pi, pi).  Epsilon is 1e-9.
double number_degrees_to_radians(double degrees) { return degrees * kPi / 180.0; }

double number_degrees_to_radians_int(std::int32_t degrees) { return degrees * kPi / 180.0; }

std::uint8_t number_nearly_equal(double a, double b, double epsilon) { return std::fabs(a - b) <= epsilon; }

std::uint8_t number_nearly_equal_or_less(double a, double b, double epsilon) { return a <= b + epsilon; }

std::uint8_t number_nearly_equal_or_more(double a, double b, double epsilon) { return a >= b - epsilon; }

std::uint8_t number_strictly_more(double a, double b, double epsilon) { return a > b + epsilon; }

std::uint8_t number_strictly_less(double a, double b, double epsilon) { return a < b - epsilon; }

double number_clamp(double value, double min, double max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

double number_wrap_longitude(double longitude_in_radians, double tolerance) {
    if (std::fabs(longitude_in_radians) <= kPi + tolerance || !std::isfinite(longitude_in_radians)) {
        return longitude_in_radians;
    }
    double wrapped = std::fmod(longitude_in_radians + kPi, 2.0 * kPi);
    if (wrapped < 0.0) wrapped += 2.0 * kPi;
    return wrapped - kPi;
}

double number_radians_to_degrees(double radians) { return radians * 180.0 / kPi; }

double number_epsilon() { return 1e-9; }

// Ensure: a violated guard raises, naming the parameter when one is given:
//   InRange            System.ArgumentOutOfRangeException unless
//                      min <= arg < max_exclusive
//   NotSpecialDouble   System.ArgumentException for NaN and the infinities
//   MultiplesTo        System.ArgumentException unless arg is a multiple of
//                      the multiplier (a multiplier of 0 is refused too)
void ensure_in_range(std::int32_t arg, std::int32_t min, std::int32_t max_exclusive, const StrView* name) {
    check_range(arg, min, max_exclusive, name);
}

void ensure_in_range_int64(std::int64_t arg, std::int64_t min, std::int64_t max_exclusive, const StrView* name) {
    check_range(arg, min, max_exclusive, name);
}

void ensure_not_special_double(double arg, const StrView* name) {
    if (std::isfinite(arg)) return;
    const char* shown = std::isnan(arg) ? "NaN" : (arg > 0 ? "Infinity" : "-Infinity");
    standin::raise("System.ArgumentException",
                   std::string("Value ") + shown + " is not a finite number." + parameter_suffix(name));
}

void ensure_multiples_to(std::int32_t arg, std::int32_t multiplier, const StrView* name) {
    // In 64 bits: INT32_MIN % -1 would overflow in 32.
    if (multiplier != 0 && static_cast<std::int64_t>(arg) % multiplier == 0) return;
    standin::raise("System.ArgumentException",
                   "Value " + std::to_string(arg) + " is not a multiple of " + std::to_string(multiplier) + "." +
                       parameter_suffix(name));
}

// A new GlobOptions with the defaults: wild card '*', single character '?',
// escape '\', case ignored (MatchCase false).
ClrHandle glob_options_new() {
    return C::construct(kGlobOptions, {{"WildCard", std::int64_t{u'*'}},
                                       {"SingleChar", std::int64_t{u'?'}},
                                       {"EscapeChar", std::int64_t{u'\\'}},
                                       {"MatchCase", false}});
}

// StringOperations.  IsAscii: every UTF-16 unit below 0x80.  Matches: the
// whole text against the pattern, with the options' characters (null
// options: the defaults); the escape character makes the next pattern
// character literal; without MatchCase ASCII letters compare without case.
// A null text or pattern raises System.ArgumentNullException.
std::uint8_t string_is_ascii(const StrView* text) {
    const std::optional<std::u16string> units = standin::str_view_text(text);
    if (!units) return interop::raise_null("text"), 0;
    for (char16_t unit : *units) {
        if (unit >= 0x80) return 0;
    }
    return 1;
}

std::uint8_t string_matches(const StrView* text, const StrView* pattern, ClrHandle options) {
    const std::optional<std::u16string> subject = standin::str_view_text(text);
    if (!subject) return interop::raise_null("text"), 0;
    const std::optional<std::u16string> glob_text = standin::str_view_text(pattern);
    if (!glob_text) return interop::raise_null("pattern"), 0;
    const std::optional<Glob> glob = glob_of(options);
    if (!glob) return 0;
    return glob_match(*subject, tokens_of(*glob_text, *glob), glob->match_case);
}

// CharsetResolver.GetEncoding: the encoding's web name as a str ("utf-8",
// "us-ascii", "iso-8859-1", "windows-1252", "utf-16"), its aliases
// matched without case; another name raises System.ArgumentException, a
// null one System.ArgumentNullException.
PyObjectRef charset_get_encoding(const StrView* name) {
    const std::optional<std::u16string> given = standin::str_view_text(name);
    if (!given) return interop::raise_null("name"), nullptr;
    std::u16string key;
    for (char16_t unit : *given) key.push_back(ascii_lower(unit));
    static const struct {
        const char16_t* alias;
        const char16_t* web_name;
    } kKnown[] = {
        {u"utf-8", u"utf-8"},           {u"utf8", u"utf-8"},
        {u"us-ascii", u"us-ascii"},     {u"ascii", u"us-ascii"},
        {u"iso-8859-1", u"iso-8859-1"}, {u"latin1", u"iso-8859-1"},
        {u"windows-1252", u"windows-1252"}, {u"cp1252", u"windows-1252"},
        {u"utf-16", u"utf-16"},         {u"unicode", u"utf-16"},
    };
    for (const auto& known : kKnown) {
        if (key == known.alias) return standin::build_py_str(known.web_name);
    }
    standin::raise("System.ArgumentException",
                   std::string("'") + standin::to_utf8(*given) + "' is not a supported encoding name." + " (Parameter 'name')");
    return nullptr;
}

// IdSequence.GetNext: the prefix followed by 1, 2, 3 ... (a null prefix
// counts as empty).
PyObjectRef id_sequence_get_next(ClrHandle self) {
    const ObjectRef sequence = standin::receiver(self);
    if (!sequence) return nullptr;
    const std::int64_t issued = C::integer_value(standin::get_property(sequence, "Issued")) + 1;
    standin::set_property(sequence, "Issued", issued);
    std::u16string text;
    const std::optional<Value> prefix = standin::get_property(sequence, "Prefix");
    if (prefix) {
        if (const std::u16string* units = std::get_if<std::u16string>(&*prefix)) text = *units;
    }
    text += standin::from_utf8(std::to_string(issued));
    return standin::build_py_str(text);
}

}  // namespace standin::behaviour
