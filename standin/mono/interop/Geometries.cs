// The geometries of velmora.terrik.geometries that the Mono platform
// computes: Point, LineString, LinearRing and their bases and interfaces as
// C# classes, with the well-known text of points, line strings and rings
// (as far as a round trip needs).  The other geometry classes stay the generated
// BagObjects; a member that these classes do not compute keeps the
// generated default over the object's property bag.
//
// Coordinates follow the geometry model of the library: a point made
// without coordinates is empty (until both X and Y are given); a Z (M)
// given to the constructor sets HasZ (HasM); a point whose flag was never
// set writes the Z (M) it was given; a line string's flags are its own.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using Velmora.Interop;

namespace Velmora.Terrik.Geometries {

public interface IGeometry {
    int GeometryType { get; }
    int Dimension { get; }
    bool IsEmpty { get; }
    bool HasZ { get; }
    bool HasM { get; }
    string AsText();
    Geometry Clone();
}

public interface IPoint : IGeometry {
    double X { get; }
    double Y { get; }
    double Z { get; }
    double M { get; }
    Point ToEditable();
}

public interface ICurve : IGeometry {
    IPoint StartPoint { get; }
    IPoint EndPoint { get; }
    bool IsClosed { get; }
}

public interface ILineString : ICurve, IReadOnlyList<IPoint> {
    LineString ToEditable();
}

public interface ILinearRing : ILineString {
    bool IsClockwise();
    new LinearRing ToEditable();
}

// The root of the geometries; a plain Geometry is what Geometry.Null gives.
public class Geometry : IGeometry, IPropertyBag {
    readonly Dictionary<string, object> properties = new Dictionary<string, object>(StringComparer.Ordinal);
    public Dictionary<string, object> Properties { get { return properties; } }

    // GeometryType.NULL and GeometryDimension.POINT.
    public virtual int GeometryType { get { return 0; } }
    public virtual int Dimension { get { return 0; } }
    public virtual bool IsEmpty { get { return true; } }
    public virtual bool HasZ { get; set; }
    public virtual bool HasM { get; set; }
    public virtual void SetEmpty() {}

    public virtual string AsText() { return "GEOMETRYCOLLECTION EMPTY"; }

    // A copy with the same coordinates, flags and kept properties.
    public virtual Geometry Clone() {
        var copy = new Geometry();
        copy.CopyFrom(this);
        return copy;
    }

    protected void CopyFrom(Geometry other) {
        foreach (var entry in other.properties) properties[entry.Key] = entry.Value;
    }

    public static IGeometry FromText(string text) { return Wkt.Read(text); }
}

public class Point : Geometry, IPoint {
    double x, y, z, m;
    bool xGiven, yGiven, zGiven, mGiven;
    bool? hasZ, hasM;

    public Point() {}
    public Point(double x, double y) { this.x = x; this.y = y; xGiven = yGiven = true; }
    public Point(double x, double y, double z) : this(x, y) { this.z = z; zGiven = true; hasZ = true; }
    public Point(double x, double y, double z, double m) : this(x, y, z) { this.m = m; mGiven = true; hasM = true; }

    public Point(IPoint other) {
        if (other == null) throw new ArgumentNullException("other");
        var point = other as Point;
        if (point != null) {
            CopyFrom(point);
            x = point.x; y = point.y; z = point.z; m = point.m;
            xGiven = point.xGiven; yGiven = point.yGiven; zGiven = point.zGiven; mGiven = point.mGiven;
            hasZ = point.hasZ; hasM = point.hasM;
            return;
        }
        x = other.X; y = other.Y; z = other.Z; m = other.M;
        xGiven = yGiven = !other.IsEmpty;
        hasZ = other.HasZ;
        hasM = other.HasM;
    }

    // Empty until both X and Y are given.
    public double X { get { return x; } set { x = value; xGiven = true; } }
    public double Y { get { return y; } set { y = value; yGiven = true; } }
    public double Z { get { return z; } set { z = value; zGiven = true; } }
    public double M { get { return m; } set { m = value; mGiven = true; } }

