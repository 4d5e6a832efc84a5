// The .NET behaviour of the dBase tables of
// velmora.terrik.common.formats.dbase (named by
// standin/interop/behaviour/common_dbase.standin).  Documented for the tests
// in standin/README.md ("dBase tables").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// Tables live in memory, one per path text (a path wrapper's Location),
// for the life of the process.  Create makes a new empty table (replacing
// one of the same path), Open and Edit find an existing one
// (System.IO.FileNotFoundException otherwise); a null path raises
// System.ArgumentNullException.  Each call answers a new DBase object over
// the table, keeping the encoding it was given (Create: "utf-8") and its
// options.  Every member of a disposed DBase raises
// System.ObjectDisposedException.
ClrHandle dbase_open(const StrView* path, const StrView* encoding);
ClrHandle dbase_open_path(ClrHandle path, const StrView* encoding);
ClrHandle dbase_create(const StrView* path, ClrHandle options);
ClrHandle dbase_create_path(ClrHandle path, ClrHandle options);
ClrHandle dbase_edit(ClrHandle path, ClrHandle options, const StrView* encoding);

// Appends a DBaseField (Name, Type, Length = width, Decimals = precision,
// Offset = 1 + the lengths before it) to the table's Fields list.
void dbase_add_field(ClrHandle self, const StrView* name, char16_t type, std::int32_t width,
                     std::int32_t precision);

// Record and field indexes outside the table raise
// System.ArgumentOutOfRangeException.  A record holds one value per field,
// null until written.  The typed reads answer 0 (false, a zero date) for
// null; a value of another kind raises System.FormatException unless
// is_ignore_wrong_data, which answers 0.  The integer reads take integers,
// ReadNumber integers and floats, ReadLogical booleans, ReadDate the binary
// DateTime WriteDate stored; ReadCharacter answers the text or None.
// ReadRaw and ReadFieldValue answer the stored value as a Python object
// (None, str, int, float, bool, the bytes of WriteRawBytes).
PyObjectRef dbase_read_value(ClrHandle self, std::int64_t record, std::int32_t field);
PyObjectRef dbase_read_character(ClrHandle self, std::int64_t record, std::int32_t field);
std::int32_t dbase_read_integer(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore);
std::int64_t dbase_read_integer64(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore);
double dbase_read_number(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore);
void dbase_read_date(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore,
                     DateTimeResult* out);
std::uint8_t dbase_read_logical(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore);
std::int32_t dbase_read_binary_integer(ClrHandle self, std::int64_t record, std::int32_t field);
std::uint8_t dbase_is_null(ClrHandle self, std::int64_t record, std::int32_t field);

// The writes store the value as given (the binary forms as the plain ones);
// a null string or byte array stores null.
void dbase_write_character(ClrHandle self, std::int64_t record, std::int32_t field, const StrView* value);
void dbase_write_integer(ClrHandle self, std::int64_t record, std::int32_t field, std::int32_t value);
void dbase_write_integer64(ClrHandle self, std::int64_t record, std::int32_t field, std::int64_t value);
void dbase_write_number(ClrHandle self, std::int64_t record, std::int32_t field, double value);
void dbase_write_date(ClrHandle self, std::int64_t record, std::int32_t field, std::int64_t value);
void dbase_write_logical(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t value);
void dbase_write_raw_bytes(ClrHandle self, std::int64_t record, std::int32_t field, const BufferSpan* bytes);
void dbase_write_null(ClrHandle self, std::int64_t record, std::int32_t field);

// AddRecord appends a record of nulls and answers its index; deleting marks
// it (the count stays).
std::int64_t dbase_add_record(ClrHandle self);
void dbase_delete_record(ClrHandle self, std::int64_t record);
std::uint8_t dbase_is_record_deleted(ClrHandle self, std::int64_t record);

// The table's own List of DBaseField (the same .NET list on every read),
// the encoding as a str, the number of records.
void dbase_fields(ClrHandle self, ResultRecord* out);
PyObjectRef dbase_encoding(ClrHandle self);
std::int64_t dbase_records_count(ClrHandle self);

}  // namespace standin::behaviour
