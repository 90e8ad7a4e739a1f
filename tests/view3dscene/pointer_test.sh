#!/usr/bin/env bash
# Works the example world with every option on in view3dscene, which runs no JavaScript and so
# runs the include files' scripts as CastleScript, on a virtual display, with a
# real pointer: pointing at the root names it in the head-up display and starts its subtree
# turning, pointing again stops it, a click collapses the subtree and a second click brings it
# back exactly as it was. Everything is judged from screenshots of the display.
#
#   pointer_test.sh --conetree EXE --source DIR --work DIR
#
# DIR of --source is the source tree (its examples/ and data/); the --work folder is emptied
# first and keeps the screenshots (as PNG too after a failure). Xvfb, view3dscene, xdotool, xwd
# and python3 come from scripts/install-deps; a missing one fails the test.
set -euo pipefail

started=$SECONDS
say() { echo "pointer_test: [$((SECONDS - started)) s] $*"; }
die() { echo "pointer_test: $*" >&2; exit 2; }
fail() {
  say "FAILED: $*" >&2
  failed=1
  exit 1
}

conetree='' source_dir='' work=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || die "option $1 needs a value"
  case $1 in
    --conetree) conetree=$2 ;;
    --source) source_dir=$2 ;;
    --work) work=$2 ;;
    *) die "unknown option $1" ;;
  esac
  shift 2
done
[ -x "$conetree" ] || die "no conetree program at '$conetree'"
[ -f "$source_dir/examples/input.txt" ] || die "no source tree at '$source_dir'"
[ -n "$work" ] || die "no --work folder"
for tool in Xvfb view3dscene xdotool xwd; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps installs it)"
done
# Debian's own Python, called some twenty times: a python3 earlier on the PATH may be a slow
# version-manager shim.
python=/usr/bin/python3
[ -x "$python" ] || die "$python is missing (scripts/install-deps installs python3)"

here="$(cd "$(dirname "$0")" && pwd)"
shots() { "$python" "$here/screen_shots.py" "$@"; }

