"""The C# side of the Mono platform: per module one source of the interop
assembly PxrInterop.Velmora.Terrik.dll holding a static method, in its
delegate's C form, for every class and enumeration delegate of the module,
with default behaviour over the core's BagObject, Handles and Errors.  Used
by bindgen.py; standard library only, Python 3.6 and later.

The C forms are those of the forms header (the classes' laid-out
delegates) and of C_FORMS (the enumerations'), mapped to blittable C# types
word by word (C_SHARP_TYPES); a C type without a mapping stops the run, so
a new type word cannot slip through with a guessed width.
"""
import re

import classgen

# The C types of the delegate forms and their blittable C# counterparts.
# A C bool (std::uint8_t) stays a byte and char16_t a ushort: the default
# marshalling of C# bool (4 bytes) and char (an ANSI byte) would not match.
C_SHARP_TYPES = {
    "void": "void",
    "double": "double",
    "float": "float",
    "std::int8_t": "sbyte",
    "std::uint8_t": "byte",
    "std::int16_t": "short",
    "std::uint16_t": "ushort",
    "std::int32_t": "int",
    "std::uint32_t": "uint",
    "std::int64_t": "long",
    "std::uint64_t": "ulong",
    "char16_t": "ushort",
    "ClrHandle": "long",
    "ClrTypeToken": "long",
    "PyObjectRef": "global::System.IntPtr",
    # The records of interface/velmora/clr_abi.h (standin/mono/interop/Abi.cs).
    "StrView": "StrView",
    "HandleArg": "HandleArg",
    "VariantArg": "VariantArg",
    "ResultRecord": "ResultRecord",
    "CleanupRecord": "CleanupRecord",
    "InterfaceResult": "InterfaceResult",
    "BufferSpan": "BufferSpan",
    "DecimalWords": "DecimalWords",
    "DateTimeResult": "DateTimeResult",
}

C_SHARP_KEYWORDS = frozenset("""
abstract as base bool break byte case catch char checked class const continue decimal default
delegate do double else enum event explicit extern false finally fixed float for foreach goto if
implicit in int interface internal is lock long namespace new null object operator out override
params private protected public readonly ref return sbyte sealed short sizeof stackalloc static
string struct switch this throw true try typeof uint ulong unchecked unsafe ushort using virtual
void volatile while""".split())

# The delegates whose int32 status says success with 0: their failure value
# after raising is -1 (the casts: clr_abi.h's "-1 failure"), every other
# delegate's the zero value of its result.
FAILING_WITH_MINUS_ONE = ("btp_CastTo", "btp_CastAs", "btp_SqGetItem", "btp_SqSetItem")


class MonoError(classgen.DescriptionError):
    pass


def cs_type(c_type):
    """The C# type of one C type of a delegate form ("const HandleArg*" is
    HandleArg*)."""
    text = c_type.strip()
    if text.startswith("const "):
        text = text[len("const "):].strip()
    stars = len(text) - len(text.rstrip("*"))
    base = text.rstrip("*").strip()
    if base not in C_SHARP_TYPES:
        raise MonoError("bindgen: the C# side has no type for the C type %r" % c_type)
    return C_SHARP_TYPES[base] + "*" * stars


def cs_name(name):
    return "@" + name if name in C_SHARP_KEYWORDS else name


def cs_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def type_class_name(entry):
    """The nested class of a type: the interop name's last part without
    PxrCs_ (Point_458F1F42), which the code keeps apart from every other."""
    return entry.interop.rsplit(".", 1)[1][len("PxrCs_"):]


def module_class_name(area, stem):
    return "%s_%s" % (area, stem)


# ---------------------------------------------------------------------------
# Values: what an argument is kept as in the property bag, and how a kept
# value (or null) becomes a result.

def stored_value(use, names):
    """The C# expression of the property-bag value of an argument of word
    `use` passed as the parameters `names`, or None when it is not kept (an
    out parameter; a parameter that carries nothing readable)."""
    kind = use.kind
    if kind in ("out", "cleanup") or not use.c_params or use.c_params == [None]:
        return None
    if kind == "nullable":
        inner = stored_value(use.element, names[1:])
        if inner is None:
            return None
        return "(%s != 0 ? (object)%s : null)" % (cs_name(names[0]), inner)
    name = cs_name(names[0])
    if kind == "bool":
        return "(%s != 0)" % name
    if kind == "char":
        return "(char)%s" % name
    param = use.c_param
    by_param = {
        "ClrHandle": "Support.Object(%s)",
        "const HandleArg*": "Support.Arg(%s)",
        "const StrView*": "Support.Text(%s)",
        "const BufferSpan*": "Support.Bytes(%s)",
        "const VariantArg*": "Support.Variant(%s)",
        "const DecimalWords*": "Support.Decimal(%s)",
        "const std::uint8_t*": "Support.Blob(%s, 16)",
    }
    if param in by_param:
        return by_param[param] % name
    if param == "const std::uint64_t*":
        # A colour: the 8-byte value in the slot it points to.
        return "*%s" % name
    cs_type(param)  # a scalar: kept as it is
    return name


