// The memory provider's calendar file: reading and writing the whole calendar as XML or as a binary
// archive, and the calendar record both forms share.
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "common/QKVSavingFile.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace
{
const long kCalendarFileVersion = 1;
const UINT kErrorTextSize = 4097;
const CLSID kClsidXMLDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

CString ExceptionText(CException* e, LPCTSTR pszFallback)
{
    TCHAR szText[kErrorTextSize] = {0};
    if (e && e->GetErrorMessage(szText, kErrorTextSize) && szText[0])
        return szText;
    return pszFallback;
}

// Runs fn (answering success); an exception becomes a failure whose text goes to strError, the
// exception's own message where it has one, else pszFailure.
template <class TFunc>
BOOL CatchAsFailure(TFunc fn, CString& strError, LPCTSTR pszFailure)
{
    try
    {
        return fn();
    }
    catch (CException* e)
    {
        strError = ExceptionText(e, pszFailure);
        e->Delete();
    }
    catch (...)
    {
        strError = pszFailure;
    }
    return FALSE;
}

CString SystemErrorText(DWORD dwError, LPCTSTR pszFallback)
{
    TCHAR szText[kErrorTextSize] = {0};
    if (dwError && FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, dwError, 0, szText,
                                 kErrorTextSize, NULL))
    {
        CString str(szText);
        str.TrimRight();
        if (!str.IsEmpty())
            return CString(pszFallback) + _T(" ") + str;
    }
    return pszFallback;
}

// Where a save that replaces a calendar file keeps the file it replaces: a file that was misread and
// saved can still be had back as it was.
CString BackupFileName(const CString& strFile)
{
    return strFile + _T(".bak");
}

// Temporary ids count down from all bits set; only those can meet the temporary-id counter.
void TrackTempID(DWORD dwID, DWORD& rdwMinTempID)
{
    if ((dwID & 0x80000000u) && dwID < rdwMinTempID)
        rdwMinTempID = dwID;
}

// Puts the process-wide exchange locale back unless the load that read it succeeded: a damaged
// file's bytes must not decide how every later date is written.
class CExchangeLocaleRestore
{
public:
    CExchangeLocaleRestore() : m_nLocale(CQKVPropExchange::GetExchangeLocale()) {}
    ~CExchangeLocaleRestore()
    {
        if (!m_bKeep)
            CQKVPropExchange::SetExchangeLocale(m_nLocale);
    }
    void Keep() { m_bKeep = TRUE; }

private:
    long m_nLocale;
    BOOL m_bKeep = FALSE;
};

// The archive exchange a binary calendar is read through. Its records are positional: after a damaged
// length or count the reader takes bytes for values of another place. It refuses, as damage, what no
// writer writes and such reads soon meet:
// - a date whose stored status is none of valid, invalid and null, or whose valid value lies outside the
//   years 100 to 9999 (an archive exception);
// - a text not in the wide form every writer gives texts (a marker, then the length): a stray zero byte
//   would otherwise read as an empty text and bring the reading back in step a few bytes later;
// - a record version no writer gives its record (the events' older ones are read);
// - a recurrence state that is none of the four, or a series' pattern whose id is not the one its
//   master names (the writer gives both the same);
// - a custom property whose name holds a null character, with a value of no stored type, or whose
//   recorded type is not its value's (the writer records the value's own).
// All but the date name what they found in *ppszDamage before throwing, for the reader's error text.
class CCheckedCalendarArchive : public CQKVPropExchangeArchive
{
public:
    CCheckedCalendarArchive(CArchive& ar, LPCTSTR* ppszDamage, LPCTSTR pszSection,
                            const CCheckedCalendarArchive* pParent = NULL)
        : CQKVPropExchangeArchive(ar), m_ppszDamage(ppszDamage), m_strSection(pszSection), m_pParent(pParent)
    {
    }

    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override
    {
        if (IsStoring() || pvProp == NULL)
            return CQKVPropExchangeArchive::ExchangeProp(pszPropName, vtProp, pvProp, pvDefault);
        switch (vtProp)
        {
        case VT_DATE:
        {
            // The stored form, status then value, read here: the framework's reading turns what it
            // cannot use into an invalid date, which a calendar may hold.
            LONG nStatus = 0;
            double dValue = 0;
            m_ar >> nStatus >> dValue;
            const double dFirst = -657435.0, dEnd = 2958466.0;   // 100-01-01 and 10000-01-01
            if (nStatus < COleDateTime::valid || nStatus > COleDateTime::null ||
                (nStatus == COleDateTime::valid && !(dValue > dFirst && dValue < dEnd)))
                AfxThrowArchiveException(CArchiveException::badIndex, m_ar.m_strFileName);
            COleDateTime& rDate = *(COleDateTime*)pvProp;
            rDate.m_dt = dValue;
            rDate.m_status = (COleDateTime::DateTimeStatus)nStatus;
            return TRUE;
        }
        case VT_LPSTR:
        {
            // A property's name is stored as a string ending at its first null character, which no
            // name the writer writes holds: one that has it would lose what follows.
            CString& rText = *(CString*)pvProp;
            ReadWideText(rText);
            m_bNullInName = _tcscmp(pszPropName, _T("Name")) == 0 && (int)_tcslen(rText) != rText.GetLength();
            return TRUE;
        }
        case VT_VARIANT:
            if (!CQKVPropExchangeArchive::ExchangeProp(pszPropName, vtProp, pvProp, pvDefault))
                Damage(_T("a custom property has a value of no known type"));
            m_vtValue = ((COleVariant*)pvProp)->vt;
            return TRUE;
        case VT_I4:
        {
            CQKVPropExchangeArchive::ExchangeProp(pszPropName, vtProp, pvProp, pvDefault);
            const long nValue = *(long*)pvProp;
            if (_tcscmp(pszPropName, _T("Version")) == 0 && !IsWrittenVersion(nValue))
                Damage(_T("a record has a version no writer gives it"));
            if (_tcscmp(pszPropName, _T("RecurrenceState")) == 0 &&
                (nValue < qkvCalendarRecurrenceNotRecurring || nValue > qkvCalendarRecurrenceException))
                Damage(_T("an event has a recurrence state no event has"));
            if (_tcscmp(pszPropName, _T("RecurrencePatternID")) == 0)
                m_nSeriesID = nValue;
            if (_tcscmp(pszPropName, _T("PatternID")) == 0 && m_strSection == _T("Pattern") && m_pParent &&
                nValue != m_pParent->m_nSeriesID)
                Damage(_T("a series' pattern is not the one its master names"));
            // The last value of a custom property's item, after its name and its value.
            if (_tcscmp(pszPropName, _T("VariantType")) == 0)
            {
                if (m_bNullInName)
                    Damage(_T("a custom property's name holds a null character"));
                if (nValue != (long)m_vtValue)
                    Damage(_T("a custom property's value is not of its recorded type"));
            }
            return TRUE;
        }
        default:
            return CQKVPropExchangeArchive::ExchangeProp(pszPropName, vtProp, pvProp, pvDefault);
        }
    }

    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) override
    {
        CCheckedCalendarArchive* pSection = new CCheckedCalendarArchive(m_ar, m_ppszDamage, pszSection, this);
        pSection->InitSection(this);
        return pSection;
    }

