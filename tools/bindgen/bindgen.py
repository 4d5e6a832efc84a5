#!/usr/bin/env python3
"""Generates the per-module bindings and the stand-in delegates from the
module descriptions (bindings/<area>/<module>.bind, read by describe.py) and,
for the stand-in side, their behaviour files
(standin/interop/behaviour/<area>_<module>.standin).

    bindgen.py --output-dir DIR DESCRIPTION.bind ...

For a description bindings/<area>/<stem>.bind it writes

    DIR/bindings/<area>/<stem>_bindings.h     declarations of the family
    DIR/bindings/<area>/<stem>_bindings.cpp   the module side
    DIR/standin/interop/<area>_<stem>_delegates.cpp   the stand-in delegates
    DIR/standin/interop/<area>_<stem>_behaviour.h     the stand-in behaviour's declarations
    DIR/standin/interop/<area>_<stem>_names.h         the .NET type names as constants

the C forms header DIR/bindings/<area>/<stem>_forms.h and the C# delegates
of the Mono platform DIR/standin/mono/<area>_<stem>.cs (monogen.py).  Only files
whose content changed are written; the others keep their times.

    --list       prints the paths it would write (one a line), writes nothing
    --depends    prints the files a run reads (one a line), writes nothing
    --stamp F    after a successful run, sets the time of F (the build's record)

The contract the build relies on is in tools/bindgen/README.md.
Standard library only; runs under Python 3.6 and later.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue as generic_catalogue  # noqa: E402
import classemit  # noqa: E402
import classgen  # noqa: E402
import describe  # noqa: E402
import monogen  # noqa: E402
from classgen import DOTTED, IDENTIFIER, DescriptionError, _no_unknown_keys, _require  # noqa: E402


# ---------------------------------------------------------------------------
# C forms of the delegates, shared by both sides.  Each form names the alias
# of interface/velmora/clr_abi.h that both the module's table member and the
# stand-in's function must have, with the result and parameters the stand-in
# function is written with (the stand-in checks its function against the
# alias at compile time).

class CForm(object):
    def __init__(self, alias, result, params):
        self.alias = alias
        self.result = result
        self.params = params  # [(C type, name)]

    def param_list(self):
        return ", ".join("%s %s" % (t, n) for t, n in self.params)

    def arg_list(self):
        return ", ".join(n for _, n in self.params)


C_FORMS = {
    "BtpTypeOfFn": CForm("BtpTypeOfFn", "std::int32_t", [("ClrHandle*", "out_type")]),
    "BtpCastArgEnumFn": CForm("BtpCastArgEnumFn", "std::int32_t",
                              [("const HandleArg*", "operand"), ("std::int32_t*", "out")]),
    "BtpReInterpretObjEnumFn": CForm("BtpReInterpretObjEnumFn", "std::int32_t",
                                     [("ClrHandle", "object"), ("std::int32_t*", "out")]),
    "BtpAsUniEnumFn": CForm("BtpAsUniEnumFn", "std::int32_t",
                            [("std::int32_t", "value"), ("ClrHandle*", "out")]),
    "BtpCastHandleEnumFn": CForm("BtpCastHandleEnumFn", "std::int32_t",
                                 [("ClrHandle", "operand"), ("std::int32_t*", "out")]),
    "BtpIsAssignableHandleFn": CForm("BtpIsAssignableHandleFn", "std::uint8_t",
                                     [("ClrHandle", "operand")]),
    "BtpGetTypeFn": CForm("BtpGetTypeFn", "std::int32_t",
                          [("std::int32_t", "value"), ("ClrHandle*", "out")]),
    # The interop tables' (INTEROP_TABLES).
    "BtpIsAssignableArgFn": CForm("BtpIsAssignableArgFn", "std::uint8_t", [("const HandleArg*", "operand")]),
    "BtpCastArgFn": CForm("BtpCastArgFn", "std::int32_t", [("const HandleArg*", "operand"), ("ClrHandle*", "out")]),
    "BtpReInterpretObjFn": CForm("BtpReInterpretObjFn", "std::int32_t",
                                 [("ClrHandle", "object"), ("ClrHandle*", "out")]),
    "StreamCanFn": CForm("StreamCanFn", "std::uint8_t", [("ClrHandle", "self")]),
    "StreamLengthFn": CForm("StreamLengthFn", "std::int64_t", [("ClrHandle", "self")]),
    "StreamPositionFn": CForm("StreamPositionFn", "std::int64_t", [("ClrHandle", "self")]),
    "StreamCloseFn": CForm("StreamCloseFn", "void", [("ClrHandle", "self")]),
    "StreamFlushFn": CForm("StreamFlushFn", "void", [("ClrHandle", "self")]),
    "StreamReadFn": CForm("StreamReadFn", "std::int32_t",
                          [("ClrHandle", "self"), ("void*", "data"), ("std::int32_t", "count")]),
    "StreamSeekFn": CForm("StreamSeekFn", "std::int64_t",
                          [("ClrHandle", "self"), ("std::int64_t", "offset"), ("std::int32_t", "whence")]),
    "StreamSetLengthFn": CForm("StreamSetLengthFn", "std::int64_t",
                               [("ClrHandle", "self"), ("std::int32_t", "at_position"), ("std::int64_t", "size")]),
    "StreamWriteFn": CForm("StreamWriteFn", "void",
                           [("ClrHandle", "self"), ("const void*", "data"), ("std::int32_t", "count")]),
}

# The interop tables whose C# delegates the Mono platform takes from the
# generator: (interop type name, the .NET type its receivers and type
# operations are about, [(delegate, C form)] in the module's binding order,
# runtime/interop_tables.cpp).  The type operations answer over the
# described types' lattice and the real .NET types; the other delegates get
# the default of a method (a hand-written delegate gives their behaviour).
INTEROP_TABLES = [
    ("Velmora.Plexor.Interop.SiApiDisposable", "System.IDisposable", [
        ("btp_IsAssignable", "BtpIsAssignableArgFn"), ("btp_TypeOf", "BtpTypeOfFn"),
        ("btp_CastTo", "BtpCastArgFn"), ("btp_CastAs", "BtpCastArgFn")]),
    ("Velmora.Plexor.Interop.SiApiStream", "System.IO.Stream", [
        ("CanRead", "StreamCanFn"), ("CanSeek", "StreamCanFn"), ("CanWrite", "StreamCanFn"),
        ("Length", "StreamLengthFn"), ("Position", "StreamPositionFn"), ("Close", "StreamCloseFn"),
        ("Flush", "StreamFlushFn"), ("Read", "StreamReadFn"), ("Seek", "StreamSeekFn"),
        ("SetLength", "StreamSetLengthFn"), ("Write", "StreamWriteFn"),
        ("btp_IsAssignable", "BtpIsAssignableArgFn"), ("btp_TypeOf", "BtpTypeOfFn"),
        ("btp_CastTo", "BtpCastArgFn"), ("btp_ReInterpretObj", "BtpReInterpretObjFn"),
        ("btp_CastAs", "BtpCastArgFn")]),
]

# The delegates of an enumeration, in the one order its table binds them:
# (delegate name, C form, EnumCastingDelegates member, stand-in helper).
ENUM_DELEGATES = [
    ("btp_TypeOf", "BtpTypeOfFn", "type_of", "enum_type_of"),
    ("btp_CastTo", "BtpCastArgEnumFn", "cast_to", "enum_cast_to"),
    ("btp_ReInterpretObj", "BtpReInterpretObjEnumFn", "reinterpret_obj", "enum_reinterpret_obj"),
    ("btp_AsUniEnum", "BtpAsUniEnumFn", "as_uni_enum", "enum_as_uni_enum"),
    ("btp_CastAs", "BtpCastHandleEnumFn", "cast_as", "enum_cast_as"),
    ("btp_IsAssignable", "BtpIsAssignableHandleFn", "is_assignable", "enum_is_assignable"),
    ("btp_GetType", "BtpGetTypeFn", "get_type", "enum_get_type"),
]
ENUM_DELEGATE_NAMES = [d[0] for d in ENUM_DELEGATES]

# The widths an enumeration's values cross in: (C type, lowest, highest).
ENUM_WIDTHS = {
    "int32": ("std::int32_t", -2 ** 31, 2 ** 31 - 1),
    "uint32": ("std::uint32_t", 0, 2 ** 32 - 1),
    "uint8": ("std::uint8_t", 0, 2 ** 8 - 1),
}
ENUM_WIDTH_NAMES = {"int32": "EnumWidth::int32", "uint32": "EnumWidth::uint32", "uint8": "EnumWidth::uint8"}
# The C forms that carry an enumeration value, with the alias template of
# clr_abi.h that gives them at another width.
ENUM_VALUE_FORMS = {
    "BtpCastArgEnumFn": "BtpCastArgEnumOf",
    "BtpReInterpretObjEnumFn": "BtpReInterpretObjEnumOf",
    "BtpAsUniEnumFn": "BtpAsUniEnumOf",
    "BtpCastHandleEnumFn": "BtpCastHandleEnumOf",
    "BtpGetTypeFn": "BtpGetTypeOf",
}


def enum_form(form_name, width):
    """The C form of an enumeration delegate at the enumeration's width: the
    int32 alias itself, or the alias template at the width's C type."""
    form = C_FORMS[form_name]
    if width == "int32" or form_name not in ENUM_VALUE_FORMS:
        return form
    value = ENUM_WIDTHS[width][0]
    params = [(t.replace("std::int32_t", value), n) for t, n in form.params]
    return CForm("%s<%s>" % (ENUM_VALUE_FORMS[form_name], value), form.result, params)

