"""The wrapper classes of a module description: reading and checking them,
and writing their family of functions (module side) and their delegates
(stand-in side).  Used by bindgen.py; standard library only.
"""
import copy
import re

import catalogue as generic_catalogue


class DescriptionError(Exception):
    pass


IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
DOTNET_MEMBER = re.compile(r"^[A-Z][A-Za-z0-9]*$")
SNAKE = re.compile(r"^[a-z_][a-z0-9_]*$")
DOTTED = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$")
INTEROP_NAME = re.compile(r"^(PxrNs_[A-Za-z0-9_]+\.)+PxrCs_[A-Za-z0-9_]{1,8}_[0-9A-F]{8}$")

CLASS_KINDS = ("class", "abstract", "interface", "value", "static")

# The kinds of word an indexer's element may be.
INDEXER_ELEMENTS = ("number", "bool", "char", "str", "enum", "class", "interface", "value")

# Records of the runtime that referenced lists may name besides the
# described types: (StatusSource expression).
PLEXOR_REFERENCES = {
    "status:_StreamWrapper": "StatusSource::of_status(StreamWrapper_status)",
    "table:SiApiDisposable": "StatusSource::of_table(SiApiDisposable_header)",
}

# The one runtime base type a class may name besides the described classes.
STREAM_BASE = "_StreamWrapper"

# Wrapper types of velmora.terrik._plexor._interop that interface sets may
# name: the C++ type object and, for the stand-in's type lattice, the .NET
# interface it stands for.
PLEXOR_TYPES = {
    "_IterableWrapper": ("&IterableWrapper_Type", "System.Collections.IEnumerable"),
    "_IDisposableWrapper": ("&IDisposableWrapper_Type", "System.IDisposable"),
}


# A generic table in a referenced list: table:SiApiEnumerable_<code>,
# table:SiApiCntReadOnlyList_<code>, table:SiApiCntReadOnlyCollection_<code>.
GENERIC_TABLE_REFERENCE = re.compile(
    r"^table:(SiApiEnumerable|SiApiCntReadOnlyList|SiApiCntReadOnlyCollection)_([0-9A-F]{8})$")
# Each such table: (the catalogue's name of it, how the referenced list keeps it).
GENERIC_TABLES = {
    "SiApiEnumerable": ("Enumerable", "generic"),
    "SiApiCntReadOnlyList": ("CntReadOnlyList", "readonly_list"),
    "SiApiCntReadOnlyCollection": ("CntReadOnlyCollection", "readonly_collection"),
}
GENERIC_REFERENCE_KINDS = tuple(how for _, how in GENERIC_TABLES.values())

# The element of a point list: the interface of that name, an element of the
# generic catalogue with an iterator type and the three tables it is read
# through.
POINT_ELEMENT = "IPoint"
POINT_TABLES = ("SiApiCntReadOnlyList", "SiApiCntReadOnlyCollection", "SiApiEnumerable")
GENERIC_TYPE_NAME = re.compile(r"^(_[A-Za-z]+Wrapper_)([0-9A-F]{8})$")


def generic_interface(name, catalogue, where):
    """(C++ type object expression, None, .NET name) of a generic type of the
    catalogue named in an interface set, or None for another name."""
    match = GENERIC_TYPE_NAME.match(name)
    if not match:
        return None
    prefixes = dict((prefix, kind) for kind, prefix in generic_catalogue.PYTHON_KINDS)
    kind = prefixes.get(match.group(1))
    element = catalogue.by_code.get(match.group(2)) if catalogue is not None else None
    if kind is None or element is None or kind not in element.python_kinds:
        raise DescriptionError("%s: %r is not a type of the generic catalogue" % (where, name))
    expression = ("::velmora::generic::generic_type(::velmora::generic::k%s, ::velmora::generic::k%s)"
                  % (kind, element.code))
    return (expression, None, generic_catalogue.standin_interface_name(kind, element.code))


def snake_case(name):
    """ToEditable -> to_editable, RoundXY -> round_xy, HasZ -> has_z."""
    text = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name)
    text = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", text)
    return text.lower()


def camel_case(name):
    """x -> X, quadrant_segments -> QuadrantSegments (the stand-in's
    property bag names of constructor arguments)."""
    return "".join(part[:1].upper() + part[1:] for part in name.split("_") if part)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# ---------------------------------------------------------------------------
# Type words.  Each word of a description resolves to a TypeUse that knows
# its C form as a delegate parameter and as a delegate result, the local
# the "O&" converter fills, the converter, what the delegate is passed, and
# how a result becomes a Python object.

NUMBERS = {
    # word: (C type, converter, result builder)
    # `float` is the legend's word for System.Double; `double` says the same.
    "float": ("double", "double_from_py", "double_result"),
    "double": ("double", "double_from_py", "double_result"),
    "float32": ("float", "float_from_py", "double_result"),
    "int8": ("std::int8_t", "int8_from_py", "int_result"),
    "uint8": ("std::uint8_t", "uint8_from_py", "uint_result"),
    "int16": ("std::int16_t", "int16_from_py", "int_result"),
    "uint16": ("std::uint16_t", "uint16_from_py", "uint_result"),
    "int32": ("std::int32_t", "int32_from_py", "int_result"),
    "uint32": ("std::uint32_t", "uint32_from_py", "uint_result"),
    "int64": ("std::int64_t", "int64_from_py", "int_result"),
    "uint64": ("std::uint64_t", "uint64_from_py", "uint_result"),
}


class TypeUse(object):
    """One resolved type word.

    kind: void, number, bool, str, bytes, stream, enum, class, interface,
          value, pending
    """

    def __init__(self, word, kind, **fields):
        self.word = word
        self.kind = kind
        self.c_param = fields.get("c_param")        # delegate parameter type
        self.c_result = fields.get("c_result")      # delegate result type ("void" with an out record)
        self.out_record = fields.get("out_record")  # trailing result record type, or None
        self.converter = fields.get("converter")
        self.build = fields.get("build")            # % (result expression)
        self.target = fields.get("target")          # the Class for class-like kinds
        self.standin_bag = fields.get("standin_bag")  # stand-in: value for the property bag (% arg)
        self.standin_get = fields.get("standin_get")  # stand-in: getter expression from a Value (% value)
        self.standin_zero = fields.get("standin_zero")  # stand-in: the zero result
        # stand-in, words with a trailing result record: the statement that
        # fills it from a Value (%(value)s, %(out)s) and the one that clears it
        self.standin_fill = fields.get("standin_fill")
        self.standin_clear = fields.get("standin_clear", "*%(out)s = {};")
        # stand-in, collection words: (element code constant, CollectionWord)
        # of an argument read on entry, or None
        self.standin_read = None

    @property
    def is_void(self):
        return self.kind == "void"

    @property
    def c_params(self):
        """The delegate parameters this word stands for (an out or nullable
        parameter stands for several)."""
        if self.kind == "nullable":
            return ["std::int32_t", self.element.c_param]
        if self.kind == "out":
            element = self.element
            params = [element.c_param, (element.out_record or element.c_result) + "*"]
            if element.kind == "class" and not self.no_release:
                params.append("ClrHandle*")  # the release slot
            return params
        return [self.c_param]

    @property
    def no_release(self):
        """An out class word of an overload that passes one clean-up record
        instead of a release slot per class (`cleanup`)."""
        return getattr(self, "_no_release", False)

    def standin_names(self, name):
        if self.kind == "nullable":
            return [name + "_has_value", name]
        if self.kind == "out":
            names = [name, name + "_out"]
            if self.element.kind == "class" and not self.no_release:
                names.append(name + "_release")
            return names
        return [name]


# The element kinds that have a Nullable form, and those an out or ref
# parameter can have.
NULLABLE_KINDS = ("number", "bool", "char", "enum", "datetime", "timedelta", "decimal", "uuid",
                  "value")
OUT_KINDS = ("number", "bool", "char", "str", "enum", "class", "interface", "value", "datetime",
             "timedelta", "decimal", "uuid", "object")

# The drawing types of velmora.brisken: (parameter word, result word) of
# the module side (None: the capsules give no converter or no builder),
# and the C form: "color" an 8-byte value (the converter fills a zeroed
# slot whose address the delegate gets; a result filled in place),
# "pointf" a 16-byte value filled in place, "handle" a .NET handle the
# builder takes over.
DRAWING = {
    "Color": ("kWordColor", "kResultColor", "color"),
    "Font": ("kWordFont", "kResultFont", "handle"),
    "Brush": (None, "kResultBrush", "handle"),
    "Pen": (None, "kResultPen", "handle"),
    "GraphicsPath": (None, "kResultGraphicsPath", "handle"),
    "Matrix": (None, "kResultMatrix", "handle"),
    "PointF": (None, "kResultPointF", "pointf"),
    "Graphics": ("kWordGraphics", None, "handle"),
    "StringFormat": (None, "kResultStringFormat", "handle"),
    "TextureBrush": ("kWordTextureBrush", "kResultTextureBrush", "handle"),
}


def _drawing_word(word, where):
    name = word[len("drawing:"):]
    if name not in DRAWING:
        raise DescriptionError("%s: %r: the drawing types are %s" % (where, word, ", ".join(sorted(DRAWING))))
    param, result, form = DRAWING[name]
    fields = dict(target=(param, result))
    if param is not None:
        fields["converter"] = param
    if result is not None:
        fields["build"] = result
    if form == "color":
        fields.update(c_param="const std::uint64_t*", c_result="void", out_record="std::uint64_t",
                      standin_bag="static_cast<std::int64_t>(*%s)",
                      standin_fill="*%(out)s = C::integer_of<std::uint64_t>(%(value)s);")
    elif form == "pointf":
        fields.update(c_result="void", out_record="double", standin_fill="std::memset(%(out)s, 0, 16);",
                      standin_clear="std::memset(%(out)s, 0, 16);")
    else:
        fields.update(c_param="ClrHandle", c_result="ClrHandle",
                      standin_bag="::standin::interop::classes::handle_value(%s)",
                      standin_get="::standin::interop::classes::handle_of(%s)",
                      standin_zero="ClrHandle{0}")
    return TypeUse(word, "drawing", **fields)


