// Labels and categories with their default sets.
#include "calendar/model/QKVCalendarEventLabel.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "QKVCalendarResource.h"
#include "QKVCommonResource.h"

// Builds the default sets of calendar labels and categories and finds entries in them by id. Both
// lists are filled from fixed tables that pair a resource string with colours, the name text being
// loaded at fill time. Label ids start at 0 and equal the default position, while category ids
// start at 1 and sit one position lower. The lookups try that position first and search the whole
// list only when another id is there. A category also derives lighter shades from its background
// colour for drawing.
IMPLEMENT_DYNAMIC(CQKVCalendarEventLabel, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarEventLabels, CCmdTarget)
IMPLEMENT_DYNCREATE(CQKVCalendarEventCategory, CCmdTarget)
IMPLEMENT_DYNCREATE(CQKVCalendarEventCategories, CCmdTarget)

CQKVCalendarEventLabel::CQKVCalendarEventLabel(int nLabelID, COLORREF clrColor, LPCTSTR pcszName)
    : m_nLabelID(nLabelID), m_clrColor(clrColor), m_strName(pcszName ? pcszName : L"")
{
}

void CQKVCalendarEventLabels::InitDefaultValues()
{
    // The row position becomes the label id, so moving or inserting a row changes which label an
    // event's stored label id refers to.
    static const struct
    {
        UINT nNameID;
        COLORREF clrColor;
    } labels[] = {
        {QKV_IDS_CALENDAR_LABEL_NONE, RGB(255, 255, 255)},
        {QKV_IDS_CALENDAR_LABEL_IMPORTANT, RGB(255, 148, 132)},
        {QKV_IDS_CALENDAR_LABEL_BUSINESS, RGB(132, 156, 231)},
        {QKV_IDS_CALENDAR_LABEL_PERSONAL, RGB(165, 222, 99)},
        {QKV_IDS_CALENDAR_LABEL_VACATION, RGB(231, 231, 214)},
        {QKV_IDS_CALENDAR_LABEL_MUSTATTEND, RGB(255, 181, 115)},
        {QKV_IDS_CALENDAR_LABEL_TRAVELREQUIRED, RGB(132, 239, 247)},
        {QKV_IDS_CALENDAR_LABEL_NEEDSPREPARATION, RGB(214, 206, 132)},
        {QKV_IDS_CALENDAR_LABEL_BIRTHDAY, RGB(198, 165, 247)},
        {QKV_IDS_CALENDAR_LABEL_ANNIVERSARY, RGB(165, 206, 198)},
        {QKV_IDS_CALENDAR_LABEL_PHONECALL, RGB(255, 231, 115)},
    };

    // Emptying first makes a repeated call restore the defaults instead of appending a second set;
    // labels added or changed since are dropped.
    RemoveAll();
    for (int i = 0; i < (int)(sizeof(labels) / sizeof(labels[0])); i++)
    {
        CString strName = QKVGetResourceManager()->LoadString(labels[i].nNameID);
        InsertAt(i, new CQKVCalendarEventLabel(i, labels[i].clrColor, strName));
    }
}

// Returns the position, or -1 when no label has the id. If the default label 3 is removed, id 4
// moves to position 3: the direct try at position 4 meets id 5, and the search then finds it at 3.
// With duplicate ids the entry at the matching position wins over an earlier one.
int CQKVCalendarEventLabels::FindIndex(int nLabelID) const
{
    int nCount = GetCount();
    if (nLabelID >= 0 && nLabelID < nCount)
    {
        CQKVCalendarEventLabel* pLabel = GetAt(nLabelID);
        if (pLabel && pLabel->m_nLabelID == nLabelID)
            return nLabelID;
    }
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarEventLabel* pLabel = GetAt(i);
        if (pLabel && pLabel->m_nLabelID == nLabelID)
            return i;
    }
    return -1;
}

CQKVCalendarEventLabel* CQKVCalendarEventLabels::Find(int nLabelID) const
{
    int nIndex = FindIndex(nLabelID);
    return nIndex >= 0 ? GetAt(nIndex) : NULL;
}

// ------------------------------------------------------------------------------------------------

