// The built-in keyword option table: the keywords and values under which the settings API and
// the option-constraint lines name items, with the settings a value implies and the settings it
// needs.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// A chain of {item, value} records; connective 1 joins a record to the next.
struct SettingLink {
  const SettingLink* next;
  std::uint32_t connective;
  std::uint16_t item;
  std::int32_t value;
};

inline constexpr std::uint64_t kOptionValueOff = 0x1;      // the "off" value of the keyword
inline constexpr std::uint64_t kOptionValueRepeat = 0x10;  // a further value under a used keyword

struct OptionValue {
  std::uint64_t flags;
  std::int64_t value;
  const char* keyword;
  const SettingLink* implies;
  const SettingLink* requires_;
  std::uint64_t reserved[2];
};

struct OptionValueList {
  std::uint32_t count;
  const OptionValue* values;
};

// Use-mask bits: document, printer, device state.
inline constexpr std::uint32_t kRuleUseDocument = 0x1;
inline constexpr std::uint32_t kRuleUsePrinter = 0x2;
inline constexpr std::uint32_t kRuleUseDeviceState = 0x4;

struct ItemValueRule {
  std::uint16_t item;
  std::uint32_t reserved;
  std::uint32_t kind;        // 1 option list, 2 value
  std::uint32_t use_mask;
  std::uint32_t value_type;  // 1 number, 8 scaled number, 16 text
  const char* keyword;
  std::uint32_t reserved2;
  const OptionValueList* values;
  const SettingLink* conditions;
};

struct ItemValueRuleTable {
  std::uint32_t count;  // not used: the count comes from ModelGetOptionTableCount
  const ItemValueRule* rows;
};

const ItemValueRuleTable* ModelGetOptionTable(const DriverContext* context);
int ModelGetOptionTableCount(const DriverContext* context);
// The length of one of the table's value lists, recognised by identity; 0 for any other list.
int ModelGetOptionValueCount(const OptionValueList* list);

}  // namespace zema
