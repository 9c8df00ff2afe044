// Finding the records of the spooler's state. Every call on a printer finds it by its handle's id
// or by its name, so printers are found through an index rather than by a scan of them all.
#include "internal/unicode.h"
#include "spooler/store.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

// The one form of a name that every spelling of it without regard to case shares.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = internal::UpperChar(c);
  return out;
}

}  // namespace

bool PrinterRecord::Named(std::u16string_view full_name) const {
  if (server.empty()) return EqualNoCase(name, full_name);
  return full_name.size() == server.size() + 1 + name.size() && full_name[server.size()] == u'\\' &&
         EqualNoCase(full_name.substr(0, server.size()), server) && EqualNoCase(full_name.substr(server.size() + 1), name);
}

void State::IndexPrinters() {
  printer_by_id_.clear();
  printer_by_name_.clear();
  // The first of two records with one name is the one a scan finds: only a store edited by hand has two.
  for (size_t i = 0; i < printers.size(); ++i) {
    printer_by_id_.emplace(printers[i].id, i);
    printer_by_name_.emplace(Upper(printers[i].FullName()), i);
  }
}

const PrinterRecord* State::FindPrinter(DWORD id) const {
  if (auto at = printer_by_id_.find(id); at != printer_by_id_.end() && at->second < printers.size() &&
                                         printers[at->second].id == id)
    return &printers[at->second];
  for (const auto& p : printers)
    if (p.id == id) return &p;
  return nullptr;
}

const PrinterRecord* State::FindPrinterByName(std::u16string_view full_name) const {
  if (auto at = printer_by_name_.find(Upper(full_name)); at != printer_by_name_.end() &&
                                                         at->second < printers.size() &&
                                                         printers[at->second].Named(full_name))
    return &printers[at->second];
  for (const auto& p : printers)
    if (p.Named(full_name)) return &p;
  return nullptr;
}

const DriverRecord* State::FindDriver(std::u16string_view name, std::u16string_view environment) const {
  for (const auto& d : drivers)
    if (EqualNoCase(d.name, name) && (environment.empty() || EqualNoCase(d.environment, environment))) return &d;
  return nullptr;
}

const JobRecord* State::FindJob(DWORD id) const {
  for (const auto& j : jobs)
    if (j.id == id) return &j;
  return nullptr;
}

}  // namespace winsim::spooler
