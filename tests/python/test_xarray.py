"""xarray inputs: a Dataset by dimension names; dask-backed inputs stay lazy and compute,
on threads or on a cluster of worker processes, to the bits of the in-memory call."""

import numpy as np
import pytest

import orvadel
from conftest import same_bits

xr = pytest.importorskip("xarray")
pytestmark = pytest.mark.usefixtures("engine")

TIMES = np.arange("2026-01-01T00:00", "2026-01-01T06:00", np.timedelta64(30, "m"),
                  dtype="datetime64[ns]")
LAT = np.linspace(-60.0, 60.0, 7)
LON = np.linspace(-180.0, 150.0, 12)


def _inputs():
    time = xr.DataArray(TIMES, dims="time", coords={"time": TIMES})
    lat = xr.DataArray(LAT, dims="lat", coords={"lat": LAT}, attrs={"units": "degrees_north"})
    lon = xr.DataArray(LON, dims="lon", coords={"lon": LON})
    return time, lat, lon


def test_a_stack_is_a_dataset_by_dimension_names():
    time, lat, lon = _inputs()
    ds = orvadel.tide(time, lat, lon, 100.0, scale="utc")
    assert isinstance(ds, xr.Dataset)
    assert list(ds.data_vars) == ["north", "east", "up"]
    assert dict(ds.sizes) == {"time": 12, "lat": 7, "lon": 12}
    for name in ("time", "lat", "lon"):
        assert np.array_equal(ds[name].values, _inputs()[["time", "lat", "lon"].index(name)])
    assert ds["up"].attrs["units"] == "m" and "up" in ds["up"].attrs["long_name"]
    assert ds.attrs["scale"] == "utc" and ds.attrs["frame"] == "neu"
    # The values are those of the numpy call with the same axes.
    plain = orvadel.tide(TIMES[:, None, None], LAT[None, :, None], LON[None, None, :], 100.0,
                         scale="utc")
    for k, name in enumerate(("north", "east", "up")):
        assert same_bits(ds[name].transpose("time", "lat", "lon").values, plain[..., k]), name


def test_points_on_a_shared_dimension_and_the_xyz_frame():
    station = xr.DataArray(["a", "b", "c"], dims="station")
    lat = xr.DataArray([10.0, 20.0, 30.0], dims="station", coords={"station": station})
    lon = xr.DataArray([1.0, 2.0, 3.0], dims="station", coords={"station": station})
    ds = orvadel.tide("2026-05-01T00:00", lat, lon, scale="gps", frame="xyz")
    assert list(ds.data_vars) == ["x", "y", "z"] and ds["x"].dims == ("station",)
    assert list(ds["station"].values) == ["a", "b", "c"]
    plain = orvadel.tide("2026-05-01T00:00", [10.0, 20.0, 30.0], [1.0, 2.0, 3.0], scale="gps",
                         frame="xyz")
    assert same_bits(np.stack([ds[v].values for v in "xyz"], axis=-1), plain)


def test_unnamed_arrays_beside_dataarrays_are_refused():
    _, lat, _ = _inputs()
    with pytest.raises(TypeError, match="lon is an array without dimension names"):
        orvadel.tide("2026-01-01", lat, LON, scale="utc")
    with pytest.raises(ValueError, match="frame 'enu'"):
        orvadel.tide("2026-01-01", lat, 0.0, scale="utc", frame="enu")


def _lazy_inputs():
    pytest.importorskip("dask.array")
    time, lat, lon = _inputs()
    return time.chunk({"time": 5}), lat.chunk({"lat": 3}), lon.chunk({"lon": 4})


def test_dask_inputs_stay_lazy_and_compute_to_the_same_bits():
    import dask
    time, lat, lon = _lazy_inputs()
    eager = orvadel.tide(*_inputs(), scale="utc")
    lazy = orvadel.tide(time, lat, lon, scale="utc")
    assert dask.is_dask_collection(lazy["up"].data)  # nothing computed yet
    assert lazy["up"].data.chunks == ((5, 5, 2), (3, 3, 1), (4, 4, 4))
    computed = lazy.compute(scheduler="threads")
    for name in ("north", "east", "up"):
        assert same_bits(computed[name].values, eager[name].values), name


