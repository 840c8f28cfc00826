#include "parser/patterns.hpp"

#include <memory>

#include "platform/check.hpp"

namespace quenbrix::parser {

namespace {

// Compiles `pattern` with leftmost-first semantics and checks that it has at
// least `groups` capture groups; a failure is an invariant failure carrying
// the matching message.
const re2::RE2* compile(const char* pattern, int groups, const char* invalid_message,
                        const char* const* group_messages) {
  re2::RE2::Options options;
  options.set_longest_match(false);
  options.set_log_errors(false);
  auto re = std::make_unique<const re2::RE2>(pattern, options);
  QB_INVARIANT(re->ok(), invalid_message);
  for (int g = 0; g < groups; ++g) {
    QB_INVARIANT(re->NumberOfCapturingGroups() >= g + 1, group_messages[g]);
  }
  // Never destroyed: when the process exits, worker threads may still be
  // matching with it (a daemon Python thread's parse job can outlive the
  // interpreter) while static objects are destroyed.
  return re.release();
}

}  // namespace

const re2::RE2& TAG_RE() {
  static const char* const groups[] = {"tag regex has a label capture"};
  static const re2::RE2* const re = compile(R"((?m)(?:^|[[:space:]])#([A-Za-z_][A-Za-z0-9_/-]*))",
                                            1, "tag regex is valid", groups);
  return *re;
}

const re2::RE2& BLOCK_ID_RE() {
  static const char* const groups[] = {"block regex has an anchor capture"};
  static const re2::RE2* const re = compile(R"((?:^|[[:space:]])\^([A-Za-z0-9-]+)[[:space:]]*$)", 1,
                                            "block regex is valid", groups);
  return *re;
}

const re2::RE2& FOOTNOTE_RE() {
  static const char* const groups[] = {"footnote regex has a label capture",
                                       "footnote regex has a body capture"};
  static const re2::RE2* const re =
      compile(R"(^ {0,3}\[\^([^\]]+)\]:[[:space:]]?(.*)$)", 2, "footnote regex is valid", groups);
  return *re;
}

const re2::RE2& CLOSING_HEADING_RE() {
  static const re2::RE2* const re =
      compile(R"([ \t]+#+[ \t]*$)", 0, "closing heading regex is valid", nullptr);
  return *re;
}

}  // namespace quenbrix::parser
