"""The module side of a wrapper class as data: its ClassRecord, one record
per member and its tables, over the engine of runtime/family.h.  Used by
bindgen.py; standard library only."""

from classgen import GENERIC_REFERENCE_KINDS, PLEXOR_REFERENCES, c_string, form_alias

NUMBER_WORDS = {
    "float": "Float64", "double": "Float64", "float32": "Float32", "int8": "Int8", "uint8": "Uint8",
    "int16": "Int16", "uint16": "Uint16", "int32": "Int32", "uint32": "Uint32",
    "int64": "Int64", "uint64": "Uint64",
}
PLAIN_WORDS = {"bool": "kWordBool", "char": "kWordChar", "str": "kWordStr", "bytes": "kWordBytes",
               "stream": "kWordStream", "datetime": "kWordDateTime", "object": "kWordObject",
               "timedelta": "kWordTimeSpan", "decimal": "kWordDecimal", "uuid": "kWordGuid"}
PLAIN_RESULTS = {"void": "kResultNone", "bool": "kResultBool", "char": "kResultChar",
                 "str": "kResultObject", "bytes": "kResultObject", "stream": "kResultStream",
                 "datetime": "kResultDateTime", "timedelta": "kResultTimeSpan",
                 "decimal": "kResultDecimal", "uuid": "kResultGuid", "object": "kResultVariant"}
CLASS_KINDS = {"class": "reference", "abstract": "abstract_reference", "interface": "interface",
               "value": "value", "static": "static_class"}


def _ident(text):
    return "".join(ch if ch.isalnum() else "_" for ch in text)


class Locals(object):
    """The records a translation unit defines for itself (composite and
    pending words and results, keyword and parameter lists), each once."""

    def __init__(self):
        self.lines = []
        self.names = {}

    def define(self, key, name, text):
        if key not in self.names:
            self.names[key] = name
            self.lines.append(text)
        return self.names[key]

    def qualified(self, expr, scope):
        """`expr` as named outside the file-local namespace `scope`."""
        return scope + "::" + expr if expr in self.names.values() else expr


def word_expr(use, local):
    """The C++ name of the WordSpec of a parameter's word."""
    kind = use.kind
    if kind == "number":
        return "kWord" + NUMBER_WORDS[use.word]
    if use.word in PLAIN_WORDS:
        return PLAIN_WORDS[use.word]
    if kind in ("enum", "class", "interface", "value"):
        return "k%s_word" % use.target.cpp
    if kind == "pending":
        pending_kind, name, shown = use.target
        maker = {"class": "pending_class_word", "interface": "pending_interface_word"}.get(
            pending_kind, "pending_value_word")
        return "%s<%s>" % (maker, c_string(shown))
    if kind in ("drawing", "sibling"):
        return use.target[0]
    if kind == "collection":
        shown, ident = use.target
        converter = getattr(use, "generic_converter", None)
        if converter is not None:
            name = "kGeneric_%s_word" % ident
            return local.define(("word", use.word), name,
                                "constexpr WordSpec %s = record_word<HandleArg>(%s);" % (name, converter))
        return "pending_interface_word<%s>" % c_string(shown)
    if kind == "nullable":
        element = word_expr(use.element, local)
        name = "kNullable_%s_word" % _ident(use.element.word)
        return local.define(("word", use.word), name,
                            "constexpr WordSpec %s = nullable_word(nullable_from_py, %s);" % (name, element))
    if kind == "out":
        element = use.element
        release = "&%s_Type" % element.target.cpp if element.kind == "class" else "nullptr"
        name = "kOut_%s_word" % _ident(element.word)
        return local.define(("word", use.word), name,
                            "constexpr WordSpec %s = out_word(out_list_from_py, %s, %s, %s);"
                            % (name, word_expr(element, local), result_expr(element, local), release))
    raise ValueError("no word for %r" % use.word)


