"""Projection of a north/east/up displacement onto a radar line of sight."""

from __future__ import annotations

from typing import Any, Optional, Tuple

import numpy as np

from . import _engine as E
from ._times import describe_index

__all__ = ["line_of_sight"]

_DEG = np.pi / 180.0


def _degrees(value: Any, name: str, bounds: Optional[Tuple[float, float]]) -> np.ndarray:
    """float64 angles from real numbers (no bool, text or None), each finite and, with
    bounds (low, high), within [low, high)."""
    array = None if isinstance(value, (bool, str, bytes)) else np.asarray(value)
    if array is None or array.dtype.kind not in "fiu":
        raise TypeError(f"{name} must be real numbers of degrees, got {value!r:.60}")
    array = array.astype(np.float64, copy=False)
    if bounds is None:
        bad = ~np.isfinite(array)
        rule = "must be finite"
    else:
        low, high = bounds
        bad = ~((array >= low) & (array < high))
        rule = f"must lie in [{low:g}, {high:g}) degrees"
    if bad.any():
        flat = int(np.flatnonzero(bad)[0])
        raise ValueError(f"{name}{describe_index(array.shape, flat)} = "
                         f"{float(array.reshape(-1)[flat])!r} {rule}")
    return array


def line_of_sight(neu: Any, incidence_deg: Any, heading_deg: Any) -> Any:
    """The displacement along the line of sight of a right-looking SAR, metres.

    Convention: positive toward the satellite, so ground motion toward the sensor (which
    shortens the range) is positive.  ``incidence_deg`` is the incidence angle at the
    ground, from the vertical (0: the satellite overhead); ``heading_deg`` the flight
    direction of the satellite, clockwise from north (about -10 to -15 for an ascending
    pass, 190 to 195 for a descending one).  The radar looks to the right of its flight
    direction, so from the ground the satellite lies at the azimuth heading - 90
    degrees, and the unit vector toward it is

        (north, east, up) = (sin i sin h, -sin i cos h, cos i)

    with i the incidence and h the heading.

    Args:
        neu: an array whose last axis holds north, east, up (the result of
            :func:`tide` with frame "neu"), or an xarray.Dataset with variables north,
            east and up.
        incidence_deg, heading_deg: degrees, real scalars or arrays broadcasting
            against ``neu[..., 0]`` (or against the Dataset's variables); every
            incidence within [0, 90), the engine's bounds (``orvadel_limits``) that the
            tool's ``--los`` checks too, every heading finite.

    Returns:
        an array of the broadcast shape without the last axis (an xarray.DataArray for
        a Dataset).

    Raises:
        TypeError: an angle that is not real numbers (text, bool, None).
        ValueError: an incidence outside [0, 90) or a heading that is not finite, named
            with its index.
    """
    if type(neu).__module__.startswith("xarray"):
        north, east, up = neu["north"], neu["east"], neu["up"]
    else:
        values = np.asarray(neu)
        if values.dtype.kind not in "fiu":
            raise TypeError(f"neu must be real numbers, got dtype {values.dtype}")
        if values.ndim == 0 or values.shape[-1] != 3:
            raise ValueError(f"neu must have a last axis of 3 (north, east, up), got shape "
                             f"{values.shape}")
        north, east, up = values[..., 0], values[..., 1], values[..., 2]
    limits = E.engine().limits
    incidence = _degrees(incidence_deg, "incidence_deg",
                         (limits.min_incidence, limits.max_incidence)) * _DEG
    heading = _degrees(heading_deg, "heading_deg", None) * _DEG
    sin_i = np.sin(incidence)
    result = north * (sin_i * np.sin(heading)) - east * (sin_i * np.cos(heading)) \
        + up * np.cos(incidence)
    if hasattr(result, "attrs"):
        result.attrs = {"units": "m",
                        "long_name": "solid Earth tide displacement toward the satellite"}
        result.name = "line_of_sight"
    return result
