// The Office 2007 header, event and cell-background parts.
#include "calendar/themes/QKVCalendarThemeOffice2007.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarDrawUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarTransparentImageCache.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Image.h"
#include "common/QKVPropExchange.h"

#include <algorithm>
#include <new>

namespace
{
// Gives the owning theme as the Office 2007 class, or null when the part sits in another kind of
// theme. Callers test the result before reading theme fonts, colours or images. The part pointer
// itself is dereferenced, so it must not be null.
CQKVCalendarThemeOffice2007* Office2007Theme(CQKVCalendarThemePart* pPart)
{
    return dynamic_cast<CQKVCalendarThemeOffice2007*>(pPart->GetTheme());
}

// Colour key for the glyph and arrow bitmaps: pixels of exactly this colour are left unpainted, so
// artwork for those images has to use it for its background.
const COLORREF kMagenta = RGB(255, 0, 255);
}   // namespace

// ------------------------------------------------------------------------------------------------
// Header

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0()
{
    // Creates the part and remembers it in one step, so each call replaces the pointer that
    // RefreshMetrics later fills with standard values.
    return m_pHeightFormula = QKVNewNamedPart<CTOFormula_MulDivC>(_T("HeightFormula"));
}

// Replaces the height formula in both places that refer to it: the member used by this class and
// child slot 0 under the name HeightFormula. The two must be changed together, or RefreshMetrics
// would set up a different formula from the one held as a child.
void CQKVCalendarThemeOffice2007::CTOHeader::SetHeightFormula(CTOFormula_MulDivC* pFormula)
{
    m_pHeightFormula = pFormula;
    QKVPlaceChildPart(this, 0, _T("HeightFormula"), pFormula);
}

// Resets the header's standard values. Under a foreign theme it returns before the base call, so
// nothing is refreshed at all.
void CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarTheme::CTOHeader::RefreshMetrics(bRefreshChildren);
    // Follows the base call so that these values are the ones that remain. The base colour is read
    // from the theme at this moment, so a later change to the theme colour needs another refresh
    // to show up here.
    m_clrBaseColor.SetStandardValue(pTheme->m_clrBase.GetColor());
    m_clrTodayBaseColor.SetStandardValue(RGB(238, 147, 17));
    if (m_pHeightFormula)
        m_pHeightFormula->SetStandardValue(14, 10, 1);
}

// ------------------------------------------------------------------------------------------------
// Event: fonts and colours

void CQKVCalendarThemeOffice2007::CTOEvent::CEventFontsColorsSet::CopySettings(const CEventFontsColorsSet& src)
{
    // Stores the colour that GetColor currently gives for the source as the standard value here,
    // rather than copying the colour objects whole.
    clrBorder.SetStandardValue(src.clrBorder.GetColor());
    grclrBackground.clrLight.SetStandardValue(src.grclrBackground.clrLight.GetColor());
    grclrBackground.clrDark.SetStandardValue(src.grclrBackground.clrDark.GetColor());
    // The nested font and colour sets are handed over as non-const objects, which a const source
    // would not allow. Nothing in this method assigns to the source.
    CEventFontsColorsSet& source = const_cast<CEventFontsColorsSet&>(src);
    fcsetSubject.CopySettings(source.fcsetSubject);
    fcsetLocation.CopySettings(source.fcsetLocation);
    fcsetBody.CopySettings(source.fcsetBody);
    fcsetStartEnd.CopySettings(source.fcsetStartEnd);
}