private:
    // By the section the version opens: custom properties, id lists and patterns are at 1, the
    // schedules at 2; the items of a list that have a version are events and their exceptions, at 1 to
    // 3 (the calendar's own, at the top, is checked by its reader). Options of every version are read.
    BOOL IsWrittenVersion(long nVersion) const
    {
        if (m_strSection == _T("CustomProperties") || m_strSection == _T("CustomIcons") ||
            m_strSection == _T("EventCategories") || m_strSection == _T("Pattern"))
            return nVersion == 1;
        if (m_strSection == _T("EventsSchedules"))
            return nVersion == 2;
        if (m_strSection.IsEmpty())
            return nVersion >= 1 && nVersion <= 3;
        return TRUE;
    }

    void Damage(LPCTSTR pszWhat)
    {
        *m_ppszDamage = pszWhat;
        AfxThrowArchiveException(CArchiveException::badIndex, m_ar.m_strFileName);
    }

    // A text in the one form the writers give it: the wide marker, then its length and characters.
    void ReadWideText(CString& rText)
    {
        BYTE byMarker = 0;
        WORD wMarker = 0;
        m_ar >> byMarker >> wMarker;
        if (byMarker != 0xFF || wMarker != 0xFFFE)
            Damage(_T("a text is not stored as texts are"));
        int nCharSize = 0;
        const ULONGLONG nLength = AfxReadStringLength(m_ar, nCharSize);
        // A second marker is never written.
        if (nCharSize != 1 || nLength > 0x3FFFFFFF)
            Damage(_T("a text is not stored as texts are"));
        m_ar.EnsureBytesLeft(nLength * 2);
        CString strRead;
        if (nLength > 0)
        {
            LPWSTR pBuffer = strRead.GetBufferSetLength((int)nLength);
            if (m_ar.Read(pBuffer, (UINT)nLength * 2) != (UINT)nLength * 2)
                AfxThrowArchiveException(CArchiveException::endOfFile, m_ar.m_strFileName);
            strRead.ReleaseBuffer((int)nLength);
        }
        rText = strRead;
    }

    LPCTSTR* m_ppszDamage;
    CString m_strSection;
    const CCheckedCalendarArchive* m_pParent;
    long m_nSeriesID = 0;   // the series an event's record names
    BOOL m_bNullInName = FALSE;   // the last text read was a name that holds a null character
    VARTYPE m_vtValue = VT_EMPTY;
};

