import os
import sys

# The tests import the package from the source tree, where the build puts
# _core.abi3.so beside __init__.py.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "python"))
