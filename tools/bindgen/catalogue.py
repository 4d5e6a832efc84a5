"""The generic catalogue (generic/catalogue.gen): element codes, their kinds
and elements, the Python wrapper types and .NET tables of each, the order in
which _generic readies its types, their extra interface members, the
IEnumerable converters, the failure probes and the item callback table.

read() checks it and returns a Catalogue; header_text() makes
generic/generic_catalogue.h, the constexpr records that the hand-written
templates of generic/ and the stand-in instantiate.  Standard library only.
"""

import re

ELEMENT_KINDS = {
    "int32": "int32", "int64": "int64", "float32": "float32", "float64": "float64",
    "string": "string", "object": "object", "stream": "stream",
    "value": "value_type", "class": "reference_class", "interface": "interface_type",
}
CLASS_KINDS = ("value", "class", "interface")

# Python kinds in the bit order of PythonKind (catalogue.h), with the prefix
# of their type names.
PYTHON_KINDS = [
    ("Iter", "_IterWrapper_"), ("Iterable", "_IterableWrapper_"), ("List", "_ListWrapper_"),
    ("IList", "_IListWrapper_"), ("ICol", "_IColWrapper_"),
    ("IReadOnlyList", "_IReadOnlyListWrapper_"), ("IReadOnlyCol", "_IReadOnlyColWrapper_"),
    ("Array", "_ArrayWrapper_"),
]
PREFIX_KIND = dict((prefix, kind) for kind, prefix in PYTHON_KINDS)
TABLE_KINDS = ["Enumerator", "Enumerable", "List", "CntList", "CntCollection",
               "CntReadOnlyList", "CntReadOnlyCollection", "Array"]
CALLBACK_FORMS = ("list", "iter", "seq", "append", "contains")

CODE = re.compile(r"^[0-9A-F]{8}$")
TYPE_NAME = re.compile(r"^(_[A-Za-z]+Wrapper_)([0-9A-F]{8})$")


class CatalogueError(Exception):
    pass


class Element(object):
    def __init__(self, code, kind, element, python_kinds, tables, where):
        self.code = code
        self.kind = kind
        self.element = element          # full dotted name, "list:<code>", or None
        self.python_kinds = python_kinds
        self.tables = tables
        self.where = where
        self.nested = None              # inner code of a nested kind
        self.shape = None               # "A", "B" or None
        self.probe = False

    @property
    def simple_name(self):
        return self.element.rsplit(".", 1)[-1] if self.kind in CLASS_KINDS else ""

    def enumerable_delegates(self):
        if "Enumerable" not in self.tables:
            return "0"
        if "Iterable" in self.python_kinds:
            return "kEnumerableFull"
        if self.shape == "B":
            return "kEnumerableEnumerateAndTest" if "Iter" in self.python_kinds else "kEnumerableTestOnly"
        return "kEnumerableEnumerateOnly"


class Catalogue(object):
    def __init__(self):
        self.elements = []
        self.by_code = {}
        self.order = []        # (python kind, code)
        self.also = {}         # type name -> [type names]
        self.callbacks = []    # (index, name, form, code)

    def type_names(self):
        names = []
        for element in self.elements:
            for kind, prefix in PYTHON_KINDS:
                if kind in element.python_kinds:
                    names.append(prefix + element.code)
        return names

    def element_of_class(self, full_name):
        """The element whose Python class is `full_name`, or None."""
        for element in self.elements:
            if element.element == full_name:
                return element
        return None


# The .NET interface a generic Python type stands for in the stand-in's type
# lattice, for classes that list the type in their interface sets.
STANDIN_INTERFACES = {
    "Iterable": "System.Collections.Generic.IEnumerable`1[%s]",
    "IReadOnlyList": "System.Collections.Generic.IReadOnlyList`1[%s]",
    "IReadOnlyCol": "System.Collections.Generic.IReadOnlyCollection`1[%s]",
    "IList": "System.Collections.Generic.IList`1[%s]",
    "ICol": "System.Collections.Generic.ICollection`1[%s]",
}


def standin_interface_name(kind, code):
    return STANDIN_INTERFACES.get(kind, "System.Collections.Generic.IEnumerable`1[%s]") % code


def _fail(path, number, text):
    raise CatalogueError("%s:%d: %s" % (path, number, text))