ENUM_KINDS = {"IntEnum": "int_enum", "IntFlag": "int_flag"}
MODULE_KINDS = {"leaf": "leaf", "package": "package"}

MEMBER_NAME = re.compile(r"^[A-Z_][A-Z0-9_]*$")
INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1


# ---------------------------------------------------------------------------
# Reading and checking a description


class Enumeration(object):
    is_enum = True

    def __init__(self, raw, where):
        _no_unknown_keys(raw, ("name", "dotnet", "interop", "kind", "members", "delegates",
                               "converter", "width", "where"), where)
        self.name, self.dotnet, self.interop, where = classgen.read_identity(raw, where)
        self.where = where
        kind = _require(raw, "kind", where, str)
        if kind not in ENUM_KINDS:
            raise DescriptionError("%s: kind must be IntEnum or IntFlag" % where)
        self.kind = ENUM_KINDS[kind]
        self.width = raw.get("width", "int32")
        if self.width not in ENUM_WIDTHS:
            raise DescriptionError("%s: width must be one of %s" % (where, ", ".join(ENUM_WIDTHS)))
        self.value_type, low, high = ENUM_WIDTHS[self.width]
        members = _require(raw, "members", where, list)
        if not members:
            raise DescriptionError("%s: no members" % where)
        self.members = []
        seen = set()
        for member in members:
            if (not isinstance(member, tuple) or len(member) != 2 or not isinstance(member[0], str)
                    or not isinstance(member[1], int) or isinstance(member[1], bool)):
                raise DescriptionError("%s: a member is not a (NAME, integer) pair: %r"
                                       % (where, member))
            name, value = member
            if not MEMBER_NAME.match(name):
                raise DescriptionError("%s: member %r is not upper snake case" % (where, name))
            if name in seen:
                raise DescriptionError("%s: member %s given twice" % (where, name))
            if not low <= value <= high:
                raise DescriptionError("%s: member %s is outside %s" % (where, name, self.width))
            seen.add(name)
            self.members.append((name, value))
        # Every enumeration binds the same seven; a description need not say so.
        delegates = raw.get("delegates", ENUM_DELEGATE_NAMES)
        if delegates != ENUM_DELEGATE_NAMES:
            raise DescriptionError("%s: an enumeration binds exactly %s, in this order"
                                   % (where, ", ".join(ENUM_DELEGATE_NAMES)))
        self.delegates = list(delegates)
        self.converter = raw.get("converter", True)
        if not isinstance(self.converter, bool):
            raise DescriptionError("%s: 'converter' must be True or False" % where)
        # Arguments and results of class members cross as int32: an
        # enumeration of another width is never one (nothing takes one).
        if self.converter and self.width != "int32":
            raise DescriptionError("%s: an enumeration of width %s takes 'no converter'"
                                   % (where, self.width))


