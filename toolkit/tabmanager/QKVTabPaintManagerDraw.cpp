// Tab drawing: the control with its rows and buttons, one tab's icon, caption and own buttons (also
// measured here), middle ellipses, and pictures turned from the top orientation to the others.
#include "tabmanager/QKVTabPaintManager.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabDrawing.h"
#include "tabmanager/QKVTabManagerItem.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "markup/QKVMarkup.h"

#include <algorithm>
#include <climits>

void CQKVTabPaintManager::DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl)
{
    m_pAppearanceSet->DrawTabControl(pTabManager, pDC, rcControl);
}

// Paints a tab control in the usual order: static frame, background, the tab rows (last row first, so
// the front row's tabs overlap the ones behind), then the navigation buttons on top.
void CQKVTabPaintManager::DrawTabControlDefault(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl)
{
    CRect rc = rcControl;
    if (pTabManager->IsDrawStaticFrame())
    {
        pDC->Draw3dRect(rc, m_pColorSet->m_clrFrameBorder, m_pColorSet->m_clrFrameBorder);
        DeflateByPosition(rc, CRect(1, 1, 1, 1), m_nPosition);
        pDC->Draw3dRect(rc, m_pColorSet->m_clrControlFill, m_pColorSet->m_clrControlFill);
        DeflateByPosition(rc, CRect(1, 0, 1, 1), m_nPosition);
    }
    if (m_bPaintBackground)
        pDC->FillSolidRect(rc, m_pColorSet->m_clrControlFill);

    DeflateByPosition(rc, m_rcControlInset, m_nPosition);
    pDC->SetBkMode(TRANSPARENT);

    if (m_bPaintBackground)
        m_pAppearanceSet->FillTabControl(pTabManager, pDC, rc);

    CRect rcClipBox;
    if (m_bClipRowsToHeader)
        rcClipBox = m_pAppearanceSet->GetHeaderClipBox(pDC, pTabManager);
    else
        pDC->GetClipBox(rcClipBox);

    if (!rcClipBox.IsRectEmpty())
    {
        // The caller's clip comes back afterwards, whatever it was.
        qkvtab::CClipSaver clip(pDC);
        if (m_bClipRowsToHeader)
        {
            pDC->IntersectClipRect(rcClipBox);
            m_pColorSet->AdjustHeaderClip(pDC, rcClipBox, pTabManager);
        }
        for (int nRow = pTabManager->GetRowCount() - 1; nRow >= 0; nRow--)
            DrawRowItems(pTabManager, pDC, rcClipBox, nRow);
    }

    for (int i = pTabManager->GetNavigateButtonCount() - 1; i >= 0; i--)
        pTabManager->GetNavigateButton(i)->Draw(pDC);
}

// Draws the tabs of one row that meet the clip box, the selected tab last so it lies on top of its
// neighbours.
void CQKVTabPaintManager::DrawRowItems(CQKVTabManager* pTabManager, CDC* pDC, const CRect& rcClipBox, int nRow)
{
    if (nRow >= pTabManager->GetRowCount())
        return;
    const CQKVTabManager::CRowTable::ROW& row = (*pTabManager->GetRowIndexer())[nRow];
    int nFirst = std::max(0, row.nFirstItem);
    int nLast = std::min(pTabManager->GetItemCount() - 1, row.nLastItem);

    auto DrawItem = [&](CQKVTabManagerItem* pItem) {
        CRect rcDraw = m_pAppearanceSet->GetButtonDrawRect(pItem);
        CRect rcTest;
        if (pItem->IsVisible() && rcTest.IntersectRect(rcDraw, rcClipBox))
            m_pAppearanceSet->DrawSingleButton(pDC, pItem);
    };

    CQKVTabManagerItem* pSelected = pTabManager->GetSelectedItem();
    int nSelected = pSelected ? pSelected->GetIndex() : -1;
    BOOL bSelectedInRow = nSelected >= nFirst && nSelected <= nLast;

    if (m_pAppearanceSet->m_bButtonsReverseZOrder && bSelectedInRow)
    {
        for (int i = nFirst; i < nSelected; i++)
            DrawItem(pTabManager->GetItem(i));
        for (int i = nLast; i > nSelected; i--)
            DrawItem(pTabManager->GetItem(i));
    }
    else if (m_pAppearanceSet->m_bButtonsReverseZOrder)
    {
        for (int i = nFirst; i <= nLast; i++)
            DrawItem(pTabManager->GetItem(i));
    }
    else
    {
        for (int i = nLast; i >= nFirst; i--)
        {
            if (i != nSelected)
                DrawItem(pTabManager->GetItem(i));
        }
    }
    // The selected tab lies on top of its neighbours.
    if (bSelectedInRow)
        DrawItem(pSelected);
}

