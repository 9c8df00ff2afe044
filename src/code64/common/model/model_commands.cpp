// Job commands and header texts: the file version, the two library names, command strings,
// the command groups of job, document and page events, and the device-font lists.
#include <cstring>

#include "model/model_statements.h"
#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

// Command groups nest through conditional entries; deeper nesting than this is no model.
constexpr int kMaxBlockDepth = 32;

// The values index command_groups in ModelCommandGroup, so the closing row carries a negative
// number that cannot be taken for an event.
constexpr ModelNameValue kEvents[] = {
    {"JobStart", kJobStart}, {"JobEnd", kJobEnd}, {"PageStart", kPageStart},
    {"PageEnd", kPageEnd},   {"DocReset", kDocReset}, {nullptr, -1}};
// The closing row's 0 is the value at which FillList ends its list.
constexpr ModelNameValue kEntryLabels[] = {{"Command", 1}, {"Type", 2}, {nullptr, 0}};
constexpr ModelNameValue kEntryTypes[] = {
    {"GroupType", 1}, {"StringType", 2}, {"FontType", 4}, {nullptr, 0}};

// Recursive descent over one shared cursor, buffer_.pos: Block fills a list, a "Command" label in
// it leads to Conditional, and that opens the next Block. Each step leaves the cursor where the
// next one goes on reading.
class BlockParser {
 public:
  BlockParser(ModelParseState& state, TokenBuffer& buffer) : state_(state), buffer_(buffer) {}

  // The caller has already consumed the opening brace; FillList consumes the closing one. Null
  // when neither list got an entry, so a block whose then-list is empty is still kept if its
  // else-list has entries.
  std::unique_ptr<CommandBlock> Block(bool conditional) {
    if (++depth_ > kMaxBlockDepth) return nullptr;
    auto block = std::make_unique<CommandBlock>();
    FillList(block->then_entries);
    if (conditional) ReadElse(*block);
    --depth_;
    if (block->then_entries.empty() && block->else_entries.empty()) return nullptr;
    return block;
  }

  // A Judge word, an opening brace and the body; no entry when the brace or the body is
  // missing.
  std::optional<CommandEntry> Conditional() {
    unsigned char stop = 0;
    const char* word = ModelNextToken(buffer_, &stop);
    uint16_t judge = word ? ModelResolveSectionRef(state_, word, kListJudge) : 0;
    // With "Name{" the brace itself ended the word and is already consumed, so `stop` tells of it;
    // with "Name {" it still lies ahead and must be stepped over.
    if (stop != '{') {
      ModelSkipSpace(buffer_);
      if (buffer_.peek() != '{') return std::nullopt;
      ++buffer_.pos;
    }
    // An else part is looked for only when the word resolved to a Judge; with reference 0 the body
    // is read as a plain list.
    auto body = Block(judge != 0);
    if (!body) return std::nullopt;
    body->judge = judge;
    CommandEntry entry;
    entry.kind = kEntryBlock;
    entry.block = std::move(body);
    return entry;
  }

 private:
  // The label word, then everything up to and including the next colon.
  int Label() {
    const char* word = ModelNextToken(buffer_);
    if (word == nullptr) return 0;
    int label = ModelLookupName(kEntryLabels, word);
    if (!ModelSkipPast(buffer_, ':')) return 0;
    return label;
  }

  std::optional<CommandEntry> TypeEntry() {
    const char* word = ModelNextToken(buffer_);
    if (word == nullptr) return std::nullopt;
    CommandEntry entry;
    switch (ModelLookupName(kEntryTypes, word)) {
      case 1: {
        unsigned char stop = 0;
        const char* name = ModelNextToken(buffer_, &stop);
        auto symbol = name ? ModelLookupSymbol(name) : std::nullopt;
        if (!symbol) {
          // The rest of the line goes too, so that its number is not read as the next label. If a
          // newline ended the name, the cursor is already past it, and skipping would lose the
          // following entry.
          if (!ModelIsNewline(stop)) SkipLine();
          return std::nullopt;
        }
        entry.kind = kEntryItem;
        entry.symbol = symbol->symbol;
        if (!ModelIsNewline(stop)) {
          while (ModelIsBlank(buffer_.peek())) ++buffer_.pos;
          // The number is optional and must stand on the same line: only blanks were skipped, so a
          // value on the next line is not taken.
          if (ModelIsDigit(buffer_.peek()) || buffer_.peek() == '-') {
            entry.number = static_cast<int16_t>(ModelNextNumber(buffer_));
          }
        }
        return entry;
      }
      case 2: {
        const char* number = ModelNextToken(buffer_);
        entry.kind = kEntryString;
        entry.string_number = number ? ModelParseSignedNumber(number) : 0;
        // 0 stands for a missing number as well as a written 0, and neither makes an entry.
        if (entry.string_number == 0) return std::nullopt;
        return entry;
      }
      case 4:
        entry.kind = kEntryFonts;
        return entry;
      default:
        return std::nullopt;
    }
  }

  void SkipLine() {
    while (buffer_.peek() != 0 && !ModelIsNewline(buffer_.peek())) ++buffer_.pos;
  }

