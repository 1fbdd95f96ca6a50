/*
 * Computes heights, picks event glyphs and draws headers for a calendar theme, and copies, saves
 * and loads the settings behind them. A header must be attached to a theme before RefreshMetrics,
 * which fills its standard values from the theme's fonts and base colour. CalcHeight then turns
 * the tallest text font into a height through the formula, and Draw paints the background first
 * and the left, right and centre texts over it. The same flags choose the bitmap, its state and
 * the font and colour set. Settings travel by three routes: CopySettings from part to part,
 * DoPropExchange in named sections, and Serialize in an archive where position alone tells the
 * values apart.
 */
#include "calendar/themes/QKVCalendarThemeParts.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarDrawUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVDCGuards.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVPropExchange.h"

#include <algorithm>
#include <climits>

// ------------------------------------------------------------------------------------------------
// Height formula

CQKVCalendarTheme::CTOFormula_MulDivC::CTOFormula_MulDivC()
{
    SetStandardValue(14, 10, 1);
}

void CQKVCalendarTheme::CTOFormula_MulDivC::SetStandardValue(int nMultiplier, int nDivisor, int nConstant)
{
    m_nMultiplier.SetStandardValue(nMultiplier);
    m_nDivisor.SetStandardValue(nDivisor);
    m_nConstant.SetStandardValue(nConstant);
}

// What the source currently yields becomes the standard value here; a NULL source changes nothing.
void CQKVCalendarTheme::CTOFormula_MulDivC::CopySettings(CTOFormula_MulDivC* pSource)
{
    if (pSource)
        SetStandardValue(pSource->m_nMultiplier.GetValue(), pSource->m_nDivisor.GetValue(),
                         pSource->m_nConstant.GetValue());
}

// Multiplies before dividing, so only the final quotient loses its fraction, and in 64 bits, so
// the product of two ints cannot overflow. With the constructor's 14, 10 and 1, a font height of
// 13 gives 182 / 10 = 18, plus 1 = 19.
int CQKVCalendarTheme::CTOFormula_MulDivC::Calculate(int nValue)
{
    // A divisor of 0, which settings can bring in, counts as 1.
    LONGLONG nDivisor = m_nDivisor.GetValue() ? m_nDivisor.GetValue() : 1;
    LONGLONG nResult = m_nConstant.GetValue() + (LONGLONG)nValue * m_nMultiplier.GetValue() / nDivisor;
    // Results outside the int range are pinned to its ends rather than wrapped: 2000000000 with
    // 14, 10 and 1 comes to 2800000001 and is returned as INT_MAX.
    return nResult > INT_MAX ? INT_MAX : nResult < INT_MIN ? INT_MIN : (int)nResult;
}

void CQKVCalendarTheme::CTOFormula_MulDivC::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secFormula(pPX->GetSection(_T("Formula_MulDivC")));
    if (!secFormula.GetExchange())
        return;
    // Only a storing exchange empties the section, and it does so before the first write; emptying
    // later would remove values just written.
    if (secFormula->IsStoring())
        secFormula->EmptySection();
    m_nMultiplier.DoPropExchange(secFormula, _T("Multiplier"));
    m_nDivisor.DoPropExchange(secFormula, _T("Divisor"));
    m_nConstant.DoPropExchange(secFormula, _T("Constant"));
    // Passes the formula's own section on, so sections of any children lie inside it.
    CQKVCalendarThemePart::DoPropExchange(secFormula);
}

