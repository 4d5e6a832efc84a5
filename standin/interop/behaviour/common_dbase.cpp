// The dBase tables of velmora.terrik.common.formats.dbase on the .NET side
// (common_dbase.h).
#include "standin/interop/behaviour/common_dbase.h"

#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_dbase_names.h"
#include "standin/interop/common_dbase_behaviour.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

constexpr const char* kDBase = ::standin::names::Common::Formats::DBase::DBase;
constexpr const char* kDBaseField = ::standin::names::Common::Formats::DBase::DBaseField;
constexpr const char* kTable = "Velmora.Standin.DBaseTable";
constexpr const char* kRecord = "Velmora.Standin.DBaseRecord";
constexpr const char* kRawBytes = "Velmora.Standin.DBaseRawBytes";

// The tables by path, never destroyed (nothing in them refers to Python).
struct Files {
    std::mutex mutex;
    std::map<std::u16string, ObjectRef> tables;
};

Files& files() {
    static Files* f = new Files;
    return *f;
}

const TypeInfo* private_type(const char* name) { return standin::define_type(name, "", {}, false); }

std::optional<std::u16string> location_of_path(ClrHandle path) {
    ObjectRef object = standin::object_of(path);
    if (!object) return std::nullopt;
    std::optional<Value> location = standin::get_property(object, "Location");
    const std::u16string* text = location ? std::get_if<std::u16string>(&*location) : nullptr;
    return text ? std::optional<std::u16string>(*text) : std::optional<std::u16string>(u"");
}

ClrHandle new_dbase(const ObjectRef& table, std::u16string encoding, ClrHandle options) {
    ObjectRef dbase = standin::new_object(standin::find_type(kDBase));
    standin::set_property(dbase, "Table", table);
    standin::set_property(dbase, "Encoding", std::move(encoding));
    if (options != 0) standin::set_property(dbase, "Options", C::handle_value(options));
    return standin::new_handle(dbase);
}

ClrHandle create_at(const std::optional<std::u16string>& path, ClrHandle options) {
    if (!path) {
        interop::raise_null("path");
        return 0;
    }
    ObjectRef table = standin::new_object(private_type(kTable));
    const GenericTypes* generic = standin::generic_types(velmora::generic::kAAA43266);
    standin::set_property(table, "Fields", standin::new_collection(generic->list));
    {
        std::lock_guard<std::mutex> lock(files().mutex);
        files().tables[*path] = table;
    }
    return new_dbase(table, u"utf-8", options);
}

ClrHandle open_at(const std::optional<std::u16string>& path, const StrView* encoding, ClrHandle options) {
    if (!path) {
        interop::raise_null("path");
        return 0;
    }
    ObjectRef table;
    {
        std::lock_guard<std::mutex> lock(files().mutex);
        auto found = files().tables.find(*path);
        if (found != files().tables.end()) table = found->second;
    }
    if (!table) {
        standin::raise("System.IO.FileNotFoundException", "Could not find file '" + standin::to_utf8(*path) + "'.");
        return 0;
    }
    return new_dbase(table, standin::str_view_text(encoding).value_or(u"utf-8"), options);
}

// The table behind a live, undisposed receiver, or null after raising.
ObjectRef table_of(ClrHandle self) {
    ObjectRef dbase = standin::receiver(self);
    if (!dbase) return nullptr;
    if (dbase->disposed) {
        standin::raise("System.ObjectDisposedException", "Cannot access a disposed object.\nObject name: 'DBase'.");
        return nullptr;
    }
    std::optional<Value> table = standin::get_property(dbase, "Table");
    const ObjectRef* object = table ? std::get_if<ObjectRef>(&*table) : nullptr;
    if (!object || !*object) {
        standin::raise("System.InvalidOperationException", "The table is not open.");
        return nullptr;
    }
    return *object;
}

