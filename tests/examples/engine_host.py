#!/usr/bin/env python3
"""Checks the engine's example host against the C example host of calctide_: its station
series is the same 1441 rows, the times to the last bit and the displacements within
1e-12 m (the engine takes the sines and cosines of a geodetic point's latitude and
longitude from the library's kernel, calctide_ from the C library), and the centre of its
grid, at 12:00, is its own series' row of 43200 s to the last bit.

    engine_host.py REFERENCE_EXE ENGINE_EXE
"""
import math
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import series_output as so  # noqa: E402


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    reference = so.parse_rows(so.run([argv[1]]), "reference")
    so.check_reference(reference)
    series = so.parse_rows(so.run([argv[2], "series"]), "engine series")
    so.compare(reference, series, "engine series", tolerance=so.DISPLACEMENT_TOLERANCE_M)

    grid = [so.numbers(line) for line in so.run([argv[2], "grid"]).splitlines() if line.strip()]
    if len(grid) != 9 or any(len(row) != 5 for row in grid):
        sys.exit(f"engine grid: expected 9 rows of 5 numbers, got {grid!r}")
    lats = sorted({row[0] for row in grid})
    lons = sorted({row[1] for row in grid})
    if len(lats) != 3 or len(lons) != 3:
        sys.exit(f"engine grid: not a 3 x 3 grid: latitudes {lats}, longitudes {lons}")
    for row in grid:
        if not all(math.isfinite(v) for v in row) or max(abs(v) for v in row[2:]) > 0.5:
            sys.exit(f"engine grid: implausible row {row}")
    centre = [row for row in grid if row[0] == 48.2 and row[1] == 16.37]
    noon = [row for row in series if row[0] == 43200.0]
    if len(centre) != 1 or centre[0][2:] != noon[0][1:]:
        sys.exit(f"engine grid: the centre {centre} is not the series at 12:00 {noon}")
    print(f"engine host: the series is the C host's within {so.DISPLACEMENT_TOLERANCE_M:g} m, "
          "the grid's centre the series' to the last bit")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
