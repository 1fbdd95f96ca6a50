// IMAPIProp for the store, its folders and its messages: reading values in the type asked for, large
// values as streams, writing and deleting through the object, and the store's named properties.
#include "MapiStore.h"

#include <mapi/LocalStore.h>

#include <objbase.h>

#include <cstring>

namespace dmapi
{
namespace
{
// Ties the interface a CPropObject is built on to its IID at compile time. The general template
// has no body, so a CPropObject over a further interface needs its own specialization before it
// builds.
template <class TInterface>
const IID& InterfaceId();
template <>
const IID& InterfaceId<IMessage>()
{
    return IID_IMessage;
}
template <>
const IID& InterfaceId<IMAPIFolder>()
{
    return IID_IMAPIFolder;
}
template <>
const IID& InterfaceId<IMsgStore>()
{
    return IID_IMsgStore;
}

// These types have no fixed length. GetProps applies its size limit to them, and OpenProperty
// hands out no other types as a stream.
bool IsVariableType(ULONG ulType)
{
    return ulType == PT_STRING8 || ulType == PT_UNICODE || ulType == PT_BINARY;
}

// Without MAPI_UNICODE texts are handed out 8-bit.
ULONG ListedTag(ULONG ulTag, ULONG ulFlags)
{
    // The property id is kept and just the type changes: 0x3001001F becomes 0x3001001E. Tags of
    // other types pass through as they are.
    if (PROP_TYPE(ulTag) == PT_UNICODE && !(ulFlags & MAPI_UNICODE))
        return CHANGE_PROP_TYPE(ulTag, PT_STRING8);
    return ulTag;
}

// ulIndex is the position in the caller's own array, so the caller can match a problem to the
// value it passed.
void AddProblem(std::vector<SPropProblem>& problems, ULONG ulIndex, ULONG ulTag, SCODE sc)
{
    SPropProblem problem = {ulIndex, ulTag, sc};
    problems.push_back(problem);
}

// Answers S_OK even when there are problems, since the other values were handled. A caller that
// passes a pointer gets null when all went well, and otherwise an array it must free; one that
// passes none learns nothing of single failures.
HRESULT HandOutProblems(const std::vector<SPropProblem>& problems, LPSPropProblemArray* lppProblems)
{
    if (!lppProblems)
        return S_OK;
    *lppProblems = nullptr;
    if (problems.empty())
        return S_OK;
    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)CbNewSPropProblemArray(problems.size()), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPSPropProblemArray pProblems = static_cast<LPSPropProblemArray>(pv);
    pProblems->cProblem = (ULONG)problems.size();
    memcpy(pProblems->aProblem, problems.data(), problems.size() * sizeof(SPropProblem));
    *lppProblems = pProblems;
    return S_OK;
}
} // namespace

template <class TInterface>
HRESULT CPropObject<TInterface>::QueryInterface(REFIID riid, LPVOID* ppvObj)
{
    if (!ppvObj)
        return MAPI_E_INVALID_PARAMETER;
    *ppvObj = nullptr;
    // IMAPIFolder derives from IMAPIContainer, so a folder answers for that interface too, with
    // the same pointer. Messages and the store refuse it.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMAPIProp) || IsEqualIID(riid, InterfaceId<TInterface>()) ||
        (IsEqualIID(riid, IID_IMAPIContainer) && IsEqualIID(InterfaceId<TInterface>(), IID_IMAPIFolder)))
    {
        *ppvObj = static_cast<TInterface*>(this);
        // This reference belongs to the caller, who gives it back with Release.
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

template <class TInterface>
HRESULT CPropObject<TInterface>::GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError)
{
    if (!lppMAPIError)
        return MAPI_E_INVALID_PARAMETER;
    *lppMAPIError = nullptr;   // nothing more to say than the code itself
    return S_OK;
}

template <class TInterface>
HRESULT CPropObject<TInterface>::SaveChanges(ULONG ulFlags)
{
    // What saving means is left to the derived object. CFolder and CMsgStore answer S_OK without
    // doing anything, while CMessage has a Save of its own.
    DMAPI_TRY
    return Save(ulFlags);
    DMAPI_CATCH
}

