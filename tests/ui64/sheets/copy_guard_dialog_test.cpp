// What a person meets in the copy-guard dialog on each sample model: the colour list names each
// colour beside a swatch of it and offers on the monochrome printer only what it prints; the
// pattern kinds are listed once "Print a pattern" is checked and the list is switched off before; the
// "Border:" label of the text group has the two text-edge choices beside it; the printer and
// copier signs stand at the previews they belong to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace copy_guard_dialog_test {

namespace ui = winsim::testing::ui;

// The Layout page's Copy guard box, which the dialog's fields need on, and its Settings... button.
constexpr int kCopyGuardOn = 3552, kCopyGuard = 3560, kPresets = 2001;
constexpr int kColours = 2937, kPattern = 4029, kPatternType = 4031;
constexpr int kBorder = 4062, kOutline = 4044, kWhiteBackground = 4045, kTextGroup = 4054;
constexpr int kPrintedSign = 4046, kPrintedPreview = 2931, kCopiedSign = 4049, kCopiedPreview = 2943;

class CopyGuardDialog : public SheetScriptTest {
 protected:
  // Runs the copy-guard dialog of printer `p` with `inside` between opening and cancelling it.
  // `before` runs on the sheet first.
  void RunDialog(const SamplePrinter& p, std::vector<winsim::testing::UiAction> inside,
                 std::vector<winsim::testing::UiAction> before = {}) {
    std::vector<winsim::testing::UiAction> actions = std::move(before);
    actions.push_back(ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCopyGuard)); }));
    actions.push_back(ui::Check(kCopyGuardOn, BST_CHECKED));
    actions.push_back(ui::Click(kCopyGuard));
    for (auto& action : inside) actions.push_back(std::move(action));
    actions.push_back(ui::Click(IDCANCEL));
    actions.push_back(ui::Click(IDOK));
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
  }
};

bool IsColourPrinter(const SamplePrinter& p) { return std::u16string(p.name).ends_with(u"4810"); }

struct Swatch {
  const char16_t* name;
  COLORREF colour;
};

const Swatch kSwatches[] = {{u"Black", RGB(0, 0, 0)},
                            {u"Cyan", RGB(0, 0xFF, 0xFF)},
                            {u"Magenta", RGB(0xFF, 0, 0xFF)},
                            {u"Yellow", RGB(0xFF, 0xFF, 0)}};

// Pixels of `colour` in the part of `picture` that `box` (client coordinates) covers.
int Count(const winsim::testing::WindowPicture& picture, const RECT& box, COLORREF colour, LONG offset) {
  int n = 0;
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x) n += picture.At(x + offset, y + offset) == colour ? 1 : 0;
  return n;
}

// Each entry of the colour list is a colour the printer prints: its name, and the swatch of that
// colour drawn in the entry beside the name. The monochrome printer offers black alone.
TEST_F(CopyGuardDialog, TheColourListNamesEachColourBesideItsSwatch) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    std::vector<std::u16string> names;
    std::vector<int> swatch_pixels, text_pixels;
    auto read = [&](HWND dialog) {
      HWND list = GetDlgItem(dialog, kColours);
      ASSERT_NE(list, nullptr);
      names = ListBoxEntries(list);
      const winsim::testing::WindowPicture shown = winsim::testing::PaintWindowPicture(list);
      RECT client{}, window{};
      GetClientRect(list, &client);
      GetWindowRect(list, &window);
      // The picture is of the window rectangle; the border moves the client area in.
      const LONG offset = ((window.right - window.left) - (client.right - client.left)) / 2;
      for (size_t i = 0; i < names.size(); ++i) {
        RECT entry{};
        SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&entry));
        const Swatch* swatch = nullptr;
        for (const Swatch& s : kSwatches)
          if (names[i] == s.name) swatch = &s;
        swatch_pixels.push_back(swatch ? Count(shown, entry, swatch->colour, offset) : 0);
        // The name right of the swatch's square: ink that is not the entry's background.
        RECT words = entry;
        words.left += entry.bottom - entry.top;
        const COLORREF background = shown.At(words.right - 1 + offset, words.bottom - 1 + offset);
        int ink = 0;
        for (LONG y = words.top; y < words.bottom; ++y)
          for (LONG x = words.left; x < words.right; ++x) ink += shown.At(x + offset, y + offset) != background;
        text_pixels.push_back(ink);
      }
    };
    RunDialog(p, {ui::Call(read)});
    const std::vector<std::u16string> expected =
        IsColourPrinter(p) ? std::vector<std::u16string>{u"Black", u"Cyan", u"Magenta", u"Yellow"}
                           : std::vector<std::u16string>{u"Black"};
    EXPECT_EQ(names, expected);
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(std::string(names[i].begin(), names[i].end()));
      EXPECT_GT(swatch_pixels[i], 20) << "a swatch of the colour";
      EXPECT_GT(text_pixels[i], 20) << "the colour's name";
    }
  }
}