// Serves both directions, as the archive's mode decides between reading and writing. The order of
// the values is the format: changing it makes archives stored earlier load into the wrong values.
void CQKVCalendarTheme::CTOFormula_MulDivC::Serialize(CArchive& ar)
{
    m_nMultiplier.Serialize(ar);
    m_nDivisor.Serialize(ar);
    m_nConstant.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Event glyphs

void CQKVCalendarTheme::CTOEventIconsToDraw::SetStandardValue(BOOL bShowReminder, BOOL bShowOccurrence,
                                                              BOOL bShowException, BOOL bShowMeeting, BOOL bShowPrivate)
{
    m_bShowReminder.SetStandardValue(bShowReminder);
    m_bShowOccurrence.SetStandardValue(bShowOccurrence);
    m_bShowException.SetStandardValue(bShowException);
    m_bShowMeeting.SetStandardValue(bShowMeeting);
    m_bShowPrivate.SetStandardValue(bShowPrivate);
}

void CQKVCalendarTheme::CTOEventIconsToDraw::CopySettings(CTOEventIconsToDraw* pSource)
{
    if (pSource)
        SetStandardValue(pSource->m_bShowReminder.GetValue(), pSource->m_bShowOccurrence.GetValue(),
                         pSource->m_bShowException.GetValue(), pSource->m_bShowMeeting.GetValue(),
                         pSource->m_bShowPrivate.GetValue());
}

// Fills two arrays in step: entries at the same position belong to one glyph, in the order of the
// table below. A private event with a reminder, with both kinds shown, gives the ids -1 and -5 and
// the glyph indexes 0 and 4.
void CQKVCalendarTheme::CTOEventIconsToDraw::FillIconIDs(CUIntArray& arIconIDs, CUIntArray& arGlyphIndexes,
                                                         CQKVCalendarEvent* pEvent)
{
    // Emptied before the NULL test, so that a call without an event does not leave the previous
    // event's glyphs in the arrays.
    arIconIDs.RemoveAll();
    arGlyphIndexes.RemoveAll();
    if (!pEvent)
        return;
    // One state decides both recurrence rows, so an event gets the occurrence glyph or the
    // exception glyph but not both, and four entries at most.
    int nState = pEvent->GetRecurrenceState();
    const struct
    {
        BOOL bShow;
        int nIconID;
        UINT nGlyph;
    } arGlyphs[] = {
        {pEvent->IsReminder() && m_bShowReminder.GetValue(), -1, 0},
        {nState == qkvCalendarRecurrenceOccurrence && m_bShowOccurrence.GetValue(), -2, 1},
        {nState == qkvCalendarRecurrenceException && m_bShowException.GetValue(), -3, 2},
        {pEvent->IsMeeting() && m_bShowMeeting.GetValue(), -4, 3},
        {pEvent->IsPrivate() && m_bShowPrivate.GetValue(), -5, 4},
    };
    for (const auto& glyph : arGlyphs)
    {
        if (!glyph.bShow)
            continue;
        // The negative ids are stored unsigned, -1 as 0xFFFFFFFF; a reader has to cast them back
        // to int to see the negative number.
        arIconIDs.Add((UINT)glyph.nIconID);
        arGlyphIndexes.Add(glyph.nGlyph);
    }
}

void CQKVCalendarTheme::CTOEventIconsToDraw::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secIcons(pPX->GetSection(_T("EventIconsToDraw")));
    if (!secIcons.GetExchange())
        return;
    if (secIcons->IsStoring())
        secIcons->EmptySection();
    m_bShowReminder.DoPropExchange(secIcons, _T("ShowReminder"));
    m_bShowOccurrence.DoPropExchange(secIcons, _T("ShowOccurrence"));
    m_bShowException.DoPropExchange(secIcons, _T("ShowException"));
    m_bShowMeeting.DoPropExchange(secIcons, _T("ShowMeeting"));
    m_bShowPrivate.DoPropExchange(secIcons, _T("ShowPrivate"));
    // Comes after EmptySection and the glyph switches; the base empties only the sections of
    // children, so the values written above stay.
    CQKVCalendarThemePart::DoPropExchange(secIcons);
}

