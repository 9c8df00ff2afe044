// What an application learns of a printer through DeviceCapabilitiesW: each DC_ code asked as an
// application asks it (the count with no buffer, then the list into a buffer of that count), and
// the answer printed with its entries (paper names and sizes, bins, resolutions, duplex, copies,
// collate, colour, N-up, media, extents).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "winsim/printer_ui.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

// How a code's list is laid out: entries of `bytes` each, shown as `kind`.
enum class Shape { Scalar, Extent, Codes16, Pairs, Names, Values32 };

// `shape` decides how Show reads the driver's answer; `bytes` matters only for the list shapes. It
// sizes the buffer and is the step from entry to entry, so it must equal the width the driver
// writes for that code.
struct CapsCode {
  WORD code;
  const char* name;
  Shape shape;
  int bytes;  // bytes of one entry (for names: 2 × the characters)
};

// With no codes on the command line, DeviceCaps prints in this order. Names must stay upper case
// with the DC_ prefix, because Find upper-cases its input before comparing.
constexpr CapsCode kCodes[] = {
    {DC_FIELDS, "DC_FIELDS", Shape::Scalar, 0},
    {DC_PAPERS, "DC_PAPERS", Shape::Codes16, 2},
    {DC_PAPERSIZE, "DC_PAPERSIZE", Shape::Pairs, 8},
    {DC_MINEXTENT, "DC_MINEXTENT", Shape::Extent, 0},
    {DC_MAXEXTENT, "DC_MAXEXTENT", Shape::Extent, 0},
    {DC_BINS, "DC_BINS", Shape::Codes16, 2},
    {DC_DUPLEX, "DC_DUPLEX", Shape::Scalar, 0},
    {DC_SIZE, "DC_SIZE", Shape::Scalar, 0},
    {DC_EXTRA, "DC_EXTRA", Shape::Scalar, 0},
    {DC_VERSION, "DC_VERSION", Shape::Scalar, 0},
    {DC_DRIVER, "DC_DRIVER", Shape::Scalar, 0},
    {DC_BINNAMES, "DC_BINNAMES", Shape::Names, 48},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", Shape::Pairs, 8},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", Shape::Names, 128},
    {DC_TRUETYPE, "DC_TRUETYPE", Shape::Scalar, 0},
    {DC_PAPERNAMES, "DC_PAPERNAMES", Shape::Names, 128},
    {DC_ORIENTATION, "DC_ORIENTATION", Shape::Scalar, 0},
    {DC_COPIES, "DC_COPIES", Shape::Scalar, 0},
    {DC_BINADJUST, "DC_BINADJUST", Shape::Scalar, 0},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT", Shape::Scalar, 0},
    {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED", Shape::Scalar, 0},
    {DC_COLLATE, "DC_COLLATE", Shape::Scalar, 0},
    {DC_MANUFACTURER, "DC_MANUFACTURER", Shape::Scalar, 0},
    {DC_MODEL, "DC_MODEL", Shape::Scalar, 0},
    {DC_PERSONALITY, "DC_PERSONALITY", Shape::Names, 64},
    {DC_PRINTRATE, "DC_PRINTRATE", Shape::Scalar, 0},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT", Shape::Scalar, 0},
    {DC_PRINTERMEM, "DC_PRINTERMEM", Shape::Scalar, 0},
    {DC_MEDIAREADY, "DC_MEDIAREADY", Shape::Names, 128},
    {DC_STAPLE, "DC_STAPLE", Shape::Scalar, 0},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM", Shape::Scalar, 0},
    {DC_COLORDEVICE, "DC_COLORDEVICE", Shape::Scalar, 0},
    {DC_NUP, "DC_NUP", Shape::Values32, 4},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES", Shape::Names, 128},
    {DC_MEDIATYPES, "DC_MEDIATYPES", Shape::Values32, 4},
};

// A code by number, or by name with or without "DC_" in any case.
const CapsCode* Find(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char* end = nullptr;
  // Base 0 accepts decimal, hex and octal, so 16, 0x10 and 020 all give 16. Text with anything
  // left after the digits is treated as a name.
  const unsigned long number = std::strtoul(text.c_str(), &end, 0);
  const bool numeric = !text.empty() && *end == '\0';
  for (const CapsCode& c : kCodes) {
    // The number is compared at full width, so 65538 does not wrap round to match code 2. For
    // names, "papers" has become "PAPERS" and matches once "DC_" is put in front.
    if (numeric ? c.code == number : (text == c.name || "DC_" + text == c.name)) return &c;
  }
  return nullptr;
}

