"""plot_series with and without matplotlib."""

import subprocess
import sys

import numpy as np
import pytest

import orvadel
from conftest import PACKAGE_SOURCE

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def test_plot_series_writes_png_files(tmp_path):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import numpy as np
    day = orvadel.daily_series("2009-04-13", 48.2, 16.37)
    figure = orvadel.plot_series(day, lat=48.2, lon=16.37, date="2009-04-13",
                                 path=tmp_path / "day.png")
    ax = figure.axes[0]
    assert [line.get_label() for line in ax.lines] == ["north", "east", "up"]
    # The command-line tool's colours, millimetres, and its title.
    assert [line.get_color() for line in ax.lines] == ["#1f77b4", "#2ca02c", "#d62728"]
    assert ax.get_ylabel() == "tide displacement (mm)"
    assert (ax.lines[2].get_ydata() == 1000.0 * day["up"]).all()
    assert ax.get_title() == "Solid Earth tide at 48.2\u00b0 N, 16.37\u00b0 E, 2009-04-13"
    run = orvadel.series("2009-04-13", "2009-04-15", -33.5, -70.0)
    figure = orvadel.plot_series(run, components=("up",), lat=-33.5, lon=-70.0)
    assert figure.axes[0].get_title() == ("Solid Earth tide at 33.5\u00b0 S, 70\u00b0 W, "
                                          "2009-04-13 to 2009-04-15")
    figure.savefig(tmp_path / "run.png")
    assert orvadel.plot_series(day, title="mine").axes[0].get_title() == "mine"
    # Without lat, lon and date the series' own record of them gives the same title.
    assert orvadel.plot_series(day[::60]).axes[0].get_title() == ax.get_title()
    assert orvadel.plot_series(run).axes[0].get_title() == figure.axes[0].get_title()
    assert orvadel.plot_series(np.zeros(3, dtype=orvadel.SERIES_DTYPE)).axes[0].get_title() \
        == "Solid Earth tide"
    for name in ("day.png", "run.png"):
        data = (tmp_path / name).read_bytes()
        assert data.startswith(PNG_SIGNATURE) and len(data) > 10_000, name


def test_plot_series_refuses_an_array_without_the_fields():
    pytest.importorskip("matplotlib")
    import numpy as np
    with pytest.raises(TypeError, match="no field up"):
        orvadel.plot_series(np.zeros(3, dtype=[("seconds", "f8"), ("north", "f8"),
                                               ("east", "f8")]))


def test_without_matplotlib_the_error_says_what_to_install():
    # A None entry in sys.modules makes the import fail as if the package were absent.
    code = (
        "import sys; sys.modules['matplotlib'] = None; sys.modules['matplotlib.figure'] = None\n"
        "import numpy as np, orvadel\n"
        "try:\n"
        "    orvadel.plot_series(np.zeros(1441, dtype=orvadel.SERIES_DTYPE))\n"
        "except ImportError as error:\n"
        "    print(error)\n")
    env = {"PYTHONPATH": str(PACKAGE_SOURCE), "PYTHONDONTWRITEBYTECODE": "1"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=env, timeout=120)
    assert "plot_series needs matplotlib" in done.stdout, done.stdout + done.stderr
    assert "python3-matplotlib" in done.stdout


TIMES = np.arange("2026-11-17T00:00", "2026-11-18T00:00", np.timedelta64(30, "m"),
                  dtype="datetime64[s]")


