"""What the tests of layers, sequences, features and attributes share: the
interop names, wrappers of stand-in objects, and a small layer of towns
built as a user builds one (create, schema, construct_feature, add)."""
import ctypes
import itertools

import support
from support import handle_of, overload_messages

PREFIX = "PxrNs_Velmora.PxrNs_Terrik."
LAYER = PREFIX + "PxrCs_VectorLa_19CE0548"
SEQUENCE = PREFIX + "PxrCs_Features_43D8EB53"
FEATURE = PREFIX + "PxrCs_Feature_77F1A941"
DYNAMIC = PREFIX + "PxrCs_DynamicF_022C5186"
ATTRIBUTE = PREFIX + "PxrCs_FeatureA_33BE87A2"
BASE_ATTRIBUTES = PREFIX + "PxrCs_BaseFeat_F8E1A2FE"
ATTRIBUTES = PREFIX + "PxrCs_FeatureA_3D7594AE"
STYLE = PREFIX + "PxrCs_FeatureS_009031DA"
ACTIONS = PREFIX + "PxrCs_Attribut_117B9989"
FEATURE_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_77F1A941"
ATTRIBUTE_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_33BE87A2"

# The towns of the fixture layer: name, population, area (None: unset),
# and the point they stand at.
TOWNS = (
    ("Arlen", 1200, 4.5, (1.0, 2.0)),
    ("Brisk", 56000, 20.25, (3.0, 4.0)),
    ("Coldwater", 800, None, (5.0, 6.0)),
    ("Dunmore", 56000, 9.0, (7.0, 8.0)),
    ("Elm", 15, 0.5, (9.0, 10.0)),
)

_paths = itertools.count()


def terrik():
    import velmora.terrik
    return velmora.terrik


_declared = False


def runtime():
    """The stand-in runtime, with the few controls beyond the class tests'
    own declared."""
    global _declared
    declared = support.class_journal().runtime
    if not _declared:
        support.declare(declared, (
            ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
            ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
        ))
        _declared = True
    return declared


def new_path(stem="layer"):
    """A path no other test has used (the stand-in's layers outlive tests)."""
    return "/data/%s-%d.shp" % (stem, next(_paths))


def wrap_object(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    from velmora import mirrant
    handle = runtime().standin_new_object(type_name.encode())
    assert handle != 0, type_name
    return cls._reinterpret_obj(mirrant.Object(handle))


def file_driver():
    t = terrik()
    return wrap_object(t.FileDriver, "Velmora.Terrik.FileDriver")


def interface_object(interface, type_name):
    """A wrapper of the interface (a root interface type) over a new object
    of a stand-in class that implements it.  The class derives from
    ArrayList, through whose wrapper the object is first reached."""
    t = terrik()
    implemented = "Velmora.Terrik.%s" % interface.__name__
    runtime().standin_define_type(type_name.encode(), b"System.Collections.ArrayList", implemented.encode(), 0)
    vehicle = wrap_object(t._plexor._interop._ArrListWrapper, type_name)
    result = interface._cast_to(vehicle)
    assert result.status != 0, result.status
    return result.value


def towns_layer(path=None, driver=None):
    """A new layer with the schema name (str), population (int) and area
    (float), and one feature per town, each with a point geometry."""
    t = terrik()
    layer = t.VectorLayer.create(path or new_path("towns"), driver or file_driver())
    schema = layer.attributes
    schema.add(t.FeatureAttribute("name", t.AttributeDataType.STRING))
    schema.add(t.FeatureAttribute("population", t.AttributeDataType.INTEGER))
    schema.add(t.FeatureAttribute("area", t.AttributeDataType.DOUBLE, True))
    for name, population, area, (x, y) in TOWNS:
        feature = layer.construct_feature()
        feature.set_value("name", name)
        feature.set_value("population", population)
        if area is not None:
            feature.set_value("area", area)
        feature.geometry = t.geometries.Point(x, y)
        layer.add(feature)
    return layer


def names(features):
    return [feature.get_value("name") for feature in features]


delegates_called = support.delegates_called


__all__ = ["handle_of"]
