// COleDataSource, COleDataObject and OLE start-up for the calling thread.
#include <framework/OleData.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include <new>

// ---------------------------------------------------------------------------------------------
// OLE start-up

namespace
{
// Used when the caller names no medium. The flags are separate bits that add up to 127, so ANDing
// the mask with an offer leaves that offer's own bits.
const DWORD kTymedAll = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_MFPICT |
                        TYMED_ENHMF;

// Kept per thread because OleInitialize applies to the calling thread. It is a flag and not a
// count: repeated AfxOleInit calls start OLE once, and a single full AfxOleTerm ends it.
thread_local BOOL t_bOleStarted = FALSE;

// The source this process last put on the clipboard (cleared when it dies).
COleDataSource* g_pClipboardSource = NULL;

// Copies a target device (NULL stays NULL); the copy is CoTaskMem-allocated.
DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* ptd)
{
    if (ptd == NULL)
        return NULL;
    // tdSize covers the fixed header and the variable data behind it, and the offsets inside are
    // relative to the start of the structure, so one flat copy is complete.
    DVTARGETDEVICE* pCopy = (DVTARGETDEVICE*)::CoTaskMemAlloc(ptd->tdSize);
    if (pCopy != NULL)
        memcpy(pCopy, ptd, ptd->tdSize);
    return pCopy;
}

// Builds a request or an offer in fmt from the caller's optional description. A nonzero cfFormat
// in that description wins over the argument, but a nonzero tymed argument wins over the
// description's. fmt.ptd becomes a separate copy that whoever ends up with fmt must free with
// CoTaskMemFree. With lpFormatEtc NULL, tymed must be nonzero, since nothing else sets fmt.tymed.
void FillFormatEtc(FORMATETC& fmt, CLIPFORMAT cfFormat, const FORMATETC* lpFormatEtc, DWORD tymed)
{
    if (lpFormatEtc != NULL)
    {
        fmt = *lpFormatEtc;
        fmt.ptd = CopyTargetDevice(lpFormatEtc->ptd);
        if (fmt.cfFormat == 0)
            fmt.cfFormat = cfFormat;
        // An aspect of zero would match no entry in Lookup, which compares aspects exactly, so it
        // is read as the normal content view.
        if (fmt.dwAspect == 0)
            fmt.dwAspect = DVASPECT_CONTENT;
    }
    else
    {
        fmt.cfFormat = cfFormat;
        fmt.ptd = NULL;
        fmt.dwAspect = DVASPECT_CONTENT;
        // -1 stands for the whole of the data, and Lookup lets it match every index.
        fmt.lindex = -1;
    }
    if (tymed != 0)
        fmt.tymed = tymed;
}

// Copies a block into hDest, or into a new block when hDest is NULL. A given destination must be
// at least as large as the source: 64 bytes into a block of 32 gives NULL and writes nothing. In a
// larger destination the bytes past the source's size stay as they were.
HGLOBAL CopyGlobal(HGLOBAL hSource, HGLOBAL hDest = NULL)
{
    SIZE_T nSize = ::GlobalSize(hSource);
    if (hDest == NULL)
    {
        // GlobalAlloc with a size of zero and GMEM_MOVEABLE gives a block already marked
        // discarded, so an empty source gets one byte to keep the handle usable.
        hDest = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, nSize != 0 ? nSize : 1);
        if (hDest == NULL)
            return NULL;
    }
    else if (::GlobalSize(hDest) < nSize)
        return NULL;
    if (nSize != 0)
    {
        const void* pSrc = ::GlobalLock(hSource);
        void* pDst = ::GlobalLock(hDest);
        if (pSrc != NULL && pDst != NULL)
            memcpy(pDst, pSrc, nSize);
        if (pDst != NULL)
            ::GlobalUnlock(hDest);
        if (pSrc != NULL)
            ::GlobalUnlock(hSource);
        if (pSrc == NULL || pDst == NULL)
            return NULL;
    }
    return hDest;
}

// Reads a whole stream (from its start) into a new global block; the stream position is restored.
HGLOBAL StreamToGlobal(IStream* pStream)
{
    STATSTG stat = {};
    if (FAILED(pStream->Stat(&stat, STATFLAG_NONAME)))
        return NULL;
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER oldPos = {};
    // A seek by zero from the current position moves nothing but reports where the stream stands,
    // which is what gets restored at the end.
    pStream->Seek(zero, STREAM_SEEK_CUR, &oldPos);
    pStream->Seek(zero, STREAM_SEEK_SET, NULL);
    SIZE_T nSize = (SIZE_T)stat.cbSize.QuadPart;
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, nSize != 0 ? nSize : 1);
    if (hGlobal != NULL && nSize != 0)
    {
        void* p = ::GlobalLock(hGlobal);
        ULONG nRead = 0;
        HRESULT hr = pStream->Read(p, (ULONG)nSize, &nRead);
        ::GlobalUnlock(hGlobal);
        // A short read counts as failure too, so a caller gets either the whole stream or NULL,
        // not a partly filled block.
        if (FAILED(hr) || nRead != nSize)
        {
            ::GlobalFree(hGlobal);
            hGlobal = NULL;
        }
    }
    LARGE_INTEGER back;
    back.QuadPart = (LONGLONG)oldPos.QuadPart;
    pStream->Seek(back, STREAM_SEEK_SET, NULL);
    return hGlobal;
}

