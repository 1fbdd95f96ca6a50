// OleData.h: clipboard and data-transfer objects over OLE's IDataObject.
//
// COleDataSource is our own IDataObject: it caches data (global memory or any storage medium) per
// clipboard format, or renders it on request through virtual functions, and puts itself on the
// clipboard with SetClipboard (the clipboard then owns it). COleDataObject is the receiving side:
// it wraps any IDataObject, typically the clipboard's, and hands out copies of its data.
// AfxOleInit initialises OLE on the calling thread; the clipboard calls fail without it.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/CmdTarget.h>

#include <vector>

class CFile;

// Initialises OLE (OleInitialize) on the calling thread, once. FALSE when OLE cannot start.
BOOL AFXAPI AfxOleInit();
// Releases OLE on the calling thread when AfxOleInit started it (flushes the clipboard first if
// this process owns it, so the data stays available to others).
void AFXAPI AfxOleTerm(BOOL bJustRevoke = FALSE);

class COleDataSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    virtual ~COleDataSource();

    // Caches hGlobal under the format; the source owns the block from now on. lpFormatEtc may give
    // aspect, target device and index; tymed is forced to TYMED_HGLOBAL.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = NULL);
    // Caches any storage medium; the source takes ownership of the medium (it is released with
    // ReleaseStgMedium when the source is emptied or destroyed).
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = NULL);
    // Offers the format without data: OnRenderData / OnRenderGlobalData / OnRenderFileData produce it
    // when someone asks.
    void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = NULL);
    void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = NULL);

    // Frees every cached medium and forgets every format.
    void Empty();

    // Puts this source on the clipboard. TRUE: the clipboard owns the source and the caller must not
    // delete it. FALSE when OLE refuses (e.g. not initialised on this thread): the caller still owns
    // it, and knows the data never got there.
    BOOL SetClipboard();
    // When this process's source is on the clipboard, renders it into the system clipboard so that
    // the data outlives the source.
    static void PASCAL FlushClipboard();
    // The source this process put on the clipboard, or NULL when the clipboard holds something else.
    static COleDataSource* PASCAL GetClipboardOwner();

    // The IDataObject of the source (no AddRef).
    LPDATAOBJECT GetDataObject();

    // Number of formats offered (cached or delayed).
    int GetFormatCount() const { return (int)m_entries.size(); }

    // Rendering of delayed formats. OnRenderData tries OnRenderGlobalData for TYMED_HGLOBAL, then
    // OnRenderFileData over a shared memory file for TYMED_HGLOBAL / TYMED_ISTREAM.
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
    // *phGlobal is NULL for a fresh block, or a caller's block to fill (GetDataHere).
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal);
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile);
    // IDataObject::SetData; the default refuses.
    virtual BOOL OnSetData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium, BOOL bRelease);

protected:
    struct CacheEntry
    {
        FORMATETC formatEtc;   // ptd owned (CoTaskMemAlloc) when not NULL
        STGMEDIUM stgMedium;   // TYMED_NULL while delayed
        BOOL bFileData;        // delayed through OnRenderFileData
    };
    std::vector<CacheEntry> m_entries;

    CacheEntry* Lookup(const FORMATETC* lpFormatEtc, BOOL bForSet = FALSE);
    CacheEntry* AddEntry(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc, DWORD tymed);

public:
    BEGIN_INTERFACE_PART(DataObject, IDataObject)
        STDMETHOD(GetData)(LPFORMATETC pformatetcIn, LPSTGMEDIUM pmedium) override;
        STDMETHOD(GetDataHere)(LPFORMATETC pformatetc, LPSTGMEDIUM pmedium) override;
        STDMETHOD(QueryGetData)(LPFORMATETC pformatetc) override;
        STDMETHOD(GetCanonicalFormatEtc)(LPFORMATETC pformatectIn, LPFORMATETC pformatetcOut) override;
        STDMETHOD(SetData)(LPFORMATETC pformatetc, LPSTGMEDIUM pmedium, BOOL fRelease) override;
        STDMETHOD(EnumFormatEtc)(DWORD dwDirection, LPENUMFORMATETC* ppenumFormatEtc) override;
        STDMETHOD(DAdvise)(LPFORMATETC pformatetc, DWORD advf, LPADVISESINK pAdvSink, DWORD* pdwConnection) override;
        STDMETHOD(DUnadvise)(DWORD dwConnection) override;
        STDMETHOD(EnumDAdvise)(LPENUMSTATDATA* ppenumAdvise) override;
    END_INTERFACE_PART(DataObject)

    DECLARE_INTERFACE_MAP()

private:
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;
};

class COleDataObject
{
public:
    COleDataObject();
    ~COleDataObject();

    // Wraps lpDataObject; with bAutoRelease the wrapper releases it in Release / the destructor.
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    // Gives up the data object without releasing it.
    LPDATAOBJECT Detach();
    // Releases the attached data object (when auto-released) and the format enumerator.
    void Release();
    // Attaches the clipboard's data object (OleGetClipboard). FALSE when there is none.
    BOOL AttachClipboard();

    // Format enumeration: BeginEnumFormats, then GetNextFormat until it answers FALSE.
    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = NULL);
    // Raw medium; the caller releases it with ReleaseStgMedium.
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = NULL);
    // A global block holding the data (a copy the caller owns and frees with GlobalFree), NULL when
    // the format is not offered. Stream data is read into a new block.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = NULL);
    // A memory file over a copy of the data (the caller deletes it), NULL when not offered.
    CFile* GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = NULL);

    // The attached data object (AddRef'd when bAddRef), NULL when none.
    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

    LPDATAOBJECT m_lpDataObject;
    LPENUMFORMATETC m_lpEnumerator;
    BOOL m_bAutoRelease;
    BOOL m_bClipboard;

private:
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;
};
