#!/usr/bin/env bash
# Checks the Debian package as a user meets it: unpacked into a temporary
# root (nothing is installed on this machine), its metadata validated, and its
# programs started from another working directory with a fresh home.
#   tools/check-package.sh build/varo_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "${1:?usage: tools/check-package.sh PACKAGE.deb}")
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() { echo "package check: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/pkg"
bin=$root/pkg/usr/bin
data=$root/pkg/usr/share
echo "package: $(basename "$deb")"
echo "depends: $(dpkg-deb -f "$deb" Depends)"

# One version everywhere.
version=$(dpkg-deb -f "$deb" Version)
[[ $("$bin/varo" --version) == "varo $version" ]] || fail "varo --version does not say $version"
grep -q "version=\"$version\"" "$data"/metainfo/*.metainfo.xml || fail "the metadata's release is not $version"

# What the package must carry.
for f in "$data/varo/help/使用帮助.pdf" "$data/varo/help/相关法规.pdf" "$bin/varo-batch" \
         "$data/varo/examples/标准工资表.xls" "$data/varo/examples/标准工资表.xlsx" \
         "$data/man/man1/varo-batch.1.gz" "$data/icons/hicolor/48x48/apps/varo.png" \
         "$data/icons/hicolor/256x256/apps/varo.png"; do
  [[ -s $f ]] || fail "missing ${f#"$root/pkg"}"
done
desktop-file-validate "$data"/applications/*.desktop
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$data"/metainfo/*.metainfo.xml
fi
zcat "$data/man/man1/varo-batch.1.gz" | groff -k -man -Tutf8 -ww -z 2>&1 | { ! grep .; } || fail "manual page warnings"

# The unpacked application, started from a folder of its own with an empty
# home as from the menu: its window comes up and it finds its help.
mkdir -p "$root/home" "$root/elsewhere"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config QT_LOGGING_RULES=varo.start.info=true
log=$root/varo.log
# Runs inside the display: starts varo, waits until it reports its window,
# and looks for the window by its title where there is a real display.
watch='
  (cd "$root/elsewhere" && exec "$bin/varo") 2>"$log" &
  pid=$! shown=
  for _ in $(seq 600); do
    grep -q "^varo.start: settings:" "$log" && { shown=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -n $shown && -n ${DISPLAY:-} ]] && command -v xdotool >/dev/null; then
    timeout 20 xdotool search --sync --onlyvisible --name "Varo个人所得税计算器" >/dev/null || shown=
  fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  [[ -n $shown ]]'
export root bin log
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$watch" || { cat "$log"; fail "the window did not come up"; }
else
  QT_QPA_PLATFORM=offscreen bash -c "$watch" || { cat "$log"; fail "the window did not come up"; }
fi
grep -qx "varo.start: help: $data/varo/help" "$log" || { cat "$log"; fail "help not found in the package"; }
grep -qx "varo.start: settings: $root/home/.config/varo" "$log" || { cat "$log"; fail "settings not in the user's configuration folder"; }
[[ -z $(find "$root/elsewhere" "$root/pkg" -name '*.ini') ]] || fail "settings written beside the program or into the working directory"

# The unpacked command on the example it ships, from the same folder.
[[ $("$bin/varo-batch" --version) == "varo-batch $version" ]] || fail "varo-batch --version does not say $version"
(cd "$root/elsewhere" && "$bin/varo-batch" --json "$data/varo/examples/标准工资表.xlsx" 结果.xlsx >summary.json) \
  || fail "varo-batch did not compute the example"
grep -q '"rowsComputed": 30' "$root/elsewhere/summary.json" || { cat "$root/elsewhere/summary.json"; fail "varo-batch computed the wrong rows"; }
[[ -s $root/elsewhere/结果.xlsx ]] || fail "varo-batch wrote no workbook"
echo "package check passed"
