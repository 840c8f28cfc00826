#pragma once
// The one place that includes the interpreter's C API. Every file of the
// extension includes this rather than <Python.h>, so the stable-ABI limit is
// always set before the interpreter's headers are read.

#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030A0000
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>
