// Changes the default store from a process of its own, as another program would, so that the tests can
// watch the changes arrive through notifications:
//
//   mapi_writer create SUBJECT YYYYMMDDHHMM MINUTES   an appointment in the calendar (times in UTC);
//                                                     prints its entry id in hex
//   mapi_writer inbox SUBJECT                         a message in the Inbox
//   mapi_writer modify ENTRYID SUBJECT                a new subject
//   mapi_writer move ENTRYID                          out of its folder, into Deleted Items
//   mapi_writer delete ENTRYID                        deleted from the calendar
//
// Exits with 0 when the change was saved.
#include "mapi_test_support.h"

#include <shellapi.h>

#include <cstdio>

using namespace mapitest;

namespace
{
// Runs one change per process: main reads the command, opens the default store, and either hands a
// folder to Create or decodes the entry id and then changes, moves or deletes that message. Create
// sets the properties, adds two named times only when a start is given, and prints the new id once
// the save has succeeded. Failures travel up as false and become the exit code: 2 for too few
// arguments, 3 for a store that is not open, 1 for a change that was not made.
const GUID kAppointmentSet = {0x00062002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The store answers with a property id and no type, so the type is put in here: 0x80000000 with
// PT_SYSTIME becomes 0x80000040. A name that cannot be resolved gives 0.
ULONG NamedTag(LPMAPIPROP pObject, LONG lID, ULONG ulType)
{
    MAPINAMEID name = {const_cast<LPGUID>(&kAppointmentSet), MNID_ID, {lID}};
    LPMAPINAMEID pName = &name;
    LPSPropTagArray pTags = nullptr;
    ULONG ulTag = 0;
    // A name without an id comes back as PT_ERROR under a warning, which SUCCEEDED accepts, so the
    // tag has to be looked at too.
    if (SUCCEEDED(pObject->GetIDsFromNames(1, &pName, MAPI_CREATE, &pTags)) && PROP_TYPE(pTags->aulPropTag[0]) != PT_ERROR)
        ulTag = PROP_TAG(ulType, PROP_ID(pTags->aulPropTag[0]));
    MAPIFreeBuffer(pTags);
    return ulTag;
}

FILETIME ParseUtc(const std::wstring& text, int nAddMinutes)
{
    SYSTEMTIME st = {};
    swscanf(text.c_str(), L"%4hu%2hu%2hu%2hu%2hu", &st.wYear, &st.wMonth, &st.wDay, &st.wHour, &st.wMinute);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // A minute is 600,000,000 units of 100 nanoseconds. 45 minutes are 27,000,000,000, more than
    // 32 bits hold, so both halves are joined first and a carry reaches the high part.
    u.QuadPart += (ULONGLONG)nAddMinutes * 600000000ULL;
    ft.dwLowDateTime = u.LowPart;
    ft.dwHighDateTime = u.HighPart;
    return ft;
}

bool Create(const CDefaultStore& store, LPMAPIFOLDER pFolder, const std::wstring& subject, const std::wstring& start,
            int nMinutes)
{
    LPMESSAGE pMessage = nullptr;
    if (FAILED(pFolder->CreateMessage(nullptr, 0, &pMessage)))
        return false;
    SPropValue props[2] = {};
    props[0].ulPropTag = PR_SUBJECT_W;
    props[0].Value.lpszW = const_cast<LPWSTR>(subject.c_str());
    props[1].ulPropTag = PR_MESSAGE_CLASS_A;
    props[1].Value.lpszA = const_cast<LPSTR>("IPM.Appointment");
    bool bDone = SUCCEEDED(pMessage->SetProps(2, props, nullptr));
    if (!start.empty())
    {
        SPropValue times[2] = {};
        times[0].ulPropTag = NamedTag(pMessage, 0x820D, PT_SYSTIME);
        times[0].Value.ft = ParseUtc(start, 0);
        times[1].ulPropTag = NamedTag(pMessage, 0x820E, PT_SYSTIME);
        times[1].Value.ft = ParseUtc(start, nMinutes);
        bDone = bDone && SUCCEEDED(pMessage->SetProps(2, times, nullptr));
    }
    bDone = bDone && SUCCEEDED(pMessage->SaveChanges(KEEP_OPEN_READONLY));
    if (bDone)
        printf("%s\n", Hex(CDefaultStore::GetBinary(pMessage, PR_ENTRYID)).c_str());
    pMessage->Release();
    (void)store;
    return bDone;
}
} // namespace

int main()
{
    int argc = 0;
    // Taken from the wide command line, so that a subject keeps characters which the ANSI code
    // page lacks.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 2;
    std::wstring command = argv[1];
    CDefaultStore store;
    if (!store.IsOpen())
        return 3;

    bool bDone = false;
    if (command == L"create" && argc >= 5)
    {
        bDone = Create(store, store.Calendar(), argv[2], argv[3], _wtoi(argv[4]));
    }
    else if (command == L"inbox")
    {
        bDone = Create(store, store.Inbox(), argv[2], L"", 0);
    }
    else
    {
        std::wstring wideHex(argv[2]);
        std::string entryID = FromHex(std::string(wideHex.begin(), wideHex.end()));
        // bin and list only point at the bytes of entryID, which must stay unchanged until the
        // call is done.
        SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
        ENTRYLIST list = {1, &bin};
        if (command == L"modify" && argc >= 4)
        {
            LPMESSAGE pMessage = store.Open(entryID);
            if (pMessage)
            {
                SPropValue subject = {};
                subject.ulPropTag = PR_SUBJECT_W;
                subject.Value.lpszW = argv[3];
                bDone = SUCCEEDED(HrSetOneProp(pMessage, &subject)) && SUCCEEDED(pMessage->SaveChanges(0));
                pMessage->Release();
            }
        }
        else if (command == L"move")
        {
            std::string deletedID = CDefaultStore::GetBinary(store.Store(), PR_IPM_WASTEBASKET_ENTRYID);
            ULONG ulType = 0;
            LPMAPIFOLDER pDeleted = nullptr;
            if (SUCCEEDED(store.Store()->OpenEntry((ULONG)deletedID.size(), (LPENTRYID)deletedID.data(), nullptr,
                                                   MAPI_BEST_ACCESS, &ulType, (LPUNKNOWN*)&pDeleted)))
            {
                // A partly done move is a success code too (MAPI_W_PARTIAL_COMPLETION), so only
                // S_OK counts as moved.
                bDone = store.Calendar()->CopyMessages(&list, nullptr, pDeleted, 0, nullptr, MESSAGE_MOVE) == S_OK;
                pDeleted->Release();
            }
        }
        else if (command == L"delete")
        {
            bDone = store.Calendar()->DeleteMessages(&list, 0, nullptr, 0) == S_OK;
        }
    }
    // The subject given to modify points into this block, so it is freed only after the save.
    LocalFree(argv);
    return bDone ? 0 : 1;
}