/////////////////////////////////////////////////////////////////////////////
// One tab's content

// Lays out and draws a tab's contents: its icon, its caption (hidden on unselected tabs in the compressed
// layout), and its own buttons such as close, which show always or only on the selected tab. Horizontal
// and turned text are placed alike; returns the length the tab's buttons take.
int CQKVTabPaintManager::DrawSingleButtonIconAndText(CDC* pDC, CQKVTabManagerItem* pItem, CRect rcItem, BOOL bDraw)
{
    CQKVTabManager* pManager = pItem->GetTabManager();
    BOOL bVertical = IsVerticalText();
    CFont* pFont = GetItemFont(pItem, bVertical);
    CQKVFontDC font(pDC, pFont);

    CSize szIcon = m_szIconExtent;
    BOOL bHasIcon = pManager->DrawIcon(pDC, CPoint(0, 0), pItem, FALSE, szIcon);
    int nIconLength = bHasIcon ? (bVertical ? szIcon.cy : szIcon.cx) : 0;
    BOOL bShowCaption = m_nLayout != qkvTabLayoutCompressed || pItem->IsSelected();

    // The tab's own buttons that show: always, or automatic ones on the selected tab.
    auto IsButtonShown = [&](CQKVTabManagerNavigateButton* pButton) {
        return pButton->GetFlags() == qkvTabNavigateButtonAlways ||
               (pButton->GetFlags() == qkvTabNavigateButtonAutomatic && pItem->IsSelected());
    };
    int nButtonsLength = 0;
    if (bShowCaption)
    {
        for (int i = 0; i < pItem->GetNavigateButtonCount(); i++)
        {
            CQKVTabManagerNavigateButton* pButton = pItem->GetNavigateButton(i);
            if (IsButtonShown(pButton))
                nButtonsLength += bVertical ? pButton->GetSize().cy : pButton->GetSize().cx;
        }
        if (nButtonsLength > 0)
            nButtonsLength += 3;
    }

    CString strCaption = pItem->GetCaption();
    CQKVMarkupUIElement* pMarkup = pItem->GetMarkupUIElement();

    if (!bDraw)
    {
        if (m_nLayout == qkvTabLayoutFixed)
        {
            CSize szNormal(0, 0);
            pManager->GetItemMetrics(&szNormal);
            return ClampItemLength(pManager, szNormal.cx);
        }
        if (m_nLayout == qkvTabLayoutCompressed && !pItem->IsSelected())
            return ClampItemLength(pManager, (bVertical ? szIcon.cy : szIcon.cx) + 8);

        UINT nFormat = DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | (m_bLiteralAmpersand ? DT_NOPREFIX : 0);
        auto MeasureCaption = [&](const CString& str) {
            CRect rcText(0, 0, 0, 0);
            pDC->DrawText(str, rcText, nFormat);
            return rcText.Width();
        };

        int nCaption = 0;
        if (m_nLayout == qkvTabLayoutCompressed)
        {
            // The selected tab is as long as the widest caption would need.
            BOOL bBold = m_bBoldSelectedTab && pManager->IsActive();
            CQKVFontDC fontWidest(pDC, bBold ? GetBoldFont(bVertical) : GetFont(bVertical));
            for (int i = 0; i < pManager->GetItemCount(); i++)
                nCaption = std::max(nCaption, MeasureCaption(pManager->GetItem(i)->GetCaption()));
        }
        else if (pMarkup)
        {
            QKVMarkupSetDefaultFont(QKVMarkupGetElementContext(pMarkup), *pFont, (COLORREF)-1);
            nCaption = QKVMarkupMeasureElement(pMarkup, INT_MAX, INT_MAX).cx;
        }
        else
        {
            nCaption = MeasureCaption(strCaption);
        }
        return ClampItemLength(pManager,
                               m_rcContentSpacing.left + m_rcContentSpacing.right + nCaption + nIconLength + nButtonsLength);
    }

    // Drawing. The tab's own buttons first, at the end of the tab.
    if (nButtonsLength > 0)
    {
        (bVertical ? rcItem.bottom : rcItem.right) -= 3;
        for (int i = pItem->GetNavigateButtonCount() - 1; i >= 0; i--)
        {
            CQKVTabManagerNavigateButton* pButton = pItem->GetNavigateButton(i);
            if (!IsButtonShown(pButton))
                continue;
            CSize sz = pButton->GetSize();
            CRect rcButton;
            if (bVertical)
            {
                int nLeft = (rcItem.left + rcItem.right) / 2 - sz.cx / 2;
                rcButton.SetRect(nLeft, rcItem.bottom - sz.cy, nLeft + sz.cx, rcItem.bottom);
                rcItem.bottom -= sz.cy;
            }
            else
            {
                int nTop = (rcItem.top + rcItem.bottom) / 2 - sz.cy / 2;
                rcButton.SetRect(rcItem.right - sz.cx, nTop, rcItem.right, nTop + sz.cy);
                rcItem.right -= sz.cx;
            }
            pButton->SetRect(rcButton);
            pButton->Draw(pDC);
        }
    }
    CRect rcFocus = rcItem;

    // After the buttons, which draw their glyphs in colours of their own.
    m_pColorSet->SetTextColor(pDC, pItem);

    // Stretched tabs centre their content.
    LONG& nStart = bVertical ? rcItem.top : rcItem.left;
    LONG& nEnd = bVertical ? rcItem.bottom : rcItem.right;
    if (pItem->m_nButtonLength > pItem->m_nContentLength)
    {
        int nHalf = (pItem->m_nButtonLength - pItem->m_nContentLength) / 2;
        nStart += nHalf;
        nEnd -= nHalf;
    }
    nStart += m_rcContentSpacing.left + m_rcTabInset.left;
    BOOL bReversed = m_nPosition == qkvTabPositionBottom || m_nPosition == qkvTabPositionRight;
    int nOuterInset = bReversed ? m_rcTabInset.bottom : m_rcTabInset.top;
    int nClientInset = bReversed ? m_rcTabInset.top : m_rcTabInset.bottom;
    if (bVertical)
    {
        rcItem.left += nOuterInset;
        rcItem.right -= nClientInset;
    }
    else
    {
        rcItem.top += nOuterInset;
        rcItem.bottom -= nClientInset;
    }

    if (bHasIcon)
    {
        int nIconAlong = bVertical ? szIcon.cy : szIcon.cx;
        if (nIconAlong < nEnd - nStart)
        {
            CPoint pt = bVertical ? CPoint(rcItem.CenterPoint().x - szIcon.cx / 2, nStart - 1)
                                  : CPoint(nStart - 1, rcItem.CenterPoint().y - szIcon.cy / 2);
            pManager->DrawIcon(pDC, pt, pItem, TRUE, szIcon);
        }
        nStart += nIconAlong + 2;
    }

    if (bShowCaption)
        DrawCaption(pDC, pItem, rcItem, pFont, bVertical, bHasIcon);

    if (pItem->IsSelected() && pManager->IsFocused())
        DrawFocusRect(pDC, pItem, rcFocus);
    return pItem->m_nButtonLength;
}

