"""xarray inputs: broadcasting by dimension name, a Dataset out, lazy over dask chunks.

Each chunk's result is written by the engine in its final layout (the dimensions in the
Dataset's order, then the three components), which the variables are views of: nothing
is reordered, so a worker holds little more than its chunk's output.  With ``out``, an
array of that layout, the variables are views of ``out``; dask-backed inputs are then
computed at once, every chunk written in place into its part of ``out``."""

from __future__ import annotations

from typing import Any, Callable, Dict, Sequence, Tuple

import numpy as np

__all__ = ["dataset"]

_COMPONENTS = {"neu": ("north", "east", "up"), "xyz": ("x", "y", "z")}
_LONG_NAMES = {
    "north": "solid Earth tide displacement, north",
    "east": "solid Earth tide displacement, east",
    "up": "solid Earth tide displacement, up (ellipsoid normal)",
    "x": "solid Earth tide displacement, Earth-fixed x",
    "y": "solid Earth tide displacement, Earth-fixed y",
    "z": "solid Earth tide displacement, Earth-fixed z",
}


def _kernel(function: Callable, options: Dict[str, Any], out: Any = None) -> Callable:
    """The three components of a chunk, written by the engine into out or, without it,
    into planes of their own: each variable's chunk a contiguous array, none a copy."""
    def apply(*arrays: Any) -> Tuple[np.ndarray, ...]:
        target = out
        if target is None:
            shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
            target = np.moveaxis(np.empty((3,) + shape), 0, -1)
        result = function(*arrays, out=target, **options)
        return tuple(result[..., k] for k in range(3))
    return apply


def _into(function: Callable, options: Dict[str, Any], out: np.ndarray) -> Callable:
    """For apply_ufunc on dask arrays: every block computed into its part of out, at
    once; the result is out itself."""
    def apply(*arrays: Any) -> Tuple[np.ndarray, ...]:
        import dask
        import dask.array as da

        arrays = [da.asarray(a) for a in arrays]
        chunks = da.core.broadcast_chunks(*(a.chunks for a in arrays))
        shape = tuple(sum(c) for c in chunks)
        if out.shape != shape + (3,):
            raise ValueError(f"out has shape {out.shape}; the result has shape {shape + (3,)}")
        starts = [np.concatenate([[0], np.cumsum(c)]) for c in chunks]

        def block(*blocks: np.ndarray, block_info: Any = None) -> np.ndarray:
            where = block_info[None]["chunk-location"]
            region = tuple(slice(int(s[k]), int(s[k + 1])) for s, k in zip(starts, where))
            function(*blocks, out=out[region], **options)
            return np.zeros((1,) * len(shape), dtype=bool)

        done = da.map_blocks(block, *arrays, dtype=bool,
                             chunks=tuple((1,) * len(c) for c in chunks))
        # In this process: the blocks write into out's memory.
        scheduler = dask.base.get_scheduler()
        local = scheduler if scheduler in (dask.local.get_sync, dask.threaded.get) else \
            dask.threaded.get
        dask.compute(done, scheduler=local)
        return tuple(out[..., k] for k in range(3))
    return apply


def dataset(function: Callable, args: Sequence[Any], names: Sequence[str],
            options: Dict[str, Any], out: Any = None) -> Any:
    import xarray as xr

    for value, name in zip(args, names):
        if isinstance(value, xr.Dataset):
            raise TypeError(f"{name} is an xarray.Dataset: pass one of its DataArrays")
        if not isinstance(value, xr.DataArray) and np.ndim(value) != 0:
            raise TypeError(
                f"{name} is an array without dimension names while another input is an "
                "xarray.DataArray: wrap it in xarray.DataArray(..., dims=...) so that it "
                "broadcasts by name")
    from . import _engine
    from ._api import _checked_out, _choice, _dut1, _ephemeris

    if out is not None and not isinstance(out, np.ndarray):
        raise TypeError(f"out must be a numpy array of float64, got {type(out).__name__}")
    if out is not None:
        _checked_out(out, out.shape)  # dtype and writability; the shape when it runs

    # Refused before any chunk runs.
    _choice(options["frame"], "frame", _engine.FRAMES)
    precise = _ephemeris(options["ephemeris"]) == _engine.EPHEMERIS_PRECISE
    dut1 = _dut1(options["dut1"])
    components = _COMPONENTS[options["frame"].lower()]
    # Each chunk is an independent engine call, and the engine gives the same bits for a
    # point at an instant whatever the batch it comes in, so the lazy result computed
    # chunk by chunk (on any scheduler) equals the in-memory one exactly.
    lazy = any(getattr(getattr(a, "data", None), "dask", None) is not None for a in args)
    if out is not None and lazy:
        result = xr.apply_ufunc(_into(function, options, out), *args,
                                output_core_dims=[[]] * 3, dask="allowed", keep_attrs="drop")
    else:
        result = xr.apply_ufunc(
            _kernel(function, options, out), *args,
            output_core_dims=[[]] * 3,
            dask="parallelized",
            output_dtypes=[np.float64] * 3,
            keep_attrs="drop",
        )
    variables = {}
    for variable, name in zip(result, components):
        variable.attrs = {"units": "m", "long_name": _LONG_NAMES[name]}
        variables[name] = variable
    attrs = {key: str(options[key]) for key in ("scale", "frame", "system", "ephemeris")}
    if precise:  # the series ephemeris ignores it
        attrs["dut1"] = dut1  # UT1 - UTC, s
    attrs["model"] = "IERS Conventions (2003), chapter 7"
    return xr.Dataset(variables, attrs=attrs)
