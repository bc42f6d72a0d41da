"""xarray inputs: broadcasting by dimension name, a Dataset out, lazy over dask chunks."""

from __future__ import annotations

from typing import Any, Callable, Dict, Sequence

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
_CORE = "component"


def _kernel(function: Callable, options: Dict[str, Any]) -> Callable:
    def apply(*arrays: Any) -> np.ndarray:
        return function(*arrays, **options)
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
    from ._api import _choice, _dut1, _ephemeris

    # Refused before any chunk runs.
    _choice(options["frame"], "frame", _engine.FRAMES)
    precise = _ephemeris(options["ephemeris"]) == _engine.EPHEMERIS_PRECISE
    dut1 = _dut1(options["dut1"])
    components = _COMPONENTS[options["frame"].lower()]
    # Each chunk is an independent engine call, and the engine gives the same bits for a
    # point at an instant whatever the batch it comes in, so the lazy result computed
    # chunk by chunk (on any scheduler) equals the in-memory one exactly.
    result = xr.apply_ufunc(
        _kernel(function, options), *args,
        output_core_dims=[[_CORE]],
        dask="parallelized",
        output_dtypes=[np.float64],
        dask_gufunc_kwargs={"output_sizes": {_CORE: 3}},
        keep_attrs="drop",
    )
    variables = {}
    for k, name in enumerate(components):
        variable = result.isel({_CORE: k}, drop=True)
        variable.attrs = {"units": "m", "long_name": _LONG_NAMES[name]}
        variables[name] = variable
    attrs = {key: str(options[key]) for key in ("scale", "frame", "system", "ephemeris")}
    if precise:  # the series ephemeris ignores it
        attrs["dut1"] = dut1  # UT1 - UTC, s
    attrs["model"] = "IERS Conventions (2003), chapter 7"
    return xr.Dataset(variables, attrs=attrs)
