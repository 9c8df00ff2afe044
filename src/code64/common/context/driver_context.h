// The driver context: the per-call state of one printer, a deep copy of the compiled-in template
// context. The template itself is a complete context image in read-only data.
#pragma once

#include <cstdint>

#include "tables/model_tables.h"
#include "items/model_item.h"
#include "winsim/win32.h"

namespace zema {

struct ModelRecord;
struct ModelImage;

struct UiModule;
struct DrvApiState;
struct StoredLoadRecord;
struct BuiltinPassPlan;

// The per-context copy of the feature-module rows, each row with its own private data.
struct ModuleState {
  UiModule* rows;
  std::int32_t count;
};

namespace jobcode {
struct Interface;
}

// The job-code client of one context: the library while it is bound (its two exports and the
// function table it handed out, clients/job_code_interface.h) and the session while one is open.
// All zero: unbound.
struct JobCodeClientState {
  HMODULE module;
  std::uint64_t session;
  FARPROC get_interface;
  FARPROC dispose_interface;
  jobcode::Interface* iface;
  std::uint16_t version;
};

inline constexpr int kPrinterNameChars = 261;
// Descriptor slots of the option rules' item readers.
inline constexpr int kRuleItemSlots = 112;

// One custom-size slot of the user lists: slots 0-9 are the named sizes (paper codes 384-393),
// 10 and 11 the free sizes of papers 256 and 448. The name is kept as the user typed it, in
// UTF-16, so that a name the machine's code page cannot hold still shows as it was typed.
struct FreeSizeSlot {
  char16_t name[64];
  std::int32_t width;   // 1/1200 inch
  std::int32_t length;  // 1/1200 inch
  std::uint16_t tray;
  std::uint16_t orientation;
};
inline constexpr int kFreeSizeSlots = 12;

// The work record of a context, zero-filled at creation. It is a typed record that no file or
// outside caller sees, so its layout is free.
struct UiWork {
  // Item accessors.
  std::uint32_t changed;              // dirty flag: set by every item write through the accessors
  std::uint32_t change_mask;          // change categories raised since the last clear
  std::uint32_t change_mask_undo[3];  // the mask kept with each devmode undo level
  ItemChangeRecord changed_rows;      // the rows whose change state the accessors set
  std::uint8_t* saved_devmode;         // the settings as they were when the context was made
  std::uint8_t* lock_default_devmode;  // the administrator's default settings (feature level 2)
  std::uint8_t* model_default_devmode;  // the model's defaults a page's Restore Defaults gives, once asked for
  void* fresh_state;                   // the context as it was made, for its reuse from the cache
  char16_t text_buffer[1026];          // resource texts loaded for string items

  // Creation, the cache and the locks.
  std::uint16_t kind;             // low byte of the creation mode
  std::uint32_t caller_class;
  std::uint32_t settings_lock;    // 1: this context takes the settings mutex
  std::uint32_t admin_check;      // 1: this context asks for administrator rights
  std::uint32_t fmode;            // fMode of the caller's document-properties header
  char16_t printer_name[kPrinterNameChars];          // normalised; the cache matches by it
  char16_t spooler_printer_name[kPrinterNameChars];  // as the spooler gave it
  char16_t driver_name[kPrinterNameChars];
  std::uint32_t model_option_bits;
  char16_t language_code[3];
  std::uint32_t connection_state;  // 0 unknown, 1 connection, 2 local
  std::uint32_t attributes;
  std::uint32_t attributes_known;

  // Devmode undo levels (0 newest) and the property sheets' pending font-substitution table.
  std::uint8_t* undo[3];
  void* pending_font_table;
  void* brushes[2];

  JobCodeClientState job_code;
  ModuleState modules;
  // The chapter entries: the array, the entries it was made for, the loaded flag, and the count
  // that the last delete or clear of the chapter page kept for its Cancel.
  void* chapter_list;
  std::uint32_t chapter_loaded;
  std::uint32_t chapter_capacity;
  std::uint16_t chapter_kept_count;
  std::uint16_t button_caption;

