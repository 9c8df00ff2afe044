// The file-dialog kinds: which page flag makes a page which dialog, the names it lists, and
// the key its folder is remembered under.
#include "file_dialogs/file_dialog.h"

#include "tables/model_tables.h"

namespace zema::ui {
namespace {

struct KindRow {
  std::uint16_t flag;
  const char16_t* pattern;
  const char16_t* folder_key;
};

// In the order the kind is looked for: the first flag of the page found here is its kind.
constexpr KindRow kKinds[] = {
    {kFileOpenSettings, u"*.zst", u"OpenFilePath"}, {kFileSaveSettings, u"*.zst", u"SaveFilePath"},
    {kFileProfile, u"*.zcm", u"RefFile2Path"},      {kFilePicture, u"*.bmp", u"RefFilePath"},
    {kFileSaveOption, u"*.zpo", nullptr},           {kFileOpenOption, u"*.zpo", u"ZporefPath"},
    {kFileExportSettings, u"*.zst", u"ZstSavePath"}, {kFileSpoolFolder, u"*.zst", nullptr},
};
// The overlay sub-dialog names option files too, though it is a dialog of its own.
constexpr int kOverlayPage = 1037;

const KindRow* RowOf(const UiPage* page) {
  if (!PageIsFileDialog(page)) return nullptr;
  for (const KindRow& row : kKinds)
    if (page->flags & row.flag) return &row;
  return nullptr;
}

}  // namespace

bool PageIsFileDialog(const UiPage* page) {
  constexpr std::uint16_t kCounted = kFileOpenSettings | kFileSaveSettings | kFilePicture | kFileSaveOption |
                                     kFileOpenOption | kFileExportSettings | kFileSpoolFolder;
  return page && (page->flags & kCounted) != 0;
}

std::uint16_t FileDialogKind(const UiPage* page) {
  const KindRow* row = RowOf(page);
  return row ? row->flag : 0;
}

const char16_t* PageGetFileNamePattern(const UiPage* page) {
  if (page && page->page_id == kOverlayPage) return u"*.zpo";
  const KindRow* row = RowOf(page);
  return row ? row->pattern : u"*.zst";
}

const char16_t* FileDialogFolderKey(const UiPage* page) {
  const KindRow* row = RowOf(page);
  return row ? row->folder_key : nullptr;
}

bool FileDialogHasDefaultExtension(const UiPage* page, const char16_t* tail) {
  const char16_t* pattern = PageGetFileNamePattern(page);
  if (pattern[2] == u'*' && pattern[3] == u'\0') return true;
  if (!tail || tail[0] != u'.') return false;
  for (int i = 1; i < 4; ++i) {
    const char16_t want = pattern[i + 1];
    const char16_t upper = want >= u'a' && want <= u'z' ? static_cast<char16_t>(want - u'a' + u'A') : want;
    if (tail[i] != want && tail[i] != upper) return false;
  }
  return tail[4] == u'\0';
}

}  // namespace zema::ui