// Makes an independent copy of a medium for a receiver that will release it.
BOOL CopyStgMedium(CLIPFORMAT cfFormat, STGMEDIUM* pDest, const STGMEDIUM* pSrc)
{
    // With no release object set, the receiver's ReleaseStgMedium frees the medium itself, so the
    // cases below must hand over something the receiver may own.
    pDest->pUnkForRelease = NULL;
    switch (pSrc->tymed)
    {
    case TYMED_HGLOBAL:
        pDest->hGlobal = CopyGlobal(pSrc->hGlobal);
        if (pDest->hGlobal == NULL)
            return FALSE;
        break;
    case TYMED_ISTREAM:
    {
        IStream* pCopy = NULL;
        // TRUE makes the new stream own its memory, which goes away with the last reference to it.
        if (FAILED(::CreateStreamOnHGlobal(NULL, TRUE, &pCopy)))
            return FALSE;
        LARGE_INTEGER zero = {};
        ULARGE_INTEGER oldPos = {};
        ULARGE_INTEGER all;
        // The largest possible count makes CopyTo run to the end of the source, so the length need
        // not be known beforehand.
        all.QuadPart = ~0ULL;
        pSrc->pstm->Seek(zero, STREAM_SEEK_CUR, &oldPos);
        pSrc->pstm->Seek(zero, STREAM_SEEK_SET, NULL);
        HRESULT hr = pSrc->pstm->CopyTo(pCopy, all, NULL, NULL);
        LARGE_INTEGER back;
        back.QuadPart = (LONGLONG)oldPos.QuadPart;
        pSrc->pstm->Seek(back, STREAM_SEEK_SET, NULL);
        if (FAILED(hr))
        {
            pCopy->Release();
            return FALSE;
        }
        // CopyTo leaves the new stream at its end; without the rewind a receiver reading from the
        // current position would get nothing.
        pCopy->Seek(zero, STREAM_SEEK_SET, NULL);
        pDest->pstm = pCopy;
        break;
    }
    case TYMED_ISTORAGE:
        // A storage is shared and not duplicated. The extra reference balances the one that the
        // receiver's ReleaseStgMedium drops, so the cached pointer stays valid.
        pDest->pstg = pSrc->pstg;
        pDest->pstg->AddRef();
        break;
    case TYMED_FILE:
    {
        size_t nLen = wcslen(pSrc->lpszFileName) + 1;
        pDest->lpszFileName = (LPOLESTR)::CoTaskMemAlloc(nLen * sizeof(OLECHAR));
        if (pDest->lpszFileName == NULL)
            return FALSE;
        memcpy(pDest->lpszFileName, pSrc->lpszFileName, nLen * sizeof(OLECHAR));
        break;
    }
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The handles in STGMEDIUM share a union, so hGlobal reads whichever one is held.
        // OleDuplicateData picks the way to copy from cfFormat, which must therefore be the format
        // the handle really has.
        pDest->hGlobal = (HGLOBAL)::OleDuplicateData(pSrc->hGlobal, cfFormat, 0);
        if (pDest->hGlobal == NULL)
            return FALSE;
        break;
    default:
        return FALSE;
    }
    // Set last, so a failed copy does not label the medium with a kind whose handle was never
    // filled in.
    pDest->tymed = pSrc->tymed;
    return TRUE;
}

