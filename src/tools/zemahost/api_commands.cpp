// The settings API of a printer, called as another application calls it: zemaexc.dll loaded
// from the driver folder and its exports found by name. `caps`: the printer's API level checked, a
// handle enabled and agreed at that level, each capability asked and printed by name in its own
// form (lists and names read in two calls), the bulk record built, read and freed, the handle
// disabled. `resolve`:
// a command base of "@PJL SET" lines handed to the option-constraint API, which resolves the
// model's rules on the printer's settings, and the commands the rules changed printed.
// `devmode`: the driver devmode the API exports, its main fields printed.
// `status get|set`: one status record read and printed (its input fields from a file where the
// get reads some), or records written from files one after another on one handle, each with the
// other status numbers the set reported changed, and the devmode the API then exports saved for
// the print; a refusal is printed with the answer and the last error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/api_errors.h"
#include "caps/caps_forms.h"
#include "commands.h"
#include "winsim/modules.h"
#include "winsim/text.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

constexpr char16_t kLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaexc.dll";

struct CallerInfo {
  std::uint32_t size;
  std::int32_t level;
};

struct Exports {
  std::int32_t (*check)(const char*);
  std::uint32_t (*enable)(const char*);
  std::int32_t (*init)(std::int32_t, const void*);
  std::int32_t (*disable)(std::uint32_t);
  std::uint32_t (*last_error)(std::uint32_t);
  std::int32_t (*get_caps)(std::uint32_t, std::uint32_t, void*);
  std::int32_t (*set_status)(std::uint32_t, std::uint32_t, void*, void*, std::int32_t);
  std::int32_t (*get_status)(std::uint32_t, std::uint32_t, void*, std::uint32_t);
};

template <class F>
bool Bind(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (!function) std::fprintf(stderr, "zemahost: zemaexc.dll exports no %s\n", name);
  return function != nullptr;
}

// The handle's last error as a refusal names it: "last error 7: a value was refused or the set
// undone", the number with what the API means by it (the number alone for a code it does not
// define, and for -1, which the API answers below the level that keeps last errors).
std::string LastError(const Exports& api, std::uint32_t handle) {
  static constexpr struct {
    std::uint32_t code;
    const char* words;
  } kMeanings[] = {
      {zema::kApiErrorNone, "no error"},
      {zema::kApiErrorUnknownRequest, "a devmode request the API does not know"},
      {zema::kApiErrorStatusUnsupported, "the status number is not supported"},
      {zema::kApiErrorCapability, "refused by the capability"},
      {zema::kApiErrorMissingBuffer, "a buffer the request needs is missing"},
      {zema::kApiErrorRecordLevel, "the record version needs a higher API level"},
      {zema::kApiErrorRefused, "a value was refused or the set undone"},
      {zema::kApiErrorFontMissing, "the named font is not installed"},
      {zema::kApiErrorWatermarkEntry, "the settings API's own watermark entry is missing"},
      {zema::kApiErrorBadPath, "a path failed its check"},
      {zema::kApiErrorBadCharacter, "a code or text holds a character it may not hold"},
      {zema::kApiErrorCommandNoSet, "the command cannot be set"},
      {zema::kApiErrorCommandNoGet, "the command cannot be read"},
      {zema::kApiErrorNeedsAdmin, "it needs administrator rights"},
      {zema::kApiErrorConflict, "it conflicts with another setting"},
      {zema::kApiErrorFailed, "the printer could not be reopened or the operation failed"},
      {zema::kApiErrorWindows, "a Windows error"},
      {zema::kApiErrorWindowsMemory, "Windows ran out of memory"},
      {zema::kApiErrorWindowsEnvironment, "a Windows environment error"},
      {zema::kApiErrorMacroNotSelected, "user print macro 160 is not selected"},
      {zema::kApiErrorHeaderMismatch, "the record's header does not match"},
      {zema::kApiErrorTerminalServer, "a job action set in a terminal-server session"},
  };
  const std::uint32_t code = api.last_error(handle);
  std::string text = "last error " + std::to_string(static_cast<std::int32_t>(code));
  for (const auto& meaning : kMeanings)
    if (meaning.code == code) text += std::string(": ") + meaning.words;
  return text;
}

// The printer name in the machine's ANSI code page, as the API takes it.
std::string Ansi(const std::string& utf8) {
  const std::u16string wide = Wide(utf8);
  const auto* text = reinterpret_cast<LPCWSTR>(wide.c_str());
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<std::size_t>(size) - 1);
  return ansi;
}

