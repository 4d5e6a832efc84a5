"""The binding generator's reading of module descriptions: what it refuses
(so that a mistake stops the build with a message naming the file and line
instead of generating wrong bindings), what it derives from the family's
rules, and where it writes."""
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = os.path.join(ROOT, "tools", "bindgen", "bindgen.py")

# The classes run the generator in directories of their own and load no
# module: the sharded run may run them apart (shard.py).
shard_by_class = True


def tool_environment():
    """The environment of the outside tools a test runs (the C++ and C#
    compilers, mono): without the sanitizer runtime that a sanitizer test
    run preloads into the interpreter."""
    env = dict(os.environ)
    for name in ("LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        env.pop(name, None)
    return env


def start_compiler(out, path, output):
    """Starts the compiler's check of one generated source, its messages
    going to the file `output`; the process."""
    compiler = os.environ.get("CXX", "c++")
    command = [compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
               "-Wno-missing-field-initializers", "-Wno-cast-function-type",
               "-I", ROOT, "-I", os.path.join(ROOT, "interface"), "-I", out,
               "-I", sysconfig.get_paths()["include"], path]
    return subprocess.Popen(command, stdout=output, stderr=subprocess.STDOUT, env=tool_environment())


def both_sides(case, names):
    """The generated sources of these classes, the module's and the stand-in's."""
    return [os.path.join(case.out, *side, name + ".cpp") for name in names
            for side in (("bindings", "things", "things"), ("standin", "interop", "things_things"))]


def assert_each_compiles(case, paths, side_by_side=4):
    """Every one of the generated sources compiles, each its own subtest.  Up
    to `side_by_side` compilers run at once, as processes of their own (no
    thread is started: the sanitizer run's leak check at exit stops the
    world, which threads that are still ending can upset)."""
    paths = list(paths)
    results = []
    for first in range(0, len(paths), side_by_side):
        batch = []
        for path in paths[first:first + side_by_side]:
            output = tempfile.TemporaryFile()
            batch.append((path, start_compiler(case.out, path, output), output))
        for path, proc, output in batch:
            proc.wait()
            output.seek(0)
            results.append((path, proc.returncode, output.read().decode("utf-8", "replace")))
            output.close()
    for path, status, text in results:
        with case.subTest(side=os.path.relpath(path, case.out)):
            case.assertEqual(status, 0, text[:4000])


MODULE = """\
module velmora.test.things
    init init_things_module
"""
ENUM = """
IntEnum Velmora.Test.Shade 0123ABCD
    DARK = 0
    LIGHT = 1
"""

# The seven delegates of every enumeration, in the order its table binds them.
ENUM_DELEGATES = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                  "btp_IsAssignable", "btp_GetType"]


def line_of(text, fragment):
    """The number of the first line of `text` that holds `fragment`."""
    for number, line in enumerate(text.splitlines(), 1):
        if fragment in line:
            return number
    raise AssertionError("%r is not in the description" % fragment)


def table_names(source, interop):
    """The delegate names a generated table binds, in order (`interop`: the
    interop name, or the constant that holds it)."""
    start = source.index("bind_table(t, %s" % (interop if interop.startswith("k") else '"%s"' % interop))
    return [line.split('"')[1] for line in source[start:source.index("});", start)].splitlines()[1:]
            if '"' in line]


def generator_modules():
    """The generator's bindgen and describe modules, imported here (for the
    model the reader gives, below the generated code)."""
    sys.path.insert(0, os.path.join(ROOT, "tools", "bindgen"))
    try:
        import bindgen
        import describe
    finally:
        sys.path.pop(0)
    return bindgen, describe


class GeneratorCase(unittest.TestCase):
    """Runs the generator over one description in a scratch tree laid out as
    the source tree is (bindings/<area>/, standin/interop/behaviour/)."""

    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.area = os.path.join(self.directory, "bindings", "things")
        os.makedirs(self.area)
        self.out = os.path.join(self.directory, "out")
        self.path = os.path.join(self.area, "things.bind")
        self.standin = os.path.join(self.directory, "standin", "interop", "behaviour", "things_things.standin")

    def tearDown(self):
        shutil.rmtree(self.directory)

    def write(self, text, standin=None):
        with open(self.path, "w") as handle:
            handle.write(text)
        if standin is not None:
            os.makedirs(os.path.dirname(self.standin), exist_ok=True)
            with open(self.standin, "w") as handle:
                handle.write(standin)
        elif os.path.exists(self.standin):
            os.remove(self.standin)

    def run_generator(self, text, *extra, standin=None):
        """Generates from `text` as bindings/things/things.bind (and
        `standin` as its stand-in behaviour file); `extra` holds options and
        further description paths."""
        self.write(text, standin)
        options = [x for x in extra if x.startswith("--")]
        descriptions = [x for x in extra if not x.startswith("--")]
        proc = subprocess.Popen([sys.executable, GENERATOR, "--output-dir", self.out] + options
                                + [self.path] + descriptions, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate()
        return proc.returncode, out.decode(), err.decode()

    def read(self, *parts):
        with open(os.path.join(self.out, *parts)) as handle:
            return handle.read()

    def side_text(self, *parts):
        """Every generated source under out/<parts>, concatenated."""
        texts = []
        root = os.path.join(self.out, *parts)
        for directory, _, files in sorted(os.walk(root)):
            for name in sorted(files):
                if name.endswith(".cpp"):
                    with open(os.path.join(directory, name)) as handle:
                        texts.append(handle.read())
        return "\n".join(texts)

    def module_text(self):
        return self.side_text("bindings", "things")

    def standin_text(self):
        return self.side_text("standin", "interop")

    def class_side(self, name, module="things"):
        """The module-side translation unit of one class."""
        return self.read("bindings", module, module, name + ".cpp")

    def delegate_names(self, name):
        """The delegate names of a class's table, in binding order."""
        text = self.class_side(name)
        start = text.index("kNames[] = {")
        return [part.split('"')[1] for part in text[start:text.index("};", start)].split(",")
                if '"' in part]

    def assert_refused(self, cases, standin=None):
        """cases: (label, description, fragment of the faulty line, message)."""
        for label, text, fragment, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_generator(text, standin=standin)
                self.assertEqual(code, 1, err)
                self.assertEqual(len(err.strip().splitlines()), 1, err)
                if fragment is None:
                    self.assertIn("things.bind:", err)
                else:
                    self.assertIn("things.bind:%d: " % line_of(text, fragment), err)
                self.assertIn(message, err)


class GeneratorTest(GeneratorCase):

    def test_a_good_description_gives_both_sides(self):
        code, _, err = self.run_generator(MODULE + ENUM)
        self.assertEqual(code, 0, err)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        standin_side = self.read("standin", "interop", "things_things_delegates.cpp")
        # The interop name is made from the .NET name and the code.
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD"', module_side)
        self.assertIn("PyObject* init_things_module()", module_side)
        self.assertIn('"velmora.test"', module_side)  # the leaf's __package__, its parent
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD"', standin_side)
        self.assertIn('"Velmora.Test.Shade"', standin_side)
        self.assertEqual(standin_side.count("STANDIN_DELEGATE("), 7)

    def written(self):
        """Every file under the output tree, relative to it."""
        found = []
        for directory, _, files in os.walk(self.out):
            found += [os.path.relpath(os.path.join(directory, name), self.out) for name in files]
        return sorted(found)

    def test_an_enumeration_binds_the_seven_delegates_it_does_not_list(self):
        code, _, err = self.run_generator(MODULE + ENUM)
        self.assertEqual(code, 0, err)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        self.assertIn('kShade_interop[] = "PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD"', module_side)
        self.assertEqual(table_names(module_side, "kShade_interop"), ENUM_DELEGATES)
        self.assertIn('{"DARK", 0},\n    {"LIGHT", 1},', module_side)
        self.assertIn("int Shade_from_py(", module_side)
        code, _, err = self.run_generator(MODULE + ENUM.replace("    DARK", "    no converter\n    DARK"))
        self.assertEqual(code, 0, err)
        self.assertNotIn("int Shade_from_py(", self.read("bindings", "things", "things_bindings.cpp"))

    def test_list_names_the_outputs_and_writes_nothing(self):
        code, out, err = self.run_generator(MODULE + ENUM, "--list")
        self.assertEqual(code, 0, err)
        listed = sorted(os.path.relpath(line, self.out) for line in out.splitlines())
        self.assertEqual(listed,
                         sorted([os.path.join("bindings", "things", "things_bindings.h"),
                                 os.path.join("bindings", "things", "things_bindings.cpp"),
                                 os.path.join("standin", "interop", "things_things_delegates.cpp"),
                                 os.path.join("standin", "interop", "things_things_behaviour.h"),
                                 os.path.join("standin", "interop", "things_things_names.h"),
                                 os.path.join("bindings", "things", "things_forms.h"),
                                 # the C# delegates of the Mono platform
                                 os.path.join("standin", "mono", "things_things.cs"),
                                 # the generic catalogue's records, the C#
                                 # delegates' helpers and the C# interop
                                 # tables, made on every run
                                 os.path.join("generic", "generic_catalogue.h"),
                                 os.path.join("standin", "mono", "delegate_support.cs"),
                                 os.path.join("standin", "mono", "interop_tables.cs")]))
        self.assertFalse(os.path.exists(self.out))
        # The build compiles what --list names: a run writes exactly those.
        code, _, err = self.run_generator(MODULE + ENUM)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.written(), listed)

    def test_depends_names_the_descriptions_and_the_generator(self):
        code, out, err = self.run_generator(MODULE + ENUM, "--depends")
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
            handle.write(MODULE + ENUM)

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
        code, _, err = self.run_generator(MODULE + ENUM, "--stamp=" + stamp)
        self.assertEqual(code, 0, err)
        old = 1000000000
        for name in self.written() + [os.path.relpath(stamp, self.out)]:
            os.utime(os.path.join(self.out, name), (old, old))

        def changed():
            return [name for name in self.written()
                    if os.stat(os.path.join(self.out, name)).st_mtime != old]

        # Nothing changed: nothing is touched, so nothing is compiled again.
        code, _, err = self.run_generator(MODULE + ENUM, "--stamp=" + stamp)
        self.assertEqual(code, 0, err)
        self.assertEqual(changed(), [])
        self.assertNotEqual(os.stat(stamp).st_mtime, old)
        # A comment changes no output.
        code, _, err = self.run_generator("# a note\n" + MODULE + ENUM)
        self.assertEqual(code, 0, err)
        self.assertEqual(changed(), [])
        # A new member changes the module side; the C forms stay as they were.
        code, _, err = self.run_generator(MODULE + ENUM.replace("    LIGHT = 1\n", "    LIGHT = 1\n    GREY = 2\n"))
        self.assertEqual(code, 0, err)
        self.assertIn(os.path.join("bindings", "things", "things_bindings.cpp"), changed())
        self.assertNotIn(os.path.join("bindings", "things", "things_forms.h"), changed())
        self.assertEqual(self.read("bindings", "things", "things_bindings.cpp").count('"GREY"'), 1)

    def test_a_failed_run_writes_nothing_and_leaves_the_stamp(self):
        stamp = os.path.join(self.directory, "stamp")
        other = os.path.join(self.directory, "bindings", "other", "other.bind")
        os.makedirs(os.path.dirname(other))
        with open(other, "w") as handle:
            handle.write((MODULE + ENUM).replace("things", "other").replace("LIGHT", "Light"))
        code, _, err = self.run_generator(MODULE + ENUM, "--stamp=" + stamp, other)
        self.assertEqual(code, 1, err)
        self.assertIn("other.bind", err)
        self.assertFalse(os.path.exists(self.out))
        self.assertFalse(os.path.exists(stamp))

    def test_faulty_descriptions_are_refused_with_the_line_named(self):
        good = MODULE + ENUM
        self.assert_refused([
            ("code", "__import__('os')\n", "__import__", "opens nothing"),
            ("no module header", ENUM, "IntEnum", "the module header"),
            ("indented line first", "    init init_things_module\n" + good, "    init",
             "before the module header"),
            ("second module header", good + "module velmora.test.more\n    init init_more_module\n",
             "velmora.test.more", "a second module header (the first is at line 1)"),
            ("module without init", "module velmora.test.things\n" + ENUM, "module", "no 'init"),
            ("undotted module", good.replace("velmora.test.things", "things"), "module",
             "not a dotted submodule name"),
            ("unknown module word", good.replace("    init", "    parent velmora.test\n    init"),
             "parent", "unknown word 'parent'"),
            ("unknown ready_first type", good.replace("init_things_module", "init_things_module\n"
                                                      "    ready_first _ListWrapper"),
             "ready_first", "ready_first names '_ListWrapper'"),
            ("flag kind", good.replace("IntEnum", "Flag"), "Flag", "opens nothing"),
            ("no code", good.replace(" 0123ABCD", ""), "IntEnum", "<eight-digit code>"),
            ("lower-case code", good.replace("0123ABCD", "0123abcd"), "IntEnum", "is not the type's code"),
            ("name without namespace", good.replace("Velmora.Test.Shade", "Shade"), "IntEnum",
             "not a .NET full name"),
            ("unknown enumeration word", good.replace("    DARK = 0", "    colour red\n    DARK = 0"),
             "colour", "neither a member"),
            ("member twice", good.replace("LIGHT = 1", "DARK = 1"), "DARK = 1",
             "member DARK given twice (first at line %d)" % line_of(good, "DARK")),
            ("member case", good.replace("LIGHT", "Light"), "Light", "upper snake case"),
            ("beyond int32", good.replace("= 1", "= 2147483648"), "LIGHT", "outside int32"),
            ("bool value", good.replace("= 1", "= True"), "LIGHT", "is not an integer"),
            ("no members", MODULE + "\nIntEnum Velmora.Test.Shade 0123ABCD\n", "IntEnum", "no members"),
            ("enumeration twice", good + ENUM.replace("0123ABCD", "0123ABCE"), "0123ABCE",
             "Shade is described twice (first at line %d)" % line_of(good, "IntEnum")),
        ])


# A small class module: an interface, a class implementing it with two
# constructors, overloaded and static methods, properties and a static
# property.
CLASSES = MODULE + """%(enum)s
%(before)s
interface Velmora.Test.IWidget 0000000A
%(iwidget)s
    Size: double {get}

class Velmora.Test.Widget 0000000B
    interfaces IWidget
    references table:IWidget
%(options)s
    Widget()
    Widget(size: double)
    Paint() -> void
    Paint(shade: Shade) -> void
    static FromName(name: str) -> IWidget
    RoundXY(digits: int32) -> Widget
    Size: double {get; set}
    static Default: Widget {get}
"""

GEAR = """
abstract class Velmora.Test.Gear 0000000C
"""


def widget(options="", before="", iwidget="", enum=ENUM):
    return CLASSES % {"enum": enum, "before": before, "iwidget": iwidget, "options": options}


