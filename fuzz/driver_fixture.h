// What the fuzz targets that run the driver share beyond their machine (printer_machine.h): a
// context whose working image is put back before every input, so that an input's answer never
// depends on the inputs before it (a finding reproduces on its own); and the checks every devmode
// the driver hands out must pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_check.h"
#include "printer_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/model_item.h"
#include "storage/item_persistence.h"

namespace zema::fuzzing {

// The items of `context` kept in printer data under a value name of their own, in table order.
inline std::vector<ModelItem*> StoredItems(DriverContext* context) {
  std::vector<ModelItem*> stored;
  for (std::int16_t i = 0; context->items && i < context->items->count; ++i)
    if (context->items->rows[i].storage == 1 && context->items->rows[i].value_name)
      stored.push_back(&context->items->rows[i]);
  return stored;
}

// A context kept for the process (the sample printer's sheets context unless another is named);
// Restore puts its working image back as it was when this was made.
class FixedContext {
 public:
  explicit FixedContext(DriverContext* context = SheetsContext()) : context_(context) {
    if (!context_ || !context_->working_devmode) std::abort();
    pristine_.assign(context_->working_devmode, context_->working_devmode + DevmodeGetWorkSize());
    for (std::int16_t i = 0; context_->items && i < context_->items->count; ++i) {
      const ModelItem& item = context_->items->rows[i];
      if (!ItemIsSecret(item.id)) continue;
      const std::uint8_t* at = ItemDescGetValuePtr(context_, &item);
      const std::size_t size = item.type & 0xFFFF;
      if (!at || at < context_->working_devmode) continue;
      const auto offset = static_cast<std::size_t>(at - context_->working_devmode);
      if (offset + size <= DevmodeGetSize()) secrets_.push_back({item.id, offset, size});
    }
  }
  DriverContext* get() const { return context_; }
  void Restore() { std::memcpy(context_->working_devmode, pristine_.data(), pristine_.size()); }
  // Whether the working image is as it was when this was made.
  bool Unchanged() const { return std::memcmp(context_->working_devmode, pristine_.data(), pristine_.size()) == 0; }
  // The printer's own devmode, as the context was made with it.
  std::vector<std::uint8_t> OwnDevmode() const { return {pristine_.begin(), pristine_.begin() + DevmodeGetSize()}; }

  // The first secret item holding anything in a devmode of this driver's layout, or 0. A devmode
  // the driver hands out may reach a store (the spooler keeps it as a printer default), where no
  // secret may be written.
  int SecretIn(const std::uint8_t* devmode, std::size_t size) const {
    for (const Secret& secret : secrets_) {
      if (secret.offset + secret.size > size) continue;
      for (std::size_t i = 0; i < secret.size; ++i)
        if (devmode[secret.offset + i] != 0) return secret.id;
    }
    return 0;
  }
  void CheckNoSecret(const std::uint8_t* devmode, std::size_t size) const {
    if (const int id = SecretIn(devmode, size)) {
      std::fprintf(stderr, "fuzz check failed: secret item %d is in a devmode handed out\n", id);
      __builtin_trap();
    }
  }

  // A devmode the driver handed back merges again to itself: the merge of the result of a merge
  // changes nothing. Runs on the restored context; the context is left restored.
  void CheckMergesToItself(const std::uint8_t* result, std::uint32_t flags) {
    std::vector<std::uint8_t> first(result, result + DevmodeGetSize());
    Restore();
    DevmodeValidateAndMerge(context_, first.data(), flags, static_cast<std::uint32_t>(first.size()));
    const std::uint8_t* again = context_->working_devmode;
    // The printer's name is written into a devmode as it is handed out; the working devmode a
    // merge leaves does not carry it.
    for (std::size_t i = dm::kSpecVersion; i < first.size(); ++i) {
      if (again[i] != first[i]) {
        std::fprintf(stderr, "fuzz check failed: a second merge (flags %08x) changed byte %zu: %02x -> %02x\n",
                     flags, i, first[i], again[i]);
        __builtin_trap();
      }
    }
    Restore();
  }

 private:
  struct Secret {
    int id;
    std::size_t offset, size;
  };
  DriverContext* context_ = nullptr;
  std::vector<std::uint8_t> pristine_;
  std::vector<Secret> secrets_;
};

}  // namespace zema::fuzzing
