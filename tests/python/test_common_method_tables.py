"""The method tables of the disposable classes of velmora.terrik.common's
io, wkt and dbase modules: the context manager heads each table, the class's
own members follow in their declared order, the casting members close it,
and the properties come after."""
import functools
import unittest

import support
from epsg_cases import CASTING_ORDER

terrik = None

READS = ["read_byte", "read_s_byte", "read_int16", "read_int32", "read_int64",
         "read_u_int16", "read_u_int32", "read_u_int64", "read_single", "read_double"]
DBASE_METHODS = [
    "open", "create", "edit", "add_field", "read_raw", "read_character",
    "read_integer", "read_integer64", "read_number", "read_date", "read_logical",
    "read_binary_integer", "is_null", "write_character", "write_integer",
    "write_integer64", "write_number", "write_date", "write_logical",
    "write_binary_integer", "write_binary_integer64", "write_binary_float",
    "write_raw_bytes", "write_null", "add_record", "delete_record",
    "is_record_deleted", "read_field_value"]

# (module path under common, class, own methods, properties)
TABLES = [
    ("io", "BinaryDataReader", ["little_endian", "big_endian", "create"] + READS,
     ["is_little_endian", "base_stream"]),
    ("io", "BinaryDataWriter", ["write", "little_endian", "big_endian"], ["base_stream"]),
    ("io", "IndexableStreamReader", ["set_split_settings", "set_symbol_to_replace_illegal"],
     ["offsets_pos"]),
    ("io", "XmlReplacedStreamReader", ["set_symbol_to_replace_illegal"], []),
    ("formats.wkt", "WktWriter",
     ["write_number", "write_composite_start", "write_composite_end", "write_keyword",
      "write_string"], ["options"]),
    ("formats.dbase", "DBase", DBASE_METHODS, ["fields", "encoding", "records_count"]),
]


def setUpModule():
    global terrik
    terrik = support.package_modules()[0]


def tables_of(cls):
    """The type's own methods and properties in the order its dictionary
    received them (the method table, then the property table)."""
    methods, properties = [], []
    for key, value in vars(cls).items():
        kind = type(value).__name__
        if kind in ("method_descriptor", "staticmethod", "classmethod_descriptor"):
            methods.append(key)
        elif kind == "getset_descriptor" and not key.startswith("__"):
            properties.append(key)
    return methods, properties


class DisposableMethodTablesTest(unittest.TestCase):

    def test_context_manager_heads_the_table(self):
        for module, name, own, properties in TABLES:
            with self.subTest(cls=name):
                cls = functools.reduce(getattr, module.split(".") + [name], terrik.common)
                methods, props = tables_of(cls)
                self.assertEqual(methods, ["__enter__", "__exit__"] + own + CASTING_ORDER)
                self.assertEqual([p for p in props if p in properties], properties)


if __name__ == "__main__":
    unittest.main()
