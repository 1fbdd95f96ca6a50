// Fuzzes the readers of the toolkit foundation.
//
//   propexchange-archive   a record of every value type, section and list read through an archive
//   propexchange-xml       the same record as an XML document (XML targets run 100,000 inputs)
//   propexchange-ini       the same record as an INI file
//   propexchange-registry  the same record as registry keys (an input is a list of keys and values,
//                          written under HKCU\Software\DunmarrowFuzz\<process> before it is read)
//   png                    PNG images (an image that opens is saved as a PNG of its decoded pixels)
//   zip                    compressed memory blocks
//   imagemanager           an image manager's icon sets (and so its icons' bitmap records) from an
//                          archive, over a filled manager; seeds include records cut inside their pixels
//                          and icons of widths no image has
//   paintcolors            paint-manager colours and gradients from an archive
//   style-ini              a style library's INI text (colour, value and image-name lookups); an input
//                          that answers is saved as an INI of the values it gave
//   resource-directory     a module's resource directory (the walk that finds a style's resources); it
//                          has no writer, so an input in which resources are found is its own saved form
#include "FuzzHarness.h"
#include "FuzzStructure.h"

#include "common/QKVFindResource.h"
#include "common/QKVGraphicBitmapPng.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVPaintManagerColor.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeIniFile.h"
#include "common/QKVPropExchangeRegistry.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "common/QKVZipMemFile.h"

#include <framework/Archive.h>
#include <framework/Collections.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include <zlib.h>

#include "imagemanager_test_support.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
// ------------------------------------------------------------------------------------------------
// A record that exchanges every value type, a blob, a run-time class, an archive, a sub-section and
// a list of records, as components do. The INI and registry targets use a small one: every value
// written there costs a rewrite of the file or a call to the registry, and a small record is read
// and written many times faster while it still holds every kind of value and a list.

bool g_bSmallRecord = false;

class CFuzzRecord
{
public:
    short s = 0;
    long l = 0;
    BOOL b = FALSE;
    BYTE by = 0;
    float f = 0;
    double d = 0;
    CY cy = {};
    COleDateTime dt;
    BSTR bstr = NULL;
    COleVariant var;
    CString str;
    CRect rc;
    CSize sz;
    CByteArray blob;
    CRuntimeClass* pClass = NULL;
    CStringArray arStrings;   // through QKVExchangeSerialize
    long nSub = 0;
    CString strSub;
    std::vector<std::unique_ptr<CFuzzRecord>> items;

    ~CFuzzRecord() { SysFreeString(bstr); }

    void Fill(int nDepth)
    {
        s = -7;
        l = 123456 + nDepth;
        b = TRUE;
        by = 200;
        f = 1.25f;
        d = -3.5e10;
        cy.int64 = 12345678;
        dt = COleDateTime(2024, 2, 29, 13, 14, 15);
        bstr = SysAllocString(L"bstr text");
        var = nDepth == 0 ? COleVariant(_T("variant")) : COleVariant((long)99);
        str = _T("line one\nline two \u00e9");
        rc.SetRect(1, 2, 300, 400);
        sz = CSize(16, 15);
        for (int i = 0; i < 12; i++)
            blob.Add((BYTE)(i * 21));
        pClass = RUNTIME_CLASS(CStringArray);
        arStrings.Add(_T("first"));
        arStrings.Add(_T("second"));
        nSub = 5;
        strSub = _T("sub");
        if (nDepth < (g_bSmallRecord ? 1 : 2))
        {
            for (int i = 0; i < 2; i++)
            {
                items.emplace_back(new CFuzzRecord);
                items.back()->Fill(nDepth + 1);
            }
        }
    }

    void DoPropExchange(CQKVPropExchange* pPX, int nDepth)
    {
        if (nDepth == 0)
        {
            pPX->ExchangeSchema();
            pPX->ExchangeLocale();
        }
        QKVExchangeLong(pPX, _T("Long"), l, 0);
        QKVExchangeString(pPX, _T("String"), str, _T(""));
        if (!g_bSmallRecord || nDepth == 0)
        {
            QKVExchangeShort(pPX, _T("Short"), s, 0);
            QKVExchangeBool(pPX, _T("Bool"), b, FALSE);
            QKVExchangeByte(pPX, _T("Byte"), by, 0);
            QKVExchangeFloat(pPX, _T("Float"), f, 0);
            const double dDefault = 0;
            pPX->ExchangeProp(_T("Double"), VT_R8, &d, &dDefault);
            const CY cyDefault = {};
            pPX->ExchangeProp(_T("Currency"), VT_CY, &cy, &cyDefault);
            QKVExchangeDateTime(pPX, _T("Date"), dt);
            pPX->ExchangeProp(_T("Bstr"), VT_BSTR, &bstr, NULL);
            QKVExchangeVariant(pPX, _T("Variant"), var, COleVariant());
            QKVExchangeRect(pPX, _T("Rect"), rc, CRect(0, 0, 0, 0));
            QKVExchangeSize(pPX, _T("Size"), sz, CSize(0, 0));
            ExchangeBlob(pPX);
            QKVExchangeRuntimeClass(pPX, _T("Class"), pClass, RUNTIME_CLASS(CObject));
        }
        if (g_bSmallRecord)
        {
            if (nDepth > 0)
                return;
        }
        else
        {
            QKVExchangeSerialize(pPX, _T("Archive"), &arStrings);
            CQKVPropExchangeSection sec(pPX->GetSection(_T("Sub")));
            QKVExchangeLong(sec, _T("Number"), nSub, 0);
            QKVExchangeString(sec, _T("Text"), strSub, _T(""));
            if (nDepth >= 2)
                return;
        }
        CQKVPropExchangeSection secItems(pPX->GetSection(_T("Items")));
        if (pPX->IsStoring())
            secItems->EmptySection();
        CQKVPropExchangeEnumeratorPtr pEnum(secItems->GetEnumerator(_T("Item")));
        POSITION pos = pEnum->GetPosition((DWORD)items.size());
        if (pPX->IsStoring())
        {
            for (size_t i = 0; i < items.size() && pos; i++)
            {
                CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
                items[i]->DoPropExchange(secItem, nDepth + 1);
            }
            return;
        }
        while (pos)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            items.emplace_back(new CFuzzRecord);
            items.back()->DoPropExchange(secItem, nDepth + 1);
        }
    }

