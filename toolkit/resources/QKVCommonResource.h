// Resource ids of the toolkit foundation part.
#pragma once

// Colour names
#define QKV_IDS_CLR_ORANGE      9909
#define QKV_IDS_CLR_GREEN       9911
#define QKV_IDS_CLR_BLUE        9913
#define QKV_IDS_CLR_RED         9916
#define QKV_IDS_CLR_PINK        9924
#define QKV_IDS_CLR_YELLOW      9926

// What the shell said when a hyperlink's target could not be opened
#define QKV_IDS_SHELL_OUT_OF_RESOURCES      9357
#define QKV_IDS_SHELL_FILE_NOT_FOUND        9358
#define QKV_IDS_SHELL_PATH_NOT_FOUND        9359
#define QKV_IDS_SHELL_ACCESS_DENIED         9360
#define QKV_IDS_SHELL_OUT_OF_MEMORY         9361
#define QKV_IDS_SHELL_BAD_FORMAT            9362
#define QKV_IDS_SHELL_SHARING_VIOLATION     9363
#define QKV_IDS_SHELL_ASSOC_INCOMPLETE      9364
#define QKV_IDS_SHELL_DDE_TIMEOUT           9365
#define QKV_IDS_SHELL_DDE_FAIL              9366
#define QKV_IDS_SHELL_DDE_BUSY              9367
#define QKV_IDS_SHELL_NO_ASSOCIATION        9368
#define QKV_IDS_SHELL_DLL_NOT_FOUND         9369
#define QKV_IDS_SHELL_UNKNOWN_ERROR         9370

// The hand over a hyperlink, where the system has none
#define QKV_IDC_HAND                        9973

// The specifier menu of page headers and footers, and its commands
#define QKV_IDR_PRINT_HEADERFOOTER          9977
#define QKV_ID_HF_SHORTDATE                 101
#define QKV_ID_HF_LONGDATE                  102
#define QKV_ID_HF_TIME                      103
#define QKV_ID_HF_TIME24                    104
#define QKV_ID_HF_PAGE                      105
#define QKV_ID_HF_PAGES                     106
#define QKV_ID_HF_SECTIONS                  108
#define QKV_ID_HF_TITLE                     109
#define QKV_ID_HF_AMPERSAND                 110
#define QKV_ID_HF_NEWLINE                   111
