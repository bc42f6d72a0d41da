#!/usr/bin/env python3
"""What orvadel.tide costs over the engine's own call for the same work.

For each case, the same points and instants are computed twice, interleaved, many
times: once through ``orvadel.tide`` from the user's arrays (datetime64 times, 1-D
latitude and longitude broadcast into a grid, ...), once by calling the engine through
ctypes directly with the arrays it takes already prepared (day numbers, seconds, flat
coordinates) and a fresh output of the same size.  The medians and the fastest runs are
printed with their ratios; the package's target is a ratio of at most 1.15 for calls of
10^6 elements.

    python3 bench/python_overhead.py [--build BUILD_DIR] [--repeat N] [--threads N]

The libraries come from ORVADEL_LIBRARY and ORVADEL_ENGINE_LIBRARY, or are looked up
in BUILD_DIR.
"""

from __future__ import annotations

import argparse
import ctypes
import glob
import os
import statistics
import sys
import time
from pathlib import Path

import numpy as np

def _locate(build: str) -> None:
    for variable, pattern in (("ORVADEL_LIBRARY", "liborvadel.so"),
                              ("ORVADEL_ENGINE_LIBRARY", "liborvadel-engine.so")):
        if os.environ.get(variable):
            continue
        found = sorted(glob.glob(os.path.join(build, "**", pattern + "*"), recursive=True))
        if not found:
            sys.exit(f"no {pattern} under {build}: build it, or set {variable}")
        os.environ[variable] = os.path.abspath(found[0])
    # The package as the build stages it, with its _version.py.
    staged = Path(build) / "python"
    if not (staged / "orvadel" / "_version.py").exists():
        sys.exit(f"no staged package in {staged}: build the project there first")
    sys.path.insert(0, str(staged.resolve()))


def _engine_call(orvadel, routine, coords, mjd, seconds, elements, threads):
    from orvadel import _engine as E
    eng = orvadel.engine()
    options = eng.options(scale=1, threads=threads or 0)
    points = E.points_of(*coords)
    instants = E.instants_explicit(mjd, seconds)
    fn = getattr(eng.cdll, routine)

    def run():
        out = np.empty((elements, 3))
        report = E.Report()
        status = fn(ctypes.byref(options), ctypes.byref(points), ctypes.byref(instants),
                    out.ctypes.data, out.size, ctypes.byref(report))
        if status:
            raise RuntimeError(report.text)
        return out
    return run


def cases(orvadel, threads):
    """(name, package call, engine call, elements)."""
    from orvadel import _times

    t0 = np.datetime64("2026-03-20T12:00:00", "ns")
    lat = np.linspace(-89.95, 89.95, 1000)
    lon = np.linspace(-179.9, 179.9, 1000)
    grid_mjd, grid_sec = _times.convert(np.array([t0]), 1)
    lat2, lon2 = np.meshgrid(lat, lon, indexing="ij")
    yield ("grid 1000 x 1000, one instant",
           lambda: orvadel.tide(t0, lat[:, None], lon[None, :], scale="utc", threads=threads),
           _engine_call(orvadel, "orvadel_tide_outer",
                        (lat2.ravel(), lon2.ravel(), None), grid_mjd, grid_sec, 10**6, threads),
           10**6)

    year = np.arange("2026-01-01", "2027-01-01", np.timedelta64(30, "s"), dtype="datetime64[s]")
    mjd, sec = _times.convert(year, 1)
    one = [np.array([48.2]), np.array([16.37]), np.array([180.0])]
    yield (f"station, a year of 30 s samples ({year.size} instants)",
           lambda: orvadel.tide(year, 48.2, 16.37, 180.0, scale="utc", threads=threads),
           _engine_call(orvadel, "orvadel_tide_outer", one, mjd, sec, year.size, threads),
           year.size)

    n = 10**6
    rng = np.random.default_rng(1)
    track_t = np.datetime64("2026-01-01", "ns") + np.sort(
        rng.integers(0, 86400 * 10**9 * 30, n)).astype("timedelta64[ns]")
    track_lat = rng.uniform(-80, 80, n)
    track_lon = rng.uniform(-180, 180, n)
    tmjd, tsec = _times.convert(track_t, 1)
    yield ("track of 10^6 pairs",
           lambda: orvadel.tide(track_t, track_lat, track_lon, scale="utc", threads=threads),
           _engine_call(orvadel, "orvadel_tide_pairwise", (track_lat, track_lon, None), tmjd,
                        tsec, n, threads), n)


def timings(fn, repeat, other):
    """Times of fn and other over interleaved runs (after one warm-up each)."""
    fn(), other()
    a, b = [], []
    for _ in range(repeat):
        for f, store in ((fn, a), (other, b)):
            start = time.perf_counter()
            f()
            store.append(time.perf_counter() - start)
    return a, b


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--repeat", type=int, default=21)
    parser.add_argument("--threads", type=int, default=None,
                        help="engine threads (default: all cores)")
    args = parser.parse_args()
    _locate(args.build)
    import orvadel

    print(f"orvadel {orvadel.__version__}, engine {orvadel.engine().path}, threads "
          f"{args.threads or 'all'} of {os.cpu_count()}, {args.repeat} runs each")
    worst = 0.0
    for name, package, engine, elements in cases(orvadel, args.threads):
        expected = engine()
        got = package()
        if not np.array_equal(got.reshape(-1, 3), expected, equal_nan=True):
            print(f"{name}: the package and the engine disagree")
            return 1
        a, b = timings(package, args.repeat, engine)
        t_package, t_engine = statistics.median(a), statistics.median(b)
        # The medians make the figure; the fastest runs, each the least disturbed on a
        # shared machine, show how far the noise reaches.
        ratio, best = t_package / t_engine, min(a) / min(b)
        worst = max(worst, ratio)
        print(f"{name}\n    median: package {1e3 * t_package:8.2f} ms, engine "
              f"{1e3 * t_engine:8.2f} ms, ratio {ratio:5.3f};  fastest: package "
              f"{1e3 * min(a):8.2f} ms, engine {1e3 * min(b):8.2f} ms, ratio {best:5.3f}")
    print(f"largest package/engine ratio of the medians: {worst:.3f} (target at most 1.15)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
