// Resource ids of the toolkit foundation part.
#pragma once

// Colour names
#define QKV_IDS_CLR_ORANGE      9909
#define QKV_IDS_CLR_GREEN       9911
#define QKV_IDS_CLR_BLUE        9913
#define QKV_IDS_CLR_RED         9916
#define QKV_IDS_CLR_PINK        9924
#define QKV_IDS_CLR_YELLOW      9926
