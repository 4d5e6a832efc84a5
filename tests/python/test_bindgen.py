"""The binding generator's reading of module descriptions: what it refuses
(so that a mistake stops the build with a message instead of generating
wrong bindings) and where it writes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "bindgen", "bindgen.py")

ENUM = ('{"name": "Shade", "dotnet": "Velmora.Test.Shade", '
        '"interop": "PxrNs_Velmora.PxrNs_Test.PxrCs_Shade_0123ABCD", "kind": "IntEnum", '
        '"members": [("DARK", 0), ("LIGHT", 1)], '
        '"delegates": ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", '
        '"btp_CastAs", "btp_IsAssignable", "btp_GetType"]}')
MODULE = ('{"module": {"name": "velmora.test.things", "kind": "leaf", "parent": "velmora.test", '
          '"init": "init_things_module"}, "enumerations": [%s]}')


class GeneratorTest(unittest.TestCase):

    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.area = os.path.join(self.directory, "bindings", "things")
        os.makedirs(self.area)
        self.out = os.path.join(self.directory, "out")

    def tearDown(self):
        shutil.rmtree(self.directory)

    def run_generator(self, text, *extra):
        path = os.path.join(self.area, "things.bind")
        with open(path, "w") as handle:
            handle.write(text)
        proc = subprocess.Popen([sys.executable, GENERATOR, "--output-dir", self.out] + list(extra)
                                + [path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate()
        return proc.returncode, out.decode(), err.decode()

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

    def test_list_names_the_outputs_and_writes_nothing(self):
        code, out, err = self.run_generator(MODULE % ENUM, "--list")
        self.assertEqual(code, 0, err)
        self.assertEqual([os.path.relpath(line, self.out) for line in out.splitlines()],
                         [os.path.join("bindings", "things", "things_bindings.h"),
                          os.path.join("bindings", "things", "things_bindings.cpp"),
                          os.path.join("standin", "interop", "things_things_delegates.cpp"),
                          os.path.join("bindings", "things", "things_forms.h")])
        self.assertFalse(os.path.exists(self.out))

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


if __name__ == "__main__":
    unittest.main()
