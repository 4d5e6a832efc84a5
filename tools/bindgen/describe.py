"""Reads the compact module descriptions (bindings/<area>/<module>.bind) and
the stand-in behaviour files (standin/interop/behaviour/<area>_<module>.standin)
into the dicts that bindgen.Module and classgen.Class take.

A description states what the library's tables give and nothing the
generator can work out: delegate names and order, interop type names, the
parent module, the enumeration delegates, Python names that are the
mechanical snake case and the TypeStatus sources that follow from the base,
the repeated interfaces and disposability all come from here.  The format is
described in tools/bindgen/README.md.  Standard library only; Python 3.6 and
later.
"""
import os
import re

from classgen import DOTTED, IDENTIFIER, PLEXOR_TYPES, SNAKE, DescriptionError

CODE = re.compile(r"^[0-9A-F]{8}$")
MEMBER = r"[A-Z][A-Za-z0-9]*"
# A type word: a name, a dotted full name, or colon-separated parts
# (nullable:int32, out:Widget, pending:class:Extent).
WORD = r"[A-Za-z_][A-Za-z0-9_.]*(?::[A-Za-z_][A-Za-z0-9_.]*)*"
PYTHON = r"(?:\s+as\s+(\S+))?"

METHOD_LINE = re.compile(r"^(static\s+)?(%s)\s*\((.*)\)\s*(?:->\s*(\S+))?%s$" % (MEMBER, PYTHON))
PROPERTY_LINE = re.compile(r"^(static\s+)?(%s)\s*:\s*(\S+)\s*\{\s*get\s*(?:;\s*(set)\s*)?;?\s*\}%s$"
                           % (MEMBER, PYTHON))
INDEXER_LINE = re.compile(r"^(%s)(?:\s*\{\s*get\s*(?:;\s*(set)\s*)?;?\s*\})?$" % WORD)
PARAM = re.compile(r"^(\S+)\s*:\s*(\S+)$")
WORD_ONLY = re.compile(r"^%s$" % WORD)
ENUM_MEMBER = re.compile(r"^(\S+)\s*=\s*(\S+)$")
UPPER_SNAKE = re.compile(r"^[A-Z_][A-Z0-9_]*$")
INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1

CLASS_HEADERS = {
    "class": "class",
    "abstract class": "abstract",
    "static class": "static",
    "interface": "interface",
    "value type": "value",
}
ENUM_HEADERS = ("IntEnum", "IntFlag")
# The widths an enumeration's values cross in (`width <name>`), with their
# ranges; int32 unless a description says otherwise.
ENUM_WIDTHS = {"int32": (-2 ** 31, 2 ** 31 - 1), "uint32": (0, 2 ** 32 - 1), "uint8": (0, 2 ** 8 - 1)}
MODULE_HEADERS = {"module": "leaf", "package": "package"}
HEADER_WORDS = sorted(list(CLASS_HEADERS) + list(ENUM_HEADERS) + list(MODULE_HEADERS),
                      key=len, reverse=True)

# Delegate-table sections, in the order the table takes them.
SECTIONS = ("constructor", "method", "property", "static property")

# The runtime's IDisposable table, the last TypeStatus source of every
# disposable class.  (A stream class's base, _StreamWrapper, gives
# status:_StreamWrapper as any base gives its status.)
DISPOSABLE_TABLE = "table:SiApiDisposable"


# ---------------------------------------------------------------------------
# Lines

class Line(object):
    def __init__(self, number, text, indented):
        self.number = number
        self.text = text
        self.indented = indented


def logical_lines(path, text):
    """The lines of a file without comments and blank lines; a line whose
    parentheses are still open goes on on the next lines."""
    lines = []
    pending = None
    for number, raw in enumerate(text.splitlines(), 1):
        body = raw.split("#", 1)[0].rstrip()
        if not body.strip():
            continue
        if pending is not None:
            pending.text += " " + body.strip()
        else:
            pending = Line(number, body.strip(), body[:1] in (" ", "\t"))
        if pending.text.count("(") <= pending.text.count(")"):
            lines.append(pending)
            pending = None
    if pending is not None:
        raise DescriptionError("%s:%d: '(' is never closed" % (path, pending.number))
    return lines


