// Text elements: the framework content element, the text element with the font and colour properties
// every inline inherits, the inline kinds (runs, line breaks, spans with bold, italic, underline and
// hyperlinks, containers of UI elements) and the inline collection.
//
// The text block walks its inlines through the text-source operations of CQKVMarkupInline: positions,
// breaks, and measuring, arranging and drawing a piece between two positions. A run's position is the
// address of one of its characters (the terminating NUL included, as the end of the last piece); 0
// means none and -1 past the end. A UI container has the positions 0 (its child) and 1.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupDrawingContext;
class CQKVMarkupFont;
class CQKVMarkupFrameworkElement;
class CQKVMarkupString;
class CQKVMarkupUIElement;
class CQKVMarkupBrush;

// A position in an inline (see above).
typedef INT_PTR MARKUP_TEXTPOS;
#define QKV_MARKUP_TEXTPOS_NONE ((MARKUP_TEXTPOS)0)
#define QKV_MARKUP_TEXTPOS_END ((MARKUP_TEXTPOS)-1)

class CQKVMarkupFrameworkContentElement : public CQKVMarkupInputElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupFrameworkContentElement)
public:
    // The callback, the style triggers, then the invalidations the property's flags ask for, on the
    // nearest framework element above.
    virtual void OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                   CQKVMarkupObject* pNewValue) override;
    // A content element reports itself for any point (its text block decides which inline is hit).
    virtual CQKVMarkupInputElement* InputHitTest(int x, int y) override;

    // The nearest logical ancestor that is a framework element, or NULL.
    CQKVMarkupFrameworkElement* GetFrameworkElement() const;
    // That element's bounds (empty without one).
    RECT GetBoundRect() const;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTagProperty;
};

class CQKVMarkupTextElement : public CQKVMarkupFrameworkContentElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupTextElement)
public:
    // The effective brushes, or NULL.
    CQKVMarkupBrush* GetBackground() const;
    CQKVMarkupBrush* GetForeground() const;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
    static CQKVMarkupDependencyProperty* m_pFontSizeProperty;
    static CQKVMarkupDependencyProperty* m_pFontWeightProperty;
    static CQKVMarkupDependencyProperty* m_pFontFamilyProperty;
    static CQKVMarkupDependencyProperty* m_pFontStyleProperty;
    static CQKVMarkupDependencyProperty* m_pTextDecorationsProperty;
    static CQKVMarkupDependencyProperty* m_pFontQualityProperty;
};

class CQKVMarkupInline : public CQKVMarkupTextElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupInline)
public:
    CQKVMarkupInline() : m_nIndex(-1) {}

    // The text-source operations (the text block is their only caller).
    // The first leaf inline at or below this one.
    virtual CQKVMarkupInline* GetFirstInline();
    virtual MARKUP_TEXTPOS GetFirstPosition();
    // Answers the position and moves it to the next one.
    virtual MARKUP_TEXTPOS GetNextPosition(MARKUP_TEXTPOS& nPosition);
    virtual BOOL IsWordBreak(MARKUP_TEXTPOS nPosition);
    virtual BOOL IsLineBreak(MARKUP_TEXTPOS nPosition);
    virtual BOOL IsWhiteSpace(MARKUP_TEXTPOS nPosition);
    virtual void ArrangePiece(int nLeft, int nTop, int nRight, int nBottom, MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd);
    virtual void MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext* pDC, MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd);
    virtual void RenderPiece(CQKVMarkupDrawingContext* pDC, int nLeft, int nTop, int nRight, int nBottom,
                             MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd);
    virtual void PrepareFont(CQKVMarkupDrawingContext* pDC);
    virtual int GetDescent();

    // The leaf inline after this one in document order (climbing out of spans), or NULL.
    CQKVMarkupInline* GetNextInline();

    // The index in the parent inline collection; -1 while in none.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBaselineAlignmentProperty;

protected:
    int m_nIndex;
};

class CQKVMarkupInlineCollection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupInlineCollection)
public:
    CQKVMarkupInlineCollection();
    CQKVMarkupInline* GetInline(int nIndex) const { return static_cast<CQKVMarkupInline*>(GetItem(nIndex)); }

    // A string becomes a run, an inline stays, a UI element is wrapped in a container; only when the
    // collection belongs to an input element.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;

protected:
    virtual void OnItemAdded(CQKVMarkupObject* pItem, int nIndex) override;
};

