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


#: The colours of the command-line tool's plots.
COLOURS = {"north": "#1f77b4", "east": "#2ca02c", "up": "#d62728"}


def _shortest(value: float) -> str:
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def describe_station(lat: float, lon: float) -> str:
    """'48.2° N, 16.37° E', as the command-line tool writes a station."""
    return (f"{_shortest(abs(lat))}\u00b0 {'S' if lat < 0 else 'N'}, "
            f"{_shortest(abs(lon))}\u00b0 {'W' if lon < 0 else 'E'}")


def _dates(data: np.ndarray, date: Any) -> Optional[str]:
    names = data.dtype.names or ()
    if "date" in names and data.size:
        first, last = str(data["date"][0]), str(data["date"][-1])
        return first if first == last else f"{first} to {last}"
    if date is not None:
        return str(np.datetime64(date, "D"))
    return None


def plot_series(
    data: np.ndarray,
    *,
    ax: Optional[Any] = None,
    components: Sequence[str] = ("north", "east", "up"),
    title: Optional[str] = None,
    path: Union[str, "os.PathLike[str]", None] = None,
    lat: Optional[float] = None,
    lon: Optional[float] = None,
    date: Any = None,
) -> Any:
    """Plots the north, east and up tide of a :func:`daily_series` or :func:`series`,
    in millimetres, in the colours of the command-line tool (north blue, east green,
    up red).

    Draws on a ``matplotlib.figure.Figure`` of its own (no pyplot, so it works under
    any backend, Agg included) unless ``ax`` is given.  The title names the station and
    the date, "Solid Earth tide at 48.2° N, 16.37° E, 2009-04-13", as the tool's does.

    Args:
        data: the structured array of :func:`daily_series` (x axis: hours of the day) or
            of :func:`series` (x axis: date and time).
        ax: a matplotlib Axes to draw into.
        components: the fields to draw.
        title: the Axes title, instead of the one formed from the station and date.
        path: when given, the figure is saved there (format from the extension).
        lat, lon: the station, degrees, for the title; by default those that
            :func:`daily_series` and :func:`series` record in their dtype's metadata.
        date: the day of a :func:`daily_series`, for the title (recorded likewise; a
            :func:`series` carries its dates).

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
        ax.plot(x, 1000.0 * data[name], label=name, linewidth=1.0, color=COLOURS.get(name))
    ax.set_xlabel(x_label)
    ax.set_ylabel("tide displacement (mm)")
    ax.grid(True, linewidth=0.5, alpha=0.5)
    ax.legend()
    if title is None:
        recorded = data.dtype.metadata or {}
        lat = recorded.get("lat") if lat is None else lat
        lon = recorded.get("lon") if lon is None else lon
        date = recorded.get("date") if date is None else date
        parts = []
        if lat is not None and lon is not None:
            parts.append(describe_station(lat, lon))
        dates = _dates(data, date)
        if dates is not None:
            parts.append(dates)
        title = "Solid Earth tide" + (" at " if lat is not None and lon is not None
                                      else ", " if parts else "") + ", ".join(parts)
    ax.set_title(title)
    if path is not None:
        figure.savefig(path)
    return figure
