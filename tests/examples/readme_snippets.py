#!/usr/bin/env python3
"""Builds and runs one of the code snippets of README.md or of the manual's pages against
the build tree, and checks that the rows it prints equal the same rows of the C example
host to the last bit.

A snippet is the fenced code block right after a line `<!-- snippet: NAME -->`; --readme
may be given once per file to search (a name is unique across them).  A block that is
shown but not run says why on the line before it: `<!-- not run: REASON -->`; with
--check-blocks every fenced block of code in the files must be one or the other.

The C hosts of the engine (engine-*) are compiled with --cc against --include and
--libdir and run with --run-only in the same way.

The shell snippets (sh-*) run the tool: with --run-only --tool EXE, in an empty work
directory with the tool's directory first on PATH, under `sh -e`; each must finish with
status 0 and print something.

    readme_snippets.py --readme README.md --snippet c --reference EXE --workdir DIR
                       [toolchain options for the snippet's language]

The Python snippets that show the engine's arrays (python-grid, python-station,
python-xarray, python-dask) print no series to compare: with --run-only they are run with
the package and both libraries and must finish with status 0 and print something.

    readme_snippets.py --readme README.md --snippet python-grid --run-only --workdir DIR
                       --python PY --pythonpath DIR --library LIB --engine-library LIB
"""
import argparse
import os
import pathlib
import re
import shlex
import shutil
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import series_output as so  # noqa: E402

MARKER = re.compile(r"^<!--\s*snippet:\s*([\w-]+)\s*-->\s*$")
NOT_RUN = re.compile(r"^<!--\s*not run:\s*\S.*-->\s*$")
# The languages of blocks that are code to run (text, output and directives are not).
CODE_LANGUAGES = {"c", "cpp", "c++", "fortran", "python", "py", "sh", "bash", "shell",
                  "console", "cmake"}


def snippets(readmes):
    """{name: code} of every marked fenced block of the files."""
    found = {}
    for readme in readmes:
        for name, code in snippets_of(readme).items():
            if name in found:
                sys.exit(f"{readme}: snippet {name!r} is marked in another file too")
            found[name] = code
    return found


def check_blocks(readmes):
    """Every fenced block of code is a snippet or says why it is not run."""
    unaccounted = []
    for readme in readmes:
        lines = pathlib.Path(readme).read_text(encoding="utf-8").splitlines()
        fence = None
        for i, line in enumerate(lines):
            m = re.match(r"^(`{3,})\s*([\w+-]*)", line)
            if fence is None and m:
                fence = m.group(1)
                language = m.group(2).lower()
                before = lines[i - 1] if i > 0 else ""
                if language in CODE_LANGUAGES and not (MARKER.match(before)
                                                       or NOT_RUN.match(before)):
                    unaccounted.append(f"{readme}:{i + 1}: a {language} block")
            elif fence is not None and line.strip() == fence:
                fence = None
    if unaccounted:
        sys.exit("blocks of code neither run as a snippet nor marked <!-- not run: why -->:\n"
                 + "\n".join(unaccounted))
    print(f"every block of code in {len(readmes)} files is run or says why not")


def snippets_of(readme):
    """{name: code} of every marked fenced block of one file."""
    found = {}
    lines = pathlib.Path(readme).read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        m = MARKER.match(lines[i])
        i += 1
        if not m:
            continue
        name = m.group(1)
        if name in found:
            sys.exit(f"{readme}: snippet {name!r} is marked twice")
        if i >= len(lines) or not lines[i].startswith("```"):
            sys.exit(f"{readme}:{i}: the marker of snippet {name!r} is not followed by a fence")
        fence = re.match(r"^`{3,}", lines[i]).group(0)
        i += 1
        body = []
        while i < len(lines) and lines[i].strip() != fence:
            body.append(lines[i])
            i += 1
        if i >= len(lines):
            sys.exit(f"{readme}: snippet {name!r} has no closing fence")
        i += 1
        found[name] = "\n".join(body) + "\n"
    return found


