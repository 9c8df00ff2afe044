// Devmodes another application hands the settings API: ZEMADrvGetDevmodeEx merges the caller's
// devmode into the handle's settings (request 8) or runs one of the refreshes (rebuild, defaults,
// validate, with their modifiers), and ZEMADrvGetCaps then answers from those settings. Whatever
// the devmode and the request:
// - nothing is read outside the devmode's declared size, nor written outside the caller's
//   buffers (a devmode of this driver's size; a list of the entries a count told);
// - a call answers this driver's devmode size or -1; a devmode handed out has this driver's sizes
//   and no secret, and handed in again (request 8) is handed out again byte for byte;
// - a capability filled answers no more entries than its count told.
//
// Input: byte 0 the request (bits 0-2: 8, 8, 8, 1, 2, 4, 0 or byte 0 whole as it stands; bits
// 4-6 the modifiers on the refreshes), bytes 1-2 the capability asked after it (little-endian,
// modulo 300), then the devmode, padded to the size its header names. The handle's settings are
// put back after every input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "api/api_exports.h"
#include "api_handle.h"
#include "api/api_handles.h"
#include "api/devmode_steps.h"
#include "caps/caps_forms.h"
#include "context/devmode_sizes.h"
#include "devmode/public_layout.h"
#include "driver_fixture.h"

namespace {

using namespace zema;

std::uint32_t Handle() { return fuzzing::ApiHandle(); }

fuzzing::FixedContext& Fixed() {
  static auto* fixed = new fuzzing::FixedContext(DrvApiFindHandle(Handle()));
  return *fixed;
}

// The request an input asks: mostly the caller's devmode merged, else a refresh.
std::int32_t Request(std::uint8_t byte) {
  constexpr std::int32_t kPicks[] = {kRequestApplyInput, kRequestApplyInput, kRequestApplyInput, kRequestRebuild,
                                     kRequestDefaults,   kRequestValidate,   0};
  const int pick = byte & 7;
  if (pick == 7) return static_cast<std::int8_t>(byte);
  const std::int32_t request = kPicks[pick];
  if (request == kRequestApplyInput || request == 0) return request;
  return request | (byte & (kRequestBidi | kRequestNotification | kRequestPresets));
}

// A devmode handed out: this driver's sizes, no secret.
void CheckHandedOut(const std::vector<std::uint8_t>& out) {
  fuzzing::Check(DmSize(out.data()) == DevmodeGetPublicSize() && DmDriverExtra(out.data()) == DevmodeGetPrivateSize(),
                 "a devmode handed out has this driver's sizes");
  Fixed().CheckNoSecret(out.data(), out.size());
}

void Capability(std::uint32_t handle, std::uint32_t number) {
  const std::int32_t count = ZEMADrvGetCaps(handle, number, nullptr);
  const CapsFormRow* form = DrvCapsFormOf(number);
  if (count <= 0 || !form || !DrvCapsIsCounted(form->form) || form->width == 0) return;
  // Exactly the entries told: a fill that writes past them runs into the sanitizer.
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * form->width);
  const std::int32_t filled = ZEMADrvGetCaps(handle, number, entries.data());
  fuzzing::Check(filled <= count, "a capability fills no more entries than its count told");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint32_t handle = Handle();
  fuzzing::FixedContext& fixed = Fixed();
  fixed.Restore();
  const std::int32_t request = Request(data[0]);
  const std::uint32_t number = (data[1] | data[2] << 8) % 300;
  std::vector<std::uint8_t> in(data + 3, data + size);
  // The caller's contract: a devmode has its header fields and is as long as they say.
  if (in.size() < dm::kHeaderBytes) in.resize(dm::kHeaderBytes, 0);
  const std::size_t declared = static_cast<std::size_t>(DmSize(in.data())) + DmDriverExtra(in.data());
  if (declared > in.size()) in.resize(declared, 0);
  in.shrink_to_fit();

  std::vector<std::uint8_t> out(DevmodeGetSize(), 0xA5);
  const std::int32_t answer = ZEMADrvGetDevmodeEx(handle, request, out.data(), in.data());
  fuzzing::Check(answer == -1 || answer == static_cast<std::int32_t>(DevmodeGetSize()),
                 "a devmode call answers this driver's devmode size or -1");
  if (answer > 0) {
    CheckHandedOut(out);
    Capability(handle, number);
    if (request == kRequestApplyInput) {
      std::vector<std::uint8_t> again(out.size(), 0x5A);
      fuzzing::Check(ZEMADrvGetDevmodeEx(handle, kRequestApplyInput, again.data(), out.data()) == answer,
                     "a devmode handed out is taken again");
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (again[i] == out[i]) continue;
        std::fprintf(stderr, "fuzz check failed: handed in again, byte %zu changed: %02x -> %02x\n", i, out[i], again[i]);
        __builtin_trap();
      }
    }
  }
  fixed.Restore();
  return 0;
}
