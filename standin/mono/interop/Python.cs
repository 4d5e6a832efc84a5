// The callbacks the module registers with the .NET side (through the
// ExchangeHost setters), called from here through their function pointers:
// the exception callback, the error catcher, the string and bytes builders,
// the object reference operations, and the static and item callback tables.
// Each callback runs with the interpreter lock held, on the thread of the
// .NET call that Python made.
using System;
using System.Runtime.InteropServices;

namespace Velmora.Interop {

public static unsafe class Python {
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void RaiseProxyErrorFn(IntPtr firstText, IntPtr secondText);
    // (PyObjectRef* out_text, StrView* out_view): 0 with a text, -1 without.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int FormatPendingErrorFn(IntPtr outText, IntPtr outView);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr BuildTextFn(IntPtr utf16, int length);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr BuildBytesFn(IntPtr data, int length);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr GetNoneFn();
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void ReferenceFn(IntPtr o);

    // The registered callbacks; the last one given is kept.
    public static RaiseProxyErrorFn ExceptionCallback { get; private set; }
    public static FormatPendingErrorFn CatchAndClear { get; private set; }
    public static BuildTextFn U16StringBuilder { get; private set; }
    public static BuildTextFn StrBuilder { get; private set; }
    public static BuildTextFn UnraisableStrBuilder { get; private set; }
    public static BuildBytesFn BytesBuilder { get; private set; }
    static GetNoneFn getNone;
    static ReferenceFn incref;
    static ReferenceFn decref;
    // StaticCallbackTable* and the item callback table (57 pointer-sized entries).
    public static IntPtr StaticTable { get; private set; }
    public static IntPtr GenericTable { get; private set; }
    public static bool ServicesStarted { get; internal set; }

    public const int StaticSubTableCount = 9;
    public const int ItemCallbackEntries = 56;

    static T Wrap<T>(IntPtr fn) where T : class {
        return fn == IntPtr.Zero ? null : (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
    }

    internal static void SetExceptionCallback(IntPtr fn) { ExceptionCallback = Wrap<RaiseProxyErrorFn>(fn); }
    internal static void SetCatchAndClear(IntPtr fn) { CatchAndClear = Wrap<FormatPendingErrorFn>(fn); }
    internal static void SetU16StringBuilder(IntPtr fn) { U16StringBuilder = Wrap<BuildTextFn>(fn); }
    internal static void SetStrBuilder(IntPtr fn) { StrBuilder = Wrap<BuildTextFn>(fn); }
    internal static void SetUnraisableStrBuilder(IntPtr fn) { UnraisableStrBuilder = Wrap<BuildTextFn>(fn); }
    internal static void SetBytesBuilder(IntPtr fn) { BytesBuilder = Wrap<BuildBytesFn>(fn); }
    internal static void SetStaticTable(IntPtr table) { StaticTable = table; }
    internal static void SetGenericTable(IntPtr table) { GenericTable = table; }

    // The ObjectApiCallbacks record: get_none, incref, decref, null.
    internal static void SetObjectApi(IntPtr table) {
        if (table == IntPtr.Zero) {
            getNone = null;
            incref = decref = null;
            return;
        }
        getNone = Wrap<GetNoneFn>(Marshal.ReadIntPtr(table, 0));
        incref = Wrap<ReferenceFn>(Marshal.ReadIntPtr(table, IntPtr.Size));
        decref = Wrap<ReferenceFn>(Marshal.ReadIntPtr(table, 2 * IntPtr.Size));
    }

    static IntPtr Build(BuildTextFn builder, string text, string what) {
        if (builder == null) throw new InvalidOperationException("The " + what + " callback is not set.");
        if (text == null) return IntPtr.Zero;
        fixed (char* data = text) return builder(new IntPtr(data), text.Length);
    }

    // A new str, or 0 when the builder failed (its error pending) or for a
    // null text.  InvalidOperationException when no builder is registered.
    public static IntPtr Str(string text) { return Build(StrBuilder, text, "str builder"); }
    public static IntPtr UnraisableStr(string text) { return Build(UnraisableStrBuilder, text, "unraisable str builder"); }
    // A new heap wide string of the module, which the receiver owns.
    public static IntPtr U16String(string text) { return Build(U16StringBuilder, text, "U16 string builder"); }

    // A new bytearray, or 0 with the builder's error pending.
    public static IntPtr Bytes(byte[] data) {
        if (BytesBuilder == null) throw new InvalidOperationException("The bytes builder callback is not set.");
        if (data == null) return IntPtr.Zero;
        fixed (byte* p = data) return BytesBuilder(new IntPtr(p), data.Length);
    }

    // Reference operations; no-ops before the object callbacks are set.
    public static IntPtr None() { return getNone == null ? IntPtr.Zero : getNone(); }
    public static void Incref(IntPtr o) { if (incref != null && o != IntPtr.Zero) incref(o); }
    public static void Decref(IntPtr o) { if (decref != null && o != IntPtr.Zero) decref(o); }
    public static bool ReferencesSet { get { return incref != null && decref != null; } }

    // Entry `index` of static sub-table `subTable` (a plain function
    // pointer), or 0 when the table or the entry is not there.
    public static IntPtr StaticEntry(int subTable, int index) {
        if (StaticTable == IntPtr.Zero || subTable < 0 || subTable >= StaticSubTableCount || index < 0)
            return IntPtr.Zero;
        IntPtr entries = Marshal.ReadIntPtr(StaticTable, subTable * IntPtr.Size);
        return entries == IntPtr.Zero ? IntPtr.Zero : Marshal.ReadIntPtr(entries, index * IntPtr.Size);
    }

    // The callback in cell `index` of the item callback table, or 0.  (The
    // Axis list entry's cell is its record, whose first word is the append.)
    public static IntPtr ItemEntry(int index) {
        if (GenericTable == IntPtr.Zero || index < 0 || index >= ItemCallbackEntries) return IntPtr.Zero;
        IntPtr cell = Marshal.ReadIntPtr(GenericTable, index * IntPtr.Size);
        return cell == IntPtr.Zero ? IntPtr.Zero : Marshal.ReadIntPtr(cell);
    }

    // The record of an item callback table entry (the Axis list's
    // ItemListRecord), or 0.
    public static IntPtr ItemCell(int index) {
        if (GenericTable == IntPtr.Zero || index < 0 || index >= ItemCallbackEntries) return IntPtr.Zero;
        return Marshal.ReadIntPtr(GenericTable, index * IntPtr.Size);
    }

    public static T Entry<T>(IntPtr fn) where T : class { return Wrap<T>(fn); }
}

// .NET exceptions reach the module through its exception callback, never
// across the native boundary.
public static class Errors {
    public struct LastException {
        public bool Any;
        public bool Delivered;
        public string Type;
        public string Message;
    }
    static readonly object Lock = new object();
    static LastException last;