# The generic collection words, "<collection>:<element word>", and the
# names their converters show.  Their converters and result types are those
# the generic catalogue has for the element (generic/catalogue.gen); a word
# whose element the catalogue lacks takes None only as a parameter, and as a
# result gives None for a null handle and NotImplementedError otherwise,
# with the C form of the real ones (a HandleArg in, a trailing ResultRecord
# out).
COLLECTIONS = {
    "list": "List",
    "array": "Array",
    "enumerable": "IEnumerable",
    "readonly_list": "IReadOnlyList",
    "collection": "ICollection",
    "ilist": "IList",
    "readonly_collection": "IReadOnlyCollection",
}


# The element kinds of the catalogue that a scalar element word names.
SCALAR_ELEMENTS = {"float": "float64", "double": "float64", "float32": "float32", "int32": "int32",
                   "int64": "int64", "str": "string", "object": "object", "stream": "stream"}


def catalogue_element(element, catalogue):
    """The catalogue's element of a resolved element word, or None."""
    if catalogue is None:
        return None
    if element.kind in ("class", "interface", "value"):
        return catalogue.element_of_class(element.target.full_name)
    if element.kind == "collection":
        # A collection of collections: the catalogue's nested element of the
        # inner collection's code (readonly_list:readonly_list:Coordinate).
        inner = getattr(element, "catalogue_entry", None)
        if inner is None:
            return None
        return catalogue.element_of_class("%s:%s" % (element.word.partition(":")[0], inner.code))
    kind = SCALAR_ELEMENTS.get(element.word)
    found = [e for e in catalogue.elements if e.kind == kind] if kind else []
    return found[0] if len(found) == 1 else None


def _collection_word(word, index, where):
    collection, _, element_word = word.partition(":")
    element = resolve_word(element_word, index, where)
    if element.kind in ("void", "out", "nullable"):
        raise DescriptionError("%s: %r: %s cannot be an element" % (where, word, element_word))
    shown = COLLECTIONS[collection]
    ident = "".join(ch if ch.isalnum() else "_" for ch in word)
    if collection == "array":
        # A .NET array result is the array's handle, returned: wrapped as
        # the declared array type, never by runtime type.
        result_form = dict(c_result="ClrHandle",
                           standin_get="::standin::interop::classes::handle_of(%s)",
                           standin_zero="ClrHandle{0}")
    else:
        result_form = dict(c_result="void", out_record="ResultRecord",
                           standin_fill="C::fill_record(%(value)s, %(out)s);")
    use = TypeUse(word, "collection", c_param="const HandleArg*",
                  converter="pending_%s_from_py" % ident, build="collection",
                  target=(shown, ident),
                  standin_bag="::standin::interop::classes::arg_value(%s)", **result_form)
    # What the generic catalogue already has for the word: its converter and
    # the Python type its results are wrapped as (None: still pending).
    use.generic_converter = None
    use.generic_result = None
    entry = catalogue_element(element, getattr(index, "catalogue", None))
    use.catalogue_entry = entry
    code = "::velmora::generic::k%s" % entry.code if entry is not None else None
    if entry is not None and collection == "enumerable":
        if entry.shape is not None:
            use.generic_converter = "&::velmora::generic::enumerable_from_py<%s>" % code
        if "Iterable" in entry.python_kinds:
            use.generic_result = ("kIterable", entry.code, True)
    if entry is not None and collection == "list" and "List" in entry.tables:
        # The list type's converter, or the table's alone for an element
        # without a list type; results are wrapped as the list type.
        if "List" in entry.python_kinds:
            use.generic_converter = "&::velmora::generic::list_wrapper_from_py<%s>" % code
            use.generic_result = ("kList", entry.code, False)
        else:
            use.generic_converter = "&::velmora::generic::list_table_from_py<%s>" % code
    if entry is not None and collection == "collection" and "CntCollection" in entry.tables \
            and "IList" not in entry.python_kinds:
        use.generic_converter = "&::velmora::generic::collection_from_py<%s>" % code
        if "ICol" in entry.python_kinds:
            use.generic_result = ("kICol", entry.code, True)
    if entry is not None and collection == "array" and "Array" in entry.tables:
        # The array type's converter, or the table's alone for an element
        # whose arrays are only arguments; results are wrapped as the array
        # type (without it they stay pending).
        if "Array" in entry.python_kinds:
            use.generic_converter = "&::velmora::generic::array_wrapper_from_py<%s>" % code
            use.generic_result = ("kArray", entry.code, False)
        else:
            use.generic_converter = "&::velmora::generic::array_table_from_py<%s>" % code
    if entry is not None and collection == "readonly_list" and "IReadOnlyList" in entry.python_kinds:
        use.generic_converter = "&::velmora::generic::readonly_list_from_py<%s>" % code
        use.generic_result = ("kIReadOnlyList", entry.code, True)
    if entry is not None and collection == "ilist" and "IList" in entry.python_kinds:
        # Results only, as the .NET IList<T> they are: wrapped by runtime
        # type with the IList type as the declared one.
        use.generic_result = ("kIList", entry.code, True)
    if entry is not None and collection == "readonly_collection" and "IReadOnlyCol" in entry.python_kinds:
        # No parameter takes a read-only collection: results only.
        use.generic_result = ("kIReadOnlyCol", entry.code, True)
    # The stand-in reads a Python container handed over for a parameter of
    # the word as .NET does, through the item callbacks of the element's
    # code (STANDIN_READ_WORDS); only a word whose converter hands Python
    # objects over has any to read.
    use.standin_read = None
    if entry is not None and use.generic_converter is not None and collection in STANDIN_READ_WORDS:
        use.standin_read = (code, STANDIN_READ_WORDS[collection])
    return use


# The collection words whose Python containers the stand-in's default
# delegates read, and the stand-in's name of each
# (standin/interop/class_support.h, CollectionWord).
STANDIN_READ_WORDS = {
    "list": "::standin::interop::classes::CollectionWord::list",
    "array": "::standin::interop::classes::CollectionWord::array",
    "readonly_list": "::standin::interop::classes::CollectionWord::readonly_list",
    "enumerable": "::standin::interop::classes::CollectionWord::enumerable",
    "collection": "::standin::interop::classes::CollectionWord::collection",
}


