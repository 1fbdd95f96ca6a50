// Collections: typed insertion, positions, logical parents, notifications and markup content.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

namespace
{
// Records what it is told and the count it had at that moment.
class CRecordingCollection : public CQKVMarkupCollection
{
public:
    // The item type is fixed to CQKVMarkupInt, which is what lets OnItemAdded and Values cast
    // items without checking. bLogical selects whether added items take this collection as their
    // logical parent; FALSE makes a working list.
    CRecordingCollection(BOOL bLogical = TRUE) : CQKVMarkupCollection(CQKVMarkupInt::GetMarkupType(), bLogical) {}
    std::vector<std::wstring> m_log;

protected:
    // Logging GetCount() here shows whether the item was already in the array when the
    // notification came.
    void OnItemAdded(CQKVMarkupObject* pItem, int nIndex) override
    {
        m_log.push_back(L"added " + std::to_wstring(static_cast<CQKVMarkupInt*>(pItem)->GetValue()) + L" at " +
                        std::to_wstring(nIndex) + L" of " + std::to_wstring(GetCount()));
    }
    void OnChanged() override { m_log.push_back(L"changed " + std::to_wstring(GetCount())); }
};

// Only for collections whose item type is CQKVMarkupInt, because the cast is unchecked.
std::vector<int> Values(const CQKVMarkupCollection* pCollection)
{
    std::vector<int> values;
    for (int i = 0; i < pCollection->GetCount(); i++)
        values.push_back(static_cast<CQKVMarkupInt*>(pCollection->GetItem(i))->GetValue());
    return values;
}
} // namespace

TEST(MarkupCollection, InsertsAtTheIndexOrAppendsAndNotifiesAfterwards)
{
    CMarkupRef<CRecordingCollection> items(new CRecordingCollection());
    EXPECT_TRUE(items->Add(new CQKVMarkupInt(1)));
    // An index of -1 or one past the end appends. The contents go from 1 to 1 2, then 1 2 3, then
    // 0 1 2 3, and the insertion at 2 gives 0 1 9 2 3.
    EXPECT_TRUE(items->Insert(-1, new CQKVMarkupInt(2)));
    EXPECT_TRUE(items->Insert(99, new CQKVMarkupInt(3)));
    EXPECT_TRUE(items->Insert(0, new CQKVMarkupInt(0)));
    EXPECT_TRUE(items->Insert(2, new CQKVMarkupInt(9)));
    EXPECT_EQ((std::vector<int>{0, 1, 9, 2, 3}), Values(items));
    // Each insertion logs two entries, "added" and then "changed", so entries 6 and 7 belong to
    // the fourth insertion, the 0 put in front.
    EXPECT_EQ(L"added 0 at 0 of 4", items->m_log[6]);   // the array had changed before the notification
    EXPECT_EQ(L"changed 4", items->m_log[7]);
    EXPECT_TRUE(items->HasContentObject());
    EXPECT_EQ(5, items->GetLogicalChildrenCount());
    EXPECT_EQ(items->GetItem(4), items->GetLogicalChild(4));
    EXPECT_EQ(NULL, items->GetItem(5));
    EXPECT_EQ(NULL, items->GetItem(-1));

    items->m_log.clear();
    // Indexes outside 0 to 4 remove nothing and must not notify either.
    items->RemoveAt(5);
    items->RemoveAt(-1);
    EXPECT_TRUE(items->m_log.empty());
    items->RemoveAt(2);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Values(items));
    items->RemoveAll();
    // RemoveAt(2) reports the four items left, and RemoveAll reports once for the whole list, not
    // once per item.
    EXPECT_EQ((std::vector<std::wstring>{L"changed 4", L"changed 0"}), items->m_log);
    EXPECT_FALSE(items->HasContentObject());
}

TEST(MarkupCollection, RefusesItemsOfOtherTypesAndLeavesThemToTheCaller)
{
    CMarkupRef<CRecordingCollection> items(new CRecordingCollection());
    CMarkupRef<> text(MarkupText(L"x"));
    EXPECT_FALSE(items->Add(text));
    EXPECT_FALSE(items->Add(NULL));
    EXPECT_EQ(0, items->GetCount());
    // A refused item keeps its single reference, so the caller still has to release it; an
    // accepted one hands that reference to the collection.
    EXPECT_EQ(1u, text->GetRefCount());
    EXPECT_TRUE(items->m_log.empty());

    CMarkupRef<CQKVMarkupCollection> none(new CQKVMarkupCollection());   // no item type: accepts nothing
    CMarkupRef<> number(new CQKVMarkupInt(1));
    EXPECT_FALSE(none->Add(number));
}