// A copy of the options or schedules that a failed load puts back, so it leaves nothing half read.
class CExchangeSnapshot
{
public:
    template <class TObject>
    void Take(TObject* pObject)
    {
        if (!pObject)
            return;
        CArchive ar(&m_file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        pObject->DoPropExchange(&px);
        ar.Close();
        m_bTaken = TRUE;
    }
    template <class TObject>
    void Restore(TObject* pObject)
    {
        if (!pObject || !m_bTaken)
            return;
        m_file.SeekToBegin();
        CArchive ar(&m_file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pObject->DoPropExchange(&px);
        ar.Close();
    }

private:
    CMemFile m_file;
    BOOL m_bTaken = FALSE;
};
} // namespace

// ------------------------------------------------------------------------------------------------
// Reading

// Events that reading stores join the day index at the end, in the order of their first days:
// neighbouring days share the index's nodes, which then stay at hand instead of being looked up all
// over memory for each event. What the index needs of an event is taken while the event was just
// read: a calendar's events do not fit in the processor's caches, and reading each one again at the
// end would wait for memory once per event. Whatever was stored is indexed however the reading ends;
// the events are held by the store's map meanwhile (reading never removes a stored event).
class CQKVCalendarMemoryDataProvider::CDayIndexBatch
{
    struct CPending
    {
        UINT uStart, uEnd;
        UINT uID;
        BOOL bMaster;
        CQKVCalendarEvent* pEvent;
    };

public:
    explicit CDayIndexBatch(CDayIntervalTree& rTree) : m_rTree(rTree) {}
    ~CDayIndexBatch()
    {
        try
        {
            Flush();
        }
        catch (...)
        {
            // Out of memory for index nodes: those events stay out of the index.
        }
    }
    // Room for the number of events a file announces, within reason: a damaged count must not
    // claim the memory.
    void Reserve(DWORD dwCount) { m_events.reserve(std::min<DWORD>(dwCount, 1u << 16)); }
    void Add(CQKVCalendarEvent* pEvent)
    {
        CPending pending;
        // An event the index would not take is left out here already.
        if (!CDayIntervalTree::GetEventDays(pEvent, pending.uStart, pending.uEnd))
            return;
        pending.uID = pEvent->GetEventID();
        pending.bMaster = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster;
        pending.pEvent = pEvent;
        m_events.push_back(pending);
    }
    void Flush()
    {
        // By first day (as the index compares days), events of one day in the order read.
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const CPending& a, const CPending& b) { return a.uStart < b.uStart; });
        for (const CPending& pending : m_events)
            m_rTree.InsertKnown(pending.pEvent, pending.uStart, pending.uEnd, pending.uID, pending.bMaster);
        m_events.clear();
    }

private:
    CDayIntervalTree& m_rTree;
    std::vector<CPending> m_events;
};

// ------------------------------------------------------------------------------------------------
// Connection-string keys

BOOL CQKVCalendarMemoryDataProvider::IsProviderXML()
{
    CString strLower = GetConnectionString();
    strLower.MakeLower();
    if (strLower.Find(_T("provider=xml")) < 0)
        return FALSE;

    IUnknown* pDocument = NULL;
    HRESULT hr = CoCreateInstance(kClsidXMLDocument, NULL, CLSCTX_ALL, IID_IUnknown, (void**)&pDocument);
    if (FAILED(hr) || !pDocument)
        return FALSE;
    pDocument->Release();
    return TRUE;
}

CString CQKVCalendarMemoryDataProvider::GetXMLEncoding()
{
    static const TCHAR szKey[] = _T("encoding=");
    CString strConnection = GetConnectionString();
    CString strLower = strConnection;
    strLower.MakeLower();
    int nKey = strLower.Find(szKey);
    if (nKey < 0)
        return _T("UTF-8");

    CString strValue = strConnection.Mid(nKey + (int)(_countof(szKey) - 1));
    int nEnd = strValue.Find(_T(';'));
    if (nEnd >= 0)
        strValue = strValue.Left(nEnd);
    // "Encoding=;" names nothing the writer could put into the declaration.
    return strValue.IsEmpty() ? CString(_T("UTF-8")) : strValue;
}

// ------------------------------------------------------------------------------------------------
// Open and save