private:
    void ExchangeBlob(CQKVPropExchange* pPX)
    {
        if (pPX->IsStoring())
        {
            BYTE* pData = blob.GetData();
            DWORD nBytes = (DWORD)blob.GetSize();
            QKVExchangeBlob(pPX, _T("Blob"), pData, nBytes);
            return;
        }
        BYTE* pData = NULL;
        DWORD nBytes = 0;
        if (QKVExchangeBlob(pPX, _T("Blob"), pData, nBytes) && pData)
        {
            blob.SetSize(nBytes);
            memcpy(blob.GetData(), pData, nBytes);
        }
        free(pData);
    }
};

// Loads a record through an exchange made by fnMake; the saved form comes from fnSave. Archive and
// framework exceptions refuse the input.
FuzzLoad LoadRecord(const std::function<bool(CFuzzRecord&)>& fnLoad, const std::function<CFuzzBytes(CFuzzRecord&)>& fnSave,
                    CFuzzBytes& rSaved)
{
    CQKVPropExchange::SetExchangeLocale(-1);
    CFuzzRecord record;
    try
    {
        if (!fnLoad(record))
            return fuzzRefused;
    }
    catch (CException* e)
    {
        e->Delete();
        return fuzzRefused;
    }
    rSaved = fnSave(record);
    return fuzzOpened;
}

CFuzzBytes SaveRecordToArchive(CFuzzRecord& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        record.DoPropExchange(&px, 0);
        ar.Close();
    }
    return FuzzMemFileBytes(file);
}

// A filled record saved with pfnSave: the seed of a back end.
void RecordSeed(std::vector<CFuzzBytes>& rSeeds, bool bSmall, CFuzzBytes (*pfnSave)(CFuzzRecord&))
{
    g_bSmallRecord = bSmall;
    CFuzzRecord record;
    record.Fill(0);
    rSeeds.push_back(pfnSave(record));
}

void ArchiveSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    RecordSeed(rSeeds, false, SaveRecordToArchive);
}

FuzzLoad LoadArchive(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    return LoadRecord(
        [&](CFuzzRecord& record) {
            CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
            CArchive ar(&file, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            try
            {
                record.DoPropExchange(&px, 0);
            }
            catch (...)
            {
                ar.Abort();
                throw;
            }
            ar.Close();
            return true;
        },
        SaveRecordToArchive, rSaved);
}

// ------------------------------------------------------------------------------------------------
// XML

CFuzzBytes SaveRecordToXml(CFuzzRecord& record)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Record"));
    record.DoPropExchange(&px, 0);
    const std::wstring& strPath = FuzzTempPath(1, L".xml");
    CFuzzBytes bytes;
    if (SUCCEEDED(px.SaveToFile(strPath.c_str(), TRUE)))
        FuzzReadFile(strPath, bytes);
    return bytes;
}

void XmlSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    RecordSeed(rSeeds, false, SaveRecordToXml);
    CFuzzRecord record;
    record.Fill(0);
    // Values as child elements, and lists in the numbered form of older data.
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Record"));
    px.SetCompactMode(FALSE);
    record.DoPropExchange(&px, 0);
    const std::wstring& strPath = FuzzTempPath(1, L".xml");
    CFuzzBytes bytes;
    if (SUCCEEDED(px.SaveToFile(strPath.c_str(), TRUE)) && FuzzReadFile(strPath, bytes))
        rSeeds.push_back(bytes);
    const char szNumbered[] = "<?xml version=\"1.0\"?>\r\n<Record Long=\"5\"><Items Count=\"2\"><Item0 Long=\"1\"/>"
                              "<Item1 String=\"x\"><Sub Number=\"3\"/></Item1></Items></Record>\r\n";
    rSeeds.push_back(CFuzzBytes(szNumbered, szNumbered + sizeof(szNumbered) - 1));
}

FuzzLoad LoadXml(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strPath = FuzzTempPath(0, L".xml");
    FuzzWriteFile(strPath, input);
    return LoadRecord(
        [&](CFuzzRecord& record) {
            CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Record"));
            if (!px.LoadFromFile(strPath.c_str()))
                return false;
            record.DoPropExchange(&px, 0);
            return true;
        },
        SaveRecordToXml, rSaved);
}

// ------------------------------------------------------------------------------------------------
// INI

CFuzzBytes SaveRecordToIni(CFuzzRecord& record)
{
    const std::wstring& strPath = FuzzTempPath(1, L".ini");
    DeleteFileW(strPath.c_str());
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Record"));
        px.AssignFile(strPath.c_str());
        record.DoPropExchange(&px, 0);
    }
    WritePrivateProfileStringW(NULL, NULL, NULL, strPath.c_str());
    CFuzzBytes bytes;
    FuzzReadFile(strPath, bytes);
    return bytes;
}

void IniSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    RecordSeed(rSeeds, true, SaveRecordToIni);
}

