// Buffers, property values, entry ids and the store folder.
#include "MapiStore.h"

#include <mapi/LocalStore.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

namespace dmapi
{
// ------------------------------------------------------------------------------------------------
// Buffers: a header before each block links the blocks allocated "more" on it, which are freed with it.

namespace
{
// Marks a live block; HeaderOf checks it before a pointer is used as one of ours.
const DWORD kBufferMagic = 0x4D415049;   // "MAPI"

// The alignment rounds the header's size up to a multiple of 16, so the data behind it is aligned
// no worse than the header itself.
struct alignas(16) CBufferHeader
{
    DWORD dwMagic;
    CBufferHeader* pNext;   // the next block of the chain
};

// Steps back from the data to its header. The pointer must be one that was handed out, not null
// and not one into the middle of a block, because the memory before it is read.
CBufferHeader* HeaderOf(void* pv)
{
    CBufferHeader* pHeader = static_cast<CBufferHeader*>(pv) - 1;
    return pHeader->dwMagic == kBufferMagic ? pHeader : nullptr;
}

// The buffers have a heap of their own, away from the many small blocks a program leaves free in the
// heaps it shares (where Wine searches long for every block of a few hundred bytes or more).
HANDLE BufferHeap()
{
    // Made once, on first use, and kept for the life of the process. If it cannot be made, the
    // process heap serves for every call, so a block is always freed from the heap it came from.
    static HANDLE s_hHeap = HeapCreate(0, 0, 0);
    return s_hHeap ? s_hHeap : GetProcessHeap();
}

void* NewBlock(ULONG cb)
{
    // Checked before the header's size is added, so the sum cannot wrap to a small block.
    if (cb > 0x7FFFFFF0u - sizeof(CBufferHeader))
        return nullptr;
    // The zeroing is relied on: FromPropVal writes no text terminators, and CTable::QuerySortOrder
    // sets no counts.
    CBufferHeader* pHeader = static_cast<CBufferHeader*>(HeapAlloc(BufferHeap(), HEAP_ZERO_MEMORY, sizeof(CBufferHeader) + cb));
    if (!pHeader)
        return nullptr;
    pHeader->dwMagic = kBufferMagic;
    pHeader->pNext = nullptr;
    // The caller sees only the memory behind the header. A request for 0 bytes still gives a
    // pointer that is not null.
    return pHeader + 1;
}
} // namespace

// Starts a chain of its own; the block can then be the parent in AllocateMore.
SCODE AllocateBuffer(ULONG cb, void** ppv)
{
    if (!ppv)
        return MAPI_E_INVALID_PARAMETER;
    *ppv = NewBlock(cb);
    return *ppv ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

SCODE AllocateMore(ULONG cb, void* pvParent, void** ppv)
{
    if (!ppv)
        return MAPI_E_INVALID_PARAMETER;
    *ppv = nullptr;
    CBufferHeader* pParent = pvParent ? HeaderOf(pvParent) : nullptr;
    if (!pParent)
        return MAPI_E_INVALID_PARAMETER;
    void* pv = NewBlock(cb);
    if (!pv)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    CBufferHeader* pHeader = HeaderOf(pv);
    // The new block goes in directly behind its parent: with A linked to B, adding C to A gives A,
    // C, B. A parent that was itself chained works as well, since the new block joins the same
    // chain.
    pHeader->pNext = pParent->pNext;
    pParent->pNext = pHeader;
    *ppv = pv;
    return S_OK;
}

// Frees the block and everything linked behind it. It must be given the pointer from
// AllocateBuffer: starting at a chained block would leave the blocks before it linked to freed
// memory.
ULONG FreeBuffer(void* pv)
{
    if (!pv)
        return S_OK;
    CBufferHeader* pHeader = HeaderOf(pv);
    if (!pHeader)
        return (ULONG)MAPI_E_INVALID_PARAMETER;
    while (pHeader)
    {
        // The link is read before the block that holds it is freed.
        CBufferHeader* pNext = pHeader->pNext;
        pHeader->dwMagic = 0;
        HeapFree(BufferHeap(), 0, pHeader);
        pHeader = pNext;
    }
    return S_OK;
}

// ------------------------------------------------------------------------------------------------
// Texts

std::wstring WideFromAnsi(const std::string& s)
{
    if (s.empty())
        return std::wstring();
    // The first call asks for the length, the second fills the text. The size is passed
    // explicitly, so no terminator is counted and zero characters inside the text survive. The
    // empty text is handled above because the call fails for a length of 0.
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

std::string AnsiFromWide(const std::wstring& w)
{
    if (w.empty())
        return std::string();
    // Works in the same two steps as WideFromAnsi. A character the ANSI code page lacks is
    // replaced by a substitute, so the way back may give a different text.
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring WideFromUtf8(const char* psz)
{
    if (!psz || !*psz)
        return std::wstring();
    // With a length of -1 the terminator is converted and counted too: "abc" gives 4, and the
    // resize below cuts the text back to 3.
    int n = MultiByteToWideChar(CP_UTF8, 0, psz, -1, nullptr, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, psz, -1, &w[0], n);
    w.resize((size_t)n - 1);
    return w;
}

std::string Utf8FromWide(const std::wstring& w)
{
    if (w.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

// Serves objects with a single interface besides IUnknown. The same pointer answers for both, so
// pObject must also be where that interface starts. The caller owns the reference added here.
HRESULT QueryOneInterface(IUnknown* pObject, const IID& iid, REFIID riid, LPVOID* ppvObj)
{
    if (!ppvObj)
        return MAPI_E_INVALID_PARAMETER;
    *ppvObj = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid))
        return E_NOINTERFACE;
    *ppvObj = pObject;
    pObject->AddRef();
    return S_OK;
}

namespace
{
// Reads stored bytes as wide text without needing a terminator; an odd last byte is dropped, so 5
// bytes give 2 characters.
std::wstring WideOf(const std::string& bytes)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Stores the characters without a terminator: "ab" becomes 4 bytes.
std::string BytesOf(const std::wstring& w)
{
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

// Returns 0 both for types of varying length and for types not handled here, so callers must tell
// those two apart themselves.
size_t FixedSize(ULONG ulType)
{
    switch (ulType)
    {
    case PT_I2:
    case PT_BOOLEAN:
        return 2;
    case PT_LONG:
    case PT_R4:
    case PT_ERROR:
        return 4;
    case PT_DOUBLE:
    case PT_CURRENCY:
    case PT_APPTIME:
    case PT_I8:
    case PT_SYSTIME:
        return 8;
    case PT_CLSID:
        return 16;
    default:
        return 0;
    }
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Values

// Copies a caller's SPropValue into our byte form; returns false for a type we do not store or a null
// pointer where data is expected.
bool ToPropVal(const SPropValue& spv, CPropVal& val)
{
    ULONG ulType = PROP_TYPE(spv.ulPropTag);
    val.ulTag = spv.ulPropTag;
    switch (ulType)
    {
    case PT_I2:
        val.bytes.assign(reinterpret_cast<const char*>(&spv.Value.i), 2);
        return true;
    case PT_BOOLEAN:
        val.bytes.assign(reinterpret_cast<const char*>(&spv.Value.b), 2);
        return true;
    case PT_LONG:
    // Value is a union, so reading its long member also fetches the error code of a PT_ERROR
    // value.
    case PT_ERROR:
        val.bytes.assign(reinterpret_cast<const char*>(&spv.Value.l), 4);
        return true;
    case PT_R4:
        val.bytes.assign(reinterpret_cast<const char*>(&spv.Value.flt), 4);
        return true;
    // These types all fill the same 8 bytes of the union, so one member copies any of them bit for
    // bit.
    case PT_DOUBLE:
    case PT_APPTIME:
    case PT_CURRENCY:
    case PT_I8:
    case PT_SYSTIME:
        val.bytes.assign(reinterpret_cast<const char*>(&spv.Value.li), 8);
        return true;
    case PT_CLSID:
        if (!spv.Value.lpguid)
            return false;
        val.bytes.assign(reinterpret_cast<const char*>(spv.Value.lpguid), 16);
        return true;
    case PT_STRING8:
        // A null text is kept as an empty one, unlike a null GUID or a null binary with a length,
        // which are refused.
        val.bytes = spv.Value.lpszA ? std::string(spv.Value.lpszA) : std::string();
        return true;
    case PT_UNICODE:
        val.bytes = spv.Value.lpszW ? BytesOf(spv.Value.lpszW) : std::string();
        return true;
    case PT_BINARY:
        if (spv.Value.bin.cb && !spv.Value.bin.lpb)
            return false;
        val.bytes.assign(reinterpret_cast<const char*>(spv.Value.bin.lpb), spv.Value.bin.cb);
        return true;
    default:
        return false;
    }
}

// What ToPropVal can have made: a type that is kept (PT_ERROR never is: SetProps drops it), a fixed-size
// value of its size, a text without a terminator inside it, wide text in whole units.
bool IsKeptValue(ULONG ulType, const char* pb, size_t cb)
{
    size_t nFixed = FixedSize(ulType);
    // Must come before the size check, because FixedSize gives PT_ERROR a size and a 4-byte value
    // would pass.
    if (ulType == PT_ERROR)
        return false;
    if (nFixed)
        return cb == nFixed;
    switch (ulType)
    {
    case PT_STRING8:
        return memchr(pb, 0, cb) == nullptr;
    case PT_UNICODE:
        if (cb % sizeof(wchar_t))
            return false;
        // Looks at whole units only. In the bytes 61 00 00 01 the two zeros in the middle belong
        // to different characters and are not a terminator.
        for (size_t i = 0; i < cb; i += sizeof(wchar_t))
            if (pb[i] == 0 && pb[i + 1] == 0)
                return false;
        return true;
    case PT_BINARY:
        return true;
    default:
        return false;
    }
}

// Turns a stored value into a caller's SPropValue; strings, GUIDs and binaries are copied into memory
// chained to pvParent so the caller frees them with the parent buffer.
HRESULT FromPropVal(const CPropVal& val, SPropValue& spv, void* pvParent)
{
    // Clears the whole value, so a stored value shorter than its type leaves zeros in the rest.
    memset(&spv, 0, sizeof(spv));
    spv.ulPropTag = val.ulTag;
    ULONG ulType = PROP_TYPE(val.ulTag);
    size_t nFixed = FixedSize(ulType);
    if (nFixed)
    {
        // A GUID is the one fixed-size type that SPropValue holds by pointer, so it needs memory
        // of its own.
        if (ulType == PT_CLSID)
        {
            void* pv = nullptr;
            if (FAILED(AllocateMore(16, pvParent, &pv)))
                return MAPI_E_NOT_ENOUGH_MEMORY;
            memcpy(pv, val.bytes.data(), std::min<size_t>(16, val.bytes.size()));
            spv.Value.lpguid = static_cast<LPGUID>(pv);
        }
        else
        {
            memcpy(&spv.Value, val.bytes.data(), std::min(nFixed, val.bytes.size()));
        }
        return S_OK;
    }
    void* pv = nullptr;
    switch (ulType)
    {
    case PT_STRING8:
    case PT_UNICODE:
    {
        // Only the room for the terminator is added here; its zeros are already in the new block.
        // A wide "hi" takes 4 + 2 bytes.
        size_t nTerminator = ulType == PT_UNICODE ? 2 : 1;
        if (FAILED(AllocateMore((ULONG)(val.bytes.size() + nTerminator), pvParent, &pv)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        memcpy(pv, val.bytes.data(), val.bytes.size());
        if (ulType == PT_UNICODE)
            spv.Value.lpszW = static_cast<LPWSTR>(pv);
        else
            spv.Value.lpszA = static_cast<LPSTR>(pv);
        return S_OK;
    }
    case PT_BINARY:
        // An empty binary still gets a valid pointer, with cb set to 0.
        if (FAILED(AllocateMore((ULONG)val.bytes.size(), pvParent, &pv)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        memcpy(pv, val.bytes.data(), val.bytes.size());
        spv.Value.bin.cb = (ULONG)val.bytes.size();
        spv.Value.bin.lpb = static_cast<LPBYTE>(pv);
        return S_OK;
    default:
        return MAPI_E_INVALID_TYPE;
    }
}

// Only the two text types convert into each other; any other change of type fails. QueryRows then
// shows an error value and Matches counts the row as not matching.
bool ConvertPropVal(const CPropVal& stored, ULONG ulType, CPropVal& val)
{
    ULONG ulStored = PROP_TYPE(stored.ulTag);
    if (ulType == PT_UNSPECIFIED || ulType == ulStored)
    {
        val = stored;
        return true;
    }
    // The result keeps the property id and takes the asked type, so tag and bytes agree.
    val.ulTag = PROP_TAG(ulType, PROP_ID(stored.ulTag));
    if (ulType == PT_STRING8 && ulStored == PT_UNICODE)
    {
        val.bytes = AnsiFromWide(WideOf(stored.bytes));
        return true;
    }
    if (ulType == PT_UNICODE && ulStored == PT_STRING8)
    {
        val.bytes = BytesOf(WideFromAnsi(stored.bytes));
        return true;
    }
    return false;
}

// Always stores 4 bytes, so the tag must be of a 4-byte type; that is not checked.
CPropVal LongVal(ULONG ulTag, LONG l)
{
    CPropVal val;
    val.ulTag = ulTag;
    val.bytes.assign(reinterpret_cast<const char*>(&l), 4);
    return val;
}

CPropVal BoolVal(ULONG ulTag, bool b)
{
    CPropVal val;
    val.ulTag = ulTag;
    // PT_BOOLEAN takes 2 bytes, as in FixedSize, while a C++ bool is usually 1.
    unsigned short us = b ? 1 : 0;
    val.bytes.assign(reinterpret_cast<const char*>(&us), 2);
    return val;
}

CPropVal BinaryVal(ULONG ulTag, const std::string& bytes)
{
    CPropVal val;
    val.ulTag = ulTag;
    val.bytes = bytes;
    return val;
}

CPropVal TextVal(ULONG ulTag, const std::wstring& text)
{
    CPropVal val;
    // The bytes are wide text whatever type the given tag has, so the tag is changed to match
    // them.
    val.ulTag = CHANGE_PROP_TYPE(ulTag, PT_UNICODE);
    val.bytes = BytesOf(text);
    return val;
}

// ------------------------------------------------------------------------------------------------
// Entry ids

std::string GuidBytes(const GUID& guid)
{
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(GUID));
}

std::string NewGuidBytes()
{
    GUID guid;
    CoCreateGuid(&guid);
    return GuidBytes(guid);
}

// Lays out 24 bytes: 4 zero flag bytes, the GUID from offset 4 and the serial number from offset
// 20. ParseEntryID reads the same offsets, so both must change together.
std::string MakeEntryID(const GUID& uid, DWORD dwSerial)
{
    std::string eid(4, '\0');
    eid += GuidBytes(uid);
    eid.append(reinterpret_cast<const char*>(&dwSerial), 4);
    return eid;
}

// Checks only the length and the pointer; the caller must still see whether the GUID is one it
// knows. The parts are copied out because pv need not be aligned.
bool ParseEntryID(ULONG cb, const void* pv, GUID& uid, DWORD& dwSerial)
{
    if (cb != 24 || !pv)
        return false;
    const BYTE* pb = static_cast<const BYTE*>(pv);
    memcpy(&uid, pb + 4, 16);
    memcpy(&dwSerial, pb + 20, 4);
    return true;
}

// ------------------------------------------------------------------------------------------------

std::wstring GetStoreDirectory()
{
    wchar_t szDir[MAX_PATH * 2] = {0};
    DWORD n = GetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, szDir, MAX_PATH * 2);
    std::wstring strDir;
    // 0 means the variable is unset or empty. If the value does not fit, the call returns the size
    // needed, which is at least the buffer's 520 characters, and the default folder is used.
    if (n > 0 && n < MAX_PATH * 2)
    {
        strDir = szDir;
    }
    else
    {
        wchar_t szAppData[MAX_PATH] = {0};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, szAppData)))
            return std::wstring();
        strDir = std::wstring(szAppData) + L"\\Dunmarrow\\MAPI";
    }
    // Makes missing parent folders too. The result is ignored, since an existing folder is also
    // reported as an error; the returned path is therefore no proof that the folder exists.
    SHCreateDirectoryExW(nullptr, strDir.c_str(), nullptr);
    return strDir;
}
} // namespace dmapi