// Draws a tab's caption in its rectangle, turned for vertical tabs (centred across the tab); mnemonics are
// underlined, hidden or shown literally as set, and a caption too long ends in an ellipsis when asked.
void CQKVTabPaintManager::DrawCaption(CDC* pDC, CQKVTabManagerItem* pItem, CRect rcItem, CFont* pFont,
                                      BOOL bVertical, BOOL bIconPlaced)
{
    CString strCaption = pItem->GetCaption();
    if (bVertical)
    {
        if (rcItem.bottom - rcItem.top <= 8)
            return;
        // Turned text hangs to the left of its origin: centre its cell across the tab.
        int nCaptionHeight = pDC->GetTextExtent(_T("A"), 1).cy;
        int nCorrection = m_nPosition == qkvTabPositionRight ? 1 : 0;
        int nAcross = rcItem.Width();
        CRect rcText;
        rcText.left = rcItem.right - (nAcross - nCorrection - nCaptionHeight) / 2;
        rcText.top = rcItem.top;
        rcText.bottom = rcItem.bottom - (std::max<LONG>(m_rcContentSpacing.right - 4, 0) + m_rcTabInset.right);
        rcText.right = rcText.left + rcText.Height();

        if (!m_bLiteralAmpersand)
            StripMnemonics(strCaption);
        UINT nFormat = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
        if (m_bMiddleEllipsis)
            DrawTextPathEllipsis(pDC, strCaption, rcText, nFormat);
        else
            pDC->DrawText(strCaption, rcText, nFormat | (m_bTrailingEllipsis ? DT_END_ELLIPSIS : 0));
        return;
    }

    if (rcItem.left >= rcItem.right)
        return;
    rcItem.right -= m_rcContentSpacing.right + m_rcTabInset.right - (bIconPlaced ? 2 : 0);

    if (CQKVMarkupUIElement* pMarkup = pItem->GetMarkupUIElement())
    {
        QKVMarkupSetDefaultFont(QKVMarkupGetElementContext(pMarkup), *pFont, pDC->GetTextColor());
        CRect rcMarkup = rcItem;
        if (m_nCaptionFormat & DT_VCENTER)
        {
            SIZE sz = QKVMarkupMeasureElement(pMarkup, rcItem.Width(), rcItem.Height());
            rcMarkup.top = (rcItem.top + rcItem.bottom - sz.cy) / 2;
            rcMarkup.bottom = rcMarkup.top + sz.cy;
        }
        QKVMarkupRenderElement(pMarkup, pDC->GetSafeHdc(), rcMarkup);
        return;
    }

    UINT nFormat = m_nCaptionFormat | DT_SINGLELINE;
    // Hidden keyboard cues strip the mnemonics: the caption keeps its width, without the underline.
    BOOL bHideCues = m_bHideKeyboardCues && !m_bLiteralAmpersand;
    if (m_bMiddleEllipsis)
    {
        if (bHideCues)
            StripMnemonics(strCaption);
        DrawTextPathEllipsis(pDC, strCaption, rcItem, nFormat | (m_bLiteralAmpersand || bHideCues ? DT_NOPREFIX : 0));
        return;
    }
    if (m_bRemoveAmpersands || bHideCues)
    {
        StripMnemonics(strCaption);
        nFormat |= DT_NOPREFIX;
    }
    else if (m_bLiteralAmpersand)
    {
        nFormat |= DT_NOPREFIX;
    }
    if (m_bTrailingEllipsis)
        nFormat |= DT_END_ELLIPSIS;
    pDC->DrawText(strCaption, rcItem, nFormat);
}

