// The classic paint manager's clock glyph and drop shadow.
#include "calendar/paint/QKVCalendarPaintManager.h"

#include "common/QKVDCGuards.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Hour ticks (radius 6) and the hour hand's half-past positions, from the clock's centre; entry 12
// repeats entry 0 so that both hour 12 and hour 0 have a place.
const POINT s_arHourTicks[13] = {{0, -6}, {3, -5}, {5, -3}, {6, 0},   {5, 3},   {3, 5},  {0, 6},
                                 {-3, 5}, {-5, 3}, {-6, 0}, {-5, -3}, {-3, -5}, {0, -6}};
const POINT s_arHalfHours[13] = {{1, -5}, {3, -3}, {4, -1}, {5, 1},   {3, 3},   {1, 5},  {-1, 5},
                                 {-3, 3}, {-5, 1}, {-5, -1}, {-3, -3}, {-1, -5}, {1, -5}};

// Darkness per pixel, rows from the top of the rectangle down.
const int s_arRightMask[5] = {38, 34, 30, 27, 25};
const int s_arTopRightMask[6][5] = {{22, 17, 7, 0, 0},    {31, 33, 35, 15, 0},  {32, 30, 28, 34, 10},
                                    {35, 32, 29, 30, 21}, {37, 33, 30, 27, 25}, {38, 34, 30, 27, 25}};
const int s_arBottomLeftMask[5][5] = {{33, 30, 34, 44, 50}, {19, 33, 33, 40, 50}, {10, 35, 30, 35, 43},
                                      {0, 18, 35, 30, 33},  {0, 0, 11, 24, 25}};
// Coverage: 255 leaves the pixel alone, any other value v darkens by 255 - v.
const int s_arBottomRightMask[8][8] = {
    {255, 255, 200, 255, 255, 255, 255, 255}, {255, 255, 200, 255, 255, 255, 255, 255},
    {200, 200, 205, 255, 255, 255, 255, 255}, {255, 255, 255, 213, 215, 219, 224, 230},
    {255, 255, 255, 217, 219, 223, 224, 233}, {255, 255, 255, 219, 221, 225, 221, 241},
    {255, 255, 255, 226, 226, 221, 236, 254}, {255, 255, 255, 230, 231, 241, 254, 255}};

POINT PulledIn(POINT pt)
{
    POINT ptIn = pt;
    if (ptIn.x)
        ptIn.x += ptIn.x > 0 ? -1 : 1;
    if (ptIn.y)
        ptIn.y += ptIn.y > 0 ? -1 : 1;
    return ptIn;
}

// The smallest of the three terms; a negative first term counts as larger than the others.
int SmallestTerm(int nFirst, int nSecond, int nThird)
{
    int nOthers = std::min(nSecond, nThird);
    return nFirst < 0 ? nOthers : std::min(nFirst, nOthers);
}
} // namespace