def split_list(text):
    """`A, B, C` -> ["A", "B", "C"]."""
    items = [item.strip() for item in text.split(",")]
    if any(not item for item in items):
        return None
    return items


def interop_name(dotnet, code):
    """The interop type name of a .NET type: its namespace path with PxrNs_
    before each part, then PxrCs_, the first eight characters of its name and
    its code."""
    parts = dotnet.split(".")
    return ".".join(["PxrNs_" + part for part in parts[:-1]] + ["PxrCs_%s_%s" % (parts[-1][:8], code)])


# ---------------------------------------------------------------------------
# The description

class Reader(object):
    def __init__(self, path):
        self.path = path
        self.module = None
        self.enumerations = []
        self.classes = []
        self.names = {}     # type name -> line of its header
        self.current = None  # the entry the indented lines belong to

    def fail(self, line, message):
        raise DescriptionError("%s:%d: %s" % (self.path, line.number, message))

    def where(self, line, subject):
        return "%s:%d: %s" % (self.path, line.number, subject)

    def read(self, text):
        for line in logical_lines(self.path, text):
            if not line.indented:
                self.finish()
                self.header(line)
            elif self.current is None:
                self.fail(line, "an indented line before the module header")
            else:
                self.current.line(line)
        self.finish()
        if self.module is None:
            raise DescriptionError("%s: no module header (module <name> or package <name>)" % self.path)
        self.module.settle_namespace(self.enumerations + self.classes)
        raw = dict(self.module.raw())
        raw["enumerations"] = [e.raw() for e in self.enumerations]
        raw["classes"] = [c.raw() for c in self.classes]
        return raw

    def finish(self):
        if self.current is not None:
            self.current.finish()
            self.current = None

    def header(self, line):
        words = line.text.split()
        for header in HEADER_WORDS:
            if words[:len(header.split())] == header.split():
                break
        else:
            self.fail(line, "%r opens nothing: a line that is not indented is a header (module, package, "
                            "class, abstract class, static class, interface, value type, IntEnum or "
                            "IntFlag, then its name)" % line.text)
        rest = words[len(header.split()):]
        if header in MODULE_HEADERS:
            if len(rest) != 1:
                self.fail(line, "a module header is '%s <dotted name>'" % header)
        elif len(rest) != 2:
            self.fail(line, "a type header is '%s <.NET full name> <eight-digit code>'" % header)
        if header in MODULE_HEADERS:
            if self.module is not None:
                self.fail(line, "a second module header (the first is at line %d)" % self.module.at.number)
            if self.enumerations or self.classes:
                self.fail(line, "the module header comes first")
            self.module = ModuleReader(self, line, MODULE_HEADERS[header], rest[0])
            self.current = self.module
            return
        if self.module is None:
            self.fail(line, "the module header (module <name> or package <name>) comes first")
        dotnet, code = rest
        if not DOTTED.match(dotnet) or "." not in dotnet:
            self.fail(line, "%r is not a .NET full name (namespace and name)" % dotnet)
        if not CODE.match(code):
            self.fail(line, "%r is not the type's code (eight digits 0-9, A-F)" % code)
        name = dotnet.rsplit(".", 1)[1]
        if name in self.names:
            self.fail(line, "%s is described twice (first at line %d)" % (name, self.names[name]))
        self.names[name] = line.number
        if header in ENUM_HEADERS:
            entry = EnumReader(self, line, header, dotnet, code)
            self.enumerations.append(entry)
        else:
            entry = ClassReader(self, line, CLASS_HEADERS[header], dotnet, code)
            self.classes.append(entry)
        self.current = entry


