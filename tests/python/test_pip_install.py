"""The package installs with pip into a fresh virtual environment (also with
the README's commands, as written, from a clean clone), and the built module
imports under every CPython on the machine (one stable-ABI build serves them
all)."""

import os
import subprocess
import textwrap
from pathlib import Path

import pytest

from conftest import PACKAGE_DIR

REPO = Path(__file__).resolve().parents[2]
BUILT = Path(PACKAGE_DIR)  # the package the tests import
SYSTEM_PYTHON = "/usr/bin/python3"
DEFAULT_PYTHON = "/root/.pyenv/shims/python3"

CHECK = textwrap.dedent(
    """
    import sys
    import quenbrix
    from quenbrix import _core
    assert _core.__name__ == "quenbrix._core"
    assert _core.__all__[:2] == ["SearchMatches", "WorkspaceIndex"], _core.__all__
    assert _core.slugify("Hello World") == "hello-world"
    print(_core.__file__)
    print("%d.%d" % sys.version_info[:2])
    """
)


def test_pip_installs_a_working_package_into_a_fresh_venv(tmp_path):
    if not os.path.exists(SYSTEM_PYTHON):
        pytest.skip("no /usr/bin/python3")
    venv = tmp_path / "venv"
    subprocess.run([SYSTEM_PYTHON, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    env = dict(os.environ)
    # Reuse one CMake build folder across runs (ignored by git) to stay quick.
    env["QB_CMAKE_BUILD_DIR"] = str(REPO / "build-pip-test")
    env.pop("PYTHONPATH", None)
    install = subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation",
         "--no-index", "--disable-pip-version-check", str(REPO)],
        env=env, capture_output=True, text=True,
    )
    assert install.returncode == 0, install.stdout + install.stderr

    # Run from elsewhere, so that only the installed copy can be found.
    run = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK], cwd=tmp_path, env=env,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    location = Path(run.stdout.splitlines()[0])
    assert location.name == "_core.abi3.so"
    assert venv in location.parents
    wheel_tags = list((location.parent.parent).glob("quenbrix-*.dist-info/WHEEL"))
    assert len(wheel_tags) == 1
    assert "Tag: cp310-abi3-" in wheel_tags[0].read_text()


def readme_install_commands(readme):
    """The indented block of the README that holds its pip install line."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    at = next(i for i, line in enumerate(lines) if line.startswith("    ") and "pip install" in line)
    start = at
    while start > 0 and lines[start - 1].startswith("    "):
        start -= 1
    end = at
    while end < len(lines) and lines[end].startswith("    "):
        end += 1
    return [line[4:] for line in lines[start:end]]


def test_readme_install_commands_work_from_a_clean_clone(tmp_path):
    if not os.path.exists(SYSTEM_PYTHON):
        pytest.skip("no /usr/bin/python3")
    clone = tmp_path / "clone"
    subprocess.run(["git", "clone", "--quiet", str(REPO), str(clone)], check=True)
    commands = readme_install_commands(clone / "README.md")
    # The environment of a fresh shell: nothing of this test run leaks in.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("PYTHON", "VIRTUAL_ENV", "QB_", "PIP_"))}
    env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    install = subprocess.run(["bash", "-euo", "pipefail", "-c", "\n".join(commands)], cwd=clone, env=env,
                             capture_output=True, text=True)
    assert install.returncode == 0, install.stdout + install.stderr

    run = subprocess.run([str(clone / ".venv" / "bin" / "python"), "-c", CHECK], cwd=tmp_path, env=env,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert clone / ".venv" in Path(run.stdout.splitlines()[0]).parents


@pytest.mark.parametrize("python", [SYSTEM_PYTHON, DEFAULT_PYTHON])
def test_the_built_module_imports_under_each_interpreter(python):
    if not (os.path.exists(python) and os.access(python, os.X_OK)):
        pytest.skip(f"{python} is not here")
    if not (BUILT / "quenbrix" / "_core.abi3.so").exists():
        pytest.skip("the module is not built")
    env = dict(os.environ, PYTHONPATH=str(BUILT))
    run = subprocess.run([python, "-c", CHECK], cwd="/", env=env, capture_output=True, text=True)
    if run.returncode != 0 and "pyenv" in run.stderr and "not installed" in run.stderr:
        pytest.skip(run.stderr.strip())
    assert run.returncode == 0, run.stderr
    assert Path(run.stdout.splitlines()[0]) == BUILT / "quenbrix" / "_core.abi3.so"
    assert tuple(map(int, run.stdout.split()[1].split("."))) >= (3, 10)