FuzzLoad LoadIni(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strPath = FuzzTempPath(0, L".ini");
    FuzzWriteFile(strPath, input);
    // The profile functions cache the file; make them read the new bytes.
    WritePrivateProfileStringW(NULL, NULL, NULL, strPath.c_str());
    FuzzLoad result = LoadRecord(
        [&](CFuzzRecord& record) {
            CQKVPropExchangeIniFile px(TRUE, NULL, _T("Record"));
            px.AssignFile(strPath.c_str());
            record.DoPropExchange(&px, 0);
            return true;
        },
        SaveRecordToIni, rSaved);
    // Reading writes nothing.
    CFuzzBytes after;
    FuzzReadFile(strPath, after);
    return after == input ? result : fuzzLeftBehind;
}

// ------------------------------------------------------------------------------------------------
// Registry. An input is a run of values: path, name, type, data (each text a WORD length and UTF-16
// units, the data a DWORD length and bytes), written below a key of this process before reading.
//
// Every registry call is a round trip to the Wine server, which on a loaded machine costs more than
// anything else here: values are listed with their data in one call, keys are opened once per input,
// and the saved form of an input that opened is read again where the writer left it (the saved forms
// go to two keys in turn) instead of being copied into the input key first.

const wchar_t kRegistryRoot[] = L"Software\\DunmarrowFuzz";

std::wstring RegistryKeyPath(const wchar_t* pszLeaf)
{
    wchar_t szPath[128];
    _snwprintf(szPath, _countof(szPath), L"%ls\\%lu\\%ls", kRegistryRoot, GetCurrentProcessId(), pszLeaf);
    szPath[_countof(szPath) - 1] = 0;
    return szPath;
}

struct CRegistryValue
{
    std::wstring strPath, strName;
    DWORD dwType = 0;
    CFuzzBytes data;
};

// A key of its own, even without values, is listed as an entry of this type.
const DWORD kKeyOnly = 0xFFFFFFFF;

void DumpKey(HKEY hKey, const std::wstring& strPath, std::vector<CRegistryValue>& rValues)
{
    if (!strPath.empty())
    {
        CRegistryValue key;
        key.strPath = strPath;
        key.dwType = kKeyOnly;
        rValues.push_back(key);
    }
    DWORD cchMaxName = 0, cbMaxData = 0;
    if (RegQueryInfoKeyW(hKey, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &cchMaxName, &cbMaxData, NULL, NULL) !=
        ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(cchMaxName + 1);
    CFuzzBytes data(cbMaxData + 1);
    for (DWORD i = 0;; i++)
    {
        DWORD cchName = (DWORD)name.size(), dwType = 0, cbData = (DWORD)data.size();
        if (RegEnumValueW(hKey, i, name.data(), &cchName, NULL, &dwType, data.data(), &cbData) != ERROR_SUCCESS)
            break;
        CRegistryValue value;
        value.strPath = strPath;
        value.strName.assign(name.data(), cchName);
        value.dwType = dwType;
        value.data.assign(data.begin(), data.begin() + cbData);
        rValues.push_back(value);
    }
    wchar_t szName[256];
    std::vector<std::wstring> keys;
    for (DWORD i = 0;; i++)
    {
        DWORD cchName = _countof(szName);
        if (RegEnumKeyExW(hKey, i, szName, &cchName, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        keys.push_back(std::wstring(szName, cchName));
    }
    for (const std::wstring& strKey : keys)
    {
        HKEY hSub = NULL;
        if (RegOpenKeyExW(hKey, strKey.c_str(), 0, KEY_READ, &hSub) == ERROR_SUCCESS)
        {
            DumpKey(hSub, strPath.empty() ? strKey : strPath + L"\\" + strKey, rValues);
            RegCloseKey(hSub);
        }
    }
}

void PutText(CFuzzBytes& out, const std::wstring& str)
{
    WORD n = (WORD)str.size();
    out.insert(out.end(), (BYTE*)&n, (BYTE*)&n + 2);
    out.insert(out.end(), (const BYTE*)str.data(), (const BYTE*)(str.data() + n));
}

// What is below a key, in the input form: with every key listed (the saved form), and with the values
// alone (reading creates the keys of sections it looks for, so the check that reading changes nothing
// leaves them out).
struct CRegistryDump
{
    CFuzzBytes withKeys, valuesOnly;
};

CRegistryDump DumpRegistry(const std::wstring& strKey)
{
    std::vector<CRegistryValue> values;
    HKEY hKey = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, strKey.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS)
    {
        DumpKey(hKey, L"", values);
        RegCloseKey(hKey);
    }
    std::sort(values.begin(), values.end(), [](const CRegistryValue& a, const CRegistryValue& b) {
        return _wcsicmp(a.strPath.c_str(), b.strPath.c_str()) < 0 ||
               (_wcsicmp(a.strPath.c_str(), b.strPath.c_str()) == 0 && _wcsicmp(a.strName.c_str(), b.strName.c_str()) < 0);
    });
    CRegistryDump dump;
    for (const CRegistryValue& value : values)
    {
        for (CFuzzBytes* pOut : {&dump.withKeys, &dump.valuesOnly})
        {
            if (value.dwType == kKeyOnly && pOut == &dump.valuesOnly)
                continue;
            PutText(*pOut, value.strPath);
            PutText(*pOut, value.strName);
            pOut->insert(pOut->end(), (const BYTE*)&value.dwType, (const BYTE*)&value.dwType + 4);
            DWORD n = (DWORD)value.data.size();
            pOut->insert(pOut->end(), (BYTE*)&n, (BYTE*)&n + 4);
            pOut->insert(pOut->end(), value.data.begin(), value.data.end());
        }
    }
    return dump;
}

bool TakeText(const CFuzzBytes& in, size_t& rPos, std::wstring& rText)
{
    if (rPos + 2 > in.size())
        return false;
    WORD n;
    memcpy(&n, &in[rPos], 2);
    rPos += 2;
    if (rPos + (size_t)n * 2 > in.size())
        return false;
    rText.assign((const wchar_t*)&in[rPos], n);
    rPos += (size_t)n * 2;
    return true;
}

// Writes the values of an input below the key; stops at the first value that does not decode.
void WriteRegistry(const std::wstring& strKey, const CFuzzBytes& input)
{
    HKEY hRoot = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, strKey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hRoot, NULL) != ERROR_SUCCESS)
        return;
    // The keys opened so far, by path as the input spells it; the registry ignores case in names.
    std::map<std::wstring, HKEY> keys;
    size_t nPos = 0;
    for (int nValues = 0; nValues < 4096; nValues++)
    {
        std::wstring strPath, strName;
        DWORD dwType = 0, cbData = 0;
        if (!TakeText(input, nPos, strPath) || !TakeText(input, nPos, strName) || nPos + 8 > input.size())
            break;
        memcpy(&dwType, &input[nPos], 4);
        memcpy(&cbData, &input[nPos + 4], 4);
        nPos += 8;
        if (cbData > input.size() - nPos)
            break;
        auto it = keys.find(strPath);
        if (it == keys.end())
        {
            HKEY hKey = NULL;
            if (RegCreateKeyExW(hRoot, strPath.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) != ERROR_SUCCESS)
                hKey = NULL;
            it = keys.emplace(strPath, hKey).first;
        }
        if (it->second && dwType != kKeyOnly)
            RegSetValueExW(it->second, strName.c_str(), 0, dwType, cbData ? &input[nPos] : NULL, cbData);
        nPos += cbData;
    }
    for (const auto& key : keys)
    {
        if (key.second)
            RegCloseKey(key.second);
    }
    RegCloseKey(hRoot);
}

