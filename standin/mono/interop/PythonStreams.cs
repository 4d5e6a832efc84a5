// Python objects kept by .NET objects beyond the call, and Python binary
// streams read through the stream entries of the module's static callback
// table.
//
// A kept Python object holds a reference of its own, taken while the
// interpreter lock is held.  The .NET object that keeps it goes on Mono's
// finalizer thread, which does not hold the lock: the finalizer only queues
// the object, and the queue is released under the lock, by the next
// FreeInstance, the next call of a delegate that keeps Python objects, or
// the collect control.  (The module ends the domain after the interpreter
// is gone, so what is still queued then is left to the process's end.)
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Velmora.Interop {

public static class PythonHold {
    static readonly object Lock = new object();
    static List<IntPtr> finalized = new List<IntPtr>();

    // Called by finalizers: no Python call here.
    internal static void Queue(IntPtr o) {
        if (o == IntPtr.Zero) return;
        lock (Lock) finalized.Add(o);
    }

    // With the interpreter lock held: releases what the finalizers queued.
    public static void ReleaseFinalized() {
        List<IntPtr> due;
        lock (Lock) {
            if (finalized.Count == 0) return;
            due = finalized;
            finalized = new List<IntPtr>();
        }
        foreach (IntPtr o in due) Python.Decref(o);
    }
}

// Thrown where a Python callback failed: its Python error is pending, and
// the delegate answers its zero value without raising a .NET exception
// over it.
public sealed class PythonErrorPending : Exception {
    public PythonErrorPending() : base("A Python error is pending.") {}
}

// A Python binary stream kept by a .NET object.
public sealed unsafe class PythonStream {
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate int DataFn(IntPtr stream, IntPtr data, int length);

    const int StreamOps = 8;      // the stream sub-table of the static callback table
    const int ReadIntoOp = 2;     // (stream, data, length): the count read; -1 with the error pending

    static IntPtr readIntoEntry;
    static DataFn readInto;

    IntPtr stream;

    // Takes a reference of its own (interpreter lock held).
    public PythonStream(IntPtr stream) {
        if (stream == IntPtr.Zero) throw new ArgumentNullException("stream");
        if (!Python.ReferencesSet)
            throw new InvalidOperationException("The object reference callbacks are not set.");
        Python.Incref(stream);
        this.stream = stream;
    }

    ~PythonStream() { PythonHold.Queue(stream); }

    public IntPtr Object { get { return stream; } }

    static DataFn ReadInto() {
        IntPtr entry = Python.StaticEntry(StreamOps, ReadIntoOp);
        if (entry == IntPtr.Zero) throw new InvalidOperationException("The static stream callbacks are not set.");
        if (entry != readIntoEntry) {
            readInto = Python.Entry<DataFn>(entry);
            readIntoEntry = entry;
        }
        return readInto;
    }

    // Some bytes, at most `count`, into data[offset..]: the count read, 0 at
    // the end.  PythonErrorPending when the Python stream failed.
    public int Read(byte[] data, int offset, int count) {
        if (count == 0) return 0;
        int got;
        fixed (byte* at = &data[offset]) got = ReadInto()(stream, new IntPtr(at), count);
        if (got < 0) throw new PythonErrorPending();
        if (got > count) throw new System.IO.IOException("The stream read more bytes than were asked for.");
        return got;
    }
}

}  // namespace Velmora.Interop
