#pragma once
// The text of a record's member: either absent (no text at all, written as
// null in JSON) or a text, possibly empty. Like std::optional of a
// std::u16string, but a text of up to InlineUnits code units lives inside the
// object itself: a database of a hundred thousand matches holds close to a
// million such texts, nearly all short (names of at most 16 code units, game
// versions of 8), and reading them then allocates nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Quorvik {

class OptionalText {
 public:
  // The longest text kept inside the object.
  static constexpr size_t InlineUnits = 19;

  // Absent.
  OptionalText() noexcept {}
  OptionalText(std::nullopt_t) noexcept {}
  // A copy of text.
  OptionalText(std::u16string_view text) { Assign(text); }
  OptionalText(const std::u16string& text) : OptionalText(std::u16string_view(text)) {}
  OptionalText(const char16_t* text) : OptionalText(std::u16string_view(text)) {}

  OptionalText(const OptionalText& other) {
    if (other) Assign(other.View());
  }
  OptionalText(OptionalText&& other) noexcept { Take(other); }
  OptionalText& operator=(const OptionalText& other) {
    if (this == &other) return *this;
    if (other) Assign(other.View());
    else reset();
    return *this;
  }
  OptionalText& operator=(OptionalText&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  OptionalText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  // Any view, also one into this object's own text.
  OptionalText& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }
  OptionalText& operator=(const std::u16string& text) { return *this = std::u16string_view(text); }
  OptionalText& operator=(const char16_t* text) { return *this = std::u16string_view(text); }

  ~OptionalText() { Release(); }

  bool has_value() const noexcept { return tag_ != kAbsent; }
  explicit operator bool() const noexcept { return has_value(); }

  // Makes the text absent.
  void reset() noexcept {
    Release();
    tag_ = kAbsent;
  }

  // The text; only when there is one. Valid until the next change.
  std::u16string_view View() const noexcept {
    if (tag_ == kHeap) return {HeapData(), HeapSize()};
    return {units_, InlineSize()};
  }
  std::u16string_view operator*() const noexcept { return View(); }

  // text->size() and the like, as for a std::optional.
  struct Arrow {
    std::u16string_view Text;
    const std::u16string_view* operator->() const noexcept { return &Text; }
  };
  Arrow operator->() const noexcept { return {View()}; }

  // The text's code units, to be changed in place; only when there is one.
  std::span<char16_t> Units() noexcept {
    if (tag_ == kHeap) return {HeapData(), HeapSize()};
    return {units_, InlineSize()};
  }

  // Keeps the first size code units (at most the text's size); only when
  // there is a text.
  void Truncate(size_t size) noexcept {
    if (tag_ == kHeap) SetHeapSize(size);
    else tag_ = static_cast<uint8_t>(size);
  }

  // Makes the text size code units long and returns them for the caller to
  // fill; their content is unspecified until then.
  std::span<char16_t> Overwrite(size_t size) {
    if (tag_ != kHeap && size <= InlineUnits) {
      tag_ = static_cast<uint8_t>(size);
      return {units_, size};
    }
    return OverwriteSlow(size);
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    if (!a || !b) return a.has_value() == b.has_value();
    return a.View() == b.View();
  }
  // An absent text equals no text.
  friend bool operator==(const OptionalText& a, std::u16string_view b) noexcept { return a && a.View() == b; }
  friend bool operator==(const OptionalText& a, const std::u16string& b) noexcept {
    return a == std::u16string_view(b);
  }
  friend bool operator==(const OptionalText& a, const char16_t* b) noexcept { return a == std::u16string_view(b); }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a; }

 private:
  static constexpr uint8_t kHeap = 0xFE;
  static constexpr uint8_t kAbsent = 0xFF;

  // In the heap state, the first bytes of units_ hold the pointer to the
  // text, its size and the room allocated for it.
  struct HeapText {
    char16_t* Data;
    size_t Size;
    size_t Capacity;
  };
  static_assert(sizeof(HeapText) <= InlineUnits * sizeof(char16_t));

  size_t InlineSize() const noexcept { return tag_ == kAbsent ? size_t{0} : size_t{tag_}; }

  HeapText Heap() const noexcept {
    HeapText h;
    std::memcpy(&h, units_, sizeof h);
    return h;
  }
  void SetHeap(const HeapText& h) noexcept { std::memcpy(units_, &h, sizeof h); }
  char16_t* HeapData() const noexcept { return Heap().Data; }
  size_t HeapSize() const noexcept { return Heap().Size; }
  void SetHeapSize(size_t size) noexcept {
    HeapText h = Heap();
    h.Size = size;
    SetHeap(h);
  }

  void Assign(std::u16string_view text) {
    if (text.size() <= InlineUnits && tag_ != kHeap) {
      // memmove: the text may be this object's own.
      std::memmove(units_, text.data(), text.size() * sizeof(char16_t));
      tag_ = static_cast<uint8_t>(text.size());
      return;
    }
    AssignSlow(text);
  }
  void AssignSlow(std::u16string_view text);
  std::span<char16_t> OverwriteSlow(size_t size);

  void Release() noexcept {
    if (tag_ == kHeap) {
      delete[] HeapData();
      tag_ = kAbsent;
    }
  }
  // Moves other's state here (this holds nothing) and leaves other absent.
  void Take(OptionalText& other) noexcept {
    std::memcpy(units_, other.units_, sizeof units_);
    tag_ = other.tag_;
    other.tag_ = kAbsent;
  }

  alignas(8) char16_t units_[InlineUnits];
  // The inline text's size, or kHeap, or kAbsent.
  uint8_t tag_ = kAbsent;
};

static_assert(sizeof(OptionalText) == 40);

}  // namespace Quorvik