def resolve_word(word, index, where):
    """`index` maps a class or enumeration name to its description entry."""
    if not isinstance(word, str):
        raise DescriptionError("%s: a type word must be a string, not %r" % (where, word))
    if word == "void":
        return TypeUse(word, "void", c_result="void", build="none_result()",
                       standin_zero="")
    if word in NUMBERS:
        c_type, converter, builder = NUMBERS[word]
        floating = word in ("float", "double", "float32")
        return TypeUse(word, "number", c_param=c_type, c_result=c_type, converter=converter, build=builder + "(%s)",
                       standin_bag=("static_cast<double>(%s)" if floating
                                    else "static_cast<std::int64_t>(%s)"),
                       standin_get="::standin::interop::classes::%s_of<%s>(%%s)"
                       % ("double" if floating else "integer", c_type),
                       standin_zero="%s{}" % c_type)
    if word == "bool":
        return TypeUse(word, "bool", c_param="std::uint8_t", c_result="std::uint8_t", converter="bool_from_py", build="bool_result(%s)",
                       standin_bag="(%s != 0)",
                       standin_get="::standin::interop::classes::bool_of(%s)",
                       standin_zero="std::uint8_t{}")
    if word == "str":
        return TypeUse(word, "str", c_param="const StrView*", c_result="PyObjectRef",
                       converter="string_from_py",
                       build="object_result(%s, \"@DELEGATE@\")",
                       standin_bag="::standin::interop::classes::text_value(%s)",
                       standin_get="::standin::interop::classes::str_of(%s)",
                       standin_zero="::standin::interop::classes::str_of({})")
    if word == "bytes":
        return TypeUse(word, "bytes", c_param="const BufferSpan*", c_result="PyObjectRef", converter="bytes_from_py",
                       build="object_result(%s, \"@DELEGATE@\")",
                       standin_bag="::standin::interop::classes::bytes_value(%s)",
                       standin_get="::standin::interop::classes::bytes_of(%s)",
                       standin_zero="::standin::interop::classes::bytes_of({})")
    if word == "stream":
        return TypeUse(word, "stream", c_param="const HandleArg*", c_result="void",
                       out_record="ResultRecord",
                       converter="stream_from_py",
                       build="stream_result(%s, &StreamWrapper_Type)",
                       # A Python stream is kept as the .NET view of it
                       # and given back as itself (class_support.h).
                       standin_bag="::standin::interop::classes::stream_value(%s)",
                       standin_fill="C::fill_stream(%(value)s, %(out)s);",
                       standin_zero="")
    if word == "char":
        return TypeUse(word, "char", c_param="char16_t", c_result="std::uint16_t", converter="char_from_py", build="char_result(%s)",
                       standin_bag="static_cast<std::int64_t>(%s)",
                       standin_get="::standin::interop::classes::integer_of<std::uint16_t>(%s)",
                       standin_zero="std::uint16_t{}")
    if word == "datetime":
        # The binary form (ticks, kind in the top bits); a result comes back
        # as a DateTimeResult (binary form, offset).
        return TypeUse(word, "datetime", c_param="std::int64_t", c_result="void",
                       out_record="DateTimeResult",
                       converter="datetime_from_py", build="datetime",
                       standin_bag="static_cast<std::int64_t>(%s)",
                       standin_fill="C::fill_datetime(%(value)s, %(out)s);")
    if word == "timedelta":
        # Signed TimeSpan ticks both ways.
        return TypeUse(word, "timedelta", c_param="std::int64_t", c_result="std::int64_t", converter="timedelta_from_py", build="timedelta",
                       standin_bag="static_cast<std::int64_t>(%s)",
                       standin_get="::standin::interop::classes::integer_of<std::int64_t>(%s)",
                       standin_zero="std::int64_t{}")
    if word == "decimal":
        return TypeUse(word, "decimal", c_param="const DecimalWords*", c_result="void",
                       out_record="DecimalWords",
                       converter="decimal_from_py", build="decimal",
                       standin_bag="::standin::interop::classes::blob_value(%s, 16)",
                       standin_fill="C::fill_blob(%(value)s, %(out)s, 16);")
    if word == "uuid":
        # The 16 bytes_le bytes, by pointer both ways.
        return TypeUse(word, "uuid", c_param="const std::uint8_t*", c_result="void",
                       out_record="std::uint8_t", converter="guid_from_py", build="uuid",
                       standin_bag="::standin::interop::classes::blob_value(%s, 16)",
                       standin_fill="C::fill_blob(%(value)s, %(out)s, 16);",
                       standin_clear="std::memset(%(out)s, 0, 16);")
    if word == "object":
        # The classified value; a result comes back as a ResultRecord.
        return TypeUse(word, "object", c_param="const VariantArg*", c_result="void",
                       out_record="ResultRecord", converter="to_variant", build="object",
                       standin_bag="::standin::interop::classes::variant_value(%s)",
                       standin_fill="C::fill_record(%(value)s, %(out)s);")
    if word.startswith("drawing:"):
        return _drawing_word(word, where)
    if word.startswith("io:"):
        if word != "io:FileAccess":
            raise DescriptionError("%s: %r: the I/O types are io:FileAccess" % (where, word))
        # The file-access enumeration of velmora.fluvane: its capsule's
        # converter gives the int32 value, passed on unchanged.
        return TypeUse(word, "sibling", c_param="std::int32_t", converter="file_access_arg_from_py",
                       target=("kWordFileAccess", None),
                       standin_bag="static_cast<std::int64_t>(%s)")
    if word.split(":", 1)[0] in COLLECTIONS:
        return _collection_word(word, index, where)
    if word.startswith("nullable:"):
        element = resolve_word(word[len("nullable:"):], index, where)
        if element.kind not in NULLABLE_KINDS:
            raise DescriptionError("%s: %r: %s has no Nullable form" % (where, word, element.word))
        use = TypeUse(word, "nullable", converter="nullable_from_py",
                      c_result=element.c_result, build="nullable",
                      standin_bag=None, standin_zero=element.standin_zero)
        use.element = element
        return use
    if word.startswith("out:"):
        element = resolve_word(word[4:], index, where)
        if element.kind not in OUT_KINDS:
            raise DescriptionError("%s: %r: %s cannot be an out parameter"
                                   % (where, word, element.word))
        use = TypeUse(word, "out", converter="out_list_from_py",
                      standin_bag=None)
        use.element = element
        return use
    if word.startswith("pending:"):
        parts = word.split(":")
        if len(parts) != 3 or parts[1] not in ("class", "interface", "value", "list"):
            raise DescriptionError("%s: %r: pending words are pending:<class|interface|value|list>:"
                                   "<Name>" % (where, word))
        _, pending_kind, name = parts
        if not IDENTIFIER.match(name):
            raise DescriptionError("%s: %r: bad name" % (where, word))
        # A pending word stands for a type no description has yet: once one
        # describes it (in any module, as any kind), the word is stale.
        described = [e.where[:-len(": " + name)] if e.where.endswith(": " + name) else e.where
                     for e in index.described(name)]
        if described:
            raise DescriptionError("%s: %r is stale: %s is described at %s; write its type word%s in "
                                   "place of the pending word"
                                   % (where, word, name, ", ".join(described),
                                      " (list:%s)" % name if pending_kind == "list" else ""))
        shown = "List" if pending_kind == "list" else name
        converter = "pending_%s_%s_from_py" % (pending_kind, name)
        fields = dict(converter=converter, target=(pending_kind, name, shown))
        if pending_kind == "class":
            fields.update(c_param="ClrHandle", c_result="ClrHandle", build="pending_result(%%s, \"%s\")" % name,
                          standin_bag="::standin::interop::classes::handle_value(%s)",
                          standin_get="::standin::interop::classes::handle_of(%s)",
                          standin_zero="ClrHandle{0}")
        elif pending_kind == "interface":
            fields.update(c_param="const HandleArg*", c_result="void", out_record="InterfaceResult",
                          build="pending_result(%%s.handle, \"%s\")" % name,
                          standin_bag="::standin::interop::classes::arg_value(%s)",
                          standin_zero="")
        elif pending_kind == "value":
            fields.update(c_param="const HandleArg*", c_result="ClrHandle",
                          build="pending_result(%%s, \"%s\")" % name,
                          standin_bag="::standin::interop::classes::arg_value(%s)",
                          standin_get="::standin::interop::classes::handle_of(%s)",
                          standin_zero="ClrHandle{0}")
        else:
            fields.update(c_param="const HandleArg*",
                          standin_bag="::standin::interop::classes::arg_value(%s)")
        return TypeUse(word, "pending", **fields)
    entry = index.get(word, where)
    if entry is None:
        raise DescriptionError("%s: unknown type word %r" % (where, word))
    if entry.is_enum:
        if getattr(entry, "width", "int32") != "int32":
            raise DescriptionError("%s: %s crosses as %s: members take and give int32 enumerations only"
                                   % (where, word, entry.width))
        return TypeUse(word, "enum", c_param="std::int32_t", c_result="std::int32_t", converter=entry.cpp + "_from_py",
                       build="enum_result(%%s, %s_wrap)" % entry.cpp, target=entry,
                       standin_bag="static_cast<std::int64_t>(%s)",
                       standin_get="::standin::interop::classes::integer_of<std::int32_t>(%s)",
                       standin_zero="std::int32_t{}")
    if entry.kind == "interface":
        return TypeUse(word, "interface", c_param="const HandleArg*", c_result="void",
                       out_record="InterfaceResult",
                       converter=entry.cpp + "_from_py",
                       build="interface_result(%%s, &%s_Type)" % entry.cpp, target=entry,
                       standin_bag="::standin::interop::classes::arg_value(%s)",
                       standin_zero="")
    if entry.kind == "value":
        return TypeUse(word, "value", c_param="const HandleArg*", c_result="ClrHandle", converter=entry.cpp + "_from_py", build="class_result(%%s, &%s_Type)" % entry.cpp, target=entry,
                       standin_bag="::standin::interop::classes::arg_value(%s)",
                       standin_get="::standin::interop::classes::handle_of(%s)",
                       standin_zero="ClrHandle{0}")
    return TypeUse(word, "class", c_param="ClrHandle", c_result="ClrHandle", converter=entry.cpp + "_from_py",
                   build="class_result(%%s, &%s_Type)" % entry.cpp, target=entry,
                   standin_bag="::standin::interop::classes::handle_value(%s)",
                   standin_get="::standin::interop::classes::handle_of(%s)",
                   standin_zero="ClrHandle{0}")


# ---------------------------------------------------------------------------
# Reading a class

def _no_unknown_keys(mapping, allowed, where):
    unknown = sorted(set(mapping) - set(allowed))
    if unknown:
        raise DescriptionError("%s: unknown keys %s" % (where, ", ".join(unknown)))


def _require(mapping, key, where, kind):
    if key not in mapping:
        raise DescriptionError("%s: missing %r" % (where, key))
    value = mapping[key]
    if not isinstance(value, kind):
        raise DescriptionError("%s: %r must be %s" % (where, key, kind.__name__))
    return value


def read_identity(raw, where):
    """(name, .NET full name, interop type name, where) of a described type."""
    name = _require(raw, "name", where, str)
    # A description names the line a type comes from ("where").
    where = raw.get("where") or "%s (%s)" % (where, name)
    if not IDENTIFIER.match(name):
        raise DescriptionError("%s: the name is not an identifier" % where)
    dotnet = _require(raw, "dotnet", where, str)
    if not DOTTED.match(dotnet):
        raise DescriptionError("%s: %r is not a .NET full name" % (where, dotnet))
    interop = _require(raw, "interop", where, str)
    if not INTEROP_NAME.match(interop):
        raise DescriptionError("%s: %r is not an interop type name" % (where, interop))
    return name, dotnet, interop, where


class Param(object):
    def __init__(self, raw, where):
        if (not isinstance(raw, tuple) or len(raw) != 2 or not isinstance(raw[0], str)
                or not isinstance(raw[1], str)):
            raise DescriptionError("%s: a parameter is a (keyword, type word) pair, not %r"
                                   % (where, raw))
        self.keyword, self.word = raw
        if not SNAKE.match(self.keyword):
            raise DescriptionError("%s: keyword %r is not lower snake case" % (where, self.keyword))
        self.type = None


class Overload(object):
    def __init__(self, raw, where, has_result=True):
        self.static = False
        self.where = None  # the description line, when it names one
        if isinstance(raw, dict):
            # {"params": [...], "result": word, "static": bool, "where": line}
            # (a constructor: params and where only).
            _no_unknown_keys(raw, ("params", "result", "static", "where") if has_result
                             else ("params", "where"), where)
            self.where = raw.get("where")
            where = self.where or where
            self.static = raw.get("static", False)
            raw = (raw.get("params", []), raw.get("result", "void")) if has_result else raw.get("params", [])
        if isinstance(raw, tuple):
            if has_result:
                if len(raw) != 2 or not isinstance(raw[0], list):
                    raise DescriptionError("%s: an overload is ([parameters], result word), not %r"
                                           % (where, raw))
                params, self.result_word = raw
            else:
                raise DescriptionError("%s: a constructor overload is a list of parameters" % where)
        elif isinstance(raw, list):
            if has_result:
                raise DescriptionError("%s: an overload is ([parameters], result word)" % where)
            params, self.result_word = raw, "void"
        else:
            raise DescriptionError("%s: bad overload %r" % (where, raw))
        self.params = [Param(p, where) for p in params]
        keywords = [p.keyword for p in self.params]
        if len(set(keywords)) != len(keywords):
            raise DescriptionError("%s: a keyword is given twice" % where)
        self.result = None
        self.delegate = None


