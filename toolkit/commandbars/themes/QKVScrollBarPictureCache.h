// CQKVScrollBarPictureCache: keeps the picture of a window's system-drawn vertical scroll bar, so that a
// non-client repaint of a bar that looks as before copies it instead of drawing it again. Under Wine the
// themed scroll-bar arrows cost several milliseconds each to draw, and a drop-down list repaints its
// non-client area every time it opens.
#pragma once

#include <windows.h>

class CQKVScrollBarPictureCache
{
public:
    CQKVScrollBarPictureCache();
    ~CQKVScrollBarPictureCache();

    // Copies the kept picture into the window's scroll bar when the bar's geometry and states are those it
    // was taken with, and the mouse is not over it (the system draws hot parts then); FALSE when the caller
    // must let the system draw, and call Keep after.
    BOOL Draw(HWND hWnd);
    // Takes the picture of the scroll bar as drawn now, when all of it is on the screen.
    void Keep(HWND hWnd);
    // Forgets the picture (the theme, colours or metrics changed).
    void Reset();
    BOOL IsKept() const { return m_hBitmap != NULL; }

private:
    struct KEY
    {
        SIZE szWindow;
        RECT rcBar;   // in window coordinates
        int nLineButton;
        int nThumbTop;
        int nThumbBottom;
        DWORD dwStates[CCHILDREN_SCROLLBAR + 1];
    };
    static BOOL GetKey(HWND hWnd, KEY& key, RECT* prcScreen);

    KEY m_key;
    HBITMAP m_hBitmap;
};
