// Everything the driver calls of the simulated Windows. Driver code includes this one header.
#pragma once

#include "winsim/types.h"
#include "winsim/errors.h"
#include "winsim/devmode.h"
#include "winsim/handles.h"
#include "winsim/memory.h"
#include "winsim/text.h"
#include "winsim/time.h"
#include "winsim/version.h"
#include "winsim/files.h"
#include "winsim/profile.h"
#include "winsim/registry.h"
#include "winsim/spooler.h"
#include "winsim/resources.h"
#include "winsim/user.h"
