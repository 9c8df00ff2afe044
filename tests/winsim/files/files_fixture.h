// A fresh machine and the few helpers the file tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace files_test {

class FilesTest : public ::testing::Test {
 protected:
  winsim::testing::TestMachine machine;

  // Writes `content` to a new file (replacing any) and closes it.
  static void Make(const char16_t* path, std::string_view content = "") {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr));
    CloseHandle(h);
  }

  static std::string Read(const char16_t* path) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(h);
    text.resize(got);
    return text;
  }
};

}  // namespace files_test
