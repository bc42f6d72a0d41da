"""The pole tide's size at a few stations, and what real polar motion changes in the
precise solid tide, over the last year of an EOP 14 C04 file.

Prints the table that the README and the GNSS guide show.  With --check FILE..., it
exits 1 unless every FILE holds the table as printed, so that the figures in the text
are the ones this build computes.

The C04 file is the one Debian's python3-astropy ships; its values end on 2022-11-29,
so the year is 2022 up to 2022-11-27 (four-point interpolation wants a day on each
side); --c04 and --year measure another file and year.  Polar motion's effect compares the precise ephemeris with the file against the
same file with x_p = y_p = 0, so that UT1 is the same in both.
"""
import argparse
import pathlib
import sys
import tempfile

import numpy as np

import orvadel

C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"

STATIONS = [  # name, latitude, east longitude (degrees)
    ("Onsala", 57.3958, 11.9264),
    ("Wettzell", 49.1440, 12.8789),
    ("Hartebeesthoek", -25.8897, 27.6861),
    ("Kokee Park", 22.1263, -159.6650),
    ("McMurdo", -77.8383, 166.6693),
    ("0° N, 0° E", 0.0, 0.0),
]

# The year measured by default, up to the last day with a neighbour on each side.
YEAR, LAST_2022 = 2022, np.datetime64("2022-11-27")


def without_polar_motion(text, year):
    """The C04 text with x_p and y_p set to zero from the year before the one measured."""
    lines = []
    for line in text.splitlines(True):
        # Columns: year, month, day (3I4), MJD (I7), then x and y (2F11.6).
        if line[:4].isdigit() and int(line[:4]) >= year - 1:
            line = line[:19] + "%11.6f%11.6f" % (0.0, 0.0) + line[41:]
        lines.append(line)
    return "".join(lines)


def largest(d):
    """Largest |up| and largest horizontal length of (..., 3) north, east, up."""
    return np.abs(d[..., 2]).max(), np.hypot(d[..., 0], d[..., 1]).max()


def table(path, year):
    text = pathlib.Path(path).read_text()
    eop = orvadel.read_eop(path)
    with tempfile.TemporaryDirectory() as tmp:
        flat = pathlib.Path(tmp) / "c04-no-polar-motion.txt"
        flat.write_text(without_polar_motion(text, year))
        still = orvadel.read_eop(str(flat))
    first = np.datetime64("%04d-01-01" % year)
    last = LAST_2022 if year == YEAR else np.datetime64("%04d-01-01" % (year + 1))
    t = np.arange(first, last, np.timedelta64(6, "h"))
    rows = ["| station | pole tide, up (mm) | pole tide, horizontal (mm) "
            "| polar motion in the precise tide, up (µm) | horizontal (µm) |",
            "|---|---|---|---|---|"]
    for name, lat, lon in STATIONS:
        up, across = largest(orvadel.pole_tide(t, lat, lon, scale="utc", eop=eop))
        precise = orvadel.tide(t, lat, lon, scale="utc", ephemeris="precise", eop=eop)
        fixed = orvadel.tide(t, lat, lon, scale="utc", ephemeris="precise", eop=still)
        pm_up, pm_across = largest(precise - fixed)
        rows.append("| %s | %.1f | %.1f | %.2f | %.2f |"
                    % (name, 1e3 * up, 1e3 * across, 1e6 * pm_up, 1e6 * pm_across))
    return "\n".join(rows) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--c04", default=C04, help="the EOP 14 C04 file (default: astropy's)")
    p.add_argument("--year", type=int, default=YEAR, help="the year measured (default 2022)")
    p.add_argument("--check", nargs="+", metavar="FILE",
                   help="require each FILE to hold the table as printed")
    args = p.parse_args()
    t = table(args.c04, args.year)
    if not args.check:
        sys.stdout.write(t)
        return 0
    missing = [f for f in args.check if t not in pathlib.Path(f).read_text()]
    for f in missing:
        print("%s does not hold the pole tide's table as this build computes it:\n%s"
              % (f, t), file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
