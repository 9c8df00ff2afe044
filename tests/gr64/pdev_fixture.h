// A device instance without a printer: its pool, channel and state as DrvEnablePDEV leaves them,
// with a write entry that keeps every piece the channel sends and can refuse one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/state_send.h"
#include "output/channel.h"
#include "pdev/pdev.h"

namespace zema::gr::testing {

struct WriteLog {
  std::vector<std::uint32_t> pieces;  // sizes of the pieces written
  std::vector<std::uint8_t> bytes;    // everything written
  int fail_piece = -1;                // index of a piece to answer short
};

inline WriteLog& Writes() {
  static WriteLog log;
  return log;
}

inline BOOL WINAPI KeepWrite(ULONG_PTR, const void* bytes, DWORD count, DWORD* written) {
  WriteLog& log = Writes();
  const bool fail = static_cast<int>(log.pieces.size()) == log.fail_piece;
  log.pieces.push_back(count);
  if (fail) {
    *written = count / 2;
    return TRUE;
  }
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  log.bytes.insert(log.bytes.end(), at, at + count);
  *written = count;
  return TRUE;
}

class PdevTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Writes() = WriteLog{};
    pdev_ = PdevCreate();
    ASSERT_NE(pdev_, nullptr);
    ASSERT_NE(ClipCacheCreate(pdev_), nullptr);
    pdev_->resolution = 600;
    pdev_->channel.library = reinterpret_cast<HMODULE>(1);  // a channel that is open
    pdev_->channel.write = KeepWrite;
    device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device_.iType = STYPE_DEVICE;
  }
  void TearDown() override { PdevDestroy(pdev_); }

  OutputChannel* channel() { return &pdev_->channel; }

  Pdev* pdev_ = nullptr;
  SURFOBJ device_{};
};

}  // namespace zema::gr::testing
