/*
 * Builds the paths of copies of settings files and makes the copies. A path builder takes the bare
 * file name out of the source path, sets its extension and joins it to the user, settings or
 * shared folder, leaving an empty result when a step fails. Copying is no byte copy: the source is
 * loaded into the context and saved to the target, between a push and a pop of the undo state. The
 * condition and disable sections and the read-only mark are then carried over separately.
 */
#include "storage/preset_files.h"

#include <memory>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "system/services.h"
#include "modules/undo.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

// Sections and keys a preset file carries besides its settings.
constexpr char16_t kConditionSection[] = u"condition";
constexpr char16_t kDisableSection[] = u"disable";
constexpr char16_t kReadonlyKey[] = u"Readonly";
// Paper codes a copy for the sub-model 1 printers puts back to the printer's default paper.
constexpr const char16_t* kPaperKeys[] = {u"zdmBodyPrint", u"zdmPfectBindFinSize"};

void Clear(char16_t* out, int size) {
  if (out && size > 0) out[0] = u'\0';
}

// Folder + "\" + the bare file-name part of `path` renamed by `rename` (out, name → 1 renamed).
template <typename Rename>
int PlaceInFolder(char16_t* out, int size, const char16_t* folder, const char16_t* path, Rename rename) {
  const char16_t* name = PathGetFileName(path);
  char16_t renamed[MAX_PATH] = {};
  // The parts are added to what `out` already holds, so callers empty it first. The renamed text
  // is checked again because the first check only speaks for the old name.
  if (!folder[0] || !PathIsBareName(name) || !rename(renamed, name) || !PathIsBareName(renamed) ||
      !PathAppendAll(out, size, {folder, u"\\", renamed})) {
    Clear(out, size);
    return 0;
  }
  return 1;
}

// Replaces the target's section by the source's; an empty source section leaves it removed.
void CopySection(const char16_t* target, const char16_t* source, const char16_t* section) {
  IniWriteString(section, nullptr, nullptr, target);
  std::unique_ptr<char16_t, MemFreer> lines(static_cast<char16_t*>(MemAllocZero(kPresetSectionChars * sizeof(char16_t))));
  if (lines && IniReadSection(section, lines.get(), kPresetSectionChars, source) > 0)
    IniWriteSection(section, lines.get(), target);
}

}  // namespace

int PathReplaceExtension(char16_t* out, const char16_t* path, const char16_t* extension, int size) {
  if (!out || size <= 0) return 0;
  if (!path || !path[0] || !extension) {
    Clear(out, size);
    return 0;
  }
  const char16_t* name = PathGetFileName(path);
  const char16_t* dot = nullptr;
  for (const char16_t* c = name; *c; ++c)
    if (*c == u'.') dot = c;
  // Only dots in the file name count: "C:\a.b\file" with "zsd" becomes "C:\a.b\file.zsd".
  const int stem = static_cast<int>((dot ? dot : name + lstrlenW(name)) - path);
  // Room for stem, dot, extension and terminator: "C:\x\p.ini" has a stem of 6, so with "zsd" a
  // size of 11 is just enough.
  if (stem + 1 + lstrlenW(extension) + 1 > size) {
    Clear(out, size);
    return 0;
  }
  lstrcpynW(out, path, stem + 1);
  lstrcatW(out, u".");
  lstrcatW(out, extension);
  return 1;
}

int PathSetPresetExtension(char16_t* out, const char16_t* path, int size) {
  return PathReplaceExtension(out, path, u"zsd", size);
}

int PathSetQualityExtension(char16_t* out, const char16_t* path, int size) {
  return PathReplaceExtension(out, path, u"zsq", size);
}

int PathCheckShortExtension(const char16_t* path) { return path && PathHasShortExtension(path) ? 1 : 0; }

