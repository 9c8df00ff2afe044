// Menus. A menu is a list of items (commands, separators, submenus) with their states; commands
// are found by position or, through submenus, by command id. A popup menu shown by
// TrackPopupMenu takes the command the test script chose; a disabled item cannot be chosen.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "internal/bytes.h"
#include "internal/unicode.h"
#include "user/script_log.h"
#include "winsim/errors.h"
#include "winsim/menu.h"
#include "winsim/resources.h"

namespace winsim::user {
namespace {

// Keeps menus as trees: a menu owns a vector of items, and an item may refer to a submenu by
// handle. A handle is the address of a Menu and counts as valid while it is in the Live set. Calls
// check it with MenuOf or find an item with Locate, then work on the item in place. Templates are
// read into the same structures through AppendMenuW. The lock covers the set of live menus, not
// their items, and item pointers go stale once the vector holding them changes.
struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::u16string text;
  // Set for MF_POPUP items, whose id then stays 0.
  HMENU submenu = nullptr;
};

// Deriving from the handle's own struct lets an HMENU and a Menu pointer convert with static_cast.
struct Menu : HMENU__ {
  bool popup = false;
  std::vector<MenuItem> items;
};

std::mutex menu_lock;
// Callers hold menu_lock. The set is not destroyed at exit, so menus can still be used by late
// destructors.
std::set<Menu*>& Live() {
  static auto* menus = new std::set<Menu*>;
  return *menus;
}

Menu* MenuOf(HMENU handle) {
  std::lock_guard guard(menu_lock);
  // The cast reads nothing: the address is looked up before the menu is touched, so a destroyed
  // handle is reported, not followed.
  auto* menu = static_cast<Menu*>(handle);
  if (!Live().count(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return menu;
}

HMENU Make(bool popup) {
  auto* menu = new Menu;
  menu->popup = popup;
  std::lock_guard guard(menu_lock);
  Live().insert(menu);
  return menu;
}

// The item a position or command names, and the menu holding it.
MenuItem* Locate(HMENU handle, UINT which, UINT flags, Menu** holder = nullptr) {
  Menu* menu = MenuOf(handle);
  if (!menu) return nullptr;
  // A position counts within this menu alone; submenus are not searched.
  if (flags & MF_BYPOSITION) {
    if (which >= menu->items.size()) return nullptr;
    if (holder) *holder = menu;
    return &menu->items[which];
  }
  // This menu's own commands are tried before the submenus, so they win when an id occurs in both.
  // Popup items are skipped, as they carry a handle and not a command.
  for (MenuItem& item : menu->items) {
    if (!(item.flags & MF_POPUP) && item.id == which) {
      if (holder) *holder = menu;
      return &item;
    }
  }
  for (MenuItem& item : menu->items) {
    if (item.submenu) {
      if (MenuItem* found = Locate(item.submenu, which, flags, holder)) return found;
    }
  }
  return nullptr;
}

MenuItem ItemFrom(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItem item;
  // These bits say how to place or handle the item and are not part of its state.
  item.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_REMOVE | MF_DELETE);
  if (flags & MF_POPUP) item.submenu = reinterpret_cast<HMENU>(id);
  else item.id = id;
  // For these kinds the pointer need not be a string, so it must not be read as one.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = internal::WideView(text);
  return item;
}

void Destroy(Menu* menu) {
  {
    std::lock_guard guard(menu_lock);
    // Erasing decides who deletes: a submenu already destroyed elsewhere is skipped. The lock is
    // released before the recursion because std::mutex cannot be taken twice by one thread.
    if (!Live().erase(menu)) return;
  }
  for (MenuItem& item : menu->items) {
    if (item.submenu) Destroy(static_cast<Menu*>(item.submenu));
  }
  delete menu;
}

// Reads the items of a normal menu template up to the item marked MF_END; submenus recurse.
bool ReadItems(const BYTE*& p, const BYTE* end, HMENU menu) {
  // The cursor is shared by reference, so after a submenu the outer loop goes on right behind it.
  // Running out of bytes before MF_END is a failure.
  while (p + 2 <= end) {
    WORD flags = internal::ReadLittle<WORD>(p);
    p += 2;
    WORD id = 0;
    // A popup entry has no id word; its text follows the flags directly.
    if (!(flags & MF_POPUP)) {
      if (p + 2 > end) return false;
      id = internal::ReadLittle<WORD>(p);
      p += 2;
    }
    std::u16string text;
    for (;;) {
      if (p + 2 > end) return false;
      WCHAR c = internal::ReadLittle<WCHAR>(p);
      p += 2;
      if (!c) break;
      text.push_back(c);
    }
    // MF_END marks the last entry of the template and is not kept as item state.
    UINT item_flags = flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = Make(true);
      if (!ReadItems(p, end, sub)) {
        // The submenu is not attached yet, so destroying the outer menu would not free it.
        Destroy(static_cast<Menu*>(sub));
        return false;
      }
      AppendMenuW(menu, item_flags, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      // A zero id with empty text is how a template writes a separator.
      if (!id && text.empty()) item_flags |= MF_SEPARATOR;
      AppendMenuW(menu, item_flags, id, text.c_str());
    }
    // Tested after the entry is added, since the marked entry still belongs to the menu; a marked
    // popup has had its own items read by then.
    if (flags & MF_END) return true;
  }
  return false;
}

HMENU FromTemplate(const BYTE* bytes, size_t size) {
  if (!bytes || size < 4) return nullptr;
  WORD version = internal::ReadLittle<WORD>(bytes);
  WORD offset = internal::ReadLittle<WORD>(bytes + 2);
  // The offset counts from the end of this four-byte header: with 0 the items start at byte 4,
  // with 2 at byte 6.
  if (version != 0 || 4u + offset > size) return nullptr;
  const BYTE* p = bytes + 4 + offset;
  HMENU menu = Make(false);
  if (!ReadItems(p, bytes + size, menu)) {
    Destroy(static_cast<Menu*>(menu));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

}  // namespace
}  // namespace winsim::user

using winsim::user::Locate;
using winsim::user::Menu;
using winsim::user::MenuItem;
using winsim::user::MenuOf;

WINSIM_API HMENU WINAPI CreateMenu(void) { return winsim::user::Make(false); }
WINSIM_API HMENU WINAPI CreatePopupMenu(void) { return winsim::user::Make(true); }

WINSIM_API BOOL WINAPI DestroyMenu(HMENU hMenu) {
  Menu* menu = MenuOf(hMenu);
  if (!menu) return FALSE;
  winsim::user::Destroy(menu);
  return TRUE;
}

WINSIM_API BOOL WINAPI IsMenu(HMENU hMenu) {
  // Looks in the set directly, so a dead handle gives FALSE without setting the last error as
  // MenuOf does.
  std::lock_guard guard(winsim::user::menu_lock);
  return winsim::user::Live().count(static_cast<Menu*>(hMenu)) ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  Menu* menu = MenuOf(hMenu);
  if (!menu) return FALSE;
  // For a popup the id is the submenu's handle, which must be live before it is stored.
  if ((uFlags & MF_POPUP) && !MenuOf(reinterpret_cast<HMENU>(uIDNewItem))) return FALSE;
  menu->items.push_back(winsim::user::ItemFrom(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

WINSIM_API BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  Menu* menu = MenuOf(hMenu);
  if (!menu) return FALSE;
  Menu* holder = menu;
  size_t at = menu->items.size();
  if (uFlags & MF_BYPOSITION) {
    // A position past the end appends.
    at = std::min<size_t>(uPosition, menu->items.size());
  } else if (MenuItem* item = Locate(hMenu, uPosition, MF_BYCOMMAND, &holder)) {
    // The command may sit in a submenu, and then holder is that submenu. The new item goes before
    // the found one, whose pointer is turned into an index because the insertion invalidates it.
    at = static_cast<size_t>(item - holder->items.data());
  } else {
    return FALSE;
  }
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(at),
                       winsim::user::ItemFrom(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

namespace {

BOOL Take(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroy) {
  Menu* holder = nullptr;
  MenuItem* item = Locate(hMenu, uPosition, uFlags, &holder);
  if (!item) return FALSE;
  // Read before the erase, which invalidates item. DeleteMenu destroys the submenu; RemoveMenu
  // leaves it alive for the caller to reuse or destroy.
  HMENU sub = item->submenu;
  holder->items.erase(holder->items.begin() + (item - holder->items.data()));
  if (destroy && sub) DestroyMenu(sub);
  return TRUE;
}

}  // namespace

WINSIM_API BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return Take(hMenu, uPosition, uFlags, true); }
WINSIM_API BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return Take(hMenu, uPosition, uFlags, false); }

WINSIM_API HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  Menu* menu = MenuOf(hMenu);
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<size_t>(nPos)].submenu;
}

WINSIM_API int WINAPI GetMenuItemCount(HMENU hMenu) {
  Menu* menu = MenuOf(hMenu);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

WINSIM_API UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  Menu* menu = MenuOf(hMenu);
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return static_cast<UINT>(-1);
  const MenuItem& item = menu->items[static_cast<size_t>(nPos)];
  // A submenu has no command id, so it gives the same -1 as a bad position.
  return item.submenu ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

WINSIM_API UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuItem* item = Locate(hMenu, uId, uFlags);
  if (!item) return static_cast<UINT>(-1);
  // The item count goes above the low byte: three items with flags 0x10 give 0x310.
  if (item->submenu) return (static_cast<UINT>(GetMenuItemCount(item->submenu)) << 8) | (item->flags & 0xFF);
  return item->flags;
}

WINSIM_API int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  MenuItem* item = Locate(hMenu, uIDItem, flags);
  if (!item) return 0;
  if (!lpString || cchMax <= 0) return static_cast<int>(item->text.size());
  // Keeps room for the terminator: with cchMax of 5, six characters are cut to four.
  size_t n = std::min(item->text.size(), static_cast<size_t>(cchMax - 1));
  std::copy_n(item->text.begin(), n, lpString);
  lpString[n] = 0;
  return static_cast<int>(n);
}

WINSIM_API BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  // uEnable serves twice: it says how to find the item and holds the new state. The old state may
  // be 0, so a missing item gives -1.
  MenuItem* item = Locate(hMenu, uIDEnableItem, uEnable);
  if (!item) return -1;
  UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

WINSIM_API DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  MenuItem* item = Locate(hMenu, uIDCheckItem, uCheck);
  if (!item) return static_cast<DWORD>(-1);
  DWORD old = item->flags & MF_CHECKED;
  // Replaces the check bit alone; the other state bits stay as they were.
  item->flags = (item->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return old;
}

WINSIM_API HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate) {
  // A template in memory carries no size; the caller vouches for it.
  return winsim::user::FromTemplate(static_cast<const BYTE*>(lpMenuTemplate), 1u << 16);
}

WINSIM_API HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
  if (!found) return nullptr;
  return winsim::user::FromTemplate(static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found))),
                                    SizeofResource(hInstance, found));
}

WINSIM_API BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                      const RECT* prcRect) {
  (void)x, (void)y, (void)nReserved, (void)prcRect;
  if (!MenuOf(hMenu)) return FALSE;
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Sent before the choice is looked at, so the handler can still enable, grey or add items and
  // have that count.
  if (!(uFlags & TPM_NONOTIFY)) SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
  int command = 0;
  winsim::user::TakeMenuAction(command);
  if (command) {
    MenuItem* item = Locate(hMenu, static_cast<UINT>(command), MF_BYCOMMAND);
    // A choice that is not in the menu or cannot be picked becomes 0, as if nothing was chosen.
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))) command = 0;
  }
  // With this flag the result is the command id itself, and no WM_COMMAND is posted.
  if (uFlags & TPM_RETURNCMD) return command;
  if (command) PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return command ? TRUE : FALSE;
}
