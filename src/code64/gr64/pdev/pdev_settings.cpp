// The settings a device instance reads once from its context when it is enabled.
#include <algorithm>
#include <cstring>
#include <limits>

#include "context/model_record.h"
#include "items/item_access.h"
#include "model/paper_extent.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "clients/plugin_registry.h"
#include "output/channel_paths.h"
#include "pdev/pdev.h"
#include "text/name_ansi.h"

namespace zema::gr {
namespace {

// Every field takes the item's stored value (1 monochrome and 2 colour for dmColor, dots per
// inch for dmPrintQuality), never the option id the user interface shows for it.
std::int32_t Get(Pdev* pdev, int id) { return static_cast<std::int32_t>(ItemGetValue(pdev->context, id, nullptr)); }

// Rendering intents of the colour transforms.
std::uint32_t PdevMapIntent(std::int32_t option) {
  switch (option) {
    case 1: return 4;  // LCS_GM_IMAGES
    case 2: return 2;  // LCS_GM_GRAPHICS
    case 3: return 8;  // LCS_GM_ABS_COLORIMETRIC
    default: return 1; // LCS_GM_BUSINESS
  }
}

void PdevReadHiddenSwitches(Pdev* pdev) {
  pdev->hidden2_func25 = Get(pdev, item::zdmHidden2Func25);
  pdev->hidden2_func26 = Get(pdev, item::zdmHidden2Func26);
  pdev->hidden2_func27 = Get(pdev, item::zdmHidden2Func27);
  pdev->hidden2_func28 = Get(pdev, item::zdmHidden2Func28);
  pdev->hidden2_func29 = Get(pdev, item::zdmHidden2Func29);
  if (pdev->hidden2_func28) pdev->hidden2_func25 = 1;
  pdev->hidden_func4 = Get(pdev, item::zdmHiddenFunc4);
  pdev->hidden_func15 = (Get(pdev, item::zdmHiddenFunc15) != 0 || (Get(pdev, item::zdmFrontFunc) & 0x80) != 0) ? 1 : 0;
  pdev->hidden_func30 = static_cast<std::int16_t>(Get(pdev, item::zdmHiddenFunc30));
  pdev->hidden_func5 = static_cast<std::int16_t>(Get(pdev, item::zdmHiddenFunc5));
  if (pdev->raster_mode == 0 && pdev->color_process == 0 && Get(pdev, item::zdmHidden2Func9) != 0) pdev->color_process = 2;
  pdev->hidden2_func11 = Get(pdev, item::zdmHidden2Func11);
  pdev->whole_page_bitmap = Get(pdev, item::zdmHidden2Func30);
  pdev->hidden_func18 = Get(pdev, item::zdmHiddenFunc18);
}

void PdevReadColorMatching(Pdev* pdev) {
  pdev->color_matching = static_cast<std::uint8_t>(Get(pdev, item::zdmColorMatching));
  if (pdev->color_matching != 1) return;
  pdev->icm_type = static_cast<std::uint8_t>(Get(pdev, item::zdmICMType));
  pdev->color_mode = static_cast<std::uint8_t>(Get(pdev, item::zdmColorMode));
  pdev->color_mode_image = static_cast<std::uint8_t>(Get(pdev, item::wdmColorModeImage));
  if (!pdev->hidden2_func29) pdev->adjust_mode = static_cast<std::uint8_t>(Get(pdev, item::zdmAdjustMode));
  if (pdev->adjust_mode == 1) {
    pdev->intents[3] = PdevMapIntent(Get(pdev, item::wdmICMIntentImage));
    pdev->intents[1] = PdevMapIntent(Get(pdev, item::wdmICMIntentText));
    pdev->intents[2] = PdevMapIntent(Get(pdev, item::wdmICMIntentLine));
  } else {
    pdev->intents[0] = PdevMapIntent(Get(pdev, item::zdmICMIntent));
  }
}

void PdevReadGeometry(Pdev* pdev) {
  pdev->paper_size = Get(pdev, item::dmPaperSize);
  pdev->physical_size[0] = static_cast<std::uint32_t>(Get(pdev, item::zdmSrcPaperWidthDot));
  pdev->physical_size[1] = static_cast<std::uint32_t>(Get(pdev, item::zdmSrcPaperLengthDot));
  PaperExtent extent;
  if (ModelGetPaperExtent(pdev->context, &extent)) {
    pdev->paper_extent[0] = static_cast<std::uint32_t>(extent.width);
    pdev->paper_extent[1] = static_cast<std::uint32_t>(extent.length);
  }
  pdev->printable_size[0] = Get(pdev, item::zdmSrcPaperPrnWidthDot);
  pdev->printable_size[1] = Get(pdev, item::zdmSrcPaperPrnLengthDot);
  if (pdev->resolution != 0) {
    for (int i = 0; i < 2; ++i)
      pdev->printable_size_tenth_mm[i] =
          static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{pdev->printable_size[i]} * 254 / pdev->resolution,
                                                             std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
  }
  pdev->offset[0] = Get(pdev, item::zdmSrcXOffset);
  pdev->offset[1] = Get(pdev, item::zdmSrcYOffset);
}

// The resolution the page is laid out for. The page's pixels and the job text follow the model's
// resolution item, which the devmode merge holds to a resolution the model has, while
// dmPrintQuality keeps whatever the application asked (1200, 150 or 7 on a 600-dpi model); so the
// resolution item's value wins, and the page, GDIINFO and the job text agree. Without it,
// dmPrintQuality, and 600 when that is 0.
std::uint16_t PdevReadResolution(Pdev* pdev) {
  const std::int32_t laid_out = Get(pdev, item::zdmDstResolutionW);
  if (ItemFind(pdev->context, item::zdmDstResolutionW) && laid_out > 0 && laid_out <= 0xFFFF)
    return static_cast<std::uint16_t>(laid_out);
  const std::int32_t quality = Get(pdev, item::dmPrintQuality);
  return static_cast<std::uint16_t>(quality > 0 && quality <= 0xFFFF ? quality : 600);
}

// The output-filter plug-ins of the driver folder (an empty folder when it cannot be found):
// with one listed, the stream goes through a filter; any filter that forces raw output turns
// EMF spooling off for the instance.
void PdevFindOutputFilters(Pdev* pdev) {
  char16_t folder[MAX_PATH] = {};
  if (!SysGetDriverFolder(pdev, pdev->printer, MAX_PATH, folder)) folder[0] = 0;
  char ansi[MAX_PATH] = {};
  TextNameToAnsi(ansi, MAX_PATH, folder, MAX_PATH, MAX_PATH - 1);
  pdev->filter_plugins = PluginEnumerate(kPluginCategoryFilter, ansi);
  pdev->filter_active = pdev->filter_plugins ? 1 : 0;
  pdev->filter_force_raw = 0;
  for (int i = 0; pdev->filter_plugins && i < pdev->filter_plugins->count; ++i)
    if (pdev->filter_plugins->records[i]->force_raw) pdev->filter_force_raw = 1;
}

}  // namespace

// The TrueType setting's third option prints the faces the substitution table pairs in their
// device fonts.
void PdevReadFontSubstitution(Pdev* pdev) {
  constexpr std::int32_t kTableOption = 3;
  pdev->tt_substitution = Get(pdev, item::zdmTTFont) == kTableOption ? 1 : 0;
  pdev->font_pairs = reinterpret_cast<const FontSubstEntry*>(ItemGetValue(pdev->context, item::zdmFontTable, nullptr));
  pdev->font_pair_count = pdev->font_pairs ? Get(pdev, item::zdmFontTableNum) : 0;
  if (pdev->font_pair_count < 0) pdev->font_pair_count = 0;
}

void PdevReadSettings(Pdev* pdev) {
  pdev->flags = 0;
  pdev->page_count = 0;
  pdev->resolution = PdevReadResolution(pdev);
  pdev->orientation = static_cast<std::int16_t>(Get(pdev, item::dmOrientation));
  pdev->color_process = static_cast<std::int16_t>(Get(pdev, item::zdmColorProcess));
  pdev->raster_mode = static_cast<std::uint32_t>(Get(pdev, item::zdmImagePrint));
  pdev->language = static_cast<std::int16_t>(Get(pdev, item::zdmLanguageID));
  pdev->quillet_mode = static_cast<std::int16_t>(Get(pdev, item::kJobBindingMode) & 1);
  if (pdev->quillet_mode) pdev->raster_mode = 0;
  pdev->machine_color = Get(pdev, item::zdmMachineTypeColor);
  pdev->emf_spool = Get(pdev, item::zdmExtOutputEMFSpool);
  pdev->color = Get(pdev, item::dmColor);
  pdev->copies = static_cast<std::int16_t>(Get(pdev, item::dmCopies));

  PdevReadHiddenSwitches(pdev);
  PdevReadColorMatching(pdev);

  pdev->print_area = static_cast<std::int16_t>(Get(pdev, item::zdmExtPrintArea));
  pdev->scale_or_nup = (Get(pdev, item::zdmFuncSelectScale) != 0 || Get(pdev, item::zdmFuncSelectNup) != 0) ? 1 : 0;
  pdev->text_bitmap = Get(pdev, item::zdmQualityFuncTextBitmap) != 0 ? 1 : 0;
  pdev->print_method = Get(pdev, item::zdmPrnMethod);
  pdev->take_over = Get(pdev, item::zdmPrnFuncTakeOver) != 0 ? 1 : 0;
  pdev->driver_type1 = Get(pdev, item::zdmDriverType) == 1 ? 1 : 0;
  pdev->print_method7 = pdev->print_method == 7 ? 1 : 0;
  // Only a vector page shows whether it drew anything: in raster mode GDI draws into the page's
  // bitmap without a call to the instance.
  pdev->skip_blank_pages = pdev->raster_mode == 0 && Get(pdev, item::zdmExtOutput2WhitePaperSuppress) != 0 &&
                                   Get(pdev, item::zdmExtOutputWhitePaper) == 0
                               ? 1
                               : 0;
  pdev->split_bitmaps = (pdev->print_method7 || pdev->print_method == 5 || pdev->scale_or_nup) ? 0 : 1;

  pdev->char_process_level = pdev->hidden2_func25 ? 2 : 3;
  PdevReadFontSubstitution(pdev);
  pdev->spl_library_name = ModelGetContextRecord(pdev->context).spooler_library;
  PdevReadGeometry(pdev);
  pdev->no_device_fonts = 1;
  PdevFindOutputFilters(pdev);
  pdev->channel.pdev = pdev;
}

}  // namespace zema::gr
