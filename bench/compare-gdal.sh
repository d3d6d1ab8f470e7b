#!/usr/bin/env bash
# Times reading one MIF/MID pair by LumaraLib against GDAL, both doing the
# same work in the same way: a fresh process that reads every object with its
# geometry and attribute record and prints what it read. LumaraLib's side is
# `lumara info`; GDAL's is a small program over its C API that walks every
# feature, every vertex and every field. Both must read the same numbers of
# objects, vertices and columns, or the comparison fails. Installs nothing:
# without GDAL (gdal-config and its headers, Debian's libgdal-dev) it says so
# and stops.
#
#   bench/compare-gdal.sh [FILE.mif]        RUNS=7 runs of each side (default 5)
#
# Default file: build/bench-data/large.mif (bench/make-large-mif.sh writes it).
# Needs the command line built (make build). The runs of the two sides
# alternate, from a warm page cache, and the medians are compared.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
file="$(realpath "${1:-$build/bench-data/large.mif}")"
runs="${RUNS:-5}"
lumara="$build/bin/lumara"

if ! command -v gdal-config >/dev/null 2>&1 || [[ ! -f "$(gdal-config --prefix)/include/gdal/gdal.h" && ! -f /usr/include/gdal/gdal.h ]]; then
  echo "GDAL is not installed (gdal-config and headers, e.g. Debian's libgdal-dev): nothing to compare."
  exit 0
fi
[[ -f "$file" ]] || { echo "No file $file: run bench/make-large-mif.sh first." >&2; exit 1; }
[[ -x "$lumara" ]] || { echo "No $lumara: run make build first." >&2; exit 1; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not $runs." >&2; exit 1; }

work="$build/bench-gdal"
mkdir -p "$work"
cat > "$work/gdal_read_mif.cpp" <<'CPP'
// Reads a vector file fully with GDAL's C API and prints what it read, in
// the words `lumara info` uses.
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>

static long long Vertices = 0;
static double Sum = 0;

static void Walk(OGRGeometryH Geometry) {
  const int Count = OGR_G_GetGeometryCount(Geometry);
  if (Count > 0) {
    for (int Index = 0; Index < Count; ++Index) Walk(OGR_G_GetGeometryRef(Geometry, Index));
    return;
  }
  const int Points = OGR_G_GetPointCount(Geometry);
  for (int Index = 0; Index < Points; ++Index) Sum += OGR_G_GetX(Geometry, Index) + OGR_G_GetY(Geometry, Index);
  Vertices += Points;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  GDALAllRegister();
  GDALDatasetH Dataset = GDALOpenEx(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!Dataset) return 1;
  long long Features = 0, Columns = 0;
  for (int L = 0; L < GDALDatasetGetLayerCount(Dataset); ++L) {
    OGRLayerH Layer = GDALDatasetGetLayer(Dataset, L);
    Columns += OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(Layer));
    OGR_L_ResetReading(Layer);
    while (OGRFeatureH Feature = OGR_L_GetNextFeature(Layer)) {
      ++Features;
      for (int F = 0; F < OGR_F_GetFieldCount(Feature); ++F)
        Sum += static_cast<double>(OGR_F_GetFieldAsString(Feature, F)[0]);
      if (OGRGeometryH Geometry = OGR_F_GetGeometryRef(Feature)) Walk(Geometry);
      OGR_F_Destroy(Feature);
    }
  }
  GDALClose(Dataset);
  std::printf("  objects   %lld\n  vertices  %lld\n  fields    %lld\n  (checksum %g)\n", Features,
              Vertices, Columns, Sum);
  return 0;
}
CPP
reader="$work/gdal_read_mif"
c++ -O2 -std=c++17 $(gdal-config --cflags) "$work/gdal_read_mif.cpp" -o "$reader" $(gdal-config --libs)

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ours_side() { "$lumara" info "$file"; }
gdal_side() { "$reader" "$file"; }

mid="${file%.*}.mid"
bytes=$(( $(stat -c %s "$file") + $( [[ -f "$mid" ]] && stat -c %s "$mid" || echo 0) ))
cat "$file" "$mid" > /dev/null 2>&1 || true # warm the page cache

# What each side read (these runs warm both programs up too).
ours_out=$(ours_side 2>/dev/null) || { echo "lumara info failed on $file" >&2; exit 1; }
gdal_out=$(gdal_side 2>/dev/null) || { echo "GDAL could not read $file" >&2; exit 1; }
count() { awk -v key="$1" '$1 == key { print $2; exit }' <<<"$2"; }
status=0
printf '%-10s %12s %12s\n' "" LumaraLib GDAL
for key in objects vertices fields; do
  o=$(count "$key" "$ours_out")
  g=$(count "$key" "$gdal_out")
  mark=""
  if [[ -z "$o" || "$o" != "$g" ]]; then mark="  DIFFERENT"; status=1; fi
  printf '%-10s %12s %12s%s\n' "$key" "${o:-?}" "${g:-?}" "$mark"
done
if [[ $status -ne 0 ]]; then
  echo "The two sides did not read the same file contents: no timing compared." >&2
  exit 1
fi

# Wall time of one fresh process, in seconds.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

ours_times=() gdal_times=()
for ((run = 0; run < runs; run++)); do # alternate: the machine's load falls on both
  ours_times+=("$(seconds ours_side)")
  gdal_times+=("$(seconds gdal_side)")
done
ours=$(printf '%s\n' "${ours_times[@]}" | median)
gdal=$(printf '%s\n' "${gdal_times[@]}" | median)

awk -v g="$gdal" -v o="$ours" -v b="$bytes" -v f="$(basename "$file")" -v r="$runs" \
    -v v="$(gdal-config --version)" 'BEGIN {
  printf "%s, %.1f MB (MIF and MID), median of %d fresh processes each\n", f, b / 1048576, r
  printf "  GDAL %s: %8.3f s  %7.1f MB/s\n", v, g, b / 1048576 / g
  printf "  LumaraLib:  %8.3f s  %7.1f MB/s\n", o, b / 1048576 / o
  printf "  LumaraLib is %.2f times as fast as GDAL\n", g / o
}'
