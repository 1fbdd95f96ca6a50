// The caption bar's parts: measuring, drawing in the three looks, and their share of the input.
#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVDCGuards.h"
#include "common/QKVOffice2007Image.h"

#include <vssym32.h>

#include <cmath>

namespace
{
typedef CQKVCalendarCaptionBarThemePart CPart;

const UINT CENTERED_TEXT = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Measures on the attribute handle, because a CDC can carry separate handles for output and for
// queries, as in print preview or with a metafile; without an attribute handle the output handle
// serves. The size stays 0 x 0 when the call fails, since sz starts at zero.
CSize TextExtent(CDC* pDC, CFont* pFont, const CString& strText)
{
    CQKVFontDC fontDC(pDC, pFont);
    HDC hAttribDC = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->GetSafeHdc();
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32(hAttribDC, strText, strText.GetLength(), &sz);
    return CSize(sz);
}

// The drawn state of an image part: (checked ? 3 : 0) + (pressed ? 2 : hot ? 1 : 0), without the
// checked half for the date buttons.
int ImageState(int nState, BOOL bUseChecked)
{
    // Pressed wins over hot when both bits are set. A checked and pressed button gives 2 + 3 = 5,
    // the last of six images; with bUseChecked off the result stays within 0 to 2.
    int nImageState = (nState & CPart::statePressed) ? 2 : (nState & CPart::stateHot) ? 1 : 0;
    if (bUseChecked && (nState & CPart::stateChecked))
        nImageState += 3;
    return nImageState;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Base part

CQKVCalendarCaptionBarThemePart::CQKVCalendarCaptionBarThemePart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID)
    : m_pTheme(pTheme), m_nPartID(nPartID), m_rcPart(0, 0, 0, 0), m_nState(0), m_bVisible(TRUE)
{
    // A part enters itself in its theme's list while it is being constructed. Derived constructors
    // have not run yet at this point, so a virtual call made on the part from here would reach
    // only the base version.
    if (m_pTheme)
        m_pTheme->m_arParts.Add(this, TRUE);
}

int CQKVCalendarCaptionBarThemePart::GetPaintTheme() const
{
    // Without a theme the answer is -1, which the tests for "2 or lower" in the parts treat like
    // the plain looks.
    return m_pTheme ? m_pTheme->GetPaintTheme() : -1;
}

void CQKVCalendarCaptionBarThemePart::Redraw(BOOL bUpdateNow)
{
    if (m_pTheme)
        m_pTheme->Redraw(bUpdateNow);
}

void CQKVCalendarCaptionBarThemePart::SetChecked(BOOL bChecked)
{
    ChangeState(stateChecked, bChecked);
}

// Sets or clears all the given bits together and returns TRUE only if the state really altered,
// which the mouse handlers use to redraw only when something visible may have changed.
BOOL CQKVCalendarCaptionBarThemePart::ChangeState(int nBits, BOOL bSet)
{
    int nState = bSet ? (m_nState | nBits) : (m_nState & ~nBits);
    if (nState == m_nState)
        return FALSE;
    m_nState = nState;
    return TRUE;
}

COLORREF CQKVCalendarCaptionBarThemePart::GetTextColor() const
{
    // A custom colour comes first, then the part's standard colour, then the theme's common text
    // colour; -1 marks a value as not set. Without a theme the standard value is returned even
    // when it is -1.
    if (m_clrTextColor.GetCustomColor() != (COLORREF)-1)
        return m_clrTextColor.GetCustomColor();
    if (m_clrTextColor.GetStandardColor() != (COLORREF)-1 || !m_pTheme)
        return m_clrTextColor.GetStandardColor();
    return m_pTheme->m_clrTextColor;
}

void CQKVCalendarCaptionBarThemePart::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    // Each part tests the point for itself, so the same call that makes one part hot clears the
    // bit of the part the mouse has left.
    if (ChangeState(stateHot, HitTest(point)))
        Redraw(FALSE);
}