def result_expr(use, local):
    """The C++ name of the ResultSpec of a result's word."""
    kind = use.kind
    if kind == "number":
        return "kResult" + NUMBER_WORDS[use.word]
    if use.word in PLAIN_RESULTS:
        return PLAIN_RESULTS[use.word]
    if kind in ("enum", "class", "interface", "value"):
        return "k%s_result" % use.target.cpp
    if kind == "pending":
        pending_kind, name, _ = use.target
        maker = "pending_record_result" if pending_kind == "interface" else "pending_handle_result"
        return "%s<%s>" % (maker, c_string(name))
    if kind == "drawing":
        return use.target[1]
    if kind == "collection" and use.c_result == "ClrHandle":
        # An array: the returned handle wrapped as the declared array type.
        if getattr(use, "generic_result", None) is not None:
            generic_kind, code, _ = use.generic_result
            local_name = "kGeneric_%s_result" % use.target[1]
            return local.define(("result", use.word), local_name,
                                "constexpr ResultSpec %s = array_result("
                                "&::velmora::generic::generic_type_of<::velmora::generic::%s, "
                                "::velmora::generic::k%s>);" % (local_name, generic_kind, code))
        local_name = "kPending_%s_result" % use.target[1]
        return local.define(("result", use.word), local_name,
                            "constexpr ResultSpec %s = pending_array_result(%s);"
                            % (local_name, c_string(use.word)))
    if kind == "collection" and getattr(use, "generic_result", None) is not None:
        generic_kind, code, interface = use.generic_result
        local_name = "kGeneric_%s_result" % use.target[1]
        return local.define(("result", use.word), local_name,
                            "constexpr ResultSpec %s = collection_result(%s, "
                            "&::velmora::generic::generic_type_of<::velmora::generic::%s, ::velmora::generic::k%s>);"
                            % (local_name, "true" if interface else "false", generic_kind, code))
    if kind == "collection":
        shown, ident = use.target
        local_name = "kPending_%s_result" % ident
        return local.define(("result", use.word), local_name,
                            "constexpr ResultSpec %s = pending_collection_result(%s);"
                            % (local_name, c_string(use.word)))
    if kind == "nullable":
        local_name = "kNullable_%s_result" % _ident(use.element.word)
        return local.define(("result", use.word), local_name,
                            "constexpr ResultSpec %s = nullable_result_spec(%s);"
                            % (local_name, result_expr(use.element, local)))
    raise ValueError("no result for %r" % use.word)


def keywords_expr(params, local):
    names = [p.keyword for p in params]
    key = ("kw",) + tuple(names)
    name = "kKeywords_" + ("_".join(names) if names else "none")
    if len(name) > 60:
        name = "kKeywords_%d" % len(local.names)
    return local.define(key, name, "constexpr const char* const %s[] = {%s};"
                        % (name, ", ".join([c_string(n) for n in names] + ["nullptr"])))


def params_expr(params, local):
    if not params:
        return "nullptr"
    words = [word_expr(p.type, local) for p in params]
    key = ("params",) + tuple(words)
    name = "kParams_%d" % len(local.names)
    return local.define(key, name, "constexpr const WordSpec* %s[] = {%s};"
                        % (name, ", ".join("&" + w for w in words)))


def slot_of(cls, delegate):
    for number, (name, _, _) in enumerate(cls.delegates):
        if name == delegate:
            return number
    raise ValueError(delegate)


def member_name(cls, python):
    return "k%s_m_%s" % (cls.cpp, python)


def property_name(cls, python):
    return "k%s_p_%s" % (cls.cpp, python)


def overload_line(cls, overload, local, is_static, result):
    return "    {%d, %d, %s, %s, %s, %s, invoke<forms::%s>, %s}," % (
        slot_of(cls, overload.delegate), len(overload.params), "true" if is_static else "false",
        keywords_expr(overload.params, local), params_expr(overload.params, local),
        "&" + result_expr(result, local) if result is not None else "nullptr",
        form_alias(cls, overload.delegate), c_string(overload.delegate))


def member_parts(cls):
    """(MemberSpec name, overloads, static, takes arguments, python name)
    of every generated method; a mixed method is two parts."""
    parts = []
    for method in cls.methods:
        if method.python in cls.hand_written:
            continue
        if method.mixed:
            for static in (True, False):
                part = method.part(static)
                parts.append((member_name(cls, part.python), part, static, method.python))
        else:
            parts.append((member_name(cls, method.python), method, method.static, method.python))
    return parts


