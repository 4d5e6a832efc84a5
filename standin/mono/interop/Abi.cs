// The records of the binary interface between the extension module and the
// .NET side (interface/velmora/clr_abi.h), field by field, for the C#
// delegates of the Mono platform.  Widths are those of the C fields:
// std::int32_t is int, std::int64_t (ClrHandle, ClrTypeToken) long,
// std::uint32_t uint, std::intptr_t and every pointer IntPtr.  The module
// passes them by pointer; a delegate takes them as `Record*`.
using System;
using System.Runtime.InteropServices;

namespace Velmora.Interop {

// StrView: a Python string handed to .NET, code points of 1, 2 or 4 bytes
// each (kind); length -1 stands for None.
[StructLayout(LayoutKind.Sequential)]
public struct StrView {
    public int length;
    public int kind;
    public IntPtr data;  // const void*
}

// HandleArg: an object argument.  kind 0 a reference-type handle (0 for
// None), 1 a value-type handle; 2 to 4 `value` is a borrowed PyObject*.
[StructLayout(LayoutKind.Sequential)]
public struct HandleArg {
    public int kind;
    public IntPtr value;  // std::intptr_t
}

// ResultRecord: a polymorphic result (kind, handle, runtime type token).
[StructLayout(LayoutKind.Sequential)]
public struct ResultRecord {
    public int kind;
    public long handle;      // ClrHandle
    public long type_token;  // ClrTypeToken
}

// CleanupRecord: a handle the callee leaves for the caller to release
// should it fail before taking the results over, and the handed-over count.
[StructLayout(LayoutKind.Sequential)]
public struct CleanupRecord {
    public long handle;        // ClrHandle
    public ulong handed_over;
}

// InterfaceResult: the result of a delegate whose declared result is an
// interface (handle 0: null).
[StructLayout(LayoutKind.Sequential)]
public struct InterfaceResult {
    public long handle;      // ClrHandle
    public long type_token;  // ClrTypeToken
}

// BufferSpan: the part of a byte-array argument .NET sees; length -1 for None.
[StructLayout(LayoutKind.Sequential)]
public struct BufferSpan {
    public int acquired;
    public int length;
    public IntPtr data;  // void*
}

// ObjectApiCallbacks: the object reference operations, then a null entry.
[StructLayout(LayoutKind.Sequential)]
public struct ObjectApiCallbacks {
    public IntPtr get_none;       // PyObjectRef (*)()
    public IntPtr incref_object;  // void (*)(PyObjectRef)
    public IntPtr decref_object;  // void (*)(PyObjectRef)
    public IntPtr terminator;     // void*
}

// ItemListRecord: the item callback table's entry for Python lists of Axis
// objects (ItemListAppendFn, ItemListInsertFn, ItemListRemoveFn,
// ItemListContainsFn).
[StructLayout(LayoutKind.Sequential)]
public struct ItemListRecord {
    public IntPtr append;
    public IntPtr insert;
    public IntPtr remove;
    public IntPtr contains;
}

// VariantArg: an object-typed argument.  kind 0 None; 1 a reference-type
// and 2 a value-type wrapper's handle; any other kind a borrowed PyObject*.
[StructLayout(LayoutKind.Sequential)]
public struct VariantArg {
    public int kind;
    public long value;  // std::int64_t
}

// HandleTokenPair: an enumerator (or interface element) and its runtime
// type token.
[StructLayout(LayoutKind.Sequential)]
public struct HandleTokenPair {
    public long handle;      // ClrHandle
    public long type_token;  // ClrTypeToken
}

// DecimalWords: a .NET decimal, the 96-bit mantissa in three words, then
// sign (bit 31) and scale (bits 16-23).
[StructLayout(LayoutKind.Sequential)]
public struct DecimalWords {
    public uint low;
    public uint middle;
    public uint high;
    public uint flags;
}

// DateTimeResult: a DateTime in binary form and, for kinds other than 0
// and 1, its offset from UTC in ticks.
[StructLayout(LayoutKind.Sequential)]
public struct DateTimeResult {
    public long binary;
    public long offset_ticks;
}

// DateTimeOffsetPair: wall-clock ticks (kind 0), then the offset in ticks.
[StructLayout(LayoutKind.Sequential)]
public struct DateTimeOffsetPair {
    public long clock_ticks;
    public long offset_ticks;
}

// StaticCallbackTable: the nine sub-table pointers (sub_tables[0..8]),
// then a null pointer.
[StructLayout(LayoutKind.Sequential)]
public struct StaticCallbackTable {
    public IntPtr sub_table0;
    public IntPtr sub_table1;
    public IntPtr sub_table2;
    public IntPtr sub_table3;
    public IntPtr sub_table4;
    public IntPtr sub_table5;
    public IntPtr sub_table6;
    public IntPtr sub_table7;
    public IntPtr sub_table8;
    public IntPtr terminator;  // const void*
}

public static class Abi {
    // The item callback table's entry of Python lists of Axis objects
    // (kAxisListEntry).
    public const int AxisListEntry = 21;
    // The number of sub-tables of the static callback table (kStaticSubTableCount).
    public const int StaticSubTableCount = 9;
}

}  // namespace Velmora.Interop
