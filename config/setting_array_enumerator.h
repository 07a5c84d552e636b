#pragma once
// The scanner that counts the elements of an array value text such as
// {1,2,3}: one scanner per count, stepped with Next until it returns false.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ini {

class SettingArrayEnumerator {
 public:
  // Prepares a scan of the text with the given element separator and
  // settles at once whether the text is an empty array or no array at all.
  SettingArrayEnumerator(std::u16string_view text, char16_t separator);

  // Scans to the end of the next element. Returns true when an element was
  // found and everything so far is well formed; false once the scan is over
  // or the text proved not to be an array.
  bool Next();

  // Returns whether some character at from, from + 1, ..., to - 1 is not a
  // blank (U+0020).
  static bool IsNonEmptyValue(std::u16string_view text, int32_t from, int32_t to);

  const std::u16string& Text() const { return text_; }
  int32_t ScanIndex() const { return scanIndex_; }
  int32_t CloseIndex() const { return closeIndex_; }
  int32_t ElementStart() const { return elementStart_; }
  int32_t Depth() const { return depth_; }
  bool InsideQuotes() const { return insideQuotes_; }
  bool Finished() const { return finished_; }
  // True until the text proves not to be an array.
  bool WellFormed() const { return wellFormed_; }

 private:
  std::u16string text_;
  int32_t scanIndex_ = -1;
  int32_t closeIndex_ = -1;
  int32_t elementStart_ = 0;
  int32_t depth_ = 0;
  bool insideQuotes_ = false;
  bool finished_ = false;
  bool wellFormed_ = true;
  char16_t separator_;
};

}  // namespace Ini
