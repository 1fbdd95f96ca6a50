// Resource ids of the toolkit docking panes.
#pragma once

// Caption buttons of tab groups: their command ids and tooltips
#define QKV_IDS_DOCKINGPANE_AUTOHIDE        9456
#define QKV_IDS_DOCKINGPANE_CLOSE           9457
#define QKV_IDS_DOCKINGPANE_MAXIMIZE        9458
#define QKV_IDS_DOCKINGPANE_RESTORE         9459
#define QKV_IDS_DOCKINGPANE_MENU            9460

// Column titles of the pane selector
#define QKV_IDS_DOCKINGPANE_ACTIVE_TOOLWINDOWS  9461
#define QKV_IDS_DOCKINGPANE_ACTIVE_FILES        9462

// Splitter cursors: bars between children side by side, and between children one above the other
#define QKV_IDC_VSPLITBAR                   9970
#define QKV_IDC_HSPLITBAR                   9971

// Docking stickers: the grey cross background, the arrow buttons in blue, olive and silver, and the square style
#define QKV_IDB_DOCKINGPANE_STICKER_CROSS   9451
#define QKV_IDB_DOCKINGPANE_STICKER_BLUE    9452
#define QKV_IDB_DOCKINGPANE_STICKER_OLIVE   9453
#define QKV_IDB_DOCKINGPANE_STICKER_SILVER  9454
#define QKV_IDB_DOCKINGPANE_STICKER_SQUARE  9455