def snippet(found, name):
    if name not in found:
        sys.exit(f"no snippet {name!r} (marked <!-- snippet: {name} -->) in the files given")
    return found[name]


def build_c(args, found, work):
    src = work / "tide.c"
    src.write_text(snippet(found, "c"))
    exe = work / "tide"
    so.run([args.cc, *shlex.split(args.flags), "-std=c99", "-Wall", "-Wextra", "-Wpedantic",
            "-Werror", f"-I{args.include}", str(src), f"-L{args.libdir}", "-lorvadel",
            f"-Wl,-rpath,{args.libdir}", "-o", str(exe)])
    return [str(exe)], None


def build_engine(args, found, work):
    src = work / "tide.c"
    src.write_text(snippet(found, "engine"))
    exe = work / "tide"
    so.run([args.cc, *shlex.split(args.flags), "-std=c99", "-Wall", "-Wextra", "-Wpedantic",
            "-Werror", f"-I{args.include}", str(src), f"-L{args.libdir}", "-lorvadel-engine",
            f"-Wl,-rpath,{args.libdir}", "-o", str(exe)])
    return [str(exe)], None


def build_engine_example(args, found, work):
    """An engine-* snippet: a C host of the engine that prints what it computes."""
    src = work / "example.c"
    src.write_text(snippet(found, args.snippet))
    exe = work / "example"
    so.run([args.cc, *shlex.split(args.flags), "-std=c99", "-Wall", "-Wextra", "-Wpedantic",
            "-Werror", f"-I{args.include}", str(src), f"-L{args.libdir}", "-lorvadel-engine",
            f"-Wl,-rpath,{args.libdir}", "-o", str(exe)])
    return [str(exe)], None


def build_cpp(args, found, work):
    cmakelists = snippet(found, "cpp-cmake")
    (work / "CMakeLists.txt").write_text(cmakelists)
    sources = re.findall(r"add_executable\(\s*(\w+)\s+([\w.]+)", cmakelists)
    if len(sources) != 1:
        sys.exit("the cpp-cmake snippet should hold one add_executable(<name> <source>)")
    target, source = sources[0]
    (work / source).write_text(snippet(found, "cpp"))
    build = work / "build"
    configure = [args.cmake, "-S", str(work), "-B", str(build), "-G", args.generator,
                 f"-Dorvadel_DIR={args.orvadel_dir}", f"-DCMAKE_CXX_COMPILER={args.cxx}",
                 "-DCMAKE_BUILD_TYPE=Release",
                 f"-DCMAKE_CXX_FLAGS={args.flags} -Wall -Wextra -Wpedantic -Werror",
                 f"-DCMAKE_EXE_LINKER_FLAGS={args.flags}",
                 "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"]
    if args.make_program:
        configure.append(f"-DCMAKE_MAKE_PROGRAM={args.make_program}")
    so.run(configure)
    so.run([args.cmake, "--build", str(build), "--config", "Release"])
    exe = build / target
    if not exe.exists():
        exe = build / "Release" / target
    return [str(exe)], None


def build_fortran(args, found, work):
    src = work / "tide.f90"
    src.write_text(snippet(found, "fortran"))
    exe = work / "tide"
    so.run([args.fc, *shlex.split(args.flags), "-Wall", "-Werror", str(src),
            f"-L{args.libdir}", "-lorvadel", f"-Wl,-rpath,{args.libdir}", "-o", str(exe)])
    return [str(exe)], None


def build_python(args, found, work):
    src = work / "tide.py"
    src.write_text(snippet(found, args.snippet))
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        p for p in (args.pythonpath, env.get("PYTHONPATH", "")) if p)
    env["ORVADEL_LIBRARY"] = args.library
    if args.engine_library:
        env["ORVADEL_ENGINE_LIBRARY"] = args.engine_library
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return [args.python, str(src)], env


