#!/usr/bin/env python3
"""Which functions of x86-64 binaries carry VEX-encoded instructions, and whether each may.

The build stays baseline x86-64 except the AVX2 kernels: the entry points
orvadel::batch::outer_avx2 and orvadel::batch::pairwise_avx2 and the templates they
instantiate over orvadel::wide::w4, which run only once the processor has shown AVX2.
A VEX instruction anywhere else (an inline function of a header whose AVX2 copy the
linker kept, a loop the compiler vectorised in a source compiled for AVX2 by mistake)
would stop a processor without AVX2 with an illegal instruction.

  vex_check.py [--objdump PATH] [--avx2-kernels] [--none FILE]... [--contained FILE]...
               [--kernels FILE]...

--none FILE       FILE must carry no VEX instruction at all.
--contained FILE  FILE may carry them in the AVX2 instantiations alone, when the build
                  has AVX2 kernels (--avx2-kernels); without them, nowhere.
--kernels FILE    as --contained, and with --avx2-kernels FILE must hold both entry
                  points and VEX code in the instantiations, so that the check never
                  passes because it found nothing.

Functions are the symbols objdump labels, demangled; a compiler's clones (.constprop,
.isra, .part, .cold, and link-time optimisation's .lto_priv) count as the function they
were cloned from.  A VEX instruction is a mnemonic of the v-prefixed SSE and AVX forms
(AVX-512's EVEX ones included) or any operand in a ymm or zmm register.
"""

import argparse
import re
import subprocess
import sys

ENTRY_POINTS = ("orvadel::batch::outer_avx2", "orvadel::batch::pairwise_avx2")
INSTANTIATION = "wide::w4"

# Mnemonics that begin with v and are neither SSE nor AVX: segment checks and the
# virtual-machine instructions.
NOT_VEX = re.compile(
    r"^(verr|verw|vmcall|vmlaunch|vmresume|vmxoff|vmxon|vmread|vmwrite|vmptrld|vmptrst|"
    r"vmclear|vmfunc|vmrun|vmload|vmsave|vmmcall|vmgexit)$"
)
PREFIXES = {
    "rep", "repz", "repnz", "repe", "repne", "lock", "notrack", "bnd", "data16", "addr32",
    "cs", "ds", "es", "fs", "gs", "ss", "xacquire", "xrelease",
}
LABEL = re.compile(r"^[0-9a-f]+ <(.*)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(.*)$")
CLONE = re.compile(r"(\s*\[clone [^\]]*\])+$")


def is_vex(text):
    tokens = text.split()
    while tokens and (tokens[0] in PREFIXES or tokens[0].startswith("rex")):
        tokens.pop(0)
    if not tokens:
        return False
    mnemonic = tokens[0]
    if mnemonic.startswith("v") and re.match(r"^v[a-z0-9]+$", mnemonic) and not NOT_VEX.match(mnemonic):
        return True
    return "%ymm" in text or "%zmm" in text


def base_name(label):
    """The function a label names, without the compiler's clone suffixes."""
    name = CLONE.sub("", label)
    return re.sub(r"\.(constprop|isra|part|cold|lto_priv)(\.\d+)*", "", name)


def names_entry(name, entry):
    """Whether a demangled name is the entry point or a function within it (a lambda)."""
    return re.search(r"(^|\s)" + re.escape(entry) + r"\(", name) is not None


def allowed(name):
    return INSTANTIATION in name or any(names_entry(name, e) for e in ENTRY_POINTS)


def vex_functions(objdump, path):
    """{function label: (number of VEX instructions, the first)}, and every label seen."""
    out = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", path], check=True, capture_output=True, text=True
    ).stdout
    found, labels, label = {}, set(), None
    for line in out.splitlines():
        m = LABEL.match(line)
        if m:
            label = m.group(1)
            labels.add(label)
            continue
        m = INSTRUCTION.match(line)
        if m is None or label is None or not is_vex(m.group(1)):
            continue
        count, first = found.get(label, (0, m.group(1)))
        found[label] = (count + 1, first)
    return found, labels


def check(objdump, path, role, avx2_kernels):
    """The problems of one file (role: none, contained or kernels), as lines of text."""
    found, labels = vex_functions(objdump, path)
    if not labels:
        return [f"{path}: objdump shows no function at all"]
    problems = []
    may = role != "none" and avx2_kernels
    for label, (count, first) in sorted(found.items()):
        if not (may and allowed(base_name(label))):
            problems.append(f"{path}: {label}: {count} VEX instructions (first: {first.strip()})")
    if may and role == "kernels":
        for entry in ENTRY_POINTS:
            if not any(names_entry(base_name(l), entry) for l in labels):
                problems.append(f"{path}: no function {entry}: the AVX2 kernels are not where the check looks")
        if not any(allowed(base_name(l)) for l in found):
            problems.append(f"{path}: no VEX instruction in the AVX2 kernels: the check would find nothing")
    return problems


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--objdump", default="objdump")
    p.add_argument("--avx2-kernels", action="store_true")
    p.add_argument("--none", action="append", default=[], metavar="FILE")
    p.add_argument("--contained", action="append", default=[], metavar="FILE")
    p.add_argument("--kernels", action="append", default=[], metavar="FILE")
    a = p.parse_args()
    files = [(f, role) for role in ("none", "contained", "kernels") for f in getattr(a, role)]
    if not files:
        p.error("no file to check")
    problems = []
    for path, role in files:
        problems += check(a.objdump, path, role, a.avx2_kernels)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} problems: VEX code outside the AVX2 instantiations")
        return 1
    print(f"no VEX code outside the AVX2 instantiations in {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