// A name that fills its field may have no terminator. The string keeps its own one past `chars`,
// so the length search stops there at the latest; shorter names are cut at their first null.
std::string Name(const std::uint8_t* entry, int chars) {
  std::u16string text(chars, u'\0');
  std::memcpy(text.data(), entry, static_cast<std::size_t>(chars) * sizeof(char16_t));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return Narrow(text);
}

// Copies the bytes out, so `offset` need not be aligned for T. There is no bounds check: the
// caller keeps offset + sizeof(T) within the buffer.
template <class T>
T At(const std::vector<std::uint8_t>& buffer, std::size_t offset) {
  T value;
  std::memcpy(&value, buffer.data() + offset, sizeof value);
  return value;
}

void Show(const std::u16string& printer, const CapsCode& c) {
  const INT answer = DeviceCapabilitiesW(printer.c_str(), nullptr, c.code, nullptr, nullptr);
  // Only a negative answer means failure; zero is a valid value or an empty list.
  if (answer < 0) {
    std::printf("%s (%u): not given\n", c.name, c.code);
    return;
  }
  if (c.shape == Shape::Scalar) {
    std::printf("%s (%u): %d\n", c.name, c.code, answer);
    return;
  }
  if (c.shape == Shape::Extent) {
    // Width is in the low word and height in the high word: 0x0B9A0834 prints as 2100 x 2970.
    const auto value = static_cast<std::uint32_t>(answer);
    std::printf("%s (%u): %u x %u (0.1 mm)\n", c.name, c.code, value & 0xFFFF, value >> 16);
    return;
  }
  // The second call is given no buffer size, so the room comes from the first answer: 3 paper
  // names take 3 × 128 = 384 bytes. An empty list passes null and just asks for the count again.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(answer) * c.bytes);
  const INT count = DeviceCapabilitiesW(printer.c_str(), nullptr, c.code,
                                        buffer.empty() ? nullptr : reinterpret_cast<LPWSTR>(buffer.data()), nullptr);
  std::printf("%s (%u): %d\n", c.name, c.code, count);
  // Entries are read only when both calls agree, which keeps the loop inside the buffer. A second
  // call that fails also ends here.
  if (count != answer) {
    std::printf("  the list answered %d entries after counting %d\n", count, answer);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * c.bytes;
    switch (c.shape) {
      case Shape::Codes16: std::printf("  %u\n", At<std::uint16_t>(buffer, at)); break;
      // The two halves are 4 bytes apart: entry 2 starts at byte 16 and its second value at 20.
      case Shape::Pairs: std::printf("  %d x %d\n", At<std::int32_t>(buffer, at), At<std::int32_t>(buffer, at + 4)); break;
      case Shape::Names: std::printf("  \"%s\"\n", Name(buffer.data() + at, c.bytes / 2).c_str()); break;
      case Shape::Values32: std::printf("  %d\n", At<std::int32_t>(buffer, at)); break;
      default: break;
    }
  }
}

}  // namespace

// Returns 2 for bad arguments, 1 when the printer does not open and 0 otherwise, even if some
// codes print "not given".
int DeviceCaps(const Args& args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: zemahost caps PRINTER [CODE...]\n");
    return 2;
  }
  const std::u16string printer = Wide(args[0]);
  // Every code is looked up before the printer is queried, so one unknown code stops the command
  // with no partial output. Repeated codes are kept and shown again, in the order given.
  std::vector<const CapsCode*> asked;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const CapsCode* c = Find(args[i]);
    if (!c) {
      std::fprintf(stderr, "zemahost: no capability %s (a DC_ name or number 1-35)\n", args[i].c_str());
      return 2;
    }
    asked.push_back(c);
  }
  if (asked.empty())
    for (const CapsCode& c : kCodes) asked.push_back(&c);
  // A printer that is not there answers nothing at all: say so once instead of every code failing.
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) {
    std::fprintf(stderr, "zemahost: no printer %s (%s)\n", args[0].c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  // The handle only proved that the printer opens; Show queries by name.
  ClosePrinter(handle);
  for (const CapsCode* c : asked) Show(printer, *c);
  return 0;
}

}  // namespace zemahost
