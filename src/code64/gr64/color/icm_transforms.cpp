// The colour-transform entries and the translation of the record encoders. The colour work is
// the system's colour management; the driver chooses the transforms and their intents.
#include "color/icm_transforms.h"

#include <cstring>

#include "dlist/records.h"
#include "entry/gr_entries.h"
#include "winsim/files.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

// Kept apart from the real modes: IcmMatchesBitmaps reads this value as matching switched off.
constexpr std::uint32_t kNoColorMode = 0xFF;
constexpr std::uint8_t kColorsText = 0x40;
constexpr std::uint8_t kColorsFinal = 0x80;

// The same test guards making and deleting the slots, and IcmMatchesColors includes both its
// conditions.
bool MakesIntentTransforms(const Pdev* pdev) { return pdev->icm_type == 1 && pdev->hidden2_func29 == 0; }

// Unless adjust_mode is 1, the kind is ignored and the general slot serves. A slot that was not
// filled is null, which IcmTranslate turns into false.
HTRANSFORM TransformOf(const Pdev* pdev, int kind) {
  if (pdev->adjust_mode != 1) return pdev->intent_transforms[kIcmSlotGeneral];
  switch (kind) {
    case kIcmImage: return pdev->intent_transforms[kIcmSlotImage];
    case kIcmText: return pdev->intent_transforms[kIcmSlotText];
    case kIcmLine: return pdev->intent_transforms[kIcmSlotLine];
    default: return pdev->icm_transform;
  }
}

// Progress callback of TranslateBitmapBits; returning FALSE would cancel the translation.
BOOL WINAPI KeepGoing(ULONG, ULONG, LPARAM) { return TRUE; }

// Takes the handle by reference, so the slot is null afterwards and a second call does nothing.
void Delete(HTRANSFORM& transform) {
  if (transform) DeleteColorTransform(transform);
  transform = nullptr;
}

}  // namespace

bool IcmMatchesColors(const Pdev* pdev) {
  return pdev->print_method != 5 && pdev->print_method7 == 0 && pdev->color == 2 && pdev->color_matching == 1 &&
         pdev->icm_type == 1 && pdev->hidden2_func29 == 0;
}

bool IcmMatchesBitmaps(const Pdev* pdev) {
  if (!IcmMatchesColors(pdev)) return false;
  return pdev->adjust_mode == 1 ? pdev->color_mode_image != kNoColorMode : pdev->color_mode != kNoColorMode;
}

bool IcmTranslate(Pdev* pdev, void* bits, BMFORMAT format, DWORD pixels_per_row, DWORD rows, void* output, int kind) {
  const HTRANSFORM transform = TransformOf(pdev, kind);
  if (!transform || !bits) return false;
  // Rows of three-byte pixels, each rounded up to four bytes: five pixels give 15 + 3 = 18, cut to
  // 16 bytes a row.
  const std::size_t bytes = std::size_t{(pixels_per_row * 3 + 3) & ~3u} * rows;
  void* target = output ? output : PdevPoolAlloc(pdev->pool, bytes);
  if (!target) return false;
  const BOOL done = TranslateBitmapBits(transform, bits, format, pixels_per_row, rows, 0, target, format, 0, KeepGoing, 0);
  if (!output) {
    // Copied back only after success, so a failed translation in place leaves the caller's colours
    // untouched.
    if (done) std::memcpy(bits, target, bytes);
    PdevPoolFree(pdev->pool, target);
  }
  return done != FALSE;
}

