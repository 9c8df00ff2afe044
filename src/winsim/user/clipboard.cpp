// The clipboard of the desktop. Data handed to SetClipboardData belongs to the clipboard from
// then on and is freed when the clipboard is emptied; text asked for in the other text format
// is converted on the first request, as the system synthesises it.
#include <cstring>
#include <map>
#include <mutex>

#include "internal/codepage.h"
#include "user/window_store.h"
#include "winsim/errors.h"
#include "winsim/memory.h"

namespace winsim::user {
namespace {

// Implements the clipboard calls over one process-wide record, whose lock each call holds from
// start to end. Closing, emptying, setting and getting data require an earlier OpenClipboard,
// while the availability, owner and count queries work at any time. The map holds one handle per
// format. GetClipboardData adds a converted text entry to it on demand, and SetClipboardData drops
// the other text entries so that they cannot disagree with the new text.
struct Clipboard {
  std::mutex lock;
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  // A format can be present with a null handle, so code that uses the memory tests the handle as
  // well as the entry.
  std::map<UINT, HANDLE> data;
};

// Allocated once and never deleted, so it can still be used while other statics are being
// destroyed at exit.
Clipboard& C() {
  static auto* clipboard = new Clipboard;
  return *clipboard;
}

// The caller already holds the lock. std::mutex is not recursive, so this and the helpers below
// must not take it again.
bool RequireOpen(const Clipboard& c) {
  if (!c.open) SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return c.open;
}

HGLOBAL CopyBytes(const void* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  std::memcpy(GlobalLock(memory), bytes, size);
  GlobalUnlock(memory);
  return memory;
}

// The text of a stored text format, up to its terminating NUL or the end of the block.
template <class Char>
std::basic_string<Char> ReadText(HANDLE memory) {
  // The length is counted in whole characters: a 7-byte block holds at most 3 UTF-16 units. It
  // bounds the scan when the block has no NUL.
  size_t size = GlobalSize(memory) / sizeof(Char);
  auto* p = static_cast<const Char*>(GlobalLock(memory));
  if (!p) return {};
  size_t n = 0;
  while (n < size && p[n]) ++n;
  std::basic_string<Char> text(p, n);
  GlobalUnlock(memory);
  return text;
}

HANDLE Synthesize(Clipboard& c, UINT format) {
  if (format == CF_UNICODETEXT) {
    for (UINT source : {CF_TEXT, CF_OEMTEXT}) {
      auto it = c.data.find(source);
      if (it == c.data.end() || !it->second) continue;
      std::u16string text = internal::AnsiToWide(ReadText<char>(it->second), source == CF_TEXT ? CP_ACP : CP_OEMCP);
      // Storing the result makes later requests return the same handle and lets FreeAll release
      // it. The extra unit is the NUL: "abc" takes 8 bytes.
      return c.data[format] = CopyBytes(text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
  } else if (format == CF_TEXT || format == CF_OEMTEXT) {
    auto it = c.data.find(CF_UNICODETEXT);
    if (it != c.data.end() && it->second) {
      std::string text = internal::WideToAnsi(ReadText<char16_t>(it->second), format == CF_TEXT ? CP_ACP : CP_OEMCP);
      return c.data[format] = CopyBytes(text.c_str(), text.size() + 1);
    }
  }
  return nullptr;
}

void FreeAll(Clipboard& c) {
  for (auto& [format, memory] : c.data) {
    if (memory) GlobalFree(memory);
  }
  c.data.clear();
}

}  // namespace

void ResetClipboard() {
  auto& c = C();
  std::lock_guard guard(c.lock);
  // Freed directly, since EmptyClipboard would insist on an open clipboard and set an owner.
  FreeAll(c);
  c.open = false;
  c.opener = c.owner = nullptr;
}

}  // namespace winsim::user

using winsim::user::C;

WINSIM_API BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  // The window that has it open may open it again. Opens are not counted, so one CloseClipboard
  // ends them all.
  if (c.open && c.opener != hWndNewOwner) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.opener = hWndNewOwner;
  return TRUE;
}

WINSIM_API BOOL WINAPI CloseClipboard(void) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  if (!winsim::user::RequireOpen(c)) return FALSE;
  c.open = false;
  c.opener = nullptr;
  return TRUE;
}

WINSIM_API BOOL WINAPI EmptyClipboard(void) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  if (!winsim::user::RequireOpen(c)) return FALSE;
  winsim::user::FreeAll(c);
  // Ownership changes here and not on opening; closing leaves the owner as it is.
  c.owner = c.opener;
  return TRUE;
}

WINSIM_API HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  if (!winsim::user::RequireOpen(c)) return nullptr;
  auto it = c.data.find(uFormat);
  // Setting the same handle again must not free it, because it goes back into the map below.
  if (it != c.data.end() && it->second && it->second != hMem) GlobalFree(it->second);
  // Text in one format replaces what was converted from the other.
  if (uFormat == CF_TEXT || uFormat == CF_OEMTEXT || uFormat == CF_UNICODETEXT) {
    for (UINT other : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
      auto o = c.data.find(other);
      if (other != uFormat && o != c.data.end()) {
        if (o->second) GlobalFree(o->second);
        c.data.erase(o);
      }
    }
  }
  c.data[uFormat] = hMem;
  // A null handle is accepted and stored, so a non-null value is returned to tell this success
  // from a failure.
  return hMem ? hMem : reinterpret_cast<HANDLE>(1);
}

WINSIM_API HANDLE WINAPI GetClipboardData(UINT uFormat) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  if (!winsim::user::RequireOpen(c)) return nullptr;
  auto it = c.data.find(uFormat);
  // The handle still belongs to the clipboard, so the caller must not free it.
  if (it != c.data.end()) return it->second;
  HANDLE made = winsim::user::Synthesize(c, uFormat);
  if (!made) SetLastError(ERROR_NOT_FOUND);
  return made;
}

WINSIM_API BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  if (c.data.count(format)) return TRUE;
  bool text = c.data.count(CF_TEXT) || c.data.count(CF_OEMTEXT) || c.data.count(CF_UNICODETEXT);
  return text && (format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT) ? TRUE : FALSE;
}

WINSIM_API HWND WINAPI GetClipboardOwner(void) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  return c.owner;
}

WINSIM_API int WINAPI CountClipboardFormats(void) {
  auto& c = C();
  std::lock_guard guard(c.lock);
  // Converted formats count once they have been made: after setting only CF_UNICODETEXT the count
  // is 1, and a request for CF_TEXT that succeeds raises it to 2.
  return static_cast<int>(c.data.size());
}