// Enumerator over a snapshot of the offered formats.
class CFormatEnumerator : public IEnumFORMATETC
{
public:
    // Starts with one reference, which belongs to the creator. Target devices are copied one by
    // one because the vector's own copy would share the pointers with the source, whose entries
    // can be freed while a receiver is still enumerating.
    explicit CFormatEnumerator(const std::vector<FORMATETC>& formats) : m_nRef(1), m_nPos(0)
    {
        for (const FORMATETC& f : formats)
        {
            FORMATETC copy = f;
            copy.ptd = CopyTargetDevice(f.ptd);
            m_formats.push_back(copy);
        }
    }
    virtual ~CFormatEnumerator()
    {
        for (FORMATETC& f : m_formats)
            ::CoTaskMemFree(f.ptd);
    }

    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumFORMATETC))
        {
            *ppv = static_cast<IEnumFORMATETC*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)::InterlockedIncrement(&m_nRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG n = ::InterlockedDecrement(&m_nRef);
        if (n == 0)
            delete this;
        return (ULONG)n;
    }
    // Hands out up to celt formats from the current position. S_OK means exactly celt were
    // delivered: with 3 formats left, asking for 5 returns S_FALSE and a count of 3. The count
    // pointer may be NULL only when at most one is asked for, because then the return code alone
    // tells the result.
    STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override
    {
        if (rgelt == NULL || (celt > 1 && pceltFetched == NULL))
            return E_POINTER;
        ULONG n = 0;
        while (n < celt && m_nPos < m_formats.size())
        {
            rgelt[n] = m_formats[m_nPos];
            // The receiver frees this device with CoTaskMemFree, so it needs its own copy; the
            // enumerator's destructor frees the original.
            rgelt[n].ptd = CopyTargetDevice(m_formats[m_nPos].ptd);
            ++n;
            ++m_nPos;
        }
        if (pceltFetched != NULL)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG celt) override
    {
        // Comparing with what is left, and not adding first, keeps a huge celt from overflowing
        // the position.
        size_t nLeft = m_formats.size() - m_nPos;
        if (celt > nLeft)
        {
            m_nPos = m_formats.size();
            return S_FALSE;
        }
        m_nPos += celt;
        return S_OK;
    }
    STDMETHOD(Reset)() override
    {
        m_nPos = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumFORMATETC** ppenum) override
    {
        if (ppenum == NULL)
            return E_POINTER;
        CFormatEnumerator* pClone = new (std::nothrow) CFormatEnumerator(m_formats);
        if (pClone == NULL)
            return E_OUTOFMEMORY;
        // A clone continues from the same place, so both then enumerate the same remaining formats
        // independently.
        pClone->m_nPos = m_nPos;
        *ppenum = pClone;
        return S_OK;
    }

private:
    LONG m_nRef;
    size_t m_nPos;
    std::vector<FORMATETC> m_formats;
};
} // namespace

// Starts OLE for the calling thread unless this function already did. S_FALSE, meaning OLE was
// already initialized on the thread, passes FAILED as success and must still be balanced by
// OleUninitialize, so the flag is set for it as well. The call fails on a thread that already
// joined the multithreaded apartment.
BOOL AFXAPI AfxOleInit()
{
    if (t_bOleStarted)
        return TRUE;
    HRESULT hr = ::OleInitialize(NULL);
    if (FAILED(hr))
        return FALSE;
    t_bOleStarted = TRUE;
    return TRUE;
}

// Ends what AfxOleInit began on this thread, and does nothing if it began nothing. The clipboard
// is flushed first, while OLE is still running, so that copied data outlives its source. With
// bJustRevoke set only the flush happens and OLE stays started.
void AFXAPI AfxOleTerm(BOOL bJustRevoke)
{
    if (!t_bOleStarted)
        return;
    COleDataSource::FlushClipboard();
    if (bJustRevoke)
        return;
    ::OleUninitialize();
    // Cleared so that a later AfxOleInit on this thread starts OLE again.
    t_bOleStarted = FALSE;
}

// ---------------------------------------------------------------------------------------------
// COleDataSource

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDataSource, CCmdTarget)
    INTERFACE_PART(COleDataSource, IID_IDataObject, DataObject)
END_INTERFACE_MAP()

COleDataSource::COleDataSource()
{
}

// Forgets the clipboard pointer before the entries go, because GetClipboardOwner dereferences that
// pointer without any other check that the object is alive.
COleDataSource::~COleDataSource()
{
    if (g_pClipboardSource == this)
        g_pClipboardSource = NULL;
    Empty();
}

// Returns the embedded interface without adding a reference; a caller that keeps the pointer must
// call AddRef itself.
LPDATAOBJECT COleDataSource::GetDataObject()
{
    return &m_xDataObject;
}

// Drops all offers, freeing the target devices and cached media they own. Delay-rendered offers
// hold TYMED_NULL and have no medium to release.
void COleDataSource::Empty()
{
    for (CacheEntry& e : m_entries)
    {
        ::CoTaskMemFree(e.formatEtc.ptd);
        if (e.stgMedium.tymed != TYMED_NULL)
            ::ReleaseStgMedium(&e.stgMedium);
    }
    m_entries.clear();
}

