// The parse of a whole model-description file into its parse tree, the quick pass that reads
// only its file version, and the way from a printer to its driver data file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_bytes.h"
#include "model/model_tree.h"
#include "winsim/types.h"

namespace zema {

// What a parse met besides accepted statements: where each dropped statement ended (byte
// offset) and its keyword, and why (kReadSyntax for a syntax error, kRejected for a statement
// its handler refused or whose keyword is unknown).
struct ModelParseReport {
  struct Dropped {
    uint32_t offset = 0;
    int reason = 0;
    std::string keyword;
  };
  uint32_t accepted = 0;
  std::vector<Dropped> dropped;
  // What ended a failed parse (a ModelReadResult: kReadCutOff, kReadNoMemory, kReadTooLarge);
  // 0 when the parse succeeded or the text could not be read.
  int failure = 0;
};

// Parses a model-description text. Null when memory runs out or the text is cut off inside an
// open quoted string, parenthesis or brace; dropped statements do not fail the parse.
std::unique_ptr<ModelParseState> ModelParseText(std::string_view text, ModelParseReport* report = nullptr);

// Parses the file at a Windows path; null also when it cannot be read or is empty.
std::unique_ptr<ModelParseState> ModelParseFile(std::u16string_view path, ModelParseReport* report = nullptr);

// The whole content of a model file, read once. False when it cannot be opened, is empty, or is
// larger than any model file may be.
bool ModelReadWholeFile(std::u16string_view path, std::string& content);
// The same from the current position of a file already open for reading.
bool ModelReadOpenFile(HANDLE file, std::string& content);
bool ModelReadOpenFile(HANDLE file, ModelTextBytes& content);
constexpr size_t kMaxModelFileSize = 64u * 1024u * 1024u;

// Copies the raw value of the first FileVersion statement, converted to UTF-16 and cut to 14
// characters, into `version` (at least 15 characters). Leaves it as it was when there is none
// or the file cannot be read. Always TRUE.
BOOL ModelReadFileVersion(std::u16string_view path, WCHAR* version);
// The same for a model text already read.
void ModelFileVersionOfText(std::string_view content, WCHAR* version);

// The printer driver's data file: `known` when given, else the driver's pDataFile as the
// spooler reports it. None on any failure.
std::optional<std::u16string> ModelGetDataFileName(HANDLE printer, const WCHAR* known);

// Where the spooler hands the model over: pDataFile of the printer's driver (level-2 driver information in the
// default environment). False when the spooler cannot tell.
bool ModelQueryDriverDataFile(HANDLE printer, std::u16string& data_file);

}  // namespace zema