// Reads the calendar file named by the connection string (none: an empty calendar). A file that cannot be
// read leaves the provider closed and empty, with options, schedules and locale as before and the file's
// name kept, so that nothing half read can later be saved over the file.
BOOL CQKVCalendarMemoryDataProvider::Open()
{
    m_strLastError.Empty();
    m_strUnreadFile.Empty();
    CString strFile = GetDataSource();

    m_bOpened = TRUE;
    RemoveAllEvents();
    if (strFile.IsEmpty())
        return TRUE;

    // A failed read must not leave options or schedules half replaced by the file's values, nor the
    // exchange locale the file named.
    CExchangeSnapshot snapOptions, snapSchedules;
    snapOptions.Take(m_pCalendarOptions);
    snapSchedules.Take(m_pSchedules);
    const long nLocaleBefore = CQKVPropExchange::GetExchangeLocale();

    BOOL bResult = CatchAsFailure([&] { return IsProviderXML() ? OpenXML(strFile) : OpenBinary(strFile); },
                                  m_strLastError, _T("The calendar file could not be read."));
    // What a save cut short left beside the file and its backup is not the calendar: the file itself is.
    TCHAR szFull[MAX_PATH + 1] = {0};
    if (bResult && GetFullPathName(strFile, MAX_PATH, szFull, NULL))
    {
        DeleteFile(QKVGetSavingFileName(szFull));
        DeleteFile(QKVGetSavingFileName(BackupFileName(szFull)));
    }
    if (bResult)
        RememberFileState(strFile);

    if (!bResult)
    {
        m_strUnreadFile = strFile;
        if (m_strLastError.IsEmpty())
            m_strLastError = _T("The calendar file is damaged or of an unknown version.");
        // Whatever was read before the failure goes, so that a later save cannot write it over
        // the file.
        RemoveAllEvents();
        CQKVPropExchange::SetExchangeLocale(nLocaleBefore);
        try
        {
            snapOptions.Restore(m_pCalendarOptions);
            snapSchedules.Restore(m_pSchedules);
        }
        catch (CException* e)
        {
            e->Delete();
        }
        m_cache.Reset();
        m_bOpened = FALSE;
    }
    return bResult;
}

BOOL CQKVCalendarMemoryDataProvider::OpenXML(const CString& strFile)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Calendar"));
    px.SetEncoding(GetXMLEncoding());
    // Once read, the document is freed beside the rest of the open (see below).
    px.SetFreeThreaded(TRUE);
    if (!px.LoadFromFile(strFile))
    {
        // A document that parsed but was refused says why.
        m_strLastError = px.GetLoadError();
        if (m_strLastError.IsEmpty())
            m_strLastError = _T("The calendar file could not be read as XML.");
        return FALSE;
    }
    const BOOL bRead = LoadFromPropExchange(&px);
    // Freeing the document of a large file takes a tenth of its parse or more; the calendar can be shown
    // meanwhile.
    px.ReleaseDocumentAside();
    return bRead;
}

// Reads a binary calendar file, checking its records as they are read. A file shorter than the version is
// a new, empty calendar; bytes left after the last record mean a damaged count and the file is refused,
// as the next save would overwrite the records hidden there.
BOOL CQKVCalendarMemoryDataProvider::OpenBinary(const CString& strFile)
{
    CFile file;
    CFileException fe;
    if (!file.Open(strFile, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &fe))
    {
        m_strLastError = ExceptionText(&fe, _T("The calendar file could not be opened."));
        return FALSE;
    }
    // Too short to hold even the version: a new, empty calendar.
    if (file.GetLength() < 8)
        return TRUE;

    CArchive ar(&file, CArchive::load, 4096);
    BOOL bResult = FALSE;
    CQKVAutoResetValue<BOOL> checkBack(m_bCheckRecords, FALSE);
    m_bCheckRecords = TRUE;
    LPCTSTR pszDamage = NULL;
    try
    {
        CCheckedCalendarArchive px(ar, &pszDamage, _T("Calendar"));
        bResult = LoadFromPropExchange(&px);
        // Bytes after the last record were not read: a count lowered by damage hides records there,
        // which the next save would overwrite. Such a file is refused.
        BYTE byAfter = 0;
        if (bResult && ar.Read(&byAfter, 1) != 0)
        {
            m_strLastError = _T("The calendar file is damaged: data follows its last record.");
            bResult = FALSE;
        }
        ar.Close();
    }
    catch (CException* e)
    {
        ar.Abort();
        if (!pszDamage)
            throw;
        e->Delete();
        return Damaged(pszDamage);
    }
    catch (...)
    {
        ar.Abort();
        throw;
    }
    return bResult;
}

BOOL CQKVCalendarMemoryDataProvider::Save()
{
    m_strLastError.Empty();
    CString strFile = GetDataSource();
    if (strFile.IsEmpty())
        return TRUE;
    if (!m_bOpened)
    {
        // Closed after a failed open: writing the empty store would wipe the file it could not read.
        m_strLastError = _T("The calendar is not open.");
        return FALSE;
    }
    // Written again unchanged, the file would gain nothing, and its backup (the one copy that may hold
    // an earlier calendar) would be lost to a second copy of the same one.
    if (IsFileUpToDate(strFile))
        return TRUE;

    BOOL bResult = CatchAsFailure([&] { return IsProviderXML() ? SaveXML(strFile) : SaveBinary(strFile); },
                                  m_strLastError, _T("The calendar file could not be written."));
    if (!bResult && m_strLastError.IsEmpty())
        m_strLastError = _T("The calendar file could not be written.");
    if (bResult)
        RememberFileState(strFile);
    return bResult;
}