// Adds an offer with no data yet, or resets the matching earlier one, and returns it for the
// caller to fill. Left unfilled, TYMED_NULL marks it as rendered on demand. The pointer leads into
// the vector, so it holds only until the next offer is added or Empty runs.
COleDataSource::CacheEntry* COleDataSource::AddEntry(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc, DWORD tymed)
{
    FORMATETC fmt;
    FillFormatEtc(fmt, cfFormat, lpFormatEtc, tymed);
    // A format offered again replaces the earlier offer.
    CacheEntry* pOld = Lookup(&fmt, TRUE);
    // A match needs just one common medium, yet the new offer replaces the whole entry. After an
    // offer of HGLOBAL and ISTREAM (1 + 4 = 5), a new HGLOBAL offer gives 5 & 1 = 1 and the stream
    // offer is gone, while a GDI offer (16) gives 0 and becomes a second entry.
    if (pOld != NULL)
    {
        ::CoTaskMemFree(pOld->formatEtc.ptd);
        if (pOld->stgMedium.tymed != TYMED_NULL)
            ::ReleaseStgMedium(&pOld->stgMedium);
        // The entry takes over fmt's copied target device, which is why fmt.ptd is not freed here.
        pOld->formatEtc = fmt;
        pOld->stgMedium.tymed = TYMED_NULL;
        pOld->stgMedium.pUnkForRelease = NULL;
        pOld->bFileData = FALSE;
        return pOld;
    }
    CacheEntry e;
    e.formatEtc = fmt;
    e.stgMedium.tymed = TYMED_NULL;
    e.stgMedium.hGlobal = NULL;
    e.stgMedium.pUnkForRelease = NULL;
    e.bFileData = FALSE;
    m_entries.push_back(e);
    return &m_entries.back();
}

// Returns the first entry, in order of offering, that fits the request, or NULL. Format and aspect
// must be equal, and the media need at least one bit in common. An index of -1 or a NULL target
// device, on either side, matches whatever the other side has.
COleDataSource::CacheEntry* COleDataSource::Lookup(const FORMATETC* pFmt, BOOL bForSet)
{
    for (CacheEntry& e : m_entries)
    {
        if (e.formatEtc.cfFormat != pFmt->cfFormat || e.formatEtc.dwAspect != pFmt->dwAspect)
            continue;
        // For example, an entry with index 0 is refused for a request of 1, but an entry with -1
        // serves both.
        if (e.formatEtc.lindex != pFmt->lindex && e.formatEtc.lindex != -1 && pFmt->lindex != -1)
            continue;
        if (bForSet)
        {
            // Replacing an offer: same medium kind.
            if ((e.formatEtc.tymed & pFmt->tymed) == 0)
                continue;
        }
        else if ((e.formatEtc.tymed & pFmt->tymed) == 0)
            continue;
        // Sizes are compared first, so memcmp runs only on two blocks of equal length and reads
        // past the end of neither.
        if (e.formatEtc.ptd != NULL && pFmt->ptd != NULL &&
            (e.formatEtc.ptd->tdSize != pFmt->ptd->tdSize ||
             memcmp(e.formatEtc.ptd, pFmt->ptd, pFmt->ptd->tdSize) != 0))
            continue;
        return &e;
    }
    return NULL;
}

// Takes ownership of hGlobal without copying it. The caller must not free it afterwards: Empty
// does, or AddEntry when the same format is offered again. Receivers get copies through
// CopyStgMedium.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    ASSERT(hGlobal != NULL);
    CacheEntry* pEntry = AddEntry(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    pEntry->stgMedium.tymed = TYMED_HGLOBAL;
    pEntry->stgMedium.hGlobal = hGlobal;
    pEntry->stgMedium.pUnkForRelease = NULL;
}

// Takes over the medium by copying the structure, so the caller must not release it. The medium's
// own kind overrides the tymed in lpFormatEtc, which keeps the offer in step with what is really
// cached.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    ASSERT(lpStgMedium != NULL && lpStgMedium->tymed != TYMED_NULL);
    CacheEntry* pEntry = AddEntry(cfFormat, lpFormatEtc, lpStgMedium->tymed);
    pEntry->stgMedium = *lpStgMedium;
}

// Offers a format without data. The data object calls OnRenderData at each request and does not
// store the result, so the rendering may run several times for one offer.
void COleDataSource::DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    DWORD tymed = lpFormatEtc != NULL && lpFormatEtc->tymed != 0 ? lpFormatEtc->tymed : TYMED_HGLOBAL;
    AddEntry(cfFormat, lpFormatEtc, tymed);
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    // Both media are offered by default because OnRenderData can deliver the shared file's block
    // either directly or wrapped in a stream.
    DWORD tymed = lpFormatEtc != NULL && lpFormatEtc->tymed != 0 ? lpFormatEtc->tymed
                                                                 : (TYMED_HGLOBAL | TYMED_ISTREAM);
    CacheEntry* pEntry = AddEntry(cfFormat, lpFormatEtc, tymed);
    pEntry->bFileData = TRUE;
}

