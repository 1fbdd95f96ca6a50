// Surfaces of the bars drawn by the paint manager base: the caption strip of floating bars and its
// buttons, the expand buttons, the popup animations, the key tips and the message bar.
#include "commandbars/themes/QKVPaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/bars/QKVMessageBar.h"
#include "commandbars/bars/QKVPopupBar.h"

CSize CQKVPaintManager::DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (pBar->GetPosition() != qkvBarFloating)
        return CSize(0, 0);
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    int nSpace;
    {
        CWindowDC dc(NULL);
        CQKVFontDC font(&dc, &m_fontRegular);
        nSpace = dc.GetTextExtent(_T(" "), 1).cy;
    }
    int nBottom = nSpace < 15 ? 18 : nSpace + 3;
    CRect rcStrip(3, 3, rcClient.Width() - 3, nBottom);
    if (pDC && bDraw)
    {
        int nOldMode = pDC->SetBkMode(TRANSPARENT);
        pDC->FillSolidRect(rcStrip, m_clrFloatingGripper.GetColor());
        COLORREF clrOld = pDC->SetTextColor(m_clrFloatingGripperText.GetColor());
        CQKVFontDC font(pDC, &m_fontRegular);
        CRect rcText(5, 3, rcStrip.right - 2 * rcStrip.Height(), nBottom);
        pDC->DrawText(pBar->GetTitle(), rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        pDC->SetTextColor(clrOld);
        pDC->SetBkMode(nOldMode);
    }
    return rcStrip.Size();
}