void CQKVCalendarTheme::CTOEventIconsToDraw::Serialize(CArchive& ar)
{
    m_bShowReminder.Serialize(ar);
    m_bShowOccurrence.Serialize(ar);
    m_bShowException.Serialize(ar);
    m_bShowMeeting.Serialize(ar);
    m_bShowPrivate.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Header backgrounds and texts

void CQKVCalendarTheme::CTOHeader::CHeaderBackground::CopySettings(const CHeaderBackground& src)
{
    m_nBitmapID.SetStandardValue(src.m_nBitmapID.GetValue());
    m_rcBitmapBorder.SetStandardValue(src.m_rcBitmapBorder.GetValue());
}

void CQKVCalendarTheme::CTOHeader::CHeaderBackground::DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection,
                                                                    CQKVCalendarTheme* /*pTheme*/)
{
    // An image id and a border need no theme; a detached header keeps them too.
    if (!pPX || !pszSection)
        return;
    CQKVPropExchangeSection secBackground(pPX->GetSection(pszSection));
    if (!secBackground.GetExchange())
        return;
    if (secBackground->IsStoring())
        secBackground->EmptySection();
    m_nBitmapID.DoPropExchange(secBackground, _T("BitmapID"));
    m_rcBitmapBorder.DoPropExchange(secBackground, _T("BitmapBorder"));
}

void CQKVCalendarTheme::CTOHeader::CHeaderBackground::Serialize(CArchive& ar)
{
    m_nBitmapID.Serialize(ar);
    m_rcBitmapBorder.Serialize(ar);
}

// The selected and today bits are judged together, so a selected today has a set of its own
// instead of one state winning. Bit 0x8 stays in the mask: added to those bits it matches no case
// and leads to the normal set. The result points into this object and must not be deleted.
CQKVCalendarTheme::CThemeFontColorSetValue* CQKVCalendarTheme::CTOHeader::CHeaderText::GetFontColorSet(int nFlags)
{
    switch (nFlags & (qkvHeaderSelected | qkvHeaderToday | 0x8))
    {
    case qkvHeaderSelected: return &fcsetSelected;
    case qkvHeaderToday: return &fcsetToday;
    case qkvHeaderSelected | qkvHeaderToday: return &fcsetTodaySelected;
    default: return &fcsetNormal;
    }
}

void CQKVCalendarTheme::CTOHeader::CHeaderText::CopySettings(CHeaderText& src)
{
    fcsetNormal.CopySettings(src.fcsetNormal);
    fcsetSelected.CopySettings(src.fcsetSelected);
    fcsetToday.CopySettings(src.fcsetToday);
    fcsetTodaySelected.CopySettings(src.fcsetTodaySelected);
}

void CQKVCalendarTheme::CTOHeader::CHeaderText::DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection,
                                                              CQKVCalendarTheme* pTheme)
{
    // Unlike the backgrounds, the texts need a theme, which their font and colour sets take as an
    // argument. Without one the section is not opened: loading changes no value and storing leaves
    // the section as it was.
    if (!pPX || !pszSection || !pTheme)
        return;
    CQKVPropExchangeSection secText(pPX->GetSection(pszSection));
    if (!secText.GetExchange())
        return;
    if (secText->IsStoring())
        secText->EmptySection();
    fcsetNormal.DoPropExchange(secText, _T("Normal"), pTheme);
    fcsetSelected.DoPropExchange(secText, _T("Selected"), pTheme);
    fcsetToday.DoPropExchange(secText, _T("Today"), pTheme);
    fcsetTodaySelected.DoPropExchange(secText, _T("TodaySelected"), pTheme);
}

