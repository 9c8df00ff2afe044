// Compiled model caches over arbitrary bytes: a cache file is outside input, so whatever it
// holds is either refused by the image check or safe to relocate and to read with every lookup
// and every condition of the evaluator, on a Western and a Japanese machine. The input is a
// cache file (its trailer is passed over: the hash it carries would refuse nearly every mutation
// before the image check that this target tries) or a bare stored image, of any length.
//
// Seeds: run once with ZEMA_FUZZ_WRITE_SEEDS=<folder> (and ZEMA_SOURCE_DIR) to write the caches
// of the sample models, of the test model of every statement form and of the mini model below,
// and the mini model's cache grown with shared blocks and a shared option list, into the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/common/model/grown_image.h"
#include "code_page_machine.h"
#include "model/model_cache_file.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "model/model_image.h"
#include "model/model_lookup.h"
#include "model/model_parse.h"
#include "model/rule_eval.h"

namespace {

constexpr std::string_view kModel =
    "*FileVersion: 9.01\n"
    "*UIResDLLName: \"ZEMA32us.DLL\"\n"
    "*OpenUI *ZPD_OptionDuplex: Boolean\n*ZPD_OptionDuplex True: \"Yes\"\n*ZPD_OptionDuplex False: \"No\"\n"
    "*DefaultZPD_OptionDuplex: True\n*CloseUI: *ZPD_OptionDuplex\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n*DefaultZPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_A4\n"
    "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"A3\"\n*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
    "*OptionCommand: { \"@PJL SET PAPER=\" \"<0D><0A>\" }\n"
    "*PageMMValue Paper IDS_PAPERSIZE_A4: \"2100 2970\"\n"
    "*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_300DPI IDC_PRESET_RADIO_PORTRAIT \"50 50 2380 3408 2480 3508\"\n"
    "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
    "*OpenUI *ZPD_Tray1PaperSize: Identity *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n*CloseUI: *ZPD_Tray1PaperSize\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
    "*ZPD_IDC_PRESET_CHOICE_SOURCETRAY: IDList { { IDS_SOURCE_TRAY1 \"Tray 1\" } }\n"
    "*SlotPaper Tray IDS_SOURCE_TRAY1: { IDS_PAPERSIZE_A3 IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A5 }\n"
    "*CloseUI: *ZPD_IDC_PRESET_CHOICE_SOURCETRAY\n"
    "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n*CloseUI\n"
    "*OpenUI *ZPD_DeviceName: String\n*StringValue: 31 MultiByte\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_USER_OTHERS_CHOICE_TTF: FontTbl\n"
    "*ZPD_IDC_USER_OTHERS_CHOICE_TTF IDC_USER_TTF_RADIO_TABLE: \"Substitute\"\n"
    "*TTFS Fonts IDC_USER_TTF_RADIO_TABLE: IDList { { \"Arial\" \"Helvetica\" } }\n*CloseUI\n"
    "*DeviceFonts: IDList { { \"Courier\" 1 } }\n"
    "*Judge 1=Many: ZPD_IDC_PRESET_EDIT_COPIES > 4\n"
    "*Judge 2=NoDuplex: ZPD_OptionDuplex == 0\n"
    "*Item 1=PaperRules: { { IDS_PAPERSIZE_A3 NoDuplex Many Many } }\n"
    "*Action 1=One: { { ZPD_IDC_PRESET_EDIT_COPIES 1 } { ZPD_IDD_BASIC 0 } }\n"
    "*Transact 1=Fix: { { Many One } { NULL One } }\n"
    "*AlertAction 1=Answer: { { IDOKBUTTON Fix ZPD_IDD_BASIC ZPD_IDC_PRESET_EDIT_COPIES } }\n"
    "*Alert 1=Warn: { { Many ZPD_DuplexSetMessage MB_ICONSTOP MB_OK AlertAtOnce Answer } }\n"
    "*Exclusive: {\n"
    "  { ZPD_IDC_PRESET_CHOICE_PAPERSIZE NoDuplex Many PaperRules Warn Fix Fix Many }\n"
    "  { ZPD_IDC_PRESET_EDIT_COPIES NULL NoDuplex NULL Warn Fix NULL NULL }\n"
    "}\n"
    "*CommandString 1: \"@PJL JOB<0D><0A>\"\n"
    "*CommandGroup: JobStart {\n  Type : StringType 1\n  Command : Many {\n    Type : FontType\n  } Else {\n"
    "    Type : GroupType ZPD_IDC_PRESET_EDIT_COPIES 0\n  }\n}\n";

// A stored image and where its rule area's tables lie.
struct StoredImage {
  std::vector<uint8_t> bytes;
  zema::ImageRuleTables tables;
};

StoredImage StoredOf(std::string_view text) {
  StoredImage stored;
  stored.bytes = zema::ModelBuildStoredImage(zema::ModelParseText(text), &stored.tables);
  return stored;
}

const StoredImage& BaseImage() {
  static const StoredImage base = StoredOf(kModel);
  return base;
}

zema::DriverContext* Context() {
  static zema::DriverContext* context = zema::ContextCreateFromTemplate();
  return context;
}

// Every query that walks the image, on every node and option.
void ReadEverything(const zema::ModelImage& image) {
  using namespace zema;
  DriverContext* context = Context();
  context->image = &image;
  for (ImageRecord node{&image, image.HeaderRef(image_header::kNodeList)}; node; node = node.Follow(image_node::kNext)) {
    int item = node.U16(image_node::kItemId);
    ModelGetItemDefault(item, context);
    ModelGetOptionCount(item, context);
    ModelFindActiveItemNode(item, context, 3);
    RuleGetItemAlert(node, context);
    RuleRunItemTransact(node, context);
    ImageRecord alert = RuleFindActiveAlert(node.Follow(image_node::kRule).Follow(image_rule::kAlerts), context);
    RuleRunButtonAction(alert, 1, context);
    for (ImageRecord option = ModelGetItemOptions(item, context, nullptr); option;
         option = ModelNodeNextOption(node, option)) {
      int id = ModelNodeGetOptionId(node, option, nullptr);
      ModelNodeIsHidden(context, node, id);
      RuleIsOptionDisabled(node, id, context);
      RuleIsOptionLocked(node, id, context);
      RECT rectangle;
      PaperExtent size;
      ModelGetPaperGeometry(context, &rectangle, &size, id);
    }
  }
  int count = 0;
  ModelGetDeviceFonts(context, &count);
  ModelGetOptionFonts(context, &count);
  ModelGetFontSubstTable(context, &count);
  ModelFindPaperBySize(context, 2100, 2970, true);
  ModelGetUiResDllName(context);
  context->image = nullptr;
}

void WriteSeed(const std::filesystem::path& file, const StoredImage& stored) {
  std::vector<uint8_t> bytes = zema::ModelCacheFileBytes(stored.bytes, stored.tables, {}, u"9.01");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const char* source_dir = std::getenv("ZEMA_SOURCE_DIR");
  for (const char* model : {"data/models/ZEMH3210", "data/models/ZEMH4810", "tests/common/model/ALLFORMS"}) {
    if (source_dir == nullptr) break;
    std::ifstream in(fs::path(source_dir) / (std::string(model) + ".ZCS"), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    WriteSeed(folder / (fs::path(model).filename().string() + ".BCS"), StoredOf(text));
  }
  WriteSeed(folder / "mini.BCS", BaseImage());
  StoredImage grown = BaseImage();
  zema::testing::AddDoublingBlocks(grown.bytes, 24);
  zema::testing::AddNodesSharingOneOptionList(grown.bytes, 64, 64);
  WriteSeed(folder / "mini-shared.BCS", grown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zema::fuzzing::UseCodePage(1252);
  if (const char* folder = std::getenv("ZEMA_FUZZ_WRITE_SEEDS")) {
    WriteSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool cache_file =
      size >= zema::kCacheTrailerSize &&
      zema::ReadField<uint32_t>(data + size - zema::kCacheTrailerSize, zema::cache_trailer::kMagic) == zema::kCacheMagic;
  const size_t image_size = cache_file ? size - zema::kCacheTrailerSize : size;
  // A cache file's trailer gives the bounds of the rule tables; a bare image has none to give,
  // so only one without rules can pass.
  zema::ImageRuleTables tables;
  for (int table = 0; cache_file && table <= zema::kRuleTableCount; ++table) {
    tables.bounds[table] = zema::ReadField<uint32_t>(data + image_size, zema::cache_trailer::kRuleTables + 4 * table);
  }
  auto image = zema::ModelImageFromStored(std::vector<uint8_t>(data, data + image_size), tables);
  if (!image) return 0;
  zema::fuzzing::OnEachCodePage([&] { ReadEverything(*image); });
  return 0;
}