BOOL CQKVCalendarCaptionBarThemePart::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // A press anywhere in the bar moves the focus to the pressed part, or to none.
    if (ChangeState(statePressed | stateFocused, HitTest(point)))
        Redraw(FALSE);
    // FALSE even after a hit, so the result does not tell the caller whether the part took the
    // press.
    return FALSE;
}

BOOL CQKVCalendarCaptionBarThemePart::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    BOOL bChanged = FALSE;
    // The bits come from OnLButtonDown, which clears them when the press lands elsewhere. A press
    // begun outside and dragged onto this part therefore does not click it.
    if (HitTest(point) && (m_nState & (statePressed | stateFocused)))
    {
        // Cleared before OnPartClick, so that code run by the click finds the button already
        // released. Members are used again after the click, so the part has to outlive it.
        bChanged = ChangeState(statePressed, FALSE);
        if (m_bVisible && m_pTheme)
            m_pTheme->OnPartClick(m_nPartID);
    }
    // Covers a release outside the part, which must let the button up without a click. ChangeState
    // stands left of || so that it runs even when bChanged is already TRUE.
    bChanged = ChangeState(statePressed, FALSE) || bChanged;
    if (bChanged)
        Redraw(FALSE);
    return FALSE;
}

// Draws the button face for the looks without images: through the Windows theme in paint theme 2
// when one is loaded, otherwise with DrawFrameControl. The theme pointer is used unchecked, so
// callers test m_pTheme first. With bUseChecked a checked button keeps a pressed or checked look.
void CQKVCalendarCaptionBarThemePart::DrawPushButton(CDC* pDC, BOOL bUseChecked)
{
    BOOL bPressed = (m_nState & statePressed) || (bUseChecked && IsChecked());
    if (m_pTheme->IsWinThemed() && GetPaintTheme() == 2)
    {
        int nState = bPressed ? PBS_PRESSED : (m_nState & stateHot) ? PBS_HOT : PBS_NORMAL;
        m_pTheme->GetWinTheme()->DrawThemeBackground(pDC->GetSafeHdc(), BP_PUSHBUTTON, nState, m_rcPart, NULL);
        return;
    }
    UINT nFrameState = DFCS_BUTTONPUSH | ((m_nState & statePressed) ? DFCS_PUSHED : 0) |
                       (bUseChecked && IsChecked() ? DFCS_CHECKED : 0);
    // DrawFrameControl takes a writable rectangle, so it gets a copy and the part's own place
    // stays as laid out.
    CRect rc = m_rcPart;
    pDC->DrawFrameControl(rc, DFC_BUTTON, nFrameState);
}

// ------------------------------------------------------------------------------------------------
// View buttons

void CQKVCalendarCaptionBarTheme::CSwitchViewButtonPart::AdjustLayout(CDC* pDC, const CRect& rcPart)
{
    // The rectangle is stored before the checks, so an empty one is kept as it is and the part is
    // not widened.
    m_rcPart = rcPart;
    if (rcPart.IsRectEmpty() || !pDC || !m_pTheme)
        return;
    // The width only ever grows to fit the text plus 8 pixels. Text 60 pixels wide needs 68: a
    // part 50 wide is extended to 68, one 100 wide keeps its width.
    int nWidth = TextExtent(pDC, m_pTheme->GetFont(), m_strText).cx + 8;
    if (m_rcPart.Width() < nWidth)
        m_rcPart.right = m_rcPart.left + nWidth;
}

void CQKVCalendarCaptionBarTheme::CSwitchViewButtonPart::RefreshMetrics()
{
    // The plain looks need black text whatever the theme's colour is. In higher paint themes
    // nothing is set here, and GetTextColor falls back to the theme's colour if the part has none
    // of its own.
    if (GetPaintTheme() <= 2)
        m_clrTextColor.SetStandardValue(RGB(0, 0, 0));
}

