// CollClasses.cpp: run-time class records of the non-template collections and the archive form
// of those whose elements are objects.
#include <framework/Collections.h>

#include <framework/Archive.h>

#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

void CObArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD_PTR)m_nSize);
        for (INT_PTR i = 0; i < m_nSize; i++)
            ar.WriteObject(m_pData[i]);
    }
    else
    {
        // Read into an array of its own, grown as the objects arrive, which replaces this one only
        // when it was read whole. (Objects read before a failure belong to the archive's map, as
        // always: the caller that owns the archive's objects frees them.)
        const INT_PTR nNewSize = (INT_PTR)AfxCollReadCount(ar);
        CObArray loaded;
        for (INT_PTR i = 0; i < nNewSize; i++)
            loaded.Add(ar.ReadObject(NULL));
        std::swap(m_pData, loaded.m_pData);
        std::swap(m_nSize, loaded.m_nSize);
        std::swap(m_nMaxSize, loaded.m_nMaxSize);
    }
}

void CObList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD_PTR)m_nCount);
        for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
            ar.WriteObject(pNode->data);
    }
    else
    {
        // Appended only when all of them were read.
        DWORD_PTR nNewCount = AfxCollReadCount(ar);
        CObList loaded(m_nBlockSize);
        while (nNewCount-- > 0)
            loaded.AddTail(ar.ReadObject(NULL));
        AddTail(&loaded);
    }
}

namespace
{

// The maps whose values are objects: the count, then each key in its archive form followed by
// its object.
template <class MAP>
void SerializeObjectMap(MAP& map, CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD_PTR)map.GetCount());
        for (const typename MAP::CPair* pPair = map.PGetFirstAssoc(); pPair != NULL; pPair = map.PGetNextAssoc(pPair))
        {
            ar << pPair->key;
            ar.WriteObject(pPair->value);
        }
    }
    else
    {
        // Entered only when all of them were read.
        DWORD_PTR nNewCount = AfxCollReadCount(ar);
        std::vector<std::pair<typename MAP::BASE_KEY, CObject*>> loaded;
        while (nNewCount-- > 0)
        {
            typename MAP::BASE_KEY key;
            ar >> key;
            CObject* pValue = ar.ReadObject(NULL);
            loaded.emplace_back(key, pValue);
        }
        for (const auto& pair : loaded)
            map.SetAt(pair.first, pair.second);
    }
}

}  // namespace

void CMapWordToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeObjectMap(*this, ar);
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeObjectMap(*this, ar);
}
