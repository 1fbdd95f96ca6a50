// CQKVControlSizeCache: the size a tool-bar control was last measured at, with everything that measuring read.
//
// Measuring selects fonts and asks GDI for text extents; a dock layout measures every control of a bar several
// times per pass (each row length it tries), and again on the next resize. The kept size is answered while the
// control, its bar, its picture, the font and the paint manager's metrics are what they were; anything else
// measures again. Only the plain control classes keep sizes (buttons, popups, labels, check boxes and radio
// buttons, a tool bar's expand and hide buttons); on popup bars, in ribbon groups and on smart-layout bars
// every control is measured each time.
#pragma once

#include <framework/Geometry.h>
#include <framework/String.h>

class CQKVControl;
class CQKVPaintManager;
class CQKVImageManagerIcon;

class CQKVControlSizeCache
{
public:
    CQKVControlSizeCache();

    // TRUE with the kept size when nothing it depends on changed. Remembers what it read for Store.
    BOOL Lookup(CQKVControl* pControl, CSize& sz);
    // Keeps the size just measured for what the last Lookup read (nothing when it could not be kept).
    void Store(CSize sz);

private:
    struct KEY
    {
        CQKVPaintManager* pPaintManager;
        UINT nMetrics;
        HGDIOBJ hFont;
        const void* pBar;
        int nBarType;
        int nBarPosition;
        BOOL bTextBelow;
        BOOL bRTL;
        int nOrientation;
        int nType;
        int nStyle;
        BOOL bCaptionVisible;
        BOOL bSubMenu;
        CSize szIcon;
        CSize szButton;
        CQKVImageManagerIcon* pImage;
        CSize szImage;
        int nWidth;
        int nHeight;
        int nPaintManagerMetrics[4];   // the public metrics tool-bar measuring reads
        BOOL bPaintManagerFlags[2];
        CString strCaption;

        BOOL operator==(const KEY& other) const;
    };
    static BOOL MakeKey(CQKVControl* pControl, KEY& key);

    KEY m_key;
    KEY m_keyPending;
    CSize m_sz;
    BOOL m_bValid;
    BOOL m_bPending;
};
