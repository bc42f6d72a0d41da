"""Plotting a tide series with matplotlib, imported only when a plot is asked for."""

from __future__ import annotations

import os
from typing import Any, Dict, NamedTuple, Optional, Sequence, Union

import numpy as np

__all__ = ["plot_series"]

_MISSING = (
    "orvadel.plot_series needs matplotlib, which cannot be imported ({error}); install "
    "it (Debian: apt install python3-matplotlib; pip: pip install matplotlib)"
)


#: The colours of the command-line tool's plots; an Earth-fixed x, y, z takes those of
#: north, east, up (the same columns of a result).
COLOURS = {"north": "#1f77b4", "east": "#2ca02c", "up": "#d62728",
           "x": "#1f77b4", "y": "#2ca02c", "z": "#d62728"}
_LOCAL = ("north", "east", "up")
_FIXED = ("x", "y", "z")
#: The column of each component in a result of tide() or tide_xyz() (last axis).
_COLUMN = {name: k for names in (_LOCAL, _FIXED) for k, name in enumerate(names)}


def _shortest(value: float) -> str:
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def describe_station(lat: float, lon: float) -> str:
    """'48.2° N, 16.37° E', as the command-line tool writes a station."""
    return (f"{_shortest(abs(lat))}\u00b0 {'S' if lat < 0 else 'N'}, "
            f"{_shortest(abs(lon))}\u00b0 {'W' if lon < 0 else 'E'}")


class _Series(NamedTuple):
    """What is drawn: the x values and their label, metres of each component, and what
    the data say of the station and the dates (None where they say nothing)."""

    x: np.ndarray
    x_label: str
    values: Dict[str, np.ndarray]
    lat: Optional[float]
    lon: Optional[float]
    dates: Optional[str]


def _date_range(times: np.ndarray) -> Optional[str]:
    days = np.asarray(times).astype("datetime64[D]")
    days = days[~np.isnat(days)]
    if not days.size:
        return None
    first, last = str(days.min()), str(days.max())
    return first if first == last else f"{first} to {last}"


def _time_label(scale: Optional[str]) -> str:
    return f"{scale.upper()} time" if isinstance(scale, str) and scale else "time"


def _as_times(time: Any, count: int) -> np.ndarray:
    """The instants of a series as datetime64, one per sample."""
    if hasattr(time, "tz_convert") and getattr(time, "tz", None) is not None:
        time = time.tz_convert("UTC").tz_localize(None)  # a zoned pandas index: its UTC
    values = np.asarray(getattr(time, "values", time))
    if values.dtype.kind != "M":
        try:
            values = values.astype("datetime64[ns]")
        except (TypeError, ValueError) as error:
            raise TypeError(f"time must be instants numpy reads as datetime64 ({error})") \
                from None
    values = values.reshape(-1) if values.ndim else np.full(1, values)
    if values.size != count:
        raise ValueError(f"time has {values.size} instants; the series has {count} samples")
    return values


def _pick(components: Optional[Sequence[str]], available: Sequence[str]) -> Sequence[str]:
    """The components to draw: those asked for, else north, east, up where the data hold
    them, else x, y, z."""
    if components is not None:
        return tuple(components)
    return _LOCAL if all(name in available for name in _LOCAL) or \
        not all(name in available for name in _FIXED) else _FIXED


def _missing(what: str, names: Sequence[str]) -> TypeError:
    return TypeError(f"{what} has no {', '.join(names)}: pass the result of tide(), "
                     "daily_series or series, its Dataset or a DataFrame of it")


def _structured(data: np.ndarray, components: Optional[Sequence[str]],
                date: Any) -> _Series:
    names = data.dtype.names or ()
    chosen = _pick(components, names)
    missing = [name for name in ("seconds", *chosen) if name not in names]
    if missing:
        raise TypeError(f"data has no field {', '.join(missing)}: pass the result of "
                        "daily_series or series")
    recorded = data.dtype.metadata or {}
    if "date" in names:
        x = data["date"].astype("datetime64[s]") + data["seconds"].astype("timedelta64[s]")
        x_label, dates = "GPS time", _date_range(data["date"]) if data.size else None
    else:
        x, x_label = data["seconds"] / 3600.0, "hours of the GPS day"
        date = recorded.get("date") if date is None else date
        dates = None if date is None else str(np.datetime64(date, "D"))
    return _Series(x, x_label, {name: data[name] for name in chosen}, recorded.get("lat"),
                   recorded.get("lon"), dates)


