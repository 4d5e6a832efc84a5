// The generic collection tables of the Mono platform, answered by real .NET
// collections behind the handles:
//   Velmora.Plexor.Generic.SiApiList_A4A29720        a List<int>
//   Velmora.Plexor.Generic.SiApiEnumerable_<code>    an IEnumerable<T> of the code's element
//   Velmora.Plexor.Generic.SiApiEnumerator_<code>    an IEnumerator<T> of it
// for the codes A4A29720 (int) and D47525FD (IPoint).
//
// Where the wrappers leave an answer to .NET, the list answers as the
// stand-in's does: Insert and Pop count a negative index from the end once,
// Insert clamps, IndexBy reads its bounds as list.index does,
// SqInplaceRepeat empties for a count of 0 or less; the range-checked reads
// and writes answer 2 outside the items, the unchecked ones raise what the
// List<int> indexer raises.  SqInplaceConcat and MpSetItems take any
// IEnumerable<int> source (copied first, so the receiver itself may be the
// source) and answer 1; another source answers 0.
//
// Every delegate catches what its body throws and hands it to Errors.Raise,
// answering its failure value (-1 for the int32 statuses, else zero).
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Velmora.Interop.Generated;

namespace Velmora.Interop {

// The delegate forms of the generic tables (clr_abi.h), element forms
// written out per kind.
public static unsafe class GenericForms {
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int HandleIntFn(long self);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void HandleFn(long self);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void HandleCountFn(long self, int count);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int HandleCountIntFn(long self, int count);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void RemoveItemsFn(long self, int start, int count, int step);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int SourceFn(long self, HandleArg* other);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int SetItemsFn(long self, HandleArg* source, int start, int count, int step);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int TypeOfFn(long* outType);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int CastArgFn(HandleArg* operand, long* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int CastHandleFn(long operand, long* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int AssignableArgFn(HandleArg* operand);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int AssignableHandleFn(long operand);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int GetEnumeratorFn(long self, HandleTokenPair* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int MoveNextFn(long self, IntPtr outValue);

    // int32 elements.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void IntElementFn(long self, int element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IntElementIntFn(long self, int element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IntGetItemFn(long self, int index, int* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IntSetItemFn(long self, int index, int element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void IntStoreFn(long self, int index, int element);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IntPopFn(long self, int hasIndex, int index, int* result);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IntIndexByFn(long self, int hasStart, int start, int hasStop, int stop, int element);
}

// The type operations of a table over a real .NET type.
public static unsafe class RealTypeOps {
    public static int TypeOf(Type type, long* result) {
        if (result == null) throw new ArgumentNullException("out_type");
        *result = Handles.Alloc(type);
        return 1;
    }

    // 1 with a new handle of the same object (null: handle 0); 0 for a
    // Python object or, not strict, an object of another type; strict,
    // InvalidCastException.
    public static int Cast(Type type, object operand, long* result, bool strict) {
        if (result == null) throw new ArgumentNullException("out");
        *result = 0;
        if (operand is PythonOperand) return 0;
        if (operand != null && !type.IsInstanceOfType(operand)) {
            if (!strict) return 0;
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(operand) +
                                           "' to type '" + type.FullName + "'.");
        }
        *result = Handles.Alloc(operand);
        return 1;
    }

    public static int Assignable(Type type, object operand) {
        return operand != null && !(operand is PythonOperand) && type.IsInstanceOfType(operand) ? 1 : 0;
    }

    // A bare handle of a class wrapper as the operand of a type operation.
    public static object Operand(long handle) { return Handles.Get(handle); }
}

// SiApiList_A4A29720 over a List<int>.
[DelegateModule(1)]
public static unsafe class Int32List {
    public const string Table = "Velmora.Plexor.Generic.SiApiList_A4A29720";
    const string OutOfRange =
        "Index was out of range. Must be non-negative and less than the size of the collection.";

    static readonly Type ListType = typeof(List<int>);

    static List<int> Self(long self) { return Handles.Receiver<List<int>>(self); }

    public static void Register() {
        Add("SqLength", new GenericForms.HandleIntFn(SqLength));
        Add("Add", new GenericForms.IntElementFn(AddItem));
        Add("Remove", new GenericForms.IntElementIntFn(Remove));
        Add("Clear", new GenericForms.HandleFn(Clear));
        Add("SqContains", new GenericForms.IntElementIntFn(SqContains));
        Add("SqGetItem", new GenericForms.IntGetItemFn(SqGetItem));
        Add("SqGetItemNoCheck", new GenericForms.HandleCountIntFn(SqGetItemNoCheck));
        Add("SqSetItem", new GenericForms.IntSetItemFn(SqSetItem));
        Add("SqSetItemNoChek", new GenericForms.IntStoreFn(SqSetItemNoChek));
        Add("Insert", new GenericForms.IntStoreFn(Insert));
        Add("RemoveAt", new GenericForms.HandleCountIntFn(RemoveAt));
        Add("Pop", new GenericForms.IntPopFn(Pop));
        Add("SqInplaceConcat", new GenericForms.SourceFn(SqInplaceConcat));
        Add("SqInplaceRepeat", new GenericForms.HandleCountFn(SqInplaceRepeat));
        Add("MpSetItems", new GenericForms.SetItemsFn(MpSetItems));
        Add("MpRemoveItems", new GenericForms.RemoveItemsFn(MpRemoveItems));
        Add("Reverse", new GenericForms.HandleFn(Reverse));
        Add("Sort", new GenericForms.HandleCountFn(Sort));
        Add("IndexBy", new GenericForms.IntIndexByFn(IndexBy));
        Add("CountOf", new GenericForms.IntElementIntFn(CountOf));
        Add("EnsureCapacity", new GenericForms.HandleCountFn(EnsureCapacity));
        Add("btp_TypeOf", new GenericForms.TypeOfFn(TypeOf));
        Add("btp_CastTo", new GenericForms.CastArgFn(CastTo));
        Add("btp_ReInterpretObj", new GenericForms.CastHandleFn(ReInterpretObj));
        Add("btp_CastAs", new GenericForms.CastHandleFn(CastAs));
        Add("btp_IsAssignable", new GenericForms.AssignableHandleFn(IsAssignable));
    }

    static void Add(string name, Delegate d) { Registry.Add(Table, name, d); }

    static int Fail(Exception e) {
        Errors.Raise(e);
        return -1;
    }

    // A bound of list.index or list.insert: counted from the end once when
    // negative, then clamped to the items.
    static int Clamp(int bound, int length) {
        long value = bound;
        if (value < 0) value += length;
        return (int)Math.Max(0, Math.Min(value, length));
    }

    // The items of an IEnumerable<int> source (kind 0 or 1 and a handle),
    // copied; null for any other source.
    static List<int> Source(HandleArg* other) {
        if (other == null) throw new ArgumentNullException("source");
        if (other->kind != 0 && other->kind != 1) return null;
        var items = Handles.Get(other->value.ToInt64()) as IEnumerable<int>;
        return items == null ? null : new List<int>(items);
    }

    static int SqLength(long self) {
        try { return Self(self).Count; } catch (Exception e) { return Fail(e); }
    }

    static void AddItem(long self, int element) {
        try { Self(self).Add(element); } catch (Exception e) { Errors.Raise(e); }
    }

    static int Remove(long self, int element) {
        try { return Self(self).Remove(element) ? 1 : 0; } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static void Clear(long self) {
        try { Self(self).Clear(); } catch (Exception e) { Errors.Raise(e); }
    }

    static int SqContains(long self, int element) {
        try { return Self(self).Contains(element) ? 1 : 0; } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static int SqGetItem(long self, int index, int* result) {
        try {
            List<int> list = Self(self);
            if (result == null) throw new ArgumentNullException("item");
            if (index < 0 || index >= list.Count) return 2;
            *result = list[index];
            return 0;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    static int SqGetItemNoCheck(long self, int index) {
        try { return Self(self)[index]; } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static int SqSetItem(long self, int index, int element) {
        try {
            List<int> list = Self(self);
            if (index < 0 || index >= list.Count) return 2;
            list[index] = element;
            return 0;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    static void SqSetItemNoChek(long self, int index, int element) {
        try { Self(self)[index] = element; } catch (Exception e) { Errors.Raise(e); }
    }

    static void Insert(long self, int index, int element) {
        try {
            List<int> list = Self(self);
            list.Insert(Clamp(index, list.Count), element);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    static int RemoveAt(long self, int index) {
        try {
            List<int> list = Self(self);
            if (index < 0 || index >= list.Count) return 2;
            list.RemoveAt(index);
            return 0;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    // hasIndex 0: the last element; else the index, counted from the end
    // once when negative.  1 for an empty list, 2 out of range.
    static int Pop(long self, int hasIndex, int index, int* result) {
        try {
            List<int> list = Self(self);
            if (result == null) throw new ArgumentNullException("item");
            if (list.Count == 0) return 1;
            long at = hasIndex != 0 ? index : list.Count - 1;
            if (at < 0) at += list.Count;
            if (at < 0 || at >= list.Count) return 2;
            *result = list[(int)at];
            list.RemoveAt((int)at);
            return 0;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    static int SqInplaceConcat(long self, HandleArg* other) {
        try {
            List<int> list = Self(self);
            List<int> items = Source(other);
            if (items == null) return 0;
            list.AddRange(items);
            return 1;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    // count <= 0 empties the list, as list *= does.
    static void SqInplaceRepeat(long self, int count) {
        try {
            List<int> list = Self(self);
            if (count <= 0) {
                list.Clear();
                return;
            }
            if ((long)list.Count * count > int.MaxValue)
                throw new OutOfMemoryException("Array dimensions exceeded supported range.");
            var once = list.ToArray();
            list.Capacity = list.Count * count;
            for (int i = 1; i < count; ++i) list.AddRange(once);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    static int MpSetItems(long self, HandleArg* source, int start, int count, int step) {
        try {
            List<int> list = Self(self);
            List<int> items = Source(source);
            if (items == null) return 0;
            if (count < 0 || items.Count != count)
                throw new ArgumentException("The source has " + items.Count + " elements, not " + count + ".");
            for (int i = 0; i < count; ++i) {
                long at = start + (long)i * step;
                if (at < 0 || at >= list.Count) throw new ArgumentOutOfRangeException("index", OutOfRange);
            }
            for (int i = 0; i < count; ++i) list[(int)(start + (long)i * step)] = items[i];
            return 1;
        } catch (Exception e) {
            return Fail(e);
        }
    }

    // Removes count elements at start, start + step, ... (all checked
    // first); step -1 names the lowest index of a run of count elements.
    static void MpRemoveItems(long self, int start, int count, int step) {
        try {
            List<int> list = Self(self);
            if (step == 0) throw new ArgumentException("The step cannot be zero.", "step");
            if (count < 0) throw new ArgumentOutOfRangeException("count", "Non-negative number required.");
            if (step == -1) start = (int)Math.Min((long)start + count - 1, int.MaxValue);
            var positions = new SortedSet<long>();
            for (int i = 0; i < count; ++i) {
                long at = start + (long)i * step;
                if (at < 0 || at >= list.Count) throw new ArgumentOutOfRangeException("index", OutOfRange);
                positions.Add(at);
            }
            foreach (long at in positions.Reverse()) list.RemoveAt((int)at);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    static void Reverse(long self) {
        try { Self(self).Reverse(); } catch (Exception e) { Errors.Raise(e); }
    }

    static void Sort(long self, int descending) {
        try {
            List<int> list = Self(self);
            if (descending != 0) list.Sort((a, b) => b.CompareTo(a));
            else list.Sort();
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    static int IndexBy(long self, int hasStart, int start, int hasStop, int stop, int element) {
        try {
            List<int> list = Self(self);
            int from = hasStart != 0 ? Clamp(start, list.Count) : 0;
            int to = hasStop != 0 ? Clamp(stop, list.Count) : list.Count;
            return to <= from ? -1 : list.IndexOf(element, from, to - from);
        } catch (Exception e) {
            return Fail(e);
        }
    }

    static int CountOf(long self, int element) {
        try {
            int count = 0;
            foreach (int item in Self(self))
                if (item == element) ++count;
            return count;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    static void EnsureCapacity(long self, int count) {
        try {
            List<int> list = Self(self);
            if (count < 0) throw new ArgumentOutOfRangeException("capacity", "Non-negative number required.");
            long wanted = (long)list.Count + count;
            if (wanted > list.Capacity) list.Capacity = (int)Math.Min(wanted, int.MaxValue);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }

    static int TypeOf(long* result) {
        try { return RealTypeOps.TypeOf(ListType, result); } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static int CastTo(HandleArg* operand, long* result) {
        try { return RealTypeOps.Cast(ListType, Support.Operand(operand), result, true); }
        catch (Exception e) { return Fail(e); }
    }

    static int ReInterpretObj(long operand, long* result) {
        try { return RealTypeOps.Cast(ListType, RealTypeOps.Operand(operand), result, true); }
        catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static int CastAs(long operand, long* result) {
        try { return RealTypeOps.Cast(ListType, RealTypeOps.Operand(operand), result, false); }
        catch (Exception e) { return Fail(e); }
    }

    static int IsAssignable(long operand) {
        try { return RealTypeOps.Assignable(ListType, RealTypeOps.Operand(operand)); }
        catch (Exception e) { Errors.Raise(e); return 0; }
    }
}

// The Enumerable and Enumerator tables of one element code over
// IEnumerable<T> and IEnumerator<T> of its element type T; `write` puts an
// element into MoveNext's out value in the form of the code's kind.
public sealed unsafe class EnumerationTables {
    readonly Type enumerableType;
    readonly Type enumeratorType;
    readonly Action<object, IntPtr> write;

    EnumerationTables(Type element, Action<object, IntPtr> write) {
        enumerableType = typeof(IEnumerable<>).MakeGenericType(element);
        enumeratorType = typeof(IEnumerator<>).MakeGenericType(element);
        this.write = write;
    }

    // The enumerable's delegate list: GetEnumerator and btp_IsAssignable
    // for the codes whose table has it.
    public static void Register(string code, Type element, Action<object, IntPtr> write, bool enumerableAssignable) {
        var tables = new EnumerationTables(element, write);
        string enumerable = "Velmora.Plexor.Generic.SiApiEnumerable_" + code;
        string enumerator = "Velmora.Plexor.Generic.SiApiEnumerator_" + code;
        Registry.Add(enumerable, "GetEnumerator", new GenericForms.GetEnumeratorFn(tables.GetEnumerator));
        if (enumerableAssignable)
            Registry.Add(enumerable, "btp_IsAssignable", new GenericForms.AssignableArgFn(tables.EnumerableAssignable));
        Registry.Add(enumerator, "MoveNext", new GenericForms.MoveNextFn(tables.MoveNext));
        Registry.Add(enumerator, "btp_TypeOf", new GenericForms.TypeOfFn(tables.TypeOf));
        Registry.Add(enumerator, "btp_CastTo", new GenericForms.CastArgFn(tables.CastTo));
        Registry.Add(enumerator, "btp_CastAs", new GenericForms.CastArgFn(tables.CastAs));
        Registry.Add(enumerator, "btp_IsAssignable", new GenericForms.AssignableArgFn(tables.IsAssignable));
    }

    object Receiver(long self, Type type) {
        object o = Handles.Receiver(self);
        if (!type.IsInstanceOfType(o))
            throw new InvalidCastException("Unable to cast object of type '" + RuntimeTypes.NameOf(o) +
                                           "' to type '" + type.FullName + "'.");
        return o;
    }

    // >= 0 with a new enumerator handle and its type token; -1 after raising.
    int GetEnumerator(long self, HandleTokenPair* result) {
        try {
            if (result == null) throw new ArgumentNullException("enumerator");
            *result = default(HandleTokenPair);
            IEnumerator enumerator = ((IEnumerable)Receiver(self, enumerableType)).GetEnumerator();
            result->handle = Handles.Alloc(enumerator);
            result->type_token = RuntimeTypes.TokenOf(enumerator);
            return 0;
        } catch (Exception e) {
            Errors.Raise(e);
            return -1;
        }
    }

    int EnumerableAssignable(HandleArg* operand) {
        try { return RealTypeOps.Assignable(enumerableType, Support.Operand(operand)); }
        catch (Exception e) { Errors.Raise(e); return 0; }
    }

    // 0 with the element written, 1 at the end, -1 after raising.
    int MoveNext(long self, IntPtr outValue) {
        try {
            var enumerator = (IEnumerator)Receiver(self, enumeratorType);
            if (outValue == IntPtr.Zero) throw new ArgumentNullException("current");
            if (!enumerator.MoveNext()) return 1;
            write(enumerator.Current, outValue);
            return 0;
        } catch (Exception e) {
            Errors.Raise(e);
            return -1;
        }
    }

    int TypeOf(long* result) {
        try { return RealTypeOps.TypeOf(enumeratorType, result); } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    int CastTo(HandleArg* operand, long* result) {
        try { return RealTypeOps.Cast(enumeratorType, Support.Operand(operand), result, true); }
        catch (Exception e) { Errors.Raise(e); return -1; }
    }

    int CastAs(HandleArg* operand, long* result) {
        try { return RealTypeOps.Cast(enumeratorType, Support.Operand(operand), result, false); }
        catch (Exception e) { Errors.Raise(e); return -1; }
    }

    int IsAssignable(HandleArg* operand) {
        try { return RealTypeOps.Assignable(enumeratorType, Support.Operand(operand)); }
        catch (Exception e) { Errors.Raise(e); return 0; }
    }
}

// The enumerations of the codes this platform answers.
[DelegateModule(1)]
public static unsafe class GenericEnumerations {
    public static void Register() {
        // int32: the value itself.
        EnumerationTables.Register("A4A29720", typeof(int), (item, at) => *(int*)at = (int)item, false);
        // An interface element: a new handle and its runtime type token (0
        // and 0 for null).
        EnumerationTables.Register("D47525FD", typeof(Velmora.Terrik.Geometries.IPoint), (item, at) => {
            var pair = (HandleTokenPair*)at;
            pair->handle = Handles.Alloc(item);
            pair->type_token = RuntimeTypes.TokenOf(item);
        }, true);
    }
}

// A sequence that is no list: what an enumerable of the tests holds.
public sealed class Sequence<T> : IEnumerable<T> {
    readonly List<T> items = new List<T>();
    public void Add(T item) { items.Add(item); }
    public int Count { get { return items.Count; } }
    public IEnumerator<T> GetEnumerator() { return items.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}

}  // namespace Velmora.Interop
