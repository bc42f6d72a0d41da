#!/usr/bin/env python3
"""Builds the orvadel manual (HTML) from docs/, offline, and checks it.

    build_manual.py --source docs --work DIR --out DIR --tool EXE --python-package DIR
                    --library LIB --engine-library LIB --changelog CHANGELOG.md
                    --include DIR --version X.Y.Z [--builders html,doctest]
                    [--exported NAMES=PAGE ...]

The steps, in a staged copy of docs/ (WORK/src), so that nothing generated lands in the
source tree:

1. the tool's reference: a page per command of `orvadel --help`, each the command's own
   `--help`, so that the manual and the tool cannot disagree;
2. the figures: every docs/figures/*.py, run with the build's package and libraries,
   writes its pictures into _generated/figures;
3. the C reference: Doxygen's XML of include/orvadel.h and include/orvadel/engine.h
   (warnings are errors), which Breathe turns into pages;
4. Sphinx, warnings as errors: the HTML into OUT and, with the doctest builder, every
   Python example of the pages and of the package's docstrings run and compared.

Then the HTML is checked: it loads nothing from the network (no script, style, image or
font by URL) and each name of an --exported list (one name a line: a library's exported
surface) is documented on its page.
"""
import argparse
import concurrent.futures
import html
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent


def run(cmd, env=None, cwd=None, what=None):
    proc = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        sys.exit(f"{what or ' '.join(map(str, cmd))} failed ({proc.returncode}):\n{proc.stdout}")
    return proc.stdout


