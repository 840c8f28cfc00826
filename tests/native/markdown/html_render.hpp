// A test-only HTML renderer over the event stream, producing the markup of
// the CommonMark reference examples.
#ifndef QUENBRIX_TESTS_MARKDOWN_HTML_RENDER_HPP_
#define QUENBRIX_TESTS_MARKDOWN_HTML_RENDER_HPP_

#include <string>
#include <string_view>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown::testing {

std::string render_html(std::string_view text, Options options);

}  // namespace quenbrix::markdown::testing

#endif
