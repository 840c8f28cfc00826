// A test-only HTML renderer over the event stream, producing the markup of
// the CommonMark reference examples.
#pragma once

#include <string>
#include <string_view>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown::testing {

std::string render_html(std::string_view text, Options options);

// A Markdown text and the HTML it renders to with Options::notes(), for
// tables of cases; `name` names the case in the test's name.
struct RenderCase {
  const char* name;
  const char* markdown;
  const char* html;
};

// The test name of a RenderCase parameter.
struct RenderCaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace quenbrix::markdown::testing
