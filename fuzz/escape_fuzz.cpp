// The escapes of the rendering library, with buffers as random as an application could pass:
// any escape number of the supported block and its neighbours, an input of any size (held in a
// buffer of exactly that size) and an output size with guard bytes behind it. Nothing is read
// past the input, nothing written past the output size, and the instance's settings context
// stays usable whatever the texts were: its working devmode keeps its sizes and a valid private
// part, the settings INI it works with stays a plain local file in an existing folder (a refused
// name leaves the one it had), and the settings queries still answer what they answered before.
// The context is put back after each input, so a finding reproduces on its own.
//
// With byte 2 bit 1 the rest of the input is instead the printer data "LogFileName" (as any
// program that may write the printer's data leaves it), which the special commands of the log
// file and its library put in a job line: the value's text when it fits the reader's buffer with
// its terminator (nothing when it does not), made fit for a job line, the library's with "DLL"
// for its last three characters; the size pass counts exactly the bytes the fill pass writes.
//
// Input: escape pick (1 byte), output size (1 byte), binder mode (1 byte, bit 0), then the input
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fuzz_check.h"
#include "printer_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "commands/command_sink.h"
#include "commands/special_commands.h"
#include "entry/gr_entries.h"
#include "items/item_access.h"
#include "library/core_variant.h"
#include "pdev/pdev.h"
#include "storage/paths.h"
#include "storage/path_text.h"

