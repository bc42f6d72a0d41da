"""xarray inputs: broadcasting by dimension name, a Dataset out, lazy over dask chunks.

Each chunk's result is written by the engine in its final layout (the dimensions in the
Dataset's order, then the three components), which the variables are views of: nothing
is reordered, so a worker holds little more than its chunk's output.  With ``out``, an
array of that layout, the variables are views of ``out``; dask-backed inputs are then
computed at once, every chunk written in place into its part of ``out``."""

from __future__ import annotations

import functools
from typing import Any, Callable, Dict, Hashable, List, Sequence, Tuple

import numpy as np

from ._times import ElementError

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


class _Places:
    """Where the arrays that a call receives lie in the inputs.

    apply_ufunc hands the function each input's data with its dimensions in the result's
    order (``dims``, by first appearance among the inputs) and a length-1 axis for each
    later dimension it lacks; a chunk of dask data is a part of that.  An error about one
    element of such an array (ElementError, "lat[10000]: ...") is re-described here at
    the element's place in the input itself, "lat[60000]: ...", in the input's own
    dimensions and order."""

    def __init__(self, args: Sequence[Any], names: Sequence[str]) -> None:
        # The dimensions and sizes of each input, not the input itself: dask's tasks
        # carry this, and an input may be large.
        self.args = {name: (tuple(getattr(arg, "dims", ())),
                            tuple(int(n) for n in np.shape(arg)))
                     for arg, name in zip(args, names)}
        dims: List[Hashable] = []
        for own, _ in self.args.values():
            dims.extend(d for d in own if d not in dims)
        self.dims = tuple(dims)

    def globalise(self, error: ElementError, starts: Sequence[int]) -> ElementError:
        """``error`` about an element of arrays whose first element lies at ``starts``
        (one start per dimension of ``dims``) of the whole."""
        local = np.unravel_index(error.flat, error.shape) if error.shape else ()
        # The array's axes are the last len(shape) dimensions of the result.
        first = len(self.dims) - len(error.shape)
        at = {self.dims[first + j]: int(starts[first + j]) + int(i)
              for j, i in enumerate(local)}
        arg = self.args.get(error.argument)
        if arg is not None:
            own, sizes = arg
        else:  # an Earth-fixed point: x, y, z together, over the dimensions they span
            spanned = {d for name, (dims, _) in self.args.items() if name != "time"
                       for d in dims}
            own = tuple(d for d in self.dims if d in spanned)
            sizes = tuple(self.size(d) for d in own)
        index = tuple(at.get(d, 0) for d in own)
        flat = int(np.ravel_multi_index(index, sizes)) if sizes else 0
        return type(error)(error.argument, sizes, flat, error.detail)

    def size(self, dim: Hashable) -> int:
        for dims, sizes in self.args.values():
            if dim in dims:
                return sizes[dims.index(dim)]
        return 1


#: The coordinate reference system of geodetic latitudes and longitudes in degrees: the
#: command-line tool's for its grids, GDAL's SRS_WKT_WGS84_LAT_LONG (the engine's GRS80
#: ellipsoid is WGS 84's to 0.1 mm).  The tests hold it to GDAL's.
CRS_WKT = ('GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,'
           'AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,'
           'AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG",'
           '"9122"]],AXIS["Latitude",NORTH],AXIS["Longitude",EAST],AUTHORITY["EPSG","4326"]]')

#: The CRS as a coordinate, the way rioxarray writes it and GDAL's netCDF driver and CF
#: readers take it: its WKT under both names they look for, and the CF grid mapping.
CRS_ATTRS = {
    "crs_wkt": CRS_WKT,
    "spatial_ref": CRS_WKT,
    "grid_mapping_name": "latitude_longitude",
    "semi_major_axis": 6378137.0,
    "inverse_flattening": 298.257223563,
    "longitude_of_prime_meridian": 0.0,
    "prime_meridian_name": "Greenwich",
    "reference_ellipsoid_name": "WGS 84",
    "horizontal_datum_name": "World Geodetic System 1984",
    "geographic_crs_name": "WGS 84",
}
CRS_COORDINATE = "spatial_ref"

#: CF's description of a dimension coordinate that holds the latitudes or longitudes
#: themselves.
_AXES = {
    "lat": {"standard_name": "latitude", "long_name": "geodetic latitude",
            "units": "degrees_north", "axis": "Y"},
    "lon": {"standard_name": "longitude", "long_name": "geodetic longitude",
            "units": "degrees_east", "axis": "X"},
}