class Module(object):
    def __init__(self, raw, path):
        where = path
        if not isinstance(raw, dict):
            raise DescriptionError("%s: a description is one dict" % where)
        _no_unknown_keys(raw, ("module", "enumerations", "classes", "ready_first"), where)
        module = _require(raw, "module", where, dict)
        _no_unknown_keys(module, ("name", "kind", "parent", "init", "namespace"), where + ": module")
        self.name = _require(module, "name", where + ": module", str)
        if not DOTTED.match(self.name) or "." not in self.name:
            raise DescriptionError("%s: module name %r is not a dotted submodule name"
                                   % (where, self.name))
        kind = _require(module, "kind", where + ": module", str)
        if kind not in MODULE_KINDS:
            raise DescriptionError("%s: module kind must be leaf or package" % where)
        self.kind = MODULE_KINDS[kind]
        self.parent = _require(module, "parent", where + ": module", str)
        if self.name.rsplit(".", 1)[0] != self.parent:
            raise DescriptionError("%s: %s is not a child of %s" % (where, self.name, self.parent))
        self.init = _require(module, "init", where + ": module", str)
        if not IDENTIFIER.match(self.init):
            raise DescriptionError("%s: init %r is not an identifier" % (where, self.init))
        # The package root (velmora.terrik) is a child of the family's
        # namespace package, which no description makes: its initialisation
        # is the entry point's, over the module definition the entry point
        # owns, so the generator gives it the module's description instead.
        self.namespace = module.get("namespace")
        if self.namespace is not None and (not isinstance(self.namespace, str)
                                           or not DOTTED.match(self.namespace)):
            raise DescriptionError("%s: namespace %r is not a dotted .NET name" % (where, self.namespace))
        # Filled by resolve_modules: the described modules whose parent this is.
        self.children = []
        self.is_root = "." not in self.parent
        if self.is_root and self.kind != "package":
            raise DescriptionError("%s: the package root %s must be a package" % (where, self.name))
        self.enumerations = []
        names = set()
        for index, entry in enumerate(raw.get("enumerations", [])):
            if not isinstance(entry, dict):
                raise DescriptionError("%s: enumeration %d is not a dict" % (where, index))
            enumeration = Enumeration(entry, "%s: enumeration %d" % (where, index))
            if enumeration.name in names:
                raise DescriptionError("%s: %s described twice" % (where, enumeration.name))
            names.add(enumeration.name)
            self.enumerations.append(enumeration)
        self.ready_first = raw.get("ready_first", [])
        for name in self.ready_first:
            if name not in classgen.PLEXOR_TYPES:
                raise DescriptionError("%s: ready_first names %r, which is not a wrapper type of "
                                       "_plexor._interop" % (where, name))
        self.classes = classgen.read_classes(raw.get("classes", []), where, self)
        for cls in self.classes:
            if cls.name in names:
                raise DescriptionError("%s: %s described twice" % (where, cls.name))
            names.add(cls.name)
        self.path = path

    def entries(self):
        return list(self.enumerations) + list(self.classes)


# Simple names described once but shared with the family's other modules
# (the drawing types of velmora.brisken, the line, text and arc kinds of
# the rendering and labelling libraries): their C++ symbols are
# module-qualified all the same, so that no symbol of the family reads as
# another's.  (module, name) pairs.
ALWAYS_QUALIFIED = {
    (name, "velmora.terrik.common.formats.mapinfo.styling") for name in ("Color", "Pen", "Brush")
} | {
    (name, "velmora.terrik.common.formats.mapinfo.graphicalobjects") for name in ("Line", "Text", "Arc")
} | {
    (name, "velmora.terrik.common.formats.mapinfo") for name in ("Column", "CoordinateSystem", "Datum")
}


def _header_line(entry):
    """(description path, line) of a type's header, from the place its
    description names ("<path>:<line>: <Name>"); the line is None for a
    description that names no line."""
    place = entry.where[:-len(": " + entry.name)] if entry.where.endswith(": " + entry.name) else entry.where
    path, _, line = place.rpartition(":")
    return (path, int(line)) if path and line.isdigit() else (place, None)


def _refuse_shared_interop(first, entry):
    """Two types of one namespace whose codes and first eight characters of
    their names are the same would be one interop type (describe.interop_name):
    refused at the later header, naming both."""
    path, line = _header_line(entry)
    first_path, first_line = _header_line(first)
    at = "%s:%d" % (path, line) if line is not None else path
    if first_line is None:
        earlier = first_path
    elif first_path == path:
        earlier = "line %d" % first_line
    else:
        earlier = "%s:%d" % (first_path, first_line)
    raise DescriptionError("%s: %s and %s (%s) share the code %s and the first eight characters of their "
                           "names in %s: both would be the interop type %s"
                           % (at, entry.name, first.name, earlier, entry.interop.rsplit("_", 1)[1],
                              entry.dotnet.rsplit(".", 1)[0], entry.interop))


class Index(object):
    """Every described class and enumeration, by simple and by full dotted
    name.  A simple name shared by several modules gets module-qualified C++
    symbols (`spatialreferencing_Projection_api`) and must be written with
    its module in the type words of other modules.  Two types of one
    interop type name are refused."""

    def __init__(self, modules):
        self.by_full = {}
        self.by_simple = {}
        for module in modules:
            for entry in module.entries():
                entry.home = module
                full = module.name + "." + entry.name
                if full in self.by_full:
                    raise DescriptionError("%s: %s described twice" % (module.path, full))
                self.by_full[full] = entry
                self.by_simple.setdefault(entry.name, []).append(entry)
        # One interop type name per type, in the order of the headers.
        by_interop = {}
        for module in modules:
            for entry in sorted(module.entries(), key=lambda e: _header_line(e)[1] or 0):
                first = by_interop.setdefault(entry.interop, entry)
                if first is not entry:
                    _refuse_shared_interop(first, entry)
        for name, entries in self.by_simple.items():
            for entry in entries:
                if len(entries) == 1 and (entry.name, entry.home.name) not in ALWAYS_QUALIFIED:
                    entry.cpp = entry.name
                else:
                    # The module's name below the package: spatialreferencing,
                    # common_formats_wkt.
                    parts = entry.home.name.split(".")
                    qualifier = "_".join(parts[2:] if len(parts) > 2 else parts)
                    entry.cpp = qualifier + "_" + entry.name

    def view(self, module):
        return IndexView(self, module)


class IndexView(object):
    """Name lookup from inside one module: a full dotted name, else the
    module's own type of that name, else the one type of that name."""

    def __init__(self, index, module):
        self.index = index
        self.module = module

    @property
    def catalogue(self):
        return getattr(self.index, "catalogue", None)

    def get(self, word, where=None):
        if word in self.index.by_full:
            return self.index.by_full[word]
        entries = self.index.by_simple.get(word, [])
        own = [e for e in entries if e.home is self.module]
        if own:
            return own[0]
        if len(entries) > 1:
            raise DescriptionError("%s: %s is described in several modules (%s); write its full "
                                   "dotted name" % (where or self.module.path, word,
                                                    ", ".join(e.home.name for e in entries)))
        return entries[0] if entries else None

    def described(self, name):
        """Every described type of that Python name, in any module (what a
        pending word of that name would stand for)."""
        return list(self.index.by_simple.get(name, []))


