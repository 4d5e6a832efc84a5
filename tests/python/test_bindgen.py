"""The binding generator's reading of module descriptions: what it refuses
(so that a mistake stops the build with a message instead of generating
wrong bindings) and where it writes."""
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = os.path.join(ROOT, "tools", "bindgen", "bindgen.py")

ENUM = ('{"name": "Shade", "dotnet": "Velmora.Test.Shade", '
        '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD", "kind": "IntEnum", '
        '"members": [("DARK", 0), ("LIGHT", 1)], '
        '"delegates": ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", '
        '"btp_CastAs", "btp_IsAssignable", "btp_GetType"]}')
MODULE = ('{"module": {"name": "velmora.test.things", "kind": "leaf", "parent": "velmora.test", '
          '"init": "init_things_module"}, "enumerations": [%s]}')


class GeneratorCase(unittest.TestCase):
    """Runs the generator over one description in a scratch tree."""

    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.area = os.path.join(self.directory, "bindings", "things")
        os.makedirs(self.area)
        self.out = os.path.join(self.directory, "out")

    def tearDown(self):
        shutil.rmtree(self.directory)

    def run_generator(self, text, *extra):
        """Generates from `text` as bindings/things/things.bind; `extra`
        holds options and further description paths."""
        path = os.path.join(self.area, "things.bind")
        with open(path, "w") as handle:
            handle.write(text)
        options = [x for x in extra if x.startswith("--")]
        descriptions = [x for x in extra if not x.startswith("--")]
        proc = subprocess.Popen([sys.executable, GENERATOR, "--output-dir", self.out] + options
                                + [path] + descriptions, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate()
        return proc.returncode, out.decode(), err.decode()


    def read(self, *parts):
        with open(os.path.join(self.out, *parts)) as handle:
            return handle.read()


class GeneratorTest(GeneratorCase):

    def test_a_good_description_gives_both_sides(self):
        code, _, err = self.run_generator(MODULE % ENUM)
        self.assertEqual(code, 0, err)
        with open(os.path.join(self.out, "bindings", "things", "things_bindings.cpp")) as handle:
            module_side = handle.read()
        with open(os.path.join(self.out, "standin", "interop", "things_things_delegates.cpp")) as handle:
            standin_side = handle.read()
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD"', module_side)
        self.assertIn("PyObject* init_things_module()", module_side)
        self.assertIn('"velmora.test"', module_side)  # the leaf's __package__
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD"', standin_side)
        self.assertIn('"Velmora.Test.Shade"', standin_side)
        self.assertEqual(standin_side.count("STANDIN_DELEGATE("), 7)

    def written(self):
        """Every file under the output tree, relative to it."""
        found = []
        for directory, _, files in os.walk(self.out):
            found += [os.path.relpath(os.path.join(directory, name), self.out) for name in files]
        return sorted(found)

    def test_list_names_the_outputs_and_writes_nothing(self):
        code, out, err = self.run_generator(MODULE % ENUM, "--list")
        self.assertEqual(code, 0, err)
        listed = sorted(os.path.relpath(line, self.out) for line in out.splitlines())
        self.assertEqual(listed,
                         sorted([os.path.join("bindings", "things", "things_bindings.h"),
                                 os.path.join("bindings", "things", "things_bindings.cpp"),
                                 os.path.join("standin", "interop", "things_things_delegates.cpp"),
                                 os.path.join("bindings", "things", "things_forms.h")]))
        self.assertFalse(os.path.exists(self.out))
        # The build compiles what --list names: a run writes exactly those.
        code, _, err = self.run_generator(MODULE % ENUM)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.written(), listed)

    def test_depends_names_the_descriptions_and_the_generator(self):
        code, out, err = self.run_generator(MODULE % ENUM, "--depends")
        self.assertEqual(code, 0, err)
        names = set(out.splitlines())
        self.assertIn(os.path.join(self.area, "things.bind"), names)
        self.assertIn(os.path.realpath(GENERATOR), names)
        self.assertIn(os.path.join(os.path.dirname(os.path.realpath(GENERATOR)), "classgen.py"), names)
        self.assertFalse(os.path.exists(self.out))

    def test_other_inputs_are_reported_only_when_read_with_the_descriptions(self):
        # A reader that takes a stand-in file beside the description (present)
        # and an optional one (absent), with the descriptions or too late.
        extra = os.path.join(self.area, "things.extra")
        with open(extra, "w") as handle:
            handle.write("x")
        missing = os.path.join(self.directory, "optional", "things.extra")
        driver = (
            "import sys\n"
            "sys.path.insert(0, %r)\n"
            "import bindgen\n"
            "def reading(read):\n"
            "    def wrapped(*args):\n"
            "        bindgen.read_input(%r)\n"
            "        bindgen.read_optional_input(%r)\n"
            "        return read(*args)\n"
            "    return wrapped\n"
            "if sys.argv[1] == 'late':\n"
            "    bindgen.generate_header = reading(bindgen.generate_header)\n"
            "else:\n"
            "    bindgen.read_description = reading(bindgen.read_description)\n"
            "sys.exit(bindgen.main(sys.argv[2:]))\n"
            % (os.path.dirname(GENERATOR), extra, missing))
        path = os.path.join(self.area, "things.bind")
        with open(path, "w") as handle:
            handle.write(MODULE % ENUM)

        def run(*args):
            proc = subprocess.Popen([sys.executable, "-c", driver] + list(args), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
            out, err = proc.communicate()
            return proc.returncode, out.decode(), err.decode()

        code, out, err = run("early", "--output-dir", self.out, "--depends", path)
        self.assertEqual(code, 0, err)
        self.assertIn(extra, out.splitlines())
        self.assertIn(os.path.dirname(missing) + "/", out.splitlines())
        code, out, err = run("late", "--output-dir", self.out, "--depends", path)
        self.assertEqual(code, 0, err)
        self.assertNotIn(extra, out.splitlines())
        code, _, err = run("late", "--output-dir", self.out, path)
        self.assertEqual(code, 1)
        self.assertIn("things.extra read while making the outputs", err)
        self.assertFalse(os.path.exists(self.out))

    def test_a_run_rewrites_only_what_changed_and_renews_the_stamp(self):
        stamp = os.path.join(self.directory, "stamp")
        code, _, err = self.run_generator(MODULE % ENUM, "--stamp=" + stamp)
        self.assertEqual(code, 0, err)
        old = 1000000000
        for name in self.written() + [os.path.relpath(stamp, self.out)]:
            os.utime(os.path.join(self.out, name), (old, old))

        def changed():
            return [name for name in self.written()
                    if os.stat(os.path.join(self.out, name)).st_mtime != old]

        # Nothing changed: nothing is touched, so nothing is compiled again.
        code, _, err = self.run_generator(MODULE % ENUM, "--stamp=" + stamp)
        self.assertEqual(code, 0, err)
        self.assertEqual(changed(), [])
        self.assertNotEqual(os.stat(stamp).st_mtime, old)
        # A comment changes no output.
        code, _, err = self.run_generator("# a note\n" + MODULE % ENUM)
        self.assertEqual(code, 0, err)
        self.assertEqual(changed(), [])
        # A new member changes the module side; the C forms stay as they were.
        code, _, err = self.run_generator(MODULE % ENUM.replace('("LIGHT", 1)', '("LIGHT", 1), ("GREY", 2)'))
        self.assertEqual(code, 0, err)
        self.assertIn(os.path.join("bindings", "things", "things_bindings.cpp"), changed())
        self.assertNotIn(os.path.join("bindings", "things", "things_forms.h"), changed())
        self.assertEqual(self.read("bindings", "things", "things_bindings.cpp").count('"GREY"'), 1)

    def test_a_failed_run_writes_nothing_and_leaves_the_stamp(self):
        stamp = os.path.join(self.directory, "stamp")
        other = os.path.join(self.directory, "bindings", "other", "other.bind")
        os.makedirs(os.path.dirname(other))
        with open(other, "w") as handle:
            handle.write((MODULE % ENUM).replace("things", "other").replace('"LIGHT"', '"Light"'))
        code, _, err = self.run_generator(MODULE % ENUM, "--stamp=" + stamp, other)
        self.assertEqual(code, 1, err)
        self.assertIn("other.bind", err)
        self.assertFalse(os.path.exists(self.out))
        self.assertFalse(os.path.exists(stamp))

    def test_faulty_descriptions_are_refused_with_the_entry_named(self):
        cases = [
            ("code", "__import__('os')", "not a literal description"),
            ("unknown key", MODULE % (ENUM[:-1] + ', "colour": 1}'), "unknown keys colour"),
            ("flag kind", MODULE % ENUM.replace("IntEnum", "Flag"), "IntEnum or IntFlag"),
            ("delegate order", MODULE % ENUM.replace('"btp_CastTo", "btp_ReInterpretObj"',
                                                     '"btp_ReInterpretObj", "btp_CastTo"'),
             "in this order"),
            ("missing delegate", MODULE % ENUM.replace(', "btp_GetType"', ""), "in this order"),
            ("member twice", MODULE % ENUM.replace('("LIGHT", 1)', '("DARK", 1)'), "DARK given twice"),
            ("member case", MODULE % ENUM.replace('"LIGHT"', '"Light"'), "upper snake case"),
            ("beyond int32", MODULE % ENUM.replace("1)]", "2147483648)]"), "outside int32"),
            ("bool value", MODULE % ENUM.replace("1)]", "True)]"), "(NAME, integer)"),
            ("interop code", MODULE % ENUM.replace("0123ABCD", "0123abcd"), "interop type name"),
            ("wrong parent", (MODULE % ENUM).replace('"parent": "velmora.test"',
                                                       '"parent": "velmora.other"'),
             "not a child of"),
            ("enumeration twice", MODULE % (ENUM + ", " + ENUM), "Shade described twice"),
        ]
        for label, text, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_generator(text)
                self.assertEqual(code, 1, err)
                self.assertIn("things.bind", err)
                self.assertIn(message, err)


# A small class module: an interface, a class implementing it with two
# constructors, overloaded and static methods, properties and a static
# property.
CLASSES = (
    '{"module": {"name": "velmora.test.things", "kind": "leaf", "parent": "velmora.test", '
    '"init": "init_things_module"}, "enumerations": [%(enum)s], "classes": ['
    '{"name": "IWidget", "dotnet": "Velmora.Test.IWidget", '
    '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_IWidget_0000000A", "kind": "interface", '
    '"properties": [{"name": "Size", "type": "double"}]}, '
    '{"name": "Widget", "dotnet": "Velmora.Test.Widget", '
    '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Widget_0000000B", "kind": "class", '
    '"interfaces": ["IWidget"], "referenced": ["table:IWidget"], '
    '"constructors": [[], [("size", "double")]], '
    '"methods": [{"name": "Paint", "overloads": [([], "void"), ([("shade", "Shade")], "void")]}, '
    '{"name": "FromName", "static": True, "overloads": [([("name", "str")], "IWidget")]}, '
    '{"name": "RoundXY", "overloads": [([("digits", "int32")], "Widget")]}], '
    '"properties": [{"name": "Size", "type": "double", "set": True}], '
    '"statics": [{"name": "Default", "type": "Widget"}]%(extra)s}]}')


def widget(extra="", enum=ENUM):
    return CLASSES % {"enum": enum, "extra": extra}


class ClassGeneratorTest(GeneratorCase):

    def test_delegates_are_named_and_ordered_by_the_family_rules(self):
        code, _, err = self.run_generator(widget())
        self.assertEqual(code, 0, err)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        start = module_side.index('bind_table(t, "PxrNs_Velmora.PxrNs_Test.PxrCs_Widget_0000000B"')
        names = [line.split('"')[1] for line in module_side[start:module_side.index("});", start)]
                 .splitlines()[1:] if '"' in line]
        self.assertEqual(names, [
            "ctor_000_Widget", "ctor_001_Widget", "call_000_Paint", "call_001_Paint",
            "call_000_FromName", "call_000_RoundXY", "get_Size", "set_Size", "getsa_Default",
            "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])
        start = module_side.index('bind_table(t, "PxrNs_Velmora.PxrNs_Test.PxrCs_IWidget_0000000A"')
        self.assertIn('{"btp_CastAs"', module_side[start:module_side.index("});", start)])
        self.assertNotIn("btp_ReInterpretObj", module_side[start:module_side.index("});", start)])
        # Python names in lower snake case; the static flag on the static method.
        self.assertIn('{"round_xy", ', module_side)
        self.assertRegex(module_side, r'\{"from_name", [^\n]*METH_STATIC')
        standin_side = self.read("standin", "interop", "things_things_delegates.cpp")
        for name in ("ctor_001_Widget", "call_001_Paint", "getsa_Default", "btp_IsAssignable"):
            self.assertIn("STANDIN_DELEGATE(kType, %s," % name, standin_side)
        forms = self.read("bindings", "things", "things_forms.h")
        # One C form per delegate, shared by both sides.
        self.assertIn("using Widget_ctor_001_Widget_Fn = ClrHandle (*)(double);", forms)
        self.assertIn("using Widget_call_000_FromName_Fn = void (*)(const StrView*, InterfaceResult*);",
                      forms)
        self.assertIn("using Widget_call_001_Paint_Fn = void (*)(ClrHandle, std::int32_t);", forms)
        self.assertIn("using Widget_set_Size_Fn = void (*)(ClrHandle, double);", forms)

    def test_hand_written_member_takes_the_place_of_the_generated_one(self):
        code, _, err = self.run_generator(widget(', "hand_written": {"paint": "Widget_paint_by_hand"}'))
        self.assertEqual(code, 0, err)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        self.assertIn("Widget_paint_by_hand", module_side)
        self.assertNotIn("PyObject* Widget_paint(", module_side)
        self.assertIn("PyObject* Widget_paint_by_hand(PyObject* self, PyObject* args, PyObject* kwargs);",
                      self.read("bindings", "things", "things_bindings.h"))

    def test_faulty_classes_are_refused_with_the_entry_named(self):
        no_converter = ENUM[:-1] + ', "converter": False}'
        cases = [
            ("unknown word", widget().replace('"digits", "int32"', '"digits", "integer"'),
             "unknown type word 'integer'"),
            ("keyword case", widget().replace('("size", "double")', '("Size", "double")'),
             "not lower snake case"),
            ("constructor of an interface",
             widget().replace('"kind": "interface", ', '"kind": "interface", "constructors": [[]], '),
             "have no constructor"),
            ("interface as base", widget(', "base": "IWidget"'), "is not a described class"),
            ("class in an interface set", widget().replace('"interfaces": ["IWidget"]',
                                                           '"interfaces": ["Widget"]'),
             "is not a described interface"),
            ("repeats on a class", widget(', "repeats": ["IWidget"]'), "only interfaces repeat"),
            ("unknown stand-in delegate", widget(', "standin": {"call_000_Draw": "draw"}'),
             "'call_000_Draw'"),
            ("enumeration without converter", widget(enum=no_converter), "has no converter"),
            ("void parameter", widget().replace('"digits", "int32"', '"digits", "void"'),
             "cannot be a parameter"),
            ("static and instance under one name",
             widget().replace('"name": "FromName"', '"name": "Paint"'), "bound twice"),
            ("pending word", widget().replace('"digits", "int32"', '"digits", "pending:Extent"'),
             "pending words"),
            # Members reached through a base or a repeated interface call its
            # delegates: its status or table must be in the referenced list.
            ("base outside the referenced list",
             widget(', "base": "Gear"').replace(
                 '"classes": [',
                 '"classes": [{"name": "Gear", "dotnet": "Velmora.Test.Gear", '
                 '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Gear_0000000C", "kind": "abstract"}, '),
             "'referenced' must name status:Gear"),
            ("repeated interface outside the referenced list",
             widget().replace('"kind": "interface", ',
                              '"kind": "interface", "interfaces": [], "repeats": ["IWidget"], ', 1)
             .replace('{"name": "IWidget"', '{"name": "IBase", "dotnet": "Velmora.Test.IBase", '
                      '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_IBase_0000000D", "kind": "interface"}, '
                      '{"name": "IWidget"', 1).replace('"repeats": ["IWidget"]', '"repeats": ["IBase"]'),
             "'referenced' must name table:IBase"),
        ]
        for label, text, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_generator(text)
                self.assertEqual(code, 1, err)
                self.assertIn("things.bind", err)
                self.assertIn(message, err)


# Every kind and type word the family has, including those no bound class
# uses yet: the generated code of both sides must compile.
EVERY_KIND = """{
    "module": {"name": "velmora.test.things", "kind": "leaf", "parent": "velmora.test",
               "init": "init_things_module"},
    "ready_first": ["_IterableWrapper", "_IDisposableWrapper"],
    "enumerations": [%(enum)s],
    "classes": [
        {"name": "IWidget", "dotnet": "Velmora.Test.IWidget",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_IWidget_0000000A", "kind": "interface",
         "methods": [{"name": "Describe", "overloads": [([], "str")]}],
         "properties": [{"name": "Size", "type": "double"}]},
        {"name": "IGadget", "dotnet": "Velmora.Test.IGadget",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_IGadget_0000000C", "kind": "interface",
         "interfaces": ["IWidget"], "referenced": ["table:IWidget"], "repeats": ["IWidget"],
         "properties": [{"name": "Colour", "type": "Shade"}]},
        {"name": "Pipe", "dotnet": "Velmora.Test.Pipe",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Pipe_0000000D", "kind": "class",
         "base": "_StreamWrapper", "interfaces": ["_IDisposableWrapper"],
         "referenced": ["status:_StreamWrapper"], "constructors": [[("data", "bytes")]]},
        {"name": "Spot", "dotnet": "Velmora.Test.Spot",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Spot_0000000E", "kind": "value",
         "constructors": [[("x", "double"), ("y", "float32")]],
         "methods": [{"name": "Near", "overloads": [([("other", "Spot")], "bool")]}],
         "properties": [{"name": "X", "type": "double"}],
         "statics": [{"name": "Origin", "type": "Spot"}]},
        {"name": "Tools", "dotnet": "Velmora.Test.Tools",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Tools_0000000F", "kind": "static",
         "methods": [{"name": "Count", "static": True, "overloads": [([("name", "str")], "int32")]}],
         "statics": [{"name": "Limit", "type": "double", "python": "LIMIT"}]},
        {"name": "Widget", "dotnet": "Velmora.Test.Widget",
         "interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Widget_0000000B", "kind": "class",
         "interfaces": ["IWidget", "_IDisposableWrapper"], "disposable": True,
         "referenced": ["table:IWidget", "table:SiApiDisposable"],
         "constructors": [[], [("size", "int64"), ("flag", "bool")]],
         "methods": [
             {"name": "Paint", "overloads": [([], "void"), ([("shade", "Shade")], "Shade")]},
             {"name": "FromName", "static": True, "overloads": [([("name", "str")], "IWidget")]},
             {"name": "TryGet", "overloads": [
                 ([("key", "str"), ("index", "out:int32")], "bool"),
                 ([("key", "uint16"), ("found", "out:Widget")], "bool")]},
             {"name": "Load", "overloads": [([("data", "bytes"), ("spot", "Spot")], "bytes")]},
             {"name": "Open", "overloads": [([], "stream")]},
             {"name": "Mark", "overloads": [
                 ([("at", "datetime"), ("letter", "char"), ("tag", "object"),
                   ("count", "nullable:int32"), ("shade", "nullable:Shade"), ("sink", "stream")],
                  "nullable:int32")]},
             {"name": "Initial", "overloads": [([], "char")]},
             {"name": "Measure", "overloads": [
                 {"params": [], "result": "double", "static": True},
                 {"params": [("scale", "double")], "result": "double"}]},
             {"name": "Pending", "overloads": [
                 ([("extent", "pending:class:Extent"), ("size", "pending:value:Measurement"),
                   ("shape", "pending:interface:IShape"), ("items", "pending:list:IWidget")],
                  "pending:class:Extent"),
                 ([], "pending:interface:IShape")]}],
         "properties": [{"name": "Size", "type": "double", "set": True},
                        {"name": "Name", "type": "str", "set": True},
                        {"name": "Spot", "type": "Spot", "set": True},
                        {"name": "Gadget", "type": "IGadget"},
                        {"name": "Limit", "type": "nullable:double", "set": True}],
         "statics": [{"name": "Default", "type": "Widget"}],
         "hand_written": {"extra": "Widget_extra"}},
    ],
}"""


class GeneratedCodeCompilesTest(GeneratorCase):

    def compile(self, path, defines=()):
        compiler = os.environ.get("CXX", "c++")
        command = [compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                   "-Wno-missing-field-initializers", "-Wno-cast-function-type",
                   "-I", ROOT, "-I", os.path.join(ROOT, "interface"), "-I", self.out,
                   "-I", sysconfig.get_paths()["include"]] + list(defines) + [path]
        # The compiler runs without the sanitizer runtime a sanitizer test
        # run preloads into the interpreter.
        env = dict(os.environ)
        for name in ("LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            env.pop(name, None)
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        out, err = proc.communicate()
        return proc.returncode, (out + err).decode("utf-8", "replace")

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_a_class_name_two_modules_share_gets_qualified_symbols(self):
        other_area = os.path.join(self.directory, "bindings", "other")
        os.makedirs(other_area)
        other = os.path.join(other_area, "other.bind")
        with open(other, "w") as handle:
            handle.write(
                '{"module": {"name": "velmora.test.other", "kind": "leaf", "parent": "velmora.test", '
                '"init": "init_other_module"}, "classes": ['
                '{"name": "Widget", "dotnet": "Velmora.Test.Other.Widget", '
                '"interop": "PxrNs_Velmora.PxrNs_Test.PxrNs_Other.PxrCs_Widget_000000A1", "kind": "class", '
                '"methods": [{"name": "Swap", "overloads": [([("with", "velmora.test.things.Widget")], '
                '"Widget")]}]}]}')
        code, _, err = self.run_generator(widget(), other)
        self.assertEqual(code, 0, err)
        things = self.read("bindings", "things", "things_bindings.cpp")
        others = self.read("bindings", "other", "other_bindings.cpp")
        self.assertIn("PyTypeObject things_Widget_Type", things)
        self.assertIn("PyTypeObject other_Widget_Type", others)
        # The other module's own Widget is its result; the parameter is the
        # one of velmora.test.things, named in full.
        self.assertIn("things_Widget_from_py", others)
        self.assertIn("&other_Widget_Type", others)
        for path in (os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                     os.path.join(self.out, "bindings", "other", "other_bindings.cpp"),
                     os.path.join(self.out, "standin", "interop", "other_other_delegates.cpp")):
            with self.subTest(side=os.path.basename(path)):
                code, text = self.compile(path)
                self.assertEqual(code, 0, text[:4000])
        # A bare name used outside both modules would be ambiguous.
        with open(other, "w") as handle:
            handle.write('{"module": {"name": "velmora.test.other", "kind": "leaf", '
                         '"parent": "velmora.test", "init": "init_other_module"}, "classes": ['
                         '{"name": "Gizmo", "dotnet": "Velmora.Test.Other.Gizmo", '
                         '"interop": "PxrNs_Velmora.PxrNs_Test.PxrNs_Other.PxrCs_Gizmo_000000A2", '
                         '"kind": "class"}, '
                         '{"name": "Widget", "dotnet": "Velmora.Test.Other.Widget", '
                         '"interop": "PxrNs_Velmora.PxrNs_Test.PxrNs_Other.PxrCs_Widget_000000A1", '
                         '"kind": "class"}]}')
        third = os.path.join(self.directory, "bindings", "third")
        os.makedirs(third)
        with open(os.path.join(third, "third.bind"), "w") as handle:
            handle.write('{"module": {"name": "velmora.test.third", "kind": "leaf", '
                         '"parent": "velmora.test", "init": "init_third_module"}, "classes": ['
                         '{"name": "Holder", "dotnet": "Velmora.Test.Holder", '
                         '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Holder_000000A3", '
                         '"kind": "class", "properties": [{"name": "Item", "type": "Widget"}]}]}')
        code, _, err = self.run_generator(widget(), other, os.path.join(third, "third.bind"))
        self.assertEqual(code, 1)
        self.assertIn("Widget is described in several modules", err)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_every_kind_and_word_compiles_on_both_sides(self):
        code, _, err = self.run_generator(EVERY_KIND % {"enum": ENUM})
        self.assertEqual(code, 0, err)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        # A method with static and instance overloads is a _MixMethodDescrType
        # installed with the statics, not a method-table entry.
        self.assertIn('{"measure", nullptr, &Widget_mix_definitions[0], &Widget_mix_definitions[1]}',
                      module_side)
        self.assertIn("PyObject* Widget_measure_static(PyObject*, PyObject*) {", module_side)
        forms = self.read("bindings", "things", "things_forms.h")
        # A nullable crosses as a has-value flag and the value; a nullable
        # result comes back with a flag the delegate fills.
        self.assertIn("using Widget_call_000_Mark_Fn = std::int32_t (*)(ClrHandle, std::int64_t, char16_t, "
                      "const VariantArg*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, "
                      "const HandleArg*, std::int32_t*);", forms)
        self.assertIn("using Widget_set_Limit_Fn = void (*)(ClrHandle, std::int32_t, double);", forms)
        self.assertIn("using Widget_get_Limit_Fn = double (*)(ClrHandle, std::int32_t*);", forms)
        # The hand-written member is declared for bindings/ to define.
        for path in (os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                     os.path.join(self.out, "standin", "interop", "things_things_delegates.cpp")):
            with self.subTest(side=os.path.basename(path)):
                code, text = self.compile(path)
                self.assertEqual(code, 0, text[:4000])


if __name__ == "__main__":
    unittest.main()