TEST(MarkupCollection, LogicalCollectionsParentTheirItemsWorkingListsDoNot)
{
    CQKVMarkupInt* pItem = new CQKVMarkupInt(5);
    // This reference keeps the item alive through the whole test. Each Add below uses up a
    // reference, hence the AddRef before it, and a count of 1 afterwards means the collection gave
    // its own back.
    CMarkupRef<CQKVMarkupInt> keep(pItem);
    CMarkupRef<> owner(new CQKVMarkupObject());
    // A parent set beforehand shows that a working list neither replaces it on adding nor clears
    // it on removal.
    pItem->SetLogicalParent(owner);

    CMarkupRef<CRecordingCollection> working(new CRecordingCollection(FALSE));
    pItem->AddRef();
    working->Add(pItem);
    EXPECT_EQ(owner.get(), pItem->GetLogicalParent());
    working->RemoveAll();
    EXPECT_EQ(owner.get(), pItem->GetLogicalParent());
    EXPECT_EQ(1u, pItem->GetRefCount());

    CMarkupRef<CRecordingCollection> logical(new CRecordingCollection());
    pItem->AddRef();
    logical->Add(pItem);
    // The logical collection takes the place of the earlier parent, and removal then leaves NULL
    // instead of restoring the owner.
    EXPECT_EQ(logical.get(), pItem->GetLogicalParent());
    logical->RemoveAt(0);
    EXPECT_EQ(NULL, pItem->GetLogicalParent());
    EXPECT_EQ(1u, pItem->GetRefCount());

    // Items still held when the collection goes are released once.
    CRecordingCollection* pDying = new CRecordingCollection();
    pItem->AddRef();
    pDying->Add(pItem);
    // Drops the only reference to the collection, which destroys it with the item still inside.
    pDying->Release();
    EXPECT_EQ(1u, pItem->GetRefCount());
    EXPECT_EQ(NULL, pItem->GetLogicalParent());
}

TEST(MarkupCollection, MarkupContentOfAnotherTypeNamesAllThreeClasses)
{
    InitMarkupTypes();
    CMarkupRef<> inlines(CQKVMarkupInlineCollection::GetMarkupType()->CreateObject());
    CMarkupRef<> border(CQKVMarkupBorder::GetMarkupType()->CreateObject());
    CQKVMarkupBuilder builder;
    // The message names the content's class, the collection's class and the required item type, in
    // that order.
    EXPECT_EQ(L"'CQKVMarkupBorder' object cannot be added to 'CQKVMarkupInlineCollection'. Object cannot be "
              L"converted to type 'CQKVMarkupInline'",
              BuilderErrorOf([&] { inlines->SetContentObject(&builder, border); }));
    EXPECT_EQ(1u, border->GetRefCount());

    CMarkupRef<> stops(CQKVMarkupGradientStops::GetMarkupType()->CreateObject());
    CMarkupRef<> text(MarkupText(L"red"));
    EXPECT_EQ(L"'CQKVMarkupString' object cannot be added to 'CQKVMarkupGradientStops'. Object cannot be "
              L"converted to type 'CQKVMarkupGradientStop'",
              BuilderErrorOf([&] { stops->SetContentObject(&builder, text); }));

    // In a collection that belongs to an element, content of the item type is added at the end, and the
    // inline learns its index.
    CMarkupRef<CQKVMarkupSpan> span(static_cast<CQKVMarkupSpan*>(CQKVMarkupSpan::GetMarkupType()->CreateObject()));
    // Held by a plain pointer because the collection takes over the creation reference when it
    // accepts the run.
    CQKVMarkupInline* pRun = static_cast<CQKVMarkupInline*>(CQKVMarkupRun::GetMarkupType()->CreateObject());
    span->GetInlines()->SetContentObject(&builder, pRun);
    EXPECT_EQ(1, span->GetInlines()->GetCount());
    EXPECT_EQ(0, pRun->GetIndex());
    EXPECT_EQ(static_cast<CQKVMarkupObject*>(span->GetInlines()), pRun->GetLogicalParent());
}
