// Labels, categories, the reference-counted collection under them, and the id arrays of events.
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarUIntArray.h"

#include "common/QKVPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------
// The collection template's reference taking, with objects that report their destruction.
class CTrackedObject : public CCmdTarget
{
public:
    // A CCmdTarget is born with a reference count of one, which belongs to whoever called new. The
    // int behind the pointer has to outlive the object, because the destructor still writes to it.
    explicit CTrackedObject(int* pnDestroyed) : m_pnDestroyed(pnDestroyed) {}
    ~CTrackedObject() override { ++*m_pnDestroyed; }
    // CCmdTarget keeps its count in a protected signed member. The cast to DWORD lets the tests
    // compare it with unsigned literals such as 2u.
    DWORD RefCount() const { return (DWORD)m_dwRef; }

private:
    int* m_pnDestroyed;
};

typedef CQKVCalendarPtrCollectionT<CTrackedObject> CTrackedCollection;

// Follows two objects through the two ways of adding. pTaken stands at one reference, owned by the
// collection. pShared stands at two, one for the test and one for the collection. The inner block
// ends the collection's life early, so that what its destructor releases can be measured.
TEST(CalendarPtrCollection, TakesOrAddsReferencesAsAsked)
{
    int nDestroyed = 0;
    CTrackedObject* pTaken = new CTrackedObject(&nDestroyed);
    CTrackedObject* pShared = new CTrackedObject(&nDestroyed);
    {
        CTrackedCollection coll;
        coll.Add(pTaken);           // the caller's reference moves in
        coll.Add(pShared, TRUE);    // the collection adds its own
        EXPECT_EQ(2, coll.GetCount());
        EXPECT_EQ(2u, pShared->RefCount());

        // With TRUE, GetAt adds a reference for the caller, so pTaken goes from 1 to 2. The
        // InternalRelease below has to give it back, or RemoveAt would not destroy the object and
        // nDestroyed would stay 0.
        CTrackedObject* pLent = coll.GetAt(0, TRUE);
        EXPECT_EQ(pTaken, pLent);
        EXPECT_EQ(2u, pTaken->RefCount());
        pLent->InternalRelease();

        // This drops the last reference to pTaken and moves pShared from position 1 to 0. From
        // here on pTaken is an address without an object, so Find may compare it but must not
        // follow it.
        coll.RemoveAt(0);
        EXPECT_EQ(1, nDestroyed);
        EXPECT_EQ(0, coll.Find(pShared));
        EXPECT_EQ(-1, coll.Find(pTaken));
    }
    EXPECT_EQ(1, nDestroyed);
    // The collection's destructor took pShared from 2 to 1, so the test's own reference keeps it
    // alive until the release on the next line.
    EXPECT_EQ(1u, pShared->RefCount());
    pShared->InternalRelease();
    EXPECT_EQ(2, nDestroyed);
}

