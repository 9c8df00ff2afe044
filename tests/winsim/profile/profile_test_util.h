// Shared helpers of the INI tests: one INI file in the Windows folder of a fresh machine, its
// bytes in either encoding, and calls of either form of the string query.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "internal/codepage.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace profile_test {

enum class Form { Wide, Ansi };
enum class Encoding { Ansi, Utf16 };

inline const char* Name(Form form) { return form == Form::Wide ? "W" : "A"; }
inline const char* Name(Encoding encoding) { return encoding == Encoding::Ansi ? "AnsiFile" : "Utf16File"; }

constexpr const char16_t* kIniPath = u"C:\\Windows\\test.ini";

inline std::filesystem::path IniHostPath(const winsim::testing::TestMachine& machine) {
  return machine.root() / "drive/c/Windows/test.ini";
}

// The file bytes of `text`: machine code page, or UTF-16LE behind its byte-order mark.
inline std::string FileBytes(std::u16string_view text, Encoding encoding) {
  if (encoding == Encoding::Ansi) return winsim::internal::WideToAnsi(text);
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

inline void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::optional<std::string> Narrow(const char16_t* text) {
  if (!text) return std::nullopt;
  return winsim::internal::WideToAnsi(text);
}
inline const char* Ptr(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The buffer after a call, `size` units of it in UTF-16 (the ANSI form's bytes converted
// one by one, which holds for the single-byte text these tests use with it).
struct Result {
  DWORD returned = 0;
  std::u16string buffer;
};

enum class Call { String, Section, SectionNames };

inline Result Query(Form form, Call call, const char16_t* app, const char16_t* key, const char16_t* fallback,
                    DWORD size, const char16_t* file = kIniPath) {
  Result result;
  if (form == Form::Wide) {
    std::vector<WCHAR> buffer(size + 1, u'#');
    WCHAR* out = buffer.data();
    switch (call) {
      case Call::String: result.returned = GetPrivateProfileStringW(app, key, fallback, out, size, file); break;
      case Call::Section: result.returned = GetPrivateProfileSectionW(app, out, size, file); break;
      case Call::SectionNames: result.returned = GetPrivateProfileSectionNamesW(out, size, file); break;
    }
    result.buffer.assign(buffer.begin(), buffer.end());
    return result;
  }
  auto a = Narrow(app), k = Narrow(key), f = Narrow(fallback), n = Narrow(file);
  std::vector<char> buffer(size + 1, '#');
  char* out = buffer.data();
  switch (call) {
    case Call::String: result.returned = GetPrivateProfileStringA(Ptr(a), Ptr(k), Ptr(f), out, size, Ptr(n)); break;
    case Call::Section: result.returned = GetPrivateProfileSectionA(Ptr(a), out, size, Ptr(n)); break;
    case Call::SectionNames: result.returned = GetPrivateProfileSectionNamesA(out, size, Ptr(n)); break;
  }
  for (char c : buffer) result.buffer.push_back(static_cast<BYTE>(c));
  return result;
}

}  // namespace profile_test