// The two keys that saved forms go to in turn, and what the last one saved holds.
struct CSavedKeys
{
    int nLast = -1;
    CRegistryDump last;

    std::wstring Path(int n) const { return RegistryKeyPath(n ? L"out1" : L"out0"); }
};
CSavedKeys g_saved;

CFuzzBytes SaveRecordToRegistry(CFuzzRecord& record, int nOut)
{
    const std::wstring strKey = g_saved.Path(nOut);
    RegDeleteTreeW(HKEY_CURRENT_USER, strKey.c_str());
    HKEY hKey = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, strKey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) == ERROR_SUCCESS)
    {
        {
            CQKVPropExchangeRegistry px(FALSE, hKey, _T("Record"));
            record.DoPropExchange(&px, 0);
        }
        RegCloseKey(hKey);
    }
    g_saved.nLast = nOut;
    g_saved.last = DumpRegistry(strKey);
    return g_saved.last.withKeys;
}

void RegistrySeeds(std::vector<CFuzzBytes>& rSeeds)
{
    g_bSmallRecord = true;
    CFuzzRecord record;
    record.Fill(0);
    rSeeds.push_back(SaveRecordToRegistry(record, 0));
    g_saved.nLast = -1;
}

FuzzLoad LoadRegistry(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    // The saved form of the input before, still where it was saved: read there.
    std::wstring strKey;
    CFuzzBytes before;
    int nOut = 0;
    if (g_saved.nLast >= 0 && input == g_saved.last.withKeys)
    {
        strKey = g_saved.Path(g_saved.nLast);
        before = g_saved.last.valuesOnly;
        nOut = 1 - g_saved.nLast;
    }
    else
    {
        strKey = RegistryKeyPath(L"in");
        RegDeleteTreeW(HKEY_CURRENT_USER, strKey.c_str());
        WriteRegistry(strKey, input);
        before = DumpRegistry(strKey).valuesOnly;
    }
    g_saved.nLast = -1;
    FuzzLoad result = LoadRecord(
        [&](CFuzzRecord& record) {
            HKEY hKey = NULL;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, strKey.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
                return false;
            {
                CQKVPropExchangeRegistry px(TRUE, hKey, _T("Record"));
                record.DoPropExchange(&px, 0);
            }
            RegCloseKey(hKey);
            return true;
        },
        [&](CFuzzRecord& record) { return SaveRecordToRegistry(record, nOut); }, rSaved);
    return DumpRegistry(strKey).valuesOnly == before ? result : fuzzLeftBehind;
}

