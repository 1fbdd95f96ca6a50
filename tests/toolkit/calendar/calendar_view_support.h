// Shared fixtures of the calendar control, view and drawing tests: a small view built on the view
// layers (days side by side, one group per resource, events stacked in rows), a control that makes that
// view, a recorder of the control's notifications, a 32-bit DIB to draw into, and scopes that pin the
// locale and the clock.
#pragma once

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVColorManager.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVOffice2007Images.h"

#include <framework/Clock.h>
#include <framework/Gdi.h>

#include "test_files.h"
#include "calendar_series.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace calendar_test
{
typedef QKV_CALENDAR_HITTESTINFO_WEEK_VIEW CTestHitTest;

class CTestView;
class CTestDay;
class CTestGroup;

// A row of the group's area; the left 5 pixels move the event, the rest is its text.
class CTestEvent : public CQKVCalendarViewEventT<CTestGroup, CTestHitTest>
{
public:
    CTestEvent(CQKVCalendarEvent* pEvent, CTestGroup* pGroup) : CQKVCalendarViewEventT(pEvent, pGroup) {}

    BOOL HitTestEx(CPoint point, CTestHitTest* pHitTest) override;
    using CQKVCalendarViewEventT::HitTestEx;
    BOOL IsVisible() override { return m_bVisible; }
    void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nPlace) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nPlace) override { AdjustLayout(pDC, rcEventMax, nPlace); }
    void Draw(CDC* /*pDC*/) override { m_nDraws++; }

    void SetRects(const CRect& rc)
    {
        m_rcEvent = m_rcEventMax = m_rcText = m_rcSubjectEditor = m_rcToolTip = rc;
    }
    void SetTextRect(const CRect& rc) { m_rcText = rc; }
    void SetFlags(DWORD dwFlags) { m_nMultiDayEventFlags = dwFlags; }
    void SetTextExtent(CSize sz) { m_szText = sz; }
    void SetStartTimeRect(const CRect& rc) { m_rcStartTime = rc; }
    void SetEndTimeRect(const CRect& rc) { m_rcEndTime = rc; }
    void SetMultiDayTextAlign(BOOL bAlign) { m_bMultyDayTextAlign = bAlign; }
    void SetTimeFrame(const CRect& rc, BOOL bHideTime)
    {
        m_rcTimeFrame = rc;
        m_bHideTime = bHideTime;
    }

    BOOL m_bVisible = TRUE;
    int m_nDraws = 0;
};

class CTestGroup : public CQKVCalendarViewGroupT<CTestDay, CTestEvent, CTestHitTest, CTestGroup>
{
public:
    explicit CTestGroup(CTestDay* pDay) { m_pViewDay = pDay; }

    void Populate(COleDateTime dtDayDate) override;
    void AdjustLayout(CDC* pDC, const CRect& rcGroup) override;
    void FillHitTestEx(CTestHitTest* pHitTest) override;
    CTestGroup* GetThisGroup() override { return this; }
    // The free row under the point.
    CRect GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest) override;

    // An event made by hand (the group takes its own reference to the data event).
    CTestEvent* AddEvent(CQKVCalendarEvent* pEvent)
    {
        CTestEvent* pViewEvent = new CTestEvent(pEvent, this);
        m_arEvents.Add(pViewEvent, FALSE);
        return pViewEvent;
    }
    void SetHeaderHeight(int nHeight) { m_nHeaderHeight = nHeight; }

    int m_nHeaderHeight = 0;
};

class CTestDay : public CQKVCalendarViewDayT<CTestView, CTestGroup, CTestHitTest, CTestDay>
{
public:
    CTestDay(CTestView* pView, COleDateTime dtDate)
    {
        m_pView = pView;
        m_dtDate = dtDate;
    }

    void Populate(COleDateTime dtDayDate) override;
    void AdjustLayout(CDC* pDC, const CRect& rcDay) override;
    void FillHitTestEx(CTestHitTest* pHitTest) override;
    CTestDay* GetThisDay() override { return this; }

    CTestGroup* AddGroup()
    {
        CTestGroup* pGroup = new CTestGroup(this);
        m_arViewGroups.Add(pGroup, FALSE);
        return pGroup;
    }
    void SetHeaderRect(const CRect& rc) { m_rcHeader = rc; }
    void SetExpandSignRect(const CRect& rc) { m_rcExpandSign = rc; }
};

// Days side by side, each with a 20-pixel header; one group per resource below it.
class CTestView : public CQKVCalendarViewT<CTestDay, CTestHitTest>
{
public:
    CTestView(CQKVCalendarControl* pControl, int nViewType, int nDays = 1)
        : CQKVCalendarViewT(pControl, nViewType), m_nDays(nDays)
    {
    }