// Draws text shortened in the middle with "..." when it does not fit. Paths with backslashes go to the
// system's path ellipsis; other text is cut with mnemonics stripped first, so the cut never splits one.
void AFX_CDECL CQKVTabPaintManager::DrawTextPathEllipsis(CDC* pDC, LPCTSTR lpszText, CRect rc, UINT nFormat)
{
    if (wcschr(lpszText, _T('\\')) != NULL)
    {
        pDC->DrawText(lpszText, -1, rc, nFormat | DT_PATH_ELLIPSIS);
        return;
    }

    // Measure and cut the text as it shows; a text that fits keeps its mnemonic, a cut one stands as it is.
    CString strText(lpszText);
    if (!(nFormat & DT_NOPREFIX))
        StripMnemonics(strText);
    const CString strDots(_T("..."));
    int nWidth = pDC->GetTextExtent(strText).cx;
    int nDots = pDC->GetTextExtent(strDots).cx;
    int nRoom = rc.Width();
    if (nWidth <= nRoom)
    {
        pDC->DrawText(lpszText, -1, rc, nFormat);
        return;
    }
    nFormat |= DT_NOPREFIX;
    if (nDots >= nRoom)
    {
        pDC->DrawText(strDots, rc, nFormat);
        return;
    }

    int nLength = strText.GetLength();
    auto PartsWidth = [&](int n) {
        return pDC->GetTextExtent(strText.Left(n - n / 2)).cx + pDC->GetTextExtent(strText.Right(n / 2)).cx;
    };
    int n = nWidth > 0 ? (int)((long long)(nRoom - nDots) * nLength / nWidth) : 0;
    n = std::max(0, std::min(nLength, n));
    while (n < nLength && PartsWidth(n) < nRoom - nDots)
        n++;
    while (n > 0 && PartsWidth(n) > nRoom - nDots)
        n--;
    pDC->DrawText(strText.Left(n - n / 2) + strDots + strText.Right(n / 2), rc, nFormat);
}

void CQKVTabPaintManager::DrawFocusRect(CDC* pDC, CQKVTabManagerItem* /*pItem*/, CRect rcItem)
{
    if (!m_bShowFocusRect)
        return;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    rcItem.DeflateRect(3, 3);
    pDC->DrawFocusRect(rcItem);
}