class Method(object):
    def __init__(self, raw, where):
        _no_unknown_keys(raw, ("name", "python", "static", "overloads", "where"), where)
        self.name = _require(raw, "name", where, str)
        where = raw.get("where") or "%s (%s)" % (where, self.name)
        if not DOTNET_MEMBER.match(self.name):
            raise DescriptionError("%s: not a .NET member name" % where)
        self.python = raw.get("python", snake_case(self.name))
        if not SNAKE.match(self.python):
            raise DescriptionError("%s: python name %r is not lower snake case" % (where, self.python))
        static = raw.get("static", False)
        overloads = _require(raw, "overloads", where, list)
        if not overloads:
            raise DescriptionError("%s: no overloads" % where)
        self.overloads = [Overload(o, where) for o in overloads]
        if static:
            for overload in self.overloads:
                overload.static = True
        flags = set(o.static for o in self.overloads)
        # All static: a static method; some: a _MixMethodDescrType (static
        # overloads through the class, instance overloads through an instance).
        self.static = flags == {True}
        self.mixed = len(flags) == 2
        for number, overload in enumerate(self.overloads):
            overload.delegate = "call_%03d_%s" % (number, self.name)
        self.owner = None  # the Class whose function serves it

    @property
    def takes_arguments(self):
        return any(o.params for o in self.overloads)

    def part(self, static):
        """A copy of the method with only its static (or instance) overloads."""
        copy = Method.__new__(Method)
        copy.__dict__.update(self.__dict__)
        copy.overloads = [o for o in self.overloads if o.static == static]
        copy.static = static
        copy.mixed = False
        copy.python = self.python + ("_static" if static else "")
        copy.shown = self.python
        return copy


class Property(object):
    def __init__(self, raw, where, static=False):
        keys = ("name", "python", "type", "where") + (() if static else ("set",))
        _no_unknown_keys(raw, keys, where)
        self.name = _require(raw, "name", where, str)
        self.where = raw.get("where")
        where = self.where or "%s (%s)" % (where, self.name)
        if not DOTNET_MEMBER.match(self.name):
            raise DescriptionError("%s: not a .NET member name" % where)
        self.python = raw.get("python", snake_case(self.name))
        if not IDENTIFIER.match(self.python):
            raise DescriptionError("%s: python name %r is not an identifier" % (where, self.python))
        self.word = _require(raw, "type", where, str)
        self.settable = raw.get("set", False)
        self.static = static
        self.type = None
        self.owner = None


