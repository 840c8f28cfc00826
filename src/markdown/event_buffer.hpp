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

// Room for kRoom events lies within the buffer itself, so that most
// parsers never allocate for their events; pointers into the buffer make it
// neither copyable nor movable.
template <std::size_t kRoom>
class EventBuffer {
  static_assert(std::is_trivially_copyable_v<Event> && std::is_trivially_destructible_v<Event>);
  static_assert(kRoom > 0);

 public:
  EventBuffer() = default;
  EventBuffer(const EventBuffer&) = delete;
  EventBuffer& operator=(const EventBuffer&) = delete;

  std::size_t size() const { return size_; }
  const Event& operator[](std::size_t i) const { return events_[i]; }
  // Forgets the events held; their room stays for the next step.
  void clear() { size_ = 0; }

  // A blank event appended, to be filled in place.
  Event& emplace_back() {
    if (size_ == room_) [[unlikely]]
      grow();
    return *::new (events_ + size_++) Event(blank_);
  }
  void push_back(const Event& ev) { emplace_back() = ev; }

  // An event as Event{} makes it, to copy from. Copied whole, a few wide
  // moves, where building one field by field takes dozens of stores. It
  // is a member rather than a constant: GCC makes a copy of a constant
  // that is nearly all zeros a `rep stos`, whose start-up costs more than
  // the whole copy.
  const Event& blank() const { return blank_; }

 private:
  Event blank_{};

  struct Free {
    void operator()(Event* p) const { ::operator delete(p); }
  };
  [[gnu::noinline]] void grow() {
    std::unique_ptr<Event, Free> bigger(
        static_cast<Event*>(::operator new(2 * room_ * sizeof(Event))));
    for (std::size_t i = 0; i < size_; ++i) ::new (bigger.get() + i) Event(events_[i]);
    heap_ = std::move(bigger);
    events_ = heap_.get();
    room_ *= 2;
  }

  alignas(Event) unsigned char inline_[kRoom * sizeof(Event)];
  Event* events_ = reinterpret_cast<Event*>(inline_);
  std::unique_ptr<Event, Free> heap_;  // the events, once they outgrow inline_
  std::size_t room_ = kRoom;
  std::size_t size_ = 0;
};

}  // namespace quenbrix::markdown::detail
