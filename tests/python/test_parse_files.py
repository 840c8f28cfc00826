import json
import os
import subprocess
import sys
import textwrap

import pytest

from conftest import PACKAGE_DIR

from quenbrix import _core


def run_child(code, threads, timeout=60):
    """Runs `code` in a fresh interpreter (pools are sized once per process)."""
    env = dict(os.environ, RAYON_NUM_THREADS=str(threads), PYTHONPATH=PACKAGE_DIR)
    env.pop("RAYON_RS_NUM_CPUS", None)
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True,
                          text=True, timeout=timeout)
    assert done.returncode == 0, done.stderr
    return done.stdout


@pytest.fixture
def notes(tmp_path):
    """Writes {name: bytes} into tmp_path and returns the paths as str."""
    def write(files):
        paths = []
        for name, content in files.items():
            path = tmp_path / name
            path.write_bytes(content)
            paths.append(str(path))
        return paths
    return write


def test_each_file_becomes_its_text_and_facts(notes):
    [path] = notes({"a.md": b"# Title\n\nSee [[Other#Part|alias]] and #tag.\n"})
    [item] = _core.parse_files([path])
    assert len(item) == 8
    assert item[0] == "# Title\n\nSee [[Other#Part|alias]] and #tag.\n"
    assert item[1:] == _core.parse_text(item[0])


def test_bom_and_crlf_stay_in_the_text(notes):
    paths = notes({"bom.md": b"\xef\xbb\xbf---\ntitle: x\n---\nbody", "crlf.md": b"one\r\ntwo\r\n"})
    bom, crlf = _core.parse_files(paths)
    assert bom[0] == "\ufeff---\ntitle: x\n---\nbody"
    assert bom[1] is None  # the mark hides the front matter
    assert crlf[0] == "one\r\ntwo\r\n"


def test_empty_list_and_argument_forms(notes, tmp_path):
    import pathlib
    assert _core.parse_files([]) == []
    paths = notes({"a.md": b"a", "b.md": b"b"})
    as_list = _core.parse_files(paths)
    assert _core.parse_files(tuple(paths)) == as_list
    assert _core.parse_files(paths=[pathlib.Path(p) for p in paths]) == as_list


@pytest.mark.parametrize("threads", [1, 3, 8])
def test_order_is_kept_whatever_the_thread_count(tmp_path, threads):
    for i in range(300):
        # Uneven sizes, so ranges finish out of order.
        (tmp_path / f"{i}.md").write_text(f"# n{i}\n" + "word [[link]] " * (i % 17) * 40)
    out = run_child(f"""
        import json, os
        from quenbrix import _core
        paths = [os.path.join({str(tmp_path)!r}, f"{{i}}.md") for i in range(300)]
        print(json.dumps([item[0].split(chr(10))[0] for item in _core.parse_files(paths)]))
    """, threads)
    assert json.loads(out) == [f"# n{i}" for i in range(300)]


def test_missing_file_is_an_os_error_with_the_path(tmp_path):
    path = str(tmp_path / "missing.md")
    with pytest.raises(OSError) as info:
        _core.parse_files([path])
    assert type(info.value) is OSError
    assert info.value.args == (f"{path}: No such file or directory (os error 2)",)
    assert info.value.errno is None and info.value.filename is None


def test_directory_and_nul_paths(tmp_path):
    with pytest.raises(OSError, match=r": Is a directory \(os error 21\)$"):
        _core.parse_files([str(tmp_path)])
    bad = str(tmp_path / "a\0b.md")
    with pytest.raises(OSError) as info:
        _core.parse_files([bad])
    assert info.value.args == (f"{bad}: file name contained an unexpected NUL byte",)


def test_undecodable_path_is_read_and_shown_lossily(tmp_path):
    name = os.fsdecode(b"odd-\xff.md")
    (tmp_path / name).write_text("x")
    assert _core.parse_files([str(tmp_path / name)])[0][0] == "x"
    with pytest.raises(OSError) as info:
        _core.parse_files([str(tmp_path / os.fsdecode(b"gone-\xff.md"))])
    assert info.value.args[0].startswith(f"{tmp_path}/gone-\ufffd.md: ")


@pytest.mark.parametrize("content, start, end", [
    (b"hello\xff", 5, 6),
    (b"ab\xe2\x82", 2, 4),          # ends inside a three-byte character
    (b"ab\xe2\x82z", 2, 4),         # broken three-byte character
    (b"\xed\xa0\x80", 0, 1),        # encoded surrogate
])
def test_non_utf8_file_is_a_unicode_decode_error(notes, content, start, end):
    paths = notes({"bad.md": content})
    with pytest.raises(UnicodeDecodeError) as info:
        _core.parse_files(paths)
    exc = info.value
    assert (exc.encoding, exc.object, exc.start, exc.end, exc.reason) == ("utf-8", content, start, end,
                                                                         "invalid utf-8")


def test_one_failure_among_many_gives_no_partial_result(notes, tmp_path):
    good = notes({f"{i}.md": b"fine\n" for i in range(200)})
    with pytest.raises(OSError):
        _core.parse_files(good[:150] + [str(tmp_path / "missing.md")] + good[150:])


def test_one_worker_reports_the_first_failure_in_input_order(tmp_path):
    (tmp_path / "bad.md").write_bytes(b"\xff")
    out = run_child(f"""
        import os
        from quenbrix import _core
        d = {str(tmp_path)!r}
        try:
            _core.parse_files([os.path.join(d, "bad.md"), os.path.join(d, "missing.md")])
        except Exception as e:
            print(type(e).__name__)
    """, 1)
    assert out.strip() == "UnicodeDecodeError"


@pytest.mark.parametrize("enabled", [True, False])
def test_collector_state_survives_the_call(notes, enabled):
    import gc
    paths = notes({"a.md": b"[[x]] ^b\n", "b.md": b"# H\n[a](b.md)\n"})
    was = gc.isenabled()
    try:
        (gc.enable if enabled else gc.disable)()
        _core.parse_files(paths)
        assert gc.isenabled() is enabled
        with pytest.raises(OSError):
            _core.parse_files(paths + [paths[0] + ".missing"])
        assert gc.isenabled() is enabled
    finally:
        (gc.enable if was else gc.disable)()


def test_records_hold_no_cycles_and_are_not_tracked(notes):
    import gc
    [item] = _core.parse_files(notes({"a.md": b"# H\n[[x#y|z]] #t ^b\n\n[^1]: f\n"}))
    for records in item[4:]:
        assert records and not any(gc.is_tracked(r) for r in records)
    assert gc.is_tracked(item)