def read(text, path):
    catalogue = Catalogue()
    section = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            if section not in ("elements", "order", "also", "enumerable converters",
                               "enumerable probes", "item callbacks"):
                _fail(path, number, "unknown section [%s]" % section)
            continue
        if section is None:
            _fail(path, number, "a line before the first section")
        if section == "elements":
            _element_line(catalogue, line, path, number)
        elif section == "order":
            for name in line.split():
                match = TYPE_NAME.match(name)
                if not match or match.group(1) not in PREFIX_KIND:
                    _fail(path, number, "'%s' is no generic type name" % name)
                catalogue.order.append((PREFIX_KIND[match.group(1)], match.group(2)))
        elif section == "also":
            name, _, rest = line.partition(":")
            members = [m.strip() for m in rest.split(",") if m.strip()]
            if not members:
                _fail(path, number, "no members for %s" % name.strip())
            catalogue.also[name.strip()] = members
        elif section == "enumerable converters":
            parts = line.split()
            if len(parts) != 2 or parts[1] not in ("A", "B"):
                _fail(path, number, "expected '<code> A' or '<code> B'")
            _known(catalogue, parts[0], path, number).shape = parts[1]
        elif section == "enumerable probes":
            for code in line.split():
                _known(catalogue, code, path, number).probe = True
        else:
            parts = line.split()
            if len(parts) != 3 or not parts[0].isdigit():
                _fail(path, number, "expected '<index> <entry> <code>'")
            form = parts[1].split("_", 1)[0]
            if form not in CALLBACK_FORMS or not parts[1].endswith("_item_callback"):
                _fail(path, number, "'%s' is no item callback name" % parts[1])
            _known(catalogue, parts[2], path, number)
            catalogue.callbacks.append((int(parts[0]), parts[1], form, parts[2]))
    _check(catalogue, path)
    return catalogue


def _known(catalogue, code, path, number):
    element = catalogue.by_code.get(code)
    if element is None:
        _fail(path, number, "unknown element code '%s'" % code)
    return element


def _element_line(catalogue, line, path, number):
    parts = line.split()
    if len(parts) != 5:
        _fail(path, number, "expected '<code> <kind> <element> <Python kinds> <tables>'")
    code, kind, element, python_kinds, tables = parts
    if not CODE.match(code):
        _fail(path, number, "'%s' is no element code" % code)
    if code in catalogue.by_code:
        _fail(path, number, "element code %s given twice" % code)
    if kind not in ELEMENT_KINDS and kind != "nested":
        _fail(path, number, "unknown element kind '%s'" % kind)
    python_kinds = [] if python_kinds == "-" else python_kinds.split(",")
    tables = tables.split(",")
    for name in python_kinds:
        if name not in PREFIX_KIND.values():
            _fail(path, number, "unknown Python kind '%s'" % name)
    for name in tables:
        if name not in TABLE_KINDS:
            _fail(path, number, "unknown table kind '%s'" % name)
    entry = Element(code, kind, None if element == "-" else element, python_kinds, tables,
                    "%s:%d" % (path, number))
    if kind in CLASS_KINDS:
        if entry.element is None or "." not in entry.element:
            _fail(path, number, "a %s element names its Python class" % kind)
    elif kind == "nested":
        match = re.match(r"^(list|readonly_list):([0-9A-F]{8})$", element)
        if not match:
            _fail(path, number, "a nested element is list:<code> or readonly_list:<code>")
        entry.nested = match.group(2)
    elif entry.element is not None:
        _fail(path, number, "a %s element names no class" % kind)
    catalogue.elements.append(entry)
    catalogue.by_code[code] = entry


def _check(catalogue, path):
    names = catalogue.type_names()
    for element in catalogue.elements:
        if element.nested is not None and element.nested not in catalogue.by_code:
            raise CatalogueError("%s: unknown inner code %s" % (element.where, element.nested))
        if ("Iter" in element.python_kinds) != ("Enumerator" in element.tables):
            raise CatalogueError("%s: an iterator type goes with an Enumerator table" % element.where)
        if element.python_kinds and "Enumerable" not in element.tables:
            raise CatalogueError("%s: a code with Python types has an Enumerable table" % element.where)
        if element.shape == "A" and "Iterable" not in element.python_kinds:
            raise CatalogueError("%s: a shape-A converter needs the _IterableWrapper type" % element.where)
        if element.shape == "B" and "Iterable" in element.python_kinds:
            raise CatalogueError("%s: a code with an _IterableWrapper type converts in shape A" % element.where)
    ordered = [dict(PYTHON_KINDS)[kind] + code for kind, code in catalogue.order]
    if sorted(ordered) != sorted(names) or len(set(ordered)) != len(ordered):
        missing = sorted(set(names) - set(ordered))
        extra = sorted(set(ordered) - set(names))
        raise CatalogueError("%s: [order] must name every generic type once (missing %s, unknown %s)"
                             % (path, ", ".join(missing) or "none", ", ".join(extra) or "none"))
    for name, members in catalogue.also.items():
        for member in [name] + members:
            if member not in names:
                raise CatalogueError("%s: [also] names unknown type %s" % (path, member))
    indexes = [index for index, _, _, _ in catalogue.callbacks]
    if indexes != list(range(len(indexes))):
        raise CatalogueError("%s: item callbacks must be numbered 0, 1, 2, ... in order" % path)