BOOL CQKVCalendarMemoryDataProvider::GetSettingsImage(std::string& rImage)
{
    CString strIgnored;
    return CatchAsFailure(
        [&] {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            long nLocale = CQKVPropExchange::GetExchangeLocale();
            QKVExchangeLongNoDefault(&px, _T("Locale"), nLocale);
            CQKVCalendarOptions defaults;
            (m_pCalendarOptions ? m_pCalendarOptions : &defaults)->DoPropExchange(&px);
            if (m_pSchedules)
                m_pSchedules->DoPropExchange(&px);
            ar.Close();
            rImage.resize((size_t)file.GetLength());
            file.SeekToBegin();
            return rImage.empty() || file.Read(&rImage[0], (UINT)rImage.size()) == rImage.size();
        },
        strIgnored, _T(""));
}

void CQKVCalendarMemoryDataProvider::RememberFileState(const CString& strFile)
{
    TCHAR szFull[MAX_PATH + 1] = {0};
    m_fileState = CFileState();
    if (!GetFullPathName(strFile, MAX_PATH, szFull, NULL) || !GetSettingsImage(m_fileState.settings))
        return;   // nothing known: the next save writes
    m_fileState.strConnection = GetConnectionString();
    m_fileState.strFullPath = szFull;
    m_fileState.nChangeStamp = GetChangeStamp();
}

BOOL CQKVCalendarMemoryDataProvider::IsFileUpToDate(const CString& strFile)
{
    TCHAR szFull[MAX_PATH + 1] = {0};
    if (m_fileState.strConnection.IsEmpty() || m_fileState.strConnection != GetConnectionString() ||
        m_fileState.nChangeStamp != GetChangeStamp() || !GetFullPathName(strFile, MAX_PATH, szFull, NULL) ||
        m_fileState.strFullPath.CompareNoCase(szFull) != 0 || GetFileAttributes(szFull) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    std::string settings;
    return GetSettingsImage(settings) && settings == m_fileState.settings;
}

BOOL CQKVCalendarMemoryDataProvider::SaveXML(const CString& strFile)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
    px.SetEncoding(GetXMLEncoding());
    if (!SaveToPropExchange(&px))
        return FALSE;
    // The exchange writes beside the file and replaces it only when the new one is complete, keeping
    // the one it replaces as the backup.
    HRESULT hr = px.SaveToFile(strFile, TRUE, BackupFileName(strFile));
    if (FAILED(hr))
    {
        m_strLastError = SystemErrorText((DWORD)hr, _T("The calendar file could not be written."));
        return FALSE;
    }
    return TRUE;
}

// Saves the events in the binary archive format. The file is written beside the old one and put in place
// (keeping a backup) only when complete, so that a failed save never leaves a truncated calendar; the
// reason of a failure is kept for the caller.
BOOL CQKVCalendarMemoryDataProvider::SaveBinary(const CString& strFile)
{
    // Written beside the old file first: the old one is replaced only by a complete new one.
    TCHAR szFull[MAX_PATH + 1] = {0};
    if (!GetFullPathName(strFile, MAX_PATH, szFull, NULL))
    {
        m_strLastError = SystemErrorText(GetLastError(), _T("The calendar file name is not valid."));
        return FALSE;
    }
    const CString strSaving = QKVGetSavingFileName(szFull);

    BOOL bWritten = FALSE;
    try
    {
        CFile file;
        CFileException fe;
        if (!file.Open(strSaving, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary, &fe))
        {
            m_strLastError = ExceptionText(&fe, _T("The calendar file could not be written."));
        }
        else
        {
            CArchive ar(&file, CArchive::store, 4096);
            try
            {
                CQKVPropExchangeArchive px(ar);
                bWritten = SaveToPropExchange(&px);
                ar.Close();
                file.Close();
            }
            catch (...)
            {
                ar.Abort();
                file.Abort();
                throw;
            }
        }
    }
    catch (...)
    {
        DeleteFile(strSaving);
        throw;
    }

    if (bWritten && !QKVPutSavingFileInPlace(strSaving, szFull, BackupFileName(szFull)))
    {
        m_strLastError = SystemErrorText(GetLastError(), _T("The calendar file could not be replaced."));
        bWritten = FALSE;
    }
    if (!bWritten)
        DeleteFile(strSaving);
    return bWritten;
}

// ------------------------------------------------------------------------------------------------
// The calendar record

