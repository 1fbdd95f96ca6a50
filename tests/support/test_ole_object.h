// An embedded object for tests of verb menus: an IOleObject that answers its user types and lists the verbs
// it was given; every other call reports E_NOTIMPL.
#pragma once

#include <ole2.h>

#include <string>
#include <vector>

namespace dm_test
{
struct TestVerb
{
    LONG lVerb;
    std::wstring name;
    DWORD grfAttribs;   // OLEVERBATTRIB_ONCONTAINERMENU to be listed on menus
    UINT fuFlags;
};

// COM callers release returned strings with CoTaskMemFree, so the copy must come from
// CoTaskMemAlloc rather than new. The extra character holds the terminator: "Open" takes 5
// characters, 10 bytes.
inline LPOLESTR DupOleString(const std::wstring& s)
{
    LPOLESTR p = (LPOLESTR)::CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR));
    if (p)
        wcscpy(p, s.c_str());
    return p;
}

class CTestVerbEnum final : public IEnumOLEVERB
{
public:
    explicit CTestVerbEnum(const std::vector<TestVerb>& verbs) : m_verbs(verbs) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IEnumOLEVERB) ? this : NULL;
        if (*ppv)
            AddRef();
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_nRefs is gone once the object has deleted itself.
        ULONG n = --m_nRefs;
        if (n == 0)
            delete this;
        return n;
    }
    // Copies verbs from the current position until celt are filled or the list ends. With three
    // verbs and celt 2, the first call fetches 2 and returns S_OK, the second fetches 1 and
    // returns S_FALSE.
    STDMETHODIMP Next(ULONG celt, LPOLEVERB rgelt, ULONG* pceltFetched) override
    {
        ULONG n = 0;
        for (; n < celt && m_nNext < m_verbs.size(); n++, m_nNext++)
        {
            const TestVerb& v = m_verbs[m_nNext];
            rgelt[n].lVerb = v.lVerb;
            rgelt[n].lpszVerbName = DupOleString(v.name);
            rgelt[n].fuFlags = v.fuFlags;
            rgelt[n].grfAttribs = v.grfAttribs;
        }
        // COM lets a caller asking for a single element pass NULL here.
        if (pceltFetched)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // The position may pass the end; Next then fetches nothing until Reset.
        m_nNext += celt;
        return m_nNext <= m_verbs.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_nNext = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumOLEVERB** ppenum) override
    {
        *ppenum = NULL;
        return E_NOTIMPL;
    }

private:
    std::vector<TestVerb> m_verbs;
    size_t m_nNext = 0;
    // Starts at 1 for the creator's reference, which EnumVerbs passes to its caller without a
    // further AddRef.
    ULONG m_nRefs = 1;
};

class CTestOleObject : public IOleObject
{
public:
    CTestOleObject(const std::wstring& shortType, const std::vector<TestVerb>& verbs)
        : m_shortType(shortType), m_verbs(verbs)
    {
    }
    // Starts at 1, so a test can check that the code under it released every reference it took:
    // the count is then 1 again.
    ULONG RefCount() const { return m_nRefs; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IOleObject) ? this : NULL;
        if (*ppv)
            AddRef();
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The test owns the object: counting only, never deleted here.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_nRefs; }

    // With the short type "Chart", USERCLASSTYPE_SHORT answers "Chart" and any other form "Chart
    // Document", so a test can tell which form was asked for.
    STDMETHODIMP GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override
    {
        *pszUserType = DupOleString(dwFormOfType == USERCLASSTYPE_SHORT ? m_shortType : m_shortType + L" Document");
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override
    {
        *ppEnumOleVerb = new CTestVerbEnum(m_verbs);
        return S_OK;
    }

    STDMETHODIMP SetClientSite(IOleClientSite*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClientSite(IOleClientSite** pp) override
    {
        *pp = NULL;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP Close(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** pp) override
    {
        *pp = NULL;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** pp) override
    {
        *pp = NULL;
        return E_NOTIMPL;
    }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return E_NOTIMPL; }
    STDMETHODIMP IsUpToDate() override { return E_NOTIMPL; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** pp) override
    {
        *pp = NULL;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    std::wstring m_shortType;
    std::vector<TestVerb> m_verbs;
    ULONG m_nRefs = 1;
};
} // namespace dm_test