// The structure edits of the text stores made on a registry input: its keys are the sections, the
// numbered subkeys of a key the items of a list, and the value "Count" of that key its count.
bool EditRegistryStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd)
{
    using namespace fuzz_structure;
    std::vector<CRegistryValue> values;
    for (size_t nPos = 0;;)
    {
        CRegistryValue value;
        DWORD cbData = 0;
        if (!TakeText(rInput, nPos, value.strPath) || !TakeText(rInput, nPos, value.strName) ||
            nPos + 8 > rInput.size())
            break;
        memcpy(&value.dwType, &rInput[nPos], 4);
        memcpy(&cbData, &rInput[nPos + 4], 4);
        nPos += 8;
        if (cbData > rInput.size() - nPos)
            break;
        value.data.assign(rInput.begin() + nPos, rInput.begin() + nPos + cbData);
        nPos += cbData;
        values.push_back(value);
    }
    std::vector<std::wstring> keys;
    for (const CRegistryValue& value : values)
    {
        if (!value.strPath.empty() && std::find(keys.begin(), keys.end(), value.strPath) == keys.end())
            keys.push_back(value.strPath);
    }
    if (keys.empty())
        return false;
    // Sets the count of a key, as a number or now and then as text; answers whether it had one.
    auto SetCount = [&](const std::wstring& strPath, const std::wstring& strCount) {
        CRegistryValue count;
        count.strPath = strPath;
        count.strName = L"Count";
        if (rnd.Below(8) == 0)
        {
            count.dwType = REG_SZ;
            const BYTE* p = (const BYTE*)strCount.c_str();
            count.data.assign(p, p + (strCount.size() + 1) * sizeof(wchar_t));
        }
        else
        {
            count.dwType = REG_DWORD;
            const DWORD dwCount = (DWORD)_wtoi64(strCount.c_str());
            count.data.assign((const BYTE*)&dwCount, (const BYTE*)&dwCount + 4);
        }
        for (CRegistryValue& value : values)
        {
            if (_wcsicmp(value.strPath.c_str(), strPath.c_str()) == 0 &&
                _wcsicmp(value.strName.c_str(), L"Count") == 0 && value.dwType != kKeyOnly)
            {
                value = count;
                return true;
            }
        }
        values.push_back(count);
        return false;
    };

    const size_t nEdits = rnd.Below(3) == 0 ? 1 + rnd.Below(3) : 1;
    bool bCountOnly = false;
    for (size_t nEdit = 0; nEdit < nEdits; nEdit++)
    {
        const std::wstring strKey = keys[rnd.Below(keys.size())];
        switch (rnd.Below(3))
        {
        case 0: // a key given a large number, alone or with the keys below it
        {
            const std::wstring strNew = strKey.substr(0, strKey.size() - LastPart(strKey).size()) +
                                        NumberedName(LastPart(strKey), LargeIndex(rnd));
            const bool bSubtree = rnd.Below(2) == 0;
            for (CRegistryValue& value : values)
            {
                if (value.strPath == strKey)
                    value.strPath = strNew;
                else if (bSubtree && value.strPath.compare(0, strKey.size() + 1, strKey + L"\\") == 0)
                    value.strPath = strNew + value.strPath.substr(strKey.size());
            }
            for (std::wstring& strPath : keys)
            {
                if (strPath == strKey)
                    strPath = strNew;
            }
            break;
        }
        case 1: // a count added to any key, or set where it has one
        {
            bool bNumberedBelow = false;
            for (const std::wstring& strPath : keys)
            {
                bNumberedBelow |= strPath.size() > strKey.size() + 1 &&
                                  strPath.compare(0, strKey.size() + 1, strKey + L"\\") == 0 &&
                                  strPath.find(L'\\', strKey.size() + 1) == std::wstring::npos &&
                                  IsNumberedName(strPath.substr(strKey.size() + 1));
            }
            const bool bHadCount = SetCount(strKey, CountText(rnd));
            bCountOnly = nEdits == 1 && !bHadCount && !bNumberedBelow;
            break;
        }
        default: // a count just above the number of an item present
        {
            std::vector<std::wstring> numbered;
            for (const std::wstring& strPath : keys)
            {
                if (strPath.find(L'\\') != std::wstring::npos && IsNumberedName(LastPart(strPath)))
                    numbered.push_back(strPath);
            }
            if (numbered.empty())
                break;
            std::wstring strItem = numbered[rnd.Below(numbered.size())];
            // An item there, or one given a large number first: the count that claims a large gap.
            if (rnd.Below(2) == 0)
            {
                const std::wstring strOld = strItem;
                strItem = strOld.substr(0, strOld.size() - LastPart(strOld).size()) +
                          NumberedName(LastPart(strOld), LargeIndex(rnd));
                for (CRegistryValue& value : values)
                {
                    if (value.strPath == strOld)
                        value.strPath = strItem;
                    else if (value.strPath.compare(0, strOld.size() + 1, strOld + L"\\") == 0)
                        value.strPath = strItem + value.strPath.substr(strOld.size());
                }
                std::replace(keys.begin(), keys.end(), strOld, strItem);
            }
            std::wstring strBase;
            unsigned long long nIndex = 0;
            SplitNumbered(LastPart(strItem), strBase, nIndex);
            SetCount(strItem.substr(0, strItem.rfind(L'\\')), CountAbove(nIndex, rnd));
            break;
        }
        }
    }

    rInput.clear();
    for (const CRegistryValue& value : values)
    {
        PutText(rInput, value.strPath);
        PutText(rInput, value.strName);
        rInput.insert(rInput.end(), (const BYTE*)&value.dwType, (const BYTE*)&value.dwType + 4);
        const DWORD cbData = (DWORD)value.data.size();
        rInput.insert(rInput.end(), (const BYTE*)&cbData, (const BYTE*)&cbData + 4);
        rInput.insert(rInput.end(), value.data.begin(), value.data.end());
    }
    return bCountOnly;
}

void RemoveFuzzKeys()
{
    std::wstring strKey = RegistryKeyPath(L"");
    strKey.pop_back();
    RegDeleteTreeW(HKEY_CURRENT_USER, strKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kRegistryRoot);   // when no other run uses it
}

// ------------------------------------------------------------------------------------------------
// PNG

void PngSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    std::vector<CFuzzBytes> rgba(8), rgb(8), grey(8), palette(8);
    for (int y = 0; y < 8; y++)
    {
        for (int x = 0; x < 6; x++)
        {
            rgba[y].insert(rgba[y].end(), {(BYTE)(x * 40), (BYTE)(y * 30), (BYTE)(x * y), (BYTE)(255 - x * 20)});
            rgb[y].insert(rgb[y].end(), {(BYTE)(x * 40), (BYTE)(y * 30), 77});
            grey[y].push_back((BYTE)(x * 40 + y));
            palette[y].push_back((BYTE)((x + y) % 4));
        }
    }
    const char szText[] = "Title\0Dunmarrow";
    const CFuzzBytes text(szText, szText + sizeof(szText) - 1);
    const CFuzzBytes gamma = {0, 0, 0xB1, 0x8F};
    const CFuzzBytes plte = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const CFuzzBytes trns = {255, 128, 0};
    rSeeds.push_back(pngtest::MakePng(6, 8, 8, 6, rgba));
    rSeeds.push_back(pngtest::MakePng(6, 8, 8, 2, rgb, {{"tEXt", text}, {"gAMA", gamma}}));
    rSeeds.push_back(pngtest::MakePng(6, 8, 8, 0, grey));
    rSeeds.push_back(pngtest::MakePng(6, 8, 8, 3, palette, {{"PLTE", plte}, {"tRNS", trns}}));
}