class Class(object):
    is_enum = False

    def __init__(self, raw, where, module):
        _no_unknown_keys(raw, ("name", "dotnet", "interop", "kind", "base", "interfaces",
                               "referenced", "disposable", "disposable_first", "constructors", "methods",
                               "properties", "statics", "repeats", "standin", "converter",
                               "wrap", "hand_written", "indexer", "iterates", "collection", "points", "shares",
                               "inherits", "class_forms", "implicit_interfaces", "cleanups", "where"), where)
        self.module = module
        self.name, self.dotnet, self.interop, where = read_identity(raw, where)
        self.where = where
        self.full_name = module.name + "." + self.name
        self.kind = _require(raw, "kind", where, str)
        if self.kind not in CLASS_KINDS:
            raise DescriptionError("%s: kind must be one of %s" % (where, ", ".join(CLASS_KINDS)))
        self.base_name = raw.get("base")
        if self.base_name is not None and not isinstance(self.base_name, str):
            raise DescriptionError("%s: 'base' must be a class name or None" % where)
        if self.kind == "interface" and self.base_name is not None:
            raise DescriptionError("%s: interfaces have no base type" % where)
        self.interface_names = raw.get("interfaces", [])
        # False: the interfaces fill `_additional_interfaces` alone.
        self.implicit_interfaces = raw.get("implicit_interfaces", True)
        self.referenced_raw = raw.get("referenced", [])
        self.disposable = raw.get("disposable", False)
        # The context manager heads the method table instead of following
        # the class's own methods.
        self.disposable_first = self.disposable and raw.get("disposable_first", False)
        constructors = raw.get("constructors", [])
        if constructors and self.kind in ("abstract", "interface", "static"):
            raise DescriptionError("%s: %s types have no constructor" % (where, self.kind))
        self.constructors = [Overload(c, where + ": constructor", has_result=False)
                             for c in constructors]
        for number, overload in enumerate(self.constructors):
            overload.delegate = "ctor_%03d_%s" % (number, self.dotnet.rsplit(".", 1)[1])
        self.methods = [Method(m, where + ": method") for m in raw.get("methods", [])]
        self.properties = [Property(p, where + ": property") for p in raw.get("properties", [])]
        self.statics = [Property(p, where + ": static", static=True) for p in raw.get("statics", [])]
        self.repeat_names = raw.get("repeats", [])
        if self.repeat_names and self.kind != "interface":
            raise DescriptionError("%s: only interfaces repeat members of other interfaces" % where)
        self.standin = raw.get("standin", {})
        if not isinstance(self.standin, dict):
            raise DescriptionError("%s: 'standin' maps delegate names to C++ functions" % where)
        # Static classes are never arguments or results.
        self.converter = raw.get("converter", self.kind != "static")
        self.wrap = raw.get("wrap", self.kind != "static")
        if self.kind == "static":
            if self.converter or self.wrap or self.properties or self.base_name:
                raise DescriptionError("%s: a static class has no converter, wrap, instance "
                                       "property or base" % where)
            if any(not m.static for m in self.methods):
                raise DescriptionError("%s: a static class has static methods only" % where)
        # Members that depart from the family: Python name -> the C++
        # function (self, args, kwargs) in bindings/<area>/*.cpp that
        # implements them; it takes the place of a described method of that
        # name or is added to the method table.
        self.hand_written = raw.get("hand_written", {})
        if not isinstance(self.hand_written, dict) or not all(
                isinstance(k, str) and SNAKE.match(k) and isinstance(v, str) and IDENTIFIER.match(v)
                for k, v in self.hand_written.items()):
            raise DescriptionError("%s: 'hand_written' maps Python member names to C++ functions"
                                   % where)
        # Overload attempts: [(method, index, function)] this class shares
        # with its subclasses, and method -> the attempts a method tries
        # after its own overloads.
        self.shares = [tuple(item) for item in raw.get("shares", [])]
        self.inherits = dict(raw.get("inherits", {}))
        by_name = dict((m.name, m) for m in self.methods)
        for method_name, index, function in self.shares:
            method = by_name.get(method_name)
            if method is None or method.mixed or method.python in self.hand_written:
                raise DescriptionError("%s: shares %s: not a described method with static or instance "
                                       "overloads only" % (where, method_name))
            if not 0 <= index < len(method.overloads):
                raise DescriptionError("%s: shares %s %d: it has %d overloads"
                                       % (where, method_name, index, len(method.overloads)))
        for method_name in self.inherits:
            method = by_name.get(method_name)
            if method is None or method.mixed or method.python in self.hand_written:
                raise DescriptionError("%s: inherits %s: not a described method with static or instance "
                                       "overloads only" % (where, method_name))
        # Instance methods that are also class-or-instance attributes: method
        # -> the name of the base class whose mixed method of that name gives
        # the class form (its static overloads, its table and its check).
        self.class_form_names = dict(raw.get("class_forms", {}))
        for method_name in self.class_form_names:
            method = by_name.get(method_name)
            if method is None or method.static or method.mixed or method.python in self.hand_written:
                raise DescriptionError("%s: class_form %s: not a described method with instance "
                                       "overloads only" % (where, method_name))
        self.class_forms = {}   # method name -> the Class lending its static part
        self.lent_class_forms = set()  # python names of mixed methods whose static part is lent
        for member in self.methods:
            member.owner = self
        for member in self.properties + self.statics:
            member.owner = self
        seen = set()
        for name in ([m.python for m in self.methods] + [p.python for p in self.properties]
                     + [s.python for s in self.statics]):
            if name in seen:
                raise DescriptionError("%s: %s is bound twice (a method with static and instance "
                                       "overloads is one entry, its overloads flagged)" % (where, name))
            seen.add(name)
        # An integer indexer without a count: {"type": element word, "set": bool}.
        self.indexer = raw.get("indexer")
        if self.indexer is not None:
            if (not isinstance(self.indexer, dict) or not isinstance(self.indexer.get("type"), str)
                    or set(self.indexer) - {"type", "set"}):
                raise DescriptionError("%s: 'indexer' is {\"type\": element word, \"set\": bool}" % where)
            if self.kind == "static":
                raise DescriptionError("%s: a static class has no indexer" % where)
        self.element = None     # the indexer's element (TypeUse)
        # A class that is an enumerable of a catalogue element: its element
        # word, then the element's code (tp_iter through SiApiEnumerable_<code>).
        self.iterates_word = raw.get("iterates")
        self.own_iterates_word = self.iterates_word  # as described, before one is lent
        if self.iterates_word is not None and not isinstance(self.iterates_word, str):
            raise DescriptionError("%s: 'iterates' names the element type" % where)
        self.iterates = None
        # The enumerable is also a counted read-only collection of its
        # element (length, `in`, count through SiApiCntReadOnlyCollection_<code>;
        # copy, + and * read by iteration and checked against the length).
        self.collection = bool(raw.get("collection", False))
        # [(method, overload index)]: overloads whose delegate takes, after
        # their parameters, the address of one clean-up record {handle,
        # handed-over count} in place of the out class words' release slots;
        # the method is hand-written.
        self.cleanups = [tuple(c) for c in raw.get("cleanups", [])]
        # An interface with no element access of its own that repeats one
        # with an indexer: that interface (its slots call its own table).
        self.indexer_from = None
        # A point list: {"set": bool}, then the element's code.
        self.points = raw.get("points")
        if self.points is not None:
            if not isinstance(self.points, dict) or set(self.points) - {"set", "element", "file"}:
                raise DescriptionError("%s: 'points' is {\"set\": bool, \"element\": word, \"file\": bool}"
                                       % where)
            if self.points.get("file") and (self.points.get("element") is None or self.points.get("set")):
                raise DescriptionError("%s: a file sequence is a read-only list of a named element" % where)
            if self.points.get("element") is not None and self.points.get("set"):
                raise DescriptionError("%s: a point list of another element is read-only" % where)
            if self.kind in ("static", "value"):
                raise DescriptionError("%s: a %s type has no point list" % (where, self.kind))
        self.point_code = None
        self.base = None
        self.stream = False
        self.interfaces = []    # [(C++ type object expression, Class or None, .NET name)]
        self.referenced = []    # [("status" | "table", Class)]
        self.repeats = []
        self.delegates = []     # [(name, C form result, [C params])]

    # -- resolution against the index of every description
    def resolve(self, index):
        where = self.where
        self.stream = self.base_name == STREAM_BASE
        if self.stream:
            if self.kind != "class" and self.kind != "abstract":
                raise DescriptionError("%s: only classes derive from _StreamWrapper" % where)
        elif self.base_name is not None:
            base = index.get(self.base_name, where)
            if base is None or base.is_enum or base.kind == "interface":
                raise DescriptionError("%s: base %r is not a described class" % (where, self.base_name))
            self.base = base
        catalogue = getattr(index, "catalogue", None)
        for name in self.interface_names:
            if name in PLEXOR_TYPES:
                self.interfaces.append((PLEXOR_TYPES[name][0], None, PLEXOR_TYPES[name][1]))
                continue
            generic = generic_interface(name, catalogue, where)
            if generic is not None:
                self.interfaces.append(generic)
                continue
            entry = index.get(name, where)
            if entry is None or entry.is_enum or entry.kind != "interface":
                raise DescriptionError("%s: %r in 'interfaces' is not a described interface"
                                       % (where, name))
            self.interfaces.append(("&%s_Type" % entry.cpp, entry, entry.dotnet))
        for text in self.referenced_raw:
            if not isinstance(text, str) or ":" not in text:
                raise DescriptionError("%s: referenced entries are 'status:<Class>' or "
                                       "'table:<Type>', not %r" % (where, text))
            if text in PLEXOR_REFERENCES:
                self.referenced.append(("plexor", text))
                continue
            match = GENERIC_TABLE_REFERENCE.match(text)
            if match:
                table, how = GENERIC_TABLES[match.group(1)]
                code = match.group(2)
                element = catalogue.by_code.get(code) if catalogue is not None else None
                if element is None or table not in element.tables:
                    raise DescriptionError("%s: %r: the catalogue has no %s table of %s"
                                           % (where, text, table, code))
                self.referenced.append((how, code))
                continue
            how, name = text.split(":", 1)
            entry = index.get(name, where)
            if how not in ("status", "table") or entry is None or entry.is_enum:
                raise DescriptionError("%s: bad referenced entry %r" % (where, text))
            self.referenced.append((how, entry))
        for name in self.repeat_names:
            entry = index.get(name, where)
            if entry is None or entry.is_enum or entry.kind != "interface":
                raise DescriptionError("%s: %r in 'repeats' is not a described interface"
                                       % (where, name))
            self.repeats.append(entry)
        self._lend_element_access()
        for method_name, lender_name in sorted(self.class_form_names.items()):
            lender = index.get(lender_name, where)
            ancestor = self.base
            while ancestor is not None and ancestor is not lender:
                ancestor = ancestor.base
            if lender is None or ancestor is None:
                raise DescriptionError("%s: class_form %s: %r is not a base class of %s"
                                       % (where, method_name, lender_name, self.name))
            lent = [m for m in lender.methods if m.name == method_name and m.mixed
                    and m.python not in lender.hand_written]
            if not lent or lent[0].python != [m for m in self.methods if m.name == method_name][0].python:
                raise DescriptionError("%s: class_form %s: %s has no method of that name with static "
                                       "and instance overloads" % (where, method_name, lender.name))
            self.class_forms[method_name] = lender
            lender.lent_class_forms.add(lent[0].python)
        for overload in self.constructors:
            self._resolve_overload(overload, index, "constructor")
        for method in self.methods:
            for overload in method.overloads:
                self._resolve_overload(overload, index, method.name)
        for prop in self.properties + self.statics:
            at = prop.where or "%s: %s" % (where, prop.name)
            prop.type = resolve_word(prop.word, index, at)
            self._check_usable(prop.type, at, result=True, parameter=getattr(prop, "settable", False))
        if self.indexer is not None:
            at = "%s: indexer" % where
            self.element = resolve_word(self.indexer["type"], index, at)
            if self.element.kind not in INDEXER_ELEMENTS:
                raise DescriptionError("%s: an indexer element is a number, bool, char, str, an enumeration, "
                                       "a class, an interface or a value type, not %s"
                                       % (at, self.element.word))
            self._check_usable(self.element, at, result=True, parameter=self.indexer.get("set", False))
        if self.iterates_word is not None:
            self._resolve_iteration(index, catalogue)
        if self.collection:
            self._resolve_collection(catalogue)
        self._apply_cleanups()
        if self.points is not None:
            self._resolve_points(index, catalogue)
        self._check_references()
        self._lay_out_delegates()
        for name in self.standin:
            if name not in [d[0] for d in self.delegates]:
                raise DescriptionError("%s: 'standin' names %r, which is not a delegate of the class"
                                       % (where, name))

    def _lend_element_access(self):
        """An interface with no indexer, iteration or point list of its own
        is a sequence as the nearest interface of `repeats` that has an
        indexer or iteration of its own: it takes that one's indexer slots,
        which call the delegates of that interface's table, and iterates the
        same element."""
        if self.kind != "interface" or self.indexer is not None or self.iterates_word is not None \
                or self.points is not None:
            return
        for other in self.repeats:
            if other.indexer is not None or other.own_iterates_word is not None:
                self.indexer_from = other if other.indexer is not None else None
                self.iterates_word = other.own_iterates_word
                return

    def _resolve_iteration(self, index, catalogue):
        at = "%s: iterates" % self.where
        entry = index.get(self.iterates_word, at)
        if entry is None or entry.is_enum:
            raise DescriptionError("%s: %r is not a described class, interface or value type"
                                   % (at, self.iterates_word))
        element = catalogue.element_of_class(entry.full_name) if catalogue is not None else None
        if element is None or "Iter" not in element.python_kinds or "Enumerable" not in element.tables:
            raise DescriptionError("%s: the catalogue has no iterator and Enumerable table of %s"
                                   % (at, entry.full_name))
        if element.enumerable_delegates() not in ("kEnumerableFull", "kEnumerableEnumerateOnly",
                                                  "kEnumerableEnumerateAndTest"):
            raise DescriptionError("%s: the Enumerable table of %s has no GetEnumerator" % (at, element.code))
        if ("generic", element.code) not in self.referenced:
            raise DescriptionError("%s: 'references' must name table:SiApiEnumerable_%s, which its "
                                   "iteration calls" % (self.where, element.code))
        self.iterates = element.code

    def _resolve_collection(self, catalogue):
        at = "%s: collection" % self.where
        if self.iterates is None or self.indexer is not None:
            raise DescriptionError("%s: a counted collection names its element with 'iterates' and has no "
                                   "indexer" % at)
        element = catalogue.by_code.get(self.iterates) if catalogue is not None else None
        if element is None or "CntReadOnlyCollection" not in element.tables:
            raise DescriptionError("%s: the catalogue has no read-only collection table of %s" % (at, self.iterates))
        if ("readonly_collection", self.iterates) not in self.referenced:
            raise DescriptionError("%s: 'references' must name table:SiApiCntReadOnlyCollection_%s, which its "
                                   "length, membership and count call" % (self.where, self.iterates))

    def _apply_cleanups(self):
        for name, number in self.cleanups:
            at = "%s: cleanup %s %d" % (self.where, name, number)
            method = [m for m in self.methods if m.name == name]
            if not method or number >= len(method[0].overloads):
                raise DescriptionError("%s: no such method overload" % at)
            if method[0].python not in self.hand_written:
                raise DescriptionError("%s: the method is hand-written (hand_written %s = ...)"
                                       % (at, method[0].python))
            overload = method[0].overloads[number]
            for param in overload.params:
                if param.type.kind == "out" and param.type.element.kind == "class":
                    param.type = copy.copy(param.type)
                    param.type._no_release = True
            record = Param(("cleanup", "cleanup"), at)
            record.type = TypeUse("cleanup", "cleanup", c_param="CleanupRecord*", standin_bag=None)
            overload.params.append(record)

    def _resolve_points(self, index, catalogue):
        at = "%s: points" % self.where
        if self.indexer is not None or self.iterates_word is not None:
            raise DescriptionError("%s: a point list is a sequence and an enumerable of its own: no 'indexer' "
                                   "or 'iterates' beside it" % at)
        # `points of <element>`: the read-only list protocol over the tables
        # of another element (a class, an interface or a value type): the
        # coordinates of a chain, the layers of a map, the symbolizers of a
        # layered symbolizer, the rules of the rule-based ones.
        named = self.points.get("element")
        entry = index.get(named or POINT_ELEMENT, at)
        # A file sequence (`file_sequence <element>`) holds class elements too.
        if self.file_sequence or named is not None:
            kinds, shown = ("class", "abstract", "interface", "value"), "class, interface or value type"
        else:
            kinds, shown = ("interface",), "interface"
        if entry is None or entry.is_enum or entry.kind not in kinds:
            raise DescriptionError("%s: the point element %s is not a described %s"
                                   % (at, named or POINT_ELEMENT, shown))
        element = catalogue.element_of_class(entry.full_name) if catalogue is not None else None
        if (element is None or "Iter" not in element.python_kinds
                or any(GENERIC_TABLES[t][0] not in element.tables for t in POINT_TABLES)
                or element.enumerable_delegates() not in ("kEnumerableFull", "kEnumerableEnumerateOnly",
                                                          "kEnumerableEnumerateAndTest")):
            raise DescriptionError("%s: the catalogue has no iterator, read-only list, read-only collection "
                                   "and enumerable tables of %s" % (at, entry.full_name))
        for table in POINT_TABLES:
            if (GENERIC_TABLES[table][1], element.code) not in self.referenced:
                raise DescriptionError("%s: 'references' must name table:%s_%s, which the point list calls"
                                       % (self.where, table, element.code))
        self.point_code = element.code

    @property
    def file_sequence(self):
        return self.points is not None and bool(self.points.get("file"))

    @property
    def writable_points(self):
        return self.points is not None and bool(self.points.get("set"))

    def _check_references(self):
        """The status must cover every table the type object's members call
        through: its base class's status and the tables of the interfaces it
        repeats (so that no instance exists whose delegates are not bound)."""
        for needed, how in ([(self.base, "status")] if self.base is not None else []) + \
                [(other, "table") for other in self.repeats]:
            if not any(entry is needed for _, entry in self.referenced):
                raise DescriptionError("%s: 'referenced' must name %s:%s, whose members the type "
                                       "reaches" % (self.where, how, needed.name))

    def _resolve_overload(self, overload, index, what):
        where = overload.where or "%s: %s" % (self.where, what)
        for param in overload.params:
            param.type = resolve_word(param.word, index, where)
            self._check_usable(param.type, where, parameter=True)
        overload.result = resolve_word(overload.result_word, index, where)
        self._check_usable(overload.result, where, result=True)

    @staticmethod
    def _check_usable(use, where, parameter=False, result=False):
        if use.kind == "out" and (result or not parameter):
            raise DescriptionError("%s: an out parameter is no result" % where)
        if parameter and use.converter is None:
            raise DescriptionError("%s: %s cannot be a parameter" % (where, use.word))
        if parameter and use.kind == "enum" and not use.target.converter:
            raise DescriptionError("%s: the enumeration %s has no converter" % (where, use.word))
        if result and use.build is None:
            raise DescriptionError("%s: %s cannot be a result" % (where, use.word))

    def _lay_out_delegates(self):
        out = []
        for overload in self.constructors:
            out.append((overload.delegate, "ClrHandle", [c for p in overload.params for c in p.type.c_params]))
        for method in self.methods:
            for overload in method.overloads:
                params = ([] if overload.static else ["ClrHandle"]) + [c for p in overload.params
                                                                        for c in p.type.c_params]
                out.append((overload.delegate,) + self._result_form(overload.result, params))
        for prop in self.properties:
            out.append(("get_" + prop.name,) + self._result_form(prop.type, ["ClrHandle"]))
            if prop.settable:
                out.append(("set_" + prop.name, "void", ["ClrHandle"] + prop.type.c_params))
        for prop in self.statics:
            out.append(("getsa_" + prop.name,) + self._result_form(prop.type, []))
        out += self._indexer_delegates()
        if self.writable_points:
            # The point list's writers, where an indexer's would be.
            out += [("btp_SqSetItem", "std::int32_t", ["ClrHandle", "std::int32_t", "const HandleArg*"]),
                    ("btp_SqSetItemNoChek", "void", ["ClrHandle", "std::int32_t", "const HandleArg*"]),
                    ("btp_MpSetItemsSizable", "std::int32_t",
                     ["ClrHandle", "const HandleArg*", "std::int32_t", "std::int32_t", "std::int32_t",
                      "std::int32_t"])]
        reference = self.kind in ("class", "abstract")
        operand = "ClrHandle" if reference else "const HandleArg*"
        out.append(("btp_TypeOf", "std::int32_t", ["ClrHandle*"]))
        if self.kind == "static":
            self.delegates = out
            return
        out.append(("btp_CastTo", "std::int32_t", ["const HandleArg*", "ClrHandle*"]))
        if self.kind != "interface":
            out.append(("btp_ReInterpretObj", "std::int32_t", ["ClrHandle", "ClrHandle*"]))
        out.append(("btp_CastAs", "std::int32_t", [operand, "ClrHandle*"]))
        out.append(("btp_IsAssignable", "std::uint8_t", [operand]))
        self.delegates = out

    @property
    def writable_indexer(self):
        return self.indexer is not None and bool(self.indexer.get("set"))

    def _indexer_delegates(self):
        """The sequence operations, after the static properties and before
        the type operations: the checked and unchecked reads, and for a
        writable indexer the checked and unchecked writes ("SqSetItemNoChek"
        as .NET spells it) and the slice writer of a sequence without a
        length."""
        if self.indexer is None:
            return []
        element = self.element
        out_form = (element.out_record or element.c_result) + "*"
        receiver = ["ClrHandle", "std::int32_t"]
        delegates = [("btp_SqGetItem", "std::int32_t", receiver + [out_form]),
                     ("btp_SqGetItemNoCheck",) + self._result_form(element, list(receiver))]
        if self.writable_indexer:
            delegates += [("btp_SqSetItem", "std::int32_t", receiver + element.c_params),
                          ("btp_SqSetItemNoChek", "void", receiver + element.c_params),
                          ("btp_MpSetItemsInfinite", "std::int32_t",
                           ["ClrHandle", "const HandleArg*", "std::int32_t", "std::uint32_t", "std::int32_t"])]
        return delegates

    @staticmethod
    def _result_form(use, params):
        if use.kind == "nullable":
            record = use.element.out_record
            if record is not None:
                return ("void", params + [record + "*", "std::int32_t*"])
            return (use.c_result, params + ["std::int32_t*"])
        if use.out_record is not None:
            return ("void", params + [use.out_record + "*"])
        return (use.c_result, params)

    # -- derived facts
    def mixed_methods(self):
        """The class-or-instance attributes (installed with the statics): the
        mixed methods, then the instance methods with a lent class form."""
        return [m for m in self.methods if (m.mixed or m.name in self.class_form_names)
                and m.python not in self.hand_written]

    @property
    def has_statics(self):
        return bool(self.statics or self.mixed_methods())

    @property
    def is_reference(self):
        return self.kind != "value"

    def all_interface_members(self):
        """(methods, properties) a type object of this interface carries:
        its own, then those of `repeats`, nearest first, each name taken
        from the first interface that declares it."""
        methods = list(self.methods)
        props = list(self.properties)
        names = set(m.python for m in methods) | set(p.python for p in props)
        for other in self.repeats:
            for method in other.methods:
                if method.python not in names:
                    methods.append(method)
                    names.add(method.python)
            for prop in other.properties:
                if prop.python not in names:
                    props.append(prop)
                    names.add(prop.python)
        return methods, props


