// The benchmarks' sample models: a test machine with a model's source in its driver folder, and
// the walk that evaluates every condition program of every rule of a model image.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/common/model/grown_model.h"

#include "bench_ratio.h"
#include "context/driver_context.h"
#include "internal/paths.h"
#include "model/model_image.h"
#include "model/rule_eval.h"
#include "winsim/testing.h"

namespace zema::bench {

// data/models/<base>.<extension> of the source tree.
inline std::filesystem::path SampleModelFile(const char* base, const char* extension = ".ZCS") {
  return ModelsFolder() / (std::string(base) + extension);
}

// A test machine with a sample model's source and driver data file in its driver folder.
class SampleMachine {
 public:
  explicit SampleMachine(const char* base) {
    namespace fs = std::filesystem;
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    const std::u16string name(base, base + std::char_traits<char>::length(base));
    source_ = folder + name + u".ZCS";
    data_file_ = folder + name + u".ZCD";
    for (const char* extension : {".ZCS", ".ZCD"}) {
      fs::path host = Host(folder + name + std::u16string(extension, extension + 4));
      fs::create_directories(host.parent_path());
      fs::copy_file(SampleModelFile(base, extension), host);
    }
  }
  // Grows the model's source to at least `least_bytes` with rules and command strings of its own
  // kind; its size afterwards.
  size_t GrowSource(size_t least_bytes) const {
    const std::filesystem::path host = Host(source_);
    const std::string grown = testing::GrownModelText(testing::ReadWholeText(host.string()), least_bytes);
    std::ofstream(host, std::ios::binary | std::ios::trunc) << grown;
    return grown.size();
  }
  const std::u16string& source() const { return source_; }
  const std::u16string& data_file() const { return data_file_; }
  // Where a Windows path of the machine lives on the host.
  static std::filesystem::path Host(const std::u16string& path) { return winsim::internal::ResolvePath(path).host; }

 private:
  winsim::testing::TestMachine machine_;
  std::u16string source_, data_file_;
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