void CQKVCalendarCaptionBarTheme::CSwitchViewButtonPart::Draw(CDC* pDC)
{
    if (!m_bVisible)
        return;
    CQKVOffice2007Image* pImage = GetStyleImage(_T("CALENDARCAPTIONBARSWITCHVIEWBUTTON"));
    // The image is required even in the looks that draw a push button instead: without it the part
    // becomes a solid block with no text.
    if (!pImage || !m_pTheme)
    {
        pDC->FillSolidRect(m_rcPart, MISSING_IMAGE_COLOR);
        return;
    }
    if (GetPaintTheme() >= 3)
    {
        pImage->DrawImage(pDC, m_rcPart, pImage->GetSourceRect(ImageState(m_nState, TRUE), 6), CRect(0, 0, 0, 0));
        // A line one pixel wide, inside the part's right edge, divides it from what follows.
        pDC->FillSolidRect(m_rcPart.right - 1, m_rcPart.top, 1, m_rcPart.Height(), m_pTheme->m_clrBorders);
    }
    else
        DrawPushButton(pDC, TRUE);

    // Declared before fontDC so that it is destroyed after it: a font must not be deleted while it
    // is still selected in the device context.
    CFont fontBold;
    CFont* pFont = m_pTheme->GetFont();
    // In the image look the checked half of the images marks the current view; the plain looks
    // mark it with bold text as well as with the button's face.
    if (IsChecked() && GetPaintTheme() <= 2)
    {
        LOGFONT lf;
        CQKVCalendarThemeFontValue::GetLogFontOf(pFont, &lf);
        lf.lfWeight = FW_BOLD;
        fontBold.CreateFontIndirect(&lf);
        pFont = &fontBold;
    }
    CQKVFontDC fontDC(pDC, pFont, GetTextColor());
    pDC->SetBkMode(TRANSPARENT);
    CRect rcText = m_rcPart;
    rcText.DeflateRect(1, 1);
    pDC->DrawText(m_strText, rcText, CENTERED_TEXT);
}

// ------------------------------------------------------------------------------------------------
// Options: radio buttons and the check box

int CQKVCalendarCaptionBarTheme::CRadioButtonPart::GetWinThemePart() const
{
    // GetBoxSize and Draw both take the theme part from here, so another kind of button changes
    // its themed size and its themed drawing with this one override.
    return BP_RADIOBUTTON;
}

int CQKVCalendarCaptionBarTheme::CCheckboxButtonPart::GetWinThemePart() const
{
    return BP_CHECKBOX;
}

// Answers 13 x 13 unless the Windows theme supplies a size. When drawing below paint theme 2 the
// classic box is used, but the layout still asks the theme, so the width reserved and the box
// drawn can differ.
CSize CQKVCalendarCaptionBarTheme::CRadioButtonPart::GetBoxSize(CDC* pDC, BOOL bForDrawing)
{
    CSize szBox(13, 13);
    if (!m_pTheme || !m_pTheme->IsWinThemed() || (bForDrawing && GetPaintTheme() < 2))
        return szBox;
    SIZE sz = {0, 0};
    // A failed call or a width of zero keeps the 13 x 13 default, so the text beside the box
    // always has a usable offset.
    if (SUCCEEDED(m_pTheme->GetWinTheme()->GetThemePartSize(pDC ? pDC->GetSafeHdc() : NULL, GetWinThemePart(), 1,
                                                             NULL, TS_DRAW, &sz)) &&
        sz.cx > 0)
        szBox = CSize(sz);
    return szBox;
}

void CQKVCalendarCaptionBarTheme::CRadioButtonPart::AdjustLayout(CDC* pDC, const CRect& rcPart)
{
    m_rcPart = rcPart;
    if (rcPart.IsRectEmpty() || !pDC || !m_pTheme)
        return;
    // The 17 pixels are the gap of 9 that Draw leaves between box and text, plus 8 after the text.
    // With text of 60 and a box of 13 the part needs 90: the text runs from 22 to 82.
    int nWidth = TextExtent(pDC, m_pTheme->GetFont(), m_strText).cx + GetBoxSize(pDC, FALSE).cx + 17;
    if (m_rcPart.Width() < nWidth)
        m_rcPart.right = m_rcPart.left + nWidth;
}

