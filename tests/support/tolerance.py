"""The numerical contract of the shipped paths against the plain evaluation of the model,
for the Python tests and the example hosts' checks: every displacement component within
DISPLACEMENT_TOLERANCE_M metres.  The number is read from tolerance.hpp beside this file,
the C++ tests' constant, so that both languages hold the same one."""

import pathlib
import re

_HEADER = pathlib.Path(__file__).with_name("tolerance.hpp")
_found = re.search(r"\bdisplacement_tolerance_m\s*=\s*([0-9.eE+-]+)\s*;", _HEADER.read_text())
if _found is None:
    raise ImportError(f"{_HEADER} defines no displacement_tolerance_m")
DISPLACEMENT_TOLERANCE_M = float(_found.group(1))
