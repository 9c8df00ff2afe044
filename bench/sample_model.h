// The benchmarks' sample models: a test machine with a model's source in its driver folder, and
// the walk that evaluates every condition program of every rule of a model image.
#pragma once

#include <filesystem>
#include <string>

#include "context/driver_context.h"
#include "internal/paths.h"
#include "model/model_image.h"
#include "model/rule_eval.h"
#include "winsim/testing.h"

namespace zema::bench {

// data/models/<base>.ZCS of the source tree.
inline std::filesystem::path SampleModelFile(const char* base) {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data/models" / (std::string(base) + ".ZCS");
}

// A test machine with a sample model's source in its driver folder.
class SampleMachine {
 public:
  explicit SampleMachine(const char* base) {
    namespace fs = std::filesystem;
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    source_ = folder + std::u16string(base, base + std::char_traits<char>::length(base)) + u".ZCS";
    fs::path host = winsim::internal::ResolvePath(source_).host;
    fs::create_directories(host.parent_path());
    fs::copy_file(SampleModelFile(base), host);
  }
  const std::u16string& source() const { return source_; }

 private:
  winsim::testing::TestMachine machine_;
  std::u16string source_;
};

// Every program a rule holds: its own three, its option rows' three each, its alerts' and its
// transactions' conditions.
inline int EvaluateEveryRule(zema::DriverContext* context) {
  using namespace zema;
  int held = 0;
  auto eval = [&](ImageRecord record, uint32_t field) { held += RuleEvalProgram(record.Follow(field), context) != 0; };
  ImageRecord rule{context->image, context->image->HeaderRef(image_header::kRuleList)};
  for (; rule; rule = rule.Follow(image_rule::kNext)) {
    for (uint32_t field : {image_rule::kHiddenProgram, image_rule::kDisabledProgram, image_rule::kLockProgram}) {
      eval(rule, field);
    }
    for (ImageRecord row = rule.Follow(image_rule::kItemRules); row; row = row.Follow(0)) {
      for (uint32_t field : {image_item_rule::kHiddenProgram, image_item_rule::kDisabledProgram,
                             image_item_rule::kLockProgram}) {
        eval(row, field);
      }
    }
    for (ImageRecord row = rule.Follow(image_rule::kAlerts); row; row = row.Follow(0)) eval(row, image_alert::kProgram);
    for (uint32_t list : {image_rule::kTransacts, image_rule::kSecondTransacts}) {
      for (ImageRecord row = rule.Follow(list); row; row = row.Follow(0)) eval(row, image_transact::kProgram);
    }
  }
  return held;
}

}  // namespace zema::bench
