#!/usr/bin/env python3
"""Checks the project's licence and the table of its dependencies' licences in the manual.

    licences.py --source DIR [--copyrights /usr/share/doc]

LICENSE holds the licence that the manual's page docs/licence.md and
python/pyproject.toml name; each row of the page's table names Debian packages and
their licences, which must be
those the packages' copyright files give (the stanza "Files: *" of a machine-readable
file, else the whole file).  A package that is not installed is reported and skipped;
none installed at all is a failure.
"""
import argparse
import pathlib
import re
import sys

# The first line of LICENSE for each licence the project may take.
PROJECT_LICENCES = {"BSD 3-Clause License": "BSD-3-Clause", "MIT License": "MIT"}

# Debian's short names of the licences the table names.
SHORT_NAMES = {
    "expat": "MIT", "mit": "MIT",
    "bsd-3-clause": "BSD-3-Clause", "bsd-3": "BSD-3-Clause", "bsd-c3": "BSD-3-Clause",
    "apache-2.0": "Apache-2.0",
    "apache-2-llvm-exceptions": "Apache-2.0 WITH LLVM-exception",
}
# Where a copyright file gives the licence's text without a short name: a phrase of it.
PHRASES = {
    "BSD-3-Clause": "Neither the name of",
    "MIT": "Permission is hereby granted, free of charge",
    "Apache-2.0": "Apache License, Version 2.0",
    "Matplotlib (PSF-based)": "based on the PSF license",
}


def fail(message):
    sys.exit(f"licences: {message}")


def table(readme):
    """[(row text, [packages], [licences])] of the page's licence table."""
    text = readme.read_text(encoding="utf-8")
    section = re.search(r"^#{1,2} Licence\n(.*?)(?=^#{1,2} |\Z)", text, re.S | re.M)
    if not section:
        fail(f"{readme} has no heading 'Licence'")
    rows = []
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.startswith("|") or len(cells) != 4 or set(cells[0]) <= set("-") \
                or cells[0] == "Dependency":
            continue
        packages = [p.strip() for p in cells[2].split(",")]
        licences = [p.strip() for p in cells[3].split(", ")]
        if len(licences) == 1:
            licences *= len(packages)
        if len(licences) != len(packages):
            fail(f"row {line!r}: {len(packages)} packages but {len(licences)} licences")
        rows.append((line, packages, licences))
    if not rows:
        fail(f"{readme}: the licence table has no rows")
    return rows, section.group(1)


def declared(copyright_text):
    """(Debian's short name or '', the text to look for a phrase in) of the licence of
    the package's own files."""
    for stanza in re.split(r"\n\s*\n", copyright_text):
        files = re.search(r"^Files:\s*(.*)$", stanza, re.M)
        if files and files.group(1).split() == ["*"]:
            licence = re.search(r"^License:[ \t]*(.*)$", stanza, re.M)
            return (licence.group(1).strip() if licence else ""), stanza
    return "", copyright_text


def matches(licence, copyright_text):
    short, text = declared(copyright_text)
    if short:
        return SHORT_NAMES.get(short.lower()) == licence
    phrase = PHRASES.get(licence)
    return phrase is not None and phrase in " ".join(text.split())  # across lines


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", required=True, type=pathlib.Path)
    p.add_argument("--copyrights", default="/usr/share/doc", type=pathlib.Path)
    args = p.parse_args()

    first = (args.source / "LICENSE").read_text(encoding="utf-8").splitlines()[0].strip()
    spdx = PROJECT_LICENCES.get(first)
    if spdx is None:
        fail(f"LICENSE begins {first!r}, none of {sorted(PROJECT_LICENCES)}")
    page = args.source / "docs" / "licence.md"
    rows, section = table(page)
    if f"`{spdx}`" not in section:
        fail(f"{page} does not name the licence of LICENSE, `{spdx}`")
    pyproject = (args.source / "python" / "pyproject.toml").read_text(encoding="utf-8")
    if f'license = {{text = "{spdx}"}}' not in pyproject:
        fail(f"python/pyproject.toml does not give license = {{text = \"{spdx}\"}}")

    checked, missing, wrong = 0, [], []
    for line, packages, licences in rows:
        for package, licence in zip(packages, licences):
            path = args.copyrights / package / "copyright"
            if not path.is_file():
                missing.append(package)
                continue
            checked += 1
            if not matches(licence, path.read_text(encoding="utf-8", errors="replace")):
                short, _ = declared(path.read_text(encoding="utf-8", errors="replace"))
                wrong.append(f"{package}: the manual says {licence}, {path} says "
                             f"{short or 'a licence without a short name'}")
    if wrong:
        fail("the table differs from Debian's copyright files:\n  " + "\n  ".join(wrong))
    if not checked:
        fail(f"no package of the table is installed (no copyright file in {args.copyrights})")
    print(f"LICENSE is {spdx}; {checked} packages' licences as their copyright files give them"
          + (f"; not installed: {', '.join(missing)}" if missing else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
