// A dialog template (the classic form or the extended one) read into its parts. Dialog units
// become pixels through the base units of the dialog font.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winsim/types.h"

namespace winsim::user {

// A class or menu as a template names it: an ordinal, else a string.
struct NameOrOrdinal {
  WORD ordinal = 0;
  std::u16string name;
  bool IsOrdinal() const { return ordinal != 0; }
};

struct DialogItem {
  DWORD style = 0;
  DWORD ex_style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  DWORD help_id = 0;
  NameOrOrdinal window_class;
  NameOrOrdinal title;  // an ordinal title names a resource (an icon or bitmap of a static)
  std::vector<BYTE> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD ex_style = 0;
  DWORD help_id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::u16string title;
  WORD point_size = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};

// Adds a visible child control to a template the system builds itself (sheets, file dialogs).
void AddItem(DialogTemplate& dialog, const char16_t* window_class, const char16_t* title, DWORD id, DWORD style,
             SHORT x, SHORT y, SHORT cx, SHORT cy);

// Reads a template of at most `size` bytes; nothing when it runs past them or is malformed.
std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* bytes, size_t size);

// The template bytes of a dialog resource of the module.
const BYTE* FindDialogResource(HINSTANCE instance, LPCWSTR name, size_t& size);

// Dialog units of the fixed dialog font (average character 6 by 13 pixels) to pixels.
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;
inline int DluToPixelsX(int x) { return x * kBaseUnitX / 4; }
inline int DluToPixelsY(int y) { return y * kBaseUnitY / 8; }

// The class name a template ordinal stands for (Button, Edit, …); null for an unknown one.
LPCWSTR ClassNameOfAtom(WORD atom);

}  // namespace winsim::user
