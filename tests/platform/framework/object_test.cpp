// Run-time class information, the class registry, dynamic creation and down-casts.
#include <framework/Object.h>
#include <framework/Archive.h>

#include <gtest/gtest.h>

namespace object_test
{
// Carries run-time information but no way to create an instance by class, which makes it the
// negative case for CreateObject.
class CAnimal : public CObject
{
    DECLARE_DYNAMIC(CAnimal)
public:
    int m_nLegs = 4;
};
IMPLEMENT_DYNAMIC(CAnimal, CObject)

class CDog : public CAnimal
{
    DECLARE_DYNCREATE(CDog)
public:
    // A value other than zero, so a test can tell a constructed object from merely allocated
    // memory.
    int m_nBarks = 7;
};
IMPLEMENT_DYNCREATE(CDog, CAnimal)

class CPuppy : public CDog
{
    DECLARE_SERIAL(CPuppy)
};
// The flag is combined with the version number 3 in one schema value; the first test expects both
// back from m_wSchema.
IMPLEMENT_SERIAL(CPuppy, CDog, VERSIONABLE_SCHEMA | 3)

// Not derived from CDog: a sibling for the negative cases.
class CCat : public CAnimal
{
    DECLARE_DYNCREATE(CCat)
};
IMPLEMENT_DYNCREATE(CCat, CAnimal)

// Diamond through virtual bases, as the theme parts use it.
class CPart : public CObject
{
    DECLARE_DYNAMIC(CPart)
public:
    int m_nPart = 1;
};
IMPLEMENT_DYNAMIC(CPart, CObject)

class CLeftPart : public virtual CPart
{
    // With CPart as a virtual base the language forbids a static_cast from CPart down to this
    // class, so a down-cast needs another way to find the address.
    DECLARE_DYNAMIC(CLeftPart)
public:
    int m_nLeft = 2;
};
IMPLEMENT_DYNAMIC(CLeftPart, CPart)

class CRightPart : public virtual CPart
{
    DECLARE_DYNAMIC(CRightPart)
public:
    int m_nRight = 3;
};
IMPLEMENT_DYNAMIC(CRightPart, CPart)

class CBothParts : public CLeftPart, public CRightPart
{
    DECLARE_DYNCREATE(CBothParts)
public:
    int m_nBoth = 4;
};
// The macro takes one base, so the recorded chain runs CBothParts, CLeftPart, CPart, CObject.
// CRightPart is a C++ base but is absent from that chain.
IMPLEMENT_DYNCREATE(CBothParts, CLeftPart)

// A CObject without its own run-time information answers as CObject.
class CPlain : public CObject
{
};
} // namespace object_test

using namespace object_test;

TEST(RuntimeClass, RecordsNameSizeSchemaAndBase)
{
    CRuntimeClass* pDog = RUNTIME_CLASS(CDog);
    EXPECT_STREQ("CDog", pDog->m_lpszClassName);
    EXPECT_EQ((int)sizeof(CDog), pDog->m_nObjectSize);
    // 0xFFFF marks a class without a schema; the same CDog answers FALSE to IsSerializable below,
    // while CPuppy with its version answers TRUE.
    EXPECT_EQ(0xFFFFu, pDog->m_wSchema);
    EXPECT_EQ(RUNTIME_CLASS(CAnimal), pDog->m_pBaseClass);
    EXPECT_EQ(RUNTIME_CLASS(CObject), RUNTIME_CLASS(CAnimal)->m_pBaseClass);
    // The null base ends the chain, so a walk up the bases stops at CObject.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CObject)->m_pBaseClass);
    EXPECT_TRUE(RUNTIME_CLASS(CAnimal)->m_pfnCreateObject == nullptr);
    EXPECT_EQ(VERSIONABLE_SCHEMA | 3u, RUNTIME_CLASS(CPuppy)->m_wSchema);
    EXPECT_EQ(CDog::GetThisClass(), RUNTIME_CLASS(CDog));

    CPuppy puppy;
    CDog dog;
    CPlain plain;
    EXPECT_TRUE(puppy.IsSerializable());
    EXPECT_FALSE(dog.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CPuppy), puppy.GetRuntimeClass());
    // Asked through a base reference, the answer must still be the object's own class, which needs
    // a virtual call.
    EXPECT_EQ(RUNTIME_CLASS(CPuppy), static_cast<CObject&>(puppy).GetRuntimeClass());
    EXPECT_EQ(RUNTIME_CLASS(CObject), plain.GetRuntimeClass());
}