def read_classes(raw_list, where, module):
    if not isinstance(raw_list, list):
        raise DescriptionError("%s: 'classes' must be a list" % where)
    classes = []
    for number, raw in enumerate(raw_list):
        if not isinstance(raw, dict):
            raise DescriptionError("%s: class %d is not a dict" % (where, number))
        classes.append(Class(raw, "%s: class %d" % (where, number), module))
    return classes


# ---------------------------------------------------------------------------
# The module side

def form_alias(cls, delegate):
    return "%s_%s_Fn" % (cls.cpp, delegate)


def generate_forms(classes):
    """The C forms of every class delegate: one alias per delegate, included
    by both sides."""
    out = []
    for cls in classes:
        out.append("\n// %s (%s)\n" % (cls.name, cls.interop))
        for name, result, params in cls.delegates:
            out.append("using %s = %s (*)(%s);\n" % (form_alias(cls, name), result, ", ".join(params)))
    return "".join(out)


def record_declarations(n):
    """The getters of a type's table and status, and its check (classes and
    enumerations alike)."""
    return ("const %s_Table& %s_api();\n" % (n, n) +
            "const TypeStatus& %s_status();\n" % n +
            "bool %s_status_failed(std::string& message);\n" % n +
            "bool %s_check();\n" % n)


class Emitter(object):
    def __init__(self):
        self.lines = []

    def __call__(self, text=""):
        self.lines.append(text)

    def text(self):
        return "\n".join(self.lines) + "\n"


def generate_type_entries(e, classes, table_name):
    e("const TypeEntry %s[] = {" % table_name)
    for cls in classes:
        sets = ", ".join(expr for expr, _, _ in cls.interfaces)
        implicit = sets if cls.implicit_interfaces else ""
        statics = "%s_statics" % cls.cpp if cls.has_statics else "{}"
        marker = "Marker::ellipsis" if cls.kind == "value" else "Marker::none"
        e("    {&%s_Type, %s, u%s, {%s}, {%s}, %s, Marker::none, %s}," % (
            cls.cpp, c_string(cls.name), c_string(cls.dotnet), sets, implicit, marker, statics))
    e("};")
    e()


# ---------------------------------------------------------------------------
# The stand-in side

def lattice_interfaces(cls):
    """The .NET interfaces a described type implements in a stand-in's type
    lattice: those it declares, then the generic interface its sequence
    tables read."""
    dotnets = [dotnet for _, _, dotnet in cls.interfaces]
    if cls.iterates is not None:
        # An enumerable of its element: GetEnumerator of the element's
        # table takes only receivers of that generic interface.
        enumerable = generic_catalogue.standin_interface_name("Iterable", cls.iterates)
        if cls.collection:
            # A counted collection: the read-only collection table of its
            # element takes it (IReadOnlyCollection`1 is an IEnumerable`1).
            enumerable = generic_catalogue.standin_interface_name("IReadOnlyCol", cls.iterates)
        if enumerable not in dotnets:
            dotnets.append(enumerable)
    if cls.points is not None:
        # A read-only list of its points: the point code's read-only
        # list, read-only collection and enumerable tables take it.
        point_list = generic_catalogue.standin_interface_name("IReadOnlyList", cls.point_code)
        if point_list not in dotnets:
            dotnets.append(point_list)
    return dotnets


def param_names(params, receiver):
    """The stand-in's names of a delegate's parameters: the receiver, then
    each parameter's (a record word stands for several)."""
    names = ["self"] if receiver else []
    for number, param in enumerate(params):
        names += param.type.standin_names("a%d" % number)
    return names


