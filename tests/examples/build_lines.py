#!/usr/bin/env python3
"""Runs the build lines of the example hosts and of the manual's pages as they are
written, against the build installed into a scratch prefix, and checks what the programs
print.

    build_lines.py --readme PAGE [--readme PAGE ...] --examples DIR --build BUILD_DIR
                   --reference EXE --workdir DIR [--fortran] [--engine]

The pages (docs/hosts.md and docs/installing.md) are read as one text.  The prefix is
$HOME/opt/orvadel, as the pages write it, with HOME set to a directory of the work area.
Their `cmake --install build ...` line installs it, run in a directory where `build` is
the build tree.  Nothing else is given to the lines: no
LD_LIBRARY_PATH, so a program runs only if its build line made it find the library.

An example's lines follow a comment line "Against an installed orvadel ...:", indented,
with a trailing backslash continuing a line, up to the first line that is not; lines
that start with "./" run the program, and what it prints is checked: the series as the
C example host prints it (calctide_'s bits, the engine's within 1e-12 m), the engine's
grid as tests/examples/engine_host.py checks it.  The pages' lines are the sh blocks
(and, for C++, the inline `cmake -S . -B build ...` line) of each language's section:
"C" (or "C, with liborvadel"), "Fortran" and "Engine" (or "C, with the engine").
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import series_output as so  # noqa: E402

COMMENT = re.compile(r"^\s*(?:\*|!|#)")


def shell(command, cwd, env):
    """Runs one line with sh, as a user would paste it; stops the test if it fails."""
    proc = subprocess.run(["sh", "-c", command], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=600)
    if proc.returncode != 0:
        sys.exit(f"in {cwd}:\n  {command}\nfailed ({proc.returncode}):\n{proc.stdout}"
                 f"{proc.stderr}")
    return proc.stdout


def example_lines(path):
    """The commands of an example's header, continuation lines joined."""
    lines = path.read_text(encoding="utf-8").splitlines()
    start = next((i for i, line in enumerate(lines)
                  if "Against an installed orvadel" in line), None)
    if start is None:
        sys.exit(f"{path}: no line 'Against an installed orvadel ...:' in its header")
    while not lines[start].rstrip().endswith(":"):
        start += 1
    commands, current = [], ""
    for line in lines[start + 1:]:
        if not COMMENT.match(line):
            break
        text = COMMENT.sub("", line, count=1)
        if not text.startswith("  ") or not text.strip():
            break
        current += text.strip()
        if current.endswith("\\"):
            current = current[:-1].rstrip() + " "
            continue
        commands.append(current)
        current = ""
    if not commands:
        sys.exit(f"{path}: no command under 'Against an installed orvadel'")
    return commands


# The sections' titles on the pages, by the name this test gives each.
SECTION_TITLES = {"C, with liborvadel": "C", "C, with the engine": "Engine"}


def readme_parts(readmes):
    """{language section: [sh lines]}, the install line and the inline C++ build line."""
    text = "\n".join(pathlib.Path(r).read_text(encoding="utf-8") for r in readmes)
    sections = {}
    for match in re.finditer(r"^#{2,3} (.+?)\n(.*?)(?=^#{1,3} |\Z)", text, re.S | re.M):
        blocks = re.findall(r"^```sh\n(.*?)^```", match.group(2), re.S | re.M)
        title = match.group(1).strip()
        sections[SECTION_TITLES.get(title, title)] = [
            line for block in blocks for line in block.splitlines() if line.strip()]
    # the same line may stand on more than one page
    install = sorted({line for block in re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M)
                      for line in block.splitlines() if line.startswith("cmake --install build")})
    cpp = re.findall(r"`(cmake -S \. -B build -DCMAKE_PREFIX_PATH=[^`]*)`", text)
    if len(install) != 1 or len(cpp) != 1:
        sys.exit(f"{', '.join(readmes)}: expected one `cmake --install build` line and one "
                 f"C++ build line, found {install} and {cpp}")
    return sections, install[0], cpp[0]


