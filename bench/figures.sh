#!/usr/bin/env bash
# The scale figures in one place, after the benchmarks of `make bench`:
# for the million-point file and the large region file, the whole `lumara
# info` process (wall time and peak memory) and the load's own time and heap
# per object and per vertex; the paint of a million towns at 1920 x 1080 and
# the picks after it; and GDAL's read of the same files when GDAL is there.
# Writes the data files first when they are missing (deterministic scripts).
#
#   bench/figures.sh          BUILD_DIR=build, RUNS=3 fresh processes a side
#
# Needs the command line and lumara_bench built in BUILD_DIR.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${BUILD_DIR:-$here/build}")"
runs="${RUNS:-3}"
# The load benchmarks look for the data files under build/ of the repository.
data="$here/build/bench-data"
regions="$data/large.mif"
points="$data/million-points.mif"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

[[ -x "$build/bin/lumara" && -x "$build/bin/lumara_bench" ]] ||
  { echo "No lumara or lumara_bench in $build/bin: build them first." >&2; exit 1; }
[[ -f "$regions" ]] || "$here/bench/make-large-mif.sh" "$regions"
[[ -f "$points" ]] || "$here/bench/make-million-points.sh" "$points"

echo
echo "== Whole process: lumara info (median of $runs runs; peak resident memory)"
for file in "$points" "$regions"; do
  cat "$file" "${file%.*}.mid" > /dev/null # a warm page cache, as for GDAL below
  times=()
  for ((run = 0; run < runs; run++)); do
    times+=("$( { /usr/bin/time -f '%e %M' "$build/bin/lumara" info "$file" > /dev/null; } 2>&1 | tail -1)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v f="$(basename "$file")" '
    { t[NR] = $1; m[NR] = $2 }
    END { i = int((NR + 1) / 2); printf "  %-22s %7.3f s  %7.1f MB peak\n", f, t[i], m[i] / 1024 }'
done

echo
echo "== Load, bytes per object and vertex, paint, pick and rectangle selection (lumara_bench)"
"$build/bin/lumara_bench" --benchmark_min_time=0.2 \
  --benchmark_filter='BM_LoadMif/(large|million-points)\.mif|BM_PaintTowns/1000000|BM_PickAfterPaint/1000000|BM_FirstPickAfterPaint|BM_SelectInRect|BM_FirstSelectInRect' \
  2>/dev/null

echo
echo "== GDAL's read of the same files (bench/compare-gdal.sh)"
for file in "$regions" "$points"; do
  BUILD_DIR="$build" RUNS="$runs" "$here/bench/compare-gdal.sh" "$file" ||
    echo "  (no comparison for $(basename "$file"))"
done