void CQKVCalendarCaptionBarTheme::CRadioButtonPart::RefreshMetrics()
{
    if (GetPaintTheme() <= 2)
        m_clrTextColor.SetStandardValue(RGB(0, 0, 0));
}

void CQKVCalendarCaptionBarTheme::CRadioButtonPart::Draw(CDC* pDC)
{
    if (!m_bVisible || !m_pTheme)
        return;
    CSize szBox = GetBoxSize(pDC, TRUE);
    // Only the width comes from the box size; the height is the whole part's.
    CRect rcBox(m_rcPart.left, m_rcPart.top, m_rcPart.left + szBox.cx, m_rcPart.bottom);
    if (m_pTheme->IsWinThemed() && GetPaintTheme() >= 2)
    {
        // Theme states for radio buttons and check boxes are numbered alike: 1 normal, 2 hot, 3
        // pressed, 4 disabled, then the same again for checked. A hot, checked button is 2 + 4 =
        // 6.
        int nState = (m_nState & statePressed) ? 3 : (m_nState & stateHot) ? 2 : 1;
        if (IsChecked())
            nState += 4;
        m_pTheme->GetWinTheme()->DrawThemeBackground(pDC->GetSafeHdc(), GetWinThemePart(), nState, rcBox, NULL);
    }
    else
    {
        UINT nFrameState = GetFrameControlState() | ((m_nState & statePressed) ? DFCS_PUSHED : 0) |
                           (IsChecked() ? DFCS_CHECKED : 0) | (GetPaintTheme() >= 1 ? DFCS_FLAT : 0);
        pDC->DrawFrameControl(rcBox, DFC_BUTTON, nFrameState);
    }

    CQKVFontDC fontDC(pDC, m_pTheme->GetFont(), GetTextColor());
    pDC->SetBkMode(TRANSPARENT);
    CRect rcText = m_rcPart;
    rcText.left = rcBox.right + 9;
    pDC->DrawText(m_strText, rcText, DT_VCENTER | DT_SINGLELINE);
    // The frame shows only while the button is pressed. DrawFocusRect inverts pixels, so it counts
    // on a freshly painted background; a second call on the same spot would wipe it out.
    rcText.InflateRect(1, 0);
    if (m_nState & statePressed)
        pDC->DrawFocusRect(rcText);
}

// ------------------------------------------------------------------------------------------------
// Previous and next date buttons

CString CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::GetImageName() const
{
    // Any part number other than the next button's gets the image of the previous button.
    return m_nPartID == qkvCalendarCaptionBar_NextDateButton ? _T("CALENDARCAPTIONBARNEXTDATEBUTTON")
                                                              : _T("CALENDARCAPTIONBARPREVDATEBUTTON");
}

void CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::AdjustLayout(CDC* /*pDC*/, const CRect& rcPart)
{
    m_rcPart = rcPart;
    CQKVOffice2007Image* pImage = GetStyleImage(GetImageName());
    if (rcPart.IsRectEmpty() || !pImage || !m_pTheme)
        return;
    // The image holds four states one above the other, so a quarter of its height is one button.
    // The part takes the image's width and is centred vertically: with an image 88 high and a part
    // from 0 to 40, it ends up from 9 to 31.
    int nHeight = pImage->GetHeight() / 4;
    int nMiddle = (m_rcPart.top + m_rcPart.bottom) / 2;
    m_rcPart.right = m_rcPart.left + pImage->GetWidth();
    m_rcPart.top = nMiddle - nHeight / 2;
    m_rcPart.bottom = nMiddle + nHeight / 2;
}

void CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::Draw(CDC* pDC)
{
    if (!m_bVisible)
        return;
    CQKVOffice2007Image* pImage = GetStyleImage(GetImageName());
    if (!pImage || !m_pTheme)
    {
        pDC->FillSolidRect(m_rcPart, MISSING_IMAGE_COLOR);
        return;
    }
    if (GetPaintTheme() == 3)
    {
        pImage->DrawImageTransparent(pDC, m_rcPart, pImage->GetSourceRect(ImageState(m_nState, FALSE), 4),
                                     CRect(0, 0, 0, 0), RGB(255, 0, 255));
        // ImageState without the checked half gives 0 to 2, which leaves the fourth image, index
        // 3, free as a focus mark laid over the state already drawn.
        if (m_nState & stateFocused)
            pImage->DrawImageTransparent(pDC, m_rcPart, pImage->GetSourceRect(3, 4), CRect(1, 1, 1, 1), RGB(255, 0, 255));
        return;
    }
    DrawPushButton(pDC, FALSE);
    DrawScrollTriangle(pDC, m_rcPart.left, m_rcPart.top, m_rcPart.right, m_rcPart.bottom,
                       m_nPartID == qkvCalendarCaptionBar_PrevDateButton, RGB(0, 0, 0));
}

void CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::DrawScrollTriangle(CDC* pDC, int nLeft, int nTop, int nRight,
                                                                            int nBottom, BOOL bLeft, COLORREF clr)
{
    // In a button from (0, 0) to (20, 20) the centre is (10, 9). The left arrow then has its tip
    // at (7, 9) and its base at x = 11 from 5 to 13; the right arrow mirrors it with the tip at x
    // = 12.
    int cx = (nLeft + nRight) / 2, cy = (nTop + nBottom) / 2 - 1;
    if (bLeft)
        m_pTheme->DrawTriangle(pDC, CPoint(cx - 3, cy), CPoint(cx + 1, cy - 4), CPoint(cx + 1, cy + 4), clr);
    else
        m_pTheme->DrawTriangle(pDC, CPoint(cx + 2, cy), CPoint(cx - 2, cy - 4), CPoint(cx - 2, cy + 4), clr);
}

BOOL CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The base method runs first to set the pressed and focused bits, which OnKeyDown and OnKeyUp
    // rely on afterwards.
    CQKVCalendarCaptionBarThemePart::OnLButtonDown(nFlags, point);
    // The bar takes the keyboard, so that the space bar can click the button again.
    CQKVCalendarCaptionBarControl* pOwner = m_pTheme ? m_pTheme->GetOwnerWnd() : NULL;
    if (pOwner && pOwner->GetSafeHwnd() && HitTest(point) && ::GetFocus() != pOwner->GetSafeHwnd())
        pOwner->SetFocus();
    return FALSE;
}

void CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::OnKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    // A held key repeats WM_KEYDOWN; the test of the pressed bit lets only the first one act. The
    // click itself waits for the key to come up, as with the mouse.
    if (m_bVisible && nChar == VK_SPACE && (m_nState & stateFocused) && !(m_nState & statePressed))
    {
        ChangeState(statePressed, TRUE);
        Redraw(FALSE);
    }
}

void CQKVCalendarCaptionBarTheme::CScrollDateButtonPart::OnKeyUp(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    if (!m_bVisible || nChar != VK_SPACE)
        return;
    // If a mouse press elsewhere took both bits away while the key was down, the release does not
    // click.
    if ((m_nState & statePressed) && (m_nState & stateFocused) && m_pTheme)
        m_pTheme->OnPartClick(m_nPartID);
    ChangeState(statePressed, FALSE);
    Redraw(FALSE);
}

// ------------------------------------------------------------------------------------------------
// Expand button

