"""The binary data example (examples/common_binary.py) runs to its end in a
fresh interpreter and prints what a user would see."""
import unittest

import support


class BinaryExampleTest(unittest.TestCase):

    def test_the_example_runs(self):
        self.assertEqual(support.example_output(self, "common_binary.py"), [
            # SByte 07, Boolean 01, Int16 03e8, Int32 00011170, Int64 2^40, Single 0.5
            "written big-endian: 070103e8000111700000010000000000" + "3f000000",
            "the writer's stream is the Python stream: True",
            "read back: (7, True, 1000, 70000, 1099511627776, 0.5)",
            "past the end: Proxy error(System.IO.EndOfStreamException): "
            "Unable to read beyond the end of the stream.",
            "1000 as big-endian bytes, read little-endian: 59395",
            "all bits set: 4294967295 and -1",
            "buffer size: 10",
            "buffer bytes: 5642" + "000000000000f43f",
            "a str is refused by 11 overloads",
        ])


if __name__ == "__main__":
    unittest.main()
