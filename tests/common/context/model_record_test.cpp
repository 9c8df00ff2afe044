/*
 * Pins down fixed values: the contents of the built-in model record, the initial slots of the
 * template context that points at it, and the byte sizes and offsets of the devmode's areas. The
 * first two tests read the template directly. The size tests put a TestMachine in place first,
 * because the sizes depend on the platform, and the platform answer stays cached until
 * SysForgetCachedAnswers drops it.
 */
#include <gtest/gtest.h>

#include <string>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "system/services.h"
#include "winsim/testing.h"

namespace {

// A null pointer becomes "(null)", so a missing string shows up as a failed comparison;
// constructing a u16string from null would be undefined behaviour.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : u"(null)"; }

TEST(ModelRecord, BuiltinValuesTheCoreReads) {
  const zema::ModelRecord& r = *zema::ModelGetTemplate()->record;
  EXPECT_EQ(&r, &zema::ModelGetBuiltinRecord());
  EXPECT_EQ(r.spec_version, 0x401u);
  EXPECT_EQ(r.driver_version, 0x400u);
  EXPECT_EQ(Text(r.settings_ini), u"zemacfg.ini");
  EXPECT_EQ(Text(r.spooler_library), u"zemaspl.dll");
  EXPECT_EQ(r.default_fields, 0x7f03u);
  EXPECT_EQ(r.default_paper_size, 9);
  EXPECT_EQ(r.default_source, 7);
  EXPECT_EQ(r.default_tt_option, 3);
  EXPECT_EQ(Text(r.default_form_name), u"A4");
  EXPECT_EQ(r.copies_max, 999);
  EXPECT_EQ(r.scale_max, 1000);
  // The tag reads "priv" in storage order.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.private_tag), 4), "priv");
  EXPECT_EQ(r.private_version, 335u);
  EXPECT_EQ(r.model_code, 65);
  EXPECT_EQ(r.sub_model, 0);
  EXPECT_EQ(r.default_zema_version, 16);
  EXPECT_EQ(Text(r.fallback_driver_name), u"JP");
  EXPECT_EQ(Text(r.driver_ini), u"zemacfg2.ini");
  EXPECT_EQ(Text(r.settings_api_library), u"zemaexc.DLL");
  EXPECT_EQ(r.empty_slot55, nullptr);
  EXPECT_EQ(Text(r.model_data_version), u"9.01");
  // Custom sizes are held in 1/1200 inch: 9920 is about 210 mm and 708660 about 15 m, which
  // matches the extents of 2100 and 150000 tenths of a millimetre in the capability tests.
  EXPECT_EQ(r.custom_width_min, 9920);
  EXPECT_EQ(r.custom_length_max, 708660);
  EXPECT_EQ(Text(r.install_ini), u"QVINST.INI");
  EXPECT_EQ(r.flags, 3u);
  ASSERT_NE(r.models, nullptr);
  ASSERT_EQ(r.models->count, 2);
  EXPECT_EQ(Text(r.models->rows[0].name), u"ORVEN pelora TK H3210 ZEMA");
  EXPECT_EQ(Text(r.models->rows[1].name), u"ORVEN pelora TK H4810 ZEMA");
  EXPECT_EQ(r.models->rows[1].option_bits, 0u);
}

TEST(TemplateContext, SlotsOfTheTemplate) {
  const zema::DriverContext& t = *zema::ModelGetTemplate();
  EXPECT_EQ(t.printer, nullptr);
  EXPECT_EQ(t.current_page, 0);
  EXPECT_EQ(t.image, nullptr);
  EXPECT_EQ(t.language_library, nullptr);
  ASSERT_NE(t.working_devmode, nullptr);
  for (int i = 0; i < 10644; ++i) ASSERT_EQ(t.working_devmode[i], 0) << i;
  ASSERT_NE(t.work, nullptr);
  EXPECT_EQ(t.work->changed, 0u);
}

struct PlatformCase {
  DWORD platform;
  std::uint32_t public_size, size, private_size, area2, work;
};

TEST(DevmodeSizes, ByPlatform) {
  // The columns depend on each other. On NT, 220 public + 1016 private = 1236, and 1236 + 5264 +
  // 4144 = 10644; on Windows 9x, 148 + 1024 = 1172, and 1172 + 5264 + 4144 = 10580.
  const PlatformCase cases[] = {{VER_PLATFORM_WIN32_NT, 220, 1236, 1016, 5264, 10644},
                                {VER_PLATFORM_WIN32_WINDOWS, 148, 1172, 1024, 5264, 10580}};
  for (const auto& c : cases) {
    winsim::MachineProfile profile;
    profile.platform_id = c.platform;
    winsim::testing::TestMachine machine(profile);
    zema::SysForgetCachedAnswers();
    EXPECT_EQ(zema::SysIsWin9x(), c.platform == VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(zema::DevmodeGetPublicSize(), c.public_size);
    EXPECT_EQ(zema::DevmodeGetSize(), c.size);
    EXPECT_EQ(zema::DevmodeGetPrivateSize(), c.private_size);
    EXPECT_EQ(zema::DevmodeGetArea2Size(), c.area2);
    EXPECT_EQ(zema::DevmodeGetWorkSize(), c.work);
    // Area 3 keeps its size on both platforms.
    EXPECT_EQ(c.work - c.size - c.area2, 4144u);
  }
  zema::SysForgetCachedAnswers();  // the last machine played was not the one later tests run on
}

TEST(DevmodeSizes, SubAreasOfAContextsWorkingDevmode) {
  winsim::testing::TestMachine machine;
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  std::uint8_t* devmode = zema::ContextGetDevmode(context);
  ASSERT_EQ(devmode, context->working_devmode);
  // The private part is located through the public size stored in the devmode itself, so the field
  // must be filled before the lookups below can answer devmode + 220.
  devmode[68] = 220;  // dmSize
  EXPECT_EQ(zema::ContextGetPrivatePart(context), devmode + 220);
  EXPECT_EQ(zema::ContextGetDevmodePrivate(context), devmode + 220);
  EXPECT_EQ(zema::ContextGetDevmodeArea2(context), devmode + 1236);
  EXPECT_EQ(zema::DevmodeGetPrivateFixed(devmode), devmode + 220);
  // The base of area 3 is stored low byte first at offset 365: 1236 + 5264 = 6500.
  EXPECT_EQ(devmode[365] | devmode[366] << 8, 6500);
  EXPECT_EQ(zema::ContextGetDevmode(nullptr), nullptr);
  zema::ContextDestroyFromTemplate(context);
}

}  // namespace
