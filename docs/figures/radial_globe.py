#!/usr/bin/env python3
"""The radial (up) tide over the globe at one instant: a grid of 1 degree in one call."""
import numpy as np

import orvadel
from _common import output_dir, plt, save

INSTANT = "2026-03-20T12:00"  # UTC
INSTANT_GPS = "2026-03-20T12:00:18"  # the same instant: GPS - UTC is 18 s since 2017

out = output_dir(__doc__)
lat = np.linspace(-89.5, 89.5, 180)
lon = np.linspace(-179.5, 179.5, 360)
up = orvadel.tide(INSTANT, lat[:, None], lon[None, :], scale="utc")[..., 2]
assert up.shape == (180, 360) and np.isfinite(up).all()
# A body's tide raises two bulges, under it and opposite: each hemisphere of longitude
# holds a high and the field is far from flat.
assert up.max() > 0.2 and up.min() < -0.1

# Where the Moon and the Sun stand overhead: the sub-body points of the engine's bodies.
marks = []
for name, position in (("Moon", orvadel.moon_position), ("Sun", orvadel.sun_position)):
    x, y, z = position(INSTANT_GPS)
    marks.append((name, np.degrees(np.arctan2(z, np.hypot(x, y))),
                  np.degrees(np.arctan2(y, x))))

fig, ax = plt.subplots(figsize=(8, 4.2))
ax.grid(False)
mesh = ax.pcolormesh(lon, lat, 100 * up, cmap="RdBu_r", shading="nearest",
                     vmin=-35, vmax=35)
levels = np.arange(-15, 35, 5)
contours = ax.contour(lon, lat, 100 * up, levels=levels, colors="k", linewidths=0.5)
ax.clabel(contours, fmt="%d", fontsize=7)
for name, mlat, mlon in marks:
    ax.plot(mlon, mlat, marker="o" if name == "Moon" else "*", color="k", markersize=8,
            linestyle="none", label=f"{name} overhead")
ax.set_xlim(-180, 180)
ax.set_ylim(-90, 90)
ax.set_xticks(range(-180, 181, 60))
ax.set_yticks(range(-90, 91, 30))
ax.set_xlabel("longitude (°)")
ax.set_ylabel("latitude (°)")
ax.set_title(f"Radial solid Earth tide at {INSTANT} UTC")
ax.legend(loc="lower left", fontsize=8)
fig.colorbar(mesh, ax=ax, label="up (cm)", shrink=0.85)
save(fig, out / "radial_globe.png")
