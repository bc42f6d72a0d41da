"""Concurrent calls give the results of serial calls: the classic functions through the
engine, and gps_minus_utc, which sets liborvadel's reference day under the package lock."""

import datetime as dt
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import orvadel
from conftest import same_bits

# Days with different GPS - UTC (3, 13, 16 and 17 s): a reference day moved by another
# thread between being set and being read changes gps_minus_utc.
DAYS = [dt.date(1985, 1, 1), dt.date(1999, 6, 1), dt.date(2012, 7, 1), dt.date(2016, 1, 1)]
INSTANTS = [dt.datetime.combine(day, dt.time(12)) for day in DAYS]
THREADS = 8
ROUNDS = 40


def _serial(n):
    """What task n computes: a day's series, and the angle, GPS - UTC and tide at another
    day."""
    other = INSTANTS[(n + 1) % len(DAYS)]
    return (orvadel.daily_series(DAYS[n], 40.0, -105.0),
            (orvadel.sidereal_angle(other), orvadel.gps_minus_utc(other)),
            orvadel.displacement(other, -20.0, 30.0))


def test_calls_from_many_threads_equal_serial_results(engine):
    expected = [_serial(n) for n in range(len(DAYS))]
    start = threading.Barrier(THREADS)

    def worker(offset):
        start.wait()  # release all threads together
        return [(n % len(DAYS), _serial(n % len(DAYS))) for n in range(offset, offset + ROUNDS)]

    with ThreadPoolExecutor(THREADS) as pool:
        futures = [pool.submit(worker, t) for t in range(THREADS)]
        results = [item for future in futures for item in future.result()]
    assert len(results) == THREADS * ROUNDS
    for n, (rows, angle, tide) in results:
        want_rows, want_angle, want_tide = expected[n]
        for name in ("north", "east", "up"):
            assert same_bits(rows[name], want_rows[name]), (DAYS[n], name)
        assert same_bits(angle, want_angle), INSTANTS[(n + 1) % len(DAYS)]
        assert same_bits(tide, want_tide), INSTANTS[(n + 1) % len(DAYS)]


def test_tide_from_many_threads_equals_serial_results(engine):
    # The engine takes no lock and keeps no state: concurrent calls of different shapes,
    # scales and leap-second tables give the bits of serial ones.
    lat = np.linspace(-80.0, 80.0, 33)
    lon = np.linspace(-180.0, 180.0, 41)
    times = np.arange("2026-01-01", "2026-01-03", np.timedelta64(97, "m"), dtype="M8[s]")
    jobs = [
        lambda: orvadel.tide("2026-04-01T06:00", lat[:, None], lon, scale="utc"),
        lambda: orvadel.tide(times, 48.2, 16.37, 200.0, scale="gps", frame="xyz"),
        lambda: orvadel.tide(times[:, None], lat, 10.0, scale="tai", system="mean_tide"),
        lambda: orvadel.tide(times[:30], lat[:30], lon[:30], scale="tt", threads=1),
    ]
    expected = [job() for job in jobs]
    start = threading.Barrier(THREADS)

    def worker(offset):
        start.wait()
        return [(n % len(jobs), jobs[n % len(jobs)]()) for n in range(offset, offset + 12)]

    with ThreadPoolExecutor(THREADS) as pool:
        results = [item for f in [pool.submit(worker, t) for t in range(THREADS)]
                   for item in f.result()]
    assert len(results) == THREADS * 12
    for n, got in results:
        assert same_bits(got, expected[n]), n