    public override int GeometryType { get { return 2; } }
    public override int Dimension { get { return 0; } }
    public override bool IsEmpty { get { return !(xGiven && yGiven); } }
    public override bool HasZ { get { return hasZ ?? false; } set { hasZ = value; } }
    public override bool HasM { get { return hasM ?? false; } set { hasM = value; } }
    // What the text writes: the flag, else whether a Z (M) was given.
    internal bool WritesZ { get { return hasZ ?? zGiven; } }
    internal bool WritesM { get { return hasM ?? mGiven; } }

    public override void SetEmpty() {
        x = y = z = m = 0;
        xGiven = yGiven = zGiven = mGiven = false;
    }

    public Point ToEditable() { return new Point(this); }
    public override Geometry Clone() { return new Point(this); }

    // X, Y, Z and M equal.
    public bool Equals(IPoint other) {
        if (other == null) throw new ArgumentNullException("other");
        return X == other.X && Y == other.Y && Z == other.Z && M == other.M;
    }

    public double DistanceTo(IPoint other) {
        if (other == null) throw new ArgumentNullException("other");
        double dx = X - other.X, dy = Y - other.Y;
        return Math.Sqrt(dx * dx + dy * dy);
    }

    public override string AsText() { return Wkt.Write(this); }
}

public abstract class Curve : Geometry, ICurve {
    // GeometryDimension.LINE.
    public override int Dimension { get { return 1; } }
    public abstract IPoint StartPoint { get; }
    public abstract IPoint EndPoint { get; }
    public virtual bool IsClosed {
        get {
            IPoint start = StartPoint, end = EndPoint;
            if (start == null || end == null) return false;
            return start.X == end.X && start.Y == end.Y && start.Z == end.Z && start.M == end.M;
        }
    }
    public abstract void Reverse();
}

public class LineString : Curve, ILineString {
    readonly List<IPoint> points = new List<IPoint>();
    bool hasZ, hasM;

    public LineString() {}

    // The points of the enumerable, in its order (the objects themselves).
    public LineString(IEnumerable<IPoint> collection) {
        if (collection == null) throw new ArgumentNullException("collection");
        points.AddRange(collection);
    }

    // A copy of another line string: its flags and copies of its points.
    public LineString(ILineString other) {
        if (other == null) throw new ArgumentNullException("other");
        var line = other as Geometry;
        if (line != null) CopyFrom(line);
        hasZ = other.HasZ;
        hasM = other.HasM;
        foreach (IPoint point in other) points.Add(point == null ? null : point.ToEditable());
    }

    public List<IPoint> Points { get { return points; } }
    public int Count { get { return points.Count; } }
    public IPoint this[int index] { get { return points[index]; } }
    public IEnumerator<IPoint> GetEnumerator() { return points.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return points.GetEnumerator(); }

    public override int GeometryType { get { return 3; } }
    public override bool IsEmpty { get { return points.Count == 0; } }
    public override bool HasZ { get { return hasZ; } set { hasZ = value; } }
    public override bool HasM { get { return hasM; } set { hasM = value; } }
    public override IPoint StartPoint { get { return points.Count == 0 ? null : points[0]; } }
    public override IPoint EndPoint { get { return points.Count == 0 ? null : points[points.Count - 1]; } }

    public void AddPoint(IPoint point) {
        if (point == null) throw new ArgumentNullException("point");
        points.Add(point);
    }

    public override void SetEmpty() { points.Clear(); }
    public override void Reverse() { points.Reverse(); }

    public LineString ToEditable() { return new LineString(this); }
    public override Geometry Clone() { return new LineString(this); }
    protected virtual string Tag { get { return "LINESTRING"; } }
    internal string TextTag { get { return Tag; } }

    // The same object, or a line string of the same type with the same text.
    public bool Equals(ILineString other) {
        if (other == null) return false;
        if (ReferenceEquals(this, other)) return true;
        if (other.GetType() != GetType()) return false;
        return AsText() == other.AsText();
    }

    public override string AsText() { return Wkt.Write(this); }
}

// A closed line string that tells its orientation.
public class LinearRing : LineString, ILinearRing {
    public LinearRing() {}
    public LinearRing(IEnumerable<IPoint> collection) : base(collection) {}
    public LinearRing(ILineString other) : base(other) {}

    public override int GeometryType { get { return 4; } }
    protected override string Tag { get { return "LINEARRING"; } }

