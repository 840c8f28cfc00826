// The events of one step of the parser's walk, held until they are read.
// A code block's lines come in one step, so a step may hold many; most
// hold a few. Adding an event is the hot path: it stays inline, as a check
// for room and a copy of one blank event, and only growing is out of line.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown::detail {

class EventBuffer {
  static_assert(std::is_trivially_copyable_v<Event> && std::is_trivially_destructible_v<Event>);

 public:
  // Room for `room` (at least one) events before the first growth.
  explicit EventBuffer(std::size_t room) : events_(allocate(room)), room_(room) {}

  std::size_t size() const { return size_; }
  const Event& operator[](std::size_t i) const { return events_.get()[i]; }
  // Forgets the events held; their room stays for the next step.
  void clear() { size_ = 0; }

  // A blank event appended, to be filled in place.
  Event& emplace_back() {
    if (size_ == room_) [[unlikely]]
      grow();
    return *::new (events_.get() + size_++) Event(kBlank);
  }
  void push_back(const Event& ev) { emplace_back() = ev; }

 private:
  // Copied whole, a few wide moves, where building one field by field
  // takes dozens of stores.
  static constexpr Event kBlank{};

  struct Free {
    void operator()(Event* p) const { ::operator delete(p); }
  };
  static Event* allocate(std::size_t n) {
    return static_cast<Event*>(::operator new(n * sizeof(Event)));
  }
  [[gnu::noinline]] void grow() {
    std::unique_ptr<Event, Free> bigger(allocate(2 * room_));
    for (std::size_t i = 0; i < size_; ++i) ::new (bigger.get() + i) Event(events_.get()[i]);
    events_ = std::move(bigger);
    room_ *= 2;
  }

  std::unique_ptr<Event, Free> events_;
  std::size_t room_;
  std::size_t size_ = 0;
};

}  // namespace quenbrix::markdown::detail
