// Types and dependency properties: registration and lookup, initialisation order, reading through
// ancestors and defaults, writing with its checks and change notifications.
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// Change notifications of the test's own properties, as (object, old, new).
struct CChange
{
    CQKVMarkupObject* pObject;
    CQKVMarkupObject* pOldValue;
    CQKVMarkupObject* pNewValue;
    bool bOldAlive;   // the old value could still be read when the change was told
    bool bEqual;      // old and new compared equal at that moment
};
std::vector<CChange> g_changes;
std::set<const CQKVMarkupObject*> g_destroyed;

// A string that reports its destruction.
class CTrackedString : public CQKVMarkupString
{
public:
    explicit CTrackedString(LPCWSTR lpsz) : CQKVMarkupString(lpsz) { g_destroyed.erase(this); }

protected:
    ~CTrackedString() override { g_destroyed.insert(this); }
};

void AFX_CDECL RecordChange(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange)
{
    bool bOldAlive = g_destroyed.count(pChange->pOldValue) == 0;
    bool bEqual = bOldAlive && pChange->pOldValue && pChange->pOldValue->IsEqual(pChange->pNewValue);
    g_changes.push_back({pObject, pChange->pOldValue, pChange->pNewValue, bOldAlive, bEqual});
}

CQKVMarkupDependencyProperty* InheritingTestProperty()
{
    // Owned by the text element type, inherited, with a change callback.
    static CQKVMarkupDependencyProperty* s_pProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"TestInherited", CQKVMarkupInt::GetMarkupType(), CQKVMarkupTextElement::GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &RecordChange, qkvMarkupPropertyInherits));
    return s_pProperty;
}

CQKVMarkupDependencyProperty* PlainTestProperty()
{
    static CQKVMarkupDependencyProperty* s_pProperty = CQKVMarkupDependencyProperty::Register(
        L"TestPlain", CQKVMarkupString::GetMarkupType(), CQKVMarkupObject::GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &RecordChange, 0));
    return s_pProperty;
}

CQKVMarkupTextBlock* NewTextBlock()
{
    return static_cast<CQKVMarkupTextBlock*>(CQKVMarkupTextBlock::GetMarkupType()->CreateObject());
}

CQKVMarkupRun* AddRun(CQKVMarkupTextBlock* pTextBlock)
{
    CQKVMarkupRun* pRun = static_cast<CQKVMarkupRun*>(CQKVMarkupRun::GetMarkupType()->CreateObject());
    pTextBlock->GetInlines()->Add(pRun);
    return pRun;
}

int IntOf(CQKVMarkupObject* pValue)
{
    return pValue ? static_cast<CQKVMarkupInt*>(pValue)->GetValue() : -12345;
}
} // namespace

TEST(MarkupProperties, FindPropertyClimbsBaseTypesAndStripsLowerCaseX)
{
    InitMarkupTypes();
    CQKVMarkupDependencyProperty* pName = CQKVMarkupObject::m_pNameProperty;
    ASSERT_TRUE(pName != NULL);
    EXPECT_EQ(pName, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"Name"));
    EXPECT_EQ(pName, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"x:Name"));
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"X:Name"));
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"name"));
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(NULL, L"Name"));
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), NULL));

    // An attached text property is found below its owner, and where a type added it, nowhere else.
    CQKVMarkupDependencyProperty* pFontSize = CQKVMarkupTextElement::m_pFontSizeProperty;
    EXPECT_EQ(pFontSize, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupRun::GetMarkupType(), L"FontSize"));
    EXPECT_EQ(pFontSize, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupTextBlock::GetMarkupType(), L"FontSize"));
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"FontSize"));
    // The same name on two owner types is two entries.
    EXPECT_NE(CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupPanel::GetMarkupType(), L"Background"),
              CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupBorder::GetMarkupType(), L"Background"));
}

TEST(MarkupProperties, AddOwnerSharesOneObject)
{
    InitMarkupTypes();
    CQKVMarkupDependencyProperty* pFontSize = CQKVMarkupTextElement::m_pFontSizeProperty;
    EXPECT_EQ(pFontSize, CQKVMarkupTextBlock::m_pFontSizeProperty);
    EXPECT_EQ(CQKVMarkupTextElement::GetMarkupType(), pFontSize->GetOwnerType());

    static CQKVMarkupType s_ownerType(NULL, L"CTestOwner", NULL, &CQKVMarkupObject::GetMarkupType, NULL);
    DWORD nBefore = pFontSize->GetRefCount();
    int nSlots = CQKVMarkupDependencyProperty::GetValueSlotCount();
    EXPECT_EQ(pFontSize, pFontSize->AddOwner(&s_ownerType));
    EXPECT_EQ(nBefore + 1, pFontSize->GetRefCount());   // the map's reference for the new entry
    EXPECT_EQ(nSlots, CQKVMarkupDependencyProperty::GetValueSlotCount());
    EXPECT_EQ(pFontSize, CQKVMarkupDependencyProperty::FindProperty(&s_ownerType, L"FontSize"));
}

