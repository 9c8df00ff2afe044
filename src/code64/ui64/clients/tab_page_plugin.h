// The device sheet's tab-page plug-in: a library of the driver folder that adds a page of its own
// to the device property sheets and stays loaded while the sheets live.
#pragma once

namespace zema {

struct DriverContext;

// True when the plug-in's page was added. The unload frees the plug-in when the sheets go, and
// after a failed load.
bool PluginLoadTabPage(DriverContext* context);
void PluginUnloadTabPage(DriverContext* context);

}  // namespace zema