class ClassGeneratorTest(GeneratorCase):

    def test_delegates_are_named_and_ordered_by_the_family_rules(self):
        code, _, err = self.run_generator(widget())
        self.assertEqual(code, 0, err)
        module_side = self.class_side("Widget")
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrCs_Widget_0000000B"', module_side)
        self.assertEqual(self.delegate_names("Widget"), [
            "ctor_000_Widget", "ctor_001_Widget", "call_000_Paint", "call_001_Paint",
            "call_000_FromName", "call_000_RoundXY", "get_Size", "set_Size", "getsa_Default",
            "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual(self.delegate_names("IWidget"), [
            "get_Size", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"])
        # Python names in lower snake case; the static flag on the static method.
        self.assertIn('{"round_xy", ', module_side)
        self.assertRegex(module_side, r'\{"from_name", [^\n]*METH_STATIC')
        standin_side = self.read("standin", "interop", "things_things", "Widget.cpp")
        for name in ("ctor_001_Widget", "call_001_Paint", "getsa_Default", "btp_IsAssignable"):
            self.assertIn("STANDIN_DELEGATE(kType, %s," % name, standin_side)
        forms = self.read("bindings", "things", "things_forms.h")
        # One C form per delegate, shared by both sides.
        self.assertIn("using Widget_ctor_001_Widget_Fn = ClrHandle (*)(double);", forms)
        self.assertIn("using Widget_call_000_FromName_Fn = void (*)(const StrView*, InterfaceResult*);",
                      forms)
        self.assertIn("using Widget_call_001_Paint_Fn = void (*)(ClrHandle, std::int32_t);", forms)
        self.assertIn("using Widget_set_Size_Fn = void (*)(ClrHandle, double);", forms)

    def test_an_overridden_python_name_replaces_the_snake_case(self):
        code, _, err = self.run_generator(widget().replace("RoundXY(digits: int32) -> Widget",
                                                           "RoundXY(digits: int32) -> Widget as round_it"))
        self.assertEqual(code, 0, err)
        module_side = self.module_text()
        self.assertIn('{"round_it", ', module_side)
        self.assertNotIn('"round_xy"', module_side)
        self.assertIn('"call_000_RoundXY"', module_side)  # the delegate keeps the .NET name

    def test_the_interop_name_takes_the_first_eight_letters_and_the_code(self):
        code, _, err = self.run_generator(widget(before="\nclass Velmora.Test.Sub.LongWidgetName 000000AB\n"))
        self.assertEqual(code, 0, err)
        module_side = self.module_text()
        self.assertIn('"PxrNs_Velmora.PxrNs_Test.PxrNs_Sub.PxrCs_LongWidg_000000AB"', module_side)
        self.assertIn("PyTypeObject LongWidgetName_Type", module_side)

    def test_two_types_that_would_be_one_interop_type_are_refused(self):
        # One namespace, one code and the same first eight characters make
        # one interop type name; any of the three apart makes two.
        first = "\nclass Velmora.Test.Gaugeline 000000C1\n"
        accepted = [
            ("another code", "class Velmora.Test.GaugelineSet 000000C2"),
            ("another namespace", "class Velmora.Test.Sub.GaugelineSet 000000C1"),
            ("another eighth character", "class Velmora.Test.GaugeLineSet 000000C1"),
        ]
        for label, header in accepted:
            with self.subTest(accepted=label):
                code, _, err = self.run_generator(widget(before=first + "\n" + header + "\n"))
                self.assertEqual(code, 0, err)
        shared = ("share the code 000000C1 and the first eight characters of their names in Velmora.Test: "
                  "both would be the interop type PxrNs_Velmora.PxrNs_Test.PxrCs_Gaugelin_000000C1")
        two_classes = widget(before=first + "\nclass Velmora.Test.GaugelineSet 000000C1\n")
        enumeration = widget(before=first + "\nIntEnum Velmora.Test.GaugelineKind 000000C1\n    LOW = 0\n")
        self.assert_refused([
            ("two classes", two_classes, "GaugelineSet",
             "GaugelineSet and Gaugeline (line %d) %s" % (line_of(two_classes, "Gaugeline "), shared)),
            # A module keeps its enumerations apart from its classes: the
            # later header is named all the same.
            ("an enumeration after a class", enumeration, "GaugelineKind",
             "GaugelineKind and Gaugeline (line %d) %s" % (line_of(enumeration, "Gaugeline "), shared)),
        ])
        # In two descriptions: the later one's line, and the other's file.
        other_dir = os.path.join(self.directory, "bindings", "other")
        os.makedirs(other_dir)
        other = os.path.join(other_dir, "other.bind")
        with open(other, "w") as handle:
            handle.write("module velmora.test.other\n    init init_other_module\n\n"
                         "class Velmora.Test.GaugelineSet 000000C1\n")
        text = widget(before=first)
        for query in ([], ["--list"]):
            with self.subTest(modules=2, query=query):
                code, _, err = self.run_generator(text, other, *query)
                self.assertEqual(code, 1, err)
                self.assertEqual(err, "bindgen: %s:4: GaugelineSet and Gaugeline (%s:%d) %s\n"
                                 % (other, self.path, line_of(text, "Gaugeline "), shared))

    def test_hand_written_member_takes_the_place_of_the_generated_one(self):
        code, _, err = self.run_generator(widget("    hand_written paint = Widget_paint_by_hand"))
        self.assertEqual(code, 0, err)
        module_side = self.class_side("Widget")
        self.assertIn("Widget_paint_by_hand", module_side)
        self.assertNotIn("kWidget_m_paint", module_side)
        self.assertIn("PyObject* Widget_paint_by_hand(PyObject* self, PyObject* args, PyObject* kwargs);",
                      self.read("bindings", "things", "things_bindings.h"))

    def test_the_context_manager_follows_or_heads_the_method_table(self):
        def method_names(option):
            code, _, err = self.run_generator(widget("    interfaces IWidget, _IDisposableWrapper\n" + option)
                                              .replace("    interfaces IWidget\n", "", 1))
            self.assertEqual(code, 0, err)
            text = self.class_side("Widget")
            table = text[text.index("PyMethodDef kMethods[] = {"):]
            return re.findall(r'^    \{"(\w+)"', table[:table.index("};")], re.M)
        self.assertEqual(method_names("    disposable"), [
            "paint", "from_name", "round_xy", "__enter__", "__exit__", "get_type"])
        self.assertEqual(method_names("    disposable first"), [
            "__enter__", "__exit__", "paint", "from_name", "round_xy", "get_type"])
        self.assert_refused([("disposable with another word", widget("    disposable last"), "disposable last",
                              "'disposable' stands alone or is followed by 'first'")])

    def test_faulty_classes_are_refused_with_the_line_named(self):
        no_converter = ENUM.replace("    DARK", "    no converter\n    DARK")
        self.assert_refused([
            # Found while resolving the type words of every description.
            ("unknown word", widget().replace("digits: int32", "digits: integer"), "RoundXY",
             "Widget.RoundXY: unknown type word 'integer'"),
            ("unknown property type", widget().replace("Size: double {get; set}", "Size: real {get; set}"),
             "Size: real", "Widget.Size: unknown type word 'real'"),
            ("enumeration without converter", widget(enum=no_converter), "Paint(shade",
             "has no converter"),
            ("void parameter", widget().replace("digits: int32", "digits: void"), "RoundXY",
             "cannot be a parameter"),
            ("pending word", widget().replace("digits: int32", "digits: pending:Extent"), "RoundXY",
             "pending words"),
            # .NET has no Nullable of a reference type, no ref of a stream.
            ("nullable string", widget().replace("digits: int32", "digits: nullable:str"), "RoundXY",
             "str has no Nullable form"),
            ("nullable class", widget().replace("digits: int32", "digits: nullable:Widget"), "RoundXY",
             "Widget has no Nullable form"),
            ("out stream", widget().replace("digits: int32", "digits: out:stream"), "RoundXY",
             "stream cannot be an out parameter"),
            ("unknown drawing type", widget().replace("digits: int32", "digits: drawing:Bitmap"), "RoundXY",
             "the drawing types are"),
            # The capsules give Brush a builder only.
            ("drawing builder as a parameter", widget().replace("digits: int32", "digits: drawing:Brush"),
             "RoundXY", "cannot be a parameter"),
            ("unknown collection element", widget().replace("digits: int32", "digits: list:IGizmo"),
             "RoundXY", "unknown type word 'IGizmo'"),
            ("collection of out values", widget().replace("digits: int32", "digits: array:out:int32"),
             "RoundXY", "cannot be an element"),
            ("python name case", widget().replace("-> Widget\n", "-> Widget as RoundXy\n"), "RoundXY",
             "python name 'RoundXy' is not lower snake case"),
            ("interface as base", widget("    base IWidget"), "class Velmora.Test.Widget",
             "is not a described class"),
            ("class in an interface set", widget().replace("interfaces IWidget", "interfaces Widget"),
             "class Velmora.Test.Widget", "is not a described interface"),
            # Found while reading the description.
            ("keyword case", widget().replace("Widget(size: double)", "Widget(Size: double)"),
             "Widget(Size", "Widget constructor: keyword 'Size' is not lower snake case"),
            ("keyword twice", widget().replace("Paint(shade: Shade)", "Paint(shade: Shade, shade: Shade)"),
             "Paint(shade", "Widget.Paint: keyword shade given twice"),
            ("parameter without type", widget().replace("Paint(shade: Shade)", "Paint(shade Shade)"),
             "Paint(shade", "is not a parameter (keyword: type)"),
            ("method without result", widget().replace("Paint() -> void", "Paint()"), "Paint()",
             "Widget.Paint: no result"),
            ("constructor with result", widget().replace("Widget()\n", "Widget() -> Widget\n"),
             "Widget() ->", "Widget constructor: has no result"),
            ("static constructor", widget().replace("Widget()\n", "static Widget()\n"), "static Widget()",
             "Widget constructor: is not static"),
            ("constructor of an interface", widget(iwidget="    IWidget()"), "IWidget()",
             "IWidget constructor: interface types have no constructor"),
            ("constructor of an abstract class", widget(before=GEAR + "    Gear()\n"), "Gear()",
             "Gear constructor: abstract types have no constructor"),
            ("method after a property", widget().replace("    static Default", "    Grind() -> void\n"
                                                         "    static Default"), "Grind",
             "the method Grind comes after a property"),
            ("constructor after a method", widget().replace("    Size: double {get; set}",
                                                            "    Widget(shade: Shade)\n"
                                                            "    Size: double {get; set}"),
             "Widget(shade", "the constructor Widget comes after a method"),
            ("property after a static property", widget() + "    Weight: double {get}\n", "Weight",
             "the property Weight comes after a static property"),
            ("overloads apart", widget().replace("RoundXY(digits: int32) -> Widget",
                                                 "Paint(digits: int32) -> Widget"), "Paint(digits",
             "Widget.Paint: again, after other members (line %d)" % line_of(widget(), "Paint()")),
            ("property twice", widget().replace("    static Default", "    Size: int32 {get}\n"
                                                "    static Default"),
             "Size: int32", "Widget.Size: described twice (line %d)" % line_of(widget(), "Size: double {get; set}")),
            ("as on a later overload", widget().replace("Paint(shade: Shade) -> void",
                                                        "Paint(shade: Shade) -> void as paint_it"),
             "paint_it", "'as' goes on the first overload line"),
            ("bad property", widget().replace("Size: double {get; set}", "Size: double {get; put}"),
             "{get; put}", "a property is Name: type {get} or Name: type {get; set}"),
            ("static property with a setter", widget().replace("Default: Widget {get}",
                                                               "Default: Widget {get; set}"),
             "Default", "a static property has a getter only"),
            ("member name", widget().replace("RoundXY(", "round_xy("), "round_xy",
             "unknown word 'round_xy'"),
            ("unclosed parenthesis", widget().replace("Paint(shade: Shade) -> void", "Paint(shade: Shade"),
             "Paint(shade", "'(' is never closed"),
            ("unknown option", widget("    colour red"), "colour", "unknown word 'colour'"),
            ("option after members", widget() + "    disposable\n", "    disposable",
             "'disposable' comes after the members"),
            ("option twice", widget("    interfaces IWidget, IOther"), "IWidget, IOther",
             "'interfaces' given twice (first at line %d)" % line_of(widget(), "interfaces")),
            ("no what", widget("    no wrapper"), "no wrapper", "'no' is followed by converter or wrap"),
            ("repeats on a class", widget("    repeats IWidget"), "repeats", "only interfaces repeat"),
            ("base of an interface", widget(iwidget="    base Widget"), "base Widget",
             "interface types have no base type"),
            ("instance member of a static class",
             widget(before="\nstatic class Velmora.Test.Tools 0000000E\n    static Count() -> int32\n"
                           "    Reset() -> void\n"), "Reset", "Tools.Reset: a static class has static members only"),
            ("hand_written form", widget("    hand_written paint Widget_paint"), "hand_written",
             "hand_written is 'python_name = C++ function'"),
            ("reference form", widget().replace("references table:IWidget", "references IWidget"),
             "references", "'IWidget' in references is not status:<Type> or table:<Type>"),
            # The TypeStatus sources that follow from the base, the repeated
            # interfaces and disposability are not written.
            ("base status written", widget("    base Gear", before=GEAR).replace(
                "references table:IWidget", "references table:IWidget, status:Gear"), "references",
             "references status:Gear, which follows from the base"),
            ("disposable table written", widget("    disposable").replace(
                "references table:IWidget", "references table:SiApiDisposable"), "references",
             "follows from the disposability"),
            ("repeated table written", widget(iwidget="    repeats IBase\n    references table:IBase",
                                              before="\ninterface Velmora.Test.IBase 0000000D\n"),
             "table:IBase", "follows from the repeated interfaces"),
            ("type twice", widget(before="\nclass Velmora.Test.Other.Widget 0000000E\n"),
             "class Velmora.Test.Widget", "Widget is described twice (first at line %d)"
             % line_of(widget(before="\nclass Velmora.Test.Other.Widget 0000000E\n"), "Other.Widget")),
        ])

    def test_a_mixed_name_is_one_member_of_consecutive_overloads(self):
        text = widget().replace("    static FromName(name: str) -> IWidget\n",
                                "    static FromName(name: str) -> IWidget\n    FromName() -> IWidget\n")
        code, _, err = self.run_generator(text)
        self.assertEqual(code, 0, err)
        module_side = self.class_side("Widget")
        self.assertIn('{"from_name", nullptr, &Widget_local::kMixed[0], &Widget_local::kMixed[1]}', module_side)
        self.assertEqual(self.delegate_names("Widget")[4:6],
                         ["call_000_FromName", "call_001_FromName"])


# A base class whose Measure has static and instance overloads, and two
# subclasses with an instance Measure of their own.
MEASURES = MODULE + """
abstract class Velmora.Test.Gauge 00000021
    static Measure(first: Gauge, second: Gauge) -> bool
    Measure(other: Gauge) -> bool
    Level: int32 {get}

abstract class Velmora.Test.Dial 00000022
    base Gauge
    no converter
    no wrap
%(dial)s
    Measure(other: Gauge) -> bool
    Level: int32 {get}

class Velmora.Test.Plain 00000023
    Measure(other: Gauge) -> bool
    Reading: Dial {get}
"""


def measures(dial="    class_form Measure from Gauge"):
    return MEASURES % {"dial": dial}


class MixedMethodTest(GeneratorCase):

    def test_the_descriptor_parts_take_positional_and_keyword_arguments(self):
        code, _, err = self.run_generator(measures(dial=""))
        self.assertEqual(code, 0, err)
        gauge = self.class_side("Gauge")
        mixed = gauge[gauge.index("PyMethodDef kMixed[] = {"):]
        mixed = mixed[:mixed.index("};")]
        # The descriptors call their definitions with a tuple and a dict,
        # never through the vector call.
        self.assertIn('{"measure", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>('
                      'method_entry<kGauge_m_measure_static>)), METH_VARARGS | METH_KEYWORDS | METH_STATIC, '
                      'nullptr},', mixed)
        self.assertIn('{"measure", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>('
                      'method_entry<kGauge_m_measure>)), METH_VARARGS | METH_KEYWORDS, nullptr},', mixed)
        self.assertNotIn("method_function", mixed)
        # Without a class form the subclass's Measure is an ordinary method.
        dial = self.class_side("Dial")
        self.assertNotIn("kMixed", dial)
        self.assertIn('{"measure", method_function<kDial_m_measure>(), kArgsFlags, nullptr},', dial)

    def test_a_class_form_is_taken_from_the_base(self):
        code, _, err = self.run_generator(measures())
        self.assertEqual(code, 0, err)
        dial = self.class_side("Dial")
        # Its own table binds the instance overload alone.
        self.assertEqual(self.delegate_names("Dial")[:2], ["call_000_Measure", "get_Level"])
        mixed = dial[dial.index("PyMethodDef kMixed[] = {"):]
        mixed = mixed[:mixed.index("};")]
        self.assertIn("method_entry<kGauge_m_measure_static>)), METH_VARARGS | METH_KEYWORDS | METH_STATIC", mixed)
        self.assertIn("method_entry<kDial_m_measure>)), METH_VARARGS | METH_KEYWORDS, nullptr}", mixed)
        self.assertIn('{"measure", nullptr, &Dial_local::kMixed[0], &Dial_local::kMixed[1]}', dial)
        # Not in the method table: the descriptor is installed with the statics.
        methods = dial[dial.index("PyMethodDef kMethods[] = {"):]
        self.assertNotIn('{"measure"', methods[:methods.index("};")])
        header = self.read("bindings", "things", "things_bindings.h")
        self.assertIn("extern const StaticAttribute Dial_statics[1];", header)
        # The base lends the record of its static part.
        self.assertIn("extern const MemberSpec kGauge_m_measure_static;", header)
        gauge = self.class_side("Gauge")
        before = gauge[:gauge.index("const MemberSpec kGauge_m_measure_static{")]
        self.assertGreater(before.rfind("}  // namespace"), before.rfind("namespace {"))
        self.assertIn("Dial_statics", self.read("bindings", "things", "things_bindings.cpp"))

    def test_no_wrap_keeps_the_result_record(self):
        code, _, err = self.run_generator(measures())
        self.assertEqual(code, 0, err)
        header = self.read("bindings", "things", "things_bindings.h")
        self.assertIn("inline constexpr ResultSpec kDial_result = class_result_spec(&Dial_Type);", header)
        self.assertNotIn("Dial_wrap", header)
        self.assertNotIn("Dial_from_py", header)
        self.assertIn("&kDial_result", self.class_side("Plain"))

    def test_faulty_class_forms_are_refused(self):
        self.assert_refused([
            ("not the form", measures("    class_form Measure of Gauge"), "class_form",
             "class_form is '<Method> from <Class>'"),
            ("twice", measures("    class_form Measure from Gauge\n    class_form Measure from Gauge"),
             None, "class_form Measure given twice"),
            ("not a base", measures("    class_form Measure from Plain"), "abstract class Velmora.Test.Dial",
             "'Plain' is not a base class of Dial"),
            ("no such method", measures("    class_form Level from Gauge"), "abstract class Velmora.Test.Dial",
             "class_form Level: not a described method with instance overloads only"),
            ("base not mixed", measures("    class_form Measure from Gauge").replace(
                "    static Measure(first: Gauge, second: Gauge) -> bool\n", ""),
             "abstract class Velmora.Test.Dial", "Gauge has no method of that name with static and instance"),
        ])


class SiblingWordTest(GeneratorCase):

    def test_file_access_is_the_fluvane_converter_into_an_int32(self):
        code, _, err = self.run_generator(widget().replace("digits: int32", "access: io:FileAccess"))
        self.assertEqual(code, 0, err)
        self.assertIn("&kWordFileAccess", self.class_side("Widget"))
        self.assertIn("using Widget_call_000_RoundXY_Fn = ClrHandle (*)(ClrHandle, std::int32_t);",
                      self.read("bindings", "things", "things_forms.h"))

    def test_other_io_words_and_results_are_refused(self):
        self.assert_refused([
            ("unknown", widget().replace("digits: int32", "digits: io:FileMode"), "RoundXY",
             "the I/O types are io:FileAccess"),
            ("result", widget().replace("RoundXY(digits: int32) -> Widget", "RoundXY(digits: int32) -> io:FileAccess"),
             "RoundXY", "io:FileAccess cannot be a result"),
        ])


# A class whose members still write pending words, and a second module
# that describes types of its own.
PENDING = MODULE + ENUM + """
class Velmora.Test.Holder 000000D1
    Holder(extent: pending:class:Extent)
    Fit(items: pending:list:Knob) -> pending:interface:IShape
    Size: pending:value:Measurement {get}
"""
OTHER = """\
module velmora.test.other
    init init_other_module

value type Velmora.Test.Other.Measurements 000000D2

class Velmora.Test.Other.Extents 000000D3
"""


class PendingWordTest(GeneratorCase):
    """A pending word stands for a type no description has: one that any
    description describes is refused, at both places."""

    def write_other(self, text):
        path = os.path.join(self.directory, "bindings", "other", "other.bind")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as handle:
            handle.write(text)
        return path

    def test_words_of_types_no_description_has_pass(self):
        # Names that only begin like a pending word's name are other types.
        code, _, err = self.run_generator(PENDING, self.write_other(OTHER))
        self.assertEqual(code, 0, err)

    def test_a_word_whose_type_is_described_is_refused_naming_both_places(self):
        other_header = "value type Velmora.Test.Other.Measurement 000000D4\n"
        cases = [
            # (label, this module's text, the other module's text, the line
            # holding the word, the member, the header's file and fragment)
            ("value type in another module", PENDING, OTHER + "\n" + other_header,
             "Size:", "Holder.Size", "other.bind", "Other.Measurement "),
            ("class in the same module", PENDING + "\nclass Velmora.Test.Extent 000000D5\n", OTHER,
             "Holder(", "Holder constructor", "things.bind", "Test.Extent "),
            ("interface as an enumeration", PENDING + ENUM.replace("Shade 0123ABCD", "IShape 000000D6"),
             OTHER, "Fit(", "Holder.Fit", "things.bind", "IShape 000000D6"),
            ("element of a pending list", PENDING, OTHER + "\ninterface Velmora.Test.Other.Knob 000000D7\n",
             "Fit(", "Holder.Fit", "other.bind", "Other.Knob "),
        ]
        for label, text, other_text, word_line, member, header_file, header in cases:
            with self.subTest(case=label):
                other = self.write_other(other_text)
                header_text = other_text if header_file == "other.bind" else text
                for query in ((), ("--list",), ("--depends",)):
                    code, out, err = self.run_generator(text, other, *query)
                    self.assertEqual((code, out), (1, ""), (query, err))
                    self.assertEqual(len(err.strip().splitlines()), 1, err)
                    self.assertIn("things.bind:%d: %s: " % (line_of(text, word_line), member), err)
                    self.assertIn("is stale", err)
                    self.assertIn("%s:%d" % (header_file, line_of(header_text, header)), err)
                self.assertFalse(os.path.exists(self.out))
        code, _, err = self.run_generator(PENDING, self.write_other(OTHER + "\ninterface Velmora.Test.Other.Knob "
                                                                      "000000D7\n"))
        self.assertIn("write its type word (list:Knob)", err)

    def test_a_name_two_modules_describe_names_both_headers(self):
        third_text = """\
module velmora.test.third
    init init_third_module

class Velmora.Test.Third.Measurement 000000D8
"""
        third = os.path.join(self.directory, "bindings", "third", "third.bind")
        os.makedirs(os.path.dirname(third))
        with open(third, "w") as handle:
            handle.write(third_text)
        other_text = OTHER + "\nvalue type Velmora.Test.Other.Measurement 000000D4\n"
        code, _, err = self.run_generator(PENDING, self.write_other(other_text), third)
        self.assertEqual(code, 1, err)
        self.assertIn("things.bind:%d: Holder.Size: " % line_of(PENDING, "Size:"), err)
        self.assertIn("other.bind:%d" % line_of(other_text, "Other.Measurement "), err)
        self.assertIn("third.bind:%d" % line_of(third_text, "Third.Measurement"), err)


class ReferencedListTest(GeneratorCase):
    """The TypeStatus sources after a type's own table: a class or value
    type takes its base's status first and, when disposable, the disposable
    table last, the other sources between; an interface takes the other
    sources first, then the tables of the interfaces it repeats, nearest
    first."""

    DESCRIPTION = MODULE + """
interface Velmora.Test.IBase 0000000A
    Size: double {get}

interface Velmora.Test.INear 0000000B
    interfaces IBase
    repeats IBase
    Colour: int32 {get}

interface Velmora.Test.IOther 0000000C

interface Velmora.Test.IWidget 0000000D
    interfaces INear, IBase
    repeats INear, IBase
    references table:IOther
    Weight: double {get}

abstract class Velmora.Test.Gear 0000000E
    interfaces IBase

class Velmora.Test.Widget 0000000F
    base Gear
    interfaces IBase, _IDisposableWrapper
    disposable
    references table:IOther, table:IBase

class Velmora.Test.Pipe 00000010
    base _StreamWrapper

value type Velmora.Test.Spot 00000011
    references table:IOther

class Velmora.Test.Plain 00000012
"""

    def referenced(self):
        bindgen, _ = generator_modules()
        self.write(self.DESCRIPTION)
        modules = [bindgen.read_description(self.path)]
        bindgen.resolve_modules(modules)
        return dict((cls.name, [(how, entry if how == "plexor" else entry.name) for how, entry in cls.referenced])
                    for cls in modules[0].classes)

    def test_sources_follow_from_base_repeats_and_disposability(self):
        referenced = self.referenced()
        self.assertEqual(referenced["Widget"], [("status", "Gear"), ("table", "IOther"), ("table", "IBase"),
                                                ("plexor", "table:SiApiDisposable")])
        self.assertEqual(referenced["IWidget"], [("table", "IOther"), ("table", "INear"), ("table", "IBase")])
        self.assertEqual(referenced["INear"], [("table", "IBase")])
        self.assertEqual(referenced["Pipe"], [("plexor", "status:_StreamWrapper")])
        self.assertEqual(referenced["Spot"], [("table", "IOther")])
        for name in ("IBase", "IOther", "Gear", "Plain"):
            self.assertEqual(referenced[name], [], name)

    def test_the_status_still_has_to_cover_base_and_repeats(self):
        # The generator's own check, below the reader: a model whose list
        # misses the base's status or a repeated interface's table is refused.
        bindgen, describe = generator_modules()
        self.write(self.DESCRIPTION)
        for name, source, header in (("Widget", "status:Gear", "Widget 0000000F"),
                                     ("IWidget", "table:IBase", "IWidget 0000000D")):
            with self.subTest(type=name):
                raw = describe.read(self.path)
                [entry] = [c for c in raw["classes"] if c["name"] == name]
                entry["referenced"].remove(source)
                module = bindgen.Module(raw, self.path)
                module.standin_path, module.standin_entries = self.standin, []
                with self.assertRaises(bindgen.DescriptionError) as caught:
                    bindgen.resolve_modules([module])
                self.assertIn("things.bind:%d: %s: 'referenced' must name %s"
                              % (line_of(self.DESCRIPTION, header), name, source), str(caught.exception))


class InterfaceSetsTest(GeneratorCase):
    """`interfaces` fills both interface sets of the type dictionary,
    `additional_interfaces` only `_additional_interfaces`."""

    DESCRIPTION = MODULE + """    ready_first _IDisposableWrapper

class Velmora.Test.Pipe 00000010
    base _StreamWrapper
    additional_interfaces _IDisposableWrapper

class Velmora.Test.Valve 00000011
    interfaces _IDisposableWrapper
    disposable
"""

    def entry(self, name):
        text = self.read("bindings", "things", "things_bindings.cpp")
        [line] = [l for l in text.splitlines() if l.strip().startswith("{&") and '"%s"' % name in l]
        return line

    def test_the_additional_set_alone_leaves_the_implicit_one_empty(self):
        code, _, err = self.run_generator(self.DESCRIPTION)
        self.assertEqual(code, 0, err)
        self.assertIn("{&IDisposableWrapper_Type}, {}, Marker::none", self.entry("Pipe"))
        self.assertIn("{&IDisposableWrapper_Type}, {&IDisposableWrapper_Type}, Marker::none",
                      self.entry("Valve"))
        # The .NET side still sees the interface on the type.
        self.assertIn('"Velmora.Test.Pipe", "System.IO.Stream", {"System.IDisposable"}', self.standin_text())

    def test_the_two_words_exclude_each_other(self):
        text = MODULE + """
class Velmora.Test.Pipe 00000010
    interfaces _IDisposableWrapper
    additional_interfaces _IDisposableWrapper
"""
        self.assert_refused([("both", text, "additional_interfaces", "exclude each other")])


class StandinBehaviourTest(GeneratorCase):
    """The stand-in behaviour file names, per delegate, the function of
    standin/interop/behaviour.h that answers it; it changes the stand-in side
    only."""

    def test_a_named_function_answers_the_delegate_on_the_stand_in_side_only(self):
        code, _, err = self.run_generator(widget())
        self.assertEqual(code, 0, err)
        plain_module_side = self.module_text()
        self.assertNotIn("::standin::behaviour::", self.standin_text())
        code, _, err = self.run_generator(widget(), standin="# Paint with a shade.\n"
                                                            "Widget.call_001_Paint = widget_paint\n"
                                                            "IWidget.get_Size = widget_size\n")
        self.assertEqual(code, 0, err)
        standin_side = self.standin_text()
        self.assertIn("::standin::behaviour::widget_paint(self, a0)", standin_side)
        self.assertIn("::standin::behaviour::widget_size(self)", standin_side)
        self.assertEqual(standin_side.count("::standin::behaviour::"), 2)
        self.assertEqual(self.module_text(), plain_module_side)

    def test_a_description_in_a_group_directory_is_of_the_area_above_it(self):
        # bindings/things/group/things.bind: the outputs and the stand-in file
        # are those of the area things, as if the group were not there.
        self.path = os.path.join(self.area, "group", "things.bind")
        os.makedirs(os.path.dirname(self.path))
        code, _, err = self.run_generator(widget(), standin="Widget.call_001_Paint = widget_paint\n")
        self.assertEqual(code, 0, err)
        self.assertIn("::standin::behaviour::widget_paint(self, a0)", self.standin_text())
        self.assertIn("init_things_module", self.read("bindings", "things", "things_bindings.cpp"))
        self.assertTrue(os.path.isfile(os.path.join(self.out, "standin", "interop", "things_things_delegates.cpp")))
        self.assertFalse(os.path.exists(os.path.join(self.out, "bindings", "group")))

    def test_the_named_functions_are_declared_in_their_delegates_forms(self):
        code, _, err = self.run_generator(widget(), standin="Widget.call_001_Paint = widget_paint\n"
                                                            "Widget.call_000_FromName = widget_named\n"
                                                            "Widget.get_Size = widget_size\n"
                                                            "IWidget.get_Size = widget_size\n")
        self.assertEqual(code, 0, err)
        header = self.read("standin", "interop", "things_things_behaviour.h")
        declared = re.findall(r"^(.+ \w+\(.*\));$", header, re.M)
        # One declaration per function and form, whichever classes share it.
        self.assertEqual(sorted(declared), sorted([
            "void widget_paint(ClrHandle, std::int32_t)",
            "void widget_named(const StrView*, InterfaceResult*)",
            "double widget_size(ClrHandle)"]))
        # The module's delegates include it, and no hand-written behaviour header.
        for name in ("Widget", "IWidget"):
            source = self.read("standin", "interop", "things_things", name + ".cpp")
            self.assertIn('#include "standin/interop/things_things_behaviour.h"', source)
            self.assertNotIn("standin/interop/behaviour.h", source)

    def test_the_type_names_are_constants(self):
        code, _, err = self.run_generator(widget())
        self.assertEqual(code, 0, err)
        names = self.read("standin", "interop", "things_things_names.h")
        self.assertIn("namespace standin::names::Velmora::Test {", names)
        for name in ("Shade", "IWidget", "Widget"):
            self.assertIn('inline constexpr char %s[] = "Velmora.Test.%s";' % (name, name), names)
        # Below Velmora.Terrik the constants start at the next namespace.
        code, _, err = self.run_generator(widget().replace("Velmora.Test.Widget", "Velmora.Terrik.Geo.Widget"))
        self.assertEqual(code, 0, err)
        names = self.read("standin", "interop", "things_things_names.h")
        self.assertIn('namespace standin::names::Geo {\ninline constexpr char Widget[] = "Velmora.Terrik.Geo.Widget";',
                      names)

    def test_a_type_that_is_also_a_namespace_is_refused(self):
        code, _, err = self.run_generator(widget(iwidget="").replace("Velmora.Test.IWidget",
                                                                        "Velmora.Test.Widget.IWidget"))
        self.assertEqual(code, 1, err)
        self.assertIn("Velmora.Test.Widget is a type and a namespace of Velmora.Test.Widget.IWidget", err)

    def test_faulty_stand_in_files_are_refused_with_the_line_named(self):
        cases = [
            ("unknown class", "Gizmo.call_000_Paint = paint\n", "Gizmo is not a class of velmora.test.things"),
            ("unknown delegate", "Widget.call_002_Paint = paint\n", "Widget has no delegate call_002_Paint"),
            ("interface delegate of a class", "IWidget.set_Size = size\n", "IWidget has no delegate set_Size"),
            ("enumeration", "Shade.btp_TypeOf = shade\n", "Shade is an enumeration"),
            ("form", "Widget call_000_Paint paint\n", "is not 'Class.delegate = function'"),
            ("twice", "Widget.call_000_Paint = a\nWidget.call_000_Paint = b\n",
             "Widget.call_000_Paint given twice (first at line 2)"),
        ]
        for label, standin, message in cases:
            with self.subTest(case=label):
                standin = "# Behaviour.\n" + standin
                code, _, err = self.run_generator(widget(), standin=standin)
                self.assertEqual(code, 1, err)
                self.assertIn("things_things.standin:%d: " % (len(standin.splitlines())), err)
                self.assertIn(message, err)


# Every kind and type word the family has, including those no bound class
# uses yet: the generated code of both sides must compile.
EVERY_KIND = """\
module velmora.test.things
    init init_things_module
    ready_first _IterableWrapper, _IDisposableWrapper
%(enum)s
interface Velmora.Test.IWidget 0000000A
    Describe() -> str
    Size: double {get}

interface Velmora.Test.IGadget 0000000C
    interfaces IWidget
    repeats IWidget
    Colour: Shade {get}

class Velmora.Test.Pipe 0000000D
    base _StreamWrapper
    interfaces _IDisposableWrapper
    Pipe(data: bytes)

value type Velmora.Test.Spot 0000000E
    Spot(x: double, y: float32)
    Near(other: Spot) -> bool
    X: double {get}
    static Origin: Spot {get}

static class Velmora.Test.Tools 0000000F
    static Count(name: str) -> int32
    static Limit: double {get} as LIMIT

class Velmora.Test.Widget 0000000B
    interfaces IWidget, _IDisposableWrapper
    disposable
    references table:IWidget
    hand_written extra = Widget_extra
    Widget()
    Widget(size: int64, flag: bool)
    Paint() -> void
    Paint(shade: Shade) -> Shade
    static FromName(name: str) -> IWidget
    TryGet(key: str, index: out:int32) -> bool
    TryGet(key: uint16, found: out:Widget) -> bool
    Load(data: bytes, spot: Spot) -> bytes
    Open() -> stream
    Mark(at: datetime, letter: char, tag: object,
         count: nullable:int32, shade: nullable:Shade,  # a line that goes on
         sink: stream) -> nullable:int32
    Initial() -> char
    static Measure() -> double
    Measure(scale: double) -> double
    Pending(extent: pending:class:Extent, size: pending:value:Measurement,
            shape: pending:interface:IShape, items: pending:list:IKnob) -> pending:class:Extent
    Pending() -> pending:interface:IShape
    Size: double {get; set}
    Name: str {get; set}
    Spot: Spot {get; set}
    Gadget: IGadget {get}
    Limit: nullable:double {get; set}
    static Default: Widget {get}

class Velmora.Test.Ledger 00000010
    Ledger(when: datetime, span: timedelta, amount: decimal, id: uuid, tag: object)
    Stamp(span: timedelta) -> datetime
    Length(when: datetime) -> timedelta
    Worth(amount: decimal) -> decimal
    Ident(id: uuid) -> uuid
    Echo(tag: object) -> object
    Maybe(when: nullable:datetime, span: nullable:timedelta, amount: nullable:decimal,
          id: nullable:uuid, spot: nullable:Spot, letter: nullable:char,
          flag: nullable:bool) -> nullable:datetime
    Maybe(id: nullable:uuid) -> nullable:uuid
    Maybe(spot: nullable:Spot) -> nullable:Spot
    Fill(letter: out:char, text: out:str, shade: out:Shade, gadget: out:IGadget, spot: out:Spot,
         when: out:datetime) -> void
    Fill(span: out:timedelta, amount: out:decimal, id: out:uuid, tag: out:object, flag: out:bool,
         size: out:double) -> void
    Draw(colour: drawing:Color, font: drawing:Font, on: drawing:Graphics,
         texture: drawing:TextureBrush) -> drawing:Color
    Draw() -> drawing:Font
    Draw(at: int32) -> drawing:Brush
    Draw(at: int64) -> drawing:Pen
    Draw(at: double) -> drawing:GraphicsPath
    Draw(at: bool) -> drawing:Matrix
    Draw(at: str) -> drawing:PointF
    Draw(at: char) -> drawing:StringFormat
    Draw(at: uint8) -> drawing:TextureBrush
    Gather(items: list:IWidget, points: readonly_list:Spot) -> enumerable:IWidget
    Gather(items: array:double, more: collection:str) -> readonly_collection:Widget
    When: datetime {get; set}
    Span: timedelta {get; set}
    Amount: decimal {get; set}
    Id: uuid {get; set}
    Tag: object {get; set}
    Due: nullable:datetime {get; set}
    Key: nullable:uuid {get; set}
    Place: nullable:Spot {get; set}
    Ink: drawing:Color {get; set}
    Face: drawing:Font {get; set}
    Corner: drawing:PointF {get}
    Items: list:IWidget {get; set}
    Feed: stream {get; set}
"""


# Indexer-only sequences: a class, an interface and a value type whose
# .NET types have an integer indexer and no count.
INDEXERS = MODULE + """%(enum)s
interface Velmora.Test.IWidget 0000000A
    indexer IWidget
    Size: double {get}

class Velmora.Test.Widget 0000000B
    interfaces IWidget
    references table:IWidget
    indexer Widget {get; set}
    Widget()
    Paint() -> void
    Size: double {get; set}
    static Default: Widget {get}

class Velmora.Test.Values 0000000C
    indexer double
    Count: int32 {get}

value type Velmora.Test.Spot 0000000E
    indexer IWidget {get; set}
    Spot(x: double)

class Velmora.Test.Names 0000000F
    indexer str {get; set}

class Velmora.Test.Shades 00000010
    indexer Shade {get; set}
"""

INDEXER_CLASSES = ("IWidget", "Widget", "Values", "Spot", "Names", "Shades")
TYPE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]


class IndexerGeneratorTest(GeneratorCase):

    def test_sequence_delegates_follow_the_static_getters_and_precede_the_type_operations(self):
        code, _, err = self.run_generator(INDEXERS % {"enum": ENUM})
        self.assertEqual(code, 0, err)
        self.assertEqual(self.delegate_names("Widget"), [
            "ctor_000_Widget", "call_000_Paint", "get_Size", "set_Size", "getsa_Default",
            "btp_SqGetItem", "btp_SqGetItemNoCheck", "btp_SqSetItem", "btp_SqSetItemNoChek",
            "btp_MpSetItemsInfinite"] + TYPE_OPERATIONS)
        # A read-only indexer binds the two readers only.
        self.assertEqual(self.delegate_names("Values"),
                         ["get_Count", "btp_SqGetItem", "btp_SqGetItemNoCheck"] + TYPE_OPERATIONS)
        self.assertEqual(self.delegate_names("IWidget"),
                         ["get_Size", "btp_SqGetItem", "btp_SqGetItemNoCheck", "btp_TypeOf", "btp_CastTo",
                          "btp_CastAs", "btp_IsAssignable"])

    def test_the_forms_are_those_of_the_element(self):
        code, _, err = self.run_generator(INDEXERS % {"enum": ENUM})
        self.assertEqual(code, 0, err)
        forms = self.read("bindings", "things", "things_forms.h")
        for form in [
                # An interface element: the record to fill, a status back.
                "using IWidget_btp_SqGetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, InterfaceResult*);",
                "using IWidget_btp_SqGetItemNoCheck_Fn = void (*)(ClrHandle, std::int32_t, InterfaceResult*);",
                # A class element: the handle through the out slot, or returned.
                "using Widget_btp_SqGetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, ClrHandle*);",
                "using Widget_btp_SqGetItemNoCheck_Fn = ClrHandle (*)(ClrHandle, std::int32_t);",
                "using Widget_btp_SqSetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, ClrHandle);",
                "using Widget_btp_SqSetItemNoChek_Fn = void (*)(ClrHandle, std::int32_t, ClrHandle);",
                "using Widget_btp_MpSetItemsInfinite_Fn = std::int32_t (*)(ClrHandle, const HandleArg*, "
                "std::int32_t, std::uint32_t, std::int32_t);",
                # A number element: the double through the out slot, or returned.
                "using Values_btp_SqGetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, double*);",
                "using Values_btp_SqGetItemNoCheck_Fn = double (*)(ClrHandle, std::int32_t);",
                # A value-type element goes in as a HandleArg.
                "using Spot_btp_SqSetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, const HandleArg*);",
                "using Names_btp_SqSetItemNoChek_Fn = void (*)(ClrHandle, std::int32_t, const StrView*);",
                "using Shades_btp_SqGetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, std::int32_t*);"]:
            self.assertIn(form, forms)
        self.assertNotIn("Values_btp_SqSetItem", forms)

    def test_the_type_object_takes_the_slots_of_its_indexer(self):
        code, _, err = self.run_generator(INDEXERS % {"enum": ENUM} + GEAR)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        self.assertIn("&indexer_sequence_methods<Widget_local::kSequence, true>, "
                      "&indexer_mapping_methods<Widget_local::kSequence, true>", widget)
        # The record names the delegates by their places in the table.
        self.assertIn("constexpr SequenceSpec kSequence{&kRecord, &kWidget_result, &kWidget_word, "
                      "5, invoke<forms::Widget_btp_SqGetItem_Fn>, 6, invoke<forms::Widget_btp_SqGetItemNoCheck_Fn>, "
                      "7, invoke<forms::Widget_btp_SqSetItem_Fn>, 8, invoke<forms::Widget_btp_SqSetItemNoChek_Fn>, "
                      "9, invoke<forms::Widget_btp_MpSetItemsInfinite_Fn>};", widget)
        self.assertIn("&indexer_sequence_methods<Values_local::kSequence, false>, "
                      "&indexer_mapping_methods<Values_local::kSequence, false>", self.class_side("Values"))
        self.assertIn("kIWidget_result, nullptr, 1,", self.class_side("IWidget"))
        self.assertNotIn("indexer", self.class_side("Gear"))
        standin = self.read("standin", "interop", "things_things", "Widget.cpp")
        for name in ("btp_SqGetItem", "btp_SqGetItemNoCheck", "btp_SqSetItem", "btp_SqSetItemNoChek",
                     "btp_MpSetItemsInfinite"):
            self.assertIn("STANDIN_DELEGATE(kType, %s," % name, standin)

    def test_faulty_indexers_are_refused_with_the_line_named(self):
        good = INDEXERS % {"enum": ENUM}
        self.assert_refused([
            ("a setter alone", good.replace("indexer double", "indexer double {set}"), "indexer double",
             "Values: an indexer is 'indexer <element type>' or 'indexer <element type> {get; set}'"),
            ("no element", good.replace("indexer double", "indexer {get}"), "indexer {get}",
             "Values: an indexer is"),
            ("twice", good.replace("indexer double", "indexer int32\n    indexer double"), "indexer double",
             "Values: 'indexer' given twice"),
            ("after the members", good.replace("    indexer double\n    Count: int32 {get}",
                                               "    Count: int32 {get}\n    indexer double"),
             "indexer double", "'indexer' comes after the members"),
            ("static class", good + "\nstatic class Velmora.Test.Tools 00000011\n    indexer int64\n",
             "indexer int64", "Tools: a static class has no indexer"),
            ("unknown element", good.replace("indexer double", "indexer Gadget"), "class Velmora.Test.Values",
             "Values: indexer: unknown type word 'Gadget'"),
            ("nullable element", good.replace("indexer double", "indexer nullable:double"),
             "class Velmora.Test.Values", "an indexer element is a number, bool, char, str"),
            ("void element", good.replace("indexer double", "indexer void"), "class Velmora.Test.Values",
             "an indexer element is"),
            ("stream element", good.replace("indexer double", "indexer stream"), "class Velmora.Test.Values",
             "an indexer element is"),
        ])

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_every_indexer_compiles_on_both_sides(self):
        code, _, err = self.run_generator(INDEXERS % {"enum": ENUM})
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, both_sides(self, INDEXER_CLASSES))


