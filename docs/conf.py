"""Sphinx configuration of the orvadel manual.

The manual is built from a staged copy of this directory (docs/build_manual.py), into
which the build has put the pages generated from the tool's help, the figures, the
changelog and Doxygen's XML of the two headers.  The paths come from the environment
that the driver sets; nothing is fetched from the network.
"""
import os
import re
import sys

project = "orvadel"
author = "the orvadel developers"
copyright = "the orvadel developers"
release = os.environ.get("ORVADEL_VERSION", "")
version = release

# The Python reference documents the package staged in the build tree (build/python),
# imported with the libraries of the same build.
sys.path.insert(0, os.environ["ORVADEL_PYTHON_PACKAGE"])

extensions = [
    "myst_parser",
    "sphinx.ext.autodoc",
    "sphinx.ext.doctest",
    "sphinx.ext.napoleon",
    "breathe",
]

source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
root_doc = "index"
# _changelog.md is CHANGELOG.md, copied in by the driver and included by changelog.md.
exclude_patterns = ["_build", "_changelog.md", "_examples", "**/README.md", "tool/intro.md", "tool/*.notes.md"]

myst_heading_anchors = 3
myst_enable_extensions = ["deflist"]

breathe_projects = {"orvadel": os.environ["ORVADEL_DOXYGEN_XML"]}
breathe_default_project = "orvadel"
breathe_domain_by_extension = {"h": "c"}
breathe_show_include = False

autodoc_member_order = "bysource"
autodoc_typehints = "none"
autodoc_default_options = {"members": True, "undoc-members": False}

# Doctests run with the build's libraries (the driver names them in the environment).
doctest_global_setup = """
import numpy as np
import orvadel
"""

# Quotes and ellipses, but no dashes made of the tool's "--" options.
smartquotes_action = "qe"

html_theme = "alabaster"
html_theme_options = {
    "description": "the solid Earth tide, to the last digit",
    "fixed_sidebar": True,
    "show_relbars": True,
}
html_static_path = ["_static"]
html_css_files = ["orvadel.css"]
html_show_sourcelink = False
html_copy_source = False
html_last_updated_fmt = None
# Offline: no fonts, scripts or styles from elsewhere.
html_theme_options["font_family"] = "sans-serif"
html_theme_options["head_font_family"] = "sans-serif"
html_theme_options["code_font_family"] = "monospace"

napoleon_google_docstring = True
napoleon_numpy_docstring = False
napoleon_use_rtype = False
napoleon_use_ivar = True

# The docstrings name liborvadel's routines as C does (calctide_, mjdoff_); in reST a
# word that ends with an underscore is a link.  They are shown as code instead.
_C_NAME = re.compile(r"(?<![`\w:])([A-Za-z][A-Za-z0-9]*_)(?![\w`])")


def _literal_c_names(app, what, name, obj, options, lines):
    for i, line in enumerate(lines):
        if "``" in line:
            # leave literals alone: mark only the words outside them
            parts = line.split("``")
            parts[::2] = [_C_NAME.sub(r"``\1``", part) for part in parts[::2]]
            lines[i] = "``".join(parts)
        else:
            lines[i] = _C_NAME.sub(r"``\1``", line)


def _joined_parameter_names():
    """One description of several parameters ("year, month, day: civil fields") becomes
    a field "param year, month, day", which Sphinx's C domain reads as a type and a name
    and cannot parse; with the names joined without spaces it is one name."""
    from breathe.renderer.sphinxrenderer import SphinxRenderer
    from docutils import nodes

    visit = SphinxRenderer.methods["docparamlist"]

    def visit_docparamlist(self, node):
        result = visit(self, node)
        for name in (n for fields in result for n in fields.traverse(nodes.field_name)):
            kind, _, names = name.astext().partition(" ")
            if ", " in names:
                name.children = [nodes.Text(kind + " " + names.replace(", ", ","))]
        return result

    SphinxRenderer.visit_docparamlist = visit_docparamlist
    SphinxRenderer.methods["docparamlist"] = visit_docparamlist


def setup(app):
    _joined_parameter_names()
    # before napoleon (priority 500) turns the sections into fields
    app.connect("autodoc-process-docstring", _literal_c_names, priority=400)