ObjectRef fields_of(const ObjectRef& table) {
    std::optional<Value> fields = standin::get_property(table, "Fields");
    const ObjectRef* object = fields ? std::get_if<ObjectRef>(&*fields) : nullptr;
    return object ? *object : nullptr;
}

void out_of_range(const char* parameter) {
    standin::raise("System.ArgumentOutOfRangeException",
                   std::string("Index was out of range. Must be non-negative and less than the size of the "
                               "collection. (Parameter '") + parameter + "')");
}

ObjectRef record_of(const ObjectRef& table, std::int64_t record) {
    if (record < 0 || static_cast<std::uint64_t>(record) >= table->items.size()) {
        out_of_range("recordIndex");
        return nullptr;
    }
    const ObjectRef* object = std::get_if<ObjectRef>(&table->items[static_cast<std::size_t>(record)]);
    return object ? *object : nullptr;
}

// The value slot of one field of one record: (record, its property name),
// or a null record after raising.
std::pair<ObjectRef, std::string> cell(ClrHandle self, std::int64_t record, std::int32_t field) {
    ObjectRef table = table_of(self);
    if (!table) return {};
    ObjectRef row = record_of(table, record);
    if (!row) return {};
    ObjectRef fields = fields_of(table);
    if (field < 0 || !fields || static_cast<std::size_t>(field) >= fields->items.size()) {
        out_of_range("fieldIndex");
        return {};
    }
    return {row, std::to_string(field)};
}

void write_cell(ClrHandle self, std::int64_t record, std::int32_t field, Value value) {
    auto [row, name] = cell(self, record, field);
    if (row) standin::set_property(row, name, std::move(value));
}

// The stored value (null when never written), or nullopt after raising.
std::optional<Value> read_cell(ClrHandle self, std::int64_t record, std::int32_t field) {
    auto [row, name] = cell(self, record, field);
    if (!row) return std::nullopt;
    return standin::get_property(row, name).value_or(Value{});
}

bool is_null_value(const Value& value) { return std::holds_alternative<std::monostate>(value); }

// A typed read: the value converted by `take` when it is of a kind it
// takes, 0 for null, else 0 with a FormatException unless ignored.
template <typename T, typename Take>
T typed_read(ClrHandle self, std::int64_t record, std::int32_t field, bool ignore, Take take) {
    std::optional<Value> value = read_cell(self, record, field);
    if (!value || is_null_value(*value)) return T{};
    if (std::optional<T> taken = take(*value)) return *taken;
    if (!ignore) standin::raise("System.FormatException", "The field value is not of the kind read.");
    return T{};
}