// On success the creator's reference is given up, so the caller must not use or release the source
// any more unless it holds a further reference. On failure the caller still owns it.
BOOL COleDataSource::SetClipboard()
{
    if (::OleSetClipboard(&m_xDataObject) != S_OK)
        return FALSE;
    g_pClipboardSource = this;
    // The clipboard holds its own reference now; drop the creator's.
    InternalRelease();
    return TRUE;
}

// Returns this process's source if its data is still on the clipboard, otherwise NULL. The saved
// pointer alone is not enough, since another program may have replaced the clipboard contents
// while the source lives on.
COleDataSource* PASCAL COleDataSource::GetClipboardOwner()
{
    if (g_pClipboardSource == NULL)
        return NULL;
    if (::OleIsCurrentClipboard(&g_pClipboardSource->m_xDataObject) != S_OK)
        return NULL;
    return g_pClipboardSource;
}

// OleFlushClipboard renders the offered data onto the clipboard and lets go of the data object, so
// the data stays available after the source is gone. The owner check leaves other programs'
// contents alone.
void PASCAL COleDataSource::FlushClipboard()
{
    if (GetClipboardOwner() != NULL)
        ::OleFlushClipboard();
}

// Overrides return TRUE after setting the handle. FALSE here makes OnRenderData go on to the file
// rendering. GetDataHere passes in the caller's own block, and an override that fills it must
// leave the handle unchanged.
BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC /*lpFormatEtc*/, HGLOBAL* /*phGlobal*/)
{
    return FALSE;
}

BOOL COleDataSource::OnRenderFileData(LPFORMATETC /*lpFormatEtc*/, CFile* /*pFile*/)
{
    return FALSE;
}

BOOL COleDataSource::OnSetData(LPFORMATETC /*lpFormatEtc*/, LPSTGMEDIUM /*lpStgMedium*/, BOOL /*bRelease*/)
{
    return FALSE;
}

// Renders data on demand: first as a global block, then through a shared memory file, which is handed
// over as a global or copied into a new stream as the format asks. A rendering that throws counts as
// not rendered.
BOOL COleDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (lpFormatEtc->tymed & TYMED_HGLOBAL)
    {
        HGLOBAL hGlobal = NULL;
        if (OnRenderGlobalData(lpFormatEtc, &hGlobal))
        {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = hGlobal;
            lpStgMedium->pUnkForRelease = NULL;
            return TRUE;
        }
    }
    if (lpFormatEtc->tymed & (TYMED_HGLOBAL | TYMED_ISTREAM))
    {
        CSharedFile file;
        BOOL bRendered = FALSE;
        try
        {
            bRendered = OnRenderFileData(lpFormatEtc, &file);
        }
        catch (CException* e)
        {
            e->Delete();
            bRendered = FALSE;
        }
        // Refusing both ways of rendering ends here, which XDataObject::GetData reports as
        // DV_E_FORMATETC.
        if (!bRendered)
            return FALSE;
        // Read before Detach takes the block away from the file. The block can be larger than the
        // data written, so its size could not replace this length.
        ULONGLONG nLength = file.GetLength();
        HGLOBAL hGlobal = file.Detach();
        if (hGlobal == NULL)
            return FALSE;
        lpStgMedium->pUnkForRelease = NULL;
        // A global wins when the request allows both media, since the block can then be handed
        // over as it is.
        if (lpFormatEtc->tymed & TYMED_HGLOBAL)
        {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = hGlobal;
            return TRUE;
        }
        IStream* pStream = NULL;
        // TRUE passes the block to the stream, to be freed with its last release. If the call
        // fails, the block still belongs to this method and is freed below.
        if (FAILED(::CreateStreamOnHGlobal(hGlobal, TRUE, &pStream)))
        {
            ::GlobalFree(hGlobal);
            return FALSE;
        }
        ULARGE_INTEGER size;
        size.QuadPart = nLength;
        // A stream on a global first takes the size of the whole block; this cuts it to the bytes
        // really written, so a reader does not get the slack at the end.
        pStream->SetSize(size);
        lpStgMedium->tymed = TYMED_ISTREAM;
        lpStgMedium->pstm = pStream;
        return TRUE;
    }
    return FALSE;
}

// --- IDataObject ---

STDMETHODIMP_(ULONG) COleDataSource::XDataObject::AddRef()
{
    // The prologue works out pThis from the address of the embedded part. Reference counting and
    // QueryInterface go to that object, so the interface and its source share one lifetime.
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return (ULONG)pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleDataSource::XDataObject::Release()
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return (ULONG)pThis->ExternalRelease();
}

STDMETHODIMP COleDataSource::XDataObject::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return (HRESULT)pThis->ExternalQueryInterface(&iid, ppvObj);
}

