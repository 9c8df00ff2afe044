// What tells one state of a printer's stored settings from another without reading them: the
// spooler's change identifier of the printer (its data and its default devmode) and the identity
// of each settings file a context reads them from (the settings INI and the shared bidirectional
// INI). Two equal stamps mean the stored settings read under the first are still the ones stored;
// a stamp that cannot be taken equals nothing, so a caller then reads the settings again.
#pragma once

#include <cstdint>
#include <optional>

#include "model/model_cache_file.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

struct SettingsStamp {
  bool known = false;
  DWORD change_id = 0;
  // Per file: absent, or its size, times and file id.
  std::optional<ModelSourceStamp> settings_ini, bidi_ini;

  bool operator==(const SettingsStamp& other) const {
    return known && other.known && change_id == other.change_id && settings_ini == other.settings_ini &&
           bidi_ini == other.bidi_ini;
  }
};

// Which settings files a stamp looks at: a caller that reads its settings from the settings INI
// alone leaves the shared bidirectional INI out (its stamps then have no `bidi_ini`).
enum class StampFiles { kSettingsAndBidi, kSettingsOnly };

// The stamp of the stored settings of `context`'s printer now; not `known` when the spooler has
// no change identifier for it or a file can be neither looked at nor found missing. The context
// keeps its last stamp of each kind with the generation of the store watch looked at before it
// was taken (storage/store_watch.h): while the generation stays the same no store was written, by
// any handle or process, and the kept stamp is the stamp now, without a look at the stores or the
// work of finding the settings folder. A few stamps are kept for the process too, by what decides
// the context's settings files (PathSettingsFilesKey): a fresh context whose files are the same
// takes one while the generation is the one it was taken under.
SettingsStamp SettingsStampTake(DriverContext* context, StampFiles files = StampFiles::kSettingsAndBidi);

// Drops the stamps `context` kept: the files it reads its settings from are now others (a
// settings INI named for it, or the name taken back), or the context goes.
void SettingsStampForget(DriverContext* context);

// Frees what the stamps of every context took; at the library's detach, once its contexts are gone.
void SettingsStampFreeAll();

}  // namespace zema
