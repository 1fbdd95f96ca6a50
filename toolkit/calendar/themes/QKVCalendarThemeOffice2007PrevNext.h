// The previous and next appointment buttons of the Office 2007 theme: two tall buttons at the left and
// right edges of a view that shows no event, leading to the nearest earlier and later day with events.
// The buttons answer from a window of per-day flags around the shown dates (has events, has none,
// not known) and fill the unknown days in the background, a few provider queries per timer tick, until
// a day with events turns up in each direction. Event changes make the days they touch unknown again.
#pragma once

#include "calendar/themes/QKVCalendarThemeOffice2007.h"

class CQKVCalendarResources;
class CQKVCalendarView;

class CQKVCalendarThemeOffice2007::CTOPrevNextEventButton : public virtual CQKVCalendarThemePart
{
public:
    CTOPrevNextEventButton();

    // 23 x 172; 34 high in an area under 242 high; none in one under 35 high or 47 wide.
    static CSize CalcButtonSize(const CRect& rc);

    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rc);
    // The face stretched over the rectangle, the arrow, and the caption turned upwards when it fits.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    // The hit code of the button at the point (the cursor for NULL); 0 elsewhere.
    virtual int HitTest(const CPoint* pPoint);
    virtual CRect GetButtonRect() { return m_bVisible ? m_rcRect : CRect(0, 0, 0, 0); }

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    void Serialize(CArchive& /*ar*/) override {}
    void DoPropExchange(CQKVPropExchange* /*pPX*/) override {}
    using CQKVCalendarThemePart::Draw;

    CQKVCalendarThemeIntValue m_nImageID;
    CQKVCalendarThemeRectValue m_rcSizingMargins;
    CThemeFontColorSetValue m_fcsetText;
    CQKVPaintManagerColor m_clrDisabledText;
    CQKVCalendarThemeStringValue m_strText;

    BOOL m_bPrev;
    CRect m_rcRect;
    BOOL m_bHot;
    BOOL m_bDisabled;
    BOOL m_bVisible;
};

class CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons : public virtual CQKVCalendarThemePart
{
public:
    // One state per day: 1 has events, -1 has none, 0 not known; a window around the shown dates.
    class CDaysMap : public CArray<signed char, signed char>
    {
    public:
        CDaysMap();
        int GetFirstDay() const { return m_nFirstDay; }
        int GetLastDay() const { return m_nFirstDay + (int)GetSize() - 1; }
        // Grows the window (up to its maximum) when the day lies near or beyond its ends.
        void EnsureDay(int nDay);
        // Moves the window so that its centre is the day, unless the day is near the centre already.
        void CentreOn(int nDay);
        int GetDayState(int nDay);
        void SetDayState(int nDay, int nState);
        // nTo <= 0: to the window's end. Days outside the window are left alone.
        void SetRange(int nFrom, int nTo, int nState);
        // Every state unknown, nSize (at least 3) days around the old centre, no further growing.
        int Reset(int nSize);

    protected:
        // Resizes to nNewSize days starting at nNewFirst, keeping the states that stay inside.
        void Move(int nNewFirst, int nNewSize);

        int m_nFirstDay;
        int m_nMaxSize;
    };

    CTOPrevNextEventButtons();
    virtual ~CTOPrevNextEventButtons();

    virtual CQKVCalendarThemePart* GetPrevEventButton() { return m_pPrevButton; }
    virtual CTOPrevNextEventButton* GetPrevEventButtonX() { return m_pPrevButton; }
    virtual void SetPrevEventButton(CTOPrevNextEventButton* pButton);
    virtual CQKVCalendarThemePart* GetNextEventButton() { return m_pNextButton; }
    virtual CTOPrevNextEventButton* GetNextEventButtonX() { return m_pNextButton; }
    virtual void SetNextEventButton(CTOPrevNextEventButton* pButton);
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rc);
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    virtual int HitTest(const CPoint* pPoint);
    virtual BOOL IsShowButtons();
    virtual BOOL HasVisibleEvents();
    // The nearest earlier (later) day with events; FALSE when none is known yet (a search starts for
    // unknown days) or there is none in the window. pdtDay may be NULL.
    virtual BOOL GetPrevEventDay(COleDateTime* pdtDay);
    virtual BOOL GetNextEventDay(COleDateTime* pdtDay);
    virtual void UpdateButtons();
    virtual void ResetDaysMap(int nSize);
    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam);

    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    BOOL OnTimer(UINT_PTR nIDEvent) override;
    void OnBeforeDestroy() override;
    using CQKVCalendarThemePart::Draw;

    CDaysMap& GetDaysMap() { return m_mapDays; }
    UINT GetSearchTimerID() const { return m_uTimerID; }
    BOOL IsSearching() const { return m_bPrevSearch || m_bNextSearch; }

protected:
    void StartSearchTimer();
    void KillSearchTimer();
    // The day's known state, or the provider's answer stored in the map (pbAsked says which).
    BOOL IsDayHasEvents(int nDay, BOOL* pbAsked, BOOL bForce);
    CQKVCalendarResources* GetSearchResources();
    CQKVCalendarView* GetActiveView();
    // One direction of a search step; FALSE when it found nothing.
    BOOL SearchStep(BOOL bPrev);

    CTOPrevNextEventButton* m_pPrevButton;
    CTOPrevNextEventButton* m_pNextButton;

public:
    CQKVCalendarThemeBOOLValue m_bHideButtons;
    CQKVCalendarThemeIntValue m_nSearchTimerPeriod;
    CQKVCalendarThemeIntValue m_nQueriesPerStep;
    CQKVCalendarThemeBOOLValue m_bUseViewResources;

protected:
    UINT m_uTimerID;
    int m_nPrevSearchDay;
    int m_nNextSearchDay;
    BOOL m_bPrevSearch;
    BOOL m_bNextSearch;
    CRect m_rcLayout;
    CDaysMap m_mapDays;
    QKV_DECLARE_NOTIFY_SINK(CTOPrevNextEventButtons, m_Sink);
};

// The Office 2007 theme's buttons part; NULL for any other theme or none.
CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons* QKVGetPrevNextEventButtonsPart(CQKVCalendarTheme* pTheme);