// Loads or saves one set in its own named section, the direction being decided by the exchange
// object. CTOEvent calls it twice, with Normal and Selected, so the same entry names can be used
// in both without clashing.
void CQKVCalendarThemeOffice2007::CTOEvent::CEventFontsColorsSet::DoPropExchange(CQKVPropExchange* pPX,
                                                                                 LPCTSTR pcszSection,
                                                                                 CQKVCalendarTheme* pTheme)
{
    if (!pPX || !pcszSection || !pTheme)
        return;
    CQKVPropExchangeSection secSet(pPX->GetSection(pcszSection));
    if (!secSet.GetExchange())
        return;
    // Emptying comes before the first write, so entries left from an earlier save do not survive.
    // When loading, the section must keep its contents because they are about to be read.
    if (secSet->IsStoring())
        secSet->EmptySection();
    // These entry names are the stored format: renaming one means that values saved under the old
    // name are no longer found.
    QKVExchangeColor(secSet, _T("BorderColor"), &clrBorder);
    QKVExchangeColorGradient(secSet, _T("Background"), &grclrBackground);
    fcsetSubject.DoPropExchange(secSet, _T("Subject"), pTheme);
    fcsetLocation.DoPropExchange(secSet, _T("Location"), pTheme);
    fcsetBody.DoPropExchange(secSet, _T("Body"), pTheme);
    fcsetStartEnd.DoPropExchange(secSet, _T("StartEnd"), pTheme);
}

// One sequence serves both reading and writing. No names or tags are written here, so the order
// alone tells the fields apart; reordering or inserting a field makes existing archives read
// wrongly.
void CQKVCalendarThemeOffice2007::CTOEvent::CEventFontsColorsSet::Serialize(CArchive& ar)
{
    clrBorder.Serialize(ar);
    grclrBackground.Serialize(ar);
    fcsetSubject.Serialize(ar);
    fcsetLocation.Serialize(ar);
    fcsetBody.Serialize(ar);
    fcsetStartEnd.Serialize(ar);
}

// Copies both colour sets, the gripper colours and the child parts from another event part. A null
// source leaves this part as it is.
void CQKVCalendarThemeOffice2007::CTOEvent::CopySettings(CTOEvent* pSource)
{
    if (!pSource)
        return;
    m_fcsetNormal.CopySettings(pSource->m_fcsetNormal);
    m_fcsetSelected.CopySettings(pSource->m_fcsetSelected);
    m_clrGripperBorder.SetStandardValue(pSource->m_clrGripperBorder.GetColor());
    m_clrGripperBackground.SetStandardValue(pSource->m_clrGripperBackground.GetColor());
    // A child part is copied only when both sides have one; none is created here to match the
    // source.
    if (GetHeightFormula() && pSource->GetHeightFormula())
        GetHeightFormula()->CopySettings(pSource->GetHeightFormula());
    if (GetEventIconsToDraw() && pSource->GetEventIconsToDraw())
        GetEventIconsToDraw()->CopySettings(pSource->GetEventIconsToDraw());
}

// Exchanges the event part within a section named Event. A null exchange or a section that cannot
// be opened leaves the members unchanged.
void CQKVCalendarThemeOffice2007::CTOEvent::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secEvent(pPX->GetSection(_T("Event")));
    if (!secEvent.GetExchange())
        return;
    if (secEvent->IsStoring())
        secEvent->EmptySection();
    m_fcsetNormal.DoPropExchange(secEvent, _T("Normal"), GetTheme());
    m_fcsetSelected.DoPropExchange(secEvent, _T("Selected"), GetTheme());
    QKVExchangeColor(secEvent, _T("GripperBorderColor"), &m_clrGripperBorder);
    QKVExchangeColor(secEvent, _T("GripperBackgroundColor"), &m_clrGripperBackground);
    // The base class gets the Event section rather than pPX, so what it exchanges is nested under
    // Event too. It must also come after EmptySection, which would otherwise wipe what it had
    // stored.
    CQKVCalendarThemePart::DoPropExchange(secEvent);
}

