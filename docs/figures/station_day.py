#!/usr/bin/env python3
"""A station-day: north, east and up of the tide at one station every minute of a day."""
import numpy as np

import orvadel
from _common import output_dir, plt, save

STATION = ("Vienna", 48.2, 16.37, 200.0)
DAY = "2026-03-20"

out = output_dir(__doc__)
times = np.arange(f"{DAY}T00:00", f"{DAY}T23:59:01", np.timedelta64(1, "m"),
                  dtype="datetime64[s]")
name, lat, lon, height = STATION
neu = orvadel.tide(times, lat, lon, height, scale="utc")
# The figure would hide a broken call; what it shows must at least be a tide.
assert neu.shape == (times.size, 3) and np.isfinite(neu).all()
assert 0.05 < np.ptp(neu[:, 2]) < 0.6, "the up component hardly moves or moves too far"

hours = (times - times[0]) / np.timedelta64(1, "h")
fig, ax = plt.subplots(figsize=(8, 3.6))
for k, (label, colour) in enumerate((("north", "tab:blue"), ("east", "tab:orange"),
                                     ("up", "tab:green"))):
    ax.plot(hours, 1000 * neu[:, k], label=label, color=colour)
ax.set_xlim(0, 24)
ax.set_xticks(range(0, 25, 3))
ax.set_xlabel(f"hours of {DAY} (UTC)")
ax.set_ylabel("displacement (mm)")
ax.set_title(f"Solid Earth tide at {name} ({lat}° N, {lon}° E, {height:.0f} m)")
ax.legend(loc="upper right", ncol=3)
save(fig, out / "station_day.svg")
