# Shared by the tools: the source root, stage timing and interpreter choice.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)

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
