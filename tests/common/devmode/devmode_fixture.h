// A context of the sample printer, opened as the property sheets open it, with helpers to build
// devmodes handed in from outside.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"

namespace zema::testing {

class DevmodeTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    context_ = ContextOpen(printer_, printer_, kClassSheets);
    ASSERT_NE(context_, nullptr);
    ASSERT_NE(context_->working_devmode, nullptr);
  }
  void TearDown() override {
    if (context_) ContextRelease(context_, kReleaseDestroy);
  }

  std::uint8_t* Working() { return context_->working_devmode; }
  // The driver's own devmode as an application got it back.
  std::vector<std::uint8_t> Own() { return {Working(), Working() + DevmodeGetSize()}; }
  // A devmode of another driver: the public part of `size` bytes and a private part of `extra`.
  static std::vector<std::uint8_t> Foreign(std::uint16_t size, std::uint16_t extra, std::uint32_t fields) {
    std::vector<std::uint8_t> d(size + extra, 0xA5);
    WriteU16(d.data(), dm::kSpecVersion, 0x0401);
    WriteU16(d.data(), dm::kDriverVersion, 0x0123);
    WriteU16(d.data(), dm::kSize, size);
    WriteU16(d.data(), dm::kDriverExtra, extra);
    DmSetFields(d.data(), fields);
    return d;
  }
  std::int32_t Value(int id) { return static_cast<std::int32_t>(ItemGetValue(context_, id, nullptr)); }

  DriverContext* context_ = nullptr;
};

}  // namespace zema::testing