def test_a_chunk_is_one_task_whose_planes_the_variables_take_without_a_copy():
    import dask
    time, lat, lon = _lazy_inputs()
    lazy = orvadel.tide(time, lat, lon, scale="utc")
    arrays = [lazy[name].data for name in ("north", "east", "up")]
    graph = dict(dask.base.collections_to_dsk(arrays, optimize_graph=False))
    # 3 x 3 x 3 chunks, one engine task each and nothing else of the tide's per chunk.
    tide_tasks = [k for k in graph if isinstance(k, tuple) and k[0].startswith("tide-")]
    assert len(tide_tasks) == 27
    # The second chunk along each dimension: three contiguous planes of one array.
    planes = dask.get(graph, [(a.name, 1, 1, 1) for a in arrays])
    assert all(p.flags.c_contiguous for p in planes)
    assert planes[0].base is not None and planes[1].base is planes[0].base \
        and planes[2].base is planes[0].base
    eager = orvadel.tide(*_inputs(), scale="utc")
    for plane, name in zip(planes, ("north", "east", "up")):
        assert same_bits(plane, eager[name].values[5:10, 3:6, 4:8]), name


def test_the_ephemeris_and_dut1_reach_every_chunk():
    time, lat, lon = _lazy_inputs()
    eager = orvadel.tide(TIMES[:, None, None], LAT[None, :, None], LON[None, None, :],
                         scale="utc", ephemeris="precise", dut1=-0.25)
    lazy = orvadel.tide(time, lat, lon, scale="utc", ephemeris="precise", dut1=-0.25)
    assert lazy.attrs["ephemeris"] == "precise" and lazy.attrs["dut1"] == -0.25
    computed = lazy.compute(scheduler="threads").transpose("time", "lat", "lon")
    for k, name in enumerate(("north", "east", "up")):
        assert same_bits(computed[name].values, eager[..., k]), name
    # The series ignores dut1 and the Dataset does not record it.
    assert "dut1" not in orvadel.tide(*_inputs(), scale="utc", dut1=0.5).attrs
    # A bad dut1 is refused at once, not when a chunk computes.
    with pytest.raises(ValueError, match=r"^dut1 = 0\.9 s"):
        orvadel.tide(time, lat, lon, scale="utc", ephemeris="precise", dut1=0.9)


def test_a_cluster_of_two_worker_processes_gives_the_same_bits():
    distributed = pytest.importorskip("distributed")
    time, lat, lon = _lazy_inputs()
    eager = orvadel.tide(*_inputs(), scale="utc")
    bad = xr.DataArray(np.where(np.arange(7) == 5, 95.0, LAT), dims="lat").chunk({"lat": 3})
    # The workers inherit this process's environment, so they load the same libraries.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, host="127.0.0.1") as cluster, \
            distributed.Client(cluster) as client:
        lazy = orvadel.tide(time, lat, lon, scale="utc")
        computed = client.compute(lazy).result()
        workers = client.run(lambda: __import__("os").getpid())
        # A refusal comes back from the worker's process whole, with the element's place
        # in the input.
        with pytest.raises(ValueError, match=r"^lat\[5\]: latitude 95 outside"):
            client.compute(orvadel.tide(time, bad, lon, scale="utc")).result()
    assert len(set(workers.values())) == 2
    for name in ("north", "east", "up"):
        assert same_bits(computed[name].values, eager[name].values), name


def _with(shape, index, value):
    array = np.zeros(shape)
    array[index] = value
    return array


def _station(values, chunk=None):
    array = xr.DataArray(values, dims="station")
    return array if chunk is None else array.chunk({"station": chunk})


