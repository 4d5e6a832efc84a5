"""The join options of velmora.terrik.relationship.joins and the vector
layer's joins that take them."""
import ctypes
import unittest

import support

terrik, interop, mirrant, runtime = support.package_modules()
joins = terrik.relationship.joins
runtime = support.declare(runtime, support.GENERIC_PROTOTYPES + (
    ("standin_set_property_object", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),))

JOIN_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Relationship.PxrNs_Joins.PxrCs_JoinOpti_8CDEA4CC"
BY_GEOMETRY = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Relationship.PxrNs_Joins.PxrCs_JoinByGe_E51250F7"
VECTOR_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_VectorLa_19CE0548"


def wrapper_of(cls, type_name):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class JoinOptionsTest(support.HandleBalance):

    def test_constructors_take_no_arguments(self):
        for cls in (joins.JoinOptions, joins.JoinByGeometryOptions):
            with self.subTest(cls=cls.__name__):
                self.assertIs(type(cls()), cls)
                for args, kwargs in (((1,), {}), ((), {"radius": 1.0})):
                    with self.assertRaises(TypeError) as caught:
                        cls(*args, **kwargs)
                    self.assertIsInstance(caught.exception.args[0], str)

    def test_radius_takes_a_number_and_reads_a_float(self):
        options = joins.JoinByGeometryOptions()
        options.radius = 5
        self.assertIs(type(options.radius), float)
        self.assertEqual(options.radius, 5.0)
        for value, shown in (("5", "str"), (None, "NoneType")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    options.radius = value
                self.assertEqual(str(caught.exception), "numeric argument expected, got '%s'" % shown)
        with self.assertRaises(TypeError):
            del options.radius
        self.assertEqual(options.radius, 5.0)

    def test_the_string_properties(self):
        cases = [(joins.JoinOptions(), JOIN_OPTIONS, ("join_attribute_name", "JoinAttributeName")),
                 (joins.JoinOptions(), JOIN_OPTIONS, ("target_attribute_name", "TargetAttributeName")),
                 (joins.JoinOptions(), JOIN_OPTIONS, ("joined_attributes_prefix", "JoinedAttributesPrefix")),
                 (joins.JoinByGeometryOptions(), BY_GEOMETRY, ("joined_attributes_prefix", "JoinedAttributesPrefix"))]
        for options, interop_name, (name, net) in cases:
            with self.subTest(cls=type(options).__name__, name=name):
                handle = support.handle_of(options)
                setattr(options, name, "j_")
                self.assertEqual(getattr(options, name), "j_")
                setattr(options, name, None)
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, 5)
                self.assertEqual(str(caught.exception), "can't build String from 'int'")
                with self.assertRaises(TypeError):
                    delattr(options, name)
                self.assertEqual(support.calls_to(interop_name),
                                 ['set_%s(%d, "j_")' % (net, handle), "get_%s(%d)" % (net, handle),
                                  "set_%s(%d, null)" % (net, handle)])

    def test_join_attribute_names(self):
        options = joins.JoinOptions()
        handle = support.handle_of(options)
        options.join_attribute_names = ("name", "code")
        options.join_attribute_names = ["name", None]
        options.join_attribute_names = None
        kinds = [c.split("{", 1)[1].split(",", 1)[0] for c in support.calls_to(JOIN_OPTIONS)]
        # A tuple crosses as a sized sequence, a list as itself, None as null.
        self.assertEqual(kinds, ["3", "2", "0"])
        for value, shown in (({"name"}, "set"), (5, "int"), (iter(["name"]), "list_iterator")):
            with self.subTest(value=shown):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    options.join_attribute_names = value
                self.assertEqual(str(caught.exception), "can't build List value from '%s'" % shown)
                self.assertEqual(support.calls_to(JOIN_OPTIONS), [])
        with self.assertRaises(TypeError):
            del options.join_attribute_names
        # Read back: a new list wrapper over the .NET list of strings.
        names = runtime.standin_generic_new(b"CBE911FC", support.GENERIC_LIST)
        for text in (b"name", b"code"):
            runtime.standin_generic_add_str(names, text)
        runtime.standin_set_property_object(handle, b"JoinAttributeNames", names)
        runtime.standin_free_handle(names)
        first, second = options.join_attribute_names, options.join_attribute_names
        self.assertEqual(type(first).__name__, "_ListWrapper_CBE911FC")
        self.assertIsNot(first, second)
        self.assertEqual(list(first), ["name", "code"])
        # The list wrapper goes back in as a list of strings.
        runtime.standin_journal_clear()
        options.join_attribute_names = first
        self.assertEqual(support.calls_to(JOIN_OPTIONS)[0].split("{", 1)[1].split(",", 1)[0], "0")


class VectorLayerJoinsTest(support.HandleBalance):

    def setUp(self):
        self.layer = wrapper_of(terrik.VectorLayer, "Velmora.Terrik.VectorLayer")
        self.other = wrapper_of(terrik.VectorLayer, "Velmora.Terrik.VectorLayer")

    def test_join_takes_join_options(self):
        options = joins.JoinOptions()
        given, layer, other = (support.handle_of(o) for o in (options, self.layer, self.other))
        joined = self.layer.join(self.other, options)
        self.assertIs(type(joined), terrik.VectorLayer)
        self.layer.join(layer=self.other, options=None)
        self.assertEqual([c for c in support.calls_to(VECTOR_LAYER) if c.startswith("call_000_Join(")],
                         ["call_000_Join(%d, %d, %d)" % (layer, other, given), "call_000_Join(%d, %d, 0)" % (layer, other)])

    def test_join_by_geometry_takes_its_own_options(self):
        options = joins.JoinByGeometryOptions()
        given, layer, other = (support.handle_of(o) for o in (options, self.layer, self.other))
        self.assertIs(type(self.layer.join_by_geometry(self.other, options)), terrik.VectorLayer)
        self.assertEqual([c for c in support.calls_to(VECTOR_LAYER) if c.startswith("call_000_JoinByGeometry(")],
                         ["call_000_JoinByGeometry(%d, %d, %d)" % (layer, other, given)])

    def test_the_other_options_are_refused_before_any_call(self):
        by_geometry, plain = joins.JoinByGeometryOptions(), joins.JoinOptions()
        runtime.standin_journal_clear()
        for join, value, message in (
                (self.layer.join, by_geometry, "can't build JoinOptions value from "
                                               "'velmora.terrik.relationship.joins.JoinByGeometryOptions'"),
                (self.layer.join, "options", "can't build JoinOptions value from 'str'"),
                (self.layer.join_by_geometry, plain, "can't build JoinByGeometryOptions value from "
                                                     "'velmora.terrik.relationship.joins.JoinOptions'"),
                (self.layer.join_by_geometry, 1.5, "can't build JoinByGeometryOptions value from 'float'")):
            with self.subTest(message=message):
                with self.assertRaises(TypeError) as caught:
                    join(self.other, value)
                self.assertEqual(str(caught.exception), message)
        self.assertNotIn("call_000_Join", support.delegates_called(VECTOR_LAYER))
        self.assertNotIn("call_000_JoinByGeometry", support.delegates_called(VECTOR_LAYER))


if __name__ == "__main__":
    unittest.main()
