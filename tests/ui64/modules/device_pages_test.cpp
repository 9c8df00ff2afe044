// The job-type module's device pages and the watermark module's other font lists, driven as a
// person drives them: naming an output tray points the picture at that tray and the name reaches
// the setting; the information-code list shows its columns and rows; the hidden-function
// dialog opens only from a sheet that edits the printer's defaults; the header/footer and
// copy-guard font lists list the installed faces and their default buttons go back to the
// default face, or to the administrator's face where the defaults are locked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_dialogs.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "modules/module_registry.h"
#include "pages/page_hooks.h"
#include "winsim/user_script.h"

namespace zema::testing {
namespace {

namespace ui_script = winsim::testing::ui;
using namespace zema::item;

constexpr int kTrayNamesPage = 1015, kSecondTrayName = 2195, kThirdTrayName = 2197;
constexpr int kCodesPage = 4038, kCodeList = 3341;

class DevicePages : public FeatureDialogTest {
 protected:
  std::u16string Text(int id) {
    char16_t text[300] = {};
    ItemDescGetString(context_, ItemFind(context_, id), text, 300);
    return text;
  }
};

TEST_F(DevicePages, NamingAnOutputTrayPointsAtItAndKeepsTheName) {
  std::vector<std::int64_t> pointed;
  auto note = [&](HWND) { pointed.push_back(ItemGetValue(context_, wdmPrintPostTrayNo, nullptr)); };
  EXPECT_EQ(Run(context_, kTrayNamesPage,
                {ui_script::Type(kSecondTrayName, u"Mailroom"), ui_script::Call(note),
                 ui_script::Type(kThirdTrayName, u"Desk"), ui_script::Call(note), ui_script::Click(IDOK),
                 ui_script::Call(note)}),
            IDOK);
  ASSERT_EQ(pointed.size(), 2u) << "the last note runs after the dialog closed";
  EXPECT_EQ(pointed[0], 2);
  EXPECT_EQ(pointed[1], 3);
  EXPECT_EQ(ItemGetValue(context_, wdmPrintPostTrayNo, nullptr), 0) << "no field has the focus once it closed";
  EXPECT_EQ(Text(wdmPrintPostTray2Name), u"Mailroom");
  EXPECT_EQ(Text(wdmPrintPostTray3Name), u"Desk");
}

TEST_F(DevicePages, TheInformationCodeListShowsItsTable) {
  LRESULT rows = -1;
  std::vector<std::u16string> headers;
  std::u16string first_cell;
  EXPECT_EQ(Run(context_, kCodesPage,
                {ui_script::Call([&](HWND dialog) {
                   HWND view = GetDlgItem(dialog, kCodeList);
                   rows = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
                   for (int c = 0; c < 6; ++c) {
                     char16_t text[64] = {};
                     LVCOLUMNW column{};
                     column.mask = LVCF_TEXT;
                     column.pszText = text;
                     column.cchTextMax = 64;
                     SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
                     headers.push_back(text);
                   }
                   char16_t cell[64] = {};
                   LVITEMW item{};
                   item.pszText = cell;
                   item.cchTextMax = 64;
                   SendMessageW(view, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
                   first_cell = cell;
                 }),
                 ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(rows, 6);
  ASSERT_EQ(headers.size(), 6u);
  for (const std::u16string& header : headers) EXPECT_FALSE(header.empty());
  EXPECT_EQ(first_cell, u"0");
}

// The hidden functions open over the page only while the sheet edits the printer's defaults.
TEST_F(DevicePages, TheHiddenFunctionsOpenOnlyForThePrintersDefaults) {
  constexpr int kEventHiddenFunction = 14;
  UiPage* page = PageFind(context_, kTrayNamesPage);
  ASSERT_NE(page, nullptr);
  ui::PageControlPair pair{page, page->controls};
  for (const int call_source : {0, 1}) {
    SCOPED_TRACE(call_source);
    ItemSetValue(context_, item::kCallSource, call_source);
    std::u16string opened;
    winsim::testing::QueueUiActions({ui_script::Call([&](HWND dialog) {
                                       char16_t caption[100] = {};
                                       GetWindowTextW(dialog, caption, 100);
                                       opened = caption;
                                     }),
                                     ui_script::Click(IDCANCEL)});
    EXPECT_GT(ModuleBroadcastEvent(context_, kEventHiddenFunction, &pair), 0);
    EXPECT_EQ(!opened.empty(), call_source == 1);
    winsim::testing::ResetUserScript();
  }
}

// The header/footer and copy-guard dialogs list the installed faces; their default buttons go
// back to the first face (the default watermark font is not installed here), or keep the face
// the administrator set while the defaults are locked.
TEST_F(DevicePages, TheHeaderFooterAndCopyGuardFontListsTakeTheirFaces) {
  const struct {
    const char* what;
    int page;
    int list;
    int default_button;
    int face_item;
    int lock_item;
  } rows[] = {
      {"header/footer", 1024, 2647, 2357, zdmHFFontName, zdmLock001InfoBitHeaderFooter},
      {"copy guard", 4017, 2948, 2973, zdmCopyProtectFontName, zdmLock000InfoBitDefault},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(locked ? "locked" : "free");
      ItemSetValue(context_, row.lock_item, locked ? 1 : 0);
      // The copy-guard fields take part while copy guarding is on.
      ItemSetValue(context_, zdmFuncSelectCopyProtect, 1);
      std::vector<std::u16string> faces;
      LRESULT after_default = -1;
      EXPECT_EQ(Run(context_, row.page,
                    {ui_script::Call([&](HWND dialog) {
                       HWND list = GetDlgItem(dialog, row.list);
                       const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
                       for (LRESULT i = 0; i < count; ++i) {
                         char16_t face[64] = {};
                         SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(face));
                         faces.push_back(face);
                       }
                     }),
                     ui_script::Select(row.list, 1), ui_script::Click(row.default_button),
                     ui_script::Call([&](HWND dialog) {
                       after_default = SendMessageW(GetDlgItem(dialog, row.list), CB_GETCURSEL, 0, 0);
                     }),
                     ui_script::Click(IDOK)}),
                IDOK);
      ASSERT_GE(faces.size(), 2u) << "the machine's TrueType faces";
      for (const std::u16string& face : faces) EXPECT_FALSE(face.empty() || face[0] == u'@');
      // Free: the default face (the first, as the default watermark font is missing). Locked: the
      // face the setting holds, the one picked before the button.
      EXPECT_EQ(after_default, locked ? 1 : 0);
      EXPECT_EQ(Text(row.face_item), faces[locked ? 1 : 0]);
    }
  }
}

}  // namespace
}  // namespace zema::testing