// Mends the check sum of every whole chunk.
void FixPngChecksums(CFuzzBytes& data)
{
    for (size_t nPos = 8; nPos + 12 <= data.size();)
    {
        const DWORD nLength = ((DWORD)data[nPos] << 24) | ((DWORD)data[nPos + 1] << 16) | ((DWORD)data[nPos + 2] << 8) | data[nPos + 3];
        if (nLength > data.size() - nPos - 12)
            break;
        const DWORD nCrc = crc32(0, &data[nPos + 4], nLength + 4);
        for (int i = 0; i < 4; i++)
            data[nPos + 8 + nLength + i] = (BYTE)(nCrc >> (24 - 8 * i));
        nPos += 12 + nLength;
    }
}

FuzzLoad LoadPng(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    CQKVGraphicBitmapPng png;
    if (!png.LoadFromStream(&file))
        return png.GetSafeHandle() == NULL && !png.IsAlpha() ? fuzzRefused : fuzzLeftBehind;
    DIBSECTION ds;
    if (::GetObject(png.GetSafeHandle(), sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBits == NULL)
        return fuzzLeftBehind;
    // The decoded pixels, top row first, as a PNG of their own.
    const DWORD nWidth = ds.dsBm.bmWidth, nHeight = ds.dsBm.bmHeight;
    const BOOL bAlpha = png.IsAlpha();
    std::vector<CFuzzBytes> rows(nHeight);
    const BYTE* pBits = (const BYTE*)ds.dsBm.bmBits;
    for (CFuzzBytes& row : rows)
    {
        for (DWORD x = 0; x < nWidth; x++, pBits += 4)
        {
            row.insert(row.end(), {pBits[2], pBits[1], pBits[0]});
            if (bAlpha)
                row.push_back(pBits[3]);
        }
    }
    rSaved = pngtest::MakePng(nWidth, nHeight, 8, bAlpha ? 6 : 2, rows);
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Compressed memory blocks

void ZipSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    for (int nKind = 0; nKind < 3; nKind++)
    {
        CQKVZipMemFile file;
        CFuzzBytes plain;
        for (int i = 0; i < 400; i++)
            plain.push_back(nKind == 0 ? (BYTE)(i % 7) : nKind == 1 ? (BYTE)(i * 31 >> 3) : (BYTE)'a');
        if (nKind == 2)
            plain.resize(15);   // too short to be worth compressing
        file.Write(plain.data(), (UINT)plain.size());
        BYTE* pBuffer = NULL;
        DWORD nSize = 0;
        file.DetachCompressedBuffer(pBuffer, nSize);
        rSeeds.push_back(CFuzzBytes(pBuffer, pBuffer + nSize));
        free(pBuffer);
    }
}

FuzzLoad LoadZip(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    BYTE* pCopy = (BYTE*)malloc(input.size() ? input.size() : 1);
    if (!pCopy)
        return fuzzRefused;
    if (!input.empty())
        memcpy(pCopy, input.data(), input.size());
    CQKVZipMemFile file;
    if (!file.AttachCompressedBuffer(pCopy, (UINT)input.size(), TRUE))
        return file.GetLength() == 0 ? fuzzRefused : fuzzLeftBehind;
    BYTE* pBuffer = NULL;
    DWORD nSize = 0;
    file.DetachCompressedBuffer(pBuffer, nSize);
    rSaved.assign(pBuffer, pBuffer + nSize);
    free(pBuffer);
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Image manager

// Icon sets of small images: every image costs several calls into the windowing system, which are
// slow here; the size of the pixels does not matter to the reader.
void FillManager(CQKVImageManager& manager, UINT nFirstID, bool bFull)
{
    HBITMAP hSmall = imgtest::MakeBitmap32(8, 8, [](int x, int y) { return (x + y) % 3 ? 0xFF112233 : 0x80102030; });
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(hSmall), nFirstID, 8, 8);
    if (bFull)
    {
        HBITMAP hLarger = imgtest::SolidBitmap32(12, 12, 0xC0445566);
        HICON hIcon = imgtest::MakeMaskedIcon(8, 8, [](int x, int) { return x < 4; }, [](int, int) { return RGB(9, 99, 199); });
        manager.SetIconFromHandle(CQKVImageManagerIconHandle(hLarger), nFirstID, 12, 12);
        manager.SetIconFromHandle(CQKVImageManagerIconHandle(hIcon), nFirstID + 1, 8, 8);
        manager.SetIconFromHandle(CQKVImageManagerIconHandle(hSmall), nFirstID + 1, 8, 8, qkvImageHot);
        ::DeleteObject(hLarger);
        ::DestroyIcon(hIcon);
    }
    ::DeleteObject(hSmall);
}

void ManagerSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVImageManager manager;
    FillManager(manager, 5, true);
    CFuzzBytes full = FuzzStored([&](CArchive& ar) { manager.Serialize(ar); });
    rSeeds.push_back(full);
    // Damaged records: cut inside a pixel block (its stated size goes beyond the data), and icon widths
    // no image can have.
    rSeeds.push_back(CFuzzBytes(full.begin(), full.begin() + full.size() / 2));
    HBITMAP hSmall = imgtest::SolidBitmap32(8, 8, 0xFF223344);
    CQKVImageManager odd;
    for (int nWidth : {-1, 0x7FFFFFFF, 0x4001})
        odd.SetIconFromHandle(CQKVImageManagerIconHandle(hSmall), 7, nWidth, 8);
    ::DeleteObject(hSmall);
    rSeeds.push_back(FuzzStored([&](CArchive& ar) { odd.Serialize(ar); }));
}

