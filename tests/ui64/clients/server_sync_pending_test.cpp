// The print-server configuration a sync copied, applied when a user's document properties start:
// once, and only where the service is available.
#include <gtest/gtest.h>

#include "../../common/clients/server_sync_fixture.h"
#include "clients/server_sync_pending.h"

namespace zema::testing {
namespace {

// The sync's own fixture, under a suite name of this program's.
class PendingServerSync : public ServerSyncTest {};

TEST_F(PendingServerSync, TheUsersDocumentPropertiesApplyTheCopyOnceWhereTheServiceIsAvailable) {
  ASSERT_EQ(ServerSyncRunVariant7(context_), 1);
  // Without the service flag the copy waits.
  SetMachineDword(serversync::kFlagKey, serversync::kFlag7, 0);
  ServerSyncApplyPending(printer_, nullptr, nullptr, nullptr);
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 1u);
  EXPECT_EQ(SyncFlag(), 1u);

  SetMachineDword(serversync::kFlagKey, serversync::kFlag7, 1);
  ServerSyncApplyPending(printer_, nullptr, nullptr, nullptr);
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 2u);
  EXPECT_EQ(SyncFlag(), 2u);
  ClearLog();
  ServerSyncApplyPending(printer_, nullptr, nullptr, nullptr);
  EXPECT_EQ(Log(), "") << "applied once";
}

}  // namespace
}  // namespace zema::testing
