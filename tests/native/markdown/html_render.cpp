/*
 * Renders a parser's event stream as HTML for tests. render_html pulls each event from a Parser
 * and passes it to one Renderer, which appends all markup to a single string. Start and End events
 * go through tag, and other events are written directly, with their text escaped. Between an
 * image's Start and its matching End, only the escaped text of events is written, into the open
 * alt attribute. Block tags call cr first, so each block begins on a new line.
 */
#include "html_render.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

namespace quenbrix::markdown::testing {

namespace {

void escape(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

void escape_href(std::string& out, std::string_view s) {
  static const char* safe = ";/?:@&=+$,-_.!~*'()#";
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // A "%" followed by two hex digits is kept as an existing escape, and the later loop passes
    // copy the digits as alphanumerics; a "%" without them falls through and becomes "%25".
    if (c == '%' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back('%');
    } else if (std::isalnum(c) || (c < 0x80 && c && std::strchr(safe, c))) {
      if (c == '&')
        out += "&amp;";
      else
        out.push_back(char(c));
    } else {
      // Every other byte is percent-encoded in uppercase hex, so a space gives "%20" and byte 0xC3
      // gives "%C3"; the four bytes hold "%", two digits and the terminator.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
}

struct Renderer {
  std::string out;
  // Depth of image nesting; while it is above zero, output goes into the alt attribute of the
  // outermost image.
  int in_image = 0;
  std::vector<bool> tight_stack;

  // Starts a new line only if output already exists and does not end in one, so the first block
  // writes no leading newline.
  void cr() {
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
  }

  void event(const Event& ev) {
    // For "![a ![b](y)](x)" the depth goes 1, 2, 1, 0. Only the last End closes alt and writes the
    // title and " />", and the inner image adds only its text, "b".
    if (in_image > 0) {
      switch (ev.kind) {
        case EventKind::Start:
          if (ev.tag == Tag::Image) ++in_image;
          return;
        case EventKind::End:
          if (ev.tag == Tag::Image && --in_image == 0) {
            out += "\"";
            if (!ev.title.empty()) {
              out += " title=\"";
              escape(out, ev.title);
              out += "\"";
            }
            out += " />";
          }
          return;
        case EventKind::Text:
        case EventKind::Code:
          escape(out, ev.text);
          return;
        case EventKind::SoftBreak:
        case EventKind::HardBreak:
          out += "\n";
          return;
        default:
          return;
      }
    }
    bool start = ev.kind == EventKind::Start;
    switch (ev.kind) {
      case EventKind::Start:
      case EventKind::End:
        tag(ev, start);
        return;
      case EventKind::Text:
        escape(out, ev.text);
        return;
      case EventKind::Code:
        out += "<code>";
        escape(out, ev.text);
        out += "</code>";
        return;
      case EventKind::Html:
      case EventKind::InlineHtml:
        out += ev.text;
        return;
      case EventKind::SoftBreak:
        out += "\n";
        return;
      case EventKind::HardBreak:
        out += "<br />\n";
        return;
      case EventKind::Rule:
        cr();
        out += "<hr />\n";
        return;
      case EventKind::FootnoteReference:
        out += "<sup class=\"footnote-ref\">";
        escape(out, ev.text);
        out += "</sup>";
        return;
      case EventKind::TaskListMarker:
        out += ev.checked ? "<input checked=\"\" disabled=\"\" type=\"checkbox\"/>"
                          : "<input disabled=\"\" type=\"checkbox\"/>";
        return;
    }
  }

  void tag(const Event& ev, bool start) {
    switch (ev.tag) {
      case Tag::Paragraph:
        if (start) {
          cr();
          out += "<p>";
        } else {
          out += "</p>\n";
        }
        return;
      case Tag::Heading:
        if (start) cr();
        out += start ? "<h" : "</h";
        // The level is written as a single character, which is a digit only for levels 0 through
        // 9.
        out.push_back(char('0' + ev.level));
        out += start ? ">" : ">\n";
        return;
      case Tag::BlockQuote:
        cr();
        out += start ? "<blockquote>\n" : "</blockquote>\n";
        return;
      case Tag::CodeBlock:
        if (start) {
          cr();
          out += "<pre><code";
          // The class is the info string up to the first space or tab, so "rust ignore" gives
          // "language-rust"; an empty info string adds no class.
          std::string_view lang = ev.info.substr(0, ev.info.find_first_of(" \t"));
          if (!lang.empty()) {
            out += " class=\"language-";
            escape(out, lang);
            out += "\"";
          }
          out += ">";
        } else {
          out += "</code></pre>\n";
        }
        return;
      // An HTML block gets no wrapper element, because its Html events already carry the raw
      // lines.
      case Tag::HtmlBlock:
        cr();
        return;
      case Tag::List:
        cr();
        if (start) {
          if (ev.ordered) {
            out += "<ol";
            // The start attribute appears only when an ordered list does not begin at 1.
            if (ev.start_number != 1) out += " start=\"" + std::to_string(ev.start_number) + "\"";
            out += ">\n";
          } else {
            out += "<ul>\n";
          }
        } else {
          out += ev.ordered ? "</ol>\n" : "</ul>\n";
        }
        return;
      case Tag::Item:
        if (start) {
          cr();
          out += "<li>";
        } else {
          out += "</li>\n";
        }
        return;
      case Tag::Emphasis:
        out += start ? "<em>" : "</em>";
        return;
      case Tag::Strong:
        out += start ? "<strong>" : "</strong>";
        return;
      case Tag::Strikethrough:
        out += start ? "<del>" : "</del>";
        return;
      case Tag::Link:
        if (start) {
          out += "<a href=\"";
          // Email autolinks get a "mailto:" prefix before the escaped destination.
          if (ev.link_type == LinkType::Email) out += "mailto:";
          escape_href(out, ev.dest);
          out += "\"";
          if (!ev.title.empty()) {
            out += " title=\"";
            escape(out, ev.title);
            out += "\"";
          }
          out += ">";
        } else {
          out += "</a>";
        }
        return;
      case Tag::Image:
        if (start) {
          out += "<img src=\"";
          escape_href(out, ev.dest);
          out += "\" alt=\"";
          // The alt attribute is left open here; the matching End, handled in event, closes it.
          in_image = 1;
        }
        return;
      case Tag::FootnoteDefinition:
        cr();
        if (start) {
          out += "<div class=\"footnote-definition\" id=\"";
          escape(out, ev.text);
          out += "\">";
        } else {
          out += "</div>\n";
        }
        return;
      case Tag::Table:
        cr();
        out += start ? "<table>\n" : "</table>\n";
        return;
      case Tag::TableHead:
        out += start ? "<thead><tr>" : "</tr></thead>\n";
        return;
      case Tag::TableRow:
        out += start ? "<tr>" : "</tr>\n";
        return;
      case Tag::TableCell:
        out += start ? (ev.header ? "<th>" : "<td>") : (ev.header ? "</th>" : "</td>");
        return;
      case Tag::MetadataBlock:
        out += start ? "<meta>" : "</meta>\n";
        return;
      case Tag::None:
        return;
    }
  }
};

}  // namespace

std::string render_html(std::string_view text, Options options) {
  Parser parser(text, options);
  Renderer r;
  // One Event is reused for every call to next, so each event is rendered before the next one
  // replaces it.
  Event ev;
  while (parser.next(ev)) r.event(ev);
  return r.out;
}

}  // namespace quenbrix::markdown::testing
