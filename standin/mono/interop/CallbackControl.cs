// Test control of the callbacks the module registered, driven from C# as a
// delegate would drive them: a .NET exception handed to the exception
// callback, the pending Python error taken through the error catcher, and
// str and bytearray objects made by the builders.  Reached through the
// runtime library's standin_raise, standin_format_pending and standin_build_*
// exports (the stand-in runtime's controls of the same names), which resolve
// these delegates under the interop type Velmora.Interop.TestControl.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Velmora.Interop {

[DelegateModule(1)]
public static unsafe class CallbackControl {
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void RaiseFn(IntPtr typeUtf8, IntPtr messageUtf8);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int FormatFn(IntPtr buffer, int capacity);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr BuildFn(IntPtr data, int length);

    public static void Register() {
        Registry.Add(TestControl.InteropType, "Raise", new RaiseFn(Raise));
        Registry.Add(TestControl.InteropType, "FormatPending", new FormatFn(FormatPending));
        Registry.Add(TestControl.InteropType, "BuildStr", new BuildFn(BuildStr));
        Registry.Add(TestControl.InteropType, "BuildStrUnraisable", new BuildFn(BuildStrUnraisable));
        Registry.Add(TestControl.InteropType, "BuildBytes", new BuildFn(BuildBytes));
    }

    // The exception's type name and message (either null) through the
    // exception callback.
    static void Raise(IntPtr typeUtf8, IntPtr messageUtf8) {
        Errors.Raise(typeUtf8 == IntPtr.Zero ? null : Utf8.Read(typeUtf8),
                     messageUtf8 == IntPtr.Zero ? null : Utf8.Read(messageUtf8));
    }

    // -1 when no error was pending, else the UTF-8 length of its text, the
    // text copied into the buffer (cut to its capacity, NUL-ended when there
    // is room).
    static int FormatPending(IntPtr buffer, int capacity) {
        try {
            string text = Errors.TakePendingPythonError();
            if (text == null) return -1;
            byte[] utf8 = Encoding.UTF8.GetBytes(text);
            if (buffer != IntPtr.Zero && capacity > 0) {
                int n = Math.Min(utf8.Length, capacity);
                Marshal.Copy(utf8, 0, buffer, n);
                if (n < capacity) Marshal.WriteByte(buffer, n, 0);
            }
            return utf8.Length;
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: FormatPending: " + e);
            return -1;
        }
    }

    // A C# string of the UTF-16 code units as given (a lone surrogate
    // stays), or null for a negative length or missing data.
    static string Units(IntPtr data, int length) {
        if (length < 0 || (data == IntPtr.Zero && length > 0)) return null;
        return length == 0 ? "" : new string((char*)data, 0, length);
    }

    static IntPtr BuildStr(IntPtr data, int length) { return Build(Units(data, length), false); }

    static IntPtr BuildStrUnraisable(IntPtr data, int length) { return Build(Units(data, length), true); }

    static IntPtr Build(string text, bool unraisable) {
        try {
            if (text == null) return IntPtr.Zero;
            return unraisable ? Python.UnraisableStr(text) : Python.Str(text);
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: BuildStr: " + e);
            return IntPtr.Zero;
        }
    }

    static IntPtr BuildBytes(IntPtr data, int length) {
        try {
            if (length < 0 || (data == IntPtr.Zero && length > 0)) return IntPtr.Zero;
            var copy = new byte[length];
            if (length > 0) Marshal.Copy(data, copy, 0, length);
            return Python.Bytes(copy);
        } catch (Exception e) {
            Console.Error.WriteLine("interop assembly: BuildBytes: " + e);
            return IntPtr.Zero;
        }
    }
}

}  // namespace Velmora.Interop
