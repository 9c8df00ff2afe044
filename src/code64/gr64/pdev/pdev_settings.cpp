// The settings a device instance reads once from its context when it is enabled.
#include <cstring>

#include "context/model_record.h"
#include "items/item_access.h"
#include "model/model_lookup.h"
#include "pdev/gr_items.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

std::int32_t Get(Pdev* pdev, int id) { return ItemGetUiValue(pdev->context, id, nullptr); }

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
  pdev->hidden2_func25 = Get(pdev, item::kHidden2Func25);
  pdev->hidden2_func26 = Get(pdev, item::kHidden2Func26);
  pdev->hidden2_func27 = Get(pdev, item::kHidden2Func27);
  pdev->hidden2_func28 = Get(pdev, item::kHidden2Func28);
  pdev->hidden2_func29 = Get(pdev, item::kHidden2Func29);
  if (pdev->hidden2_func28) pdev->hidden2_func25 = 1;
  pdev->hidden_func4 = Get(pdev, item::kHiddenFunc4);
  pdev->hidden_func15 = (Get(pdev, item::kHiddenFunc15) != 0 || (Get(pdev, item::kFrontFunc) & 0x80) != 0) ? 1 : 0;
  pdev->hidden_func30 = static_cast<std::int16_t>(Get(pdev, item::kHiddenFunc30));
  pdev->hidden_func5 = static_cast<std::int16_t>(Get(pdev, item::kHiddenFunc5));
  if (pdev->raster_mode == 0 && pdev->color_process == 0 && Get(pdev, item::kHidden2Func9) != 0) pdev->color_process = 2;
  pdev->hidden2_func11 = Get(pdev, item::kHidden2Func11);
  pdev->whole_page_bitmap = Get(pdev, item::kHidden2Func30);
  pdev->hidden_func18 = Get(pdev, item::kHiddenFunc18);
}

void PdevReadColorMatching(Pdev* pdev) {
  pdev->color_matching = static_cast<std::uint8_t>(Get(pdev, item::kColorMatching));
  if (pdev->color_matching != 1) return;
  pdev->icm_type = static_cast<std::uint8_t>(Get(pdev, item::kIcmType));
  pdev->color_mode = static_cast<std::uint8_t>(Get(pdev, item::kColorMode));
  pdev->color_mode_image = static_cast<std::uint8_t>(Get(pdev, item::kColorModeImage));
  if (!pdev->hidden2_func29) pdev->adjust_mode = static_cast<std::uint8_t>(Get(pdev, item::kAdjustMode));
  if (pdev->adjust_mode == 1) {
    pdev->intents[3] = PdevMapIntent(Get(pdev, item::kIcmIntentImage));
    pdev->intents[1] = PdevMapIntent(Get(pdev, item::kIcmIntentText));
    pdev->intents[2] = PdevMapIntent(Get(pdev, item::kIcmIntentLine));
  } else {
    pdev->intents[0] = PdevMapIntent(Get(pdev, item::kIcmIntent));
  }
}

void PdevReadGeometry(Pdev* pdev) {
  pdev->paper_size = Get(pdev, item::kPaperSize);
  pdev->physical_size[0] = static_cast<std::uint32_t>(Get(pdev, item::kSrcPaperWidthDot));
  pdev->physical_size[1] = static_cast<std::uint32_t>(Get(pdev, item::kSrcPaperLengthDot));
  PaperExtent extent;
  if (ModelGetPaperExtentByItem(pdev->context, &extent, item::kPaperSize)) {
    pdev->paper_extent[0] = static_cast<std::uint32_t>(extent.width);
    pdev->paper_extent[1] = static_cast<std::uint32_t>(extent.length);
  }
  pdev->printable_size[0] = Get(pdev, item::kSrcPaperPrnWidthDot);
  pdev->printable_size[1] = Get(pdev, item::kSrcPaperPrnLengthDot);
  if (pdev->resolution != 0) {
    for (int i = 0; i < 2; ++i)
      pdev->printable_size_tenth_mm[i] =
          static_cast<std::int32_t>(std::int64_t{pdev->printable_size[i]} * 254 / pdev->resolution);
  }
  pdev->offset[0] = Get(pdev, item::kSrcXOffset);
  pdev->offset[1] = Get(pdev, item::kSrcYOffset);
}

}  // namespace

void PdevReadSettings(Pdev* pdev) {
  pdev->flags = 0;
  pdev->page_count = 0;
  const std::int32_t quality = Get(pdev, item::kPrintQuality);
  pdev->resolution = static_cast<std::uint16_t>(quality != 0 ? quality : 600);
  pdev->orientation = static_cast<std::int16_t>(Get(pdev, item::kOrientation));
  pdev->color_process = static_cast<std::int16_t>(Get(pdev, item::kColorProcess));
  pdev->raster_mode = static_cast<std::uint32_t>(Get(pdev, item::kImagePrint));
  pdev->language = static_cast<std::int16_t>(Get(pdev, item::kLanguageId));
  pdev->quillet_mode = static_cast<std::int16_t>(Get(pdev, item::kQuillet) & 1);
  if (pdev->quillet_mode) pdev->raster_mode = 0;
  pdev->machine_color = Get(pdev, item::kMachineTypeColor);
  pdev->emf_spool = Get(pdev, item::kExtOutputEmfSpool);
  pdev->color = Get(pdev, item::kColor);
  pdev->copies = static_cast<std::int16_t>(Get(pdev, item::kCopies));

  PdevReadHiddenSwitches(pdev);
  PdevReadColorMatching(pdev);

  pdev->print_area = static_cast<std::int16_t>(Get(pdev, item::kExtPrintArea));
  pdev->scale_or_nup = (Get(pdev, item::kFuncSelectScale) != 0 || Get(pdev, item::kFuncSelectNup) != 0) ? 1 : 0;
  pdev->text_bitmap = Get(pdev, item::kQualityFuncTextBitmap) != 0 ? 1 : 0;
  pdev->print_method = Get(pdev, item::kPrnMethod);
  pdev->take_over = Get(pdev, item::kPrnFuncTakeOver) != 0 ? 1 : 0;
  pdev->driver_type1 = Get(pdev, item::kDriverType) == 1 ? 1 : 0;
  pdev->print_method7 = pdev->print_method == 7 ? 1 : 0;
  pdev->split_bitmaps = (pdev->print_method7 || pdev->print_method == 5 || pdev->scale_or_nup) ? 0 : 1;

  pdev->char_process_level = pdev->hidden2_func25 ? 2 : 3;
  pdev->spl_library_name = ModelGetContextRecord(pdev->context).spooler_library;
  PdevReadGeometry(pdev);
  pdev->no_device_fonts = 1;
  // Output-filter plug-ins come from the plug-in registry; without one the spooler-side library
  // receives the stream directly.
  pdev->filter_active = 0;
  pdev->filter_force_raw = 0;
  pdev->channel.pdev = pdev;
}

}  // namespace zema::gr
