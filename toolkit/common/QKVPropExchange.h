// Property exchange: the one serialisation interface of the toolkit.
//
// A component writes one DoPropExchange(CQKVPropExchange* pPX) routine that names each persistent
// value once; the same routine saves when the exchange stores and loads when it loads. Values are
// addressed by name inside a section, sections nest, and lists go through enumerators of numbered
// child sections. Back ends (archive, registry, XML node, INI file) derive from CQKVPropExchange and
// decide where the values go.
//
// This header also gives the enumerator, the two scoped holders and the free QKVExchangeXxx helpers
// that components call.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/OleVariant.h>

#include <cstdlib>
#include <vector>

#include "common/QKVRecycledBlocks.h"

class CArchive;
class CQKVPropExchangeEnumerator;

// The toolkit's own value-type codes, next to the VT_xxx codes of the variant types.
#define QKV_VT_RECT ((VARTYPE)100)   // CRect: left, top, right, bottom
#define QKV_VT_SIZE ((VARTYPE)101)   // CSize: cx, cy

// The schema number that new exchanges start with.
#define QKV_PROPEXCHANGE_CURRENT_SCHEMA 34

// ------------------------------------------------------------------------------------------------
// Value objects per type code (pvProp / pvDefault point to one of these):
//   VT_I2 short, VT_I4 long/int/DWORD, VT_R4 float, VT_R8 double, VT_CY CY, VT_DATE COleDateTime,
//   VT_BSTR BSTR (NULL or owned: loading replaces and frees it), VT_BOOL BOOL (32-bit),
//   VT_VARIANT COleVariant, VT_UI1 BYTE, VT_LPSTR CString (the default is an LPCTSTR),
//   QKV_VT_RECT CRect, QKV_VT_SIZE CSize.
class CQKVPropExchange : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVPropExchange)

