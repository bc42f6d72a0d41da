"""Finding the two shared libraries: liborvadel (the routines of orvadel.h) and the
engine (orvadel/engine.h).

Each is searched in this order, and the first that loads is used:

1. its environment variable (``ORVADEL_LIBRARY``, ``ORVADEL_ENGINE_LIBRARY``): when set,
   exactly that file, made absolute, and nothing else -- falling back to another copy
   would hide the mistake;
2. the build tree, for the package as the build stages it (``build/python``): the build
   writes the paths of the libraries it made into ``build-tree.txt`` beside the package's
   modules, read only while the package is the staged one in that very directory (a
   copy, or an installed package, which pip builds without that file, ignores it);
3. next to the package (a library copied into the package directory);
4. the install prefix the package lies in: ``cmake --install`` puts the libraries in
   ``<prefix>/lib`` (or ``lib64``, ``lib/<multiarch>``), and pip or a venv at the same
   prefix puts the package in ``<prefix>/lib/pythonX.Y/site-packages``, so the
   directories above the package are searched, nearest first, for those library
   directories;
5. the system loader (``ctypes.util.find_library``, then the SONAME).
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
import sysconfig
from pathlib import Path
from typing import Dict, List, NamedTuple, Optional, Sequence, Tuple

__all__ = ["ENGINE_VARIABLE", "LIBRARY_VARIABLE", "LibraryNotFoundError", "find_library"]

LIBRARY_VARIABLE = "ORVADEL_LIBRARY"
ENGINE_VARIABLE = "ORVADEL_ENGINE_LIBRARY"

PACKAGE_DIR = Path(__file__).resolve().parent

#: Written by the build into the staged package (python/CMakeLists.txt): lines
#: ``package=DIR``, ``library=FILE`` and, with the engine, ``engine=FILE``.
BUILD_TREE_FILE = "build-tree.txt"


class LibraryNotFoundError(OSError):
    """A shared library of orvadel could not be loaded from any of the places searched."""

    __module__ = "orvadel"


class _Kind(NamedTuple):
    label: str  # what the messages call it
    variable: str
    loader_name: str  # for ctypes.util.find_library
    local_names: Tuple[str, ...]
    system_names: Tuple[str, ...]
    example: str


if sys.platform == "darwin":
    _KINDS: Dict[str, _Kind] = {
        "library": _Kind("the orvadel shared library (liborvadel)", LIBRARY_VARIABLE, "orvadel",
                         ("liborvadel.dylib", "liborvadel.1.dylib"), ("liborvadel.1.dylib",),
                         "build/liborvadel.dylib"),
        "engine": _Kind("the orvadel engine library (liborvadel-engine)", ENGINE_VARIABLE,
                        "orvadel-engine",
                        ("liborvadel-engine.dylib", "liborvadel-engine.1.dylib"),
                        ("liborvadel-engine.1.dylib",), "build/src/engine/liborvadel-engine.dylib"),
    }
elif sys.platform == "win32":
    _KINDS = {
        "library": _Kind("the orvadel shared library (liborvadel)", LIBRARY_VARIABLE, "orvadel",
                         ("orvadel.dll",), ("orvadel.dll",), "build/orvadel.dll"),
        "engine": _Kind("the orvadel engine library (liborvadel-engine)", ENGINE_VARIABLE,
                        "orvadel-engine", ("orvadel-engine.dll",), ("orvadel-engine.dll",),
                        "build/src/engine/orvadel-engine.dll"),
    }
else:
    _KINDS = {
        "library": _Kind("the orvadel shared library (liborvadel)", LIBRARY_VARIABLE, "orvadel",
                         ("liborvadel.so", "liborvadel.so.1"), ("liborvadel.so.1",),
                         "build/liborvadel.so"),
        "engine": _Kind("the orvadel engine library (liborvadel-engine)", ENGINE_VARIABLE,
                        "orvadel-engine", ("liborvadel-engine.so", "liborvadel-engine.so.1"),
                        ("liborvadel-engine.so.1",), "build/src/engine/liborvadel-engine.so"),
    }

_LIBRARY_DIRS = ("lib", "lib64")


def build_tree() -> Dict[str, str]:
    """{"library": path, "engine": path} of the build that staged this package; empty when
    the package is not the staged one (no file, or a file carried into another directory)."""
    try:
        text = (PACKAGE_DIR / BUILD_TREE_FILE).read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError):
        return {}
    entries: Dict[str, str] = {}
    for line in text.splitlines():
        key, sep, value = line.partition("=")
        if sep and value:
            entries[key.strip()] = value
    staged = entries.pop("package", None)
    try:
        if staged is None or Path(staged).resolve() != PACKAGE_DIR:
            return {}
    except (OSError, RuntimeError):
        return {}
    return {key: value for key, value in entries.items() if key in _KINDS}


def _prefix_dirs() -> List[Path]:
    """Library directories of the prefixes above the package, nearest first."""
    multiarch = sysconfig.get_config_var("MULTIARCH")
    names = list(_LIBRARY_DIRS) + ([f"lib/{multiarch}"] if multiarch else [])
    found: List[Path] = []
    # <prefix>/lib/pythonX.Y/site-packages/orvadel: the prefix is three levels up;
    # <prefix>/lib/python3/dist-packages likewise; a --target directory or a source tree
    # has no library directory above it, and nothing is found there.
    for ancestor in list(PACKAGE_DIR.parents)[:4]:
        if ancestor.name in _LIBRARY_DIRS:
            found.append(ancestor)
        found.extend(ancestor / name for name in names)
    unique: List[Path] = []
    for d in found:
        if d not in unique and d.is_dir():
            unique.append(d)
    return unique


def _places(kind: _Kind, built: Optional[str]) -> str:
    local = ", ".join(str(PACKAGE_DIR / name) for name in kind.local_names)
    system = ", ".join(repr(name) for name in kind.system_names)
    tree = (f"the library the build made: {built}" if built else
            "the build tree (only for the package the build staged: not this one)")
    return (
        f"  1. the environment variable {kind.variable} (a path to the library file);\n"
        f"  2. {tree};\n"
        f"  3. next to the package: {local};\n"
        "  4. the library directories of the install prefix above the package;\n"
        f"  5. the system loader: ctypes.util.find_library('{kind.loader_name}'), then "
        f"{system}."
    )


def _not_found(which: str, failures: Sequence[str], note: str) -> LibraryNotFoundError:
    kind = _KINDS[which]
    tried = "\n".join(f"    {line}" for line in failures) or "    (nothing to try)"
    built = build_tree().get(which)
    if built:
        # The staged package of a build whose library is gone or does not load.
        advice = (f"Build it again (cmake --build on the build tree of {built}), or set "
                  f"{kind.variable} to another copy")
    else:
        advice = (f"Set {kind.variable} to the built library (for example {kind.example} "
                  "in the build tree)")
    return LibraryNotFoundError(
        f"cannot load {kind.label}.\n"
        f"Places searched, in order:\n{_places(kind, built)}\n"
        f"{note}What was tried:\n{tried}\n"
        f"{advice}, install the package and the libraries into one prefix (cmake "
        "--install), or install the library where the system loader finds it."
    )


def _try(path: str, failures: List[str], label: str) -> Optional[ctypes.CDLL]:
    try:
        return ctypes.CDLL(path)
    except OSError as error:  # the loader's own message says why
        failures.append(f"{label}: {error}")
    return None


def find_library(which: str, validate=None) -> Tuple[str, ctypes.CDLL]:
    """(path, CDLL) of ``which`` ("library" or "engine").

    ``validate(path, cdll)`` may raise AttributeError or ValueError to reject a file
    that loads but is not the library; the search then goes on (except for a file named
    by the environment variable, which is the only one tried).
    """
    kind = _KINDS[which]
    failures: List[str] = []

    def attempt(path: str, label: str) -> Optional[Tuple[str, ctypes.CDLL]]:
        cdll = _try(path, failures, label)
        if cdll is None:
            return None
        if validate is not None:
            try:
                validate(path, cdll)
            except (AttributeError, ValueError) as error:
                failures.append(f"{label}: not {kind.label.split('(')[-1].rstrip(')')} ({error})")
                return None
        return path, cdll

    explicit = os.environ.get(kind.variable)
    if explicit:
        absolute = os.path.abspath(explicit)
        label = f"{kind.variable}={explicit}"
        if not os.path.exists(absolute):
            failures.append(f"{label}: no such file")
        else:
            # A path with a slash makes dlopen load that file, never a namesake found
            # through the loader's search path.
            found = attempt(absolute, label)
            if found is not None:
                return found
        raise _not_found(which, failures,
                         f"{kind.variable} is set, so places 2 to 5 were not searched.\n")

    failures.append(f"{kind.variable}: not set")
    built = build_tree().get(which)
    if built:
        if os.path.exists(built):
            found = attempt(built, f"build tree: {built}")
            if found is not None:
                return found
        else:
            failures.append(f"build tree: {built}: no such file")
    for name in kind.local_names:
        candidate = PACKAGE_DIR / name
        if candidate.exists():
            found = attempt(str(candidate), f"next to the package: {candidate}")
            if found is not None:
                return found
        else:
            failures.append(f"next to the package: {candidate}: no such file")

    prefix_dirs = _prefix_dirs()
    for directory in prefix_dirs:
        for name in kind.local_names:
            candidate = directory / name
            if candidate.exists():
                found = attempt(str(candidate), f"install prefix: {candidate}")
                if found is not None:
                    return found
    if not prefix_dirs:
        failures.append("install prefix: no library directory above the package")
    else:
        failures.append("install prefix: nothing in " + ", ".join(map(str, prefix_dirs)))

    names: List[str] = []
    located = ctypes.util.find_library(kind.loader_name)
    if located:
        names.append(located)
    else:
        failures.append(
            f"system loader: ctypes.util.find_library('{kind.loader_name}') found nothing")
    names.extend(name for name in kind.system_names if name not in names)
    for name in names:
        found = attempt(name, f"system loader: {name}")
        if found is not None:
            return found
    raise _not_found(which, failures, "")
