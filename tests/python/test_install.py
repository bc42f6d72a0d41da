"""pip installs the package offline, and the installed copy works."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import PACKAGE_SOURCE


def _pip_available():
    return subprocess.run([sys.executable, "-m", "pip", "--version"],
                          capture_output=True).returncode == 0


pytestmark = pytest.mark.skipif(not _pip_available(), reason="pip is not installed")


def _run(args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)
    assert done.returncode == 0, " ".join(map(str, args)) + "\n" + done.stdout + done.stderr
    return done.stdout


@pytest.mark.parametrize("where", ["target", "venv"])
def test_offline_pip_install(tmp_path, library_path, where):
    # Build from a copy, so that setuptools' build/ and egg-info stay out of the source tree.
    source = tmp_path / "src"
    shutil.copytree(PACKAGE_SOURCE, source,
                    ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    pip = ["-m", "pip", "install", "--no-index", "--no-build-isolation",
           "--disable-pip-version-check", "--no-warn-script-location"]
    if where == "target":
        # --target does not see the interpreter's numpy, so the dependency is left out.
        python = sys.executable
        _run([python, *pip, "--no-deps", "--target", tmp_path / "target", source])
        env_path = {"PYTHONPATH": str(tmp_path / "target")}
        home = tmp_path / "target"
    else:
        # A venv that sees Debian's numpy (and pip): the numpy dependency is satisfied.
        _run([sys.executable, "-m", "venv", "--without-pip", "--system-site-packages",
              tmp_path / "venv"])
        python = str(tmp_path / "venv" / "bin" / "python")
        _run([python, *pip, source])
        env_path = {}
        home = tmp_path / "venv"
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(env_path, ORVADEL_LIBRARY=library_path)
    out = _run([python, "-c", "import importlib.metadata, orvadel, pathlib; "
                "print(pathlib.Path(orvadel.__file__).parent); "
                "print(orvadel.to_mjd('2000-01-01T12:00')); "
                "print(orvadel.__version__); print(importlib.metadata.version('orvadel')); "
                "d = importlib.metadata.distribution('orvadel'); print(d.metadata['License']); "
                "print(sorted(f.name for f in d.files if f.name.startswith('LICENSE')))"],
               env=env, cwd=tmp_path)
    location, pair, version, distribution_version, licence, licence_files = out.splitlines()
    assert pair == "(51544, 0.5)"
    # The package and its metadata carry the version of the CMake project.
    assert version == distribution_version == os.environ["ORVADEL_VERSION"]
    assert location.startswith(str(home)), location  # the installed copy, not the source
    assert (Path(location) / "py.typed").exists()  # the package says it is typed
    # The project's licence goes with the package's metadata.
    assert licence == "BSD-3-Clause" and licence_files == "['LICENSE']", out
    # The staged package's record of its build tree stays behind.
    assert (PACKAGE_SOURCE / "orvadel" / "build-tree.txt").exists()
    assert not (Path(location) / "build-tree.txt").exists()


def test_a_cmake_install_prefix_needs_no_environment_variable(tmp_path):
    """cmake --install and pip into one prefix (here a venv): the package finds the
    libraries in the prefix's library directory by itself."""
    build, cmake = os.environ.get("ORVADEL_BUILD_DIR"), os.environ.get("ORVADEL_CMAKE")
    if not build or not cmake:
        pytest.skip("ORVADEL_BUILD_DIR and ORVADEL_CMAKE are not set (ctest sets them)")
    prefix = tmp_path / "prefix"
    _run([sys.executable, "-m", "venv", "--without-pip", "--system-site-packages", prefix])
    _run([cmake, "--install", build, "--prefix", prefix])
    source = tmp_path / "src"
    shutil.copytree(PACKAGE_SOURCE, source,
                    ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    python = str(prefix / "bin" / "python")
    _run([python, "-m", "pip", "install", "--no-index", "--no-build-isolation",
          "--disable-pip-version-check", "--no-warn-script-location", source])
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "ORVADEL_LIBRARY",
                        "ORVADEL_ENGINE_LIBRARY")}
    installed_engine = sorted(prefix.glob("lib*/**/liborvadel-engine.so*"))
    want_engine = bool(os.environ.get("ORVADEL_ENGINE_LIBRARY")) and bool(installed_engine)
    code = "import orvadel; print(orvadel.library().path)"
    if want_engine:
        code += ("; print(orvadel.engine().path); "
                 "print(orvadel.daily_series('2009-04-13', 48.2, 16.37)['up'][0]); "
                 "print(orvadel.tide('2026-01-01', 48.2, 16.37, scale='utc')[2])")
    out = _run([python, "-c", code], env=env, cwd=tmp_path).splitlines()
    libdir = Path(prefix).resolve()
    assert Path(out[0]).resolve().parent.parent == libdir, out  # <prefix>/lib*/liborvadel
    assert Path(out[0]).name.startswith("liborvadel.so"), out
    if want_engine:
        assert Path(out[1]).resolve().parent.parent == libdir, out
        assert Path(out[1]).name.startswith("liborvadel-engine.so"), out
    elif os.environ.get("ORVADEL_ENGINE_LIBRARY"):
        pytest.skip("cmake --install put no liborvadel-engine into the prefix; only "
                    "liborvadel was checked")
