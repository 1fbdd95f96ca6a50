// Labels (an event's colour) and categories (an event may belong to several), with the lists every
// data provider owns and their default sets.
//
// An event stores only a label id and category ids and looks the objects up in its provider's lists.
// The default label list puts label i at index i, and the default categories are numbered from 1, so
// lookups try the direct index before searching.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "common/QKVPaintManagerColor.h"

class CQKVCalendarEventLabel : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarEventLabel)

public:
    CQKVCalendarEventLabel(int nLabelID, COLORREF clrColor, LPCTSTR pcszName);
    virtual ~CQKVCalendarEventLabel() {}

    int m_nLabelID;
    COLORREF m_clrColor;
    CString m_strName;
};

class CQKVCalendarEventLabels : public CQKVCalendarPtrCollectionT<CQKVCalendarEventLabel>
{
    DECLARE_DYNAMIC(CQKVCalendarEventLabels)

public:
    // Empty: the owning provider fills it.
    CQKVCalendarEventLabels() {}
    virtual ~CQKVCalendarEventLabels() {}

    // The 11 standard labels, None (0) to Phone Call (10), each at the index of its id.
    virtual void InitDefaultValues();

    // The index of the label with that id, or -1.
    int FindIndex(int nLabelID) const;
    // The label with that id (no reference added), or NULL.
    CQKVCalendarEventLabel* Find(int nLabelID) const;
};

class CQKVCalendarEventCategory : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVCalendarEventCategory)

public:
    CQKVCalendarEventCategory();
    CQKVCalendarEventCategory(UINT nID, LPCTSTR pcszName, COLORREF clrBorder, COLORREF clrBackground);
    virtual ~CQKVCalendarEventCategory() {}

    virtual UINT GetID() const { return m_nID; }
    virtual void SetID(UINT nID) { m_nID = nID; }
    virtual LPCTSTR GetName() const { return m_strName; }
    virtual void SetName(LPCTSTR pcszName) { m_strName = pcszName ? pcszName : L""; }
    virtual COLORREF GetBorderColor() const { return m_clrBorder; }
    virtual void SetBorderColor(COLORREF clr) { m_clrBorder = clr; }
    virtual COLORREF GetBackgroundColor() const { return m_clrBackground; }
    virtual void SetBackgroundColor(COLORREF clr) { m_clrBackground = clr; }
    // Filled from the background colour while both of its colours are unset (a theme may set them).
    virtual CQKVPaintManagerColorGradient& GetBackgroundGradient();
    // The background colour.
    virtual COLORREF GetColor() const { return m_clrBackground; }
    // Shades of the background colour, from light to dark.
    virtual COLORREF GetLightColor() const;
    virtual COLORREF GetMediumColor() const;
    virtual COLORREF GetDarkColor() const;

protected:
    UINT m_nID;
    CString m_strName;
    COLORREF m_clrBorder;
    COLORREF m_clrBackground;
    CQKVPaintManagerColorGradient m_grclrBackground;
};

class CQKVCalendarEventCategories : public CQKVCalendarPtrCollectionT<CQKVCalendarEventCategory>
{
    DECLARE_DYNCREATE(CQKVCalendarEventCategories)

public:
    // Starts with the default categories.
    CQKVCalendarEventCategories();
    virtual ~CQKVCalendarEventCategories() {}

    // The six colour categories, Yellow (1) to Blue (6), in id order.
    virtual void InitDefaultValues();
    // The category with that id (no reference added), or NULL.
    virtual CQKVCalendarEventCategory* Find(UINT nID) const;
    // The index of the category with that id, or -1.
    virtual int FindIndex(UINT nID) const;
};