CQKVCalendarEventCategory::CQKVCalendarEventCategory() : m_nID(0), m_clrBorder(0), m_clrBackground(0)
{
}

CQKVCalendarEventCategory::CQKVCalendarEventCategory(UINT nID, LPCTSTR pcszName, COLORREF clrBorder,
                                                     COLORREF clrBackground)
    : m_nID(nID), m_strName(pcszName ? pcszName : L""), m_clrBorder(clrBorder), m_clrBackground(clrBackground)
{
}

// The shades are filled in on demand, and only while both colours still read as -1, so a gradient
// with either colour set is returned as it is. The caller gets the member itself, and changes made
// through the reference stay with the category.
CQKVPaintManagerColorGradient& CQKVCalendarEventCategory::GetBackgroundGradient()
{
    if (m_grclrBackground.clrLight.GetColor() == (COLORREF)-1 && m_grclrBackground.clrDark.GetColor() == (COLORREF)-1)
        m_grclrBackground.SetStandardValue(LightenColor(156, m_clrBackground), LightenColor(56, m_clrBackground));
    return m_grclrBackground;
}

// The light, medium and dark shades are computed from the background colour on each call and don't
// depend on the gradient.
COLORREF CQKVCalendarEventCategory::GetLightColor() const
{
    return LightenColor(185, m_clrBackground);
}

COLORREF CQKVCalendarEventCategory::GetMediumColor() const
{
    return LightenColor(115, m_clrBackground);
}

COLORREF CQKVCalendarEventCategory::GetDarkColor() const
{
    return LightenColor(45, m_clrBackground);
}

// ------------------------------------------------------------------------------------------------

CQKVCalendarEventCategories::CQKVCalendarEventCategories()
{
    InitDefaultValues();
}

void CQKVCalendarEventCategories::InitDefaultValues()
{
    static const struct
    {
        UINT nColorNameID;
        COLORREF clrBorder;
        // A COLORREF holds blue, green, red from high to low byte: 0x9BFBFF is red 0xFF, green
        // 0xFB, blue 0x9B, a light yellow.
        COLORREF clrBackground;
    } categories[] = {
        {QKV_IDS_CLR_YELLOW, 0x19959A, 0x9BFBFF}, {QKV_IDS_CLR_GREEN, 0x2D7E37, 0x52C260},
        {QKV_IDS_CLR_RED, 0x231DA7, 0x4138DC},    {QKV_IDS_CLR_PINK, 0x8D314D, 0xE0A4B8},
        {QKV_IDS_CLR_ORANGE, 0x0D4DAD, 0x89BBF7}, {QKV_IDS_CLR_BLUE, 0x8E5128, 0xE8B79F},
    };

    RemoveAll();
    CString strFormat = QKVGetResourceManager()->LoadString(QKV_IDS_CALENDAR_CATEGORY_FORMAT);
    for (int i = 0; i < (int)(sizeof(categories) / sizeof(categories[0])); i++)
    {
        CString strName;
        // The format text must take exactly one string argument, the colour name. The cast is
        // needed because Format is variadic and wants a plain character pointer.
        strName.Format(strFormat, (LPCTSTR)QKVGetResourceManager()->LoadString(categories[i].nColorNameID));
        Add(new CQKVCalendarEventCategory((UINT)(i + 1), strName, categories[i].clrBorder,
                                          categories[i].clrBackground));
    }
}

int CQKVCalendarEventCategories::FindIndex(UINT nID) const
{
    int nCount = GetCount();
    // Id 1 maps to position 0; id 0 gives -1, which skips the direct try and goes to the search.
    int nDirect = (int)nID - 1;
    if (nDirect >= 0 && nDirect < nCount)
    {
        CQKVCalendarEventCategory* pCategory = GetAt(nDirect);
        if (pCategory && pCategory->GetID() == nID)
            return nDirect;
    }
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarEventCategory* pCategory = GetAt(i);
        if (pCategory && pCategory->GetID() == nID)
            return i;
    }
    return -1;
}

CQKVCalendarEventCategory* CQKVCalendarEventCategories::Find(UINT nID) const
{
    int nIndex = FindIndex(nID);
    return nIndex >= 0 ? GetAt(nIndex) : NULL;
}
