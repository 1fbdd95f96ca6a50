/*
 * Gives the calendar its Office 2007 look: the base colour and fonts, the table of derived
 * colours, the header images and the drawing helpers for event texts and edges. Colours and images
 * come from the loaded style while the base colour is the standard one; with a custom one, colours
 * are computed and the program's own images come first. Images are kept, with a reference, for as
 * long as the theme listens for style changes. SetControl starts that listening, OnEvent drops the
 * images and refreshes after a change, and the destructor stops listening before it lets go of the
 * control.
 */
#include "calendar/themes/QKVCalendarThemeOffice2007.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/views/QKVCalendarDayViewEvent.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/themes/QKVCalendarThemeOffice2007MonthView.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/views/QKVCalendarWeekViewDay.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewEventSubjectEditor2007.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Image.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVResourceManager.h"

#include <algorithm>
#include <new>

IMPLEMENT_DYNCREATE(CQKVCalendarThemeOffice2007, CQKVCalendarTheme)

namespace
{
// One colour of the theme: the id passed to GetColor, the name the style knows it by, and the
// amount used to derive it from a base colour when the style has none.
struct SColorEntry
{
    int nID;
    const char* pcszName;
    int nAmount;
};

// Ids below 5000 lighten the base colour, the others darken it.
const SColorEntry kColors[] = {
    {5001, "SelectedBk", 114},
    {2, "HeaderBorder", 76},
    {3, "DayBorder", 0},
    {101, "DayViewCellWorkBk", 255},
    {102, "DayViewCellNonWorkBk", 216},
    {103, "DayViewCellWorkBorderBottomInHour", 216},
    {104, "DayViewCellWorkBorderBottomHour", 113},
    {105, "DayViewCellNonWorkBorderBottomInHour", 189},
    {106, "DayViewCellNonWorkBorderBottomHour", 113},
    {110, "DayViewAllDayEventsBk", 113},
    {111, "DayViewAllDayEventsBorderBottom", 0},
    {10, "MultiDayEventBorder", 0},
    {5011, "MultiDayEventSelectedBorder", 255},
    {12, "MultiDayEventBkGRfrom", 249},
    {13, "MultiDayEventBkGRto", 161},
    {20, "MultiDayEventFromToDates", 38},
    {120, "DayViewSingleDayEventBorder", 0},
    {5121, "DayViewSingleDayEventSelectedBorder", 255},
    {122, "DayViewSingleDayEventBkGRfrom", 255},
    {123, "DayViewSingleDayEventBkGRto", 155},
    {501, "MonthViewDayBkLight", 255},
    {502, "MonthViewDayBkDark", 113},
    {503, "MonthViewDayBkSelected", 216},
    {5510, "MonthViewEventTime", 38},
    {520, "MonthViewSingleDayEventBorder", 217},
    {5521, "MonthViewSingleDayEventSelectedBorder", 255},
    {522, "MonthViewSingleDayEventBkGRfrom", 250},
    {523, "MonthViewSingleDayEventBkGRto", 181},
    {1001, "WeekViewDayBkLight", 255},
    {1002, "WeekViewDayBkDark", 113},
    {1003, "WeekViewDayBkSelected", 216},
    {6010, "WeekViewEventTime", 114},
    {1020, "WeekViewSingleDayEventBorder", 217},
    {6021, "WeekViewSingleDayEventSelectedBorder", 255},
    {1022, "WeekViewSingleDayEventBkGRfrom", 250},
    {1023, "WeekViewSingleDayEventBkGRto", 181},
};

struct SImageEntry
{
    int nID;
    LPCTSTR pcszName;
};

const SImageEntry kHeaderImages[] = {
    {-100, _T("CalendarHeader")},       {-101, _T("CalendarTodayHeader")},
    {-102, _T("CalendarHeaderDVGroup")}, {-120, _T("CalendarHeaderMVDay")},
    {-121, _T("CalendarTodayHeaderMVDay")}, {-123, _T("CalendarHeaderMVWeek")},
    {-130, _T("CalendarHeaderWVDay")},   {-140, _T("CalendarExpandDay")},
    {-150, _T("CalendarPrevNextEventButton")},
};

CQKVOffice2007Images* ValidStyle()
{
    CQKVOffice2007Images* pStyle = QKVGetOffice2007Images();
    return pStyle && pStyle->IsValid() ? pStyle : NULL;
}
}   // namespace

