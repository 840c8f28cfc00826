#pragma once
// Pauses the interpreter's cyclic garbage collector while a body builds a
// large result under the interpreter lock.
//
// Building millions of tuples and lists would otherwise trigger a collection
// every few hundred allocations, each walking the growing result; none of
// them can find garbage, since every new object is referenced. The collector's
// previous state comes back when the pause ends, also on an internal failure,
// and no Python code runs in between (the lock is held throughout), so no
// other thread ever sees the collector paused.

#include "module/runtime/python.hpp"

namespace quenbrix::module {

class CollectorPause {
 public:
  CollectorPause() : was_enabled_(PyGC_Disable() == 1) {}
  ~CollectorPause() {
    if (was_enabled_) PyGC_Enable();
  }
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;

 private:
  bool was_enabled_;
};

}  // namespace quenbrix::module
