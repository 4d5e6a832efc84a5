"""Helpers of the host start-up tests.

Temporary runtime roots (netcoreX.Y directories holding links to the built
stand-in libraries, or to a variant host library lacking one export), and
import runs in a fresh interpreter that report the outcome, the trace lines
and the host library's call log.
"""
import ctypes
import json
import os
import shutil
import sys
import tempfile

import support

HOST_LIBRARY = support.HOST_LIBRARY
RUNTIME_LIBRARY = support.RUNTIME_LIBRARY
HOST_LIBRARY_NAME = os.path.basename(HOST_LIBRARY)
RUNTIME_LIBRARY_NAME = os.path.basename(RUNTIME_LIBRARY)
RUNTIME_DIR = os.path.dirname(HOST_LIBRARY)
RUNTIME_ROOT = os.path.dirname(RUNTIME_DIR)
ASSEMBLY_ROOT = os.path.join(support.PLATFORM_ROOT, "assemblies")
VARIANTS_DIR = os.path.join(support.PLATFORM_ROOT, "variants")
BUILD_DIR = os.path.dirname(support.PLATFORM_ROOT)
HELPER_LIBRARY = os.path.join(BUILD_DIR, "test-support", "libvelmora_host_test_helper.so")

NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_velmora"
ASSEMBLY_VAR = "NETCORE_WRAPPER_ASSEMBLY_DIR_velmora"

EXCHANGE_HOST = "Velmora.Plexor.Interop.ExchangeHost"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
ASSEMBLY = "PxrInterop.Velmora.Terrik"

STARTUP_ERROR = "One or more errors occurred while loading the module 'velmora.terrik' (%d)"


def executable_path():
    """The interpreter's own path as the process sees it."""
    return os.path.realpath(sys.executable)


def executable_dir():
    return os.path.dirname(executable_path()) + os.sep


def listed_subdirs(root):
    """The subdirectories of root in the system's listing order."""
    return [name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))]


def expected_assembly_dirs(root, runtime_dir):
    """The assembly directory list the location rules give for an assembly
    root: the other subdirectories in reverse listing order, then "brisken",
    then the runtime directory unless already listed."""
    others = [os.path.join(root, n) for n in listed_subdirs(root) if n != "brisken"]
    dirs = list(reversed(others))
    if "brisken" in listed_subdirs(root):
        dirs.append(os.path.join(root, "brisken"))
    if runtime_dir not in dirs:
        dirs.append(runtime_dir)
    return ";".join(dirs)


