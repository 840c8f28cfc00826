"""The entry guards' failure paths, driven through the test-only _probe
extension: internal failures surface as PanicException, a failure during
destruction is reported as unraisable, a reference dropped without the
interpreter lock is released only once the lock is back, and a type object
that cannot be built gives a RuntimeError with the build's error as cause."""

import os
import subprocess
import sys
import textwrap

import pytest
from conftest import PROBE_DIR



def test_internal_failure_is_a_panic_exception_that_except_exception_misses(probe):
    caught_by_exception = False
    try:
        try:
            probe.panic("invariant broken: ✗")
        except Exception:
            caught_by_exception = True
    except BaseException as error:
        panic = error
    assert not caught_by_exception
    cls = type(panic)
    assert f"{cls.__module__}.{cls.__qualname__}" == "pyo3_runtime.PanicException"
    assert cls.__bases__ == (BaseException,)
    assert panic.args == ("invariant broken: ✗",)


def test_panic_exception_class_is_made_once_and_not_in_the_module(probe):
    from quenbrix import _core

    classes = set()
    for call in (lambda: probe.panic("a"), probe.panic_without_message):
        with pytest.raises(BaseException) as excinfo:
            call()
        classes.add(excinfo.type)
        assert excinfo.value.args[0]  # a text even when the failure had none
    assert len(classes) == 1
    assert not any(isinstance(v, type) and issubclass(v, BaseException) for v in vars(_core).values())


def test_failure_during_destruction_is_reported_as_unraisable(probe, monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    assert probe.panic_in_destruction() is None
    assert len(seen) == 1
    assert type(seen[0].exc_value).__name__ == "PanicException"
    assert seen[0].exc_value.args == ("destruction failed",)


@pytest.mark.parametrize(("on_failure", "raised", "message", "unraisable"), [
    ("raise", MemoryError, None, []),
    ("a test result", "PanicException", "cannot create a Python object for a test result", [MemoryError]),
], ids=["interpreter-error", "internal-error"])
def test_object_that_cannot_be_made_mid_conversion(probe, monkeypatch, on_failure, raised, message, unraisable):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    with pytest.raises(BaseException) as excinfo:
        probe.failed_creation(on_failure)
    if isinstance(raised, str):
        assert type(excinfo.value).__name__ == raised
    else:
        assert type(excinfo.value) is raised
    if message is not None:
        assert excinfo.value.args == (message,)
    assert [type(s.exc_value) for s in seen] == unraisable


def test_reference_dropped_without_the_lock_is_queued_then_released(probe):
    value = object()
    before = sys.getrefcount(value)
    # The worker thread had no attach count: the release was queued (at least
    # ours; other threads may have queued theirs) and done once the lock was back.
    assert probe.release_without_lock(value) >= 1
    assert sys.getrefcount(value) == before


def test_type_object_build_failure_is_a_runtime_error_with_its_cause(probe):
    for _ in range(2):  # the slot stays empty, so the build is tried again
        with pytest.raises(RuntimeError) as excinfo:
            probe.failing_type()
        assert str(excinfo.value) == "An error occurred while initializing class Broken"
        assert type(excinfo.value.__cause__) is ValueError
        assert str(excinfo.value.__cause__) == "no type today"


def test_panic_ends_a_script_that_only_catches_exception(probe):
    script = textwrap.dedent(
        f"""
        import sys
        sys.path.insert(0, {PROBE_DIR!r})
        import _probe
        try:
            _probe.panic("stop here")
        except Exception:
            print("swallowed")
        """
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode != 0
    assert "swallowed" not in run.stdout
    assert "pyo3_runtime.PanicException: stop here" in run.stderr


@pytest.mark.parametrize(
    ("kind", "error"),
    [
        ("type", TypeError),
        ("index", IndexError),
        ("value", ValueError),
        ("runtime", RuntimeError),
        ("file_exists", FileExistsError),
        ("os", OSError),
    ],
)
def test_lazy_errors_carry_their_message_as_the_only_argument(probe, kind, error):
    with pytest.raises(error) as excinfo:
        probe.lazy_error(kind)
    assert excinfo.type is error  # an OSError is never turned into an errno subclass
    assert excinfo.value.args == (f"message of {kind}",)
    if issubclass(error, OSError):
        assert (excinfo.value.errno, excinfo.value.strerror, excinfo.value.filename) == (None,) * 3


def test_lazy_decode_error_has_its_five_arguments(probe):
    with pytest.raises(UnicodeDecodeError) as excinfo:
        probe.lazy_error("decode")
    error = excinfo.value
    assert (error.encoding, error.object, error.start, error.end, error.reason) == (
        "utf-8", b"ab\xffc", 2, 3, "invalid utf-8")


def test_message_bytes_that_are_not_utf8_are_replaced_not_lost(probe):
    with pytest.raises(OSError) as excinfo:
        probe.lazy_error("os_bad_utf8")
    assert excinfo.value.args == ("bad \ufffd path",)