    // Clockwise when the signed area of the points is negative.
    public bool IsClockwise() {
        double twiceArea = 0;
        for (int i = 0; i < Count; ++i) {
            IPoint a = this[i], b = this[(i + 1) % Count];
            if (a == null || b == null) continue;
            twiceArea += a.X * b.Y - b.X * a.Y;
        }
        return twiceArea < 0;
    }

    public new LinearRing ToEditable() { return new LinearRing((ILineString)this); }
    LineString ILineString.ToEditable() { return ToEditable(); }
    public override Geometry Clone() { return new LinearRing((ILineString)this); }
}

// The well-known text of points and line strings:
//   POINT [Z | M | ZM] (EMPTY | (x y [z] [m]))
//   LINESTRING, LINEARRING [Z | M | ZM] (EMPTY | (x y [z] [m], ...))
// keywords in any case, written upper case; without a marker the first
// coordinate's number of values gives the dimension (3 Z, 4 ZM).  Numbers
// are written in their shortest form that reads back to the same double:
// plain digits from 1e-5 to below 1e16, else with an exponent (1e+20).
public static class Wkt {
    public static string Write(Point point) {
        var text = new StringBuilder("POINT");
        Marker(text, point.WritesZ, point.WritesM);
        if (point.IsEmpty) return text.Append(" EMPTY").ToString();
        text.Append(" (");
        Coordinate(text, point, point.WritesZ, point.WritesM);
        return text.Append(')').ToString();
    }

    public static string Write(LineString line) {
        var text = new StringBuilder(line.TextTag);
        Marker(text, line.HasZ, line.HasM);
        if (line.IsEmpty) return text.Append(" EMPTY").ToString();
        text.Append(" (");
        for (int i = 0; i < line.Count; ++i) {
            IPoint point = line[i];
            if (point == null) throw new InvalidOperationException("A point of the geometry is null.");
            if (i > 0) text.Append(", ");
            Coordinate(text, point, line.HasZ, line.HasM);
        }
        return text.Append(')').ToString();
    }

    static void Marker(StringBuilder text, bool z, bool m) {
        if (z && m) text.Append(" ZM");
        else if (z) text.Append(" Z");
        else if (m) text.Append(" M");
    }

    static void Coordinate(StringBuilder text, IPoint point, bool z, bool m) {
        text.Append(Number(point.X)).Append(' ').Append(Number(point.Y));
        if (z) text.Append(' ').Append(Number(point.Z));
        if (m) text.Append(' ').Append(Number(point.M));
    }

    // The shortest round-trip digits, placed by the decimal exponent.
    public static string Number(double value) {
        if (double.IsNaN(value)) return "nan";
        if (double.IsInfinity(value)) return value > 0 ? "inf" : "-inf";
        // Mono writes a negative zero as "0"; .NET as "-0".
        if (value == 0) return 1 / value < 0 ? "-0" : "0";
        string r = value.ToString("R", CultureInfo.InvariantCulture);
        if (double.Parse(r, CultureInfo.InvariantCulture) != value)
            r = value.ToString("G17", CultureInfo.InvariantCulture);
        bool negative = r.StartsWith("-", StringComparison.Ordinal);
        if (negative) r = r.Substring(1);
        int exponent = 0;
        int e = r.IndexOfAny(new[] { 'E', 'e' });
        if (e >= 0) {
            exponent = int.Parse(r.Substring(e + 1), CultureInfo.InvariantCulture);
            r = r.Substring(0, e);
        }
        int dot = r.IndexOf('.');
        string digits = dot < 0 ? r : r.Remove(dot, 1);
        int point = (dot < 0 ? r.Length : dot) + exponent;  // digits before the decimal point
        int lead = 0;
        while (lead < digits.Length - 1 && digits[lead] == '0') { ++lead; --point; }
        digits = digits.Substring(lead).TrimEnd('0');
        if (digits.Length == 0) return negative ? "-0" : "0";
        int decimalExponent = point - 1;
        var text = new StringBuilder(negative ? "-" : "");
        if (decimalExponent >= -5 && decimalExponent < 16) {
            if (point <= 0) {
                text.Append("0.").Append('0', -point).Append(digits);
            } else if (point >= digits.Length) {
                text.Append(digits).Append('0', point - digits.Length);
            } else {
                text.Append(digits, 0, point).Append('.').Append(digits, point, digits.Length - point);
            }
            return text.ToString();
        }
        text.Append(digits[0]);
        if (digits.Length > 1) text.Append('.').Append(digits, 1, digits.Length - 1);
        text.Append('e').Append(decimalExponent < 0 ? '-' : '+');
        int magnitude = Math.Abs(decimalExponent);
        if (magnitude < 10) text.Append('0');
        return text.Append(magnitude.ToString(CultureInfo.InvariantCulture)).ToString();
    }

