"""The package's version is the project's."""

import os
import re

import orvadel
from conftest import PACKAGE_SOURCE, SOURCE_DIR


def test_version_is_the_cmake_project_version():
    expected = os.environ.get("ORVADEL_VERSION")
    if not expected:
        text = (SOURCE_DIR / "CMakeLists.txt").read_text()
        expected = re.search(r"project\(orvadel VERSION ([\d.]+)", text).group(1)
    assert orvadel.__version__ == expected


def test_pyproject_takes_the_package_version():
    text = (PACKAGE_SOURCE / "pyproject.toml").read_text()
    assert 'dynamic = ["version"]' in text
    assert re.search(r'version\s*=\s*\{\s*attr\s*=\s*"orvadel.__version__"\s*\}', text)


def test_the_engine_reports_the_same_release(engine):
    assert engine.version == orvadel.__version__
