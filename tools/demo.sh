#!/bin/sh
# make run: the solid Earth tide at a sample station for a sample day, as a table of
# hourly rows (the full series as CSV and a plot as SVG beside it), then over a small
# grid around it, written as GeoTIFF with a PNG preview of the up component.
#   sh tools/demo.sh BUILD_DIR
set -eu
build=${1:-build}
tool="$build/tools/orvadel"
out="$build/demo"
mkdir -p "$out"

# A geodetic observatory in Bavaria.
date=2009-04-13
lat=49.1449
lon=12.8782

show() {
  echo "\$ orvadel $*"
  "$tool" "$@"
}

"$tool" --version
echo
show series "$date" "$lat" "$lon" --format table --step 1h --plot "$out/series.svg"
"$tool" series "$date" "$lat" "$lon" > "$out/series.csv"
echo
echo "all 1441 samples (CSV, metres): $out/series.csv"
echo "plot of north, east and up:     $out/series.svg"
echo
show grid --bbox 47 10 52 16 --spacing 0.05 --at "${date}T12:00" -o "$out/grid.tif"
echo "north, east and up at noon over 120 x 100 pixels (GeoTIFF, metres): $out/grid.tif"
if command -v gdal_translate >/dev/null 2>&1; then
  # Band 3 is up, its lowest value black and its highest white, four times enlarged.
  gdal_translate -q -of PNG -ot Byte -a_nodata none -b 3 -scale -outsize 400% 400% \
    "$out/grid.tif" "$out/grid.png"
  rm -f "$out/grid.png.aux.xml"
  echo "preview of up (PNG, lowest black, highest white):                  $out/grid.png"
fi
