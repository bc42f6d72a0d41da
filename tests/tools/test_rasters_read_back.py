"""The tool's rasters as their readers take them: netCDF through xarray (its netCDF4
backend) and GDAL's Python bindings, GeoTIFF and COG through GDAL, each against the
engine (through the Python package) at the pixel centres the file names."""

from __future__ import annotations

import os
import subprocess
import warnings
from pathlib import Path

import numpy as np
import pytest
import xarray as xr
from osgeo import gdal, osr
from osgeo_utils.samples.validate_cloud_optimized_geotiff import validate

import orvadel

gdal.UseExceptions()
TOOL = os.environ["ORVADEL_TOOL"]


def run(*args: str) -> None:
    r = subprocess.run([TOOL, *args, "-q"], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr


def tide(times, lat, lon, scale, height=0.0, system="tide_free"):
    """The engine's north, east and up, [instant, row, column, component]."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # instants past the leap-second table's expiry
        return np.stack([orvadel.tide(t, lat[:, None], lon[None, :], height, scale=scale,
                                      system=system) for t in times])


def same_bits(a, b) -> bool:
    a, b = np.asarray(a), np.asarray(b)
    assert a.dtype == b.dtype and a.shape == b.shape
    return a.tobytes() == b.tobytes()


def epsg(wkt: str) -> str:
    srs = osr.SpatialReference()
    srs.ImportFromWkt(wkt)
    srs.AutoIdentifyEPSG()
    return srs.GetAuthorityCode(None)


AT = ["2024-03-01T06:30:15", "2024-03-01T06:30:15.125", "2024-03-02T00:00:00"]
MINUS = "2024-02-18T06:30:15"


@pytest.mark.parametrize("data_type", ["Float64", "Float32"])
def test_netcdf_of_a_box(tmp_path: Path, data_type: str) -> None:
    path = tmp_path / "box.nc"
    at = [a for t in AT for a in ("--at", t)]
    run("grid", "--bbox", "34", "-118.5", "34.5", "-117.9", "--spacing", "0.05", *at,
        "--minus", MINUS, "--scale", "utc", "--ot", data_type, "-o", str(path))
    ds = xr.open_dataset(path, engine="netcdf4")
    # Time: whole milliseconds (the coarsest unit that holds .125 s) since 1972 UTC,
    # which xarray decodes to the very instants given.
    assert (ds.time.values == np.array(AT, dtype="datetime64[ns]")).all()
    assert ds.time.encoding["dtype"] == np.int64
    assert ds.time.encoding["units"] == "milliseconds since 1972-01-01 00:00:00"
    assert ds.time.attrs["time_scale"] == "UTC"
    # The grid mapping of a geographic grid, read back as WGS 84 by GDAL's SRS.
    crs = ds["crs"].attrs
    assert crs["grid_mapping_name"] == "latitude_longitude"
    assert epsg(crs["crs_wkt"]) == "4326" and epsg(crs["spatial_ref"]) == "4326"
    for name in ("north", "east", "up"):
        var = ds[name]
        assert var.attrs["grid_mapping"] == "crs"
        assert var.attrs["units"] == "m"
        assert f"less that at {MINUS} UTC" in var.attrs["long_name"]
        assert var.dtype == np.dtype(data_type.lower())
    for name in ("time", "lat", "lon"):
        assert ds[name].attrs["standard_name"] == name.replace("lat", "latitude").replace(
            "lon", "longitude")
        # xarray keeps the units of a time it decoded in its encoding.
        units = ds[name].encoding["units"] if name == "time" else ds[name].attrs["units"]
        assert ds[name].attrs["long_name"] and units
    for key in ("height_m",):
        assert isinstance(ds.attrs[key], (float, np.floating)), key
    # The values: the engine's doubles at the file's pixel centres, or their floats.
    lat, lon = ds.lat.values, ds.lon.values
    assert len(lat) == 10 and len(lon) == 12
    want = tide(AT, lat, lon, "utc") - tide([MINUS], lat, lon, "utc")
    for k, name in enumerate(("north", "east", "up")):
        expected = want[..., k].astype(data_type.lower())
        assert same_bits(ds[name].values, expected), name
    # GDAL's raster view of a variable: WGS 84, the pixel grid, the instants, the values.
    band_set = gdal.Open(f'NETCDF:"{path}":up')
    assert epsg(band_set.GetProjection()) == "4326"
    assert band_set.GetGeoTransform() == pytest.approx((-118.5, 0.05, 0, 34.5, 0, -0.05))
    values = [int(v) for v in
              band_set.GetMetadataItem("NETCDF_DIM_time_VALUES").strip("{}").split(",")]
    assert values == list(xr.open_dataset(path, decode_times=False).time.values)
    for k in range(3):
        assert same_bits(band_set.GetRasterBand(k + 1).ReadAsArray(),
                         ds.up.values[k].astype(band_set.GetRasterBand(1).ReadAsArray().dtype))


def projected_like(path: Path) -> None:
    ds = gdal.GetDriverByName("GTiff").Create(str(path), 7, 5, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((500000, 250, 0, 5450000, 0, -250))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32633)
    ds.SetProjection(srs.ExportToWkt())
    ds = None


def test_netcdf_of_a_projected_grid(tmp_path: Path) -> None:
    like, path = tmp_path / "utm.tif", tmp_path / "utm.nc"
    projected_like(like)
    run("grid", "--like", str(like), "--at", AT[0], "--los", "39.5", "-12", "--height", "250",
        "-o", str(path))
    ds = xr.open_dataset(path, engine="netcdf4")
    crs = ds["crs"].attrs
    assert crs["grid_mapping_name"] == "transverse_mercator"
    assert epsg(crs["crs_wkt"]) == "32633"
    assert ds.x.attrs["standard_name"] == "projection_x_coordinate"
    assert {"lat", "lon"} <= set(ds.los.coords)  # from its coordinates attribute
    assert (ds.time.values == np.array(AT[:1], dtype="datetime64[ns]")).all()
    for key in ("los_incidence_deg", "los_heading_deg", "height_m"):
        assert isinstance(ds.attrs[key], (float, np.floating)), key
    assert ds.attrs["los_incidence_deg"] == 39.5 and ds.attrs["height_m"] == 250
    # The line of sight at each pixel's WGS 84 centre (lat, lon of every pixel).
    lat, lon = ds.lat.values, ds.lon.values
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        neu = orvadel.tide(AT[0], lat, lon, 250.0, scale="gps")
    i, h = np.radians(39.5), np.radians(-12.0)
    los = neu[..., 2] * np.cos(i) + np.sin(i) * (neu[..., 0] * np.sin(h) - neu[..., 1] * np.cos(h))
    np.testing.assert_allclose(ds.los.values[0], los, rtol=0, atol=1e-12)
    assert epsg(gdal.Open(f'NETCDF:"{path}":los').GetProjection()) == "32633"


def test_cog_is_valid_and_holds_the_engine(tmp_path: Path) -> None:
    path = tmp_path / "scene.tif"
    run("grid", "--bbox", "34", "-118.5", "36", "-115.5", "--spacing", "0.01", "--at", AT[0],
        "--minus", MINUS, "--system", "mean-tide", "--of", "COG", "--co", "BLOCKSIZE=128",
        "-o", str(path))
    warnings_, errors, _ = validate(str(path), full_check=True)
    assert errors == [], errors
    ds = gdal.Open(str(path))
    assert ds.GetMetadataItem("LAYOUT", "IMAGE_STRUCTURE") == "COG"
    band = ds.GetRasterBand(3)
    assert band.GetOverviewCount() >= 1
    assert band.GetDescription() == f"up {AT[0]} minus {MINUS} GPS"
    assert band.GetMetadataItem("TIDE_SYSTEM") == "mean-tide"
    t = ds.GetGeoTransform()
    lon = t[0] + (np.arange(ds.RasterXSize) + 0.5) * t[1]
    lat = t[3] + (np.arange(ds.RasterYSize) + 0.5) * t[5]
    want = (tide([AT[0]], lat, lon, "gps", system="mean_tide")
            - tide([MINUS], lat, lon, "gps", system="mean_tide"))[0]
    for k in range(3):
        assert same_bits(ds.GetRasterBand(k + 1).ReadAsArray(), want[..., k]), k
