#!/usr/bin/env bash
# Writes a MIF/MID pair of about a million POINT objects with six attribute
# fields for the load and memory benchmarks: the demo's world cities repeated
# with jittered coordinates, each copy with its own id, elevation and date.
# Deterministic: the same count gives the same bytes.
#
#   bench/make-million-points.sh [OUTPUT.mif] [POINTS]
#
# Default: build/bench-data/million-points.mif of 1,000,000 points or a
# little more (whole copies of the cities; the MID file goes beside it).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/bench-data/million-points.mif}"
target="${2:-1000000}"
mid="${out%.*}.mid"
cities="$here/demo/maps/wldcty25_ll"
mkdir -p "$(dirname "$out")"

awk -v target="$target" -v midfile="$mid" -v citymif="$cities.mif" -v citymid="$cities.mid" '
function rnd(lo, hi) { return lo + (hi - lo) * rand() }
function clamp(v, lo, hi) { return v < lo ? lo : (v > hi ? hi : v) }
BEGIN {
  srand(11)
  n = 0
  while ((getline line < citymif) > 0) {
    if (line ~ /^Point /) { split(line, f, " "); x[n] = f[2]; y[n] = f[3] }
    else if (line ~ /^ *Symbol /) { sym[n++] = line }
  }
  m = 0
  while ((getline line < citymid) > 0) rec[m++] = line
  if (n == 0 || n != m) { print "cities: " n " points but " m " records" > "/dev/stderr"; exit 1 }

  print "Version 300"
  print "Charset \"WindowsLatin1\""
  print "Delimiter \",\""
  print "CoordSys Earth Projection 1, 104"
  print "Columns 6"
  print "  name Char(40)"
  print "  country Char(40)"
  print "  population Integer"
  print "  id Integer"
  print "  elevation Float"
  print "  founded Date"
  print "Data"
  print ""
  id = 0
  for (copy = 0; id < target; copy++)
    for (i = 0; i < n; i++) {
      printf("Point %.6f %.6f\n%s\n", clamp(x[i] + rnd(-0.5, 0.5), -180, 180),
             clamp(y[i] + rnd(-0.5, 0.5), -90, 90), sym[i])
      printf("%s,%d,%.1f,%d%02d%02d\n", rec[i], ++id, rnd(-50, 4000),
             int(rnd(1800, 2024)), int(rnd(1, 13)), int(rnd(1, 29))) > midfile
    }
}' > "$out"

echo "$out: $(du -m "$out" | cut -f1) MB, $(wc -l < "$mid") records in $mid"