def _grid_lon(chunked):
    """A longitude of dims (x, y), the latitude's (y, x) transposed, infinite at x = 5,
    y = 4; the Dataset's dimensions are (y, x)."""
    lat = xr.DataArray(np.zeros((6, 8)), dims=("y", "x"))
    lon = xr.DataArray(_with((8, 6), (5, 4), np.inf), dims=("x", "y"))
    if chunked:
        lat, lon = lat.chunk({"y": 3, "x": 4}), lon.chunk({"x": 4, "y": 3})
    return "2026-01-01", lat, lon


_LATE = np.array(["2026-01-01", "2026-01-02", "2026-01-03", "2100-01-02"],
                 dtype="datetime64[ns]")

# (why, tide or tide_xyz, its arguments, extra keywords, the message's start)
ELEMENTS_OF_THE_WHOLE = [
    ("a station list in chunks of 25 000", orvadel.tide,
     lambda: ("2026-01-01", _station(_with(70000, 60000, 95.0), 25000),
              _station(np.zeros(70000), 25000)), {},
     r"^lat\[60000\]: latitude 95 outside \[-90, 90\] degrees$"),
    ("dimensions in another order than the Dataset's, in chunks", orvadel.tide,
     lambda: _grid_lon(True), {}, r"^lon\[5, 4\]: longitude inf is not finite$"),
    ("dimensions in another order than the Dataset's, in memory", orvadel.tide,
     lambda: _grid_lon(False), {}, r"^lon\[5, 4\]: longitude inf is not finite$"),
    ("a latitude along the Dataset's second dimension", orvadel.tide,
     lambda: (xr.DataArray(TIMES, dims="time").chunk({"time": 5}),
              _station(_with(9, 7, -91.0), 4), 0.0), {},
     r"^lat\[7\]: latitude -91 outside"),
    ("an instant past 2099 in the second chunk", orvadel.tide,
     lambda: (xr.DataArray(_LATE, dims="time").chunk({"time": 2}), _station(np.zeros(3)), 0.0),
     {}, r"^time\[3\]: "),
    ("an Earth-fixed point, x, y and z together", orvadel.tide_xyz,
     lambda: ("2026-01-01", _station([6.4e6, 6.4e6, 7.0e6], 1), 0.0, 0.0), {"frame": "xyz"},
     r"^point \(x, y, z\)\[2\]: Earth-fixed point 7000000 m from the geocentre"),
    ("written into out, in chunks", orvadel.tide,
     lambda: ("2026-01-01", _station(_with(70000, 60000, 95.0), 25000),
              _station(np.zeros(70000), 25000)), {"out": np.empty((70000, 3))},
     r"^lat\[60000\]: "),
]


@pytest.mark.parametrize("why, function, args, keywords, message", ELEMENTS_OF_THE_WHOLE,
                         ids=[case[0] for case in ELEMENTS_OF_THE_WHOLE])
def test_a_refused_element_is_named_by_its_place_in_the_input(why, function, args, keywords,
                                                              message):
    pytest.importorskip("dask.array")
    with pytest.raises(ValueError, match=message):
        function(*args(), scale="utc", **keywords).compute(scheduler="threads")


def test_results_are_views_of_out_in_memory_and_over_dask_chunks():
    eager = orvadel.tide(*_inputs(), scale="utc")
    dims = tuple(eager["up"].dims)
    assert dims == ("time", "lat", "lon")  # time first: written time-major, in place
    want = np.stack([eager[n].values for n in ("north", "east", "up")], axis=-1)
    pytest.importorskip("dask.array")
    inputs = {"in memory": _inputs, "over dask chunks": _lazy_inputs}
    for why, made in inputs.items():
        for out in (np.full(want.shape, -1.0),
                    np.moveaxis(np.full((3,) + want.shape[:-1], -1.0), 0, -1)):
            got = orvadel.tide(*made(), scale="utc", out=out)
            assert tuple(got["up"].dims) == dims, why
            for k, name in enumerate(("north", "east", "up")):
                assert np.shares_memory(got[name].values, out), (why, name)
            assert same_bits(out, want), why
    with pytest.raises(ValueError, match=r"^out has shape \(12, 7, 11, 3\); the result has "
                                         r"shape \(12, 7, 12, 3\)$"):
        orvadel.tide(*_inputs(), scale="utc", out=np.empty((12, 7, 11, 3)))
    with pytest.raises(ValueError, match="^out has shape"):
        orvadel.tide(*_lazy_inputs(), scale="utc", out=np.empty((12, 7, 11, 3)))
    with pytest.raises(TypeError, match="^out must be of dtype float64, got int64"):
        orvadel.tide(*_lazy_inputs(), scale="utc", out=np.empty(want.shape, dtype=np.int64))


