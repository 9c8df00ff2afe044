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
  WORD weight = 0;  // the extended form's font weight, italic flag and character set
  BYTE italic = 0;
  BYTE charset = 1;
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

// The base units of a dialog: the average character width and the height of its font. A
// horizontal dialog unit is a quarter of the width, a vertical one an eighth of the height.
struct DialogUnits {
  int x = 6;  // what a machine without fonts answers
  int y = 13;
};
// The units of a font, measured as the system does: the height from its metrics, the width
// as the rounded average of the 52 Latin letters.
DialogUnits UnitsOfFont(HFONT font);
// The font a template names (DS_SETFONT: face and point size at 96 dots per inch); null
// when it names none, and the dialog then uses the system font.
HFONT CreateDialogFont(const DialogTemplate& dialog);
// Dialog units to pixels, rounded as MulDiv rounds.
int DluToPixels(int value, int base, int divisor);
inline int DluToPixelsX(int x, DialogUnits units) { return DluToPixels(x, units.x, 4); }
inline int DluToPixelsY(int y, DialogUnits units) { return DluToPixels(y, units.y, 8); }

// The class name a template ordinal stands for (Button, Edit, …); null for an unknown one.
LPCWSTR ClassNameOfAtom(WORD atom);

}  // namespace winsim::user
