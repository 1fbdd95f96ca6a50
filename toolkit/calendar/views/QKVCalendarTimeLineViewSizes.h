// The sizes of the timeline's bars as the paint manager's bar part measures them, kept by subject:
// a scroll step lays out again the thousands of bars of its three months, whose subjects have not
// changed. The sizes are kept only while everything else the measure depends on stays (the part, its
// font and picture, the widest text of the scale, the device's resolution and mapping), and only for
// the classic part itself: a program's own part may measure from anything.
#pragma once

#include <framework/Gdi.h>
#include <framework/String.h>

#include <cwchar>

#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

class CQKVCalendarTimeLineView;
class CQKVCalendarTimeLineViewEvent;

class CQKVCalendarTimeLineViewSizes
{
public:
    CQKVCalendarTimeLineViewSizes();

    // Starts a layout of the view's nEvents bars in pDC: what was kept goes when the measure may
    // differ.
    void BeginLayout(CDC* pDC, CQKVCalendarTimeLineView* pView, int nEvents);
    // What the bar part's CalcEventSize answers for the bar.
    CSize CalcEventSize(CDC* pDC, CQKVCalendarTimeLineViewEvent* pViewEvent);
    // Sizes taken from the part since this object was made.
    int GetMeasured() const { return m_nMeasured; }
    // Moves on whenever the sizes kept went because the measure may differ, and at every layout
    // whose sizes are not kept: sizes kept elsewhere with the same number are still good.
    int GetGeneration() const { return m_nGeneration; }

private:
    struct CONTEXT
    {
        const void* pPart;
        const std::type_info* pPartType;
        HGDIOBJ hFont;
        CSize szImage;
        int nMaxText;
        int nDpiX, nDpiY, nMapMode;
        BOOL bPrinting;
        bool operator==(const CONTEXT& other) const;
    };

    // Subjects hashed in place: a layout looks up every bar's, and a copy of each would cost more
    // than the lookup.
    struct SUBJECT_HASH
    {
        size_t operator()(const CString& str) const
        {
            return std::hash<std::wstring_view>()(std::wstring_view(str.GetString(), (size_t)str.GetLength()));
        }
    };
    struct SUBJECT_EQUAL
    {
        bool operator()(const CString& a, const CString& b) const
        {
            return a.GetLength() == b.GetLength() && wmemcmp(a.GetString(), b.GetString(), (size_t)a.GetLength()) == 0;
        }
    };

    CONTEXT m_context;
    BOOL m_bKeep;
    int m_nLimit;
    std::unordered_map<CString, CSize, SUBJECT_HASH, SUBJECT_EQUAL> m_mapSizes;
    int m_nMeasured;
    int m_nGeneration;
};