    public static LastException Last { get { lock (Lock) return last; } }

    // Hands the exception to the module's exception callback (the type's
    // full name and the message, as str objects it takes over), so that it
    // becomes the pending Python error.  Without a callback it only lands in
    // the last-exception slot.  Never throws.
    public static void Raise(Exception e) {
        try {
            string type = e == null ? null : e.GetType().FullName;
            string message = e == null ? null : MessageOf(e);
            Raise(type, message);
        } catch (Exception) {
            // Nothing can be reported any more; the caller still answers
            // its zero value.
        }
    }

    // The message as .NET writes it: Mono's argument exceptions put the
    // parameter on a line of its own ("\nParameter name: x"), .NET after
    // the text (" (Parameter 'x')").
    static string MessageOf(Exception e) {
        string message = e.Message;
        var argument = e as ArgumentException;
        if (argument == null || string.IsNullOrEmpty(argument.ParamName) || message == null) return message;
        string line = Environment.NewLine + "Parameter name: " + argument.ParamName;
        if (!message.EndsWith(line, StringComparison.Ordinal)) return message;
        return message.Substring(0, message.Length - line.Length) + " (Parameter '" + argument.ParamName + "')";
    }

    public static void Raise(string type, string message) {
        try {
            // The str builder refuses a lone surrogate, which would leave the
            // text out of the error; like the C++ stand-in's texts, each
            // becomes U+FFFD instead.
            type = WithoutLoneSurrogates(type);
            message = WithoutLoneSurrogates(message);
            Python.RaiseProxyErrorFn callback = Python.ExceptionCallback;
            lock (Lock) last = new LastException { Any = true, Delivered = callback != null, Type = type, Message = message };
            if (callback == null) return;
            IntPtr first = IntPtr.Zero, second = IntPtr.Zero;
            if (Python.StrBuilder != null) {
                first = Python.Str(type);
                second = Python.Str(message);
            }
            callback(first, second);
        } catch (Exception) {
        }
    }

    // The text with every surrogate that is not half of a pair replaced by
    // U+FFFD (the same text when there is none; null stays null).
    public static string WithoutLoneSurrogates(string text) {
        if (text == null) return null;
        System.Text.StringBuilder builder = null;
        for (int i = 0; i < text.Length; ++i) {
            char c = text[i];
            bool paired = char.IsHighSurrogate(c) && i + 1 < text.Length && char.IsLowSurrogate(text[i + 1]);
            if (paired) {
                if (builder != null) builder.Append(c).Append(text[i + 1]);
                ++i;
                continue;
            }
            bool lone = char.IsSurrogate(c);
            if (lone && builder == null) builder = new System.Text.StringBuilder(text, 0, i, text.Length);
            if (builder != null) builder.Append(lone ? '\uFFFD' : c);
        }
        return builder == null ? text : builder.ToString();
    }

    // Takes the pending Python error away through the module's error
    // catcher: its text, or null when none was pending (or no catcher is
    // registered).  For delegates that call back into Python and need to
    // know whether the callback left an error.
    public static unsafe string TakePendingPythonError() {
        Python.FormatPendingErrorFn catcher = Python.CatchAndClear;
        if (catcher == null) return null;
        IntPtr text = IntPtr.Zero;
        // StrView: int32 length, int32 kind, const void* data.
        long* view = stackalloc long[2];
        view[0] = 0;
        view[1] = 0;
        if (catcher(new IntPtr(&text), new IntPtr(view)) != 0) return null;
        string result = StrViewText(new IntPtr(view));
        Python.Decref(text);
        return result ?? "";
    }

    // The text of a StrView record (code units of 1, 2 or 4 bytes), or null
    // for length -1 or an unreadable view.
    public static unsafe string StrViewText(IntPtr view) {
        if (view == IntPtr.Zero) return null;
        int length = Marshal.ReadInt32(view, 0);
        int kind = Marshal.ReadInt32(view, 4);
        IntPtr data = Marshal.ReadIntPtr(view, 8);
        if (length < 0 || (data == IntPtr.Zero && length > 0)) return null;
        var builder = new System.Text.StringBuilder(length);
        for (int i = 0; i < length; ++i) {
            int cp;
            switch (kind) {
            case 1: cp = ((byte*)data)[i]; break;
            case 2: cp = ((ushort*)data)[i]; break;
            case 4: cp = ((int*)data)[i]; break;
            default: return null;
            }
            if (cp >= 0x10000 && cp <= 0x10FFFF) builder.Append(char.ConvertFromUtf32(cp));
            else builder.Append((char)cp);
        }
        return builder.ToString();
    }
}

}  // namespace Velmora.Interop