class TempTree(object):
    """A temporary directory tree, removed on exit."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="velmora-hostenv-")
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def mkdir(self, *parts):
        path = self.path(*parts)
        if not os.path.isdir(path):
            os.makedirs(path)
        return path

    def file(self, *parts):
        path = self.path(*parts)
        if len(parts) > 1:
            self.mkdir(*parts[:-1])
        with open(path, "w") as f:
            f.write("x")
        return path

    def runtime(self, *parts, **kw):
        """A runtime directory with links to the stand-in host library and
        runtime.  host=None leaves the host library out; variant="no-<export>"
        links the variant host library of that name instead."""
        directory = self.mkdir(*parts)
        host = kw.get("host", HOST_LIBRARY)
        variant = kw.get("variant")
        if variant is not None:
            host = os.path.join(VARIANTS_DIR, variant, HOST_LIBRARY_NAME)
        if host is not None:
            os.symlink(host, os.path.join(directory, HOST_LIBRARY_NAME))
        if kw.get("runtime", True):
            os.symlink(RUNTIME_LIBRARY, os.path.join(directory, RUNTIME_LIBRARY_NAME))
        return directory


# The code every fresh run starts with: an import attempt reported as a
# JSON line, with the ImportError chain followed through __cause__.
_PROLOGUE = r'''
import json, os, sys
def _chain(e):
    out = []
    while e is not None:
        out.append([type(e).__name__, str(e)])
        e = e.__cause__
    return out
def attempt_import():
    try:
        import velmora.terrik
        return {"ok": True}
    except ImportError as e:
        return {"ok": False, "chain": _chain(e)}
def report(tag, value):
    sys.stdout.write(tag + ":" + json.dumps(value) + "\n")
    sys.stdout.flush()
'''

_DEFAULT_BODY = 'report("RESULT", attempt_import())\n'


class Run(object):
    """What a fresh run left: the reports, the trace lines and the log."""

    def __init__(self, result, log_lines):
        self.result = result
        self.reports = []
        self.stdout_lines = []
        self.trace = []
        for line in result.stdout.split("\n"):
            if line.endswith("\r"):
                # Trace lines end with "\r\n"; Python's own output does not.
                self.trace.append(line[:-1])
                self.stdout_lines.append(("trace", line[:-1]))
            elif ":" in line and line.split(":", 1)[0].isupper():
                tag, value = line.split(":", 1)
                try:
                    self.reports.append((tag, json.loads(value)))
                    self.stdout_lines.append((tag, value))
                except ValueError:
                    self.stdout_lines.append(("other", line))
            elif line:
                self.stdout_lines.append(("other", line))
        self.log = log_lines

    def report(self, tag, index=0):
        values = [v for t, v in self.reports if t == tag]
        if len(values) <= index:
            raise AssertionError("no %s report #%d in %r" % (tag, index, self.result))
        return values[index]

    @property
    def outcome(self):
        return self.report("RESULT")

    def __repr__(self):
        return "%r\n--- host log\n%s" % (self.result, "\n".join(self.log))


def run(body=_DEFAULT_BODY, env=None, unset=(), trace=True, log=True):
    """Runs the prologue and `body` in a fresh interpreter.

    trace: sets COREHOST_TRACE=1.  log: collects the host library's call log.
    """
    env = dict(env or {})
    unset = list(unset)
    if trace:
        env.setdefault("COREHOST_TRACE", "1")
    elif "COREHOST_TRACE" not in env:
        unset.append("COREHOST_TRACE")
    log_lines = []
    log_dir = tempfile.mkdtemp(prefix="velmora-hostlog-")
    try:
        log_path = os.path.join(log_dir, "host.log")
        if log:
            env["VELMORA_STANDIN_HOST_LOG"] = log_path
        result = support.run_fresh(_PROLOGUE + body, env=env, unset=unset)
        if os.path.exists(log_path):
            with open(log_path) as f:
                log_lines = [line.rstrip("\n") for line in f]
    finally:
        shutil.rmtree(log_dir, ignore_errors=True)
    outcome = Run(result, log_lines)
    # Every scenario ends its interpreter normally, shutdown included: a
    # crash, a sanitizer report or a lost exception fails the scenario.
    if result.returncode != 0 or "Sanitizer" in result.stderr or "runtime error:" in result.stderr:
        raise AssertionError("fresh run did not end cleanly: %r" % outcome)
    return outcome


def startup_chain(code, cause_type, cause_text):
    """The chain of an import that failed at `code` with that first error."""
    return [["ImportError", STARTUP_ERROR % code], [cause_type, cause_text]]


def location_trace(runtime_dir, assembly_dirs):
    """The trace lines of the location step."""
    return [
        "Initializing .NET Core host...",
        "NETCORE_DIR: '%s'" % runtime_dir,
        "PRODUCT_ASSEMBLY_DIR: '%s'" % assembly_dirs,
    ]


def host_log_calls(log, export):
    """The host library log lines of one export."""
    return [line for line in log if line.split(" ", 1)[0] == export]


def delegate_requests(log, type_name=None):
    """(type, method, result) of each nimbrel_create_delegate log line."""
    out = []
    for line in host_log_calls(log, "nimbrel_create_delegate"):
        fields = line.split(" ")
        # nimbrel_create_delegate <assembly> <type> <method> -> <result>
        entry = (fields[2], fields[3], int(fields[5]))
        if type_name is None or entry[0] == type_name:
            out.append(entry)
    return out


def utf16_arg(text):
    """A NUL-terminated UTF-16 string for a char16_t* parameter (ctypes'
    wide strings are 32-bit here)."""
    return ctypes.create_string_buffer((text + "\0").encode("utf-16-le"))


def utf16_units(text_or_units):
    """A ctypes uint16 array from a str (UTF-16 code units) or a list of
    code units, and its length in units."""
    if isinstance(text_or_units, str):
        data = text_or_units.encode("utf-16-le", "surrogatepass")
        units = [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]
    else:
        units = list(text_or_units)
    return (ctypes.c_uint16 * max(len(units), 1))(*units), len(units)


def take_object(address):
    """The Python object behind a new reference returned as an address; the
    native reference is released."""
    if not address:
        return None
    obj = ctypes.cast(address, ctypes.py_object).value
    ctypes.pythonapi.Py_DecRef(ctypes.c_void_p(address))
    return obj
