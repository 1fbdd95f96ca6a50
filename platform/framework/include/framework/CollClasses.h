// CollClasses.h: the framework's non-template collections (arrays, lists and maps of bytes,
// words, integers, pointers, objects and strings). Each is its own class with run-time class
// information, built on CArray / CList / CMap, so hashing, growth and iteration order are the
// templates' ones. Included by Collections.h.
//
// The BASE_TYPE / BASE_KEY ... typedefs are what the CTypedPtr* wrappers cast through.
// Archive forms: the object collections write a count and then each object (WriteObject), the
// string collections a count and each string, the scalar arrays a count and the raw elements.
#pragma once

#include <framework/CollTempl.h>

// ---------------------------------------------------------------------------------------------
// Arrays

class CByteArray : public CArray<BYTE, BYTE>
{
    DECLARE_SERIAL(CByteArray)
public:
    typedef BYTE BASE_TYPE;
    typedef BYTE BASE_ARG_TYPE;
    // Starts with no storage. With the automatic step, adding one element at a time gives
    // capacities of 1, 5, 9 and so on, so call SetSize first when the final size is known.
    CByteArray() {}
};

class CWordArray : public CArray<WORD, WORD>
{
    DECLARE_SERIAL(CWordArray)
public:
    typedef WORD BASE_TYPE;
    typedef WORD BASE_ARG_TYPE;
    CWordArray() {}
};

class CDWordArray : public CArray<DWORD, DWORD>
{
    DECLARE_SERIAL(CDWordArray)
public:
    typedef DWORD BASE_TYPE;
    typedef DWORD BASE_ARG_TYPE;
    CDWordArray() {}
};

class CUIntArray : public CArray<UINT, UINT>
{
    // Gives run-time type information only: unlike the DECLARE_SERIAL classes, an instance cannot
    // be created by reading an object from an archive. The inherited Serialize still transfers the
    // raw UINTs when called directly.
    DECLARE_DYNAMIC(CUIntArray)
public:
    typedef UINT BASE_TYPE;
    typedef UINT BASE_ARG_TYPE;
    CUIntArray() {}
};

class CPtrArray : public CArray<void*, void*>
{
    DECLARE_DYNAMIC(CPtrArray)
public:
    typedef void* BASE_TYPE;
    typedef void* BASE_ARG_TYPE;
    CPtrArray() {}
};

// Holds plain pointers and does not own the objects: RemoveAll, RemoveAt and the destructor drop
// the pointers without deleting what they point to.
class CObArray : public CArray<CObject*, CObject*>
{
    DECLARE_SERIAL(CObArray)
public:
    typedef CObject* BASE_TYPE;
    typedef CObject* BASE_ARG_TYPE;
    CObArray() {}
    // The elements as objects (WriteObject / ReadObject), not as raw pointers.
    void Serialize(CArchive& ar) override;
};

class CStringArray : public CArray<CString, const CString&>
{
    DECLARE_SERIAL(CStringArray)
public:
    typedef CString BASE_TYPE;
    // Differs from the template's const CString& argument: a character pointer passed to Add
    // becomes a temporary CString first.
    typedef LPCTSTR BASE_ARG_TYPE;
    CStringArray() {}
};

// ---------------------------------------------------------------------------------------------
// Lists

class CPtrList : public CList<void*, void*>
{
    DECLARE_DYNAMIC(CPtrList)
public:
    typedef void* BASE_TYPE;
    typedef void* BASE_ARG_TYPE;
    // nBlockSize is the number of nodes per allocated block, and zero or less falls back to 10.
    // With the default, 25 elements take three blocks, which are given back together once the list
    // is empty.
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};

class CObList : public CList<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    typedef CObject* BASE_TYPE;
    typedef CObject* BASE_ARG_TYPE;
    // The default argument must stay: it makes this the default constructor that DECLARE_SERIAL
    // needs to create an empty list before loading it.
    explicit CObList(INT_PTR nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}
    // Replaces the template's version, which would write each CObject* as raw bytes, an address
    // with no meaning when read back.
    void Serialize(CArchive& ar) override;
};

class CStringList : public CList<CString, const CString&>
{
    DECLARE_SERIAL(CStringList)
public:
    typedef CString BASE_TYPE;
    typedef LPCTSTR BASE_ARG_TYPE;
    explicit CStringList(INT_PTR nBlockSize = 10) : CList<CString, const CString&>(nBlockSize) {}
};

