/*
 * Passes the field bits on to the job-code client when ModelUsesCommonFeatures answers true, and
 * otherwise returns 0 without calling it.
 */
#include "api/job_code_bridge.h"

#include "clients/job_code_client.h"
#include "library/switches.h"

namespace zema {

DWORD DrvJobCodeImport(DriverContext* context, std::uint32_t mask) {
  return ModelUsesCommonFeatures() ? JobCodeFetchFields(context, mask) : 0;
}

DWORD DrvJobCodeExport(DriverContext* context, std::uint32_t bits) {
  return ModelUsesCommonFeatures() ? JobCodeStoreFields(context, bits) : 0;
}

}  // namespace zema