void CQKVCalendarTheme::CTOHeader::CHeaderText::Serialize(CArchive& ar)
{
    fcsetNormal.Serialize(ar);
    fcsetSelected.Serialize(ar);
    fcsetToday.Serialize(ar);
    fcsetTodaySelected.Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Header

void CQKVCalendarTheme::CTOHeader::CopySettings(CTOHeader* pSource)
{
    if (!pSource)
        return;
    // Only the resulting colour is taken over, as a standard value; whether it was a custom or a
    // standard colour in the source is not carried along.
    m_clrBaseColor.SetStandardValue(pSource->m_clrBaseColor.GetColor());
    m_clrTodayBaseColor.SetStandardValue(pSource->m_clrTodayBaseColor.GetColor());
    m_bkNormal.CopySettings(pSource->m_bkNormal);
    m_bkSelected.CopySettings(pSource->m_bkSelected);
    m_bkToday.CopySettings(pSource->m_bkToday);
    m_bkTodaySelected.CopySettings(pSource->m_bkTodaySelected);
    m_TextLeftRight.CopySettings(pSource->m_TextLeftRight);
    m_TextCenter.CopySettings(pSource->m_TextCenter);
    // The formula is optional. When either header has none, the height settings here stay as they
    // are.
    if (GetHeightFormula() && pSource->GetHeightFormula())
        GetHeightFormula()->CopySettings(pSource->GetHeightFormula());
}

// A header without a theme returns at once, and its children are not refreshed either.
void CQKVCalendarTheme::CTOHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    if (!pTheme)
        return;
    // The children are refreshed first, so that the values set below have the last word. The
    // formula gets 13, 10 and 1 here instead of its own 14, 10 and 1: a font height of 13 then
    // gives 169 / 10 = 16, plus 1 = 17.
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);

    m_clrBaseColor.SetStandardValue(pTheme->m_clrBase.GetColor());
    m_clrTodayBaseColor.SetStandardValue(pTheme->m_clrBase.GetColor());
    if (GetHeightFormula())
        GetHeightFormula()->SetStandardValue(13, 10, 1);

    // By default a selected header shares the bitmap of the unselected one, and only today's
    // headers differ. The four ids are still separate values, so settings can change one without
    // the others.
    m_bkNormal.m_nBitmapID.SetStandardValue(-100);
    m_bkSelected.m_nBitmapID.SetStandardValue(-100);
    m_bkToday.m_nBitmapID.SetStandardValue(-101);
    m_bkTodaySelected.m_nBitmapID.SetStandardValue(-101);
    CHeaderBackground* arBackgrounds[] = {&m_bkNormal, &m_bkSelected, &m_bkToday, &m_bkTodaySelected};
    for (CHeaderBackground* pBackground : arBackgrounds)
        pBackground->m_rcBitmapBorder.SetStandardValue(CRect(1, 1, 1, 1));

    // Both arrays list the states in the same order, so one index means the same state in each.
    // The side texts get the bold font and the centre text the plain one.
    CThemeFontColorSetValue* arLeftRight[] = {&m_TextLeftRight.fcsetNormal, &m_TextLeftRight.fcsetSelected,
                                              &m_TextLeftRight.fcsetToday, &m_TextLeftRight.fcsetTodaySelected};
    CThemeFontColorSetValue* arCenter[] = {&m_TextCenter.fcsetNormal, &m_TextCenter.fcsetSelected,
                                           &m_TextCenter.fcsetToday, &m_TextCenter.fcsetTodaySelected};
    for (int i = 0; i < 4; i++)
    {
        arLeftRight[i]->m_fntFont.SetStandardValue(pTheme->m_fntBaseFontBold.GetValue());
        arCenter[i]->m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        arLeftRight[i]->m_clrColor.SetStandardValue(0);
        arCenter[i]->m_clrColor.SetStandardValue(0);
    }
}

// Measures the fonts of all states, not just the current one, so a header keeps its height when
// its day becomes selected or turns into today.
int CQKVCalendarTheme::CTOHeader::CalcHeight(CDC* pDC, int /*nCellWidth*/)
{
    CFont* arFonts[8] = {m_TextLeftRight.fcsetNormal.GetFont(), m_TextLeftRight.fcsetSelected.GetFont(),
                         m_TextLeftRight.fcsetToday.GetFont(),  m_TextLeftRight.fcsetTodaySelected.GetFont(),
                         m_TextCenter.fcsetNormal.GetFont(),    m_TextCenter.fcsetSelected.GetFont(),
                         m_TextCenter.fcsetToday.GetFont(),     m_TextCenter.fcsetTodaySelected.GetFont()};
    int nHeight = 0;
    CQKVCalendarDrawUtils::GetTallestFont(arFonts, 8, pDC, &nHeight);
    CTOFormula_MulDivC* pFormula = GetHeightFormula();
    // A header without a formula has a fixed height of 19, whatever its fonts.
    return pFormula ? pFormula->Calculate(nHeight) : 19;
}

