# Shared by the tools: the source root, stage timing and interpreter choice.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, else every core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}

stage_start=0
stage() {
  stage_end
  stage_name="$1"
  stage_start=$SECONDS
  echo "=== $stage_name"
}
stage_end() {
  if [ "$stage_start" -ne 0 ] || [ -n "${stage_name:-}" ]; then
    echo "=== $stage_name: $((SECONDS - stage_start)) s"
  fi
  stage_name=""
  stage_start=0
}

# The interpreter used where one is enough (the sanitizer run, the example):
# VELMORA_PYTHON if set, else pyenv's 3.11, else python3.
pick_python() {
  if [ -n "${VELMORA_PYTHON:-}" ]; then echo "$VELMORA_PYTHON"; return; fi
  local pyenv_root="${PYENV_ROOT:-$HOME/.pyenv}"
  local found
  found=$(ls -d "$pyenv_root"/versions/3.11.*/bin/python3 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -n "$found" ]; then echo "$found"; return; fi
  command -v python3
}

# The tag the build gives an interpreter (see cmake/Pythons.cmake).
python_tag() {
  "$1" -c 'import sys; v="%d.%d.%d" % sys.version_info[:3]; print("py" + v + ("-system" if sys.prefix.rstrip("/") in ("/usr", "") else ""))'
}

# The CMake generator of every build tree: Ninja (tools/install-deps installs
# it), else Make.
cmake_generator() {
  if command -v ninja >/dev/null 2>&1; then
    echo "Ninja"
  else
    echo "ninja not found (tools/install-deps installs it); building with make" >&2
    echo "Unix Makefiles"
  fi
}

# configure_tree <source> <build> [cmake args]: configures <build> with that
# generator; a tree configured with another generator is removed first
# (CMake cannot switch a tree's generator).
configure_tree() {
  local source="$1" build="$2"
  shift 2
  local generator previous=""
  generator=$(cmake_generator)
  if [ -f "$build/CMakeCache.txt" ]; then
    previous=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
  fi
  if [ -n "$previous" ] && [ "$previous" != "$generator" ]; then
    echo "$build was configured for $previous: removed, to configure it for $generator"
    rm -rf -- "$build"
  fi
  cmake -S "$source" -B "$build" -G "$generator" "$@" >/dev/null
}