def result_value(c_result, kind, value):
    """The C# expression of a scalar result from the kept `value`."""
    t = cs_type(c_result)
    if c_result in ("double", "float"):
        return "(%s)Support.Double(%s)" % (t, value)
    if c_result == "std::uint8_t" and kind == "bool":
        return "Support.Bool(%s)" % value
    if c_result == "std::uint64_t":
        return "Support.UInt64(%s)" % value
    if c_result == "ClrHandle":
        return "Support.NewHandle(%s)" % value
    if c_result == "PyObjectRef":
        # str and bytes are the only words given as Python objects.
        if kind == "bytes":
            return "Support.BytesResult(%s)" % value
        if kind == "str":
            return "Support.StrResult(%s)" % value
        raise MonoError("bindgen: the C# side cannot make a Python object of a %s result" % kind)
    return "unchecked((%s)Support.Int64(%s))" % (t, value)


def record_fill(record, value, out):
    """The statement that fills a trailing result record from `value`."""
    if record == "InterfaceResult":
        return "Support.FillInterface(%s, %s);" % (value, out)
    if record == "ResultRecord":
        return "Support.FillRecord(%s, %s);" % (value, out)
    if record == "DateTimeResult":
        return "Support.FillDateTime(%s, %s);" % (value, out)
    if record == "DecimalWords":
        return "Support.FillDecimal(%s, %s);" % (value, out)
    if record == "std::uint8_t":
        return "Support.FillBlob(%s, %s, 16);" % (value, out)
    if record == "std::uint64_t":
        return "if (%s != null) *%s = Support.UInt64(%s);" % (out, out, value)
    if record == "double":
        # A PointF: two doubles, left at zero.
        return "if (%s != null) { %s[0] = 0; %s[1] = 0; }" % (out, out, out)
    raise MonoError("bindgen: the C# side cannot fill a %s result" % record)


def result_lines(use, value, record_names):
    """The statements that give the result of word `use` from `value` (null
    for the zero value) through the delegate's result and its trailing
    record parameters."""
    if use.kind == "nullable":
        element = use.element
        lines = ["if (%s != null) *%s = %s != null ? 1 : 0;" % (record_names[-1], record_names[-1], value)]
        if element.out_record is not None:
            lines.append(record_fill(element.out_record, value, record_names[0]))
            return lines
        return lines + ["return %s;" % result_value(element.c_result, element.kind, value)]
    if use.out_record is not None:
        return [record_fill(use.out_record, value, record_names[0])]
    if use.is_void or use.c_result in (None, "void"):
        return []
    return ["return %s;" % result_value(use.c_result, use.kind, value)]


def record_param_names(use):
    if use.out_record is not None:
        return ["@out"]
    if use.kind == "nullable":
        return (["@out"] if use.element.out_record is not None else []) + ["present"]
    return []


def out_defaults(params):
    """Every out value of a call left at zero (and a class's release slot)."""
    lines = []
    for number, param in enumerate(params):
        if param.type.kind == "cleanup":
            lines.append("if (a%d != null) *a%d = default(CleanupRecord);" % (number, number))
            continue
        if param.type.kind != "out":
            continue
        element = param.type.element
        out = "a%d_out" % number
        if element.out_record is not None:
            lines.append(record_fill(element.out_record, "null", out))
        else:
            lines.append("if (%s != null) *%s = default(%s);" % (out, out, cs_type(element.c_result)))
        if element.kind == "class" and not param.type.no_release:
            lines.append("if (a%d_release != null) *a%d_release = 0;" % (number, number))
    return lines


# ---------------------------------------------------------------------------
# The delegates of a class and of an enumeration: (name, C# result,
# [(C# type, name)], body lines, failure value).

def _delegate(name, result, c_params, names, body):
    if len(c_params) != len(names):
        raise MonoError("bindgen: %s: %d parameters in the C form, %d named" % (name, len(c_params), len(names)))
    names = [cs_name(n.lstrip("@")) for n in names]
    cs_result = cs_type(result)
    if cs_result == "void":
        failure = None
    elif name in FAILING_WITH_MINUS_ONE and cs_result == "int":
        failure = "-1"
    else:
        failure = "default(%s)" % cs_result
    return (name, cs_result, [(cs_type(t), n) for t, n in zip(c_params, names)], body, failure)


