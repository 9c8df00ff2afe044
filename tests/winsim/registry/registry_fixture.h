// A fresh machine with one working key, and small readers the registry tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace registry_test {

// A key handle that closes itself.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  ~Key() { Reset(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  HKEY* out() {
    Reset();
    return &key_;
  }
  void Reset() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

inline std::vector<BYTE> Bytes(const void* data, size_t size) {
  auto p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

inline std::vector<BYTE> WideBytes(std::u16string_view text) { return Bytes(text.data(), text.size() * 2); }

// The value's bytes through the two-call protocol, or empty with `error` set.
inline std::vector<BYTE> ReadValue(HKEY key, const WCHAR* name, DWORD* type = nullptr, LONG* error = nullptr) {
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
  if (error) *error = rc;
  if (rc != ERROR_SUCCESS) return {};
  data.resize(size);
  return data;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              work_.out(), nullptr),
              ERROR_SUCCESS);
  }

  LONG Set(HKEY key, const WCHAR* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }
  LONG SetDword(HKEY key, const WCHAR* name, DWORD value) { return Set(key, name, REG_DWORD, Bytes(&value, 4)); }

  winsim::testing::TestMachine machine_;
  Key work_;  // HKEY_CURRENT_USER\Software\Test with every right
};

}  // namespace registry_test
