// The multiple-schedules samples of the application object: two people's schedules in one memory file
// side by side, and a resources manager with four schedules shown as three resources.
#include "CalendarResourcesDlg.h"
#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "DunmarrowDoc.h"
#include "DunmarrowView.h"
#include "SampleData.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"

namespace
{
// The sample people (first names only).
const TCHAR kFirstPerson[] = _T("Harriet");
const TCHAR kSecondPerson[] = _T("Oswin");
const TCHAR kThirdPerson[] = _T("Maelle");
const TCHAR kXmlFormat[] = _T("Provider=XML;Data Source='%s';");

UINT ScheduleID(CQKVCalendarSchedules* pSchedules, int nIndex)
{
    CQKVCalendarSchedule* pSchedule = nIndex < pSchedules->GetCount() ? pSchedules->GetAt(nIndex) : NULL;
    return pSchedule ? pSchedule->GetID() : 0;
}

// A resource of the control showing one provider's schedules.
CQKVCalendarResource* NewResource(CQKVCalendarControl* pControl, LPCTSTR lpszName, CQKVCalendarData* pData,
                                  BOOL bCloseWithIt, std::initializer_list<UINT> scheduleIDs)
{
    CQKVCalendarResource* pResource = new CQKVCalendarResource(pControl);
    pResource->SetName(lpszName);
    pResource->SetDataProvider(pData, bCloseWithIt);
    for (UINT uID : scheduleIDs)
        pResource->GetScheduleIDs()->Add(uID);
    return pResource;
}

// The samples put other schedules in place of the calendar: what it shows is saved first (one kept only
// in memory may get a file), or the user stays with it.
BOOL LeaveCalendar(CDunmarrowView* pView)
{
    CDunmarrowDoc* pDoc = pView->GetDocument();
    return !pDoc || (pDoc->SettleChanges(TRUE) && pDoc->SaveProvidersOrAsk(FALSE));
}

// The calendar shows a sample, not the document's file: opening that file again must read it.
void ShowSampleTitle(CDunmarrowView* pView, LPCTSTR lpszTitle)
{
    if (CDocument* pDoc = pView->GetDocument())
    {
        pDoc->ClearPathName();
        pDoc->CDocument::SetTitle(lpszTitle);
    }
}

// A sample file that exists but could not be read is the user's to mend: it is not made anew.
void ReportUnreadableSample(LPCTSTR lpszFile)
{
    CString strText;
    strText.Format(_T("The events data file is empty or corrupted: \n'%s'\nIt is left as it is."), lpszFile);
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

// A sample file that could not be made (a folder that cannot be written): the calendar stays as it was,
// rather than showing a calendar that could never be saved.
void ReportUncreatableSample(LPCTSTR lpszFile, const CString& strReason)
{
    CString strText;
    strText.Format(_T("The sample file could not be created:\n'%s'\n%s"), lpszFile, (LPCTSTR)strReason);
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}
}   // namespace

// The "multiple schedules (simple)" sample: a calendar file beside the program with two people's schedules,
// shown side by side, the second person eight hours ahead. A new file gets the two schedules; the
// sample events replace the file's own only when the user says so twice.
void CDunmarrowApp::OnLoadMultiSchedulesSimple()
{
    CDunmarrowView* pView = GetDunmarrowView();
    if (!pView || !LeaveCalendar(pView))
        return;
    CQKVCalendarControl* pControl = &pView->GetCustomCalendar();
    // The path is quoted (a quote in it doubled), so that a folder with ';' or '=' still names the file.
    const CString strFile = GetModulePath() + _T("CalendarMultipleSchedulesSample.qkv_cal");
    CQKVCalendarData* pData =
        CreateDataProviderFromConnectionString(CDataProvidersOptions::MakeConnectionString(kXmlFormat, strFile));
    if (!pData)
        return;
    if (!FileExists(strFile))
    {
        if (!pData->Create())
        {
            ReportUncreatableSample(strFile, GetProviderErrorText(pData, _T("The file could not be written.")));
            pData->InternalRelease();
            return;
        }
    }
    else if (!pData->Open())
    {
        ReportUnreadableSample(strFile);
        pData->InternalRelease();
        return;
    }

    CQKVCalendarSchedules* pSchedules = pData->GetSchedules();
    if (pSchedules)
    {
        if (pSchedules->GetCount() == 0)
        {
            pSchedules->AddNewSchedule(kFirstPerson);
            pSchedules->AddNewSchedule(kSecondPerson);
        }
        const UINT uFirst = ScheduleID(pSchedules, 0), uSecond = ScheduleID(pSchedules, 1);
        // Asked while the calendar before is still in place, so that the date picker goes on showing what the
        // calendar shows; the sample takes its place after the answers.
        BOOL bReplace = AfxMessageBox(_T("Would You like to add default test events set?"), MB_YESNO) == IDYES;
        if (bReplace)
        {
            // The file's own events go only when the user says so.
            CQKVCalendarEventsPtr ptrEvents = pData->GetAllEvents();
            if (ptrEvents && ptrEvents->GetCount() > 0)
                bReplace = AfxMessageBox(_T("The sample file already holds events.\nWould You like to replace them ")
                                         _T("with the default test events set?"), MB_YESNO) == IDYES;
        }
        CQKVCalendarResources resources;
        resources.Add(NewResource(pControl, kFirstPerson, pData, TRUE, {uFirst}));
        resources.Add(NewResource(pControl, CString(kSecondPerson) + _T(" (TimeZone: +8)"), pData, FALSE, {uSecond}));
        pControl->SetResources(&resources);
        m_bResourcesManagerShown = FALSE;
        if (bReplace)
        {
            pData->RemoveAllEvents();
            AddSampleEvents(pData, COleDateTimeSpan(0, 0, 0, 0), uFirst);
            AddSampleEvents(pData, COleDateTimeSpan(0, 8, 0, 0), uSecond);
            if (!pData->Save())
                AfxMessageBox(_T("Memory data provider cannot save document"), MB_OK);
        }
        pControl->Populate();
        pControl->RedrawControl(FALSE);
        ShowSampleTitle(pView, _T("Multiple Schedules sample N1"));
    }
    pData->InternalRelease();
}

// The "multiple schedules (extended)" sample: one calendar file beside the program with four schedules,
// shown through the resources manager as two people and the two rooms together in one column. Running
// it again reuses the provider and resources rather than adding more (two providers on one file would
// both save at exit, the stale one last); a sample file that exists but cannot be read is reported and
// left alone, and one that cannot be created is reported (the calendar stays as it was).
void CDunmarrowApp::OnLoadMultiSchedulesExtended()
{
    CDunmarrowView* pView = GetDunmarrowView();
    if (!pView || !LeaveCalendar(pView))
        return;
    if (!m_pResourcesManager)
        m_pResourcesManager = new CQKVCalendarResourcesManager();
    CQKVCalendarResourcesManager* pManager = m_pResourcesManager;

    // A second run reuses the provider and the three resources instead of adding more of each: two
    // providers on one file would both save at exit, the stale one last.
    const CString strFile = GetModulePath() + _T("CalendarMultipleSchedulesExt.qkv_cal");
    CString strConnection = CDataProvidersOptions::MakeConnectionString(kXmlFormat, strFile);
    int nProvider = -1;
    if (!pManager->FindDataProvider(strConnection, &nProvider))
    {
        const BOOL bExists = FileExists(strFile);
        if (!pManager->AddDataProvider(strConnection, (bExists ? 0 : qkvCalendarDPF_CreateIfNotExists) |
                                                          qkvCalendarDPF_SaveOnDestroy | qkvCalendarDPF_CloseOnDestroy))
        {
            // The manager keeps a calendar that did not open; the next run would reuse it closed.
            if (pManager->FindDataProvider(strConnection, &nProvider))
                pManager->RemoveDataProvider(nProvider);
            if (bExists)
                ReportUnreadableSample(strFile);
            else
                ReportUncreatableSample(strFile, pManager->GetLastErrorText());
            return;
        }
        pManager->FindDataProvider(strConnection, &nProvider);
    }
    CQKVCalendarData* pData = pManager->GetDataProvider(nProvider);
    CQKVCalendarSchedules* pSchedules = pData ? pData->GetSchedules() : NULL;
    if (!pSchedules)
        return;
    if (pSchedules->GetCount() == 0)
    {
        for (LPCTSTR lpszName : {kFirstPerson, kThirdPerson, _T("Conference Room N1"), _T("Conference Room N2")})
            pSchedules->AddNewSchedule(lpszName);
    }

    struct
    {
        LPCTSTR lpszName;
        BOOL bGenerateName;
        std::initializer_list<int> schedules;
    } const kResources[] = {
        {kFirstPerson, TRUE, {0}}, {kThirdPerson, TRUE, {1}}, {_T("Rooms"), FALSE, {2, 3}}};
    for (const auto& entry : kResources)
    {
        CQKVCalendarResourceDescription* pDescription = NULL;
        for (int i = 0; i < pManager->GetResourcesCount() && !pDescription; i++)
        {
            CQKVCalendarResourceDescription* pCandidate = pManager->GetResource(i);
            CQKVCalendarResource* pResource = pCandidate ? (CQKVCalendarResource*)pCandidate->m_ptrResource : NULL;
            if (pResource && pResource->GetDataProvider() == pData && pResource->GetName() == entry.lpszName)
                pDescription = pCandidate;
        }
        if (!pDescription)
        {
            if (!pManager->AddResource(entry.lpszName, TRUE))
                continue;
            pDescription = pManager->GetResource(pManager->GetResourcesCount() - 1);
            CQKVCalendarResource* pResource = pDescription ? (CQKVCalendarResource*)pDescription->m_ptrResource : NULL;
            if (!pResource)
                continue;
            pResource->SetDataProvider(pData, FALSE);
            for (int nSchedule : entry.schedules)
                pResource->GetScheduleIDs()->Add(ScheduleID(pSchedules, nSchedule));
        }
        pDescription->m_bEnabled = TRUE;
        pDescription->m_bGenerateName = entry.bGenerateName;
    }

    pManager->SaveConfiguration(GetModulePath() + _T("CalendarMultipleSchedulesSample.xml"));
    ApplyResourcesManager(pView);
    ShowSampleTitle(pView, _T("Multiple Schedules sample N2"));
}

void CDunmarrowApp::ApplyResourcesManager(CDunmarrowView* pView)
{
    CQKVCalendarControl* pControl = &pView->GetCustomCalendar();
    m_pResourcesManager->ApplyToCalendar(pControl);
    pControl->Populate();
    pControl->RedrawControl(FALSE);
    m_bResourcesManagerShown = TRUE;
}

void CDunmarrowApp::OnMultiSchedulesConfiguration()
{
    CDunmarrowView* pView = GetDunmarrowView();
    if (!pView)
        return;
    const CString strFile = GetModulePath() + _T("CalendarMultiResourcesConfigCustom.xml");
    if (!m_pResourcesManager)
    {
        m_pResourcesManager = new CQKVCalendarResourcesManager();
        // An unreadable or missing file leaves the manager empty.
        m_pResourcesManager->LoadConfiguration(strFile);
    }
    CCalendarResourcesDlg dlg(m_pResourcesManager, pView);
    // Nothing is written or shown before the calendar is let go; Cancel there takes the dialog's changes
    // back as the dialog's own Cancel does.
    const BOOL bOK = dlg.DoModal() == IDOK;
    if (!bOK || !LeaveCalendar(pView))
    {
        if (bOK)
            dlg.Revert();
        // The manager came back with new provider objects: a calendar showing the old ones takes them again.
        if (dlg.HasChanged() && m_bResourcesManagerShown)
            ApplyResourcesManager(pView);
        return;
    }
    m_pResourcesManager->SaveConfiguration(strFile);
    ApplyResourcesManager(pView);
    ShowSampleTitle(pView, _T("Multiple Schedules configuration: ") + strFile);
}