CQKVCalendarThemeOffice2007::CQKVCalendarThemeOffice2007()
    : m_pColorsSetPart(NULL), m_pHeaderPart(NULL), m_pEventPart(NULL), m_pDayViewPart(NULL),
      m_pCellDynBackgroundPart(NULL), m_pPrevNextEventButtonsPart(NULL)
{
    m_nPaintTheme = 3;
    // The parts must be attached before RefreshMetrics, which stops early without a colour set and
    // would leave colours, images and child parts unset.
    AttachParts();
    RefreshMetrics(TRUE);
}

CQKVCalendarThemeOffice2007::~CQKVCalendarThemeOffice2007()
{
    // Listening ends first so that no style change arrives in a half-destroyed theme. With
    // m_bKeepImages off, an image asked for during OnBeforeDestroy is not stored again after the
    // map was emptied.
    m_Sink.UnadviseAll();
    m_bKeepImages = FALSE;
    DropKeptImages();
    if (m_pControl)
        OnBeforeDestroy();
    m_pControl = NULL;
}

// ------------------------------------------------------------------------------------------------
// Parts

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 0, CTOColorsSet, ColorsSet, m_pColorsSetPart, SetColorsSetPart)

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 1, CTOHeader, Header, m_pHeaderPart, SetHeaderPart)

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 2, CTOEvent, Event, m_pEventPart, SetEventPart)

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 6, CTOCellDynBackground, CellDynBackground, m_pCellDynBackgroundPart,
                     SetCellDynBackgroundPart)

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 7, CTOPrevNextEventButtons, PrevNextEventButtons,
                     m_pPrevNextEventButtonsPart, SetPrevNextEventButtonsPart)

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::GetPrevNextEventButtonsPart()
{
    return m_pPrevNextEventButtonsPart;
}

// Puts a part into a numbered child slot under its name. A slot at or past the child count is
// ignored, but the part has then already received its name and, if it had none, the parent's
// theme. A null part is passed on to the slot as well.
void QKVPlaceChildPart(CQKVCalendarThemePart* pParent, int nSlot, LPCTSTR pcszName, CQKVCalendarThemePart* pPart)
{
    if (!pParent)
        return;
    if (pPart)
    {
        if (!pPart->HasTheme() && pParent->GetTheme())
            pPart->SetTheme(pParent->GetTheme(), pParent);
        pPart->SetPartName(pcszName);
    }
    if (nSlot < pParent->GetChildCount())
        pParent->SetChild(nSlot, pPart);
}

CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::GetHeaderPart()
{
    return m_pHeaderPart;
}

CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::GetEventPart()
{
    return m_pEventPart;
}

// ------------------------------------------------------------------------------------------------
// Metrics, colours and images

BOOL CQKVCalendarThemeOffice2007::FontExists(LPCTSTR pcszFaceName)
{
    // The :: is needed: without it the method would call itself forever.
    return ::FontExists(pcszFaceName);
}

void CQKVCalendarThemeOffice2007::RefreshMetrics(BOOL bRefreshChildren)
{
    DropKeptImages();
    // FALSE holds the children back until the colours and images they may read are in place; they
    // follow at the end.
    CQKVCalendarTheme::RefreshMetrics(FALSE);
    m_clrBase.SetStandardValue(GetStyleColor(_T("BaseColor"), kStandardBaseColor));

    if (FontExists(_T("Segoe UI")))
    {
        LOGFONT lf;
        ZeroMemory(&lf, sizeof(lf));
        lstrcpyn(lf.lfFaceName, _T("Segoe UI"), LF_FACESIZE);
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = QKVGetResourceManager()->GetFontCharset();
        lf.lfQuality = CLEARTYPE_QUALITY;
        m_fntBaseFont.SetStandardValue(&lf);
        lf.lfWeight = FW_BOLD;
        m_fntBaseFontBold.SetStandardValue(&lf);
    }

    // Stopping here leaves the base colour and fonts refreshed but not the children, even with
    // bRefreshChildren set.
    if (!m_pColorsSetPart || !m_pImages || !m_pImageList)
        return;

    m_pColorsSetPart->SetDarkenThreshold(5000);
    for (const SColorEntry& entry : kColors)
        m_pColorsSetPart->SetColor(entry.nID, entry.pcszName, entry.nAmount);

    m_pImages->InitResourceHandle(_T("Office2007_CalendarHeader_bmp"), _T("PNG"));
    for (const SImageEntry& entry : kHeaderImages)
        AddImageToList((UINT)entry.nID, entry.pcszName);

    if (bRefreshChildren)
        CQKVCalendarThemePart::RefreshMetrics(TRUE);
}

