// The common property-sheet component. The caller's callback hears BEFORE_INIT, then each
// callback (the caller's and those added with
// CPSFUNC_ADD_PFNPROPSHEETUIW) heads a group; pages added to a group belong to it. The sheet
// shows every page in the order added; results set by a page travel from its group's callback
// up to the caller's, and every group is destroyed when the sheet closes.
#include <memory>
#include <vector>

#include "internal/faults.h"
#include "user/option_page.h"
#include "winsim/compstui.h"
#include "winsim/errors.h"

namespace winsim::user {
namespace {

struct Group;

// What a handle given out by ComPropSheet names: a group, or a page of a group.
struct Item {
  Group* group = nullptr;          // the group (for a page: the group it was added to)
  HPROPSHEETPAGE page = nullptr;   // null for a group
};

struct Group {
  PFNPROPSHEETUI callback = nullptr;
  std::vector<OptionPagePtr> option_pages;  // pages the component draws from option items
  PROPSHEETUI_INFO info{};
  Group* parent = nullptr;
  std::vector<std::unique_ptr<Group>> children;
  std::vector<std::unique_ptr<Item>> entries;  // pages and child groups in the order added
  Item self;
  bool initialised = false;
};

struct Session {
  Group root;
  HPROPSHEETPAGE start = nullptr;
};

thread_local Session* current_session = nullptr;

LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lparam1, LPARAM lparam2);

Item* ItemOf(HANDLE handle) { return static_cast<Item*>(handle); }

bool Belongs(const Group& group, const Item* item) {
  if (&group.self == item) return true;
  for (const auto& e : group.entries) {
    if (e.get() == item) return true;
  }
  for (const auto& child : group.children) {
    if (Belongs(*child, item)) return true;
  }
  return false;
}

LONG Call(Group& group, WORD reason, LPARAM lparam) {
  group.info.Reason = reason;
  return group.callback ? group.callback(&group.info, lparam) : 0;
}

void InitInfo(Group& group, LPARAM lparam) {
  group.info.cbSize = sizeof(PROPSHEETUI_INFO);
  group.info.Version = PROPSHEETUI_INFO_VERSION;
  group.info.Flags = PSUIINFO_UNICODE;
  group.info.hComPropSheet = &group.self;
  group.info.pfnComPropSheet = ComPropSheet;
  group.info.lParamInit = lparam;
  group.self.group = &group;
}

void CollectPages(const Group& group, std::vector<HPROPSHEETPAGE>& out) {
  for (const auto& e : group.entries) {
    if (e->page) out.push_back(e->page);
    else if (e->group != &group) CollectPages(*e->group, out);
  }
}

// Children first, each group after the groups it added, as their pages go before it.
void Destroy(Group& group, LPARAM lparam) {
  for (auto it = group.children.rbegin(); it != group.children.rend(); ++it) Destroy(**it, lparam);
  if (group.initialised) Call(group, PROPSHEETUI_REASON_DESTROY, lparam);
  group.initialised = false;
}

LONG_PTR AddPage(Group& group, HPROPSHEETPAGE page) {
  if (!page) return 0;
  auto item = std::make_unique<Item>();
  item->group = &group;
  item->page = page;
  group.entries.push_back(std::move(item));
  return reinterpret_cast<LONG_PTR>(group.entries.back().get());
}

LONG_PTR AddGroup(Group& group, PFNPROPSHEETUI callback, LPARAM lparam) {
  if (!callback) return 0;
  auto child = std::make_unique<Group>();
  Group* raw = child.get();
  raw->callback = callback;
  raw->parent = &group;
  InitInfo(*raw, lparam);
  group.children.push_back(std::move(child));
  auto entry = std::make_unique<Item>();
  entry->group = raw;
  group.entries.push_back(std::move(entry));
  Item* added = group.entries.back().get();
  raw->initialised = true;
  if (Call(*raw, PROPSHEETUI_REASON_INIT, lparam) <= 0) {
    // A group that fails to start takes its pages with it.
    Destroy(*raw, 0);
    std::vector<HPROPSHEETPAGE> pages;
    CollectPages(*raw, pages);
    for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
    group.entries.pop_back();
    group.children.pop_back();
    return 0;
  }
  return reinterpret_cast<LONG_PTR>(added);
}

LONG_PTR SetResult(Group& group, LPARAM handle, LPARAM result) {
  Item* item = handle ? ItemOf(reinterpret_cast<HANDLE>(handle)) : &group.self;
  if (!current_session || !Belongs(current_session->root, item)) return -1;
  SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(handle ? handle : reinterpret_cast<LPARAM>(&group.self)),
                      static_cast<LRESULT>(result)};
  LONG_PTR called = 0;
  for (Group* g = item->group; g; g = g->parent) {
    ++called;
    if (Call(*g, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info)) < 1) break;
  }
  return called;
}

