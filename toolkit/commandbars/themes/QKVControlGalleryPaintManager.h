// The gallery's drawing: its background and frame, the group labels, and the column of up, down and
// popup buttons that replaces the scroll bar when the gallery has a popup of its own. Its ordinary
// scroll bar is drawn as every toolkit scroll bar is.
#pragma once

#include "commandbars/themes/QKVScrollBarPaintManager.h"

class CQKVControlGallery;
class CQKVControlGalleryItem;

class CQKVControlGalleryPaintManager : public CQKVScrollBarPaintManager
{
public:
    explicit CQKVControlGalleryPaintManager(CQKVPaintManager* pPaintManager);

    // The scroll-bar metrics, then the button column's sizes.
    virtual void RefreshMetrics() override;
    // A label row: a band in colour 56 with a line in colour 52 under it and the bold caption in colour 44.
    virtual void DrawLabel(CDC* pDC, CQKVControlGalleryItem* pLabel, CRect rc);
    // The control's background (colour 41), its frame (colour 52) when borders show, and the line (colour
    // 39) that parts it from a control below.
    virtual void FillControl(CDC* pDC, CQKVControlGallery* pGallery, CRect rcControl);
    // The up, down and popup buttons of a gallery with a popup.
    virtual void DrawPopupScrollBar(CDC* pDC, CQKVControlGallery* pGallery);

    int m_cyPopupUp;       // heights of the column's up and down buttons
    int m_cyPopupDown;
    int m_cxPopup;         // width of the column
    // Item colours of looks that draw their own items (-1: not set).
    COLORREF m_clrItemSelected;
    COLORREF m_clrItemNormal;
    COLORREF m_clrBorder;
};