def tool_output(tool, args):
    """The tool's help text; the help must end with status 0 and say something."""
    proc = subprocess.run([tool, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, env={**os.environ, "COLUMNS": "100"})
    if proc.returncode != 0 or not proc.stdout.strip():
        sys.exit(f"{tool} {' '.join(args)}: status {proc.returncode}\n{proc.stderr}")
    return proc.stdout


COMMAND_LINE = re.compile(r"^  ([a-z][\w-]*)\s{2,}(\S.*)$")


def commands(main_help):
    """(name, summary) of each command that `orvadel --help` lists, but `help`."""
    found, inside = [], False
    for line in main_help.splitlines():
        if line.startswith("Commands:"):
            inside = True
            continue
        if inside:
            if not line.strip():
                break
            m = COMMAND_LINE.match(line)
            if m and m.group(1) != "help":
                found.append((m.group(1), m.group(2).strip()))
    if not found:
        sys.exit("orvadel --help lists no command")
    return found


def fence(text):
    return "```text\n" + text.rstrip("\n") + "\n```\n"


def tool_pages(tool, stage):
    """tool/index.md (the program's help and a table of contents) and tool/NAME.md."""
    directory = stage / "tool"
    directory.mkdir(exist_ok=True)
    main_help = tool_output(tool, ["--help"])
    listed = commands(main_help)
    version = tool_output(tool, ["--version"]).strip()
    intro = (directory / "intro.md").read_text(encoding="utf-8") \
        if (directory / "intro.md").exists() else ""
    index = ["# The tool: `orvadel`", "", intro.strip(), "",
             f"This reference is the help of `{version}`, generated from the program when the "
             "manual is built.", "", fence(main_help), "",
             "```{toctree}", ":maxdepth: 1", ""]
    index += [name for name, _ in listed] + ["```", ""]
    (directory / "index.md").write_text("\n".join(index), encoding="utf-8")
    for name, summary in listed:
        text = tool_output(tool, [name, "--help"])
        page = [f"# orvadel {name}", "", summary[0].upper() + summary[1:] + "."]
        extra = directory / f"{name}.notes.md"
        if extra.exists():
            page += ["", extra.read_text(encoding="utf-8").strip()]
        page += ["", fence(text)]
        (directory / f"{name}.md").write_text("\n".join(page), encoding="utf-8")
    names = [name for name, _ in listed]
    stray = [n.name for n in directory.glob("*.notes.md") if n.name[:-len(".notes.md")] not in names]
    if stray:
        sys.exit(f"notes of no command of the tool: {', '.join(stray)}")
    return names


def figures(stage, env, jobs):
    out = stage / "_generated" / "figures"
    out.mkdir(parents=True, exist_ok=True)
    scripts = sorted((stage / "figures").glob("*.py"))
    scripts = [s for s in scripts if not s.name.startswith("_")]
    if not scripts:
        sys.exit("docs/figures holds no script")
    env = {**env, "MPLBACKEND": "Agg", "PYTHONPATH": os.pathsep.join(
        [str(stage / "figures"), env.get("PYTHONPATH", "")])}

    def one(script):
        started = time.monotonic()
        run([sys.executable, str(script), "--out", str(out)], env=env, what=script.name)
        return script.name, time.monotonic() - started

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, seconds in pool.map(one, scripts):
            print(f"figure {name}: {seconds:.1f} s")


GOLDEN_LINE = re.compile(r"^(\w+)\s+(\d+) values,\s+(\d+) not bit-identical, largest deviation "
                         r"(\S+) (.*?) \(value \d+\), contract (.*)$")


def golden_table(golden_test, stage):
    """_generated/golden.md: the deviations that golden_test prints, as a table with the
    date of the run; without the test suite, a note that says how to get them."""
    target = stage / "_generated" / "golden.md"
    target.parent.mkdir(parents=True, exist_ok=True)
    if not golden_test:
        target.write_text("This manual was built without the test suite: "
                          "`ctest -R Golden -V` in a build with it prints the table.\n")
        return
    output = run([golden_test], what="golden_test")
    rows = []
    for line in output.splitlines():
        m = GOLDEN_LINE.match(line.strip())
        if m:
            name, values, differing, deviation, unit, contract = m.groups()
            unit = unit.replace("relative to the length", "of the distance")
            shown = "0 (bit-identical)" if float(deviation) == 0 else f"{deviation} {unit}"
            rows.append(f"| `{name}_` | {values} | {differing} | {shown} | {contract} |")
    if not rows:
        sys.exit("golden_test printed no deviation:\n" + output)
    day = time.strftime("%-d %B %Y", time.gmtime())
    target.write_text(
        f"| Output | Values compared | Not bit-identical | Largest deviation | Contract |\n"
        f"|---|---|---|---|---|\n" + "\n".join(rows) + "\n\n"
        f"(`golden_test` of this build, {day}.)\n", encoding="utf-8")
    print(f"golden deviations: {len(rows)} outputs")


def doxygen(args, work):
    xml = work / "doxygen"
    shutil.rmtree(xml, ignore_errors=True)
    xml.mkdir(parents=True)
    include = pathlib.Path(args.include).resolve()
    headers = [include / "orvadel.h", include / "orvadel" / "engine.h"]
    config = (HERE / "Doxyfile.in").read_text(encoding="utf-8")
    for key, value in {"INPUT": " ".join(map(str, headers)), "OUTPUT": str(xml),
                       "STRIP": str(include),
                       "FILTER": f"{sys.executable} {HERE / 'doxygen_filter.py'}"}.items():
        config = config.replace(f"@{key}@", value)
    (xml / "Doxyfile").write_text(config, encoding="utf-8")
    proc = subprocess.run([args.doxygen, str(xml / "Doxyfile")], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, cwd=xml)
    if proc.returncode != 0 or proc.stdout.strip():
        sys.exit(f"doxygen (warnings are errors):\n{proc.stdout}")
    return xml / "xml"


EXTERNAL = re.compile(
    r"""<(?:script|img|iframe|source)\b[^>]*\bsrc\s*=\s*["']\s*(?:https?:)?//"""
    r"""|<link\b[^>]*\bhref\s*=\s*["']\s*(?:https?:)?//"""
    r"""|url\(\s*["']?\s*(?:https?:)?//|@import\s+["']?(?:https?:)?//""", re.I)


def check_offline(out):
    bad = []
    for path in sorted(out.rglob("*")):
        if path.suffix not in (".html", ".css", ".js") or not path.is_file():
            continue
        for m in EXTERNAL.finditer(path.read_text(encoding="utf-8", errors="replace")):
            bad.append(f"{path.relative_to(out)}: {m.group(0)[:80]}")
    if bad:
        sys.exit("the manual loads from the network:\n" + "\n".join(bad))


def check_exported(out, pairs):
    for pair in pairs:
        names_file, _, page = pair.partition("=")
        names = [n.strip() for n in pathlib.Path(names_file).read_text().split() if n.strip()]
        text = html.unescape((out / page).read_text(encoding="utf-8"))
        # Breathe gives each documented declaration an anchor with its name.
        missing = [n for n in names if not re.search(rf'id="c\.{re.escape(n)}"', text)]
        if missing:
            sys.exit(f"{page} documents none of: {', '.join(missing)}")
        print(f"{page}: all {len(names)} names of {pathlib.Path(names_file).name} documented")


def check_python_names(out, env):
    """python.html documents every name of the package's __all__."""
    names = run([sys.executable, "-c", "import orvadel; print(' '.join(orvadel.__all__))"],
                env=env, what="import orvadel").split()
    text = (out / "python.html").read_text(encoding="utf-8")
    missing = [n for n in names if f'id="orvadel.{n}"' not in text]
    if missing:
        sys.exit(f"python.html documents none of: {', '.join(missing)} (of orvadel.__all__)")
    print(f"python.html: all {len(names)} names of orvadel.__all__ documented")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", default=str(HERE))
    p.add_argument("--work", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--tool", required=True)
    p.add_argument("--python-package", required=True)
    p.add_argument("--library", required=True)
    p.add_argument("--engine-library", required=True)
    p.add_argument("--changelog", required=True)
    p.add_argument("--include", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--doxygen", default="doxygen")
    p.add_argument("--builders", default="html")
    p.add_argument("--exported", action="append", default=[])
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--examples", help="examples/: the complete hosts, for literalinclude")
    p.add_argument("--golden-test", help="the test that prints the deviations from the reference")
    args = p.parse_args()
    started = time.monotonic()

    work, out = pathlib.Path(args.work).resolve(), pathlib.Path(args.out).resolve()
    stage = work / "src"
    shutil.rmtree(stage, ignore_errors=True)
    shutil.copytree(args.source, stage, ignore=shutil.ignore_patterns(
        "__pycache__", "*.pyc", "build_manual.py", "doxygen_filter.py", "Doxyfile.in"))
    changelog = pathlib.Path(args.changelog)
    if not changelog.is_file():
        sys.exit(f"{changelog}: no changelog")
    shutil.copyfile(changelog, stage / "_changelog.md")
    if args.examples:
        # the example hosts that the test suite builds and runs, shown whole
        shutil.copytree(args.examples, stage / "_examples")

    env = dict(os.environ)
    env.update({"PYTHONPATH": os.pathsep.join(p for p in (args.python_package,
                                                          env.get("PYTHONPATH")) if p),
                "ORVADEL_LIBRARY": args.library, "ORVADEL_ENGINE_LIBRARY": args.engine_library,
                "ORVADEL_TOOL": args.tool, "ORVADEL_PYTHON_PACKAGE": args.python_package,
                "ORVADEL_VERSION": args.version, "PYTHONDONTWRITEBYTECODE": "1"})

    pages = tool_pages(args.tool, stage)
    print(f"tool pages: {', '.join(pages)}")
    figures(stage, env, args.jobs)
    golden_table(args.golden_test, stage)
    env["ORVADEL_DOXYGEN_XML"] = str(doxygen(args, work))

    doctrees = work / "doctrees"
    for builder in args.builders.split(","):
        target = out if builder == "html" else work / builder
        if builder == "html":
            shutil.rmtree(out, ignore_errors=True)
        run([sys.executable, "-m", "sphinx", "-W", "--keep-going", "-q", "-E",
             "-b", builder, "-d", str(doctrees), "-j", "1", str(stage), str(target)],
            env=env, what=f"sphinx-build -b {builder}")
        if builder == "doctest":
            summary = (target / "output.txt").read_text(encoding="utf-8")
            counts = [(int(a), int(b)) for a, b in
                      re.findall(r"^(\d+) passed and (\d+) failed", summary, re.M)]
            if sum(a + b for a, b in counts) == 0:
                sys.exit("the doctest builder ran no example:\n" + summary)
            print(f"doctest: {sum(a for a, _ in counts)} examples passed in {len(counts)} "
                  "pages and docstrings")
        if builder == "html":
            check_offline(out)
            check_exported(out, args.exported)
            check_python_names(out, env)
    print(f"manual built in {time.monotonic() - started:.1f} s: {out / 'index.html'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