// Writes the whole calendar to an exchange (XML or binary): version, locale, the options (the defaults when
// none are linked, as the binary form is positional), every event and the schedules.
BOOL CQKVCalendarMemoryDataProvider::SaveToPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX || pPX->IsLoading())
        return FALSE;

    long nVersion = kCalendarFileVersion;
    QKVExchangeLongNoDefault(pPX, _T("Version"), nVersion);
    pPX->ExchangeLocale();

    {
        // Always a record, defaults when no options are linked: the binary form is positional, so a
        // reader with options linked would otherwise take the events for options.
        CQKVPropExchangeSection secOptions(pPX->GetSection(_T("Options")));
        secOptions->EmptySection();
        if (m_pCalendarOptions)
        {
            m_pCalendarOptions->DoPropExchange(secOptions);
        }
        else
        {
            CQKVCalendarOptions defaults;
            defaults.DoPropExchange(secOptions);
        }
    }

    {
        CQKVPropExchangeSection secEvents(pPX->GetSection(_T("Events")));
        secEvents->EmptySection();
        CQKVPropExchangeEnumeratorPtr pEnum(secEvents->GetEnumerator(_T("Event")));
        POSITION posItem = pEnum->GetPosition((DWORD)m_EventsMap.GetCount());
        POSITION pos = m_EventsMap.GetStartPosition();
        while (pos && posItem)
        {
            DWORD dwID;
            CQKVCalendarEvent* pEvent;
            m_EventsMap.GetNextAssoc(pos, dwID, pEvent);
            CQKVPropExchangeSection secItem(pEnum->GetNext(posItem));
            SaveEventItem(secItem, pEvent);
        }
    }

    if (m_pSchedules)
    {
        CQKVPropExchangeSection secSchedules(pPX->GetSection(_T("EventsSchedules")));
        m_pSchedules->DoPropExchange(secSchedules);
    }
    return TRUE;
}

// Writes one event to the file; a master also writes its pattern with the stored exceptions inside the
// event's item. A master whose pattern is missing is written as a plain event rather than lost.
void CQKVCalendarMemoryDataProvider::SaveEventItem(CQKVPropExchange* pItem, CQKVCalendarEvent* pEvent)
{
    CQKVCalendarRecurrencePattern* pPattern = NULL;
    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
    {
        pPattern = pEvent->GetRecurrencePattern();
        if (!pPattern)
            pPattern = m_PatternsMap.Find(pEvent->GetRecurrencePatternID());
        if (!pPattern)
        {
            // No series to write: keep the event itself rather than lose it from the file.
            CQKVCalendarEventPtr ptrCopy = pEvent->CloneEvent();
            if (ptrCopy && ptrCopy->ResetRecurrence())
            {
                ptrCopy->DoPropExchange(pItem);
                return;
            }
        }
    }

    pEvent->DoPropExchange(pItem);
    if (!pPattern)
        return;

    CQKVPropExchangeSection secPattern(pItem->GetSection(_T("Pattern")));
    pPattern->DoPropExchange(secPattern);

    CQKVCalendarEvents* pExceptions = pPattern->GetStoredExceptions();
    int nCount = pExceptions ? pExceptions->GetCount() : 0;
    CQKVPropExchangeEnumeratorPtr pEnum(secPattern->GetEnumerator(_T("Exception")));
    POSITION posItem = pEnum->GetPosition((DWORD)nCount);
    for (int i = 0; i < nCount && posItem; i++)
    {
        CQKVPropExchangeSection secException(pEnum->GetNext(posItem));
        CQKVCalendarEvent* pException = pExceptions->GetAt(i, FALSE);
        if (pException)
            pException->DoPropExchange(secException);
    }
}

// Reads a whole calendar file into the provider: the version (an unknown one is refused), the file's
// locale, the options, every event and the schedules, without notifying anyone while it reads. The
// temporary id counter ends below every temporary id the file holds, so new events never take one of
// them; the locale is restored unless the whole file was read. FALSE with the reason in the last error.
BOOL CQKVCalendarMemoryDataProvider::LoadFromPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX || !pPX->IsLoading())
        return FALSE;

    m_bDisableNotificationsSending = TRUE;
    CQKVAutoResetValue<BOOL> notificationsBack(m_bDisableNotificationsSending, FALSE);

    // The next temporary id before anything is read; given back at once and lowered after the
    // load past every temporary id the file holds, never raised onto ids already given out.
    DWORD dwNextTempID = QKVCalendarGetNextTempID();
    QKVCalendarResetTempID(dwNextTempID);
    CExchangeLocaleRestore localeBack;

    long nVersion = 0;
    QKVExchangeLongNoDefault(pPX, _T("Version"), nVersion);
    pPX->ExchangeLocale();
    if (nVersion != kCalendarFileVersion)
    {
        m_strLastError.Format(_T("The calendar file has the unknown version %ld."), nVersion);
        return FALSE;
    }

    {
        CQKVPropExchangeSection secOptions(pPX->GetSection(_T("Options")));
        if (m_pCalendarOptions)
        {
            m_pCalendarOptions->DoPropExchange(secOptions);
        }
        else
        {
            CQKVCalendarOptions ignored;
            ignored.DoPropExchange(secOptions);
        }
    }

    DWORD dwMinTempID = 0xFFFFFFFFu;
    {
        CQKVPropExchangeSection secEvents(pPX->GetSection(_T("Events")));
        CQKVPropExchangeEnumeratorPtr pEnum(secEvents->GetEnumerator(_T("Event")));
        POSITION posItem = pEnum->GetPosition(0);
        CDayIndexBatch toIndex(m_tree);
        toIndex.Reserve(pEnum->GetCount());
        m_arLooseSeriesIDs.clear();
        // Every event read counts as changed now, as adding it would stamp it: a series' occurrences
        // that began before the reading raise no reminders (the pattern keeps what was dismissed or
        // snoozed of them).
        const COleDateTime dtRead = CQKVCalendarUtils::GetCurrentDateTime();
        while (posItem)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(posItem));
            if (!LoadEventItem(secItem, dwMinTempID, toIndex, dtRead))
            {
                if (m_strLastError.IsEmpty())
                    m_strLastError = _T("An event of the calendar file could not be read.");
                return FALSE;
            }
        }
        // An occurrence outside its series (kept as a normal event) never comes from the writer, which
        // keeps each inside its own; one in a binary file must at least name a series the file holds,
        // which bytes read out of place hardly ever do.
        for (DWORD dwSeriesID : m_arLooseSeriesIDs)
        {
            if (!m_PatternsMap.Exists(dwSeriesID))
                return Damaged(_T("an occurrence names a series the file does not hold"));
        }
        m_arLooseSeriesIDs.clear();
    }

    // Below every temporary id now stored, but never above the counter as it was: ids between may
    // already belong to objects of other providers. The lowest temporary id has nothing below it.
    DWORD dwNext = dwNextTempID;
    if (dwMinTempID != 0x80000000u && (LONG)(dwMinTempID - 1) < (LONG)dwNext)
        dwNext = dwMinTempID - 1;
    QKVCalendarResetTempID(dwNext);

    if (m_pSchedules)
    {
        CQKVPropExchangeSection secSchedules(pPX->GetSection(_T("EventsSchedules")));
        m_pSchedules->DoPropExchange(secSchedules);
    }
    localeBack.Keep();
    return TRUE;
}

