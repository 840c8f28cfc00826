import errno
import os
import pathlib

import pytest

from quenbrix import _core


def note_of(exc):
    return getattr(exc, "__notes__", [])


def test_rename_moves_the_file(tmp_path):
    src, dst = tmp_path / "a.md", tmp_path / "b.md"
    src.write_text("A")
    assert _core.rename_noreplace(str(src), str(dst)) is None
    assert not src.exists()
    assert dst.read_text() == "A"


def test_rename_accepts_path_objects_and_keywords(tmp_path):
    src, dst = tmp_path / "a.md", tmp_path / "b.md"
    src.write_text("A")
    _core.rename_noreplace(destination=dst, source=pathlib.Path(src))
    assert dst.read_text() == "A"


def test_relative_paths_start_at_the_current_directory(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    pathlib.Path("a").write_text("A")
    _core.rename_noreplace("a", "b")
    assert (tmp_path / "b").read_text() == "A"


@pytest.mark.parametrize("make_destination", [
    lambda p: p.write_text("B"),
    lambda p: p.mkdir(),
], ids=["file", "empty-directory"])
def test_existing_destination_is_refused_and_both_stay(tmp_path, make_destination):
    src, dst = tmp_path / "a.md", tmp_path / "b"
    src.write_text("A")
    make_destination(dst)
    with pytest.raises(FileExistsError) as info:
        _core.rename_noreplace(str(src), str(dst))
    exc = info.value
    assert exc.args == (f"cannot rename {src} to {dst} without replacing: File exists (os error 17)",)
    assert exc.errno is None and exc.filename is None
    assert src.read_text() == "A"
    assert dst.is_dir() or dst.read_text() == "B"


def test_missing_source_is_a_plain_os_error(tmp_path):
    src, dst = tmp_path / "missing", tmp_path / "b"
    with pytest.raises(OSError) as info:
        _core.rename_noreplace(str(src), str(dst))
    assert type(info.value) is OSError
    assert info.value.errno is None
    assert info.value.args == (
        f"cannot rename {src} to {dst} without replacing: No such file or directory (os error 2)",)


@pytest.mark.parametrize("which", ["source", "destination"])
def test_nul_in_a_path_is_refused_before_any_system_call(tmp_path, which):
    src, dst = tmp_path / "a", tmp_path / "b"
    src.write_text("A")
    args = {"source": str(src), "destination": str(dst)}
    args[which] += "\0x"
    with pytest.raises(OSError) as info:
        _core.rename_noreplace(**args)
    assert type(info.value) is OSError
    message = info.value.args[0]
    assert message.startswith(f"cannot rename {args['source']} to {args['destination']} without replacing: ")
    assert message.endswith("Invalid argument (os error 22)")
    assert src.read_text() == "A" and not dst.exists()


@pytest.mark.parametrize("source, destination, bad", [
    (b"/tmp/a", "/tmp/b", "source"),
    ("/tmp/a", b"/tmp/b", "destination"),
    (3, "/tmp/b", "source"),
])
def test_non_str_paths_fail_with_the_parameter_note(source, destination, bad):
    with pytest.raises(TypeError) as info:
        _core.rename_noreplace(source, destination)
    assert note_of(info.value) == [f"while processing '{bad}'"]
    if isinstance(source if bad == "source" else destination, bytes):
        assert str(info.value) == "'bytes' object is not an instance of 'str'"


def test_long_paths_and_undecodable_names(tmp_path, monkeypatch):
    # A 300-byte source path behaves like a short one.
    monkeypatch.chdir(tmp_path)
    os.makedirs("d" * 100 + "/" + "e" * 100)
    src = "d" * 100 + "/" + "e" * 100 + "/" + "f" * 98
    assert len(src) == 300
    pathlib.Path(src).write_text("A")
    _core.rename_noreplace(src, tmp_path / "g")
    assert (tmp_path / "g").read_text() == "A"
    # A name that is not UTF-8 (surrogate escape) is renamed and shown with U+FFFD.
    odd = os.path.join(str(tmp_path), os.fsdecode(b"odd-\xff"))
    with open(odd, "w") as f:
        f.write("O")
    with pytest.raises(FileExistsError) as info:
        _core.rename_noreplace(odd, tmp_path / "g")
    assert f"{tmp_path}/odd-\ufffd to" in info.value.args[0]
    _core.rename_noreplace(odd, tmp_path / "h")
    assert (tmp_path / "h").read_text() == "O"
