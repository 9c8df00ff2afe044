// Names the system finds without regard to case (printer value names, INI keys), upper-cased as
// it compares them and hashed, and an index that finds a name among many by one probe: a pass
// that looks up a hundred names answers each without comparing it with the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zema {

// A name as the index looks it up: upper-cased and hashed.
struct FoldedName {
  std::u16string_view upper;
  std::uint32_t hash = 0;
};

// Upper-cases the `length` units of `name` into `out` unit by unit, as the system compares names
// (CharUpperBuffW), and answers the hash of what it wrote.
std::uint32_t FoldNameInto(const char16_t* name, std::size_t length, char16_t* out);
// Appends the upper-cased `name` to `keys` and answers its hash: with the appended part of
// `keys`, the name's folded form, for a caller that looks the same names up again and again.
std::uint32_t FoldNameAppend(std::u16string_view name, std::u16string& keys);

// Names, each with a number of the caller's; the first of names that fold alike is the one kept,
// as the system answers the first of them.
class FoldedNameIndex {
 public:
  explicit FoldedNameIndex(std::size_t expected = 0);
  // Adds `name` with `value` unless a name that folds alike is in already; false then.
  bool Add(std::u16string_view name, std::uint32_t value);
  // The value of the name that folds as `key`, or null.
  const std::uint32_t* Find(const FoldedName& key) const;
  // The same for a name not folded yet.
  const std::uint32_t* FindName(std::u16string_view name) const;

 private:
  struct Entry {
    std::uint32_t key_at, key_length;  // the folded name in `keys_`
    std::uint32_t hash;
    std::uint32_t value;
  };
  void Place(std::uint32_t position);
  void Grow();

  std::u16string keys_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // open-addressed positions of `entries_` (+ 1; 0 empty), at most half full
};

}  // namespace zema