// zemaexc.dll from the driver folder, as an application loads it; null (and said) when it does not load.
HMODULE LoadApiLibrary() {
  HMODULE module = LoadLibraryW(kLibrary);
  if (!module) std::fprintf(stderr, "zemahost: zemaexc.dll does not load from the driver folder (%s)\n", ErrorText(GetLastError()).c_str());
  return module;
}

// The frame's exports every numeric-API command calls.
bool BindFrame(HMODULE module, Exports& api) {
  return Bind(module, "ZEMADrvCheckAPIVer", api.check) && Bind(module, "ZEMADrvEnable", api.enable) &&
         Bind(module, "ZEMADrvInit", api.init) && Bind(module, "ZEMADrvDisable", api.disable) &&
         Bind(module, "ZEMADrvGetLastError", api.last_error);
}

// A handle for the printer agreed at the printer's level, as an application opens one; 0 (and
// said) when Enable refuses.
std::uint32_t OpenHandle(const Exports& api, const std::string& name, std::int32_t* level) {
  const std::string printer = Ansi(name);
  *level = api.check(printer.c_str());
  // Enable answers 0 with no last error of its own (there is no handle to keep one): the Windows
  // error its opening of the printer left says why.
  SetLastError(ERROR_SUCCESS);
  const std::uint32_t handle = api.enable(printer.c_str());
  if (handle == 0) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME)
      std::fprintf(stderr, "zemahost: printer \"%s\" not found (%s)\n", name.c_str(), ErrorText(error).c_str());
    else
      std::fprintf(stderr, "zemahost: ZEMADrvEnable refused printer \"%s\" (%s)\n", name.c_str(),
                   error ? ErrorText(error).c_str() : "no Windows error given");
    return 0;
  }
  const CallerInfo info{sizeof(CallerInfo), *level};
  api.init(1, &info);
  return handle;
}

bool ParseNumber(const std::string& text, std::uint32_t& number) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || value > 0xFFFFFFFFull) return false;
  number = static_cast<std::uint32_t>(value);
  return true;
}

// Capability 0: the bit set of the status numbers, read in two calls (length, then the bits).
void ShowStatusBits(const Exports& api, std::uint32_t handle) {
  const std::int32_t length = api.get_caps(handle, 0, nullptr);
  if (length <= 0) {
    std::printf("capability 0: %d\n", length);
    return;
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(length));
  const std::int32_t written = api.get_caps(handle, 0, bits.data());
  std::printf("capability 0: %d bytes, status numbers", written);
  for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(written) * 8; ++n)
    if (bits[(n - 1) / 8] & (0x80u >> ((n - 1) % 8))) std::printf(" %u", n);
  std::printf("\n");
}

// One capability answer in its form: flags and values as they stand, pairs with their two values,
// lists and names read in two calls as an application reads them.
void ShowCapability(const Exports& api, std::uint32_t handle, std::uint32_t number) {
  const zema::CapsFormRow* form = zema::DrvCapsFormOf(number);
  if (!form) {
    std::printf("capability %u: %d\n", number, api.get_caps(handle, number, nullptr));
    return;
  }
  // The special numbers read as they are written, in hexadecimal.
  std::printf(number > 0xFFFF ? "capability 0x%x (%s): " : "capability %u (%s): ", number, form->name);
  switch (form->form) {
    case zema::CapsForm::Flag:
    case zema::CapsForm::Value:
      std::printf("%d\n", api.get_caps(handle, number, nullptr));
      return;
    case zema::CapsForm::Pair16: {
      std::uint16_t pair[2] = {0, 0};
      const std::int32_t answer = api.get_caps(handle, number, pair);
      std::printf("%d (%u x %u)\n", answer, pair[0], pair[1]);
      return;
    }
    case zema::CapsForm::Pair32: {
      std::int32_t pair[2] = {0, 0};
      const std::int32_t answer = api.get_caps(handle, number, pair);
      std::printf("%d (%d x %d)\n", answer, pair[0], pair[1]);
      return;
    }
    case zema::CapsForm::SignedMagnitude: {
      std::int32_t positive = 0;
      const std::int32_t answer = api.get_caps(handle, number, &positive);
      std::printf("%s%d\n", answer > 0 && !positive ? "-" : "", answer);
      return;
    }
    case zema::CapsForm::List:
    case zema::CapsForm::Names: break;
  }
  const std::int32_t count = api.get_caps(handle, number, nullptr);
  if (count <= 0) {
    std::printf("%d\n", count);
    return;
  }
  std::vector<char> entries(static_cast<std::size_t>(count) * form->width, '\0');
  const std::int32_t written = api.get_caps(handle, number, entries.data());
  std::printf("%d:", written);
  for (std::int32_t i = 0; i < written; ++i) {
    const char* entry = entries.data() + static_cast<std::size_t>(i) * form->width;
    if (form->form == zema::CapsForm::Names) {
      std::printf(" \"%.*s\"", static_cast<int>(strnlen(entry, form->width)), entry);
    } else {
      std::int32_t value[2] = {0, 0};
      std::memcpy(value, entry, form->width);
      if (form->width == 8) std::printf(" %dx%d", value[0], value[1]);
      else std::printf(" %d", value[0]);
    }
  }
  std::printf("\n");
}