def extern_members(cls):
    """The records other types' tables may reach (the members an interface
    type object repeats; the static part of a mixed method a subclass takes
    as its class form)."""
    if cls.kind != "interface":
        return [member_name(cls, python + "_static") for python in sorted(cls.lent_class_forms)], []
    return ([name for name, _, _, _ in member_parts(cls)],
            [property_name(cls, p.python) for p in cls.properties])


def class_declarations(cls):
    n = cls.cpp
    out = ["\n// %s (%s, %s)\n" % (n, cls.kind, cls.dotnet)]
    out.append("extern PyTypeObject %s_Type;\n" % n)
    out.append("const ClassTable& %s_api();\n" % n)
    out.append("const ApiTableHeader& %s_api_header();\n" % n)
    out.append("bool %s_api_failed(std::string& message);\n" % n)
    out.append("const TypeStatus& %s_status();\n" % n)
    out.append("bool %s_status_failed(std::string& message);\n" % n)
    out.append("bool %s_check();\n" % n)
    if cls.converter:
        out.append("int %s_from_py(PyObject* object, void* out);\n" % n)
        maker = {"interface": "interface_word", "value": "value_type_word"}.get(cls.kind, "class_word")
        out.append("inline constexpr WordSpec k%s_word = %s(%s_from_py);\n" % (n, maker, n))
    # The result record needs no wrap function: a class without one (`no
    # wrap`) is still the declared result of other members.
    if cls.kind == "interface":
        if cls.wrap:
            out.append("PyObject* %s_wrap(const InterfaceResult& result);\n" % n)
        out.append("inline constexpr ResultSpec k%s_result = interface_result_spec(&%s_Type);\n" % (n, n))
    elif cls.kind != "static":
        if cls.wrap:
            out.append("PyObject* %s_wrap(ClrHandle handle);\n" % n)
        out.append("inline constexpr ResultSpec k%s_result = class_result_spec(&%s_Type);\n" % (n, n))
    if cls.has_statics:
        count = len(cls.statics) + len(cls.mixed_methods())
        out.append("extern const StaticAttribute %s_statics[%d];\n" % (n, count))
    if cls.shares:
        out.append("// Its overload attempts (runtime/family.h: try_overload).\n")
    for _, _, function in cls.shares:
        out.append("PyObject* %s(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** error_slot);\n"
                   % function)
    for function in sorted(set(cls.hand_written.values())):
        out.append("PyObject* %s(PyObject* self, PyObject* args, PyObject* kwargs);  // bindings/\n"
                   % function)
    if cls.kind == "interface" and cls.indexer is not None:
        out.append("// Its indexer, whose slots the interfaces repeating it take too.\n")
        out.append("struct SequenceSpec;\n")
        out.append("extern const SequenceSpec %s;\n" % sequence_name(cls))
    members, props = extern_members(cls)
    for name in members:
        out.append("extern const MemberSpec %s;\n" % name)
    for name in props:
        out.append("extern const PropertySpec %s;\n" % name)
    if cls.hand_written:
        out.append("// The slots of its delegates, for the hand-written members.\n")
        out.append("enum : std::uint16_t {\n")
        for number, (name, _, _) in enumerate(cls.delegates):
            out.append("    k%s_%s = %d,\n" % (n, name, number))
        out.append("};\n")
    return "".join(out)


def _status_sources(cls):
    sources = []
    for how, entry in cls.referenced:
        if how == "plexor":
            sources.append(PLEXOR_REFERENCES[entry])
        elif how in GENERIC_REFERENCE_KINDS:
            header = {"generic": "enumerable_header", "readonly_list": "readonly_list_header",
                      "readonly_collection": "readonly_collection_header"}[how]
            sources.append("StatusSource::of_table(::velmora::generic::%s<::velmora::generic::k%s>)"
                           % (header, entry))
        elif how == "status":
            sources.append("StatusSource::of_status(%s_status)" % entry.cpp)
        else:
            sources.append("StatusSource::of_table(%s_api_header)" % entry.cpp)
    return sources