// Returns the asked properties in one buffer, or all properties when no list is given. A property that is
// missing or cannot be converted to the asked type gets a PT_ERROR entry, and the call then warns with
// MAPI_W_ERRORS_RETURNED instead of failing.
template <class TInterface>
HRESULT CPropObject<TInterface>::GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                                          LPSPropValue* lppPropArray)
{
    DMAPI_TRY
    if (!lpcValues || !lppPropArray)
        return MAPI_E_INVALID_PARAMETER;
    *lpcValues = 0;
    *lppPropArray = nullptr;

    // Holds the tags when the caller gives no list. pTags then points into this vector, so it must
    // not grow or go away before the loop below has ended.
    std::vector<ULONG> listed;
    const ULONG* pTags = lpPropTagArray ? lpPropTagArray->aulPropTag : nullptr;
    size_t nTags = lpPropTagArray ? lpPropTagArray->cValues : 0;
    if (!lpPropTagArray)
    {
        ListValues(listed);
        for (ULONG& ulTag : listed)
            ulTag = ListedTag(ulTag, ulFlags);
        pTags = listed.data();
        nTags = listed.size();
    }

    void* pv = nullptr;
    // Room for at least one entry, so that zero properties still give the caller a real buffer to
    // free, with a count of 0.
    if (FAILED(AllocateBuffer((ULONG)(sizeof(SPropValue) * (nTags ? nTags : 1)), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // This block is also the parent for what FromPropVal allocates, so freeing the array once
    // frees the texts and binaries its entries point to.
    LPSPropValue pProps = static_cast<LPSPropValue>(pv);
    bool bErrors = false;
    CPropVal stored, converted;
    for (size_t i = 0; i < nTags; i++)
    {
        ULONG ulTag = pTags[i];
        ULONG ulType = PROP_TYPE(ulTag);
        // Stands for both a missing value and one that does not convert. It is replaced below once
        // there is a value to hand out.
        SCODE sc = MAPI_E_NOT_FOUND;
        if (GetValue(PROP_ID(ulTag), stored))
        {
            // An untyped request for a text follows the flag. With PT_UNICODE stored and no
            // MAPI_UNICODE, the type becomes PT_STRING8, which differs from the stored type and so
            // sends the value through ConvertPropVal. A request that names PT_UNICODE itself is
            // left alone.
            if (ulType == PT_UNSPECIFIED && PROP_TYPE(stored.ulTag) == PT_UNICODE && !(ulFlags & MAPI_UNICODE))
                ulType = PT_STRING8;
            // Most values are asked for in the type they have: no copy then.
            const CPropVal* pVal = nullptr;
            if (ulType == PT_UNSPECIFIED || ulType == PROP_TYPE(stored.ulTag))
                pVal = &stored;
            else if (ConvertPropVal(stored, ulType, converted))
                pVal = &converted;
            if (pVal)
            {
                // The limit is checked on the bytes in the type handed out, after any conversion;
                // a value of exactly the limit still goes inline. A longer one gets
                // MAPI_E_NOT_ENOUGH_MEMORY in its entry, the sign for the caller to read it as a
                // stream with OpenProperty.
                if (IsVariableType(PROP_TYPE(pVal->ulTag)) && pVal->bytes.size() > DUNMARROW_MAPI_LARGE_VALUE)
                    sc = MAPI_E_NOT_ENOUGH_MEMORY;
                else
                    sc = FromPropVal(*pVal, pProps[i], pProps);
            }
        }
        if (FAILED(sc))
        {
            // These three codes concern one property and become an entry of their own. Any other
            // failure ends the whole call, and the caller's count and pointer are then still 0 and
            // null, as they are set after the loop.
            if (sc != MAPI_E_NOT_FOUND && sc != MAPI_E_NOT_ENOUGH_MEMORY && sc != MAPI_E_INVALID_TYPE)
            {
                FreeBuffer(pProps);
                return sc;
            }
            // Clears whatever a failed FromPropVal may have left in the entry.
            memset(&pProps[i], 0, sizeof(SPropValue));
            // The id stays and the type turns into PT_ERROR: a missing 0x0037001F comes back as
            // 0x0037000A with MAPI_E_NOT_FOUND as its value.
            pProps[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(ulTag));
            pProps[i].Value.err = sc == MAPI_E_INVALID_TYPE ? MAPI_E_NOT_FOUND : sc;
            bErrors = true;
        }
    }
    *lpcValues = (ULONG)nTags;
    *lppPropArray = pProps;
    // The warning is a success code, so SUCCEEDED holds and a caller has to look at the type of
    // each entry before using its value.
    return bErrors ? MAPI_W_ERRORS_RETURNED : S_OK;
    DMAPI_CATCH
}

// Tags go through ListedTag just as in GetProps without a list, so both calls name the text types
// alike for the same flags. An object without values gives an array with a count of 0, not null.
template <class TInterface>
HRESULT CPropObject<TInterface>::GetPropList(ULONG ulFlags, LPSPropTagArray* lppPropTagArray)
{
    DMAPI_TRY
    if (!lppPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    *lppPropTagArray = nullptr;
    std::vector<ULONG> tags;
    ListValues(tags);
    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)CbNewSPropTagArray(tags.size()), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPSPropTagArray pTags = static_cast<LPSPropTagArray>(pv);
    pTags->cValues = (ULONG)tags.size();
    for (size_t i = 0; i < tags.size(); i++)
        pTags->aulPropTag[i] = ListedTag(tags[i], ulFlags);
    *lppPropTagArray = pTags;
    return S_OK;
    DMAPI_CATCH
}

// The stream works on a copy of the value in memory, so a later SetProps does not show in a stream
// already handed out.
template <class TInterface>
HRESULT CPropObject<TInterface>::OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG ulFlags, LPUNKNOWN* lppUnk)
{
    DMAPI_TRY
    if (!lppUnk || !lpiid)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    if (!IsEqualIID(*lpiid, IID_IStream))
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    // Streams are read: large values are written with SetProps.
    if (ulFlags & (MAPI_CREATE | MAPI_MODIFY))
        return MAPI_E_NO_SUPPORT;
    CPropVal stored, val;
    // The type is tested after the conversion, so a PT_UNSPECIFIED tag works when the stored value
    // is a text or binary. Fixed-size values count as not found.
    if (!GetValue(PROP_ID(ulPropTag), stored) || !ConvertPropVal(stored, PROP_TYPE(ulPropTag), val) ||
        !IsVariableType(PROP_TYPE(val.ulTag)))
        return MAPI_E_NOT_FOUND;

    IStream* pStream = nullptr;
    // TRUE lets the stream free its memory on the last Release, so nobody has to keep the handle.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    ULONG cbWritten = 0;
    LARGE_INTEGER liZero = {};
    // Writing leaves the position at the end, and without the Seek the caller's first Read would
    // get nothing. Texts go in without a terminator: "abc" as PT_UNICODE makes a stream of 6
    // bytes.
    if (FAILED(pStream->Write(val.bytes.data(), (ULONG)val.bytes.size(), &cbWritten)) ||
        FAILED(pStream->Seek(liZero, STREAM_SEEK_SET, nullptr)))
    {
        pStream->Release();
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    *lppUnk = pStream;
    return S_OK;
    DMAPI_CATCH
}

// Each value is handled on its own, and a refused one does not stop the rest. With three values of
// which the second is worked out by the object, the first and third go to PutValue and the problem
// array holds one entry with index 1.
template <class TInterface>
HRESULT CPropObject<TInterface>::SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems)
{
    DMAPI_TRY
    if (lppProblems)
        *lppProblems = nullptr;
    if (cValues && !lpPropArray)
        return MAPI_E_INVALID_PARAMETER;
    // A read-only object refuses the call as a whole, before any value is touched.
    if (!CanModify())
        return MAPI_E_NO_ACCESS;
    std::vector<SPropProblem> problems;
    for (ULONG i = 0; i < cValues; i++)
    {
        const SPropValue& spv = lpPropArray[i];
        if (PROP_TYPE(spv.ulPropTag) == PT_ERROR)
            continue;   // an error value says there is none: nothing to keep
        CPropVal val;
        // Tested before the conversion, so a worked-out property is reported as computed whatever
        // type the caller gave it.
        if (IsWorkedOut(PROP_ID(spv.ulPropTag)))
            AddProblem(problems, i, spv.ulPropTag, MAPI_E_COMPUTED);
        else if (!ToPropVal(spv, val))
            AddProblem(problems, i, spv.ulPropTag, MAPI_E_INVALID_TYPE);
        else
        {
            HRESULT hr = PutValue(val);
            if (FAILED(hr))
                AddProblem(problems, i, spv.ulPropTag, hr);
        }
    }
    return HandOutProblems(problems, lppProblems);
    DMAPI_CATCH
}

// Values are found by id alone, so the type in a tag does not matter. Unlike in GetProps, a
// missing list is an error here and does not mean all properties.
template <class TInterface>
HRESULT CPropObject<TInterface>::DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems)
{
    DMAPI_TRY
    if (lppProblems)
        *lppProblems = nullptr;
    if (!lpPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    if (!CanModify())
        return MAPI_E_NO_ACCESS;
    std::vector<SPropProblem> problems;
    for (ULONG i = 0; i < lpPropTagArray->cValues; i++)
    {
        ULONG ulTag = lpPropTagArray->aulPropTag[i];
        if (IsWorkedOut(PROP_ID(ulTag)))
        {
            AddProblem(problems, i, ulTag, MAPI_E_COMPUTED);
            continue;
        }
        HRESULT hr = RemoveValue(PROP_ID(ulTag));
        if (FAILED(hr))
            AddProblem(problems, i, ulTag, hr);
    }
    return HandOutProblems(problems, lppProblems);
    DMAPI_CATCH
}

template <class TInterface>
HRESULT CPropObject<TInterface>::CopyTo(ULONG, LPCIID, LPSPropTagArray, ULONG, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG,
                                        LPSPropProblemArray*)
{
    return MAPI_E_NO_SUPPORT;
}

template <class TInterface>
HRESULT CPropObject<TInterface>::CopyProps(LPSPropTagArray, ULONG, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG,
                                           LPSPropProblemArray*)
{
    return MAPI_E_NO_SUPPORT;
}

// Maps property tags back to their names. Without a list of tags it lists every named id the store holds
// (those of one property set where a GUID is given) and hands the made-up tag array back to the caller.
template <class TInterface>
HRESULT CPropObject<TInterface>::GetNamesFromIDs(LPSPropTagArray* lppPropTags, LPGUID lpPropSetGuid, ULONG ulFlags,
                                                 ULONG* lpcPropNames, LPMAPINAMEID** lpppPropNames)
{
    DMAPI_TRY
    if (!lppPropTags || !lpcPropNames || !lpppPropNames)
        return MAPI_E_INVALID_PARAMETER;
    *lpcPropNames = 0;
    *lpppPropNames = nullptr;

    std::vector<ULONG> tags;
    // Must be noted now, because the same pointer receives the new tag array at the end. It is set
    // after everything else has succeeded, so a failed call leaves it null.
    bool bListAll = *lppPropTags == nullptr;
    if (bListAll)
    {
        std::vector<ULONG> ids;
        m_db->ListNamedIds(ids);
        for (ULONG ulId : ids)
        {
            GUID guid;
            ULONG ulKind;
            LONG lID;
            std::wstring strName;
            if (m_db->GetNameOfId(ulId, guid, ulKind, lID, strName) && (!lpPropSetGuid || IsEqualGUID(guid, *lpPropSetGuid)))
                tags.push_back(PROP_TAG(PT_UNSPECIFIED, ulId));
        }
    }
    else
    {
        // Works on a copy, so both cases share the loop below and the caller's array stays
        // unchanged.
        tags.assign((*lppPropTags)->aulPropTag, (*lppPropTags)->aulPropTag + (*lppPropTags)->cValues);
    }

    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)(sizeof(LPMAPINAMEID) * (tags.size() ? tags.size() : 1)), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPMAPINAMEID* ppNames = static_cast<LPMAPINAMEID*>(pv);
    bool bErrors = false;
    for (size_t i = 0; i < tags.size(); i++)
    {
        // Names line up with the tags by position. A tag that is skipped below keeps this null, so
        // the caller must check each pointer.
        ppNames[i] = nullptr;
        ULONG ulId = PROP_ID(tags[i]);
        GUID guid;
        ULONG ulKind;
        LONG lID;
        std::wstring strName;
        // Named ids start at 0x8000, so lower ones need no lookup. The order counts: guid and
        // ulKind hold nothing until GetNameOfId has succeeded, so the tests on the property set
        // and the kind must come after it.
        if (ulId < 0x8000 || !m_db->GetNameOfId(ulId, guid, ulKind, lID, strName) ||
            (lpPropSetGuid && !IsEqualGUID(guid, *lpPropSetGuid)) || (ulKind == MNID_STRING && (ulFlags & MAPI_NO_STRINGS)) ||
            (ulKind == MNID_ID && (ulFlags & MAPI_NO_IDS)))
        {
            bErrors = true;
            continue;
        }
        void* pvName = nullptr;
        void* pvGuid = nullptr;
        // Chained to the name array, so the caller frees all names with one call, and so do the
        // error paths here.
        if (FAILED(AllocateMore(sizeof(MAPINAMEID), ppNames, &pvName)) || FAILED(AllocateMore(sizeof(GUID), ppNames, &pvGuid)))
        {
            FreeBuffer(ppNames);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        LPMAPINAMEID pName = static_cast<LPMAPINAMEID>(pvName);
        // guid lives on the stack of this round, so the name needs a copy that lasts as long as
        // the array.
        memcpy(pvGuid, &guid, sizeof(GUID));
        pName->lpguid = static_cast<LPGUID>(pvGuid);
        pName->ulKind = ulKind;
        if (ulKind == MNID_ID)
        {
            pName->Kind.lID = lID;
        }
        else
        {
            void* pvText = nullptr;
            // One character more for the terminator: a name of 5 characters takes 12 bytes.
            if (FAILED(AllocateMore((ULONG)((strName.size() + 1) * sizeof(wchar_t)), ppNames, &pvText)))
            {
                FreeBuffer(ppNames);
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
            memcpy(pvText, strName.c_str(), (strName.size() + 1) * sizeof(wchar_t));
            pName->Kind.lpwstrName = static_cast<LPWSTR>(pvText);
        }
        ppNames[i] = pName;
    }

    if (bListAll)
    {
        // A buffer of its own, not chained to the names, so the caller frees the two separately.
        void* pvTags = nullptr;
        if (FAILED(AllocateBuffer((ULONG)CbNewSPropTagArray(tags.size()), &pvTags)))
        {
            FreeBuffer(ppNames);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        LPSPropTagArray pTags = static_cast<LPSPropTagArray>(pvTags);
        pTags->cValues = (ULONG)tags.size();
        for (size_t i = 0; i < tags.size(); i++)
            pTags->aulPropTag[i] = tags[i];
        *lppPropTags = pTags;
    }
    *lpcPropNames = (ULONG)tags.size();
    *lpppPropNames = ppNames;
    return bErrors ? MAPI_W_ERRORS_RETURNED : S_OK;
    DMAPI_CATCH
}

template <class TInterface>
// Maps property names to ids from the store's named-property table, making missing ones with MAPI_CREATE.
// A name that cannot be mapped gets a PT_ERROR tag in its place and the call warns with
// MAPI_W_ERRORS_RETURNED, so the other names are still usable.
HRESULT CPropObject<TInterface>::GetIDsFromNames(ULONG cPropNames, LPMAPINAMEID* lppPropNames, ULONG ulFlags,
                                                 LPSPropTagArray* lppPropTags)
{
    DMAPI_TRY
    if (!lppPropTags || !cPropNames || !lppPropNames)
        return MAPI_E_INVALID_PARAMETER;
    *lppPropTags = nullptr;
    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)CbNewSPropTagArray(cPropNames), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPSPropTagArray pTags = static_cast<LPSPropTagArray>(pv);
    pTags->cValues = cPropNames;
    bool bErrors = false;
    for (ULONG i = 0; i < cPropNames; i++)
    {
        const MAPINAMEID* pName = lppPropNames[i];
        ULONG ulId = 0;
        // A null entry, one without a property set, a string name without text or an unknown kind
        // leaves ulId at 0. That spoils just its own place, not the call.
        if (pName && pName->lpguid && (pName->ulKind == MNID_ID || (pName->ulKind == MNID_STRING && pName->Kind.lpwstrName)))
        {
            // Kind is a union, so ulKind must decide which member is read: taking lpwstrName of a
            // numeric name would use the number as a pointer. The half that does not apply is
            // passed as an empty text or 0.
            std::wstring strName = pName->ulKind == MNID_STRING ? std::wstring(pName->Kind.lpwstrName) : std::wstring();
            ulId = m_db->GetNamedId(*pName->lpguid, pName->ulKind, pName->ulKind == MNID_ID ? pName->Kind.lID : 0, strName,
                                    (ulFlags & MAPI_CREATE) != 0);
        }
        if (ulId)
        {
            // GetNamedId gives an id and no type, so id 0x8005 comes back as 0x80050000 and the
            // caller puts in the type it wants before writing a value.
            pTags->aulPropTag[i] = PROP_TAG(PT_UNSPECIFIED, ulId);
        }
        else
        {
            pTags->aulPropTag[i] = PROP_TAG(PT_ERROR, 0);
            bErrors = true;
        }
    }
    *lppPropTags = pTags;
    return bErrors ? MAPI_W_ERRORS_RETURNED : S_OK;
    DMAPI_CATCH
}

// The member bodies are in this source file, so the other sources link against these
// instantiations. A further interface needs a line here as well as its InterfaceId.
template class CPropObject<IMessage>;
template class CPropObject<IMAPIFolder>;
template class CPropObject<IMsgStore>;
} // namespace dmapi
