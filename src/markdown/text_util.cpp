// Byte-level helpers: the arena, UTF-8, entity references, escapes and link
// label normalisation.
#include <cstring>

#include "markdown/internal.hpp"
#include "markdown/tables.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::markdown::detail {

char* Arena::alloc(std::size_t n) {
  if (n > left_) {
    std::size_t size = n > 4096 ? n : 4096;
    chunks_.push_back(std::make_unique<char[]>(size));
    cur_ = chunks_.back().get();
    left_ = size;
  }
  char* p = cur_;
  cur_ += n;
  left_ -= n;
  return p;
}

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  char* p = alloc(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

std::size_t scan_entity(std::string_view s, char buf[8], std::string_view& value) {
  std::size_t n = s.size();
  if (n < 3 || s[0] != '&') return 0;
  if (s[1] == '#') {
    std::size_t i = 2;
    std::uint32_t cp = 0;
    std::size_t digits = 0;
    if (i < n && (s[i] == 'x' || s[i] == 'X')) {
      ++i;
      while (i < n && digits < 7) {
        char c = s[i];
        int d;
        if (is_digit(c))
          d = c - '0';
        else if (c >= 'a' && c <= 'f')
          d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
          d = c - 'A' + 10;
        else
          break;
        cp = cp * 16 + d;
        ++i;
        ++digits;
      }
      if (digits == 0 || digits > 6) return 0;
    } else {
      while (i < n && digits < 8 && is_digit(s[i])) {
        cp = cp * 10 + (s[i] - '0');
        ++i;
        ++digits;
      }
      if (digits == 0 || digits > 7) return 0;
    }
    if (i >= n || s[i] != ';') return 0;
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    value = std::string_view(buf, unicode::encode_utf8(cp, buf));
    return i + 1;
  }
  std::size_t i = 1;
  while (i < n && i <= 32 && is_alnum(s[i])) ++i;
  if (i == 1 || i >= n || s[i] != ';' || !is_alpha(s[1])) return 0;
  const char* v = tables::lookup_entity(s.substr(1, i - 1));
  if (!v) return 0;
  value = v;
  return i + 1;
}

std::string_view unescape(std::string_view s, Arena& arena) {
  // Two memchr calls rather than find_first_of, which tests each byte
  // against the set through a library call: long link destinations are
  // common, and most hold neither byte.
  std::size_t first = s.size();
  if (const void* b = std::memchr(s.data(), '\\', s.size()))
    first = std::size_t(static_cast<const char*>(b) - s.data());
  if (const void* a = std::memchr(s.data(), '&', first))
    first = std::size_t(static_cast<const char*>(a) - s.data());
  if (first == s.size()) return s;
  std::string out(s.substr(0, first));
  char buf[8];
  for (std::size_t i = first; i < s.size();) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
      out.push_back(s[i + 1]);
      i += 2;
    } else if (c == '&') {
      std::string_view v;
      std::size_t len = scan_entity(s.substr(i), buf, v);
      if (len) {
        out.append(v);
        i += len;
      } else {
        out.push_back(c);
        ++i;
      }
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return arena.store(out);
}

namespace {

// Whether a label holds no unescaped bracket and is short enough. Its
// weight must stay below 1000, where ASCII characters other than white
// space weigh nothing, a backslash escape two, every byte of a non-ASCII
// character one, a single space one, and any other run of white space its
// length in bytes. Stopping at the first bracket keeps the checks of nested
// brackets' labels linear in all.
bool label_fits(std::string_view label) {
  std::size_t weight = 0;
  for (std::size_t i = 0; i < label.size() && weight < 1000;) {
    const auto c = static_cast<unsigned char>(label[i]);
    if (c == '\\' && i + 1 < label.size() && is_ascii_punct(label[i + 1])) {
      weight += 2;
      i += 2;
    } else if (c == '[' || c == ']') {
      return false;
    } else if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
      std::size_t j = i;
      while (j < label.size() && (label[j] == ' ' || (label[j] >= 0x09 && label[j] <= 0x0D))) ++j;
      weight += (j - i == 1 && c == ' ') ? 1 : j - i;
      i = j;
    } else {
      if (c >= 0x80) ++weight;
      ++i;
    }
  }
  return weight < 1000;
}

}  // namespace

bool normalize_label(std::string_view label, std::string& out) {
  out.clear();
  if (!label_fits(label)) return false;
  bool pending_space = false;
  int breaks = 0;  // line endings in the current run of white space
  for (std::size_t i = 0; i < label.size();) {
    char c = label[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      // A run of white space holds at most one line ending ("\r\n" is one).
      if ((c == '\n' || (c == '\r' && (i + 1 == label.size() || label[i + 1] != '\n'))) &&
          ++breaks > 1)
        return false;
      pending_space = !out.empty();
      ++i;
      continue;
    }
    breaks = 0;
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(lower(c));
      ++i;
      continue;
    }
    std::size_t next = i;
    const char32_t cp = unicode::decode_utf8(label, next);
    const char* f = tables::case_fold(cp);
    if (f)
      out.append(f);
    else
      out.append(label.substr(i, next - i));
    i = next;
  }
  return !out.empty();
}

}  // namespace quenbrix::markdown::detail
