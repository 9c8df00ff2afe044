/*
 * Sums the text of a package's main file into a CRC-32, stores it there as hex and later compares
 * the two. Writing and verifying share one path: Held finds the batch's copy of the file,
 * ComputeHeld feeds its sections and entries through ReadPackageList into Crc32, and FormatCheck
 * turns the sum into text. The key is reserved first and filled in last, since settings written
 * after the sum would leave it stale.
 */
#include "storage/package_check.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"

namespace zema {
namespace {

// No main file an export writes comes near this; a longer list is no package's.
constexpr DWORD kMostListChars = 1u << 24;

// The keys the check leaves out: itself, and the marks an import writes into the package.
constexpr std::u16string_view kLeftOut[] = {kPackageCheckKey, u"DrvInstPresetDone", u"DrvInstQualityDone"};

// Entry n is the CRC of the single byte n, worked low bit first with the reflected polynomial, so
// AddByte needs one lookup instead of eight shifts.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

class Crc32 {
 public:
  void Add(std::u16string_view text) {
    for (char16_t unit : text) {
      // The low byte goes first, which fixes the sum to UTF-16LE order.
      AddByte(static_cast<std::uint8_t>(unit & 0xFF));
      AddByte(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  std::uint32_t Value() const { return ~crc_; }

 private:
  void AddByte(std::uint8_t byte) { crc_ = kCrcTable[(crc_ ^ byte) & 0xFF] ^ (crc_ >> 8); }
  std::uint32_t crc_ = 0xFFFFFFFFu;
};

// A list as the held copy answers it (strings each ended by a null), grown until it fits.
bool ReadPackageList(IniBatchFile& held, const char16_t* section, std::vector<std::u16string>& items) {
  items.clear();
  for (DWORD size = 32768; size <= kMostListChars; size *= 2) {
    std::u16string buffer(size, u'\0');
    const DWORD read = section ? held.ReadSection(section, buffer.data(), size)
                               : held.ReadString(nullptr, nullptr, u"", buffer.data(), size);
    // An answer that reaches size - 2 may be cut short, so 32766 units in the first buffer lead to
    // another try with 65536. An empty list reads 0 and succeeds.
    if (read >= size - 2) continue;
    for (DWORD at = 0; at < read;) {
      const std::u16string_view item(buffer.data() + at);
      items.emplace_back(item);
      at += static_cast<DWORD>(item.size()) + 1;
    }
    return true;
  }
  return false;
}

// Spaces and tabs before the equals sign and ASCII letter case are ignored, so "packagecheck =1F"
// matches "PackageCheck". A line without an equals sign matches no key.
bool SameKey(std::u16string_view entry, std::u16string_view key) {
  const std::size_t equals = entry.find(u'=');
  if (equals == std::u16string_view::npos) return false;
  std::u16string_view name = entry.substr(0, equals);
  while (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) name.remove_suffix(1);
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    if (fold(name[i]) != fold(key[i])) return false;
  }
  return true;
}

bool LeftOut(std::u16string_view entry) {
  for (std::u16string_view key : kLeftOut)
    if (SameKey(entry, key)) return true;
  return false;
}

// A section S holding A=1 adds "[S]", a new line, "A=1" and a new line, so the order of sections
// and entries counts too. `check` is set only when every list was read.
bool ComputeHeld(IniBatchFile& held, std::uint32_t* check) {
  std::vector<std::u16string> sections, entries;
  if (!ReadPackageList(held, nullptr, sections)) return false;
  Crc32 crc;
  for (const std::u16string& section : sections) {
    crc.Add(u"[");
    crc.Add(section);
    crc.Add(u"]\n");
    if (!ReadPackageList(held, section.c_str(), entries)) return false;
    for (const std::u16string& entry : entries) {
      if (LeftOut(entry)) continue;
      crc.Add(entry);
      crc.Add(u"\n");
    }
  }
  *check = crc.Value();
  return true;
}

// The file held by the batch on this thread that holds it (an export's, whose files are not on
// disk yet), or else, when it is there, by `own`.
IniBatchFile* Held(const char16_t* main, IniWriteBatch& own) {
  if (IniBatchFile* held = IniWriteBatch::Find(main)) return held;
  if (!PathFileExists(main)) return nullptr;
  // The hold lands in the caller's batch, which must therefore outlive the use of the returned
  // pointer.
  own.Hold(main);
  return IniWriteBatch::Find(main);
}

// Pads to eight digits, 0x1F giving "0000001F", so `text` needs room for nine units.
void FormatCheck(std::uint32_t check, char16_t* text) { wsprintfW(text, u"%08X", check); }

}  // namespace

bool PackageCheckReserve(const char16_t* main) {
  return main && IniWriteString(kPackageCheckSection, kPackageCheckKey, u"", main) != FALSE;
}

bool PackageCheckCompute(const char16_t* main, std::uint32_t* check) {
  if (!main || !check) return false;
  IniWriteBatch own;
  IniBatchFile* held = Held(main, own);
  return held && ComputeHeld(*held, check);
}

// Filling in the value leaves the sum unchanged because its key is left out, but the section's
// name is summed, so the section must exist beforehand.
bool PackageCheckWrite(const char16_t* main) {
  std::uint32_t check = 0;
  char16_t text[16] = {};
  if (!PackageCheckCompute(main, &check)) return false;
  FormatCheck(check, text);
  return IniWriteString(kPackageCheckSection, kPackageCheckKey, text, main) != FALSE;
}

PackageCheckResult PackageCheckVerify(const char16_t* main) {
  if (!main) return PackageCheckResult::kUnchecked;
  IniWriteBatch own;
  IniBatchFile* held = Held(main, own);
  // Presence decides here, not the value: a key reserved but never filled goes on to the
  // comparison and counts as damaged.
  if (!held || !held->HasKey(kPackageCheckSection, kPackageCheckKey)) return PackageCheckResult::kUnchecked;
  char16_t stored[16] = {}, expected[16] = {};
  held->ReadString(kPackageCheckSection, kPackageCheckKey, u"", stored, 16);
  std::uint32_t check = 0;
  if (!ComputeHeld(*held, &check)) return PackageCheckResult::kDamaged;
  FormatCheck(check, expected);
  return lstrcmpiW(stored, expected) == 0 ? PackageCheckResult::kWhole : PackageCheckResult::kDamaged;
}

}  // namespace zema