// Same fixed order for loading and storing as in the colour set: normal, selected, gripper
// colours, then the base class data.
void CQKVCalendarThemeOffice2007::CTOEvent::Serialize(CArchive& ar)
{
    m_fcsetNormal.Serialize(ar);
    m_fcsetSelected.Serialize(ar);
    m_clrGripperBorder.Serialize(ar);
    m_clrGripperBackground.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// Sets the standard look of events from the theme's base fonts. The steps depend on each other:
// the selected background is taken from the normal one, and the gripper border from the selected
// border, so each source has to be set first.
void CQKVCalendarThemeOffice2007::CTOEvent::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);

    m_fcsetNormal.clrBorder.SetStandardValue(0);
    m_fcsetNormal.grclrBackground.SetStandardValue(RGB(255, 255, 255), RGB(255, 255, 255), 0.5f);
    m_fcsetSelected.clrBorder.SetStandardValue(0);
    m_fcsetSelected.grclrBackground.SetStandardValueFrom(m_fcsetNormal.grclrBackground);

    // Pointers rather than copies, so the loop writes into the two members themselves.
    CEventFontsColorsSet* arSets[] = {&m_fcsetNormal, &m_fcsetSelected};
    for (CEventFontsColorsSet* pSet : arSets)
    {
        pSet->fcsetSubject.m_fntFont.SetStandardValue(pTheme->m_fntBaseFontBold.GetValue());
        pSet->fcsetLocation.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        pSet->fcsetBody.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        pSet->fcsetSubject.m_clrColor.SetStandardValue(0);
        pSet->fcsetLocation.m_clrColor.SetStandardValue(0);
        pSet->fcsetBody.m_clrColor.SetStandardValue(0);
    }
    m_clrGripperBorder.SetStandardValue(m_fcsetSelected.clrBorder.GetColor());
    m_clrGripperBackground.SetStandardValue(RGB(255, 255, 255));
}

// Works out the smallest event height from the tallest font among both the normal and the selected
// set. Measuring both keeps the height the same when an event is selected, even if the selected
// set uses larger fonts.
int CQKVCalendarThemeOffice2007::CTOEvent::CalcMinEventHeight(CDC* pDC)
{
    CFont* arFonts[] = {m_fcsetNormal.fcsetSubject.GetFont(),   m_fcsetNormal.fcsetLocation.GetFont(),
                        m_fcsetNormal.fcsetStartEnd.GetFont(),  m_fcsetSelected.fcsetSubject.GetFont(),
                        m_fcsetSelected.fcsetLocation.GetFont(), m_fcsetSelected.fcsetStartEnd.GetFont()};
    int nHeight = 0;
    CQKVCalendarDrawUtils::GetTallestFont(arFonts, 6, pDC, &nHeight);
    CTOFormula_MulDivC* pFormula = GetHeightFormula();
    // Without a formula the measured font height is not used and a fixed 19 is returned.
    return pFormula ? pFormula->Calculate(nHeight) : 19;
}