// Finds the offer and answers with a copy of its cached medium, or renders it now if nothing is
// cached. Either way the receiver owns the result and releases it, and the cache stays as it was.
STDMETHODIMP COleDataSource::XDataObject::GetData(LPFORMATETC pformatetcIn, LPSTGMEDIUM pmedium)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (pformatetcIn == NULL || pmedium == NULL)
        return E_INVALIDARG;
    // Emptied before the lookup, so on a failed lookup the caller's medium holds no stale handle.
    pmedium->tymed = TYMED_NULL;
    pmedium->hGlobal = NULL;
    pmedium->pUnkForRelease = NULL;
    CacheEntry* pEntry = pThis->Lookup(pformatetcIn);
    if (pEntry == NULL)
        return DV_E_FORMATETC;
    if (pEntry->stgMedium.tymed != TYMED_NULL)
        return CopyStgMedium(pformatetcIn->cfFormat, pmedium, &pEntry->stgMedium) ? S_OK : E_OUTOFMEMORY;

    FORMATETC fmt = *pformatetcIn;
    // Limits rendering to media that both sides accept. An offer of 5 (HGLOBAL and ISTREAM) asked
    // for with 4 gives 5 & 4 = 4, so only a stream is made. Lookup has already ensured that the
    // result is not zero.
    fmt.tymed = pEntry->formatEtc.tymed & pformatetcIn->tymed;
    BOOL bRendered = FALSE;
    try
    {
        bRendered = pThis->OnRenderData(&fmt, pmedium);
    }
    catch (CException* e)
    {
        // The caller is a COM client, possibly in another process, and expects a result code, so a
        // framework exception must not pass this boundary.
        e->Delete();
        bRendered = FALSE;
    }
    return bRendered ? S_OK : DV_E_FORMATETC;
}

// Copies cached data into a medium the caller allocated (an HGLOBAL or a stream); a format cached as a
// stream is read into memory first. A global too small for the data fails with STG_E_MEDIUMFULL.
STDMETHODIMP COleDataSource::XDataObject::GetDataHere(LPFORMATETC pformatetc, LPSTGMEDIUM pmedium)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (pformatetc == NULL || pmedium == NULL)
        return E_INVALIDARG;
    if (pmedium->tymed != TYMED_HGLOBAL && pmedium->tymed != TYMED_ISTREAM)
        return DV_E_TYMED;
    FORMATETC fmt = *pformatetc;
    // The medium the caller supplied decides what is looked up, whatever tymed the format
    // description carries.
    fmt.tymed = pmedium->tymed;
    CacheEntry* pEntry = pThis->Lookup(&fmt);
    if (pEntry == NULL)
        return DV_E_FORMATETC;

    // hData is either borrowed from the cache or a temporary block made here; bOwnData records
    // which, and so whether it is freed at the end.
    HGLOBAL hData = NULL;
    BOOL bOwnData = FALSE;
    if (pEntry->stgMedium.tymed == TYMED_HGLOBAL)
        hData = pEntry->stgMedium.hGlobal;
    else if (pEntry->stgMedium.tymed == TYMED_ISTREAM)
    {
        hData = StreamToGlobal(pEntry->stgMedium.pstm);
        bOwnData = TRUE;
    }
    else if (pEntry->stgMedium.tymed == TYMED_NULL)
    {
        if (pmedium->tymed == TYMED_HGLOBAL)
        {
            // The renderer first gets the chance to fill the caller's block directly. That counts
            // only if the handle comes back unchanged, because in this call the caller keeps the
            // medium it allocated.
            HGLOBAL hGlobal = pmedium->hGlobal;
            if (pThis->OnRenderGlobalData(&fmt, &hGlobal) && hGlobal == pmedium->hGlobal)
                return S_OK;
        }
        STGMEDIUM rendered = {};
        FORMATETC any = fmt;
        // Either kind will do here whatever the destination is, since the result is brought into a
        // global block before being copied out.
        any.tymed = TYMED_HGLOBAL | TYMED_ISTREAM;
        if (!pThis->OnRenderData(&any, &rendered))
            return DV_E_FORMATETC;
        if (rendered.tymed == TYMED_HGLOBAL)
        {
            hData = rendered.hGlobal;
            // Taking the handle out keeps the ReleaseStgMedium below from freeing a block that is
            // still to be copied.
            rendered.hGlobal = NULL;
        }
        else if (rendered.tymed == TYMED_ISTREAM)
            hData = StreamToGlobal(rendered.pstm);
        ::ReleaseStgMedium(&rendered);
        bOwnData = TRUE;
    }
    if (hData == NULL)
        return DV_E_FORMATETC;

    HRESULT hr = S_OK;
    if (pmedium->tymed == TYMED_HGLOBAL)
    {
        if (CopyGlobal(hData, pmedium->hGlobal) == NULL)
            hr = STG_E_MEDIUMFULL;
    }
    else
    {
        SIZE_T nSize = ::GlobalSize(hData);
        const void* p = ::GlobalLock(hData);
        ULONG nWritten = 0;
        hr = pmedium->pstm->Write(p, (ULONG)nSize, &nWritten);
        ::GlobalUnlock(hData);
    }
    if (bOwnData)
        ::GlobalFree(hData);
    return hr;
}