class ModuleReader(object):
    def __init__(self, reader, line, kind, name):
        self.reader = reader
        self.at = line
        self.kind = kind
        if not DOTTED.match(name) or "." not in name:
            reader.fail(line, "module name %r is not a dotted submodule name" % name)
        self.name = name
        self.init = None
        self.ready_first = None
        self.namespace = None

    def line(self, line):
        word, _, rest = line.text.partition(" ")
        rest = rest.strip()
        if word == "init":
            if self.init is not None:
                self.reader.fail(line, "init given twice")
            if not IDENTIFIER.match(rest):
                self.reader.fail(line, "init %r is not an identifier" % rest)
            self.init = rest
        elif word == "ready_first":
            if self.ready_first is not None:
                self.reader.fail(line, "ready_first given twice")
            names = split_list(rest)
            if not names:
                self.reader.fail(line, "ready_first lists type names, separated by commas")
            for name in names:
                if name not in PLEXOR_TYPES:
                    self.reader.fail(line, "ready_first names %r, which is not a wrapper type of "
                                           "_plexor._interop (%s)" % (name, ", ".join(sorted(PLEXOR_TYPES))))
            self.ready_first = names
        elif word == "namespace":
            if self.namespace is not None:
                self.reader.fail(line, "namespace given twice")
            if not DOTTED.match(rest):
                self.reader.fail(line, "namespace %r is not a dotted .NET name" % rest)
            self.namespace = rest
        else:
            self.reader.fail(line, "unknown word %r in the module header (init, ready_first, namespace)"
                             % word)

    def settle_namespace(self, entries):
        """The module's .NET namespace, by which its parent orders its
        children: as written ('namespace <name>'), else that of its first
        type (a child without either is refused when the children are
        ordered)."""
        if self.namespace is None and entries:
            self.namespace = entries[0].dotnet.rsplit(".", 1)[0]

    def finish(self):
        if self.init is None:
            self.reader.fail(self.at, "the module header has no 'init <function>' line")

    def raw(self):
        raw = {"module": {"name": self.name, "kind": self.kind, "parent": self.name.rsplit(".", 1)[0],
                          "init": self.init, "namespace": self.namespace}}
        if self.ready_first is not None:
            raw["ready_first"] = self.ready_first
        return raw


class TypeHeader(object):
    """What a type's header line gives: its kind, .NET name, Python name and
    interop type name."""

    def __init__(self, reader, line, kind, dotnet, code):
        self.reader = reader
        self.at = line
        self.kind = kind
        self.dotnet = dotnet
        self.name = dotnet.rsplit(".", 1)[1]
        self.interop = interop_name(dotnet, code)


class EnumReader(TypeHeader):
    def __init__(self, reader, line, kind, dotnet, code):
        TypeHeader.__init__(self, reader, line, kind, dotnet, code)
        self.members = []
        self.seen = {}
        self.converter = True
        self.width = None

    def line(self, line):
        words = line.text.split()
        if words and words[0] == "width":
            if self.members:
                self.reader.fail(line, "'width' comes before the members")
            if self.width is not None:
                self.reader.fail(line, "'width' given twice")
            if len(words) != 2 or words[1] not in ENUM_WIDTHS:
                self.reader.fail(line, "%s: width is one of %s" % (self.name, ", ".join(ENUM_WIDTHS)))
            self.width = words[1]
            return
        if line.text.split() == ["no", "converter"]:
            if self.members:
                self.reader.fail(line, "'no converter' comes before the members")
            if not self.converter:
                self.reader.fail(line, "'no converter' given twice")
            self.converter = False
            return
        match = ENUM_MEMBER.match(line.text)
        if not match:
            self.reader.fail(line, "%s: %r is neither a member (NAME = value) nor 'no converter'"
                             % (self.name, line.text))
        name, text = match.groups()
        if not UPPER_SNAKE.match(name):
            self.reader.fail(line, "%s: member %r is not upper snake case" % (self.name, name))
        if name in self.seen:
            self.reader.fail(line, "%s: member %s given twice (first at line %d)"
                             % (self.name, name, self.seen[name]))
        try:
            value = int(text, 0)
        except ValueError:
            self.reader.fail(line, "%s: the value of %s, %r, is not an integer" % (self.name, name, text))
        width = self.width or "int32"
        low, high = ENUM_WIDTHS[width]
        if not low <= value <= high:
            self.reader.fail(line, "%s: member %s is outside %s" % (self.name, name, width))
        self.seen[name] = line.number
        self.members.append((name, value))

    def finish(self):
        if not self.members:
            self.reader.fail(self.at, "%s: no members" % self.name)

    def raw(self):
        return {"where": self.reader.where(self.at, self.name), "name": self.name,
                "dotnet": self.dotnet, "interop": self.interop, "kind": self.kind,
                "members": self.members, "converter": self.converter,
                "width": self.width or "int32"}


