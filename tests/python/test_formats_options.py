"""The driver options classes of the vector formats, with the two classes
that two of them hold (TopoJsonTransform, FileGdbCoordinatePrecisionGrid),
against the stand-in interop assembly, which keeps what a setter is given
and hands it back to its getter.

Covered: the delegate tables and their order, every property's own
delegates and value kind, the optional values (None both ways, the
presence flag, the value's own converter), the char options (one UTF-16
code unit), the class-valued properties, deletion and read-only
properties, the constructors, the casting members, and the classes whose
table, or whose base's table, fails to bind (in fresh interpreters)."""
import os
import unittest

import support
from support import CHILD_OUTCOMES, MISSING_FORMAT, calls_to, delegates_called, handle_of, net_type

terrik = None
formats = None
runtime = None

HERE = os.path.dirname(os.path.abspath(__file__))
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats."
DRIVER_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_DriverOp_1DB1EEFC"
TRANSFORM_TYPE = NS + "PxrNs_TopoJson.PxrCs_TopoJson_4F083900"
GRID_TYPE = NS + "PxrNs_FileGdb.PxrCs_FileGdbC_2760C934"
CHAINED = "one or more refereced type is not initialized"
ONE_UNIT = "string must contain one UTF-16 code unit"
CASTING = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

