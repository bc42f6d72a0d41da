#!/usr/bin/env python3
"""Runs the C example host (the reference) and another host, and checks that both print
the same 1441-row series to the last bit.

    compare_hosts.py REFERENCE_EXE [CANDIDATE_COMMAND...]

Without a candidate only the reference output is checked.
"""
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import series_output as so  # noqa: E402


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    reference = so.parse_rows(so.run([argv[1]]), "reference")
    so.check_reference(reference)
    if len(argv) > 2:
        candidate = so.parse_rows(so.run(argv[2:]), " ".join(argv[2:]))
        so.compare(reference, candidate, " ".join(argv[2:]))
        print(f"{len(candidate)} rows identical to the C host")
    else:
        print(f"{len(reference)} rows as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
