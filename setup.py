"""Builds quenbrix._core with CMake and installs it beside the package.

Metadata lives in pyproject.toml. The extension is built by the project's
CMakeLists.txt (target `_core`, stable ABI 3.10) in a CMake build folder of
its own: QB_CMAKE_BUILD_DIR when set (lets repeated installs reuse a build),
otherwise a folder under setuptools' build_temp; CMAKE_BUILD_PARALLEL_LEVEL,
when set, is the number of parallel build jobs (default: every processor).
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(os.environ.get("QB_CMAKE_BUILD_DIR") or Path(self.build_temp) / "cmake")
        build_dir = build_dir.resolve()
        out_dir = build_dir / "module"
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQB_BUILD_TESTS=OFF",
            f"-DQB_MODULE_OUTPUT_DIR={out_dir}",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ])
        subprocess.check_call([
            "cmake", "--build", str(build_dir), "--target", "_core", "-j",
            os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1),
        ])
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(out_dir / "_core.abi3.so", target)


setup(
    ext_modules=[Extension("quenbrix._core", sources=[], py_limited_api=True)],
    cmdclass={"build_ext": CMakeBuild},
    options={
        # Kept apart from the CMake folders that scripts/ use (build/, build-asan/,
        # build-clang/, build-fuzz/).
        "build": {"build_base": "build-setuptools"},
        "bdist_wheel": {"py_limited_api": "cp310"},
    },
)