# Enumerations whose .NET underlying type is unsigned: a 32-bit flag set
# with its high bit and a one-byte enumeration.
WIDE_ENUMS = MODULE + """
IntFlag Velmora.Test.Bits 000000C1
    width uint32
    no converter
    HIGH = 0x80000000
    LOW = 1

IntEnum Velmora.Test.Mark 000000C2
    width uint8
    no converter
    NONE = 0
    FULL = 255
"""


class EnumerationWidthTest(GeneratorCase):
    """`width uint32` / `width uint8`: members in the unsigned range, built
    unsigned, and the five delegates that carry a value at that width on
    both sides."""

    def test_the_delegates_and_values_take_the_width(self):
        code, _, err = self.run_generator(WIDE_ENUMS)
        self.assertEqual(code, 0, err)
        header = self.read("bindings", "things", "things_bindings.h")
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        standin_side = self.read("standin", "interop", "things_things_delegates.cpp")
        for name, value in (("Bits", "std::uint32_t"), ("Mark", "std::uint8_t")):
            with self.subTest(enumeration=name):
                table = header[header.index("struct %s_Table" % name):]
                table = table[:table.index("};")]
                self.assertEqual(
                    [line.split()[0] for line in table.splitlines()[1:]],
                    ["BtpTypeOfFn", "BtpCastArgEnumOf<%s>" % value, "BtpReInterpretObjEnumOf<%s>" % value,
                     "BtpAsUniEnumOf<%s>" % value, "BtpCastHandleEnumOf<%s>" % value,
                     "BtpIsAssignableHandleFn", "BtpGetTypeOf<%s>" % value])
                self.assertIn("PyObject* %s_wrap(%s value);" % (name, value), header)
                # No class member takes or gives one: no result record, no converter.
                self.assertNotIn("k%s_result" % name, header)
                self.assertNotIn("%s_from_py" % name, header)
                self.assertEqual(table_names(module_side, "k%s_interop" % name), ENUM_DELEGATES)
                self.assertIn("btp_GetType, std::int32_t, (%s value, ClrHandle* out)" % value, standin_side)
                self.assertIn("btp_CastTo, std::int32_t, (const HandleArg* operand, %s* out)" % value,
                              standin_side)
        self.assertIn('{"HIGH", 2147483648},', module_side)
        self.assertIn('{"FULL", 255},', module_side)
        self.assertIn("EnumKind::int_flag, kBits_members, &Bits_slot, Bits_casting_methods, EnumWidth::uint32}",
                      module_side)
        self.assertIn("EnumKind::int_enum, kMark_members, &Mark_slot, Mark_casting_methods, EnumWidth::uint8}",
                      module_side)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_both_sides_compile(self):
        code, _, err = self.run_generator(WIDE_ENUMS + ENUM)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, (os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                                    os.path.join(self.out, "standin", "interop", "things_things_delegates.cpp")))

    def test_faulty_widths_are_refused(self):
        good = WIDE_ENUMS
        self.assert_refused([
            ("unknown width", good.replace("width uint8", "width uint16"), "uint16", "width is one of"),
            ("width after a member", good.replace("    width uint8\n    no converter\n    NONE = 0",
                                                  "    no converter\n    NONE = 0\n    width uint8"),
             "width uint8", "'width' comes before the members"),
            ("width twice", good.replace("width uint32", "width uint32\n    width uint8"), "width uint8",
             "'width' given twice"),
            ("beyond a byte", good.replace("FULL = 255", "FULL = 256"), "FULL", "outside uint8"),
            ("negative unsigned", good.replace("LOW = 1", "LOW = -1"), "LOW", "outside uint32"),
            ("beyond uint32", good.replace("LOW = 1", "LOW = 0x100000000"), "LOW", "outside uint32"),
        ])

    def test_an_unsigned_enumeration_is_no_parameter_or_result(self):
        code, _, err = self.run_generator(WIDE_ENUMS.replace("    width uint8\n    no converter\n",
                                                             "    width uint8\n"))
        self.assertEqual(code, 1, err)
        self.assertIn("an enumeration of width uint8 takes 'no converter'", err)
        code, _, err = self.run_generator(WIDE_ENUMS + """
class Velmora.Test.Holder 000000C3
    Holder()
    Flags: Bits {get}
""")
        self.assertEqual(code, 1, err)
        self.assertIn("things.bind:%d: " % (WIDE_ENUMS.count("\n") + 4), err)
        self.assertIn("Bits crosses as uint32", err)