TEST(RuntimeClass, FromNameFindsRegisteredClassesByExactName)
{
    // Narrow and wide names go through separate overloads, and both must give the same class
    // record.
    EXPECT_EQ(RUNTIME_CLASS(CDog), CRuntimeClass::FromName("CDog"));
    EXPECT_EQ(RUNTIME_CLASS(CDog), CRuntimeClass::FromName(L"CDog"));
    EXPECT_EQ(RUNTIME_CLASS(CAnimal), CRuntimeClass::FromName(L"CAnimal"));  // dynamic only
    EXPECT_EQ(RUNTIME_CLASS(CPuppy), CRuntimeClass::FromName("CPuppy"));
    EXPECT_EQ(RUNTIME_CLASS(CObject), CRuntimeClass::FromName("CObject"));
    EXPECT_EQ(RUNTIME_CLASS(CBothParts), CRuntimeClass::FromName(L"CBothParts"));

    // Near misses of a registered name: wrong case, cut short, one letter too many, a trailing
    // blank and empty, then a name nobody registered.
    const char* rgNarrowMisses[] = {"cdog", "CDo", "CDogs", "CDog ", "", "CNoSuchClass"};
    for (const char* psz : rgNarrowMisses)
        EXPECT_EQ(nullptr, CRuntimeClass::FromName(psz)) << psz;
    // The fourth name has a character outside ASCII after the full "CDog"; a comparison that
    // dropped or cut it would wrongly find the class.
    const wchar_t* rgWideMisses[] = {L"CDOG", L"CDo", L"CDogs", L"CDog\x00e9", L""};
    for (const wchar_t* psz : rgWideMisses)
        EXPECT_EQ(nullptr, CRuntimeClass::FromName(psz));
    // The casts pick the overload, since a bare NULL would fit both pointer types.
    EXPECT_EQ(nullptr, CRuntimeClass::FromName((LPCSTR)NULL));
    EXPECT_EQ(nullptr, CRuntimeClass::FromName((LPCWSTR)NULL));

    // Each class is in the registry once.
    int nDogs = 0;
    // Walks the registry's linked list to its end; FromName alone would not show a double entry.
    for (CRuntimeClass* p = AfxGetFirstRuntimeClass(); p != NULL; p = p->m_pNextClass)
        if (p == RUNTIME_CLASS(CDog))
            ++nDogs;
    EXPECT_EQ(1, nDogs);
}

TEST(RuntimeClass, CreateObjectMakesCreatableClassesOnly)
{
    // The caller owns the created object and deletes it.
    CObject* pOb = RUNTIME_CLASS(CDog)->CreateObject();
    ASSERT_NE(nullptr, pOb);
    EXPECT_EQ(RUNTIME_CLASS(CDog), pOb->GetRuntimeClass());
    EXPECT_EQ(7, static_cast<CDog*>(pOb)->m_nBarks);  // constructed, not just allocated
    delete pOb;

    // The static form looks the class up by name first, so an unknown name gives null, as the last
    // check shows.
    pOb = CRuntimeClass::CreateObject(L"CPuppy");
    ASSERT_NE(nullptr, pOb);
    EXPECT_EQ(RUNTIME_CLASS(CPuppy), pOb->GetRuntimeClass());
    delete pOb;

    pOb = CRuntimeClass::CreateObject("CBothParts");
    ASSERT_NE(nullptr, pOb);
    // The static_cast used for CDog above would not compile here, because CObject is reached
    // through the virtual base CPart.
    CBothParts* pBoth = DYNAMIC_DOWNCAST(CBothParts, pOb);
    ASSERT_NE(nullptr, pBoth);
    EXPECT_EQ(4, pBoth->m_nBoth);
    EXPECT_EQ(1, pBoth->m_nPart);
    delete pOb;

    // Both classes are registered but have no creation function; the answer is null rather than a
    // failure.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CAnimal)->CreateObject());
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CObject)->CreateObject());
    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject("CNoSuchClass"));
}

