// The help-topic lookup over the core's table (see help_topics.h).
#include "features/job_type/help_topics.h"

#include "tables/fixed_tables.h"

namespace zema {

const char16_t* PageGetHelpTopic(std::uint64_t id) {
  const auto wanted = static_cast<std::uint16_t>(id);
  for (const HelpTopicRow* row = PageGetHelpTopicTable(); row && row->context_id; ++row)
    if (static_cast<std::uint16_t>(row->context_id) == wanted) return row->topic;
  return nullptr;
}

}  // namespace zema