void CQKVCalendarCaptionBarTheme::CExpandButtonPart::AdjustLayout(CDC* /*pDC*/, const CRect& rcPart)
{
    m_rcPart = rcPart;
    CQKVOffice2007Image* pImage = GetStyleImage(_T("CALENDARCAPTIONBAREXPANDBUTTON"));
    if (rcPart.IsRectEmpty() || !pImage || !m_pTheme)
        return;
    // Six states are stacked in the image. The button keeps to the right edge and is centred in
    // height: an image 120 high gives 20, so a part from 0 to 30 becomes 5 to 25.
    int nHeight = pImage->GetHeight() / 6;
    m_rcPart.left = m_rcPart.right - pImage->GetWidth();
    m_rcPart.top += m_rcPart.Height() / 2 - nHeight / 2;
    m_rcPart.bottom = m_rcPart.top + nHeight;
}

void CQKVCalendarCaptionBarTheme::CExpandButtonPart::Draw(CDC* pDC)
{
    if (!m_bVisible)
        return;
    CQKVOffice2007Image* pImage = GetStyleImage(_T("CALENDARCAPTIONBAREXPANDBUTTON"));
    if (!pImage || !m_pTheme)
    {
        pDC->FillSolidRect(m_rcPart, MISSING_IMAGE_COLOR);
        return;
    }
    if (GetPaintTheme() == 3)
    {
        pImage->DrawImageTransparent(pDC, m_rcPart, pImage->GetSourceRect(ImageState(m_nState, TRUE), 6),
                                     CRect(0, 0, 0, 0), RGB(255, 0, 255));
        return;
    }
    // The checked state is left out of the button face, because the triangle shows it: down while
    // unchecked, up while checked.
    DrawPushButton(pDC, FALSE);
    DrawExpandTriangle(pDC, m_rcPart.left, m_rcPart.top, m_rcPart.right, m_rcPart.bottom, !IsChecked(), RGB(0, 0, 0));
}

void CQKVCalendarCaptionBarTheme::CExpandButtonPart::DrawExpandTriangle(CDC* pDC, int nLeft, int nTop, int nRight,
                                                                        int nBottom, BOOL bDown, COLORREF clr)
{
    // Around a centre of (10, 10) the downward triangle has its tip at (10, 12) and its base at y
    // = 8 from 6 to 14.
    int cx = (nLeft + nRight) / 2, cy = (nTop + nBottom) / 2;
    if (bDown)
        m_pTheme->DrawTriangle(pDC, CPoint(cx, cy + 2), CPoint(cx + 4, cy - 2), CPoint(cx - 4, cy - 2), clr);
    else
        m_pTheme->DrawTriangle(pDC, CPoint(cx, cy - 2), CPoint(cx + 4, cy + 2), CPoint(cx - 4, cy + 2), clr);
}

// ------------------------------------------------------------------------------------------------
// Date label

void CQKVCalendarCaptionBarTheme::CDateLabelPart::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    // Colour and font are copied from the theme, so this has to run again, after the theme's own
    // values are set, whenever those change. A negative height asks for the character height
    // itself, here 20, without internal leading.
    m_clrTextColor.SetStandardValue(m_pTheme->m_clrTextColor);
    LOGFONT lf;
    CQKVCalendarThemeFontValue::GetLogFontOf(m_pTheme->GetFont(), &lf);
    lf.lfHeight = -20;
    m_fntText.SetStandardValue(&lf);
}

void CQKVCalendarCaptionBarTheme::CDateLabelPart::Draw(CDC* pDC)
{
    if (!m_bVisible || !m_pTheme)
        return;
    CQKVFontDC fontDC(pDC, m_fntText.GetValue(), m_clrTextColor.GetColor());
    pDC->SetBkMode(TRANSPARENT);

    CQKVCalendarControl* pControl = m_pTheme->GetCalendarControl();
    CQKVCalendarView* pView = pControl ? pControl->GetActiveView() : NULL;
    // The text is rebuilt from the active view at every drawing, so no one has to tell the label
    // about a new date. Without a view the last text stays. A view with no days uses day 0 for
    // both ends.
    if (pView)
    {
        int nCount = pView->GetViewDayCount();
        COleDateTime dtFirst = pView->GetViewDayDate(0);
        COleDateTime dtLast = pView->GetViewDayDate(nCount > 0 ? nCount - 1 : 0);
        m_strText = FormatDateRange(dtFirst, dtLast, pView->GetViewType() != qkvCalendarMonthView);
    }
    if (m_strText.IsEmpty())
        return;
    CRect rcText = m_rcPart;
    // Moving the top up by 6 and the bottom by 2 raises the vertically centred text by 4 pixels.
    rcText.top -= 6;
    rcText.bottom -= 2;
    UINT nFormat = DT_VCENTER | DT_SINGLELINE;
    if (!m_pTheme->IsScrollDateButtonsVisible() && GetPaintTheme() <= 2)
    {
        nFormat |= DT_CENTER;
        // Without the date buttons in the plain looks the text is centred, in a rectangle 9 pixels
        // narrower; std::max keeps its right edge from passing the left one.
        rcText.right = std::max(rcText.left, rcText.right - 9);
    }
    pDC->DrawText(m_strText, rcText, nFormat);
}

