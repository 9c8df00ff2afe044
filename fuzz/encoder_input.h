// What the encoder fuzz targets share: the input taken as typed values, and the check that every
// record written into a device instance's chunks reads as valid with the stream reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display_records.h"
#include "output/channel.h"
#include "pdev/pdev.h"

namespace zema::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  template <class T>
  T take() {
    T value{};
    const size_t n = std::min(sizeof value, size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  // `count` bytes, the input's next ones and zeros past its end.
  void fill(void* out, size_t count) {
    if (count == 0) return;
    std::memset(out, 0, count);
    const size_t n = std::min(count, size_ - at_);
    std::memcpy(out, data_ + at_, n);
    at_ += n;
  }
  // The bytes not taken yet.
  const uint8_t* rest(size_t* count) const {
    *count = size_ - at_;
    return data_ + at_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Every record of the channel's chunks reads as valid.
inline void CheckRecords(zema::gr::Pdev* pdev) {
  for (zema::gr::ChannelChunk* chunk = pdev->channel.head; chunk; chunk = chunk->next) {
    const uint8_t* at = chunk->Data();
    while (at < chunk->pos) {
      const auto held = static_cast<uint32_t>(chunk->pos - at);
      uint32_t length = 0;
      std::string problem, fields;
      if (!zemadump::RecordLength(at, held, &length, &problem) || length > held ||
          !zemadump::RecordCheck(zemadump::Record{at, length, length}, &fields, &problem)) {
        std::fprintf(stderr, "record 0x%02x: %s\n", at[0], problem.c_str());
        std::abort();
      }
      at += length;
    }
  }
}

}  // namespace zema::fuzz