// Picks the border and background of an event: from its first category when it has one, else from its
// label, else from the part's normal or selected set. A selected event keeps the selection border; a
// low-colour device gets solid fills. pnSource tells the caller where the colours came from.
void CQKVCalendarThemeOffice2007::CTOEvent::GetEventColors(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                           COLORREF& clrBorder, COLORREF& clrBorderNotSel,
                                                           CQKVPaintManagerColorGradient& grclrBk, BOOL bSelected,
                                                           int* pnSource)
{
    // Defaults come first so that all three colour outputs are defined even when there is no
    // event. In that case pnSource is not written, so a caller that reads it should give it a
    // value beforehand.
    clrBorder = clrBorderNotSel = m_fcsetNormal.clrBorder.GetColor();
    grclrBk = m_fcsetNormal.grclrBackground;
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pEvent)
        return;

    // The flag has three states: zero and nonzero force the look, while -1 asks the view event.
    // FillEventBackground passes -1.
    if (bSelected == -1)
        bSelected = pViewEvent->IsSelected();
    // clrBorderNotSel is not touched here and still holds the normal border, so a selected event
    // without category or label colours reports both borders. Later custom values go into the
    // caller's gradient, not into the set.
    CEventFontsColorsSet& set = bSelected ? m_fcsetSelected : m_fcsetNormal;
    clrBorder = set.clrBorder.GetColor();
    grclrBk = set.grclrBackground;
    if (pnSource)
        *pnSource = qkvColorsFromSet;

    // Without a device context the device is treated as having full colour.
    BOOL bLowColor = pDC && IsLowResolutionDC(pDC->GetSafeHdc());
    CQKVCalendarEventCategoryIDs* pCategoryIDs = pEvent->GetCategories();
    if (pCategoryIDs && pCategoryIDs->GetCount() > 0)
    {
        CQKVCalendarData* pData = pEvent->GetDataProvider();
        CQKVCalendarEventCategories* pCategories = pData ? pData->GetEventCategories() : NULL;
        CQKVCalendarEventCategory* pCategory = pCategories ? pCategories->Find(pCategoryIDs->GetAt(0)) : NULL;
        // An event with a category ID that cannot be resolved keeps the set colours; its label is
        // not consulted, because the label counts only for events with no category at all.
        if (!pCategory)
            return;
        if (bLowColor)
            grclrBk.SetCustomValueSolid(pCategory->GetBackgroundGradient().clrDark.GetColor());
        else
            grclrBk.SetCustomValueFrom(pCategory->GetBackgroundGradient());
        clrBorderNotSel = pCategory->GetBorderColor();
        if (!bSelected)
            clrBorder = clrBorderNotSel;
        if (pnSource)
            *pnSource = qkvColorsFromCategory;
        return;
    }

    CQKVCalendarEventLabel* pLabel = pEvent->GetLabel();
    // Label ID 0 counts as no label, so such an event keeps the colours of the set.
    if (pLabel && pLabel->m_nLabelID != 0)
    {
        COLORREF clrLabel = pLabel->m_clrColor;
        if (bLowColor)
            grclrBk.SetCustomValue(clrLabel, clrLabel);
        else
            grclrBk.SetCustomValue(LightenColor(120, clrLabel), DarkenColor(20, clrLabel));
        clrBorderNotSel = DarkenColor(88, clrLabel);
        if (!bSelected)
            clrBorder = clrBorderNotSel;
        if (pnSource)
            *pnSource = qkvColorsFromLabel;
    }
}

// Paints the part of an event's background that lies in rc. DrawEventIcons uses it to restore the
// area behind the icons, so it has to give the same result for a small patch as for the whole
// event.
void CQKVCalendarThemeOffice2007::CTOEvent::FillEventBackground(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                                const CRect& rc)
{
    if (!pDC || !pViewEvent)
        return;
    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grclrBk;
    GetEventColors(pDC, pViewEvent, clrBorder, clrBorderNotSel, grclrBk, -1);
    // Printing uses one flat colour halfway between the two gradient ends: light 200 and dark 100
    // in a channel give about 150. A flat colour does not depend on position, which the off-screen
    // icon bitmaps in DrawEventIcons rely on.
    if (pDC->IsPrinting())
    {
        pDC->FillSolidRect(rc, BlendColors(grclrBk.clrLight.GetColor(), grclrBk.clrDark.GetColor(), 0.5));
        return;
    }
    // The gradient is laid out over the whole event rectangle with rc passed as the area to paint.
    // Using rc for both would restart the gradient in each patch and leave a visible seam.
    CRect rcEvent = pViewEvent->GetEventRect();
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcEvent, grclrBk, FALSE, rc);
}

// ------------------------------------------------------------------------------------------------
// Event: arrows and icons