class CQKVMarkupRun : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupRun)
public:
    CQKVMarkupRun();

    virtual MARKUP_TEXTPOS GetFirstPosition() override;
    virtual MARKUP_TEXTPOS GetNextPosition(MARKUP_TEXTPOS& nPosition) override;
    virtual BOOL IsWordBreak(MARKUP_TEXTPOS nPosition) override;
    virtual BOOL IsLineBreak(MARKUP_TEXTPOS nPosition) override;
    virtual BOOL IsWhiteSpace(MARKUP_TEXTPOS nPosition) override;
    virtual void MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext* pDC, MARKUP_TEXTPOS nStart,
                              MARKUP_TEXTPOS nEnd) override;
    virtual void RenderPiece(CQKVMarkupDrawingContext* pDC, int nLeft, int nTop, int nRight, int nBottom,
                             MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd) override;
    virtual void PrepareFont(CQKVMarkupDrawingContext* pDC) override;
    virtual int GetDescent() override { return m_nDescent; }
    // The context's default font with the run's effective font properties applied.
    virtual void GetLogFont(LOGFONTW* pLogFont);

    // A string becomes the "Text"; other content is refused.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;

    void SetText(LPCWSTR lpszText);
    // Takes over the caller's reference.
    void SetText(CQKVMarkupString* pText);
    // The text ("" when unset) and its length.
    LPCWSTR GetText(int* pnLength = NULL) const;
    CQKVMarkupFont* GetFont() const { return m_pFont; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTextProperty;

protected:
    virtual ~CQKVMarkupRun();
    void FreeExtents();

    CQKVMarkupFont* m_pFont;
    int m_nDescent;
    // The widths of every prefix of the text, measured in one call when the font is prepared, so that a
    // piece is measured without a call of its own (widths of text add up in GDI). They belong to the
    // text they were measured for.
    LPCWSTR m_lpszExtentsText;
    int* m_pExtents;
    int m_nExtents;
    int m_nExtentsSize;
    int m_nLineHeight;
};

class CQKVMarkupLineBreak : public CQKVMarkupRun
{
    DECLARE_MARKUPCLASS(CQKVMarkupLineBreak)
public:
    CQKVMarkupLineBreak();
};

class CQKVMarkupSpan : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupSpan)
public:
    CQKVMarkupSpan();

    virtual CQKVMarkupInline* GetFirstInline() override;
    virtual int GetLogicalChildrenCount() const override { return 1; }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override { return nIndex == 0 ? m_pInlines : NULL; }
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override;
    // Blanks between inline children are kept, as in a text block.
    virtual BOOL AllowWhiteSpaceContent() const override { return TRUE; }

    CQKVMarkupInlineCollection* GetInlines() const { return m_pInlines; }

protected:
    virtual ~CQKVMarkupSpan();

    CQKVMarkupInlineCollection* m_pInlines;
};

class CQKVMarkupBold : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupBold)
public:
    CQKVMarkupBold();
};

class CQKVMarkupItalic : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupItalic)
public:
    CQKVMarkupItalic();
};

class CQKVMarkupUnderline : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupUnderline)
public:
    CQKVMarkupUnderline();
};

// Underlined and blue by its type's default style, red while the mouse is over it; a press and a
// release over it raise the bubbling "Click".
class CQKVMarkupHyperlink : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupHyperlink)
public:
    CQKVMarkupHyperlink();

    virtual void OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs) override;
    virtual void OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs) override;
    virtual void OnClick();
    BOOL IsPressed() const { return m_bPressed; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupRoutedEvent* m_pClickEvent;

protected:
    BOOL m_bPressed;
};

class CQKVMarkupInlineUIContainer : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupInlineUIContainer)
public:
    CQKVMarkupInlineUIContainer();

    // Takes over the caller's reference; the old child is detached and released.
    void SetChild(CQKVMarkupUIElement* pChild);
    CQKVMarkupUIElement* GetChild() const { return m_pChild; }

    virtual int GetLogicalChildrenCount() const override { return m_pChild ? 1 : 0; }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override;
    // Only a UI element.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return m_pChild != NULL; }
    // The child's hit, or the container itself.
    virtual CQKVMarkupInputElement* InputHitTest(int x, int y) override;

    virtual MARKUP_TEXTPOS GetFirstPosition() override;
    virtual MARKUP_TEXTPOS GetNextPosition(MARKUP_TEXTPOS& nPosition) override;
    virtual BOOL IsWordBreak(MARKUP_TEXTPOS nPosition) override;
    virtual void ArrangePiece(int nLeft, int nTop, int nRight, int nBottom, MARKUP_TEXTPOS nStart,
                              MARKUP_TEXTPOS nEnd) override;
    virtual void MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext* pDC, MARKUP_TEXTPOS nStart,
                              MARKUP_TEXTPOS nEnd) override;
    virtual void RenderPiece(CQKVMarkupDrawingContext* pDC, int nLeft, int nTop, int nRight, int nBottom,
                             MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd) override;

protected:
    virtual ~CQKVMarkupInlineUIContainer();

    CQKVMarkupUIElement* m_pChild;
};
