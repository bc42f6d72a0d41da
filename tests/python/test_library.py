"""Finding and binding the shared library: search order, error message, prototypes."""

import ctypes
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import orvadel
from conftest import HEADER, PACKAGE_SOURCE


def _header_prototypes():
    """{name: (return type, [parameter types])} of every routine declared in orvadel.h."""
    text = HEADER.read_text()
    found = {}
    for ret, name, params in re.findall(
            r"ORVADEL_API\s+(void|double)\s+(\w+_)\s*\(([^)]*)\)", text):
        params = " ".join(params.split())
        types = [] if params == "void" else [
            "int32_t*" if p.strip().startswith(("int32_t", "const int32_t")) else
            "double*" if p.strip().startswith(("double", "const double")) else p
            for p in params.split(",")]
        found[name] = (ret, types)
    return found


def test_every_routine_of_the_header_has_its_prototype():
    declared = _header_prototypes()
    assert len(declared) == 27  # the header declares 27 routines (and 3 blocks)
    as_ctypes = {"int32_t*": ctypes.POINTER(ctypes.c_int32),
                 "double*": ctypes.POINTER(ctypes.c_double)}
    cdll = orvadel.library().cdll
    for name, (ret, params) in declared.items():
        routine = getattr(cdll, name)
        assert routine.restype is (ctypes.c_double if ret == "double" else None), name
        assert routine.argtypes == [as_ctypes[p] for p in params], name


def test_the_package_uses_ORVADEL_LIBRARY(library_path):
    assert orvadel.library().path == library_path