def _result(data: Any, time: Any, components: Optional[Sequence[str]],
            scale: Optional[str]) -> _Series:
    """An array of tide() or tide_xyz(): one point's series, samples by 3 components."""
    values = np.asarray(data, dtype=np.float64)
    if values.ndim != 2 or values.shape[-1] != 3:
        raise ValueError(f"plot_series draws one point's series, an array of shape (n, 3) "
                         f"as tide() returns it; this one has shape {values.shape}: select "
                         "a point, e.g. result[:, i] of a stack")
    if time is None:
        raise TypeError("a result of tide() carries no times: pass time=, the instants it "
                        "was computed at, or the pair (times, result)")
    chosen = _pick(components, _LOCAL)
    unknown = [name for name in chosen if name not in _COLUMN]
    if unknown:
        raise TypeError(f"components {', '.join(unknown)} are none of a result's: "
                        f"{', '.join(_LOCAL)} (or {', '.join(_FIXED)} with frame='xyz')")
    times = _as_times(time, values.shape[0])
    return _Series(times, _time_label(scale),
                   {name: values[:, _COLUMN[name]] for name in chosen}, None, None,
                   _date_range(times))


def _scalar_coordinate(ds: Any, name: str) -> Optional[float]:
    if name in ds.coords and ds.coords[name].ndim == 0:
        try:
            return float(ds.coords[name].values)
        except (TypeError, ValueError):
            return None
    return None


def _dataset(ds: Any, components: Optional[Sequence[str]],
             scale: Optional[str]) -> _Series:
    """A Dataset of tide(): one dimension, of instants (a station's series)."""
    chosen = _pick(components, list(ds.data_vars))
    missing = [name for name in chosen if name not in ds.data_vars]
    if missing:
        raise _missing("the Dataset", missing)
    dims = [d for d in ds[chosen[0]].dims]
    if len(dims) != 1:
        # The dimensions that are not of instants are the points'.
        points = [d for d in dims if not (d in ds.coords and ds[d].dtype.kind == "M")]
        hint = ", ".join(f"{d}=0" for d in (points or dims[1:]))
        raise ValueError(f"plot_series draws one point's series; these variables have "
                         f"dimensions {tuple(dims)}: select one point first"
                         + (f", e.g. ds.isel({hint})" if hint else ""))
    dim = dims[0]
    if dim not in ds.coords:
        raise TypeError(f"the Dataset's dimension {dim!r} has no coordinate of instants: "
                        "give the time input a coordinate (assign_coords(time=...))")
    times = _as_times(ds[dim].values, ds.sizes[dim])
    scale = ds.attrs.get("scale") if scale is None else scale
    return _Series(times, _time_label(scale),
                   {name: np.asarray(ds[name].values, dtype=np.float64) for name in chosen},
                   _scalar_coordinate(ds, "lat"), _scalar_coordinate(ds, "lon"),
                   _date_range(times))


def _frame(df: Any, components: Optional[Sequence[str]], scale: Optional[str]) -> _Series:
    """A DataFrame: components as columns (named as the tool's CSV names them, "up_m",
    or plainly, "up"), instants as its index or a "time" column."""
    def column(name: str) -> Optional[str]:
        return next((c for c in (name, f"{name}_m") if c in df.columns), None)

    available = [name for name in _COLUMN if column(name) is not None]
    chosen = _pick(components, available)
    missing = [name for name in chosen if column(name) is None]
    if missing:
        raise _missing("the DataFrame", missing)
    if np.issubdtype(getattr(df.index, "dtype", np.float64), np.datetime64) or \
            getattr(getattr(df.index, "dtype", None), "tz", None) is not None:
        time = df.index
    elif "time" in df.columns:
        time = df["time"]
        if getattr(time.dtype, "tz", None) is not None:
            time = time.dt.tz_convert("UTC").dt.tz_localize(None)
    else:
        raise TypeError("the DataFrame has no instants: index it by a DatetimeIndex or give "
                        "it a 'time' column of instants")
    times = _as_times(time, len(df))
    return _Series(times, _time_label(scale),
                   {name: df[column(name)].to_numpy(dtype=np.float64) for name in chosen},
                   None, None, _date_range(times))


