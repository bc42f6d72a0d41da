"""plot_series with and without matplotlib."""

import subprocess
import sys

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