TEST(CalendarPtrCollection, AppendSetSizeSetAtAndBadIndexes)
{
    int nDestroyed = 0;
    CTrackedCollection coll;
    coll.Add(new CTrackedObject(&nDestroyed));
    coll.Add(new CTrackedObject(&nDestroyed));

    // The argument is the collection being changed. The two objects A, B become A, B, A, B, so the
    // source count must be fixed before the copying starts, or the loop would chase its own
    // growth.
    coll.Append(&coll);  // doubles, each new position with its own reference
    ASSERT_EQ(4, coll.GetCount());
    EXPECT_EQ(coll.GetAt(0), coll.GetAt(2));
    EXPECT_EQ(2u, coll.GetAt(0)->RefCount());
    coll.Append(NULL);
    EXPECT_EQ(4, coll.GetCount());

    // Cutting positions 2 and 3 takes the two objects from 2 references to 1, so nothing is
    // destroyed. Growing to 3 afterwards fills the new position with NULL, which the later calls
    // have to tolerate.
    coll.SetSize(2);
    EXPECT_EQ(0, nDestroyed);
    EXPECT_EQ(1u, coll.GetAt(1)->RefCount());
    coll.SetSize(3);
    EXPECT_EQ(NULL, coll.GetAt(2));

    // SetAt releases the object it replaces, whose last reference this was. InsertAt then shifts
    // the rest, giving new, new, old, NULL. Remove takes out position 1 and destroys a second
    // object, which leaves three positions, the last of them NULL.
    coll.SetAt(0, new CTrackedObject(&nDestroyed));
    EXPECT_EQ(1, nDestroyed);
    coll.InsertAt(0, new CTrackedObject(&nDestroyed));
    EXPECT_EQ(4, coll.GetCount());
    coll.Remove(coll.GetAt(1));
    EXPECT_EQ(2, nDestroyed);

    // With three positions left, 3 is the first index past the end. The errors are MFC exceptions,
    // thrown as pointers, hence the asterisk in the expected type.
    for (int nBad : {-1, 3, 100})
    {
        EXPECT_THROW(coll.GetAt(nBad), CInvalidArgException*) << nBad;
        EXPECT_THROW(coll.RemoveAt(nBad), CInvalidArgException*) << nBad;
        EXPECT_THROW(coll.SetAt(nBad, NULL), CInvalidArgException*) << nBad;
    }
    EXPECT_THROW(coll.InsertAt(-1, NULL), CInvalidArgException*);
    EXPECT_EQ(3, coll.GetCount());

    // Two of the three positions hold an object, so the total goes from 2 to 4. The NULL position
    // has nothing to release.
    coll.RemoveAll();
    EXPECT_EQ(4, nDestroyed);
}

// ---------------------------------------------------------------------------------------------

TEST(CalendarLabels, DefaultsAreTheElevenStandardLabelsAtTheirIds)
{
    static const struct
    {
        LPCTSTR pszName;
        int r, g, b;
    } expected[] = {
        {L"None", 255, 255, 255},          {L"Important", 255, 148, 132}, {L"Business", 132, 156, 231},
        {L"Personal", 165, 222, 99},       {L"Vacation", 231, 231, 214},  {L"Must Attend", 255, 181, 115},
        {L"Travel Required", 132, 239, 247}, {L"Needs Preparation", 214, 206, 132},
        {L"Birthday", 198, 165, 247},      {L"Anniversary", 165, 206, 198}, {L"Phone Call", 255, 231, 115},
    };

    // Labels start empty and get their defaults on request, unlike the categories collection,
    // which has its six straight after construction.
    CQKVCalendarEventLabels labels;
    EXPECT_EQ(0, labels.GetCount());
    // A label put in beforehand shows that InitDefaultValues replaces the content: the count is 11
    // afterwards, not 12.
    labels.Add(new CQKVCalendarEventLabel(42, 0, L"old"));
    labels.InitDefaultValues();
    ASSERT_EQ(11, labels.GetCount());
    for (int i = 0; i < 11; i++)
    {
        CQKVCalendarEventLabel* pLabel = labels.GetAt(i);
        ASSERT_TRUE(pLabel != NULL);
        EXPECT_EQ(i, pLabel->m_nLabelID);
        EXPECT_STREQ(expected[i].pszName, pLabel->m_strName) << i;
        EXPECT_EQ(RGB(expected[i].r, expected[i].g, expected[i].b), pLabel->m_clrColor) << i;
    }
    // A COLORREF holds red in its lowest byte, so RGB(255, 148, 132), in hex FF, 94, 84, reads as
    // 0x8494FF.
    EXPECT_EQ(0x8494FFu, labels.GetAt(1)->m_clrColor);
}

