// The delegate table of the interop assembly and the resolver through which
// the runtime library hands a delegate out as a C function pointer.
//
// Every class marked [DelegateModule(order)] has a static Register() that
// adds delegates; the first resolve calls them all, lower order first, so a
// hand-written delegate (order 1) replaces a generated default (order 0) of
// the same name.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Velmora.Interop {

[AttributeUsage(AttributeTargets.Class)]
public sealed class DelegateModuleAttribute : Attribute {
    public DelegateModuleAttribute(int order) { Order = order; }
    public int Order { get; }
}

public static class Registry {
    struct Entry {
        public Delegate Target;   // kept alive for the process: its pointer is handed out
        public IntPtr Pointer;    // made on the first Find
    }

    static readonly object Lock = new object();
    // interop type name -> method -> entry
    static readonly Dictionary<string, Dictionary<string, Entry>> Types =
        new Dictionary<string, Dictionary<string, Entry>>(StringComparer.Ordinal);
    // Replaced entries stay referenced: a pointer handed out earlier stays callable.
    static readonly List<Delegate> Replaced = new List<Delegate>();
    static bool registered;

    public static void Add(string interopTypeName, string method, Delegate d) {
        if (interopTypeName == null || method == null || d == null)
            throw new ArgumentNullException(interopTypeName == null ? "interopTypeName" : method == null ? "method" : "d");
        lock (Lock) {
            Dictionary<string, Entry> methods;
            if (!Types.TryGetValue(interopTypeName, out methods)) {
                methods = new Dictionary<string, Entry>(StringComparer.Ordinal);
                Types.Add(interopTypeName, methods);
            }
            Entry old;
            if (methods.TryGetValue(method, out old)) Replaced.Add(old.Target);
            methods[method] = new Entry { Target = d, Pointer = IntPtr.Zero };
        }
    }

    // Calls Register() of every delegate module, once.
    internal static void RegisterAll() {
        lock (Lock) {
            if (registered) return;
            registered = true;
        }
        var modules = new List<KeyValuePair<int, Type>>();
        foreach (Type type in typeof(Registry).Assembly.GetTypes()) {
            var mark = (DelegateModuleAttribute)Attribute.GetCustomAttribute(type, typeof(DelegateModuleAttribute));
            if (mark != null) modules.Add(new KeyValuePair<int, Type>(mark.Order, type));
        }
        // Stable within an order: by full name, so the outcome never depends
        // on the metadata order.
        foreach (var module in modules.OrderBy(m => m.Key).ThenBy(m => m.Value.FullName, StringComparer.Ordinal)) {
            MethodInfo register = module.Value.GetMethod("Register", BindingFlags.Public | BindingFlags.Static,
                                                         null, Type.EmptyTypes, null);
            if (register == null)
                throw new InvalidOperationException("Delegate module " + module.Value.FullName + " has no static Register().");
            register.Invoke(null, null);
        }
    }

    // Resolve results, as the runtime library reads them.
    internal const int Found = 0;
    internal const int TypeNotFound = 1;
    internal const int MethodNotFound = 2;
    internal const int Failed = 3;

    internal static int Find(string interopTypeName, string method, out IntPtr pointer) {
        pointer = IntPtr.Zero;
        lock (Lock) {
            Dictionary<string, Entry> methods;
            if (!Types.TryGetValue(interopTypeName, out methods)) return TypeNotFound;
            Entry entry;
            if (!methods.TryGetValue(method, out entry)) return MethodNotFound;
            // The native entry is made when the delegate is first asked for:
            // most of a large table is never bound.
            if (entry.Pointer == IntPtr.Zero) {
                entry.Pointer = Marshal.GetFunctionPointerForDelegate(entry.Target);
                methods[method] = entry;
            }
            pointer = entry.Pointer;
            return Found;
        }
    }
}

