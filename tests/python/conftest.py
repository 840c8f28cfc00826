import os
import sys

import pytest

HERE = os.path.dirname(__file__)

# The tests import the package from the source tree, where the build puts
# _core.abi3.so beside __init__.py; QB_PACKAGE_DIR names another folder that
# holds the package, such as a sanitized build's (scripts/test.sh). Tests
# that start an interpreter of their own point it at the same folder.
PACKAGE_DIR = os.path.abspath(os.environ.get("QB_PACKAGE_DIR") or os.path.join(HERE, "..", "..", "python"))
sys.path.insert(0, PACKAGE_DIR)

# The test-only _probe extension (built beside its source when tests are on,
# or into QB_PROBE_DIR) reaches the entry guards' failure paths that the
# public module never takes, and the full lower-casing that the module only
# applies inside slugs and index keys.
PROBE_DIR = os.path.abspath(os.environ.get("QB_PROBE_DIR") or os.path.join(HERE, "probe"))

# Whether the run loads the AddressSanitizer runtime (scripts/test.sh runs the
# tests once more against a sanitized build). That runtime reserves terabytes
# of address space when a process starts, so no process can run under an
# address-space limit (RLIMIT_AS) there.
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
needs_address_space_limit = pytest.mark.skipif(
    SANITIZED, reason="the AddressSanitizer runtime cannot start under an address-space limit")


@pytest.fixture(scope="module")
def probe():
    sys.path.insert(0, PROBE_DIR)
    try:
        return pytest.importorskip("_probe", reason="the test-only _probe extension is not built")
    finally:
        sys.path.remove(PROBE_DIR)