// Draws the small clock face that stands for a time: white face with black hands before noon, the colours
// turned round after it. The hour hand points half way to the next hour from the half hour on, the minute
// hand to the nearest five minutes below. Returns the clock's width, 0 when it does not fit.
int CQKVCalendarPaintManager::DrawClock(CDC* pDC, COleDateTime dtClockTime, CRect rcView, COLORREF clrBackground,
                                        int nAlign)
{
    const int nSize = m_szClockRect.cx;
    if (!pDC || rcView.Width() < nSize || rcView.Height() < nSize)
        return 0;

    CRect rcClock(rcView.TopLeft(), CSize(nSize, nSize));
    if (nAlign == 1 || nAlign == 2 || nAlign == 4)
    {
        rcClock.top = rcView.top + (rcView.Height() - nSize) / 2 + 1;
        if (nAlign == 1)
            rcClock.left = rcView.left + 1;
        else if (nAlign == 4)
            rcClock.left = rcView.right - nSize - 1;
        else
            rcClock.left = rcView.left + (rcView.Width() - nSize) / 2;
        rcClock.right = rcClock.left + nSize;
        rcClock.bottom = rcClock.top + nSize;
    }

    int nHour = dtClockTime.GetHour();
    int nMinute = dtClockTime.GetMinute();
    if (nHour < 0 || nMinute < 0)
        nHour = nMinute = 0;
    BOOL bAfternoon = nHour >= 12;
    COLORREF clrFace = bAfternoon ? RGB(0, 0, 0) : clrBackground;
    COLORREF clrHands = bAfternoon ? clrBackground : RGB(0, 0, 0);
    if (nHour > 12)
        nHour -= 12;
    int nMinuteStep = nMinute / 5;

    CBrush brFace;
    brFace.CreateSolidBrush(clrFace);
    CBrush* pOldBrush = pDC->SelectObject(&brFace);
    pDC->Ellipse(rcClock);

    CPoint ptCenter((rcClock.left + rcClock.right) / 2, (rcClock.top + rcClock.bottom) / 2);
    {
        CQKVPenDC penDC(pDC, clrHands);
        for (int i = 0; i <= 12; i++)
        {
            pDC->SetPixel(ptCenter.x + s_arHourTicks[i].x, ptCenter.y + s_arHourTicks[i].y, clrHands);
            if (i == nHour)
            {
                POINT ptHand = nMinute >= 30 ? s_arHalfHours[i] : PulledIn(s_arHourTicks[i]);
                pDC->MoveTo(ptCenter);
                pDC->LineTo(ptCenter.x + ptHand.x, ptCenter.y + ptHand.y);
            }
            if (i == nMinuteStep)
            {
                pDC->MoveTo(ptCenter);
                pDC->LineTo(ptCenter.x + s_arHourTicks[i].x, ptCenter.y + s_arHourTicks[i].y);
            }
        }
    }
    pDC->SelectObject(pOldBrush);
    return nSize;
}

void CQKVCalendarPaintManager::DrawShadow(CDC* pDC, const CRect& rcShadow)
{
    if (!pDC || pDC->IsPrinting())
        return;
    CQKVShadowDrawer drawer(pDC, 75);
    const CRect& rc = rcShadow;
    const CRect arStrips[5] = {CRect(rc.right, rc.top + 5, rc.right + 5, rc.bottom),
                               CRect(rc.left + 7, rc.bottom + 1, rc.right, rc.bottom + 6),
                               CRect(rc.right, rc.top, rc.right + 5, rc.top + 5),
                               CRect(rc.right, rc.bottom, rc.right + 5, rc.bottom + 5),
                               CRect(rc.left, rc.bottom + 1, rc.left + 7, rc.bottom + 6)};
    const int arModes[5] = {0, 1, 3, 2, 4};
    drawer.ApplyShadows(arStrips, arModes, 5);
}

// ------------------------------------------------------------------------------------------------
// Shadow drawer

namespace
{
// Inline: the shadows darken every pixel of their strips one by one.
inline void Darken(DWORD& dwPixel, int nAmount)
{
    int b = (int)(dwPixel & 0xFF) - nAmount;
    int g = (int)((dwPixel >> 8) & 0xFF) - nAmount;
    int r = (int)((dwPixel >> 16) & 0xFF) - nAmount;
    b = std::max(0, std::min(255, b));
    g = std::max(0, std::min(255, g));
    r = std::max(0, std::min(255, r));
    dwPixel = (DWORD)b | ((DWORD)g << 8) | ((DWORD)r << 16);
}
} // namespace

void CQKVCalendarPaintManager::CQKVShadowDrawer::DarkenPixel(DWORD& dwPixel, int nAmount)
{
    Darken(dwPixel, nAmount);
}