    public static IGeometry Read(string text) {
        if (text == null) throw new ArgumentNullException("wkt");
        var reader = new Reader(text);
        IGeometry geometry = reader.Geometry();
        reader.End();
        return geometry;
    }

    sealed class Reader {
        readonly string text;
        int at;
        int width;  // values per coordinate, 0 until known
        bool hasZ, hasM;

        public Reader(string text) { this.text = text; }

        Exception Refused(string why) {
            return new FormatException("'" + text + "' is not a well-known text the interop assembly reads: " +
                                       why + " at offset " + at + ".");
        }

        void Space() { while (at < text.Length && char.IsWhiteSpace(text[at])) ++at; }

        string Word() {
            Space();
            int end = at;
            while (end < text.Length && ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= 'a' && text[end] <= 'z')))
                ++end;
            return text.Substring(at, end - at).ToUpperInvariant();
        }

        bool Peek(char c) { Space(); return at < text.Length && text[at] == c; }

        void Expect(char c) {
            if (!Peek(c)) throw Refused("'" + c + "' expected");
            ++at;
        }

        public void End() {
            Space();
            if (at < text.Length) throw Refused("text after the geometry");
        }

        public IGeometry Geometry() {
            string tag = Word();
            if (tag != "POINT" && tag != "LINESTRING" && tag != "LINEARRING")
                throw Refused("a POINT, LINESTRING or LINEARRING tag expected");
            at += tag.Length;
            string marker = Word();
            if (marker == "Z" || marker == "M" || marker == "ZM") {
                at += marker.Length;
                hasZ = marker != "M";
                hasM = marker != "Z";
                width = 2 + (hasZ ? 1 : 0) + (hasM ? 1 : 0);
            }
            bool empty = Word() == "EMPTY";
            if (empty) at += "EMPTY".Length;
            var coordinates = new List<double[]>();
            if (!empty) {
                Expect('(');
                coordinates.Add(Coordinate());
                while (tag != "POINT" && Peek(',')) {
                    ++at;
                    coordinates.Add(Coordinate());
                }
                Expect(')');
            }
            if (tag == "POINT") {
                Point point = empty ? new Point() : NewPoint(coordinates[0]);
                point.HasZ = hasZ;
                point.HasM = hasM;
                return point;
            }
            LineString line = tag == "LINEARRING" ? new LinearRing() : new LineString();
            foreach (double[] c in coordinates) line.AddPoint(NewPoint(c));
            line.HasZ = hasZ;
            line.HasM = hasM;
            return line;
        }

        Point NewPoint(double[] c) {
            Point point;
            if (hasZ && hasM) point = new Point(c[0], c[1], c[2], c[3]);
            else if (hasZ) point = new Point(c[0], c[1], c[2]);
            else if (hasM) { point = new Point(c[0], c[1]); point.M = c[2]; }
            else point = new Point(c[0], c[1]);
            point.HasZ = hasZ;
            point.HasM = hasM;
            return point;
        }

        bool NumberNext() {
            Space();
            if (at >= text.Length) return false;
            char c = text[at];
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        }

        double Number() {
            Space();
            int start = at;
            while (at < text.Length && " \t\r\n,)".IndexOf(text[at]) < 0) ++at;
            double value;
            if (at == start || !double.TryParse(text.Substring(start, at - start), NumberStyles.Float,
                                                CultureInfo.InvariantCulture, out value) ||
                double.IsInfinity(value) || double.IsNaN(value)) {
                at = start;
                throw Refused("a number expected");
            }
            return value;
        }

        double[] Coordinate() {
            var values = new List<double> { Number(), Number() };
            while (values.Count < 4 && NumberNext()) values.Add(Number());
            if (width == 0) {
                width = values.Count;
                hasZ = width >= 3;
                hasM = width == 4;
            }
            if (values.Count != width) throw Refused("a coordinate of " + width + " values expected");
            return values.ToArray();
        }
    }
}

}  // namespace Velmora.Terrik.Geometries