// The entry of the runtime library: Bootstrap(), invoked once through the
// embedding interface, hands out the resolver and the control functions as C
// function pointers; everything afterwards goes through those.
public static class Resolver {
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int ResolveFn(IntPtr typeUtf8, IntPtr methodUtf8, IntPtr outPointer);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate long CountFn();
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void ActionFn();
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void FreeFn(long handle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate long NewObjectFn(IntPtr typeNameUtf8);

    static readonly ResolveFn resolve = Resolve;
    static readonly CountFn liveHandles = () => Handles.Live;
    static readonly ActionFn shutdown = Shutdown;
    static readonly FreeFn freeHandle = FreeHandle;
    static readonly NewObjectFn newObject = NewObject;
    static readonly ActionFn collect = Collect;
    static readonly CountFn staleFrees = () => Handles.StaleFrees;

    // Writes the entry points into the runtime library's record of seven
    // pointers (standin/mono/runtime/mono_runtime.cpp), in this order:
    // resolve, live handles, shutdown, free handle, new object, collect,
    // stale frees.
    public static void Bootstrap(IntPtr record) {
        Marshal.WriteIntPtr(record, 0 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(resolve));
        Marshal.WriteIntPtr(record, 1 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(liveHandles));
        Marshal.WriteIntPtr(record, 2 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(shutdown));
        Marshal.WriteIntPtr(record, 3 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(freeHandle));
        Marshal.WriteIntPtr(record, 4 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(newObject));
        Marshal.WriteIntPtr(record, 5 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(collect));
        Marshal.WriteIntPtr(record, 6 * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(staleFrees));
    }

    // The delegate of (interop type, method); Found with *outPointer set,
    // else TypeNotFound, MethodNotFound or Failed (*outPointer 0).
    static int Resolve(IntPtr typeUtf8, IntPtr methodUtf8, IntPtr outPointer) {
        try {
            if (outPointer != IntPtr.Zero) Marshal.WriteIntPtr(outPointer, IntPtr.Zero);
            if (typeUtf8 == IntPtr.Zero || methodUtf8 == IntPtr.Zero || outPointer == IntPtr.Zero) return Registry.Failed;
            Registry.RegisterAll();
            IntPtr pointer;
            int found = Registry.Find(Utf8.Read(typeUtf8), Utf8.Read(methodUtf8), out pointer);
            if (found == Registry.Found) Marshal.WriteIntPtr(outPointer, pointer);
            return found;
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: resolving failed: " + e);
            return Registry.Failed;
        }
    }

    // The domain ends: what only the collector still holds is finalized now.
    static void Shutdown() {
        try {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: shutdown: " + e);
        }
    }

    // Test control, called with the interpreter lock held: a full
    // collection, and the Python objects of what it finalized released.
    static void Collect() {
        try {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            PythonHold.ReleaseFinalized();
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: collect: " + e);
        }
    }

    // A handle released as FreeInstance does, for the sibling modules.
    static void FreeHandle(long handle) {
        try {
            Handles.Free(handle);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    // Test control: a handle of a new object of a .NET type, made by its
    // parameterless constructor (a value type's default value); a type that
    // the runtime does not know gives a BagObject of that name.  0 after
    // raising when the constructor fails.
    static long NewObject(IntPtr typeNameUtf8) {
        try {
            string name = Utf8.Read(typeNameUtf8);
            Type type = Type.GetType(name, false);
            return Handles.Alloc(type != null ? Activator.CreateInstance(type) : new BagObject(name));
        } catch (Exception e) {
            Errors.Raise(e is TargetInvocationException && e.InnerException != null ? e.InnerException : e);
            return 0;
        }
    }
}

static class Utf8 {
    internal static string Read(IntPtr text) {
        int length = 0;
        while (Marshal.ReadByte(text, length) != 0) ++length;
        var bytes = new byte[length];
        Marshal.Copy(text, bytes, 0, length);
        return System.Text.Encoding.UTF8.GetString(bytes);
    }
}

}  // namespace Velmora.Interop