TEST(MarkupProperties, StaticInitRunsBasesFirstAndOnce)
{
    static std::vector<std::wstring> s_log;
    static CQKVMarkupType s_base(NULL, L"CTestInitBase", NULL, &CQKVMarkupObject::GetMarkupType,
                                 [] { s_log.push_back(L"base"); });
    static CQKVMarkupType s_middle(NULL, L"CTestInitMiddle", NULL, [] { return &s_base; }, NULL);
    static CQKVMarkupType s_derived(NULL, L"CTestInitDerived", NULL, [] { return &s_middle; },
                                    [] { s_log.push_back(L"derived"); });
    ASSERT_FALSE(s_base.IsStaticInitialized());
    ASSERT_FALSE(s_derived.IsStaticInitialized());

    s_derived.EnsureStaticInit();
    EXPECT_EQ((std::vector<std::wstring>{L"base", L"derived"}), s_log);
    EXPECT_TRUE(s_middle.IsStaticInitialized());
    s_derived.EnsureStaticInit();
    s_base.EnsureStaticInit();
    CQKVMarkupType::EnsureStaticInitAll();
    EXPECT_EQ(2u, s_log.size());
    // Registered types are on the list, the newest first.
    std::vector<const CQKVMarkupType*> order;
    for (CQKVMarkupType* pType = CQKVMarkupType::GetFirstType(); pType; pType = pType->GetNextType())
    {
        if (pType == &s_base || pType == &s_middle || pType == &s_derived)
            order.push_back(pType);
    }
    EXPECT_EQ((std::vector<const CQKVMarkupType*>{&s_derived, &s_middle, &s_base}), order);
    EXPECT_TRUE(s_derived.IsDerivedFrom(&s_base));
    EXPECT_FALSE(s_base.IsDerivedFrom(&s_derived));
}

TEST(MarkupProperties, InheritingValuesComeFromTheNearestAncestor)
{
    InitMarkupTypes();
    CQKVMarkupDependencyProperty* pFontSize = CQKVMarkupTextBlock::m_pFontSizeProperty;
    CMarkupRef<CQKVMarkupTextBlock> textBlock(NewTextBlock());
    CQKVMarkupRun* pRun = AddRun(textBlock);
    CQKVMarkupRun* pOwnRun = AddRun(textBlock);

    EXPECT_EQ(NULL, pRun->GetValue(pFontSize));   // no default
    EXPECT_TRUE(textBlock->SetValue(pFontSize, new CQKVMarkupInt(20)));
    EXPECT_TRUE(pOwnRun->SetValue(pFontSize, new CQKVMarkupInt(9)));
    EXPECT_EQ(20, IntOf(pRun->GetValue(pFontSize)));
    EXPECT_EQ(textBlock.get(), pRun->FindValueOwner(pFontSize));
    EXPECT_EQ(9, IntOf(pOwnRun->GetValue(pFontSize)));
    EXPECT_EQ(pOwnRun, pOwnRun->FindValueOwner(pFontSize));
    EXPECT_EQ(NULL, pRun->GetLocalValue(pFontSize));

    // A property that does not inherit never looks at ancestors; its default is read instead.
    CQKVMarkupDependencyProperty* pWidth = CQKVMarkupFrameworkElement::m_pWidthProperty;
    EXPECT_TRUE(textBlock->SetValue(pWidth, new CQKVMarkupInt(100)));
    EXPECT_EQ(NULL, pRun->GetValue(pWidth));
    EXPECT_EQ(NULL, pRun->FindValueOwner(pWidth));
    CMarkupRef<CQKVMarkupBool> trueValue(QKVMarkupTrueValue());
    EXPECT_EQ(static_cast<CQKVMarkupObject*>(trueValue.get()), textBlock->GetValue(CQKVMarkupUIElement::m_pIsEnabledProperty));
    EXPECT_EQ(NULL, textBlock->FindValueOwner(CQKVMarkupUIElement::m_pIsEnabledProperty));

    // Clearing the block's value leaves the run with the default again.
    EXPECT_TRUE(textBlock->SetValue(pFontSize, NULL));
    EXPECT_EQ(NULL, pRun->GetValue(pFontSize));
}