class GeneratedCodeCompilesTest(GeneratorCase):

    def write_module(self, area, text):
        directory = os.path.join(self.directory, "bindings", area)
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, area + ".bind")
        with open(path, "w") as handle:
            handle.write(text)
        return path

    def test_a_nullable_or_out_element_of_another_module_is_included(self):
        other = self.write_module("other", """\
module velmora.test.other
    init init_other_module

value type Velmora.Test.Other.Knob 000000A3
    Knob()
""")
        text = MODULE + """
class Velmora.Test.Holder 000000A4
    Holder()
    Turn(knob: out:Knob) -> void
    Spare: nullable:Knob {get; set}
"""
        code, _, err = self.run_generator(text, other)
        self.assertEqual(code, 0, err)
        self.assertIn('#include "bindings/other/other_bindings.h"', self.class_side("Holder"))

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_a_class_name_two_modules_share_gets_qualified_symbols(self):
        other = self.write_module("other", """\
module velmora.test.other
    init init_other_module

class Velmora.Test.Other.Widget 000000A1
    Swap(with: velmora.test.things.Widget) -> Widget
""")
        code, _, err = self.run_generator(widget(), other)
        self.assertEqual(code, 0, err)
        things = self.class_side("Widget")
        others = self.class_side("Widget", module="other")
        self.assertIn("PyTypeObject things_Widget_Type", things)
        self.assertIn("PyTypeObject other_Widget_Type", others)
        # The other module's own Widget is its result; the parameter is the
        # one of velmora.test.things, named in full.
        self.assertIn("kthings_Widget_word", others)
        self.assertIn("&other_Widget_Type", others)
        assert_each_compiles(self, (os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                                    os.path.join(self.out, "bindings", "things", "things", "Widget.cpp"),
                                    os.path.join(self.out, "bindings", "other", "other_bindings.cpp"),
                                    os.path.join(self.out, "bindings", "other", "other", "Widget.cpp"),
                                    os.path.join(self.out, "standin", "interop", "other_other_delegates.cpp"),
                                    os.path.join(self.out, "standin", "interop", "other_other", "Widget.cpp")))
        # A bare name used outside both modules would be ambiguous.
        self.write_module("other", """\
module velmora.test.other
    init init_other_module

class Velmora.Test.Other.Gizmo 000000A2

class Velmora.Test.Other.Widget 000000A1
""")
        third_text = """\
module velmora.test.third
    init init_third_module

class Velmora.Test.Holder 000000A3
    Item: Widget {get}
"""
        third = self.write_module("third", third_text)
        code, _, err = self.run_generator(widget(), other, third)
        self.assertEqual(code, 1)
        self.assertIn("Widget is described in several modules", err)
        self.assertIn("third.bind:%d: Holder.Item: " % line_of(third_text, "Item"), err)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_classes_without_converter_or_wrap_still_return_themselves(self):
        code, _, err = self.run_generator(MODULE + """
class Velmora.Test.Record 000000B1
    no converter
    no wrap
    Record()
    static Create(name: str) -> Record

value type Velmora.Test.Entry 000000B2
    no converter
    no wrap
    Entry(name: str)
    Entry()
    static Create(name: str) -> Entry
""")
        self.assertEqual(code, 0, err)
        header = self.read("bindings", "things", "things_bindings.h")
        for name in ("Record", "Entry"):
            self.assertNotIn("%s_wrap(" % name, header)
            self.assertNotIn("%s_from_py(" % name, header)
            self.assertIn("k%s_result = class_result_spec(&%s_Type)" % (name, name), header)
        # The casting members in the family's order, _cast_from fourth.
        self.assertIn("VELMORA_CLASS_CASTING_METHODS(kCasting)", self.class_side("Record"))
        self.assertNotIn('{"_cast_from"', self.class_side("Entry"))
        assert_each_compiles(self, (os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                                    os.path.join(self.out, "bindings", "things", "things", "Record.cpp"),
                                    os.path.join(self.out, "bindings", "things", "things", "Entry.cpp"),
                                    os.path.join(self.out, "standin", "interop", "things_things", "Entry.cpp")))

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_every_kind_and_word_compiles_on_both_sides(self):
        code, _, err = self.run_generator(EVERY_KIND % {"enum": ENUM})
        self.assertEqual(code, 0, err)
        module_side = self.class_side("Widget")
        # A method with static and instance overloads is a _MixMethodDescrType
        # installed with the statics, not a method-table entry.
        self.assertIn('{"measure", nullptr, &Widget_local::kMixed[0], &Widget_local::kMixed[1]}', module_side)
        self.assertNotIn('{"measure", method', module_side.split("kMixed[] = {")[0])
        forms = self.read("bindings", "things", "things_forms.h")
        # A nullable crosses as a has-value flag and the value; a nullable
        # result comes back with a flag the delegate fills.
        self.assertIn("using Widget_call_000_Mark_Fn = std::int32_t (*)(ClrHandle, std::int64_t, char16_t, "
                      "const VariantArg*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, "
                      "const HandleArg*, std::int32_t*);", forms)
        self.assertIn("using Widget_set_Limit_Fn = void (*)(ClrHandle, std::int32_t, double);", forms)
        self.assertIn("using Widget_get_Limit_Fn = double (*)(ClrHandle, std::int32_t*);", forms)
        # The hand-written member is declared for bindings/ to define.
        # The legend's words: dates, spans, decimals and Guids cross as their
        # .NET records, results filled through a trailing pointer.
        self.assertIn("using Ledger_ctor_000_Ledger_Fn = ClrHandle (*)(std::int64_t, std::int64_t, "
                      "const DecimalWords*, const std::uint8_t*, const VariantArg*);", forms)
        self.assertIn("using Ledger_call_000_Stamp_Fn = void (*)(ClrHandle, std::int64_t, DateTimeResult*);",
                      forms)
        self.assertIn("using Ledger_call_000_Length_Fn = std::int64_t (*)(ClrHandle, std::int64_t);", forms)
        self.assertIn("using Ledger_call_000_Worth_Fn = void (*)(ClrHandle, const DecimalWords*, "
                      "DecimalWords*);", forms)
        self.assertIn("using Ledger_call_000_Ident_Fn = void (*)(ClrHandle, const std::uint8_t*, "
                      "std::uint8_t*);", forms)
        self.assertIn("using Ledger_call_000_Echo_Fn = void (*)(ClrHandle, const VariantArg*, ResultRecord*);",
                      forms)
        # Nullable<T>: the flag then T's argument; a record result takes its
        # record and then the flag.
        self.assertIn("using Ledger_call_000_Maybe_Fn = void (*)(ClrHandle, std::int32_t, std::int64_t, "
                      "std::int32_t, std::int64_t, std::int32_t, const DecimalWords*, std::int32_t, "
                      "const std::uint8_t*, std::int32_t, const HandleArg*, std::int32_t, char16_t, "
                      "std::int32_t, std::uint8_t, DateTimeResult*, std::int32_t*);", forms)
        self.assertIn("using Ledger_call_002_Maybe_Fn = ClrHandle (*)(ClrHandle, std::int32_t, "
                      "const HandleArg*, std::int32_t*);", forms)
        # out T: the in-value, then a pointer to T's result form.
        self.assertIn("using Ledger_call_000_Fill_Fn = void (*)(ClrHandle, char16_t, std::uint16_t*, "
                      "const StrView*, PyObjectRef*, std::int32_t, std::int32_t*, const HandleArg*, "
                      "InterfaceResult*, const HandleArg*, ClrHandle*, std::int64_t, DateTimeResult*);", forms)
        self.assertIn("using Ledger_call_001_Fill_Fn = void (*)(ClrHandle, std::int64_t, std::int64_t*, "
                      "const DecimalWords*, DecimalWords*, const std::uint8_t*, std::uint8_t*, "
                      "const VariantArg*, ResultRecord*, std::uint8_t, std::uint8_t*, double, double*);", forms)
        # Drawing types: Color an 8-byte slot passed by address, filled in
        # place as a result; the others handles; PointF a 16-byte value
        # filled in place.
        self.assertIn("using Ledger_call_000_Draw_Fn = void (*)(ClrHandle, const std::uint64_t*, ClrHandle, "
                      "ClrHandle, ClrHandle, std::uint64_t*);", forms)
        self.assertIn("using Ledger_call_001_Draw_Fn = ClrHandle (*)(ClrHandle);", forms)
        self.assertIn("using Ledger_call_006_Draw_Fn = void (*)(ClrHandle, const StrView*, double*);", forms)
        # Generic collections: a HandleArg in, a ResultRecord out.
        self.assertIn("using Ledger_call_000_Gather_Fn = void (*)(ClrHandle, const HandleArg*, "
                      "const HandleArg*, ResultRecord*);", forms)
        ledger = self.class_side("Ledger")
        for converter in ("kWordDateTime", "kWordTimeSpan", "kWordDecimal", "kWordGuid", "kWordObject",
                          "kResultDateTime", "kResultTimeSpan", "kResultDecimal", "kResultGuid",
                          "kResultVariant", "kWordColor", "kWordFont", "kWordGraphics", "kWordTextureBrush",
                          "kResultColor", "kResultFont", "kResultBrush", "kResultPen", "kResultGraphicsPath",
                          "kResultMatrix", "kResultPointF", "kResultStringFormat", "kResultTextureBrush"):
            self.assertIn(converter, ledger)
        self.assertIn('pending_interface_word<"List">', ledger)
        self.assertIn('pending_interface_word<"IReadOnlyList">', ledger)
        self.assertIn('pending_interface_word<"ICollection">', ledger)
        classes = ("IWidget", "IGadget", "Pipe", "Spot", "Tools", "Widget", "Ledger")
        paths = [os.path.join(self.out, "bindings", "things", "things_bindings.cpp"),
                 os.path.join(self.out, "standin", "interop", "things_things_delegates.cpp")]
        for name in classes:
            paths += [os.path.join(self.out, "bindings", "things", "things", name + ".cpp"),
                      os.path.join(self.out, "standin", "interop", "things_things", name + ".cpp")]
        assert_each_compiles(self, paths)


