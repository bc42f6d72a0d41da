#!/usr/bin/env python3
"""`make run` in a fresh build directory builds what the demonstration runs and nothing
of the test suite, and shows the demonstration.

    make_run.py --source DIR --build DIR [--jobs N]

After the run, the build directory holds no program but the tool: every executable file
outside CMake's own directories (CMakeFiles, where it probes the compilers) is the tool
or a shared library.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", required=True)
    p.add_argument("--build", required=True, type=pathlib.Path)
    p.add_argument("--jobs", default="4")
    p.add_argument("--make", default="make")
    args = p.parse_args()

    shutil.rmtree(args.build, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("MAKE", "MFLAGS"))}
    proc = subprocess.run([args.make, "-C", args.source, "run", f"BUILD={args.build}",
                           f"JOBS={args.jobs}"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, env=env, timeout=1500)
    if proc.returncode != 0:
        sys.exit(f"make run failed ({proc.returncode}):\n{proc.stdout}")
    for shown in ("$ orvadel series", "$ orvadel grid"):
        if shown not in proc.stdout:
            sys.exit(f"make run did not show {shown!r}:\n{proc.stdout}")

    programs = []
    for path in args.build.rglob("*"):
        relative = path.relative_to(args.build)
        if "CMakeFiles" in relative.parts or not path.is_file() or path.is_symlink():
            continue
        if not os.access(path, os.X_OK) or ".so" in path.name:
            continue
        with open(path, "rb") as f:
            if f.read(4) != b"\x7fELF":
                continue  # a script
        programs.append(str(relative))
    if sorted(programs) != ["tools/orvadel"]:
        sys.exit(f"make run built programs besides the tool: {sorted(programs)}")
    print("make run built the tool alone and showed the demonstration")
    shutil.rmtree(args.build, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