BOOL CQKVCalendarTheme::CTOHeader::IsToday(CQKVCalendarViewDay* pViewDay)
{
    if (!pViewDay || pViewDay->GetDayDate().GetStatus() != COleDateTime::valid)
        return FALSE;
    // The time of day is removed on both sides, since the current time would otherwise almost
    // never equal a day's date.
    COleDateTime dtToday = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());
    return CQKVCalendarUtils::ResetTime(pViewDay->GetDayDate()) == dtToday;
}

BOOL CQKVCalendarTheme::CTOHeader::IsSelected(CQKVCalendarViewDay* pViewDay)
{
    CQKVCalendarView* pView = pViewDay ? pViewDay->GetView_() : NULL;
    COleDateTime dtBegin, dtEnd;
    if (!pView || !pView->GetSelection(&dtBegin, &dtEnd))
        return FALSE;
    COleDateTime dtDay = CQKVCalendarUtils::ResetTime(pViewDay->GetDayDate());
    dtBegin = CQKVCalendarUtils::ResetTime(dtBegin);
    dtEnd = CQKVCalendarUtils::ResetTime(dtEnd);
    // Compares whole days, with the end day left out: a selection from midnight of the 5th to
    // midnight of the 7th covers the 5th and the 6th. A selection from 9:00 to 10:30 on the 5th
    // has both ends reset to the 5th, which the first test rejects and the second accepts.
    return (dtBegin <= dtDay && dtDay < dtEnd) || (dtBegin == dtDay && dtDay == dtEnd);
}

BOOL CQKVCalendarTheme::CTOHeader::IsSelected(CQKVCalendarViewGroup* pViewGroup)
{
    CQKVCalendarViewDay* pDay = pViewGroup ? pViewGroup->GetViewDay_() : NULL;
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    int nGroup = -1;
    // A view can only have been reached through a group, so pViewGroup is not NULL by the time its
    // index is read. The group is compared first; the dates are left to the day's test below.
    if (!pView || !pView->GetSelection(NULL, NULL, NULL, &nGroup) || nGroup != pViewGroup->GetGroupIndex())
        return FALSE;
    return IsSelected(pDay);
}

// The left text is served first, the right text gets what remains and the centre text the gap
// between them. In a header from 0 to 200 the text area runs from 5 to 197; with a left text 40
// wide and a right text 30 wide, the right one is drawn in 45 to 197 and the centre one in 46 to
// 166.
void CQKVCalendarTheme::CTOHeader::Draw(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszLeftText,
                                       LPCTSTR pcszCenterText, LPCTSTR pcszRightText)
{
    DrawBackground(pDC, rcRect, nFlags);
    CRect rcText(rcRect.left + 5, rcRect.top + 1, rcRect.right - 3, rcRect.bottom - 3);

    // Stays 0 when there is no left text, so the other texts can use its room.
    int nLeftWidth = 0;
    if (pcszLeftText && *pcszLeftText)
        DrawText(pDC, rcText, nFlags, pcszLeftText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, &nLeftWidth);
    int nRightWidth = 0;
    if (pcszRightText && *pcszRightText)
    {
        CRect rcRight(rcText);
        rcRight.left = std::min(rcText.left + nLeftWidth, rcText.right);
        DrawText(pDC, rcRight, nFlags, pcszRightText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RIGHT, &nRightWidth);
    }
    CRect rcCenter(rcText);
    // The limits matter in narrow headers: once the side texts use up the area, the centre
    // rectangle shrinks to zero width instead of having its left edge beyond its right.
    rcCenter.left = std::min(rcRect.left + 6 + nLeftWidth, rcText.right);
    rcCenter.right = std::max(rcText.right - nRightWidth - 1, rcCenter.left);
    if (pcszCenterText && *pcszCenterText)
        DrawTextCenter(pDC, rcCenter, nFlags, pcszCenterText, NULL);
}

