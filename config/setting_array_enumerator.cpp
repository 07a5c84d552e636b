#include "config/setting_array_enumerator.h"

namespace Ini {
namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kQuote = u'"';
constexpr char16_t kBackslash = u'\\';

}  // namespace

SettingArrayEnumerator::SettingArrayEnumerator(std::u16string_view text, char16_t separator)
    : text_(text), separator_(separator) {
  const int32_t n = static_cast<int32_t>(text_.size());
  // Only blanks may stand outside the braces; any other character, a tab
  // included, makes the text a single value.
  int32_t p = 0;
  while (p < n && text_[static_cast<size_t>(p)] == kBlank) ++p;
  if (p == n || text_[static_cast<size_t>(p)] != u'{') {
    finished_ = true;
    wellFormed_ = false;
    return;
  }
  scanIndex_ = p + 1;
  elementStart_ = p + 1;
  depth_ = 1;

  int32_t q = n - 1;
  while (q >= 0 && text_[static_cast<size_t>(q)] == kBlank) --q;
  // q >= p here: the opening brace itself stops the backward walk, and when it
  // is the only non-blank character it is no closing brace.
  if (text_[static_cast<size_t>(q)] != u'}') {
    finished_ = true;
    wellFormed_ = false;
    return;
  }
  closeIndex_ = q;

  if (q == p + 1 || !IsNonEmptyValue(text_, p + 1, q)) finished_ = true;  // {} or braces around blanks
}

bool SettingArrayEnumerator::Next() {
  if (finished_) return false;
  const int32_t n = static_cast<int32_t>(text_.size());
  int32_t i = scanIndex_;
  while (i <= closeIndex_) {
    const char16_t c = text_[static_cast<size_t>(i)];
    if (c == u'{' && !insideQuotes_) {
      ++depth_;
      ++i;
    } else if (c == u'}' && !insideQuotes_) {
      --depth_;
      if (i == closeIndex_) {
        if (!IsNonEmptyValue(text_, elementStart_, i)) wellFormed_ = false;
        finished_ = true;
        break;
      }
      ++i;
    } else if (c == kQuote) {
      // The run closes at the next quote mark unless a backslash escapes
      // it; then the quote mark met later starts the same search again.
      int32_t j = i + 1;
      while (j < n && text_[static_cast<size_t>(j)] != kQuote) ++j;
      if (j < n && text_[static_cast<size_t>(j - 1)] != kBackslash) {
        insideQuotes_ = false;
        i = j + 1;
      } else {
        insideQuotes_ = true;
        ++i;
      }
    } else if (c == separator_ && depth_ == 1 && !insideQuotes_) {
      if (!IsNonEmptyValue(text_, elementStart_, i)) wellFormed_ = false;
      elementStart_ = i + 1;
      ++i;
      break;
    } else {
      ++i;
    }
  }
  scanIndex_ = i;
  if (insideQuotes_) wellFormed_ = false;
  return wellFormed_;
}

bool SettingArrayEnumerator::IsNonEmptyValue(std::u16string_view text, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i)
    if (text[static_cast<size_t>(i)] != kBlank) return true;
  return false;
}

}  // namespace Ini