BOOL CQKVCalendarThemeOffice2007::CTOEvent::DrawEventArrow(CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                                                           CRect& rcArrow, BOOL bLeft)
{
    // All preconditions are checked before rcArrow is written, so on these failures the caller's
    // rectangle keeps its old value.
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVOffice2007Image* pImage = pTheme ? pTheme->GetImage(_T("CalendarAllDayEventArrowsLR")) : NULL;
    if (!pImage || !pDC || !pViewEvent || !pViewEvent->PeekEvent())
        return FALSE;

    // The image holds two frames stacked vertically, left arrow first and right arrow second, so
    // one frame is half the image height.
    int cx = pImage->GetWidth(), cy = pImage->GetHeight() / 2;
    CRect rcArea = pViewEvent->GetEventMaxRect();
    CRect rcEvent = pViewEvent->GetEventRect();
    if (rcEvent.IsRectEmpty())
        return FALSE;
    // Centres the arrow on the event with integer halves: top 10, bottom 30 and a frame height of
    // 9 give 10 + 10 - 4 = 16. Horizontally it sits 5 pixels inside the maximum rectangle, not the
    // event rectangle.
    int nTop = rcEvent.top + (rcEvent.bottom - rcEvent.top) / 2 - cy / 2;
    CRect rc = bLeft ? CRect(rcArea.left + 5, nTop, rcArea.left + 5 + cx, nTop + cy)
                     : CRect(rcArea.right - 5 - cx, nTop, rcArea.right - 5, nTop + cy);
    // Below four arrow widths no arrow is drawn. With a 10 pixel arrow, a 39 pixel area is refused
    // and a 40 pixel one accepted. rcArrow then becomes a zero-width rectangle at the matching
    // edge, so it takes up no room if used for layout.
    if (rcArea.Width() < 4 * cx)
    {
        int x = bLeft ? rcArea.left : rcArea.right;
        rcArrow.SetRect(x, nTop, x, nTop + cy);
        return FALSE;
    }
    rcArrow = rc;
    pTheme->GetTransparentImageCache()->Draw(pDC, pImage, rc, pImage->GetSourceRect(bLeft ? 0 : 1, 2), kMagenta);
    return TRUE;
}

BOOL CQKVCalendarThemeOffice2007::CTOEvent::DrawEventArrowLeft(CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                                                               CRect& rcArrow)
{
    return DrawEventArrow(pViewEvent, pDC, rcArrow, TRUE);
}

BOOL CQKVCalendarThemeOffice2007::CTOEvent::DrawEventArrowRight(CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                                                                CRect& rcArrow)
{
    return DrawEventArrow(pViewEvent, pDC, rcArrow, FALSE);
}