TEST(MarkupProperties, SetValueRefusesWrongTypesAndPropertiesWithoutASlot)
{
    InitMarkupTypes();
    CMarkupRef<> border(CQKVMarkupBorder::GetMarkupType()->CreateObject());
    CMarkupRef<> text(MarkupText(L"not a thickness"));
    EXPECT_FALSE(border->SetValue(CQKVMarkupBorder::m_pPaddingProperty, text));
    EXPECT_EQ(1u, text->GetRefCount());   // refused: still the caller's
    EXPECT_EQ(NULL, border->GetLocalValue(CQKVMarkupBorder::m_pPaddingProperty));
    EXPECT_FALSE(border->SetValue(NULL, NULL));

    // A derived value type is accepted; the store makes the owner the value's logical parent.
    CQKVMarkupThickness* pThickness = new CQKVMarkupThickness(1, 1, 1, 1);
    EXPECT_TRUE(border->SetValue(CQKVMarkupBorder::m_pPaddingProperty, pThickness));
    EXPECT_EQ(border.get(), pThickness->GetLogicalParent());
    CMarkupRef<CQKVMarkupThickness> keep(pThickness);
    pThickness->AddRef();
    EXPECT_TRUE(border->SetValue(CQKVMarkupBorder::m_pPaddingProperty, QKVMarkupDefaultThickness()));
    EXPECT_EQ(NULL, pThickness->GetLogicalParent());   // replaced: no longer the border's
    EXPECT_EQ(1u, pThickness->GetRefCount());

    // A store made before a property existed has no slot for it.
    CQKVMarkupDependencyProperty* pLate = CQKVMarkupDependencyProperty::Register(
        L"TestLate", CQKVMarkupInt::GetMarkupType(), CQKVMarkupObject::GetMarkupType());
    CMarkupRef<CQKVMarkupInt> value(new CQKVMarkupInt(3));
    EXPECT_FALSE(border->SetValue(pLate, value));
    EXPECT_EQ(1u, value->GetRefCount());
    CMarkupRef<> fresh(CQKVMarkupBorder::GetMarkupType()->CreateObject());
    value->AddRef();
    EXPECT_TRUE(fresh->SetValue(pLate, value));
    EXPECT_EQ(value.get(), fresh->GetValue(pLate));
}