def resolve_modules(modules, catalogue=None):
    """Resolves the type words of every class against all descriptions, then
    gives the classes their stand-in behaviour (which names their delegates)."""
    index = Index(modules)
    index.catalogue = catalogue
    for module in modules:
        module.catalogue = catalogue
    for module in modules:
        view = index.view(module)
        for cls in module.classes:
            cls.resolve(view)
    for module in modules:
        describe.apply_standin(module, module.standin_path, module.standin_entries)
    set_children(modules)
    return index


def set_children(modules):
    """Gives every package the described modules that are its children, in
    the order in which it creates them: their .NET namespace names compared
    character by character (GeoTools before Geometries).  A leaf module
    with children, or a child without a namespace, is refused."""
    by_name = dict((m.name, m) for m in modules)
    for module in modules:
        parent = by_name.get(module.parent)
        if parent is None:
            continue
        if parent.kind != "package":
            raise DescriptionError("%s: %s is a child of %s, which is a module, not a package"
                                   % (module.path, module.name, parent.name))
        if module.namespace is None:
            raise DescriptionError("%s: %s describes no types: its parent orders it by the .NET "
                                   "namespace it names ('namespace <name>')" % (module.path, module.name))
        parent.children.append(module)
    for module in modules:
        module.children.sort(key=lambda child: child.namespace)
        for first, second in zip(module.children, module.children[1:]):
            if first.namespace == second.namespace:
                raise DescriptionError("%s: %s and %s share the namespace %s"
                                       % (second.path, first.name, second.name, second.namespace))


def read_description(path):
    """The module of a description and, for the stand-in side, the behaviour
    of its stand-in file (standin/interop/behaviour/<area>_<module>.standin)."""
    module = Module(describe.read(path), path)
    module.standin_path = describe.standin_path(path)
    module.standin_entries = describe.read_standin(module.standin_path, read_optional_input)
    return module


# ---------------------------------------------------------------------------
# Output locations

def outputs_for(path, output_dir):
    """(header, module source, stand-in source, forms header) of a
    description."""
    path = os.path.abspath(path)
    area = describe.area_of(path)[1]
    stem = os.path.splitext(os.path.basename(path))[0]
    module_dir = os.path.join(output_dir, "bindings", area)
    return (os.path.join(module_dir, stem + "_bindings.h"),
            os.path.join(module_dir, stem + "_bindings.cpp"),
            os.path.join(output_dir, "standin", "interop", "%s_%s_delegates.cpp" % (area, stem)),
            os.path.join(module_dir, stem + "_forms.h"))


def standin_headers_for(path, output_dir):
    """(behaviour declarations, .NET type names) of a description: the
    stand-in side's headers of the module."""
    path = os.path.abspath(path)
    area = describe.area_of(path)[1]
    stem = os.path.splitext(os.path.basename(path))[0]
    base = os.path.join(output_dir, "standin", "interop", "%s_%s" % (area, stem))
    return (base + "_behaviour.h", base + "_names.h")


def class_outputs_for(path, output_dir, module):
    """[(class, module-side source, stand-in source)]: one translation unit
    per class on each side, so that a change recompiles only the classes
    it touches."""
    path = os.path.abspath(path)
    area = describe.area_of(path)[1]
    stem = os.path.splitext(os.path.basename(path))[0]
    module_dir = os.path.join(output_dir, "bindings", area, stem)
    standin_dir = os.path.join(output_dir, "standin", "interop", "%s_%s" % (area, stem))
    return [(cls, os.path.join(module_dir, cls.name + ".cpp"), os.path.join(standin_dir, cls.name + ".cpp"))
            for cls in module.classes]


def include_name(path, output_dir):
    return os.path.relpath(path, output_dir).replace(os.sep, "/")


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def u16_string(text):
    return "u" + c_string(text)


def int32_literal(value):
    # INT32_MIN has no literal of its own.
    if value == INT32_MIN:
        return "INT32_MIN"
    return str(value)


HEADER_NOTE = "// Generated by tools/bindgen from %s; do not edit.\n"


# ---------------------------------------------------------------------------
# The module side

def header_include_of(module, output_dir):
    return include_name(outputs_for(module.path, output_dir)[0], output_dir)


def forms_include_of(module, output_dir):
    return include_name(outputs_for(module.path, output_dir)[3], output_dir)


def generate_forms_header(module, source_name):
    out = [HEADER_NOTE % source_name]
    out.append("// The C forms of the class delegates of %s, shared by the module and\n"
               "// the stand-in interop assembly.\n" % module.name)
    out.append("#pragma once\n\n#include <cstdint>\n\n#include \"velmora/clr_abi.h\"\n\n"
               "namespace velmora::forms {\n")
    out.append(classgen.generate_forms(module.classes))
    out.append("\n}  // namespace velmora::forms\n")
    return "".join(out)


def generate_header(module, source_name, forms_include):
    out = [HEADER_NOTE % source_name]
    out.append("#pragma once\n\n#define PY_SSIZE_T_CLEAN\n#include <Python.h>\n\n"
               "#include <cstdint>\n#include <string>\n\n"
               "#include %s\n#include \"runtime/api_table.h\"\n#include \"runtime/family.h\"\n"
               "#include \"runtime/module_init.h\"\n#include \"velmora/clr_abi.h\"\n\n"
               "namespace velmora {\n\n" % c_string(forms_include))
    if module.is_root:
        out.append("// Creates %s from the entry point's module definition; a new\n"
                   "// reference, or null with an ImportError pending.\n" % module.name)
        out.append("PyObject* %s(PyModuleDef* definition);\n" % module.init)
        out.append("// What %s holds, for %s: its children, enumerations and\n"
                   "// types, with the generic elements among its classes entered.\n"
                   % (module.name, module.init))
        out.append("const ModuleDescription& %s_description();\n" % module.init)
    else:
        out.append("// Creates %s; a new reference, or null with an ImportError pending.\n"
                   % module.name)
        out.append("PyObject* %s();\n" % module.init)
    for enum in module.enumerations:
        n = enum.cpp
        out.append("\n// %s (%s)\n" % (n, enum.dotnet))
        out.append("struct %s_Table : ApiTableHeader {\n" % n)
        for delegate, form, _, _ in ENUM_DELEGATES:
            out.append("    %s %s = nullptr;\n" % (enum_form(form, enum.width).alias, delegate))
        out.append("};\n")
        out.append(classgen.record_declarations(n))
        out.append("PyObject* %s_build();\n" % n)
        out.append("PyObject* %s_wrap(%s value);\n" % (n, enum.value_type))
        if enum.width == "int32":
            out.append("inline constexpr ResultSpec k%s_result = enum_result_spec(%s_wrap);\n" % (n, n))
        if enum.converter:
            out.append("// \"O&\" converter; `out` points to an int32.\n")
            out.append("int %s_from_py(PyObject* object, void* out);\n" % n)
            out.append("inline constexpr WordSpec k%s_word = value_word<std::int32_t>(%s_from_py);\n" % (n, n))
    for cls in module.classes:
        out.append(classemit.class_declarations(cls))
    out.append("\n}  // namespace velmora\n")
    return "".join(out)