// Loads over a manager holding one icon set, which a refused input must leave as it was.
FuzzLoad LoadManager(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CQKVImageManager manager;
    FillManager(manager, 90, false);
    static const CFuzzBytes s_before = FuzzStored([&](CArchive& ar) { manager.Serialize(ar); });
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        manager.Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        ar.Abort();
        return FuzzRefusedUnless(FuzzStored([&](CArchive& aw) { manager.Serialize(aw); }) == s_before);
    }
    rSaved = FuzzStored([&](CArchive& aw) { manager.Serialize(aw); });
    return fuzzOpened;
}
// ------------------------------------------------------------------------------------------------
// Paint colours: a run of gradients until the end of the data, each read over a known one.

void PaintColorSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    rSeeds.push_back(FuzzStored([](CArchive& ar) {
        for (int i = 0; i < 4; i++)
        {
            CQKVPaintManagerColorGradient grc(RGB(10 * i, 20, 30), RGB(40, 50 * i, 60));
            if (i % 2)
                grc.SetCustomValue(RGB(1, 2, 3), RGB(4, 5, 6));
            grc.fGradientFactor = 0.25f * i;
            grc.Serialize(ar);
        }
    }));
}

FuzzLoad LoadPaintColors(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const CQKVPaintManagerColorGradient known(RGB(7, 7, 7), RGB(9, 9, 9));
    std::vector<CQKVPaintManagerColorGradient> loaded;
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        while (!ar.IsBufferEmpty() || ar.GetBytesLeft() > 0)
        {
            CQKVPaintManagerColorGradient grc = known;
            try
            {
                grc.Serialize(ar);
            }
            catch (CException*)
            {
                const CFuzzBytes before = FuzzStored([&](CArchive& aw) { const_cast<CQKVPaintManagerColorGradient&>(known).Serialize(aw); });
                if (FuzzStored([&](CArchive& aw) { grc.Serialize(aw); }) != before)
                    return fuzzLeftBehind;
                throw;
            }
            loaded.push_back(grc);
        }
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        ar.Abort();
        return fuzzRefused;
    }
    rSaved = FuzzStored([&](CArchive& aw) {
        for (CQKVPaintManagerColorGradient& grc : loaded)
            grc.Serialize(aw);
    });
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Style texts and resource directories: the two readers of a style library. Both read from a pointer
// and a length, so every input ends right before a page no one may touch.

// A style set reading whatever text it is handed.
class CTextStyle : public CQKVOffice2007Images
{
public:
    ~CTextStyle() { SetText(NULL, 0); }
    void SetText(const BYTE* pText, size_t nLength)
    {
        m_lpTextFile = (LPCSTR)pText;
        m_lpTextFileEnd = (LPCSTR)pText + nLength;
    }
};

CTextStyle& TextStyle()
{
    static CTextStyle* s_pStyle = new CTextStyle();
    return *s_pStyle;
}

// The lookups the themes make, in sections written in either case, and names at the edges.
const LPCTSTR s_styleLookups[][2] = {
    {_T("Window"), _T("BorderActive0")},       {_T("Window"), _T("TooltipBorder")},
    {_T("CalendarControl"), _T("MonthViewEventTime")}, {_T("CALENDARCONTROL"), _T("DayViewBack")},
    {_T("DatePicker"), _T("MonthHeaderBk")},   {_T("Ribbon"), _T("GroupCaptionText")},
    {_T("Images"), _T("PushButton")},          {_T("Images"), _T("A")},
    {_T("["), _T("=")},                        {_T(""), _T("")},
};

void StyleSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    HMODULE hModule = GetModuleHandle(NULL);
    HRSRC hRes = QKVFindResource(hModule, _T("OFFICE2007BLUE_INI"), _T("TEXTFILE"));
    if (!hRes)
        return;
    const BYTE* pText = (const BYTE*)LockResource(LoadResource(hModule, hRes));
    rSeeds.push_back(CFuzzBytes(pText, pText + SizeofResource(hModule, hRes)));
    std::string strSmall = "[Window]\r\nBorderActive0 = 10 20 30\r\n; note\r\n[images]\r\nPushButton=a\\b.png\r\n"
                           "[CalendarControl]\r\nMonthViewEventTime=1 2 3\r\n";
    rSeeds.push_back(CFuzzBytes(strSmall.begin(), strSmall.end()));
}

// Pieces of INI syntax spliced in, so that inputs reach past the first malformed line.
void SpliceStyle(CFuzzBytes& rInput)
{
    static const char* const s_fragments[] = {
        "[", "]", "[Window]", "[Images]", "[window] ", ";", "; comment", "=", " = ", "\r", "\n", "\r\n", " ", "\t",
        "0x", "0X1F", "010", "-1", "4294967296", "99999999999999999999", "%s%n", "1 2", "a b c", "\xFF", "\x80",
        "BorderActive0 = 1 2 3\r\n", "PushButton = a\\b.c\r\n", "[CalendarControl]\r\n",
    };
    CFuzzByteRandom rnd(rInput.data(), rInput.size(), 3);
    std::string str(rInput.begin(), rInput.end());
    for (size_t nChanges = 1 + rnd.Below(3); nChanges > 0; nChanges--)
    {
        size_t nAt = rnd.Below(str.size() + 1);
        if (rnd.Below(5) == 0)   // a long line, key or section name
            str.insert(nAt, std::string(100 + rnd.Below(3000), "A=[ ;0\r"[rnd.Below(7)]));
        else
            str.insert(nAt, s_fragments[rnd.Below(_countof(s_fragments))]);
    }
    rInput.assign(str.begin(), str.end());
}

