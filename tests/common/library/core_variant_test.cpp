// The core variant a library sets.
#include <gtest/gtest.h>

#include "library/core_variant.h"

namespace {

TEST(CoreVariant, KeepsWhatTheLibrarySet) {
  for (auto variant : {zema::CoreVariant::Gr, zema::CoreVariant::Exc, zema::CoreVariant::Ui}) {
    zema::SetCoreVariant(variant);
    EXPECT_EQ(zema::GetCoreVariant(), variant);
  }
}

}  // namespace
