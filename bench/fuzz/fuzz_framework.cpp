// Fuzzes the framework's archive reading: every serialisable class and every value type with an
// archive form, read back from mutated archives.
//
//   archive-objects   objects of every serialisable class through ReadObject (class records,
//                     schemas, object references, nested collections)
//   archive-values    strings, variants, dates, currencies, times, geometry and the collection
//                     templates, each read over a value that a refused read must leave as it was
//
// An input is a run of items until the end of the data: a kind byte and that kind's archive form.
#include "FuzzHarness.h"

#include <framework/Archive.h>
#include <framework/Collections.h>
#include <framework/File.h>
#include <framework/OleDateTime.h>
#include <framework/OleVariant.h>
#include <framework/Time.h>

#include <functional>

namespace
{
// Reads a run of kind-tagged items from one archive and writes each back to a second, so that an
// accepted input yields a saved form the same loader can read again. LoadItems drives the loop: it
// reads a kind byte, and CopyItem picks the reader and writer for it. Values and collections go
// through CopyOver or SerializeOver, which start from known contents and throw fuzzLeftBehind if a
// failed read changed them. The seed writers use the same kind numbers and forms as CopyItem, so
// the two sides must change together.
enum ItemKind : BYTE
{
    itemObject,
    itemString,
    itemStringA,
    itemVariant,
    itemDate,
    itemSpan,
    itemCurrency,
    itemTime,
    itemTimeSpan,
    itemRect,
    itemVariantArray,
    itemDateList,
    itemVariantMap,
    itemStringArray,   // Serialize over a filled array
    itemObjectMap,     // Serialize over a filled map
    // Stands at 15, one past the last kind. CopyItem has no case for it, so a byte of 15 or more
    // is refused.
    itemCount,
};

// An archive that can free the objects it read: reading hands them to no owner until the end.
class CFuzzArchive : public CArchive
{
public:
    using CArchive::CArchive;
    // Frees by the archive's own load array rather than by walking the containers. Those hold
    // plain pointers, so an object held twice, or a list holding itself, is still deleted once.
    void DeleteLoadedObjects()
    {
        // The array may never have been made, as when no item was an object.
        if (!m_pLoadArray)
            return;
        for (size_t i = 0; i < m_pLoadArray->size(); i++)
        {
            // Class records share the array with the objects; the parallel flag array tells them
            // apart, and a class must not be deleted.
            if (!(*m_pLoadIsClass)[i])
                delete (CObject*)(*m_pLoadArray)[i];
            (*m_pLoadArray)[i] = NULL;
        }
    }
};

typedef CArray<COleVariant, const COleVariant&> CVariantArray;
typedef CList<COleDateTime, const COleDateTime&> CDateList;
// Keys are stored as CString but passed as LPCTSTR, which lets SetAt take literals.
typedef CMap<CString, LPCTSTR, COleVariant, const COleVariant&> CVariantMap;

void FillStringArray(CStringArray& arr)
{
    // Emptying first gives the same two strings whatever the array held.
    arr.RemoveAll();
    arr.Add(_T("kept"));
    arr.Add(_T("as it was"));
}

void FillObjectMap(CMapStringToString& map)
{
    map.RemoveAll();
    map.SetAt(_T("a"), _T("one"));
    map.SetAt(_T("b"), _T("two"));
}

// Reads one value over a known one, which a refused read must leave as it was, and writes it.
template <class T>
void CopyOver(CArchive& ar, CArchive& aw, const T& before)
{
    T value = before;
    try
    {
        ar >> value;
    }
    catch (...)
    {
        // Throwing a FuzzLoad value here replaces the read's own exception, so LoadItems reports
        // the damage instead of a plain refusal.
        if (!(value == before))
            throw fuzzLeftBehind;
        throw;
    }
    // Stands outside the try block, so a failure to write is not judged as a failed read.
    aw << value;
}

// Serialize over a filled object; a refused read must leave its stored form as it was.
void SerializeOver(CArchive& ar, CObject& object)
{
    // The collections are compared by their stored bytes, which needs nothing from them but
    // Serialize.
    const CFuzzBytes before = FuzzStored([&](CArchive& aw) { object.Serialize(aw); });
    try
    {
        object.Serialize(ar);
    }
    catch (...)
    {
        if (FuzzStored([&](CArchive& aw) { object.Serialize(aw); }) != before)
            throw fuzzLeftBehind;
        throw;
    }
}

void CopyItem(BYTE kind, CArchive& ar, CArchive& aw)
{
    switch (kind)
    {
    case itemObject:
        // NULL names no expected class, so an object of any serialisable class is accepted. The
        // pointer is not freed here: later items may refer back to the same object, and
        // DeleteLoadedObjects frees it at the end.
        aw << ar.ReadObject(NULL);
        break;
    case itemString:
        CopyOver(ar, aw, CString(_T("before")));
        break;
    case itemStringA:
        CopyOver(ar, aw, CStringA("before"));
        break;
    case itemVariant:
        CopyOver(ar, aw, COleVariant(_T("before")));
        break;
    case itemDate:
        CopyOver(ar, aw, COleDateTime(2001, 2, 3, 4, 5, 6));
        break;
    case itemSpan:
        CopyOver(ar, aw, COleDateTimeSpan(1, 2, 3, 4));
        break;
    case itemCurrency:
        // The second part counts ten-thousandths, so this is 5.0025.
        CopyOver(ar, aw, COleCurrency(5, 25));
        break;
    case itemTime:
        CopyOver(ar, aw, CTime((__time64_t)1000000));
        break;
    case itemTimeSpan:
        CopyOver(ar, aw, CTimeSpan((__time64_t)3600));
        break;
    case itemRect:
    {
        RECT rc = {1, 2, 3, 4};
        POINT pt = {5, 6};
        SIZE sz = {7, 8};
        ar >> rc >> pt >> sz;
        aw << rc << pt << sz;
        break;
    }
    case itemVariantArray:
    {
        CVariantArray arr;
        arr.Add(COleVariant(_T("kept")));
        SerializeOver(ar, arr);
        arr.Serialize(aw);
        break;
    }
    case itemDateList:
    {
        // Starts empty, so a refused read must leave it empty.
        CDateList list;
        SerializeOver(ar, list);
        list.Serialize(aw);
        break;
    }
    case itemVariantMap:
    {
        CVariantMap map;
        SerializeOver(ar, map);
        map.Serialize(aw);
        break;
    }
    case itemStringArray:
    {
        CStringArray arr;
        FillStringArray(arr);
        SerializeOver(ar, arr);
        arr.Serialize(aw);
        break;
    }
    case itemObjectMap:
    {
        CMapStringToString map;
        FillObjectMap(map);
        SerializeOver(ar, map);
        map.Serialize(aw);
        break;
    }
    default:
        // A CException like those of damaged data, so LoadItems counts an unknown kind as refused.
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
}

FuzzLoad LoadItems(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CMemFile in(const_cast<BYTE*>(input.data()), (UINT)input.size(), 0);
    CMemFile out;
    CFuzzArchive ar(&in, CArchive::load);
    FuzzLoad result = fuzzOpened;
    {
        CArchive aw(&out, CArchive::store);
        try
        {
            BYTE kind;
            // A clean end between items makes Read return 0 and ends the loop, so an empty input
            // opens with an empty saved form. Data that ends inside an item makes the item's
            // reader throw instead.
            while (ar.Read(&kind, 1) == 1)
            {
                aw << kind;
                CopyItem(kind, ar, aw);
            }
            // Flushes into the memory file while still inside the try block, so a failure here
            // also becomes a refusal.
            aw.Close();
        }
        catch (CException* e)
        {
            e->Delete();
            result = fuzzRefused;
        }
        catch (FuzzLoad leftBehind)
        {
            result = leftBehind;
        }
        // After an exception this drops what is still buffered, so the destructor does not try to
        // flush it. After Close it has nothing left to do.
        aw.Abort();
    }
    // Runs only once the writing archive is gone, because that archive recognises repeated objects
    // by their addresses.
    ar.DeleteLoadedObjects();
    ar.Abort();
    // Output of a refused input may stop in the middle of an item, so it is not handed on.
    if (result == fuzzOpened)
        rSaved = FuzzMemFileBytes(out);
    return result;
}

// ------------------------------------------------------------------------------------------------
// Seeds

void WriteObjectSeed(CArchive& ar, CObject* pObject)
{
    // The cast makes the kind a single byte, matching the one-byte Read in LoadItems.
    ar << (BYTE)itemObject;
    ar << pObject;
}

void ObjectSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CByteArray bytes;
    for (int i = 0; i < 40; i++)
        bytes.Add((BYTE)(i * 7));
    CWordArray words;
    words.Add(1);
    words.Add(0xFFFF);
    CDWordArray dwords;
    dwords.Add(0x12345678);
    dwords.Add(0);
    CStringArray strings;
    strings.Add(_T("first"));
    strings.Add(_T("\u00e9t\u00e9"));
    strings.Add(CString());
    CStringList stringList;
    stringList.AddTail(_T("head"));
    stringList.AddTail(_T("tail"));
    CMapStringToString stringMap;
    stringMap.SetAt(_T("key"), _T("value"));
    stringMap.SetAt(_T("other"), _T(""));

    // From here on the containers hold only the addresses of the locals above, which must live
    // until the last seed is stored.
    CObArray arr;
    arr.Add(&bytes);
    arr.Add(&strings);
    arr.Add(NULL);
    arr.Add(&bytes);   // a reference to an object read before
    CObList list;
    list.AddTail(&words);
    list.AddTail(&arr);
    list.AddTail(&list);   // a reference to the list itself
    CMapWordToOb wordMap;
    wordMap.SetAt(3, &dwords);
    wordMap.SetAt(19, &stringList);
    CMapStringToOb obMap;
    obMap.SetAt(_T("map"), &stringMap);
    obMap.SetAt(_T("words"), &wordMap);

    // Each class alone, then all of them in one graph.
    CObject* apAlone[] = {&bytes, &words, &dwords, &strings, &stringList, &stringMap};
    for (CObject* pObject : apAlone)
        rSeeds.push_back(FuzzStored([&](CArchive& ar) { WriteObjectSeed(ar, pObject); }));
    // One archive for all four items, so references cross them. The list brings words and arr with
    // it; arr, written again as the third item, is then only a reference; the last item is a null
    // object.
    rSeeds.push_back(FuzzStored([&](CArchive& ar) {
        WriteObjectSeed(ar, &list);
        WriteObjectSeed(ar, &obMap);
        WriteObjectSeed(ar, &arr);
        WriteObjectSeed(ar, NULL);
    }));
}

void ValueSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    rSeeds.push_back(FuzzStored([](CArchive& ar) {
        ar << (BYTE)itemString << CString(_T("a string \u00fc"));
        // 300 characters are more than a single byte can count, so the length needs a wider form
        // than in the short strings.
        ar << (BYTE)itemString << CString(CString(_T('x'), 300));
        ar << (BYTE)itemStringA << CStringA("narrow");
        // Eight different variant types, since the type stored with a variant decides how the rest
        // is read.
        COleVariant variants[] = {COleVariant((long)42), COleVariant(2.5), COleVariant(_T("text")),
                                  COleVariant(COleDateTime(2020, 5, 6, 7, 8, 9)), COleVariant((BYTE)7),
                                  COleVariant((short)-3, VT_BOOL), COleVariant(COleCurrency(12, 5000)),
                                  COleVariant((LONGLONG)-5)};
        for (const COleVariant& var : variants)
            ar << (BYTE)itemVariant << var;
        ar << (BYTE)itemDate << COleDateTime(1999, 12, 31, 23, 59, 59);
        ar << (BYTE)itemSpan << COleDateTimeSpan(2, 3, 4, 5);
        ar << (BYTE)itemCurrency << COleCurrency(100, 1);
        ar << (BYTE)itemTime << CTime(2010, 1, 2, 3, 4, 5);
        ar << (BYTE)itemTimeSpan << CTimeSpan(1, 2, 3, 4);
        RECT rc = {-1, 2, 300, 400};
        POINT pt = {9, -9};
        SIZE sz = {16, 15};
        // The order rectangle, point, size must match the reads in CopyItem.
        ar << (BYTE)itemRect << rc << pt << sz;
    }));
    rSeeds.push_back(FuzzStored([](CArchive& ar) {
        CVariantArray arr;
        arr.Add(COleVariant((long)1));
        arr.Add(COleVariant(_T("two")));
        ar << (BYTE)itemVariantArray;
        // Serialize writes only the contents, without the class record that an object item
        // carries.
        arr.Serialize(ar);
        CDateList list;
        list.AddTail(COleDateTime(2024, 1, 1, 0, 0, 0));
        list.AddTail(COleDateTime(2024, 2, 29, 12, 0, 0));
        ar << (BYTE)itemDateList;
        list.Serialize(ar);
        CVariantMap map;
        map.SetAt(_T("n"), COleVariant((long)5));
        map.SetAt(_T("s"), COleVariant(_T("five")));
        ar << (BYTE)itemVariantMap;
        map.Serialize(ar);
        CStringArray strings;
        strings.Add(_T("one"));
        ar << (BYTE)itemStringArray;
        strings.Serialize(ar);
        CMapStringToString stringMap;
        stringMap.SetAt(_T("k"), _T("v"));
        ar << (BYTE)itemObjectMap;
        stringMap.Serialize(ar);
    }));
}
} // namespace

// Both targets share LoadItems and differ only in their seeds, so a mutated kind byte can lead
// either one into the other's items.
static const CFuzzTarget s_targets[] = {
    {"archive-objects", ObjectSeeds, LoadItems, NULL},
    {"archive-values", ValueSeeds, LoadItems, NULL},
};

int wmain(int argc, wchar_t** argv)
{
    return FuzzMain(argc, argv, s_targets, _countof(s_targets));
}
