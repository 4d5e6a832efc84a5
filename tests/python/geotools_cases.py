"""What the geotools tests share: wrappers over new stand-in objects and the
names of the stand-in's generic collections that a scripted answer can
name."""
import support

terrik, interop, mirrant, runtime = support.package_modules()


def wrapper_of(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


def new_layer():
    return wrapper_of(terrik.VectorLayer, "Velmora.Terrik.VectorLayer")


SHAPE_NAMES = {support.GENERIC_LIST: "System.Collections.Generic.List`1[%s]",
               support.GENERIC_ENUMERABLE: "Velmora.Standin.Enumerable`1[%s]",
               support.GENERIC_ARRAY: "Velmora.Standin.Array`1[%s]"}


def generic_type_name(code, shape):
    """The .NET name of the stand-in's collections of a code and shape, its
    types defined (by making and dropping one) so that an answer can name
    it."""
    generic_runtime = support.generic_runtime()
    generic_runtime.standin_free_handle(generic_runtime.standin_generic_new(code.encode(), shape))
    return SHAPE_NAMES[shape] % code