def _grid():
    lat = xr.DataArray(np.linspace(47.0, 52.0, 6), dims="lat")
    lon = xr.DataArray(np.linspace(10.0, 16.0, 7), dims="lon")
    return lat.assign_coords(lat=lat), lon.assign_coords(lon=lon)


def _pixel_centres(raster):
    """Latitudes and longitudes of the pixel centres of a GDAL raster, rows x columns."""
    x0, dx, rx, y0, ry, dy = raster.GetGeoTransform()
    assert rx == 0.0 and ry == 0.0
    cols, rows = np.arange(raster.RasterXSize) + 0.5, np.arange(raster.RasterYSize) + 0.5
    return y0 + dy * rows[:, None], x0 + dx * cols[None, :]


def test_a_grid_carries_its_crs_as_rioxarray_and_gdal_read_it(tmp_path):
    gdal = pytest.importorskip("osgeo.gdal")
    from osgeo import osr
    lat, lon = _grid()
    ds = orvadel.tide("2026-01-01T12:00", lat, lon, 250.0, scale="utc")
    crs = ds["spatial_ref"]
    assert crs.dims == () and crs.attrs["grid_mapping_name"] == "latitude_longitude"
    assert all(ds[name].attrs["grid_mapping"] == "spatial_ref" for name in ds.data_vars)
    # The tool's CRS for its grids, GDAL's own WGS 84 in degrees.
    assert crs.attrs["crs_wkt"] == crs.attrs["spatial_ref"] == osr.SRS_WKT_WGS84_LAT_LONG
    assert ds["lat"].attrs["standard_name"] == "latitude"
    assert ds["lon"].attrs["units"] == "degrees_east"
    wgs84 = osr.SpatialReference()
    wgs84.ImportFromEPSG(4326)

    files = {"netCDF through GDAL": f'NETCDF:"{tmp_path / "tide.nc"}":up'}
    ds.to_netcdf(tmp_path / "tide.nc")
    try:
        import rioxarray  # noqa: F401
    except ImportError:
        rioxarray = None
    if rioxarray is not None:
        assert ds.rio.crs.to_epsg() == 4326
        assert (ds["up"].rio.x_dim, ds["up"].rio.y_dim) == ("lon", "lat")
        ds["up"].rio.to_raster(tmp_path / "up.tif")
        files["GeoTIFF of rioxarray"] = str(tmp_path / "up.tif")
    for why, path in files.items():
        raster = gdal.Open(path)
        assert osr.SpatialReference(wkt=raster.GetProjection()).IsSame(wgs84), why
        # Every pixel is the engine's tide at the pixel's centre, to the last bit.
        lat_c, lon_c = _pixel_centres(raster)
        want = orvadel.tide("2026-01-01T12:00", lat_c, lon_c, 250.0, scale="utc")[..., 2]
        assert same_bits(raster.GetRasterBand(1).ReadAsArray(), want), why
    if rioxarray is None:
        pytest.skip("rioxarray is not installed: GDAL alone read the Dataset's CRS")