# (module.Class, interop type name, the delegates of its table in order).
TABLES = (
    ("topojson.TopoJsonTransform", TRANSFORM_TYPE, [
        "ctor_000_TopoJsonTransform", "get_XTranslate", "set_XTranslate", "get_YTranslate",
        "set_YTranslate", "get_XScale", "set_XScale", "get_YScale", "set_YScale", "btp_TypeOf",
        "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("filegdb.FileGdbCoordinatePrecisionGrid", GRID_TYPE, [
        "ctor_000_FileGdbCoordinatePrecisionGrid", "call_000_CreateFromRectangle", "get_XOrigin",
        "set_XOrigin", "get_YOrigin", "set_YOrigin", "get_ZOrigin", "set_ZOrigin", "get_MOrigin",
        "set_MOrigin", "get_XYScale", "set_XYScale", "get_ZScale", "set_ZScale", "get_MScale",
        "set_MScale", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
    ("csv.CsvOptions", NS + "PxrNs_Csv.PxrCs_CsvOptio_CB09B3DF", [
        "ctor_000_CsvOptions", "get_Delimiter", "set_Delimiter", "get_DoubleQuoteEscape",
        "set_DoubleQuoteEscape", "get_StartLineNumber", "set_StartLineNumber",
        "get_HasAttributeNames", "set_HasAttributeNames", "get_ColumnX", "set_ColumnX",
        "get_ColumnY", "set_ColumnY", "get_ColumnZ", "set_ColumnZ", "get_ColumnM", "set_ColumnM",
        "get_ColumnWkt", "set_ColumnWkt", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable"
    ]),
    ("esrijson.EsriJsonOptions", NS + "PxrNs_EsriJson.PxrCs_EsriJson_837BBA1C", [
        "ctor_000_EsriJsonOptions", "get_NestedPropertiesSeparator",
        "set_NestedPropertiesSeparator", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable"
    ]),
    ("filegdb.FileGdbOptions", NS + "PxrNs_FileGdb.PxrCs_FileGdbO_0B05BED4", [
        "ctor_000_FileGdbOptions", "get_ObjectIdFieldName", "set_ObjectIdFieldName",
        "get_GeometryFieldName", "set_GeometryFieldName", "get_ExpectedGeometryType",
        "set_ExpectedGeometryType", "get_HasZ", "set_HasZ", "get_HasM", "set_HasM",
        "get_XYTolerance", "set_XYTolerance", "get_ZTolerance", "set_ZTolerance", "get_MTolerance",
        "set_MTolerance", "get_CoordinatePrecisionGrid", "set_CoordinatePrecisionGrid",
        "get_EnsureValidCoordinatesRange", "set_EnsureValidCoordinatesRange", "btp_TypeOf",
        "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("gdal.GdalOptions", NS + "PxrNs_GDAL.PxrCs_GdalOpti_5B28E9B4", [
        "ctor_000_GdalOptions", "get_PathToTempFile", "get_FileName", "set_FileName", "btp_TypeOf",
        "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("geojson.GeoJsonOptions", NS + "PxrNs_GeoJson.PxrCs_GeoJsonO_BB1D4D88", [
        "ctor_000_GeoJsonOptions", "get_AttributesSkip", "set_AttributesSkip",
        "get_GeometryAsCollection", "set_GeometryAsCollection", "get_NestedPropertiesSeparator",
        "set_NestedPropertiesSeparator", "get_WriteBoundingBoxes", "set_WriteBoundingBoxes",
        "get_ReadBoundingBoxes", "set_ReadBoundingBoxes", "get_AutoId", "set_AutoId", "get_Name",
        "set_Name", "get_Description", "set_Description", "get_ArrayAsString", "set_ArrayAsString",
        "get_DateAsString", "set_DateAsString", "get_WriteUnsetAttribute",
        "set_WriteUnsetAttribute", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
    ("geojsonseq.GeoJsonSeqOptions", NS + "PxrNs_GeoJsonSeq.PxrCs_GeoJsonS_CB8C5D1E", [
        "ctor_000_GeoJsonSeqOptions", "get_AttributesSkip", "set_AttributesSkip",
        "get_GeometryAsCollection", "set_GeometryAsCollection", "get_NestedPropertiesSeparator",
        "set_NestedPropertiesSeparator", "get_AutoId", "set_AutoId", "get_ArrayAsString",
        "set_ArrayAsString", "get_DateAsString", "set_DateAsString", "get_WriteUnsetAttribute",
        "set_WriteUnsetAttribute", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
    ("gml.GmlOptions", NS + "PxrNs_Gml.PxrCs_GmlOptio_8B34BF36", [
        "ctor_000_GmlOptions", "get_LoadSchemasFromInternet", "set_LoadSchemasFromInternet",
        "get_NestedPropertiesSeparator", "set_NestedPropertiesSeparator", "get_SchemaLocation",
        "set_SchemaLocation", "get_ApplicationNamespace", "set_ApplicationNamespace",
        "get_RestoreSchema", "set_RestoreSchema", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable"
    ]),
    ("gpx.GpxOptions", NS + "PxrNs_Gpx.PxrCs_GpxOptio_FBE588D4", [
        "ctor_000_GpxOptions", "get_ZAttribute", "set_ZAttribute", "get_MAttribute",
        "set_MAttribute", "get_ReadNestedAttributes", "set_ReadNestedAttributes",
        "get_NestedAttributeSeparator", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
        "btp_CastAs", "btp_IsAssignable"
    ]),
    ("infile.InFileOptions", NS + "PxrNs_InFile.PxrCs_InFileOp_6370CF29", [
        "ctor_000_InFileOptions", "get_CountOfFeatureInPart", "set_CountOfFeatureInPart",
        "get_AttributesSkip", "set_AttributesSkip", "get_GeometryAsCollection",
        "set_GeometryAsCollection", "get_NestedPropertiesSeparator",
        "set_NestedPropertiesSeparator", "get_AutoId", "set_AutoId", "get_ArrayAsString",
        "set_ArrayAsString", "get_DateAsString", "set_DateAsString", "get_WriteUnsetAttribute",
        "set_WriteUnsetAttribute", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
    ("kml.KmlOptions", NS + "PxrNs_Kml.PxrCs_KmlOptio_5BE334C5", [
        "ctor_000_KmlOptions", "get_SymbolToReplaceInvalidChars", "set_SymbolToReplaceInvalidChars",
        "get_DocumentId", "set_DocumentId", "get_AutoId", "set_AutoId", "get_AltitudeMode",
        "set_AltitudeMode", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
    ("mapinfointerchange.MapInfoInterchangeOptions", NS + "PxrNs_MapInfoInterchange.PxrCs_MapInfoI_5BB4A015", [
        "ctor_000_MapInfoInterchangeOptions", "get_TextStringAttribute", "set_TextStringAttribute",
        "get_Delimiter", "set_Delimiter", "get_Charset", "set_Charset", "btp_TypeOf", "btp_CastTo",
        "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("mapinfotab.MapInfoTabOptions", NS + "PxrNs_MapInfoTab.PxrCs_MapInfoT_F319C588", [
        "ctor_000_MapInfoTabOptions", "get_TextStringAttribute", "set_TextStringAttribute",
        "get_BlockSize", "set_BlockSize", "get_IsIgnoreWrongData", "set_IsIgnoreWrongData",
        "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("osmxml.OsmXmlOptions", NS + "PxrNs_OsmXml.PxrCs_OsmXmlOp_5B9CECBA", [
        "ctor_000_OsmXmlOptions", "get_ReportAllNodes", "set_ReportAllNodes", "get_ReportAllWays",
        "set_ReportAllWays", "get_ReportCommonAttributes", "set_ReportCommonAttributes",
        "get_WriteCommonAttributes", "set_WriteCommonAttributes", "btp_TypeOf", "btp_CastTo",
        "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("shapefile.ShapefileOptions", NS + "PxrNs_Shapefile.PxrCs_Shapefil_8B74E83D", [
        "ctor_000_ShapefileOptions", "get_IsIgnoreWrongData", "set_IsIgnoreWrongData", "btp_TypeOf",
        "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"
    ]),
    ("topojson.TopoJsonOptions", NS + "PxrNs_TopoJson.PxrCs_TopoJson_5B87EEF9", [
        "ctor_000_TopoJsonOptions", "get_NestedPropertiesSeparator",
        "set_NestedPropertiesSeparator", "get_ObjectNameAttribute", "set_ObjectNameAttribute",
        "get_DefaultObjectName", "set_DefaultObjectName", "get_Transform", "set_Transform",
        "get_QuantizationNumber", "set_QuantizationNumber", "get_TrimTo2DGeometry",
        "set_TrimTo2DGeometry", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
        "btp_IsAssignable"
    ]),
)
INTEROP = dict((name, interop) for name, interop, _ in TABLES)


# Value kinds of the options properties.
BOOL, INT32, STR, CHAR, AUTO_IDS, ALTITUDE_MODES = "bool", "int32", "str", "char", "AutoIds", "AltitudeModes"
OPT_INT32, OPT_FLOAT, OPT_GEOMETRY_TYPE = "int32 or None", "float or None", "GeometryType or None"
TRANSFORM, GRID = "TopoJsonTransform or None", "FileGdbCoordinatePrecisionGrid or None"
OPTIONAL_KINDS = (OPT_INT32, OPT_FLOAT, OPT_GEOMETRY_TYPE)
READ_ONLY = "read-only"

# (module, class, its properties: (Python name, .NET name, value kind[, READ_ONLY])).
OPTIONS = (
    ("csv", "CsvOptions", (
        ("delimiter", "Delimiter", CHAR),
        ("double_quote_escape", "DoubleQuoteEscape", CHAR),
        ("start_line_number", "StartLineNumber", INT32),
        ("has_attribute_names", "HasAttributeNames", BOOL),
        ("column_x", "ColumnX", STR),
        ("column_y", "ColumnY", STR),
        ("column_z", "ColumnZ", STR),
        ("column_m", "ColumnM", STR),
        ("column_wkt", "ColumnWkt", STR),
    )),
    ("esrijson", "EsriJsonOptions", (
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
    )),
    ("filegdb", "FileGdbOptions", (
        ("object_id_field_name", "ObjectIdFieldName", STR),
        ("geometry_field_name", "GeometryFieldName", STR),
        ("expected_geometry_type", "ExpectedGeometryType", OPT_GEOMETRY_TYPE),
        ("has_z", "HasZ", BOOL),
        ("has_m", "HasM", BOOL),
        ("xy_tolerance", "XYTolerance", OPT_FLOAT),
        ("z_tolerance", "ZTolerance", OPT_FLOAT),
        ("m_tolerance", "MTolerance", OPT_FLOAT),
        ("coordinate_precision_grid", "CoordinatePrecisionGrid", GRID),
        ("ensure_valid_coordinates_range", "EnsureValidCoordinatesRange", BOOL),
    )),
    ("gdal", "GdalOptions", (
        ("path_to_temp_file", "PathToTempFile", STR, READ_ONLY),
        ("file_name", "FileName", STR),
    )),
    ("geojson", "GeoJsonOptions", (
        ("attributes_skip", "AttributesSkip", BOOL),
        ("geometry_as_collection", "GeometryAsCollection", BOOL),
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
        ("write_bounding_boxes", "WriteBoundingBoxes", BOOL),
        ("read_bounding_boxes", "ReadBoundingBoxes", BOOL),
        ("auto_id", "AutoId", AUTO_IDS),
        ("name", "Name", STR),
        ("description", "Description", STR),
        ("array_as_string", "ArrayAsString", BOOL),
        ("date_as_string", "DateAsString", BOOL),
        ("write_unset_attribute", "WriteUnsetAttribute", BOOL),
    )),
    ("geojsonseq", "GeoJsonSeqOptions", (
        ("attributes_skip", "AttributesSkip", BOOL),
        ("geometry_as_collection", "GeometryAsCollection", BOOL),
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
        ("auto_id", "AutoId", AUTO_IDS),
        ("array_as_string", "ArrayAsString", BOOL),
        ("date_as_string", "DateAsString", BOOL),
        ("write_unset_attribute", "WriteUnsetAttribute", BOOL),
    )),
    ("gml", "GmlOptions", (
        ("load_schemas_from_internet", "LoadSchemasFromInternet", BOOL),
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
        ("schema_location", "SchemaLocation", STR),
        ("application_namespace", "ApplicationNamespace", STR),
        ("restore_schema", "RestoreSchema", BOOL),
    )),
    ("gpx", "GpxOptions", (
        ("z_attribute", "ZAttribute", STR),
        ("m_attribute", "MAttribute", STR),
        ("read_nested_attributes", "ReadNestedAttributes", BOOL),
        ("nested_attribute_separator", "NestedAttributeSeparator", STR, READ_ONLY),
    )),
    ("infile", "InFileOptions", (
        ("count_of_feature_in_part", "CountOfFeatureInPart", INT32),
        ("attributes_skip", "AttributesSkip", BOOL),
        ("geometry_as_collection", "GeometryAsCollection", BOOL),
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
        ("auto_id", "AutoId", AUTO_IDS),
        ("array_as_string", "ArrayAsString", BOOL),
        ("date_as_string", "DateAsString", BOOL),
        ("write_unset_attribute", "WriteUnsetAttribute", BOOL),
    )),
    ("kml", "KmlOptions", (
        ("symbol_to_replace_invalid_chars", "SymbolToReplaceInvalidChars", CHAR),
        ("document_id", "DocumentId", STR),
        ("auto_id", "AutoId", AUTO_IDS),
        ("altitude_mode", "AltitudeMode", ALTITUDE_MODES),
    )),
    ("mapinfointerchange", "MapInfoInterchangeOptions", (
        ("text_string_attribute", "TextStringAttribute", STR),
        ("delimiter", "Delimiter", STR),
        ("charset", "Charset", STR),
    )),
    ("mapinfotab", "MapInfoTabOptions", (
        ("text_string_attribute", "TextStringAttribute", STR),
        ("block_size", "BlockSize", INT32),
        ("is_ignore_wrong_data", "IsIgnoreWrongData", BOOL),
    )),
    ("osmxml", "OsmXmlOptions", (
        ("report_all_nodes", "ReportAllNodes", BOOL),
        ("report_all_ways", "ReportAllWays", BOOL),
        ("report_common_attributes", "ReportCommonAttributes", BOOL),
        ("write_common_attributes", "WriteCommonAttributes", BOOL),
    )),
    ("shapefile", "ShapefileOptions", (
        ("is_ignore_wrong_data", "IsIgnoreWrongData", BOOL),
    )),
    ("topojson", "TopoJsonOptions", (
        ("nested_properties_separator", "NestedPropertiesSeparator", STR),
        ("object_name_attribute", "ObjectNameAttribute", STR),
        ("default_object_name", "DefaultObjectName", STR),
        ("transform", "Transform", TRANSFORM),
        ("quantization_number", "QuantizationNumber", OPT_INT32),
        ("trim_to_2d_geometry", "TrimTo2DGeometry", BOOL),
    )),
)

# The .NET namespace segment of each module (Velmora.Terrik.Formats.<segment>).
SEGMENTS = {"csv": "Csv", "esrijson": "EsriJson", "filegdb": "FileGdb", "gdal": "GDAL", "geojson": "GeoJson",
            "geojsonseq": "GeoJsonSeq", "gml": "Gml", "gpx": "Gpx", "infile": "InFile", "kml": "Kml",
            "mapinfointerchange": "MapInfoInterchange", "mapinfotab": "MapInfoTab", "osmxml": "OsmXml",
            "shapefile": "Shapefile", "topojson": "TopoJson"}

GRID_PROPERTIES = (("x_origin", "XOrigin"), ("y_origin", "YOrigin"), ("z_origin", "ZOrigin"),
                   ("m_origin", "MOrigin"), ("xy_scale", "XYScale"), ("z_scale", "ZScale"),
                   ("m_scale", "MScale"))
TRANSFORM_PROPERTIES = (("x_translate", "XTranslate"), ("y_translate", "YTranslate"),
                        ("x_scale", "XScale"), ("y_scale", "YScale"))


def setUpModule():
    global terrik, formats, runtime
    terrik, _, _, runtime = support.package_modules()
    formats = terrik.formats


def clear():
    runtime.standin_journal_clear()


def options_class(module, name):
    return getattr(getattr(formats, module), name)


def new_options(module, name):
    cls = options_class(module, name)
    return cls(None) if name == "GdalOptions" else cls()


def properties(read_only=None, kinds=None):
    """(module, class, Python name, .NET name, kind) of every options
    property, the writable or read-only ones alone when asked."""
    for module, name, rows in OPTIONS:
        for row in rows:
            writable = len(row) == 3
            if read_only is not None and read_only == writable:
                continue
            if kinds is not None and row[2] not in kinds:
                continue
            yield module, name, row[0], row[1], row[2]


def interop_of(module, name):
    return INTEROP["%s.%s" % (module, name)]


def dotnet_name(module, name):
    return "Velmora.Terrik.Formats.%s.%s" % (SEGMENTS[module], name)


class PropertyKindsTest(support.HandleBalance):
    """Each property reaches its own two delegates with the value in its
    kind's form, and reads back what it was given as its kind's value."""

    def sample(self, kind):
        """(the value set, its form in the journal, the value read back)."""
        if kind == BOOL:
            return True, "1", True
        if kind == INT32:
            return -7, "-7", -7
        if kind == STR:
            return "a;b", '"a;b"', "a;b"
        if kind == CHAR:
            return ";", "59", ";"
        if kind == AUTO_IDS:
            return terrik.AutoIds.GUID, "2", terrik.AutoIds.GUID
        if kind == ALTITUDE_MODES:
            member = formats.kml.AltitudeModes.CLAMP_TO_GROUND
            return member, "2", member
        if kind == OPT_INT32:
            return 5, "1, 5", 5
        if kind == OPT_FLOAT:
            return 1, "1, 1.000000", 1.0
        if kind == OPT_GEOMETRY_TYPE:
            member = terrik.geometries.GeometryType.POINT
            return member, "1, %d" % int(member), member
        raise AssertionError(kind)

    def test_every_property_reaches_its_own_delegates(self):
        for module, name, python, dotnet, kind in properties(read_only=False):
            if kind in (TRANSFORM, GRID):
                continue
            with self.subTest(cls=name, property=python):
                options = new_options(module, name)
                h = handle_of(options)
                value, form, expected = self.sample(kind)
                clear()
                setattr(options, python, value)
                read = getattr(options, python)
                self.assertEqual(read, expected)
                self.assertIs(type(read), type(expected))
                getter = "get_%s(%d, ptr)" if kind in OPTIONAL_KINDS else "get_%s(%d)"
                self.assertEqual(calls_to(interop_of(module, name)),
                                 ["set_%s(%d, %s)" % (dotnet, h, form), getter % (dotnet, h)])
                del options

    def test_enumerations_come_back_as_their_members(self):
        enums = {AUTO_IDS: terrik.AutoIds, ALTITUDE_MODES: formats.kml.AltitudeModes,
                 OPT_GEOMETRY_TYPE: terrik.geometries.GeometryType}
        for module, name, python, dotnet, kind in properties(kinds=tuple(enums)):
            enum = enums[kind]
            options = new_options(module, name)
            for member in enum:
                with self.subTest(cls=name, property=python, member=member):
                    setattr(options, python, member)
                    self.assertIs(getattr(options, python), member)
            del options

    def test_strings_take_none_and_any_text(self):
        options = formats.csv.CsvOptions()
        h = handle_of(options)
        clear()
        options.column_wkt = None
        options.column_wkt = "g\u00e9om\u00e9trie \u6e2c"
        self.assertEqual(options.column_wkt, "g\u00e9om\u00e9trie \u6e2c")
        self.assertEqual(calls_to(interop_of("csv", "CsvOptions"))[0], "set_ColumnWkt(%d, null)" % h)
        for value in (5, b"x", ["x"]):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                options.column_wkt = value
            self.assertEqual(str(caught.exception), "can't build String from '%s'" % type(value).__name__)
        self.assertEqual(options.column_wkt, "g\u00e9om\u00e9trie \u6e2c")
        del options

    def test_refused_plain_values(self):
        shapefile = formats.shapefile.ShapefileOptions()
        tab = formats.mapinfotab.MapInfoTabOptions()
        geojson = formats.geojson.GeoJsonOptions()
        kml = formats.kml.KmlOptions()
        kml.altitude_mode = formats.kml.AltitudeModes.ABSOLUTE
        shapefile.is_ignore_wrong_data = True
        tab.block_size = 512
        cases = (
            (shapefile, "is_ignore_wrong_data", 1, "can't build bool from 'int'"),
            (shapefile, "is_ignore_wrong_data", None, "can't build bool from 'NoneType'"),
            (tab, "block_size", True, "integer argument expected, got 'bool'"),
            (tab, "block_size", 1.0, "integer argument expected, got 'float'"),
            (tab, "block_size", "1", "integer argument expected, got 'str'"),
            (geojson, "auto_id", None, "can't build AutoIds value from 'NoneType'"),
            (geojson, "auto_id", 1, "can't build AutoIds value from 'int'"),
            (geojson, "auto_id", terrik.geometries.GeometryType.POINT,
             "can't build AutoIds value from 'GeometryType'"),
            (kml, "altitude_mode", 1, "can't build AltitudeModes value from 'int'"),
            (kml, "altitude_mode", None, "can't build AltitudeModes value from 'NoneType'"),
            (kml, "altitude_mode", terrik.AutoIds.NUMBER, "can't build AltitudeModes value from 'AutoIds'"),
            (kml, "auto_id", formats.kml.AltitudeModes.NONE, "can't build AutoIds value from 'AltitudeModes'"),
        )
        for options, python, value, text in cases:
            with self.subTest(property=python, value=value):
                before = getattr(options, python)
                clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(options, python, value)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(support.journal(), [])
                self.assertEqual(getattr(options, python), before)
        for value in (2 ** 31, -2 ** 31 - 1):
            with self.subTest(value=value), self.assertRaises(OverflowError):
                tab.block_size = value
        self.assertEqual(tab.block_size, 512)
        tab.block_size = -2 ** 31
        self.assertEqual(tab.block_size, -2 ** 31)
        del shapefile, tab, geojson, kml

    def test_inherited_settings_go_to_the_base_table(self):
        options = formats.shapefile.ShapefileOptions()
        h = handle_of(options)
        clear()
        options.validate_geometries_on_write = True
        self.assertIs(options.validate_geometries_on_write, True)
        options.linearization_tolerance = 2
        self.assertEqual(options.linearization_tolerance, 2.0)
        self.assertEqual(calls_to(DRIVER_OPTIONS),
                         ["set_ValidateGeometriesOnWrite(%d, 1)" % h, "get_ValidateGeometriesOnWrite(%d)" % h,
                          "set_LinearizationTolerance(%d, 2.000000)" % h, "get_LinearizationTolerance(%d)" % h])
        self.assertEqual(calls_to(interop_of("shapefile", "ShapefileOptions")), [])
        del options

    def test_the_error_collector_crosses_as_its_class(self):
        # An OperationErrorCollector crosses by its handle and comes back as
        # one; None is a null handle both ways; anything else is refused.
        options = formats.kml.KmlOptions()
        collector = terrik.operations.OperationErrorCollector()
        h, c = handle_of(options), handle_of(collector)
        clear()
        options.error_collector = collector
        back = options.error_collector
        # A new wrapper (and handle) of the object that was set.
        self.assertIs(type(back), terrik.operations.OperationErrorCollector)
        options.error_collector = None
        self.assertIsNone(options.error_collector)
        self.assertEqual(calls_to(DRIVER_OPTIONS),
                         ["set_ErrorCollector(%d, %d)" % (h, c), "get_ErrorCollector(%d)" % h,
                          "set_ErrorCollector(%d, 0)" % h, "get_ErrorCollector(%d)" % h])
        with self.assertRaises(TypeError) as caught:
            options.error_collector = formats.kml.KmlOptions()
        self.assertEqual(str(caught.exception), "can't build OperationErrorCollector value from 'velmora.terrik.formats.kml.KmlOptions'")
        del options, collector, back


class OptionalValuesTest(support.HandleBalance):
    """The optional values: a presence flag and a value."""

    def optional_properties(self):
        """(owner, interop type, .NET type name, Python name, .NET name, kind)."""
        found = []
        for module, name, python, dotnet, kind in properties(kinds=OPTIONAL_KINDS):
            cls = options_class(module, name)
            found.append((cls(), interop_of(module, name), dotnet_name(module, name), python, dotnet, kind))
        grid = formats.filegdb.FileGdbCoordinatePrecisionGrid()
        for python, dotnet in GRID_PROPERTIES:
            found.append((grid, GRID_TYPE, "Velmora.Terrik.Formats.FileGdb.FileGdbCoordinatePrecisionGrid",
                          python, dotnet, OPT_FLOAT))
        return found

    def test_none_both_ways(self):
        for owner, interop, _, python, dotnet, kind in self.optional_properties():
            with self.subTest(property=python):
                h = handle_of(owner)
                self.assertIsNone(getattr(owner, python))
                present = terrik.geometries.GeometryType.LINE_STRING if kind == OPT_GEOMETRY_TYPE else 3
                setattr(owner, python, present)
                self.assertIsNotNone(getattr(owner, python))
                clear()
                setattr(owner, python, None)
                self.assertIsNone(getattr(owner, python))
                zero = "0.000000" if kind == OPT_FLOAT else "0"
                self.assertEqual(calls_to(interop), ["set_%s(%d, 0, %s)" % (dotnet, h, zero),
                                                     "get_%s(%d, ptr)" % (dotnet, h)])

    def test_a_value_sends_the_flag_one(self):
        for owner, interop, _, python, dotnet, kind in self.optional_properties():
            with self.subTest(property=python):
                h = handle_of(owner)
                if kind == OPT_GEOMETRY_TYPE:
                    value, form = terrik.geometries.GeometryType.NULL, "0"
                elif kind == OPT_INT32:
                    value, form = 0, "0"
                else:
                    value, form = 0, "0.000000"
                clear()
                # A zero is a value, not its absence.
                setattr(owner, python, value)
                read = getattr(owner, python)
                self.assertEqual(read, value)
                self.assertIs(type(read), float if kind == OPT_FLOAT else type(value))
                self.assertEqual(calls_to(interop)[0], "set_%s(%d, 1, %s)" % (dotnet, h, form))

    def test_the_getter_follows_the_flag_net_reports(self):
        answers = support.Answers(runtime)
        self.addCleanup(answers.clear)
        for owner, _, dotnet_type, python, dotnet, kind in self.optional_properties():
            with self.subTest(property=python):
                present = 2 if kind != OPT_FLOAT else 2.5
                setattr(owner, python, terrik.geometries.GeometryType.POINT if kind == OPT_GEOMETRY_TYPE
                        else present)
                answers.queue(dotnet_type, "get_" + dotnet, "null")
                self.assertIsNone(getattr(owner, python))
                answers.queue(dotnet_type, "get_" + dotnet, "int", 4)
                read = getattr(owner, python)
                if kind == OPT_GEOMETRY_TYPE:
                    self.assertIs(read, terrik.geometries.GeometryType(4))
                else:
                    self.assertEqual(read, 4)
                    self.assertIs(type(read), float if kind == OPT_FLOAT else int)

    def test_the_value_goes_through_its_own_converter(self):
        gdb = formats.filegdb.FileGdbOptions()
        topo = formats.topojson.TopoJsonOptions()
        grid = formats.filegdb.FileGdbCoordinatePrecisionGrid()
        gdb.xy_tolerance = 0.5
        gdb.expected_geometry_type = terrik.geometries.GeometryType.POINT
        topo.quantization_number = 9
        grid.z_origin = 1.5
        cases = (
            (gdb, "xy_tolerance", "1", "numeric argument expected, got 'str'"),
            (gdb, "z_tolerance", True, "numeric argument expected, got 'bool'"),
            (gdb, "xy_tolerance", [1.0], "numeric argument expected, got 'list'"),
            (gdb, "expected_geometry_type", 2, "can't build GeometryType value from 'int'"),
            (gdb, "expected_geometry_type", terrik.AutoIds.NUMBER, "can't build GeometryType value from 'AutoIds'"),
            (topo, "quantization_number", 1.5, "integer argument expected, got 'float'"),
            (topo, "quantization_number", False, "integer argument expected, got 'bool'"),
            (topo, "quantization_number", "9", "integer argument expected, got 'str'"),
            (grid, "z_origin", "x", "numeric argument expected, got 'str'"),
            (grid, "m_scale", True, "numeric argument expected, got 'bool'"),
        )
        for owner, python, value, text in cases:
            with self.subTest(property=python, value=value):
                before = getattr(owner, python)
                clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(owner, python, value)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(support.journal(), [])
                self.assertEqual(getattr(owner, python), before)
        with self.assertRaises(OverflowError):
            topo.quantization_number = 2 ** 31
        self.assertEqual(topo.quantization_number, 9)
        del gdb, topo, grid


class CharOptionsTest(support.HandleBalance):
    """The three char properties take and give one UTF-16 code unit."""

    CHARS = (("csv", "CsvOptions", "delimiter", "Delimiter"),
             ("csv", "CsvOptions", "double_quote_escape", "DoubleQuoteEscape"),
             ("kml", "KmlOptions", "symbol_to_replace_invalid_chars", "SymbolToReplaceInvalidChars"))

    def test_one_code_unit_both_ways(self):
        for module, name, python, dotnet in self.CHARS:
            options = new_options(module, name)
            h = handle_of(options)
            for text, unit in ((";", 59), ("\t", 9), ("\u00e9", 0xE9), ("\u20ac", 0x20AC), ("\uffff", 0xFFFF)):
                with self.subTest(property=python, text=text):
                    clear()
                    setattr(options, python, text)
                    read = getattr(options, python)
                    self.assertEqual(read, text)
                    self.assertIs(type(read), str)
                    self.assertEqual(calls_to(interop_of(module, name)),
                                     ["set_%s(%d, %d)" % (dotnet, h, unit), "get_%s(%d)" % (dotnet, h)])
            del options

    def test_a_unit_from_net_is_a_one_character_str(self):
        answers = support.Answers(runtime)
        self.addCleanup(answers.clear)
        options = formats.kml.KmlOptions()
        for unit in (0x263A, 0x5F, 0):
            with self.subTest(unit=unit):
                answers.queue("Velmora.Terrik.Formats.Kml.KmlOptions", "get_SymbolToReplaceInvalidChars",
                              "int", unit)
                self.assertEqual(options.symbol_to_replace_invalid_chars, chr(unit))
        del options

    def test_anything_but_one_code_unit_is_refused(self):
        for module, name, python, _ in self.CHARS:
            options = new_options(module, name)
            setattr(options, python, "|")
            for value, text in (("ab", ONE_UNIT), ("", ONE_UNIT), ("\U0001F600", ONE_UNIT),
                                ("\U00010000", ONE_UNIT), (59, "can't build Char from 'int'"),
                                (None, "can't build Char from 'NoneType'"),
                                (b";", "can't build Char from 'bytes'")):
                with self.subTest(property=python, value=value):
                    clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, python, value)
                    self.assertEqual(str(caught.exception), text)
                    self.assertEqual(support.journal(), [])
                    self.assertEqual(getattr(options, python), "|")
            del options

    def test_the_interchange_delimiter_is_a_string(self):
        options = formats.mapinfointerchange.MapInfoInterchangeOptions()
        for value in ("ab", "", "\U0001F600", ";"):
            with self.subTest(value=value):
                options.delimiter = value
                self.assertEqual(options.delimiter, value)
        del options


class ClassValuedTest(support.HandleBalance):
    """TopoJsonOptions.transform and FileGdbOptions.coordinate_precision_grid."""

    def cases(self):
        """(options, Python name, .NET name, options' interop type, value
        class, its interop type, its .NET name, a value, a wrapper of the
        other value class)."""
        topojson, filegdb = formats.topojson, formats.filegdb
        return ((topojson.TopoJsonOptions(), "transform", "Transform", interop_of("topojson", "TopoJsonOptions"),
                 topojson.TopoJsonTransform, TRANSFORM_TYPE, "Velmora.Terrik.Formats.TopoJson.TopoJsonTransform",
                 topojson.TopoJsonTransform(1, 2, 3, 4), filegdb.FileGdbCoordinatePrecisionGrid()),
                (filegdb.FileGdbOptions(), "coordinate_precision_grid", "CoordinatePrecisionGrid",
                 interop_of("filegdb", "FileGdbOptions"), filegdb.FileGdbCoordinatePrecisionGrid, GRID_TYPE,
                 "Velmora.Terrik.Formats.FileGdb.FileGdbCoordinatePrecisionGrid",
                 filegdb.FileGdbCoordinatePrecisionGrid(), topojson.TopoJsonTransform(0, 0, 1, 1)))

    def test_an_object_goes_by_its_handle_and_comes_back_wrapped(self):
        for options, python, dotnet, interop, cls, _, dotnet_type, value, _ in self.cases():
            with self.subTest(property=python):
                h, v = handle_of(options), handle_of(value)
                self.assertIsNone(getattr(options, python))
                clear()
                setattr(options, python, value)
                read = getattr(options, python)
                self.assertEqual(calls_to(interop), ["set_%s(%d, %d)" % (dotnet, h, v), "get_%s(%d)" % (dotnet, h)])
                self.assertIs(type(read), cls)
                self.assertEqual(read, value)
                self.assertEqual(net_type(read), dotnet_type)
                clear()
                setattr(options, python, None)
                self.assertEqual(calls_to(interop), ["set_%s(%d, 0)" % (dotnet, h)])
                self.assertIsNone(getattr(options, python))
                del read

    def test_other_values_are_refused(self):
        shapefile = formats.shapefile.ShapefileOptions()
        for options, python, _, interop, cls, own, _, value, other in self.cases():
            setattr(options, python, value)
            for refused, shown, asked in ((shapefile, "velmora.terrik.formats.shapefile.ShapefileOptions", True),
                                          (other, "%s.%s" % (type(other).__module__, type(other).__name__), True),
                                          (5, "int", False), ("x", "str", False)):
                with self.subTest(property=python, value=shown):
                    clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, python, refused)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'" % (cls.__name__, shown))
                    # A class wrapper is asked about by the value class's table.
                    self.assertEqual(delegates_called(own), ["btp_IsAssignable"] if asked else [])
                    self.assertEqual(calls_to(interop), [])
            self.assertEqual(getattr(options, python), value)
        del shapefile


class DeletionAndReadOnlyTest(support.HandleBalance):

    def owners(self):
        """(owner, interop type, the Python names of its writable properties)."""
        found = []
        for module, name, rows in OPTIONS:
            found.append((new_options(module, name), interop_of(module, name),
                          [row[0] for row in rows if len(row) == 3]))
        found.append((formats.topojson.TopoJsonTransform(1, 2, 3, 4), TRANSFORM_TYPE,
                      [p for p, _ in TRANSFORM_PROPERTIES]))
        found.append((formats.filegdb.FileGdbCoordinatePrecisionGrid(), GRID_TYPE, [p for p, _ in GRID_PROPERTIES]))
        return found

    def test_deleting_a_property_is_a_type_error_and_calls_nothing(self):
        for owner, interop, names in self.owners():
            for python in names:
                with self.subTest(cls=type(owner).__name__, property=python):
                    clear()
                    with self.assertRaises(TypeError):
                        delattr(owner, python)
                    self.assertEqual(support.journal(), [])
        # Inherited settings too, and the value stays.
        options = formats.shapefile.ShapefileOptions()
        options.is_ignore_wrong_data = True
        options.create_midpoints = True
        for python in ("is_ignore_wrong_data", "create_midpoints"):
            with self.subTest(property=python):
                with self.assertRaises(TypeError):
                    delattr(options, python)
                self.assertIs(getattr(options, python), True)
        del options

    def test_read_only_properties_have_no_setter(self):
        for module, name, python, dotnet, kind in properties(read_only=True):
            with self.subTest(cls=name, property=python):
                options = new_options(module, name)
                h = handle_of(options)
                clear()
                with self.assertRaises(AttributeError):
                    setattr(options, python, "x")
                with self.assertRaises(AttributeError):
                    setattr(options, python, None)
                # No setter: deleting is the interpreter's refusal too.
                with self.assertRaises(AttributeError):
                    delattr(options, python)
                self.assertEqual(support.journal(), [])
                self.assertIsInstance(getattr(options, python), str)
                self.assertEqual(calls_to(interop_of(module, name)), ["get_%s(%d)" % (dotnet, h)])
                del options

    def test_no_other_attributes(self):
        options = formats.shapefile.ShapefileOptions()
        with self.assertRaises(AttributeError):
            options.anything_else = 1
        for cls in [options_class(m, n) for m, n, _ in OPTIONS] + [
                formats.topojson.TopoJsonTransform, formats.filegdb.FileGdbCoordinatePrecisionGrid]:
            with self.subTest(cls=cls.__name__), self.assertRaises(TypeError):
                type("Derived", (cls,), {})
        del options


class ConstructorsTest(support.HandleBalance):

    def test_options_without_arguments(self):
        for module, name, _ in OPTIONS:
            if name == "GdalOptions":
                continue
            cls = options_class(module, name)
            with self.subTest(cls=name):
                clear()
                made = cls()
                self.assertEqual(calls_to(interop_of(module, name)), ["ctor_000_%s()" % name])
                self.assertIs(type(made), cls)
                self.assertIsInstance(made, terrik.DriverOptions)
                self.assertEqual(net_type(made).rsplit(".", 1)[1], name)
                del made
                for args, kwargs in (((1,), {}), ((None,), {}), ((), {"x": 1}), ((), {"temp_directory": None})):
                    clear()
                    with self.assertRaises(TypeError) as caught:
                        cls(*args, **kwargs)
                    self.assertNotIsInstance(caught.exception.args[0], list)
                    self.assertEqual(support.journal(), [])

    def test_gdal_options_take_the_temporary_directory(self):
        gdal = formats.gdal.GdalOptions
        interop = interop_of("gdal", "GdalOptions")
        clear()
        made = [gdal(None), gdal("/tmp/gdal"), gdal(temp_directory="/var/t\u00e9mp")]
        self.assertEqual(calls_to(interop), ['ctor_000_GdalOptions(null)', 'ctor_000_GdalOptions("/tmp/gdal")',
                                             'ctor_000_GdalOptions("/var/t\u00e9mp")'])
        self.assertEqual(net_type(made[0]), "Velmora.Terrik.Formats.GDAL.GdalOptions")
        for args, kwargs, text in (((), {}, None), ((5,), {}, "can't build String from 'int'"),
                                   ((b"/tmp",), {}, "can't build String from 'bytes'"),
                                   (("/a", "/b"), {}, None), ((), {"path": "/a"}, None)):
            with self.subTest(args=args, kwargs=kwargs):
                clear()
                with self.assertRaises(TypeError) as caught:
                    gdal(*args, **kwargs)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(support.journal(), [])
        del made

    def test_a_second_init_makes_a_new_net_object(self):
        options = formats.shapefile.ShapefileOptions()
        options.is_ignore_wrong_data = True
        first = handle_of(options)
        options.__init__()
        self.assertNotEqual(handle_of(options), first)
        self.assertIs(options.is_ignore_wrong_data, False)
        del options

    def test_new_alone_holds_no_object(self):
        options = formats.csv.CsvOptions.__new__(formats.csv.CsvOptions)
        clear()
        with self.assertRaises(RuntimeError):
            options.start_line_number
        self.assertEqual(calls_to(interop_of("csv", "CsvOptions")), ["get_StartLineNumber(0)"])
        del options

    def test_topojson_transform(self):
        cls = formats.topojson.TopoJsonTransform
        clear()
        made = [cls(1, 2, 0.5, 0.25), cls(y_scale=0.25, x_scale=0.5, x_translate=1, y_translate=2),
                cls(1, 2, y_scale=0.25, x_scale=0.5)]
        self.assertEqual(calls_to(TRANSFORM_TYPE), ["ctor_000_TopoJsonTransform(1.000000, 2.000000, 0.500000, 0.250000)"] * 3)
        self.assertEqual([(t.x_translate, t.y_translate, t.x_scale, t.y_scale) for t in made], [(1.0, 2.0, 0.5, 0.25)] * 3)
        self.assertTrue(all(type(t.x_translate) is float for t in made))
        for args, kwargs, text in (((1, 2, 3), {}, None), ((1, 2, 3, 4, 5), {}, None),
                                   ((1, 2, 3), {"scale": 4}, None),
                                   ((1, 2, 3, "4"), {}, "numeric argument expected, got 'str'"),
                                   ((True, 2, 3, 4), {}, "numeric argument expected, got 'bool'"),
                                   ((1, None, 3, 4), {}, "numeric argument expected, got 'NoneType'")):
            with self.subTest(args=args, kwargs=kwargs):
                clear()
                with self.assertRaises(TypeError) as caught:
                    cls(*args, **kwargs)
                # One overload: the parser's or the converter's own error, no list.
                self.assertIsInstance(caught.exception.args[0], str)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(support.journal(), [])
        del made

    def test_topojson_transform_properties(self):
        transform = formats.topojson.TopoJsonTransform(0, 0, 1, 1)
        h = handle_of(transform)
        for number, (python, dotnet) in enumerate(TRANSFORM_PROPERTIES):
            with self.subTest(property=python):
                clear()
                setattr(transform, python, number + 0.5)
                self.assertEqual(getattr(transform, python), number + 0.5)
                self.assertEqual(calls_to(TRANSFORM_TYPE), ["set_%s(%d, %f)" % (dotnet, h, number + 0.5),
                                                            "get_%s(%d)" % (dotnet, h)])
                for value in ("1", True, None):
                    with self.assertRaises(TypeError) as caught:
                        setattr(transform, python, value)
                    self.assertEqual(str(caught.exception), "numeric argument expected, got '%s'" % type(value).__name__)
                self.assertEqual(getattr(transform, python), number + 0.5)
        transform.x_scale = 2 ** 64 - 1
        self.assertEqual(transform.x_scale, float(2 ** 64 - 1))
        del transform

    def test_the_precision_grid(self):
        cls = formats.filegdb.FileGdbCoordinatePrecisionGrid
        clear()
        grid = cls()
        self.assertEqual(calls_to(GRID_TYPE), ["ctor_000_FileGdbCoordinatePrecisionGrid()"])
        self.assertTrue(all(getattr(grid, p) is None for p, _ in GRID_PROPERTIES))
        for args, kwargs in (((0,), {}), ((), {"x": 0}), ((None,), {})):
            with self.subTest(args=args, kwargs=kwargs):
                clear()
                with self.assertRaises(TypeError):
                    cls(*args, **kwargs)
                self.assertEqual(support.journal(), [])
        del grid

    def test_create_from_rectangle(self):
        cls = formats.filegdb.FileGdbCoordinatePrecisionGrid
        geometries = terrik.geometries
        p1, p2 = geometries.Point(0, 0), geometries.Point(10, 5)
        h1, h2 = handle_of(p1), handle_of(p2)
        clear()
        made = cls.create_from_rectangle(p1, p2)
        again = made.create_from_rectangle(p2=p2, p1=p1)
        nothing = cls.create_from_rectangle(None, None)
        self.assertEqual(calls_to(GRID_TYPE), ["call_000_CreateFromRectangle({0,%d}, {0,%d})" % (h1, h2)] * 2
                         + ["call_000_CreateFromRectangle({0,0}, {0,0})"])
        for result in (made, again, nothing):
            self.assertIs(type(result), cls)
        for args, text in ((("x", p2), "can't build IPoint value from 'str'"),
                           ((p1, 5), "can't build IPoint value from 'int'"),
                           ((p1, cls()), "can't build IPoint value from "
                                         "'velmora.terrik.formats.filegdb.FileGdbCoordinatePrecisionGrid'")):
            with self.subTest(args=args):
                clear()
                with self.assertRaises(TypeError) as caught:
                    cls.create_from_rectangle(*args)
                self.assertEqual(str(caught.exception), text)
                self.assertNotIn("call_000_CreateFromRectangle", delegates_called(GRID_TYPE))
        for args, kwargs in (((p1,), {}), ((p1, p2, p1), {}), ((p1,), {"p3": p2})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                cls.create_from_rectangle(*args, **kwargs)
        del made, again, nothing, p1, p2


class NetExceptionsTest(support.HandleBalance):
    """A .NET exception in a delegate is the RuntimeError of the exception
    callback, in construction, reads and writes alike."""

    def raise_in(self, interop, delegate, message):
        runtime.standin_set_raise(interop.encode(), delegate.encode(), b"System.InvalidOperationException",
                                  message.encode())

    def test_construction_reads_and_writes(self):
        csv = interop_of("csv", "CsvOptions")
        options = formats.csv.CsvOptions()
        self.raise_in(csv, "ctor_000_CsvOptions", "no options")
        self.raise_in(csv, "get_Delimiter", "no delimiter")
        self.raise_in(csv, "set_StartLineNumber", "bad line")
        self.raise_in(GRID_TYPE, "get_ZScale", "no scale")
        self.raise_in(TRANSFORM_TYPE, "ctor_000_TopoJsonTransform", "no transform")
        grid = formats.filegdb.FileGdbCoordinatePrecisionGrid()
        for call, message in ((formats.csv.CsvOptions, "no options"),
                              (lambda: options.delimiter, "no delimiter"),
                              (lambda: setattr(options, "start_line_number", 2), "bad line"),
                              (lambda: grid.z_scale, "no scale"),
                              (lambda: formats.topojson.TopoJsonTransform(0, 0, 1, 1), "no transform")):
            with self.subTest(message=message), self.assertRaises(RuntimeError) as caught:
                call()
            self.assertEqual(str(caught.exception),
                             "Proxy error(System.InvalidOperationException): %s" % message)
        del options, grid

class TypesTest(support.HandleBalance):

    def classes(self):
        """(class, .NET full name, its base, its property names in order)."""
        found = [(options_class(m, n), dotnet_name(m, n), terrik.DriverOptions, [row[0] for row in rows])
                 for m, n, rows in OPTIONS]
        found.append((formats.topojson.TopoJsonTransform, dotnet_name("topojson", "TopoJsonTransform"), object,
                      [p for p, _ in TRANSFORM_PROPERTIES]))
        found.append((formats.filegdb.FileGdbCoordinatePrecisionGrid,
                      dotnet_name("filegdb", "FileGdbCoordinatePrecisionGrid"), object, [p for p, _ in GRID_PROPERTIES]))
        return found

    def test_methods_then_properties_in_order(self):
        casting = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
        for cls, _, base, names in self.classes():
            with self.subTest(cls=cls.__name__):
                own = ["create_from_rectangle"] if cls is formats.filegdb.FileGdbCoordinatePrecisionGrid else []
                members = [k for k in vars(cls) if not k.startswith("__")]
                self.assertEqual(members, own + casting + names + ["_velmora_clr_host", "_velmora_clr_castable_obj"])
                self.assertIsNone(vars(cls)["_velmora_clr_host"])
                self.assertIsNone(vars(cls)["_velmora_clr_castable_obj"])
                self.assertEqual(cls.__bases__, (base,))

    def test_an_object_result_is_wrapped_by_its_net_type(self):
        # A property of the object kind wraps by the runtime type, found by
        # its .NET full name.
        answers = support.Answers(runtime)
        self.addCleanup(answers.clear)
        attribute = terrik.FeatureAttribute("a", list(terrik.AttributeDataType)[0])
        for cls, dotnet, _, _ in self.classes():
            with self.subTest(cls=cls.__name__):
                answers.queue("Velmora.Terrik.FeatureAttribute", "get_DefaultValue", "object", dotnet)
                value = attribute.default_value
                self.assertIs(type(value), cls)
                self.assertEqual(net_type(value), dotnet)
                del value
        del attribute

class CastingMembersTest(support.HandleBalance):

    def test_casting_members_of_the_options(self):
        shapefile_cls = formats.shapefile.ShapefileOptions
        shapefile, kml = shapefile_cls(), formats.kml.KmlOptions()
        own = interop_of("shapefile", "ShapefileOptions")
        clear()
        self.assertEqual(type(shapefile_cls._type_of()).__name__, "Type")
        self.assertIs(shapefile_cls._is_assignable(shapefile), True)
        self.assertIs(shapefile_cls._is_assignable(kml), False)
        self.assertIs(shapefile_cls._is_assignable(5), False)
        self.assertEqual(delegates_called(own), ["btp_TypeOf", "btp_IsAssignable", "btp_IsAssignable"])
        cast = shapefile_cls._cast_as(shapefile)
        self.assertIs(type(cast.value), shapefile_cls)
        self.assertEqual(cast.value, shapefile)
        self.assertEqual(shapefile_cls._cast_as(kml).status, 0)
        self.assertEqual(shapefile_cls._cast_as(5).status, 0)
        # Taken as the base's, the object is the base's wrapper of it.
        self.assertIs(terrik.DriverOptions._is_assignable(kml), True)
        self.assertIs(type(terrik.DriverOptions._cast_as(kml).value), terrik.DriverOptions)
        del shapefile, kml, cast

    def test_casting_members_of_the_two_value_classes(self):
        for cls, own, make in ((formats.topojson.TopoJsonTransform, TRANSFORM_TYPE, lambda: formats.topojson.TopoJsonTransform(0, 0, 1, 1)),
                               (formats.filegdb.FileGdbCoordinatePrecisionGrid, GRID_TYPE, formats.filegdb.FileGdbCoordinatePrecisionGrid)):
            with self.subTest(cls=cls.__name__):
                value = make()
                clear()
                self.assertEqual(type(cls._type_of()).__name__, "Type")
                self.assertIs(cls._is_assignable(value), True)
                self.assertIs(cls._is_assignable(formats.shapefile.ShapefileOptions()), False)
                cast = cls._cast_as(value)
                self.assertIs(type(cast.value), cls)
                self.assertEqual(delegates_called(own)[:4], ["btp_TypeOf", "btp_IsAssignable", "btp_IsAssignable",
                                                             "btp_CastAs"])
                del value, cast

FAILED_PROBE = """
import sys
sys.path.insert(0, %r)
import velmora.terrik as t
import support
f = t.formats
""" % HERE + CHILD_OUTCOMES + """
point = t.geometries.Point(0, 0)
record("shapefile", lambda: f.shapefile.ShapefileOptions())
record("shapefile_type_of", lambda: f.shapefile.ShapefileOptions._type_of())
record("shapefile_cast_to", lambda: f.shapefile.ShapefileOptions._cast_to(None))
record("shapefile_is_assignable", lambda: f.shapefile.ShapefileOptions._is_assignable(None))
record("csv", lambda: f.csv.CsvOptions())
record("gdal", lambda: f.gdal.GdalOptions(None))
record("kml", lambda: f.kml.KmlOptions())
record("topojson", lambda: f.topojson.TopoJsonOptions())
record("filegdb", lambda: f.filegdb.FileGdbOptions())
record("base_type_of", lambda: t.DriverOptions._type_of())
record("transform", lambda: f.topojson.TopoJsonTransform(0, 0, 1, 1))
record("transform_type_of", lambda: f.topojson.TopoJsonTransform._type_of())
record("grid", lambda: f.filegdb.FileGdbCoordinatePrecisionGrid())
record("grid_rectangle", lambda: f.filegdb.FileGdbCoordinatePrecisionGrid.create_from_rectangle(point, None))
record("grid_type_of", lambda: f.filegdb.FileGdbCoordinatePrecisionGrid._type_of())
if outcomes["topojson"][0] == "ok":
    options = f.topojson.TopoJsonOptions()
    def clear_transform():
        options.transform = None
    record("transform_none", clear_transform)
    def foreign_transform():
        options.transform = f.kml.KmlOptions()
    if outcomes["kml"][0] == "ok":
        record("transform_foreign", foreign_transform)
    answers = support.Answers()
    answers.queue("Velmora.Terrik.Formats.TopoJson.TopoJsonOptions", "get_Transform", "object",
                  "Velmora.Terrik.Formats.TopoJson.TopoJsonTransform")
    runtime = support.standin_runtime()
    import gc
    gc.collect()
    live = runtime.standin_live_handles()
    record("transform_read", lambda: options.transform)
    gc.collect()
    outcomes["transform_read_live"] = runtime.standin_live_handles() - live
print(json.dumps(outcomes))
"""


def failed_outcomes(test, missing):
    log = support.temporary_log(test)
    return support.fresh_outcomes(FAILED_PROBE, missing, log), log


OK_RESULTS = {
    "shapefile": "ShapefileOptions", "shapefile_type_of": "Type", "shapefile_cast_to": "CastResult",
    "shapefile_is_assignable": "bool", "csv": "CsvOptions", "gdal": "GdalOptions", "kml": "KmlOptions",
    "topojson": "TopoJsonOptions", "filegdb": "FileGdbOptions", "base_type_of": "Type",
    "transform": "TopoJsonTransform", "transform_type_of": "Type", "grid": "FileGdbCoordinatePrecisionGrid",
    "grid_rectangle": "FileGdbCoordinatePrecisionGrid", "grid_type_of": "Type", "transform_none": "NoneType",
    "transform_foreign": None, "transform_read": "TopoJsonTransform",
}


class BindingTest(unittest.TestCase):

    def test_each_table_binds_in_declared_order(self):
        log = support.temporary_log(self)
        code = "import velmora.terrik as t\n" + "\n".join(
            "t.formats.%s._type_of()" % name for name, _, _ in TABLES)
        result = support.run_fresh(code, env={"VELMORA_STANDIN_HOST_LOG": log})
        self.assertEqual(result.returncode, 0, result)
        for name, interop, delegates in TABLES:
            with self.subTest(cls=name):
                bound = support.host_log_delegates(log, interop)
                self.assertEqual([method for method, _ in bound], delegates)
                self.assertEqual({outcome for _, outcome in bound}, {"0"})

    def assert_outcomes(self, outcomes, failed):
        """Every probe outside `failed` went well; those in it raised what
        `failed` gives."""
        for key, value in outcomes.items():
            if key == "transform_read_live":
                continue
            with self.subTest(probe=key):
                if key in failed:
                    self.assertEqual(value, failed[key])
                elif key == "transform_foreign":
                    self.assertEqual(value, ["TypeError", "can't build TopoJsonTransform value from "
                                             "'velmora.terrik.formats.kml.KmlOptions'", None])
                else:
                    self.assertEqual(value, ["ok", OK_RESULTS[key]])

    def test_a_missing_delegate_fails_its_class_alone(self):
        shapefile = interop_of("shapefile", "ShapefileOptions")
        outcomes, log = failed_outcomes(self, "%s::set_IsIgnoreWrongData" % shapefile)
        own = ["TypeError", MISSING_FORMAT % (shapefile, "set_IsIgnoreWrongData"), None]
        self.assert_outcomes(outcomes, dict((key, own) for key in (
            "shapefile", "shapefile_type_of", "shapefile_cast_to", "shapefile_is_assignable")))
        delegates = dict((i, d) for _, i, d in TABLES)[shapefile]
        self.assertEqual([m for m, _ in support.host_log_delegates(log, shapefile)],
                         delegates[:delegates.index("set_IsIgnoreWrongData") + 1])

    def test_a_failed_base_fails_every_options_class_chained(self):
        outcomes, _ = failed_outcomes(self, "%s::set_CloseLinearRing" % DRIVER_OPTIONS)
        base = MISSING_FORMAT % (DRIVER_OPTIONS, "set_CloseLinearRing")
        chained = ["TypeError", CHAINED, ["TypeError", base]]
        failed = dict((key, chained) for key in (
            "shapefile", "shapefile_type_of", "shapefile_cast_to", "shapefile_is_assignable",
            "csv", "gdal", "kml", "topojson", "filegdb"))
        failed["base_type_of"] = ["TypeError", base, None]
        # The transform and the grid have no base: they stand.
        self.assert_outcomes(outcomes, failed)

    def test_the_transform_table_fails_alone(self):
        outcomes, _ = failed_outcomes(self, "%s::set_YScale" % TRANSFORM_TYPE)
        own = ["TypeError", MISSING_FORMAT % (TRANSFORM_TYPE, "set_YScale"), None]
        # Clearing the options' transform never asks the class; a foreign
        # wrapper meets its status, and so does a handle that .NET returns,
        # which is released.
        self.assert_outcomes(outcomes, dict((key, own) for key in (
            "transform", "transform_type_of", "transform_foreign", "transform_read")))
        self.assertEqual(outcomes["transform_read_live"], 0)

    def test_the_grid_table_fails_alone(self):
        outcomes, _ = failed_outcomes(self, "%s::call_000_CreateFromRectangle" % GRID_TYPE)
        own = ["TypeError", MISSING_FORMAT % (GRID_TYPE, "call_000_CreateFromRectangle"), None]
        # No referenced class is involved, not even IPoint: the message stands alone.
        self.assert_outcomes(outcomes, dict((key, own) for key in ("grid", "grid_rectangle", "grid_type_of")))


if __name__ == "__main__":
    unittest.main()
