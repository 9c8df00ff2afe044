// Collation as an application meets it: the sample printer sorts copies, so it says so through
// DeviceCapabilitiesW, keeps an application's collate choice through DocumentPropertiesW, and
// the job printed with that devmode tells the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
namespace {

class Collation : public testing::SheetPrinter {
 protected:
  static LPWSTR Name() { return const_cast<LPWSTR>(testing::kSamplePrinter); }

  // The devmode DocumentPropertiesW hands back for `in` (the printer's default without one).
  std::vector<BYTE> Properties(const std::vector<BYTE>* in) {
    const LONG size = DocumentPropertiesW(nullptr, printer_, Name(), nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(static_cast<std::size_t>(size > 0 ? size : 0));
    auto* in_devmode = in ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in->data())) : nullptr;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), reinterpret_cast<PDEVMODEW>(out.data()), in_devmode,
                                  DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    return out;
  }
  static DEVMODEW& Public(std::vector<BYTE>& devmode) { return *reinterpret_cast<DEVMODEW*>(devmode.data()); }
};

TEST_F(Collation, IsOfferedKeptAndPrinted) {
  EXPECT_EQ(DeviceCapabilitiesW(testing::kSamplePrinter, nullptr, DC_COLLATE, nullptr, nullptr), 1);
  EXPECT_NE(DeviceCapabilitiesW(testing::kSamplePrinter, nullptr, DC_FIELDS, nullptr, nullptr) & DM_COLLATE, 0);
  std::string texts[2];
  for (const short collate : {short{DMCOLLATE_TRUE}, short{DMCOLLATE_FALSE}}) {
    SCOPED_TRACE(collate);
    std::vector<BYTE> asked = Properties(nullptr);
    Public(asked).dmFields |= DM_COLLATE;
    Public(asked).dmCollate = collate;
    std::vector<BYTE> kept = Properties(&asked);
    EXPECT_NE(Public(kept).dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(Public(kept).dmCollate, collate);
    texts[collate] = PrintJobStart(kept, u"Collated");
    EXPECT_FALSE(texts[collate].empty());
  }
  EXPECT_NE(texts[DMCOLLATE_TRUE], texts[DMCOLLATE_FALSE]);
}

}  // namespace
}  // namespace zema
