#include "model/model_parse.h"

#include <fstream>
#include <new>

#include "context/memory.h"
#include "context/sys_services.h"
#include "model/model_reader.h"
#include "model/model_statements.h"
#include "model/model_values.h"
#include "internal/paths.h"
#include "internal/unicode.h"

namespace zema {

std::unique_ptr<ModelParseState> ModelParseText(std::string_view text, ModelParseReport* report) {
  if (text.size() > kMaxModelFileSize) return nullptr;
  try {
    auto state = std::make_unique<ModelParseState>();
    auto statement = std::make_unique<ModelStatement>();
    ModelTextReader reader(text);
    int result = kReadStatement;
    while (result == kReadStatement || result == kReadSyntax) {
      result = ModelReadStatement(*statement, reader);
      int answer = result;
      if (result == kReadStatement) {
        answer = ModelDispatchStatement(*state, *statement);
        if (answer == kAccepted && report) ++report->accepted;
        result = answer;
      }
      if ((answer == kReadSyntax || answer == kRejected) && report) {
        report->dropped.push_back({static_cast<uint32_t>(text.size() - reader.left()), answer,
                                   std::string(statement->keyword.view())});
      }
    }
    if (result != kReadEnd) return nullptr;
    return state;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool ModelMapFile(std::u16string_view path, std::string& content) {
  // The file system of the machine stands behind this one read until the driver reads its files
  // through the simulated file API.
  winsim::internal::ResolvedPath resolved = winsim::internal::ResolvePath(path);
  if (resolved.error != 0 || !resolved.exists) return false;
  std::ifstream file(resolved.host, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxModelFileSize) return false;
  file.seekg(0, std::ios::beg);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!file.read(bytes.data(), size)) return false;
  content = std::move(bytes);
  return true;
}

std::unique_ptr<ModelParseState> ModelParseFile(std::u16string_view path, ModelParseReport* report) {
  std::string content;
  if (!ModelMapFile(path, content)) return nullptr;
  return ModelParseText(content, report);
}

BOOL ModelReadFileVersion(std::u16string_view path, WCHAR* version) {
  std::string content;
  if (version == nullptr || !ModelMapFile(path, content)) return TRUE;
  try {
    ModelStatement statement;
    ModelTextReader reader(content);
    for (;;) {
      int result = ModelReadStatement(statement, reader);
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
  return TRUE;
}

bool ModelQueryDriverDataFile(HANDLE printer, std::u16string& data_file) {
  auto* driver = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer, 2));
  const bool found = driver && driver->pDataFile;
  if (found) data_file = driver->pDataFile;
  MemFree(driver);
  return found;
}

std::optional<std::u16string> ModelGetDataFileName(HANDLE printer, const WCHAR* known) {
  if (known != nullptr) return std::u16string(winsim::internal::WideView(known));
  std::u16string data_file;
  if (!ModelQueryDriverDataFile(printer, data_file) || data_file.empty()) return std::nullopt;
  return data_file;
}

}  // namespace zema