class Member(object):
    """One member line: a constructor, a method overload or a property."""

    def __init__(self, line, section, name, static, python):
        self.line = line
        self.section = section
        self.name = name
        self.static = static
        self.python = python
        self.params = []
        self.result = None
        self.settable = False


class ClassReader(TypeHeader):
    OPTIONS = ("base", "interfaces", "additional_interfaces", "repeats", "references", "disposable", "no",
               "hand_written", "indexer", "iterates", "collection", "points", "file_sequence", "shares",
               "inherits", "class_form", "cleanup")
    REPEATABLE = ("hand_written", "shares", "inherits", "class_form", "cleanup")

    def __init__(self, reader, line, kind, dotnet, code):
        TypeHeader.__init__(self, reader, line, kind, dotnet, code)
        self.options = {}        # option -> its line
        self.base = None
        self.interfaces = []
        self.additional_interfaces = []   # the _additional_interfaces set alone
        self.repeats = []
        self.references = []
        self.disposable = False
        self.disposable_first = False
        self.converter = None
        self.wrap = None
        self.hand_written = {}
        self.shares = []         # [(method, overload index, attempt function)]
        self.inherits = {}       # method -> [attempt functions], tried after its own overloads
        self.class_forms = {}    # method -> the class whose static overloads it takes through the class
        self.indexer = None      # (element word, settable)
        self.iterates = None     # the element word of a class that is an enumerable
        self.points = None       # a point list: True with item and slice assignment, False read-only
        self.collection = False  # the enumerable is also a counted read-only collection of its element
        self.cleanups = []       # [(method, overload index)] passing a clean-up record
        self.points_element = None   # `points of <element>`: a read-only list of another element
        self.file_sequence = False   # `file_sequence <element>`: the MapInfo file classes' sequence
        self.members = []        # Member, in line order
        self.section = 0

    def fail(self, line, message, member=None):
        """Stops at the line: `Class: message`, or `Class.Member: message`."""
        subject = self.name if member is None else (
            "%s constructor" % self.name if member == self.name else "%s.%s" % (self.name, member))
        self.reader.fail(line, "%s: %s" % (subject, message))

    # -- lines
    def line(self, line):
        first = re.match(r"^[^\s(:{]*", line.text).group(0) or line.text.split(None, 1)[0]
        if first in self.OPTIONS:
            if self.members:
                self.fail(line, "%r comes after the members: options come first" % first)
            self.option(line, first, line.text[len(first):].strip())
        elif first == "static" or first[:1].isupper():
            self.member(line)
        else:
            self.fail(line, "unknown word %r: a line of a class is an option (%s) or a member "
                            "(Name(...) -> type, Name: type {get}, static ...)"
                      % (first, ", ".join(self.OPTIONS)))

    def option(self, line, word, rest):
        key = word if word in self.REPEATABLE else (word + " " + rest if word == "no" else word)
        if key in self.options and word not in self.REPEATABLE:
            self.fail(line, "%r given twice (first at line %d)" % (key, self.options[key]))
        self.options[key] = line.number
        if {"points": "file_sequence", "file_sequence": "points"}.get(word) in self.options:
            self.fail(line, "'points' and 'file_sequence' exclude each other")
        other = {"interfaces": "additional_interfaces", "additional_interfaces": "interfaces"}.get(word)
        if other in self.options:
            self.fail(line, "%r and %r exclude each other (the first fills both sets, the second "
                            "only _additional_interfaces)" % (other, word))
        if word == "disposable":
            if rest not in ("", "first"):
                self.fail(line, "'disposable' stands alone or is followed by 'first'")
            self.disposable = True
            self.disposable_first = rest == "first"
        elif word == "no":
            if rest not in ("converter", "wrap"):
                self.fail(line, "'no' is followed by converter or wrap, not %r" % rest)
            setattr(self, rest, False)
        elif word == "base":
            if not re.match(r"^%s$" % WORD, rest) or ":" in rest:
                self.fail(line, "base %r is not a class name" % rest)
            self.base = rest
        elif word == "indexer":
            match = INDEXER_LINE.match(rest)
            if not match:
                self.fail(line, "an indexer is 'indexer <element type>' or 'indexer <element type> "
                                "{get; set}', not %r" % rest)
            if self.kind == "static":
                self.fail(line, "a static class has no indexer")
            self.indexer = (match.group(1), bool(match.group(2)))
        elif word == "iterates":
            if not re.match(r"^%s$" % WORD, rest) or ":" in rest:
                self.fail(line, "iterates names the element type, not %r" % rest)
            if self.kind == "static":
                self.fail(line, "a static class is no enumerable")
            self.iterates = rest
        elif word == "collection":
            if rest:
                self.fail(line, "'collection' stands alone (its element is that of 'iterates')")
            if self.kind not in ("class", "abstract"):
                self.fail(line, "only a class is a counted collection")
            self.collection = True
        elif word == "cleanup":
            match = re.match(r"^(%s)\s+(\d+)$" % MEMBER, rest)
            if not match:
                self.fail(line, "cleanup is '<Method> <overload index>', not %r" % rest)
            key = (match.group(1), int(match.group(2)))
            if key in self.cleanups:
                self.fail(line, "cleanup %s %d given twice" % key)
            self.cleanups.append(key)
        elif word == "points":
            match = re.match(r"^(?:\{\s*(set)\s*;?\s*\}|of\s+(%s))?$" % WORD, rest)
            if not match or (match.group(2) is not None and ":" in match.group(2)):
                self.fail(line, "a point list is 'points' or 'points {set}' (or 'points of <element>'), not %r"
                          % line.text)
            if self.kind in ("static", "value"):
                self.fail(line, "a %s has no point list" % ("static class" if self.kind == "static" else "value type"))
            self.points = bool(match.group(1))
            self.points_element = match.group(2)
        elif word == "file_sequence":
            # The read-only sequence of the MapInfo file classes: the point
            # list's read side over another element, a class among them.
            if not re.match(r"^%s$" % WORD, rest) or ":" in rest:
                self.fail(line, "a file sequence is 'file_sequence <element>', not %r" % line.text)
            if self.kind in ("static", "value"):
                self.fail(line, "a %s has no file sequence" % ("static class" if self.kind == "static" else "value type"))
            self.points = False
            self.points_element = rest
            self.file_sequence = True
        elif word == "shares":
            match = re.match(r"^(%s)\s+(\d+)\s+as\s+(\S+)$" % MEMBER, rest)
            if not match or not IDENTIFIER.match(match.group(3)):
                self.fail(line, "shares is '<Method> <overload index> as <C++ function>', not %r" % rest)
            if any(f == match.group(3) for _, _, f in self.shares):
                self.fail(line, "shares %s twice" % match.group(3))
            self.shares.append((match.group(1), int(match.group(2)), match.group(3)))
        elif word == "inherits":
            match = re.match(r"^(%s)\s*=\s*(.+)$" % MEMBER, rest)
            functions = split_list(match.group(2)) if match else None
            if not functions or not all(IDENTIFIER.match(f) for f in functions):
                self.fail(line, "inherits is '<Method> = <attempt>, ...', not %r" % rest)
            if match.group(1) in self.inherits:
                self.fail(line, "inherits %s given twice" % match.group(1))
            self.inherits[match.group(1)] = functions
        elif word == "class_form":
            match = re.match(r"^(%s)\s+from\s+(%s)$" % (MEMBER, WORD), rest)
            if not match or ":" in match.group(2):
                self.fail(line, "class_form is '<Method> from <Class>', not %r" % rest)
            if match.group(1) in self.class_forms:
                self.fail(line, "class_form %s given twice" % match.group(1))
            self.class_forms[match.group(1)] = match.group(2)
        elif word == "hand_written":
            match = re.match(r"^(\S+)\s*=\s*(\S+)$", rest)
            if not match or not SNAKE.match(match.group(1)) or not IDENTIFIER.match(match.group(2)):
                self.fail(line, "hand_written is 'python_name = C++ function', not %r" % rest)
            if match.group(1) in self.hand_written:
                self.fail(line, "hand_written %s given twice" % match.group(1))
            self.hand_written[match.group(1)] = match.group(2)
        else:
            names = split_list(rest)
            if not names:
                self.fail(line, "%s lists names, separated by commas" % word)
            for name in names:
                valid = (re.match(r"^(status|table):[A-Za-z_][A-Za-z0-9_.]*$", name) if word == "references"
                         else WORD_ONLY.match(name) and ":" not in name)
                if not valid:
                    self.fail(line, "%r in %s is not %s" % (
                        name, word, "status:<Type> or table:<Type>" if word == "references" else "a type name"))
                if names.count(name) > 1:
                    self.fail(line, "%s names %s twice" % (word, name))
            setattr(self, word, names)

    def member(self, line):
        text = line.text
        static = text.startswith("static ")
        match = METHOD_LINE.match(text)
        if match:
            name, params, result, python = match.group(2), match.group(3), match.group(4), match.group(5)
            if name == self.name:
                if static:
                    self.fail(line, "is not static", name)
                if result is not None:
                    self.fail(line, "has no result", name)
                if python is not None:
                    self.fail(line, "has no Python name of its own", name)
                if self.kind not in ("class", "value"):
                    self.fail(line, "%s types have no constructor" % self.kind, name)
                member = Member(line, 0, name, False, None)
            else:
                if result is None:
                    self.fail(line, "no result: end the line with -> <type> (-> void for none)", name)
                if not WORD_ONLY.match(result):
                    self.fail(line, "result %r is not a type word" % result, name)
                member = Member(line, 1, name, static, python)
                member.result = result
            member.params = self.params(line, name, params)
        else:
            match = PROPERTY_LINE.match(text)
            if not match:
                self.explain(line)
            name, word, settable, python = match.group(2), match.group(3), match.group(4), match.group(5)
            if name == self.name:
                self.fail(line, "a property named after its class", name)
            if not WORD_ONLY.match(word):
                self.fail(line, "type %r is not a type word" % word, name)
            if static and settable:
                self.fail(line, "a static property has a getter only ({get})", name)
            member = Member(line, 3 if static else 2, name, static, python)
            member.result = word
            member.settable = bool(settable)
        self.place(member)

    def explain(self, line):
        """Says what is wrong with a member line that fits no form."""
        text = line.text
        body = text[len("static "):].lstrip() if text.startswith("static ") else text
        name = re.match(r"^[A-Za-z0-9_]*", body).group(0)
        if not re.match(r"^%s$" % MEMBER, name or "-"):
            self.fail(line, "%r is not a .NET member name" % (name or body.split(None, 1)[0]))
        if "(" in body:
            self.fail(line, "a method is Name(keyword: type, ...) -> type [as python_name]", name)
        self.fail(line, "a property is Name: type {get} or Name: type {get; set} [as python_name]", name)

    def params(self, line, name, text):
        if not text.strip():
            return []
        params = []
        seen = set()
        for part in text.split(","):
            match = PARAM.match(part.strip())
            if not match:
                self.fail(line, "%r is not a parameter (keyword: type)" % part.strip(), name)
            keyword, word = match.groups()
            if not SNAKE.match(keyword):
                self.fail(line, "keyword %r is not lower snake case" % keyword, name)
            if not WORD_ONLY.match(word):
                self.fail(line, "%r is not a type word" % word, name)
            if keyword in seen:
                self.fail(line, "keyword %s given twice" % keyword, name)
            seen.add(keyword)
            params.append((keyword, word))
        return params

    def place(self, member):
        if self.kind == "static" and not member.static:
            self.fail(member.line, "a static class has static members only", member.name)
        if member.section < self.section:
            self.fail(member.line, "the %s %s comes after a %s: the delegate table takes constructors, "
                                   "methods, properties and static properties in this order"
                      % (SECTIONS[member.section], member.name, SECTIONS[self.section]))
        self.section = member.section
        previous = self.members[-1] if self.members else None
        if member.section == 1 and previous is not None and previous.section == 1 \
                and previous.name == member.name:
            if member.python is not None:
                self.fail(member.line, "'as' goes on the first overload line", member.name)
        elif member.section != 0:
            for other in self.members:
                if other.name == member.name and other.section != 0:
                    if member.section == 1 and other.section == 1:
                        self.fail(member.line, "again, after other members (line %d): the overloads of "
                                               "a name are consecutive lines" % other.line.number, member.name)
                    self.fail(member.line, "described twice (line %d)" % other.line.number, member.name)
        self.members.append(member)

    # -- the class
    def finish(self):
        derived = self.derived_references()
        for name in self.references:
            if name in derived:
                self.fail(self.option_line("references"),
                          "references %s, which follows from the %s: write only the others" % (
                              name, "base" if name.startswith("status:") else
                              "disposability" if name == DISPOSABLE_TABLE else "repeated interfaces"))
        if self.repeats and self.kind != "interface":
            self.fail(self.option_line("repeats"), "only interfaces repeat members of other interfaces")
        if self.base is not None and self.kind in ("interface", "static"):
            self.fail(self.option_line("base"), "%s types have no base type" % self.kind)

    def option_line(self, option):
        return Line(self.options[option], "", True)

    def derived_references(self):
        """The TypeStatus sources that follow from the base, the repeated
        interfaces and disposability."""
        if self.kind == "interface":
            return ["table:" + name for name in self.repeats]
        derived = []
        if self.base is not None:
            derived.append("status:" + self.base)
        if self.disposable:
            derived.append(DISPOSABLE_TABLE)
        return derived

    def referenced(self):
        """Class or value type: base status, the extras, then the disposable
        table; interface: the extras, then the repeated interfaces' tables."""
        if self.kind == "interface":
            return list(self.references) + ["table:" + name for name in self.repeats]
        head = ["status:" + self.base] if self.base is not None else []
        tail = [DISPOSABLE_TABLE] if self.disposable else []
        return head + list(self.references) + tail

    def raw(self):
        path = self.reader.path
        raw = {
            "where": "%s:%d: %s" % (path, self.at.number, self.name),
            "name": self.name,
            "dotnet": self.dotnet,
            "interop": self.interop,
            "kind": self.kind,
            "base": self.base,
            "interfaces": list(self.interfaces or self.additional_interfaces),
            "referenced": self.referenced(),
            "disposable": self.disposable,
            "disposable_first": self.disposable_first,
            "repeats": list(self.repeats),
            "hand_written": dict(self.hand_written),
            "shares": list(self.shares),
            "inherits": dict(self.inherits),
            "class_forms": dict(self.class_forms),
            "constructors": [],
            "methods": [],
            "properties": [],
            "statics": [],
        }
        if self.additional_interfaces:
            raw["implicit_interfaces"] = False
        if self.converter is not None:
            raw["converter"] = self.converter
        if self.wrap is not None:
            raw["wrap"] = self.wrap
        if self.indexer is not None:
            raw["indexer"] = {"type": self.indexer[0], "set": self.indexer[1]}
        if self.iterates is not None:
            raw["iterates"] = self.iterates
        if self.points is not None:
            raw["points"] = {"set": self.points}
            if self.points_element is not None:
                raw["points"]["element"] = self.points_element
            if self.file_sequence:
                raw["points"]["file"] = True
        if self.collection:
            raw["collection"] = True
        if self.cleanups:
            raw["cleanups"] = [list(c) for c in self.cleanups]
        for member in self.members:
            where = "%s:%d: %s.%s" % (path, member.line.number, self.name, member.name)
            if member.section == 0:
                raw["constructors"].append({"params": member.params, "where": "%s:%d: %s constructor" % (
                    path, member.line.number, self.name)})
            elif member.section == 1:
                overload = {"params": member.params, "result": member.result, "static": member.static,
                            "where": where}
                methods = raw["methods"]
                if methods and methods[-1]["name"] == member.name:
                    methods[-1]["overloads"].append(overload)
                    continue
                method = {"name": member.name, "overloads": [overload], "where": where}
                if member.python is not None:
                    method["python"] = member.python
                methods.append(method)
            else:
                prop = {"name": member.name, "type": member.result, "where": where}
                if member.section == 2:
                    prop["set"] = member.settable
                if member.python is not None:
                    prop["python"] = member.python
                raw["properties" if member.section == 2 else "statics"].append(prop)
        return raw


