// Resource ids of the command-bar tests.
#pragma once

// The bar tests load these through LoadToolBar and SetMenu; they also use 4711 as a missing
// resource, so no resource may take it.
#define IDR_TEST_MENU 200
#define IDR_TEST_TOOLBAR 201
#define IDR_TEST_TOOLBAR24 202
#define IDR_TEST_MENU_SECOND 203

#define ID_TEST_NEW 1001
#define ID_TEST_OPEN 1002
#define ID_TEST_SAVE 1003
#define ID_TEST_PRINT 1004
#define ID_TEST_EXIT 1005
#define ID_TEST_COPY 1006
#define ID_TEST_PASTE 1007
#define ID_TEST_ONE 1008
#define ID_TEST_FIND 1009
#define ID_TEST_FORMAT 1010
#define ID_TEST_HELP 1011