public:
    CQKVPropExchange();
    virtual ~CQKVPropExchange();

    // --- the back-end interface --------------------------------------------------------------

    // Writes or reads one value; pvDefault may be NULL. An unknown type code fails without
    // touching the value.
    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) = 0;

    // A block of bytes. On load with pData NULL the block is allocated with malloc (the caller
    // frees it) and nBytes set; with pData given, nBytes is its capacity and must hold the block.
    // Base: the bytes as letter-coded text (two capital letters per byte, low nibble first).
    virtual BOOL ExchangeBlob(LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes);

    // Base: the class name as a string property; a missing one gives pDefaultClass.
    virtual BOOL ExchangeRuntimeClass(LPCTSTR pszPropName, CRuntimeClass*& pClass, CRuntimeClass* pDefaultClass);

    // Stores the object's class under "Class"; on load creates an object of the stored class, which
    // must derive from pObjectRuntime (pObject receives it, NULL otherwise).
    virtual BOOL ExchangeObjectInstance(CObject*& pObject, CRuntimeClass* pObjectRuntime);

    // A temporary archive whose bytes are the blob property pszPropName (NULL on load when there is
    // no such block). End it with ReleaseArchive, which stores the blob when writing.
    virtual CArchive* GetArchive(LPCTSTR pszPropName);
    virtual void ReleaseArchive(LPCTSTR pszPropName, CArchive* pArchive);

    // A new child exchange for the named sub-section, owned by the caller (one reference; release
    // it with InternalRelease or hold it in a CQKVPropExchangeSection).
    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) = 0;

    // Removes everything stored in this section before it is written anew.
    virtual void EmptySection();

    // Element counts of lists. Base: the long property "Count", default 0.
    virtual void WriteCount(DWORD dwCount);
    virtual DWORD ReadCount();

    // Raw bytes. Base: ExchangeBlob; Read answers nCount when the stored block fits, else 0.
    virtual void Write(LPCTSTR pszPropName, const void* lpBuf, UINT nCount);
    virtual UINT Read(LPCTSTR pszPropName, void* lpBuf, UINT nCount);

    // TRUE when values equal to their defaults are omitted (callers may then skip default groups).
    virtual BOOL IsAllowDefaultValues();
    // TRUE when binary blocks are stored natively rather than as text.
    virtual BOOL IsAllowBlobValues();

    // Prepares the back end the first time it is needed; every operation calls it first.
    virtual BOOL OnBeforeExchange();

    // A new enumerator over the items named pszSection, deleted by the caller.
    virtual CQKVPropExchangeEnumerator* GetEnumerator(LPCTSTR pszSection);

    // Loading: the indexes below nCount of the numbered item sections pszItemName0, pszItemName1, ...
    // that the stored data holds, in order. A stored count is not believed beyond the last of them;
    // the numbered enumerator walks every index up to it, an absent item giving its defaults, as long
    // as the absent items are few beside the present ones. Base: FALSE, the back end cannot tell
    // (every index below the count is walked).
    virtual BOOL GetStoredItemIndexes(LPCTSTR pszItemName, DWORD nCount, std::vector<DWORD>& rIndexes);

    // The long property "Schema"; data saved without it counts as schema 32.
    virtual void ExchangeSchema();

    // --- state -----------------------------------------------------------------------------

    BOOL IsLoading() const { return m_bLoading; }
    BOOL IsStoring() const { return !m_bLoading; }
    int GetSchema() const { return m_nSchema; }
    void SetSchema(int nSchema) { m_nSchema = nSchema; }
    BOOL IsChildSection() const { return m_bChildSection; }
    BOOL IsSectionEmptied() const { return m_bEmptySection; }
    BOOL IsPrepared() const { return m_bPrepared; }

    // Use-defaults-on-load: a missing value is replaced by its default (initially TRUE).
    void UseDefaultOnLoad(BOOL bUseDefaultOnLoad = TRUE) { m_bUseDefaultOnLoad = bUseDefaultOnLoad; }
    BOOL IsUseDefaultOnLoad() const { return m_bUseDefaultOnLoad; }
    // Omit-defaults-on-save: a value equal to its default is not written (initially TRUE).
    void UseDefaultOnSave(BOOL bUseDefaultOnSave = TRUE) { m_bUseDefaultOnSave = bUseDefaultOnSave; }
    BOOL IsUseDefaultOnSave() const { return m_bUseDefaultOnSave; }
    // Loading through a text back end: a variant comes back as the text it was stored as, with no
    // date read into it (initially FALSE), for callers that record the value's type beside it and
    // restore it themselves. Not copied into child sections.
    void KeepVariantText(BOOL bKeep = TRUE) { m_bKeepVariantText = bKeep; }

    // Caller-defined context, copied into every child section.
    void SetContextData(void* pContextData) { m_pContextData = pContextData; }
    void* GetContextData() const { return m_pContextData; }
    // Caller-defined owner of this section; not copied into child sections.
    void SetOwner(void* pOwner) { m_pOwner = pOwner; }
    void* GetOwner() const { return m_pOwner; }

    // Called on every new child: marks it a child and copies the schema, the context data, the
    // emptied flag and both default switches from pParent.
    void InitSection(CQKVPropExchange* pParent);

    // The long property "Schema" with default 34: data without it counts as current.
    void ExchangeSchemaAssumeCurrent();
    // The process-wide exchange locale as the long property "Locale", default -1 (none). A locale
    // read that dates and numbers do not come back through (IsRoundTripLocale) reads as -1.
    BOOL ExchangeLocale();
    // Whether dates and numbers written as text in this locale read back as the same values.
    static BOOL IsRoundTripLocale(long nLocale);

    // The process-wide exchange locale that date and variant text follows; -1 for none.
    static long GetExchangeLocale();
    static void SetExchangeLocale(long nLocale);

    // --- value helpers -----------------------------------------------------------------------

    static BOOL IsSamePropValue(VARTYPE vtProp, const void* pv1, const void* pv2);
    // FALSE when pvSrc is NULL or the type is unknown (the destination is then untouched).
    static BOOL CopyPropValue(VARTYPE vtProp, void* pvDest, const void* pvSrc);
    static int GetPropSize(VARTYPE vtProp);

    // Text form of a value for the text back ends: storing fills strValue from *pvProp, loading
    // parses strValue into *pvProp (falling back to the default where the text has too few fields).
    BOOL ExchangePropStringHelper(CString& strValue, VARTYPE vtProp, void* pvProp, const void* pvDefault);
    // Date text: "%Y-%d-%mT%H:%M:%S" (year, day, month), "%Y-%d-%m" or "%H:%M:%S" with no exchange
    // locale; the locale's own form otherwise.
    BOOL ExchangePropDateHelper(CString& strValue, COleDateTime& dt);

    // The longest text FormatFixedPropText writes, without its terminating zero.
    enum { kFixedPropTextMax = 63 };
    // Storing: the text ExchangePropStringHelper gives a value whose form does not depend on the
    // exchange locale or the C library (whole numbers, rectangles, sizes, and valid dates while no
    // exchange locale is set), written into pszBuffer (kFixedPropTextMax + 1 characters) with no heap
    // block; answers its length, or -1 for any other value.
    static int FormatFixedPropText(VARTYPE vtProp, const void* pvProp, LPTSTR pszBuffer);
    // Loading: reads whole numbers, and dates in exactly the form FormatFixedPropText writes while no
    // exchange locale is set, from nLength characters of text into *pvProp, as
    // ExchangePropStringHelper would but without copying the text; FALSE, with *pvProp untouched,
    // for any other text or type, which then needs ExchangePropStringHelper.
    static BOOL ParseFixedPropText(VARTYPE vtProp, LPCTSTR pszText, int nLength, void* pvProp);

    // Applies the string escapes (\\, \n, \r, \t, and \uXXXX for the characters IsOutsideXml
    // names) in the direction of the loading flag.
    void PreformatString(CString& str);
    static void PreformatString(CString& str, BOOL bLoading);
    // Whether the character at nIndex of a text of nLength characters is one that no XML document can
    // hold, not even as a character reference: a control character other than tab, line feed and
    // carriage return, U+FFFE, U+FFFF, or half of a surrogate pair standing alone.
    static BOOL IsOutsideXml(LPCTSTR psz, int nIndex, int nLength);
    // Whether \uXXXX with this code is an escape the text form writes (a code IsOutsideXml names).
    static BOOL IsEscapedCode(UINT nCode);