namespace
{
// A 32-bit top-down surface that the shadows of one thread share and that only grows: a fresh DIB
// section for every shadow piece costs far more than the piece itself (a day view draws five per
// event).
class CShadowScratch
{
public:
    ~CShadowScratch() { Release(); }
    // The memory DC with a surface of at least cx by cy pixels; NULL when none can be made.
    HDC Get(int cx, int cy)
    {
        if (m_hdc && cx <= m_cx && cy <= m_cy)
            return m_hdc;
        Release();
        BITMAPINFO bmi;
        ZeroMemory(&bmi, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = std::max(cx, 64);
        bmi.bmiHeader.biHeight = -std::max(cy, 256);
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        m_hdc = ::CreateCompatibleDC(NULL);
        m_hbmp = m_hdc ? ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0) : NULL;
        if (!m_hbmp || !m_pBits)
        {
            Release();
            return NULL;
        }
        m_hOld = ::SelectObject(m_hdc, m_hbmp);
        m_cx = bmi.bmiHeader.biWidth;
        m_cy = -bmi.bmiHeader.biHeight;
        return m_hdc;
    }
    DWORD* Row(int y) { return m_pBits + (size_t)y * m_cx; }
    int Width() const { return m_cx; }

private:
    void Release()
    {
        if (m_hdc && m_hOld)
            ::SelectObject(m_hdc, m_hOld);
        if (m_hbmp)
            ::DeleteObject(m_hbmp);
        if (m_hdc)
            ::DeleteDC(m_hdc);
        m_hdc = NULL;
        m_hbmp = NULL;
        m_hOld = NULL;
        m_pBits = NULL;
        m_cx = m_cy = 0;
    }
    HDC m_hdc = NULL;
    HBITMAP m_hbmp = NULL;
    HGDIOBJ m_hOld = NULL;
    DWORD* m_pBits = NULL;
    int m_cx = 0, m_cy = 0;
};
thread_local CShadowScratch t_shadowScratch;
} // namespace

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyShadow(CRect rcShadow, int nMode)
{
    ApplyShadows(&rcShadow, &nMode, 1);
}

// Applies the given strips (shadows and masks of the themed event look) in one copy of their bounding box,
// each strip applied in order over what the earlier ones left, then writes the box back once.
void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyShadows(const CRect* arShadows, const int* arModes, int nCount)
{
    if (!m_pDC || !m_pDC->GetSafeHdc())
        return;
    // One read and one write of the strips' bounding box: each strip costs two blits otherwise. The
    // strips still apply in order, each over what the earlier ones left.
    CRect rcBox(0, 0, 0, 0);
    for (int i = 0; i < nCount; i++)
    {
        if (arShadows[i].Width() > 0 && arShadows[i].Height() > 0)
            rcBox.UnionRect(rcBox, arShadows[i]);
    }
    int cxBox = rcBox.Width(), cyBox = rcBox.Height();
    if (cxBox <= 0 || cyBox <= 0)
        return;
    HDC hdcMem = t_shadowScratch.Get(cxBox, cyBox);
    if (!hdcMem || !::BitBlt(hdcMem, 0, 0, cxBox, cyBox, m_pDC->GetSafeHdc(), rcBox.left, rcBox.top, SRCCOPY))
        return;
    ::GdiFlush();

    // Each strip works in place on the copy, its rows counted from its bottom.
    int nStride = t_shadowScratch.Width();
    for (int i = 0; i < nCount; i++)
    {
        const CRect& rcShadow = arShadows[i];
        int cx = rcShadow.Width(), cy = rcShadow.Height();
        if (cx <= 0 || cy <= 0)
            continue;
        DWORD* pBottom = t_shadowScratch.Row(rcShadow.bottom - 1 - rcBox.top) + (rcShadow.left - rcBox.left);
        switch (arModes[i])
        {
        case 0: ApplyRightShadow(pBottom, nStride, cx, cy); break;
        case 1: ApplyBottomShadow(pBottom, nStride, cx, cy); break;
        case 2: ApplyBottomRightShadow(pBottom, nStride, cx, cy); break;
        case 3: ApplyTopRightShadow(pBottom, nStride, cx, cy); break;
        case 4: ApplyBottomLeftShadow(pBottom, nStride, cx, cy); break;
        case 5: ApplyRightMask(pBottom, nStride, cx, cy); break;
        case 6: ApplyBottomMask(pBottom, nStride, cx, cy); break;
        case 7: ApplyTopRightMask(pBottom, nStride, cx, cy); break;
        case 8: ApplyBottomRightMask(pBottom, nStride, cx, cy); break;
        case 9: ApplyBottomLeftMask(pBottom, nStride, cx, cy); break;
        default: break;
        }
    }
    ::BitBlt(m_pDC->GetSafeHdc(), rcBox.left, rcBox.top, cxBox, cyBox, hdcMem, 0, 0, SRCCOPY);
}