// Draws an event's icons from the bottom right corner of rc leftwards: the theme's glyphs for the
// event's state (reminder, series, private, meeting) that the application did not replace with an icon
// of its own, then the application's icons. Icons that do not fit are left out. With bCalculateOnly
// only the size is answered, so callers can make room for the icons before drawing the text. On a
// printer each icon is composed on the event's background first, since printers cannot key out colours.
CSize CQKVCalendarThemeOffice2007::CTOEvent::DrawEventIcons(CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                                                            const CRect& rc, BOOL bCalculateOnly)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pTheme || !pDC || !pEvent)
        return CSize(0, 0);

    // Parallel arrays: entry i of the second is the frame index in the glyph image for the ID at
    // entry i of the first.
    CUIntArray arGlyphIDs, arGlyphIndexes;
    if (CTOEventIconsToDraw* pIconsToDraw = GetEventIconsToDraw())
        pIconsToDraw->FillIconIDs(arGlyphIDs, arGlyphIndexes, pEvent);
    CQKVCalendarIconIDs* pCustomIDs = pEvent->GetIconIDs();
    auto isCustom = [pCustomIDs](UINT nID) {
        for (int i = 0; pCustomIDs && i < pCustomIDs->GetCount(); i++)
            if (pCustomIDs->GetAt(i) == nID)
                return TRUE;
        return FALSE;
    };

    CArray<QKV_CALENDAR_EVENT_ICON_INFO, const QKV_CALENDAR_EVENT_ICON_INFO&> arIcons;
    // x is the right edge of the next free place and moves left with each accepted icon; y stays
    // on the bottom edge. With rc.right at 100 and two icons 16 wide, they cover 84 to 100 and 68
    // to 84, x ends at 68 and the width is 32.
    int x = rc.right, y = rc.bottom, nTallest = 0;
    CQKVOffice2007Image* pGlyphs = arGlyphIDs.GetSize() > 0 ? pTheme->GetImage(_T("CalendarEventGlyphs")) : NULL;
    if (pGlyphs)
    {
        // The glyph image is a column of five equally high frames, matching the 5 passed to
        // GetSourceRect.
        int cx = pGlyphs->GetWidth(), cy = pGlyphs->GetHeight() / 5;
        nTallest = cy;
        for (int i = 0; i < arGlyphIDs.GetSize(); i++)
        {
            // Skipping does not move x, so a replaced glyph leaves no gap.
            if (isCustom(arGlyphIDs[i]) || x - cx < rc.left || y - cy < rc.top)
                continue;
            QKV_CALENDAR_EVENT_ICON_INFO info = {{x - cx, y - cy, x, y}, pGlyphs,
                                                 pGlyphs->GetSourceRect((int)arGlyphIndexes[i], 5), NULL};
            arIcons.Add(info);
            x -= cx;
        }
    }
    CQKVImageManager* pManager = pTheme->GetImageManager();
    // Runs from the last ID to the first because placement goes right to left; the icons therefore
    // read in list order from left to right. A missing list or image manager starts the index at
    // -1, which skips the loop.
    for (int i = pCustomIDs && pManager ? pCustomIDs->GetCount() - 1 : -1; i >= 0; i--)
    {
        CQKVImageManagerIcon* pIcon = pManager->GetImage(pCustomIDs->GetAt(i), 0);
        if (!pIcon)
            continue;
        // Stops at the first icon too wide for the remaining space, so a narrower one earlier in
        // the list is not tried. An ID without an image is merely skipped above.
        if (x - pIcon->GetWidth() < rc.left)
            break;
        // Each entry has either a glyph or an icon pointer, never both; the drawing loop uses a
        // null glyph to choose the icon branch.
        QKV_CALENDAR_EVENT_ICON_INFO info = {{x - pIcon->GetWidth(), y - pIcon->GetHeight(), x, y}, NULL,
                                             {0, 0, 0, 0}, pIcon};
        arIcons.Add(info);
        nTallest = std::max(nTallest, pIcon->GetHeight());
        x -= pIcon->GetWidth();
    }

    int nWidth = rc.right - x;
    if (bCalculateOnly)
        return CSize(nWidth, nTallest);

    // Clears the icons' area plus 2 pixels to the left and above, limited to rc. For rc 0 to 100
    // wide and 0 to 40 high with icons 32 by 16, this is 66, 22 to 100, 40. The casts give
    // std::max two arguments of the same type.
    CRect rcBack(std::max((int)rc.left, (int)rc.right - nWidth - 2), std::max((int)rc.top, (int)rc.bottom - nTallest - 2),
                 rc.right, rc.bottom);
    // The background comes from the part the theme chooses for this view event, which need not be
    // the part running this method.
    CTOEvent* pEventPart = pTheme->GetEventPartForViewEvent(pViewEvent);
    if (!rcBack.IsRectEmpty() && pEventPart)
        pEventPart->FillEventBackground(pDC, pViewEvent, rcBack);

    for (int i = 0; i < arIcons.GetSize(); i++)
    {
        const QKV_CALENDAR_EVENT_ICON_INFO& info = arIcons[i];
        CRect rcDest(info.rcDest);
        if (pDC->IsPrinting())
        {
            // A printer cannot key out colours: compose the icon on its background first.
            CDC memDC;
            memDC.CreateCompatibleDC(pDC);
            CBitmap bmp;
            bmp.CreateCompatibleBitmap(pDC, rcDest.Width(), rcDest.Height());
            CBitmap* pOldBitmap = memDC.SelectObject(&bmp);
            // A memory device context does not count as printing by itself. The flag makes
            // FillEventBackground choose its flat print colour, so the bitmap matches the page
            // around it; the gradient would also be placed by the event's page coordinates, not by
            // rcLocal.
            memDC.m_bPrinting = TRUE;
            CRect rcLocal(0, 0, rcDest.Width(), rcDest.Height());
            if (pEventPart)
                pEventPart->FillEventBackground(&memDC, pViewEvent, rcLocal);
            if (info.pGlyph)
                info.pGlyph->DrawImageTransparent(&memDC, rcLocal, CRect(info.rcSrc), CRect(0, 0, 0, 0), kMagenta);
            else
                info.pIcon->DrawAtPoint(&memDC, CPoint(0, 0));
            pDC->BitBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &memDC, 0, 0, SRCCOPY);
            // The bitmap must be out of the device context before it is destroyed at the end of
            // this block, since GDI does not delete a bitmap that is still selected.
            memDC.SelectObject(pOldBitmap);
        }
        else if (info.pGlyph)
            info.pGlyph->DrawImageTransparent(pDC, rcDest, CRect(info.rcSrc), CRect(0, 0, 0, 0), kMagenta);
        else
            info.pIcon->DrawAtPoint(pDC, rcDest.TopLeft());
    }
    return CSize(nWidth, nTallest);
}