def class_delegates(cls):
    forms = dict((d[0], d[1:]) for d in cls.delegates)
    out = []

    def add(name, names, body):
        result, c_params = forms[name]
        out.append(_delegate(name, result, c_params, names, body))

    for overload in cls.constructors:
        names = classgen.param_names(overload.params, False)
        body = ["var o = new BagObject(Dotnet);"]
        at = 0
        for number, param in enumerate(overload.params):
            count = len(param.type.standin_names("a%d" % number))
            value = stored_value(param.type, names[at:at + count])
            at += count
            if value is not None:
                body.append("o.Properties[%s] = %s;" % (cs_string(classgen.camel_case(param.keyword)), value))
        body += out_defaults(overload.params)
        body.append("return Handles.Alloc(o);")
        add(overload.delegate, names, body)
    for method in cls.methods:
        for overload in method.overloads:
            records = record_param_names(overload.result)
            body = [] if overload.static else ["Support.Receiver(self);"]
            body += out_defaults(overload.params)
            body += result_lines(overload.result, "null", records)
            add(overload.delegate, classgen.param_names(overload.params, not overload.static) + records, body)
    for prop in cls.properties:
        use = prop.type
        records = record_param_names(use)
        given = result_lines(use, "v", records)
        read = "Support.Read(self, %s);" % cs_string(prop.name)
        # A result that carries nothing of the value (a PointF) only reads.
        uses_value = any(re.search(r"\bv\b", line) for line in given)
        add("get_" + prop.name, ["self"] + records, ["object v = " + read if uses_value else read] + given)
        if prop.settable:
            names = ["self"] + use.standin_names("value")
            add("set_" + prop.name, names,
                ["Support.Write(self, %s, %s);" % (cs_string(prop.name), stored_value(use, names[1:]))])
    for prop in cls.statics:
        records = record_param_names(prop.type)
        add("getsa_" + prop.name, records, result_lines(prop.type, "null", records))
    if cls.indexer is not None:
        _indexer(cls, add)
    if cls.writable_points:
        add("btp_SqSetItem", ["self", "index", "point"],
            ["return Support.SetItem(self, index, Support.Arg(point));"])
        add("btp_SqSetItemNoChek", ["self", "index", "point"],
            ["Support.SetItemNoCheck(self, index, Support.Arg(point));"])
        # Declined: the caller assigns item by item.
        add("btp_MpSetItemsSizable", ["self", "source", "start", "count", "step", "length"],
            ["Support.Receiver(self);", "return 0;"])
    add("btp_TypeOf", ["out_type"], ["return Lattice.TypeOf(Dotnet, out_type);"])
    if cls.kind != "static":
        add("btp_CastTo", ["operand", "out"], ["return Lattice.Cast(Dotnet, Support.Operand(operand), @out, true);"])
        if cls.kind != "interface":
            add("btp_ReInterpretObj", ["object", "out"],
                ["return Lattice.ReInterpret(Dotnet, Handles.Get(@object), @out);"])
        # A reference class takes a bare handle, the other kinds a HandleArg.
        operand = "Handles.Get(operand)" if cls.kind in ("class", "abstract") else "Support.Operand(operand)"
        add("btp_CastAs", ["operand", "out"], ["return Lattice.Cast(Dotnet, %s, @out, false);" % operand])
        add("btp_IsAssignable", ["operand"], ["return Lattice.Assignable(Dotnet, %s);" % operand])
    if [d[0] for d in out] != [d[0] for d in cls.delegates]:
        raise MonoError("bindgen: %s: the C# delegates are not those of the table" % cls.where)
    return out


def _indexer(cls, add):
    """The indexer over the receiver's items (Support.Items)."""
    use = cls.element
    if use.out_record is not None:
        got = [record_fill(use.out_record, "v", "@out")]
    else:
        got = ["if (@out != null) *@out = %s;" % result_value(use.c_result, use.kind, "v")]
    add("btp_SqGetItem", ["self", "index", "out"],
        ["object v;", "int status = Support.GetItem(self, index, out v);", "if (status == 0) {"]
        + ["    " + line for line in got] + ["}", "return status;"])
    if use.out_record is not None:
        add("btp_SqGetItemNoCheck", ["self", "index", "out"],
            [record_fill(use.out_record, "Support.GetItemNoCheck(self, index)", "@out")])
    else:
        add("btp_SqGetItemNoCheck", ["self", "index"],
            ["return %s;" % result_value(use.c_result, use.kind, "Support.GetItemNoCheck(self, index)")])
    if not cls.writable_indexer:
        return
    names = use.standin_names("value")
    stored = stored_value(use, names)
    add("btp_SqSetItem", ["self", "index"] + names, ["return Support.SetItem(self, index, %s);" % stored])
    add("btp_SqSetItemNoChek", ["self", "index"] + names, ["Support.SetItemNoCheck(self, index, %s);" % stored])
    # Declined: the caller assigns item by item.
    add("btp_MpSetItemsInfinite", ["self", "source", "start", "count", "step"],
        ["Support.Receiver(self);", "return 0;"])