def referenced_modules(module, classes=None):
    """The other modules whose classes or enumerations the module's classes
    (or `classes`) use: their headers are included."""
    found = []

    def add(entry):
        home = getattr(entry, "home", None)
        if home is not None and home is not module and home not in found:
            found.append(home)

    for cls in (module.classes if classes is None else classes):
        if cls.base is not None:
            add(cls.base)
        for _, entry, _ in cls.interfaces:
            if entry is not None:
                add(entry)
        for how, entry in cls.referenced:
            add(entry)
        for entry in cls.repeats:
            add(entry)
        uses = [p.type for p in cls.properties + cls.statics]
        for overload in cls.constructors:
            uses += [p.type for p in overload.params]
        for method in cls.methods:
            for overload in method.overloads:
                uses += [p.type for p in overload.params] + [overload.result]
        for use in uses:
            # A nullable or out word names its element's module too.
            while use.kind in ("nullable", "out"):
                use = use.element
            if use.kind in ("enum", "class", "interface", "value"):
                add(use.target)
    return found


def lattice_dependencies(module):
    """The modules whose types the stand-in must define before this one's
    (bases and interfaces of other modules)."""
    found = []
    for cls in module.classes:
        for entry in ([cls.base] if cls.base is not None else []) + [e for _, e, _ in cls.interfaces]:
            home = getattr(entry, "home", None) if entry is not None else None
            if home is not None and home is not module and home not in found:
                found.append(home)
    return found


def generic_elements(module):
    """[(code, class)] of the module's classes that the generic catalogue
    names as elements; a class whose code the catalogue gives another
    element is refused."""
    catalogue = getattr(module, "catalogue", None)
    if catalogue is None:
        return []
    found = []
    for cls in module.classes:
        code = cls.interop.rsplit("_", 1)[-1]
        element = catalogue.by_code.get(code)
        if element is None:
            continue
        if element.element != cls.full_name:
            raise DescriptionError("%s: the generic catalogue gives code %s to %s (%s)"
                                   % (cls.where, code, element.element or element.kind, element.where))
        found.append((code, cls))
    return found


def interface_modules(module):
    """The other modules of the interfaces that the module's interface sets
    name."""
    found = []
    for cls in module.classes:
        for _, entry, _ in cls.interfaces:
            home = getattr(entry, "home", None)
            if home is not None and home is not module and home not in found:
                found.append(home)
    return found