void CQKVTabPaintManager::DrawNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc)
{
    m_pColorSet->FillNavigateButton(pDC, pButton, rc);
    COLORREF clr = pDC->GetTextColor();
    CQKVPenDC pen(pDC, clr);
    if (pButton->IsEnabled())
    {
        // Filled glyph.
        CQKVBrushDC brush(pDC, clr);
        pButton->DrawEntry(pDC, rc);
    }
    else
    {
        // Outlined glyph.
        HGDIOBJ hOldBrush = ::SelectObject(pDC->GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
        pButton->DrawEntry(pDC, rc);
        ::SelectObject(pDC->GetSafeHdc(), hOldBrush);
    }
}

/////////////////////////////////////////////////////////////////////////////
// Turned pictures

// Draws a tab for the left, right or bottom side by drawing it as a top tab into a bitmap and turning or
// flipping the pixels, so every appearance draws one orientation only. Returns FALSE when the bitmaps
// cannot be made.
BOOL AFX_CDECL CQKVTabPaintManager::DrawTurned(CDC* pDC, CRect rc, int nPosition, COLORREF clrFill,
                                               const std::function<void(CDC*, CRect)>& draw)
{
    int cx = rc.Width(), cy = rc.Height();
    if (cx <= 0 || cy <= 0)
        return FALSE;

    BOOL bSwap = nPosition == qkvTabPositionLeft || nPosition == qkvTabPositionRight;
    int cxTop = bSwap ? cy : cx, cyTop = bSwap ? cx : cy;   // the picture in the top orientation

    LPBYTE pScreenBits = NULL, pTopBits = NULL;
    HBITMAP hScreen = Create32BitDIBSection(pDC->GetSafeHdc(), cx, cy, &pScreenBits);
    HBITMAP hTop = Create32BitDIBSection(pDC->GetSafeHdc(), cxTop, cyTop, &pTopBits);
    if (hScreen == NULL || hTop == NULL || pScreenBits == NULL || pTopBits == NULL)
    {
        if (hScreen)
            ::DeleteObject(hScreen);
        if (hTop)
            ::DeleteObject(hTop);
        return FALSE;
    }
    // Both sections are bottom-up; these address pixels by (x, y) from the top.
    DWORD* pScreen = (DWORD*)pScreenBits;
    DWORD* pTop = (DWORD*)pTopBits;
    auto Screen = [&](int x, int y) -> DWORD& { return pScreen[(cy - 1 - y) * cx + x]; };
    auto Top = [&](int x, int y) -> DWORD& { return pTop[(cyTop - 1 - y) * cxTop + x]; };
    // Where the top-orientation pixel (x, y) lands in rc.
    auto Map = [&](int x, int y, int& xs, int& ys) {
        switch (nPosition)
        {
        case qkvTabPositionLeft: xs = y; ys = x; break;                   // transposed
        case qkvTabPositionBottom: xs = x; ys = cy - 1 - y; break;        // flipped
        case qkvTabPositionRight: xs = cx - 1 - y; ys = x; break;         // a quarter turn clockwise
        default: xs = x; ys = y;
        }
    };

    BOOL bDone = FALSE;
    CDC dcMem;
    if (dcMem.CreateCompatibleDC(pDC))
    {
        HGDIOBJ hOld = dcMem.SelectObject(hScreen);
        if (clrFill == (COLORREF)-1)
        {
            dcMem.BitBlt(0, 0, cx, cy, pDC, rc.left, rc.top, SRCCOPY);
            ::GdiFlush();
            for (int y = 0; y < cyTop; y++)
                for (int x = 0; x < cxTop; x++)
                {
                    int xs, ys;
                    Map(x, y, xs, ys);
                    Top(x, y) = Screen(xs, ys);
                }
        }
        dcMem.SelectObject(hTop);
        if (clrFill != (COLORREF)-1)
            dcMem.FillSolidRect(0, 0, cxTop, cyTop, clrFill);
        dcMem.SetBkMode(TRANSPARENT);
        draw(&dcMem, CRect(0, 0, cxTop, cyTop));
        ::GdiFlush();
        for (int y = 0; y < cyTop; y++)
            for (int x = 0; x < cxTop; x++)
            {
                int xs, ys;
                Map(x, y, xs, ys);
                Screen(xs, ys) = Top(x, y);
            }
        dcMem.SelectObject(hOld);
        bDone = pDC->DrawState(rc.TopLeft(), rc.Size(), hScreen, DST_BITMAP | DSS_NORMAL);
    }
    ::DeleteObject(hScreen);
    ::DeleteObject(hTop);
    return bDone;
}
