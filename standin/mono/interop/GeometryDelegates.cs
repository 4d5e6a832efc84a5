// The delegates of Point, IPoint, Geometry, IGeometry, Curve, ICurve,
// LineString, ILineString, LinearRing and ILinearRing over the C# geometries (Geometries.cs), in the
// C forms of their generated delegate types; and the point list of line
// strings: the generic tables of the IPoint element (code D47525FD) over a
// real IReadOnlyList<IPoint>.
//
// Object results are new handles of the objects; interface results fill
// their record with a new handle and the object's runtime type token, so
// that the module wraps a point as a Point.  A receiver that is not one of
// the C# geometries (a generated BagObject of another geometry class) gets
// the generated default where one answers from the property bag.
//
// An enumerable of points handed over as a Python object (a HandleArg of
// kind 2 to 4) is read during the call through the module's callbacks:
// an iterator from the static callback table, then the IPoint entry of the
// item callback table step by step; each item the callback lends stays
// referenced until its converted form has been read.  Nothing Python is
// kept beyond the call.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Velmora.Terrik.Geometries;
using G = Velmora.Interop.Generated.geometries_geometries;
using Support = Velmora.Interop.Generated.Support;

namespace Velmora.Interop {

[DelegateModule(1)]
public static unsafe class GeometryDelegates {
    public static void Register() {
        RegisterPoint();
        RegisterGeometry();
        RegisterCurve();
        RegisterLineString();
        RegisterLinearRing();
    }

    // --- shared

    static T Fail<T>(Exception e) {
        if (!(e is PythonErrorPending)) Errors.Raise(e);
        return default(T);
    }

    static void Fail(Exception e) {
        if (!(e is PythonErrorPending)) Errors.Raise(e);
    }

    static T Receiver<T>(long self) where T : class { return Handles.Receiver<T>(self); }

    // The object of a HandleArg of kind 0 or 1 (null for a null handle); a
    // Python object (kinds 2 to 4) is no object of .NET.
    static object ArgObject(HandleArg* arg) {
        if (arg == null) return null;
        if (arg->kind != 0 && arg->kind != 1)
            throw new InvalidCastException("The argument is no .NET object.");
        return Handles.Get(arg->value.ToInt64());
    }

    static T Arg<T>(HandleArg* arg, string parameter) where T : class {
        object o = ArgObject(arg);
        if (o == null) return null;
        T typed = o as T;
        if (typed == null)
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(o) +
                                           "' to type '" + typeof(T).FullName + "'.");
        return typed;
    }

    static void FillInterface(object o, InterfaceResult* result) {
        if (result == null) return;
        result->handle = Handles.Alloc(o);
        result->type_token = RuntimeTypes.TokenOf(o);
    }

    static void FillPair(object o, HandleTokenPair* result) {
        if (result == null) return;
        result->handle = Handles.Alloc(o);
        result->type_token = RuntimeTypes.TokenOf(o);
    }

    static IntPtr Str(string text) {
        IntPtr made = Python.Str(text);
        if (made == IntPtr.Zero) throw new PythonErrorPending();
        return made;
    }

    static byte Bool(bool value) { return value ? (byte)1 : (byte)0; }

    // --- Point and IPoint