BOOL CQKVCalendarThemeOffice2007::IsBaseColorStandard()
{
    COLORREF clrCustom = m_clrBase.GetCustomColor();
    // -1 stands for no custom colour. A custom colour equal to the standard one also counts as
    // standard, so the style's colours and images stay in use.
    return clrCustom == (COLORREF)-1 || clrCustom == m_clrBase.GetStandardColor();
}

// The style's colour wins while the base colour is standard, and clrBase is then unused. Id 5001
// asks the style for SelectedBk; if it answers -1, or an id has no name, the colour set derives
// the colour from clrBase. Without a colour set the result is 0, black.
COLORREF CQKVCalendarThemeOffice2007::GetColor(int nColorID, COLORREF clrBase)
{
    if (!m_pColorsSetPart)
        return 0;
    CQKVOffice2007Images* pStyle = ValidStyle();
    if (pStyle && IsBaseColorStandard())
    {
        CString strName = m_pColorsSetPart->GetColorName(nColorID);
        COLORREF clr = strName.IsEmpty() ? (COLORREF)-1 : pStyle->GetImageColor(_T("CalendarControl"), strName);
        if (clr != (COLORREF)-1)
            return clr;
    }
    return m_pColorsSetPart->GetColor(nColorID, clrBase);
}

// Does not ask whether the base colour is standard, because RefreshMetrics uses it to set that
// very standard colour. A missing style, name or colour ends in clrDefault.
COLORREF CQKVCalendarThemeOffice2007::GetStyleColor(LPCTSTR pcszName, COLORREF clrDefault)
{
    CQKVOffice2007Images* pStyle = ValidStyle();
    if (!pStyle || !pcszName)
        return clrDefault;
    COLORREF clr = pStyle->GetImageColor(_T("CalendarControl"), pcszName);
    return clr == (COLORREF)-1 ? clrDefault : clr;
}

// Ends the references GetImage took, so a pointer it returned must not be used after this unless
// the caller holds a reference of its own.
void CQKVCalendarThemeOffice2007::DropKeptImages()
{
    m_transparentImages.RemoveAll();
    QKVReleaseImages(m_mapKeptImages);
}

// Finds an image once and then answers from the map. The caller gets no reference of its own.
// While images are kept, a failed search is stored as NULL too, so a missing image is not searched
// for at each drawing.
CQKVOffice2007Image* CQKVCalendarThemeOffice2007::GetImage(LPCTSTR pcszImageName)
{
    if (!m_pImages || !m_pImageList || !pcszImageName)
        return NULL;
    BOOL bStandard = IsBaseColorStandard();
    if (m_bKeepImages)
    {
        // The map holds images for one kind of base colour at a time, as the same name can lead to
        // different images; a switch between standard and custom empties it.
        if (bStandard != m_bKeptForStandard)
        {
            DropKeptImages();
            m_bKeptForStandard = bStandard;
        }
        CQKVOffice2007Image* pKept = NULL;
        if (m_mapKeptImages.Lookup(pcszImageName, pKept))
            return pKept;
    }
    CQKVOffice2007Image* pImage = FindImage(pcszImageName, bStandard);
    if (m_bKeepImages)
    {
        if (pImage)
            pImage->InternalAddRef();
        m_mapKeptImages.SetAt(pcszImageName, pImage);
    }
    return pImage;
}

