// The document: it keeps no events itself but chooses, creates, opens and saves the data provider of
// the view's calendar control.
#pragma once

#include <framework/Document.h>

class CQKVCalendarControl;
class CQKVCalendarData;

// "Memory Data Provider", "Database Data Provider", "MAPI Data Provider" or "Data Provider".
CString AFXAPI GetDataProviderName(int nType);
// The provider's type, 0 for none.
int AFXAPI GetDataProviderType(CQKVCalendarData* pData);

class CDunmarrowDoc : public CDocument
{
    DECLARE_DYNCREATE(CDunmarrowDoc)
public:
    CDunmarrowDoc();

    BOOL OnNewDocument() override;
    // A calendar kept only in memory (no file) with changes offers to save them before it goes.
    BOOL SaveModified() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    // The title names the provider: "%s [%s]" of its kind and data source; the text given is not used.
    void SetTitle(LPCTSTR lpszTitle) override;

    // Installs a provider for the string and creates its store; the file it replaces stays until the new
    // store exists. On failure the control gets an empty memory provider.
    BOOL CreateDataProvider(LPCTSTR lpszConnectionString);
    // Installs a provider for the string and opens its store; when it does not open (and is not made
    // anew) the control shows what it showed before.
    BOOL OpenDataProvider(LPCTSTR lpszConnectionString);

    // SaveModified; a file chosen there is recorded in the settings only with bRecordFile.
    BOOL SaveModified(BOOL bRecordFile);
    // SaveModified before the calendar is replaced: afterwards its changes count as dealt with (saved, or let
    // go by the user). FALSE when the user stays with them.
    BOOL SettleChanges(BOOL bRecordFile);
    // Saves every open provider with a store that the control shows (its own and its resources'), with
    // bWithManager also those of the application's resources manager; a failure names the provider and
    // its error and offers to try again, and with bMayLeaveUnsaved (the program closing) to go on without
    // saving that one. FALSE when the user chose to stay.
    BOOL SaveProvidersOrAsk(BOOL bWithManager, BOOL bMayLeaveUnsaved = FALSE);
    // Makes the file the document's: its path (and recent-file entry) and the title.
    void SetDocumentFile(LPCTSTR lpszPath);
    // The calendar's events changed: a calendar without a file now holds what only a save can keep.
    void OnCalendarDataChanged();
    // A subject still being typed in place is part of the calendar the user sees: it is stored (and its
    // editor closed) before the calendar is written, replaced or closed.
    void CommitSubjectEdit();

    CQKVCalendarControl* m_pCalendar;
    BOOL m_bProviderOpened;

protected:
    // Saves what the control shows and closes the current provider (one the resources manager holds
    // stays open for it); FALSE when the user kept the calendar after a failed save.
    BOOL LeaveProvider();
    // Puts a provider made apart from the control in the current one's place (which LeaveProvider left).
    void InstallProvider(CQKVCalendarData* pData);
    // Saves the provider; on failure names it and its error and offers to try again (or, with
    // bMayLeaveUnsaved, to go on without saving it). FALSE when the user chose to stay.
    BOOL SaveProviderOrAsk(CQKVCalendarData* pData, BOOL bMayLeaveUnsaved);
    // An empty memory provider without file, after a store could not be created; the document names no
    // file any more.
    void InstallFallbackProvider();
    void ApplyRemindersSetting();
    BOOL m_bSavedForClose;
};