// ------------------------------------------------------------------------------------------------
// Cell background

int CQKVCalendarThemeOffice2007::CTOCellDynBackground::GetBusyStatusPriority(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return -1;
    switch (pEvent->GetBusyStatus())
    {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return pEvent->GetBusyStatus() < 1 ? 1 : 3;
    }
}

// Orders two events by strength: status rank, then duration, then start time, then event ID. A
// positive result means the first is stronger. A 30 minute event with status 2 beats a whole week
// with status 3, because duration matters only when the ranks are equal.
int CQKVCalendarThemeOffice2007::CTOCellDynBackground::CompareEvents(CQKVCalendarEvent* pEvent1,
                                                                     CQKVCalendarEvent* pEvent2)
{
    // A null event ranks below a real one and two nulls are equal, so the code below can
    // dereference both.
    if (!pEvent1 || !pEvent2)
        return pEvent1 == pEvent2 ? 0 : (pEvent1 > pEvent2 ? 1 : -1);
    int nPriority1 = GetBusyStatusPriority(pEvent1), nPriority2 = GetBusyStatusPriority(pEvent2);
    if (nPriority1 != nPriority2)
        return nPriority1 > nPriority2 ? 1 : -1;
    int nDuration1 = pEvent1->GetDurationMinutes(), nDuration2 = pEvent2->GetDurationMinutes();
    if (nDuration1 != nDuration2)
        return nDuration1 > nDuration2 ? 1 : -1;
    if (!IsEqualDateTime(pEvent1->GetStartTime(), pEvent2->GetStartTime(), FALSE))
        return CompareDateTime(pEvent1->GetStartTime(), pEvent2->GetStartTime());
    UINT nID1 = pEvent1->GetEventID(), nID2 = pEvent2->GetEventID();
    return nID1 == nID2 ? 0 : (nID1 > nID2 ? 1 : -1);
}

// Accepts only events that span several days without being marked as all-day. It also guarantees a
// non-null event, which GetDominantEvent needs because it dereferences the result of PeekEvent
// unchecked.
BOOL CQKVCalendarThemeOffice2007::CTOCellDynBackground::CanTint(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    return pEvent && pViewEvent->IsMultidayEvent() && !pEvent->IsAllDayEvent();
}

// Collects a group's tinting events once, so that GetDominantEvent need not filter the whole group
// again for each cell. Only the outermost scope on a part is active; a nested one stores a null
// part and does nothing. The list holds plain pointers, so the group's view events must neither
// change nor go away while the scope lives.
CQKVCalendarThemeOffice2007::CTOCellDynBackground::CGroupScope::CGroupScope(CTOCellDynBackground* pPart,
                                                                          CQKVCalendarViewGroup* pViewGroup)
    : m_pPart(pPart && pViewGroup && !pPart->m_pScopeGroup ? pPart : NULL)
{
    if (!m_pPart)
        return;
    m_pPart->m_arScopeEvents.clear();
    for (int i = 0; i < pViewGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = pViewGroup->GetViewEvent_(i);
        if (CanTint(pViewEvent))
            m_pPart->m_arScopeEvents.push_back(pViewEvent);
    }
    // Set last, so lookups use the list only once it is complete.
    m_pPart->m_pScopeGroup = pViewGroup;
}