int PathMakeUserCopyPath(char16_t* out, const char16_t* path, int size, DriverContext* context) {
  if (!out || size <= 0) return 0;
  Clear(out, size);
  if (!path || !context || !context->work) return 0;
  char16_t folder[MAX_PATH] = {};
  // On a terminal server the copy goes to the user's own folder, unless the caller's class has the
  // installing bit; in the other cases it goes to the settings folder.
  const bool per_user =
      SysIsTerminalServerCached(context->printer) && !(context->work->caller_class & kClassInstalling);
  if (!(per_user ? PathGetUserDir(folder, MAX_PATH, context) : PathGetSettingsDir(folder, MAX_PATH, context))) return 0;
  // Only the file name survives, so "C:\a\My.zsd" and "D:\b\My.zsq" lead to the same "My.zsr". The
  // extension matters later: PresetCheckWatermarkRule looks in the printer section of a zsr file.
  return PlaceInFolder(out, size, folder, path, [](char16_t* renamed, const char16_t* name) {
    return PathReplaceExtension(renamed, name, u"zsr", MAX_PATH);
  });
}

int UserListMakeUserCopyPath(char16_t* out, const char16_t* path, int size, DriverContext* context) {
  return PathMakeUserCopyPath(out, path, size, context);
}

int PresetMakeSharedCopyPath(char16_t* out, const char16_t* path, int size, std::uint32_t flags,
                             DriverContext* context) {
  if (!out || size <= 0) return 0;
  Clear(out, size);
  char16_t folder[MAX_PATH] = {};
  if (!path || !PathGetSharedDir(folder, MAX_PATH, context)) return 0;
  return PlaceInFolder(out, size, folder, path, [flags](char16_t* renamed, const char16_t* name) {
    // With both flags set the preset one decides; with neither, a name such as "My.zsr" keeps its
    // own extension.
    if (flags & kZstPreset) return PathSetPresetExtension(renamed, name, MAX_PATH);
    if (flags & kZstQuality) return PathSetQualityExtension(renamed, name, MAX_PATH);
    int length = 0;
    const char16_t* own = PathGetExtension(name, &length);
    return PathReplaceExtension(renamed, name, length ? own : u"", MAX_PATH);
  });
}

int PresetMakeSharedQualityPath(char16_t* out, const char16_t* path, int size, DriverContext* context) {
  return PresetMakeSharedCopyPath(out, path, size, kZstQuality, context);
}

int PresetCopyFile(const char16_t* target, const char16_t* source, std::uint32_t flags, DriverContext* context) {
  if (!context || !context->work || !PathIsAbsolute(target) || !PathIsAbsolute(source)) return 0;
  if (!PathFileExists(source)) return 0;
  // Loading goes through the context's settings, so no path may return between here and the
  // matching pop.
  DevmodePushUndo(context);
  // The target changes only once the source has loaded: a source that cannot be read now
  // leaves the target's settings and marks as they were.
  int written = 0;
  if (SettingsFileLoad(context->printer, source, flags | kZstCopy, context) &&
      SettingsFileSave(context->printer, target, flags | kZstCopy, context)) {
    // From here the answer is 1, whatever becomes of the writes below. They must follow the save,
    // since the paper keys are read back from the target.
    written = 1;
    CopySection(target, source, kConditionSection);
    CopySection(target, source, kDisableSection);
    const char16_t* printer_section = ContextGetPrinterName(context);
    char16_t readonly[16] = {};
    // The mark moves from the source's language section to the target's printer section; nothing
    // is written when the source has none.
    if (IniReadString(ContextGetLanguageCode(context), kReadonlyKey, u"", readonly, 16, source))
      IniWriteString(printer_section, kReadonlyKey, readonly, target);
    const std::uint16_t paper = context->work->def_paper;
    if (context->record && context->record->sub_model == 1 && (flags & kZstPreset)) {
      for (const char16_t* key : kPaperKeys) {
        const UINT value = IniReadInt(printer_section, key, 0, target);
        // A missing key reads as 0 and is left alone. With a default paper of 9, a stored 256 is
        // rewritten to 9 and a stored 9 stays.
        if (value == 0 || value == paper) continue;
        char16_t text[16] = {};
        wsprintfW(text, u"%d", static_cast<int>(paper));
        IniWriteString(printer_section, key, text, target);
      }
    }
  }
  DevmodePopUndo(context, true);
  return written;
}

bool PresetFileHasHeader(const char16_t* path, DriverContext* context) {
  if (!PathIsAbsolute(path)) return false;
  char16_t version[16] = {};
  // Only the key's presence under this printer's name counts, not its value, so a file that has it
  // just under another section answers false.
  return IniReadString(ContextGetPrinterName(context), u"ZstVersion", u"", version, 16, path) > 0;
}

}  // namespace zema