std::optional<std::int64_t> integer_in(const Value& value) {
    const std::int64_t* number = std::get_if<std::int64_t>(&value);
    return number ? std::optional<std::int64_t>(*number) : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening

// Tables live in memory, one per path text (a path wrapper's Location),
// for the life of the process.  Create makes a new empty table (replacing
// one of the same path), Open and Edit find an existing one
// (System.IO.FileNotFoundException otherwise); a null path raises
// System.ArgumentNullException.  Each call answers a new DBase object over
// the table, keeping the encoding it was given (Create: "utf-8") and its
// options.  Every member of a disposed DBase raises
// System.ObjectDisposedException.
ClrHandle dbase_open(const StrView* path, const StrView* encoding) { return open_at(standin::str_view_text(path), encoding, 0); }

ClrHandle dbase_open_path(ClrHandle path, const StrView* encoding) {
    return open_at(path != 0 ? location_of_path(path) : std::nullopt, encoding, 0);
}

ClrHandle dbase_create(const StrView* path, ClrHandle options) { return create_at(standin::str_view_text(path), options); }

ClrHandle dbase_create_path(ClrHandle path, ClrHandle options) {
    return create_at(path != 0 ? location_of_path(path) : std::nullopt, options);
}

ClrHandle dbase_edit(ClrHandle path, ClrHandle options, const StrView* encoding) {
    return open_at(path != 0 ? location_of_path(path) : std::nullopt, encoding, options);
}

// ---------------------------------------------------------------------------
// Fields and records

// Appends a DBaseField (Name, Type, Length = width, Decimals = precision,
// Offset = 1 + the lengths before it) to the table's Fields list.
void dbase_add_field(ClrHandle self, const StrView* name, char16_t type, std::int32_t width,
                     std::int32_t precision) {
    ObjectRef table = table_of(self);
    if (!table) return;
    ObjectRef fields = fields_of(table);
    if (!fields) return;
    std::int64_t offset = 1;
    for (const Value& item : fields->items) {
        if (const ObjectRef* field = std::get_if<ObjectRef>(&item))
            offset += C::integer_value(standin::get_property(*field, "Length"));
    }
    ObjectRef field = standin::new_object(standin::find_type(kDBaseField));
    standin::set_property(field, "Name", C::text_value(name));
    standin::set_property(field, "Type", static_cast<std::int64_t>(type));
    standin::set_property(field, "Length", static_cast<std::int64_t>(width));
    standin::set_property(field, "Decimals", static_cast<std::int64_t>(precision));
    standin::set_property(field, "Offset", offset);
    fields->items.push_back(field);
    ++fields->version;
}

// AddRecord appends a record of nulls and answers its index; deleting marks
// it (the count stays).
std::int64_t dbase_add_record(ClrHandle self) {
    ObjectRef table = table_of(self);
    if (!table) return 0;
    table->items.emplace_back(standin::new_object(private_type(kRecord)));
    ++table->version;
    return static_cast<std::int64_t>(table->items.size()) - 1;
}

void dbase_delete_record(ClrHandle self, std::int64_t record) {
    ObjectRef table = table_of(self);
    if (!table) return;
    if (ObjectRef row = record_of(table, record)) standin::set_property(row, "Deleted", true);
}

std::uint8_t dbase_is_record_deleted(ClrHandle self, std::int64_t record) {
    ObjectRef table = table_of(self);
    if (!table) return 0;
    ObjectRef row = record_of(table, record);
    return row ? C::bool_of(standin::get_property(row, "Deleted")) : 0;
}

// The table's own List of DBaseField (the same .NET list on every read),
// the encoding as a str, the number of records.
void dbase_fields(ClrHandle self, ResultRecord* out) {
    if (out) *out = {};
    ObjectRef table = table_of(self);
    if (!table || !out) return;
    ObjectRef fields = fields_of(table);
    if (!fields) return;
    out->kind = 0;
    out->handle = standin::new_handle(fields);
    out->type_token = fields->type->token;
}

PyObjectRef dbase_encoding(ClrHandle self) {
    if (!table_of(self)) return nullptr;
    return C::str_of(C::read(self, "Encoding"));
}

std::int64_t dbase_records_count(ClrHandle self) {
    ObjectRef table = table_of(self);
    return table ? static_cast<std::int64_t>(table->items.size()) : 0;
}

// ---------------------------------------------------------------------------
// Reading

// Record and field indexes outside the table raise
// System.ArgumentOutOfRangeException.  A record holds one value per field,
// null until written.  The typed reads answer 0 (false, a zero date) for
// null; a value of another kind raises System.FormatException unless
// is_ignore_wrong_data, which answers 0.  The integer reads take integers,
// ReadNumber integers and floats, ReadLogical booleans, ReadDate the binary
// DateTime WriteDate stored; ReadCharacter answers the text or None.
// ReadRaw and ReadFieldValue answer the stored value as a Python object
// (None, str, int, float, bool, the bytes of WriteRawBytes).
PyObjectRef dbase_read_value(ClrHandle self, std::int64_t record, std::int32_t field) {
    std::optional<Value> value = read_cell(self, record, field);
    if (!value) return nullptr;
    if (const ObjectRef* object = std::get_if<ObjectRef>(&*value)) {
        if (*object && (*object)->type == private_type(kRawBytes)) {
            const std::vector<std::uint8_t>& bytes = (*object)->bytes;
            return standin::build_py_bytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        }
    }
    return standin::element_to_python(*value);
}

PyObjectRef dbase_read_character(ClrHandle self, std::int64_t record, std::int32_t field) {
    std::optional<Value> value = read_cell(self, record, field);
    if (!value) return nullptr;
    if (is_null_value(*value) || std::holds_alternative<std::u16string>(*value))
        return standin::element_to_python(*value);
    standin::raise("System.FormatException", "The field value is not character data.");
    return nullptr;
}

std::int32_t dbase_read_integer(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore) {
    return typed_read<std::int32_t>(self, record, field, ignore != 0, [](const Value& value) {
        std::optional<std::int64_t> number = integer_in(value);
        return number && *number >= INT32_MIN && *number <= INT32_MAX
                   ? std::optional<std::int32_t>(static_cast<std::int32_t>(*number))
                   : std::nullopt;
    });
}

std::int64_t dbase_read_integer64(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore) {
    return typed_read<std::int64_t>(self, record, field, ignore != 0, integer_in);
}

double dbase_read_number(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore) {
    return typed_read<double>(self, record, field, ignore != 0, [](const Value& value) -> std::optional<double> {
        if (const double* number = std::get_if<double>(&value)) return *number;
        if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
        return std::nullopt;
    });
}

void dbase_read_date(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore,
                     DateTimeResult* out) {
    if (out) *out = {};
    const std::int64_t binary = typed_read<std::int64_t>(self, record, field, ignore != 0, integer_in);
    if (out) out->binary = binary;
}

std::uint8_t dbase_read_logical(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore) {
    return typed_read<std::uint8_t>(self, record, field, ignore != 0, [](const Value& value) {
        const bool* flag = std::get_if<bool>(&value);
        return flag ? std::optional<std::uint8_t>(*flag ? 1 : 0) : std::nullopt;
    });
}

std::int32_t dbase_read_binary_integer(ClrHandle self, std::int64_t record, std::int32_t field) {
    return dbase_read_integer(self, record, field, 0);
}

std::uint8_t dbase_is_null(ClrHandle self, std::int64_t record, std::int32_t field) {
    std::optional<Value> value = read_cell(self, record, field);
    return value && is_null_value(*value) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Writing

// The writes store the value as given (the binary forms as the plain ones);
// a null string or byte array stores null.
void dbase_write_character(ClrHandle self, std::int64_t record, std::int32_t field, const StrView* value) {
    write_cell(self, record, field, C::text_value(value));
}

void dbase_write_integer(ClrHandle self, std::int64_t record, std::int32_t field, std::int32_t value) {
    write_cell(self, record, field, static_cast<std::int64_t>(value));
}

void dbase_write_integer64(ClrHandle self, std::int64_t record, std::int32_t field, std::int64_t value) {
    write_cell(self, record, field, value);
}

void dbase_write_number(ClrHandle self, std::int64_t record, std::int32_t field, double value) {
    write_cell(self, record, field, value);
}

void dbase_write_date(ClrHandle self, std::int64_t record, std::int32_t field, std::int64_t value) {
    write_cell(self, record, field, value);
}

void dbase_write_logical(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t value) {
    write_cell(self, record, field, value != 0);
}

void dbase_write_raw_bytes(ClrHandle self, std::int64_t record, std::int32_t field, const BufferSpan* bytes) {
    if (!bytes || bytes->length < 0 || (bytes->length > 0 && !bytes->data)) {
        write_cell(self, record, field, Value{});
        return;
    }
    ObjectRef raw = standin::new_object(private_type(kRawBytes));
    const auto* data = static_cast<const std::uint8_t*>(bytes->data);
    raw->bytes.assign(data, data + bytes->length);
    write_cell(self, record, field, raw);
}

void dbase_write_null(ClrHandle self, std::int64_t record, std::int32_t field) {
    write_cell(self, record, field, Value{});
}

}  // namespace standin::behaviour