// Only the scope that filled the list clears it, so the end of a nested scope leaves the outer one
// working.
CQKVCalendarThemeOffice2007::CTOCellDynBackground::CGroupScope::~CGroupScope()
{
    if (!m_pPart)
        return;
    m_pPart->m_pScopeGroup = NULL;
    m_pPart->m_arScopeEvents.clear();
}

// Finds the strongest tinting event of a group for one cell time, or null when none applies. A
// negative nCell turns the time test off and considers the group's tinting events whatever their
// time.
CQKVCalendarViewEvent* CQKVCalendarThemeOffice2007::CTOCellDynBackground::GetDominantEvent(
    CQKVCalendarViewGroup* pViewGroup, COleDateTime dtCellTime, int nCell)
{
    if (!pViewGroup)
        return NULL;
    CQKVCalendarViewEvent* pCandidate = NULL;
    auto consider = [&](CQKVCalendarViewEvent* pViewEvent) {
        CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
        // Both ends are included, so an event ending at 17:00 still covers a cell whose time is
        // exactly 17:00.
        if (nCell >= 0 && !(pEvent->GetStartTime() <= dtCellTime && dtCellTime <= pEvent->GetEndTime()))
            return;
        // Only a strictly stronger event replaces the candidate, so among equals the first in
        // group order stays.
        if (!pCandidate || CompareEvents(pCandidate->PeekEvent(), pEvent) < 0)
            pCandidate = pViewEvent;
    };
    // The prepared list is valid just for its own group; a request for another group during the
    // scope takes the full walk below, with the same filter.
    if (pViewGroup == m_pScopeGroup)
    {
        for (CQKVCalendarViewEvent* pViewEvent : m_arScopeEvents)
            consider(pViewEvent);
        return pCandidate;
    }
    for (int i = 0; i < pViewGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = pViewGroup->GetViewEvent_(i);
        if (CanTint(pViewEvent))
            consider(pViewEvent);
    }
    return pCandidate;
}

// Fills four colours for a cell and returns the busy status of its dominant event, or -1 when
// there is no such event or it has no category list. The colours are zeroed first, so they are
// defined on each path.
int CQKVCalendarThemeOffice2007::CTOCellDynBackground::GetCellDynBackground(CQKVCalendarViewGroup* pViewGroup,
                                                                            COleDateTime dtCellTime, int nCell,
                                                                            COLORREF arColors[4])
{
    for (int i = 0; i < 4; i++)
        arColors[i] = 0;
    CQKVCalendarViewEvent* pViewEvent = GetDominantEvent(pViewGroup, dtCellTime, nCell);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    CQKVCalendarEventCategoryIDs* pCategoryIDs = pEvent ? pEvent->GetCategories() : NULL;
    if (!pCategoryIDs)
        return -1;

    CQKVCalendarEventCategory* pCategory = NULL;
    if (pCategoryIDs->GetCount() > 0)
    {
        CQKVCalendarData* pData = pEvent->GetDataProvider();
        CQKVCalendarEventCategories* pCategories = pData ? pData->GetEventCategories() : NULL;
        pCategory = pCategories ? pCategories->Find(pCategoryIDs->GetAt(0)) : NULL;
    }
    int nStatus = pEvent->GetBusyStatus();
    // Statuses 1 and 2 take their colours from the event's first category. If it has none or the
    // lookup fails, the status is still returned but the colours stay zero, so a status of 0 or
    // more does not by itself mean that colours were supplied.
    if ((nStatus == 1 || nStatus == 2) && pCategory)
    {
        arColors[0] = pCategory->GetColor();
        arColors[1] = pCategory->GetLightColor();
        arColors[2] = pCategory->GetMediumColor();
        arColors[3] = pCategory->GetDarkColor();
    }
    else if (nStatus == 3)
    {
        // Status 3 has fixed colours in the same order as the category branch: base, light,
        // medium, dark. Base and dark are equal here, and the category's own colours are ignored.
        arColors[0] = RGB(183, 140, 206);
        arColors[1] = RGB(229, 213, 237);
        arColors[2] = RGB(214, 190, 227);
        arColors[3] = RGB(183, 140, 206);
    }
    return nStatus;
}