# An enumeration's delegates: the body over the enumeration's .NET name
# (EnumValues in the support source), by delegate name.
ENUM_BODIES = {
    "btp_TypeOf": "return Lattice.TypeOf(Dotnet, %(0)s);",
    "btp_CastTo": "return EnumValues.Cast(Dotnet, Support.Operand(%(0)s), %(1)s, true);",
    "btp_ReInterpretObj": "return EnumValues.ReInterpret(Dotnet, Handles.Get(%(0)s), %(1)s);",
    "btp_AsUniEnum": "return EnumValues.Box(Dotnet, %(0)s, %(1)s);",
    "btp_CastAs": "return EnumValues.Cast(Dotnet, Handles.Get(%(0)s), %(1)s, false);",
    "btp_IsAssignable": "return EnumValues.Assignable(Dotnet, Handles.Get(%(0)s));",
    "btp_GetType": "return Lattice.TypeOf(Dotnet, %(1)s);",
}


def enum_delegates(enum, enum_form, delegates):
    out = []
    for delegate, form_name in delegates:
        form = enum_form(form_name, enum.width)
        names = [n for _, n in form.params]
        body = ENUM_BODIES[delegate] % dict((str(i), cs_name(n)) for i, n in enumerate(names))
        out.append(_delegate(delegate, form.result, [t for t, _ in form.params], names, [body]))
    return out


# ---------------------------------------------------------------------------
# The interop tables (Velmora.Plexor.Interop.SiApi*) the generator is given:
# the type operations over the target .NET type, every other delegate the
# default of a method (the receiver checked, the zero value).

INTEROP_TYPE_BODIES = {
    "btp_IsAssignable": "return Lattice.Assignable(Dotnet, Support.Operand(%(0)s));",
    "btp_TypeOf": "return Lattice.TypeOf(Dotnet, %(0)s);",
    "btp_CastTo": "return Lattice.Cast(Dotnet, Support.Operand(%(0)s), %(1)s, true);",
    "btp_CastAs": "return Lattice.Cast(Dotnet, Support.Operand(%(0)s), %(1)s, false);",
    "btp_ReInterpretObj": "return Lattice.ReInterpret(Dotnet, Handles.Get(%(0)s), %(1)s);",
}


def interop_table_delegates(delegates, forms):
    out = []
    for name, form_name in delegates:
        form = forms[form_name]
        names = [n for _, n in form.params]
        if name in INTEROP_TYPE_BODIES:
            body = [INTEROP_TYPE_BODIES[name] % dict((str(i), cs_name(n)) for i, n in enumerate(names))]
        else:
            if names[:1] != ["self"]:
                raise MonoError("bindgen: the interop delegate %s takes no receiver" % name)
            body = ["Support.Receiver(self);"]
            if cs_type(form.result) != "void":
                body.append("return default(%s);" % cs_type(form.result))
        out.append(_delegate(name, form.result, [t for t, _ in form.params], names, body))
    return out


def interop_tables_source(note, tables, forms):
    """The C# source of the interop tables: a nested static class per table
    (named after the end of its interop name) and the module class."""
    lines = [note.rstrip("\n"),
             "// The interop tables of the Mono platform in the C forms the module binds;",
             "// their type operations answer over the target .NET type.",
             "using System.Runtime.InteropServices;",
             "",
             "namespace Velmora.Interop.Generated {",
             "",
             "[DelegateModule(0)]",
             "public static class InteropTables {"]
    names = []
    for interop, dotnet, delegates in tables:
        name = interop.rsplit(".", 1)[1]
        names.append(name)
        lines.append("    // %s" % dotnet)
        lines.append("    public static unsafe class %s {" % name)
        lines.append("        public const string Interop = %s;" % cs_string(interop))
        lines.append("        public const string Dotnet = %s;" % cs_string(dotnet))
        made = interop_table_delegates(delegates, forms)
        _emit_delegates(lines, made)
        lines.append("")
        lines.append("        internal static void Register() {")
        for delegate in made:
            lines.append("            Registry.Add(Interop, %s, new %s_Fn(%s));"
                         % (cs_string(delegate[0]), delegate[0], delegate[0]))
        lines.append("        }")
        lines.append("    }")
        lines.append("")
    lines.append("    public static void Register() {")
    for name in names:
        lines.append("        %s.Register();" % name)
    lines.append("    }")
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace Velmora.Interop.Generated")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# The source of one module