def _run(code, env_changes, cwd):
    """Runs Python code in a fresh interpreter; returns (exit status, stdout + stderr)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("ORVADEL_LIBRARY", "ORVADEL_ENGINE_LIBRARY", "PYTHONPATH")}
    env.update({k: v for k, v in env_changes.items() if v is not None})
    done = subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd,
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


SHOW_PATH = "import orvadel; print('loaded', orvadel.library().path)"
SHOW_ERROR = (
    "import orvadel\n"
    "try:\n"
    "    orvadel.library()\n"
    "except orvadel.LibraryNotFoundError as error:\n"
    "    print(error)\n"
    "else:\n"
    "    print('loaded', orvadel.library().path)\n")


@pytest.fixture()
def package_copy(tmp_path):
    """A copy of the package in a fresh directory, without the library next to it."""
    shutil.copytree(PACKAGE_SOURCE / "orvadel", tmp_path / "orvadel",
                    ignore=shutil.ignore_patterns("__pycache__", "*.so*"))
    return tmp_path


def test_a_wrong_ORVADEL_LIBRARY_is_an_error_naming_the_places(library_path, package_copy):
    # Even with a good copy next to the package, an explicit path is not second-guessed.
    shutil.copy(library_path, package_copy / "orvadel" / "liborvadel.so")
    wrong = str(package_copy / "nowhere" / "liborvadel.so")
    status, out = _run(SHOW_ERROR, {"ORVADEL_LIBRARY": wrong, "PYTHONPATH": str(package_copy)},
                       package_copy)
    assert status == 0, out
    assert "cannot load the orvadel shared library" in out
    assert f"ORVADEL_LIBRARY={wrong}: no such file" in out
    assert "next to the package: " + str(package_copy / "orvadel" / "liborvadel.so") in out
    assert "the system loader: ctypes.util.find_library('orvadel'), then 'liborvadel.so.1'" in out
    assert "ORVADEL_LIBRARY is set, so places 2 to 5 were not searched" in out


def test_a_file_that_is_not_the_library_is_refused(package_copy):
    impostor = package_copy / "liborvadel.so"
    impostor.write_text("not a shared object\n")
    status, out = _run(SHOW_ERROR, {"ORVADEL_LIBRARY": str(impostor),
                                    "PYTHONPATH": str(package_copy)}, package_copy)
    assert status == 0, out
    assert f"ORVADEL_LIBRARY={impostor}: " in out and "cannot load" in out


def test_next_to_the_package_comes_before_the_system_loader(library_path, package_copy):
    local = package_copy / "orvadel" / "liborvadel.so"
    shutil.copy(library_path, local)
    status, out = _run(SHOW_PATH, {"PYTHONPATH": str(package_copy),
                                   "LD_LIBRARY_PATH": str(Path(library_path).parent)},
                       package_copy)
    assert status == 0 and f"loaded {local}" in out, out


def test_the_system_loader_comes_last(library_path, package_copy):
    # The build directory holds liborvadel.so.1, the name the loader looks for.
    build_dir = Path(library_path).resolve().parent
    if not (build_dir / "liborvadel.so.1").exists():
        pytest.skip("no liborvadel.so.1 next to the built library")
    status, out = _run(SHOW_PATH, {"PYTHONPATH": str(package_copy),
                                   "LD_LIBRARY_PATH": str(build_dir)}, package_copy)
    assert status == 0 and "loaded " in out, out
    assert "liborvadel.so" in out and str(package_copy) not in out, out


def test_nothing_found_names_every_place_and_why(package_copy):
    status, out = _run(SHOW_ERROR, {"PYTHONPATH": str(package_copy), "LD_LIBRARY_PATH": ""},
                       package_copy)
    assert status == 0, out
    if out.startswith("loaded "):
        pytest.skip(f"a liborvadel is installed where the system loader finds it: {out}")
    assert "Places searched, in order:" in out
    assert "1. the environment variable ORVADEL_LIBRARY" in out
    assert "install prefix: no library directory above the package" in out or \
        "install prefix: nothing in" in out
    assert "ORVADEL_LIBRARY: not set" in out
    assert f"next to the package: {package_copy / 'orvadel' / 'liborvadel.so'}: no such file" in out
    assert "ctypes.util.find_library('orvadel') found nothing" in out
    assert "system loader: liborvadel.so.1: " in out


SHOW_ENGINE = ("import orvadel, pathlib; e = orvadel.engine(); print('engine', e.path); "
               "maps = pathlib.Path('/proc/self/maps').read_text(); "
               "print('mapped', sorted({l.split()[-1] for l in maps.splitlines() "
               "if 'orvadel-engine' in l}))")


def test_ORVADEL_ENGINE_LIBRARY_loads_exactly_that_file(engine_path, package_copy):
    # A copy next to the package and a relative override: the override, made absolute,
    # is the one file loaded.
    shutil.copy(engine_path, package_copy / "orvadel" / "liborvadel-engine.so")
    (package_copy / "chosen").mkdir()
    chosen = package_copy / "chosen" / "liborvadel-engine.so.1"
    shutil.copy(engine_path, chosen)
    status, out = _run(SHOW_ENGINE, {"ORVADEL_ENGINE_LIBRARY": "chosen/liborvadel-engine.so.1",
                                     "PYTHONPATH": str(package_copy)}, package_copy)
    assert status == 0, out
    assert f"engine {chosen}\n" in out
    assert f"mapped ['{chosen}']" in out, out


def test_a_wrong_ORVADEL_ENGINE_LIBRARY_is_an_error(engine_path, package_copy):
    shutil.copy(engine_path, package_copy / "orvadel" / "liborvadel-engine.so")
    wrong = package_copy / "nowhere.so"
    code = ("import orvadel\ntry:\n    orvadel.tide('2026-01-01', 0, 0, scale='utc')\n"
            "except orvadel.LibraryNotFoundError as error:\n    print(error)\n")
    status, out = _run(code, {"ORVADEL_ENGINE_LIBRARY": str(wrong),
                              "PYTHONPATH": str(package_copy)}, package_copy)
    assert status == 0, out
    assert "cannot load the orvadel engine library (liborvadel-engine)" in out
    assert f"ORVADEL_ENGINE_LIBRARY={wrong}: no such file" in out
    assert "ORVADEL_ENGINE_LIBRARY is set, so places 2 to 5 were not searched" in out


def test_the_engine_next_to_the_package(engine_path, package_copy):
    local = package_copy / "orvadel" / "liborvadel-engine.so"
    shutil.copy(engine_path, local)
    status, out = _run(SHOW_ENGINE, {"PYTHONPATH": str(package_copy)}, package_copy)
    assert status == 0 and f"engine {local}\n" in out, out


def test_the_engine_is_of_the_package_s_release(engine):
    assert engine.version == orvadel.__version__


SHOW_BOTH = ("import orvadel\n"
             "for load in (orvadel.library, orvadel.engine):\n"
             "    try:\n"
             "        print('loaded', load().path)\n"
             "    except orvadel.LibraryNotFoundError as error:\n"
             "        print(error)\n")


def test_the_staged_package_alone_loads_the_libraries_of_its_build(library_path, engine_path):
    # PYTHONPATH=build/python and nothing else: no variable, no loader path.
    status, out = _run(SHOW_BOTH, {"PYTHONPATH": str(PACKAGE_SOURCE), "LD_LIBRARY_PATH": ""},
                       PACKAGE_SOURCE.parent)
    assert status == 0, out
    loaded = [Path(line.split(" ", 1)[1]).resolve() for line in out.splitlines()]
    assert loaded == [Path(library_path).resolve(), Path(engine_path).resolve()], out


def _record(package_copy, **entries):
    lines = [f"{key}={value}" for key, value in entries.items()]
    (package_copy / "orvadel" / "build-tree.txt").write_text("\n".join(lines) + "\n")


@pytest.mark.parametrize("case", ["carried into a copy", "names a file that is gone",
                                  "names the library"])
def test_the_build_tree_record_serves_only_its_own_package(library_path, package_copy, case):
    own = str(package_copy / "orvadel")
    gone = package_copy / "old-build" / "liborvadel.so.1.1.0"
    if case == "carried into a copy":
        # The staged package's own record, copied along with the package.
        assert (package_copy / "orvadel" / "build-tree.txt").exists()
    elif case == "names a file that is gone":
        _record(package_copy, package=own, library=gone)
    else:
        _record(package_copy, package=own, library=library_path)
    status, out = _run(SHOW_ERROR, {"PYTHONPATH": str(package_copy), "LD_LIBRARY_PATH": ""},
                       package_copy)
    assert status == 0, out
    if case == "names the library":
        assert out == f"loaded {library_path}\n"
        return
    if out.startswith("loaded ") and case == "carried into a copy":
        assert str(Path(library_path).parent) not in out, out  # not the build's
        pytest.skip(f"a liborvadel is installed where the system loader finds it: {out}")
    if case == "carried into a copy":
        assert "2. the build tree (only for the package the build staged: not this one)" in out
        assert "build tree:" not in out and "Build it again" not in out
        assert "for example build/liborvadel.so in the build tree" in out
    else:
        assert f"2. the library the build made: {gone};" in out
        assert f"build tree: {gone}: no such file" in out
        assert f"Build it again (cmake --build on the build tree of {gone})" in out


def test_the_hints_name_the_files_where_the_build_puts_them():
    build = os.environ.get("ORVADEL_BUILD_DIR")
    if not build:
        pytest.skip("ORVADEL_BUILD_DIR is not set (ctest sets it)")
    from orvadel import _discovery
    for which in ("library", "engine"):
        example = Path(_discovery._KINDS[which].example)
        if which == "engine" and not os.environ.get("ORVADEL_ENGINE_LIBRARY"):
            continue
        assert example.parts[0] == "build", example
        assert (Path(build) / Path(*example.parts[1:])).exists(), example
