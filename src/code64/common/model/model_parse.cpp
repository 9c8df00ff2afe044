/*
 * Turns a model-description text into a parse tree, or picks just the file version out of it. File
 * content is read whole into memory, then ModelReadStatement takes one statement at a time from a
 * reader that moves forward through it, and the full parse hands each one to
 * ModelDispatchStatement to build the state. Failures come back as null, false or an untouched
 * output, and running out of memory is caught here rather than passed on to the caller.
 */
#include "model/model_parse.h"

#include <algorithm>
#include <new>

#include "system/memory.h"
#include "system/services.h"
#include "model/model_reader.h"
#include "model/model_statements.h"
#include "model/model_values.h"
#include "winsim/files.h"
#include "winsim/handles.h"

namespace zema {
namespace {

// One expected name per 512 bytes: a text of 1 MiB gives 2048, and from 8 MiB on the cap of 16384
// applies.
constexpr size_t kTextBytesPerSectionName = 512;
// No list makes room for more names than this up front, however long the text.
constexpr size_t kMostSectionNamesExpected = 16384;

}  // namespace

std::unique_ptr<ModelParseState> ModelParseText(std::string_view text, ModelParseReport* report) {
  // This limit also keeps the offsets in the report within 32 bits.
  if (text.size() > kMaxModelFileSize) return nullptr;
  try {
    auto state = std::make_unique<ModelParseState>();
    // A named section of a kind takes a few hundred bytes of text with the rows and conditions
    // around it; a guess too small only lets a list grow as before.
    state->section_names_expected = std::min(text.size() / kTextBytesPerSectionName, kMostSectionNamesExpected);
    auto statement = std::make_unique<ModelStatement>();
    ModelTextReader reader(text);
    int result = kReadStatement;
    while (result == kReadStatement || result == kReadSyntax) {
      result = ModelReadStatement(*statement, reader);
      int answer = result;
      if (result == kReadStatement) {
        // The handler's answer replaces the read result, so an answer the loop condition does not
        // accept ends the parse.
        answer = ModelDispatchStatement(*state, *statement);
        if (answer == kAccepted && report) ++report->accepted;
        result = answer;
      }
      if ((answer == kReadSyntax || answer == kRejected) && report) {
        // The reader already stands behind the statement, so size minus what is left is its end:
        // 1000 bytes with 400 left gives 600.
        report->dropped.push_back({static_cast<uint32_t>(text.size() - reader.left()), answer,
                                   std::string(statement->keyword.view())});
      }
    }
    // Only reaching the end of the text counts as success; otherwise the partly built state is
    // discarded.
    if (result != kReadEnd) {
      if (report) report->failure = result;
      return nullptr;
    }
    return state;
  } catch (const std::bad_alloc&) {
    if (report) report->failure = kReadNoMemory;
    return nullptr;
  }
}

namespace {

// Shared by both content types. The size must be above 0 and within the limit, which also lets it
// fit the DWORD that ReadFile takes.
template <class Bytes>
bool ReadOpenFile(HANDLE file, Bytes& content) {
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
            static_cast<uint64_t>(size.QuadPart) <= kMaxModelFileSize;
  if (ok) {
    try {
      content.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // A file cut shorter meanwhile reads short: that is a failed read, as a failed open is.
  DWORD read = 0;
  return ok && ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr) &&
         read == content.size();
}

}  // namespace

bool ModelReadOpenFile(HANDLE file, std::string& content) { return ReadOpenFile(file, content); }
bool ModelReadOpenFile(HANDLE file, ModelTextBytes& content) { return ReadOpenFile(file, content); }

bool ModelReadWholeFile(std::u16string_view path, std::string& content) {
  const std::u16string name(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ModelReadOpenFile(file, content);
  CloseHandle(file);
  return ok;
}

std::unique_ptr<ModelParseState> ModelParseFile(std::u16string_view path, ModelParseReport* report) {
  std::string content;
  if (!ModelReadWholeFile(path, content)) return nullptr;
  return ModelParseText(content, report);
}

void ModelFileVersionOfText(std::string_view content, WCHAR* version) {
  if (version == nullptr) return;
  try {
    ModelStatement statement;
    ModelTextReader reader(content);
    for (;;) {
      int result = ModelReadStatement(statement, reader);
      // The reader has moved past the faulty statement, so the search can simply go on.
      if (result == kReadSyntax) continue;
      if (result != kReadStatement) break;
      if (statement.keyword.view() == "FileVersion") {
        std::u16string wide = SysAnsiToWide(statement.value.view(), 14);
        wide.copy(version, wide.size());
        version[wide.size()] = u'\0';
        break;
      }
    }
  } catch (const std::bad_alloc&) {
  }
}

BOOL ModelReadFileVersion(std::u16string_view path, WCHAR* version) {
  std::string content;
  if (version != nullptr && ModelReadWholeFile(path, content)) ModelFileVersionOfText(content, version);
  return TRUE;
}

bool ModelQueryDriverDataFile(HANDLE printer, std::u16string& data_file) {
  auto* driver = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer, 2));
  const bool found = driver && driver->pDataFile;
  // The name is copied before the driver block is released, and the block is released whether or
  // not a name was found.
  if (found) data_file = driver->pDataFile;
  MemFree(driver);
  return found;
}

std::optional<std::u16string> ModelGetDataFileName(HANDLE printer, const WCHAR* known) {
  if (known != nullptr) return std::u16string(known);
  std::u16string data_file;
  // An empty name from the spooler counts as none, while `known` is returned as given, even when
  // empty.
  if (!ModelQueryDriverDataFile(printer, data_file) || data_file.empty()) return std::nullopt;
  return data_file;
}

}  // namespace zema