TEST(MarkupProperties, ChangesAreToldEvenForEqualValuesAndKeepTheOldValueAlive)
{
    InitMarkupTypes();
    CQKVMarkupDependencyProperty* pPlain = PlainTestProperty();
    CMarkupRef<> object(new CQKVMarkupObject());
    g_changes.clear();

    EXPECT_TRUE(object->SetValue(pPlain, NULL));   // never set: nothing to tell
    EXPECT_TRUE(g_changes.empty());

    object->SetValue(pPlain, new CTrackedString(L"one"));
    object->SetValue(pPlain, new CTrackedString(L"one"));   // an equal value is still a change
    ASSERT_EQ(2u, g_changes.size());
    EXPECT_EQ(NULL, g_changes[0].pOldValue);
    EXPECT_TRUE(g_changes[1].bEqual);
    EXPECT_NE(g_changes[1].pOldValue, g_changes[1].pNewValue);
    // The replaced value lived only in the store, yet the callback could read it.
    EXPECT_TRUE(g_changes[1].bOldAlive);

    object->SetValue(pPlain, NULL);
    ASSERT_EQ(3u, g_changes.size());
    EXPECT_TRUE(g_changes[2].bOldAlive);
    EXPECT_EQ(NULL, g_changes[2].pNewValue);
    EXPECT_EQ(1u, g_destroyed.count(g_changes[2].pOldValue));   // and released once told
    g_changes.clear();

    // What a reader sees is told whether or not the object has a store, or a slot for the property: a
    // cleared value that falls back to a default or to an ancestor's, and a value the store has no slot for.
    static CQKVMarkupDependencyProperty* s_pDefaulted = CQKVMarkupDependencyProperty::Register(
        L"TestDefaulted", CQKVMarkupInt::GetMarkupType(), CQKVMarkupObject::GetMarkupType(),
        new CQKVMarkupPropertyMetadata(new CQKVMarkupInt(5), &RecordChange, 0));
    enum
    {
        clearDefaulted,
        clearInherited,
        setLate,   // a property registered after the store was made, default 4
        clearPlain,   // no default, no ancestor's value: nothing to tell
    };
    struct
    {
        bool bStore;   // the object already stores another property
        int nAction;
        BOOL bAnswer;
        int nOld, nNew;   // what is told, once; nOld 0: nothing is told
    } cases[] = {
        {false, clearDefaulted, TRUE, 5, 5}, {true, clearDefaulted, TRUE, 5, 5},
        {false, clearInherited, TRUE, 7, 7}, {true, clearInherited, TRUE, 7, 7},
        {false, setLate, TRUE, 4, 3},        {true, setLate, FALSE, 4, 4},
        {false, clearPlain, TRUE, 0, 0},     {true, clearPlain, TRUE, 0, 0},
    };
    int nLate = 0;
    for (const auto& c : cases)
    {
        CMarkupRef<> parent(new CQKVMarkupObject());
        parent->SetValue(InheritingTestProperty(), new CQKVMarkupInt(7));
        CMarkupRef<> child(new CQKVMarkupObject());
        child->SetLogicalParent(parent);
        if (c.bStore)
            child->SetValue(CQKVMarkupObject::m_pNameProperty, MarkupText(L"stored"));
        CQKVMarkupDependencyProperty* pProperty =
            c.nAction == clearDefaulted ? s_pDefaulted : c.nAction == clearInherited ? InheritingTestProperty() : pPlain;
        CQKVMarkupInt* pValue = NULL;
        if (c.nAction == setLate)
        {
            pProperty = CQKVMarkupDependencyProperty::Register(
                (L"TestLateDefaulted" + std::to_wstring(++nLate)).c_str(), CQKVMarkupInt::GetMarkupType(),
                CQKVMarkupObject::GetMarkupType(), new CQKVMarkupPropertyMetadata(new CQKVMarkupInt(4), &RecordChange, 0));
            pValue = new CQKVMarkupInt(3);
        }
        g_changes.clear();
        const std::string strCase = std::to_string(c.nAction) + (c.bStore ? " with a store" : " without a store");
        EXPECT_EQ(c.bAnswer, child->SetValue(pProperty, pValue)) << strCase;
        if (pValue && !c.bAnswer)
            pValue->Release();   // refused: still the caller's
        if (c.nOld == 0)
        {
            EXPECT_TRUE(g_changes.empty()) << strCase;
            continue;
        }
        EXPECT_EQ(1u, g_changes.size()) << strCase;
        if (g_changes.size() != 1)
            continue;
        EXPECT_EQ(child.get(), g_changes[0].pObject) << strCase;
        EXPECT_EQ(c.nOld, IntOf(g_changes[0].pOldValue)) << strCase;
        EXPECT_EQ(c.nNew, IntOf(g_changes[0].pNewValue)) << strCase;
    }
    g_changes.clear();
}

TEST(MarkupProperties, InheritedChangesReachDescendantsOfTheOwnerType)
{
    InitMarkupTypes();
    CQKVMarkupDependencyProperty* pInherited = InheritingTestProperty();
    CMarkupRef<CQKVMarkupTextBlock> textBlock(NewTextBlock());
    CQKVMarkupRun* pRun = AddRun(textBlock);
    CQKVMarkupRun* pOwnRun = AddRun(textBlock);
    pOwnRun->SetValue(pInherited, new CQKVMarkupInt(1));
    g_changes.clear();

    textBlock->SetValue(pInherited, new CQKVMarkupInt(7));
    // The block itself, then both runs (the inline collection between them is visited, not told);
    // a run with its own value is told too, with the block's old and new values.
    ASSERT_EQ(3u, g_changes.size());
    EXPECT_EQ(textBlock.get(), g_changes[0].pObject);
    EXPECT_EQ(pRun, g_changes[1].pObject);
    EXPECT_EQ(pOwnRun, g_changes[2].pObject);
    for (const CChange& change : g_changes)
    {
        EXPECT_EQ(NULL, change.pOldValue);
        EXPECT_EQ(7, IntOf(change.pNewValue));
    }
    EXPECT_EQ(7, IntOf(pRun->GetValue(pInherited)));
    EXPECT_EQ(1, IntOf(pOwnRun->GetValue(pInherited)));
    g_changes.clear();
}

TEST(MarkupProperties, TypesConvertFromTagNames)
{
    InitMarkupTypes();
    CMarkupRef<> temp(CQKVMarkupType::GetMarkupType()->CreateObject());
    CMarkupRef<> tag(MarkupText(L"Border")), unknown(MarkupText(L"border")), empty(MarkupText(L""));
    CMarkupRef<> type(temp->ConvertFrom(NULL, tag));
    EXPECT_EQ(static_cast<CQKVMarkupObject*>(CQKVMarkupBorder::GetMarkupType()), type.get());
    EXPECT_EQ(NULL, temp->ConvertFrom(NULL, unknown));
    EXPECT_EQ(NULL, temp->ConvertFrom(NULL, empty));   // the stop collection's empty tag names nothing
}