// Tells without rendering whether a request could match. DV_E_TYMED means that the clipboard
// format is offered but no entry fits the rest of the request; DV_E_FORMATETC means the format is
// not offered at all.
STDMETHODIMP COleDataSource::XDataObject::QueryGetData(LPFORMATETC pformatetc)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (pformatetc == NULL)
        return E_INVALIDARG;
    if (pThis->Lookup(pformatetc) != NULL)
        return S_OK;
    for (const CacheEntry& e : pThis->m_entries)
        if (e.formatEtc.cfFormat == pformatetc->cfFormat)
            return DV_E_TYMED;
    return DV_E_FORMATETC;
}

// Says that the request is already in its simplest form. The contract still wants the output's
// target device set to NULL, so that the caller does not free a stray pointer.
STDMETHODIMP COleDataSource::XDataObject::GetCanonicalFormatEtc(LPFORMATETC /*pformatectIn*/,
                                                                LPFORMATETC pformatetcOut)
{
    if (pformatetcOut != NULL)
        pformatetcOut->ptd = NULL;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::SetData(LPFORMATETC pformatetc, LPSTGMEDIUM pmedium, BOOL fRelease)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (pformatetc == NULL || pmedium == NULL)
        return E_INVALIDARG;
    // Storing is left to OnSetData, together with fRelease, which says whether the medium passes
    // to the receiver. The base version refuses, so by default a source is read-only for its
    // clients.
    return pThis->OnSetData(pformatetc, pmedium, fRelease) ? S_OK : E_NOTIMPL;
}

STDMETHODIMP COleDataSource::XDataObject::EnumFormatEtc(DWORD dwDirection, LPENUMFORMATETC* ppenumFormatEtc)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (ppenumFormatEtc == NULL)
        return E_POINTER;
    *ppenumFormatEtc = NULL;
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    // These are plain copies whose ptd pointers still belong to the entries; the enumerator's
    // constructor makes its own, so this vector must not free them.
    std::vector<FORMATETC> formats;
    for (const CacheEntry& e : pThis->m_entries)
        formats.push_back(e.formatEtc);
    CFormatEnumerator* pEnum = new (std::nothrow) CFormatEnumerator(formats);
    if (pEnum == NULL)
        return E_OUTOFMEMORY;
    *ppenumFormatEtc = pEnum;
    return S_OK;
}