TEST(CalendarLabels, FindUsesDirectIndexThenSearches)
{
    CQKVCalendarEventLabels labels;
    labels.InitDefaultValues();
    EXPECT_STREQ(L"Vacation", labels.Find(4)->m_strName);
    EXPECT_EQ(4, labels.FindIndex(4));

    // Without label 2, position 4 holds label 5 and label 4 sits at position 3. Taking the id as
    // an index now meets the wrong label, so the lookup has to check the id it finds there and
    // fall back to a search.
    labels.RemoveAt(2);
    EXPECT_EQ(3, labels.FindIndex(4));
    ASSERT_TRUE(labels.Find(4) != NULL);
    EXPECT_STREQ(L"Vacation", labels.Find(4)->m_strName);
    EXPECT_EQ(NULL, labels.Find(2));
    // Ids outside the range of positions must not be used as an index. Both 11 and -1 end as not
    // found.
    EXPECT_EQ(-1, labels.FindIndex(11));
    EXPECT_EQ(-1, labels.FindIndex(-1));
}

TEST(CalendarCategories, DefaultsAndLookup)
{
    static const struct
    {
        LPCTSTR pszName;
        COLORREF clrBorder, clrBackground;
    } expected[] = {
        {L"Yellow Category", 0x19959A, 0x9BFBFF}, {L"Green Category", 0x2D7E37, 0x52C260},
        {L"Red Category", 0x231DA7, 0x4138DC},    {L"Pink Category", 0x8D314D, 0xE0A4B8},
        {L"Orange Category", 0x0D4DAD, 0x89BBF7}, {L"Blue Category", 0x8E5128, 0xE8B79F},
    };

    CQKVCalendarEventCategories categories;
    ASSERT_EQ(6, categories.GetCount());
    for (int i = 0; i < 6; i++)
    {
        CQKVCalendarEventCategory* pCategory = categories.GetAt(i);
        // Category ids start at 1, so position i holds id i + 1 and id 0 finds nothing.
        EXPECT_EQ((UINT)(i + 1), pCategory->GetID());
        EXPECT_STREQ(expected[i].pszName, pCategory->GetName());
        EXPECT_EQ(expected[i].clrBorder, pCategory->GetBorderColor()) << i;
        EXPECT_EQ(expected[i].clrBackground, pCategory->GetBackgroundColor()) << i;
        EXPECT_EQ(expected[i].clrBackground, pCategory->GetColor()) << i;
    }

    EXPECT_EQ(NULL, categories.Find(7));
    EXPECT_EQ(NULL, categories.Find(0));
    ASSERT_TRUE(categories.Find(1) != NULL);
    EXPECT_STREQ(L"Yellow Category", categories.Find(1)->GetName());

    // Taking out id 1 moves id 4 from position 3 to 2, so the id is no longer one more than its
    // position.
    categories.RemoveAt(0);
    EXPECT_EQ(2, categories.FindIndex(4));
    EXPECT_STREQ(L"Pink Category", categories.Find(4)->GetName());

    // Created through its class record: id 0, no name, black.
    CObject* pObject = RUNTIME_CLASS(CQKVCalendarEventCategory)->CreateObject();
    // CreateObject hands back a plain CObject pointer with one reference for the caller. That
    // reference is given back through InternalRelease, because the object is reference counted and
    // must not be deleted directly.
    CQKVCalendarEventCategory* pCreated = dynamic_cast<CQKVCalendarEventCategory*>(pObject);
    ASSERT_TRUE(pCreated != NULL);
    EXPECT_EQ(0u, pCreated->GetID());
    EXPECT_STREQ(L"", pCreated->GetName());
    EXPECT_EQ(0u, pCreated->GetBackgroundColor());
    pCreated->InternalRelease();
}

