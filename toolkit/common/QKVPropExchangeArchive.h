// Property exchange over a CArchive: a positional binary stream (the binary calendar file, the
// calendar clipboard format, images and other state kept in memory blocks). Property names are not
// stored, so a stream is read back by exchanging the same values in the same order; sections are
// only a grouping in the code. Defaults are ignored in both directions.
#pragma once

#include "common/QKVPropExchange.h"
#include "common/QKVRecycledBlocks.h"

class CQKVPropExchangeArchive : public CQKVPropExchange
{
    DECLARE_DYNAMIC(CQKVPropExchangeArchive)

public:
    // The archive is not owned; the exchange loads when the archive loads.
    explicit CQKVPropExchangeArchive(CArchive& ar);
    virtual ~CQKVPropExchangeArchive();

    // Stored forms: VT_I2 2 bytes, VT_I4 and VT_BOOL 4, VT_R4 4, VT_R8 8, VT_CY low then high half,
    // VT_DATE status then value, VT_VARIANT and VT_LPSTR their archive forms, VT_BSTR the string
    // form, VT_UI1 1 byte, QKV_VT_RECT 16 bytes, QKV_VT_SIZE 8 bytes. Reading past the end throws
    // the archive's end-of-file exception.
    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;
    // The compact count, then the bytes. A count beyond the data left throws the end-of-file exception
    // before anything is reserved.
    virtual BOOL ExchangeBlob(LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes) override;
    // The archive's class record; a loaded record replaces the exchange's schema number.
    virtual BOOL ExchangeRuntimeClass(LPCTSTR pszPropName, CRuntimeClass*& pClass, CRuntimeClass* pDefaultClass) override;
    // Also enters the object in the archive's object map, so later object references resolve.
    virtual BOOL ExchangeObjectInstance(CObject*& pObject, CRuntimeClass* pObjectRuntime) override;
    virtual CArchive* GetArchive(LPCTSTR pszPropName) override;
    virtual void ReleaseArchive(LPCTSTR pszPropName, CArchive* pArchive) override;
    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) override;
    virtual void WriteCount(DWORD dwCount) override;
    virtual DWORD ReadCount() override;
    virtual void Write(LPCTSTR pszPropName, const void* lpBuf, UINT nCount) override;
    virtual UINT Read(LPCTSTR pszPropName, void* lpBuf, UINT nCount) override;
    // The base enumerator's counts, without the numbered item names it would make: an archive
    // ignores section names.
    virtual CQKVPropExchangeEnumerator* GetEnumerator(LPCTSTR pszSection) override;
    virtual BOOL IsAllowDefaultValues() override;
    virtual BOOL IsAllowBlobValues() override;
    // The marker 0x0FF0ADBF and the schema; a stream without the marker loads as schema 17 and
    // keeps its first bytes for the next value.
    virtual void ExchangeSchema() override;

    CArchive& GetArchiveObject() const { return m_ar; }
    // Loading: the next four bytes as a long, left in place for the next read; FALSE (and nothing
    // consumed) when fewer are left.
    BOOL PeekLong(LONG& nValue);

    // Reading a file makes and drops a few sections for every record.
    static void* operator new(size_t nSize) { return CRecycled::Allocate(nSize); }
    static void operator delete(void* p, size_t nSize) { CRecycled::Free(p, nSize); }

    enum : DWORD { dwSchemaMarker = 0x0FF0ADBF };
    enum { nSchemaWithoutMarker = 17 };

protected:
    CArchive& m_ar;

private:
    typedef CQKVRecycledBlocks<CQKVPropExchangeArchive> CRecycled;
};