// With the standard base colour the style's image comes first, then the program's own; with a
// custom one the order is reversed. CalendarHeader is looked up in the own set as
// Office2007_CalendarHeader_BMP.
CQKVOffice2007Image* CQKVCalendarThemeOffice2007::FindImage(LPCTSTR pcszImageName, BOOL bStandard)
{
    CQKVOffice2007Images* pStyle = ValidStyle();
    if (pStyle && bStandard)
    {
        if (CQKVOffice2007Image* pImage = pStyle->GetImage(pcszImageName))
            return pImage;
    }
    CString strOwn;
    strOwn.Format(_T("Office2007_%s_BMP"), pcszImageName);
    if (CQKVOffice2007Image* pImage = m_pImages->GetImage(strOwn))
        return pImage;
    // A custom base colour prefers the program's own images, but takes the style's when there are none.
    return pStyle && !bStandard ? pStyle->GetImage(pcszImageName) : NULL;
}

// ------------------------------------------------------------------------------------------------
// Control and style changes

void CQKVCalendarThemeOffice2007::SetControl(CQKVCalendarControl* pControl)
{
    m_Sink.UnadviseAll();
    m_bKeepImages = FALSE;
    DropKeptImages();
    CQKVCalendarTheme::SetControl(pControl);
    CQKVOffice2007Images* pStyle = QKVGetOffice2007Images();
    // Images are kept just when Advise succeeds. Without that connection a style change would go
    // unnoticed and the map would go stale, so each GetImage then searches again.
    if (pControl && pStyle && pStyle->GetConnection())
        m_bKeepImages = m_Sink.Advise(pStyle->GetConnection(), QKV_NC_STYLE_IMAGES_CHANGED,
                                      &CQKVCalendarThemeOffice2007::OnEvent) != 0;
}

void CQKVCalendarThemeOffice2007::OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (dwNotifyCode != QKV_NC_STYLE_IMAGES_CHANGED)
        return;
    DropKeptImages();
    // The metrics have to be renewed before the redraw, or it would paint with the old style's
    // colours.
    RefreshMetrics(TRUE);
    if (m_pControl)
        m_pControl->RedrawControl(FALSE);
}

// ------------------------------------------------------------------------------------------------
// Services of the view parts

CQKVCalendarThemeOffice2007::CTOEvent* CQKVCalendarThemeOffice2007::GetEventPartForViewEvent(
    CQKVCalendarViewEvent* pViewEvent)
{
    // The kind of view event picks the view part, and IsMultidayEvent picks the event part under
    // it. A missing link on the way gives NULL, so callers must test the result.
    if (dynamic_cast<CQKVCalendarDayViewEvent*>(pViewEvent))
    {
        CTODayViewDay* pDayPart = m_pDayViewPart ? m_pDayViewPart->GetDayPartX() : NULL;
        CTODayViewDayGroup* pGroupPart = pDayPart ? pDayPart->GetGroupPartX() : NULL;
        if (!pGroupPart)
            return NULL;
        if (pViewEvent->IsMultidayEvent())
            return pGroupPart->GetMultiDayEventPartX();
        return pGroupPart->GetSingleDayEventPartX();
    }
    if (dynamic_cast<CQKVCalendarMonthViewEvent*>(pViewEvent))
    {
        CTOMonthViewDay* pDayPart = m_pMonthViewPart ? m_pMonthViewPart->GetDayPartX() : NULL;
        if (!pDayPart)
            return NULL;
        if (pViewEvent->IsMultidayEvent())
            return pDayPart->GetMultiDayEventPartX();
        return pDayPart->GetSingleDayEventPartX();
    }
    if (dynamic_cast<CQKVCalendarWeekViewEvent*>(pViewEvent))
    {
        CTOWeekViewDay* pDayPart = m_pWeekViewPart ? m_pWeekViewPart->GetDayPartX() : NULL;
        if (!pDayPart)
            return NULL;
        if (pViewEvent->IsMultidayEvent())
            return pDayPart->GetMultiDayEventPartX();
        return pDayPart->GetSingleDayEventPartX();
    }
    return NULL;
}

// Lets a handler change the text in place through pText, for the kinds of text in
// GetDynamicTextFlags. pObject may be a view event or a day: the casts fill the matching field and
// leave the other NULL. The structure lives on the stack, so a handler must not keep its address.
void CQKVCalendarThemeOffice2007::SendItemTextNotification(int nFlags, CString* pText, CCmdTarget* pObject)
{
    if (!pText || !pObject || !(nFlags & GetDynamicTextFlags()))
        return;
    QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {nFlags, pText, dynamic_cast<CQKVCalendarViewEvent*>(pObject),
                                                dynamic_cast<CQKVCalendarViewDay*>(pObject), 0};
    SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
}