# The window fills the top left of a larger screen, so that the pointer can wait outside it.
screen_w=1000 screen_h=700 win_w=800 win_h=600
xvfb_pid='' viewer_pid='' watch_pid='' failed=0

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  for pid in $viewer_pid $xvfb_pid $watch_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $viewer_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ "$failed" -eq 1 ]; then
    for f in "$work"/*.xwd; do [ -f "$f" ] && shots png "$f" "${f%.xwd}.png" 2>/dev/null; done
    say "screenshots and view3dscene's log are in $work" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

rm -rf "$work"
mkdir -p "$work/home"
cd "$work"
# view3dscene keeps its settings and its log under the home folder: a fresh one per run.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share"
unset WAYLAND_DISPLAY

# Turning on pointing rather than on a click: with a click both collapsing and turning the
# subtree, it would turn while hidden and come back at another angle (conetree warns so too).
QUORBEL_DATA_DIR="$source_dir/data" "$conetree" "$source_dir/examples/input.txt" -o world.wrl \
  --hud --rotate --color-leaf --readable --size-unit KB --rotate-on over 2>conetree.err ||
  { cat conetree.err >&2; die "conetree failed"; }
# A probe of the test's own writes every angle the root's RotateProto sends, with its time, to
# view3dscene's log, where a resumed turn can be seen to go on from where it stopped.
cat >>world.wrl <<'PROBE'
DEF TestProbe Script {
  eventIn SFRotation turned
  url "castlescript:
function turned(value, timestamp)
  writeln('turned ' + string(vector_get(value, 3)) + ' at ' + string(timestamp))
"
}
ROUTE Rotate0.set_rotation TO TestProbe.turned
PROBE

# Xvfb picks a free display number itself and writes it to the descriptor.
exec 3>display
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >xvfb.log 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s display ] && break
  kill -0 $xvfb_pid 2>/dev/null || { cat xvfb.log >&2; die "Xvfb did not start"; }
  sleep 0.1
done
[ -s display ] || die "Xvfb gave no display number within 10 s"
export DISPLAY=":$(cat display)"

snap() { xwd -root -silent >"$1.xwd"; }

# Screenshots 0.3 s apart until two agree: the picture has stopped changing.
settle() {
  local name=$1 limit=$2 i
  snap "$name"
  for ((i = 0; i < limit * 10 / 3; ++i)); do
    sleep 0.3
    mv "$name.xwd" "$name.prev.xwd"
    snap "$name"
    if shots same "$name.prev.xwd" "$name.xwd"; then
      rm -f "$name.prev.xwd"
      return 0
    fi
  done
  return 1
}

# view3dscene finds what is under the pointer one motion late (its very first finding, at the
# window's centre, before the pointer has been seen): every move ends with a one-pixel nudge,
# and the pointer waits outside the window until the first one.
point() {
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool mousemove $(($1 + 1)) "$2"
  sleep 0.15
}

xdotool mousemove $((screen_w - 10)) $((screen_h - 10))
view3dscene -H --hide-menu --geometry "${win_w}x${win_h}+0+0" world.wrl >view3dscene.out 2>&1 &
viewer_pid=$!
# Should this script be killed without a chance to clean up, the two programs go with it.
(
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  kill $viewer_pid $xvfb_pid
) >/dev/null 2>&1 &
watch_pid=$!

# ---- the first view ------------------------------------------------------------------------
say "view3dscene started"
# First a black window, then "Loading...", then the world: wait for the spheres.
count=0
for _ in $(seq 120); do
  kill -0 $viewer_pid 2>/dev/null || { cat view3dscene.out >&2; fail "view3dscene quit"; }
  snap first
  found=$(shots spheres first.xwd) || fail "cannot read the screenshot"
  read -r count _ <<<"$found"
  [ "$count" -gt 0 ] && break
  sleep 0.5
done
[ "$count" -gt 0 ] || fail "view3dscene showed no tree within 60 s"
say "view3dscene drew"
settle first 20 || fail "the first view kept changing for 20 s"
say "the first view is still"
log="$HOME/.config/view3dscene/view3dscene.log"
cp "$log" view3dscene.log 2>/dev/null || fail "view3dscene wrote no log at $log"
# Every script runs in CastleScript, the first of its urls, so view3dscene has nothing to say
# about the world: no JavaScript skipped, no CastleScript that does not parse, no script left
# without a language.
if grep 'Warning: X3D' view3dscene.log; then
  fail "view3dscene complained about the world"
fi

found=$(shots spheres first.xwd) || fail "cannot read the first view"
read -r count root_x root_y left top right bottom <<<"$found"
[ "$count" -ge 5 ] || fail "expected the spheres of at least 5 directories, found $count"
say "$count directory spheres; the root at ($left,$top)-($right,$bottom)"
found=$(shots hud first.xwd) || fail "cannot read the first view"
read -r hud_pixels _ hud_top _ hud_bottom <<<"$found"
[ "$hud_pixels" -gt 0 ] || fail "no head-up display text in the first view"
children_box="$right 0 $win_w $win_h"
root_half="$left $top $(((left + right) / 2)) $bottom"

# ---- pointing: the head-up display names the root, its subtree starts turning --------------
point "$root_x" "$root_y"
sleep 0.7
snap pointed
changed=$(shots hud-diff first.xwd pointed.xwd) || fail "cannot compare the pictures"
found=$(shots hud pointed.xwd) || fail "cannot read the picture"
read -r _ _ top2 _ bottom2 <<<"$found"
[ "$changed" -gt 50 ] || fail "pointing at the root left the head-up display as it was"
# The root's name and size are two lines where the first view's title is one.
[ $((bottom2 - top2)) -gt $((3 * (hud_bottom - hud_top) / 2)) ] ||
  fail "the head-up display does not show two lines (rows $top2-$bottom2, first $hud_top-$hud_bottom)"
say "pointing at the root changed $changed pixels of the head-up display"
sleep 0.5
snap turning
turned=$(shots diff pointed.xwd turning.xwd $children_box) || fail "cannot compare the pictures"
[ "$turned" -gt 200 ] || fail "the root's subtree does not turn ($turned pixels changed in 0.5 s)"

# ---- pointing away and back: the turning stops ----------------------------------------------
point $((win_w - 10)) $((win_h - 10))
point "$root_x" "$root_y"
settle still 10 || fail "the root's subtree still turns after pointing at the root again"
say "the subtree turned ($turned pixels in 0.5 s) and stopped"

# ---- a click collapses the subtree, a second click brings it back -------------------------
xdotool click 1
settle collapsed 10 || fail "the picture kept changing after the first click"
found=$(shots spheres collapsed.xwd) || fail "cannot read the picture"
read -r left_over _ <<<"$found"
[ "$left_over" -eq 1 ] || fail "after the first click $left_over directory spheres show, expected the root only"
gone=$(shots diff still.xwd collapsed.xwd $children_box) || fail "cannot compare the pictures"
[ "$gone" -gt 1000 ] || fail "the first click changed only $gone pixels right of the root"
kept=$(shots diff still.xwd collapsed.xwd $root_half) || fail "cannot compare the pictures"
[ "$kept" -eq 0 ] || fail "the first click changed $kept pixels of the root itself"
say "the first click hid the subtree ($gone pixels)"

xdotool click 1
settle expanded 10 || fail "the picture kept changing after the second click"
shots same still.xwd expanded.xwd ||
  fail "after the second click $(shots diff still.xwd expanded.xwd 0 0 $win_w $win_h) pixels differ from before the first"
say "the second click brought the subtree back as it was"

# ---- pointing away and back twice: the turning goes on from where it stopped ---------------
point $((win_w - 10)) $((win_h - 10))
point "$root_x" "$root_y"
sleep 0.7
point $((win_w - 10)) $((win_h - 10))
point "$root_x" "$root_y"
settle resumed 10 || fail "the root's subtree still turns after pointing at the root again"
cp "$log" view3dscene.log
# The two turns and the long pause of the clicks between them: the angle after the pause must
# be the angle before it plus what the first frame of the new turn adds (the angle is kept
# below 2 pi; an angle that followed the clock would have jumped by the pause's seconds).
verdict=$(awk '
  /CastleScript: Writeln: turned / {
    angle = $4; time = $6
    if (n > 0 && time - last_time > gap) { gap = time - last_time; before = last_angle; after = angle }
    last_angle = angle; last_time = time; ++n
  }
  END {
    if (n < 10 || gap < 1) { print "no pause between two turns (" n " angles)"; exit }
    two_pi = 6.2831853; step = after - before
    while (step < 0) step += two_pi
    if (step > 0.5) { printf "the turn resumed at %.3f after stopping at %.3f\n", after, before; exit }
    printf "ok %.3f %.3f %.1f\n", before, after, gap
  }' view3dscene.log)
case $verdict in
  ok*) read -r _ before after pause <<<"$verdict"
       say "the turn stopped at $before rad and resumed at $after rad after $pause s" ;;
  *) fail "$verdict" ;;
esac

say "passed"