protected:
    // Whether pszName names the numbered item pszItemName<n>, n in the canonical decimal form the
    // enumerator writes ("7", never "07"); rnIndex receives n.
    static BOOL ParseItemName(LPCTSTR pszName, LPCTSTR pszItemName, BOOL bIgnoreCase, DWORD& rnIndex);

    // The loading half of ExchangeBlob for a stored block of nStored bytes: allocates pData when it
    // is NULL (an empty block then gives nBytes 0 and no buffer), else requires nBytes to hold the
    // block. fnRead(pBuffer) fills the buffer; when it fails, a buffer allocated here is freed again.
    template <class TRead>
    static BOOL LoadBlob(BYTE*& pData, DWORD& nBytes, DWORD nStored, TRead fnRead);

    void* m_pContextData;         // copied into child sections
    void* m_pOwner;               // not copied
    BOOL m_bLoading;
    int m_nSchema;
    BOOL m_bChildSection;
    BOOL m_bEmptySection;         // EmptySection ran: stored values need not be deleted one by one
    BOOL m_bPrepared;             // OnBeforeExchange has prepared the back end
    BOOL m_bUseDefaultOnLoad;
    BOOL m_bUseDefaultOnSave;
    BOOL m_bKeepVariantText;

private:
    static long s_nExchangeLocale;
};