// The source sends no change notifications. The connection number is zeroed so that the caller
// does not keep a random one.
STDMETHODIMP COleDataSource::XDataObject::DAdvise(LPFORMATETC, DWORD, LPADVISESINK, DWORD* pdwConnection)
{
    if (pdwConnection != NULL)
        *pdwConnection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP COleDataSource::XDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP COleDataSource::XDataObject::EnumDAdvise(LPENUMSTATDATA* ppenumAdvise)
{
    if (ppenumAdvise != NULL)
        *ppenumAdvise = NULL;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------------------------
// COleDataObject

COleDataObject::COleDataObject()
    : m_lpDataObject(NULL), m_lpEnumerator(NULL), m_bAutoRelease(TRUE), m_bClipboard(FALSE)
{
}

COleDataObject::~COleDataObject()
{
    Release();
}

// Lets go of the previous object and holds the new one without AddRef. With bAutoRelease the
// caller's reference passes to this object, which releases it later; without it the pointer is
// only borrowed and must outlive the attachment.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
    m_bClipboard = FALSE;
}

// Gives the pointer back without releasing it, so a reference taken over in Attach becomes the
// caller's. The enumerator is released, as it belongs to the attachment.
LPDATAOBJECT COleDataObject::Detach()
{
    if (m_lpEnumerator != NULL)
    {
        m_lpEnumerator->Release();
        m_lpEnumerator = NULL;
    }
    LPDATAOBJECT lpDataObject = m_lpDataObject;
    m_lpDataObject = NULL;
    m_bClipboard = FALSE;
    return lpDataObject;
}

void COleDataObject::Release()
{
    if (m_lpEnumerator != NULL)
    {
        m_lpEnumerator->Release();
        m_lpEnumerator = NULL;
    }
    if (m_lpDataObject != NULL && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = NULL;
    m_bClipboard = FALSE;
}

// OleGetClipboard returns a counted reference, so it is attached with automatic release. On
// failure the object is left with nothing attached, because the earlier attachment is already
// gone.
BOOL COleDataObject::AttachClipboard()
{
    Release();
    LPDATAOBJECT lpDataObject = NULL;
    if (FAILED(::OleGetClipboard(&lpDataObject)) || lpDataObject == NULL)
        return FALSE;
    // Must come before m_bClipboard is set, since Attach clears that flag.
    Attach(lpDataObject, TRUE);
    m_bClipboard = TRUE;
    return TRUE;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (m_lpDataObject != NULL && bAddRef)
        m_lpDataObject->AddRef();
    return m_lpDataObject;
}

// Restarts the enumeration from the first format and must be called before GetNextFormat. If it
// fails there is no enumerator, and GetNextFormat simply returns FALSE.
void COleDataObject::BeginEnumFormats()
{
    if (m_lpEnumerator != NULL)
    {
        m_lpEnumerator->Release();
        m_lpEnumerator = NULL;
    }
    if (m_lpDataObject != NULL)
    {
        if (FAILED(m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator)))
            m_lpEnumerator = NULL;
    }
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    ASSERT(lpFormatEtc != NULL);
    if (m_lpEnumerator == NULL || lpFormatEtc == NULL)
        return FALSE;
    FORMATETC fmt = {};
    ULONG nFetched = 0;
    if (m_lpEnumerator->Next(1, &fmt, &nFetched) != S_OK || nFetched != 1)
        return FALSE;
    // The caller gets no target device to free.
    ::CoTaskMemFree(fmt.ptd);
    fmt.ptd = NULL;
    *lpFormatEtc = fmt;
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == NULL)
        return FALSE;
    FORMATETC fmt;
    // Passing 0 keeps the media the caller named; otherwise every kind in kTymedAll will do. The
    // copied target device in fmt is freed after the query.
    FillFormatEtc(fmt, cfFormat, lpFormatEtc, lpFormatEtc != NULL && lpFormatEtc->tymed != 0 ? 0 : kTymedAll);
    HRESULT hr = m_lpDataObject->QueryGetData(&fmt);
    ::CoTaskMemFree(fmt.ptd);
    return hr == S_OK;
}

// Asks the attached object for the data. On TRUE the caller owns the medium and must call
// ReleaseStgMedium.
BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    ASSERT(lpStgMedium != NULL);
    if (m_lpDataObject == NULL || lpStgMedium == NULL)
        return FALSE;
    FORMATETC fmt;
    FillFormatEtc(fmt, cfFormat, lpFormatEtc, lpFormatEtc != NULL && lpFormatEtc->tymed != 0 ? 0 : kTymedAll);
    // Cleared first, because the provider may fail without touching it and the caller would then
    // see leftover handles.
    memset(lpStgMedium, 0, sizeof(STGMEDIUM));
    HRESULT hr = m_lpDataObject->GetData(&fmt, lpStgMedium);
    ::CoTaskMemFree(fmt.ptd);
    return hr == S_OK;
}

// Returns the data as a global block that the caller must free, or NULL. A stream is accepted and
// converted, so sources that offer just a stream work as well. Media of other kinds, possible when
// lpFormatEtc names them, are released and give NULL.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC fmt;
    FillFormatEtc(fmt, cfFormat, lpFormatEtc,
                  lpFormatEtc != NULL && lpFormatEtc->tymed != 0 ? 0 : (TYMED_HGLOBAL | TYMED_ISTREAM));
    STGMEDIUM medium = {};
    BOOL bOk = GetData(cfFormat, &medium, &fmt);
    ::CoTaskMemFree(fmt.ptd);
    if (!bOk)
        return NULL;
    HGLOBAL hResult = NULL;
    if (medium.tymed == TYMED_HGLOBAL)
    {
        // Without a release object the block belongs to the receiver and can be returned as it is.
        // Otherwise its provider frees it during ReleaseStgMedium, so a copy has to be made before
        // that.
        if (medium.pUnkForRelease == NULL)
            return medium.hGlobal;   // already the caller's
        hResult = CopyGlobal(medium.hGlobal);
    }
    else if (medium.tymed == TYMED_ISTREAM)
        hResult = StreamToGlobal(medium.pstm);
    ::ReleaseStgMedium(&medium);
    return hResult;
}

// Wraps the block from GetGlobalData in a memory file for reading. The caller must delete the
// returned file.
CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    HGLOBAL hGlobal = GetGlobalData(cfFormat, lpFormatEtc);
    if (hGlobal == NULL)
        return NULL;
    CSharedFile* pFile = new CSharedFile(GMEM_MOVEABLE | GMEM_SHARE);
    pFile->SetHandle(hGlobal, FALSE);
    return pFile;
}
