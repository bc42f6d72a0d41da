"""Reading and comparing the printed daily series of the example hosts."""
import math
import pathlib
import struct
import subprocess
import sys

# The displacement contract (tests/support/tolerance.py, from the C++ tests' header).
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from tolerance import DISPLACEMENT_TOLERANCE_M  # noqa: E402

ROWS = 1441


def run(cmd, env=None, cwd=None):
    """Runs a host and returns its standard output; stops the test if it fails."""
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                          cwd=cwd)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({proc.returncode}):\n{proc.stdout}{proc.stderr}")
    return proc.stdout


def numbers(line):
    """The numeric tokens of a line (words such as 'north' or 's' are skipped)."""
    values = []
    for token in line.replace(",", " ").split():
        try:
            values.append(float(token))
        except ValueError:
            pass
    return values


def parse_rows(text, what):
    """Lines of four numbers: seconds, north, east, up."""
    rows = []
    for n, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        values = numbers(line)
        if len(values) != 4:
            sys.exit(f"{what}, line {n}: expected 4 numbers, got {line!r}")
        rows.append(values)
    return rows


def bits(x):
    return struct.pack("<d", x)


def same(a, b):
    """Bit-identical, or both NaN."""
    return (math.isnan(a) and math.isnan(b)) or bits(a) == bits(b)


def describe(x):
    return f"{x!r} ({x.hex()})"


def check_reference(rows):
    """Properties every full series of a day inside the leap-second table has."""
    if len(rows) != ROWS:
        sys.exit(f"reference: {len(rows)} rows, expected {ROWS}")
    for k, row in enumerate(rows):
        if row[0] != 60.0 * k:
            sys.exit(f"reference row {k}: time {row[0]!r}, expected {60 * k}")
        if not all(math.isfinite(v) for v in row[1:]):
            sys.exit(f"reference row {k}: non-finite displacement {row}")
    # The solid Earth tide moves a station by at most a few decimetres vertically and
    # less sideways; over a whole day at mid-latitude the vertical swing is several
    # centimetres at least.
    up = [row[3] for row in rows]
    horizontal = [abs(v) for row in rows for v in row[1:3]]
    if max(abs(v) for v in up) > 0.6 or max(horizontal) > 0.3:
        sys.exit("reference: displacement beyond the size of the solid Earth tide")
    if max(up) - min(up) < 0.05:
        sys.exit("reference: the vertical hardly moves over the day")


def compare(reference, candidate, what, by_time=False, tolerance=0.0):
    """Every candidate row equals the reference row of the same time to the last bit
    (the displacements within tolerance metres when it is not 0).  With by_time the
    candidate may hold a subset of the rows."""
    if not by_time and len(candidate) != len(reference):
        sys.exit(f"{what}: {len(candidate)} rows, the reference has {len(reference)}")
    mismatches = []
    for n, row in enumerate(candidate):
        k = n
        if by_time:
            k = int(row[0] // 60)
            if row[0] != 60.0 * k or not 0 <= k < len(reference):
                sys.exit(f"{what}: row {n} has time {row[0]!r}, not a minute of the day")
        for c, name in enumerate(("seconds", "north", "east", "up")):
            if c > 0 and tolerance > 0.0 and abs(row[c] - reference[k][c]) <= tolerance:
                continue
            if not same(row[c], reference[k][c]):
                mismatches.append(f"row {k} {name}: {describe(row[c])}, "
                                  f"reference {describe(reference[k][c])}")
    if mismatches:
        sys.exit(f"{what} differs from the reference in {len(mismatches)} values:\n"
                 + "\n".join(mismatches[:10]))
