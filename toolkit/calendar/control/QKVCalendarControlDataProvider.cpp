// How a control gets its data providers: from a provider object, a provider type, a connection string
// or a whole collection of resources.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"
#include "calendar/views/QKVCalendarView.h"

// Gives the control its data by filling its resource list and pointing the options at a provider.
// The ways in by type and by connection string create a provider and pass it to SetDataProvider,
// which wraps it in a single resource; SetResources takes a ready collection, and ApplyToCalendar
// builds one from enabled descriptions. Both paths drop the views' undo history before the list
// changes. SetDataProvider leaves AdviseToDataProvider to its two callers here.
void CQKVCalendarControl::SetDataProvider(CQKVCalendarData* pDataProvider, BOOL bCloseDataProviderWhenDestroy)
{
    if (m_pRemindersManager)
        m_pRemindersManager->Stop();
    if (m_pOptions)
        m_pOptions->SetDataProvider(pDataProvider);
    if (!m_pResourcesNf)
        return;
    ForgetUndoHistory();
    m_pResourcesNf->RemoveAll();
    CQKVCalendarResource* pResource = new CQKVCalendarResource(this);
    pResource->SetDataProvider(pDataProvider, bCloseDataProviderWhenDestroy);
    // FALSE hands the list the reference that came with new, so nothing is released here;
    // ApplyToCalendar passes TRUE for resources their descriptions still hold.
    m_pResourcesNf->Add(pResource, FALSE);
}

void CQKVCalendarControl::SetDataProviderByType(int eDataProviderType, LPCTSTR pcszConnectionString)
{
    if (CQKVCalendarData* pProvider = CreateDataProvider(eDataProviderType))
    {
        // A non-null string, even an empty one, is only passed to the provider; Open runs just for
        // the memory type with a null string.
        if (pcszConnectionString)
            pProvider->SetConnectionString(pcszConnectionString);
        // An empty calendar in memory, never saved.
        else if (eDataProviderType == qkvCalendarDataProviderMemory)
            pProvider->Open();
        SetDataProvider(pProvider, TRUE);
        // Gives back the reference from CreateDataProvider; the provider now lives only as long as
        // others hold it.
        pProvider->InternalRelease();
    }
    AdviseToDataProvider();
}

void CQKVCalendarControl::SetDataProviderByConnectionString(LPCTSTR pcszConnectionString)
{
    if (!pcszConnectionString)
        return;
    if (CQKVCalendarData* pProvider = CreateDataProviderFromConnectionString(pcszConnectionString))
    {
        SetDataProvider(pProvider, TRUE);
        pProvider->InternalRelease();
    }
    AdviseToDataProvider();
}

void CQKVCalendarControl::SetResources(CQKVCalendarResources* pResources, CQKVCalendarData* pOptionsDataProvider)
{
    if (!m_pResourcesNf || !pResources || pResources->GetCount() == 0)
        return;
    ForgetUndoHistory();
    if (m_pOptions)
    {
        // Without an explicit options provider the first resource supplies it, so the order of the
        // collection matters.
        CQKVCalendarResource* pFirst = pResources->GetAt(0);
        m_pOptions->SetDataProvider(pOptionsDataProvider ? pOptionsDataProvider
                                                         : (pFirst ? pFirst->GetDataProvider() : NULL));
    }
    m_pResourcesNf->ReplaceWith(pResources);

    CQKVCalendarView* arViews[] = {m_pDayView, m_pMonthView, m_pWeekView};
    for (CQKVCalendarView* pView : arViews)
    {
        if (pView)
            pView->SetResources(NULL);
    }
    AdviseToDataProvider();
}

// A step played back later would write a recorded event into the provider it came from, which may be
// closed or another calendar's by then.
void CQKVCalendarControl::ForgetUndoHistory()
{
    for (CQKVCalendarView* pView : {m_pDayView, m_pMonthView, m_pWeekView, m_pTimeLineView})
    {
        if (pView)
            pView->ForgetUndoHistory();
    }
}

// Looks at the first resource only: with three resources on different providers, the other two go
// unreported. A null control or an empty list gives NULL.
CQKVCalendarData* AFX_CDECL CQKVCalendarControl::GetDataProvider(const CQKVCalendarControl* pControl)
{
    CQKVCalendarResources* pResources = pControl ? pControl->m_pResourcesNf : NULL;
    if (!pResources || pResources->GetCount() == 0)
        return NULL;
    CQKVCalendarResource* pResource = pResources->GetAt(0);
    return pResource ? pResource->GetDataProvider() : NULL;
}

CQKVCalendarResources* CQKVCalendarControl::GetResources() const
{
    const CQKVCalendarControl* pThis = this;
    return pThis ? m_pResourcesNf : NULL;
}

// The resources manager's own operation, built here beside the control it fills: the manager's library
// holds no window code.
void CQKVCalendarResourcesManager::ApplyToCalendar(CQKVCalendarControl* pControl) const
{
    if (!pControl)
        return;
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    for (int i = 0; i < GetResourcesCount(); i++)
    {
        CQKVCalendarResourceDescription* pDescription = GetResource(i);
        CQKVCalendarResource* pResource =
            pDescription && pDescription->m_bEnabled ? pDescription->m_ptrResource.GetInterface() : NULL;
        if (pResource && pResource->GetDataProvider())
            ptrResources->Add(pResource, TRUE);
    }
    // If no description qualifies, the control keeps its present resources. NULL lets SetResources
    // pick the options' provider: with the first description disabled and the second usable, it is
    // the second's.
    if (ptrResources->GetCount() > 0)
        pControl->SetResources(ptrResources, NULL);
}
