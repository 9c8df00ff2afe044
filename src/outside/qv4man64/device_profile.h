// The simulated printer behind a printer queue: what the port monitor's library and the
// print-notification library answer for it. One text file per printer under the machine root
// (devices/<printer>.txt), one "key = value" line each, so that a test or zemahost can set up any
// device, switch it off or make it unreachable, and so try every path of the driver's client.
//
// Keys: state (on, off: the port does not open, unreachable: it opens but is not usable),
// model (the device's model name), tray.<n> (a fitted tray: "paper media attributes", the
// device's own ids), options (installed option ids), memory (kilobytes), memory-type (1 or 2),
// system-version, emulation-version, other (version texts), two-colour and marking (0 or 1),
// custom.<k> ("media charset name" of custom paper type k), address (the network address),
// notify and notify-value (the notification bits), and the misbehaviours refuse-start (the
// request does not start), no-extended (no extended request) and answer.<id> / answer.x<id>
// ("result needed hex-bytes": this raw answer in place of query id's, x for extended).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device {

// Printer names compare without regard to case; the file name keeps letters, digits, blanks,
// '-' and '_' and writes every other byte as %XX, so no name reaches outside the folder.
std::filesystem::path ProfilePath(const std::string& printer);

// The profile as its lines say, in key order.
using Profile = std::map<std::string, std::string>;

// Null when the printer has no profile.
std::optional<Profile> Load(const std::string& printer);
bool Save(const std::string& printer, const Profile& profile);
// Whether `key` is one the device knows (tray.<n>, custom.<k> and answer.<id> included).
bool IsKnownKey(const std::string& key);

// Readings of a loaded profile.
std::string Text(const Profile& profile, const std::string& key, const std::string& fallback = "");
std::uint32_t Number(const Profile& profile, const std::string& key, std::uint32_t fallback = 0);
// The numbers of a blank- or comma-separated list; a word that is no number is skipped.
std::vector<std::uint32_t> Numbers(const std::string& text);

struct Tray {
  std::uint32_t number = 0;
  std::uint32_t paper = 0;
  std::uint32_t media = 0;
  std::uint32_t attributes = 0;
};
// The fitted trays in ascending tray number.
std::vector<Tray> Trays(const Profile& profile);

struct CustomPaper {
  std::uint32_t media = 0;
  std::uint32_t charset = 0;
  std::string name;
};
std::vector<CustomPaper> CustomPapers(const Profile& profile);

// A raw answer set up for query `id` (extended with the prefix "x").
struct RawAnswer {
  std::uint32_t result = 0;
  std::uint32_t needed = 0;
  std::vector<std::uint8_t> bytes;
};
std::optional<RawAnswer> Raw(const Profile& profile, const std::string& id);

// A new device of the sample model `model_name` (the name it reports) as a fresh profile
// describes it: what every sample printer has, and the colour model's tray 3 and finisher.
Profile SampleDevice(const std::string& model_name);

}  // namespace device