    void ShowDay(const COleDateTime& dtDay, BOOL /*bSelect*/) override
    {
        m_arDays.RemoveAll();
        COleDateTime dtFirst = CQKVCalendarUtils::ResetTime(dtDay);
        for (int i = 0; i < m_nDays; i++)
            m_arDays.Add(new CTestDay(this, dtFirst + COleDateTimeSpan(i, 0, 0, 0)), FALSE);
    }
    void Populate() override
    {
        m_nPopulates++;
        if (m_fnPopulating)
            m_fnPopulating();
        CQKVCalendarViewT::Populate();
    }
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout) override
    {
        m_nLayouts++;
        CQKVCalendarViewT::AdjustLayout(pDC, rcView, FALSE);
        int nCount = m_arDays.GetCount();
        for (int i = 0; i < nCount; i++)
        {
            int nLeft = rcView.left + rcView.Width() * i / nCount;
            int nRight = rcView.left + rcView.Width() * (i + 1) / nCount;
            m_arDays.GetAt(i)->AdjustLayout(pDC, CRect(nLeft, rcView.top, nRight, rcView.bottom));
        }
        if (bCallPostAdjustLayout)
            OnPostAdjustLayout();
    }
    void Draw(CDC* /*pDC*/) override { m_nDraws++; }
    COleDateTimeSpan GetCellDuration() override { return m_spCellDuration; }

    CTestDay* AddDay(COleDateTime dtDate)
    {
        CTestDay* pDay = new CTestDay(this, dtDate);
        m_arDays.Add(pDay, FALSE);
        return pDay;
    }

    int m_nDays;
    int m_nPopulates = 0;
    std::function<void()> m_fnPopulating;   // called at the start of each populate
    int m_nLayouts = 0;
    COleDateTimeSpan m_spCellDuration{0, 0, 30, 0};
    int m_nDraws = 0;
};

// A control whose day, week, month and timeline views are test views of those types.
class CTestControl : public CQKVCalendarControl
{
public:
    CQKVCalendarView* GetDayView() override { return GetView(m_pDayView, qkvCalendarDayView); }
    CQKVCalendarView* GetWeekView() override { return GetView(m_pWeekView, qkvCalendarWeekView, 7); }
    CQKVCalendarView* GetMonthView() override { return GetView(m_pMonthView, qkvCalendarMonthView, 7); }
    CQKVCalendarView* GetTimeLineView() override { return GetView(m_pTimeLineView, qkvCalendarTimeLineView); }

    UINT SetTimer(UINT uTimeOut) override
    {
        UINT uID = CQKVCalendarControl::SetTimer(uTimeOut);
        m_arTimers.push_back({uID, uTimeOut});
        return uID;
    }
    BOOL OnSubjectEditorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        m_arEditorMessages.push_back(message);
        if (message == WM_CHAR && wParam == m_chSwallow)
            return TRUE;
        return CQKVCalendarControl::OnSubjectEditorMessage(message, wParam, lParam, pResult);
    }
    CTestView* TestView() { return static_cast<CTestView*>(GetActiveView()); }
    int GetLockRedraw() const { return m_nLockRedraw; }
    BOOL IsChanged() const { return m_bChanged; }

    struct TIMER
    {
        UINT uID;
        UINT uTimeOut;
    };
    std::vector<TIMER> m_arTimers;
    std::vector<UINT> m_arEditorMessages;
    WPARAM m_chSwallow = 0;

private:
    CQKVCalendarView* GetView(CQKVCalendarView*& pView, int nType, int nDays = 1)
    {
        if (!pView)
            pView = new CTestView(this, nType, nDays);
        return pView;
    }
};

// Every notification of the control's connection, in order.
class CNotificationRecorder : public CQKVNotifySink
{
public:
    struct RECORD
    {
        DWORD dwCode;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit CNotificationRecorder(CQKVNotifyConnection* pConnection, std::vector<DWORD> arCodes)
    {
        for (DWORD dwCode : arCodes)
            Advise(pConnection, dwCode);
    }
    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        m_arRecords.push_back({dwCode, wParam, lParam});
        if (m_pfnOnEvent)
            m_pfnOnEvent(dwCode, wParam, lParam);
    }
    int Count(DWORD dwCode) const
    {
        int n = 0;
        for (const RECORD& r : m_arRecords)
            n += r.dwCode == dwCode;
        return n;
    }
    std::vector<WPARAM> WParams(DWORD dwCode) const
    {
        std::vector<WPARAM> ar;
        for (const RECORD& r : m_arRecords)
            if (r.dwCode == dwCode)
                ar.push_back(r.wParam);
        return ar;
    }