if __name__ == "__main__":
    unittest.main()


CATALOGUE = """\
[elements]
0000000B  class  velmora.test.things.Widget  Iter,Iterable  Enumerator,Enumerable
0000000C  int32  -                           Iter           Enumerator,Enumerable
[order]
_IterableWrapper_0000000B  _IterWrapper_0000000B  _IterWrapper_0000000C
[item callbacks]
0  iter_Widget_item_callback  0000000B
[enumerable converters]
0000000B  A
"""

ENUMERABLE_WIDGET = MODULE + """
class Velmora.Test.Widget 0000000B
    interfaces _IterableWrapper_0000000B
    references table:SiApiEnumerable_0000000B
    iterates Widget
"""


class CatalogueConnectionTest(GeneratorCase):
    """The descriptions meet the generic catalogue: a class of an element
    code enters itself as that element, an enumerable class iterates
    through the Enumerable table of its element, and generic types and
    tables may be named in interface sets and references."""

    def run_with_catalogue(self, text, catalogue=CATALOGUE, *extra):
        path = os.path.join(self.directory, "catalogue.gen")
        with open(path, "w") as handle:
            handle.write(catalogue)
        return self.run_generator(text, "--catalogue=" + path, *extra)

    def test_an_enumerable_class_iterates_through_its_element_table(self):
        code, _, err = self.run_with_catalogue(ENUMERABLE_WIDGET)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        self.assertIn("with_enumerable_iteration<::velmora::generic::k0000000B>", widget)
        self.assertIn("enumerable_header<::velmora::generic::k0000000B>", widget)
        module_side = self.read("bindings", "things", "things_bindings.cpp")
        # The element enters itself, and the generic type of its interface
        # sets is readied before the classes.
        self.assertIn('register_generic_element("0000000B", &Widget_Type, Widget_from_py)', module_side)
        self.assertIn("generic_type(::velmora::generic::kIterable, ::velmora::generic::k0000000B)",
                      module_side)
        header = self.read("generic", "generic_catalogue.h")
        self.assertIn('{"0000000B", ElementKind::reference_class, "velmora.test.things.Widget", "Widget"', header)

    def test_an_enumerable_class_is_the_generic_enumerable_of_its_element_on_the_standin_side(self):
        # Its interface sets hold only _IterableWrapper, yet the element
        # table's GetEnumerator takes only an IEnumerable`1 of the element.
        text = ENUMERABLE_WIDGET.replace("interfaces _IterableWrapper_0000000B", "interfaces _IterableWrapper")
        code, _, err = self.run_with_catalogue(text)
        self.assertEqual(code, 0, err)
        lattice = self.read("standin", "interop", "things_things_delegates.cpp")
        self.assertIn('define_type("Velmora.Test.Widget", "", {"System.Collections.IEnumerable", '
                      '"System.Collections.Generic.IEnumerable`1[0000000B]"}, false)', lattice)

    def test_collection_words_resolve_through_the_catalogue(self):
        text = ENUMERABLE_WIDGET + """    Take(items: enumerable:Widget) -> enumerable:Widget
    Counts(items: enumerable:int32) -> enumerable:int32
    Listed(items: list:Widget) -> list:Widget
"""
        code, _, err = self.run_with_catalogue(text)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        # The code's converter and its iterable type as the declared result.
        self.assertIn("&::velmora::generic::enumerable_from_py<::velmora::generic::k0000000B>", widget)
        self.assertIn("collection_result(true, &::velmora::generic::generic_type_of<"
                      "::velmora::generic::kIterable, ::velmora::generic::k0000000B>)", widget)
        # The int32 code has neither a converter nor an iterable type, and
        # lists are not in the catalogue's reach yet: those stay pending.
        self.assertIn('pending_interface_word<"IEnumerable">', widget)
        self.assertIn('pending_collection_result("enumerable:int32")', widget)
        self.assertIn('pending_collection_result("list:Widget")', widget)

    def test_list_words_take_the_list_converters_and_the_list_type(self):
        # A code with a list type, and one whose List table binds
        # btp_IsAssignable alone (no list type): the first converts through
        # its list type and wraps results as it, the second converts through
        # its table and has no result type, so its results stay pending.
        catalogue = """\
[elements]
0000000B  class  velmora.test.things.Widget  Iter,Iterable,List  Enumerator,Enumerable,List
0000000D  class  velmora.test.things.Gadget  -                   List
[order]
_IterableWrapper_0000000B  _IterWrapper_0000000B  _ListWrapper_0000000B
[item callbacks]
0  iter_Widget_item_callback  0000000B
[enumerable converters]
0000000B  A
"""
        text = ENUMERABLE_WIDGET + """    Listed(items: list:Widget) -> list:Widget
    Gadgets(items: list:Gadget) -> list:Gadget

class Velmora.Test.Gadget 0000000D
    Size: int32 {get}
"""
        code, _, err = self.run_with_catalogue(text, catalogue)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        self.assertIn('#include "generic/list/list_converters.h"', widget)
        self.assertIn("record_word<HandleArg>(&::velmora::generic::list_wrapper_from_py<"
                      "::velmora::generic::k0000000B>)", widget)
        self.assertIn("collection_result(false, &::velmora::generic::generic_type_of<"
                      "::velmora::generic::kList, ::velmora::generic::k0000000B>)", widget)
        self.assertIn("record_word<HandleArg>(&::velmora::generic::list_table_from_py<"
                      "::velmora::generic::k0000000D>)", widget)
        self.assertIn('pending_collection_result("list:Gadget")', widget)
        self.assertNotIn('pending_interface_word<"List">', widget)

    def test_nested_list_words_take_the_nested_code(self):
        # A list of lists of an element, and a read-only list of them: the
        # catalogue's nested code over the inner list's code.
        catalogue = """\
[elements]
0000000B  value   velmora.test.things.Spot  Iter,List  Enumerator,Enumerable,List
0000000E  nested  list:0000000B             Iter,List,IReadOnlyList  Enumerator,Enumerable,List,CntReadOnlyList,CntReadOnlyCollection
[order]
_IterWrapper_0000000B  _ListWrapper_0000000B  _IterWrapper_0000000E  _ListWrapper_0000000E  _IReadOnlyListWrapper_0000000E
[item callbacks]
0  list_Spot_item_callback  0000000B
[enumerable converters]
"""
        text = MODULE + """
value type Velmora.Test.Spot 0000000B
    Spot()

class Velmora.Test.Path 0000000F
    Path()
    Lines: list:list:Spot {get; set}
    Holes: readonly_list:list:Spot {get; set}
"""
        code, _, err = self.run_with_catalogue(text, catalogue)
        self.assertEqual(code, 0, err)
        path = self.class_side("Path")
        generic = "::velmora::generic::"
        self.assertIn("record_word<HandleArg>(&%slist_wrapper_from_py<%sk0000000E>)" % (generic, generic), path)
        self.assertIn("record_word<HandleArg>(&%sreadonly_list_from_py<%sk0000000E>)" % (generic, generic), path)
        self.assertIn("collection_result(false, &%sgeneric_type_of<%skList, %sk0000000E>)"
                      % (generic, generic, generic), path)
        self.assertIn("collection_result(true, &%sgeneric_type_of<%skIReadOnlyList, %sk0000000E>)"
                      % (generic, generic, generic), path)
        self.assertNotIn("pending_", path)

    def test_readonly_and_array_words_take_their_converters_and_types(self):
        # A code with read-only list, read-only collection and array types,
        # and one whose Array table binds btp_IsAssignable alone: arrays of
        # the first convert through the array type and come back as it (the
        # returned handle, wrapped as the declared array type), read-only
        # lists through the read-only list type and come back as it
        # polymorphically (through a ResultRecord), read-only collections
        # only come back; arrays of the second convert through the table
        # and stay pending as results, in the same returned-handle form.
        catalogue = """\
[elements]
0000000B  class  velmora.test.things.Widget  Iter,Iterable,IReadOnlyList,IReadOnlyCol,Array  Enumerator,Enumerable,CntReadOnlyList,CntReadOnlyCollection,Array
0000000D  class  velmora.test.things.Gadget  -                   Array
[order]
_IterableWrapper_0000000B  _IterWrapper_0000000B  _IReadOnlyListWrapper_0000000B  _IReadOnlyColWrapper_0000000B  _ArrayWrapper_0000000B
[item callbacks]
0  iter_Widget_item_callback  0000000B
[enumerable converters]
0000000B  A
"""
        text = ENUMERABLE_WIDGET + """    Arrayed(items: array:Widget) -> array:Widget
    Viewed(items: readonly_list:Widget) -> readonly_list:Widget
    Gathered() -> readonly_collection:Widget
    Gadgets(items: array:Gadget) -> array:Gadget
    Shelf: array:Widget {get; set}
    static Spares: array:Widget {get}

class Velmora.Test.Gadget 0000000D
    Size: int32 {get}
"""
        code, _, err = self.run_with_catalogue(text, catalogue)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        self.assertIn('#include "generic/readonly/readonly_converters.h"', widget)
        generic = "::velmora::generic::"
        for converter, code_name in (("array_wrapper_from_py", "0000000B"),
                                     ("readonly_list_from_py", "0000000B"),
                                     ("array_table_from_py", "0000000D")):
            self.assertIn("record_word<HandleArg>(&%s%s<%sk%s>)" % (generic, converter, generic, code_name),
                          widget)
        for interface, kind in (("true", "kIReadOnlyList"), ("true", "kIReadOnlyCol")):
            self.assertIn("collection_result(%s, &%sgeneric_type_of<%s%s, %sk0000000B>)"
                          % (interface, generic, generic, kind, generic), widget)
        self.assertIn("array_result(&%sgeneric_type_of<%skArray, %sk0000000B>)" % (generic, generic, generic),
                      widget)
        self.assertNotIn("collection_result(false, &%sgeneric_type_of<%skArray" % (generic, generic), widget)
        self.assertIn('pending_array_result("array:Gadget")', widget)
        self.assertNotIn('pending_collection_result("array:', widget)
        self.assertNotIn('pending_interface_word<"Array">', widget)
        self.assertNotIn('pending_interface_word<"IReadOnlyList">', widget)
        # An array result is the handle the delegate returns, with no
        # trailing record; the other collections fill a ResultRecord.
        forms = self.read("bindings", "things", "things_forms.h")
        for form in ("Widget_call_000_Arrayed_Fn = ClrHandle (*)(ClrHandle, const HandleArg*);",
                     "Widget_call_000_Gadgets_Fn = ClrHandle (*)(ClrHandle, const HandleArg*);",
                     "Widget_get_Shelf_Fn = ClrHandle (*)(ClrHandle);",
                     "Widget_set_Shelf_Fn = void (*)(ClrHandle, const HandleArg*);",
                     "Widget_getsa_Spares_Fn = ClrHandle (*)();",
                     "Widget_call_000_Viewed_Fn = void (*)(ClrHandle, const HandleArg*, ResultRecord*);",
                     "Widget_call_000_Gathered_Fn = void (*)(ClrHandle, ResultRecord*);"):
            self.assertIn("using " + form, forms)
        # The stand-in returns the handle of the property's array, a null
        # one by default, and a scripted object as a new handle of it.
        standin = self.read("standin", "interop", "things_things", "Widget.cpp")
        self.assertIn("return ::standin::interop::classes::handle_of(C::read(self, \"Shelf\"));", standin)
        arrayed = standin.split("call_000_Arrayed,")[1].split("static_assert")[0]
        self.assertIn("return ::standin::interop::classes::handle_of(answer.value);", arrayed)
        self.assertIn("return ClrHandle{0};", arrayed)
        self.assertNotIn("fill_record", arrayed)

    def test_a_collection_of_collections_is_the_nested_element_of_the_inner_code(self):
        # The catalogue's nested read-only list of the Widget code: a
        # read-only list of read-only lists of Widget resolves to it; a list
        # of them, which has no nested element, stays pending.
        catalogue = """\
[elements]
0000000B  class  velmora.test.things.Widget  Iter,Iterable,IReadOnlyList  Enumerator,Enumerable,CntReadOnlyList,CntReadOnlyCollection
0000000E  nested readonly_list:0000000B       Iter,IReadOnlyList            Enumerator,Enumerable,CntReadOnlyList,CntReadOnlyCollection
[order]
_IterableWrapper_0000000B  _IterWrapper_0000000B  _IReadOnlyListWrapper_0000000B  _IReadOnlyListWrapper_0000000E  _IterWrapper_0000000E
[item callbacks]
0  iter_Widget_item_callback  0000000B
[enumerable converters]
0000000B  A
"""
        text = ENUMERABLE_WIDGET + """    Rows() -> readonly_list:readonly_list:Widget
    Lists() -> list:readonly_list:Widget
"""
        code, _, err = self.run_with_catalogue(text, catalogue)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        generic = "::velmora::generic::"
        self.assertIn("collection_result(true, &%sgeneric_type_of<%skIReadOnlyList, %sk0000000E>)"
                      % (generic, generic, generic), widget)
        self.assertNotIn('pending_collection_result("readonly_list:readonly_list:Widget")', widget)
        self.assertIn('pending_collection_result("list:readonly_list:Widget")', widget)

    def test_ilist_word_comes_back_as_the_ilist_type(self):
        # An IList<T> result of a code with an IList type is wrapped by
        # runtime type with that type declared; a code without one stays
        # pending, and as a parameter the word is pending too.
        catalogue = """\
[elements]
0000000B  class  velmora.test.things.Widget  Iter,Iterable,IList  Enumerator,Enumerable,CntList,CntCollection
0000000D  class  velmora.test.things.Gadget  -                   CntList
[order]
_IterableWrapper_0000000B  _IterWrapper_0000000B  _IListWrapper_0000000B
[item callbacks]
0  iter_Widget_item_callback  0000000B
[enumerable converters]
0000000B  A
"""
        text = ENUMERABLE_WIDGET + """    Named() -> ilist:Widget
    Gadgets(items: ilist:Gadget) -> ilist:Gadget
    Names: ilist:Widget {get}

class Velmora.Test.Gadget 0000000D
    Size: int32 {get}
"""
        code, _, err = self.run_with_catalogue(text, catalogue)
        self.assertEqual(code, 0, err)
        widget = self.class_side("Widget")
        self.assertEqual(widget.count("constexpr ResultSpec kGeneric_ilist_Widget_result = collection_result("
                                      "true, &::velmora::generic::generic_type_of<"
                                      "::velmora::generic::kIList, ::velmora::generic::k0000000B>);"), 1)
        self.assertIn('pending_collection_result("ilist:Gadget")', widget)
        self.assertIn('pending_interface_word<"IList">', widget)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_the_connected_classes_compile(self):
        # Against the tree's own catalogue: an interface that is an element,
        # and an enumerable of it whose members take and give enumerables.
        text = """\
module velmora.terrik.geometries
    init init_things_module

interface Velmora.Terrik.Geometries.IGeometry A2577A3F
    Dimension: int32 {get}

class Velmora.Terrik.Geometries.Bag 0000B0B0
    interfaces IGeometry, _IterableWrapper_A2577A3F
    references table:SiApiEnumerable_A2577A3F
    iterates IGeometry
    Bag(parts: enumerable:IGeometry)
    Parts() -> enumerable:IGeometry
"""
        code, _, err = self.run_generator(text)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, (os.path.join(self.out, "bindings", "things", "things", "Bag.cpp"),
                                    os.path.join(self.out, "bindings", "things", "things", "IGeometry.cpp"),
                                    os.path.join(self.out, "bindings", "things", "things_bindings.cpp")))

    REPEATED_SEQUENCE = """\
module velmora.terrik.geometries
    init init_things_module

interface Velmora.Terrik.Geometries.IGeometry A2577A3F
    Dimension: int32 {get}

interface Velmora.Terrik.Geometries.IBag 0000B0B1
    interfaces IGeometry
    repeats IGeometry
    references table:SiApiEnumerable_A2577A3F
    indexer IGeometry
    iterates IGeometry
    Size: int32 {get}

interface Velmora.Terrik.Geometries.IPlain 0000B0B2
    interfaces IBag, IGeometry
    repeats IBag, IGeometry
    references table:SiApiEnumerable_A2577A3F

interface Velmora.Terrik.Geometries.INested 0000B0B3
    interfaces IPlain, IBag, IGeometry
    repeats IPlain, IBag, IGeometry
    references table:SiApiEnumerable_A2577A3F
"""

    def test_an_interface_repeating_a_sequence_takes_its_slots(self):
        code, _, err = self.run_generator(self.REPEATED_SEQUENCE)
        self.assertEqual(code, 0, err)
        bag = self.class_side("IBag")
        self.assertIn("extern constexpr SequenceSpec IBag_sequence{&IBag_local::kRecord, &kIGeometry_result, nullptr, 1,", bag)
        self.assertIn("&indexer_sequence_methods<IBag_sequence, false>", bag)
        self.assertIn("extern const SequenceSpec IBag_sequence;",
                      self.read("bindings", "things", "things_bindings.h"))
        # The repeating interfaces bind no element delegate of their own and
        # call IBag's through its spec; the nearest interface with an
        # indexer of its own lends it (IPlain has none of its own).
        for name in ("IPlain", "INested"):
            with self.subTest(cls=name):
                self.assertEqual(self.delegate_names(name),
                                 ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"])
                side = self.class_side(name)
                self.assertIn("with_enumerable_iteration<::velmora::generic::kA2577A3F>", side)
                self.assertIn("&indexer_sequence_methods<IBag_sequence, false>, "
                              "&indexer_mapping_methods<IBag_sequence, false>", side)
        lattice = self.read("standin", "interop", "things_things_delegates.cpp")
        self.assertIn('define_interface("Velmora.Terrik.Geometries.IPlain", {"Velmora.Terrik.Geometries.IBag", '
                      '"Velmora.Terrik.Geometries.IGeometry", "System.Collections.Generic.IEnumerable`1[A2577A3F]"})',
                      lattice)

    def test_a_lent_iteration_needs_its_table_in_the_status(self):
        text = self.REPEATED_SEQUENCE.replace(
            "    repeats IBag, IGeometry\n    references table:SiApiEnumerable_A2577A3F\n",
            "    repeats IBag, IGeometry\n")
        code, _, err = self.run_generator(text)
        self.assertEqual(code, 1, err)
        self.assertIn("IPlain", err)
        self.assertIn("'references' must name table:SiApiEnumerable_A2577A3F", err)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_the_lent_slots_compile(self):
        code, _, err = self.run_generator(self.REPEATED_SEQUENCE)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, both_sides(self, ("IBag", "IPlain", "INested")))

    def test_mistakes_are_refused(self):
        cases = [
            ("iteration without its table in the status",
             ENUMERABLE_WIDGET.replace("    references table:SiApiEnumerable_0000000B\n", ""),
             None, "'references' must name table:SiApiEnumerable_0000000B"),
            ("a table the catalogue does not have",
             ENUMERABLE_WIDGET.replace("SiApiEnumerable_0000000B", "SiApiEnumerable_0000000D"),
             None, "the catalogue has no Enumerable table of 0000000D"),
            ("a generic type the catalogue does not have",
             ENUMERABLE_WIDGET.replace("_IterableWrapper_0000000B", "_ListWrapper_0000000B"),
             None, "is not a type of the generic catalogue"),
            ("an element the catalogue gives another code",
             MODULE + "\nclass Velmora.Test.Gadget 0000000B\n", None,
             "the generic catalogue gives code 0000000B to velmora.test.things.Widget"),
        ]
        for label, text, _, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_with_catalogue(text)
                self.assertEqual(code, 1, err)
                self.assertIn(message, err)

    def test_a_faulty_catalogue_stops_the_run(self):
        cases = [
            ("a type missing from the order",
             CATALOGUE.replace("  _IterWrapper_0000000C", ""), "[order] must name every generic type once"),
            ("an iterator type without its Enumerator table",
             CATALOGUE.replace("Iter           Enumerator,Enumerable", "Iter           Enumerable"),
             "an iterator type goes with an Enumerator table"),
            ("an unknown element code", CATALOGUE.replace("0  iter_Widget_item_callback  0000000B",
                                                          "0  iter_Widget_item_callback  0000000E"),
             "unknown element code '0000000E'"),
            ("callbacks out of order", CATALOGUE.replace("0  iter_Widget", "1  iter_Widget"),
             "item callbacks must be numbered"),
        ]
        for label, catalogue, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_with_catalogue(MODULE, catalogue)
                self.assertEqual(code, 1, err)
                self.assertIn("catalogue.gen", err)
                self.assertIn(message, err)


