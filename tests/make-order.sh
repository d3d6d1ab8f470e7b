#!/usr/bin/env bash
# The front door under parallel make: every documented target that configures
# must wait for the set-up, whatever -j says, and the suites must treat "no
# tests found" as an error. Runs each target with -j in a scratch copy of the
# Makefile, with a slow stand-in set-up script and stand-in cmake and ctest
# that record whether they ran before the set-up had finished. Nothing real is
# installed, configured or built.
#
#   tests/make-order.sh [MAKEFILE]     (default: the project's Makefile)
set -euo pipefail

Root=$(cd "$(dirname "$0")/.." && pwd)
Makefile=$(realpath "${1:-$Root/Makefile}")
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

# Stand-ins. The set-up takes a moment and then leaves a mark; cmake and
# ctest log each call, flagged EARLY when the mark is not there yet. A
# configure writes build.ninja as the real one would.
mkdir -p "$Work/stand-ins"
cat >"$Work/stand-ins/install-deps.sh" <<'SH'
#!/usr/bin/env bash
echo "deps started" >>"$ORDER_LOG"
sleep 1
touch "$DEPS_DONE"
echo "deps done" >>"$ORDER_LOG"
SH
cat >"$Work/stand-ins/tool" <<'SH'
#!/usr/bin/env bash
name=$(basename "$0")
if [[ -e "$DEPS_DONE" ]]; then when=after; else when=EARLY; fi
echo "$when $name $*" >>"$ORDER_LOG"
if [[ $name == LumaraDemo ]]; then echo "demo platform=${QT_QPA_PLATFORM:-}" >>"$ORDER_LOG"; fi
if [[ $name == cmake && $1 == -S ]]; then
  while [[ $# -gt 0 && $1 != -B ]]; do shift; done
  mkdir -p "$2" && touch "$2/build.ninja"
fi
SH
chmod +x "$Work/stand-ins/install-deps.sh" "$Work/stand-ins/tool"
mkdir -p "$Work/bin"
ln -s ../stand-ins/tool "$Work/bin/cmake"
ln -s ../stand-ins/tool "$Work/bin/ctest"
ln -s ../stand-ins/tool "$Work/bin/designer"

fail() { echo "FAIL: $*"; }

# One target on a fresh checkout: no build directories, nothing set up yet.
# Programs the recipes run after building are stand-ins too.
check() {
  local jobs=$1 target=$2
  local name=${target:-default}
  local tree="$Work/tree-$jobs-${name// /-}"
  mkdir -p "$tree/scripts" "$tree/fuzz" "$tree/demo" "$tree/bench" "$tree/build/bin" "$tree/build-fuzz/bin"
  cp "$Makefile" "$tree/Makefile"
  cp "$Work/stand-ins/install-deps.sh" "$tree/scripts/install-deps.sh"
  touch "$tree/fuzz/FuzzSample.cpp"
  cp "$Work/stand-ins/tool" "$tree/build/bin/lumara_bench"
  cp "$Work/stand-ins/tool" "$tree/bench/figures.sh"
  cp "$Work/stand-ins/tool" "$tree/build/bin/LumaraDemo"
  cp "$Work/stand-ins/tool" "$tree/build-fuzz/bin/FuzzSample"
  local log="$tree/order.log"
  : >"$log"
  # A make running this script must not hand its job server or settings down.
  if ! (cd "$tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u BUILD_DIR -u SANITIZE_DIR \
    -u FUZZ_DIR -u CMAKE_FLAGS -u JOBS -u QT_QPA_PLATFORM PATH="$Work/bin:$PATH" ORDER_LOG="$log" \
    DEPS_DONE="$tree/deps.done" DESIGNER="$Work/bin/designer" FUZZ_SECONDS=1 make -s "-j$jobs" $target >"$tree/make.out" 2>&1); then
    fail "make -j$jobs $target failed: $(tail -5 "$tree/make.out")"
    return
  fi
  local what="make -j$jobs ${target:-(default)}"
  grep -q '^deps done' "$log" || fail "$what never ran the set-up"
  grep -q ' cmake -S ' "$log" || fail "$what never configured"
  if grep -q '^EARLY' "$log"; then
    fail "$what ran before the set-up finished:$(grep '^EARLY' "$log" | sed 's/^EARLY/\n   /')"
  fi
  # The demo starts once built, on the user's display.
  if [[ $target == demo ]]; then
    if ! grep -q ' LumaraDemo' "$log"; then
      fail "$what never started the demo"
    elif ! sed -n '/ cmake --build /,$p' "$log" | grep -q ' LumaraDemo'; then
      fail "$what started the demo before building it"
    fi
    grep -q '^demo platform=offscreen' "$log" && fail "$what runs the demo offscreen"
  fi
  if grep -q ' ctest ' "$log" && grep ' ctest ' "$log" | grep -vq -- '--no-tests=error'; then
    fail "$what runs ctest without --no-tests=error"
  fi
  return 0
}

# Every phony target but those that configure nothing (so a new one, such as
# a demo, is checked from the day it is added), the default, and two at once.
mapfile -t Targets < <(sed -n 's/^\.PHONY:[[:space:]]*//p' "$Makefile" | tr -s ' \t' '\n' |
  grep -vxE 'clean|format|deps|')
[[ ${#Targets[@]} -gt 0 ]] || { echo "FAIL: no .PHONY targets found in $Makefile"; exit 1; }
Targets+=("test sanitize" "")

# The checks are independent (each has its own tree and log): run them at once.
Run=0
for jobs in 2 8; do
  for target in "${Targets[@]}"; do
    Run=$((Run + 1))
    check "$jobs" "$target" >"$Work/result-$Run" &
  done
done
wait
cat "$Work"/result-*
Failures=$(cat "$Work"/result-* | grep -c '^FAIL' || true)
if [[ $Failures -gt 0 ]]; then
  echo "$Failures failures with $Makefile"
  exit 1
fi
Checked=$(printf "'make %s', " "${Targets[@]}" | sed "s/'make '/'make'/")
echo "With -j2 and -j8 each waited for the set-up: ${Checked%, }"
