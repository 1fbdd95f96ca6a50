// Shared fixtures of the date-picker tests: a picker on a visible, never activated host with the clock
// and the locale pinned, mouse and key helpers that find day cells by date, a recorder of the WM_NOTIFY
// messages the picker sends its owner, and a scope that holds keys down in the thread's keyboard state.
#pragma once

#include "calendar/calendar_view_support.h"

#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerDaysCollection.h"
#include "datepicker/QKVDatePickerItems.h"
#include "datepicker/QKVDatePickerList.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <functional>
#include <vector>

namespace datepicker_test
{
using calendar_test::CClockScope;
using calendar_test::CDib;
using calendar_test::CLocaleScope;
using calendar_test::CNotificationRecorder;
using calendar_test::DT;

const LCID LCID_EN_US = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// A host that records the WM_NOTIFY codes it receives (and the button id of -50).
class CNotifyHost : public CWnd
{
public:
    CNotifyHost(int cx, int cy)
    {
        CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("host"), WS_POPUP | WS_VISIBLE, 0, 0,
                 cx, cy, NULL, NULL);
    }
    ~CNotifyHost()
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY)
        {
            NMHDR* pHdr = (NMHDR*)lParam;
            m_arCodes.push_back((int)pHdr->code);
            if ((int)pHdr->code == QKV_DPN_BUTTONCLICKED)
                m_nLastButton = ((QKV_NM_DATEPICKER_BUTTON*)lParam)->nID;
            if (m_pfnOnNotify)
                m_pfnOnNotify((int)pHdr->code);
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }

    std::vector<int> m_arCodes;
    int m_nLastButton = 0;
    std::function<void(int)> m_pfnOnNotify;
};

// A picker that shows its cached picture, its mouse mode and timer, and the codes its modal loop ends with.
class CTestPicker : public CQKVDatePickerControl
{
public:
    void EndModalLoop(int nResult) override
    {
        m_arModalEnds.push_back(nResult);
        CQKVDatePickerControl::EndModalLoop(nResult);
    }
    // The cached picture, copied into a DIB (FALSE when there is none).
    BOOL CopyCache(CDib& dib)
    {
        if (!m_bmpCache.GetSafeHandle())
            return FALSE;
        CDC dcSource;
        dcSource.CreateCompatibleDC(NULL);
        HGDIOBJ hOld = ::SelectObject(dcSource.GetSafeHdc(), m_bmpCache.GetSafeHandle());
        dib.DC()->BitBlt(0, 0, dib.m_cx, dib.m_cy, &dcSource, 0, 0, SRCCOPY);
        ::SelectObject(dcSource.GetSafeHdc(), hOld);
        return TRUE;
    }
    int GetMouseMode() const { return m_nMouseMode; }
    UINT_PTR GetTimerID() const { return m_nTimerID; }
    CQKVDatePickerList* GetList() const { return m_pListControl; }
    COleDateTime GetRangeAnchor() const { return m_dtFirstClicked; }

    std::vector<int> m_arModalEnds;
};

// The one host of every test's picker: clicks and keys give a picker the focus, which activates the
// host, and Wine takes seconds to destroy an activated window, so it is made once and destroyed once at
// the end of the program (through a test environment registered by SharedHostEnvironment).
inline CNotifyHost*& SharedHostPointer()
{
    static CNotifyHost* s_pHost = NULL;
    return s_pHost;
}
inline CNotifyHost* SharedHost()
{
    CNotifyHost*& pHost = SharedHostPointer();
    if (!pHost)
        pHost = new CNotifyHost(1600, 1000);
    pHost->m_arCodes.clear();
    pHost->m_nLastButton = 0;
    pHost->m_pfnOnNotify = nullptr;
    return pHost;
}
class CSharedHostEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        delete SharedHostPointer();
        SharedHostPointer() = NULL;
    }
};