# ---------------------------------------------------------------------------

def _kind_bits(names, order, prefix):
    bits = ["%s%s" % (prefix, name) for name in order if name in names]
    return " | ".join(bits) if bits else "0"


def _table_bits(names):
    bits = ["k%sTable" % name for name in TABLE_KINDS if name in names]
    return " | ".join(bits) if bits else "0"


def header_text(catalogue, note):
    lines = [note, "#pragma once", "", '#include "generic/enumerable/catalogue.h"', "",
             "namespace velmora::generic {", "",
             "enum Code : int {"]
    for index, element in enumerate(catalogue.elements):
        lines.append("    k%s = %d," % (element.code, index))
    lines += ["    kCodeCount = %d" % len(catalogue.elements), "};", "",
              "inline constexpr ElementInfo kElements[kCodeCount] = {"]
    python_bits = [kind for kind, _ in PYTHON_KINDS]
    for element in catalogue.elements:
        if element.kind == "nested":
            kind = "nested_list" if element.element.startswith("list:") else "nested_readonly_list"
        else:
            kind = ELEMENT_KINDS[element.kind]
        shape = {"A": "through_type", "B": "through_table", None: "none"}[element.shape]
        lines.append('    {"%s", ElementKind::%s, "%s", "%s", %s, %s, %s, ConverterShape::%s, %s, %s},' % (
            element.code, kind, element.element if element.kind in CLASS_KINDS else "",
            element.simple_name,
            _kind_bits(element.python_kinds, python_bits, "k"),
            _table_bits(element.tables),
            element.enumerable_delegates(), shape, "true" if element.probe else "false",
            ("k" + element.nested) if element.nested else "-1"))
    lines += ["};", "",
              "// A generic Python type: its kind (one PythonKind bit) and code.",
              "struct TypeRef {", "    std::uint16_t kind;", "    int code;", "};", "",
              "// The order in which _generic readies, marks and adds its types.",
              "inline constexpr TypeRef kReadyingOrder[%d] = {" % len(catalogue.order)]
    for kind, code in catalogue.order:
        lines.append("    {k%s, k%s}," % (kind, code))
    lines += ["};", "",
              "// The generic members of a type's interface sets besides its kind's own.",
              "struct AlsoHolds {", "    TypeRef type;", "    TypeRef members[3];", "    int count;", "};", "",
              "inline constexpr AlsoHolds kAlsoHolds[%d] = {" % len(catalogue.also)]
    for name in sorted(catalogue.also, key=lambda n: catalogue.order.index(_ref(n))):
        members = catalogue.also[name]
        refs = ", ".join("{k%s, k%s}" % _ref(m) for m in members)
        lines.append("    {{k%s, k%s}, {%s}, %d}," % (_ref(name) + (refs, len(members))))
    lines += ["};", "",
              "// The entries of the item callback table handed to .NET, in table order;",
              "// an append entry is a list record (append, insert, remove, contains).",
              "enum class CallbackForm : std::uint8_t { list, iter, seq, append, contains };",
              "struct CallbackEntry {", "    CallbackForm form;", "    int code;", "    const char* name;", "};", "",
              "inline constexpr CallbackEntry kItemCallbacks[%d] = {" % len(catalogue.callbacks)]
    for _, name, form, code in catalogue.callbacks:
        lines.append('    {CallbackForm::%s, k%s, "%s"},' % (form, code, name))
    lines += ["};", "", "}  // namespace velmora::generic", ""]
    return "\n".join(lines)


def _ref(name):
    match = TYPE_NAME.match(name)
    return PREFIX_KIND[match.group(1)], match.group(2)