# The point list of line-like types: an interface and a class over the
# generic tables of the tree's catalogue element IPoint (D47525FD), and a
# class deriving from the writable one, which carries no list of its own.
POINT_TABLES = ("table:SiApiCntReadOnlyList_D47525FD, table:SiApiCntReadOnlyCollection_D47525FD, "
                "table:SiApiEnumerable_D47525FD")
POINT_LISTS = """\
module velmora.terrik.geometries
    init init_things_module

interface Velmora.Terrik.Geometries.IPoint D47525FD
    X: float {get}

interface Velmora.Terrik.Geometries.ITrack 0000C0DE
    interfaces _IterableWrapper
    references %(tables)s
    points
    ToEditable() -> Track

class Velmora.Terrik.Geometries.Track 0000C0DF
    interfaces ITrack, _IterableWrapper
    references %(tables)s
    points {set}
    Track()
    Reverse() -> void
    Closed: bool {get}
    static Empty: Track {get}

class Velmora.Terrik.Geometries.Loop 0000C0E0
    base Track
    references %(tables)s
    Loop()
""" % {"tables": POINT_TABLES}


class PointListGeneratorTest(GeneratorCase):

    def test_the_writers_come_after_the_static_getters_in_the_class_table_alone(self):
        code, _, err = self.run_generator(POINT_LISTS)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.delegate_names("Track"), [
            "ctor_000_Track", "call_000_Reverse", "get_Closed", "getsa_Empty",
            "btp_SqSetItem", "btp_SqSetItemNoChek", "btp_MpSetItemsSizable"] + TYPE_OPERATIONS)
        # The read-only list and the class deriving from the writable one
        # bind no sequence delegate: they read through the generic tables.
        self.assertEqual(self.delegate_names("ITrack"),
                         ["call_000_ToEditable", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual(self.delegate_names("Loop"), ["ctor_000_Loop"] + TYPE_OPERATIONS)
        forms = self.read("bindings", "things", "things_forms.h")
        for form in [
                "using Track_btp_SqSetItem_Fn = std::int32_t (*)(ClrHandle, std::int32_t, const HandleArg*);",
                "using Track_btp_SqSetItemNoChek_Fn = void (*)(ClrHandle, std::int32_t, const HandleArg*);",
                # The receiver, the source, start, slice length, step and the
                # receiver's current number of points.
                "using Track_btp_MpSetItemsSizable_Fn = std::int32_t (*)(ClrHandle, const HandleArg*, "
                "std::int32_t, std::int32_t, std::int32_t, std::int32_t);"]:
            self.assertIn(form, forms)

    def test_the_status_holds_the_three_generic_tables_in_the_order_named(self):
        code, _, err = self.run_generator(POINT_LISTS.replace(
            POINT_TABLES, "table:SiApiEnumerable_D47525FD, table:SiApiCntReadOnlyList_D47525FD, "
                          "table:SiApiCntReadOnlyCollection_D47525FD", 1))
        self.assertEqual(code, 0, err)
        generic = "StatusSource::of_table(::velmora::generic::%s<::velmora::generic::kD47525FD>)"
        track = self.class_side("Track")
        self.assertIn(", ".join(generic % h for h in ("readonly_list_header", "readonly_collection_header",
                                                      "enumerable_header")), track)
        itrack = self.class_side("ITrack")
        self.assertIn(", ".join(generic % h for h in ("enumerable_header", "readonly_list_header",
                                                      "readonly_collection_header")), itrack)
        # The derived class: its base's status first.
        loop = self.class_side("Loop")
        self.assertIn("StatusSource::of_status(Track_status), " + generic % "readonly_list_header", loop)

    def test_the_type_objects_take_the_point_list(self):
        code, _, err = self.run_generator(POINT_LISTS)
        self.assertEqual(code, 0, err)
        track = self.class_side("Track")
        self.assertIn("with_point_list_slots<::velmora::generic::kD47525FD, Track_local::kPointList, true>", track)
        self.assertIn("kWritablePointListOps<::velmora::generic::kD47525FD, kPointWriters>", track)
        # The writers by their places in the class's table.
        self.assertIn("PointListWriters kPointWriters{&kRecord, 4, 5, 6};", track)
        # The list's methods and its length stand first in the tables.
        self.assertIn("PyMethodDef kMethods[] = {\n    VELMORA_POINT_LIST_METHODS(kPointList),\n", track)
        self.assertIn("PyGetSetDef kGetSet[] = {\n    VELMORA_POINT_LIST_GETSET(kPointList),\n", track)
        itrack = self.class_side("ITrack")
        self.assertIn("with_point_list_slots<::velmora::generic::kD47525FD, ITrack_local::kPointList, false>", itrack)
        self.assertIn("kPointList = ::velmora::generic::kPointListOps<::velmora::generic::kD47525FD>;", itrack)
        self.assertNotIn("kPointWriters", itrack)
        # The derived class inherits its base's slots and methods.
        self.assertNotIn("point_list", self.class_side("Loop").replace("generic/readonly/point_list.h", ""))
        standin = self.read("standin", "interop", "things_things", "Track.cpp")
        for name in ("btp_SqSetItem", "btp_SqSetItemNoChek", "btp_MpSetItemsSizable"):
            self.assertIn("STANDIN_DELEGATE(kType, %s," % name, standin)

    def test_faulty_point_lists_are_refused(self):
        good = POINT_LISTS
        without_list_table = POINT_LISTS.replace("references " + POINT_TABLES, "references "
                                                 "table:SiApiCntReadOnlyCollection_D47525FD, "
                                                 "table:SiApiEnumerable_D47525FD", 1)
        self.assert_refused([
            ("a getter word", good.replace("    points\n", "    points {get}\n"), "points {get}",
             "ITrack: a point list is 'points' or 'points {set}'"),
            ("twice", good.replace("    points\n", "    points\n    points  # again\n"), "# again",
             "'points' given twice"),
            ("a generic table missing", without_list_table, "interface Velmora.Terrik.Geometries.ITrack",
             "'references' must name table:SiApiCntReadOnlyList_D47525FD"),
            ("beside iteration", good.replace("    points {set}\n", "    points {set}\n    iterates IPoint\n"),
             "class Velmora.Terrik.Geometries.Track", "no 'indexer' or 'iterates' beside it"),
            ("a value type", good.replace("interface Velmora.Terrik.Geometries.ITrack 0000C0DE\n"
                                          "    interfaces _IterableWrapper\n",
                                          "value type Velmora.Terrik.Geometries.ITrack 0000C0DE\n"),
             "    points", "a value type has no point list"),
            ("an element the catalogue lacks", good.replace("    points\n", "    points of Track\n"),
             "interface Velmora.Terrik.Geometries.ITrack",
             "the catalogue has no iterator, read-only list, read-only collection and enumerable tables of "
             "velmora.terrik.geometries.Track"),
            ("an element that is an enumeration",
             good.replace("    points\n", "    points of Kind\n") + "\nIntEnum Velmora.Terrik.Geometries.Kind "
             "0000C0E1\n    A = 0\n", "interface Velmora.Terrik.Geometries.ITrack",
             "the point element Kind is not a described class, interface or value type"),
            ("an element beside a writer", good.replace("    points\n", "    points of IPoint {set}\n"),
             "points of IPoint {set}", "ITrack: a point list is 'points' or 'points {set}'"),
            ("a table the catalogue lacks", good.replace("SiApiCntReadOnlyList_D47525FD",
                                                         "SiApiCntReadOnlyList_458F1F42", 1),
             "interface Velmora.Terrik.Geometries.ITrack", "the catalogue has no CntReadOnlyList table of 458F1F42"),
        ])

    def test_a_named_element_reads_as_the_point_list(self):
        # `points of <element>` names the element whose tables it reads:
        # with the point element itself, the same read-only list.
        code, _, err = self.run_generator(POINT_LISTS)
        self.assertEqual(code, 0, err)
        plain = self.read("bindings", "things", "things", "ITrack.cpp")
        code, _, err = self.run_generator(POINT_LISTS.replace("    points\n", "    points of IPoint\n"))
        self.assertEqual(code, 0, err)
        self.assertEqual(self.read("bindings", "things", "things", "ITrack.cpp"), plain)

    def test_a_file_sequence_is_the_read_side_of_the_point_list(self):
        # `file_sequence <element>`: the read-only point list's slots and
        # methods over the shared descriptor of the element's code.
        code, _, err = self.run_generator(POINT_LISTS.replace("    points\n", "    file_sequence IPoint\n"))
        self.assertEqual(code, 0, err)
        itrack = self.class_side("ITrack")
        self.assertIn("kPointList = ::velmora::generic::kPointListOps<::velmora::generic::kD47525FD>;", itrack)
        self.assertIn("with_point_list_slots<::velmora::generic::kD47525FD, ITrack_local::kPointList, false>", itrack)
        self.assertIn("PyMethodDef kMethods[] = {\n    VELMORA_POINT_LIST_METHODS(kPointList),\n", itrack)
        self.assertEqual(self.delegate_names("ITrack"),
                         ["call_000_ToEditable", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"])

    def test_faulty_file_sequences_are_refused(self):
        good = POINT_LISTS.replace("    points\n", "    file_sequence IPoint\n")
        self.assert_refused([
            ("beside a point list", good.replace("    file_sequence IPoint\n",
                                                 "    file_sequence IPoint\n    points\n"),
             "    points", "'points' and 'file_sequence' exclude each other"),
            ("no element", good.replace("    file_sequence IPoint\n", "    file_sequence\n"),
             "    file_sequence", "a file sequence is 'file_sequence <element>'"),
            ("a collection word", good.replace("    file_sequence IPoint\n", "    file_sequence list:IPoint\n"),
             "    file_sequence", "a file sequence is 'file_sequence <element>'"),
            ("an element that is not described", good.replace("file_sequence IPoint", "file_sequence IRing"),
             "interface Velmora.Terrik.Geometries.ITrack",
             "the point element IRing is not a described class, interface or value type"),
        ])

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_every_point_list_compiles_on_both_sides(self):
        code, _, err = self.run_generator(POINT_LISTS)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, both_sides(self, ("ITrack", "Track", "Loop")))


# A read-only list of class elements, disposable: the map of the rendering
# package over its layers.
CLASS_LISTS = """\
package velmora.terrik.rendering
    init init_things_module

abstract class Velmora.Terrik.Rendering.MapLayer 10D4F22B
    Visible: bool {get; set}

class Velmora.Terrik.Rendering.Map F350FA7A
    interfaces _IterableWrapper, _IDisposableWrapper
    references table:SiApiCntReadOnlyList_10D4F22B, table:SiApiCntReadOnlyCollection_10D4F22B, table:SiApiEnumerable_10D4F22B
    disposable first
    points of MapLayer
    Map()
    Add(map_layer: MapLayer) -> void
    Width: float {get; set}
"""


class ClassElementListGeneratorTest(GeneratorCase):

    def test_a_class_element_reads_through_its_own_code(self):
        code, _, err = self.run_generator(CLASS_LISTS)
        self.assertEqual(code, 0, err)
        side = self.class_side("Map")
        self.assertIn("with_point_list_slots<::velmora::generic::k10D4F22B, Map_local::kPointList, false>", side)
        self.assertIn("kPointList = ::velmora::generic::kPointListOps<::velmora::generic::k10D4F22B>;", side)
        # The list's methods first, then __enter__ and __exit__, then the
        # class's own methods; the length heads the properties.
        methods = side[side.index("PyMethodDef kMethods[] = {"):]
        order = [methods.index(x) for x in ("VELMORA_POINT_LIST_METHODS(kPointList)", '"__enter__"', '"__exit__"',
                                            '"add"', '"get_type"')]
        self.assertEqual(order, sorted(order))
        self.assertIn("PyGetSetDef kGetSet[] = {\n    VELMORA_POINT_LIST_GETSET(kPointList),\n", side)
        # No sequence delegate of its own: the generic tables read it.
        self.assertEqual(self.delegate_names("Map"),
                         ["ctor_000_Map", "call_000_Add", "get_Width", "set_Width"] + TYPE_OPERATIONS)
        # In the stand-in's lattice the map is a read-only list of layers.
        lattice = self.read("standin", "interop", "things_things_delegates.cpp")
        self.assertIn("System.Collections.Generic.IReadOnlyList`1[10D4F22B]", lattice)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_the_class_element_list_compiles_on_both_sides(self):
        code, _, err = self.run_generator(CLASS_LISTS)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, both_sides(self, ("Map",)))


COUNTED = """\
module velmora.terrik.topology.graph
    init init_things_module

abstract class Velmora.Terrik.Topology.Graph.Node E66332DD
    IsIsolated: bool {get}

abstract class Velmora.Terrik.Topology.Graph.EdgeEndStar E676337E
    Count: int32 {get}

abstract class Velmora.Terrik.Topology.Graph.NodeMap 32D215C6
    interfaces _IterableWrapper
    references table:SiApiCntReadOnlyCollection_E66332DD, table:SiApiEnumerable_E66332DD
    iterates Node
    collection
    GetNodeAt(x: float, y: float) -> Node

abstract class Velmora.Terrik.Topology.Graph.PlanarGraph 5AC98684
    hand_written is_consistent = graph_is_consistent
    cleanup IsConsistent 1
    IsConsistent() -> bool
    IsConsistent(star: out:EdgeEndStar, index: out:int32) -> bool
    Nodes: NodeMap {get}
"""


class CountedCollectionAndCleanupTest(GeneratorCase):
    """A counted collection (`collection`) and a delegate that takes a
    clean-up record (`cleanup`)."""

    def test_the_collection_slots_and_the_record_in_the_delegate_forms(self):
        code, _, err = self.run_generator(COUNTED)
        self.assertEqual(code, 0, err)
        node_map = self.class_side("NodeMap")
        self.assertIn("with_counted_collection_slots<::velmora::generic::kE66332DD>", node_map)
        self.assertIn("VELMORA_COLLECTION_COMMON_METHODS", node_map)
        self.assertIn("VELMORA_COLLECTION_LENGTH_GETSET", node_map)
        forms = self.read("bindings", "things", "things_forms.h")
        # The record in place of the out star's release slot, after the parameters.
        self.assertIn("using PlanarGraph_call_001_IsConsistent_Fn = std::uint8_t (*)(ClrHandle, ClrHandle, "
                      "ClrHandle*, std::int32_t, std::int32_t*, CleanupRecord*);", forms)
        self.assertEqual(self.delegate_names("PlanarGraph"), [
            "call_000_IsConsistent", "call_001_IsConsistent", "get_Nodes"] + TYPE_OPERATIONS)
        standin = self.standin_text()
        self.assertIn('"System.Collections.Generic.IReadOnlyCollection`1[E66332DD]"', standin)
        self.assertIn("if (a2) *a2 = {};", standin)

    def test_faulty_collections_and_records_are_refused(self):
        good = COUNTED
        self.assert_refused([
            ("without iteration", good.replace("    iterates Node\n", ""), "abstract class Velmora.Terrik.Topology.Graph.NodeMap",
             "a counted collection names its element with 'iterates'"),
            ("its table missing", good.replace("table:SiApiCntReadOnlyCollection_E66332DD, ", ""),
             "abstract class Velmora.Terrik.Topology.Graph.NodeMap",
             "'references' must name table:SiApiCntReadOnlyCollection_E66332DD"),
            ("with an argument", good.replace("    collection\n", "    collection Node\n"), "collection Node",
             "'collection' stands alone"),
            ("not hand-written", good.replace("    hand_written is_consistent = graph_is_consistent\n", ""),
             "abstract class Velmora.Terrik.Topology.Graph.PlanarGraph", "the method is hand-written"),
            ("no such overload", good.replace("cleanup IsConsistent 1", "cleanup IsConsistent 2"),
             "abstract class Velmora.Terrik.Topology.Graph.PlanarGraph", "no such method overload"),
            ("twice", good.replace("    cleanup IsConsistent 1\n", "    cleanup IsConsistent 1\n"
                                   "    cleanup IsConsistent 1  # again\n"), "# again", "given twice"),
        ])

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_both_sides_compile(self):
        code, _, err = self.run_generator(COUNTED)
        self.assertEqual(code, 0, err)
        assert_each_compiles(self, both_sides(self, ("NodeMap", "PlanarGraph")))


class PackageGeneratorTest(GeneratorCase):
    """A package creates the described modules whose parent it is; the
    package root gets its description instead of an initialisation."""

    def child(self, area, text):
        directory = os.path.join(self.directory, "bindings", area)
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, area + ".bind")
        with open(path, "w") as handle:
            handle.write(text)
        return path

    def empty(self, area, kind, namespace):
        return self.child(area, "%s velmora.test.%s\n    init init_%s_module\n    namespace %s\n"
                          % (kind, area, area, namespace))

    PACKAGE = "package velmora.test\n    init init_test_module\n"

    def test_children_are_created_in_the_order_of_their_namespaces(self):
        # Character order puts GeoTools before Geometries (capitals first),
        # unlike the order of the Python names.
        paths = [self.empty("geometries", "module", "Velmora.Test.Geometries"),
                 self.empty("geotools", "package", "Velmora.Test.GeoTools"),
                 self.empty("common", "package", "Velmora.Test.Common")]
        code, _, err = self.run_generator(self.PACKAGE, *paths)
        self.assertEqual(code, 0, err)
        root = self.read("bindings", "things", "things_bindings.cpp")
        rows = [line.strip() for line in root.splitlines() if line.strip().startswith("{init_")]
        self.assertEqual(rows, [
            '{init_common_module, "common", "velmora.test.common"},',
            '{init_geotools_module, "geotools", "velmora.test.geotools"},',
            '{init_geometries_module, "geometries", "velmora.test.geometries"},'])
        # The root is the entry point's: a description, no initialisation.
        self.assertIn("const ModuleDescription& init_test_module_description()", root)
        self.assertNotIn("PyObject* init_test_module() {", root)
        header = self.read("bindings", "things", "things_bindings.h")
        self.assertIn("PyObject* init_test_module(PyModuleDef* definition);", header)
        # An empty module is a module all the same.
        leaf = self.read("bindings", "geometries", "geometries_bindings.cpp")
        self.assertIn("PyObject* init_geometries_module() {", leaf)
        self.assertIn("ModuleKind::leaf", leaf)
        self.assertIn('"velmora.test",', leaf)

    def test_a_module_with_types_takes_their_namespace(self):
        paths = [self.child("widgets", "module velmora.test.widgets\n    init init_widgets_module\n\n"
                                       "IntEnum Velmora.Test.Alpha.Shade 0123ABCD\n    DARK = 0\n"),
                 self.empty("beta", "module", "Velmora.Test.Beta")]
        code, _, err = self.run_generator(self.PACKAGE, *paths)
        self.assertEqual(code, 0, err)
        root = self.read("bindings", "things", "things_bindings.cpp")
        self.assertLess(root.index("init_widgets_module,"), root.index("init_beta_module,"))

    def test_faulty_packages_are_refused(self):
        cases = [
            ("module without types or namespace",
             [self.child("bare", "module velmora.test.bare\n    init init_bare_module\n")],
             "the .NET namespace it names"),
            ("child of a leaf", [self.empty("leafy", "module", "Velmora.Test.Leafy"),
                                 self.child("below", "module velmora.test.leafy.below\n"
                                                     "    init init_below_module\n"
                                                     "    namespace Velmora.Test.Leafy.Below\n")],
             "which is a module, not a package"),
            ("shared namespace", [self.empty("one", "module", "Velmora.Test.Same"),
                                  self.empty("two", "module", "Velmora.Test.Same")],
             "share the namespace"),
        ]
        for label, paths, message in cases:
            with self.subTest(case=label):
                code, _, err = self.run_generator(self.PACKAGE, *paths)
                self.assertEqual(code, 1, err)
                self.assertIn(message, err)
                for path in paths:
                    shutil.rmtree(os.path.dirname(path))
        code, _, err = self.run_generator("module velmora.test\n    init init_test_module\n")
        self.assertEqual(code, 1, err)
        self.assertIn("must be a package", err)


ATTEMPTS = MODULE + """
abstract class Velmora.Test.Base 00000001
    shares Open 0 as try_base_open_str
    shares Open 2 as try_base_open_str_int
    Open(path: str) -> Base
    Open(size: int32) -> Base
    Open(path: str, size: int32) -> Base

abstract class Velmora.Test.Derived 00000002
    base Base
    inherits Open = try_base_open_str, try_base_open_str_int
    Open(path: str, shade: double) -> Base
"""


class OverloadAttemptGeneratorTest(GeneratorCase):
    """The overloads a class shares with its subclasses become attempts;
    a subclass method tries them after its own."""

    def test_shared_overloads_and_the_methods_that_inherit_them(self):
        code, _, err = self.run_generator(ATTEMPTS)
        self.assertEqual(code, 0, err)
        header = self.read("bindings", "things", "things_bindings.h")
        self.assertIn("PyObject* try_base_open_str(PyObject* self, PyObject* args, PyObject* kwargs, "
                      "PyObject** error_slot);", header)
        base = self.class_side("Base")
        self.assertIn("return try_overload(Base_local::kBase_m_open, 0, self, args, kwargs, error_slot);", base)
        self.assertIn("return try_overload(Base_local::kBase_m_open, 2, self, args, kwargs, error_slot);", base)
        derived = self.class_side("Derived")
        self.assertIn("const OverloadAttemptFn kDerived_m_open_inherited[] = "
                      "{try_base_open_str, try_base_open_str_int};", derived)
        self.assertIn("call_member_with_attempts(kDerived_m_open, kDerived_m_open_inherited", derived)
        self.assertIn('{"open", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>'
                      '(kDerived_m_open_entry)), METH_VARARGS | METH_KEYWORDS, nullptr},', derived)

    def test_static_overloads_are_shared_and_inherited_as_static_methods(self):
        text = ATTEMPTS.replace("    Open(", "    static Open(")
        code, _, err = self.run_generator(text)
        self.assertEqual(code, 0, err)
        self.assertIn("return try_overload(Base_local::kBase_m_open, 2, self, args, kwargs, error_slot);", self.class_side("Base"))
        self.assertIn('(kDerived_m_open_entry)), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},',
                      self.class_side("Derived"))
        mixed = ATTEMPTS.replace("    Open(size: int32)", "    static Open(size: int32)")
        self.assert_refused([("mixed", mixed, None, "not a described method with static or instance overloads only")])

    def test_faulty_attempts_are_refused(self):
        self.assert_refused([
            ("index out of range", ATTEMPTS.replace("Open 2 as", "Open 3 as"), None, "it has 3 overloads"),
            ("unknown method", ATTEMPTS.replace("shares Open 0", "shares Close 0"), None,
             "not a described method with static or instance overloads only"),
            ("bad form", ATTEMPTS.replace("shares Open 0 as", "shares Open as"), "shares Open as",
             "shares is '<Method> <overload index> as <C++ function>'"),
            ("inherits twice", ATTEMPTS.replace("    Open(path: str, shade",
                                                "    inherits Open = x\n    Open(path: str, shade"),
             "inherits Open = x", "inherits Open given twice"),
        ])


class ModuleAsOneUnitTest(GeneratorCase):
    """The build compiles a module's generated sources as one translation
    unit per side (tools/bindgen/bindgen.cmake): the module's file, then its
    classes.  Their classes' file-local records have the same names (the
    tables, the keyword lists, an indexer's or a point list's spec), so each
    class must keep its own apart."""

    def assert_module_compiles_as_one_unit(self, text):
        code, _, err = self.run_generator(text)
        self.assertEqual(code, 0, err)
        units = []
        for module_file, classes in (
                (("bindings", "things", "things_bindings.cpp"), ("bindings", "things", "things")),
                (("standin", "interop", "things_things_delegates.cpp"), ("standin", "interop", "things_things"))):
            directory = os.path.join(self.out, *classes)
            names = sorted(name for name in os.listdir(directory) if name.endswith(".cpp"))
            self.assertGreater(len(names), 1)
            unit = os.path.join(self.out, "unit_%s.cpp" % classes[0])
            with open(unit, "w") as handle:
                for path in [os.path.join(self.out, *module_file)] + [os.path.join(directory, n) for n in names]:
                    handle.write("#include \"%s\"\n" % path)
            units.append(unit)
        assert_each_compiles(self, units)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_every_kind_and_word(self):
        self.assert_module_compiles_as_one_unit(EVERY_KIND % {"enum": ENUM})

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_indexers(self):
        self.assert_module_compiles_as_one_unit(INDEXERS % {"enum": ENUM})

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_point_lists(self):
        self.assert_module_compiles_as_one_unit(POINT_LISTS)

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_interfaces_lending_their_indexer(self):
        self.assert_module_compiles_as_one_unit(CatalogueConnectionTest.REPEATED_SEQUENCE)


# ---------------------------------------------------------------------------
# The C# side of the Mono platform (standin/mono/<area>_<module>.cs)

MCS = shutil.which("mcs")
MONO = shutil.which("mono")
ABI_CS = os.path.join(ROOT, "standin", "mono", "interop", "Abi.cs")

# The core classes the generated delegates call, as the platform core
# provides them; this copy records what it is asked, for the checks below.
CONTRACT_STUB = r"""
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
namespace Velmora.Interop {
  [AttributeUsage(AttributeTargets.Class)]
  public sealed class DelegateModuleAttribute : Attribute {
    public DelegateModuleAttribute(int order) { Order = order; }
    public int Order { get; private set; }
  }
  public static class Registry {
    public static readonly List<KeyValuePair<string, string>> Order = new List<KeyValuePair<string, string>>();
    public static readonly Dictionary<string, Delegate> Added = new Dictionary<string, Delegate>();
    public static void Add(string interopTypeName, string method, Delegate d) {
      Order.Add(new KeyValuePair<string, string>(interopTypeName, method));
      Added[interopTypeName + " " + method] = d;
    }
  }
  public static class Handles {
    static readonly Dictionary<long, GCHandle> live = new Dictionary<long, GCHandle>();
    public static long Alloc(object o) {
      if (o == null) return 0;
      GCHandle h = GCHandle.Alloc(o);
      long key = GCHandle.ToIntPtr(h).ToInt64();
      live[key] = h;
      return key;
    }
    public static object Get(long handle) {
      return handle == 0 ? null : GCHandle.FromIntPtr(new IntPtr(handle)).Target;
    }
    public static void Free(long handle) { if (handle != 0) { live[handle].Free(); live.Remove(handle); } }
    public static long Live { get { return live.Count; } }
  }
  public static class Errors {
    public static readonly List<Exception> Raised = new List<Exception>();
    public static void Raise(Exception e) { Raised.Add(e); }
  }
  public interface IPropertyBag {
    Dictionary<string, object> Properties { get; }
  }
  public class BagObject : IPropertyBag {
    public BagObject(string typeName) { TypeName = typeName; Properties = new Dictionary<string, object>(); }
    public string TypeName { get; private set; }
    public Dictionary<string, object> Properties { get; private set; }
  }
  // The builders keep what they were given; the "object" is its number there.
  public static class Python {
    public static readonly List<object> Built = new List<object>();
    public static IntPtr Str(string text) { Built.Add(text); return new IntPtr(Built.Count); }
    public static IntPtr Bytes(byte[] data) { Built.Add(data); return new IntPtr(Built.Count); }
  }
  public static class RuntimeTypes {
    static readonly Dictionary<string, long> tokens = new Dictionary<string, long>();
    static readonly Dictionary<string, Type> types = new Dictionary<string, Type>();
    static string NameOf(object o) { var bag = o as BagObject; return bag != null ? bag.TypeName : o.GetType().FullName; }
    public static long TokenOf(object o) {
      if (o == null) return 0;
      long token;
      if (!tokens.TryGetValue(NameOf(o), out token)) tokens[NameOf(o)] = token = 0x02000001 + tokens.Count;
      return token;
    }
    sealed class Named : System.Reflection.TypeDelegator {
      readonly string name;
      public Named(string name) : base(typeof(BagObject)) { this.name = name; }
      public override string FullName { get { return name; } }
      public override string ToString() { return name; }
    }
    public static Type TypeNamed(string name) {
      Type type;
      if (!types.TryGetValue(name, out type)) types[name] = type = new Named(name);
      return type;
    }
  }
}
"""

# Registers every delegate module the way the core does, makes the native
# entry of every delegate (printing those it cannot make) and prints, for
# each interop type named on the command line, its delegates in the order
# they were added: "<name> <result>(<parameters>)" with the C# type names.
SIGNATURES = r"""
using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Velmora.Interop;
public static class Signatures {
  public static int Main(string[] types) {
    foreach (Type t in typeof(Signatures).Assembly.GetTypes()
             .Where(t => t.GetCustomAttributes(typeof(DelegateModuleAttribute), false).Length > 0))
      t.GetMethod("Register", BindingFlags.Public | BindingFlags.Static).Invoke(null, null);
    // Every delegate has a native entry (its parameters all blittable).
    foreach (var entry in Registry.Added) {
      try {
        Marshal.GetFunctionPointerForDelegate(entry.Value);
      } catch (Exception e) {
        Console.WriteLine("no native entry for " + entry.Key + ": " + e.Message);
      }
    }
    foreach (string type in types) {
      Console.WriteLine("type " + type);
      foreach (var entry in Registry.Order.Where(e => e.Key == type)) {
        Delegate d = Registry.Added[entry.Key + " " + entry.Value];
        var attribute = (UnmanagedFunctionPointerAttribute)Attribute.GetCustomAttribute(
            d.GetType(), typeof(UnmanagedFunctionPointerAttribute));
        MethodInfo invoke = d.GetType().GetMethod("Invoke");
        Console.WriteLine("{0} {1}({2}){3}", entry.Value, invoke.ReturnType.Name,
                          string.Join(", ", invoke.GetParameters().Select(p => p.ParameterType.Name)),
                          attribute != null && attribute.CallingConvention == CallingConvention.Cdecl
                          ? "" : " not cdecl");
      }
    }
    return 0;
  }
}
"""


def run_quiet(command):
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=tool_environment())
    out, _ = proc.communicate()
    return proc.returncode, out.decode("utf-8", "replace")


