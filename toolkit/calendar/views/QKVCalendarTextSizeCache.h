// The sizes of the events' texts, kept from one layout to the next: the day view's all-day pieces in
// sight, every event of the month and week views (a crowded cell lays out, and measures, the events it
// cannot show as well). An unchanged view measures the same texts in the same font on the same kind of
// DC again. A size is kept with its text; every size is dropped together
// when the font or anything of the DC that changes a text's size is not what it was when they were
// measured. DCs whose sizes hang on more than this reads (printers, scaled or transformed mapping) are
// measured every time. Word justification is not read (GDI does not tell it): the view's DCs never
// keep it set. The month and week views measure the texts of the events a layout leaves hidden only
// when asked, in the context the layout measured in (CLater).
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
    ~CQKVCalendarTextSizeCache() { DropLater(); }
    CQKVCalendarTextSizeCache(const CQKVCalendarTextSizeCache&) = delete;
    CQKVCalendarTextSizeCache& operator=(const CQKVCalendarTextSizeCache&) = delete;

    // The size of the text in the part's font on the DC, as the part's GetTextExtent gives it. Within
    // one pass (nonzero nPass) of the same DC and font handle, the DC and font are read only once.
    // nGeneration is the paint manager's count of refreshed metrics: a refresh drops every size.
    CSize GetTextExtent(CDC* pDC, CQKVCalendarViewPart* pPart, const CString& strText, UINT nPass, UINT nGeneration);
    // An event's text as the month and week views measure it: in the font of the paint manager's
    // day-view event part, within the pass open on this cache (none: the DC is read every time).
    CSize GetEventTextExtent(CDC* pDC, CQKVCalendarPaintManager* pPaintManager, const CString& strText);

    // A number for the context an event's text is measured in by GetEventTextExtent on the DC now:
    // what is measured under one number measures the same under it again, and the number changes
    // whenever that context does. 0 when the DC's sizes cannot be kept.
    UINT GetEventTextContext(CDC* pDC, CQKVCalendarPaintManager* pPaintManager);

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

public:
    // The context of a layout's measures, made again on a DC of its own, so that a text can be measured
    // after the layout as the layout would have measured it. Counted: held by the cache while its
    // context is current and by each event whose text waits to be measured.
    class CLater
    {
    public:
        void AddRef() { m_nRefs++; }
        void Release();
        // The text's size in the layout's font and context.
        CSize GetTextExtent(const CString& strText);

    private:
        friend class CQKVCalendarTextSizeCache;
        CLater() = default;
        ~CLater();
        int m_nRefs = 1;
        HDC m_hDC = NULL;
        HBITMAP m_hBitmap = NULL, m_hOldBitmap = NULL;
        HFONT m_hFont = NULL, m_hOldFont = NULL;
    };
    // The context the DC and the event font are measured in within the pass open on this cache, a
    // reference the caller releases; NULL without a pass, or when the DC cannot be kept or made again.
    CLater* GetLater(CDC* pDC, CQKVCalendarPaintManager* pPaintManager);

private:
    // FALSE when the DC's sizes cannot be kept.
    static BOOL ReadContext(HDC hDC, HFONT hFont, UINT nGeneration, SContext& context);
    // Whether the sizes kept are those of the DC and font (read once a pass); FALSE when they cannot be.
    BOOL IsContextOf(HDC hDC, HFONT hFont, UINT nPass, UINT nGeneration);
    // IsContextOf for the day-view event part's font on pDC, within the pass open on this cache.
    BOOL IsEventContextOf(CDC* pDC, CQKVCalendarPaintManager* pPaintManager);
    // A DC made to measure as m_context does; NULL when it cannot be.
    CLater* MakeLater() const;
    void DropLater();

    SContext m_context = {};
    BOOL m_bContext = FALSE;   // the sizes were measured in m_context
    UINT m_nContextNumber = 0;   // m_context's number (GetEventTextContext), unique among every cache's
    UINT m_nCheckedPass = 0;   // the pass, DC and font last found to be m_context
    HDC m_hCheckedDC = NULL;
    HFONT m_hCheckedFont = NULL;
    size_t m_nMaxSizes;
    UINT m_nPass = 0;   // the open pass
    std::unordered_map<std::basic_string<TCHAR>, CSize> m_sizes;
    std::basic_string<TCHAR> m_strKey;   // the text looked up, kept to spare an allocation a look-up
    CLater* m_pLater = NULL;             // m_context made again, one reference
    BOOL m_bLaterTried = FALSE;          // m_pLater was tried for m_context
};
