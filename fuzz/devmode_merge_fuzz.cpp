// Devmodes handed in from outside, through the merge pipeline and the layout conversions: any
// bytes, and valid devmodes of the sample printer with fields, sizes, the private header and the
// item areas overwritten. Whatever comes in, nothing is read or written out of bounds and the
// working devmode that results is this model's, of its own size, with a valid private part; it
// merges again to itself (a second merge changes nothing), and a conversion the driver hands out
// holds no secret item.
//
// Input: byte 0 picks the form. Even: the rest is a devmode as it is. Odd: the rest is a list of
// patches {offset (2 bytes), value} applied to the printer's own devmode, whose last two bytes of
// input (when present) give its length up to 2 kB past the driver's size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devmode/caps_lists.h"
#include "devmode/devmode_convert.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "driver_fixture.h"

namespace {

using namespace zema;
using fuzzing::Check;

fuzzing::FixedContext& Fixed() {
  static auto* fixed = new fuzzing::FixedContext();
  return *fixed;
}

void CheckResult(DriverContext* context) {
  const std::uint8_t* w = context->working_devmode;
  Check(DmSize(w) == DevmodeGetPublicSize(), "public size");
  Check(DmDriverExtra(w) == DevmodeGetPrivateSize(), "private size");
  Check(DevmodeIsSameModelAndSize(w), "same model and size");
  Check(DevmodeIsPrivateValid(w, context), "valid private part");
  Check(ReadU16(w, 363) == DevmodeGetSize(), "size in the private header");
}

const std::uint32_t kFlags[] = {0x04000008, 0x0400000A, 0x08000008, 0x01000008, 0x10000008, 0x0408000C,
                                0x02000004, 0x22000008};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzzing::FixedContext& fixed = Fixed();
  fixed.Restore();
  DriverContext* context = fixed.get();
  const std::uint8_t form = data[0];
  std::vector<std::uint8_t> devmode;
  if (form % 2 == 0) {
    devmode.assign(data + 1, data + size);
  } else {
    std::size_t length = DevmodeGetSize();
    const std::uint8_t* patches = data + 1;
    std::size_t patch_bytes = size - 1;
    if (patch_bytes >= 2) {
      length = DevmodeGetSize() + (ReadU16(patches + patch_bytes - 2, 0) % 2048);
      patch_bytes -= 2;
    }
    devmode.assign(length, 0);
    std::memcpy(devmode.data(), context->working_devmode, DevmodeGetSize());
    for (std::size_t i = 0; i + 3 <= patch_bytes; i += 3)
      devmode[ReadU16(patches + i, 0) % length] = patches[i + 2];
  }
  const auto input_size = static_cast<std::uint32_t>(devmode.size());
  const std::uint32_t flags = kFlags[(form >> 1) % (sizeof kFlags / sizeof kFlags[0])];

  // The pipeline, bounded by what the caller really has.
  DevmodeValidateAndMerge(context, devmode.empty() ? nullptr : devmode.data(), flags, input_size);
  CheckResult(context);
  if (flags & kMergeInBuffer) fixed.CheckMergesToItself(context->working_devmode, flags);

  // The conversions: every target is this driver's layout in a buffer of exactly its size.
  if (devmode.size() >= dm::kHeaderBytes &&
      static_cast<std::size_t>(DmSize(devmode.data())) + DmDriverExtra(devmode.data()) <= devmode.size()) {
    std::vector<std::uint8_t> target(context->working_devmode, context->working_devmode + DevmodeGetSize());
    DevmodeConvert(devmode.data(), target.data());
    for (DWORD mode : {1u, 2u, 4u}) {
      std::vector<std::uint8_t> out(target);
      DWORD out_size = static_cast<DWORD>(out.size());
      // The driver's default is kept by the spooler as the printer's: it holds no secret item. A
      // converted devmode keeps what its job needs.
      if (DevmodeConvertCore(u"Zema Sample", devmode.data(), out.data(), &out_size, mode) && mode == CDM_DRIVER_DEFAULT)
        fixed.CheckNoSecret(out.data(), std::min<std::size_t>(out_size, out.size()));
    }
    std::vector<std::uint8_t> out(DevmodeGetSize(), 0);
    if (DmSize(devmode.data()) <= DevmodeGetPublicSize() && DmDriverExtra(devmode.data()) <= DevmodeGetPrivateSize())
      DevmodeMerge(context->working_devmode, devmode.data(), out.data(), context);
  }
  DevmodeCapsIsColorDevice(form, devmode.size() >= dm::kHeaderBytes &&
                                         static_cast<std::size_t>(DmSize(devmode.data())) + DmDriverExtra(devmode.data()) <=
                                             devmode.size()
                                     ? devmode.data()
                                     : nullptr);
  return 0;
}