def generate_module_source(module, source_name, header_include, output_dir):
    out = [HEADER_NOTE % source_name]
    # The other modules whose interfaces the type entries name (readied
    # first, entered in the interface sets).
    includes = [header_include] + [header_include_of(m, output_dir) for m in interface_modules(module)]
    includes += [header_include_of(child, output_dir) for child in module.children]
    for include in includes:
        out.append("#include %s\n" % c_string(include))
    out.append("\n#include <climits>\n\n"
               "#include \"runtime/buffers.h\"\n#include \"runtime/casting.h\"\n"
               "#include \"runtime/class_support.h\"\n#include \"runtime/dates.h\"\n#include \"runtime/enum_builder.h\"\n"
               "#include \"runtime/interop_tables.h\"\n#include \"runtime/variant.h\"\n"
               "#include \"runtime/module_init.h\"\n#include \"runtime/numbers.h\"\n"
               "#include \"runtime/plexor_module.h\"\n#include \"runtime/streams.h\"\n"
               "#include \"runtime/type_registry.h\"\n#include \"runtime/wrapper.h\"\n"
               "#include \"generic/enumerable/elements.h\"\n#include \"generic/enumerable/generic_types.h\"\n\n"
               "namespace velmora {\n\n")
    out.append("namespace {\n\nconstexpr const char kModuleName[] = %s;\n" % c_string(module.name))
    for enum in module.enumerations:
        n = enum.cpp
        out.append("\n// ---- %s\n\n" % n)
        out.append("constexpr const char k%s_name[] = %s;\n" % (n, c_string(enum.name)))
        out.append("constexpr const char k%s_interop[] = %s;\n" % (n, c_string(enum.interop)))
        out.append("EnumClassSlot %s_slot;\n" % n)
        signed = enum.width == "int32"
        delegates_type = "EnumCastingDelegates" if signed else "EnumCastingDelegatesOf<%s>" % enum.value_type
        if signed:
            out.append("using %s_values = EnumValueFunctions<%s_slot, k%s_name>;\n" % (n, n, n))
        else:
            out.append("using %s_values = EnumValueFunctions<%s_slot, k%s_name, %s>;\n"
                       % (n, n, n, enum.value_type))
        out.append("const EnumMember k%s_members[] = {\n" % n)
        for name, value in enum.members:
            out.append("    {%s, %s},\n" % (c_string(name), int32_literal(value) if signed else "%d" % value))
        out.append("};\n\n")
        out.append("%s %s_casting_delegates() {\n" % (delegates_type, n))
        out.append("    const %s_Table& table = %s_api();\n    %s delegates;\n"
                   % (n, n, delegates_type))
        for delegate, _, member, _ in ENUM_DELEGATES:
            out.append("    delegates.%s = table.%s;\n" % (member, delegate))
        out.append("    return delegates;\n}\n\n")
        casting_type = "EnumCastingType" if signed else "EnumCastingTypeOf<%s>" % enum.value_type
        out.append("const %s k%s_casting = {k%s_name, %s_check, %s_casting_delegates,\n"
                   "                                      %s_values::wrap, %s_values::enum_class};\n"
                   % (casting_type, n, n, n, n, n, n))
        methods = ("VELMORA_ENUM_CASTING_METHODS(k%s_casting)" % n if signed else
                   "VELMORA_ENUM_CASTING_METHODS_OF(%s, k%s_casting)" % (enum.value_type, n))
        out.append("PyMethodDef %s_casting_methods[] = {%s,\n"
                   "                                    {nullptr, nullptr, 0, nullptr}};\n"
                   % (n, methods))
    out.append("\n}  // namespace\n")
    for enum in module.enumerations:
        n = enum.cpp
        out.append("\n// ---- %s: its table, status and values\n\n" % n)
        out.append("const %s_Table& %s_api() {\n" % (n, n))
        out.append("    static const %s_Table table = [] {\n        %s_Table t;\n" % (n, n))
        out.append("        bind_table(t, k%s_interop,\n                   {" % n)
        out.append(",\n                    ".join('{%s, slot(t.%s)}' % (c_string(d), d)
                                               for d in enum.delegates))
        out.append("});\n        return t;\n    }();\n    return table;\n}\n\n")
        out.append("const TypeStatus& %s_status() {\n" % n)
        out.append("    // An enumeration references no other type.\n")
        out.append("    static const TypeStatus status = compute_type_status(%s_api(), {});\n" % n)
        out.append("    return status;\n}\n\n")
        out.append("bool %s_status_failed(std::string& message) {\n"
                   "    return type_status_failed(%s_status(), message);\n}\n\n" % (n, n))
        out.append("bool %s_check() {\n    return check_type_status(%s_status());\n}\n\n" % (n, n))
        out.append("PyObject* %s_wrap(%s value) {\n    return %s_values::wrap(value);\n}\n\n"
                   % (n, enum.value_type, n))
        if enum.converter:
            out.append("int %s_from_py(PyObject* object, void* out) {\n"
                       "    return %s_values::from_py(object, out);\n}\n\n" % (n, n))
    out.append("namespace {\n\n")
    if module.enumerations:
        out.append("const EnumDescription k%s_enumerations[] = {\n" % module.init)
        for enum in module.enumerations:
            n = enum.cpp
            width = "" if enum.width == "int32" else ", %s" % ENUM_WIDTH_NAMES[enum.width]
            out.append("    {k%s_name, EnumKind::%s, k%s_members, &%s_slot, %s_casting_methods%s},\n"
                       % (n, enum.kind, n, n, n, width))
        out.append("};\n\n")
    if module.classes:
        emitter = classgen.Emitter()
        classgen.generate_type_entries(emitter, module.classes, "k%s_types" % module.init)
        out.append(emitter.text())
    # The generic types and the other modules' interfaces that the module's
    # interface sets name are readied with the _interop ones, before the
    # classes: those of `ready_first` first, then the others in the order
    # the interface sets name them (the _interop ones among them too).
    ready_first = [classgen.PLEXOR_TYPES[n][0] for n in module.ready_first]
    plexor = set(entry[0] for entry in classgen.PLEXOR_TYPES.values())
    for cls in module.classes:
        for expr, entry, _ in cls.interfaces:
            foreign = entry is not None and getattr(entry, "home", None) is not module
            if (expr.startswith("::velmora::generic::") or foreign or expr in plexor) \
                    and expr not in ready_first:
                ready_first.append(expr)
    if module.children:
        out.append("// Created and added in the order of their .NET namespaces.\n")
        out.append("const ChildModule k%s_children[] = {\n" % module.init)
        for child in module.children:
            out.append("    {%s, %s, %s},\n" % (child.init, c_string(child.name.rsplit(".", 1)[1]),
                                                c_string(child.name)))
        out.append("};\n\n")
    if ready_first:
        out.append("PyTypeObject* const k%s_ready_first[] = {%s};\n\n" % (
            module.init, ", ".join(ready_first)))
    if module.is_root:
        # The entry point's definition takes its place.
        out.append("const ModuleDescription k%s_module = {\n" % module.init)
        out.append("    nullptr,\n    ModuleKind::%s,\n" % module.kind)
    else:
        out.append("PyModuleDef k%s_definition = {\n" % module.init)
        out.append("    PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, nullptr,\n"
                   "    nullptr, nullptr, nullptr, nullptr,\n};\n\n")
        out.append("const ModuleDescription k%s_module = {\n" % module.init)
        out.append("    &k%s_definition,\n    ModuleKind::%s,\n" % (module.init, module.kind))
    out.append("    %s,  // children\n" % ("k%s_children" % module.init if module.children else "{}"))
    out.append("    %s,  // ready first\n" % ("k%s_ready_first" % module.init if ready_first else "{}"))
    out.append("    %s,\n" % ("k%s_enumerations" % module.init if module.enumerations else "{}"))
    out.append("    %s,  // types\n" % ("k%s_types" % module.init if module.classes else "{}"))
    if module.kind == "leaf":
        out.append("    %s,\n" % c_string(module.parent))
    else:
        out.append("    nullptr,\n")
    out.append("};\n\n}  // namespace\n\n")
    for number, enum in enumerate(module.enumerations):
        out.append("PyObject* %s_build() {\n    return build_enum(k%s_enumerations[%d], kModuleName);\n}\n\n"
                   % (enum.cpp, module.init, number))
    elements = generic_elements(module)
    if module.is_root:
        out.append("const ModuleDescription& %s_description() {\n" % module.init)
    else:
        out.append("PyObject* %s() {\n" % module.init)
    if elements:
        out.append("    // The module's classes that are elements of the generic collections.\n")
    for code, cls in elements:
        out.append("    generic::register_generic_element(%s, &%s_Type, %s);\n"
                   % (c_string(code), cls.cpp, ("%s_from_py" % cls.cpp) if cls.converter else "nullptr"))
    if module.is_root:
        out.append("    return k%s_module;\n}\n\n" % module.init)
    else:
        out.append("    return init_module(k%s_module);\n}\n\n" % module.init)
    out.append("}  // namespace velmora\n")
    return "".join(out)


# ---------------------------------------------------------------------------
# The stand-in side

STANDIN_PRELUDE = ("// Delegates without behaviour of their own read their collection arguments\n"
                   "// and ignore the others.\n"
                   "#pragma GCC diagnostic ignored \"-Wunused-parameter\"\n\n"
                   "#include <cstring>\n#include <limits>\n#include <type_traits>\n#include <utility>\n"
                   "#include <variant>\n\n"
                   "#include %s\n#include %s\n"
                   "#include \"standin/interop/class_support.h\"\n"
                   "#include \"standin/interop/delegates.h\"\n"
                   "#include \"standin/interop/enum_delegates.h\"\n")


def behaviour_declarations(module):
    """[(result, function, parameters)] of the hand-written functions the
    module's stand-in behaviour file names, each in the C form of the
    delegate that calls it (once per distinct form)."""
    found = []
    for cls in module.classes:
        forms = dict((d[0], d[1:]) for d in cls.delegates)
        for delegate, function in cls.standin.items():
            result, c_params = forms[delegate]
            entry = (result, function, tuple(c_params))
            if entry not in found:
                found.append(entry)
    return found