// Draws an event's subject, location and body below each other, each in its own font and colour, as far
// as the rectangle has room. When subject and location do not fit above each other they go on one line,
// joined by the separator. Returns the size the texts took.
CSize CQKVCalendarThemeOffice2007::DrawEventTexts(CDC* pDC, LPCTSTR pcszSubject, LPCTSTR pcszLocation,
                                                  LPCTSTR pcszBody, CThemeFontColorSetValue* pSubjectSet,
                                                  CThemeFontColorSetValue* pLocationSet,
                                                  CThemeFontColorSetValue* pBodySet, CRect rc, LPCTSTR pcszSeparator,
                                                  UINT uFormat)
{
    if (!pDC || !pSubjectSet || !pLocationSet || !pBodySet)
        return CSize(0, 0);
    CString strSubject = pcszSubject ? pcszSubject : _T("");
    CString strLocation = pcszLocation ? pcszLocation : _T("");

    // The location is measured first so that the subject's font is the one still selected when the
    // subject is drawn below.
    CQKVFontDC fontDC(pDC, pLocationSet->GetFont());
    CSize szLocation = pDC->GetTextExtent(strLocation);
    fontDC.SetFont(pSubjectSet->GetFont());
    CSize szSubject = pDC->GetTextExtent(strSubject);

    // Two texts of 16 pixels need 32; a height of 30 therefore sends them to the one-line form.
    if (szSubject.cy + szLocation.cy > rc.Height())
    {
        if (!strLocation.IsEmpty() && pcszSeparator)
            strSubject += pcszSeparator;
        CSize szLine(0, 0);
        DrawSubjectAndLocation(&szLine, pDC, strSubject, strLocation, pSubjectSet, pLocationSet, rc, DT_VCENTER,
                               DT_VCENTER);
        return szLine;
    }

    int nMargin = szLocation.cy / 4;
    // DT_NOPREFIX keeps an ampersand as a character and DT_EDITCONTROL leaves out a last line that
    // would show just in part.
    UINT uDraw = uFormat | DT_NOPREFIX | DT_EDITCONTROL;
    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(pSubjectSet->GetColor());
    int h1 = pDC->DrawText(strSubject, rc, uDraw);

    CRect rcLocation(rc);
    // With texts of 16 the margin is 4. In a rectangle from 0 to 60 the location starts at 20 and
    // the body at 40, where 20 pixels are left, enough for 16. With a bottom of 56 exactly 16 are
    // left and the body is dropped, as the test is strict.
    rcLocation.top = std::min((int)(rc.top + h1 + nMargin), (int)rc.bottom);
    int h2 = 0;
    if (szLocation.cy < rc.bottom - rcLocation.top && !strLocation.IsEmpty())
    {
        fontDC.SetFont(pLocationSet->GetFont());
        pDC->SetTextColor(pLocationSet->GetColor());
        h2 = pDC->DrawText(strLocation, rcLocation, uDraw);
    }
    int h3 = 0;
    if (pcszBody && *pcszBody)
    {
        CRect rcBody(rc);
        rcBody.top = std::min((int)(rcLocation.top + h2 + nMargin), (int)rc.bottom);
        if (szLocation.cy < rc.bottom - rcBody.top)
        {
            fontDC.SetFont(pBodySet->GetFont());
            pDC->SetTextColor(pBodySet->GetColor());
            h3 = pDC->DrawText(pcszBody, rcBody, uDraw);
        }
    }
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldBkMode);
    // Both margins are counted whether or not location and body were drawn: a lone subject of 16
    // with a margin of 4 reports 24.
    return CSize(rc.Width(), h1 + h2 + h3 + 2 * nMargin);
}

