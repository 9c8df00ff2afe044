// The DC_ dispatch. Answers fixed by the compiled-in model come from the template without opening
// anything; duplex, colour and N-up read the printer's data and default devmode; the lists and
// the answers that depend on a document's settings open a context, merge the caller's devmode
// and ask the settings core. Contexts go back to the capability cache so that a burst of
// questions for one printer reuses one.
#include "caps/device_caps.h"

#include <cstdint>

#include "caps/context_caps.h"
#include "caps/printer_caps.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/caps_lists.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "entry/entry_frame.h"
#include "items/item_ids.h"
#include "storage/admin_locks.h"

namespace zema::ui {
namespace {

constexpr DWORD kFailed = GDI_ERROR;
constexpr std::uint32_t kMergeForCaps = kMergeCapabilities | kMergeInBuffer;
constexpr DWORD kPrintRateUnitPpm = 1;

DWORD Answer(std::int32_t value) { return static_cast<DWORD>(value); }
DWORD Low16(std::uint32_t value) { return value & 0xFFFF; }

// The codes answered from a context; the rest need none.
bool NeedsContext(WORD code) {
  switch (code) {
    case DC_FIELDS: case DC_PAPERS: case DC_PAPERSIZE: case DC_BINS: case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS: case DC_TRUETYPE: case DC_PAPERNAMES: case DC_BINADJUST:
    case DC_EMF_COMPLIANT: case DC_DATATYPE_PRODUCED: case DC_COLLATE: case DC_MEDIAREADY: case DC_STAPLE:
      return true;
    default:
      return false;
  }
}

// DC_TRUETYPE and DC_DATATYPE_PRODUCED read the printer's own settings, whatever the document.
bool MergesDevmode(WORD code) { return code != DC_TRUETYPE && code != DC_DATATYPE_PRODUCED; }

DWORD FromOpenContext(DriverContext* context, WORD code, void* output) {
  switch (code) {
    case DC_FIELDS:
      return context->working_devmode ? DmFields(context->working_devmode) : kFailed;
    case DC_PAPERS:
      return Answer(DevmodeCapsPapers(context, static_cast<std::uint16_t*>(output)));
    case DC_PAPERSIZE:
      return Answer(DevmodeCapsPaperSizes(context, static_cast<std::int32_t*>(output)));
    case DC_BINS:
      return Answer(DevmodeCapsBins(context, static_cast<std::uint16_t*>(output)));
    case DC_BINNAMES:
      return Answer(DevmodeCapsBinNames(context, static_cast<char16_t*>(output), kBinNameChars));
    case DC_ENUMRESOLUTIONS:
      return Answer(DevmodeCapsResolutions(context, static_cast<std::int32_t*>(output)));
    case DC_TRUETYPE:
      return Answer(CapsTrueType(context));
    case DC_PAPERNAMES:
      return Answer(DevmodeCapsPaperNames(context, static_cast<char16_t*>(output), kPaperNameChars));
    case DC_COLLATE:
      return Answer(CapsCollate(context));
    case DC_MEDIAREADY:
      return Answer(CapsMediaReady(context, static_cast<char16_t*>(output)));
    case DC_STAPLE:
      return Answer(CapsStaple(context));
    default:
      return kFailed;  // bin adjustment, EMF and data types: not offered
  }
}

DWORD CapsFromContext(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode) {
  UiEntryFrame frame(printer);
  if (!frame.info().printer_info) return kFailed;
  if (frame.UserSetup(kUserSetupQuiet, true) != 1) return kFailed;
  DriverContext* context = frame.Open(kClassCapabilities);
  if (!context) return kFailed;
  DWORD answer = kFailed;
  if (!MergesDevmode(code) ||
      DevmodeValidateAndMerge(context, reinterpret_cast<const std::uint8_t*>(devmode), kMergeForCaps))
    answer = FromOpenContext(context, code, output);
  frame.Close(kReleaseCache1);
  return answer;
}

}  // namespace

DWORD UiDeviceCapabilities(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode) {
  if (code == 0 || code > DC_NUP) return kFailed;
  if (NeedsContext(code)) return CapsFromContext(printer, code, output, devmode);
  const ModelRecord& model = ModelGetContextRecord(ModelGetTemplate());
  switch (code) {
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
      // The extent travels in the answer alone: the protocol gives these codes no buffer.
      return DevmodeCapsExtent(const_cast<DriverContext*>(ModelGetTemplate()), nullptr, code);
    case DC_DUPLEX:
      return Answer(CapsDuplex(printer));
    case DC_SIZE:
      return Low16(DevmodeGetPublicSize());
    case DC_EXTRA:
      return Low16(DevmodeGetSize() - DevmodeGetPublicSize());
    case DC_VERSION:
      return model.spec_version;
    case DC_DRIVER:
      return model.driver_version;
    case DC_FILEDEPENDENCIES:
      return 0;
    case DC_ORIENTATION:
      return Answer(ModelGetLandscapeAngle(const_cast<DriverContext*>(ModelGetTemplate())));
    case DC_COPIES:
      return Answer(model.max_copies);
    case DC_PERSONALITY:
      return Answer(CapsPersonality(static_cast<char16_t*>(output)));
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM:
      return Answer(CapsPrintRatePpm(printer));
    case DC_PRINTRATEUNIT:
      return kPrintRateUnitPpm;
    case DC_COLORDEVICE:
      return Answer(CapsColorDevice(printer));
    case DC_NUP: {
      std::uint8_t lock = 0;
      PrnDataReadLockInfoBit(printer, &lock, item::zdmLock000InfoBitDefault);
      return Answer(CapsNup(printer, lock, static_cast<std::int32_t*>(output)));
    }
    default:
      return kFailed;  // maker, model and printer memory are not told
  }
}

}  // namespace zema::ui
