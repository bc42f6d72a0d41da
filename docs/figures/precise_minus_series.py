#!/usr/bin/env python3
"""The precise ephemeris minus the series over 1972-2099, sampled sparsely.

Three stations every 41 hours (an odd step, so that the samples walk through the hours
of the day and the phases of the tides): some 27 000 instants, each paid once for the
stations together (the precise ephemeris costs about 75 us an instant).
"""
import warnings

import numpy as np

import orvadel
from _common import output_dir, plt, save

STATIONS = (("equator, 0° E", 0.0, 0.0), ("45° N, 10° E", 45.0, 10.0),
            ("70° S, 120° W", -70.0, -120.0))

out = output_dir(__doc__.splitlines()[0])
times = np.arange("1972-01-01T00:00", "2099-12-31T00:00", np.timedelta64(41, "h"),
                  dtype="datetime64[s]")
lat = np.array([s[1] for s in STATIONS])
lon = np.array([s[2] for s in STATIONS])
with warnings.catch_warnings():
    # The years past the leap-second table's expiry take its last TAI - UTC: both
    # ephemerides alike, so the difference is the same whatever leap seconds come.
    warnings.simplefilter("ignore", orvadel.LeapSecondsExpiredWarning)
    series = orvadel.tide(times[:, None], lat[None, :], lon[None, :], scale="utc")
    precise = orvadel.tide(times[:, None], lat[None, :], lon[None, :], scale="utc",
                           ephemeris="precise")
difference = precise - series
assert difference.shape == (times.size, len(STATIONS), 3)
assert np.isfinite(difference).all()
# The two ephemerides agree to the accuracy of the series: a few millimetres at most,
# and not to the bit (a precise call that returned the series would show as zero).
worst = np.abs(difference).max()
assert 1e-5 < worst < 5e-3, worst

years = times.astype("datetime64[Y]").astype(int) + 1970
year_axis = 1970 + (times - np.datetime64("1970-01-01T00:00:00")) / np.timedelta64(
    int(365.2425 * 86400), "s")
fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 5.6), sharex=True,
                                  gridspec_kw={"height_ratios": [3, 2]})
for k, (name, _, _) in enumerate(STATIONS):
    top.plot(year_axis, 1000 * difference[:, k, 2], ",", alpha=0.5, label=name)
top.set_ylabel("precise − series, up (mm)")
top.legend(loc="upper left", markerscale=20, fontsize=8)
top.set_title("The tide of the precise ephemeris minus that of the series")
per_year = [1000 * np.abs(difference[years == y]).max() for y in np.unique(years)]
bottom.plot(np.unique(years) + 0.5, per_year, color="k")
bottom.set_ylabel("largest, any component (mm)")
bottom.set_xlabel("year")
bottom.set_xlim(1972, 2100)
bottom.set_ylim(0, None)
save(fig, out / "precise_minus_series.svg")
