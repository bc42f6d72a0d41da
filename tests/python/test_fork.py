"""A child forked while another thread holds the package lock gets a free lock."""

import os
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent("""
    import os, sys, threading, time
    import orvadel

    held, release = threading.Event(), threading.Event()

    def holder():
        with orvadel.lock:
            held.set()
            release.wait()

    thread = threading.Thread(target=holder, daemon=True)
    thread.start()
    held.wait()
    pid = os.fork()
    if pid == 0:
        # The child: the holder thread does not exist here.  Both libraries must answer.
        try:
            ok = isinstance(orvadel.reference_day(), int)  # liborvadel's block, locked
            if os.environ.get("ORVADEL_ENGINE_LIBRARY"):
                ok = ok and orvadel.daily_series("2009-04-13", 48.2, 16.37).shape == (1441,)
                ok = ok and orvadel.tide("2026-01-01", 48.2, 16.37, scale="utc").shape == (3,)
            with orvadel.lock:  # and the lock works as a lock afterwards
                pass
        except BaseException as error:
            print("child failed:", error, flush=True)
            os._exit(2)
        os._exit(0 if ok else 3)
    deadline = time.monotonic() + 30
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            print("the child hung")
            sys.exit(1)
        time.sleep(0.01)
    release.set()
    thread.join()
    # The parent's lock is still the working lock its thread released.
    assert orvadel.lock.acquire(timeout=5)
    orvadel.lock.release()
    sys.exit(os.waitstatus_to_exitcode(status))
""")


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no os.fork")
def test_fork_while_another_thread_holds_the_lock(library_path):
    done = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
