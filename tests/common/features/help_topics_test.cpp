// The help topics of help context ids: a known id finds its path, an id is compared in its low 16
// bits, and id 0, which ends the table, is never found.
#include <gtest/gtest.h>

#include <string>

#include "features/job_type/help_topics.h"

namespace zema {
namespace {

TEST(HelpTopics, AnIdFindsThePathOfItsRow) {
  const struct {
    std::uint64_t id;
    const char16_t* topic;
  } rows[] = {
      {101, u"zemaContext_rtf/IDH_KEY_COM_OK.htm"},
      {0x10000 + 101, u"zemaContext_rtf/IDH_KEY_COM_OK.htm"},
      {28005, u"zema_rtf/IDH_TAB_MISC.htm#shiftprint"},
      {0, nullptr},
      {104, nullptr},
  };
  for (const auto& row : rows) {
    const char16_t* topic = PageGetHelpTopic(row.id);
    if (!row.topic) {
      EXPECT_EQ(topic, nullptr) << row.id;
    } else {
      ASSERT_NE(topic, nullptr) << row.id;
      EXPECT_EQ(std::u16string(topic), row.topic);
    }
  }
}

}  // namespace
}  // namespace zema