def _wrapped(names, indent, width=100):
    """`names` joined by ", " over lines no wider than `width`."""
    lines, line = [], ""
    for name in names:
        piece = name + ","
        if line and len(indent) + len(line) + 1 + len(piece) > width:
            lines.append(indent + line)
            line = piece
        else:
            line = (line + " " + piece) if line else piece
    if line:
        lines.append(indent + line)
    return lines


def local_scope(cls):
    """The namespace of the records a class's translation unit keeps to
    itself (inside an unnamed one): named after the class, so that the
    sources of a module can be compiled together as one unit."""
    return "%s_local" % cls.cpp


def _open_locals(cls):
    return ["namespace %s {" % local_scope(cls), "namespace {"]


def _close_locals(cls):
    return ["}  // namespace", "}  // namespace %s" % local_scope(cls)]


def sequence_name(cls):
    """The name of the SequenceSpec of a class with an indexer: local, but
    for an interface, whose spec the interfaces repeating it take too."""
    return "%s_sequence" % cls.cpp if cls.kind == "interface" else "kSequence"


def indexer_spec(cls, local):
    """The SequenceSpec of a class with an indexer (runtime/slots.h), or ""."""
    if cls.indexer is None:
        return ""
    if cls.kind == "interface":
        # Its spec is defined outside the file-local records.
        scope = local_scope(cls)
        record = scope + "::kRecord"
        outside = lambda expr: local.qualified(expr, scope)  # noqa: E731
    else:
        record = "kRecord"
        outside = lambda expr: expr  # noqa: E731
    fields = ["&" + record, "&" + outside(result_expr(cls.element, local)),
              "&" + outside(word_expr(cls.element, local)) if cls.writable_indexer else "nullptr"]
    names = ["btp_SqGetItem", "btp_SqGetItemNoCheck"]
    if cls.writable_indexer:
        names += ["btp_SqSetItem", "btp_SqSetItemNoChek", "btp_MpSetItemsInfinite"]
    for name in names:
        fields += [str(slot_of(cls, name)), "invoke<forms::%s>" % form_alias(cls, name)]
    if cls.kind == "interface":
        return "extern constexpr SequenceSpec %s{%s};" % (sequence_name(cls), ", ".join(fields))
    return "constexpr SequenceSpec kSequence{%s};" % ", ".join(fields)


POINT_WRITERS = ("btp_SqSetItem", "btp_SqSetItemNoChek", "btp_MpSetItemsSizable")
POINT_WRITER_FORMS = ("PointSetItemFn", "PointSetItemNoCheckFn", "PointSetItemsSizableFn")


def point_list_records(cls):
    """The point list's descriptor of a carrier (generic/readonly/point_list.h):
    the shared read-only one, or one over the writers of its own table."""
    if cls.points is None:
        return []
    code = "::velmora::generic::k%s" % cls.point_code
    if cls.file_sequence or not cls.writable_points:
        return ["constexpr const CollectionOps& kPointList = ::velmora::generic::kPointListOps<%s>;" % code]
    out = []
    for name, form in zip(POINT_WRITERS, POINT_WRITER_FORMS):
        out.append("static_assert(std::is_same_v<forms::%s, ::velmora::generic::%s>);" % (form_alias(cls, name), form))
    out.append("constexpr ::velmora::generic::PointListWriters kPointWriters{&kRecord, %s};"
               % ", ".join(str(slot_of(cls, name)) for name in POINT_WRITERS))
    out.append("constexpr const CollectionOps& kPointList =")
    out.append("    ::velmora::generic::kWritablePointListOps<%s, kPointWriters>;" % code)
    return out


def uses_generic_words(cls):
    """Whether a member of the class names a collection word that the generic
    catalogue resolves."""
    uses = [p.type for o in cls.constructors for p in o.params]
    for method in cls.methods:
        for overload in method.overloads:
            uses += [p.type for p in overload.params] + [overload.result]
    uses += [p.type for p in cls.properties + cls.statics]
    return any(getattr(u, "generic_converter", None) or getattr(u, "generic_result", None) for u in uses)