// Draws a day header's background from the theme's bitmap: the leftmost, middle or rightmost state (hot
// states after them), today's and the selected ones from their own bitmaps over the base colour. A header
// alone in its row joins the left half of the leftmost state to the right half of the rightmost.
void CQKVCalendarTheme::CTOHeader::DrawBackground(CDC* pDC, CRect rcRect, int nFlags)
{
    // Without an image list not even the base colour is painted, whereas a single missing bitmap
    // further down still leaves the filled rectangle.
    CQKVCalendarTheme* pTheme = GetTheme();
    if (!pDC || !pTheme || !pTheme->GetImageList())
        return;
    // States 0, 1 and 2 are leftmost, middle and rightmost, and 3, 4 and 5 the same when hot, so a
    // hot rightmost header uses 5. With both edge flags set, leftmost wins, which the drawing of a
    // lone header below relies on.
    int nState = (nFlags & qkvHeaderLeftmost) ? 0 : (nFlags & qkvHeaderRightmost) ? 2 : 1;
    if (nFlags & qkvHeaderHot)
        nState += 3;

    BOOL bSelected = (nFlags & qkvHeaderSelected) != 0;
    CHeaderBackground* pBackground;
    const CQKVPaintManagerColor* pColor;
    if (nFlags & qkvHeaderToday)
    {
        pBackground = bSelected ? &m_bkTodaySelected : &m_bkToday;
        pColor = &m_clrTodayBaseColor;
    }
    else
    {
        pBackground = bSelected ? &m_bkSelected : &m_bkNormal;
        pColor = &m_clrBaseColor;
    }
    pDC->FillSolidRect(rcRect, pColor->GetColor());

    CQKVOffice2007Image* pImage = pTheme->GetImageList()->GetBitmap((UINT)pBackground->m_nBitmapID.GetValue());
    if (!pImage)
        return;
    CRect rcBorder = pBackground->m_rcBitmapBorder.GetValue();
    const int nAlone = qkvHeaderLeftmost | qkvHeaderRightmost;
    if ((nFlags & nAlone) == nAlone)
    {
        // A header alone in its row: the left half of the leftmost state, the right half of the
        // rightmost one.
        int nMiddle = rcRect.left + rcRect.Width() / 2;
        CRect rcSrcLeft = pImage->GetSourceRect(nState, 6);
        rcSrcLeft.right = rcSrcLeft.left + rcSrcLeft.Width() / 2;
        // The seam side gets a border of 0, because the cut edge of half an image has no frame to
        // preserve. Both halves use nMiddle as their common edge, so an odd width leaves no gap:
        // 101 splits into 50 and 51.
        pImage->DrawImage(pDC, CRect(rcRect.left, rcRect.top, nMiddle, rcRect.bottom), rcSrcLeft,
                          CRect(rcBorder.left, rcBorder.top, 0, rcBorder.bottom));
        // The state is 0 or 3 at this point, so adding 2 gives the rightmost state of the same
        // group, 2 or 5.
        CRect rcSrcRight = pImage->GetSourceRect(nState + 2, 6);
        rcSrcRight.left = rcSrcRight.left + rcSrcRight.Width() / 2;
        pImage->DrawImage(pDC, CRect(nMiddle, rcRect.top, rcRect.right, rcRect.bottom), rcSrcRight,
                          CRect(0, rcBorder.top, rcBorder.right, rcBorder.bottom));
    }
    else
    {
        pImage->DrawImage(pDC, rcRect, pImage->GetSourceRect(nState, 6), rcBorder);
    }
}

void CQKVCalendarTheme::CTOHeader::DrawText(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszText, UINT uFormat,
                                           int* pnWidth)
{
    if (!pDC || !pcszText)
        return;
    CThemeFontColorSetValue* pSet = m_TextLeftRight.GetFontColorSet(nFlags);
    // Selected before both drawing and measuring, since the width reported below has to be that of
    // this font.
    CQKVFontDC fontDC(pDC, pSet->GetFont(), pSet->GetColor());
    pDC->DrawText(pcszText, -1, rcRect, uFormat);
    // Reports the room taken, not the full length of the text: 80 wide in a rectangle of 50 counts
    // as 50. The early return above writes nothing, so callers set their variable beforehand.
    if (pnWidth)
        *pnWidth = std::min((int)pDC->GetTextExtent(pcszText).cx, rcRect.Width());
}

