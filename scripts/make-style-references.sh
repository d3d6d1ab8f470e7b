#!/bin/sh
# Makes the style chart and its reference pictures again: tests/data/styles/
# (chart.mif, chart.mid, chart-captions.mif, chart-full.png, chart-basic.png)
# and the README's pictures docs/style-chart-full.png and
# docs/style-chart-basic.png. Run it only on purpose, after a deliberate
# change of how styles are drawn, and look at every picture before
# committing it: the test compares against them pixel for pixel.
#
#   scripts/make-style-references.sh [BUILD_DIR]   (default build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
export QT_QPA_PLATFORM=offscreen

scripts/make-style-chart.py tests/data/styles
cmake --build "$build" --target objects_tests lumara
LUMARA_WRITE_STYLE_REFERENCES=1 "$build/bin/objects_tests" --gtest_filter='StyleChart.*'

for look in basic full; do
  "$build/bin/lumara" render tests/data/styles/chart.mif tests/data/styles/chart-captions.mif \
    --style "$look" --size 720x720 --center 360,-360 --zoom 0.5 -o "docs/style-chart-$look.png"
done
echo "written: tests/data/styles/chart-*.png docs/style-chart-*.png (look at them)"
