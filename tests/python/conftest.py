import os
import sys

import pytest

# The tests import the package from the source tree, where the build puts
# _core.abi3.so beside __init__.py.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "python"))

# The test-only _probe extension (built beside its source when tests are on)
# reaches the entry guards' failure paths that the public module never takes.
PROBE_DIR = os.path.join(os.path.dirname(__file__), "probe")


@pytest.fixture(scope="module")
def probe():
    sys.path.insert(0, PROBE_DIR)
    try:
        return pytest.importorskip("_probe", reason="the test-only _probe extension is not built")
    finally:
        sys.path.remove(PROBE_DIR)