    static void RegisterPoint() {
        string p = G.Point_458F1F42.Interop;
        Registry.Add(p, "ctor_000_Point", new G.Point_458F1F42.ctor_000_Point_Fn(NewPoint));
        Registry.Add(p, "ctor_001_Point", new G.Point_458F1F42.ctor_001_Point_Fn(NewPointXY));
        Registry.Add(p, "ctor_002_Point", new G.Point_458F1F42.ctor_002_Point_Fn(NewPointXYZ));
        Registry.Add(p, "ctor_003_Point", new G.Point_458F1F42.ctor_003_Point_Fn(NewPointXYZM));
        Registry.Add(p, "ctor_004_Point", new G.Point_458F1F42.ctor_004_Point_Fn(NewPointCopy));
        Registry.Add(p, "call_000_ToEditable", new G.Point_458F1F42.call_000_ToEditable_Fn(PointToEditable));
        Registry.Add(p, "call_000_SetEmpty", new G.Point_458F1F42.call_000_SetEmpty_Fn(SetEmpty));
        Registry.Add(p, "call_000_Clone", new G.Point_458F1F42.call_000_Clone_Fn(Clone));
        Registry.Add(p, "call_000_Equals", new G.Point_458F1F42.call_000_Equals_Fn(PointEquals));
        Registry.Add(p, "get_X", new G.Point_458F1F42.get_X_Fn(GetX));
        Registry.Add(p, "set_X", new G.Point_458F1F42.set_X_Fn(SetX));
        Registry.Add(p, "get_Y", new G.Point_458F1F42.get_Y_Fn(GetY));
        Registry.Add(p, "set_Y", new G.Point_458F1F42.set_Y_Fn(SetY));
        Registry.Add(p, "get_Z", new G.Point_458F1F42.get_Z_Fn(GetZ));
        Registry.Add(p, "set_Z", new G.Point_458F1F42.set_Z_Fn(SetZ));
        Registry.Add(p, "get_M", new G.Point_458F1F42.get_M_Fn(GetM));
        Registry.Add(p, "set_M", new G.Point_458F1F42.set_M_Fn(SetM));
        Registry.Add(p, "get_Dimension", new G.Point_458F1F42.get_Dimension_Fn(GetDimension));
        Registry.Add(p, "get_GeometryType", new G.Point_458F1F42.get_GeometryType_Fn(GetGeometryType));
        Registry.Add(p, "get_HasZ", new G.Point_458F1F42.get_HasZ_Fn(GetHasZ));
        Registry.Add(p, "set_HasZ", new G.Point_458F1F42.set_HasZ_Fn(SetHasZ));
        Registry.Add(p, "get_HasM", new G.Point_458F1F42.get_HasM_Fn(GetHasM));
        Registry.Add(p, "set_HasM", new G.Point_458F1F42.set_HasM_Fn(SetHasM));

        string i = G.IPoint_D47525FD.Interop;
        Registry.Add(i, "call_000_ToEditable", new G.IPoint_D47525FD.call_000_ToEditable_Fn(PointToEditable));
        Registry.Add(i, "get_X", new G.IPoint_D47525FD.get_X_Fn(GetX));
        Registry.Add(i, "get_Y", new G.IPoint_D47525FD.get_Y_Fn(GetY));
        Registry.Add(i, "get_Z", new G.IPoint_D47525FD.get_Z_Fn(GetZ));
        Registry.Add(i, "get_M", new G.IPoint_D47525FD.get_M_Fn(GetM));
    }

    static long NewPoint() {
        try { return Handles.Alloc(new Point()); } catch (Exception e) { return Fail<long>(e); }
    }
    static long NewPointXY(double x, double y) {
        try { return Handles.Alloc(new Point(x, y)); } catch (Exception e) { return Fail<long>(e); }
    }
    static long NewPointXYZ(double x, double y, double z) {
        try { return Handles.Alloc(new Point(x, y, z)); } catch (Exception e) { return Fail<long>(e); }
    }
    static long NewPointXYZM(double x, double y, double z, double m) {
        try { return Handles.Alloc(new Point(x, y, z, m)); } catch (Exception e) { return Fail<long>(e); }
    }
    static long NewPointCopy(HandleArg* other) {
        try { return Handles.Alloc(new Point(Arg<IPoint>(other, "other"))); } catch (Exception e) { return Fail<long>(e); }
    }

    static long PointToEditable(long self) {
        try { return Handles.Alloc(Receiver<IPoint>(self).ToEditable()); } catch (Exception e) { return Fail<long>(e); }
    }

    static byte PointEquals(long self, HandleArg* other) {
        try {
            return Bool(Receiver<Point>(self).Equals(Arg<IPoint>(other, "other")));
        } catch (Exception e) {
            return Fail<byte>(e);
        }
    }

    static double GetX(long self) { try { return Receiver<IPoint>(self).X; } catch (Exception e) { return Fail<double>(e); } }
    static double GetY(long self) { try { return Receiver<IPoint>(self).Y; } catch (Exception e) { return Fail<double>(e); } }
    static double GetZ(long self) { try { return Receiver<IPoint>(self).Z; } catch (Exception e) { return Fail<double>(e); } }
    static double GetM(long self) { try { return Receiver<IPoint>(self).M; } catch (Exception e) { return Fail<double>(e); } }
    static void SetX(long self, double v) { try { Receiver<Point>(self).X = v; } catch (Exception e) { Fail(e); } }
    static void SetY(long self, double v) { try { Receiver<Point>(self).Y = v; } catch (Exception e) { Fail(e); } }
    static void SetZ(long self, double v) { try { Receiver<Point>(self).Z = v; } catch (Exception e) { Fail(e); } }
    static void SetM(long self, double v) { try { Receiver<Point>(self).M = v; } catch (Exception e) { Fail(e); } }

    // --- Geometry and IGeometry

