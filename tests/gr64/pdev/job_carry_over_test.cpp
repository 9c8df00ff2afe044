// The job settings a device reset hands on: job-code and authentication texts from context to
// context, and a devmode of the same job keeping the old job's settings with the new page's
// fields; a devmode of another job, or one that is not a whole devmode of this driver, changes
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../common/driver_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "devmode/public_layout.h"
#include "entry/gr_entries.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "item_texts.h"
#include "pdev/job_carry_over.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// Checks what one printer context or device instance hands on to the next, with two contexts open
// on the same printer: index 0 plays the old job and index 1 the new one. Items are set through a
// context, Copy snapshots that context's working devmode into a vector, and the merge then works
// on such byte copies, read back with In, while Text reads a context. The last test puts copies
// and contexts into two Pdev objects and goes through DrvResetPDEV. The core variant is Gr before
// the contexts open and goes back to Ui only after they are released.
class JobCarryOver : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    PrinterTest::SetUp();
    // Bound by reference, so each opened context is stored in contexts_, where TearDown finds it.
    for (DriverContext*& context : contexts_) {
      context = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
      ASSERT_NE(context, nullptr);
    }
  }
  void TearDown() override {
    // Entries can be null: a failed open ends SetUp early, and the test framework still calls
    // TearDown.
    for (DriverContext* context : contexts_)
      if (context) ContextRelease(context, kReleaseDestroy);
    SetCoreVariant(CoreVariant::Ui);
  }
  static void SetText(DriverContext* context, int id, const std::string& text) {
    testing::SetItemText(context, id, text);
  }
  static std::string Text(DriverContext* context, int id) { return testing::ItemText(context, id); }

  // Reads from a devmode's bytes, with the item looked up without a context. A text item comes
  // back as a pointer value for the caller to cast.
  static ItemValue In(std::vector<std::uint8_t>& devmode, int id) {
    return ItemDescGetValueIn(devmode.data(), ItemFind(nullptr, id));
  }
  // The working devmode of context `n` with some of its items set.
  std::vector<std::uint8_t> Copy(int n, std::initializer_list<std::pair<int, ItemValue>> values) {
    // The values stay set in the context, so a later Copy(n, {}) returns them again, together with
    // texts written in between.
    for (const auto& [id, value] : values) ItemSetValue(contexts_[n], id, value);
    const std::uint8_t* w = ContextGetDevmode(contexts_[n]);
    return std::vector<std::uint8_t>(w, w + DevmodeGetSize());
  }

  DriverContext* contexts_[2] = {};
};

TEST_F(JobCarryOver, JobCodeAndAuthenticationTextsGoToTheNewContext) {
  const struct {
    int item;
    std::string text;
  } texts[] = {{item::zdmUserCode, "1234"},         {item::zdmOwnerName, "Owner"},
               {item::wdmJOBPassword, "job-pw"},    {item::zdmUserID, "uid"},
               {item::zdmDocumentName, "Minutes"},  {item::zdmTelNo, "+41 44"},
               {item::wdmStoredPassword, "st-pw"},  {item::wdmAuthenticationUserName, "alice"},
               {item::wdmAuthenticationNetworkKey, "key"}, {item::wdmAuthenticationPassword, "auth-pw"}};
  for (const auto& t : texts) SetText(contexts_[0], t.item, t.text);
  ItemSetValue(contexts_[0], item::zdmTelLine, 2);
  // Set in the new context only: a carry-over of this item would overwrite it with the old
  // context's text.
  SetText(contexts_[1], item::wdmBillingCode, "not carried");
  // The receiving context is the first argument, the old one the second.
  JobSettingsCarryOver(contexts_[1], contexts_[0]);
  for (const auto& t : texts) EXPECT_EQ(Text(contexts_[1], t.item), t.text) << t.item;
  EXPECT_EQ(ItemGetValue(contexts_[1], item::zdmTelLine, nullptr), 2);
  EXPECT_EQ(Text(contexts_[1], item::wdmBillingCode), "not carried");
}