// Every value lies within one line and every colour is -1 or RGB; the values found, written as an
// INI of their own (one section per section name, whatever its case), read back to the same values.
FuzzLoad LoadStyle(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CTextStyle& style = TextStyle();
    style.SetText(FuzzGuarded(input), input.size());
    std::map<CString, std::string> sections;   // by upper-cased name
    std::vector<CString> order;
    bool bFound = false;
    for (const auto& lookup : s_styleLookups)
    {
        CString strValue = style.GetImageValue(lookup[0], lookup[1]);
        COLORREF clr = style.GetImageColor(lookup[0], lookup[1]);
        style.GetImageResourceName(lookup[1]);
        if (strValue.Find(_T('\r')) >= 0 || (clr != (COLORREF)-1 && clr > 0xFFFFFF))
        {
            if (FuzzVerbose())
                fprintf(stderr, "[%ls] %ls: value '%ls', colour %08lX\n", lookup[0], lookup[1], (LPCTSTR)strValue, clr);
            style.SetText(NULL, 0);
            return fuzzWrong;
        }
        if (strValue.IsEmpty() || lookup[0][0] == 0 || lookup[1][0] == 0 || _tcschr(_T("[]=;"), lookup[0][0]) ||
            _tcschr(_T("[]=;"), lookup[1][0]))
            continue;
        CString strSection(lookup[0]);
        strSection.MakeUpper();
        if (sections.find(strSection) == sections.end())
            order.push_back(strSection);
        // By length: a value may hold a NUL.
        CStringA strKey(lookup[1]), strText(strValue);
        std::string& rLines = sections[strSection];
        rLines.append((LPCSTR)strKey, strKey.GetLength()).append("=");
        rLines.append((LPCSTR)strText, strText.GetLength()).append("\r\n");
        bFound = true;
    }
    // A long name takes the other road of the name conversion.
    CString strLong(_T('A'), 300);
    style.GetImageColor(strLong, strLong);
    style.SetText(NULL, 0);
    if (!bFound)
        return fuzzRefused;
    std::string strSaved;
    for (const CString& strSection : order)
        strSaved += "[" + std::string(CStringA(strSection)) + "]\r\n" + sections[strSection];
    rSaved.assign(strSaved.begin(), strSaved.end());
    return fuzzOpened;
}

const BYTE* OwnResourceDirectory(DWORD& rSize)
{
    const BYTE* pBase = (const BYTE*)GetModuleHandle(NULL);
    const IMAGE_NT_HEADERS* pNt = (const IMAGE_NT_HEADERS*)(pBase + ((const IMAGE_DOS_HEADER*)pBase)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    rSize = dir.Size;
    return pBase + dir.VirtualAddress;
}

void DirectorySeeds(std::vector<CFuzzBytes>& rSeeds)
{
    DWORD nSize = 0;
    const BYTE* pRoot = OwnResourceDirectory(nSize);
    if (nSize)
        rSeeds.push_back(CFuzzBytes(pRoot, pRoot + nSize));
}

// Every entry found lies inside the directory.
FuzzLoad LoadDirectory(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    static const LPCTSTR s_lookups[][2] = {
        {_T("OFFICE2007BLUE_RIBBONTAB_BMP"), _T("PNG")},     {_T("OFFICE2007BLUE_INI"), _T("TEXTFILE")},
        {_T("OFFICE2007BLUE_TOOLTIPFRAME_BMP"), _T("PNG")}, {MAKEINTRESOURCE(1), _T("PNG")},
        {_T("X"), RT_BITMAP},
    };
    const BYTE* pRoot = FuzzGuarded(input);
    const DWORD nSize = (DWORD)input.size();
    int nFound = 0;
    for (const auto& lookup : s_lookups)
    {
        const BYTE* pEntry = (const BYTE*)QKVFindResourceInDirectory(pRoot, nSize, lookup[0], lookup[1]);
        if (pEntry && (pEntry < pRoot || pEntry + sizeof(IMAGE_RESOURCE_DATA_ENTRY) > pRoot + nSize))
            return fuzzWrong;
        nFound += pEntry != NULL;
    }
    if (nFound == 0)
        return fuzzRefused;
    rSaved = input;
    return fuzzOpened;
}
} // namespace

static const CFuzzTarget s_targets[] = {
    {"propexchange-archive", ArchiveSeeds, LoadArchive, NULL},
    {"propexchange-xml", XmlSeeds, LoadXml, NULL, FuzzEditXmlStructure},
    {"propexchange-ini", IniSeeds, LoadIni, NULL, FuzzEditIniStructure},
    {"propexchange-registry", RegistrySeeds, LoadRegistry, NULL, EditRegistryStructure},
    {"png", PngSeeds, LoadPng, FixPngChecksums},
    {"zip", ZipSeeds, LoadZip, NULL},
    {"imagemanager", ManagerSeeds, LoadManager, NULL},
    {"paintcolors", PaintColorSeeds, LoadPaintColors, NULL},
    {"style-ini", StyleSeeds, LoadStyle, SpliceStyle, FuzzEditIniStructure},
    {"resource-directory", DirectorySeeds, LoadDirectory, NULL},
};

int wmain(int argc, wchar_t** argv)
{
    CoInitialize(NULL);
    int nResult = FuzzMain(argc, argv, s_targets, _countof(s_targets));
    RemoveFuzzKeys();
    CoUninitialize();
    return nResult;
}
