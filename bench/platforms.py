"""The platform a benchmark runs on: the stand-in (the default, as the
build's launcher sets it up) or the Mono platform built beside it, which
takes the stand-in's place through the same five locations.  Selected before
velmora.terrik is imported; child interpreters inherit the choice."""

import os
import sys

# The five locations are pointed at the Mono root the same way as for the
# tests' second run on that platform.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "python"))
from mono_suite import point_at_mono  # noqa: E402

LABELS = {"standin": "the stand-in platform", "mono": "the Mono platform"}


def add_argument(parser):
    parser.add_argument("--platform", choices=sorted(LABELS), default="standin",
                        help="the platform under the module (default: standin)")


def mono_root():
    """The Mono platform root of the build the launcher names, or None when
    it was not built (no Mono on the machine)."""
    standin_root = os.environ.get("VELMORA_PLATFORM_ROOT", "")
    if not standin_root:
        return None
    root = os.path.join(os.path.dirname(standin_root), "platform-mono")
    library = os.path.join(root, "dotnet", "netcore8.0", "libcoreclr.so")
    return root if os.path.isfile(library) else None


def select(name):
    """Points this process at the platform `name`; its label."""
    if name == "mono":
        root = mono_root()
        if root is None:
            raise SystemExit("the Mono platform is not built beside %s"
                             % os.environ.get("VELMORA_PLATFORM_ROOT", "(no platform root)"))
        point_at_mono(root)
    return LABELS[name]
