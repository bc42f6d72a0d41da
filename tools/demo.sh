#!/bin/sh
# make run: the solid Earth tide at a sample station for a sample day, as a table of
# hourly rows, with the full series written as CSV and a plot as SVG.
#   sh tools/demo.sh BUILD_DIR
set -eu
build=${1:-build}
tool="$build/tools/orvadel"
out="$build/demo"
mkdir -p "$out"

# A geodetic observatory in Bavaria, on a day within the library's leap-second table.
date=2009-04-13
lat=49.1449
lon=12.8782

"$tool" --version
echo
echo "\$ orvadel series $date $lat $lon --format table --step 60 --plot $out/series.svg"
"$tool" series "$date" "$lat" "$lon" --format table --step 60 --plot "$out/series.svg"
"$tool" series "$date" "$lat" "$lon" > "$out/series.csv"
echo
echo "all 1441 samples (CSV, metres): $out/series.csv"
echo "plot of north, east and up:     $out/series.svg"
