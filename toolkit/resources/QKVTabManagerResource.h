// Resource ids of the toolkit tab manager part.
#pragma once

// Tooltips of the header buttons
#define QKV_IDS_TAB_SCROLLLEFT      9800
#define QKV_IDS_TAB_SCROLLRIGHT     9801
#define QKV_IDS_TAB_CLOSE           9802
#define QKV_IDS_TAB_SCROLLUP        9803
#define QKV_IDS_TAB_SCROLLDOWN      9804
