// The device instance (PDEV) of one printer device context: its settings context, the settings
// read from it when it is enabled, the surface and palette, the output channel with its record
// buffer, the job name and the pool every allocation of the instance comes from.
#pragma once

#include <cstdint>

#include "output/channel.h"
#include "text/font_desc.h"
#include "winsim/ddi.h"
#include "winsim/icm.h"
#include "winsim/win32.h"

namespace zema {
struct DriverContext;
struct PluginList;
struct PluginIdList;
struct FontSubstEntry;
}

namespace zema::gr {

struct PdevPool;
struct ClipCache;
struct GlyphCacheEntry;
struct DevFontTable;

inline constexpr std::uint32_t kGlyphCacheBuckets = 1024;

inline constexpr std::uint32_t kPdevMagic = 0x19651013;

// Instance flags.
inline constexpr std::uint32_t kPdevDocStarted = 0x4;
inline constexpr std::uint32_t kPdevWriteError = 0x8;
inline constexpr std::uint32_t kPdevPageOpen = 0x8000;
inline constexpr std::uint32_t kPdevResetPending = 0x100000;

// The last state records sent on the page; each group is written again when its value changes
// or its valid flag was cleared at the page start.
struct StateCache {
  bool rop_valid;
  std::uint8_t rop;
  bool bk_mode_valid;
  std::uint8_t bk_mode;
  bool brush_valid;
  std::uint16_t brush_kind;
  std::uint16_t brush_origin_x;  // remembered, written in no record
  std::uint16_t brush_origin_y;
  bool colors_valid;
  std::uint8_t color_kind;
  std::uint8_t color_bk_mode;
  std::uint8_t color_two;
  std::uint32_t color_fore;
  std::uint32_t color_back;
  std::uint32_t color_third;
  bool line_valid;
  std::uint16_t line_width;
  std::uint32_t line_mask;
  std::uint8_t line_unit;
  std::uint8_t line_phase;
  std::uint8_t line_cap;
  std::uint8_t line_join;
  std::uint32_t line_miter;
  bool font_valid;
  std::uint32_t font_id;  // iUniq and glyph mode of the last font record
  std::uint8_t font_glyph_mode;
};

// The device form of a brush: this 24-byte head, followed for a realized pattern by its bits
// (128 bytes of 1-bit rows or 3,072 bytes of 24-bit rows); solid brushes carry none.
struct BrushState {
  std::uint16_t kind;  // 0 solid, 2 hatch, 3 pattern bitmap
  std::uint16_t origin_x;
  std::uint16_t origin_y;
  std::uint32_t fore;
  std::uint32_t back;
  std::uint16_t bits_per_pixel;
  std::uint16_t pattern_size;
  std::uint32_t host_icm;
};
static_assert(sizeof(BrushState) == 24);

struct Pdev {
  std::uint32_t magic;
  DriverContext* context;
  PdevPool* pool;
  HANDLE printer;
  HDEV engine_device;
  HSURF surface;
  HPALETTE palette;
  std::uint32_t flags;
  std::uint32_t paper_extent[2];  // 0.1 mm, orientation applied
  std::uint32_t physical_size[2];
  std::int32_t printable_size[2];
  std::int32_t printable_size_tenth_mm[2];
  std::int32_t paper_size;
  std::int32_t offset[2];
  std::int32_t page_count;
  std::uint32_t device_font_count;
  HMODULE module;
  std::int16_t copies;
  std::uint32_t raster_mode;
  std::int16_t color_process;
  std::int16_t orientation;
  std::uint16_t resolution;
  std::int16_t language;
  std::int16_t quillet_mode;  // the job goes to the job-binding application
  std::uint32_t machine_color;
  std::uint32_t emf_spool;
  std::uint32_t color;  // 1 monochrome, 2 colour
  std::int16_t print_area;
  std::uint32_t hidden_func4;
  std::uint32_t hidden_func15;
  std::uint32_t hidden_func18;  // drawing calls succeed without output
  std::int16_t hidden_func30;   // 1-bit vector surface for monochrome jobs
  std::int16_t hidden_func5;    // the smaller set of drawing hooks
  std::uint32_t hidden2_func11;
  std::uint32_t whole_page_bitmap;
  std::uint32_t hidden2_func29;  // the driver's colour matching off
  std::uint32_t hidden2_func28;
  std::uint32_t hidden2_func25;
  std::uint32_t hidden2_func26;
  std::uint32_t hidden2_func27;
  std::uint32_t char_process_level;
  std::uint32_t scale_or_nup;
  std::uint32_t driver_type1;
  std::uint32_t no_device_fonts;
  char* job_name;
  std::int16_t job_name_length;
  ClipCache* draw_state;
  BrushState solid_brush;
  OutputChannel channel;
  FARPROC spl_start_page;
  FARPROC spl_end_page;
  bool spl_page_entries_looked_up;
  StateCache state_cache;
  std::int32_t band[3];  // origin x, origin y, band counter
  std::uint32_t page_width;
  std::int32_t page_height;
  const char16_t* spl_library_name;  // the model record's, not a copy
  std::uint8_t color_matching;
  std::uint8_t icm_type;
  std::uint8_t color_mode;
  std::uint8_t color_mode_image;
  std::uint8_t adjust_mode;
  std::uint32_t intents[4];  // general, text, line, image
  HTRANSFORM icm_transform;  // the transform handed to GDI
  HPROFILE icm_dest_profile;
  HTRANSFORM intent_transforms[4];  // per object: image, text, line, general
  std::uint32_t text_bitmap;
  std::uint32_t print_method;
  std::uint8_t* devmode_copy;
  std::uint32_t job_id;
  std::uint32_t start_page_called;
  std::uint32_t take_over;
  std::uint32_t api_use;
  std::uint32_t job_hook;
  std::uint32_t print_method7;
  // Pages that draw nothing are left out of the job (skip blank pages, unless blank pages are
  // to be printed); the channel's mark count when the open page was opened tells them.
  std::uint32_t skip_blank_pages;
  std::uint32_t page_open_marks;
  OSVERSIONINFOW os_version;
  // Large bitmaps may be split, converted to grey and reduced on the host before they are sent.
  std::uint32_t split_bitmaps;
  // Output-filter plug-ins: the listed filters, whether one is in use, whether one forces raw
  // output, and while a document runs the chain handed to it, its table and its two exports.
  std::int32_t filter_active;
  PluginList* filter_plugins;
  PluginIdList* filter_chain;
  std::int32_t filter_force_raw;
  BYTE* filter_table;
  FARPROC filter_get_interface;
  FARPROC filter_dispose_interface;
  // Glyphs sent on the page, by font realisation, generation, character and glyph mode; the
  // generation (text state) rises at every flush.
  GlyphCacheEntry* glyph_cache[kGlyphCacheBuckets];
  std::uint16_t text_state;
  TextFontDesc text_run_cache;  // the last downloaded font's description
  DevFontTable* device_fonts;   // null while the printer's own fonts are off
  // TrueType text by the substitution table: on with the table option of the TrueType setting;
  // the pairs are the context's table, which lives as long as the instance.
  std::uint32_t tt_substitution;
  const FontSubstEntry* font_pairs;
  std::int32_t font_pair_count;
  std::uint32_t magic_end;
};

// True when the pointer is set and both magic fields hold the instance's mark.
bool PdevIsValid(const Pdev* pdev);
// PdevIsValid, else ERROR_INVALID_PARAMETER: the first test of every DDI entry but DrvEnablePDEV.
bool PdevCheck(const Pdev* pdev);
// The instance of a surface object GDI passed, or null.
Pdev* PdevFromSurface(SURFOBJ* so);

// The instance counts as 1-bit (surface and halftone format).
bool PdevIsOneBit(const Pdev* pdev);
// The job-binder first page: nothing of it but the job-start frames is written.
bool PdevIsBinderFirstPage(const Pdev* pdev);

// A new instance: its pool and the zeroed record from it, with both marks; null on failure.
Pdev* PdevCreate();
// Frees the devmode copy and the palette, closes the context and destroys the pool, which frees
// the instance.
void PdevDestroy(Pdev* pdev);
// Reads every setting of the instance from its context.
void PdevReadSettings(Pdev* pdev);

// Rows of a raster band: about 300 KB of 1-bit rows, a multiple of 32, at most the page.
LONG BandHeight(std::uint32_t page_width, std::int32_t page_height);

// GDIINFO and DEVINFO. A page is describable when it has a resolution and a printable page of
// dots whose every length GDIINFO can hold (a length in micrometres fits a LONG).
bool PdevHasDescribablePage(const Pdev* pdev);
void PdevFillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* caller);
bool PdevFillDevInfo(Pdev* pdev, ULONG size, DEVINFO* caller, ULONG pattern_size);
ULONG HalftonePatternSize(ULONG x_resolution, ULONG y_resolution, bool smaller);
// Direction 1: charset to code page; 2: code page to charset. Fills {charset, code page}.
bool CharsetFromCodePage(ULONG value, ULONG pair[2], int direction);
ULONG SysGetAnsiCodePage();

}  // namespace zema::gr
