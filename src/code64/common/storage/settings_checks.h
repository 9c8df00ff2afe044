// The header of a settings file and the checks made on reading it.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct SectionText;

// Where the header is read from or written to: the in-memory copy of the file's section body
// when there is one, else the section of the file through the INI layer.
struct HeaderSource {
  const char16_t* path;
  const char16_t* section;
  const std::uint8_t* body;
};

struct HeaderResult {
  bool accepted = true;  // reading: the file is of this model, language and settings generation
  bool written = true;   // writing: every header key went out
  // An older settings version of the same generation: the conversion steps to run once the
  // file's items are in (from 0: none).
  std::uint32_t convert_from = 0;
  std::uint32_t convert_to = 0;
};

// Borrows the context's printer-name slot, which names the section of every transfer, and
// puts the printer name back when it ends, on every path.
class PrinterNameSlot {
 public:
  explicit PrinterNameSlot(DriverContext* context);
  ~PrinterNameSlot();
  PrinterNameSlot(const PrinterNameSlot&) = delete;
  PrinterNameSlot& operator=(const PrinterNameSlot&) = delete;
  void Set(const char16_t* name);
  void Restore();

 private:
  DriverContext* context_;
  char16_t kept_[261] = {};
};

// Appends the header lines to `text`, or without one writes them key by key.
bool SettingsFileWriteHeader(const HeaderSource& target, SectionText* text, DriverContext* context, bool version_only);
// Reads and judges the header (showing message 10023 on a refusal unless Quiet or Quality, and
// only in the user-interface library), or on writing writes it.
HeaderResult SettingsFileCheckHeader(const HeaderSource& source, std::uint32_t flags, DriverContext* context,
                                     SectionText* text);

}  // namespace zema