    std::vector<RECORD> m_arRecords;
    void (*m_pfnOnEvent)(DWORD, WPARAM, LPARAM) = NULL;
};

// A 32-bit top-down DIB section selected into a memory DC.
// A 32-bit top-down DIB section: *ppBits is row 0 first.
inline HBITMAP NewTopDownDib(int cx, int cy, DWORD** ppBits)
{
    BITMAPINFO bmi;
    ZeroMemory(&bmi, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    return ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)ppBits, NULL, 0);
}

class CDib
{
public:
    CDib(int cx, int cy, COLORREF clrFill = RGB(255, 255, 255)) : m_cx(cx), m_cy(cy)
    {
        m_hBitmap = NewTopDownDib(cx, cy, &m_pBits);
        m_dc.Attach(::CreateCompatibleDC(NULL));
        m_hOld = ::SelectObject(m_dc, m_hBitmap);
        m_dc.FillSolidRect(0, 0, cx, cy, clrFill);
    }
    ~CDib()
    {
        ::SelectObject(m_dc, m_hOld);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_hBitmap);
    }
    CDC* DC() { return &m_dc; }
    // Row 0 first, 32 bits a pixel.
    const DWORD* Bits()
    {
        ::GdiFlush();
        return m_pBits;
    }
    COLORREF Pixel(int x, int y)
    {
        ::GdiFlush();
        DWORD dw = m_pBits[y * m_cx + x];
        return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
    }
    // How many pixels of the rectangle have that colour.
    int Count(const CRect& rc, COLORREF clr)
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                n += Pixel(x, y) == clr;
        return n;
    }
    // Writes the picture as a BMP file, to look at (DUNMARROW_SAVE_PICTURES names the folder).
    void Save(const char* pszName)
    {
        const char* pszDir = getenv("DUNMARROW_SAVE_PICTURES");
        if (!pszDir)
            return;
        std::string strPath = std::string(pszDir) + "\\" + pszName + ".bmp";
        FILE* pFile = fopen(strPath.c_str(), "wb");
        if (!pFile)
            return;
        BITMAPFILEHEADER bfh = {};
        BITMAPINFOHEADER bih = {};
        bih.biSize = sizeof(bih);
        bih.biWidth = m_cx;
        bih.biHeight = -m_cy;
        bih.biPlanes = 1;
        bih.biBitCount = 32;
        bfh.bfType = 0x4D42;
        bfh.bfOffBits = sizeof(bfh) + sizeof(bih);
        bfh.bfSize = bfh.bfOffBits + m_cx * m_cy * 4;
        ::GdiFlush();
        fwrite(&bfh, sizeof(bfh), 1, pFile);
        fwrite(&bih, sizeof(bih), 1, pFile);
        fwrite(m_pBits, 4, (size_t)m_cx * m_cy, pFile);
        fclose(pFile);
    }

    int m_cx, m_cy;

private:
    CDC m_dc;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    DWORD* m_pBits = NULL;
};

// A DC on a 32-bit DIB that records the texts drawn on it (not the measuring calls).
class CTextRecordingDC : public CDC
{
public:
    struct SText
    {
        CString strText;
        CRect rc;
        UINT uFormat;
    };
    CTextRecordingDC(int cx, int cy)
    {
        DWORD* pBits = NULL;
        m_hBitmap = NewTopDownDib(cx, cy, &pBits);
        Attach(::CreateCompatibleDC(NULL));
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    ~CTextRecordingDC()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(Detach());
        ::DeleteObject(m_hBitmap);
    }
    int DrawText(LPCTSTR pszText, int nCount, LPRECT pRect, UINT uFormat) override
    {
        if (!(uFormat & DT_CALCRECT))
            m_arTexts.push_back({CString(pszText, nCount < 0 ? lstrlen(pszText) : nCount), *pRect, uFormat});
        return CDC::DrawText(pszText, nCount, pRect, uFormat);
    }
    using CDC::DrawText;
    std::vector<SText> m_arTexts;

private:
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
};