def lattice_entry(entry):
    """The arguments of Lattice.Define for a described type: .NET name,
    base, kind and the interfaces it implements (as the stand-in's lattice
    has them)."""
    if entry.is_enum:
        return (entry.dotnet, "System.Enum", "LatticeKind.Value", [])
    interfaces = classgen.lattice_interfaces(entry)
    if entry.kind == "interface":
        return (entry.dotnet, None, "LatticeKind.Interface", interfaces)
    if entry.base is not None:
        base = entry.base.dotnet
    elif entry.stream:
        base = "System.IO.Stream"
    else:
        base = "System.ValueType" if entry.kind == "value" else "System.Object"
    return (entry.dotnet, base, "LatticeKind.Value" if entry.kind == "value" else "LatticeKind.Reference",
            interfaces)


def _emit_type(lines, entry, delegates):
    lines.append("    // %s" % entry.dotnet)
    lines.append("    public static unsafe class %s {" % type_class_name(entry))
    lines.append("        public const string Interop = %s;" % cs_string(entry.interop))
    lines.append("        public const string Dotnet = %s;" % cs_string(entry.dotnet))
    _emit_delegates(lines, delegates)
    lines.append("")
    lines.append("        internal static void Register() {")
    name, base, kind, interfaces = lattice_entry(entry)
    lines.append("            Lattice.Define(Dotnet, %s, %s, new string[] {%s});"
                 % ("null" if base is None else cs_string(base), kind,
                    ", ".join(cs_string(i) for i in interfaces)))
    for delegate in delegates:
        lines.append("            Registry.Add(Interop, %s, new %s_Fn(%s));"
                     % (cs_string(delegate[0]), delegate[0], delegate[0]))
    lines.append("        }")
    lines.append("    }")
    lines.append("")


def _emit_delegates(lines, delegates):
    """Each delegate's Cdecl delegate type and static method, its body in a
    try that hands what it raises to Errors.Raise."""
    for name, result, params, body, failure in delegates:
        plist = ", ".join("%s %s" % p for p in params)
        lines.append("")
        lines.append("        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]")
        lines.append("        public delegate %s %s_Fn(%s);" % (result, name, plist))
        lines.append("        public static %s %s(%s) {" % (result, name, plist))
        lines.append("            try {")
        for line in body:
            lines.append("                " + line)
        lines.append("            } catch (global::System.Exception e) {")
        lines.append("                Errors.Raise(e);")
        if failure is not None:
            lines.append("                return %s;" % failure)
        lines.append("            }")
        lines.append("        }")


def module_source(module, note, area, stem, enum_form, enum_delegate_forms):
    """The C# source of one module: a nested static class per type with
    its delegates, and the module class the core registers them through."""
    lines = [note.rstrip("\n"),
             "// The delegates of %s for the Mono platform, in the C forms of" % module.name,
             "// their tables; the defaults answer from the property bag of a BagObject.",
             "using System.Runtime.InteropServices;",
             "",
             "namespace Velmora.Interop.Generated {",
             "",
             "[DelegateModule(0)]",
             "public static class %s {" % module_class_name(area, stem)]
    entries = []
    for enum in module.enumerations:
        entries.append((enum, enum_delegates(enum, enum_form, enum_delegate_forms)))
    for cls in module.classes:
        entries.append((cls, class_delegates(cls)))
    for entry, delegates in entries:
        _emit_type(lines, entry, delegates)
    lines.append("    public static void Register() {")
    for entry, _ in entries:
        lines.append("        %s.Register();" % type_class_name(entry))
    lines.append("    }")
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace Velmora.Interop.Generated")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# What every module's source calls: reading and writing the property bag,
# the arguments as kept values, results from kept values, and the type
# operations over the lattice of the described types.

