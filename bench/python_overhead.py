#!/usr/bin/env python3
"""What orvadel.tide costs over the engine's own call for the same work.

For each case, the same points and instants are computed twice, interleaved, many
times: once through ``orvadel.tide`` from the user's arrays (datetime64 times, 1-D
latitude and longitude broadcast into a grid, ...), once by calling the engine through
ctypes directly with the arrays it takes already prepared (day numbers, seconds, flat
coordinates) and a fresh output of the same size.  The medians and the fastest runs are
printed with their ratios; the package's target is a ratio of at most 1.15 for calls of
10^6 elements.  One point at one instant, with a datetime and a datetime64: the time of a
call against detide_ from the C benchmark's bench.json in BUILD_DIR, which make bench
writes just before (target within 40 times).

Then the same work in other forms, each against its plain form, interleaved likewise:
a stack whose times come first (written time-major in place) and an xarray stack against
the points-major call (target at most 1.15), the xarray stack against its ideal (the
engine into a time-major array of planes wrapped as a Dataset: what the road adds), fresh
and into a reused out=; a grid into a reused out= array against a
fresh result; the instants of a year at 30 s as a timezone-aware pandas index and Series,
Python datetimes and ISO strings against datetime64 (target at most 1.3).  Last, when
dask.distributed is there, an xarray stack in chunks of 10^6 elements on W = 1, 2, 4, 8
worker processes of one thread each against the engine on one thread (target: at least
0.8 W times its speed), with each worker's peak of traced memory against its chunk's
output (target at most 1.2).

    python3 bench/python_overhead.py [--build BUILD_DIR] [--repeat N] [--threads N]
                                     [--workers 1,2,4,8]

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


def forms(orvadel, threads):
    """(name, form, plain form, target ratio, the form's result in the plain form's
    order[, the plain form's result as an array]): the same elements either way."""
    same = lambda r: r  # noqa: E731
    kw = dict(scale="utc", threads=threads)
    rng = np.random.default_rng(7)
    lat, lon = rng.uniform(-80, 80, 10**5), rng.uniform(-180, 180, 10**5)
    t30 = np.datetime64("2026-03-20T00:00:00", "s") + np.arange(30) * np.timedelta64(1801, "s")
    yield ("stack 10^5 points x 30 instants, times first (time-major)",
           lambda: orvadel.tide(t30[:, None], lat[None, :], lon[None, :], **kw),
           lambda: orvadel.tide(t30[None, :], lat[:, None], lon[:, None], **kw), 1.15,
           lambda r: r.transpose(1, 0, 2))
    try:
        import xarray as xr
    except ImportError:
        xr = None
    if xr is not None:
        la, lo = np.linspace(-70, 70, 250), np.linspace(-180, 179, 400)
        xt = xr.DataArray(t30, dims="time")
        xla, xlo = xr.DataArray(la, dims="y"), xr.DataArray(lo, dims="x")
        values = lambda ds: np.stack([ds[n].values for n in ("north", "east", "up")],  # noqa
                                     axis=-1)
        yield ("xarray stack (time, y, x) = (30, 250, 400)",
               lambda: orvadel.tide(xt, xla, xlo, **kw),
               lambda: orvadel.tide(t30[None, None, :], la[:, None, None], lo[None, :, None],
                                    **kw), 1.15,
               lambda ds: values(ds).transpose(1, 2, 0, 3))

        # What the xarray road cannot beat: the engine into a time-major array of planes,
        # wrapped as a Dataset of the three variables with the coordinate the road gives
        # these inputs (the CRS; the inputs have none).
        from orvadel._xarray import CRS_ATTRS as crs
        def ideal(planes=None):
            if planes is None:
                planes = np.moveaxis(np.empty((3, t30.size, la.size, lo.size)), 0, -1)
            orvadel.tide(t30[:, None, None], la[None, :, None], lo[None, None, :], out=planes,
                         **kw)
            return xr.Dataset({n: (("time", "y", "x"), planes[..., k])
                               for k, n in enumerate(("north", "east", "up"))},
                              coords={"spatial_ref": ((), 0, crs)})
        yield ("xarray stack against the ideal (the engine into a new array of planes, "
               "time-major, wrapped as a Dataset)", lambda: orvadel.tide(xt, xla, xlo, **kw),
               ideal, 1.15, values, values)
        planes = np.moveaxis(np.empty((3, t30.size, la.size, lo.size)), 0, -1)
        yield ("the same into a reused out= against the ideal into the same array",
               lambda: orvadel.tide(xt, xla, xlo, out=planes, **kw), lambda: ideal(planes),
               1.15, values, values)
        yield ("the ideal against the points-major call", ideal,
               lambda: orvadel.tide(t30[None, None, :], la[:, None, None], lo[None, :, None],
                                    **kw), None, lambda ds: values(ds).transpose(1, 2, 0, 3))
    g_lat, g_lon = np.linspace(-89.9, 89.9, 2000), np.linspace(-180, 179.9, 2000)
    t0 = np.datetime64("2026-03-20T12:00:00", "s")
    reused = np.empty((2000, 2000, 3))
    yield ("grid 2000 x 2000 into a reused out= (against a fresh result)",
           lambda: orvadel.tide(t0, g_lat[:, None], g_lon[None, :], out=reused, **kw),
           lambda: orvadel.tide(t0, g_lat[:, None], g_lon[None, :], **kw), None, same)
    year = np.arange("2026-01-01", "2027-01-01", np.timedelta64(30, "s"), dtype="datetime64[s]")
    station = (48.2, 16.37, 180.0)
    plain = lambda: orvadel.tide(year, *station, **kw)  # noqa: E731
    try:
        import pandas as pd
    except ImportError:
        pd = None
    if pd is not None:
        index = pd.DatetimeIndex(year, tz="UTC")
        yield (f"a year at 30 s ({year.size} instants), tz-aware DatetimeIndex",
               lambda: orvadel.tide(index, *station, **kw), plain, 1.3, same)
        series = pd.Series(index)
        yield ("the same, tz-aware Series", lambda: orvadel.tide(series, *station, **kw),
               plain, 1.3, same)
    objects = year.astype("datetime64[us]").astype(object)
    yield ("the same, Python datetimes", lambda: orvadel.tide(objects, *station, **kw), plain,
           1.3, same)
    strings = np.datetime_as_string(year)
    yield ("the same, ISO strings", lambda: orvadel.tide(strings, *station, **kw), plain, 1.3,
           same)


def _planes_only(*arrays):
    """A chunk's three planes of output, filled with zeros and nothing computed."""
    shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
    planes = np.zeros((3,) + shape)
    return planes[0], planes[1], planes[2]


def _work(client, ds, kind):
    """What the workers make of the Dataset: "three sums", the sum of each component
    computed on the workers, three numbers back to the client; "kept", every chunk
    computed and kept in the workers' memory (persist), nothing back."""
    if kind == "three sums":
        return client.compute([ds[name].data.sum() for name in ds.data_vars], sync=True)
    kept = client.persist([ds[name].data for name in ds.data_vars])
    distributed_wait = __import__("distributed").wait
    distributed_wait(kept)
    return kept


def dask_efficiency(orvadel, workers, repeat):
    """Lines on an xarray stack in chunks of 10^6 elements (64 instants x 125 x 125
    points) over W worker processes of one thread, 12 chunks a worker.

    Each W has its own cluster (distributed.LocalCluster, processes of one thread, the
    scheduler in this process), started and warmed up before any timing: a user runs
    many chunks on a cluster that lives on.  A run is timed from building the Dataset of
    instants of its own (nothing of an earlier run is reused) to the reductions' values
    in this process: the graph, its submission, every chunk's engine call, the user's
    reduction on the workers and the few numbers back.  The engine on one thread is
    timed in this process just before each run, so that the ratio of each pair sees the
    same load of a shared machine; the figures are medians over the runs."""
    try:
        import distributed  # noqa: F401  (the clusters of _on_cluster)
        import xarray as xr
    except ImportError:
        print("dask: distributed or xarray is not installed, skipped")
        return
    la, lo = np.linspace(-70, 70, 125), np.linspace(-180, 179, 125)
    t0 = np.datetime64("2026-03-20T00:00:00", "s")
    chunk_instants = 64
    chunk_bytes = chunk_instants * la.size * lo.size * 3 * 8
    step = np.timedelta64(450, "s")
    times = t0 + np.arange(chunk_instants) * step
    one = lambda: orvadel.tide(times[:, None, None], la[None, :, None], lo[None, None, :],  # noqa
                               scale="utc", threads=1)
    one()
    print(f"dask: chunks of {chunk_instants * la.size * lo.size} elements "
          f"({chunk_bytes / 1e6:.0f} MB of output), {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f} at the start")
    # What one chunk takes beyond its output, computed as a worker computes it.
    import tracemalloc
    xt1 = xr.DataArray(times, dims="time")
    xla, xlo = xr.DataArray(la, dims="y"), xr.DataArray(lo, dims="x")
    orvadel.tide(xt1, xla, xlo, scale="utc", threads=1)
    tracemalloc.start()
    kept = orvadel.tide(xt1, xla, xlo, scale="utc", threads=1)
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    del kept
    print(f"    one chunk through the xarray road: peak traced memory {peak / chunk_bytes:5.3f} x "
          "its output (target at most 1.2)")
    runs = max(5, repeat // 4)
    for w in workers:
        # distributed sends each worker ceil(1.1 x its threads) chunks at a time by
        # default (its scheduler's worker-saturation): 2 for one thread, so that a worker
        # holds two chunks' output at once.  With 1.0 it sends one at a time.
        for saturation, kinds in ((None, ("three sums", "kept")), (1.0, ("three sums",))):
            _on_cluster(orvadel, w, saturation, kinds, runs, one, chunk_instants, chunk_bytes)


def _on_cluster(orvadel, w, saturation, kinds, runs, one, chunk_instants, chunk_bytes):
    """One line of dask_efficiency: W = w workers, the scheduler's worker-saturation
    (None: distributed's default), the kinds of _work to time."""
    import dask
    import distributed
    import xarray as xr
    la, lo = np.linspace(-70, 70, 125), np.linspace(-180, 179, 125)
    xla, xlo = xr.DataArray(la, dims="y"), xr.DataArray(lo, dims="x")
    t0, step = np.datetime64("2026-03-20T00:00:00", "s"), np.timedelta64(450, "s")
    n_chunks = 12 * w

    def dataset(run):
        # Instants of their own each run: no result of an earlier run is reused.
        all_times = t0 + np.arange(chunk_instants * n_chunks) * step + np.timedelta64(run, "s")
        xt = xr.DataArray(all_times, dims="time").chunk({"time": chunk_instants})
        return xt, orvadel.tide(xt, xla, xlo, scale="utc", threads=1)

    config = {} if saturation is None else \
        {"distributed.scheduler.worker-saturation": saturation}
    with dask.config.set(config), \
            distributed.LocalCluster(n_workers=w, threads_per_worker=1, processes=True,
                                     dashboard_address=None, host="127.0.0.1") as cluster, \
            distributed.Client(cluster) as client:
        for kind in kinds:  # every worker loads the package and the engine
            _work(client, dataset(0)[1], kind)
        base, took, peaks = [], {kind: [] for kind in kinds}, {}
        with distributed.get_task_stream(client) as stream:
            for kind, values in took.items():
                client.run(lambda: __import__("tracemalloc").start())
                for run in range(1, 1 + runs):
                    start = time.perf_counter()
                    one()
                    base.append(time.perf_counter() - start)
                    start = time.perf_counter()
                    result = _work(client, dataset(run)[1], kind)
                    values.append((time.perf_counter() - start, base[-1]))
                    del result
                peaks[kind] = max(client.run(
                    lambda: __import__("tracemalloc").get_traced_memory()[1]).values())
                client.run(lambda: __import__("tracemalloc").stop())
        # dask's own cost: the same graph of three sums whose chunks only fill their planes.
        idle = []
        for run in range(1, 1 + runs):
            xt = dataset(run)[0]
            start = time.perf_counter()
            planes = xr.apply_ufunc(_planes_only, xt, xla, xlo, output_core_dims=[[]] * 3,
                                    dask="parallelized", output_dtypes=[np.float64] * 3)
            client.compute([v.data.sum() for v in planes], sync=True)
            idle.append(time.perf_counter() - start)
    tide_tasks = [part["stop"] - part["start"] for task in stream.data
                  for part in task["startstops"]
                  if part["action"] == "compute" and str(task["key"]).startswith("('tide-")]
    busy = sum(part["stop"] - part["start"] for task in stream.data
               for part in task["startstops"] if part["action"] == "compute")
    wall = sum(t for values in took.values() for t, _ in values)
    setting = "distributed's default" if saturation is None else f"{saturation}"
    print(f"    W = {w}, worker-saturation {setting}, load average {os.getloadavg()[0]:.1f}: "
          f"{n_chunks} chunks; the engine on one thread {1e3 * statistics.median(base):.1f} ms a chunk (median), a chunk's tide "
          f"task on a worker {1e3 * statistics.median(tide_tasks):.1f} ms; "
          f"{len(stream.data) / (runs * len(took)):.0f} tasks a run; the workers in tasks "
          f"{busy / (w * wall):.2f} of the time")
    for kind, values in took.items():
        efficiency = statistics.median(n_chunks * b / (w * t) for t, b in values)
        print(f"        {kind:>10}: {1e3 * statistics.median(t for t, _ in values):8.1f} ms "
              f"(median of {len(values)}), efficiency {efficiency:5.3f} of W engine threads "
              "(target at least 0.8)")
    print(f"        the three sums over chunks that only fill their planes (dask alone): "
          f"{1e3 * statistics.median(idle):.1f} ms; peak traced memory of a worker over the "
          f"three sums {peaks['three sums'] / chunk_bytes:5.2f} x a chunk's output (target at "
          "most 1.2)")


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


def _detide_seconds(build):
    """detide_'s time in seconds from the C benchmark's JSON of this build (the median of
    its repetitions when it has them), or None."""
    import json
    try:
        with open(os.path.join(build, "bench.json")) as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        return None
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for name in ("detide__median", "detide_"):
        for run in runs:
            if run.get("name") == name and run.get("time_unit") in scale:
                return run["real_time"] * scale[run["time_unit"]]
    return None


def scalar_calls(orvadel, build, calls=5000, rounds=7):
    """One point at one instant, as Python numbers with a datetime or a datetime64: the
    fixed cost of a call, against 40 times detide_ (the C benchmark's detide_ line, from
    its JSON in the build directory when make bench has just written it)."""
    import datetime
    detide = _detide_seconds(build)
    for name, when in (("datetime", datetime.datetime(2026, 11, 17, 13, 50, 23)),
                       ("datetime64", np.datetime64("2026-11-17T13:50:23", "s"))):
        per = []
        for _ in range(rounds):
            start = time.perf_counter()
            for _ in range(calls):
                orvadel.tide(when, 52.38, 13.06, scale="gps")
            per.append((time.perf_counter() - start) / calls)
        ratio = ("" if detide is None else
                 f", {statistics.median(per) / detide:5.1f} x detide_ ({1e9 * detide:.0f} ns)")
        print(f"one point at one instant ({name}): median {1e6 * statistics.median(per):6.2f} us, "
              f"fastest {1e6 * min(per):6.2f} us a call{ratio} (target: within 40 x detide_)")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--repeat", type=int, default=21)
    parser.add_argument("--threads", type=int, default=None,
                        help="engine threads (default: all cores)")
    parser.add_argument("--workers", default="1,2,4,8",
                        help="dask worker processes to measure, comma-separated ('' for none)")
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

    scalar_calls(orvadel, args.build)

    print("the same elements in other forms (form against plain form)")
    for name, form, plain, target, arrange, *plain_arrange in forms(orvadel, args.threads):
        as_plain = plain_arrange[0] if plain_arrange else (lambda r: r)
        if not np.array_equal(arrange(form()), as_plain(plain()), equal_nan=True):
            print(f"{name}: the two forms disagree")
            return 1
        a, b = timings(form, args.repeat, plain)
        ratio, best = statistics.median(a) / statistics.median(b), min(a) / min(b)
        aim = "" if target is None else f" (target at most {target})"
        print(f"{name}\n    median: form {1e3 * statistics.median(a):8.2f} ms, plain "
              f"{1e3 * statistics.median(b):8.2f} ms, ratio {ratio:5.3f}{aim};  fastest: "
              f"ratio {best:5.3f}")
    workers = [int(w) for w in args.workers.split(",") if w.strip()]
    if workers:
        dask_efficiency(orvadel, workers, args.repeat)
    return 0


if __name__ == "__main__":
    sys.exit(main())
