#pragma once
// The ordered list of shared elements inside a configuration (its sections)
// or a section (its settings). It only grows, and it counts its changes so
// that an enumeration started before an append fails instead of going on over
// a list that is no longer the one it started on.
//
// A section read from text lists the settings read with it first as a run:
// they lie one after another in the memory of their load, which the list
// holds once (its home) rather than once per setting, so the run costs no
// memory per element; they are handed out as shared references that hold
// that memory. Everything else is held one shared reference each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/errors.h"
#include "config/text_compare.h"

namespace Ini {

template <class T>
class ElementList {
 public:
  // A forward iterator over the list's elements in order. Dereferencing and
  // advancing raise InvalidOperationException once the list was appended to
  // after the iterator was made. Elements come out by value (shared
  // references), so an append inside a loop leaves no dangling reference.
  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = std::shared_ptr<T>;
    using difference_type = std::ptrdiff_t;
    using reference = std::shared_ptr<T>;

    Iterator() = default;

    // Returns the current element; raises InvalidOperationException when the
    // list changed since the enumeration began.
    std::shared_ptr<T> operator*() const {
      Check();
      return list_->At(index_);
    }
    // Steps to the next element; raises InvalidOperationException when the
    // list changed since the enumeration began.
    Iterator& operator++() {
      Check();
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    // The end test is a step of the enumeration too: it raises
    // InvalidOperationException when the list changed since the enumeration
    // began, so that an append ends an enumeration of an empty list as
    // loudly as any other.
    bool operator==(const Iterator& other) const {
      if (list_ != nullptr) Check();
      return list_ == other.list_ && index_ == other.index_;
    }

   private:
    friend class ElementList;
    Iterator(const ElementList* list, size_t index) : list_(list), index_(index), version_(list->version_) {}
    void Check() const {
      if (list_->version_ != version_)
        throw InvalidOperationException(u"Collection was modified; enumeration operation may not execute.");
    }

    const ElementList* list_ = nullptr;
    size_t index_ = 0;
    uint64_t version_ = 0;
  };

  // The iterator range of one enumeration; its end is fixed when it is made.
  class Range {
   public:
    Iterator begin() const { return begin_; }
    Iterator end() const { return end_; }

   private:
    friend class ElementList;
    Range(Iterator b, Iterator e) : begin_(b), end_(e) {}
    Iterator begin_;
    Iterator end_;
  };

  ElementList() = default;
  ElementList(const ElementList&) = delete;
  ElementList& operator=(const ElementList&) = delete;
  // A move changes both lists: enumerations begun on either before it fail
  // at their next step, rather than reading the emptied or replaced
  // elements. Versions only ever grow, so no old enumeration comes back to
  // life by a version that happens to be equal.
  ElementList(ElementList&& other) noexcept
      : home_(std::move(other.home_)),
        run_(std::exchange(other.run_, nullptr)),
        runCount_(std::exchange(other.runCount_, 0)),
        items_(std::move(other.items_)),
        version_(other.version_ + 1) {
    other.items_.clear();
    ++other.version_;
  }
  ElementList& operator=(ElementList&& other) noexcept {
    if (this != &other) {
      Release();
      home_ = std::move(other.home_);
      run_ = std::exchange(other.run_, nullptr);
      runCount_ = std::exchange(other.runCount_, 0);
      items_ = std::move(other.items_);
      other.items_.clear();
      version_ = std::max(version_, other.version_) + 1;
      ++other.version_;
    }
    return *this;
  }
  ~ElementList() { Release(); }

  Range Enumerate() const { return Range(Iterator(this, 0), Iterator(this, Size())); }

  size_t Size() const { return runCount_ + items_.size(); }
  // Returns element i (i < Size()).
  std::shared_ptr<T> At(size_t i) const {
    if (i < runCount_) return std::shared_ptr<T>(home_, run_ + i);
    return items_[i - runCount_];
  }

  // Returns whether this very object (identity, not name) is in the list.
  // An element that no list holds is found without a search, so building a
  // configuration stays linear; one held elsewhere too is searched for.
  bool Contains(const T* element) const {
    if (element->listCount_ == 0) return false;
    for (size_t i = 0; i < runCount_; ++i)
      if (run_ + i == element) return true;
    for (const auto& e : items_)
      if (e.get() == element) return true;
    return false;
  }

  // Appends at the end; the caller has made sure the element is present.
  void Append(std::shared_ptr<T> element) {
    items_.push_back(std::move(element));
    items_.back()->CountList();
    ++version_;
  }

  // Makes the memory of a load the home of the list (before anything is
  // appended), so that AppendHome can list the elements placed in it.
  void SetHome(std::shared_ptr<void> home) noexcept { home_ = std::move(home); }

  // Appends a brand-new element (no list holds it) that lies in the home's
  // memory: right after the run when it directly follows the run's last
  // element there, else as a shared reference of its own.
  void AppendHome(T* element) {
    if (items_.empty() && (runCount_ == 0 || run_ + runCount_ == element)) {
      if (runCount_ == 0) run_ = element;
      ++runCount_;
    } else {
      items_.push_back(std::shared_ptr<T>(home_, element));
    }
    element->CountList();
    ++version_;
  }

  // Returns the first element for which match(element) holds, or null.
  template <class Match>
  std::shared_ptr<T> FindFirst(Match match) const {
    for (size_t i = 0; i < runCount_; ++i)
      if (match(run_[i])) return std::shared_ptr<T>(home_, run_ + i);
    for (const auto& e : items_)
      if (match(*e)) return e;
    return nullptr;
  }

  // Returns the first element whose name matches (NamesMatch), or null.
  std::shared_ptr<T> FindByName(std::optional<std::u16string_view> name) const {
    return FindFirst([&](const T& e) { return NamesMatch(e.NameView(), name); });
  }

  // Returns the first element whose name matches, or appends and returns a
  // new T made from the name and args. The new object is in no list, so the
  // owner's Add could refuse nothing and is not asked. Raises what T's
  // constructor raises (MissingArgumentException for a none or empty name);
  // nothing is appended then.
  template <class... Args>
  std::shared_ptr<T> FindOrAppend(std::optional<std::u16string_view> name, Args&&... args) {
    if (auto found = FindByName(name)) return found;
    std::optional<std::u16string> owned;
    if (name) owned.emplace(*name);
    auto created = std::make_shared<T>(std::move(owned), std::forward<Args>(args)...);
    Append(created);
    return created;
  }

 private:
  void Release() {
    for (size_t i = 0; i < runCount_; ++i) run_[i].UncountList();
    for (const auto& e : items_) e->UncountList();
  }

  // The run: runCount_ elements from run_ on, which home_ keeps alive.
  std::shared_ptr<void> home_;
  T* run_ = nullptr;
  size_t runCount_ = 0;
  std::vector<std::shared_ptr<T>> items_;
  uint64_t version_ = 0;
};

}  // namespace Ini