def _georeference(coords: Any, args: Sequence[Any], names: Sequence[str]) -> Dict[Any, Any]:
    """The coordinates that georeference a result over coords (its coordinates): the CRS
    coordinate, and in place of each dimension coordinate that is an input's latitudes or
    longitudes (a grid's axes) a copy with CF's attributes, so that rioxarray finds the
    spatial dimensions and GDAL the grid.  Each variable's grid_mapping names the CRS."""
    import xarray as xr

    added = {CRS_COORDINATE: xr.Variable((), np.int64(0), dict(CRS_ATTRS))}
    for arg, name in zip(args, names):
        axis = _AXES.get(name)
        dims = getattr(arg, "dims", ())
        if axis is None or len(dims) != 1 or dims[0] not in coords:
            continue
        coordinate = coords[dims[0]]
        if getattr(arg.data, "dask", None) is not None or coordinate.dtype.kind not in "fiu":
            continue
        if np.array_equal(coordinate.values, np.asarray(arg.values)):
            # A new coordinate: the input's own keeps its attributes as they were.
            copied = coordinate.variable.copy(deep=False)
            copied.attrs = {**axis, **coordinate.attrs}
            added[dims[0]] = copied
    return added


def _kernel(function: Callable, options: Dict[str, Any], places: _Places,
            out: Any = None) -> Callable:
    """The three components of the inputs in memory, written by the engine into out or,
    without it, into planes of their own: each variable a contiguous array, none a copy."""
    def apply(*arrays: Any) -> Tuple[np.ndarray, ...]:
        target = out
        if target is None:
            shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
            target = np.moveaxis(np.empty((3,) + shape), 0, -1)
        try:
            result = function(*arrays, out=target, **options)
        except ElementError as error:
            raise places.globalise(error, (0,) * len(places.dims)) from None
        return tuple(result[..., k] for k in range(3))
    return apply


#: The most bytes of an in-memory input that a chunk's task carries itself.
_INLINE = 1 << 16


def _lazy(function: Callable, options: Dict[str, Any], places: _Places) -> Callable:
    """For apply_ufunc on dask arrays: one task per chunk, one engine call in it, which
    writes the chunk's three components into planes of their own (as _kernel does); each
    variable's chunk is one of those planes, taken from the task's result without a copy.
    An error names the element's place in the whole input.

    Each task carries the place of its chunk in the whole, so a chunk costs one task and
    no more (no task of block information); the tasks carry only the function, its
    options and the shapes that name an element, not the inputs.  dask runs the chunks
    in parallel, so the engine computes each on one thread unless ``threads`` asks for
    more: a worker process of one thread keeps to its one core."""
    if options.get("threads") is None:
        options = {**options, "threads": 1}

    def apply(*arrays: Any) -> Tuple[Any, ...]:
        import operator

        import dask.array as da
        from dask.base import tokenize
        from dask.highlevelgraph import HighLevelGraph

        # An input in memory (not dask's) of at most _INLINE bytes a chunk goes into
        # each chunk's task itself: the task then depends on the dask inputs alone, and
        # dask fuses the steps that slice them into it.
        held = [None if hasattr(a, "dask") else np.asarray(a) for a in arrays]
        arrays = [da.asarray(a) for a in arrays]
        ndim = max(a.ndim for a in arrays)
        # Chunks aligned along shared dimensions (numpy's broadcasting: trailing axes).
        letters = "abcdefghijklmnopqrstuvwxyz"[:ndim]
        _, arrays = da.core.unify_chunks(
            *(x for a in arrays for x in (a, letters[ndim - a.ndim:])))
        chunks = da.core.broadcast_chunks(*(a.chunks for a in arrays))
        starts = [np.concatenate([[0], np.cumsum(c)[:-1]]).astype(int) for c in chunks]
        meta = np.empty((0,) * ndim)
        # The chunks' tasks are named "tide-..." in dask's task stream; the name stands
        # for the function, its options and the inputs, as dask's own names do.
        token = tokenize(function.__name__, sorted(options.items()), *arrays)
        name = "tide-" + token

        def block(i: int, at: Tuple[int, ...]) -> Any:
            """Input i's part in the chunk at block index at: a key, or the values."""
            array, first = arrays[i], ndim - arrays[i].ndim
            if held[i] is not None:
                part = held[i][tuple(
                    slice(None) if n == 1 else
                    slice(starts[first + j][at[first + j]],
                          starts[first + j][at[first + j]] + chunks[first + j][at[first + j]])
                    for j, n in enumerate(held[i].shape))]
                if part.nbytes <= _INLINE:
                    return part
            return (array.name,) + tuple(0 if n == 1 else at[first + j]
                                         for j, n in enumerate(array.numblocks))

        compute = functools.partial(_planes, function, options, places)
        blocks = list(np.ndindex(*(len(c) for c in chunks)))
        tasks = {(name,) + at: (compute, tuple(int(s[i]) for s, i in zip(starts, at)))
                 + tuple(block(i, at) for i in range(len(arrays))) for at in blocks}
        used = {v[0] for task in tasks.values() for v in task[2:] if isinstance(v, tuple)}
        arrays = [a for a in arrays if a.name in used]
        # Each task's result is the tuple of the chunk's three planes.
        planes = da.Array(HighLevelGraph.from_collections(name, tasks, dependencies=arrays),
                          name, chunks=chunks, meta=meta)
        out = []
        for k in range(3):
            leaf = f"tide_{k}-{token}"
            graph = HighLevelGraph.from_collections(
                leaf, {(leaf,) + at: (operator.getitem, (name,) + at, k) for at in blocks},
                dependencies=[planes])
            out.append(da.Array(graph, leaf, chunks=chunks, meta=meta))
        return tuple(out)
    return apply