  // Installation defaults: the first-run values of the settings-folder install INI or the
  // user's locale, carried between the steps of a printer initialisation.
  std::uint8_t def_user_code_on;
  std::uint8_t def_user_code_fixed;
  char16_t def_user_code[9];
  std::uint16_t def_language;
  std::uint16_t def_paper;
  std::uint16_t def_unit;
  std::int32_t country;
  char16_t system_ini_path[MAX_PATH + 1];
  // What the system install INI's preset keys did in this initialisation: "SetUserCode" set or
  // cleared the user code, the user code came from the INI or the devmode, and which
  // authentication keys were applied.
  std::uint32_t set_user_code_applied;
  std::uint32_t user_code_from_ini;
  // The user code a provider library supplied at its last query, and the code the devmode held
  // before it, which the devmode gets back after the settings are saved.
  char16_t provider_user_code[9];
  char16_t saved_log_code[9];
  std::uint8_t applied_key_flags;
  // A local printer's set-up in progress: "BatchInstallDone" goes to printer data only at its
  // end, with the value its package steps chose (`setup_done_value` when `setup_done_set`).
  std::uint8_t setup_running;
  std::uint8_t setup_done_set;
  std::int32_t setup_done_value;
  // The driver INI's single device model name ("Models"), empty when it has none.
  char16_t device_model_name[33];

  // Names and paths of the printer's files: the server-side name is filled once, the paths are
  // rebuilt by every call that returns them (the driver-folder buffer is shared by the driver
  // file, help file and resource library paths).
  char16_t server_printer_name[kPrinterNameChars];
  char16_t settings_ini_path[MAX_PATH];
  // The settings INI an application named for this context through the rendering library's
  // escape (a checked full local path); empty when none was named. While it is set, the settings
  // INI is this file and the settings folders are its folder.
  char16_t named_settings_ini[MAX_PATH];
  char16_t driver_dir_path[MAX_PATH];
  char16_t driver_ini_path[MAX_PATH];
  char16_t install_ini_path[MAX_PATH];

  // The caller's devmodes of document properties (input and output) and the commit in progress.
  std::uint8_t* caller_devmode_in;
  std::uint8_t* caller_devmode_out;
  std::uint32_t committing;

  // Copies of the caller's records (each with its own strings and devmode).
  DRIVER_INFO_2W* driver_info2;
  DRIVER_INFO_3W* driver_info3;
  PRINTER_INFO_2W* printer_info2;

  // Values kept between calls by the item helpers and checks.
  std::uint16_t signed_edit_item;     // the signed adjustment item being edited, 0 = none
  std::uint32_t picked_file_count;    // files picked in the last file dialog
  std::uint32_t settings_file_status; // result of the last settings-file load
  std::uint32_t merge_flags;          // flag word of the current devmode merge
  // The rendering library's output-paper triples {zdmOutPaperSize, zdmFuncSelectScale,
  // zdmScaleType} that an automatic fit replaced at document start (A: fit to the paper, B: the
  // feed list), each with its saved mark; the job hook still receives the user's own.
  struct JobTrayTriple {
    std::int32_t values[3];
    std::uint32_t saved;
  } job_trays[2];

  // The custom-size slots of the user lists, as shown in size names.
  FreeSizeSlot free_sizes[kFreeSizeSlots];
  // The custom-size slot that dialog 1017 edits (0-9) while its slot list is shown.
  std::int32_t free_size_slot;
  // The colour-matching profile being edited or listed: the texts of the profile dialogs' name
  // and file fields, which the module loads a profile into and saves a profile from.
  char16_t profile_name[MAX_PATH];
  char16_t profile_path[MAX_PATH];
  // The colour-matching values kept for the general settings and the three object kinds, and
  // the bits (1, 2, 4, 8) of the kept ones.
  std::uint8_t kept_color_matching[4];
  std::uint8_t kept_color_flags;
  // The companion-application test, once per context: the kinds (2, 8) asked and those installed.
  std::uint8_t companion_asked;
  std::uint8_t companion_installed;
  // What the merge's last load of the stored items read, with the stamp of the stores it read
  // them under (storage/item_persistence.h; null: none kept).
  StoredLoadRecord* stored_load;
  // The items each mode of the fallback pass can act on in this context (items/builtin_items.h;
  // null: not worked out yet).
  BuiltinPassPlan* fallback_plans[2];
  // The values of each preset applied in this context, in item-table order (null: none yet).
  std::uint8_t* preset_cache[16];

  // The numeric settings API: the state of the handle this context belongs to, and the name the
  // API reopens a connection printer by on every call.
  DrvApiState* api_state;
  char16_t second_printer_name[kPrinterNameChars];

