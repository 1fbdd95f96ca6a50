// CQKVMarkupTextBlock: rich text made of inlines. It owns its inline collection, which is its one
// logical child, so the text properties set on the block reach its runs.
//
// Measuring cuts the inlines into pieces (characters of one inline, or one embedded UI element) and
// fills them into lines under the wrapping and trimming rules; the lines are kept until the width or
// the content changes (without wrapping or trimming they do not depend on the width at all). Arranging
// places each piece by text alignment and baseline alignment; rendering draws piece by piece with its
// own colours and decorations; hit testing answers the inline under the point, which is how hyperlinks
// get their mouse events.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupTextElement.h"

class CQKVMarkupTextBlock : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupTextBlock)
public:
    enum TextWrapping
    {
        wrapNone = 0,
        wrapWrap = 1,
        wrapWithOverflow = 2,
    };
    enum TextTrimming
    {
        trimNone = 0,
        trimCharacterEllipsis = 1,
        trimWordEllipsis = 2,
    };
    enum TextAlignment
    {
        textLeft = 0,
        textRight = 1,
        textCenter = 2,
        textJustify = 3,
    };

    struct CLine;

    // The characters of one inline between two positions (or one UI element), on one line.
    struct CLinePiece
    {
        CLinePiece(CQKVMarkupInline* pInline, MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd);
        ~CLinePiece();
        // Pieces come and go by the thousand while lines are built: from the markup pool.
        static void* operator new(size_t nSize) { return QKVMarkupAllocateBlock(nSize); }
        static void operator delete(void* p, size_t nSize) { QKVMarkupFreeBlock(p, nSize); }
        BOOL IsEmpty() const { return nStart == nEnd; }
        // Width and height from the inline (an empty range: width 0, the height of a space), its descent.
        void Measure(CQKVMarkupDrawingContext* pDC);
        // The piece's rectangle in the text block, after arrangement.
        RECT GetRect() const;

        CQKVMarkupInline* pInline;   // counted
        MARKUP_TEXTPOS nStart;
        MARKUP_TEXTPOS nEnd;
        int x;          // from the start of the line
        int y;          // the height of the lines above
        int xOffset;    // added by arrangement
        int yOffset;
        CLine* pLine;
        int cx;
        int cy;
        int nDescent;
        CLinePiece* pNext;
        BOOL bBreakStart;   // starts right after a hard line break: kept even when empty, never merged
    };

    struct CLine
    {
        CLine();
        ~CLine();
        static void* operator new(size_t nSize) { return QKVMarkupAllocateBlock(nSize); }
        static void operator delete(void* p, size_t nSize) { QKVMarkupFreeBlock(p, nSize); }

        CLinePiece* pFirstPiece;
        CLinePiece* pLastPiece;
        int cx;
        int cy;
        int nDescent;
        CLine* pNext;
        BOOL bWrapped;   // ended because the next piece did not fit; only such lines are justified
    };

    CQKVMarkupTextBlock();

    CQKVMarkupInlineCollection* GetInlines() const { return m_pInlines; }
    const CLine* GetFirstLine() const { return m_pFirstLine; }
    int GetLineCount() const;
    // The widest line and the sum of line heights of the last line building.
    SIZE GetTextSize() const { return m_szText; }

    virtual int GetLogicalChildrenCount() const override { return 1; }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override { return nIndex == 0 ? m_pInlines : NULL; }
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override;
    virtual BOOL AllowWhiteSpaceContent() const override { return TRUE; }
    // "Text" replaces the inlines with one run holding it.
    virtual void OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                   CQKVMarkupObject* pNewValue) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;
    // Forgets the lines, so the measure that follows builds them again.
    virtual void UpdateLayout(CQKVMarkupDrawingContext* pDC) override;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
    static CQKVMarkupDependencyProperty* m_pFontSizeProperty;
    static CQKVMarkupDependencyProperty* m_pFontWeightProperty;
    static CQKVMarkupDependencyProperty* m_pFontFamilyProperty;
    static CQKVMarkupDependencyProperty* m_pFontStyleProperty;
    static CQKVMarkupDependencyProperty* m_pTextDecorationsProperty;
    static CQKVMarkupDependencyProperty* m_pFontQualityProperty;
    static CQKVMarkupDependencyProperty* m_pTextWrappingProperty;
    static CQKVMarkupDependencyProperty* m_pTextTrimmingProperty;
    static CQKVMarkupDependencyProperty* m_pTextAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pTextProperty;

protected:
    // The state of one line building.
    struct CLineBuilder
    {
        int x;                 // width used on the current line
        int nTotalHeight;      // sum of finished line heights
        int nWidest;
        CLine* pLine;          // the current line
        CLinePiece* pCurrent;  // the piece being read
        CLinePiece* pPendingFirst;
        CLinePiece* pPendingLast;
        CQKVMarkupDrawingContext* pDC;
        int nWrapping;
        int nTrimming;
        BOOL bJustify;
    };

    virtual ~CQKVMarkupTextBlock();

    void BuildLines(CQKVMarkupDrawingContext* pDC, int cxWidth);
    void DeleteLines();
    void QueuePending(CLineBuilder& b, CLinePiece* pPiece);
    void FlushPieces(CLineBuilder& b, int cxWidth);
    void EndLine(CLineBuilder& b, int cxWidth);
    void TrimLine(CLineBuilder& b, int cxWidth);
    void AddEmptyPiece(CLineBuilder& b);
    void AppendPiece(CLineBuilder& b, CLinePiece* pPiece);
    // A run made for the layout (the ellipsis, an empty line's height), child of this block only by
    // its parent link.
    CQKVMarkupRun* CreateTemporaryRun(LPCWSTR lpszText);
    void RenderDecorations(CQKVMarkupDrawingContext* pDC, const CLinePiece* pPiece, const RECT& rc,
                           CQKVMarkupBrush* pDefaultBrush);
    const CQKVMarkupThickness* GetPadding() const;
    int GetEnumValue(CQKVMarkupDependencyProperty* pProperty, int nDefault) const;

    CQKVMarkupInlineCollection* m_pInlines;
    CLine* m_pFirstLine;
    CLine* m_pLastLine;
    int m_nCachedWidth;   // -1: none
    SIZE m_szText;
};