template <class TRead>
BOOL CQKVPropExchange::LoadBlob(BYTE*& pData, DWORD& nBytes, DWORD nStored, TRead fnRead)
{
    BOOL bAllocated = FALSE;
    if (pData == NULL)
    {
        if (nStored == 0)
        {
            nBytes = 0;
            return TRUE;
        }
        pData = (BYTE*)malloc(nStored);
        if (pData == NULL)
            return FALSE;
        bAllocated = TRUE;
        nBytes = nStored;
    }
    else if (nBytes < nStored)
    {
        return FALSE;
    }

    if (fnRead(pData))
        return TRUE;
    if (bAllocated)
    {
        free(pData);
        pData = NULL;
        nBytes = 0;
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Walks the numbered child sections item0, item1, ... of an exchange.
class CQKVPropExchangeEnumerator
{
public:
    CQKVPropExchangeEnumerator(CQKVPropExchange* pContainer, LPCTSTR pszSection);
    virtual ~CQKVPropExchangeEnumerator();

    // Sets the element count: with bUseCountOperations the exchange's WriteCount/ReadCount,
    // otherwise the long property "Count". A loading exchange replaces dwCount by the stored count,
    // which counts up to the last item that is there (GetStoredItemIndexes). A stored list whose
    // absent items are not few beside its present ones (IsPlausibleLength) is damage: it throws the
    // archive exception (invalid format), as reading past the end of an archive does.
    // Answers the first position, or NULL when there are no elements.
    virtual POSITION GetPosition(DWORD dwCount = 0, BOOL bUseCountOperations = TRUE);
    // The next item section (a new child owned by the caller); pos becomes NULL after the last.
    virtual CQKVPropExchange* GetNext(POSITION& pos);

    DWORD GetCount() const { return m_nCount; }

    // Whether a stored list of nLength items, nPresent of them there, is read: the absent items in
    // its gaps (read with their defaults) may be at most four per present item and sixteen more, so
    // that the work and memory a list claims stay in proportion to the data that holds it.
    static BOOL IsPlausibleLength(DWORD nLength, size_t nPresent);
    // Refuses the list of the items named pszItemName as damaged (the archive exception, invalid
    // format, naming the list).
    static void ThrowImplausibleList(LPCTSTR pszItemName);

    // Reading a file makes and drops a few enumerators for every record.
    static void* operator new(size_t nSize) { return CRecycled::Allocate(nSize); }
    static void operator delete(void* p, size_t nSize) { CRecycled::Free(p, nSize); }

protected:
    CQKVPropExchange* m_pContainer;
    CString m_strSectionName;
    DWORD m_nCount;

private:
    typedef CQKVRecycledBlocks<CQKVPropExchangeEnumerator> CRecycled;

    CQKVPropExchangeEnumerator(const CQKVPropExchangeEnumerator&) = delete;
    CQKVPropExchangeEnumerator& operator=(const CQKVPropExchangeEnumerator&) = delete;
};

// ------------------------------------------------------------------------------------------------
// Holds one exchange reference and releases it when the block is left.
class CQKVPropExchangeSection
{
public:
    // Takes over the reference returned by GetSection or GetNext.
    explicit CQKVPropExchangeSection(CQKVPropExchange* pExchange);
    // A section of the application's own settings: the registry under the application's key when
    // it has one, otherwise the application's profile (INI) file.
    CQKVPropExchangeSection(BOOL bLoading, LPCTSTR pszSection);
    ~CQKVPropExchangeSection();

    CQKVPropExchange* operator->() const { return m_pExchange; }
    CQKVPropExchange* GetExchange() const { return m_pExchange; }
    operator CQKVPropExchange*() const { return m_pExchange; }

private:
    CQKVPropExchange* m_pExchange;

    CQKVPropExchangeSection(const CQKVPropExchangeSection&) = delete;
    CQKVPropExchangeSection& operator=(const CQKVPropExchangeSection&) = delete;
};

// Holds one enumerator and deletes it when the block is left.
class CQKVPropExchangeEnumeratorPtr
{
public:
    explicit CQKVPropExchangeEnumeratorPtr(CQKVPropExchangeEnumerator* pEnumerator) : m_pEnumerator(pEnumerator) {}
    ~CQKVPropExchangeEnumeratorPtr() { delete m_pEnumerator; }

    CQKVPropExchangeEnumerator* operator->() const { return m_pEnumerator; }
    operator CQKVPropExchangeEnumerator*() const { return m_pEnumerator; }

private:
    CQKVPropExchangeEnumerator* m_pEnumerator;

    CQKVPropExchangeEnumeratorPtr(const CQKVPropExchangeEnumeratorPtr&) = delete;
    CQKVPropExchangeEnumeratorPtr& operator=(const CQKVPropExchangeEnumeratorPtr&) = delete;
};

// ------------------------------------------------------------------------------------------------
// Free exchange helpers: each does nothing and answers FALSE for a NULL exchange.
BOOL AFXAPI QKVExchangeByte(CQKVPropExchange* pPX, LPCTSTR pszPropName, BYTE& nValue, BYTE nDefault);
BOOL AFXAPI QKVExchangeShort(CQKVPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault);
BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault);
// int, DWORD and UINT members go through the long form (same size on this platform).
BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, int& nValue, long lDefault);
BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue, long lDefault);
BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, UINT& nValue, long lDefault);
BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, long& lValue);
BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, int& nValue);
BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue);
BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, UINT& nValue);
BOOL AFXAPI QKVExchangeBool(CQKVPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL AFXAPI QKVExchangeBoolNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue);
BOOL AFXAPI QKVExchangeString(CQKVPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR pszDefault);
BOOL AFXAPI QKVExchangeStringNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, CString& strValue);
BOOL AFXAPI QKVExchangeFloat(CQKVPropExchange* pPX, LPCTSTR pszPropName, float& fValue, float fDefault);
BOOL AFXAPI QKVExchangeDateTime(CQKVPropExchange* pPX, LPCTSTR pszPropName, COleDateTime& dtValue);
BOOL AFXAPI QKVExchangeSize(CQKVPropExchange* pPX, LPCTSTR pszPropName, CSize& szValue, CSize szDefault);
BOOL AFXAPI QKVExchangeRect(CQKVPropExchange* pPX, LPCTSTR pszPropName, CRect& rcValue, CRect rcDefault);
// The default is passed by value and cleared afterwards in every case.
BOOL AFXAPI QKVExchangeVariant(CQKVPropExchange* pPX, LPCTSTR pszPropName, COleVariant& varValue, COleVariant varDefault);
BOOL AFXAPI QKVExchangeRuntimeClass(CQKVPropExchange* pPX, LPCTSTR pszPropName, CRuntimeClass*& pClass,
                                    CRuntimeClass* pDefaultClass);
BOOL AFXAPI QKVExchangeBlob(CQKVPropExchange* pPX, LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes);
// Runs pObject->Serialize on the exchange's temporary archive for pszPropName; archive and OLE
// exceptions make the result FALSE.
BOOL AFXAPI QKVExchangeSerialize(CQKVPropExchange* pPX, LPCTSTR pszPropName, CObject* pObject);
