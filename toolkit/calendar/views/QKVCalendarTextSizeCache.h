// The sizes of the events' texts, kept from one layout to the next: the day view's all-day pieces in
// sight, every event of the month and week views (a crowded cell lays out, and measures, the events it
// cannot show as well). An unchanged view measures the same texts in the same font on the same kind of
// DC again. A size is kept with its text; every size is dropped together
// when the font or anything of the DC that changes a text's size is not what it was when they were
// measured. DCs whose sizes hang on more than this reads (printers, scaled or transformed mapping) are
// measured every time. Word justification is not read (GDI does not tell it): the view's DCs never
// keep it set.
#pragma once

#include <framework/Gdi.h>

#include <string>
#include <unordered_map>

class CQKVCalendarPaintManager;
class CQKVCalendarViewPart;

class CQKVCalendarTextSizeCache
{
public:
    // Past nMaxSizes sizes every size is dropped: they are the texts of views no longer shown.
    explicit CQKVCalendarTextSizeCache(size_t nMaxSizes = 4096) : m_nMaxSizes(nMaxSizes) {}

    // The size of the text in the part's font on the DC, as the part's GetTextExtent gives it. Within
    // one pass (nonzero nPass) of the same DC and font handle, the DC and font are read only once.
    // nGeneration is the paint manager's count of refreshed metrics: a refresh drops every size.
    CSize GetTextExtent(CDC* pDC, CQKVCalendarViewPart* pPart, const CString& strText, UINT nPass, UINT nGeneration);
    // An event's text as the month and week views measure it: in the font of the paint manager's
    // day-view event part, within the pass open on this cache (none: the DC is read every time).
    CSize GetEventTextExtent(CDC* pDC, CQKVCalendarPaintManager* pPaintManager, const CString& strText);

    // Opens a pass on the cache for its lifetime (nested ones too): a layout whose DC keeps its state.
    class CPass
    {
    public:
        explicit CPass(CQKVCalendarTextSizeCache& cache);
        ~CPass() { m_cache.m_nPass = m_nOuter; }

    private:
        CQKVCalendarTextSizeCache& m_cache;
        UINT m_nOuter;
    };
    void RemoveAll();
    int GetCount() const { return (int)m_sizes.size(); }

private:
    // What a text's size hangs on besides the text.
    struct SContext
    {
        LOGFONT lf;
        DWORD dwObjectType;
        int nTechnology, nLogPixelsX, nLogPixelsY, nCharExtra, nBitmapBits;
        UINT nGeneration;
    };
    // FALSE when the DC's sizes cannot be kept.
    static BOOL ReadContext(HDC hDC, HFONT hFont, UINT nGeneration, SContext& context);

    SContext m_context = {};
    BOOL m_bContext = FALSE;   // the sizes were measured in m_context
    UINT m_nCheckedPass = 0;   // the pass, DC and font last found to be m_context
    HDC m_hCheckedDC = NULL;
    HFONT m_hCheckedFont = NULL;
    size_t m_nMaxSizes;
    UINT m_nPass = 0;   // the open pass
    std::unordered_map<std::basic_string<TCHAR>, CSize> m_sizes;
    std::basic_string<TCHAR> m_strKey;   // the text looked up, kept to spare an allocation a look-up
};