void CQKVCalendarTheme::CTOHeader::DrawTextCenter(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszText, int* pnWidth)
{
    if (!pDC || !pcszText || !GetTheme())
        return;
    CThemeFontColorSetValue* pSet = m_TextCenter.GetFontColorSet(nFlags);
    CQKVFontDC fontDC(pDC, pSet->GetFont(), pSet->GetColor());
    CSize szText = pDC->GetTextExtent(pcszText);
    UINT uFormat = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    // Text that does not fit is left-aligned, so its beginning stays readable; centred, it would
    // be cut at both ends.
    if (szText.cx < rcRect.Width())
        uFormat |= DT_CENTER;
    pDC->DrawText(pcszText, -1, rcRect, uFormat);
    if (pnWidth)
        *pnWidth = std::min((int)szText.cx, rcRect.Width());
}

void CQKVCalendarTheme::CTOHeader::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVPropExchangeSection secHeader(pPX->GetSection(_T("Header")));
    if (!secHeader.GetExchange())
        return;
    if (secHeader->IsStoring())
        secHeader->EmptySection();
    m_TextLeftRight.DoPropExchange(secHeader, _T("TextLeftRight"), pTheme);
    m_TextCenter.DoPropExchange(secHeader, _T("TextCenter"), pTheme);

    // A saved standard colour is taken only from settings without a custom colour; otherwise the one
    // the metrics computed stays.
    CQKVPaintManagerColor* arColors[] = {&m_clrBaseColor, &m_clrTodayBaseColor};
    LPCTSTR arKeys[] = {_T("BaseColor"), _T("TodayBaseColor")};
    for (int i = 0; i < 2; i++)
    {
        // Remembered before the exchange, which may overwrite it when loading.
        COLORREF clrStandard = arColors[i]->m_clrStandardValue;
        QKVExchangeColor(secHeader, arKeys[i], arColors[i]);
        // The value -1 stands for no colour. Settings with a custom colour keep that colour but
        // get the computed standard back; settings with custom -1 and a real standard colour keep
        // the standard just loaded.
        if (secHeader->IsLoading() &&
            !(arColors[i]->m_clrCustomValue == (COLORREF)-1 && arColors[i]->m_clrStandardValue != (COLORREF)-1))
            arColors[i]->m_clrStandardValue = clrStandard;
    }

    // Older settings carry no backgrounds.
    if (secHeader->GetSchema() >= 23)
    {
        // The schema test applies to both directions: below 23 nothing is written, and on loading
        // the backgrounds keep the values they had.
        m_bkNormal.DoPropExchange(secHeader, _T("bkNormal"), pTheme);
        m_bkSelected.DoPropExchange(secHeader, _T("bkSelected"), pTheme);
        m_bkToday.DoPropExchange(secHeader, _T("bkToday"), pTheme);
        m_bkTodaySelected.DoPropExchange(secHeader, _T("bkTodaySelected"), pTheme);
    }
    // Uses the header's section and comes after it was emptied; otherwise a storing exchange would
    // lose the children's sections.
    CQKVCalendarThemePart::DoPropExchange(secHeader);
}

// Has no keys and no schema test, so values are found by position alone. The images saved around
// the drawing of an item are made here too: a new setting left out of this list would not be
// restored, and a change made for one item would stay for the following ones.
void CQKVCalendarTheme::CTOHeader::Serialize(CArchive& ar)
{
    m_TextLeftRight.Serialize(ar);
    m_TextCenter.Serialize(ar);
    m_clrBaseColor.Serialize(ar);
    m_clrTodayBaseColor.Serialize(ar);
    m_bkNormal.Serialize(ar);
    m_bkSelected.Serialize(ar);
    m_bkToday.Serialize(ar);
    m_bkTodaySelected.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}