// While "Print a pattern" is off its kinds are switched off (the list cannot be opened); checked, the
// list holds the kinds the model gives, one selected: the stored one, or the first where the
// settings hold no kind (the default settings package keeps 0 while the pattern is off, and its
// first preset brings that 0 in).
TEST_F(CopyGuardDialog, ThePatternKindsAreListedOncePatternIsChecked) {
  struct Seen {
    bool enabled = true;
    std::vector<std::u16string> entries;
    LRESULT selected = -2;
  };
  std::vector<std::u16string> kinds;
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "Pattern " + std::to_string(i);
    kinds.emplace_back(name.begin(), name.end());
  }
  const struct {
    const char* start;
    bool first_preset;
  } cases[] = {{"the printer's defaults", false}, {"the first preset", true}};
  for (const SamplePrinter& p : Printers()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " from " + c.start);
      std::vector<Seen> seen;
      auto read = [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, kPatternType);
        ASSERT_NE(combo, nullptr);
        seen.push_back({IsWindowEnabled(combo) != FALSE, ComboEntries(combo), SendMessageW(combo, CB_GETCURSEL, 0, 0)});
      };
      std::vector<winsim::testing::UiAction> before;
      if (c.first_preset)
        before = {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kPresets)); }), ui::Select(kPresets, 1),
                  ui::Select(kPresets, 0)};
      RunDialog(p, {ui::Call(read), ui::Click(kPattern), ui::Call(read)}, std::move(before));
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_FALSE(seen[0].enabled) << "off while Pattern is unchecked";
      EXPECT_TRUE(seen[1].enabled);
      EXPECT_EQ(seen[1].entries, kinds);
      EXPECT_EQ(seen[1].selected, 0);
    }
  }
}

RECT Place(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// The text group's "Border:" label heads the text's edge: outline or a white background, both
// inside the group on the label's line.
TEST_F(CopyGuardDialog, TheBorderLabelHasTheTextEdgeChoicesBesideIt) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    RECT group{}, label{}, choices[2]{};
    auto read = [&](HWND dialog) {
      group = Place(dialog, kTextGroup);
      label = Place(dialog, kBorder);
      choices[0] = Place(dialog, kOutline);
      choices[1] = Place(dialog, kWhiteBackground);
    };
    RunDialog(p, {ui::Call(read)});
    EXPECT_TRUE(Inside(label, group));
    for (const RECT& choice : choices) {
      EXPECT_TRUE(Inside(choice, group));
      EXPECT_GE(choice.left, label.right) << "right of the label";
      EXPECT_LT(choice.top, label.bottom) << "on the label's line";
      EXPECT_GT(choice.bottom, label.top) << "on the label's line";
    }
    EXPECT_LE(choices[0].right, choices[1].left) << "side by side";
  }
}

// The printer sign stands under the page as printed, the copier sign under the page as copied.
TEST_F(CopyGuardDialog, EachSignStandsUnderItsPreview) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    struct Pair {
      int sign, preview;
      RECT sign_at{}, preview_at{};
    } pairs[] = {{kPrintedSign, kPrintedPreview}, {kCopiedSign, kCopiedPreview}};
    auto read = [&](HWND dialog) {
      for (Pair& pair : pairs) {
        pair.sign_at = Place(dialog, pair.sign);
        pair.preview_at = Place(dialog, pair.preview);
      }
    };
    RunDialog(p, {ui::Call(read)});
    for (const Pair& pair : pairs) {
      SCOPED_TRACE(pair.sign);
      const LONG middle = (pair.sign_at.left + pair.sign_at.right) / 2;
      EXPECT_GE(middle, pair.preview_at.left);
      EXPECT_LE(middle, pair.preview_at.right);
      EXPECT_GE(pair.sign_at.top, pair.preview_at.bottom) << "below the preview";
      EXPECT_LE(pair.sign_at.top - pair.preview_at.bottom, 12) << "close below it";
    }
  }
}

}  // namespace copy_guard_dialog_test
}  // namespace zema::testing