def _out_defaults(params):
    """A delegate without behaviour leaves each out value at zero."""
    lines = []
    for number, param in enumerate(params):
        if param.type.kind == "out":
            element = param.type.element
            out = "a%d_out" % number
            if element.out_record is not None:
                lines.append("if (%s) { %s }" % (out, element.standin_clear % {"out": out}))
            else:
                lines.append("if (%s) *%s = %s;" % (out, out, element.standin_zero))
            if param.type.element.kind == "class" and not param.type.no_release:
                lines.append("if (a%d_release) *a%d_release = 0;" % (number, number))
        elif param.type.kind == "cleanup":
            lines.append("if (a%d) *a%d = {};" % (number, number))
    return lines


def _standin_param_list(c_params, names):
    return ", ".join("%s %s" % (t, name) for t, name in zip(c_params, names))


def standin_ensure_name(module):
    return "ensure_types_" + module.init


def generate_standin_lattice(e, module, classes, dependencies):
    """The module's types in the stand-in's type lattice (the delegates of
    each class are in a source of their own)."""
    ensure = standin_ensure_name(module)
    for dependency in dependencies:
        e("void %s();" % standin_ensure_name(dependency))
    e("// The module's types in the stand-in's type lattice: interfaces first,")
    e("// then the classes, bases before the classes deriving from them.")
    e("void %s() {" % ensure)
    e("    static const bool defined = [] {")
    for dependency in dependencies:
        e("        %s();" % standin_ensure_name(dependency))
    # The generic interfaces named below are defined with their own bases
    # (IReadOnlyList`1 over IReadOnlyCollection`1 over IEnumerable`1) first.
    codes = []
    for cls in classes:
        for code in (cls.iterates, cls.point_code if cls.points is not None else None):
            if code is not None and code not in codes:
                codes.append(code)
    for code in codes:
        e("        ::standin::generic_types(::velmora::generic::k%s);" % code)
    for cls in ordered_for_lattice(classes):
        dotnets = lattice_interfaces(cls)
        names = ", ".join(c_string(dotnet) for dotnet in dotnets)
        if cls.kind == "interface":
            e("        ::standin::define_interface(%s, {%s});" % (c_string(cls.dotnet), names))
        else:
            base = cls.base.dotnet if cls.base is not None else ("System.IO.Stream" if cls.stream else "")
            e("        ::standin::define_type(%s, %s, {%s}, %s);" % (
                c_string(cls.dotnet), c_string(base), names, "true" if cls.kind == "value" else "false"))
    e("        return true;")
    e("    }();")
    e("    (void)defined;")
    e("}")
    e()
    e("// Defined as soon as the assembly is loaded, before any delegate runs")
    e("// (and before tests make objects by type name).")
    e("[[maybe_unused]] const bool kTypesDefinedAtLoad = (%s(), true);" % ensure)
    e()


def ordered_for_lattice(classes):
    done = []
    names = set()

    def visit(cls):
        if cls.name in names:
            return
        names.add(cls.name)
        for _, entry, _ in cls.interfaces:
            if entry is not None and entry in classes:
                visit(entry)
        if cls.base is not None and cls.base in classes:
            visit(cls.base)
        done.append(cls)

    for cls in [c for c in classes if c.kind == "interface"] + [c for c in classes if c.kind != "interface"]:
        visit(cls)
    return done


def standin_reads_collections(cls):
    """True when a default delegate of the class reads a collection
    argument (its source needs the element codes)."""
    overloads = list(cls.constructors) + [o for m in cls.methods for o in m.overloads]
    return (any(p.type.standin_read is not None for o in overloads for p in o.params)
            or any(p.settable and p.type.standin_read is not None for p in cls.properties))


def _standin_reads(params):
    """The collection arguments a delegate reads on entry, as (use, argument
    name, name of the Value a default keeps it in), and that Value's name
    by the parameter's number."""
    reads = []
    read = {}
    for number, param in enumerate(params):
        if param.type.standin_read is None:
            continue
        read[number] = "read%d" % number
        reads.append((param.type, "a%d" % number, read[number]))
    return reads, read


def _standin_read_lines(reads, hand_written, failed):
    """The statements that read a delegate's collection arguments on entry,
    before a scripted answer and before anything is stored or done: a
    failed item conversion returns the delegate's failure value `failed`
    with the error pending.  A default reads each into the Value it keeps;
    a delegate with hand-written behaviour into its CallReads, whose items
    the behaviour's collection_items and collection_value then give back
    (class_support.h)."""
    if not reads:
        return []
    lines = ["C::CallReads call_reads;"] if hand_written else []
    for use, arg, value in reads:
        code, word = use.standin_read
        if hand_written:
            lines.append("if (!call_reads.read(%s, %s, %s)) return%s;" % (code, word, arg, failed))
        else:
            lines += ["::standin::Value %s;" % value,
                      "if (!C::collection_value(%s, %s, %s, %s)) return%s;" % (code, word, arg, value, failed)]
    return lines


def _standin_stored(use, name):
    """The property-bag value a default constructor keeps of an argument
    passed as `name` (a nullable one as `<name>_has_value`, `<name>`: null
    without a value), or None for a parameter that hands nothing in: an
    out parameter (a place the call writes its answer to) and the clean-up
    record of a hand-written member."""
    if use.kind == "nullable":
        if use.element.standin_bag is None:
            return None
        return ("%s_has_value != 0 ? ::standin::Value(%s) : ::standin::Value()"
                % (name, use.element.standin_bag % name))
    return use.standin_bag % name if use.standin_bag else None


def _record_names(use):
    """The names of the trailing result parameters of a delegate."""
    if use.out_record is not None:
        return ["out"]
    if use.kind == "nullable":
        return (["out"] if use.element.out_record is not None else []) + ["present"]
    return []


def generate_standin_class(e, cls):
    ns = "cls_" + cls.interop.rsplit(".", 1)[1]
    e("// %s" % cls.dotnet)
    e("namespace %s {" % ns)
    e("constexpr const char* kType = %s;" % c_string(cls.interop))
    e("constexpr const char* kDotnet = %s;" % c_string(cls.dotnet))
    e("namespace C = ::standin::interop::classes;")
    e()
    forms = dict((d[0], d[1:]) for d in cls.delegates)
    shapes = []

    def delegate(name, names, body, answers=None, reads=()):
        """One delegate in the C form of the class's table; `answers`, the
        result's word (or the class, for a constructor), makes it take a
        scripted answer before its own behaviour; `reads`, its collection
        arguments (_standin_reads), are read before everything else, by
        the default and by hand-written behaviour alike."""
        result, c_params = forms[name]
        params = _standin_param_list(c_params, names)
        e("STANDIN_DELEGATE(kType, %s, %s, (%s), (%s)) {" % (name, result, params, ", ".join(names)))
        for line in _standin_read_lines(reads, name in cls.standin, "" if result == "void" else " {}"):
            e("    " + line)
        if answers is not None:
            shape, lines = _answer(answers, result)
            shapes.append((name,) + shape)
            if lines is None:
                # An exception only, raised by take_answer.
                e("    if (::standin::take_answer(kDotnet, %s)) return%s;"
                  % (c_string(name), "" if result == "void" else " {}"))
            else:
                e("    if (const ::standin::Answer answer = ::standin::take_answer(kDotnet, %s)) {" % c_string(name))
                e("        if (answer.raised) return%s;" % ("" if result == "void" else " {}"))
                for line in lines:
                    e("        " + line)
                e("    }")
        if name in cls.standin:
            call = "::standin::behaviour::%s(%s)" % (cls.standin[name], ", ".join(names))
            e("    return %s;" % call if result != "void" else "    %s;" % call)
        else:
            for line in body:
                e("    " + line)
        e("}")
        e("static_assert(std::is_same_v<decltype(&%s), ::velmora::forms::%s>);" % (name, form_alias(cls, name)))
        e()

    for overload in cls.constructors:
        reads, read = _standin_reads(overload.params)
        stored = [(p, read.get(i) or _standin_stored(p.type, "a%d" % i)) for i, p in enumerate(overload.params)]
        bag = ", ".join("{%s, %s}" % (c_string(camel_case(p.keyword)), value)
                        for p, value in stored if value is not None)
        delegate(overload.delegate, param_names(overload.params, False),
                 ["return C::construct(kDotnet, {%s});" % bag], cls, reads)
    for method in cls.methods:
        for overload in method.overloads:
            result = forms[overload.delegate][0]
            body = []
            if not overload.static:
                body.append("if (!C::live_receiver(self)) return%s;" % (
                    "" if result == "void" else " " + (overload.result.standin_zero or "{}")))
            body += _out_defaults(overload.params)
            body += _default_result(overload.result)
            delegate(overload.delegate,
                     param_names(overload.params, not overload.static) + _record_names(overload.result),
                     body, overload.result, _standin_reads(overload.params)[0])
    for prop in cls.properties:
        use = prop.type
        if use.kind == "nullable":
            body = ["const std::optional<::standin::Value> value = C::read(self, %s);" % c_string(prop.name),
                    "const bool has = value && !std::holds_alternative<std::monostate>(*value);",
                    "if (present) *present = has ? 1 : 0;"]
            if use.element.out_record is not None:
                body.append("if (out) { %s }" % (use.element.standin_fill % {"value": "value", "out": "out"}))
            else:
                body.append("return %s;" % (use.element.standin_get % "value"))
        elif use.standin_fill is not None:
            body = ["if (out) { %s }" % (use.standin_fill % {"value": "C::read(self, %s)" % c_string(prop.name),
                                                             "out": "out"})]
        elif use.out_record is not None:
            body = ["C::read_interface(self, %s, out);" % c_string(prop.name)]
        else:
            body = ["return %s;" % (use.standin_get % ("C::read(self, %s)" % c_string(prop.name)))]
        delegate("get_" + prop.name, ["self"] + _record_names(use), body, use)
        if not prop.settable:
            continue
        if use.kind == "nullable":
            delegate("set_" + prop.name, ["self", "has_value", "value"],
                     ["C::write(self, %s, has_value != 0 ? ::standin::Value(%s) : ::standin::Value());"
                      % (c_string(prop.name), use.element.standin_bag % "value")], VOID)
        elif use.standin_read is not None:
            delegate("set_" + prop.name, ["self", "value"],
                     ["C::write(self, %s, std::move(read));" % c_string(prop.name)], VOID,
                     [(use, "value", "read")])
        else:
            delegate("set_" + prop.name, ["self", "value"],
                     ["C::write(self, %s, %s);" % (c_string(prop.name), use.standin_bag % "value")], VOID)
    for prop in cls.statics:
        delegate("getsa_" + prop.name, _record_names(prop.type), _default_result(prop.type), prop.type)
    if cls.indexer is not None:
        _standin_indexer(cls, delegate)
    if cls.writable_points:
        _standin_point_writers(cls, delegate)
    # Type operations: a reference class hands over a bare handle where the
    # other kinds hand over a HandleArg.
    delegate("btp_TypeOf", ["out"], ["return ::standin::interop::type_of(kDotnet, out);"])
    if cls.kind != "static":
        delegate("btp_CastTo", ["operand", "out"],
                 ["return ::standin::interop::cast(kDotnet, operand, out, true);"])
        if cls.kind != "interface":
            delegate("btp_ReInterpretObj", ["object", "out"],
                     ["return ::standin::interop::reinterpret(kDotnet, object, out);"])
        if cls.kind in ("class", "abstract"):
            arg = ["const HandleArg arg{0, static_cast<std::intptr_t>(operand)};"]
            delegate("btp_CastAs", ["operand", "out"],
                     arg + ["return ::standin::interop::cast(kDotnet, &arg, out, false);"])
            delegate("btp_IsAssignable", ["operand"],
                     arg + ["return ::standin::interop::assignable(kDotnet, &arg);"])
        else:
            delegate("btp_CastAs", ["operand", "out"],
                     ["return ::standin::interop::cast(kDotnet, operand, out, false);"])
            delegate("btp_IsAssignable", ["operand"],
                     ["return ::standin::interop::assignable(kDotnet, operand);"])
    if shapes:
        e("// The scripted answers each delegate's result takes.")
        e("const ::standin::AnswerShape kAnswers[] = {")
        for name, accepts, low, high, target, shown in shapes:
            e("    {%s, %s, %s, %s, %s, %s}," % (c_string(name), accepts, low, high,
                                             c_string(target) if target else "nullptr", c_string(shown)))
        e("};")
        e("[[maybe_unused]] const bool kAnswersRegistered =")
        e("    (::standin::register_answer_shapes(kDotnet, kAnswers, sizeof kAnswers / sizeof kAnswers[0]), true);")
    e("}  // namespace %s" % ns)
    e()