@unittest.skipUnless(MCS and MONO, "needs Mono's C# compiler and runtime (mcs, mono: tools/install-deps)")
class MonoDelegatesTest(GeneratorCase):
    """The C# delegates of the Mono platform: one source per module, in the
    C forms of the delegate tables, compiled with the core's classes."""

    def compile_cs(self, sources, target="library"):
        """Compiles the generated C# with Abi.cs, the core's stub and
        `sources` (name -> text); the assembly's path."""
        paths = [ABI_CS]
        for name, text in [("Contract.cs", CONTRACT_STUB)] + list(sources.items()):
            path = os.path.join(self.directory, name)
            with open(path, "w") as handle:
                handle.write(text)
            paths.append(path)
        mono = os.path.join(self.out, "standin", "mono")
        paths += [os.path.join(mono, name) for name in sorted(os.listdir(mono))]
        assembly = os.path.join(self.directory,
                                "PxrInterop.Velmora.Terrik." + ("exe" if target == "exe" else "dll"))
        # C# 7 at most, as the assembly is built.
        code, text = run_quiet([MCS, "-unsafe", "-warnaserror", "-langversion:7", "-target:" + target,
                                "-out:" + assembly] + paths)
        self.assertEqual(code, 0, text[:4000])
        return assembly

    def run_assembly(self, assembly, *arguments):
        code, text = run_quiet([MONO, assembly] + list(arguments))
        self.assertEqual(code, 0, text[:4000])
        return text

    def test_each_module_has_its_source_and_the_list_names_it(self):
        code, out, err = self.run_generator(MODULE + ENUM, "--list")
        self.assertEqual(code, 0, err)
        listed = [os.path.relpath(line, self.out) for line in out.splitlines()]
        self.assertIn(os.path.join("standin", "mono", "things_things.cs"), listed)
        self.assertIn(os.path.join("standin", "mono", "delegate_support.cs"), listed)
        # A run limited to some descriptions leaves the shared source out.
        code, out, err = self.run_generator(MODULE + ENUM, "--list", "--only", self.path)
        self.assertEqual(code, 0, err)
        self.assertNotIn("delegate_support.cs", out)
        self.assertNotIn("interop_tables.cs", out)
        self.assertIn("things_things.cs", out)

    def test_every_kind_and_word_compiles(self):
        for label, text in (("every kind", EVERY_KIND % {"enum": ENUM}), ("indexers", INDEXERS % {"enum": ENUM}),
                            ("point lists", POINT_LISTS), ("enumeration widths", WIDE_ENUMS)):
            with self.subTest(fixture=label):
                shutil.rmtree(self.out, ignore_errors=True)
                code, _, err = self.run_generator(text)
                self.assertEqual(code, 0, err)
                self.compile_cs({})

    def test_the_disposable_and_stream_tables_have_the_forms_the_module_binds(self):
        code, _, err = self.run_generator(MODULE)
        self.assertEqual(code, 0, err)
        assembly = self.compile_cs({"Signatures.cs": SIGNATURES}, target="exe")
        disposable, stream = "Velmora.Plexor.Interop.SiApiDisposable", "Velmora.Plexor.Interop.SiApiStream"
        text = self.run_assembly(assembly, disposable, stream)
        self.assertNotIn("no native entry", text)
        tables = {}
        for line in text.splitlines():
            if line.startswith("type "):
                current = tables.setdefault(line[5:], [])
            else:
                current.append(line)
        # The type operations take a HandleArg, btp_ReInterpretObj a bare
        # handle; a boolean is one byte, a data pointer a void*.
        type_operations = ["btp_IsAssignable Byte(HandleArg*)", "btp_TypeOf Int32(Int64*)",
                           "btp_CastTo Int32(HandleArg*, Int64*)"]
        self.assertEqual(tables[disposable], type_operations + ["btp_CastAs Int32(HandleArg*, Int64*)"])
        self.assertEqual(tables[stream], [
            "CanRead Byte(Int64)", "CanSeek Byte(Int64)", "CanWrite Byte(Int64)",
            "Length Int64(Int64)", "Position Int64(Int64)", "Close Void(Int64)", "Flush Void(Int64)",
            "Read Int32(Int64, Void*, Int32)", "Seek Int64(Int64, Int64, Int32)",
            "SetLength Int64(Int64, Int32, Int64)", "Write Void(Int64, Void*, Int32)",
        ] + type_operations + ["btp_ReInterpretObj Int32(Int64, Int64*)", "btp_CastAs Int32(HandleArg*, Int64*)"])

    def test_point_ipoint_and_an_enumeration_have_the_forms_of_their_tables(self):
        # The real descriptions, every one of them compiled.
        descriptions = sorted(os.path.join(directory, name)
                              for directory, _, names in os.walk(os.path.join(ROOT, "bindings"))
                              for name in names if name.endswith(".bind"))
        proc = subprocess.Popen([sys.executable, GENERATOR, "--output-dir", self.out] + descriptions,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, err = proc.communicate()
        self.assertEqual(proc.returncode, 0, err.decode())
        assembly = self.compile_cs({"Signatures.cs": SIGNATURES}, target="exe")
        point = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
        ipoint = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_IPoint_D47525FD"
        geometry_type = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Geometry_13D5ACAD"
        text = self.run_assembly(assembly, point, ipoint, geometry_type)
        self.assertNotIn("no native entry", text)
        tables = {}
        for line in text.splitlines():
            if line.startswith("type "):
                current = tables.setdefault(line[5:], [])
            else:
                current.append(line)
        coordinates = []
        for axis in "XYZM":
            coordinates += ["get_%s Double(Int64)" % axis, "set_%s Void(Int64, Double)" % axis]
        # Constructors return the new handle; a float is a double, a bool
        # one byte, an enumeration an int32, a class a handle and an
        # interface argument the address of a HandleArg.
        self.assertEqual(tables[point], [
            "ctor_000_Point Int64()",
            "ctor_001_Point Int64(Double, Double)",
            "ctor_002_Point Int64(Double, Double, Double)",
            "ctor_003_Point Int64(Double, Double, Double, Double)",
            "ctor_004_Point Int64(HandleArg*)",
            "call_000_ToEditable Int64(Int64)",
            "call_000_SetEmpty Void(Int64)",
            "call_000_Clone Int64(Int64)",
            "call_000_Equals Byte(Int64, HandleArg*)",
        ] + coordinates + [
            "get_Dimension Int32(Int64)",
            "get_GeometryType Int32(Int64)",
            "get_HasZ Byte(Int64)", "set_HasZ Void(Int64, Byte)",
            "get_HasM Byte(Int64)", "set_HasM Void(Int64, Byte)",
            "get_SpatialReferenceSystem Int64(Int64)", "set_SpatialReferenceSystem Void(Int64, Int64)",
            # A class's casts take the bare handle, except btp_CastTo.
            "btp_TypeOf Int32(Int64*)",
            "btp_CastTo Int32(HandleArg*, Int64*)",
            "btp_ReInterpretObj Int32(Int64, Int64*)",
            "btp_CastAs Int32(Int64, Int64*)",
            "btp_IsAssignable Byte(Int64)",
        ])
        self.assertEqual(tables[ipoint], [
            "call_000_ToEditable Int64(Int64)",
            "get_X Double(Int64)", "get_Y Double(Int64)", "get_Z Double(Int64)", "get_M Double(Int64)",
            # An interface's take a HandleArg, and it has no btp_ReInterpretObj.
            "btp_TypeOf Int32(Int64*)",
            "btp_CastTo Int32(HandleArg*, Int64*)",
            "btp_CastAs Int32(HandleArg*, Int64*)",
            "btp_IsAssignable Byte(HandleArg*)",
        ])
        self.assertEqual(tables[geometry_type], [
            "btp_TypeOf Int32(Int64*)",
            "btp_CastTo Int32(HandleArg*, Int32*)",
            "btp_ReInterpretObj Int32(Int64, Int32*)",
            "btp_AsUniEnum Int32(Int32, Int64*)",
            "btp_CastAs Int32(Int64, Int32*)",
            "btp_IsAssignable Byte(Int64)",
            "btp_GetType Int32(Int32, Int64*)",
        ])

    # A small module of a few kinds, and a program that calls its delegates.
    SMALL = MODULE + ENUM + """
interface Velmora.Test.IWidget 0000000A
    Size: double {get}

class Velmora.Test.Widget 0000000B
    interfaces IWidget
    references table:IWidget
    Widget()
    Widget(size: double, label: str, shade: Shade)
    Measure(times: int32) -> double
    Size: double {get; set}
    Label: str {get}
    Shade: Shade {get; set}
    Lit: bool {get; set}
    Partner: IWidget {get; set}

value type Velmora.Test.Spot 0000000E
    indexer double {get; set}
    Spot(x: double)
"""

    CALLS = r"""
using System;
using System.Collections.Generic;
using System.Text;
using Velmora.Interop;
using W = Velmora.Interop.Generated.things_things.Widget_0000000B;
using I = Velmora.Interop.Generated.things_things.IWidget_0000000A;
using S = Velmora.Interop.Generated.things_things.Spot_0000000E;
using E = Velmora.Interop.Generated.things_things.Shade_0123ABCD;
public static unsafe class Calls {
  static void Say(string what, object value) {
    string raised = Errors.Raised.Count > 0 ? " raised " + Errors.Raised[Errors.Raised.Count - 1].GetType().Name : "";
    Errors.Raised.Clear();
    Console.WriteLine(what + " " + value + raised);
  }
  public static int Main() {
    Velmora.Interop.Generated.things_things.Register();
    char[] label = "l\u00e9".ToCharArray();
    long widget;
    fixed (char* text = label) {
      StrView view = new StrView { length = 2, kind = 2, data = (IntPtr)text };
      widget = W.ctor_001_Widget(2.5, &view, 1);
    }
    Say("size", W.get_Size(widget));
    W.set_Size(widget, 4.0);
    Say("size set", W.get_Size(widget));
    Say("shade", W.get_Shade(widget));
    Say("label", ((BagObject)Handles.Get(widget)).Properties["Label"]);
    Say("label result", Python.Built[W.get_Label(widget).ToInt32() - 1]);
    Say("label never set", "[" + Python.Built[W.get_Label(W.ctor_000_Widget()).ToInt32() - 1] + "]");
    Say("lit unset", W.get_Lit(widget));
    W.set_Lit(widget, 1);
    Say("lit", W.get_Lit(widget));
    Say("measure", W.call_000_Measure(widget, 3));
    Say("null receiver", W.get_Size(0));
    Say("null method", W.call_000_Measure(0, 1));
    long spot = S.ctor_000_Spot(1.0);
    HandleArg of_spot = new HandleArg { kind = 1, value = (IntPtr)spot };
    HandleArg of_widget = new HandleArg { kind = 0, value = (IntPtr)widget };
    HandleArg python = new HandleArg { kind = 2, value = (IntPtr)1 };
    W.set_Partner(widget, &of_widget);
    InterfaceResult partner;
    W.get_Partner(widget, &partner);
    Say("partner", Handles.Get(partner.handle) == Handles.Get(widget)
                   && partner.type_token == RuntimeTypes.TokenOf(Handles.Get(widget)));
    Say("assignable to its interface", I.btp_IsAssignable(&of_widget));
    Say("a spot to the interface", I.btp_IsAssignable(&of_spot));
    Say("a spot to the class", W.btp_IsAssignable(spot));
    long cast = 0;
    Say("cast to", W.btp_CastTo(&of_widget, &cast) + " " + (Handles.Get(cast) == Handles.Get(widget)));
    Say("cast to of a spot", W.btp_CastTo(&of_spot, &cast));
    Say("cast to of a Python object", W.btp_CastTo(&python, &cast));
    Say("cast as of a spot", W.btp_CastAs(spot, &cast));
    cast = 7;
    Say("cast as of null", W.btp_CastAs(0, &cast) + " " + cast);
    Say("reinterpret", W.btp_ReInterpretObj(spot, &cast));
    long type = 0;
    Say("type of", W.btp_TypeOf(&type) + " " + Handles.Get(type));
    long boxed = 0;
    Say("as uni enum", E.btp_AsUniEnum(1, &boxed));
    HandleArg of_boxed = new HandleArg { kind = 1, value = (IntPtr)boxed };
    int value = 0;
    Say("enum cast to", E.btp_CastTo(&of_boxed, &value) + " " + value);
    Say("enum cast to of a widget", E.btp_CastTo(&of_widget, &value));
    Say("enum cast as of a widget", E.btp_CastAs(widget, &value));
    Say("enum assignable", E.btp_IsAssignable(boxed) + " " + E.btp_IsAssignable(widget));
    ((BagObject)Handles.Get(spot)).Properties["Items"] = new List<object> { 1.5, 2.5 };
    double item = 0;
    Say("item", S.btp_SqGetItem(spot, 1, &item) + " " + item);
    Say("item past the end", S.btp_SqGetItem(spot, 2, &item));
    Say("item unchecked past the end", S.btp_SqGetItemNoCheck(spot, 2));
    Say("set item", S.btp_SqSetItem(spot, 0, 9.0) + " " + S.btp_SqGetItemNoCheck(spot, 0));
    return 0;
  }
}
"""

    def test_the_defaults_keep_arguments_and_answer_the_type_operations(self):
        code, _, err = self.run_generator(self.SMALL)
        self.assertEqual(code, 0, err)
        assembly = self.compile_cs({"Calls.cs": self.CALLS}, target="exe")
        lines = self.run_assembly(assembly).splitlines()
        self.assertEqual(lines, [
            # The constructor keeps its arguments under their .NET names.
            "size 2.5", "size set 4", "shade 1", "label l\u00e9",
            # A str result is made by the module's str builder: of the kept
            # text, or "" (the stand-in's default).
            "label result l\u00e9", "label never set []",
            "lit unset 0", "lit 1",
            # A method answers the zero value of its result.
            "measure 0",
            # A null receiver raises, through the error callback only, and
            # the delegate answers zero.
            "null receiver 0 raised NullReferenceException",
            "null method 0 raised NullReferenceException",
            "partner True",
            # The lattice of the descriptions: Widget implements IWidget.
            "assignable to its interface 1", "a spot to the interface 0", "a spot to the class 0",
            "cast to 1 True",
            "cast to of a spot -1 raised InvalidCastException",
            "cast to of a Python object 0",
            "cast as of a spot 0",
            "cast as of null 1 0",
            "reinterpret 0 raised InvalidCastException",
            "type of 1 Velmora.Test.Widget",
            "as uni enum 1",
            "enum cast to 1 1",
            "enum cast to of a widget -1 raised InvalidCastException",
            "enum cast as of a widget 0",
            "enum assignable 1 0",
            # The indexer over the receiver's items: 0 done, 2 out of range.
            "item 0 2.5", "item past the end 2", "item unchecked past the end 0 raised ArgumentOutOfRangeException",
            "set item 0 9",
        ])

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_the_generators_c_forms_are_the_aliases_of_the_c_interface(self):
        # The forms the C# side is written from (the enumerations' and the
        # interop tables'), each the very type of its alias.
        bindgen, _ = generator_modules()
        lines = ["#include <type_traits>", "#include \"velmora/clr_abi.h\""]
        for name, form in sorted(bindgen.C_FORMS.items()):
            lines.append("static_assert(std::is_same_v<%s, %s (*)(%s)>, \"%s\");"
                         % (form.alias, form.result, ", ".join(t for t, _ in form.params), name))
        lines.append("int main() { return 0; }")
        source = os.path.join(self.directory, "forms.cpp")
        with open(source, "w") as handle:
            handle.write("\n".join(lines) + "\n")
        code, text = run_quiet([os.environ.get("CXX", "c++"), "-std=c++20", "-fsyntax-only", "-I",
                                os.path.join(ROOT, "interface"), source])
        self.assertEqual(code, 0, text[:4000])

    @unittest.skipUnless(shutil.which(os.environ.get("CXX", "c++")), "no C++ compiler")
    def test_the_records_have_the_layout_of_the_c_interface(self):
        records = [("StrView", ["length", "kind", "data"]), ("HandleArg", ["kind", "value"]),
                   ("ResultRecord", ["kind", "handle", "type_token"]),
                   ("InterfaceResult", ["handle", "type_token"]),
                   ("BufferSpan", ["acquired", "length", "data"]),
                   ("ObjectApiCallbacks", ["get_none", "incref_object", "decref_object", "terminator"]),
                   ("ItemListRecord", ["append", "insert", "remove", "contains"]),
                   ("VariantArg", ["kind", "value"]), ("HandleTokenPair", ["handle", "type_token"]),
                   ("DecimalWords", ["low", "middle", "high", "flags"]),
                   ("DateTimeResult", ["binary", "offset_ticks"]),
                   ("DateTimeOffsetPair", ["clock_ticks", "offset_ticks"]),
                   ("StaticCallbackTable", ["terminator"])]
        c_lines = ["#include <cstddef>", "#include <cstdio>", "#include \"velmora/clr_abi.h\"", "int main() {"]
        cs_lines = ["using System;", "using System.Runtime.InteropServices;", "using Velmora.Interop;",
                    "public static class Layout {", "  public static int Main() {"]
        for record, fields in records:
            c_lines.append('    std::printf("%s %%zu\\n", sizeof(%s));' % (record, record))
            cs_lines.append('    Console.WriteLine("%s " + Marshal.SizeOf(typeof(%s)));' % (record, record))
            for field in fields:
                c_lines.append('    std::printf("%s.%s %%zu\\n", offsetof(%s, %s));' % (record, field, record, field))
                cs_lines.append('    Console.WriteLine("%s.%s " + Marshal.OffsetOf(typeof(%s), "%s"));'
                                % (record, field, record, field))
        c_lines.append("}")
        cs_lines += ["    return 0;", "  }", "}"]
        source = os.path.join(self.directory, "layout.cpp")
        with open(source, "w") as handle:
            handle.write("\n".join(c_lines) + "\n")
        program = os.path.join(self.directory, "layout")
        code, text = run_quiet([os.environ.get("CXX", "c++"), "-std=c++20", "-I", os.path.join(ROOT, "interface"),
                                "-o", program, source])
        self.assertEqual(code, 0, text)
        code, expected = run_quiet([program])
        self.assertEqual(code, 0, expected)
        os.makedirs(os.path.join(self.out, "standin", "mono"))
        assembly = self.compile_cs({"Layout.cs": "\n".join(cs_lines) + "\n"}, target="exe")
        self.assertEqual(self.run_assembly(assembly).splitlines(), expected.splitlines())