// ---------------------------------------------------------------------------------------------
// Maps

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*>
{
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    typedef WORD BASE_KEY;
    typedef WORD BASE_ARG_KEY;
    typedef void* BASE_VALUE;
    typedef void* BASE_ARG_VALUE;
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap<WORD, WORD, void*, void*>(nBlockSize) {}
    // The :: is required because this member hides the global template of the same name. CMap
    // calls the global one itself, so changing this member would not change the bucket used. Key
    // 0x123 hashes to 0x12 (18) and, with 17 buckets, lands in bucket 1.
    UINT HashKey(WORD key) const { return ::HashKey<WORD>(key); }
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD>
{
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    typedef void* BASE_KEY;
    typedef void* BASE_ARG_KEY;
    typedef WORD BASE_VALUE;
    typedef WORD BASE_ARG_VALUE;
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap<void*, void*, WORD, WORD>(nBlockSize) {}
    // Addresses within the same 16 bytes share a hash: 0x1000 and 0x1008 both give 0x100. The full
    // key comparison in the lookup still tells them apart.
    UINT HashKey(void* key) const { return ::HashKey<void*>(key); }
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    typedef void* BASE_KEY;
    typedef void* BASE_ARG_KEY;
    typedef void* BASE_VALUE;
    typedef void* BASE_ARG_VALUE;
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap<void*, void*, void*, void*>(nBlockSize) {}
    UINT HashKey(void* key) const { return ::HashKey<void*>(key); }
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*>
{
    DECLARE_SERIAL(CMapWordToOb)
public:
    typedef WORD BASE_KEY;
    typedef WORD BASE_ARG_KEY;
    typedef CObject* BASE_VALUE;
    typedef CObject* BASE_ARG_VALUE;
    explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap<WORD, WORD, CObject*, CObject*>(nBlockSize) {}
    UINT HashKey(WORD key) const { return ::HashKey<WORD>(key); }
    // Needed for the CObject* values, which the template would store as raw addresses.
    void Serialize(CArchive& ar) override;
};

class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*>
{
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    typedef CString BASE_KEY;
    // Lookups compare the caller's characters with the stored CString; a CString key is built only
    // when a new association is made.
    typedef LPCTSTR BASE_ARG_KEY;
    typedef void* BASE_VALUE;
    typedef void* BASE_ARG_VALUE;
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap<CString, LPCTSTR, void*, void*>(nBlockSize) {}
    // The hash is case-sensitive: "ab" gives 97 * 33 + 98 = 3299, which is bucket 1 of 17.
    UINT HashKey(LPCTSTR key) const { return ::HashKey<LPCTSTR>(key); }
    // The stored copy of key (its characters live as long as the association).
    BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const
    {
        const CPair* pPair = PLookup(key);
        if (pPair == NULL)
            return FALSE;
        // Points into the stored key, not at the caller's string. Later insertions and rehashing
        // leave it valid because associations never move; removing the key ends it. On a miss rKey
        // keeps its old value.
        rKey = pPair->key.GetString();
        return TRUE;
    }
};

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*>
{
    DECLARE_SERIAL(CMapStringToOb)
public:
    typedef CString BASE_KEY;
    typedef LPCTSTR BASE_ARG_KEY;
    typedef CObject* BASE_VALUE;
    typedef CObject* BASE_ARG_VALUE;
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap<CString, LPCTSTR, CObject*, CObject*>(nBlockSize) {}
    UINT HashKey(LPCTSTR key) const { return ::HashKey<LPCTSTR>(key); }
    BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const
    {
        const CPair* pPair = PLookup(key);
        if (pPair == NULL)
            return FALSE;
        rKey = pPair->key.GetString();
        return TRUE;
    }
    void Serialize(CArchive& ar) override;
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR>
{
    DECLARE_SERIAL(CMapStringToString)
public:
    typedef CString BASE_KEY;
    typedef LPCTSTR BASE_ARG_KEY;
    typedef CString BASE_VALUE;
    // Values are stored as CString, so SetAt copies the characters and the caller's buffer may be
    // reused afterwards. No Serialize override is needed, since keys and values both use the
    // CString form of SerializeElements.
    typedef LPCTSTR BASE_ARG_VALUE;
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap<CString, LPCTSTR, CString, LPCTSTR>(nBlockSize) {}
    UINT HashKey(LPCTSTR key) const { return ::HashKey<LPCTSTR>(key); }
    BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const
    {
        const CPair* pPair = PLookup(key);
        if (pPair == NULL)
            return FALSE;
        rKey = pPair->key.GetString();
        return TRUE;
    }
};