#define QKV_PIXEL(c, r) pBottom[(c) - (ptrdiff_t)(r) * nStride]

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyRightShadow(DWORD* pBottom, int nStride, int cx, int cy)
{
    // A running sum, as the shadow was always computed.
    double dValue = m_dIntensity;
    for (int c = 0; c < cx; c++)
    {
        int nAmount = (int)dValue;
        if (nAmount != 0)
        {
            for (int r = 0; r < cy; r++)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
        dValue -= m_dIntensity / cx;
    }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomShadow(DWORD* pBottom, int nStride, int cx, int cy)
{
    double dValue = 0;
    for (int r = 0; r < cy; r++)
    {
        int nAmount = (int)dValue;
        if (nAmount != 0)
        {
            for (int c = 0; c < cx; c++)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
        dValue += m_dIntensity / cy;
    }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomRightShadow(DWORD* pBottom, int nStride, int cx, int cy)
{
    double s = m_dIntensity / std::min(cx, cy);
    for (int r = 0; r < cy; r++)
        for (int c = 0; c < cx; c++)
        {
            int nAmount = SmallestTerm((int)(m_dIntensity - sqrt((double)c * (cy - r)) * s), (int)((cx - c) * s),
                                       (int)((r + 1) * s));
            if (nAmount != 0)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyTopRightShadow(DWORD* pBottom, int nStride, int cx, int cy)
{
    double s = m_dIntensity / std::min(cx, cy);
    for (int r = 0; r < cy; r++)
        for (int c = 0; c < cx; c++)
        {
            int nAmount = SmallestTerm((int)(m_dIntensity - sqrt((double)c * r) * s), (int)((cx - c) * s),
                                       (int)((cy - r) * s));
            if (nAmount != 0)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomLeftShadow(DWORD* pBottom, int nStride, int cx, int cy)
{
    double s = m_dIntensity / std::min(cx, cy);
    for (int r = 0; r < cy; r++)
        for (int c = 0; c < cx; c++)
        {
            int nAmount = SmallestTerm((int)(m_dIntensity - sqrt((double)(cx - c) * (cy - r)) * s), (int)(c * s),
                                       (int)(r * s));
            if (nAmount != 0)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
}

// The masks are aligned with the rectangle's bottom-left corner; callers keep rectangles within them.
void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyRightMask(DWORD* pBottom, int nStride, int cx, int cy)
{
    for (int r = 0; r < cy; r++)
        for (int c = 0; c < cx && c < 5; c++)
            if (s_arRightMask[c])
                Darken(QKV_PIXEL(c, r), s_arRightMask[c]);
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomMask(DWORD* pBottom, int nStride, int cx, int cy)
{
    for (int r = 0; r < cy; r++)
    {
        int nAmount = r == 0 ? 25 : r == 1 ? 40 : 50;
        for (int c = 0; c < cx; c++)
            Darken(QKV_PIXEL(c, r), nAmount);
    }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyTopRightMask(DWORD* pBottom, int nStride, int cx, int cy)
{
    for (int r = 0; r < cy && r < 6; r++)
        for (int c = 0; c < cx && c < 5; c++)
        {
            int nAmount = s_arTopRightMask[5 - r][c];
            if (nAmount)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomRightMask(DWORD* pBottom, int nStride, int cx, int cy)
{
    for (int r = 0; r < cy && r < 8; r++)
        for (int c = 0; c < cx && c < 8; c++)
        {
            int nCoverage = s_arBottomRightMask[7 - r][c];
            if (nCoverage != 255)
                Darken(QKV_PIXEL(c, r), 255 - nCoverage);
        }
}

void CQKVCalendarPaintManager::CQKVShadowDrawer::ApplyBottomLeftMask(DWORD* pBottom, int nStride, int cx, int cy)
{
    for (int r = 0; r < cy && r < 5; r++)
        for (int c = 0; c < cx && c < 5; c++)
        {
            int nAmount = s_arBottomLeftMask[4 - r][c];
            if (nAmount)
                Darken(QKV_PIXEL(c, r), nAmount);
        }
}
