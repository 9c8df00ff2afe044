// The compile's name indexes: names that differ in one byte, wherever it falls around the
// comparison's eight-byte steps, are told apart; the first value given to a name is the one kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/first_index.h"

namespace zema {
namespace {

TEST(FirstIndexTest, NamesDifferingInAnyOneByteAreToldApart) {
  for (size_t length = 0; length <= 40; ++length) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('A' + i % 26);
    const std::string copy = name;
    EXPECT_TRUE(SameIndexNameBytes(name.data(), copy.data(), length)) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string other = name;
      other[at] = '_';
      EXPECT_FALSE(SameIndexNameBytes(name.data(), other.data(), length)) << length << " at " << at;
    }
  }
}

// The tail of a name, read with fixed-size loads, holds what a copy of its bytes into a zeroed
// word holds, for every length and every step the hash leaves over.
TEST(FirstIndexTest, ANamesTailIsItsLastBytes) {
  const std::string text = "\x01\x82\x03\xF4\x05\x86\x07\x08\x09\xAA\x0B\x0C\x0D\xEE\x0F\x10\x11";
  for (size_t size = 0; size <= text.size(); ++size) {
    for (size_t from = size >= 8 ? size - 7 : 0; from <= size; ++from) {
      uint64_t copied = 0;
      std::memcpy(&copied, text.data() + from, size - from);
      EXPECT_EQ(IndexNameTail(text.data(), from, size), copied) << size << " from " << from;
    }
  }
}

TEST(FirstIndexTest, ANameKeepsItsFirstValueAfterTheTableGrew) {
  FirstNameIndex<int> index;
  index.Reserve(4, 8);
  const std::string prefix = "A_LONG_SHARED_PREFIX_";
  for (int i = 0; i < 200; ++i) index.Add(prefix + std::to_string(i), i);
  for (int i = 0; i < 200; ++i) index.Add(prefix + std::to_string(i), -1);
  for (int i = 0; i < 200; ++i) {
    const int* found = index.Find(prefix + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
  }
  EXPECT_EQ(index.Find(prefix + "200"), nullptr);
  EXPECT_EQ(index.Find(prefix), nullptr);
}

}  // namespace
}  // namespace zema
