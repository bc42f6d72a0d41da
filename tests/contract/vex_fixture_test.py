#!/usr/bin/env python3
"""The VEX check (vex_check.py) on shared objects whose answer is known (vex_fixture.cpp):
it must flag AVX2 code outside the AVX2 instantiations, name the function, accept the
instantiations, and refuse a file where it finds no AVX2 kernel to look at.

  vex_fixture_test.py CHECK OBJDUMP BASELINE KERNELS STRAY
"""

import subprocess
import sys
import unittest

CHECK, OBJDUMP, BASELINE, KERNELS, STRAY = sys.argv[1:6]


def run(*args):
    r = subprocess.run([sys.executable, CHECK, "--objdump", OBJDUMP, *args],
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class VexCheck(unittest.TestCase):
    def test_the_instantiations_may_carry_vex(self):
        rc, out = run("--avx2-kernels", "--kernels", KERNELS, "--contained", KERNELS)
        self.assertEqual(rc, 0, out)

    def test_a_stray_function_is_named(self):
        rc, out = run("--avx2-kernels", "--kernels", STRAY)
        self.assertEqual(rc, 1, out)
        problems = [l for l in out.splitlines() if "VEX instructions" in l]
        self.assertEqual(len(problems), 2, out)
        self.assertTrue(any("fixture_stray" in l for l in problems), out)
        self.assertTrue(any("outer_avx2_tail(" in l for l in problems), out)

    def test_a_library_without_kernels_may_carry_none(self):
        rc, out = run("--avx2-kernels", "--none", KERNELS)
        self.assertEqual(rc, 1, out)
        for name in ("orvadel::batch::outer_avx2(", "orvadel::batch::pairwise_avx2(",
                     "lane_sum<orvadel::wide::w4>"):
            self.assertIn(name, out)

    def test_a_build_without_avx2_kernels_allows_none(self):
        rc, out = run("--contained", KERNELS)
        self.assertEqual(rc, 1, out)
        self.assertIn("orvadel::batch::outer_avx2(", out)

    def test_no_kernels_found_is_a_failure_not_a_pass(self):
        rc, out = run("--avx2-kernels", "--kernels", BASELINE)
        self.assertEqual(rc, 1, out)
        self.assertIn("no function orvadel::batch::outer_avx2", out)
        self.assertIn("no function orvadel::batch::pairwise_avx2", out)

    def test_baseline_code_passes(self):
        rc, out = run("--avx2-kernels", "--none", BASELINE, "--contained", BASELINE)
        self.assertEqual(rc, 0, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