// Formats the caption bar's date range from the locale's long date without era and weekday (and without
// the day unless bShowDay). Parts the two dates share are written once, on the side the locale's date
// order puts them: "3 - 9 May 2024" rather than "3 May 2024 - 9 May 2024".
CString CQKVCalendarCaptionBarTheme::CDateLabelPart::FormatDateRange(COleDateTime dtFrom, COleDateTime dtTo,
                                                                      BOOL bShowDay)
{
    namespace U = CQKVCalendarUtils;
    int nOrder = U::GetLocaleNumber(LOCALE_ILDATE);   // 0 month-day-year, 1 day-month-year, 2 year-month-day
    CString strPicture = U::GetLocaleString(LOCALE_SLONGDATE, 256);
    strPicture = U::RemoveFormatCharRun(strPicture, _T('g'));
    strPicture = U::RemoveFormatToken(strPicture, _T("ddd"));
    strPicture = U::RemoveFormatToken(strPicture, _T("dddd"));
    // The weekday tokens are taken out first, so the run of d removed here is the day number.
    if (!bShowDay)
        strPicture = U::RemoveFormatCharRun(strPicture, _T('d'));

    // The limit is half a second in days, 0.5 / 86400. A comparison of doubles for equality could
    // miss two times that differ only by rounding; dates this close are written as one.
    if (fabs((double)(DATE)dtFrom - (double)(DATE)dtTo) <= 5.787037037037037e-6)
        return U::FormatDate(dtFrom, strPicture);

    CString strFrom = strPicture, strTo = strPicture;
    // Two invalid dates count as sharing month and year, so their fields are not compared.
    BOOL bBothInvalid = dtFrom.GetStatus() != COleDateTime::valid && dtTo.GetStatus() != COleDateTime::valid;
    if (bBothInvalid || dtFrom.GetMonth() == dtTo.GetMonth())
    {
        // In day-month-year order the shared month stays with the second date; in the other orders
        // it stays with the first, as in "May 3 - 9, 2024".
        if (nOrder == 1)
            strFrom = U::RemoveFormatCharRun(strFrom, _T('M'));
        else
            strTo = U::RemoveFormatCharRun(strTo, _T('M'));
    }
    if (bBothInvalid || dtFrom.GetYear() == dtTo.GetYear())
    {
        // Only in year-month-day order does the shared year lead, so it is kept on the first date
        // and taken off the second.
        if (nOrder == 2)
            strTo = U::RemoveFormatCharRun(strTo, _T('y'));
        else
            strFrom = U::RemoveFormatCharRun(strFrom, _T('y'));
    }
    CString strText;
    if (!strFrom.IsEmpty())
        strText = U::FormatDate(dtFrom, strFrom);
    // One side can be left empty: without days, in day-month-year order, a range inside one month
    // strips the first picture of both month and year. The dash is then dropped and only the
    // second side is written.
    if (!strFrom.IsEmpty() && !strTo.IsEmpty())
        strText += _T(" - ");
    if (!strTo.IsEmpty())
        strText += U::FormatDate(dtTo, strTo);
    return strText;
}