def _planes(function: Callable, options: Dict[str, Any], places: _Places,
            starts: Tuple[int, ...], *blocks: np.ndarray) -> Tuple[np.ndarray, ...]:
    """A chunk's three components, each a contiguous plane of one array the engine
    wrote; starts is the place of the chunk's first element in the whole."""
    shape = np.broadcast_shapes(*(np.shape(b) for b in blocks))
    target = np.moveaxis(np.empty((3,) + shape), 0, -1)
    try:
        function(*blocks, out=target, **options)
    except ElementError as error:
        raise places.globalise(error, starts) from None
    return tuple(target[..., k] for k in range(3))


def _into(function: Callable, options: Dict[str, Any], places: _Places,
          out: np.ndarray) -> Callable:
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
            try:
                function(*blocks, out=out[region], **options)
            except ElementError as error:
                raise places.globalise(error, [r.start for r in region]) from None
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


def _plain(args: Sequence[Any]) -> bool:
    """Whether the inputs have no coordinates and no two share a dimension: then
    apply_ufunc would align nothing and merge no coordinates."""
    import xarray as xr

    seen: set = set()
    for arg in args:
        if isinstance(arg, xr.DataArray):
            if arg.coords or seen.intersection(arg.dims):
                return False
            seen.update(arg.dims)
    return True


def _as_given(arg: Any, dims: Tuple[Hashable, ...]) -> Any:
    """What apply_ufunc hands a function for arg over dims: a DataArray's data with its
    dimensions in the order of dims and a length-1 axis for each later dimension it
    lacks (none before its first); anything else as it is."""
    import xarray as xr

    if not isinstance(arg, xr.DataArray):
        return arg
    data = arg.data
    own = tuple(d for d in dims if d in arg.dims)
    if own != arg.dims:
        data = data.transpose([arg.dims.index(d) for d in own])
    if own != dims:
        key: List[Any] = []
        for d in dims:
            if d in arg.dims:
                key.append(slice(None))
            elif key:
                key.append(np.newaxis)
        data = data[tuple(key)]
    return data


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
    places = _Places(args, names)
    if out is not None and lazy:
        apply = _into(function, options, places, out)
    elif lazy:
        apply = _lazy(function, options, places)
    else:
        apply = _kernel(function, options, places, out)
    if not lazy and _plain(args):
        # Nothing to align or merge: the arrays as apply_ufunc would hand them over, the
        # result over the inputs' dimensions, without its machinery.
        planes = apply(*(_as_given(a, places.dims) for a in args))
        result = [xr.Variable(places.dims, plane) for plane in planes]
        coords: Any = {}
    else:
        result = xr.apply_ufunc(apply, *args, output_core_dims=[[]] * 3, dask="allowed",
                                keep_attrs="drop")
        coords = result[0].coords
    # One Dataset of the three variables over the coordinates they share (the same for
    # each: one apply_ufunc formed them), made at once with the CRS and the axes'
    # attributes (Earth-fixed points have no such CRS).
    georeferenced = tuple(names[1:3]) == ("lat", "lon")
    variables = {}
    for variable, name in zip(result, components):
        attrs = {"units": "m", "long_name": _LONG_NAMES[name]}
        if georeferenced:
            attrs["grid_mapping"] = CRS_COORDINATE
        variables[name] = xr.Variable(variable.dims, variable.data, attrs)
    attrs = {key: str(options[key]) for key in ("scale", "frame", "system", "ephemeris")}
    if precise:  # the series ephemeris ignores it
        attrs["dut1"] = dut1  # UT1 - UTC, s
    attrs["model"] = "IERS Conventions (2003), chapter 7"
    if georeferenced:
        coords = {**{name: coords[name].variable for name in coords},
                  **_georeference(coords, args, names)}
    return xr.Dataset(variables, coords=coords, attrs=attrs)