  // The property sheet this context serves, from INIT to DESTROY: the common component's
  // service and handle (null outside a sheet), the accepted flag (the sheet applied), the
  // committed flag (a page committed the settings itself), the sheet kind (1 document, 2 device),
  // whether the device sheet may change settings, the help menu, the COM flag, and the copy of
  // the working devmode taken after the device's default trays were applied.
  PFNCOMPROPSHEET sheet_service;
  HANDLE sheet_handle;
  std::uint32_t sheet_accepted;
  std::uint32_t sheet_committed;
  std::uint32_t sheet_kind;
  std::uint32_t sheet_permitted;
  HMENU sheet_help_menu;
  std::uint32_t com_initialised;
  std::uint8_t* bidi_defaults;
  // The tab-page plug-in while the device sheets live: whether it is listed for the printer and
  // installed, its library, its two exports, its interface table and its object.
  struct {
    std::uint32_t listed;
    std::uint32_t installed;
    HMODULE library;
    FARPROC get_interface;
    FARPROC dispose_interface;
    void* table;
    void* object;
  } tab_page;

  // Option rules: the descriptors of the items the built-in conditions read, each found on its
  // reader's first use and kept while the context lives.
  ModelItem* rule_items[kRuleItemSlots];

  // The pages' layout passes and value changes: the page between its dialog start and its first
  // pass, the guard that keeps a pass from starting inside another, the apply check (rules then
  // run on a snapshot of the items), the node whose follow-up page is showing, the one-time preset
  // refresh, and the information icon's cursors and the icon that has the focus.
  std::uint32_t page_initialising;
  std::uint32_t layout_guard;
  std::uint32_t apply_check;
  std::uint32_t follow_up_open;
  const void* follow_up_node;
  std::uint8_t one_time_preset_refresh;
  HCURSOR hand_cursor;
  HCURSOR pressed_cursor;
  HCURSOR saved_cursor;
  HWND icon_focus;

  // The preset module: the last file-dialog result (one path, or a folder and NUL-separated
  // names), the OK flag of the last sub-dialog, and the printer-option values kept by the
  // manager's refresh button ({item index, UI value} pairs closed by {0, 0}; null when none).
  char16_t preset_file_result[1025];
  std::uint32_t sub_dialog_ok;
  std::int32_t* preset_kept_values;
  // Set from the save-preset dialog's OK to the save itself: the selection then names the entry
  // the settings go into, not a preset the settings are, and no page pass drops it.
  std::uint8_t preset_save_pending;

  // The page dialogs: the first page initialised in this context (the sheet commits on it),
  // whether the controls of its pages are bound to their items and nodes, the last command id and the one the file dialogs read, the control window a context menu was
  // opened on, the background colour of pictures, and whether the administrator lock page
  // was confirmed since the last commit (the sheet's apply then carries the locks into the
  // user's files and printer data).
  std::uint16_t first_page;
  std::uint32_t pages_bound;
  std::uint16_t last_command;
  std::uint16_t file_dialog_command;
  // What the settings-file dialog chose to do with its file (5001 save, 5002 load, 5003 delete;
  // 0 before the dialog chose).
  std::uint16_t file_operation;
  HWND menu_control;
  COLORREF picture_background;
  std::uint32_t lock_page_changed;

  // The hint pop-up: its window, the control and key it belongs to, the timer that shows it and
  // the window the pointer must still be over when the timer fires.
  HWND hint_window;
  std::uint16_t hint_control;
  std::int32_t hint_key;
  UINT_PTR hint_timer;
  HWND hint_target;

  // The driver version a version page replaced by the driver INI's stand-in while it is open
  // (empty when none).
  char16_t kept_driver_version[9];
};

// Fifteen slots, in this order.
struct DriverContext {
  HANDLE printer;
  HANDLE printer2;
  std::int16_t current_page;
  ItemTable* items;
  PageTable* pages;
  const SymbolTable* symbols;
  const OptionTable* options1;
  const OptionTable* options2;
  const MessageTable* messages;
  ModelRecord* record;
  std::uint8_t* working_devmode;
  const ModelImage* image;
  UiWork* work;
  HMODULE language_library;
  HMODULE common_library;
};

// The context's pages, its own copy of the template's made at the first call: an open copies none
// (a settings call or a job never shows a page), the property sheets take them through this. The
// rendering library's contexts share the template's. Null when the model has no pages or the copy
// cannot be had (a later call tries again). Only creation and release touch `pages` itself.
PageTable* ContextPages(const DriverContext* context);

// The compiled-in template context.
const DriverContext* ModelGetTemplate();

}  // namespace zema
