// The option rules' fixed tables: finisher families with their paper-size lists, the punch
// positions of each finisher variant, the staple position D refusals, the paper classes and tray
// lists of the class-grouped models and what each roll supplies. Generated at build time from
// data/tables/rules/*.tsv; every list of codes ends with a zero.
#pragma once

#include <cstdint>

namespace zema {

enum class FinisherFamily : std::uint8_t {
  Fin2000, Fin1000, FinBF, Fin14, Fin15, FinMF, FinFIN4, Fin50, Fin100, FinDom, FinCalverno, Count
};

struct FinisherFamilyRow {
  FinisherFamily family;
  bool fin4_members;               // present through the four FIN4 members the model chooses
  const std::uint16_t* presence;   // output-option items; any set makes the family present
  const std::uint16_t* sizes;      // paper sizes the family handles
  const std::uint16_t* restricted; // sizes outside which a position is unrestricted
  std::uint16_t no_punch;          // the variant without a punch unit, 0: none
};

// Punch-position groups: G1 1-3, G2 17-19, G3 33-35, G4 49-51 and the single position 66.
inline constexpr std::uint16_t kPunchG1 = 1, kPunchG2 = 2, kPunchG3 = 4, kPunchG4 = 8, kPunch66 = 16;

struct PunchOptionRow {
  FinisherFamily family;  // Count ends the table
  std::int32_t item;      // an output-option item, or -1 to -4 for FIN4 member 1 to 4
  std::uint16_t groups;
};

struct StapleRefusalRow {
  FinisherFamily family;          // Count ends the table
  const std::uint16_t* models;    // null: every model not named in an earlier row of the family
  const std::uint16_t* refused;
};

struct PaperClassRow {
  std::uint16_t paper;  // 0 ends the rows
  std::uint16_t paper_class;
};

struct PaperClassTable {
  const std::uint16_t* models;  // machine ids; null ends the table
  const PaperClassRow* rows;
};

struct ModelTrayRow {
  const std::uint16_t* models;  // machine ids; null ends the table
  const std::uint16_t* sources;
};

enum class RollTable : std::uint8_t { Roll, Cut, Folder5, Folder014, Count };

struct RollSupplyRow {
  RollTable table;  // Count ends the table
  std::uint16_t roll;
  const std::uint16_t* supplies;
};

namespace tables {

extern const FinisherFamilyRow finisher_families[];  // indexed by FinisherFamily
extern const PunchOptionRow punch_options[];
extern const StapleRefusalRow staple_refusals[];
extern const PaperClassTable paper_classes[];
extern const ModelTrayRow model_trays[];
extern const RollSupplyRow roll_supplies[];

}  // namespace tables

// Membership in a zero-terminated list; a null list holds nothing.
constexpr bool RuleListHas(const std::uint16_t* list, std::uint16_t code) {
  for (; list && *list; ++list) {
    if (*list == code) return true;
  }
  return false;
}

}  // namespace zema
