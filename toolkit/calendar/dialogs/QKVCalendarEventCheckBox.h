// A check box that draws its own caption, glyph by glyph at the advances the font reports, so that the
// underline of its mnemonic sits under its letter. Under Wine the small dialog font is drawn narrower than
// it measures, and the system's check box puts the underline where the measure says: a mnemonic far into
// a caption ("All da&y event") is underlined a letter or more to its right.
#pragma once

#include <framework/Controls.h>

class CQKVCalendarEventCheckBox : public CButton
{
public:
    CQKVCalendarEventCheckBox();
    virtual ~CQKVCalendarEventCheckBox();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws the whole control (background, box, caption, focus) into hDC.
    virtual void Draw(HDC hDC);
};
