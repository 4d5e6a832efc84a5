// The stream operations of Velmora.Plexor.Interop.SiApiStream over the
// System.IO.Stream behind the handle (a MemoryStream, a FileStream, ...):
// what the stream itself answers, its exceptions raised through the
// exception callback.  The table's type operations are the generated ones
// (InteropTables.SiApiStream).
//
// Failure values after raising: 0 for CanRead, CanSeek, CanWrite and Read,
// -1 for Length, Position, Seek and SetLength.
using System;
using System.IO;
using System.Runtime.InteropServices;
using T = Velmora.Interop.Generated.InteropTables.SiApiStream;

namespace Velmora.Interop {

[DelegateModule(1)]
public static unsafe class StreamTable {
    public static void Register() {
        Registry.Add(T.Interop, "CanRead", new T.CanRead_Fn(CanRead));
        Registry.Add(T.Interop, "CanSeek", new T.CanSeek_Fn(CanSeek));
        Registry.Add(T.Interop, "CanWrite", new T.CanWrite_Fn(CanWrite));
        Registry.Add(T.Interop, "Length", new T.Length_Fn(Length));
        Registry.Add(T.Interop, "Position", new T.Position_Fn(Position));
        Registry.Add(T.Interop, "Close", new T.Close_Fn(Close));
        Registry.Add(T.Interop, "Flush", new T.Flush_Fn(Flush));
        Registry.Add(T.Interop, "Read", new T.Read_Fn(Read));
        Registry.Add(T.Interop, "Seek", new T.Seek_Fn(Seek));
        Registry.Add(T.Interop, "SetLength", new T.SetLength_Fn(SetLength));
        Registry.Add(T.Interop, "Write", new T.Write_Fn(Write));
    }

    static Stream Self(long self) { return Handles.Receiver<Stream>(self); }

    // A closed stream can do nothing, without an exception.
    static byte CanRead(long self) {
        try { return (byte)(Self(self).CanRead ? 1 : 0); } catch (Exception e) { Errors.Raise(e); return 0; }
    }
    static byte CanSeek(long self) {
        try { return (byte)(Self(self).CanSeek ? 1 : 0); } catch (Exception e) { Errors.Raise(e); return 0; }
    }
    static byte CanWrite(long self) {
        try { return (byte)(Self(self).CanWrite ? 1 : 0); } catch (Exception e) { Errors.Raise(e); return 0; }
    }

    static long Length(long self) {
        try { return Self(self).Length; } catch (Exception e) { Errors.Raise(e); return -1; }
    }

    static long Position(long self) {
        try { return Self(self).Position; } catch (Exception e) { Errors.Raise(e); return -1; }
    }

    static void Close(long self) {
        try { Self(self).Close(); } catch (Exception e) { Errors.Raise(e); }
    }

    static void Flush(long self) {
        try { Self(self).Flush(); } catch (Exception e) { Errors.Raise(e); }
    }

    // The bytes read into data, 0 at the end.
    static int Read(long self, void* data, int count) {
        try {
            Stream stream = Self(self);
            if (count < 0) throw new ArgumentOutOfRangeException("count", "Non-negative number required.");
            if (data == null && count > 0) throw new ArgumentNullException("buffer");
            var bytes = new byte[count];
            int got = stream.Read(bytes, 0, count);
            if (got > 0) Marshal.Copy(bytes, 0, new IntPtr(data), got);
            return got;
        } catch (Exception e) {
            Errors.Raise(e);
            return 0;
        }
    }

    // whence 0 the start, 1 the position, 2 the end; the new position.
    static long Seek(long self, long offset, int whence) {
        try {
            Stream stream = Self(self);
            if (whence < 0 || whence > 2) throw new ArgumentException("Invalid seek origin.", "origin");
            return stream.Seek(offset, (SeekOrigin)whence);
        } catch (Exception e) {
            Errors.Raise(e);
            return -1;
        }
    }

    // atPosition 1: cut at the position (size ignored); the new length.
    static long SetLength(long self, int atPosition, long size) {
        try {
            Stream stream = Self(self);
            if (atPosition != 0) size = stream.Position;
            stream.SetLength(size);
            return size;
        } catch (Exception e) {
            Errors.Raise(e);
            return -1;
        }
    }

    static void Write(long self, void* data, int count) {
        try {
            Stream stream = Self(self);
            if (count < 0) throw new ArgumentOutOfRangeException("count", "Non-negative number required.");
            if (data == null && count > 0) throw new ArgumentNullException("buffer");
            var bytes = new byte[count];
            if (count > 0) Marshal.Copy(new IntPtr(data), bytes, 0, count);
            stream.Write(bytes, 0, count);
        } catch (Exception e) {
            Errors.Raise(e);
        }
    }
}

}  // namespace Velmora.Interop