// Draws, or places and measures, the small buttons the bars make for themselves rather than the user:
// the expand button at the end of a docked tool bar (chevrons when controls are hidden), the expand item
// at the foot of a personalised menu, and the close and expand buttons of a floating bar's caption. One
// entry point with a kind lets a theme restyle all of them by overriding one function.
CSize CQKVPaintManager::DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar,
                                           BOOL bDraw, LPVOID lpParam)
{
    switch (nKind)
    {
    case 0:   // the expand button of a docked tool bar
        if (!bDraw)
        {
            CSize szBar = lpParam ? *(CSize*)lpParam : CSize(0, 0);
            if (pBar && IsVerticalBarPosition(pBar->GetPosition()))
                pButton->SetRect(CRect(2, szBar.cy - 13, szBar.cx - 2, szBar.cy - 2));
            else
                pButton->SetRect(CRect(szBar.cx - 13, 2, szBar.cx - 2, szBar.cy - 2));
            return CSize(0, 0);
        }
        // fall through to the drawing shared with the floating caption's expand button
    case 3:
        if (bDraw && pDC)
        {
            DrawControlEntry(pDC, pButton);
            BOOL bHidden = lpParam ? *(BOOL*)lpParam : FALSE;
            CRect rc = pButton->GetRect();
            int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
            if (nKind == 3)
            {
                COLORREF clr = (pButton->GetSelected() || pButton->IsPopupOpen()) ? GetControlTextColor(pButton)
                                                                                   : m_clrFloatingGripperText.GetColor();
                CPoint c = rc.CenterPoint();
                DrawTriangle(pDC, CPoint(c.x - 3, c.y - 2), CPoint(c.x + 3, c.y - 2), CPoint(c.x, c.y + 1), clr);
                return CSize(0, 0);
            }
            COLORREF clr = GetControlTextColor(pButton);
            CQKVPenDC pen(pDC, clr);
            if (pBar && IsVerticalBarPosition(pBar->GetPosition()))
            {
                DrawTriangle(pDC, CPoint(l + 6, t + 3), CPoint(l + 6, t + 7), CPoint(l + 4, t + 5), clr);
                if (bHidden)
                {
                    POINT arr[4][3] = {{{r - 8, t + 2}, {r - 6, t + 4}, {r - 3, t + 1}},
                                       {{r - 8, t + 3}, {r - 6, t + 5}, {r - 3, t + 2}},
                                       {{r - 8, t + 6}, {r - 6, t + 8}, {r - 3, t + 5}},
                                       {{r - 8, t + 7}, {r - 6, t + 9}, {r - 3, t + 6}}};
                    for (int i = 0; i < 4; i++)
                        pDC->Polyline(arr[i], 3);
                }
            }
            else
            {
                int m = rc.CenterPoint().x;
                DrawTriangle(pDC, CPoint(m - 2, b - 7), CPoint(m + 2, b - 7), CPoint(m, b - 5), clr);
                if (bHidden)
                {
                    POINT arr[4][3] = {{{l + 2, t + 4}, {l + 4, t + 6}, {l + 1, t + 9}},
                                       {{l + 3, t + 4}, {l + 5, t + 6}, {l + 2, t + 9}},
                                       {{l + 6, t + 4}, {l + 8, t + 6}, {l + 5, t + 9}},
                                       {{l + 7, t + 4}, {l + 9, t + 6}, {l + 6, t + 9}}};
                    for (int i = 0; i < 4; i++)
                        pDC->Polyline(arr[i], 3);
                }
            }
        }
        return CSize(0, 0);
    case 1:   // the expand item at the foot of a popup menu
        if (bDraw && pDC)
        {
            DrawControlEntry(pDC, pButton);
            CRect rc = pButton->GetRect();
            int c = rc.CenterPoint().x;
            int t = rc.top;
            CQKVPenDC pen(pDC, RGB(0, 0, 0));
            POINT arr[4][3] = {{{c - 2, t + 2}, {c, t + 4}, {c + 3, t + 1}},
                               {{c - 2, t + 3}, {c, t + 5}, {c + 3, t + 2}},
                               {{c - 2, t + 6}, {c, t + 8}, {c + 3, t + 5}},
                               {{c - 2, t + 7}, {c, t + 9}, {c + 3, t + 6}}};
            for (int i = 0; i < 4; i++)
                pDC->Polyline(arr[i], 3);
        }
        return CSize(0, 12);
    case 2:   // the close button of a floating caption
        if (bDraw && pDC)
        {
            DrawControlEntry(pDC, pButton);
            CFont fontMarlett;
            int nPointSize = ::MulDiv(80, 96, pDC->GetDeviceCaps(LOGPIXELSX));
            fontMarlett.CreatePointFont(nPointSize, _T("Marlett"), pDC);
            CQKVFontDC font(pDC, &fontMarlett);
            COLORREF clr = (pButton->GetPressed() || pButton->GetSelected()) ? GetControlTextColor(pButton)
                                                                             : m_clrFloatingGripperText.GetColor();
            COLORREF clrOld = pDC->SetTextColor(clr);
            int nOldMode = pDC->SetBkMode(TRANSPARENT);
            CRect rc = pButton->GetRect();
            pDC->DrawText(_T("r"), rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            pDC->SetBkMode(nOldMode);
            pDC->SetTextColor(clrOld);
        }
        return CSize(0, 0);
    }
    return CSize(0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Popup animations

// Shows a popup from its picture in pSrcDC with the chosen animation: unfolding from the corner, sliding
// down or fading in. The fade blends into the screen's contents step by step and only sleeps for what is
// left of each step, so slow blending does not make the animation longer.
void CQKVPaintManager::AnimatePopupBar(CDC* pDestDC, CDC* pSrcDC, CRect rcWindow, int nAnimationType)
{
    int nSteps = m_nAnimationSteps;
    if (nSteps <= 0)
        return;
    int w = rcWindow.Width();
    int h = rcWindow.Height();
    DWORD dwStepTime = (DWORD)(m_nAnimationTime / nSteps);
    switch (nAnimationType)
    {
    case 2:   // unfold from the top-left corner
        for (int i = 1; i <= nSteps; i++)
        {
            int cx = i * w / nSteps;
            int cy = i * h / nSteps;
            pDestDC->BitBlt(rcWindow.left, rcWindow.top, cx, cy, pSrcDC, rcWindow.right - cx, rcWindow.bottom - cy,
                            SRCCOPY);
            ::Sleep(dwStepTime);
        }
        break;
    case 3:   // slide down
        for (int i = 1; i <= nSteps; i++)
        {
            int cy = i * h / nSteps;
            pDestDC->BitBlt(rcWindow.left, rcWindow.top, w, cy, pSrcDC, rcWindow.left, rcWindow.bottom - cy, SRCCOPY);
            ::Sleep(dwStepTime);
        }
        break;
    case 4:   // fade in
    {
        if (w <= 0 || h <= 0)
            break;
        LPBYTE pSource = NULL, pDest = NULL, pBlend = NULL;
        HBITMAP hSource = Create32BitDIBSection(pDestDC->GetSafeHdc(), w, h, &pSource);
        HBITMAP hDest = Create32BitDIBSection(pDestDC->GetSafeHdc(), w, h, &pDest);
        HBITMAP hBlend = Create32BitDIBSection(pDestDC->GetSafeHdc(), w, h, &pBlend);
        if (hSource && hDest && hBlend)
        {
            CDC dcMem;
            dcMem.CreateCompatibleDC(pDestDC);
            HGDIOBJ hOld = ::SelectObject(dcMem, hSource);
            dcMem.BitBlt(0, 0, w, h, pSrcDC, rcWindow.left, rcWindow.top, SRCCOPY);
            ::SelectObject(dcMem, hDest);
            dcMem.BitBlt(0, 0, w, h, pDestDC, rcWindow.left, rcWindow.top, SRCCOPY);
            ::GdiFlush();
            ::SelectObject(dcMem, hBlend);
            for (int k = 1; k < nSteps; k++)
            {
                DWORD dwStart = ::GetTickCount();
                AlphaBlendBits(pBlend, pDest, w, h, pSource, 255 * k / nSteps);
                pDestDC->BitBlt(rcWindow.left, rcWindow.top, w, h, &dcMem, 0, 0, SRCCOPY);
                DWORD dwSpent = ::GetTickCount() - dwStart;
                if (dwSpent < dwStepTime)
                    ::Sleep(dwStepTime - dwSpent);
            }
            ::SelectObject(dcMem, hOld);
        }
        if (hSource)
            ::DeleteObject(hSource);
        if (hDest)
            ::DeleteObject(hDest);
        if (hBlend)
            ::DeleteObject(hBlend);
        break;
    }
    }
}

// Animates a menu growing to show its rarely used items: the rows are grouped into runs of items shown
// before and newly shown; at each step the new runs are stretched a little taller while the old ones keep
// their size, so the menu appears to open up between them, towards or away from where it was opened.
void CQKVPaintManager::AnimateExpandingPopup(CQKVPopupBar* pPopupBar, CDC* pDestDC, CDC* pSrcDC, BOOL bExpandDown)
{
    int nSteps = m_nAnimationSteps;
    if (nSteps <= 0)
        return;
    CRect rcClient;
    pPopupBar->GetClientRect(&rcClient);
    int w = rcClient.Width();

    // Row groups: runs of visible controls that were either shown before or newly shown.
    struct ROWGROUP
    {
        int nTop;
        int nBottom;
        BOOL bNew;
    };
    CArray<ROWGROUP, ROWGROUP&> arrGroups;
    for (int i = 0; i < pPopupBar->GetControlCount(); i++)
    {
        CQKVControl* pControl = pPopupBar->GetControl(i);
        if (!pControl->IsVisible())
            continue;
        CRect rc = pControl->GetRect();
        BOOL bNew = pControl->GetHiddenAsUnused();
        if (arrGroups.GetSize() > 0 && arrGroups[arrGroups.GetSize() - 1].bNew == bNew)
        {
            arrGroups[arrGroups.GetSize() - 1].nBottom = rc.bottom;
        }
        else
        {
            ROWGROUP group = {rc.top, rc.bottom, bNew};
            arrGroups.Add(group);
        }
    }

    DWORD dwStepTime = (DWORD)(m_nAnimationTime / nSteps);
    for (int i = 1; i <= nSteps; i++)
    {
        double dFactor = (double)i / nSteps;
        if (bExpandDown)
        {
            int y = arrGroups.GetSize() > 0 ? arrGroups[0].nTop : 0;
            for (int g = 0; g < arrGroups.GetSize(); g++)
            {
                ROWGROUP& group = arrGroups[g];
                int nHeight = group.nBottom - group.nTop;
                int nShown = group.bNew ? (int)(nHeight * dFactor) : nHeight;
                if (nShown > 0)
                    pDestDC->StretchBlt(0, y, w, nShown, pSrcDC, 0, group.nTop, w, nHeight, SRCCOPY);
                y += nShown;
            }
        }
        else
        {
            int y = arrGroups.GetSize() > 0 ? arrGroups[arrGroups.GetSize() - 1].nBottom : rcClient.bottom;
            for (INT_PTR g = arrGroups.GetSize() - 1; g >= 0; g--)
            {
                ROWGROUP& group = arrGroups[g];
                int nHeight = group.nBottom - group.nTop;
                int nShown = group.bNew ? (int)(nHeight * dFactor) : nHeight;
                if (nShown > 0)
                    pDestDC->StretchBlt(0, y - nShown, w, nShown, pSrcDC, 0, group.nTop, w, nHeight, SRCCOPY);
                y -= nShown;
            }
        }
        ::Sleep(dwStepTime);
    }
}

void CQKVPaintManager::DrawKeyboardTip(CDC* pDC, CQKVCommandBarKeyboardTip* pTip, BOOL bSetRegion)
{
    // The plain tip is a rectangle: its window keeps the default region.
    if (bSetRegion || !pDC || !pTip || !pTip->GetSafeHwnd())
        return;
    CRect rc;
    pTip->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_INFOBK));
    pDC->Draw3dRect(rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    CQKVFontDC font(pDC, &m_fontStatus);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(GetColor(pTip->m_bEnabled ? COLOR_INFOTEXT : COLOR_GRAYTEXT));
    pDC->DrawText(pTip->m_strTip, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

// ---------------------------------------------------------------------------------------------------------------
// Message bar

void CQKVPaintManager::FillMessageBar(CDC* pDC, CQKVMessageBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
    CRect rcMessage = pBar->GetMessageRect();
    Draw3dRect(pDC, rcMessage, COLOR_3DSHADOW, COLOR_3DSHADOW);
    rcMessage.DeflateRect(1, 1);
    pDC->FillSolidRect(rcMessage, GetColor(COLOR_INFOBK));
}

void CQKVPaintManager::DrawMessageBarCloseGlyph(CDC* pDC, CRect rc)
{
    // Two strokes, each two pixels thick.
    CPoint c = rc.CenterPoint();
    CQKVPenDC pen(pDC, RGB(0, 0, 0));
    Line(pDC, c.x - 4, c.y - 3, c.x + 3, c.y + 4);
    Line(pDC, c.x - 3, c.y - 3, c.x + 4, c.y + 4);
    Line(pDC, c.x - 4, c.y + 3, c.x + 3, c.y - 4);
    Line(pDC, c.x - 3, c.y + 3, c.x + 4, c.y - 4);
}

void CQKVPaintManager::DrawMessageBarButton(CDC* pDC, CQKVMessageBarButton* pButton)
{
    CRect rc = pButton->m_rcButton;
    BOOL bClose = pButton->m_nID == CQKVMessageBar::closeButtonId;
    if (pButton->m_bPressed || pButton->m_bHot)
    {
        pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
        DrawRectangle(pDC, rc, pButton->m_bHot, pButton->m_bPressed, TRUE, FALSE, FALSE, qkvBarTypeNormal, qkvBarTop);
    }
    else if (!bClose)
    {
        pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
        Draw3dRect(pDC, rc, COLOR_3DSHADOW, COLOR_3DSHADOW);
    }
    if (bClose)
        DrawMessageBarCloseGlyph(pDC, rc);
}