def generate_behaviour_header(module, source_name, forms_include):
    """The declarations of the module's hand-written stand-in behaviour
    (standin/interop/behaviour/<area>_<module>.standin names them; the
    behaviour sources define them).  Only the module's delegates include
    it, so a change of one behaviour file recompiles only its module."""
    out = [HEADER_NOTE % source_name, "#pragma once\n\n",
           "#include \"standin/runtime/standin_runtime.h\"\n#include %s\n\n" % c_string(forms_include),
           "#include <cstdint>\n\nnamespace standin::behaviour {\n\n"]
    for result, function, params in behaviour_declarations(module):
        out.append("%s %s(%s);\n" % (result, function, ", ".join(params)))
    out.append("\n}  // namespace standin::behaviour\n")
    return "".join(out)


NAMES_PREFIX = "Velmora.Terrik."


def names_path(dotnet):
    """The namespaces and the constant of a .NET full name under
    standin::names (Velmora.Terrik.Geometries.Point: Geometries, Point)."""
    short = dotnet[len(NAMES_PREFIX):] if dotnet.startswith(NAMES_PREFIX) else dotnet
    parts = short.split(".")
    return parts[:-1], parts[-1]


def check_names(modules):
    """A type whose name is also a namespace of another type's name would
    make two constants of one name: refused."""
    names = {}
    for module in modules:
        for entry in list(module.classes) + list(module.enumerations):
            names[entry.dotnet] = module
    for dotnet, module in names.items():
        parts = dotnet.split(".")
        for count in range(1, len(parts)):
            prefix = ".".join(parts[:count])
            if prefix in names:
                raise DescriptionError("%s: %s is a type and a namespace of %s: its stand-in name constant "
                                       "would clash" % (names[prefix].path, prefix, dotnet))


def generate_names_header(module, source_name):
    """Constants of the module's .NET type names for the stand-in's
    hand-written behaviour: standin::names::Geometries::Point is
    "Velmora.Terrik.Geometries.Point", so a misspelt name fails to compile
    instead of naming a type the lattice does not have."""
    out = [HEADER_NOTE % source_name, "#pragma once\n"]
    groups = []
    for entry in list(module.classes) + list(module.enumerations):
        spaces, name = names_path(entry.dotnet)
        for group in groups:
            if group[0] == spaces:
                group[1].append((name, entry.dotnet))
                break
        else:
            groups.append((spaces, [(name, entry.dotnet)]))
    for spaces, entries in groups:
        space = "::".join(["standin", "names"] + spaces)
        out.append("\nnamespace %s {\n" % space)
        for name, dotnet in entries:
            out.append("inline constexpr char %s[] = %s;\n" % (name, c_string(dotnet)))
        out.append("}  // namespace %s\n" % space)
    return "".join(out)


def generate_standin_source(module, source_name, forms_include, behaviour_include):
    """The module's enumerations and its types in the stand-in's lattice."""
    out = [HEADER_NOTE % source_name]
    out.append(STANDIN_PRELUDE % (c_string(forms_include), c_string(behaviour_include)))
    out.append("#include \"generic/generic_catalogue.h\"\n")
    for enum in module.enumerations:
        n = enum.cpp
        out.append("\n// %s: a value type deriving System.Enum in the type lattice.\n" % enum.dotnet)
        out.append("namespace enum_%s {\n" % enum.interop.rsplit(".", 1)[1])
        out.append("constexpr const char* kType = %s;\n" % c_string(enum.interop))
        out.append("constexpr const char* kEnum = %s;\n\n" % c_string(enum.dotnet))
        for delegate, form_name, _, helper in ENUM_DELEGATES:
            form = enum_form(form_name, enum.width)
            out.append("STANDIN_DELEGATE(kType, %s, %s, (%s), (%s)) {\n"
                       "    return ::standin::interop::%s(kEnum, %s);\n}\n"
                       % (delegate, form.result, form.param_list(), form.arg_list(), helper,
                          form.arg_list()))
            out.append("static_assert(std::is_same_v<decltype(&%s), %s>);\n" % (delegate, form.alias))
        out.append("}  // namespace enum_%s\n" % enum.interop.rsplit(".", 1)[1])
    out.append("\n")
    emitter = classgen.Emitter()
    classgen.generate_standin_lattice(emitter, module, module.classes, lattice_dependencies(module))
    out.append(emitter.text())
    return "".join(out)


def generate_standin_class_source(cls, source_name, forms_include, behaviour_include):
    out = [HEADER_NOTE % source_name, STANDIN_PRELUDE % (c_string(forms_include), c_string(behaviour_include))]
    if cls.writable_points or classgen.standin_reads_collections(cls):
        out.append("#include \"generic/generic_catalogue.h\"\n")
    if cls.writable_points:
        out.append("#include \"standin/interop/point_list.h\"\n")
    out.append("\n")
    emitter = classgen.Emitter()
    classgen.generate_standin_class(emitter, cls)
    out.append(emitter.text())
    return "".join(out)


# ---------------------------------------------------------------------------

def write_if_changed(path, text):
    """Writes the file unless it holds `text` already; an unchanged file is
    not touched, so that nothing compiled from it is rebuilt.  True when it
    was written."""
    try:
        with open(path, "r", encoding="utf-8", newline="") as handle:
            if handle.read() == text:
                return False
    except (IOError, OSError, UnicodeDecodeError):
        pass
    directory = os.path.dirname(path)
    if directory and not os.path.isdir(directory):
        os.makedirs(directory)
    # A new file under a temporary name first: an interrupted run never
    # leaves a half-written output behind.
    partial = path + ".partial"
    with open(partial, "w", encoding="utf-8", newline="") as handle:
        handle.write(text)
    os.replace(partial, path)
    return True


# ---------------------------------------------------------------------------
# What a run reads: the descriptions it is given, the generator's own
# modules and every other file read through read_input (--depends).

_inputs = []
_searched = []


def _note_input(path):
    path = os.path.abspath(path)
    if path not in _inputs:
        _inputs.append(path)


def read_input(path):
    """The text of a file the generator reads besides the descriptions (a
    stand-in behaviour file, say): --depends reports it, so that the build
    runs the generator again when it changes."""
    _note_input(path)
    with open(path, "r", encoding="utf-8") as handle:
        return handle.read()


def read_optional_input(path):
    """read_input for a file that may be absent (None then).  Its directory
    is reported as searched, so that a file added there later is seen."""
    directory = os.path.dirname(os.path.abspath(path))
    if directory not in _searched:
        _searched.append(directory)
    if not os.path.isfile(path):
        return None
    return read_input(path)


def generator_sources():
    """The generator's own modules: this file and those it imported from
    its directory."""
    here = os.path.dirname(os.path.realpath(__file__))
    found = []
    for module in list(sys.modules.values()):
        source = getattr(module, "__file__", None)
        if not source:
            continue
        source = os.path.realpath(source)
        if source.endswith(".pyc"):
            continue
        if os.path.dirname(source) == here and source not in found:
            found.append(source)
    return sorted(found)