bool IcmMatchColorRecord(Pdev* pdev, ColorRecord* record) {
  if (!IcmMatchesColors(pdev) || (record->flags & kColorsFinal)) return false;
  std::uint32_t* colors[3] = {&record->first, nullptr, nullptr};
  DWORD count = 1;
  // The colours present are packed without gaps: with only flag 0x10 set, extra becomes the second
  // triplet, and the same pointer list later takes the results back.
  if (record->flags & 0x08) colors[count++] = &record->second;
  if (record->flags & 0x10) colors[count++] = &record->extra;
  // Three triplets fill 9 bytes, but the output row is padded to 12.
  std::uint8_t in[9] = {}, out[12] = {};
  // Low byte first gives blue, green, red: 0x00112233 becomes 33 22 11.
  for (DWORD i = 0; i < count; ++i)
    for (int b = 0; b < 3; ++b) in[3 * i + b] = static_cast<std::uint8_t>(*colors[i] >> (8 * b));
  if (!IcmTranslate(pdev, in, BM_BGRTRIPLETS, count, 1, out, (record->flags & kColorsText) ? kIcmText : kIcmLine))
    return false;
  for (DWORD i = 0; i < count; ++i)
    *colors[i] = std::uint32_t{out[3 * i]} | std::uint32_t{out[3 * i + 1]} << 8 | std::uint32_t{out[3 * i + 2]} << 16;
  // Set once the results are stored, because a second call would otherwise translate colours that
  // are already matched.
  record->flags |= kColorsFinal;
  return true;
}

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPVOID color_space, PVOID, ULONG, PVOID dest_profile,
                                           ULONG dest_size, PVOID, ULONG, DWORD) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return nullptr;
  // Cleared before the first step that can fail, so an early return leaves null transforms and
  // IcmTranslate reports false.
  pdev->icm_transform = nullptr;
  for (HTRANSFORM& transform : pdev->intent_transforms) transform = nullptr;
  PROFILE profile{PROFILE_MEMBUFFER, dest_profile, dest_size};
  pdev->icm_dest_profile = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!pdev->icm_dest_profile || !color_space) return nullptr;
  auto* space = static_cast<LOGCOLORSPACEW*>(color_space);
  pdev->icm_transform = CreateColorTransformW(space, pdev->icm_dest_profile, nullptr, BEST_MODE);
  if (MakesIntentTransforms(pdev)) {
    LOGCOLORSPACEW copy;
    // Works on a copy because make changes lcsIntent for each slot, while the caller's colour
    // space stays as given.
    std::memcpy(&copy, space, sizeof copy);
    const auto make = [&](IcmSlot slot, std::uint32_t intent) {
      copy.lcsIntent = static_cast<LONG>(intent);
      pdev->intent_transforms[slot] = CreateColorTransformW(&copy, pdev->icm_dest_profile, nullptr, BEST_MODE);
    };
    if (pdev->adjust_mode == 1) {
      // The intents are not in slot order: intents[3] goes to slot 0, while intents[0] goes to
      // slot 3. A transform that cannot be made leaves its slot null and does not change the
      // returned handle.
      make(kIcmSlotImage, pdev->intents[3]);
      make(kIcmSlotText, pdev->intents[1]);
      make(kIcmSlotLine, pdev->intents[2]);
    } else {
      make(kIcmSlotGeneral, pdev->intents[0]);
    }
  }
  return pdev->icm_transform;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return FALSE;
  if (transform) DeleteColorTransform(transform);
  // The instance keeps no handle it has given back, so no encoder translates with a dead one.
  if (transform == pdev->icm_transform) pdev->icm_transform = nullptr;
  // Chooses the slots by the same conditions as at creation.
  if (MakesIntentTransforms(pdev)) {
    if (pdev->adjust_mode == 1) {
      Delete(pdev->intent_transforms[kIcmSlotImage]);
      Delete(pdev->intent_transforms[kIcmSlotText]);
      Delete(pdev->intent_transforms[kIcmSlotLine]);
    } else {
      Delete(pdev->intent_transforms[kIcmSlotGeneral]);
    }
  }
  if (pdev->icm_dest_profile) CloseColorProfile(pdev->icm_dest_profile);
  pdev->icm_dest_profile = nullptr;
  return TRUE;
}

}  // namespace zema::gr