// The bulk record: built, its address and a few fields shown, then freed, as an application
// hands it back.
void ShowBulkRecord(const Exports& api, std::uint32_t handle) {
  const std::int32_t address = api.get_caps(handle, 0x80000001, nullptr);
  if (address == 0) {
    std::printf("bulk record: none (%s)\n", LastError(api, handle).c_str());
    return;
  }
  auto* record = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
  std::int32_t trays = 0, papers = 0, copies = 0;
  std::memcpy(&trays, record + 12, sizeof trays);
  std::memcpy(&papers, record + 112, sizeof papers);
  std::memcpy(&copies, record + 200, sizeof copies);
  std::printf("bulk record at 0x%08x: %d input trays, %d paper sizes, at most %d copies\n",
              static_cast<std::uint32_t>(address), trays, papers, copies);
  std::printf("bulk record freed: %d\n", api.get_caps(handle, 0x80000002, record));
}

struct ConstraintExports {
  void* (*get_exclusive)(const char*);
  void (*free_exclusive)(void*);
  std::int32_t (*set_command_base)(void*, const char*, std::int32_t*);
  std::int32_t (*get_command_change)(void*, std::int32_t, char*, std::int32_t*);
};

// A text file as the API reads it: lines end with CR LF, so a line ended by LF alone gets its CR.
std::string CommandLines(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  return lines;
}

int Resolve(const ConstraintExports& api, const std::string& printer, const std::string& text) {
  void* object = api.get_exclusive(printer.c_str());
  if (!object) {
    std::fprintf(stderr, "zemahost: the option-constraint API does not open the printer\n");
    return 1;
  }
  std::int32_t needed = 0;
  const std::int32_t result = api.set_command_base(object, text.c_str(), &needed);
  int status = 0;
  if (result == -1) {
    std::fprintf(stderr, "zemahost: the command base has a line that is not \"@PJL SET KEYWORD = VALUE\"\n");
    status = 1;
  } else if (result == -2) {
    std::fprintf(stderr, "zemahost: the command base lacks APLPAGESIZE, APLPAGELAYOUT, PAPER or TRAY, or gives "
                         "one of them a value it does not know\n");
    status = 1;
  } else if (result == 0) {
    std::printf("no command changed\n");
  } else {
    std::string change(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (api.get_command_change(object, needed, change.data(), &needed) == 0) {
      std::fwrite(change.data(), 1, change.find('\0'), stdout);
    } else {
      std::fprintf(stderr, "zemahost: the change text could not be fetched\n");
      status = 1;
    }
  }
  api.free_exclusive(object);
  return status;
}

// The main fields of a driver devmode as the API hands it out.
void ShowDevmode(const std::vector<std::uint8_t>& devmode) {
  auto u16 = [&](std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, devmode.data() + at, sizeof value);
    return value;
  };
  auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(u16(at)); };
  std::uint32_t fields = 0;
  std::memcpy(&fields, devmode.data() + 72, sizeof fields);
  auto name = [&](std::size_t at) {
    std::u16string text;
    for (std::size_t i = 0; i < 32 && u16(at + 2 * i) != 0; ++i) text.push_back(static_cast<char16_t>(u16(at + 2 * i)));
    return Narrow(text);
  };
  std::printf("dmDeviceName: %s\n", name(0).c_str());
  std::printf("dmSpecVersion: 0x%04x\ndmDriverVersion: 0x%04x\n", u16(64), u16(66));
  std::printf("dmSize: %u\ndmDriverExtra: %u\ndmFields: 0x%08x\n", u16(68), u16(70), fields);
  std::printf("dmOrientation: %d\ndmPaperSize: %d\ndmPaperLength: %d\ndmPaperWidth: %d\n", i16(76), i16(78), i16(80),
              i16(82));
  std::printf("dmCopies: %d\ndmDefaultSource: %d\ndmPrintQuality: %d\ndmColor: %d\ndmDuplex: %d\n", i16(86), i16(88),
              i16(90), i16(92), i16(94));
  std::printf("dmYResolution: %d\ndmCollate: %d\ndmFormName: %s\n", i16(96), i16(100), name(102).c_str());
  const std::size_t signature = u16(68);
  if (devmode.size() >= signature + 4)
    std::printf("private part: \"%.4s\"\n", reinterpret_cast<const char*>(devmode.data() + signature));
}