// A page of option items: its results travel up from the page as any page's do.
LONG_PTR AddOptionPage(Group& group, const COMPROPSHEETUI* ui, DWORD* added) {
  if (const LONG error = CheckOptionItems(ui)) return error;
  auto entry = std::make_shared<LPARAM>(0);  // the page's handle, known once it is added
  auto page = MakeOptionPage(*ui, [&group, entry](LRESULT result) { SetResult(group, *entry, static_cast<LPARAM>(result)); });
  const LONG_PTR handle = AddPage(group, OptionPageHandle(*page));
  if (!handle) return ERR_CPSUI_CREATEPROPPAGE_FAILED;
  *entry = handle;
  group.option_pages.push_back(std::move(page));
  if (added) *added = 1;
  return handle;
}

LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lparam1, LPARAM lparam2) {
  Item* self = ItemOf(hComPropSheet);
  if (!current_session || !self || !Belongs(current_session->root, self) || self->page) {
    SetLastError(ERROR_INVALID_HANDLE);
    return function == CPSFUNC_SET_RESULT ? -1 : 0;
  }
  Group& group = *self->group;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: return AddPage(group, reinterpret_cast<HPROPSHEETPAGE>(lparam1));
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return AddPage(group, CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(lparam1)));
    case CPSFUNC_ADD_PFNPROPSHEETUIW: return AddGroup(group, reinterpret_cast<PFNPROPSHEETUI>(lparam1), lparam2);
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
      return AddOptionPage(group, reinterpret_cast<const COMPROPSHEETUI*>(lparam1), reinterpret_cast<DWORD*>(lparam2));
    case CPSFUNC_GET_PAGECOUNT: {
      std::vector<HPROPSHEETPAGE> pages;
      CollectPages(group, pages);
      return static_cast<LONG_PTR>(pages.size());
    }
    case CPSFUNC_SET_RESULT: return SetResult(group, lparam1, lparam2);
    case CPSFUNC_SET_HSTARTPAGE: {
      Item* item = ItemOf(reinterpret_cast<HANDLE>(lparam1));
      if (!item || !item->page || !Belongs(current_session->root, item)) return 0;
      current_session->start = item->page;
      return 1;
    }
    case CPSFUNC_GET_HPSUIPAGES: {
      auto* out = reinterpret_cast<HANDLE*>(lparam1);
      LONG_PTR n = 0;
      for (const auto& e : group.entries) {
        if (e->page && out && n < lparam2) out[n++] = e.get();
      }
      return n;
    }
    case CPSFUNC_IGNORE_CPSUI_PSN_APPLY:
    case CPSFUNC_DO_APPLY_CPSUI:
    case CPSFUNC_SET_FUSION_CONTEXT: return 1;
    default:
      // Data blocks and the component's own strings and icons are not offered here.
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

}  // namespace
}  // namespace winsim::user

WINSIM_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult) {
  using namespace winsim::user;
  if (winsim::internal::FailNow("CommonPropertySheetUIW")) return ERR_CPSUI_GETLASTERROR;
  if (!pfnPropSheetUI) return ERR_CPSUI_INVALID_PDATA;
  Session session;
  Session* outer = current_session;
  current_session = &session;
  Group& root = session.root;
  root.callback = pfnPropSheetUI;
  InitInfo(root, lParam);
  root.initialised = true;
  // Every group is destroyed at the end; pages never shown go with it.
  auto finish = [&](LONG answer, bool shown) {
    Destroy(root, shown ? 1 : 0);
    if (!shown) {
      std::vector<HPROPSHEETPAGE> left;
      CollectPages(root, left);
      for (HPROPSHEETPAGE page : left) DestroyPropertySheetPage(page);
    }
    if (pResult) *pResult = static_cast<DWORD>(root.info.Result);
    current_session = outer;
    return answer;
  };
  // The caller's own callback hears of the sheet before it starts; its answer changes nothing.
  Call(root, PROPSHEETUI_REASON_BEFORE_INIT, lParam);
  if (Call(root, PROPSHEETUI_REASON_INIT, lParam) <= 0) return finish(CPSUI_CANCEL, false);
  std::vector<HPROPSHEETPAGE> pages;
  CollectPages(root, pages);
  if (pages.empty()) return finish(ERR_CPSUI_NO_PROPSHEETPAGE, false);

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = hWndOwner;
  Call(root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));

  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                  ((header.Flags & PSUIHDRF_PROPTITLE) && !(header.Flags & PSUIHDRF_EXACT_PTITLE) ? PSH_PROPTITLE : 0);
  sheet.hwndParent = header.hWndParent;
  sheet.hInstance = header.hInst;
  sheet.pszCaption = header.pTitle;
  sheet.nPages = static_cast<UINT>(pages.size());
  sheet.phpage = pages.data();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] == session.start) sheet.nStartPage = static_cast<UINT>(i);
  }
  INT_PTR shown = PropertySheetW(&sheet);
  if (shown < 0) return finish(ERR_CPSUI_CREATEPROPPAGE_FAILED, false);
  // PropertySheetW has released the pages; only the groups are left to close.
  return finish(shown == ID_PSREBOOTSYSTEM     ? CPSUI_REBOOTSYSTEM
                : shown == ID_PSRESTARTWINDOWS ? CPSUI_RESTARTWINDOWS
                                               : CPSUI_OK,
                true);
}
