// Cut, copy and paste of events through the clipboard format "QKVCalendar_CF_Event": a binary
// property-exchange stream of the version, the locale, the copy flags and the events, each after the
// connection string of its provider.
#include "calendar/views/QKVCalendarView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/FrameworkRes.h>
#include <framework/File.h>
#include <framework/OleData.h>

#include <cmath>

namespace
{
const long nClipboardVersion = 2;
const UINT nClipboardAllocFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;
// Ten seconds in days: a paste time this close after a step boundary stays on that step.
const double dPasteSlack = 0.00011574074074074073;

// The day whose groups paste targets are looked for in: the selection begin's, else the first.
CQKVCalendarViewDay* GetPasteTargetDay(CQKVCalendarView* pView)
{
    COleDateTime dtBegin;
    if (pView->GetSelection(&dtBegin))
        return pView->GetViewDayByDate(dtBegin);
    return pView->GetViewDay_(0);
}
} // namespace

CLIPFORMAT CQKVCalendarView::GetClipboardFormat()
{
    return (CLIPFORMAT)::RegisterClipboardFormat(_T("QKVCalendar_CF_Event"));
}

CString CQKVCalendarView::RemovePasswordKeys(LPCTSTR pcszConnectionString)
{
    CString strSource(pcszConnectionString);
    CString strResult;
    BOOL bFirst = TRUE;
    int nStart = 0;
    while (nStart <= strSource.GetLength())
    {
        int nEnd = strSource.Find(_T(';'), nStart);
        if (nEnd < 0)
            nEnd = strSource.GetLength();
        CString strPart = strSource.Mid(nStart, nEnd - nStart);
        int nEqual = strPart.Find(_T('='));
        CString strKey = nEqual >= 0 ? strPart.Left(nEqual) : CString();
        strKey.Trim();
        strKey.MakeLower();
        if (strKey.Find(_T("password")) < 0 && strKey != _T("pwd"))
        {
            if (!bFirst)
                strResult += _T(";");
            strResult += strPart;
            bFirst = FALSE;
        }
        nStart = nEnd + 1;
    }
    return strResult;
}

// ------------------------------------------------------------------------------------------------
// Paste targets

CQKVCalendarData* CQKVCalendarView::GetSelectedDataProvider(UINT* pScheduleID)
{
    COleDateTime dtBegin;
    int nGroupIndex = 0;
    if (!GetSelection(&dtBegin, NULL, NULL, &nGroupIndex))
        return NULL;
    CQKVCalendarViewDay* pDay = GetViewDayByDate(dtBegin);
    if (!pDay || nGroupIndex < 0 || nGroupIndex >= pDay->GetViewGroupsCount())
        return NULL;
    CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(nGroupIndex);
    if (!pGroup)
        return NULL;
    if (pScheduleID)
        *pScheduleID = pGroup->GetScheduleID();
    return pGroup->GetDataProvider();
}

CQKVCalendarData* CQKVCalendarView::FindDataProvider(LPCTSTR pcszConnectionString, BOOL bCaseInsensitive)
{
    CQKVCalendarViewDay* pDay = GetPasteTargetDay(this);
    CString strWanted = RemovePasswordKeys(pcszConnectionString);
    for (int i = 0; pDay && i < pDay->GetViewGroupsCount(); i++)
    {
        CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(i);
        CQKVCalendarData* pProvider = pGroup ? pGroup->GetDataProvider() : NULL;
        if (!pProvider)
            continue;
        CString strHas = RemovePasswordKeys(pProvider->GetConnectionString());
        if (bCaseInsensitive ? strHas.CompareNoCase(strWanted) == 0 : strHas.Compare(strWanted) == 0)
            return pProvider;
    }
    return NULL;
}