void ShowRecord(const std::vector<std::uint8_t>& record) {
  for (std::size_t i = 0; i < record.size(); ++i) std::printf("%02x%s", record[i], (i % 16 == 15) ? "\n" : " ");
  if (record.size() % 16 != 0) std::printf("\n");
}

// No status record is larger (the largest, of the settings file and the preset, is 824 bytes).
constexpr std::size_t kLargestStatusRecord = 4096;

// A status the API did not answer: the status, what the call answered and the handle's last
// error, so a refusal is told rather than ending the tool without a word.
int StatusRefused(const Exports& api, std::uint32_t handle, std::uint32_t number, const char* call,
                  std::int32_t answer) {
  std::fprintf(stderr, "zemahost: status %u %s: %d (%s)\n", number, call, answer, LastError(api, handle).c_str());
  return 1;
}

// One status of an open handle, in the row's version (requested version 0). A get asks the
// record's size with no record, then fills a record of that size; some gets read fields of the
// record they fill (a settings file's path, a tray, a list entry), which the bytes of FILE give,
// as for a set. A set hands the file's bytes over in a record of the row's size (shorter files
// are padded with zeros, longer ones refused) and prints the status numbers reported changed and
// the record read back.
int RunStatus(const Exports& api, std::uint32_t handle, bool set, std::uint32_t number,
              const std::vector<std::uint8_t>& input) {
  const std::int32_t size = api.get_status(handle, number, nullptr, 0);
  if (size <= 0 && !set) return StatusRefused(api, handle, number, "size", size);
  // A status whose size no get answers (a row without a get, such as 36) is still set, as an
  // application sets it: with the record the file gives, zeros after it, so the set answers for
  // itself (error 100 for a row without a set) and reads no byte past what it was given.
  const bool sized = size > 0;
  std::vector<std::uint8_t> record(sized ? static_cast<std::size_t>(size) : kLargestStatusRecord, 0);
  if (input.size() > record.size()) {
    if (sized)
      std::fprintf(stderr, "zemahost: the record of status %u is %d bytes, the file is longer\n", number, size);
    else
      std::fprintf(stderr, "zemahost: the file is longer than any status record (%zu bytes)\n", record.size());
    return 1;
  }
  std::copy(input.begin(), input.end(), record.begin());
  if (!set) {
    const std::int32_t got = api.get_status(handle, number, record.data(), 0);
    if (got != size) return StatusRefused(api, handle, number, "get", got);
    std::printf("status %u: %d bytes\n", number, size);
    ShowRecord(record);
    return 0;
  }
  std::vector<std::uint8_t> changed(64, 0);
  const std::int32_t result = api.set_status(handle, number, record.data(), changed.data(), 0);
  std::printf("status %u set: %d (%s)\n", number, result, LastError(api, handle).c_str());
  std::printf("changed:");
  for (std::uint32_t n = 1; n <= 512; ++n)
    if (changed[(n - 1) / 8] & (0x80 >> ((n - 1) % 8))) std::printf(" %u", n);
  std::printf("\n");
  if (result < 0) return 1;
  if (!sized) {
    std::printf("status %u has no get: the set is not read back\n", number);
    return 0;
  }
  // The set changed the handle's working settings only: read back while the handle is open.
  const std::int32_t got = api.get_status(handle, number, record.data(), 0);
  if (got != size) return StatusRefused(api, handle, number, "get after the set", got);
  std::printf("status %u now:\n", number);
  ShowRecord(record);
  return 0;
}