def class_source(cls, header_includes):
    """The translation unit of one class."""
    n = cls.cpp
    e = []
    for include in header_includes:
        e.append("#include %s" % c_string(include))
    if cls.indexer is not None or cls.indexer_from is not None:
        e.append("#include \"runtime/slots.h\"")
    if cls.points is not None:
        e.append("#include \"generic/readonly/point_list.h\"")
    if cls.collection:
        e.append("#include \"generic/readonly/counted_collection.h\"")
    if cls.iterates is not None or any(how in GENERIC_REFERENCE_KINDS for how, _ in cls.referenced) or \
            any(expr.startswith("::velmora::generic::") for expr, _, _ in cls.interfaces) or \
            uses_generic_words(cls):
        e.append("#include \"generic/enumerable/converters.h\"")
        e.append("#include \"generic/enumerable/generic_types.h\"")
        e.append("#include \"generic/list/list_converters.h\"")
        e.append("#include \"generic/readonly/readonly_converters.h\"")
    e += ["", "#include \"runtime/interop_tables.h\"", "#include \"runtime/streams.h\"",
          "", "namespace velmora {", ""] + _open_locals(cls) + [""]
    local = Locals()
    scope = local_scope(cls)

    def outside(name):
        """A file-local record as the definitions outside its namespace name it."""
        return "%s::%s" % (scope, name)

    body = []  # after the locals
    count = len(cls.delegates)
    kind = CLASS_KINDS[cls.kind]
    e.append("constexpr const char* const kNames[] = {")
    e += _wrapped([c_string(d) for d, _, _ in cls.delegates], "    ")
    e.append("};")
    e.append("constexpr ClassRecord kRecord{&%s_Type, %s, %s_api, %s_check, %d, ClassKind::%s};"
             % (n, c_string(cls.name), n, n, count, kind))
    e.append("")
    e += _close_locals(cls)
    e.append("")
    e.append("VELMORA_CLASS_TABLE_FUNCTIONS(%s, %d, %s, %s%s)"
             % (n, count, c_string(cls.interop), outside("kNames"),
                "".join(", " + x for x in _status_sources(cls))))
    if cls.converter:
        helper = {"interface": "interface_record_from_py", "value": "value_record_from_py"}.get(
            cls.kind, "class_record_from_py")
        e.append("int %s_from_py(PyObject* object, void* out) { return %s(object, out, %s); }"
                 % (n, helper, outside("kRecord")))
    if cls.wrap:
        if cls.kind == "interface":
            e.append("PyObject* %s_wrap(const InterfaceResult& result) {" % n)
            e.append("    return wrap_polymorphic(result.handle, result.type_token, &%s_Type);" % n)
            e.append("}")
        else:
            e.append("PyObject* %s_wrap(ClrHandle handle) { return wrap_handle(handle, &%s_Type); }" % (n, n))
    e.append("")
    # Members.
    externs, extern_props = extern_members(cls)
    # Every overload of the class in one table; each member names its run.
    specs = ["const OverloadSpec kOverloads[] = {"]
    runs = []
    position = 0
    if cls.constructors:
        for overload in cls.constructors:
            specs.append(overload_line(cls, overload, local, False, None))
        runs.append(("kInit", position, len(cls.constructors), False))
        position += len(cls.constructors)
    for name, method, static, python in member_parts(cls):
        for overload in method.overloads:
            specs.append(overload_line(cls, overload, local, static, overload.result))
        runs.append((name, position, len(method.overloads), static))
        position += len(method.overloads)
    specs.append("};")
    if position == 0:
        specs = []
    members = []
    for name, start, length, static in runs:
        qualify = outside if name in externs else (lambda record: record)
        text = "const MemberSpec %s{&%s, %s + %d, %d, %s};" % (
            name, qualify("kRecord"), qualify("kOverloads"), start, length, "true" if static else "false")
        if name == "kInit":
            specs.append(text)
        else:
            members.append((name, text))
    props = []
    for prop in cls.properties + cls.statics:
        static = prop.static
        get = ("getsa_" if static else "get_") + prop.name
        settable = getattr(prop, "settable", False)
        set_ = "set_" + prop.name
        name = ("k%s_s_%s" % (n, prop.python)) if static else property_name(cls, prop.python)
        if name in extern_props:
            qualify = lambda record: local.qualified(record, scope)  # noqa: E731
            record = outside("kRecord")
        else:
            qualify, record = (lambda record: record), "kRecord"
        props.append((name, "const PropertySpec %s{&%s, %s, %d, %s, &%s, %s, invoke<forms::%s>, %s, %s, %s};"
                      % (name, record, c_string(prop.python), slot_of(cls, get),
                         str(slot_of(cls, set_)) if settable else "kNoSlot",
                         qualify(result_expr(prop.type, local)),
                         "&" + qualify(word_expr(prop.type, local)) if settable else "nullptr",
                         form_alias(cls, get),
                         "invoke<forms::%s>" % form_alias(cls, set_) if settable else "nullptr",
                         c_string(get), "true" if static else "false")))
    sequence = indexer_spec(cls, local)
    e += _open_locals(cls) + [""]
    e += local.lines
    e += specs
    if sequence and cls.kind != "interface":
        e.append(sequence)
    e += point_list_records(cls)
    for name, text in members:
        if name not in externs:
            e.append(text)
    for name, text in props:
        if name not in extern_props:
            e.append(text)
    e += [""] + _close_locals(cls) + [""]
    if sequence and cls.kind == "interface":
        e.append(sequence)
    for name, text in members:
        if name in externs:
            e.append(text)
    for name, text in props:
        if name in extern_props:
            e.append(text)
    by_name = dict((m.name, m) for m in cls.methods)
    if cls.shares:
        e.append("")
        e.append("// The overloads its subclasses' methods of the same name also take.")
    for method_name, index, function in cls.shares:
        spec = member_name(cls, by_name[method_name].python)
        e.append("PyObject* %s(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** error_slot) {"
                 % function)
        e.append("    return try_overload(%s, %d, self, args, kwargs, error_slot);"
                 % (spec if spec in externs else outside(spec), index))
        e.append("}")
    e.append("")
    e += _open_locals(cls)
    e.append("")
    for method_name, functions in sorted(cls.inherits.items()):
        python = by_name[method_name].python
        spec = member_name(cls, python)
        e.append("// %s: its own overloads, then those it inherits." % python)
        e.append("const OverloadAttemptFn %s_inherited[] = {%s};" % (spec, ", ".join(functions)))
        e.append("PyObject* %s_entry(PyObject* self, PyObject* args, PyObject* kwargs) {" % spec)
        e.append("    return call_member_with_attempts(%s, %s_inherited, self, args, kwargs);" % (spec, spec))
        e.append("}")
        e.append("")
    if cls.kind == "interface":
        methods, properties = cls.all_interface_members()
    else:
        methods, properties = cls.methods, cls.properties
    operand = "class_handle" if cls.kind in ("class", "abstract") else "handle_arg"
    e.append("constexpr CastingType kCasting{&%s_Type, %s_check, table_casting_delegates<%s_api, ClassKind::%s>,"
             % (n, n, n, kind))
    e.append("                           CastOperand::%s, CastOperand::%s, %s};"
             % (operand, operand, "false" if cls.kind in ("interface", "static") else "true"))
    e.append("")
    e.append("PyMethodDef kMethods[] = {")
    enter_exit = ["    {\"__enter__\", return_self, METH_NOARGS, nullptr},",
                  "    {\"__exit__\", dispose_on_exit, METH_VARARGS, nullptr},"] if cls.disposable else []
    # A sequence's methods head the table; `disposable first` puts
    # __enter__ and __exit__ right after them (the map's order; the TAB
    # reader's index ... contains, then the context manager, then its
    # openers).
    if cls.points is not None:
        e.append("    VELMORA_POINT_LIST_METHODS(kPointList),")
    if cls.disposable_first:
        e.extend(enter_exit)
    hand_written = dict(cls.hand_written)
    for method in methods:
        if method.mixed or method.name in getattr(method.owner, "class_forms", {}):
            continue  # a _MixMethodDescrType, installed with the statics
        owner = method.owner
        replaced = owner.hand_written.get(method.python)
        flags = " | METH_STATIC" if method.static else ""
        if replaced is not None:
            hand_written.pop(method.python, None)
            e.append("    {%s, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(%s)), "
                     "METH_VARARGS | METH_KEYWORDS%s, nullptr}," % (c_string(method.python), replaced, flags))
            continue
        spec = member_name(owner, method.python)
        if method.name in owner.inherits and owner is cls:
            e.append("    {%s, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(%s_entry)), "
                     "METH_VARARGS | METH_KEYWORDS%s, nullptr}," % (c_string(method.python), spec, flags))
            continue
        if method.takes_arguments:
            e.append("    {%s, method_function<%s>(), kArgsFlags%s, nullptr},"
                     % (c_string(method.python), spec, flags))
        else:
            e.append("    {%s, method_entry_noargs<%s>, METH_NOARGS%s, nullptr},"
                     % (c_string(method.python), spec, flags))
    for python, function in sorted(hand_written.items()):
        e.append("    {%s, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(%s)), "
                 "METH_VARARGS | METH_KEYWORDS, nullptr}," % (c_string(python), function))
    if cls.collection:
        e.append("    VELMORA_COLLECTION_COMMON_METHODS(::velmora::generic::kCountedCollectionOps<"
                 "::velmora::generic::k%s>)," % cls.iterates)
    if not cls.disposable_first:
        e.extend(enter_exit)
    # A described method named get_type (the MapInfo Column's static
    # GetType) takes the place of the family's.
    if not any(m.python == "get_type" for m in methods):
        e.append("    {\"get_type\", %s, METH_NOARGS, nullptr},"
                 % ("struct_get_type" if cls.kind == "value" else "class_get_type"))
    if cls.kind == "static":
        e.append("    VELMORA_STATIC_CLASS_CASTING_METHODS(kCasting),")
    else:
        e.append("    VELMORA_CLASS_CASTING_METHODS(kCasting),")
    e.append("    {nullptr, nullptr, 0, nullptr},")
    e.append("};")
    e.append("")
    e.append("PyGetSetDef kGetSet[] = {")
    if cls.points is not None:
        e.append("    VELMORA_POINT_LIST_GETSET(kPointList),")
    for prop in properties:
        setter = "property_set" if (prop.settable and prop.owner is cls) else "nullptr"
        e.append("    {const_cast<char*>(%s), property_get, %s, nullptr, const_cast<PropertySpec*>(&%s)},"
                 % (c_string(prop.python), setter, property_name(prop.owner, prop.python)))
    if cls.collection:
        e.append("    VELMORA_COLLECTION_LENGTH_GETSET(::velmora::generic::kCountedCollectionOps<"
                 "::velmora::generic::k%s>)," % cls.iterates)
    e.append("    {nullptr, nullptr, nullptr, nullptr, nullptr},")
    e.append("};")
    mixed = cls.mixed_methods()
    if mixed:
        # The descriptors call their definitions with a tuple and a dict
        # (runtime/descriptors.h): positional and keyword arguments, never
        # the vector call.
        e.append("")
        e.append("PyMethodDef kMixed[] = {")

        def mixed_entry(python, spec, static, takes_arguments):
            flags = " | METH_STATIC" if static else ""
            if takes_arguments:
                e.append("    {%s, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_entry<%s>)), "
                         "METH_VARARGS | METH_KEYWORDS%s, nullptr}," % (c_string(python), spec, flags))
            else:
                e.append("    {%s, method_entry_noargs<%s>, METH_NOARGS%s, nullptr},"
                         % (c_string(python), spec, flags))

        for method in mixed:
            lender = cls.class_forms.get(method.name)
            if lender is not None:
                # The class form is the lender's static part (its table and
                # check); the instance form this class's own overloads.
                mixed_entry(method.python, member_name(lender, method.python + "_static"), True,
                            [m for m in lender.methods if m.name == method.name][0].part(True).takes_arguments)
                mixed_entry(method.python, member_name(cls, method.python), False, method.takes_arguments)
                continue
            for part in (method.part(True), method.part(False)):
                mixed_entry(method.python, member_name(cls, part.python), part.static, part.takes_arguments)
        e.append("};")
    if cls.statics:
        e.append("")
        e.append("PyGetSetDef kStatics[] = {")
        for prop in cls.statics:
            e.append("    {const_cast<char*>(%s), property_get, nullptr, nullptr, const_cast<PropertySpec*>(&k%s_s_%s)},"
                     % (c_string(prop.python), n, prop.python))
        e.append("};")
    e.append("")
    e += _close_locals(cls)
    if cls.statics or mixed:
        e.append("")
        e.append("const StaticAttribute %s_statics[%d] = {" % (n, len(cls.statics) + len(mixed)))
        for number, prop in enumerate(cls.statics):
            e.append("    {%s, &%s[%d]}," % (c_string(prop.python), outside("kStatics"), number))
        for number, method in enumerate(mixed):
            e.append("    {%s, nullptr, &%s[%d], &%s[%d]},"
                     % (c_string(method.python), outside("kMixed"), 2 * number, outside("kMixed"), 2 * number + 1))
        e.append("};")
    if cls.stream:
        base = "&StreamWrapper_Type"
        wrapper_kind = "WrapperKind::stream"
    else:
        base = "&%s_Type" % cls.base.cpp if cls.base is not None else "nullptr"
        wrapper_kind = "WrapperKind::value" if cls.kind == "value" else "WrapperKind::reference"
    init = "init_entry<%s>" % outside("kInit") if cls.constructors else "no_constructor_init"
    e.append("")
    made = "make_class_type(%s, %s, %s, %s, %s, class_new<%s_check%s>, %s)" % (
        c_string(cls.full_name), wrapper_kind, base, outside("kMethods"), outside("kGetSet"), n,
        ", true" if cls.stream else "", init)
    # The indexer slots: its own, or those of the interface it repeats that
    # lends them (their functions call that interface's delegates).
    indexer = None
    if cls.indexer is not None:
        own = sequence_name(cls)
        indexer = (own if cls.kind == "interface" else outside(own), "true" if cls.writable_indexer else "false")
    elif cls.indexer_from is not None:
        indexer = (sequence_name(cls.indexer_from), "true" if cls.indexer_from.writable_indexer else "false")
    if cls.points is not None:
        # A point list: its sequence and mapping slots, and iteration through
        # the Enumerable table of its element.
        e.append("PyTypeObject %s_Type = ::velmora::generic::with_point_list_slots<::velmora::generic::k%s, "
                 "%s, %s>(" % (n, cls.point_code, outside("kPointList"),
                                "true" if cls.writable_points else "false"))
        e.append("    %s);" % made)
    elif cls.collection:
        # A counted collection: its length, membership, concatenation and
        # repetition slots, and iteration through the Enumerable table.
        e.append("PyTypeObject %s_Type = ::velmora::generic::with_counted_collection_slots<"
                 "::velmora::generic::k%s>(" % (n, cls.iterates))
        e.append("    %s);" % made)
    elif cls.iterates is not None:
        # An enumerable: iteration through the Enumerable table of its element.
        if indexer is not None:
            made = "with_indexer_slots(%s, &indexer_sequence_methods<%s, %s>, " \
                   "&indexer_mapping_methods<%s, %s>)" % ((made,) + indexer * 2)
        e.append("PyTypeObject %s_Type = ::velmora::generic::with_enumerable_iteration<::velmora::generic::k%s>(" %
                 (n, cls.iterates))
        e.append("    %s);" % made)
    elif indexer is not None:
        e.append("PyTypeObject %s_Type = with_indexer_slots(" % n)
        e.append("    %s," % made)
        e.append("    &indexer_sequence_methods<%s, %s>, &indexer_mapping_methods<%s, %s>);" % (indexer * 2))
    else:
        e.append("PyTypeObject %s_Type = make_class_type(%s, %s, %s, %s, %s," % (
            n, c_string(cls.full_name), wrapper_kind, base, outside("kMethods"), outside("kGetSet")))
        e.append("                                     class_new<%s_check%s>, %s);"
                 % (n, ", true" if cls.stream else "", init))
    e.append("")
    e.append("}  // namespace velmora")
    return "\n".join(e) + "\n"
