"""parse_files and changed_text_index meet files that are no regular files: a
FIFO (which blocked the reader for ever), a device such as /dev/zero (which
never ends) through a symbolic link, a socket, a directory. Each fails at
once, like an unreadable file. The calls run in a child process with a
deadline and a memory limit, so that a regression fails the test instead of
hanging the run or filling the machine's memory."""

import json
import os
import resource
import socket
import subprocess
import sys
import textwrap

import pytest

from conftest import PACKAGE_DIR, SANITIZED


def make_special(kind, folder):
    path = str(folder / kind)
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "dev-zero-link":
        os.symlink("/dev/zero", path)
    elif kind == "socket":
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        return path, server
    return path, None


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))


def run_bounded(code, *args):
    """Runs `code` with `args` in sys.argv; returns its JSON output. Under
    AddressSanitizer, which cannot start with an address-space limit, its
    own limit on the resident size stands in for it."""
    env = dict(os.environ, PYTHONPATH=PACKAGE_DIR)
    if SANITIZED:
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "hard_rss_limit_mb=2048"]))
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code), *args],
                          env=env, capture_output=True, text=True,
                          timeout=20, preexec_fn=None if SANITIZED else limit_memory)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


CALLS = """
    import json, sys, time
    from quenbrix import _core
    good, special = sys.argv[1:3]
    start = time.monotonic()
    try:
        result = ["returned", _core.{call}]
    except BaseException as error:
        result = [type(error).__name__, list(error.args)]
    print(json.dumps([time.monotonic() - start, result]))
"""

KINDS = ["fifo", "directory", "dev-zero-link", "socket"]


@pytest.mark.parametrize("kind", KINDS)
def test_parse_files_refuses_what_is_no_regular_file(tmp_path, kind):
    good = tmp_path / "good.md"
    good.write_text("# Good\n")
    special, keep = make_special(kind, tmp_path)
    elapsed, result = run_bounded(CALLS.format(call="parse_files([good, special])"), str(good), special)
    reason = "Is a directory (os error 21)" if kind == "directory" else "not a regular file"
    assert result == ["OSError", [f"{special}: {reason}"]]
    assert elapsed < 1.0
    if keep:
        keep.close()


@pytest.mark.parametrize("kind", KINDS)
def test_changed_text_index_counts_what_is_no_regular_file_as_changed(tmp_path, kind):
    good = tmp_path / "good.md"
    good.write_text("# Good\n")
    special, keep = make_special(kind, tmp_path)
    # The empty text is what a FIFO or socket read as empty would match.
    elapsed, result = run_bounded(
        CALLS.format(call="changed_text_index([good, special, good], ['# Good\\n', '', '# Good\\n'])"),
        str(good), special)
    assert result == ["returned", 1]
    assert elapsed < 1.0
    if keep:
        keep.close()