# The result of a setter: takes only an exception as its answer.
VOID = TypeUse("void", "void", c_result="void", standin_zero="")

_INT64_RANGE = ("std::numeric_limits<std::int64_t>::min()", "std::numeric_limits<std::int64_t>::max()")


def _int_range(c_type):
    if c_type == "std::uint64_t":
        return ("0", _INT64_RANGE[1])
    return ("std::numeric_limits<%s>::min()" % c_type, "std::numeric_limits<%s>::max()" % c_type)


def _answer_accepts(use):
    """What answers a result word takes: (mask names, (min, max), target or
    None, the result as messages show it).  An exception fits every one."""
    kind = use.kind
    if kind == "number":
        if use.c_result in ("double", "float"):
            return ["Int", "Double"], _INT64_RANGE, None, use.word
        return ["Int"], _int_range(use.c_result), None, use.word
    if kind == "bool":
        return ["Bool"], _INT64_RANGE, None, "bool"
    if kind == "str":
        return ["Str"], _INT64_RANGE, None, "str"
    if kind == "char":
        return ["Int"], _int_range("std::uint16_t"), None, "char"
    if kind == "timedelta":
        return ["Int"], _INT64_RANGE, None, "timedelta"
    if kind == "datetime":
        # The binary form: ticks with the kind in the top two bits.
        return ["Int"], _INT64_RANGE, None, "datetime"
    if kind == "uuid":
        # 32 hexadecimal digits: the 16 bytes in .NET's order (bytes_le).
        return ["Str"], _INT64_RANGE, None, "uuid"
    if kind == "enum":
        return ["Int"], _int_range("std::int32_t"), None, use.target.dotnet
    if kind in ("class", "interface"):
        return ["Null", "Object"], _INT64_RANGE, use.target.dotnet, use.target.dotnet
    if kind == "value":
        return ["Object"], _INT64_RANGE, use.target.dotnet, use.target.dotnet
    if kind == "object":
        return ["Null", "Object"], _INT64_RANGE, None, "object"
    if kind == "stream":
        return ["Null", "Object"], _INT64_RANGE, "System.IO.Stream", "System.IO.Stream"
    if kind == "collection":
        return ["Null", "Object"], _INT64_RANGE, None, use.word
    if kind == "pending":
        return ["Null"], _INT64_RANGE, None, use.word
    if kind == "nullable":
        masks, bounds, target, shown = _answer_accepts(use.element)
        return (["Null"] + masks if masks else ["Null"]), bounds, target, "nullable " + shown
    return [], _INT64_RANGE, None, use.word


def _answer(use, result):
    """The shape of a delegate's scripted answers and the statements that
    return the answer (`answer.value`) as its result."""
    if isinstance(use, Class):
        shape = ("::standin::kAnswerObject",) + _INT64_RANGE + (use.dotnet, use.dotnet)
        return shape, ["return C::handle_of(answer.value);"]
    masks, bounds, target, shown = _answer_accepts(use)
    accepts = " | ".join("::standin::kAnswer%s" % m for m in masks) or "0"
    shape = (accepts,) + bounds + (target, shown)
    done = "return;" if result == "void" else "return {};"
    if not masks:
        return shape, None
    value = "answer.value"
    if use.kind == "nullable":
        element = use.element
        lines = ["const bool has = !std::holds_alternative<std::monostate>(*answer.value);",
                 "if (present) *present = has ? 1 : 0;"]
        if element.out_record is not None:
            if element.standin_fill is None:
                return shape, lines + [done]
            return shape, lines + ["if (out) { %s }" % (element.standin_fill % {"value": value, "out": "out"}),
                                   done]
        if element.standin_get is None:
            return shape, lines + [done]
        return shape, lines + ["return %s;" % (element.standin_get % value)]
    if use.kind in ("datetime", "uuid"):
        return shape, [use.standin_fill % {"value": value, "out": "out"}, done]
    if use.out_record is not None:
        if use.kind in ("interface",) or (use.kind == "pending" and use.out_record == "InterfaceResult"):
            return shape, ["C::interface_of(%s, out);" % value, done]
        if use.out_record == "ResultRecord":
            return shape, ["C::fill_record(%s, out);" % value, done]
        return shape, [done]
    if use.standin_get is None:
        return shape, [done]
    return shape, ["return %s;" % (use.standin_get % value)]


def _standin_indexer(cls, delegate):
    """The indexer over the receiver's items (class_support.h)."""
    use = cls.element
    if use.out_record is not None:
        got = ["C::interface_of(value, out);"]
    else:
        got = ["if (out) *out = %s;" % (use.standin_get % "value")]
    delegate("btp_SqGetItem", ["self", "index", "out"],
             ["std::optional<::standin::Value> value;",
              "const std::int32_t status = C::indexer_read(self, index, &value);",
              "if (status == 0) {"] + ["    " + line for line in got] + ["}", "return status;"])
    if use.out_record is not None:
        delegate("btp_SqGetItemNoCheck", ["self", "index", "out"],
                 ["C::interface_of(C::indexer_read_unchecked(self, index), out);"])
    else:
        delegate("btp_SqGetItemNoCheck", ["self", "index"],
                 ["return %s;" % (use.standin_get % "C::indexer_read_unchecked(self, index)")])
    if not cls.writable_indexer:
        return
    names = use.standin_names("value")
    stored = use.standin_bag % "value"
    delegate("btp_SqSetItem", ["self", "index"] + names, ["return C::indexer_write(self, index, %s);" % stored])
    delegate("btp_SqSetItemNoChek", ["self", "index"] + names,
             ["C::indexer_write_unchecked(self, index, %s);" % stored])
    # Declined: the caller assigns item by item.
    delegate("btp_MpSetItemsInfinite", ["self", "source", "start", "count", "step"],
             ["return C::live_receiver(self) ? 0 : -1;"])


def _standin_point_writers(cls, delegate):
    """The point list's writers over the receiver's points (point_list.h)."""
    code = "::velmora::generic::k%s" % cls.point_code
    delegate("btp_SqSetItem", ["self", "index", "point"],
             ["return ::standin::interop::point_list::set_item(%s, self, index, point);" % code])
    delegate("btp_SqSetItemNoChek", ["self", "index", "point"],
             ["::standin::interop::point_list::set_item_no_check(%s, self, index, point);" % code])
    delegate("btp_MpSetItemsSizable", ["self", "source", "start", "count", "step", "length"],
             ["return ::standin::interop::point_list::set_items(%s, self, source, start, count, step);" % code])


def _default_result(use):
    """A delegate without hand-written behaviour: the zero value of its
    result, or a new object of its declared class."""
    if use.kind == "nullable":
        if use.element.out_record is not None:
            return ["if (present) *present = 0;", "if (out) { %s }" % (use.element.standin_clear % {"out": "out"})]
        return ["if (present) *present = 0;", "return %s;" % use.standin_zero]
    if use.out_record is not None:
        return ["if (out) { %s }" % (use.standin_clear % {"out": "out"})]
    if use.is_void:
        return []
    if use.kind in ("class", "value"):
        return ["return C::new_object_handle(%s);" % c_string(use.target.dotnet)]
    return ["return %s;" % use.standin_zero]
