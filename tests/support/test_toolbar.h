// A toolbar resource for tests (TOOLBAR and its image strip, two 16 x 15 images): the ids a test program's
// resource script gives them and the commands of its buttons.
#pragma once

#define IDR_TEST_TOOLBAR      0x7F10   // buttons: new, separator, open
#define IDR_TEST_TOOLBAR_BAD  0x7F11   // a toolbar resource of an unknown version
#define IDR_TEST_TOOLBAR_WORD 0x7F12   // the same buttons in the WORD layout with a version (no images)
#define ID_TEST_TOOL_NEW      0xE100   // ID_FILE_NEW
#define ID_TEST_TOOL_OPEN     0xE101   // ID_FILE_OPEN