// Draws the light top edge of an event and, unless yBottom is INT_MAX, the left edge with it.
// nInset moves both away from the top left corner, and a slanted line joins them. bCorner cuts the
// top right corner: with xRight 100 the top edge ends at 96 and a diagonal runs down to y + 4.
void CQKVCalendarThemeOffice2007::DrawEventHighlight(CDC* pDC, int x, int y, int xRight,
                                                     const CQKVPaintManagerColorGradient& grc, int nInset, int yBottom,
                                                     BOOL bCorner)
{
    if (!pDC)
        return;
    COLORREF clrLight = grc.clrLight.GetColor(), clrDark = grc.clrDark.GetColor();
    int xTopRight = bCorner ? xRight - 4 : xRight;
    pDC->FillSolidRect(x + nInset, y, xTopRight - x - nInset, 1, LightenColor(120, clrLight));

    if (yBottom != INT_MAX)
    {
        COLORREF clrTop = LightenColor(76, clrLight);
        // With no inset the left edge starts one pixel lower, because the top edge has already
        // painted the corner pixel.
        CRect rcLine(x, y + nInset + (nInset == 0 ? 1 : 0), x + 1, yBottom - nInset);
        QKVGetDrawHelpers()->GradientFill(pDC, rcLine, clrTop, LightenColor(15, clrDark), FALSE);
        CQKVPenDC penDC(pDC, QKVCalendarSolidPen(clrTop));
        pDC->MoveTo(rcLine.left, rcLine.top);
        pDC->LineTo(x + nInset, y);
    }
    if (bCorner)
    {
        CQKVPenDC penDC(pDC, QKVCalendarSolidPen(LightenColor(80, clrLight)));
        pDC->MoveTo(xRight - 4, y);
        pDC->LineTo(xRight, y + 4);
    }
}

// Returns a focused edit window for the event's subject, or NULL without a control, without memory
// or when the window cannot be created; the last case frees the object here.
CWnd* CQKVCalendarThemeOffice2007::CreateSubjectEditor(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarControl* pControl = pViewEvent ? pViewEvent->GetCalendarControl() : NULL;
    if (!pControl)
        return NULL;
    CQKVCalendarViewEventSubjectEditor2007* pEditor =
        new (std::nothrow) CQKVCalendarViewEventSubjectEditor2007(pControl, pViewEvent, this);
    if (!pEditor)
        return NULL;
    // The text of a multi-day event scrolls sideways instead of wrapping; that of others wraps and
    // scrolls down. ES_NOHIDESEL keeps the selection visible without focus.
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_NOHIDESEL |
                    (pViewEvent->IsMultidayEvent() ? ES_AUTOHSCROLL : ES_AUTOVSCROLL);
    if (!pEditor->Create(dwStyle, pViewEvent->GetSubjectEditorRect(), pControl, 0))
    {
        delete pEditor;
        return NULL;
    }
    pEditor->SetFocus();
    if (CTOEvent* pPart = GetEventPartForViewEvent(pViewEvent))
        pEditor->SetFont(pPart->m_fcsetNormal.fcsetSubject.GetFont(), TRUE);
    CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
    pEditor->SetWindowText(pEvent ? (LPCTSTR)pEvent->GetSubject() : _T(""));
    pEditor->SetSel(0, 0);
    pEditor->SendMessage(EM_SCROLLCARET, 0, 0);
    return pEditor;
}

// ------------------------------------------------------------------------------------------------

void DrawSubjectAndLocation(CSize* pSize, CDC* pDC, CString strSubject, CString strLocation,
                            CQKVCalendarTheme::CThemeFontColorSetValue* pSubjectSet,
                            CQKVCalendarTheme::CThemeFontColorSetValue* pLocationSet, const CRect& rc, UINT uFormat,
                            UINT uAlign)
{
    // The constructor does the measuring, so DT_CALCRECT in either flag word skips just the
    // drawing and the size is still returned.
    CQKVSubjectAndLocationLine line(pDC, strSubject, strLocation, pSubjectSet, pLocationSet);
    if (!((uFormat | uAlign) & DT_CALCRECT))
        line.Draw(rc, uFormat, uAlign);
    if (pSize)
        *pSize = line.GetSize();
}