namespace {

using namespace zema;
using namespace zema::gr;

constexpr ULONG kEscapes[] = {8, 17, 19, 20, 42, 110, 111, 112, 113, 114, 115, 116, 117, 118,
                              119, 120, 121, 122, 123, 124, 125, 126, 127, 140, 141, 4096};
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

BOOL WINAPI KeepNothing(ULONG_PTR, const void*, DWORD count, DWORD* written) {
  *written = count;
  return TRUE;
}

// The machine and the instance live as long as the process (reachable, so no leak is reported).
Pdev* Instance() {
  static Pdev* pdev = [] {
    SetCoreVariant(CoreVariant::Gr);
    HANDLE printer = zema::fuzzing::PrinterMachine().OpenPrinter();
    Pdev* p = PdevCreate();
    if (!p || !printer) std::abort();
    p->context = ContextOpen(printer, printer, kClassRenderingAsPassed);
    if (!p->context) std::abort();
    p->channel.library = reinterpret_cast<HMODULE>(1);
    p->channel.write = KeepNothing;
    return p;
  }();
  return pdev;
}

ULONG Escape(Pdev* pdev, ULONG escape, std::size_t in_size, void* in, std::size_t out_size, void* out) {
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  surface.iType = STYPE_DEVICE;
  return DrvEscape(&surface, escape, static_cast<ULONG>(in_size), in, static_cast<ULONG>(out_size), out);
}

// What the queries of the instance answer: the escapes of its settings and its device units.
std::vector<std::uint8_t> Answers(Pdev* pdev) {
  std::vector<std::uint8_t> answers;
  for (ULONG escape : {119u, 120u, 126u, 42u}) {
    std::uint8_t out[64] = {};
    const ULONG result = Escape(pdev, escape, 0, nullptr, sizeof out, out);
    answers.insert(answers.end(), reinterpret_cast<const std::uint8_t*>(&result),
                   reinterpret_cast<const std::uint8_t*>(&result) + sizeof result);
    answers.insert(answers.end(), out, out + sizeof out);
  }
  return answers;
}

struct Fixture {
  Pdev* pdev = Instance();
  fuzzing::FixedContext fixed{pdev->context};
  std::u16string ini = PathGetSettingsIni(pdev->context);
  std::vector<std::uint8_t> answers = Answers(pdev);
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

// The items whose special commands put the log file's name (6) and its library's (7) in a job
// line.
constexpr int kLogFileItem = 1015, kLogLibraryItem = 1016;
constexpr std::size_t kLogNameChars = 259;

// Both passes of the special command of `id`; the fill pass must write what the size pass counted.
std::string SpecialText(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  fuzzing::Check(item != nullptr, "the log-file items are in the table");
  CmdTextSink counter;
  CmdSpecialDispatch(context, item, 0, ImageRecord{}, counter);
  std::string text(static_cast<std::size_t>(counter.position()) + 1, '~');
  CmdTextSink filler(text.data(), counter.position());
  CmdSpecialDispatch(context, item, 0, ImageRecord{}, filler);
  fuzzing::Check(filler.position() == counter.position() && text.back() == '~', "the fill pass writes what the size pass counted");
  text.pop_back();
  return text;
}

// The printer data "LogFileName" holding `bytes`, in the job lines of its special commands.
void LogFileName(DriverContext* context, const std::vector<std::uint8_t>& bytes) {
  // A handle that may write the printer's data.
  static HANDLE printer = [] {
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &opened, &access)) std::abort();
    return opened;
  }();
  static const std::vector<std::uint8_t> kept = [] {
    std::vector<std::uint8_t> value(4096);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"), &type, value.data(), 4096, &needed) != ERROR_SUCCESS)
      needed = 0;
    value.resize(needed);
    return value;
  }();
  std::vector<std::uint8_t> value = bytes;
  fuzzing::Check(SetPrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"), REG_SZ,
                                 value.empty() ? nullptr : value.data(), static_cast<DWORD>(value.size())) == ERROR_SUCCESS,
                 "the printer data is written");
  // The text: the value's characters up to its first NUL, when it fits the reader's buffer.
  std::u16string name;
  if (bytes.size() <= kLogNameChars * sizeof(char16_t))
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      const auto c = static_cast<char16_t>(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
      if (c == u'\0') break;
      name.push_back(c);
    }
  const std::string text = PjlSafeWideText(name.c_str(), kLogNameChars + 1, 260);
  fuzzing::Check(SpecialText(context, kLogFileItem) == text, "the log file's line is the stored name");
  std::string library = text;
  if (library.size() > 3) library.replace(library.size() - 3, 3, "DLL");
  fuzzing::Check(SpecialText(context, kLogLibraryItem) == library, "the library's line is the stored name ending in DLL");
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"), REG_SZ, const_cast<std::uint8_t*>(kept.data()),
                  static_cast<DWORD>(kept.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  Pdev* pdev = fixture.pdev;
  DriverContext* context = pdev->context;
  const ULONG escape = kEscapes[data[0] % std::size(kEscapes)];
  const std::size_t out_size = data[1];
  pdev->quillet_mode = static_cast<std::int16_t>(data[2] & 1);
  std::vector<std::uint8_t> in(data + 3, data + size);
  if (data[2] & 2) {
    LogFileName(context, in);
    fixture.fixed.Restore();
    return 0;
  }
  std::vector<std::uint8_t> out(out_size + kGuardBytes, kGuard);
  const std::u16string ini_before = PathGetSettingsIni(context);
  const ULONG answer = Escape(pdev, escape, in.size(), in.empty() ? nullptr : in.data(), out_size,
                              out_size ? out.data() : nullptr);
  for (std::size_t i = out_size; i < out.size(); ++i) fuzzing::Check(out[i] == kGuard, "nothing is written past the output");
  pdev->flags &= ~kPdevWriteError;

  const std::uint8_t* w = context->working_devmode;
  fuzzing::Check(w && DmSize(w) == DevmodeGetPublicSize() && DmDriverExtra(w) == DevmodeGetPrivateSize(),
                 "the working devmode keeps its sizes");
  fuzzing::Check(DevmodeIsPrivateValid(w, context), "the working devmode keeps a valid private part");
  const char16_t* ini = PathGetSettingsIni(context);
  fuzzing::Check(ini && PathIsPlainLocalFile(ini), "the settings INI stays a plain local file");
  if (escape == 121 && answer == 0) fuzzing::Check(ini_before == ini, "a refused settings INI name changes nothing");
  fuzzing::Check(Answers(pdev) == fixture.answers || escape == 121, "the settings queries answer as before");
  PathForgetNamedSettingsIni(context);
  fuzzing::Check(fixture.ini == PathGetSettingsIni(context), "a forgotten name gives back the printer's own INI");
  fixture.fixed.Restore();
  return 0;
}
