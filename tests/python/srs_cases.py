"""Shared names of the spatial reference system tests: the interop type
names of the tables, the well-known text of the stand-in's WGS 84, and
wrappers of stand-in objects of the kinds no fixed system has."""
import support

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing."
SYSTEM = PREFIX + "PxrCs_SpatialR_DD21683A"
COMPOUND = PREFIX + "PxrCs_Compound_DCA22A62"
GEOGRAPHIC = PREFIX + "PxrCs_Geograph_C60371CF"
GEOCENTRIC = PREFIX + "PxrCs_Geocentr_8C57ED13"
PROJECTED = PREFIX + "PxrCs_Projecte_B1854C60"
VERTICAL = PREFIX + "PxrCs_Vertical_7F098C89"
LOCAL = PREFIX + "PxrCs_LocalSpa_C043D534"
TRANSFORMATION = PREFIX + "PxrCs_SpatialR_7CD46497"
EXCEPTION = PREFIX + "PxrCs_Transfor_3FE44DA7"
IDENTIFIABLE = PREFIX + "PxrCs_Identifi_9A293719"

NET = "Velmora.Terrik.SpatialReferencing."

WGS84_WKT = (
    'GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,AUTHORITY["EPSG","7030"]],'
    'AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],'
    'UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AXIS["Latitude",NORTH],'
    'AXIS["Longitude",EAST],AUTHORITY["EPSG","4326"]]')


def runtime():
    return support.class_journal().runtime


def clear():
    runtime().standin_journal_clear()


def delegates_called(interop_name):
    return support.delegates_called(interop_name)


def calls_to(interop_name):
    return support.calls_to(interop_name)


def wrap_object(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    from velmora import mirrant
    handle = runtime().standin_new_object(type_name.encode())
    assert handle != 0, type_name
    return cls._reinterpret_obj(mirrant.Object(handle))
