// The UI resource libraries of a context and the strings loaded from them. Each context loads
// the library of its display language (the model's resource library name with the language code
// before the dot) and the common library on first use, keeps them and frees them when it is
// destroyed. A library that cannot be loaded gives null handles and empty strings; the next call
// tries again, except within the context's open, which tries each library path once.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// String ids the core itself loads.
inline constexpr unsigned kStringUnitMm = 153;
inline constexpr unsigned kStringUnitInch = 154;

HMODULE ResGetLanguageModule(DriverContext* context);
HMODULE ResGetCommonModule(DriverContext* context);
void ResFreeModules(DriverContext* context);

// The texts one pass over many items has loaded from the language library, by library, id and
// capacity, so that a text several items share is looked up once. A library's texts never
// change while it is loaded, and the decoration, which shows live values, is added on every
// load; a pass that may free the library keeps no memo. Short texts only, in a few slots.
//
// A pass of a context open (the model defaults of its first devmode) may also take the texts
// other opens of the process loaded from the same library file: they are kept by the library's
// path while the store watch's generation stays the one their open looked at, so a new file, a
// changed language or model (another path) or any write to the system drive (another generation)
// has the library loaded again. Such a pass loads the library only for a text no open kept.
class ResTextMemo {
 public:
  ResTextMemo() = default;
  // Keeps the texts the pass loaded for later opens (see UseKeptTexts).
  ~ResTextMemo();
  ResTextMemo(const ResTextMemo&) = delete;
  ResTextMemo& operator=(const ResTextMemo&) = delete;

  // The text as the library gave it into `buffer`, with the library's answer; false when the
  // memo does not have it.
  bool Recall(HMODULE library, unsigned id, char16_t* buffer, int capacity, int* answer) const;
  void Keep(HMODULE library, unsigned id, const char16_t* text, int capacity, int answer);

  // Lets the pass take and keep the process's texts under the store watch's `generation`, which
  // the open looked at before it read any store. The pass must not change the context's display
  // language: its library path is worked out once, at its first text.
  void UseKeptTexts(ULONGLONG generation) {
    kept_texts_ = true;
    generation_ = generation;
  }

  // What the pass takes from and adds to the process's texts; null when it keeps none, or when
  // the context had its library loaded already (its texts are that library's). Made at the first
  // call.
  struct KeptPass;
  KeptPass* Kept(DriverContext* context);

 private:
  bool kept_texts_ = false;
  bool kept_known_ = false;
  ULONGLONG generation_ = 0;
  KeptPass* kept_ = nullptr;
  static constexpr int kSlots = 4;
  static constexpr int kTextChars = 64;
  struct Slot {
    HMODULE library = nullptr;
    unsigned id = 0;
    int capacity = 0;
    int answer = 0;
    char16_t text[kTextChars];  // written with the slot's other fields
  };
  Slot slots_[kSlots];
  int next_ = 0;
};

// Forgets the texts the opens of the process kept (at the library's detach).
void ResFreeKeptTexts();

// Loads string `id` of the language library into `buffer` of `capacity` characters (at most
// capacity - 1 characters and the terminator) and, when `decorate` is non-zero, adds the live
// values the decoration table names for the id. Answers the text's length; without a library
// the text is empty. A pass over many items may hand the memo of the texts it loaded.
int ResLoadString(DriverContext* context, unsigned id, char16_t* buffer, int capacity, int decorate = 1,
                  ResTextMemo* memo = nullptr);

// The decoration of a string just loaded (see decorate.cpp).
void ResDecorateString(DriverContext* context, unsigned id, char16_t* buffer, int capacity);

}  // namespace zema