BOOL CQKVCalendarView::IsScheduleShown(CQKVCalendarData* pDataProvider, UINT nScheduleID)
{
    CQKVCalendarViewDay* pDay = GetPasteTargetDay(this);
    for (int i = 0; pDay && i < pDay->GetViewGroupsCount(); i++)
    {
        CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(i);
        CQKVCalendarResources* pResources = pGroup ? pGroup->GetResources() : NULL;
        for (int j = 0; pResources && j < pResources->GetCount(); j++)
        {
            CQKVCalendarResource* pResource = pResources->GetAt(j);
            if (pResource && pResource->GetDataProvider() == pDataProvider &&
                pResource->ExistsScheduleID(nScheduleID, TRUE))
                return TRUE;
        }
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Availability

BOOL CQKVCalendarView::IsEditCommandEnabled(UINT nID)
{
    CWnd* pEditor = GetSubjectEditor();
    HWND hEditor = pEditor ? pEditor->GetSafeHwnd() : NULL;
    if (!hEditor || ::GetFocus() != hEditor)
        return FALSE;
    TCHAR szClass[16] = {};
    ::GetClassName(hEditor, szClass, 16);
    if (lstrcmpi(szClass, _T("Edit")) != 0)
        return FALSE;
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessage(hEditor, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    switch (nID)
    {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        return dwStart != dwEnd;
    case ID_EDIT_PASTE:
        return ::IsClipboardFormatAvailable(CF_TEXT);
    case ID_EDIT_UNDO:
        return (BOOL)::SendMessage(hEditor, EM_CANUNDO, 0, 0);
    }
    return FALSE;
}

BOOL CQKVCalendarView::CanCut()
{
    if (IsEditingSubject() && GetSubjectEditor())
        return IsEditCommandEnabled(ID_EDIT_CUT);
    return HasSelectedViewEvent();
}

BOOL CQKVCalendarView::CanCopy()
{
    if (IsEditingSubject() && GetSubjectEditor())
        return IsEditCommandEnabled(ID_EDIT_COPY);
    return HasSelectedViewEvent();
}

BOOL CQKVCalendarView::CanPaste()
{
    if (!GetSelection())
        return FALSE;
    if (IsEditingSubject() && GetSubjectEditor())
        return IsEditCommandEnabled(ID_EDIT_PASTE);
    return ::IsClipboardFormatAvailable(GetClipboardFormat());
}

// ------------------------------------------------------------------------------------------------
// Writing

// Writes events in the clipboard format: version, locale, copy flags, then each event with its provider's
// connection string (passwords removed) so that a paste can return it to its own provider. The memory is
// shrunk to the written length; any failure gives NULL and nothing is put on the clipboard.
HGLOBAL CQKVCalendarView::WriteClipboardData(CQKVCalendarEvents* pEvents, DWORD dwCopyFlags)
{
    int nCount = pEvents ? pEvents->GetCount() : 0;
    HGLOBAL hData = NULL;
    try
    {
        CSharedFile file(nClipboardAllocFlags, 4096);
        {
            CArchive ar(&file, CArchive::store, 4096);
            CQKVPropExchangeArchive px(ar);
            long nVersion = nClipboardVersion;
            QKVExchangeLong(&px, _T("Version"), nVersion, 0);
            px.ExchangeLocale();
            QKVExchangeLong(&px, _T("CopyFlags"), dwCopyFlags, 0);

            CQKVPropExchangeSection secEvents(px.GetSection(_T("Events")));
            CQKVPropExchangeEnumeratorPtr pEnum(secEvents->GetEnumerator(_T("Event")));
            POSITION pos = pEnum->GetPosition((DWORD)nCount);
            for (int i = 0; pos && i < nCount; i++)
            {
                CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
                CQKVPropExchangeSection secEvent(pEnum->GetNext(pos));
                CQKVCalendarData* pProvider = pEvent->GetDataProvider();
                // Passwords never leave the program.
                CString strConnection = pProvider ? RemovePasswordKeys(pProvider->GetConnectionString()) : CString();
                QKVExchangeString(secEvent, _T("DataProvider_ConnectionString"), strConnection, _T(""));
                pEvent->DoPropExchange(secEvent);
            }
            ar.Close();
        }
        SIZE_T nLength = (SIZE_T)file.GetLength();
        hData = file.Detach();
        if (!hData)
            return NULL;
        HGLOBAL hShrunk = ::GlobalReAlloc(hData, nLength, nClipboardAllocFlags);
        if (!hShrunk)
        {
            ::GlobalFree(hData);
            return NULL;
        }
        hData = hShrunk;
    }
    catch (CException* e)
    {
        e->Delete();
        if (hData)
            ::GlobalFree(hData);
        return NULL;
    }
    return hData;
}

COleDataSource* CQKVCalendarView::CopyToClipboard(DWORD dwCopyFlags)
{
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrSelected = GetSelectedEvents();
    if (!ptrSelected || ptrSelected->GetCount() == 0)
        return NULL;
    // Only view events with a data event are written: the count must say as much.
    CQKVCalendarEvents events;
    for (int i = 0; i < ptrSelected->GetCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = ptrSelected->GetAt(i);
        if (pViewEvent && pViewEvent->GetEvent())
            events.Add(pViewEvent->GetEvent(), TRUE);
    }
    if (events.GetCount() == 0)
        return NULL;

    HGLOBAL hData = WriteClipboardData(&events, dwCopyFlags);
    if (!hData)
        return NULL;
    COleDataSource* pSource = new COleDataSource();
    pSource->CacheGlobalData(GetClipboardFormat(), hData);
    return pSource;
}

// ------------------------------------------------------------------------------------------------
// Reading

// Reads back the events put on the clipboard by this or another running copy. An event returns to the
// provider its connection string names when this view shows it, else it goes to the selected provider and
// schedule; a different format version or any failure pastes nothing rather than part of the events.
CQKVSmartPtrInternalT<CQKVCalendarEvents> CQKVCalendarView::ReadEventsFromClipboard(COleDataObject* pDataObject,
                                                                                     DWORD* pdwCopyFlags)
{
    typedef CQKVSmartPtrInternalT<CQKVCalendarEvents> CEventsPtr;
    CLIPFORMAT cf = GetClipboardFormat();
    if (!pDataObject || !pDataObject->IsDataAvailable(cf))
        return CEventsPtr();
    HGLOBAL hData = pDataObject->GetGlobalData(cf);
    if (!hData)
        return CEventsPtr();

    UINT uDefaultScheduleID = 0;
    CQKVCalendarData* pDefaultProvider = GetSelectedDataProvider(&uDefaultScheduleID);

    CEventsPtr ptrEvents(new CQKVCalendarEvents());
    DWORD dwCopyFlags = 0;
    // The data comes from any program: whatever it throws, nothing is pasted.
    try
    {
        CSharedFile file(nClipboardAllocFlags, 4096);
        file.SetHandle(hData, FALSE);
        hData = NULL;
        CArchive ar(&file, CArchive::load, 4096);
        CQKVPropExchangeArchive px(ar);
        long nVersion = 0;
        QKVExchangeLong(&px, _T("Version"), nVersion, 0);
        // Read, not adopted: another program's locale must not change this one's saved texts.
        long nLocale = -1;
        QKVExchangeLong(&px, _T("Locale"), nLocale, -1);
        QKVExchangeLong(&px, _T("CopyFlags"), dwCopyFlags, 0);
        if (nVersion != nClipboardVersion)
            return CEventsPtr();

        CQKVPropExchangeSection secEvents(px.GetSection(_T("Events")));
        CQKVPropExchangeEnumeratorPtr pEnum(secEvents->GetEnumerator(_T("Event")));
        POSITION pos = pEnum->GetPosition(0);
        while (pos)
        {
            CQKVPropExchangeSection secEvent(pEnum->GetNext(pos));
            CString strConnection;
            QKVExchangeString(secEvent, _T("DataProvider_ConnectionString"), strConnection, _T(""));
            CQKVCalendarData* pOwnProvider = strConnection.IsEmpty() ? NULL : FindDataProvider(strConnection, TRUE);
            CQKVCalendarData* pProvider = pOwnProvider ? pOwnProvider : pDefaultProvider;
            CQKVCalendarEventPtr ptrEvent = pProvider ? pProvider->CreateNewEvent() : CQKVCalendarEventPtr();
            if (!ptrEvent)
                return CEventsPtr();
            ptrEvent->DoPropExchange(secEvent);
            if (!pOwnProvider || !IsScheduleShown(pOwnProvider, ptrEvent->GetScheduleID()))
                ptrEvent->SetScheduleID(uDefaultScheduleID);
            ptrEvents->Add(ptrEvent, TRUE);
        }
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        if (hData)
            ::GlobalFree(hData);
        return CEventsPtr();
    }
    catch (...)
    {
        if (hData)
            ::GlobalFree(hData);
        return CEventsPtr();
    }
    if (pdwCopyFlags)
        *pdwCopyFlags = dwCopyFlags;
    return ptrEvents;
}

// ------------------------------------------------------------------------------------------------
// Commands

BOOL CQKVCalendarView::Cut()
{
    return CopyOrCut(TRUE);
}

BOOL CQKVCalendarView::Copy()
{
    return CopyOrCut(FALSE);
}

// Copy or cut: the subject editor's text while one is open, else the selected events, if the application
// does not veto it. Cut events are deleted only after the clipboard accepted them, so that nothing is lost
// when it is not available.
BOOL CQKVCalendarView::CopyOrCut(BOOL bCut)
{
    if (IsEditingSubject() && GetSubjectEditor())
    {
        if (!(bCut ? CanCut() : CanCopy()))
            return FALSE;
        GetSubjectEditor()->SendMessage(bCut ? WM_CUT : WM_COPY);
        return TRUE;
    }
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrSelected = GetSelectedEvents();
    if (!ptrSelected || ptrSelected->GetCount() == 0)
        return FALSE;
    QKV_EDIT_OPERATION_PARAMS params = {bCut ? qkvCalendarEO_Cut : qkvCalendarEO_Copy, ptrSelected};
    if (AskBeforeEditOperation(&params))
        return FALSE;
    COleDataSource* pSource = CopyToClipboard(bCut ? 7 : 0);
    if (!pSource)
        return FALSE;
    // Cut events go only once the clipboard holds them.
    if (!pSource->SetClipboard())
    {
        pSource->InternalRelease();
        return FALSE;
    }
    if (!bCut)
        return TRUE;
    for (int i = 0; i < ptrSelected->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = ptrSelected->GetAt(i) ? ptrSelected->GetAt(i)->GetEvent() : NULL;
        CQKVCalendarData* pProvider = pEvent ? pEvent->GetDataProvider() : NULL;
        if (pProvider)
            pProvider->DeleteEvent(pEvent);
    }
    if (m_pControl)
        m_pControl->Populate();
    return TRUE;
}

// Pastes the events on the clipboard at the start of the view's selection (or text into an open subject
// editor). All events move by the same offset, that of the first one, rounded to the view's cells, so a
// copied group keeps its shape. A copied occurrence comes back as a changed occurrence of its series
// where the clipboard says so, else as a plain event; the application may take any event over first.
// Cut events leave the clipboard only when every one of them was stored, so nothing cut is lost.
BOOL CQKVCalendarView::Paste()
{
    if (IsEditingSubject() && GetSubjectEditor())
    {
        if (!CanPaste())
            return FALSE;
        GetSubjectEditor()->SendMessage(WM_PASTE);
        return TRUE;
    }
    COleDateTime dtBegin, dtEnd;
    COleDateTimeSpan spResolution;
    if (!GetSelection(&dtBegin, &dtEnd, NULL, NULL, &spResolution))
        return FALSE;
    COleDateTime dtPaste = dtBegin < dtEnd ? dtBegin : dtEnd;

    COleDataObject data;
    if (!data.AttachClipboard())
        return FALSE;
    DWORD dwCopyFlags = 0;
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrEvents = ReadEventsFromClipboard(&data, &dwCopyFlags);
    data.Release();
    if (!ptrEvents || !m_pControl)
        return FALSE;
    CReactOnDataChangesOff reactOff(m_pControl);

    BOOL bAllStored = TRUE;
    COleDateTimeSpan spOffset(0.0);
    for (int i = 0; i < ptrEvents->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
        BOOL bSeries = FALSE;
        if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence && (dwCopyFlags & 1))
            bSeries = pEvent->MakeAsRException();
        else
            pEvent->RemoveRecurrence();
        if (bSeries && (dwCopyFlags & 2))
        {
            bSeries = pEvent->RetrieveRecurrencePattern() != NULL;
            if (!bSeries)
                pEvent->RemoveRecurrence();
        }

        if (i == 0)
        {
            double dDays = (double)(dtPaste - pEvent->GetStartTime());
            dDays += dDays < 0 ? -0.5 / 86400.0 : 0.5 / 86400.0;
            double dStep = (double)spResolution;
            if (dStep > 0)
            {
                double dSteps = std::trunc(dDays / dStep);
                if (dDays > 0 && dDays - dSteps * dStep > dPasteSlack)
                    dSteps += 1;
                spOffset = COleDateTimeSpan(dSteps * dStep);
            }
            else
            {
                spOffset = COleDateTimeSpan(dDays);
            }
        }
        pEvent->MoveEvent(pEvent->GetStartTime() + spOffset);

        if (OnBeforePasteEvent(pEvent, bSeries))
            continue;
        CQKVCalendarData* pProvider = pEvent->GetDataProvider();
        BOOL bStored = pProvider && (bSeries ? pProvider->ChangeEvent(pEvent) : pProvider->AddEvent(pEvent));
        bAllStored = bAllStored && bStored;
    }

    // Cut events are pasted once, but only when all of them arrived.
    if ((dwCopyFlags & 4) && bAllStored && ::OpenClipboard(NULL))
    {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    m_pControl->Populate();
    return bAllStored;
}