TEST(CalendarCategories, ShadesAndGradientOfTheBackground)
{
    // On black each shade is the lightening amount itself.
    CQKVCalendarEventCategory black(1, L"b", 0, RGB(0, 0, 0));
    EXPECT_EQ(RGB(185, 185, 185), black.GetLightColor());
    EXPECT_EQ(RGB(115, 115, 115), black.GetMediumColor());
    EXPECT_EQ(RGB(45, 45, 45), black.GetDarkColor());
    CQKVPaintManagerColorGradient& grc = black.GetBackgroundGradient();
    EXPECT_EQ(RGB(156, 156, 156), grc.clrLight.GetColor());
    EXPECT_EQ(RGB(56, 56, 56), grc.clrDark.GetColor());

    // A gradient a theme has set stays as it is.
    CQKVCalendarEventCategory themed(2, L"t", 0, RGB(0, 0, 0));
    // The gradient is returned by reference, so the theme's colours are written into the category
    // itself. The two reads after this call GetBackgroundGradient again, which must not compute
    // the gradient from the background a second time.
    themed.GetBackgroundGradient().SetStandardValue(RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(RGB(1, 2, 3), themed.GetBackgroundGradient().clrLight.GetColor());
    EXPECT_EQ(RGB(4, 5, 6), themed.GetBackgroundGradient().clrDark.GetColor());

    // White stays white.
    CQKVCalendarEventCategory white(3, L"w", 0, RGB(255, 255, 255));
    // Lightening stops at 255 in each channel: 255 + 45 must not wrap round to a dark value.
    EXPECT_EQ(RGB(255, 255, 255), white.GetDarkColor());
}

// ---------------------------------------------------------------------------------------------

std::vector<UINT> Elements(const CQKVCalendarUIntArray& ar)
{
    std::vector<UINT> v;
    for (int i = 0; i < ar.GetCount(); i++)
        v.push_back(ar.GetAt(i));
    return v;
}

// Each row gives a text, the numbers read from it and the text written back. A missing or
// unreadable element counts as 0, while a comma at the very end adds no element. The text -1 is
// kept as the largest UINT and comes back as -1, since saving writes the numbers as signed.
TEST(CalendarIdArrays, TextForm)
{
    static const struct
    {
        LPCTSTR pszText;
        std::vector<UINT> values;
        LPCTSTR pszSaved;
    } cases[] = {
        {L"3,12,7", {3, 12, 7}, L"3,12,7"},
        {L"5,,8", {5, 0, 8}, L"5,0,8"},
        {L"", {}, L""},
        {L"x,4,", {0, 4}, L"0,4"},
        {L"-1", {(UINT)-1}, L"-1"},
    };
    for (const auto& c : cases)
    {
        CQKVCalendarUIntArray ar;
        // An element from before shows that LoadFromString replaces the content. It has to vanish
        // even for the empty text.
        ar.Add(99);
        ar.LoadFromString(c.pszText);
        EXPECT_EQ(c.values, Elements(ar)) << (LPCTSTR)c.pszText;
        EXPECT_STREQ(c.pszSaved, ar.SaveToString()) << (LPCTSTR)c.pszText;
    }

    // A long list, as a damaged or hostile store may hold, is read whole and in one pass.
    const int nLong = 200000;
    CString strLong;
    for (int i = 0; i < nLong; i++)
        strLong.AppendFormat(i ? L",%d" : L"%d", i);
    CQKVCalendarUIntArray ar;
    ar.LoadFromString(strLong);
    ASSERT_EQ(nLong, ar.GetCount());
    EXPECT_EQ(0u, ar.GetAt(0));
    EXPECT_EQ(123456u, ar.GetAt(123456));
    EXPECT_EQ((UINT)nLong - 1, ar.GetAt(nLong - 1));
    EXPECT_EQ(strLong, ar.SaveToString());
}

TEST(CalendarIdArrays, EditingOperations)
{
    CQKVCalendarUIntArray ar;
    ar.LoadFromString(L"1,2,1,3,1");
    EXPECT_EQ(1, ar.Find(2));
    EXPECT_EQ(3, ar.FindID(3));
    EXPECT_EQ(-1, ar.Find(9));
    // AddIfNotExists returns the position of the value in either case: 0 for the 1 already there,
    // 5 for the 9 it appends.
    EXPECT_EQ(0, ar.AddIfNotExists(1));
    EXPECT_EQ(5, ar.AddIfNotExists(9));
    // RemoveID takes out each occurrence, so 1,2,1,3,1,9 becomes 2,3,9 and a second attempt finds
    // nothing.
    EXPECT_TRUE(ar.RemoveID(1));
    EXPECT_EQ((std::vector<UINT>{2, 3, 9}), Elements(ar));
    EXPECT_FALSE(ar.RemoveElement(1));

    CQKVCalendarUIntArray other;
    other.LoadFromString(L"7,8");
    ar.InsertAt(1, &other);
    // The cast picks the overload that takes an array; a bare NULL could also be read as a number.
    // A null array inserts nothing.
    ar.InsertAt(0, (CQKVCalendarUIntArray*)NULL);
    EXPECT_EQ((std::vector<UINT>{2, 7, 8, 3, 9}), Elements(ar));
    // Append returns the position of the first element added. The array is then 2,7,8,3,9,7,8; two
    // 4s go in front, and RemoveAt(1, 3) takes out the second 4, the 2 and the 7.
    EXPECT_EQ(5, ar.Append(other));
    ar.InsertAt(0, 4u, 2);
    ar.RemoveAt(1, 3);
    EXPECT_EQ((std::vector<UINT>{4, 8, 3, 9, 7, 8}), Elements(ar));
    // Writing at position 7 of a six-element array makes it eight long and fills the skipped
    // position 6 with 0.
    ar.SetAtGrow(7, 1);
    EXPECT_EQ(8, ar.GetItemCount());
    EXPECT_EQ(0u, ar.GetItem(6));

    EXPECT_THROW(ar.GetAt(8), CInvalidArgException*);
    EXPECT_THROW(ar.SetAt(-1, 0), CInvalidArgException*);
    // The item methods report a bad index as a COleException carrying DISP_E_BADINDEX, whereas
    // GetAt and SetAt throw CInvalidArgException. The exception is caught by pointer and has to be
    // freed with Delete.
    for (int nBad : {-1, 8})
    {
        try
        {
            ar.GetItem(nBad);
            ADD_FAILURE() << "no error for index " << nBad;
        }
        catch (COleException* e)
        {
            EXPECT_EQ(DISP_E_BADINDEX, e->m_sc);
            e->Delete();
        }
    }
    EXPECT_THROW(ar.RemoveItem(8), COleException*);
    ar.RemoveItem(0);
    EXPECT_EQ(8u, ar.GetItem(0));
    ar.RemoveAllItems();
    EXPECT_EQ(0, ar.GetCount());
}

TEST(CalendarIdArrays, XmlRecordKeepsValuesInOrder)
{
    // COM stays initialised for the whole test. The exchange nodes live in inner blocks, so they
    // are destroyed before CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    CQKVPropExchange::SetExchangeLocale(-1);
    CString strXml;
    {
        CQKVCalendarEventCategoryIDs ids;
        ids.Add(6);
        ids.Add(2);
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"Event");
        ids.DoPropExchange(&px);
        strXml = px.GetXML(FALSE);
    }
    EXPECT_NE(-1, strXml.Find(L"<EventCategories")) << (LPCTSTR)strXml;
    EXPECT_NE(-1, strXml.Find(L"<CategoryID Value=\"6\"")) << (LPCTSTR)strXml;
    {
        CQKVCalendarEventCategoryIDs ids;
        // A value from before must be gone after loading: the record replaces the array and is not
        // added to it.
        ids.Add(1);
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"Event");
        ASSERT_TRUE(px.LoadFromString(strXml));
        ids.DoPropExchange(&px);
        EXPECT_EQ((std::vector<UINT>{6, 2}), Elements(ids));

        // Icons live in their own section, absent here.
        CQKVCalendarIconIDs icons;
        icons.Add(3);
        icons.DoPropExchange(&px);
        EXPECT_EQ(0, icons.GetCount());
    }
    {
        CQKVCalendarIconIDs icons;
        icons.Add(5);
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"Event");
        // Here the section is present, in a different form, with the value in an IconID element.
        // The array still ends empty: neither the 5 from before nor the 1 in the text is kept.
        ASSERT_TRUE(px.LoadFromString(L"<Event CompactMode=\"1\"><CustomIcons Version=\"2\"><IconID Value=\"1\"/></CustomIcons></Event>"));
        icons.DoPropExchange(&px);
        EXPECT_EQ(0, icons.GetCount());
    }
    CoUninitialize();
}
} // namespace