// The texts a drawing wrote, in order, with their reference points: read back from an enhanced metafile.
struct TEXT_OUT
{
    CString str;
    CPoint pt;
};
inline std::vector<TEXT_OUT> RecordTexts(const std::function<void(CDC*)>& fnDraw)
{
    HDC hScreen = ::GetDC(NULL);
    CDC dc;
    dc.Attach(::CreateEnhMetaFile(hScreen, NULL, NULL, NULL));
    ::ReleaseDC(NULL, hScreen);
    fnDraw(&dc);
    HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
    std::vector<TEXT_OUT> arTexts;
    ::EnumEnhMetaFile(
        NULL, hMeta,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) -> int {
            if (pRecord->iType == EMR_EXTTEXTOUTW)
            {
                const EMREXTTEXTOUTW* pText = (const EMREXTTEXTOUTW*)pRecord;
                LPCWSTR psz = (LPCWSTR)((const BYTE*)pText + pText->emrtext.offString);
                ((std::vector<TEXT_OUT>*)lParam)
                    ->push_back({CString(psz, pText->emrtext.nChars),
                                 CPoint(pText->emrtext.ptlReference.x, pText->emrtext.ptlReference.y)});
            }
            return 1;
        },
        &arTexts, NULL);
    ::DeleteEnhMetaFile(hMeta);
    return arTexts;
}

class CLocaleScope
{
public:
    explicit CLocaleScope(LCID lcid) : m_lcidOld(CQKVCalendarUtils::SetActiveLocaleId(lcid)) {}
    ~CLocaleScope() { CQKVCalendarUtils::SetActiveLocaleId(m_lcidOld); }

private:
    LCID m_lcidOld;
};

class CClockScope
{
public:
    CClockScope(WORD wYear, WORD wMonth, WORD wDay, WORD wHour = 12, WORD wMinute = 0)
    {
        SYSTEMTIME st = {};
        st.wYear = wYear;
        st.wMonth = wMonth;
        st.wDay = wDay;
        st.wHour = wHour;
        st.wMinute = wMinute;
        AfxSetClockOverride(&st);
    }
    ~CClockScope() { AfxSetClockOverride(NULL); }
};

// Pins the Windows visual style the colour manager reports.
class CSystemThemeScope
{
public:
    explicit CSystemThemeScope(int nTheme)
    {
        QKVGetColorManager()->SetCurrentSystemTheme(nTheme);
        QKVGetColorManager()->RefreshColors();
    }
    ~CSystemThemeScope()
    {
        QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
        QKVGetColorManager()->RefreshColors();
    }
};

// Makes an INI text of the test program the process-wide visual style, and the built-in style again
// at the end; both changes are announced (10575) as a style library's would be.
class CStyleScope
{
public:
    explicit CStyleScope(LPCTSTR pcszIniName) { QKVGetOffice2007Images()->SetHandle(::GetModuleHandle(NULL), pcszIniName); }
    ~CStyleScope() { QKVGetOffice2007Images()->SetHandle(::GetModuleHandle(NULL)); }
};

inline COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const CString& strPath)
{
    return dm_test::ReadFileBytes(strPath);
}

inline void WriteBytes(const CString& strPath, const std::string& data)
{
    ASSERT_TRUE(dm_test::WriteFileBytes(strPath, data));
}

// A never-activated popup hosting a control of the given size; visible when children must paint.
class CHostWindow : public CWnd
{
public:
    CHostWindow(int cx = 400, int cy = 300, BOOL bVisible = TRUE)
    {
        CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("host"),
                 WS_POPUP | (bVisible ? WS_VISIBLE : 0), 0, 0, cx, cy, NULL, NULL);
    }
    ~CHostWindow()
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
};

// Adds an event to the control's provider.
inline CQKVCalendarEventPtr AddEvent(CQKVCalendarControl* pControl, COleDateTime dtStart, COleDateTime dtEnd,
                                     LPCTSTR pszSubject = _T("Event"))
{
    CQKVCalendarData* pProvider = pControl->GetDataProvider();
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetStartTime(dtStart);
    ptrEvent->SetEndTime(dtEnd);
    ptrEvent->SetSubject(pszSubject);
    pProvider->AddEvent(ptrEvent);
    return ptrEvent;
}

// Adds a daily series of nCount half-hour occurrences at 10:00 from the first day; the master.
inline CQKVCalendarEventPtr AddDailySeries(CQKVCalendarData* pProvider, LPCTSTR pszSubject, COleDateTime dtFirstDay,
                                           int nCount)
{
    CQKVCalendarEventPtr ptrMaster = pProvider->CreateNewEvent();
    if (!dm_test::MakeDailySeries(ptrMaster, dtFirstDay, 10, 30, nCount))
        return CQKVCalendarEventPtr();
    ptrMaster->SetSubject(pszSubject);
    return pProvider->AddEvent(ptrMaster) ? ptrMaster : CQKVCalendarEventPtr();
}