// Holds keys down in this thread's keyboard state (GetKeyState) for its life.
class CKeysDown
{
public:
    explicit CKeysDown(std::initializer_list<int> keys)
    {
        ::GetKeyboardState(m_old);
        BYTE state[256];
        memcpy(state, m_old, sizeof(state));
        for (int nKey : keys)
            state[nKey] |= 0x80;
        ::SetKeyboardState(state);
    }
    ~CKeysDown() { ::SetKeyboardState(m_old); }

private:
    BYTE m_old[256];
};

// The day item of a date in the first month that draws it (or holds it, with bDrawnOnly FALSE).
inline CQKVDatePickerItemDay* FindDay(CQKVDatePickerControl& picker, const COleDateTime& dt, BOOL bDrawnOnly = TRUE)
{
    for (int m = 0; m < picker.GetMonthCount(); m++)
    {
        CQKVDatePickerItemMonth* pMonth = picker.GetMonth(m);
        for (int i = 0; i < pMonth->GetDayCount(); i++)
        {
            CQKVDatePickerItemDay* pDay = pMonth->GetDay(i);
            BOOL bOwnMonth = pDay->GetDate().GetMonth() == pMonth->GetMonth().GetMonth();
            if (pDay->GetDate() == dt && (bOwnMonth || !bDrawnOnly))
                return pDay;
        }
    }
    return NULL;
}

inline CPoint DayPoint(CQKVDatePickerControl& picker, const COleDateTime& dt)
{
    CQKVDatePickerItemDay* pDay = FindDay(picker, dt);
    return pDay ? pDay->GetRect().CenterPoint() : CPoint(-100, -100);
}

inline void Press(CWnd& wnd, CPoint pt, UINT nFlags = 0)
{
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | nFlags, MAKELPARAM(pt.x, pt.y));
}
inline void Move(CWnd& wnd, CPoint pt, UINT nFlags = MK_LBUTTON)
{
    wnd.SendMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(pt.x, pt.y));
}
inline void Release(CWnd& wnd, CPoint pt, UINT nFlags = 0)
{
    wnd.SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(pt.x, pt.y));
}
inline void Click(CWnd& wnd, CPoint pt, UINT nFlags = 0)
{
    Press(wnd, pt, nFlags);
    Release(wnd, pt, nFlags);
}
inline void Key(CWnd& wnd, UINT nKey)
{
    wnd.SendMessage(WM_KEYDOWN, nKey, 1);
}

// The selected runs as (first, last) dates.
inline std::vector<std::pair<COleDateTime, COleDateTime>> Runs(CQKVDatePickerControl& picker)
{
    std::vector<std::pair<COleDateTime, COleDateTime>> ar;
    CQKVDatePickerDaysCollection* pDays = picker.GetSelectedDays();
    for (int i = 0; i < pDays->GetSelectedBlocksCount(); i++)
    {
        CQKVDatePickerDaysCollection::SELECTED_BLOCK block = pDays->GetSelectedBlock(i);
        ar.push_back({COleDateTime((DATE)block.nDateBegin), COleDateTime((DATE)(block.nDateEnd - 1))});
    }
    return ar;
}

// The picker's picture as WM_PRINTCLIENT draws it.
inline void Print(CQKVDatePickerControl& picker, CDib& dib)
{
    picker.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT);
}

// A picker's client size that holds rows x columns months of the current paint manager, with the
// buttons and the border, plus extra pixels.
inline CSize RoomFor(CQKVDatePickerControl& picker, int nRows, int nCols, int nExtra = 0)
{
    CWindowDC dc(NULL);
    CSize szMonth = picker.GetPaintManager()->CalcMonthRect(&dc);
    CRect rcBorder(0, 0, 0, 0);
    picker.GetPaintManager()->DrawBorder(NULL, &picker, rcBorder, FALSE);
    CRect rcOne;
    picker.GetMinReqRect(&rcOne);
    int nButtons = rcOne.Height() - szMonth.cy + rcBorder.Height();
    return CSize(nCols * szMonth.cx - rcBorder.Width() + nExtra,
                 nRows * (szMonth.cy + 2) - rcBorder.Height() + nButtons + nExtra);
}
} // namespace datepicker_test
