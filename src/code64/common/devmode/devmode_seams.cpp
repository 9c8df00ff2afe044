/*
 * Does nothing, so reading the locks leaves the context as it was.
 */
#include "devmode/devmode_seams.h"

#include "context/model_record.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"

namespace zema {

void PrnDataReadLocks(HANDLE, DriverContext*) {}

}  // namespace zema
