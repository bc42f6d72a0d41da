#!/usr/bin/env python3
"""Example host in Python over plain ctypes (no numpy): the one-day tide series of a
station, printed in full.

    python3 series.py [path/to/liborvadel.so]

The library is the path given, else $ORVADEL_LIBRARY, else liborvadel.so.1 from the
system loader.  Prints 1441 lines, one per minute from 0h to 24h (GPS) of 13 April 2009
at latitude 48.2 degrees, longitude 16.37 degrees east: seconds, north, east, up
(metres), each with 17 significant digits so that it reads back as the same double.
"""
import ctypes
import os
import sys

ROWS = 1441


def load(argv):
    path = argv[1] if len(argv) > 1 else os.environ.get("ORVADEL_LIBRARY", "liborvadel.so.1")
    try:
        lib = ctypes.CDLL(path)
    except OSError as err:
        sys.exit(f"series.py: cannot load the orvadel library from {path!r}: {err}")
    # Every argument goes by address; without argtypes and restype ctypes would guess
    # (and take the result for an int).
    int_p = ctypes.POINTER(ctypes.c_int32)
    double_p = ctypes.POINTER(ctypes.c_double)
    lib.calctide_.argtypes = [int_p, int_p, int_p, double_p, double_p, int_p, double_p]
    lib.calctide_.restype = None
    return lib


def main(argv):
    lib = load(argv)
    year, month, day = ctypes.c_int32(2009), ctypes.c_int32(4), ctypes.c_int32(13)
    lat_deg = ctypes.c_double(48.2)
    lon_deg = ctypes.c_double(16.37)  # in-out: written back only outside [0, 360)
    store = ctypes.c_int32(1)
    series = (ctypes.c_double * (4 * ROWS))()
    lib.calctide_(ctypes.byref(year), ctypes.byref(month), ctypes.byref(day),
                  ctypes.byref(lat_deg), ctypes.byref(lon_deg), ctypes.byref(store), series)

    # Column by column: row k of column c (0 seconds, 1 north, 2 east, 3 up) is
    # series[c * 1441 + k].
    out = sys.stdout
    for k in range(ROWS):
        out.write("%.17g %.17g %.17g %.17g\n" % tuple(series[c * ROWS + k] for c in range(4)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
