import os
import subprocess
import sys
import textwrap

import pytest

from conftest import PACKAGE_DIR, needs_address_space_limit

from quenbrix import _core


# Kernel thread names keep 15 bytes: "quenbrix-parse-0" shows as "quenbrix-parse-".
COUNT_THREADS = """
import glob, collections
def threads():
    names = collections.Counter()
    for comm in glob.glob("/proc/self/task/*/comm"):
        try:
            with open(comm) as f:
                names[f.read().strip()] += 1
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended after the listing (a joined Python thread still exiting)
    return names
"""


def run_child(code, env=None, timeout=60, preexec_fn=None):
    full_env = {k: v for k, v in os.environ.items() if not k.startswith("RAYON_")}
    full_env.update(env or {}, PYTHONPATH=PACKAGE_DIR)
    done = subprocess.run([sys.executable, "-c", COUNT_THREADS + textwrap.dedent(code)], env=full_env,
                          capture_output=True, text=True, timeout=timeout, preexec_fn=preexec_fn)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


ONLINE = os.sysconf("SC_NPROCESSORS_ONLN")


@pytest.mark.parametrize("env, expected", [
    ({"RAYON_NUM_THREADS": "4"}, 4),
    ({"RAYON_NUM_THREADS": "20"}, 20),                            # explicit counts are not capped
    ({"RAYON_NUM_THREADS": "0", "RAYON_RS_NUM_CPUS": "3"}, min(ONLINE, 16)),
    ({"RAYON_NUM_THREADS": "abc", "RAYON_RS_NUM_CPUS": "3"}, 3),
    ({"RAYON_NUM_THREADS": "-2", "RAYON_RS_NUM_CPUS": "+3"}, 3),
    ({"RAYON_RS_NUM_CPUS": "005"}, 5),
    ({}, min(ONLINE, 16)),
], ids=["4", "20", "zero", "abc", "negative", "rs-only", "default"])
def test_parse_pool_size_follows_the_environment(env, expected):
    out = run_child("""
        from quenbrix import _core
        assert threads()["quenbrix-parse-"] == 0   # nothing is built at import
        _core.parse_files([])                      # an empty call builds the pool
        print(threads()["quenbrix-parse-"])
    """, env)
    assert int(out) == expected


def test_search_pool_is_separate_and_capped_at_eight():
    out = run_child("""
        from quenbrix import _core
        _core.search_literal(["some text"], "text")
        n = threads()
        print(n["quenbrix-search"], n["quenbrix-parse-"])
    """)
    assert out.split() == [str(min(ONLINE, 8)), "0"]


def test_racing_first_uses_leave_one_pool():
    out = run_child("""
        import threading
        from quenbrix import _core
        barrier = threading.Barrier(6)
        def use():
            barrier.wait()
            _core.changed_text_index([], [])
        workers = [threading.Thread(target=use) for _ in range(6)]
        for t in workers: t.start()
        for t in workers: t.join()
        print(threads()["quenbrix-parse-"])
    """, {"RAYON_NUM_THREADS": "3"})
    assert out == "3"


def test_forked_child_builds_its_own_pool(tmp_path):
    (tmp_path / "a.md").write_text("# A\n")
    out = run_child(f"""
        import os
        from quenbrix import _core
        path = os.path.join({str(tmp_path)!r}, "a.md")
        assert _core.parse_files([path])[0][0] == "# A\\n"
        pid = os.fork()
        if pid == 0:
            # Only the forking thread exists here; the inherited pool is abandoned.
            assert threads()["quenbrix-parse-"] == 0
            ok = _core.parse_files([path])[0][0] == "# A\\n" and threads()["quenbrix-parse-"] == 2
            os._exit(0 if ok else 1)
        _, status = os.waitpid(pid, 0)
        print(os.waitstatus_to_exitcode(status), _core.parse_files([path])[0][2])
    """, {"RAYON_NUM_THREADS": "2"})
    assert out == "0 A"


@needs_address_space_limit
def test_failing_thread_start_is_a_runtime_error_and_nothing_stays():
    def limit_memory():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

    out = run_child("""
        from quenbrix import _core
        for _ in range(2):   # a failed build is tried again on the next call
            try:
                _core.parse_files([])
            except RuntimeError as e:
                print(type(e).__name__, e.args)
            print(sum(threads().values()))
    """, {"RAYON_NUM_THREADS": "100000"}, preexec_fn=limit_memory)
    lines = out.splitlines()
    assert lines[0] == ("RuntimeError ('cannot create parser workers: "
                        "Resource temporarily unavailable (os error 11)',)")
    assert lines[0] == lines[2]
    assert lines[1] == lines[3] == "1"   # started workers were stopped


@pytest.mark.parametrize("call", ["parse_files", "changed_text_index", "parse_text"])
def test_lock_is_released_while_files_are_read(tmp_path, call):
    # With a switch interval far beyond the call, the calling thread gives the
    # lock up only if the call releases it; the counting thread yields the
    # lock after every step, so it counts during the call exactly then.
    # parse_text holds the lock and shows that the count stays put. On a
    # loaded machine the counting thread may not be scheduled within one
    # call's release, so the call is repeated (up to 20 times) until it counts.
    out = run_child(f"""
        import os, sys, threading, time
        from quenbrix import _core
        text = "# Note\\n\\nSome [[link]] and #tag words\\n" * 300
        paths = []
        for i in range(100):
            paths.append(os.path.join({str(tmp_path)!r}, f"{{i}}.md"))
            with open(paths[-1], "w") as f:
                f.write(text)
        calls = {{"parse_files": lambda: _core.parse_files(paths),
                 "changed_text_index": lambda: _core.changed_text_index(paths, [text] * len(paths)),
                 "parse_text": lambda: [_core.parse_text(text) for _ in range(30)]}}
        sys.setswitchinterval(1000)
        counted, stop = 0, False
        def count():
            global counted
            while not stop:
                counted += 1
                time.sleep(0)
        counter = threading.Thread(target=count)
        counter.start()
        time.sleep(0.05)
        before = counted
        for _ in range(20):
            calls[{call!r}]()
            if counted != before:
                break
        print(counted - before)
        stop = True
        counter.join()
    """, {"RAYON_NUM_THREADS": "1"}, timeout=30)
    assert (int(out) > 0) == (call != "parse_text")
