"""The 30 types of the GeoPackage, raster, tile and database driver
modules: each binds its table, in order, on first use (a fresh interpreter
with the host log), and importing binds none of them."""
import textwrap
import unittest

import support
from drivers_cases import TYPES


class TablesTest(unittest.TestCase):

    def test_every_type_binds_its_table_in_order_on_first_use(self):
        code = textwrap.dedent("""
            import velmora.terrik as t
            for module, name in %r:
                found = t.formats
                for part in module.split(".") + [name]:
                    found = getattr(found, part)
                found._type_of()
        """) % [(c.module, c.name) for c in TYPES]
        support.assert_bound_in_order(self, code, dict((c.interop, c.delegates) for c in TYPES))

    def test_importing_binds_none_of_them(self):
        path = support.temporary_log(self)
        result = support.run_fresh("import velmora.terrik", env={"VELMORA_STANDIN_HOST_LOG": path})
        self.assertEqual(result.returncode, 0, result)
        for case in TYPES:
            self.assertEqual(support.host_log_delegates(path, case.interop), [], case.name)


if __name__ == "__main__":
    unittest.main()