def test_the_crs_comes_with_geodetic_points_only():
    lat, lon = _grid()
    station = xr.DataArray(["a", "b"], dims="station")
    points = orvadel.tide("2026-01-01", xr.DataArray([48.0, 49.0], dims="station",
                                                     coords={"station": station}),
                          xr.DataArray([11.0, 12.0], dims="station"), scale="utc")
    from orvadel._xarray import CRS_WKT
    assert points["spatial_ref"].attrs["crs_wkt"] == CRS_WKT
    assert "standard_name" not in points["station"].attrs
    # Chunked inputs: the same coordinate, still lazy.
    pytest.importorskip("dask.array")
    lazy = orvadel.tide("2026-01-01", lat.chunk({"lat": 2}), lon, scale="utc")
    assert lazy["up"].attrs["grid_mapping"] == "spatial_ref" and "spatial_ref" in lazy.coords
    assert lazy["up"].chunks is not None
    # Earth-fixed points are no latitudes and longitudes.
    fixed = orvadel.tide_xyz("2026-01-01", xr.DataArray([6.4e6], dims="p"), 0.0, 0.0,
                             scale="utc", frame="xyz")
    assert "spatial_ref" not in fixed.coords and "grid_mapping" not in fixed["x"].attrs


# (why, tide or tide_xyz, its arguments, extra keywords): inputs without coordinates on
# dimensions of their own, which skip apply_ufunc.
WITHOUT_COORDINATES = [
    ("a stack", orvadel.tide,
     lambda: (xr.DataArray(TIMES, dims="t"), xr.DataArray(LAT, dims="y"),
              xr.DataArray(LON, dims="x")), {}),
    ("a grid whose dimensions come after a height's, at one instant", orvadel.tide,
     lambda: (np.datetime64("2026-01-01T06"), xr.DataArray(np.add.outer(LAT, LON[:5] / 9),
                                                            dims=("y", "x")), 10.0,
              xr.DataArray([0.0, 250.0], dims="h")), {}),
    ("a station's heights along a dimension of their own, the time a 0-d DataArray",
     orvadel.tide, lambda: (xr.DataArray(np.datetime64("2026-01-01T06", "ns")), 45.0, 7.0,
                            xr.DataArray([0.0, 250.0, 500.0], dims="h")), {}),
    ("Earth-fixed points", orvadel.tide_xyz,
     lambda: (xr.DataArray(TIMES[:3], dims="t"), xr.DataArray([6.4e6, 6.3e6], dims="p"), 0.0,
              xr.DataArray([0.0, 1e5], dims="q")), {"frame": "xyz"}),
    ("into out", orvadel.tide,
     lambda: (xr.DataArray(TIMES, dims="t"), xr.DataArray(LAT, dims="y"),
              xr.DataArray(LON, dims="x")),
     {"out": np.moveaxis(np.empty((3, TIMES.size, LAT.size, LON.size)), 0, -1)}),
]


@pytest.mark.parametrize("why, function, args, keywords", WITHOUT_COORDINATES,
                         ids=[case[0] for case in WITHOUT_COORDINATES])
def test_inputs_without_coordinates_give_what_apply_ufunc_gives(why, function, args, keywords,
                                                                monkeypatch):
    from orvadel import _xarray
    direct = function(*args(), scale="utc", **keywords).copy(deep=True)
    monkeypatch.setattr(_xarray, "_plain", lambda args: False)
    through = function(*args(), scale="utc", **keywords)
    xr.testing.assert_identical(direct, through)
    for name in direct.data_vars:
        assert same_bits(direct[name].values, through[name].values), name
    # A refused element is named alike by both.
    bad = list(args())
    bad[1] = bad[1] * 0 + 95.0 if function is orvadel.tide else bad[1] * 0 + 7e6
    with pytest.raises(ValueError) as by_apply_ufunc:
        function(*bad, scale="utc", **keywords)
    monkeypatch.undo()
    with pytest.raises(ValueError) as directly:
        function(*bad, scale="utc", **keywords)
    assert str(directly.value) == str(by_apply_ufunc.value)