def build_shell(args, found, work):
    src = work / "example.sh"
    src.write_text(snippet(found, args.snippet))
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([str(pathlib.Path(args.tool).resolve().parent),
                                   env.get("PATH", "")])
    return ["sh", "-e", str(src)], env


BUILDERS = {"c": build_c, "cpp": build_cpp, "fortran": build_fortran, "python": build_python,
            "engine": build_engine}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--readme", required=True, action="append")
    p.add_argument("--snippet")
    p.add_argument("--check-blocks", action="store_true",
                   help="check that every block of code is a snippet or says why not")
    p.add_argument("--tool", help="the orvadel tool, for the shell snippets")
    p.add_argument("--reference", help="the C example host")
    p.add_argument("--run-only", action="store_true",
                   help="run a Python snippet and check only that it succeeds")
    p.add_argument("--engine-library")
    p.add_argument("--workdir")
    p.add_argument("--flags", default="", help="extra compile and link flags")
    p.add_argument("--cc")
    p.add_argument("--cxx")
    p.add_argument("--fc")
    p.add_argument("--include")
    p.add_argument("--libdir")
    p.add_argument("--cmake")
    p.add_argument("--generator")
    p.add_argument("--make-program", default="")
    p.add_argument("--orvadel-dir")
    p.add_argument("--python")
    p.add_argument("--pythonpath")
    p.add_argument("--library")
    args = p.parse_args()

    if args.check_blocks:
        check_blocks(args.readme)
        return 0
    if not args.snippet or not args.workdir:
        sys.exit("give --snippet NAME and --workdir DIR, or --check-blocks")
    work = pathlib.Path(args.workdir)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    if args.run_only:
        if args.snippet.startswith("python"):
            cmd, env = build_python(args, snippets(args.readme), work)
        elif args.snippet.startswith("sh-") and args.tool:
            cmd, env = build_shell(args, snippets(args.readme), work)
        elif args.snippet.startswith("engine-") and args.cc:
            cmd, env = build_engine_example(args, snippets(args.readme), work)
        else:
            sys.exit("--run-only runs Python snippets, shell snippets (sh-*) with --tool and "
                     "C hosts of the engine (engine-*) with --cc")
        out = so.run(cmd, env, cwd=work)
        if not out.strip():
            sys.exit(f"snippet {args.snippet} printed nothing")
        print(out, end="")
        print(f"snippet {args.snippet}: ran")
        return 0
    if args.snippet not in BUILDERS or not args.reference:
        sys.exit(f"snippet {args.snippet!r}: give --run-only, or one of "
                 f"{', '.join(sorted(BUILDERS))} with --reference")
    cmd, env = BUILDERS[args.snippet](args, snippets(args.readme), work)

    reference = so.parse_rows(so.run([args.reference]), "reference")
    so.check_reference(reference)
    rows = so.parse_rows(so.run(cmd, env), f"snippet {args.snippet}")
    # A snippet shows a few rows: at least the two ends of the day and one between.
    times = {row[0] for row in rows}
    if len(rows) < 3 or 0.0 not in times or 86400.0 not in times:
        sys.exit(f"snippet {args.snippet} printed {len(rows)} rows; expected at least 3, "
                 "0 s and 86400 s among them")
    # The engine (and the Python package, which computes through it) takes a geodetic
    # point's sines and cosines from the library's kernel and an instant's slowly varying
    # terms from its spans: its displacements lie within 1e-12 m of calctide_'s, not on
    # its bits.
    tolerance = so.DISPLACEMENT_TOLERANCE_M if args.snippet in ("engine", "python") else 0.0
    so.compare(reference, rows, f"snippet {args.snippet}", by_time=True, tolerance=tolerance)
    print(f"snippet {args.snippet}: {len(rows)} rows "
          + (f"within {tolerance:g} m of" if tolerance else "identical to") + " the C host")
    return 0


if __name__ == "__main__":
    sys.exit(main())