    static void RegisterGeometry() {
        string g = G.Geometry_8BD2869A.Interop;
        Registry.Add(g, "call_000_FromText", new G.Geometry_8BD2869A.call_000_FromText_Fn(FromText));
        Registry.Add(g, "call_001_FromText", new G.Geometry_8BD2869A.call_001_FromText_Fn(FromTextWithSystem));
        Registry.Add(g, "call_000_AsText", new G.Geometry_8BD2869A.call_000_AsText_Fn(AsText));
        Registry.Add(g, "call_000_ToEditable", new G.Geometry_8BD2869A.call_000_ToEditable_Fn(Clone));
        Registry.Add(g, "call_000_SetEmpty", new G.Geometry_8BD2869A.call_000_SetEmpty_Fn(SetEmpty));
        Registry.Add(g, "call_000_Clone", new G.Geometry_8BD2869A.call_000_Clone_Fn(Clone));
        Registry.Add(g, "call_000_GetDistanceTo", new G.Geometry_8BD2869A.call_000_GetDistanceTo_Fn(DistanceTo));
        Registry.Add(g, "get_Dimension", new G.Geometry_8BD2869A.get_Dimension_Fn(GetDimension));
        Registry.Add(g, "get_IsEmpty", new G.Geometry_8BD2869A.get_IsEmpty_Fn(GetIsEmpty));
        Registry.Add(g, "get_HasM", new G.Geometry_8BD2869A.get_HasM_Fn(GetHasM));
        Registry.Add(g, "set_HasM", new G.Geometry_8BD2869A.set_HasM_Fn(SetHasM));
        Registry.Add(g, "get_HasZ", new G.Geometry_8BD2869A.get_HasZ_Fn(GetHasZ));
        Registry.Add(g, "set_HasZ", new G.Geometry_8BD2869A.set_HasZ_Fn(SetHasZ));
        Registry.Add(g, "get_GeometryType", new G.Geometry_8BD2869A.get_GeometryType_Fn(GetGeometryType));
        Registry.Add(g, "getsa_Null", new G.Geometry_8BD2869A.getsa_Null_Fn(Null));

        string i = G.IGeometr_A2577A3F.Interop;
        Registry.Add(i, "call_000_AsText", new G.IGeometr_A2577A3F.call_000_AsText_Fn(AsText));
        Registry.Add(i, "call_000_Clone", new G.IGeometr_A2577A3F.call_000_Clone_Fn(Clone));
        Registry.Add(i, "call_000_GetDistanceTo", new G.IGeometr_A2577A3F.call_000_GetDistanceTo_Fn(DistanceTo));
        Registry.Add(i, "get_GeometryType", new G.IGeometr_A2577A3F.get_GeometryType_Fn(GetGeometryType));
        Registry.Add(i, "get_Dimension", new G.IGeometr_A2577A3F.get_Dimension_Fn(GetDimension));
        Registry.Add(i, "get_IsEmpty", new G.IGeometr_A2577A3F.get_IsEmpty_Fn(GetIsEmpty));
        Registry.Add(i, "get_HasM", new G.IGeometr_A2577A3F.get_HasM_Fn(GetHasM));
        Registry.Add(i, "get_HasZ", new G.IGeometr_A2577A3F.get_HasZ_Fn(GetHasZ));
    }