CQKVSubjectAndLocationLine::CQKVSubjectAndLocationLine(CDC* pDC, CString strSubject, CString strLocation,
                                                       CQKVCalendarTheme::CThemeFontColorSetValue* pSubjectSet,
                                                       CQKVCalendarTheme::CThemeFontColorSetValue* pLocationSet)
    : m_pDC(pDC), m_pSubjectSet(pSubjectSet), m_pLocationSet(pLocationSet), m_strSubject(strSubject),
      m_strLocation(strLocation), m_szSubject(0, 0), m_szLocation(0, 0), m_szLine(0, 0), m_nGap(0)
{
    if (!pDC || !pSubjectSet || !pLocationSet)
        return;
    // Line breaks must go before measuring, as the text is drawn with DT_SINGLELINE and the sizes
    // have to match it.
    CQKVCalendarUtils::ReplaceNewLinesWithSpaces(m_strSubject);
    CQKVCalendarUtils::ReplaceNewLinesWithSpaces(m_strLocation);

    CQKVFontDC fontDC(pDC, pLocationSet->GetFont());
    m_szLocation = pDC->GetTextExtent(m_strLocation);
    fontDC.SetFont(pSubjectSet->GetFont());
    m_szSubject = pDC->GetTextExtent(m_strSubject);
    // Half the average character width plus one: a subject of 10 characters and 60 pixels gives 4.
    // An empty subject needs no gap and would divide by zero.
    m_nGap = m_strSubject.IsEmpty() ? 0 : m_szSubject.cx / m_strSubject.GetLength() / 2 + 1;
    // With a location 40 wide, the subject and gap above and 2 spare pixels, the line is 106 wide.
    m_szLine = CSize(m_szSubject.cx + m_szLocation.cx + m_nGap + 2, std::max(m_szSubject.cy, m_szLocation.cy));
}

// Draws subject and location on one line, each in its own font and colour, the location after the subject
// (or, right-aligned, the subject before the location), centred as a whole when it fits and centring is asked.
void CQKVSubjectAndLocationLine::Draw(const CRect& rc, UINT uFormat, UINT uAlign)
{
    CDC* pDC = m_pDC;
    if (!pDC || !m_pSubjectSet || !m_pLocationSet)
        return;
    int nWidth = m_szLine.cx;
    int x0 = rc.left, x1 = std::min(x0 + nWidth, (int)rc.right);
    UINT uDraw;
    // A line of 106 in a width of 200 moves by 47, to a box from 47 to 153. DT_CENTER is then
    // removed, since centring each text inside that box would draw them over each other. A line
    // that does not fit follows uFormat instead.
    if (nWidth < rc.Width() && (uAlign & DT_CENTER))
    {
        int nShift = (rc.Width() - nWidth) / 2;
        x0 += nShift;
        x1 += nShift;
        uDraw = (uAlign & ~DT_CENTER) | DT_NOPREFIX | DT_SINGLELINE;
    }
    else
        uDraw = uFormat | DT_NOPREFIX | DT_SINGLELINE;

    CQKVFontDC fontDC(pDC, NULL);   // each text selects its own font
    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->GetTextColor();
    auto drawText = [&](CQKVCalendarTheme::CThemeFontColorSetValue* pSet, const CString& str, CRect rcText) {
        // No location is the usual case: nothing to draw, nothing to select for it.
        if (str.IsEmpty())
            return;
        fontDC.SetFont(pSet->GetFont());
        pDC->SetTextColor(pSet->GetColor());
        pDC->DrawText(str, rcText, uDraw);
    };
    // The location takes the right end and the subject's box stops before it: in a box from 0 to
    // 106 it ends at 62. The max keeps a narrow box from turning inside out.
    if (uDraw & DT_RIGHT)
    {
        drawText(m_pLocationSet, m_strLocation, CRect(x0, rc.top, x1, rc.bottom));
        drawText(m_pSubjectSet, m_strSubject,
                 CRect(x0, rc.top, std::max((int)(x1 - m_szLocation.cx - m_nGap), x0), rc.bottom));
    }
    else
    {
        drawText(m_pSubjectSet, m_strSubject, CRect(x0, rc.top, x1, rc.bottom));
        // Starts at 64 in the same box; when the subject fills it, min leaves the location an
        // empty box.
        drawText(m_pLocationSet, m_strLocation,
                 CRect(std::min((int)(x0 + m_szSubject.cx + m_nGap), x1), rc.top, x1, rc.bottom));
    }
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldBkMode);
}
