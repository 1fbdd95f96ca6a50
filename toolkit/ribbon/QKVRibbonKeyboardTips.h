// Key tips of the ribbon and of the popups that show its groups: the tip windows of one bar at a level
// (letters worked out, placed and shown together), and the letters the user types into them. Which tips a
// bar has and what choosing one does belong to the bar (CQKVRibbonScrollableBar).
#pragma once

#include <framework/Collections.h>

class CQKVCommandBar;
class CQKVCommandBarKeyboardTip;

typedef CArray<CQKVCommandBarKeyboardTip*, CQKVCommandBarKeyboardTip*> CQKVKeyboardTipArray;

class CQKVRibbonKeyboardTips
{
public:
    // Shows the tips of a bar that shows ribbon groups at a level (1: tabs, quick access and system
    // button; 2: the controls of the groups); the tips shown before go first. FALSE when none is shown.
    static BOOL Show(CQKVCommandBar* pBar, int nLevel);

    // Tip letters: a given text stays; else the mnemonic (or first letter) of the caption, upper case, after
    // the tip's prefix; tips that share a first letter get a second one. Tips without a caption go.
    static void AssignTexts(CQKVKeyboardTipArray& arrTips);

    // A key pressed while pBar tracks: TRUE when it was a letter for the tips that pBar shows.
    static BOOL OnHookKeyDown(CQKVCommandBar* pBar, UINT nChar);

    // A letter for the tips shown: narrows them to those it continues and chooses the one it completes.
    static void OnTipChar(CQKVCommandBar* pBar, UINT nChar);
};