// Reads one event of a calendar file, with its series' pattern and changed occurrences, and stores it.
// A file from outside may be damaged: with record checks on, duplicate or missing ids, occurrences that
// do not name their series and an occurrence changed twice are refused with a reason in the last error,
// so the caller can give up on the file whole instead of loading half of it. A stray occurrence at the
// top level is kept as a normal event (with record checks on, the series it names is noted, to be
// looked for once all are read). The time of the last change is that of the reading, dtRead.
BOOL CQKVCalendarMemoryDataProvider::LoadEventItem(CQKVPropExchange* pItem, DWORD& rdwMinTempID,
                                                   CDayIndexBatch& rToIndex, const COleDateTime& dtRead)
{
    CQKVCalendarEventPtr ptrEvent = CreateNewEvent();
    if (!ptrEvent)
        return FALSE;
    ptrEvent->DoPropExchange(pItem);
    // Every stored event has an id of its own, which the writer writes.
    if (m_bCheckRecords && (ptrEvent->GetEventID() == 0 || m_EventsMap.Exists(ptrEvent->GetEventID())))
        return Damaged(_T("two events share an id, or one has none"));
    // Occurrences belong inside their series' pattern. One at the top level has no series to live in:
    // kept as a normal event, it is shown and can be changed or deleted like any other.
    const int nReadState = ptrEvent->GetRecurrenceState();
    if (nReadState == qkvCalendarRecurrenceOccurrence || nReadState == qkvCalendarRecurrenceException)
    {
        if (m_bCheckRecords)
            m_arLooseSeriesIDs.push_back(ptrEvent->GetRecurrencePatternID());
        ptrEvent->ResetRecurrence();
        ptrEvent->SetRExceptionDeleted(FALSE);
    }
    if (ptrEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
    {
        CQKVCalendarRecurrencePatternPtr ptrPattern = ptrEvent->RetrieveRecurrencePattern();
        if (!ptrPattern)
        {
            m_strLastError = _T("A recurring event of the calendar file has no pattern.");
            return FALSE;
        }
        CQKVPropExchangeSection secPattern(pItem->GetSection(_T("Pattern")));
        ptrPattern->DoPropExchange(secPattern);
        const DWORD dwPatternID = ptrPattern->GetPatternID();
        if (m_bCheckRecords && (dwPatternID == 0 || m_PatternsMap.Exists(dwPatternID)))
            return Damaged(_T("two series share a pattern id, or one has none"));

        CQKVPropExchangeEnumeratorPtr pEnum(secPattern->GetEnumerator(_T("Exception")));
        POSITION posItem = pEnum->GetPosition(0);
        while (posItem)
        {
            CQKVPropExchangeSection secException(pEnum->GetNext(posItem));
            CQKVCalendarEventPtr ptrException = CreateNewEvent();
            if (!ptrException)
                return FALSE;
            ptrException->DoPropExchange(secException);
            TrackTempID(ptrException->GetEventID(), rdwMinTempID);
            // A series keeps its changed and deleted occurrences as exceptions naming it, one for each
            // id and each occurrence: setting one that is not new would replace another.
            const int nBefore = ptrPattern->GetStoredExceptions()->GetCount();
            if (m_bCheckRecords && (ptrException->GetRecurrenceState() != qkvCalendarRecurrenceException ||
                                    ptrException->GetRecurrencePatternID() != dwPatternID))
                return Damaged(_T("an occurrence of a series does not name it"));
            ptrPattern->SetException(ptrException);
            if (m_bCheckRecords && ptrPattern->GetStoredExceptions()->GetCount() != nBefore + 1)
                return Damaged(_T("a series changes one of its occurrences twice"));
        }
        // Taking over a pattern keeps the event's own pattern id; the file's id is the one to keep.
        if (!ptrEvent->UpdateRecurrence(ptrPattern) || !ptrEvent->GetRecurrencePattern())
        {
            m_strLastError = _T("A recurring event of the calendar file has a damaged pattern.");
            return FALSE;
        }
        ptrEvent->GetRecurrencePattern()->SetPatternID(ptrPattern->GetPatternID());
        ptrEvent->SetRecurrencePatternID(ptrPattern->GetPatternID());
    }

    const BOOL bAsRead = CanStoreAsRead(ptrEvent);
    if (!(bAsRead ? StoreAsRead(ptrEvent, rToIndex) : AddEvent(ptrEvent)))
    {
        m_strLastError = _T("An event of the calendar file could not be stored.");
        return FALSE;
    }

    // The ids it is stored under (a taken id is replaced by a new one).
    TrackTempID(ptrEvent->GetEventID(), rdwMinTempID);
    CQKVCalendarEvent* pStored = bAsRead ? ptrEvent.GetInterface() : m_EventsMap.Find(ptrEvent->GetEventID());
    if (pStored)
    {
        pStored->SetLastModificationTime(dtRead);
        if (pStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
            TrackTempID(pStored->GetRecurrencePatternID(), rdwMinTempID);
    }
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::Damaged(LPCTSTR pszWhat)
{
    m_strLastError.Format(_T("The calendar file is damaged: %s."), pszWhat);
    return FALSE;
}

BOOL CQKVCalendarMemoryDataProvider::CanStoreAsRead(CQKVCalendarEvent* pEvent)
{
    // Only where adding it would store an exact copy of it and send nothing: an open store of this
    // very class (a derived one may watch or refuse what is stored) without a day cache to repeat it
    // into. A copy of an event without an id draws one of its own, and a copy of two or more custom
    // properties has them in another order within their hash buckets, which the next save writes:
    // such events are added the whole way.
    if (!m_bOpened || typeid(*this) != typeid(CQKVCalendarMemoryDataProvider) || m_cache.m_eCacheMode != 0)
        return FALSE;
    if (pEvent->GetEventID() == 0 ||
        (pEvent->HasCustomProperties() && pEvent->GetCustomProperties()->GetCount() > 1))
        return FALSE;
    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceNotRecurring)
        return TRUE;
    if (nState != qkvCalendarRecurrenceMaster)
        return FALSE;

    // Its exceptions need no check: reading set them into a pattern one by one and taking that pattern
    // over set them again, which leaves no two of one id or of one occurrence, so a copy keeps them.
    CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
    return pPattern && pPattern->GetCustomProperties()->GetCount() <= 1;
}

// Stores an event just read from the file as adding it would, without the copies and the time stamp,
// drawing the same temporary IDs so that the IDs given out later stay as with adding. The event is put in
// the day index by the batch rToIndex afterwards.
BOOL CQKVCalendarMemoryDataProvider::StoreAsRead(CQKVCalendarEvent* pEvent, CDayIndexBatch& rToIndex)
{
    // What adding does, less the copies and the time stamp, which the reader gives every event alike.
    pEvent->PrepareForStore();
    CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
    // The copy of a master that adding makes draws a temporary id for its pattern before the new ids
    // are found; drawn here too, so that the ids given out later in the load stay the same.
    if (pPattern)
        QKVCalendarGetNextTempID();

    GrowMapsForOneMore(pPattern != NULL);
    DWORD dwNewID = 0, dwNewPatternID = 0;
    if (!GetNewID(m_EventsMap, pEvent->GetEventID(), dwNewID))
        return FALSE;
    if (pPattern && !GetNewID(m_PatternsMap, pEvent->GetRecurrencePatternID(), dwNewPatternID))
        return FALSE;

    pEvent->SetEventID(dwNewID);
    if (pPattern)
    {
        pEvent->SetRecurrencePatternID(dwNewPatternID);
        m_PatternsMap.SetAt(dwNewPatternID, pPattern);
    }
    pEvent->SetStoredObject(TRUE);
    m_EventsMap.SetAt(dwNewID, pEvent);
    rToIndex.Add(pEvent);

    if (pPattern)
    {
        // Adding hands the occurrence reminders over in the custom properties, and that drops the
        // reminders of occurrences that have become exceptions. Without any reminders that comes to
        // removing the properties alone.
        if (pPattern->GetOccReminders().GetSize() > 0)
            pPattern->GetOccReminders().SaveToCustomProperties(pPattern->GetCustomProperties(), pPattern);
        RemoveOccurrenceReminderProperties(pPattern->GetCustomProperties());
    }
    return TRUE;
}
