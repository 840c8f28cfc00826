// The reference parser's events for a text, read from a `pcevents --batch`
// child process: one process per ReferenceParser, one text at a time.
#ifndef QUENBRIX_TESTS_DIFFERENTIAL_REFERENCE_EVENTS_HPP_
#define QUENBRIX_TESTS_DIFFERENTIAL_REFERENCE_EVENTS_HPP_

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/markdown.hpp"
#include "parser/markdown_walk.hpp"

namespace quenbrix::differential {

// The events of one text, with the strings they refer to.
struct ReferenceEvents {
  std::vector<markdown::Event> events;
  std::deque<std::string> strings;  // stable addresses for the events' views
};

// Parses one line of pcevents output ("START..END EVENT") into `out`;
// false when the line is not an event.
bool parse_event_line(std::string_view line, ReferenceEvents& owner, markdown::Event& out);

class ReferenceParser {
 public:
  // Starts `binary --batch`. Aborts the program when it cannot.
  explicit ReferenceParser(const std::string& binary);
  ~ReferenceParser();
  ReferenceParser(const ReferenceParser&) = delete;
  ReferenceParser& operator=(const ReferenceParser&) = delete;

  // The reference's events for `text`. When the reference dies on a text
  // (it panics on a few), the events are empty, the process is started
  // again and take_failure() says so once.
  ReferenceEvents parse(std::string_view text);
  bool take_failure() { return std::exchange(failed_, false); }

  // An event source for the walk over the events of `text`.
  std::unique_ptr<parser::EventSource> source(std::string_view text);

 private:
  void start();
  void stop();

  std::string binary_;
  int pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  bool failed_ = false;
};

}  // namespace quenbrix::differential

#endif  // QUENBRIX_TESTS_DIFFERENTIAL_REFERENCE_EVENTS_HPP_
