// Resource ids of the toolkit (strings 9000-9999 and the toolkit's dialogs, cursors and bitmaps).
#pragma once

#include "QKVCommonResource.h"
#include "QKVCalendarResource.h"
#include "QKVCommandBarsResource.h"
#include "QKVTabManagerResource.h"
#include "QKVDockingPaneResource.h"
#include "QKVRibbonResource.h"
