"""What the tests of the geometry classes share: the interop names of the
types, the helpers that make and read wrappers, and the test cases over a
Point and over a plain Geometry."""
import support
from support import handle_of

MODULE = "velmora.terrik.geometries"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries."
POINT = PREFIX + "PxrCs_Point_458F1F42"
IPOINT = PREFIX + "PxrCs_IPoint_D47525FD"
GEOMETRY = PREFIX + "PxrCs_Geometry_8BD2869A"
IGEOMETRY = PREFIX + "PxrCs_IGeometr_A2577A3F"
NET = "Velmora.Terrik.Geometries."
POINT_NET = NET + "Point"
GEOMETRY_NET = "Velmora.Terrik.Geometries.Geometry"
NUMERIC = "numeric argument expected, got '%s'"
# A .NET Boolean parameter is one byte, 0 or 1.
TRUE_BYTE = "1"

# The geometry classes whose .NET behaviour the Mono platform's C# side
# computes; the others are its generated defaults there, which parse and
# write no geometry.
MONO_GEOMETRIES = ("Point", "LineString", "LinearRing")


def skip_unless_computed_on_mono(test, name):
    """Skips the running test or subtest on the Mono platform when it needs
    the geometry class `name`, which the C# side does not compute."""
    if support.ON_MONO and name not in MONO_GEOMETRIES:
        test.skipTest("the Mono platform's C# side computes no %s (only %s)" % (name, ", ".join(MONO_GEOMETRIES)))


def geometries():
    import velmora.terrik
    return velmora.terrik.geometries


def runtime():
    return support.class_runtime()


def parse(text):
    """The geometry of a well-known text, as its runtime type's class."""
    return geometries().Geometry.from_text(text)


def as_interface(wrapper, interface):
    """The wrapper cast to an interface type (a wrapper of that type)."""
    result = interface._cast_to(wrapper)
    assert result.status != 0, result.status
    return result.value


def as_igeometry(geometry):
    return as_interface(geometry, geometries().IGeometry)


def as_ipoint(point):
    return as_interface(point, geometries().IPoint)


def array_list_wrapper():
    """An _ArrListWrapper over a new, empty .NET ArrayList."""
    import velmora.terrik
    from velmora import mirrant
    handle = runtime().standin_new_collection(b"System.Collections.ArrayList")
    return velmora.terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(handle))


def overload_messages(test, caught):
    """The list of per-overload messages a dispatch TypeError carries."""
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    test.assertTrue(all(isinstance(m, str) for m in messages), messages)
    test.assertEqual(str(caught.exception), str(messages))
    return messages


class PointCase(support.HandleBalance):
    """Tests on Point(1.0, 2.0), whose handle they know; the journal starts
    empty."""

    def setUp(self):
        self.point = geometries().Point(1.0, 2.0)
        # The handle is read from the journal, which the Mono platform lacks.
        self.handle = None if support.ON_MONO else handle_of(self.point)
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.point
        super(PointCase, self).tearDown()


class NullGeometryCase(support.HandleBalance):
    """Tests on a plain Geometry wrapper (the static field `null`), whose
    handle they know; the journal starts empty."""

    def setUp(self):
        self.geometry = geometries().Geometry.null
        self.handle = handle_of(self.geometry)
        runtime().standin_journal_clear()

    def tearDown(self):
        del self.geometry
        super(NullGeometryCase, self).tearDown()
