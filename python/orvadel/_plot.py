"""Plotting a tide series with matplotlib, imported only when a plot is asked for."""

from __future__ import annotations

import os
from typing import Any, Optional, Sequence, Union

import numpy as np

__all__ = ["plot_series"]

_MISSING = (
    "orvadel.plot_series needs matplotlib, which cannot be imported ({error}); install "
    "it (Debian: apt install python3-matplotlib; pip: pip install matplotlib)"
)


def plot_series(
    data: np.ndarray,
    *,
    ax: Optional[Any] = None,
    components: Sequence[str] = ("north", "east", "up"),
    title: Optional[str] = None,
    path: Union[str, "os.PathLike[str]", None] = None,
) -> Any:
    """Plots the north, east and up tide of a :func:`daily_series` or :func:`series`.

    Draws on a ``matplotlib.figure.Figure`` of its own (no pyplot, so it works under
    any backend, Agg included) unless ``ax`` is given.

    Args:
        data: the structured array of :func:`daily_series` (x axis: hours of the day) or
            of :func:`series` (x axis: date and time).
        ax: a matplotlib Axes to draw into.
        components: the fields to draw.
        title: the Axes title.
        path: when given, the figure is saved there (format from the extension).

    Returns:
        the matplotlib Figure.

    Raises:
        ImportError: matplotlib is not installed.
        TypeError: ``data`` lacks the seconds field or one of ``components``.
    """
    try:
        from matplotlib.figure import Figure
    except ImportError as error:
        raise ImportError(_MISSING.format(error=error)) from error

    names = data.dtype.names or ()
    missing = [name for name in ("seconds", *components) if name not in names]
    if missing:
        raise TypeError(
            f"data has no field {', '.join(missing)}: pass the result of daily_series or "
            "series"
        )

    if "date" in names:
        x = data["date"].astype("datetime64[s]") + data["seconds"].astype("timedelta64[s]")
        x_label = "GPS time"
    else:
        x = data["seconds"] / 3600.0
        x_label = "hours of the GPS day"

    if ax is None:
        figure = Figure(figsize=(8.0, 4.5), layout="constrained")
        ax = figure.add_subplot()
    else:
        figure = ax.figure
    for name in components:
        ax.plot(x, data[name], label=name, linewidth=1.0)
    ax.set_xlabel(x_label)
    ax.set_ylabel("tide displacement (m)")
    ax.grid(True, linewidth=0.5, alpha=0.5)
    ax.legend()
    if title is not None:
        ax.set_title(title)
    if path is not None:
        figure.savefig(path)
    return figure
