#!/usr/bin/env bash
# cmake --install puts the programs, the desktop entry and the parameter
# files' MIME type in place: the entry passes desktop-file-validate, opens
# its file argument with tarnek, and the shared MIME database built from the
# installed package maps *.tpf (and a file by its first line) to that type.
# Usage: desktop_install_test.sh BUILD_DIR. Exit 77 (skipped) without the tools.
set -euo pipefail
BUILD=${1:?usage: desktop_install_test.sh BUILD_DIR}
for tool in desktop-file-validate update-mime-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$PREFIX/bin/tarnek" ] || fail "tarnek is not installed"
[ -x "$PREFIX/bin/tarnek-batch" ] || fail "tarnek-batch is not installed"
ENTRY="$PREFIX/share/applications/tarnek.desktop"
[ -f "$ENTRY" ] || fail "no desktop entry"
desktop-file-validate "$ENTRY" || fail "the desktop entry does not validate"
grep -qx 'Exec=tarnek %f' "$ENTRY" || fail "the entry does not pass its file to tarnek"
grep -q '^MimeType=application/x-tarnek-parameters;$' "$ENTRY" || fail "the entry names no MIME type"

update-mime-database "$PREFIX/share/mime"
grep -q '^50:application/x-tarnek-parameters:\*\.tpf$' "$PREFIX/share/mime/globs2" ||
  fail "the MIME database does not map *.tpf: $(cat "$PREFIX/share/mime/globs2")"
grep -q 'application/x-tarnek-parameters' "$PREFIX/share/mime/magic" ||
  fail "the MIME database has no magic for parameter files"
echo "PASS"
