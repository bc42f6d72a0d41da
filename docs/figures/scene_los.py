#!/usr/bin/env python3
"""A radar scene's differential line of sight: the tide at one acquisition minus the
tide at the one twelve days before, along the line of sight of an ascending pass whose
incidence grows across the swath."""
import numpy as np

import orvadel
from _common import output_dir, plt, save

# A scene of some 250 km by 250 km over the Alps, every 0.02 degrees.
SOUTH, WEST, NORTH, EAST = 44.8, 8.6, 47.0, 11.8
SPACING = 0.02
ACQUIRED, REFERENCE = "2026-03-20T05:17:30", "2026-03-08T05:17:30"  # UTC
HEADING = -12.0  # degrees clockwise from north: an ascending pass
NEAR, FAR = 30.0, 45.0  # incidence across the swath, degrees

out = output_dir(__doc__.splitlines()[0])
lat = np.arange(SOUTH + SPACING / 2, NORTH, SPACING)
lon = np.arange(WEST + SPACING / 2, EAST, SPACING)
# A right-looking radar heading north-north-west sees its near range in the west.
incidence = NEAR + (FAR - NEAR) * (lon - lon[0]) / (lon[-1] - lon[0])
incidence = np.broadcast_to(incidence[None, :], (lat.size, lon.size))

now = orvadel.tide(ACQUIRED, lat[:, None], lon[None, :], scale="utc")
before = orvadel.tide(REFERENCE, lat[:, None], lon[None, :], scale="utc")
los = orvadel.line_of_sight(now - before, incidence_deg=incidence, heading_deg=HEADING)
assert los.shape == (lat.size, lon.size) and np.isfinite(los).all()
# Over a scene the tide is smooth: a ramp of millimetres to centimetres, not noise.
assert np.ptp(los) > 1e-4 and np.abs(np.diff(los, axis=1)).max() < 1e-3

fig, ax = plt.subplots(figsize=(7, 5))
ax.grid(False)
mesh = ax.pcolormesh(lon, lat, 1000 * los, cmap="viridis", shading="nearest")
contours = ax.contour(lon, lat, 1000 * los, colors="w", linewidths=0.6)
ax.clabel(contours, fmt="%.0f", fontsize=7)
ax.set_aspect(1 / np.cos(np.radians(lat.mean())))
ax.set_xlabel("longitude (°)")
ax.set_ylabel("latitude (°)")
ax.set_title(f"Differential line of sight, {ACQUIRED[:10]} − {REFERENCE[:10]}\n"
             f"heading {HEADING:g}°, incidence {NEAR:g}° to {FAR:g}° across the swath",
             fontsize=10)
fig.colorbar(mesh, ax=ax, label="toward the satellite (mm)", shrink=0.85)
save(fig, out / "scene_los.png")
