// Object handles: GCHandles of the objects handed to the module, counted.
//
// A handle is the GCHandle's value as a 64-bit integer (never 0).  The live
// set is kept as well, so that an unknown or already freed handle is refused
// with an InvalidOperationException instead of freeing someone else's.  A
// value type crosses as a boxed copy that belongs to its handle alone; the
// boxed form (BoxStcTarget) is a handle of its own to another copy.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Threading;

namespace Velmora.Interop {

public static class Handles {
    static readonly object Lock = new object();
    // handle -> true for the boxed form of a value
    static readonly Dictionary<long, bool> LiveSet = new Dictionary<long, bool>();
    static long live;
    static long staleFrees;

    public static long Alloc(object o) { return Alloc(o, false); }

    // A handle of the boxed form of a value: a reference-type handle to a copy.
    public static long AllocBoxed(object value) { return Alloc(RuntimeHelpers.GetObjectValue(value), true); }

    static long Alloc(object o, bool boxed) {
        if (o == null) return 0;
        GCHandle handle = GCHandle.Alloc(o, GCHandleType.Normal);
        long value = GCHandle.ToIntPtr(handle).ToInt64();
        lock (Lock) LiveSet[value] = boxed;
        Interlocked.Increment(ref live);
        return value;
    }

    public static object Get(long handle) {
        if (handle == 0) return null;
        lock (Lock) {
            if (!LiveSet.ContainsKey(handle)) throw InvalidHandle(handle);
        }
        return GCHandle.FromIntPtr(new IntPtr(handle)).Target;
    }

    // The receiver of a delegate: NullReferenceException for 0.
    public static object Receiver(long handle) {
        if (handle == 0) throw new NullReferenceException();
        return Get(handle);
    }

    public static T Receiver<T>(long handle) where T : class {
        object o = Receiver(handle);
        T typed = o as T;
        if (typed == null)
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(o) +
                                           "' to type '" + typeof(T).FullName + "'.");
        return typed;
    }

    // Whether a live handle is the boxed form of a value.
    public static bool IsBoxed(long handle) {
        lock (Lock) {
            bool boxed;
            if (!LiveSet.TryGetValue(handle, out boxed)) throw InvalidHandle(handle);
            return boxed;
        }
    }

    // 0, an unknown or an already freed handle is ignored (and counted).
    public static void Free(long handle) {
        lock (Lock) {
            if (handle == 0 || !LiveSet.Remove(handle)) {
                ++staleFrees;
                return;
            }
        }
        GCHandle.FromIntPtr(new IntPtr(handle)).Free();
        Interlocked.Decrement(ref live);
    }

    public static long Live { get { return Interlocked.Read(ref live); } }
    public static long StaleFrees { get { lock (Lock) return staleFrees; } }

    static InvalidOperationException InvalidHandle(long handle) {
        return new InvalidOperationException("Handle " + handle + " is not a live handle.");
    }
}

// An object whose members the generated defaults keep in a property bag:
// a BagObject, or a hand-written class for the members it does not compute.
public interface IPropertyBag {
    Dictionary<string, object> Properties { get; }
}

// The default object of a generated class: its .NET full type name and a
// property bag.
public class BagObject : IPropertyBag {
    public BagObject(string typeName) {
        TypeName = typeName;
        Properties = new Dictionary<string, object>(StringComparer.Ordinal);
    }
    public string TypeName { get; }
    public Dictionary<string, object> Properties { get; }
    // Set by ObjectHost.Dispose.
    public bool Disposed { get; set; }
    public override string ToString() { return TypeName; }
}

// The System.Type of a BagObject: the class it stands for, by name.
public sealed class BagType : System.Reflection.TypeDelegator {
    readonly string fullName;
    internal BagType(string fullName) : base(typeof(BagObject)) { this.fullName = fullName; }
    public override string FullName { get { return fullName; } }
    public override string Name {
        get { int dot = fullName.LastIndexOf('.'); return dot < 0 ? fullName : fullName.Substring(dot + 1); }
    }
    public override string Namespace {
        get { int dot = fullName.LastIndexOf('.'); return dot < 0 ? null : fullName.Substring(0, dot); }
    }
    public override string ToString() { return fullName; }
    public override bool IsInstanceOfType(object o) {
        var bag = o as BagObject;
        return bag != null && bag.TypeName == fullName;
    }
    public override bool Equals(object o) { var other = o as BagType; return other != null && other.fullName == fullName; }
    public override int GetHashCode() { return fullName.GetHashCode(); }
}

// Runtime type names and tokens as the module sees them: a BagObject counts
// as the class it stands for.  A token is given per distinct name, starting
// at 0x02000001, and never changes.
public static class RuntimeTypes {
    static readonly object Lock = new object();
    static readonly Dictionary<string, long> Tokens = new Dictionary<string, long>(StringComparer.Ordinal);
    static readonly Dictionary<string, BagType> BagTypes = new Dictionary<string, BagType>(StringComparer.Ordinal);
    static long next = 0x02000001;

    public static string NameOf(object o) {
        var bag = o as BagObject;
        return bag != null ? bag.TypeName : o.GetType().FullName;
    }

    public static long TokenOf(object o) { return o == null ? 0 : TokenOf(NameOf(o)); }

    public static long TokenOf(string name) {
        lock (Lock) {
            long token;
            if (!Tokens.TryGetValue(name, out token)) {
                token = next++;
                Tokens.Add(name, token);
            }
            return token;
        }
    }

    public static Type TypeOf(object o) {
        var bag = o as BagObject;
        return bag == null ? o.GetType() : TypeNamed(bag.TypeName);
    }

    // The type of the BagObjects of that class name: one object per name,
    // the one TypeOf gives for them.
    public static Type TypeNamed(string name) {
        lock (Lock) {
            BagType type;
            if (!BagTypes.TryGetValue(name, out type)) {
                type = new BagType(name);
                BagTypes.Add(name, type);
            }
            return type;
        }
    }
}

}  // namespace Velmora.Interop
