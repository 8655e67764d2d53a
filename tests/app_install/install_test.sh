#!/bin/bash
# install_test.sh BUILD_DIR CMAKE: installs into a fresh prefix and starts the installed game.
set -u
build=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/quillmoor share/applications/quillmoor.desktop share/icons/hicolor/scalable/apps/quillmoor.svg \
         share/quillmoor/resources/Levels/Level_1.json; do
  [ -s "$work/prefix/$f" ] || fail "missing $f"
done
[ -x "$work/prefix/bin/quillmoor" ] || fail "the binary is not executable"
grep -qx 'Exec=quillmoor' "$work/prefix/share/applications/quillmoor.desktop" || fail "desktop entry Exec"
grep -qx 'Icon=quillmoor' "$work/prefix/share/applications/quillmoor.desktop" || fail "desktop entry Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/prefix/share/applications/quillmoor.desktop" || fail "desktop entry does not validate"
fi

# Started from the prefix with no hint where its files are, in a home of its own.
mkdir -p "$work/home"
(cd "$work" && env -u QUILLMOOR_RESOURCE_ROOT -u QUILLMOOR_PACKAGED_ROOT HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
   "$work/prefix/bin/quillmoor" --headless --frames 30 --screenshot "$work/shot.png") >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; fail "the installed game did not run"; }
[ -s "$work/shot.png" ] || { cat "$work/run.log"; fail "no picture from the installed game"; }
echo "ok"
