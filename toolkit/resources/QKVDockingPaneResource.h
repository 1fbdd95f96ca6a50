// Resource ids of the toolkit docking panes.
#pragma once

// Caption buttons of tab groups: their command ids and tooltips
#define QKV_IDS_DOCKINGPANE_AUTOHIDE        9456
#define QKV_IDS_DOCKINGPANE_CLOSE           9457
#define QKV_IDS_DOCKINGPANE_MAXIMIZE        9458
#define QKV_IDS_DOCKINGPANE_RESTORE         9459
#define QKV_IDS_DOCKINGPANE_MENU            9460

// Splitter cursors: bars between children side by side, and between children one above the other
#define QKV_IDC_VSPLITBAR                   9970
#define QKV_IDC_HSPLITBAR                   9971