// Delivers the control's pending timers as the system would.
inline void Fire(CQKVCalendarControl* pControl, UINT uID)
{
    pControl->SendMessage(WM_TIMER, uID, 0);
}

// ------------------------------------------------------------------------------------------------

inline BOOL CTestEvent::HitTestEx(CPoint point, CTestHitTest* pHitTest)
{
    if (!pHitTest || !m_rcEventMax.PtInRect(point) || !m_rcEvent.PtInRect(point))
        return FALSE;
    GetViewGroup()->FillHitTestEx(pHitTest);
    pHitTest->pViewEvent = this;
    pHitTest->uHitCode =
        point.x < m_rcEvent.left + 5 ? qkvCalendarHitTestEventDragArea : qkvCalendarHitTestEventTextArea;
    return TRUE;
}

inline void CTestEvent::AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nPlace)
{
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nPlace);
    CRect rc(rcEventMax.left, rcEventMax.top + nPlace * 20, rcEventMax.right, rcEventMax.top + (nPlace + 1) * 20);
    SetRects(rc);
}

inline void CTestGroup::Populate(COleDateTime dtDayDate)
{
    m_arEvents.RemoveAll();
    CTestView* pView = GetViewDay() ? GetViewDay()->GetView() : NULL;
    if (!pView)
        return;
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    for (int i = 0; i < m_pResources->GetCount(); i++)
    {
        CQKVCalendarEventsPtr ptrDay = pView->RetrieveDayEvents(m_pResources->GetAt(i), dtDayDate);
        if (ptrDay)
            ptrEvents->Append(ptrDay);
    }
    ptrEvents->Sort(CompareEventsForView);
    OnPrePopulate(ptrEvents);
    for (int i = 0; i < ptrEvents->GetCount(); i++)
        AddEvent(ptrEvents->GetAt(i));
}

inline void CTestGroup::AdjustLayout(CDC* pDC, const CRect& rcGroup)
{
    m_rcHeader = CRect(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.top + m_nHeaderHeight);
    CRect rcEvents(rcGroup.left, m_rcHeader.bottom, rcGroup.right, rcGroup.bottom);
    m_rcGroup = rcGroup;
    for (int i = 0; i < m_arEvents.GetCount(); i++)
        m_arEvents.GetAt(i)->AdjustLayout(pDC, rcEvents, i);
}

inline void CTestGroup::FillHitTestEx(CTestHitTest* pHitTest)
{
    GetViewDay()->FillHitTestEx(pHitTest);
    pHitTest->pViewGroup = this;
}

inline CRect CTestGroup::GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& /*hitTest*/)
{
    int nTop = m_rcHeader.bottom;
    int nRow = (point.y - nTop) / 20;
    return CRect(m_rcGroup.left, nTop + nRow * 20, m_rcGroup.right, nTop + (nRow + 1) * 20);
}

inline void CTestDay::Populate(COleDateTime dtDayDate)
{
    SetDayDate(dtDayDate);
    m_arViewGroups.RemoveAll();
    if (!m_pView)
        return;
    OnPrePopulateDay();
    CQKVCalendarResources* pResources = GetResources();
    for (int i = 0; pResources && i < pResources->GetCount(); i++)
    {
        CTestGroup* pGroup = AddGroup();
        pGroup->AddResource(pResources->GetAt(i), TRUE);
        pGroup->Populate(m_dtDate);
    }
}

inline void CTestDay::AdjustLayout(CDC* pDC, const CRect& rcDay)
{
    CQKVCalendarViewDay::AdjustLayout(pDC, rcDay);
    m_rcHeader = CRect(rcDay.left, rcDay.top, rcDay.right, rcDay.top + 20);
    int nCount = m_arViewGroups.GetCount();
    for (int i = 0; i < nCount; i++)
    {
        int nLeft = rcDay.left + rcDay.Width() * i / nCount;
        int nRight = rcDay.left + rcDay.Width() * (i + 1) / nCount;
        m_arViewGroups.GetAt(i)->AdjustLayout(pDC, CRect(nLeft, m_rcHeader.bottom, nRight, rcDay.bottom));
    }
}

inline void CTestDay::FillHitTestEx(CTestHitTest* pHitTest)
{
    pHitTest->dt = m_dtDate;
    pHitTest->pViewDay = this;
    pHitTest->pViewGroup = NULL;
    pHitTest->pViewEvent = NULL;
    pHitTest->uHitCode = 0;
}
} // namespace calendar_test