SUPPORT_SOURCE = r"""// The helpers of the generated delegates of the Mono platform: the
// property bag of the default objects, arguments as kept values, results
// from kept values, and the type operations over the lattice of the
// described types.
//
// Kept values: numbers as their C# type, bool as bool, char as char, text
// as string (null for None), bytes as byte[], a decimal as DecimalWords, a
// Guid as its 16 bytes, a handle argument as the object it holds (a Python
// object, kinds 2 to 4, is not kept: it is only lent for the call).
// Results: a handle result is a new handle of the kept object (the caller
// owns it); an interface or object result fills its record with a new
// handle and the object's type token (the core's RuntimeTypes); a Python
// str or bytes result is made through the module's builders (Python.Str,
// Python.Bytes).
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Velmora.Interop.Generated {

public static unsafe class Support {
    // The receiver of an instance delegate; a null handle raises the
    // NullReferenceException a .NET call on null raises.
    public static object Receiver(long self) {
        object o = Handles.Get(self);
        if (o == null) throw new NullReferenceException();
        return o;
    }

    // The property bag of a BagObject, or of a hand-written object for the
    // members it leaves to the defaults.
    public static Dictionary<string, object> Bag(long self) {
        object o = Receiver(self);
        IPropertyBag bag = o as IPropertyBag;
        if (bag == null)
            throw new InvalidOperationException("no property bag on a " + o.GetType().FullName);
        return bag.Properties;
    }

    // A property never set reads as null (the zero value of its type).
    public static object Read(long self, string name) {
        object v;
        return Bag(self).TryGetValue(name, out v) ? v : null;
    }

    public static void Write(long self, string name, object value) {
        Bag(self)[name] = value;
    }

    // --- arguments

    public static object Object(long handle) { return Handles.Get(handle); }

    // Kinds 0 and 1: the object of the handle; a Python object is not kept.
    public static object Arg(HandleArg* arg) {
        if (arg == null || (arg->kind != 0 && arg->kind != 1)) return null;
        return Handles.Get(arg->value.ToInt64());
    }

    public static object Variant(VariantArg* arg) {
        if (arg == null || (arg->kind != 1 && arg->kind != 2)) return null;
        return Handles.Get(arg->value);
    }

    // The operand of a type operation: null for a Python object (kinds 2
    // to 4), which no .NET type takes.
    public static object Operand(HandleArg* arg) {
        if (arg == null) throw new ArgumentNullException("operand");
        if (arg->kind != 0 && arg->kind != 1) return PythonOperand.Instance;
        return Handles.Get(arg->value.ToInt64());
    }

    // Code points of 1, 2 or 4 bytes; length -1 is None.
    public static string Text(StrView* view) {
        if (view == null || view->length < 0) return null;
        StringBuilder text = new StringBuilder(view->length);
        byte* data = (byte*)view->data.ToPointer();
        for (int i = 0; i < view->length; ++i) {
            switch (view->kind) {
            case 1: text.Append((char)data[i]); break;
            case 2: text.Append((char)((ushort*)data)[i]); break;
            default:
                uint code = ((uint*)data)[i];
                if (code < 0x10000) text.Append((char)code);
                else text.Append(char.ConvertFromUtf32((int)code));
                break;
            }
        }
        return text.ToString();
    }

    public static byte[] Bytes(BufferSpan* span) {
        if (span == null || span->length < 0) return null;
        byte[] bytes = new byte[span->length];
        if (span->length > 0) Marshal.Copy(span->data, bytes, 0, span->length);
        return bytes;
    }

    public static object Decimal(DecimalWords* words) {
        if (words == null) return null;
        return *words;
    }

    public static byte[] Blob(byte* data, int size) {
        if (data == null) return null;
        byte[] bytes = new byte[size];
        for (int i = 0; i < size; ++i) bytes[i] = data[i];
        return bytes;
    }

    // --- results

    public static double Double(object v) { return v == null ? 0 : Convert.ToDouble(v); }
    public static long Int64(object v) { return v == null ? 0 : Convert.ToInt64(v); }
    public static ulong UInt64(object v) {
        if (v == null) return 0;
        if (v is long) return unchecked((ulong)(long)v);
        return Convert.ToUInt64(v);
    }
    public static byte Bool(object v) { return (byte)(v != null && Convert.ToBoolean(v) ? 1 : 0); }

    public static long NewHandle(object v) { return Handles.Alloc(v); }

    // A new str through the module's builder: the kept text, "" when none
    // was kept; 0 with the builder's error pending.
    public static IntPtr StrResult(object v) { return Python.Str(v as string ?? ""); }

    // A new bytearray through the module's builder: the kept bytes, empty
    // when none were kept.
    public static IntPtr BytesResult(object v) { return Python.Bytes(v as byte[] ?? new byte[0]); }

    // The runtime type token of an object, the core's (one per type name,
    // never 0; a BagObject counts as the class it stands for).
    public static long TypeToken(object o) { return RuntimeTypes.TokenOf(o); }

    public static void FillInterface(object v, InterfaceResult* result) {
        if (result == null) return;
        result->handle = Handles.Alloc(v);
        result->type_token = TypeToken(v);
    }

    // Kind 1 for an object of a value type, 0 for a reference.
    public static void FillRecord(object v, ResultRecord* result) {
        if (result == null) return;
        result->kind = v != null && Lattice.IsValueType(v) ? 1 : 0;
        result->handle = Handles.Alloc(v);
        result->type_token = TypeToken(v);
    }

    // A DateTime kept in its binary form: offset 0.
    public static void FillDateTime(object v, DateTimeResult* result) {
        if (result == null) return;
        result->binary = Int64(v);
        result->offset_ticks = 0;
    }

    public static void FillDecimal(object v, DecimalWords* result) {
        if (result == null) return;
        *result = v is DecimalWords ? (DecimalWords)v : default(DecimalWords);
    }

    public static void FillBlob(object v, byte* result, int size) {
        if (result == null) return;
        byte[] bytes = v as byte[];
        for (int i = 0; i < size; ++i) result[i] = bytes != null && i < bytes.Length ? bytes[i] : (byte)0;
    }

    // --- the indexer: the receiver's items are the IList kept under "Items"
    // (none: no item); 0 done, 2 out of range.

    static IList Items(long self) { return Read(self, "Items") as IList; }

    public static int GetItem(long self, int index, out object value) {
        IList items = Items(self);
        value = null;
        if (items == null || index < 0 || index >= items.Count) return 2;
        value = items[index];
        return 0;
    }

    public static object GetItemNoCheck(long self, int index) {
        object value;
        if (GetItem(self, index, out value) != 0) throw new ArgumentOutOfRangeException("index");
        return value;
    }

    public static int SetItem(long self, int index, object value) {
        IList items = Items(self);
        if (items == null || index < 0 || index >= items.Count) return 2;
        items[index] = value;
        return 0;
    }

    public static void SetItemNoCheck(long self, int index, object value) {
        if (SetItem(self, index, value) != 0) throw new ArgumentOutOfRangeException("index");
    }
}

// A Python object handed to a type operation: of no .NET type.
public sealed class PythonOperand {
    public static readonly PythonOperand Instance = new PythonOperand();
}

public enum LatticeKind { Reference, Value, Interface }

// The described types: each with its base and the interfaces it
// implements, as the descriptions give them.  An object's type is its real
// C# type, or for a BagObject its TypeName; a type is assignable to a
// target when the target is the type itself, System.Object, or reached
// through bases and interfaces (of the lattice or of the real C# type).
public static class Lattice {
    sealed class Entry {
        public string Base;
        public LatticeKind Kind;
        public string[] Interfaces;
    }

    static readonly Dictionary<string, Entry> entries = new Dictionary<string, Entry>();

    public static void Define(string name, string baseName, LatticeKind kind, string[] interfaces) {
        lock (entries) entries[name] = new Entry { Base = baseName, Kind = kind, Interfaces = interfaces };
    }

    static Entry Find(string name) {
        lock (entries) {
            Entry entry;
            return entries.TryGetValue(name, out entry) ? entry : null;
        }
    }

    // The C# type of that full name in this assembly or the core library.
    public static Type RealType(string name) {
        try { return Type.GetType(name, false); } catch (ArgumentException) { return null; }
    }

    public static string TypeNameOf(object o) {
        BagObject bag = o as BagObject;
        return bag != null ? bag.TypeName : o.GetType().FullName;
    }

    public static bool IsValueType(object o) {
        BagObject bag = o as BagObject;
        if (bag == null) return o.GetType().IsValueType;
        Entry entry = Find(bag.TypeName);
        return entry != null && entry.Kind == LatticeKind.Value;
    }

    // True when the type of that name derives from or implements `target`.
    public static bool Derives(string name, string target) {
        var seen = new HashSet<string>();
        var open = new Stack<string>();
        open.Push(name);
        while (open.Count > 0) {
            string at = open.Pop();
            if (at == null || !seen.Add(at)) continue;
            if (at == target) return true;
            Entry entry = Find(at);
            if (entry == null) continue;
            open.Push(entry.Base);
            foreach (string i in entry.Interfaces) open.Push(i);
        }
        return false;
    }

    public static bool IsInstance(object o, string target) {
        if (o == null || o is PythonOperand) return false;
        if (target == "System.Object") return true;
        if (!(o is BagObject)) {
            Type real = RealType(target);
            if (real != null) return real.IsInstanceOfType(o);
            for (Type t = o.GetType(); t != null; t = t.BaseType)
                if (Derives(t.FullName, target)) return true;
            foreach (Type i in o.GetType().GetInterfaces())
                if (Derives(i.FullName, target)) return true;
            return false;
        }
        return Derives(((BagObject)o).TypeName, target);
    }

    // btp_TypeOf: a new handle of the type: its C# type, else the core's
    // type of a BagObject of that name (the one GetObjType answers).
    public static unsafe int TypeOf(string name, long* result) {
        if (result == null) throw new ArgumentNullException("out_type");
        *result = Handles.Alloc(RealType(name) ?? RuntimeTypes.TypeNamed(name));
        return 1;
    }

    // btp_CastTo (strict) and btp_CastAs: 1 with a new handle of the same
    // object (null included, handle 0); 0 for a Python object or, not
    // strict, an object of another type; strict, InvalidCastException.
    public static unsafe int Cast(string target, object operand, long* result, bool strict) {
        if (result == null) throw new ArgumentNullException("out");
        if (operand is PythonOperand) return 0;
        if (operand != null && !IsInstance(operand, target)) {
            if (!strict) return 0;
            throw new InvalidCastException("Unable to cast object of type '" + TypeNameOf(operand) +
                                           "' to type '" + target + "'.");
        }
        *result = Handles.Alloc(operand);
        return 1;
    }

    public static byte Assignable(string target, object operand) {
        return (byte)(IsInstance(operand, target) ? 1 : 0);
    }

    // btp_ReInterpretObj: 1 with a new handle of the object seen as the
    // target (null stays null); another type raises InvalidCastException.
    public static unsafe int ReInterpret(string target, object o, long* result) {
        return Cast(target, o, result, true);
    }
}

// A value of a described enumeration that has no C# enum of its own.
public sealed class EnumValue {
    public EnumValue(string typeName, long value) { TypeName = typeName; Value = value; }
    public string TypeName { get; private set; }
    public long Value { get; private set; }
}

// The type operations of an enumeration: its values are EnumValues of its
// name or values of the C# enum of that name.
public static unsafe class EnumValues {
    static bool ValueOf(string name, object o, out long value) {
        value = 0;
        EnumValue boxed = o as EnumValue;
        if (boxed != null && boxed.TypeName == name) { value = boxed.Value; return true; }
        if (o is Enum && o.GetType().FullName == name) { value = Convert.ToInt64(o); return true; }
        return false;
    }

    static long Checked(string name, object o) {
        long value;
        if (o == null) throw new NullReferenceException();
        if (ValueOf(name, o, out value)) return value;
        throw new InvalidCastException("Unable to cast object of type '" + Lattice.TypeNameOf(o) +
                                       "' to type '" + name + "'.");
    }

    public static int Cast(string name, object o, int* result, bool strict) {
        long v;
        int s = Cast(name, o, out v, strict);
        if (s == 1) *result = unchecked((int)v);
        return s;
    }
    public static int Cast(string name, object o, uint* result, bool strict) {
        long v;
        int s = Cast(name, o, out v, strict);
        if (s == 1) *result = unchecked((uint)v);
        return s;
    }
    public static int Cast(string name, object o, byte* result, bool strict) {
        long v;
        int s = Cast(name, o, out v, strict);
        if (s == 1) *result = unchecked((byte)v);
        return s;
    }

    // Strict (btp_CastTo): 1 with the value, 0 for a Python object, else
    // raising; not strict (btp_CastAs): 1 or 0.
    static int Cast(string name, object o, out long value, bool strict) {
        value = 0;
        if (o is PythonOperand) return 0;
        if (!strict) return ValueOf(name, o, out value) ? 1 : 0;
        value = Checked(name, o);
        return 1;
    }

    public static int ReInterpret(string name, object o, int* result) {
        *result = unchecked((int)Checked(name, o));
        return 1;
    }
    public static int ReInterpret(string name, object o, uint* result) {
        *result = unchecked((uint)Checked(name, o));
        return 1;
    }
    public static int ReInterpret(string name, object o, byte* result) {
        *result = unchecked((byte)Checked(name, o));
        return 1;
    }

    // btp_AsUniEnum: a new handle of a boxed value.
    public static int Box(string name, long value, long* result) {
        Type real = Lattice.RealType(name);
        object boxed = real != null && real.IsEnum ? Enum.ToObject(real, value) : (object)new EnumValue(name, value);
        *result = Handles.Alloc(boxed);
        return 1;
    }

    public static byte Assignable(string name, object o) {
        long value;
        return (byte)(ValueOf(name, o, out value) ? 1 : 0);
    }
}

}  // namespace Velmora.Interop.Generated
"""
