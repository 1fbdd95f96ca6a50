// CollClasses.cpp: run-time class records of the non-template collections and the archive form
// of those whose elements are objects.
#include <framework/Collections.h>

#include <framework/Archive.h>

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
        DWORD_PTR nNewSize = ar.ReadCount();
        SetSize((INT_PTR)nNewSize, -1);
        for (INT_PTR i = 0; i < m_nSize; i++)
            m_pData[i] = ar.ReadObject(NULL);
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
        DWORD_PTR nNewCount = ar.ReadCount();
        while (nNewCount-- > 0)
            AddTail(ar.ReadObject(NULL));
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
        DWORD_PTR nNewCount = ar.ReadCount();
        while (nNewCount-- > 0)
        {
            typename MAP::BASE_KEY key;
            ar >> key;
            CObject* pValue = ar.ReadObject(NULL);
            map.SetAt(key, pValue);
        }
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
