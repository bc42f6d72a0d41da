"""The interpreter exits while daemon threads are inside engine calls that use a leap-second
table read from a file: nothing such a call still reads may be freed under it.

Run by ctest's python.exit_during_calls in the AddressSanitizer build, with the ASan
runtime preloaded into the interpreter (Debian's python3 is not built with it): a table
freed at exit while a thread converts instants through it is a heap-use-after-free, which
ASan reports and ends the process with a non-zero status.

    python3 exit_during_calls.py LEAP_SECONDS_LIST
"""

import sys
import threading
import time

import numpy as np

import orvadel

THREADS = 4
# Ten-minute steps over some four years: each call looks the table up again at every new
# day, a few hundred instants apart, so a call in progress keeps reading it.
TIMES = np.datetime64("2017-01-01T00:00:00", "s") + np.arange(0, 200_000 * 600, 600)


def main() -> int:
    leap_list = sys.argv[1]
    done_one = [threading.Event() for _ in range(THREADS)]

    def compute(done: threading.Event) -> None:
        while True:
            orvadel.tide(TIMES, 45.0, 7.0, scale="utc", leap_seconds=leap_list, threads=1)
            done.set()

    for done in done_one:
        threading.Thread(target=compute, args=(done,), daemon=True).start()
    # Every thread has had the table (its first call ended) and went straight into its
    # next call, where the pause (which lets go of the GIL) leaves it.
    for done in done_one:
        if not done.wait(240):
            print("a thread never finished its first call", file=sys.stderr)
            return 1
    time.sleep(0.2)
    # Returning ends the interpreter: its exit hooks run while the threads compute.
    return 0


if __name__ == "__main__":
    sys.exit(main())