TEST_F(JobCarryOver, TheSameJobKeepsItsSettingsAndTakesTheNewPage) {
  auto old_copy = Copy(0, {{item::dmOrientation, 1}, {item::dmCopies, 1}, {item::zdmTonerSave, 0}});
  SetText(contexts_[0], item::zdmOwnerName, "Old job");
  // Taken again because the first snapshot was made before SetText wrote the owner name.
  old_copy = Copy(0, {});
  auto new_copy = Copy(1, {{item::dmOrientation, 2}, {item::dmCopies, 3}, {item::zdmTonerSave, 1}});
  SetText(contexts_[1], item::zdmOwnerName, "New job");
  new_copy = Copy(1, {});
  // Differing orientation, copies and toner save do not make it another job.
  ASSERT_TRUE(JobSettingsSameJob(old_copy.data(), new_copy.data()));
  // The result is written into the second devmode: it keeps its own orientation 2, 3 copies and
  // toner save 1, while its owner text changes from "New job" to "Old job".
  EXPECT_TRUE(JobSettingsMergeDevmodes(old_copy.data(), new_copy.data()));
  EXPECT_EQ(In(new_copy, item::dmOrientation), 2);
  EXPECT_EQ(In(new_copy, item::dmCopies), 3);
  EXPECT_EQ(In(new_copy, item::zdmTonerSave), 1);
  const auto* owner = reinterpret_cast<const char*>(In(new_copy, item::zdmOwnerName));
  EXPECT_STREQ(owner, "Old job") << "everything else is the old job's";
}

TEST_F(JobCarryOver, AnotherJobOrAForeignDevmodeChangesNothing) {
  const auto old_copy = Copy(0, {{item::dmColor, 1}});
  const auto other_job = Copy(1, {{item::dmColor, 2}});
  // The merge takes writable buffers, so it gets duplicates and the originals stay for comparison.
  auto a = old_copy, b = other_job;
  EXPECT_FALSE(JobSettingsMergeDevmodes(a.data(), b.data())) << "another colour";
  EXPECT_EQ(b, other_job);
  // A devmode of other sizes: shorter than this driver's, or of a size the old one is not.
  auto same = Copy(1, {{item::dmColor, 1}});
  const auto whole = same;
  for (std::uint16_t extra : {std::uint16_t{16}, static_cast<std::uint16_t>(DmDriverExtra(whole.data()) + 4)}) {
    // Starts from the whole devmode on each pass, so only the driver-extra field differs; the
    // buffer keeps its real length.
    same = whole;
    WriteField<std::uint16_t>(same.data(), dm::kDriverExtra, extra);
    auto before = same;
    a = old_copy;
    EXPECT_FALSE(JobSettingsMergeDevmodes(a.data(), same.data())) << extra;
    EXPECT_EQ(same, before) << extra;
  }
  EXPECT_FALSE(JobSettingsMergeDevmodes(nullptr, same.data()));
}

TEST_F(JobCarryOver, AResetHandsOnTransformsTextsAndTheTakenOverJob) {
  Pdev* from = PdevCreate();
  Pdev* to = PdevCreate();
  ASSERT_TRUE(from && to);
  auto old_copy = Copy(0, {{item::dmCopies, 1}});
  auto new_copy = Copy(1, {{item::dmCopies, 4}});
  from->devmode_copy = old_copy.data();
  to->devmode_copy = new_copy.data();
  from->context = contexts_[0];
  to->context = contexts_[1];
  SetText(contexts_[0], item::zdmUserCode, "5678");
  from->flags |= kPdevDocStarted;
  to->raster_mode = 1;
  from->take_over = 1;
  from->quillet_mode = 1;
  from->print_method = 7;
  // Invented handle values, different for each field, so a mix-up between fields would fail the
  // comparisons below.
  from->icm_transform = reinterpret_cast<HTRANSFORM>(0x10);
  from->icm_dest_profile = reinterpret_cast<HPROFILE>(0x20);
  from->intent_transforms[3] = reinterpret_cast<HTRANSFORM>(0x30);
  EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(from), reinterpret_cast<DHPDEV>(to)));
  EXPECT_EQ(to->icm_transform, from->icm_transform);
  EXPECT_EQ(to->icm_dest_profile, from->icm_dest_profile);
  EXPECT_EQ(to->intent_transforms[3], from->intent_transforms[3]);
  EXPECT_EQ(Text(contexts_[1], item::zdmUserCode), "5678");
  EXPECT_EQ(to->quillet_mode, 1);
  EXPECT_EQ(to->print_method, 7u);
  // The new page's 4 copies stand; the old job's 1 does not replace them.
  EXPECT_EQ(In(new_copy, item::dmCopies), 4);
  // The instances do not own the test's copies or contexts.
  for (Pdev* pdev : {from, to}) {
    pdev->devmode_copy = nullptr;
    pdev->context = nullptr;
    PdevDestroy(pdev);
  }
}

}  // namespace
}  // namespace zema::gr