def depends_lines():
    """--depends: every file read, one a line, then every directory searched
    for optional files, with a trailing '/'."""
    lines = sorted(set(_inputs + generator_sources()))
    lines += [directory.rstrip(os.sep) + "/" for directory in sorted(_searched)]
    return lines


# ---------------------------------------------------------------------------
# What a run writes

DEFAULT_CATALOGUE = os.path.join(os.path.dirname(os.path.realpath(__file__)), os.pardir, os.pardir,
                                 "generic", "catalogue.gen")


def read_catalogue(path):
    path = os.path.abspath(path)
    try:
        return generic_catalogue.read(read_input(path), os.path.basename(path))
    except generic_catalogue.CatalogueError as error:
        raise DescriptionError(str(error))


def catalogue_output(output_dir):
    return os.path.join(output_dir, "generic", "generic_catalogue.h")


def mono_output_for(path, output_dir):
    """The C# delegates of a description for the Mono platform."""
    path = os.path.abspath(path)
    area = describe.area_of(path)[1]
    stem = os.path.splitext(os.path.basename(path))[0]
    return os.path.join(output_dir, "standin", "mono", "%s_%s.cs" % (area, stem)), area, stem


def mono_support_output(output_dir):
    return os.path.join(output_dir, "standin", "mono", "delegate_support.cs")


def mono_interop_tables_output(output_dir):
    return os.path.join(output_dir, "standin", "mono", "interop_tables.cs")


def planned_outputs(modules, output_dir, only=(), catalogue=None):
    """(path, make_text) of every file a run writes, in order.  --list prints
    the paths; a generating run writes each text through write_if_changed.
    Every output of the generator must be planned here."""
    only = set(os.path.abspath(p) for p in only)
    plan = []
    if catalogue is not None and not only:
        plan.append((catalogue_output(output_dir), lambda: generic_catalogue.header_text(
            catalogue, (HEADER_NOTE % "catalogue.gen").rstrip("\n"))))
    if not only:
        # What every module's C# delegates call.
        plan.append((mono_support_output(output_dir),
                     lambda: "// Generated by tools/bindgen; do not edit.\n" + monogen.SUPPORT_SOURCE))
        plan.append((mono_interop_tables_output(output_dir),
                     lambda: monogen.interop_tables_source("// Generated by tools/bindgen; do not edit.\n",
                                                           INTEROP_TABLES, C_FORMS)))
    for path, module in modules:
        if only and os.path.abspath(path) not in only:
            continue
        header, source, standin, forms = outputs_for(path, output_dir)
        behaviour, names = standin_headers_for(path, output_dir)
        source_name = os.path.basename(path)
        forms_include = include_name(forms, output_dir)
        header_include = include_name(header, output_dir)
        behaviour_include = include_name(behaviour, output_dir)
        plan += [
            (forms, lambda m=module, n=source_name: generate_forms_header(m, n)),
            (header, lambda m=module, n=source_name, f=forms_include: generate_header(m, n, f)),
            (source, lambda m=module, n=source_name, h=header_include:
                generate_module_source(m, n, h, output_dir)),
            (behaviour, lambda m=module, n=source_name, f=forms_include:
                generate_behaviour_header(m, n, f)),
            (names, lambda m=module, n=source_name: generate_names_header(m, n)),
            (standin, lambda m=module, n=source_name, f=forms_include, b=behaviour_include:
                generate_standin_source(m, n, f, b)),
        ]
        mono, area, stem = mono_output_for(path, output_dir)
        plan.append((mono, lambda m=module, n=source_name, a=area, s=stem: monogen.module_source(
            m, HEADER_NOTE % n, a, s, enum_form, [(d[0], d[1]) for d in ENUM_DELEGATES])))
        # One translation unit per class on each side.
        for cls, class_source, class_standin in class_outputs_for(path, output_dir, module):
            includes = [header_include] + [header_include_of(m, output_dir)
                                           for m in referenced_modules(module, [cls])]
            plan += [
                (class_source, lambda c=cls, n=source_name, i=includes:
                    (HEADER_NOTE % n) + classemit.class_source(c, i)),
                (class_standin, lambda c=cls, n=source_name, f=forms_include, b=behaviour_include:
                    generate_standin_class_source(c, n, f, b)),
            ]
    return plan


def touch(path):
    directory = os.path.dirname(path)
    if directory and not os.path.isdir(directory):
        os.makedirs(directory)
    with open(path, "a"):
        pass
    os.utime(path, None)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("--list", action="store_true", help="print the output paths only")
    parser.add_argument("--depends", action="store_true",
                        help="print the files a run reads (and the directories it searches) only")
    parser.add_argument("--stamp", help="after a successful run, set the time of this file")
    parser.add_argument("--only", action="append", default=[],
                        help="write the outputs of this description only (the others are read "
                             "for the types they define); may be repeated")
    parser.add_argument("--catalogue", default=DEFAULT_CATALOGUE,
                        help="the generic catalogue (default: generic/catalogue.gen of this tree)")
    parser.add_argument("descriptions", nargs="+")
    options = parser.parse_args(argv)
    if options.list and options.depends:
        parser.error("--list and --depends are separate queries")
    output_dir = os.path.abspath(options.output_dir)
    try:
        for path in options.descriptions:
            _note_input(path)
        catalogue = read_catalogue(options.catalogue)
        modules = [(path, read_description(path)) for path in options.descriptions]
        resolve_modules([m for _, m in modules], catalogue)
        check_names([m for _, m in modules])
        plan = planned_outputs(modules, output_dir, options.only, catalogue)
        if options.list:
            sys.stdout.write("".join(path + "\n" for path, _ in plan))
            return 0
        # Every input is read with the descriptions, so that --depends needs
        # no texts made; a file read later would go unreported.
        reported = depends_lines()
        if options.depends:
            sys.stdout.write("".join(line + "\n" for line in reported))
            return 0
        texts = [(path, make_text()) for path, make_text in plan]
        late = [line for line in depends_lines() if line not in reported]
        if late:
            raise DescriptionError("%s read while making the outputs: read it with the descriptions"
                                   % late[0])
    except (DescriptionError, IOError, OSError) as error:
        sys.stderr.write("bindgen: %s\n" % error)
        return 1
    # Every text is made before anything is written: a run that fails
    # leaves the previous outputs as they were.
    try:
        for path, text in texts:
            write_if_changed(path, text)
        if options.stamp:
            touch(options.stamp)
    except (IOError, OSError) as error:
        sys.stderr.write("bindgen: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
