// Velmora.Plexor.Interop.ExchangeHost and Velmora.Plexor.Interop.ObjectHost:
// the callback registration, service start, handle release, boxing and
// runtime type names, and the object services behind every wrapper
// (ToString, GetHashCode, Equals, GetType, Dispose), answered by the .NET
// objects behind the handles.
//
// Every delegate catches what its body throws and hands it to Errors.Raise,
// answering the zero value of its result.
using System;
using System.Runtime.InteropServices;

namespace Velmora.Interop {

[DelegateModule(1)]
public static class ExchangeHost {
    public const string InteropType = "Velmora.Plexor.Interop.ExchangeHost";

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void SetterFn(IntPtr fn);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void NoArgFn();
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void HandleFn(long handle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate long BoxFn(long valueHandle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr TypeNameFn(long handle);

    public static void Register() {
        Add("SetExceptionCallback", Python.SetExceptionCallback);
        Add("SetCatchAndClearErrorCallback", Python.SetCatchAndClear);
        Add("SetU16StrBuilderCallback", Python.SetU16StringBuilder);
        Add("SetPyStrBuilderCallback", Python.SetStrBuilder);
        Add("SetPyUnraisableStrBuilderCallback", Python.SetUnraisableStrBuilder);
        Add("SetPyBytesBuilderCallback", Python.SetBytesBuilder);
        Add("SetPyObjApiCallbacks", Python.SetObjectApi);
        Add("SetPyStaticCallbacks", Python.SetStaticTable);
        Add("SetPyGenericCallbacks", Python.SetGenericTable);
        Registry.Add(InteropType, "InitServices", new NoArgFn(InitServices));
        Registry.Add(InteropType, "FreePendingArgs", new NoArgFn(FreePendingArgs));
        Registry.Add(InteropType, "FreeInstance", new HandleFn(FreeInstance));
        Registry.Add(InteropType, "BoxStcTarget", new BoxFn(BoxStcTarget));
        Registry.Add(InteropType, "GetTypeName", new TypeNameFn(GetTypeName));
    }

    // The .NET side keeps the last callback given.
    static void Add(string name, Action<IntPtr> set) {
        Registry.Add(InteropType, name, new SetterFn(fn => {
            try { set(fn); } catch (Exception e) { Errors.Raise(e); }
        }));
    }

    static void InitServices() {
        try { Python.ServicesStarted = true; } catch (Exception e) { Errors.Raise(e); }
    }

    // Nothing is ever left pending between calls here.
    static void FreePendingArgs() {}

    // 0, an unknown or an already freed handle is ignored.
    // With the interpreter lock held, so the Python objects of the .NET
    // objects finalized since are released here too.
    static void FreeInstance(long handle) {
        try {
            Handles.Free(handle);
            PythonHold.ReleaseFinalized();
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    // The boxed form of a value-type handle's value: a new handle to a copy.
    static long BoxStcTarget(long valueHandle) {
        try {
            object value = Handles.Receiver(valueHandle);
            if (!value.GetType().IsValueType || Handles.IsBoxed(valueHandle))
                throw new ArgumentException("Handle " + valueHandle + " is not a value-type handle.");
            return Handles.AllocBoxed(value);
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    // The runtime type's full name as a wide string of the module.
    static IntPtr GetTypeName(long handle) {
        try {
            object o = Handles.Receiver(handle);
            return Python.U16String(RuntimeTypes.NameOf(o));
        } catch (Exception e) {
            Errors.Raise(e);
            return IntPtr.Zero;
        }
    }
}

[DelegateModule(1)]
public static class ObjectHost {
    public const string InteropType = "Velmora.Plexor.Interop.ObjectHost";

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ToStringFn(long handle, IntPtr slot);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int HashFn(long handle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate byte EqualsFn(long handle, IntPtr other);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate byte IsTypeOfFn(long handle, long typeHandle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr TypeNameFn(long handle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int GetTypeFn(long handle, IntPtr slot);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void DisposeFn(long handle);

    public static void Register() {
        Registry.Add(InteropType, "ToStringOfObj", new ToStringFn(ToStringOf));
        Registry.Add(InteropType, "ToStringOfStc", new ToStringFn(ToStringOf));
        Registry.Add(InteropType, "GetHashOfObj", new HashFn(GetHashOf));
        Registry.Add(InteropType, "GetHashOfStc", new HashFn(GetHashOf));
        Registry.Add(InteropType, "IsEqualsOfObj", new EqualsFn(IsEqualsOf));
        Registry.Add(InteropType, "IsEqualsOfStc", new EqualsFn(IsEqualsOf));
        Registry.Add(InteropType, "IsTypeOf", new IsTypeOfFn(IsTypeOf));
        Registry.Add(InteropType, "GetTypeName", new TypeNameFn(GetTypeName));
        Registry.Add(InteropType, "GetObjType", new GetTypeFn(GetTypeOf));
        Registry.Add(InteropType, "GetStcType", new GetTypeFn(GetTypeOf));
        Registry.Add(InteropType, "Dispose", new DisposeFn(Dispose));
    }

    // 1 when *slot holds a new str with the object's text.
    static int ToStringOf(long handle, IntPtr slot) {
        try {
            if (slot == IntPtr.Zero) throw new ArgumentNullException("slot");
            object o = Handles.Receiver(handle);
            IntPtr text = Python.Str(o.ToString() ?? "");
            if (text == IntPtr.Zero) return 0;  // the builder's error is pending
            Marshal.WriteIntPtr(slot, text);
            return 1;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    static int GetHashOf(long handle) {
        try {
            return Handles.Receiver(handle).GetHashCode();
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    // HandleArg kinds 0 and 1 carry a handle (0 for None, which equals
    // nothing); kinds 2 to 4 a Python object, never equal to a .NET object.
    static byte IsEqualsOf(long handle, IntPtr other) {
        try {
            object o = Handles.Receiver(handle);
            if (other == IntPtr.Zero) throw new ArgumentNullException("other");
            int kind = Marshal.ReadInt32(other, 0);
            long value = Marshal.ReadIntPtr(other, 8).ToInt64();
            if (kind >= 2 && kind <= 4) return 0;
            if (kind != 0 && kind != 1) throw new ArgumentException("Unknown argument kind " + kind + ".");
            if (value == 0) return 0;
            return o.Equals(Handles.Get(value)) ? (byte)1 : (byte)0;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    // Whether the object is an instance of the System.Type behind typeHandle.
    static byte IsTypeOf(long handle, long typeHandle) {
        try {
            object o = Handles.Receiver(handle);
            if (typeHandle == 0) throw new ArgumentNullException("type");
            var type = Handles.Get(typeHandle) as Type;
            if (type == null) throw new ArgumentException("Handle " + typeHandle + " is not a System.Type.");
            return type.IsInstanceOfType(o) ? (byte)1 : (byte)0;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    static IntPtr GetTypeName(long handle) {
        try {
            return Python.Str(RuntimeTypes.NameOf(Handles.Receiver(handle)));
        } catch (Exception e) {
            Errors.Raise(e);
            return IntPtr.Zero;
        }
    }

    // Nonzero when *slot holds a new handle of the object's System.Type.
    static int GetTypeOf(long handle, IntPtr slot) {
        try {
            if (slot == IntPtr.Zero) throw new ArgumentNullException("slot");
            object o = Handles.Receiver(handle);
            Marshal.WriteInt64(slot, Handles.Alloc(RuntimeTypes.TypeOf(o)));
            return 1;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    static void Dispose(long handle) {
        try {
            object o = Handles.Receiver(handle);
            var bag = o as BagObject;
            if (bag != null) bag.Disposed = true;
            var disposable = o as IDisposable;
            if (disposable != null) disposable.Dispose();
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }
}

}  // namespace Velmora.Interop
