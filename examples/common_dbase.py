"""A walk through the dBase table API: create a table, describe its
fields, add records and write values, read them back, then open the table
again by path and look at what it holds.

Run through the launcher the build makes for each interpreter:

    build/py/<tag>/python examples/common_dbase.py

On the stand-in platform the tables live in memory for the run.
"""
import datetime

import velmora.terrik as terrik

dbase = terrik.common.formats.dbase
LocalFilePath = terrik.common.LocalFilePath

options = dbase.DBaseOptions()
options.write_code_page_file = True
options.is_trim_long_data = False
print("options: write code page file %s, trim long data %s" % (options.write_code_page_file,
                                                                options.is_trim_long_data))

with dbase.DBase.create("cities.dbf", options) as table:
    table.add_field("NAME", "C", 24, 0)
    table.add_field("POP", "N", 10, 0)
    table.add_field("AREA", "N", 12, 3)
    table.add_field("FOUNDED", "D", 8, 0)
    table.add_field("CAPITAL", "L", 1, 0)
    for name, population, area, founded, capital in (
            ("Lisbon", 545000, 100.05, datetime.date(1179, 1, 1), True),
            ("Porto", 232000, 41.42, datetime.date(1123, 1, 1), False)):
        record = table.add_record()
        table.write_character(record, 0, name)
        table.write_integer(record, 1, population)
        table.write_number(record, 2, area)
        table.write_date(record, 3, founded)
        table.write_logical(record, 4, capital)
    spare = table.add_record()
    table.write_null(spare, 0)
    table.delete_record(spare)
    print("created with %d records, encoding %s" % (table.records_count, table.encoding))

with dbase.DBase.open(LocalFilePath("cities.dbf"), "utf-8") as table:
    print("fields:")
    for field in table.fields:
        print("  %-8s %s width %2d decimals %d at %2d" % (field.name, field.type, field.length, field.decimals,
                                                         field.offset))
    for record in range(table.records_count):
        if table.is_record_deleted(record):
            print("record %d: deleted (name is null: %s)" % (record, table.is_null(record, 0)))
            continue
        print("record %d: %s, %d people, %.2f km2, founded %s, capital %s" % (
            record, table.read_character(record, 0), table.read_integer(record, 1, False),
            table.read_number(record, 2, False), table.read_date(record, 3, False).date(),
            table.read_logical(record, 4, False)))
    print("raw value of record 1, field 1: %r" % (table.read_field_value(1, 1),))
    try:
        table.read_integer(0, 0, False)
    except RuntimeError as error:
        print("a name read as an integer raises %s" % type(error).__name__)
    print("ignoring wrong data: %d" % table.read_integer(0, 0, True))

try:
    dbase.DBase.edit("cities.dbf", None, None)
except TypeError as error:
    print("edit needs a path object: %s" % error)
print("an exception object: %s" % type(dbase.DBaseException("bad header")).__name__)