  // Ends at the closing brace, at the end of the text, or where Label finds no known label with a
  // colon after it.
  void FillList(std::vector<CommandEntry>& list) {
    for (;;) {
      int label = Label();
      if (label == 0) return;
      auto entry = label == 1 ? Conditional() : TypeEntry();
      // A failed entry does not end the list, and entries past the limit are still parsed but
      // dropped, so the cursor goes on towards the closing brace.
      if (entry && list.size() < kMaxListEntries) list.push_back(std::move(*entry));
      ModelSkipSpace(buffer_);
      if (buffer_.peek() == '}') {
        ++buffer_.pos;
        return;
      }
      if (buffer_.peek() == 0) return;
    }
  }

  bool Begins(std::string_view word) const {
    return std::strncmp(buffer_.c_str() + buffer_.pos, word.data(), word.size()) == 0;
  }

  // ElseIf chains one further conditional entry into the else-list; Else fills it with a list.
  void ReadElse(CommandBlock& block) {
    ModelSkipSpace(buffer_);
    // "ElseIf" must be tested first, as "Else" is a prefix of it and would match too.
    if (Begins("ElseIf") && std::strchr(buffer_.c_str() + buffer_.pos, ':') != nullptr) {
      ModelSkipPast(buffer_, ':');
      // The chained entry reads its own else part, so A, ElseIf B, ElseIf C nests: B lies in A's
      // else-list and C in B's. Each link therefore counts towards kMaxBlockDepth.
      if (auto entry = Conditional()) block.else_entries.push_back(std::move(*entry));
    } else if (Begins("Else")) {
      if (ModelSkipPast(buffer_, '{')) FillList(block.else_entries);
    }
  }

  ModelParseState& state_;
  TokenBuffer& buffer_;
  int depth_ = 0;
};

// An IDList of groups, each a quoted name and a number in braces; reading stops at a group
// without a name.
std::vector<FontListEntry> ParseFontList(TokenBuffer& buffer) {
  std::vector<FontListEntry> fonts;
  if (!ModelOpenIdList(buffer)) return fonts;
  while (fonts.size() < kMaxListEntries) {
    ModelSkipSpace(buffer);
    if (buffer.peek() != '{') break;
    ++buffer.pos;
    ModelText name = ModelTakeQuotedHere(buffer);
    if (!name) break;
    // Braced initialisation runs left to right, but the name was taken from the text before this
    // line, so the number read here is the one after it.
    fonts.push_back({ModelNextNumber(buffer), std::move(*name)});
    ModelSkipPast(buffer, '}');
  }
  return fonts;
}

}  // namespace

std::unique_ptr<CommandBlock> ModelParseCommandBlock(ModelParseState& state, TokenBuffer& buffer, bool conditional) {
  return BlockParser(state, buffer).Block(conditional);
}

int ModelFileVersionStatement(ModelParseState& state, ModelStatement& statement) {
  state.file_version = SysAnsiToWide(statement.value.view(), 14);
  return kAccepted;
}

int ModelUiResDllName(ModelParseState& state, ModelStatement& statement) {
  state.ui_res_dll_name = ModelTakeQuotedWide(statement.value);
  return kAccepted;
}

int ModelExcDepDllName(ModelParseState& state, ModelStatement& statement) {
  state.exc_dep_dll_name = ModelTakeQuotedWide(statement.value);
  return kAccepted;
}

int ModelCommandStringStatement(ModelParseState& state, ModelStatement& statement) {
  ModelText text = ModelTakeQuoted(statement.value);
  if (!text) return kRejected;
  CommandString record;
  record.number = ModelParseSignedNumber(statement.option.view());
  // Counts the terminating NUL, so "AB" gives 3. It has to be taken before the text is moved away
  // on the next line.
  record.size = static_cast<uint32_t>(std::strlen(text->c_str()) + 1);
  record.text = std::move(*text);
  state.command_strings.push_back(std::move(record));
  return kAccepted;
}

int ModelCommandGroup(ModelParseState& state, ModelStatement& statement) {
  TokenBuffer& value = statement.value;
  const char* word = ModelNextToken(value);
  if (word == nullptr) return kAccepted;
  int event = ModelLookupName(kEvents, word);
  // An unknown event is accepted and ignored, leaving the groups already read as they are.
  if (event < 0) return kAccepted;
  // A brace written against the event word ended the word and is not seen again.
  ModelSkipSpace(value);
  if (value.peek() != '{') return kAccepted;
  ++value.pos;
  // A later group for the same event replaces the earlier one, even with null when it holds no
  // entries. The outermost group hangs on no Judge, hence no else part.
  state.command_groups[event] = ModelParseCommandBlock(state, value, false);
  return kAccepted;
}

int ModelDeviceFonts(ModelParseState& state, ModelStatement& statement) {
  state.device_fonts = ParseFontList(statement.value);
  return kAccepted;
}

int ModelFontCartridge(ModelParseState& state, ModelStatement& statement) {
  state.font_cartridges = ParseFontList(statement.value);
  return kAccepted;
}

}  // namespace zema