def check_series(output, what, reference, tolerance=0.0, rows_only=False):
    """The rows a program printed (with rows_only, the lines of a snippet's rows among
    the output of the build that ran it) against the reference."""
    if rows_only:
        output = "\n".join(line for line in output.splitlines() if " s  north " in line)
    rows = so.parse_rows(output, what)
    if len(rows) == len(reference):
        so.compare(reference, rows, what, tolerance=tolerance)
    else:  # a snippet prints every sixth hour
        so.compare(reference, rows, what, by_time=True, tolerance=tolerance)
        if len(rows) < 3:
            sys.exit(f"{what}: {len(rows)} rows")
    return len(rows)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--readme", required=True, action="append")
    p.add_argument("--examples", required=True, type=pathlib.Path)
    p.add_argument("--build", required=True)
    p.add_argument("--reference", required=True)
    p.add_argument("--workdir", required=True, type=pathlib.Path)
    p.add_argument("--fortran", action="store_true")
    p.add_argument("--engine", action="store_true")
    args = p.parse_args()

    work = args.workdir
    shutil.rmtree(work, ignore_errors=True)
    (work / "home").mkdir(parents=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "CMAKE_PREFIX_PATH",
                        "ORVADEL_LIBRARY", "ORVADEL_ENGINE_LIBRARY")}
    env["HOME"] = str(work / "home")
    reference = so.parse_rows(so.run([args.reference]), "reference")
    so.check_reference(reference)
    done = []

    # The pages' install line, where `build` is the build tree.
    sections, install, cpp_line = readme_parts(args.readme)
    (work / "install").mkdir()
    os.symlink(os.path.abspath(args.build), work / "install" / "build")
    shell(install, work / "install", env)
    prefix = work / "home" / "opt" / "orvadel"
    pkgconfig = next(prefix.glob("lib*/pkgconfig"), None) or next(prefix.glob("lib*/*/pkgconfig"))

    # The example hosts, PKG_CONFIG_PATH naming the prefix's pkgconfig directory.
    hosts = [("c/series.c", None), ("c/engine.c", "engine"), ("fortran/series.f90", None)]
    for name, needs in hosts:
        if (needs == "engine" and not args.engine) or (name.endswith(".f90") and not args.fortran):
            continue
        source = args.examples / name
        where = work / "examples" / source.parent.name / source.stem
        where.mkdir(parents=True)
        shutil.copy(source, where)
        example_env = dict(env, PKG_CONFIG_PATH=str(pkgconfig))
        for command in example_lines(source):
            if not command.startswith("./"):
                shell(command, where, example_env)
                continue
            what = f"examples/{name}: {command}"
            output = shell(command, where, example_env)
            if command.split()[1:] == ["grid"]:
                # The grid's checks, with the program as it was built.
                so.run([sys.executable, str(pathlib.Path(__file__).with_name("engine_host.py")),
                        args.reference, str(where / command.split()[0][2:])], example_env)
                done.append(what)
                continue
            tolerance = so.DISPLACEMENT_TOLERANCE_M if needs == "engine" else 0.0
            check_series(output, what, reference, tolerance)
            done.append(what)

    # The pages' sections: each snippet built with the section's lines as written.
    snippets = __import__("readme_snippets").snippets(args.readme)
    cases = [("C", "c", "tide.c", 0.0), ("Fortran", "fortran", "tide.f90", 0.0)]
    if args.engine:
        cases.append(("Engine", "engine", "tide.c", so.DISPLACEMENT_TOLERANCE_M))
    exported = dict(env)
    for section, snippet, source, tolerance in cases:
        if snippet == "fortran" and not args.fortran:
            continue
        where = work / "readme" / snippet
        where.mkdir(parents=True)
        (where / source).write_text(snippets[snippet], encoding="utf-8")
        lines = sections.get(section, [])
        if not lines:
            sys.exit(f"the section {section!r} of the pages has no sh block")
        for line in lines:
            # An export line holds for the sections after it, as in the reader's shell.
            assignment = re.fullmatch(r'export (\w+)="?([^"]*)"?', line)
            if assignment:
                exported[assignment.group(1)] = shell(f'echo "{assignment.group(2)}"', where,
                                                      exported).strip()
                continue
            shell(line, where, exported)
        check_series(shell("./tide", where, exported), f"section {section}", reference,
                     tolerance)
        done.append(f"section {section}: {' && '.join(lines)}")
    where = work / "readme" / "cpp"
    where.mkdir(parents=True)
    (where / "CMakeLists.txt").write_text(snippets["cpp-cmake"], encoding="utf-8")
    (where / "main.cpp").write_text(snippets["cpp"], encoding="utf-8")
    check_series(shell(cpp_line, where, env), "section C++", reference, rows_only=True)
    done.append(f"section C++: {cpp_line}")

    print("\n".join(f"ran as written: {line}" for line in done))
    return 0


if __name__ == "__main__":
    sys.exit(main())
