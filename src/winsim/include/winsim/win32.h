// Everything the driver calls of the simulated Windows. Driver code includes this one header.
#pragma once

#include "winsim/types.h"
#include "winsim/errors.h"
#include "winsim/devmode.h"
#include "winsim/handles.h"
#include "winsim/resources.h"
#include "winsim/user.h"
