// Several data providers and schedules side by side: the providers (made from connection strings) and
// the resources that show them, which of those are installed in a calendar control, and the XML
// configuration file ("CalendarMultiResourcesConfiguration") that keeps the whole set-up.
//
// Whether the manager saves and closes a provider when it lets go of it (replaced, all removed, a
// configuration loaded, the manager destroyed) travels with the provider in its custom properties.
// A snapshot of the whole set-up lets an editor take its changes back.
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarData.h"

#include <framework/CmdTarget.h>
#include <framework/String.h>

#include <utility>
#include <vector>


// Provider flags.
enum QKVCalendarDataProviderFlags
{
    qkvCalendarDPF_CreateIfNotExists = 0x01,   // Create the store when Open fails
    qkvCalendarDPF_SaveOnDestroy = 0x10,       // Save when let go of
    qkvCalendarDPF_CloseOnDestroy = 0x20,      // Close when let go of
};

// The custom properties (32-bit 1 or 0) that keep the last two flags with a provider.
#define QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY _T("*qkv*CalendarDPF_SaveOnDestroy")
#define QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY _T("*qkv*CalendarDPF_CloseOnDestroy")

// Declared only: ApplyToCalendar is built in the control's library.
class CQKVCalendarControl;

class CQKVCalendarResourceDescription : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarResourceDescription)

public:
    CQKVCalendarResourceDescription() : m_bEnabled(FALSE), m_bGenerateName(TRUE) {}

    BOOL m_bEnabled;        // installed in the calendar
    BOOL m_bGenerateName;   // kept for the application
    CQKVSmartPtrInternalT<CQKVCalendarResource> m_ptrResource;
};

class CQKVCalendarResourcesManager : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVCalendarResourcesManager)

public:
    CQKVCalendarResourcesManager();
    // Lets go of every provider as RemoveAll does; one that cannot be saved is let go of open, so that
    // whoever else holds it keeps its events.
    virtual ~CQKVCalendarResourcesManager();

    // A provider made from the connection string, appended; the result of opening (or, with
    // qkvCalendarDPF_CreateIfNotExists, creating a store that does not exist) it. A provider that
    // cannot be made leaves no entry; one that was made but does not open stays, closed (the error text
    // says why), and an existing file it could not read is left as it is.
    BOOL AddDataProvider(LPCTSTR pszConnectionString, int eDPFlags);
    // The same in place of the provider at the index, which is saved as its flags say first and then
    // closed as they say. FALSE outside the list, and FALSE with nothing changed when no provider can be
    // made or the one in place cannot be saved; otherwise the new provider takes the place, and the
    // result is whether it opened (or was created).
    BOOL SetDataProvider(int nIndex, LPCTSTR pszConnectionString, int eDPFlags);
    // Saves and closes an open provider as its flags say; one that cannot be saved is not closed
    // (closing would drop its events): FALSE.
    BOOL ApplyDataProviderFlags(CQKVCalendarData* pDataProvider);
    // Why the last call that answered FALSE failed.
    CString GetLastErrorText() const { return m_strLastError; }
    // Lent; NULL outside the list.
    CQKVCalendarData* GetDataProvider(int nIndex) const;
    int GetDataProvidersCount() const { return m_arDP.GetCount(); }
    int GetResourcesCount() const { return m_arResources.GetCount(); }
    // Empty outside the list or for an empty entry.
    CString GetDataProviderConnectionString(int nIndex) const;
    // The first provider with that connection string in any letter case (lent), its index in
    // *pnIndex; NULL and -1 when there is none.
    CQKVCalendarData* FindDataProvider(LPCTSTR pszConnectionString, int* pnIndex = NULL) const;
    // Closes the provider (its flags are not applied) and removes it; nothing outside the list.
    void RemoveDataProvider(int nIndex);

    // A description holding a new resource of that name (no provider, every schedule).
    BOOL AddResource(LPCTSTR pszName, BOOL bEnabled);
    // Lent; NULL outside the list.
    CQKVCalendarResourceDescription* GetResource(int nIndex) const;
    void RemoveResource(int nIndex);
    // nTo is kept within the list; nothing when nFrom is outside it.
    void MoveResource(int nFrom, int nTo);
    // Installs the enabled resources that have a provider in the control; leaves the control as it is
    // when there are none, and does nothing for NULL.
    void ApplyToCalendar(CQKVCalendarControl* pControl) const;

    // Lets go of every provider (saved as its flags say, then closed), then removes providers and
    // resources. When a provider cannot be saved nothing is let go of or removed: FALSE.
    BOOL RemoveAll();

    // FALSE when the file cannot be written; an existing file is then left as it was.
    BOOL SaveConfiguration(LPCTSTR pszFile);
    // FALSE, and the manager unchanged, when the file cannot be read as a configuration or a provider
    // held cannot be saved. A calendar that does not exist is created; one that exists and does not open
    // is kept, closed, and is not saved: the configuration goes on naming it, and its resources keep
    // showing it once it opens again.
    BOOL LoadConfiguration(LPCTSTR pszFile);

    // What the manager holds at one moment: the providers and resource descriptions themselves, which
    // providers were open and their schedules, and each description's settings and resource.
    class CSnapshot
    {
    private:
        friend class CQKVCalendarResourcesManager;
        struct PROVIDER
        {
            CQKVSmartPtrInternalT<CQKVCalendarData> ptrData;   // empty for an empty entry
            BOOL bOpen;
            BOOL bHasSchedules;
            std::vector<std::pair<CQKVSmartPtrInternalT<CQKVCalendarSchedule>, CString>> schedules;
        };
        struct RESOURCE
        {
            CQKVSmartPtrInternalT<CQKVCalendarResourceDescription> ptrDescription;
            BOOL bEnabled, bGenerateName;
            CQKVSmartPtrInternalT<CQKVCalendarResource> ptrResource;
            CString strName;
            CQKVSmartPtrInternalT<CQKVCalendarData> ptrData;
            BOOL bCloseData;
            std::vector<DWORD> scheduleIDs;
        };
        std::vector<PROVIDER> m_providers;
        std::vector<RESOURCE> m_resources;
    };
    void TakeSnapshot(CSnapshot& snapshot) const;
    // Puts the manager back as the snapshot has it, with the same provider objects, so that nothing a
    // provider holds in memory is lost: providers added since are closed without saving, those let go of
    // since are opened again, every provider's schedules are put back (and saved where they had changed,
    // so that its store holds them too), and the lists and descriptions are as they were. FALSE when a
    // provider could not be opened again or saved; the error text names each, and everything else is put
    // back all the same.
    BOOL RestoreSnapshot(const CSnapshot& snapshot);

protected:
    // Saves an open provider whose flags say so; FALSE, with the error text kept, when that fails.
    BOOL SaveAsFlagged(CQKVCalendarData* pDataProvider);
    // Closes an open provider whose flags say so; it has been saved as they say.
    static void CloseAsFlagged(CQKVCalendarData* pDataProvider);

    CString m_strLastError;
    CQKVCalendarPtrCollectionT<CQKVCalendarData> m_arDP;
    CQKVCalendarPtrCollectionT<CQKVCalendarResourceDescription> m_arResources;
};