def read(path):
    """The dict of a description file (what bindgen.Module takes)."""
    with open(path, "r", encoding="utf-8") as handle:
        text = handle.read()
    return Reader(path).read(text)


# ---------------------------------------------------------------------------
# Stand-in behaviour: which delegates of a module's classes the stand-in
# answers with a hand-written function of standin/interop/behaviour.h
# instead of the default (the property bag).  One file per description:
#
#     Class.delegate = function
#
# It concerns the stand-in side only; the module side never reads it.

STANDIN_LINE = re.compile(r"^(\S+?)\.(\S+)\s*=\s*(\S+)$")


def area_of(description):
    """(source root, area) of a description: the area is the directory right
    under the tree's bindings/ (bindings/formats/vector/csv.bind is of the
    area formats), the root the directory that holds bindings/.  Outside a
    bindings/ tree the area is the description's own directory."""
    description = os.path.abspath(description)
    directory = os.path.dirname(description)
    while True:
        parent = os.path.dirname(directory)
        if os.path.basename(parent) == "bindings":
            return os.path.dirname(parent), os.path.basename(directory)
        if parent == directory:
            break
        directory = parent
    directory = os.path.dirname(description)
    return os.path.dirname(os.path.dirname(directory)), os.path.basename(directory)


def standin_path(description):
    """standin/interop/behaviour/<area>_<module>.standin of the source tree
    that holds bindings/<area>/[<group>/]<module>.bind."""
    root, area = area_of(description)
    stem = os.path.splitext(os.path.basename(description))[0]
    return os.path.join(root, "standin", "interop", "behaviour", "%s_%s.standin" % (area, stem))