def _forms():
    """One station's series in each form plot_series takes, with what it should draw."""
    neu = orvadel.tide(TIMES, 52.38, 13.06, scale="utc")
    forms = {"tide() and time=": ((neu,), {"time": TIMES, "scale": "utc"}),
             "(times, tide())": (((TIMES, neu),), {"scale": "utc"})}
    xr = pytest.importorskip("xarray")
    time = xr.DataArray(TIMES.astype("datetime64[ns]"), dims="time")
    ds = orvadel.tide(time.assign_coords(time=time), xr.DataArray(52.38), xr.DataArray(13.06),
                      scale="utc")
    forms["Dataset"] = ((ds.assign_coords(lat=52.38, lon=13.06),), {})
    pd = pytest.importorskip("pandas")
    forms["DataFrame by its index"] = (
        (pd.DataFrame(neu, columns=["north", "east", "up"], index=pd.DatetimeIndex(TIMES)),),
        {"scale": "utc"})
    # As pandas reads the tool's CSV: a time column of zoned text, columns in metres.
    csv = pd.DataFrame({"time": [str(t) + "Z" for t in TIMES], "north_m": neu[:, 0],
                        "east_m": neu[:, 1], "up_m": neu[:, 2]})
    csv["time"] = pd.to_datetime(csv["time"])
    forms["DataFrame of the tool's CSV"] = ((csv,), {"scale": "utc"})
    return neu, forms


def test_plot_series_takes_tide_results_datasets_and_dataframes(tmp_path):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    neu, forms = _forms()
    for why, (args, keywords) in forms.items():
        figure = orvadel.plot_series(*args, path=tmp_path / "plot.png", **keywords)
        ax = figure.axes[0]
        assert [line.get_label() for line in ax.lines] == ["north", "east", "up"], why
        for k, line in enumerate(ax.lines):
            assert (line.get_ydata() == 1000.0 * neu[:, k]).all(), why
            x = np.asarray(line.get_xdata()).astype("datetime64[s]")
            assert (x == TIMES).all(), why
        assert ax.get_xlabel() == "UTC time", why
        title = ax.get_title()
        if why == "Dataset":  # its scalar lat and lon coordinates name the station
            assert title == "Solid Earth tide at 52.38\u00b0 N, 13.06\u00b0 E, 2026-11-17"
        else:
            assert title == "Solid Earth tide, 2026-11-17", why
        assert (tmp_path / "plot.png").read_bytes().startswith(PNG_SIGNATURE), why
    # An Earth-fixed result, its columns named x, y, z.
    xyz = orvadel.tide(TIMES, 52.38, 13.06, scale="utc", frame="xyz")
    ax = orvadel.plot_series(xyz, time=TIMES, components=("x", "z")).axes[0]
    assert [line.get_label() for line in ax.lines] == ["x", "z"]
    assert (ax.lines[1].get_ydata() == 1000.0 * xyz[:, 2]).all()


def test_plot_series_refuses_what_is_not_one_station_s_series():
    pytest.importorskip("matplotlib")
    xr = pytest.importorskip("xarray")
    neu = orvadel.tide(TIMES, 52.38, 13.06, scale="utc")
    stack = orvadel.tide(TIMES, np.array([50.0, 52.0])[:, None], 13.0, scale="utc")
    time = xr.DataArray(TIMES.astype("datetime64[ns]"), dims="time")
    grid = orvadel.tide(time.assign_coords(time=time), xr.DataArray([50.0, 52.0], dims="lat"),
                        13.0, scale="utc")
    cases = [
        ("no times", lambda: orvadel.plot_series(neu), TypeError, r"pass time="),
        ("a stack", lambda: orvadel.plot_series(stack, time=TIMES), ValueError,
         r"shape \(2, 48, 3\): select a point"),
        ("times of another length", lambda: orvadel.plot_series(neu, time=TIMES[:-1]),
         ValueError, r"time has 47 instants; the series has 48 samples"),
        ("a Dataset of two stations", lambda: orvadel.plot_series(grid), ValueError,
         r"dimensions \('time', 'lat'\): select one point first, e\.g\. ds\.isel\(lat=0\)"),
        ("a component a result has not", lambda: orvadel.plot_series(
            neu, time=TIMES, components=("height",)), TypeError, r"components height"),
    ]
    pd = pytest.importorskip("pandas")
    cases.append(("a DataFrame without instants", lambda: orvadel.plot_series(
        pd.DataFrame(neu, columns=["north", "east", "up"])), TypeError, r"has no instants"))
    for why, call, error, message in cases:
        with pytest.raises(error, match=message):
            call()
