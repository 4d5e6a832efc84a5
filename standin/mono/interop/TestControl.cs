// Test control of the generic collections on the Mono platform: new
// collections of an element code, filled with elements, their size and the
// runtime type name of a handle.  Reached through the runtime library's
// standin_generic_* and standin_type_name_of exports, which resolve these
// delegates under the interop type Velmora.Interop.TestControl (a name the
// module never asks for).
//
// The codes and shapes (standin/CONTROL.md, "Generic collections"):
//   A4A29720 (int)     list: List<int>;     enumerable: Sequence<int>
//   D47525FD (IPoint)  list: List<IPoint>;  enumerable: Sequence<IPoint>
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Velmora.Terrik.Geometries;

namespace Velmora.Interop {

[DelegateModule(1)]
public static class TestControl {
    public const string InteropType = "Velmora.Interop.TestControl";

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate long NewFn(IntPtr codeUtf8, int shape);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int AddFn(long handle, long value);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int CountFn(long handle);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr NameFn(long handle);

    // The shapes of standin_generic_new.
    const int EnumerableShape = 0;
    const int ListShape = 1;

    public static void Register() {
        Registry.Add(InteropType, "GenericNew", new NewFn(GenericNew));
        Registry.Add(InteropType, "GenericAddInt", new AddFn(GenericAddInt));
        Registry.Add(InteropType, "GenericAddObject", new AddFn(GenericAddObject));
        Registry.Add(InteropType, "GenericCount", new CountFn(GenericCount));
        Registry.Add(InteropType, "TypeNameOf", new NameFn(TypeNameOf));
    }

    // A handle of a new, empty collection; 0 for a code or shape this
    // platform has none of.
    static long GenericNew(IntPtr codeUtf8, int shape) {
        try {
            if (codeUtf8 == IntPtr.Zero) return 0;
            string code = Utf8.Read(codeUtf8);
            object made = null;
            if (code == "A4A29720")
                made = shape == ListShape ? new List<int>() : shape == EnumerableShape ? (object)new Sequence<int>() : null;
            else if (code == "D47525FD")
                made = shape == ListShape ? new List<IPoint>() : shape == EnumerableShape ? (object)new Sequence<IPoint>() : null;
            return made == null ? 0 : Handles.Alloc(made);
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: GenericNew: " + e);
            return 0;
        }
    }

    // 0 when appended; -1 for a handle that is no such collection or a
    // value that is no element of it.
    static int GenericAddInt(long handle, long value) {
        try {
            if (value < int.MinValue || value > int.MaxValue) return -1;
            object o = Handles.Get(handle);
            var list = o as List<int>;
            if (list != null) {
                list.Add((int)value);
                return 0;
            }
            var sequence = o as Sequence<int>;
            if (sequence == null) return -1;
            sequence.Add((int)value);
            return 0;
        } catch (Exception) {
            return -1;
        }
    }

    // An object element (0: null) of a collection of points.
    static int GenericAddObject(long handle, long element) {
        try {
            object o = Handles.Get(handle);
            object item = Handles.Get(element);
            if (item != null && !(item is IPoint)) return -1;
            var list = o as List<IPoint>;
            if (list != null) {
                list.Add((IPoint)item);
                return 0;
            }
            var sequence = o as Sequence<IPoint>;
            if (sequence == null) return -1;
            sequence.Add((IPoint)item);
            return 0;
        } catch (Exception) {
            return -1;
        }
    }

    static int GenericCount(long handle) {
        try {
            object o = Handles.Get(handle);
            var collection = o as ICollection;
            if (collection != null) return collection.Count;
            if (o is Sequence<int>) return ((Sequence<int>)o).Count;
            if (o is Sequence<IPoint>) return ((Sequence<IPoint>)o).Count;
            return -1;
        } catch (Exception) {
            return -1;
        }
    }

    // The runtime type's full name as UTF-8, valid until the next call; 0
    // for 0 or a handle that is not live.
    static IntPtr lastName = IntPtr.Zero;

    static IntPtr TypeNameOf(long handle) {
        try {
            if (lastName != IntPtr.Zero) Marshal.FreeHGlobal(lastName);
            lastName = IntPtr.Zero;
            object o = Handles.Get(handle);
            if (o == null) return IntPtr.Zero;
            byte[] bytes = System.Text.Encoding.UTF8.GetBytes(RuntimeTypes.NameOf(o));
            lastName = Marshal.AllocHGlobal(bytes.Length + 1);
            Marshal.Copy(bytes, 0, lastName, bytes.Length);
            Marshal.WriteByte(lastName, bytes.Length, 0);
            return lastName;
        } catch (Exception) {
            return IntPtr.Zero;
        }
    }
}

}  // namespace Velmora.Interop