def read_standin(path, read_optional=None):
    """[(line, class, delegate, function)] of a stand-in file, [] when there
    is none.  `read_optional(path)` reads it (None when absent), so that the
    caller can record what it read."""
    if read_optional is not None:
        text = read_optional(path)
    elif os.path.exists(path):
        with open(path, "r", encoding="utf-8") as handle:
            text = handle.read()
    else:
        text = None
    if text is None:
        return []
    entries = []
    seen = {}
    for number, raw in enumerate(text.splitlines(), 1):
        body = raw.split("#", 1)[0].strip()
        if not body:
            continue
        match = STANDIN_LINE.match(body)
        if not match or not all(IDENTIFIER.match(part) for part in match.groups()):
            raise DescriptionError("%s:%d: %r is not 'Class.delegate = function'" % (path, number, body))
        key = match.group(1) + "." + match.group(2)
        if key in seen:
            raise DescriptionError("%s:%d: %s given twice (first at line %d)" % (path, number, key, seen[key]))
        seen[key] = number
        entries.append((number, match.group(1), match.group(2), match.group(3)))
    return entries


def apply_standin(module, path, entries):
    """Gives each named class its stand-in behaviour; the delegates are those
    the resolved class binds."""
    classes = dict((cls.name, cls) for cls in module.classes)
    enumerations = set(e.name for e in module.enumerations)
    for number, name, delegate, function in entries:
        where = "%s:%d" % (path, number)
        if name in enumerations:
            raise DescriptionError("%s: %s is an enumeration: its delegates answer from the type lattice"
                                   % (where, name))
        if name not in classes:
            raise DescriptionError("%s: %s is not a class of %s" % (where, name, module.name))
        cls = classes[name]
        if delegate not in [d[0] for d in cls.delegates]:
            raise DescriptionError("%s: %s has no delegate %s" % (where, name, delegate))
        cls.standin[delegate] = function