def _series(data: Any, time: Any, components: Optional[Sequence[str]], date: Any,
            scale: Optional[str]) -> _Series:
    module = type(data).__module__
    if module.startswith("xarray"):
        if not hasattr(data, "data_vars"):
            raise TypeError("pass the Dataset of tide(), not one of its DataArrays")
        return _dataset(data, components, scale)
    if module.startswith("pandas") and hasattr(data, "columns"):
        return _frame(data, components, scale)
    if isinstance(data, tuple) and len(data) == 2 and time is None:
        time, data = data  # (times, tide(times, ...))
    if isinstance(data, np.ndarray) and data.dtype.names:
        return _structured(data, components, date)
    return _result(data, time, components, scale)


def plot_series(
    data: Any,
    *,
    ax: Optional[Any] = None,
    components: Optional[Sequence[str]] = None,
    title: Optional[str] = None,
    path: Union[str, "os.PathLike[str]", None] = None,
    lat: Optional[float] = None,
    lon: Optional[float] = None,
    date: Any = None,
    time: Any = None,
    scale: Optional[str] = None,
) -> Any:
    """Plots the north, east and up tide of one station over time, in millimetres, in
    the colours of the command-line tool (north blue, east green, up red).

    Draws on a ``matplotlib.figure.Figure`` of its own (no pyplot, so it works under
    any backend, Agg included) unless ``ax`` is given.  The title names the station and
    the dates, "Solid Earth tide at 48.2° N, 16.37° E, 2009-04-13", as the tool's does.

    Args:
        data: one station's series, as any of these give it:

            * the structured array of :func:`daily_series` (x axis: hours of the day) or
              of :func:`series` (x axis: date and time);
            * the array of :func:`tide` or :func:`tide_xyz` for one point at many
              instants, shape (n, 3), with the instants as ``time=``, or the pair
              ``(times, result)``;
            * the xarray.Dataset of :func:`tide` over one dimension of instants (select
              a station of a larger one first: ``ds.isel(station=0)``);
            * a pandas.DataFrame indexed by its instants (or with a ``time`` column) and
              with columns ``north``, ``east``, ``up`` (or ``x``, ``y``, ``z``), plain or
              as the tool's CSV names them (``north_m``, ...).
        ax: a matplotlib Axes to draw into.
        components: the components to draw; by default north, east and up, or x, y and z
            where the data hold those alone.  Of an array, they name its columns.
        title: the Axes title, instead of the one formed from the station and dates.
        path: when given, the figure is saved there (format from the extension).
        lat, lon: the station, degrees, for the title; by default those that
            :func:`daily_series` and :func:`series` record in their dtype's metadata, or
            a Dataset's scalar ``lat`` and ``lon`` coordinates.
        date: the day of a :func:`daily_series`, for the title (recorded likewise; the
            other forms carry their instants).
        time: the instants of an array of :func:`tide`, one per row.
        scale: the time scale of the instants, for the x axis's label ("utc": "UTC
            time"); a Dataset records its own.

    Returns:
        the matplotlib Figure.

    Raises:
        ImportError: matplotlib is not installed.
        TypeError: ``data`` lacks the instants or one of ``components``, or is of
            another kind.
        ValueError: ``data`` holds more than one point's series, or ``time`` has
            another length.
    """
    try:
        from matplotlib.figure import Figure
    except ImportError as error:
        raise ImportError(_MISSING.format(error=error)) from error

    series = _series(data, time, components, date, scale)
    if ax is None:
        figure = Figure(figsize=(8.0, 4.5), layout="constrained")
        ax = figure.add_subplot()
    else:
        figure = ax.figure
    for name, metres in series.values.items():
        ax.plot(series.x, 1000.0 * metres, label=name, linewidth=1.0, color=COLOURS.get(name))
    ax.set_xlabel(series.x_label)
    ax.set_ylabel("tide displacement (mm)")
    ax.grid(True, linewidth=0.5, alpha=0.5)
    ax.legend()
    if title is None:
        lat = series.lat if lat is None else lat
        lon = series.lon if lon is None else lon
        parts = []
        if lat is not None and lon is not None:
            parts.append(describe_station(lat, lon))
        if series.dates is not None:
            parts.append(series.dates)
        title = "Solid Earth tide" + (" at " if lat is not None and lon is not None
                                      else ", " if parts else "") + ", ".join(parts)
    ax.set_title(title)
    if path is not None:
        figure.savefig(path)
    return figure