using GetDevmode = std::int32_t (*)(std::uint32_t, std::int32_t, void*);

// The request of the devmode export that takes the handle's settings as they stand: what an
// application asks for after its status sets, to hand the devmode to the print.
constexpr std::int32_t kDevmodeAsItStands = 4;

// The handle's devmode in two calls, as an application asks for it: the size (`call` given no
// buffer), then the devmode. Empty (and said) when the export refuses.
template <class Call>
std::vector<std::uint8_t> ExportDevmode(const Exports& api, std::uint32_t handle, Call call) {
  const std::int32_t size = call(nullptr);
  std::vector<std::uint8_t> devmode(size > 0 ? static_cast<std::size_t>(size) : 0);
  if (size <= 0 || call(devmode.data()) != size) {
    std::fprintf(stderr, "zemahost: the devmode export refused (%s)\n", LastError(api, handle).c_str());
    return {};
  }
  return devmode;
}

// Writes the devmode to `path` and prints its main fields; false (and said) when it cannot.
bool WriteAndShowDevmode(const std::vector<std::uint8_t>& devmode, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()))) {
    std::fprintf(stderr, "zemahost: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("devmode written to %s:\n", path.c_str());
  ShowDevmode(devmode);
  return true;
}

struct StatusStep {
  std::uint32_t number = 0;
  std::vector<std::uint8_t> record;
};

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zemahost: %s cannot be read\n", path.c_str());
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), {});
  return true;
}

}  // namespace