    static void FromText(StrView* wkt, InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            FillInterface(ParseText(Support.Text(wkt)), result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    // Test equipment, as the stand-in's: "OBJECT <.NET full name>" answers a
    // new object of that type (a BagObject of that name when the runtime
    // does not know it), so that tests choose the runtime type of the result.
    static object ParseText(string text) {
        const string Object = "OBJECT ";
        if (text != null && text.StartsWith(Object, StringComparison.Ordinal) && text.Length > Object.Length) {
            string name = text.Substring(Object.Length);
            Type type = Type.GetType(name, false);
            return type != null ? Activator.CreateInstance(type) : new BagObject(name);
        }
        return Geometry.FromText(text);
    }

    // The geometry keeps the spatial reference system (the generated
    // property of its bag).
    static void FromTextWithSystem(StrView* wkt, long system, InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            var geometry = (Geometry)Geometry.FromText(Support.Text(wkt));
            geometry.Properties["SpatialReferenceSystem"] = Handles.Get(system);
            FillInterface(geometry, result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    // An object of another class (a generated BagObject) writes "POINT (x y)"
    // when it keeps an X and a Y, else "GEOMETRYCOLLECTION EMPTY", as the
    // stand-in's objects do.
    static IntPtr AsText(long self) {
        try {
            object o = Handles.Receiver(self);
            var geometry = o as IGeometry;
            if (geometry != null) return Str(geometry.AsText());
            var bag = o as IPropertyBag;
            object x = null, y = null;
            if (bag != null && bag.Properties.TryGetValue("X", out x) && bag.Properties.TryGetValue("Y", out y))
                return Str("POINT (" + Wkt.Number(Support.Double(x)) + " " + Wkt.Number(Support.Double(y)) + ")");
            return Str("GEOMETRYCOLLECTION EMPTY");
        } catch (Exception e) {
            return Fail<IntPtr>(e);
        }
    }

    static long Clone(long self) {
        try { return Handles.Alloc(Receiver<Geometry>(self).Clone()); } catch (Exception e) { return Fail<long>(e); }
    }

    static void SetEmpty(long self) {
        try { Receiver<Geometry>(self).SetEmpty(); } catch (Exception e) { Fail(e); }
    }

    // Between two points; other geometries are not measured here.
    static double DistanceTo(long self, HandleArg* other) {
        try {
            var a = Receiver<IGeometry>(self);
            var b = Arg<IGeometry>(other, "other");
            if (b == null) throw new ArgumentNullException("other");
            var p = a as Point;
            var q = b as IPoint;
            if (p == null || q == null)
                throw new NotSupportedException("The interop assembly measures the distance between points only.");
            return p.DistanceTo(q);
        } catch (Exception e) {
            return Fail<double>(e);
        }
    }

    // Geometry.Null: a new, empty plain Geometry.
    static void Null(InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            FillInterface(new Geometry(), result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    static int GetDimension(long self) {
        try { return Receiver<IGeometry>(self).Dimension; } catch (Exception e) { return Fail<int>(e); }
    }
    static int GetGeometryType(long self) {
        try { return Receiver<IGeometry>(self).GeometryType; } catch (Exception e) { return Fail<int>(e); }
    }
    static byte GetIsEmpty(long self) {
        try { return Bool(Receiver<IGeometry>(self).IsEmpty); } catch (Exception e) { return Fail<byte>(e); }
    }
    static byte GetHasZ(long self) {
        try { return Bool(Receiver<IGeometry>(self).HasZ); } catch (Exception e) { return Fail<byte>(e); }
    }
    static byte GetHasM(long self) {
        try { return Bool(Receiver<IGeometry>(self).HasM); } catch (Exception e) { return Fail<byte>(e); }
    }
    static void SetHasZ(long self, byte value) {
        try { Receiver<Geometry>(self).HasZ = value != 0; } catch (Exception e) { Fail(e); }
    }
    static void SetHasM(long self, byte value) {
        try { Receiver<Geometry>(self).HasM = value != 0; } catch (Exception e) { Fail(e); }
    }

    // --- Curve and ICurve

    static void RegisterCurve() {
        string c = G.Curve_16B7636B.Interop;
        Registry.Add(c, "call_000_ToLinearGeometry", new G.Curve_16B7636B.call_000_ToLinearGeometry_Fn(ToLinear));
        Registry.Add(c, "call_001_ToLinearGeometry", new G.Curve_16B7636B.call_001_ToLinearGeometry_Fn(ToLinearTolerance));
        Registry.Add(c, "call_000_ToEditable", new G.Curve_16B7636B.call_000_ToEditable_Fn(Clone));
        Registry.Add(c, "call_000_Reverse", new G.Curve_16B7636B.call_000_Reverse_Fn(Reverse));
        Registry.Add(c, "get_Dimension", new G.Curve_16B7636B.get_Dimension_Fn(GetDimension));
        Registry.Add(c, "get_StartPoint", new G.Curve_16B7636B.get_StartPoint_Fn(StartPoint));
        Registry.Add(c, "get_EndPoint", new G.Curve_16B7636B.get_EndPoint_Fn(EndPoint));
        Registry.Add(c, "get_IsClosed", new G.Curve_16B7636B.get_IsClosed_Fn(IsClosed));

        string i = G.ICurve_673294FF.Interop;
        Registry.Add(i, "call_000_ToLinearGeometry", new G.ICurve_673294FF.call_000_ToLinearGeometry_Fn(ToLinear));
        Registry.Add(i, "call_001_ToLinearGeometry", new G.ICurve_673294FF.call_001_ToLinearGeometry_Fn(ToLinearTolerance));
        Registry.Add(i, "call_000_ToEditable", new G.ICurve_673294FF.call_000_ToEditable_Fn(Clone));
        Registry.Add(i, "get_StartPoint", new G.ICurve_673294FF.get_StartPoint_Fn(StartPoint));
        Registry.Add(i, "get_EndPoint", new G.ICurve_673294FF.get_EndPoint_Fn(EndPoint));
        Registry.Add(i, "get_IsClosed", new G.ICurve_673294FF.get_IsClosed_Fn(IsClosed));
    }

    // The linear form of a line string: a copy of it (the tolerance is not
    // consulted).
    static void ToLinear(long self, InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            FillInterface(new LineString(Receiver<ILineString>(self)), result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    static void ToLinearTolerance(long self, double tolerance, InterfaceResult* result) {
        ToLinear(self, result);
    }

    static void Reverse(long self) {
        try { Receiver<Curve>(self).Reverse(); } catch (Exception e) { Fail(e); }
    }

    static void StartPoint(long self, InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            FillInterface(Receiver<ICurve>(self).StartPoint, result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    static void EndPoint(long self, InterfaceResult* result) {
        try {
            if (result != null) *result = default(InterfaceResult);
            FillInterface(Receiver<ICurve>(self).EndPoint, result);
        } catch (Exception e) {
            Fail(e);
        }
    }

    static byte IsClosed(long self) {
        try { return Bool(Receiver<ICurve>(self).IsClosed); } catch (Exception e) { return Fail<byte>(e); }
    }

    // --- LineString and ILineString

    static void RegisterLineString() {
        string l = G.LineStri_D2951F4F.Interop;
        Registry.Add(l, "ctor_000_LineString", new G.LineStri_D2951F4F.ctor_000_LineString_Fn(NewLine));
        Registry.Add(l, "ctor_001_LineString", new G.LineStri_D2951F4F.ctor_001_LineString_Fn(NewLineOfPoints));
        Registry.Add(l, "ctor_002_LineString", new G.LineStri_D2951F4F.ctor_002_LineString_Fn(NewLineCopy));
        Registry.Add(l, "call_000_AddPoint", new G.LineStri_D2951F4F.call_000_AddPoint_Fn(AddPoint));
        Registry.Add(l, "call_001_AddPoint", new G.LineStri_D2951F4F.call_001_AddPoint_Fn(AddXY));
        Registry.Add(l, "call_002_AddPoint", new G.LineStri_D2951F4F.call_002_AddPoint_Fn(AddXYZ));
        Registry.Add(l, "call_003_AddPoint", new G.LineStri_D2951F4F.call_003_AddPoint_Fn(AddXYZM));
        Registry.Add(l, "call_000_SetEmpty", new G.LineStri_D2951F4F.call_000_SetEmpty_Fn(SetEmpty));
        Registry.Add(l, "call_000_ToEditable", new G.LineStri_D2951F4F.call_000_ToEditable_Fn(LineToEditable));
        Registry.Add(l, "call_000_Clone", new G.LineStri_D2951F4F.call_000_Clone_Fn(Clone));
        Registry.Add(l, "call_000_Equals", new G.LineStri_D2951F4F.call_000_Equals_Fn(LineEquals));
        Registry.Add(l, "call_000_Reverse", new G.LineStri_D2951F4F.call_000_Reverse_Fn(Reverse));
        Registry.Add(l, "get_GeometryType", new G.LineStri_D2951F4F.get_GeometryType_Fn(GetGeometryType));
        Registry.Add(l, "get_StartPoint", new G.LineStri_D2951F4F.get_StartPoint_Fn(StartPoint));
        Registry.Add(l, "get_EndPoint", new G.LineStri_D2951F4F.get_EndPoint_Fn(EndPoint));
        Registry.Add(l, "get_IsEmpty", new G.LineStri_D2951F4F.get_IsEmpty_Fn(GetIsEmpty));
        Registry.Add(l, "get_HasM", new G.LineStri_D2951F4F.get_HasM_Fn(GetHasM));
        Registry.Add(l, "set_HasM", new G.LineStri_D2951F4F.set_HasM_Fn(SetHasM));
        Registry.Add(l, "get_HasZ", new G.LineStri_D2951F4F.get_HasZ_Fn(GetHasZ));
        Registry.Add(l, "set_HasZ", new G.LineStri_D2951F4F.set_HasZ_Fn(SetHasZ));
        Registry.Add(l, "btp_SqSetItem", new G.LineStri_D2951F4F.btp_SqSetItem_Fn(SetItem));
        Registry.Add(l, "btp_SqSetItemNoChek", new G.LineStri_D2951F4F.btp_SqSetItemNoChek_Fn(SetItemNoCheck));
        Registry.Add(l, "btp_MpSetItemsSizable", new G.LineStri_D2951F4F.btp_MpSetItemsSizable_Fn(SetItems));

        string i = G.ILineStr_2BFA05AC.Interop;
        Registry.Add(i, "call_000_ToEditable", new G.ILineStr_2BFA05AC.call_000_ToEditable_Fn(LineToEditable));
    }

    // --- LinearRing and ILinearRing: the copy overload before the enumerable.

    static void RegisterLinearRing() {
        string r = G.LinearRi_968F5E78.Interop;
        Registry.Add(r, "ctor_000_LinearRing", new G.LinearRi_968F5E78.ctor_000_LinearRing_Fn(NewRing));
        Registry.Add(r, "ctor_001_LinearRing", new G.LinearRi_968F5E78.ctor_001_LinearRing_Fn(NewRingCopy));
        Registry.Add(r, "ctor_002_LinearRing", new G.LinearRi_968F5E78.ctor_002_LinearRing_Fn(NewRingOfPoints));
        Registry.Add(r, "call_000_IsClockwise", new G.LinearRi_968F5E78.call_000_IsClockwise_Fn(IsClockwise));
        Registry.Add(r, "call_000_ToEditable", new G.LinearRi_968F5E78.call_000_ToEditable_Fn(RingToEditable));
        Registry.Add(r, "call_000_Clone", new G.LinearRi_968F5E78.call_000_Clone_Fn(Clone));
        Registry.Add(r, "get_GeometryType", new G.LinearRi_968F5E78.get_GeometryType_Fn(GetGeometryType));

        string i = G.ILinearR_0FAA222E.Interop;
        Registry.Add(i, "call_000_IsClockwise", new G.ILinearR_0FAA222E.call_000_IsClockwise_Fn(IsClockwise));
        Registry.Add(i, "call_000_ToEditable", new G.ILinearR_0FAA222E.call_000_ToEditable_Fn(RingToEditable));
    }

    static long NewRing() {
        try { return Handles.Alloc(new LinearRing()); } catch (Exception e) { return Fail<long>(e); }
    }

    static long NewRingOfPoints(HandleArg* collection) {
        try { return Handles.Alloc(new LinearRing(PointArgument(collection, "collection"))); }
        catch (Exception e) { return Fail<long>(e); }
    }

    static long NewRingCopy(HandleArg* other) {
        try {
            var line = Arg<ILineString>(other, "other");
            if (line == null) throw new ArgumentNullException("other");
            return Handles.Alloc(new LinearRing(line));
        } catch (Exception e) {
            return Fail<long>(e);
        }
    }

    static byte IsClockwise(long self) {
        try { return Bool(Receiver<ILinearRing>(self).IsClockwise()); } catch (Exception e) { return Fail<byte>(e); }
    }

    static long RingToEditable(long self) {
        try { return Handles.Alloc(Receiver<ILinearRing>(self).ToEditable()); } catch (Exception e) { return Fail<long>(e); }
    }

    static long NewLine() {
        try { return Handles.Alloc(new LineString()); } catch (Exception e) { return Fail<long>(e); }
    }

    static long NewLineOfPoints(HandleArg* collection) {
        try { return Handles.Alloc(new LineString(PointArgument(collection, "collection"))); }
        catch (Exception e) { return Fail<long>(e); }
    }

    static long NewLineCopy(HandleArg* other) {
        try {
            var line = Arg<ILineString>(other, "other");
            if (line == null) throw new ArgumentNullException("other");
            return Handles.Alloc(new LineString(line));
        } catch (Exception e) {
            return Fail<long>(e);
        }
    }

    static void AddPoint(long self, HandleArg* point) {
        try { Receiver<LineString>(self).AddPoint(Arg<IPoint>(point, "point")); } catch (Exception e) { Fail(e); }
    }
    static void AddXY(long self, double x, double y) {
        try { Receiver<LineString>(self).AddPoint(new Point(x, y)); } catch (Exception e) { Fail(e); }
    }
    static void AddXYZ(long self, double x, double y, double z) {
        try { Receiver<LineString>(self).AddPoint(new Point(x, y, z)); } catch (Exception e) { Fail(e); }
    }
    static void AddXYZM(long self, double x, double y, double z, double m) {
        try { Receiver<LineString>(self).AddPoint(new Point(x, y, z, m)); } catch (Exception e) { Fail(e); }
    }

    static long LineToEditable(long self) {
        try { return Handles.Alloc(Receiver<ILineString>(self).ToEditable()); } catch (Exception e) { return Fail<long>(e); }
    }

    static byte LineEquals(long self, HandleArg* other) {
        try {
            return Bool(Receiver<LineString>(self).Equals(Arg<ILineString>(other, "other")));
        } catch (Exception e) {
            return Fail<byte>(e);
        }
    }

    // 0 stored, 2 outside the points.
    static int SetItem(long self, int index, HandleArg* point) {
        try {
            List<IPoint> points = Receiver<LineString>(self).Points;
            IPoint value = Arg<IPoint>(point, "point");
            if (index < 0 || index >= points.Count) return 2;
            points[index] = value;
            return 0;
        } catch (Exception e) {
            Fail(e);
            return -1;
        }
    }

    static void SetItemNoCheck(long self, int index, HandleArg* point) {
        try {
            List<IPoint> points = Receiver<LineString>(self).Points;
            IPoint value = Arg<IPoint>(point, "point");
            if (index < 0 || index >= points.Count) throw new ArgumentOutOfRangeException("index");
            points[index] = value;
        } catch (Exception e) {
            Fail(e);
        }
    }

    // The points of a .NET enumerable of points to start, start + step, ...:
    // 1 done; 0 declined (the source is no enumerable of points, or not of
    // `count` points).  The source is read first: it may be the receiver.
    static int SetItems(long self, HandleArg* source, int start, int count, int step, int length) {
        try {
            List<IPoint> points = Receiver<LineString>(self).Points;
            var from = (source == null || (source->kind != 0 && source->kind != 1))
                           ? null : Handles.Get(source->value.ToInt64()) as IEnumerable<IPoint>;
            if (from == null) return 0;
            var items = new List<IPoint>(from);
            if (items.Count != count) return 0;
            for (int k = 0; k < count; ++k) {
                int at = start + k * step;
                if (at < 0 || at >= points.Count) throw new ArgumentOutOfRangeException("start");
                points[at] = items[k];
            }
            return 1;
        } catch (Exception e) {
            Fail(e);
            return -1;
        }
    }

    // --- enumerables of points

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate IntPtr GetIteratorFn(IntPtr o);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate int IteratorStepFn(IntPtr iterator, IntPtr* item, HandleArg* converted);

    const int CollectionQueries = 5;  // sub-table of the static callbacks
    const int GetIterator = 6;
    const int IPointIteratorStep = 12;  // iter_IPoint_item_callback

    static readonly Dictionary<IntPtr, Delegate> Entries = new Dictionary<IntPtr, Delegate>();

    static T Entry<T>(IntPtr fn, string what) where T : class {
        if (fn == IntPtr.Zero) throw new InvalidOperationException("The " + what + " callback is not set.");
        lock (Entries) {
            Delegate d;
            if (!Entries.TryGetValue(fn, out d)) {
                d = (Delegate)(object)Python.Entry<T>(fn);
                Entries.Add(fn, d);
            }
            return (T)(object)d;
        }
    }

    // The points of an enumerable argument: a .NET enumerable of points, or
    // a Python iterable read through the item callbacks.
    internal static IEnumerable<IPoint> PointArgument(HandleArg* arg, string parameter) {
        if (arg == null || ((arg->kind == 0 || arg->kind == 1) && arg->value == IntPtr.Zero))
            throw new ArgumentNullException(parameter);
        if (arg->kind >= 2 && arg->kind <= 4) return ReadPythonPoints(arg->value);
        object o = Handles.Get(arg->value.ToInt64());
        var points = o as IEnumerable<IPoint>;
        if (points == null)
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(o) +
                                           "' to type '" + typeof(IEnumerable<IPoint>).FullName + "'.");
        return new List<IPoint>(points);
    }

    // PythonErrorPending when a callback failed (its error pending).
    static List<IPoint> ReadPythonPoints(IntPtr source) {
        var getIterator = Entry<GetIteratorFn>(Python.StaticEntry(CollectionQueries, GetIterator), "iterator");
        var step = Entry<IteratorStepFn>(Python.ItemEntry(IPointIteratorStep), "IPoint item");
        var points = new List<IPoint>();
        IntPtr iterator = getIterator(source);
        if (iterator == IntPtr.Zero) throw new PythonErrorPending();
        try {
            for (;;) {
                HandleArg converted = default(HandleArg);
                IntPtr item = IntPtr.Zero;
                int status = step(iterator, &item, &converted);
                try {
                    if (status == 1) return points;
                    if (status != 0) throw new PythonErrorPending();
                    points.Add(Arg<IPoint>(&converted, "collection"));
                } finally {
                    // The lent item, once its handle has been read.
                    if (status == 0) Python.Decref(item);
                }
            }
        } finally {
            Python.Decref(iterator);
        }
    }
}

// The generic tables of the IPoint element that the point list of line
// strings reads: the read-only list and collection tables, over real
// IReadOnlyList<IPoint> objects.  (The enumerable and enumerator tables of
// points are GenericCollections.cs's.)  Registered as defaults (order 0).
[DelegateModule(0)]
public static unsafe class PointTables {
    const string List = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_D47525FD";
    const string Collection = "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_D47525FD";

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int LengthFn(long self);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int SearchFn(long self, HandleArg* element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int IndexByFn(long self, int hasStart, int start, int hasStop, int stop, HandleArg* element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int GetItemFn(long self, int index, HandleTokenPair* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void GetItemNoCheckFn(long self, int index, HandleTokenPair* result);

    public static void Register() {
        Registry.Add(Collection, "SqLength", new LengthFn(Length));
        Registry.Add(Collection, "SqContains", new SearchFn(Contains));
        Registry.Add(Collection, "CountOf", new SearchFn(CountOf));
        Registry.Add(List, "SqGetItem", new GetItemFn(GetItem));
        Registry.Add(List, "SqGetItemNoCheck", new GetItemNoCheckFn(GetItemNoCheck));
        Registry.Add(List, "SqContains", new SearchFn(Contains));
        Registry.Add(List, "IndexBy", new IndexByFn(IndexBy));
        Registry.Add(List, "CountOf", new SearchFn(CountOf));
    }

    static T Fail<T>(Exception e, T value) {
        if (!(e is PythonErrorPending)) Errors.Raise(e);
        return value;
    }

    static IReadOnlyList<IPoint> Points(long self) { return Handles.Receiver<IReadOnlyList<IPoint>>(self); }

    // The point of a HandleArg (null for a null handle).
    static IPoint Element(HandleArg* element) {
        if (element == null) throw new ArgumentNullException("element");
        if (element->kind != 0 && element->kind != 1) throw new InvalidCastException("The element is no .NET object.");
        object o = Handles.Get(element->value.ToInt64());
        if (o != null && !(o is IPoint))
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(o) +
                                           "' to type 'Velmora.Terrik.Geometries.IPoint'.");
        return (IPoint)o;
    }

    static void Fill(object o, HandleTokenPair* result) {
        if (result == null) throw new ArgumentNullException("result");
        result->handle = Handles.Alloc(o);
        result->type_token = RuntimeTypes.TokenOf(o);
    }

    static int Length(long self) {
        try { return Points(self).Count; } catch (Exception e) { return Fail(e, -1); }
    }

    // Elements compare as .NET's default comparer does (a point by identity).
    static int Count(IReadOnlyList<IPoint> points, IPoint element, int start, int stop, bool first) {
        var comparer = EqualityComparer<IPoint>.Default;
        int found = 0;
        for (int i = start; i < stop && i < points.Count; ++i) {
            if (!comparer.Equals(points[i], element)) continue;
            if (first) return i;
            ++found;
        }
        return first ? -1 : found;
    }

    static int Contains(long self, HandleArg* element) {
        try {
            var points = Points(self);
            return Count(points, Element(element), 0, points.Count, true) >= 0 ? 1 : 0;
        } catch (Exception e) {
            return Fail(e, -1);
        }
    }

    static int CountOf(long self, HandleArg* element) {
        try {
            var points = Points(self);
            return Count(points, Element(element), 0, points.Count, false);
        } catch (Exception e) {
            return Fail(e, -1);
        }
    }

    // The bounds as list.index reads them: negative ones from the end.
    static int IndexBy(long self, int hasStart, int start, int hasStop, int stop, HandleArg* element) {
        try {
            var points = Points(self);
            IPoint point = Element(element);
            int n = points.Count;
            long from = hasStart != 0 ? start : 0;
            long to = hasStop != 0 ? stop : n;
            if (from < 0) from = Math.Max(0, from + n);
            if (to < 0) to = Math.Max(0, to + n);
            return Count(points, point, (int)Math.Min(from, n), (int)Math.Min(to, n), true);
        } catch (Exception e) {
            return Fail(e, -2);
        }
    }

    // 0 done, 2 out of range.
    static int GetItem(long self, int index, HandleTokenPair* result) {
        try {
            if (result != null) *result = default(HandleTokenPair);
            var points = Points(self);
            if (index < 0 || index >= points.Count) return 2;
            Fill(points[index], result);
            return 0;
        } catch (Exception e) {
            return Fail(e, -1);
        }
    }

    static void GetItemNoCheck(long self, int index, HandleTokenPair* result) {
        try {
            if (result != null) *result = default(HandleTokenPair);
            var points = Points(self);
            if (index < 0 || index >= points.Count) throw new ArgumentOutOfRangeException("index");
            Fill(points[index], result);
        } catch (Exception e) {
            Fail(e, 0);
        }
    }
}

}  // namespace Velmora.Interop
