"""Interpreter exit while daemon threads are inside calls that release the
interpreter lock. CPython 3.10 to 3.12 end such a thread with pthread_exit
when it asks for the lock back during finalisation; the forced unwind must
pass through the module (it used to meet a noexcept destructor and end the
process with "terminate called without an active exception", code 134), and
worker threads still busy with a thread's job while the process exits must
find everything they use intact (the parser's patterns used to be destroyed
under them, ending in a segmentation fault)."""

import os
import subprocess
import sys
import textwrap

import pytest

from conftest import PACKAGE_DIR


# Two workloads per call: small ones, which often ask for the lock back, and
# a large one, which keeps the workers busy.
SETUP = """
    import os, sys, threading, time
    from quenbrix import _core
    folder = sys.argv[1]
    small = os.path.join(folder, "small.md")
    with open(small, "w") as f:
        f.write("# Heading\\n\\nSee [[other#Part]] and [x](./x.md) #tag ^block\\n" * 20)
    tagged = os.path.join(folder, "tagged.md")
    with open(tagged, "w") as f:
        f.write("hello [[x]] #tag\\n" * 100)
    paths = {"small": [small] * 50, "large": [tagged] * 3000}
    texts = {"small": ["abc def\\n" * 10] * 1000, "large": ["abc def\\n" * 100] * 20000}
    sizes = {"small": 50, "large": 2000}
    def build(size):
        n = sizes[size]
        notes = [f"d{i}/a.md" for i in range(n)]
        links = [[("md", "../x.md", None), ("wiki", "a", None)]] * n
        _core.build_index(folder, notes, [], [".md"], "resolve", False, links, [[]] * n, [[]] * n)
"""

CALLS = {
    "parse_files": "_core.parse_files(paths[size])",
    "changed_text_index": "_core.changed_text_index(paths[size], [''] * len(paths[size]))",
    "search_literal": "_core.search_literal(texts[size], 'b')",
    "build_index": "build(size)",
}


@pytest.mark.parametrize("call", sorted(CALLS))
def test_exit_with_daemon_threads_inside_a_call_is_clean(tmp_path, call):
    code = textwrap.dedent(SETUP) + textwrap.dedent(f"""
        def loop(size):
            while True:
                {CALLS[call]}
        for size in ("small", "large", "large"):
            threading.Thread(target=loop, args=(size,), daemon=True).start()
        time.sleep(float(sys.argv[2]))
    """)
    # Several exits, at different points of the loops.
    for delay in ("0.05", "0.1", "0.2", "0.3"):
        done = subprocess.run([sys.executable, "-c", code, str(tmp_path), delay],
                              env=dict(os.environ, PYTHONPATH=PACKAGE_DIR), capture_output=True, text=True,
                              timeout=60)
        assert (done.returncode, done.stderr) == (0, ""), f"exit after {delay} s"