// `status get NUMBER [FILE]`, or `status set NUMBER FILE [NUMBER FILE]... [--devmode OUT]`: the
// sets made one after another on one handle, as an application makes them, and with --devmode the
// devmode the API then exports written to OUT for the print. The handle's settings live as long
// as the handle: a set, and the devmode that carries it, only exist within this one call.
int ApiStatus(const Args& args) {
  std::vector<std::string> words(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
  std::string devmode_out;
  const bool set = !words.empty() && words[0] == "set";
  if (set && words.size() >= 2 && words[words.size() - 2] == "--devmode") {
    devmode_out = words.back();
    words.resize(words.size() - 2);
  }
  const bool get = (words.size() == 2 || words.size() == 3) && words[0] == "get";
  std::vector<StatusStep> steps;
  bool parsed = args.size() >= 2 && args[1] == "status" && (get || (set && words.size() >= 3 && words.size() % 2 == 1));
  for (std::size_t i = 1; parsed && i < words.size(); i += 2) {
    StatusStep step;
    parsed = ParseNumber(words[i], step.number);
    if (parsed && i + 1 < words.size() && !ReadBytes(words[i + 1], step.record)) return 1;
    steps.push_back(std::move(step));
  }
  if (!parsed) {
    std::fprintf(stderr,
                 "usage: zemahost api PRINTER status get NUMBER [FILE]\n"
                 "       zemahost api PRINTER status set NUMBER FILE [NUMBER FILE]... [--devmode OUT]\n");
    return 2;
  }
  HMODULE module = LoadApiLibrary();
  if (!module) return 1;
  Exports api{};
  GetDevmode get_devmode = nullptr;
  int result = 1;
  if (BindFrame(module, api) && Bind(module, "ZEMADrvSetStatus", api.set_status) &&
      Bind(module, "ZEMADrvGetStatus", api.get_status) && Bind(module, "ZEMADrvGetDevmode", get_devmode)) {
    std::int32_t level = 0;
    if (const std::uint32_t handle = OpenHandle(api, args[0], &level)) {
      result = 0;
      for (std::size_t i = 0; result == 0 && i < steps.size(); ++i)
        result = RunStatus(api, handle, set, steps[i].number, steps[i].record);
      if (result == 0 && !devmode_out.empty()) {
        const std::vector<std::uint8_t> devmode = ExportDevmode(
            api, handle, [&](void* buffer) { return get_devmode(handle, kDevmodeAsItStands, buffer); });
        result = devmode.empty() || !WriteAndShowDevmode(devmode, devmode_out) ? 1 : 0;
      }
      api.disable(handle);
    }
  }
  FreeLibrary(module);
  return result;
}

int ApiDevmode(const Args& args) {
  const bool with_input = args.size() == 4 && args[2] == "--ex";
  if (args.size() < 2 || args[1] != "devmode" || !(args.size() == 2 || with_input)) {
    std::fprintf(stderr, "usage: zemahost api PRINTER devmode [--ex FILE]\n");
    return 2;
  }
  std::vector<std::uint8_t> input;
  if (with_input) {
    if (!ReadBytes(args[3], input)) return 1;
    // The API reads as many bytes as the devmode says it has: a shorter file is no devmode.
    std::uint16_t size = 0, extra = 0;
    if (input.size() >= 72) {
      std::memcpy(&size, input.data() + 68, sizeof size);
      std::memcpy(&extra, input.data() + 70, sizeof extra);
    }
    if (input.size() < 72 || input.size() < std::size_t{size} + extra) {
      std::fprintf(stderr, "zemahost: %s holds no whole devmode\n", args[3].c_str());
      return 1;
    }
  }
  HMODULE module = LoadApiLibrary();
  if (!module) return 1;
  Exports api{};
  GetDevmode get_devmode = nullptr;
  std::int32_t (*get_devmode_ex)(std::uint32_t, std::int32_t, void*, const void*) = nullptr;
  int result = 1;
  if (BindFrame(module, api) && Bind(module, "ZEMADrvGetDevmode", get_devmode) &&
      Bind(module, "ZEMADrvGetDevmodeEx", get_devmode_ex)) {
    std::int32_t level = 0;
    if (const std::uint32_t handle = OpenHandle(api, args[0], &level)) {
      const std::vector<std::uint8_t> devmode = ExportDevmode(api, handle, [&](void* buffer) {
        return with_input ? get_devmode_ex(handle, 8, buffer, input.data()) : get_devmode(handle, 1, buffer);
      });
      if (!devmode.empty()) {
        ShowDevmode(devmode);
        result = 0;
      }
      api.disable(handle);
    }
  }
  FreeLibrary(module);
  return result;
}

int ApiResolve(const Args& args) {
  if (args.size() != 3 || args[1] != "resolve") {
    std::fprintf(stderr, "usage: zemahost api PRINTER resolve FILE\n");
    return 2;
  }
  std::ifstream file(args[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zemahost: %s cannot be read\n", args[2].c_str());
    return 1;
  }
  const std::string text = CommandLines(std::string(std::istreambuf_iterator<char>(file), {}));
  HMODULE module = LoadApiLibrary();
  if (!module) return 1;
  ConstraintExports api{};
  int result = 1;
  if (Bind(module, "ExcGetExclusive", api.get_exclusive) && Bind(module, "ExcFreeExclusive", api.free_exclusive) &&
      Bind(module, "ExcSetCommandBase", api.set_command_base) &&
      Bind(module, "ExcGetCommandChange", api.get_command_change)) {
    result = Resolve(api, Ansi(args[0]), text);
  }
  FreeLibrary(module);
  return result;
}

int ApiCaps(const Args& args) {
  if (args.size() < 2 || args[1] != "caps") {
    std::fprintf(stderr, "usage: zemahost api PRINTER caps [NUMBER...]\n");
    return 2;
  }
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::uint32_t number = 0;
    if (!ParseNumber(args[i], number)) {
      std::fprintf(stderr, "zemahost: %s is no capability number\n", args[i].c_str());
      return 2;
    }
    numbers.push_back(number);
  }
  // Without numbers: capability 0 and every capability of the table, by name.
  if (numbers.empty()) {
    numbers.push_back(0);
    for (const zema::CapsFormRow& row : zema::kCapsForms) numbers.push_back(row.number);
  }

  HMODULE module = LoadApiLibrary();
  if (!module) return 1;
  Exports api{};
  int result = 1;
  if (BindFrame(module, api) && Bind(module, "ZEMADrvGetCaps", api.get_caps)) {
    std::int32_t level = 0;
    // The level is the printer's: a printer the API could not open has none to print.
    const std::uint32_t handle = OpenHandle(api, args[0], &level);
    if (handle != 0) {
      std::printf("printer \"%s\": API level %d\n", args[0].c_str(), level);
      for (std::uint32_t number : numbers) {
        if (number == 0) {
          ShowStatusBits(api, handle);
        } else if (number == 0x80000001) {
          ShowBulkRecord(api, handle);
        } else {
          ShowCapability(api, handle, number);
        }
      }
      std::printf("last error: %d\n", static_cast<std::int32_t>(api.last_error(handle)));
      api.disable(handle);
      result = 0;
    }
  }
  FreeLibrary(module);
  return result;
}

}  // namespace zemahost