TEST(RuntimeClass, IsDerivedFromWalksEveryLevel)
{
    struct Case
    {
        CRuntimeClass* pClass;
        CRuntimeClass* pBase;
        BOOL bExpected;
    };
    // The chain is CPuppy, CDog, CAnimal, CObject. A class counts as derived from itself, the
    // relation does not hold downwards or between siblings, and a null base gives FALSE.
    const Case cases[] = {
        {RUNTIME_CLASS(CPuppy), RUNTIME_CLASS(CPuppy), TRUE},
        {RUNTIME_CLASS(CPuppy), RUNTIME_CLASS(CDog), TRUE},
        {RUNTIME_CLASS(CPuppy), RUNTIME_CLASS(CAnimal), TRUE},
        {RUNTIME_CLASS(CPuppy), RUNTIME_CLASS(CObject), TRUE},
        {RUNTIME_CLASS(CDog), RUNTIME_CLASS(CPuppy), FALSE},
        {RUNTIME_CLASS(CCat), RUNTIME_CLASS(CDog), FALSE},
        {RUNTIME_CLASS(CAnimal), RUNTIME_CLASS(CCat), FALSE},
        {RUNTIME_CLASS(CObject), RUNTIME_CLASS(CAnimal), FALSE},
        {RUNTIME_CLASS(CBothParts), RUNTIME_CLASS(CPart), TRUE},
        {RUNTIME_CLASS(CPuppy), nullptr, FALSE},
    };
    // The message tests pBase first because the last row has none to take a name from.
    for (const Case& c : cases)
        EXPECT_EQ(c.bExpected, c.pClass->IsDerivedFrom(c.pBase))
            << c.pClass->m_lpszClassName << " from " << (c.pBase ? c.pBase->m_lpszClassName : "NULL");
}

TEST(RuntimeClass, IsKindOfFollowsTheObjectsClass)
{
    CPuppy puppy;
    CObject* pOb = &puppy;
    EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CPuppy)));
    EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(pOb->IsKindOf(RUNTIME_CLASS(CCat)));
    CCat cat;
    // Both share CAnimal, but a common base does not make one a kind of the other.
    EXPECT_FALSE(static_cast<CObject&>(cat).IsKindOf(RUNTIME_CLASS(CDog)));
}

TEST(RuntimeClass, DynamicDowncast)
{
    CPuppy puppy;
    CCat cat;
    CObject* pPuppy = &puppy;
    CObject* pCat = &cat;
    EXPECT_EQ(&puppy, DYNAMIC_DOWNCAST(CDog, pPuppy));
    EXPECT_EQ(&puppy, DYNAMIC_DOWNCAST(CPuppy, pPuppy));
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CDog, pCat));
    // A typed null and the bare NULL are both accepted and give null, so callers need no check
    // before the cast.
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CPuppy, (CObject*)NULL));
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CDog, NULL));
    EXPECT_EQ(&cat, STATIC_DOWNCAST(CCat, pCat));
    EXPECT_EQ(nullptr, STATIC_DOWNCAST(CCat, NULL));
    // Here the class is a run-time value, so the result stays a CObject pointer; a match gives
    // back the pointer passed in.
    EXPECT_EQ(pPuppy, AfxDynamicDownCast(RUNTIME_CLASS(CAnimal), pPuppy));
    EXPECT_EQ(nullptr, AfxDynamicDownCast(RUNTIME_CLASS(CCat), pPuppy));

    // Through virtual bases the pointer must be adjusted, not reinterpreted.
    CBothParts both;
    // The conversion to a virtual base may move the address, so pPart need not hold the same
    // address as &both.
    CPart* pPart = &both;
    CLeftPart* pLeft = DYNAMIC_DOWNCAST(CLeftPart, pPart);
    ASSERT_NE(nullptr, pLeft);
    EXPECT_EQ(2, pLeft->m_nLeft);
    EXPECT_EQ(static_cast<CLeftPart*>(&both), pLeft);
    // The run-time class chain names one base only, so the other base does not count as a kind.
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CRightPart, pPart));
    // Goes from the shared base to the most derived class; the member read below would give a
    // wrong value if the address were not adjusted.
    CBothParts* pBoth = DYNAMIC_DOWNCAST(CBothParts, pPart);
    ASSERT_NE(nullptr, pBoth);
    EXPECT_EQ(&both, pBoth);
    EXPECT_EQ(4, pBoth->m_nBoth);
    CLeftPart left;
    // This object has no CRightPart in it at all, unlike the one above, where only the recorded
    // chain lacks it.
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CRightPart, static_cast<CPart*>(&left)));
}
