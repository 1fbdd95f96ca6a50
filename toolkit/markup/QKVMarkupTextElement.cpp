/*
 * Implements the inlines of rich text: runs of characters, spans that nest other inlines,
 * hyperlinks and containers for embedded UI elements. A reader steps through the leaves with
 * GetFirstInline and GetNextInline, and through one leaf's content with GetFirstPosition and
 * GetNextPosition; a pair of positions names a piece, which is then measured, arranged and
 * rendered. A run's positions are addresses inside its text, while a UI container uses 0 and 1.
 * PrepareFont has to run before a run's pieces are measured or drawn, since it sets the font and
 * the table of character widths that both use. Text properties inherit down the logical tree, so a
 * span styles its runs merely by holding a value.
 */
#include "markup/QKVMarkupTextElement.h"

#include "common/QKVOsVersionInfo.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

// These stay NULL until the RegisterMarkupClass of their class has run, so code that uses another
// class's property or event during registration calls EnsureStaticInit on that class first.
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkContentElement::m_pTagProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontSizeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontWeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontFamilyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pTextDecorationsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontQualityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInline::m_pBaselineAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRun::m_pTextProperty = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupHyperlink::m_pClickEvent = NULL;

namespace
{
// The arguments are, in order, the class of the rejected content, the class of the receiver and
// the class it would have accepted.
const LPCWSTR c_szCannotAdd = L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type '%ls'";
} // namespace

// ---------------------------------------------------------------------------------------------
// Framework content element and text element

void AFX_CDECL CQKVMarkupFrameworkContentElement::RegisterMarkupClass()
{
    // Needed before the next line, which dereferences a static that the framework element's own
    // registration fills.
    CQKVMarkupFrameworkElement::GetMarkupType()->EnsureStaticInit();
    m_pTagProperty = CQKVMarkupFrameworkElement::m_pTagProperty->AddOwner(GetMarkupType());
}

// Content elements have no layout of their own, so after the triggers have seen the new value the
// property's flags are applied to the nearest framework element above. A NULL property counts as
// having no flags.
void CQKVMarkupFrameworkContentElement::OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty,
                                                          CQKVMarkupObject* pOldValue, CQKVMarkupObject* pNewValue)
{
    CQKVMarkupInputElement::OnPropertyChanged(pProperty, pOldValue, pNewValue);
    EvaluateTriggers(pProperty, pNewValue);
    CQKVMarkupUIElement::InvalidateByFlags(GetFrameworkElement(), pProperty ? pProperty->GetFlags() : 0);
}

// Takes no account of the point: an inline has no rectangle to test here, so whoever asks must
// already have found the piece under the point.
CQKVMarkupInputElement* CQKVMarkupFrameworkContentElement::InputHitTest(int, int)
{
    return this;
}

// Starts at the parent, never at the object itself. For a run inside a span the walk goes through
// the span's collection, the span and the collection around that before it reaches the host
// element. A detached inline gives NULL.
CQKVMarkupFrameworkElement* CQKVMarkupFrameworkContentElement::GetFrameworkElement() const
{
    for (CQKVMarkupObject* pParent = GetLogicalParent(); pParent; pParent = pParent->GetLogicalParent())
    {
        if (pParent->IsKindOf(CQKVMarkupFrameworkElement::GetMarkupType()))
            return static_cast<CQKVMarkupFrameworkElement*>(pParent);
    }
    return NULL;
}

// Answers the bounds of the whole host element, not of the inline's own pieces; a detached inline
// gets an empty rectangle.
RECT CQKVMarkupFrameworkContentElement::GetBoundRect() const
{
    CQKVMarkupFrameworkElement* pElement = GetFrameworkElement();
    RECT rc = {0, 0, 0, 0};
    return pElement ? pElement->GetBounds() : rc;
}

void AFX_CDECL CQKVMarkupTextElement::RegisterMarkupClass()
{
    // Attached and inheriting, so that they may be set on any element and reach every run below it.
    const int nMeasure = qkvMarkupPropertyInherits | qkvMarkupPropertyAffectsMeasure;
    // Size, weight, family and style change character widths and so have to cause a new measure;
    // the brushes, decorations and quality are registered to cause drawing only.
    const int nRender = qkvMarkupPropertyInherits | qkvMarkupPropertyAffectsRender;
    m_pBackgroundProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nRender));
    m_pForegroundProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"Foreground", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nRender));
    m_pFontSizeProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontSize", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertSize, nMeasure));
    m_pFontWeightProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontWeight", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontWeight, nMeasure));
    m_pFontFamilyProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontFamily", CQKVMarkupString::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nMeasure));
    m_pFontStyleProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontStyle", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontStyle, nMeasure));
    m_pTextDecorationsProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"TextDecorations", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextDecorations, nRender));
    m_pFontQualityProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontQuality", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontQuality, nRender));
}

// The cast rests on the property being registered with the brush type. The registered default is
// NULL, so callers must expect no brush.
CQKVMarkupBrush* CQKVMarkupTextElement::GetBackground() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pBackgroundProperty));
}

CQKVMarkupBrush* CQKVMarkupTextElement::GetForeground() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pForegroundProperty));
}

// ---------------------------------------------------------------------------------------------
// Inline base and collection

void AFX_CDECL CQKVMarkupInline::RegisterMarkupClass()
{
    // Affects arrangement only, because it moves a piece vertically and leaves its width alone. It
    // is not inheriting, unlike the text properties above.
    m_pBaselineAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"BaselineAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertBaselineAlignment, qkvMarkupPropertyAffectsArrange));
}

// A leaf is its own first inline; a span overrides this to descend into its children.
CQKVMarkupInline* CQKVMarkupInline::GetFirstInline()
{
    return this;
}

// The defaults from here on describe an inline without content: it is at its end at once, has no
// breaks, measures zero and draws nothing.
MARKUP_TEXTPOS CQKVMarkupInline::GetFirstPosition()
{
    return QKV_MARKUP_TEXTPOS_END;
}

// Returns the position passed in and moves the argument on. With nothing to step through, one call
// leaves NONE behind.
MARKUP_TEXTPOS CQKVMarkupInline::GetNextPosition(MARKUP_TEXTPOS& nPosition)
{
    MARKUP_TEXTPOS nResult = nPosition;
    nPosition = QKV_MARKUP_TEXTPOS_NONE;
    return nResult;
}

BOOL CQKVMarkupInline::IsWordBreak(MARKUP_TEXTPOS)
{
    return FALSE;
}

BOOL CQKVMarkupInline::IsLineBreak(MARKUP_TEXTPOS)
{
    return FALSE;
}

BOOL CQKVMarkupInline::IsWhiteSpace(MARKUP_TEXTPOS)
{
    return FALSE;
}

void CQKVMarkupInline::ArrangePiece(int, int, int, int, MARKUP_TEXTPOS, MARKUP_TEXTPOS)
{
}

void CQKVMarkupInline::MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext*, MARKUP_TEXTPOS, MARKUP_TEXTPOS)
{
    sz.cx = sz.cy = 0;
}

void CQKVMarkupInline::RenderPiece(CQKVMarkupDrawingContext*, int, int, int, int, MARKUP_TEXTPOS, MARKUP_TEXTPOS)
{
}

void CQKVMarkupInline::PrepareFont(CQKVMarkupDrawingContext*)
{
}

int CQKVMarkupInline::GetDescent()
{
    return 0;
}

// Walks the leaves in document order without recursion. With a run a, a bold span holding run b,
// then a run c, the call on b finds no item after it in the span's collection, climbs to the span
// and takes the item after that, c. The climb ends with NULL at a collection whose owner is not a
// span, which is the end of the text.
CQKVMarkupInline* CQKVMarkupInline::GetNextInline()
{
    for (CQKVMarkupInline* pInline = this; pInline;)
    {
        CQKVMarkupObject* pParent = pInline->GetLogicalParent();
        if (pParent == NULL || !pParent->IsKindOf(CQKVMarkupInlineCollection::GetMarkupType()))
            return NULL;
        CQKVMarkupInlineCollection* pCollection = static_cast<CQKVMarkupInlineCollection*>(pParent);
        int nIndex = pInline->m_nIndex;
        // The stored index spares a search for each step, but it is only a hint: an insertion or
        // removal earlier in the collection shifts the items without updating it. Comparing the
        // item found there with the inline itself shows whether it still holds.
        if (pCollection->GetItem(nIndex) != pInline)
            nIndex = pCollection->IndexOf(pInline);   // moved since it was added
        CQKVMarkupInline* pNext = pCollection->GetInline(nIndex + 1);
        // The next sibling may be a span, so descend to its first leaf; an empty span comes back
        // as itself.
        if (pNext)
            return pNext->GetFirstInline();
        CQKVMarkupObject* pOwner = pCollection->GetLogicalParent();
        if (pOwner == NULL || !pOwner->IsKindOf(CQKVMarkupSpan::GetMarkupType()))
            return NULL;
        pInline = static_cast<CQKVMarkupSpan*>(pOwner);
    }
    return NULL;
}

CQKVMarkupInlineCollection::CQKVMarkupInlineCollection() : CQKVMarkupCollection(CQKVMarkupInline::GetMarkupType())
{
}

// Records the index that GetNextInline tries first.
void CQKVMarkupInlineCollection::OnItemAdded(CQKVMarkupObject* pItem, int nIndex)
{
    static_cast<CQKVMarkupInline*>(pItem)->SetIndex(nIndex);
}

// Accepts a string, an inline or a UI element and turns each into an inline, since the collection
// holds nothing else. The collection needs an input element as its logical parent before content
// arrives, because the markup context for new objects comes from there.
void CQKVMarkupInlineCollection::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    CQKVMarkupObject* pOwner = GetLogicalParent();
    BOOL bString = QKVMarkupGetString(pContent) != NULL;
    BOOL bInline = pContent && pContent->IsKindOf(CQKVMarkupInline::GetMarkupType());
    BOOL bElement = pContent && pContent->IsKindOf(CQKVMarkupUIElement::GetMarkupType());
    if (pOwner == NULL || !pOwner->IsKindOf(CQKVMarkupInputElement::GetMarkupType()) ||
        !(bString || bInline || bElement))
    {
        // The code below relies on this call not returning: it casts both the owner and the
        // content without further checks.
        CQKVMarkupBuilder::ThrowBuilderException(c_szCannotAdd, pContent ? pContent->GetType()->GetClassName() : L"",
                                                 GetType()->GetClassName(), L"CQKVMarkupInline");
    }
    if (bInline)
    {
        Add(pContent);
        return;
    }
    // Used when the caller passes no builder. It is declared at function level so that it outlives
    // the pointer to it.
    CQKVMarkupBuilder builder(static_cast<CQKVMarkupInputElement*>(pOwner)->GetMarkupContext());
    if (pBuilder == NULL)
        pBuilder = &builder;
    if (bString)
    {
        CQKVMarkupRun* pRun = static_cast<CQKVMarkupRun*>(pBuilder->CreateMarkupObject(CQKVMarkupRun::GetMarkupType()));
        pRun->SetText(static_cast<CQKVMarkupString*>(pContent));
        Add(pRun);
        return;
    }
    // An element cannot stand in the collection directly, so a container inline carries it.
    CQKVMarkupInlineUIContainer* pContainer = static_cast<CQKVMarkupInlineUIContainer*>(
        pBuilder->CreateMarkupObject(CQKVMarkupInlineUIContainer::GetMarkupType()));
    pContainer->SetChild(static_cast<CQKVMarkupUIElement*>(pContent));
    Add(pContainer);
}

// ---------------------------------------------------------------------------------------------
// Run

void AFX_CDECL CQKVMarkupRun::RegisterMarkupClass()
{
    m_pTextProperty =
        CQKVMarkupDependencyProperty::Register(L"Text", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}

// The font and the width table are made later, by PrepareFont, so a run that is never laid out
// costs neither.
CQKVMarkupRun::CQKVMarkupRun()
    : m_pFont(NULL), m_nDescent(0), m_lpszExtentsText(NULL), m_pExtents(NULL), m_nExtents(0), m_nExtentsSize(0),
      m_nLineHeight(0)
{
}

CQKVMarkupRun::~CQKVMarkupRun()
{
    if (m_pFont)
        m_pFont->Release();
    FreeExtents();
}

// The block has to be freed with the size it was allocated with, so the capacity counts here and
// not the number of entries in use: a block made for 40 characters that now holds 12 is freed as
// 40 ints. Resetting all fields lets this be called again without harm.
void CQKVMarkupRun::FreeExtents()
{
    if (m_pExtents)
        QKVMarkupFreeBlock(m_pExtents, m_nExtentsSize * sizeof(int));
    m_pExtents = NULL;
    m_nExtents = m_nExtentsSize = 0;
    m_lpszExtentsText = NULL;
}

void CQKVMarkupRun::SetText(LPCWSTR lpszText)
{
    SetText(CQKVMarkupString::CreateValue(lpszText));
}

// NULL leaves the present text as it is; it does not clear it.
void CQKVMarkupRun::SetText(CQKVMarkupString* pText)
{
    if (pText)
        SetInitialValue(m_pTextProperty, pText);
}

// Never returns NULL: a run without text gives an empty string and length 0, so callers can
// compare or read the result directly.
LPCWSTR CQKVMarkupRun::GetText(int* pnLength) const
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(GetValue(m_pTextProperty), &nLength);
    if (pnLength)
        *pnLength = lpsz ? nLength : 0;
    return lpsz ? lpsz : L"";
}

void CQKVMarkupRun::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    if (QKVMarkupGetString(pContent) == NULL)
    {
        CQKVMarkupInline::SetContentObject(pBuilder, pContent);
        return;
    }
    SetText(static_cast<CQKVMarkupString*>(pContent));
}

// A position is the address of a character in the string held by the text property. Positions are
// therefore good only while that string is the run's value and must be taken afresh after the text
// changes.
MARKUP_TEXTPOS CQKVMarkupRun::GetFirstPosition()
{
    int nLength = 0;
    LPCWSTR lpsz = GetText(&nLength);
    return nLength > 0 ? (MARKUP_TEXTPOS)lpsz : QKV_MARKUP_TEXTPOS_END;
}

// For the text "ab" at address p the calls return p, p+2 and p+4, the last being the terminating
// NUL, and then END. NONE and END are returned unchanged and stay put.
MARKUP_TEXTPOS CQKVMarkupRun::GetNextPosition(MARKUP_TEXTPOS& nPosition)
{
    MARKUP_TEXTPOS nResult = nPosition;
    if (nPosition != QKV_MARKUP_TEXTPOS_NONE && nPosition != QKV_MARKUP_TEXTPOS_END)
    {
        // Through the characters to the terminating NUL (the end of the last piece), then past the end.
        nPosition = *(LPCWSTR)nPosition == 0 ? QKV_MARKUP_TEXTPOS_END : nPosition + (MARKUP_TEXTPOS)sizeof(WCHAR);
    }
    return nResult;
}

namespace
{
// The largest character height a run's font is made with, in pixels.
const int c_nMaxFontSize = 1024;

// NONE and END are not addresses and must not be dereferenced; they read as NUL, which matches
// none of the tests below.
WCHAR CharAt(MARKUP_TEXTPOS nPosition)
{
    return nPosition != QKV_MARKUP_TEXTPOS_NONE && nPosition != QKV_MARKUP_TEXTPOS_END ? *(LPCWSTR)nPosition : 0;
}
} // namespace

BOOL CQKVMarkupRun::IsWordBreak(MARKUP_TEXTPOS nPosition)
{
    WCHAR ch = CharAt(nPosition);
    // A newline ends a word too, though IsWhiteSpace does not count it: it is reported separately
    // by IsLineBreak.
    return ch == '\t' || ch == '\n' || ch == ' ';
}

BOOL CQKVMarkupRun::IsLineBreak(MARKUP_TEXTPOS nPosition)
{
    return CharAt(nPosition) == '\n';
}

BOOL CQKVMarkupRun::IsWhiteSpace(MARKUP_TEXTPOS nPosition)
{
    WCHAR ch = CharAt(nPosition);
    return ch == ' ' || ch == '\t';
}

// The run's font: the markup context's default font (the GUI font without a context) changed by the
// run's own size, weight, style, quality and family values, each only where set.
void CQKVMarkupRun::GetLogFont(LOGFONTW* pLogFont)
{
    if (m_pMarkupContext)
        *pLogFont = m_pMarkupContext->GetDefaultFont();
    else if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(*pLogFont), pLogFont) == 0)
        ZeroMemory(pLogFont, sizeof(*pLogFont));

    if (CQKVMarkupInt* pSize = static_cast<CQKVMarkupInt*>(GetValue(m_pFontSizeProperty)))
    {
        // Glyphs are rasterized whole, at a cost that grows with their area: a text asking for characters
        // tens of thousands of pixels high would stall drawing for seconds, so sizes stop at a bound far
        // above any caption's.
        int nSize = std::max(-c_nMaxFontSize, std::min(pSize->GetValue(), c_nMaxFontSize));
        // A negative height asks GDI for the character height without internal leading, so a size
        // of 12 becomes -12, and 5000 is first cut to 1024 and becomes -1024.
        pLogFont->lfHeight = -nSize;
    }
    if (CQKVMarkupEnum* pWeight = static_cast<CQKVMarkupEnum*>(GetValue(m_pFontWeightProperty)))
        pLogFont->lfWeight = pWeight->GetValue();
    if (CQKVMarkupEnum* pStyle = static_cast<CQKVMarkupEnum*>(GetValue(m_pFontStyleProperty)))
        pLogFont->lfItalic = pStyle->GetValue() != 0;
    CQKVMarkupEnum* pQuality = static_cast<CQKVMarkupEnum*>(GetValue(m_pFontQualityProperty));
    // Without system support for the setting, the quality of the default font stays in force.
    if (pQuality && QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported())
        pLogFont->lfQuality = (BYTE)pQuality->GetValue();
    int nLength = 0;
    LPCWSTR lpszFamily = QKVMarkupGetString(GetValue(m_pFontFamilyProperty), &nLength);
    if (lpszFamily)
    {
        // The whole characters, so non-Latin face names keep their letters.
        if (nLength > LF_FACESIZE - 1)
            nLength = LF_FACESIZE - 1;
        // LF_FACESIZE is 32 and includes the terminator, so a family name of 40 characters is cut
        // to 31. The copy does not terminate the name, hence the next line.
        wmemcpy(pLogFont->lfFaceName, lpszFamily, nLength);
        pLogFont->lfFaceName[nLength] = 0;
    }
}

// Selects the run's font (shared through the markup context) and measures its text's character positions
// once, so layout and drawing place the characters alike.
void CQKVMarkupRun::PrepareFont(CQKVMarkupDrawingContext* pDC)
{
    LOGFONTW lf;
    // Cleared first because the comparison below covers the whole structure, including bytes of
    // the face name that GetLogFont may leave unwritten.
    ZeroMemory(&lf, sizeof(lf));
    GetLogFont(&lf);
    if (m_pFont == NULL || memcmp(&m_pFont->GetLogFont(), &lf, sizeof(lf)) != 0)
    {
        CQKVMarkupFont* pFont = NULL;
        // Either branch gives the run one reference, which it releases when the font is replaced
        // or the run is destroyed.
        if (m_pMarkupContext)
            pFont = m_pMarkupContext->GetFont(&lf);
        else
            pFont = new CQKVMarkupFont(NULL, lf);
        if (m_pFont)
            m_pFont->Release();
        m_pFont = pFont;
    }
    // The font must be set before the metrics and extents are read, because the device context
    // answers for the font selected in it.
    pDC->SetFont(m_pFont);
    HDC hDC = pDC->GetDC();
    TEXTMETRICW tm;
    BOOL bMetrics = hDC && ::GetTextMetricsW(hDC, &tm);
    m_nDescent = bMetrics ? tm.tmDescent : 0;
    pDC->ReleaseDC(hDC);

    int nLength = 0;
    LPCWSTR lpszText = GetText(&nLength);
    // This pointer marks the width table as valid. It is cleared before measuring and set again
    // only on success, so after a failure the pieces are measured directly instead of from old
    // widths.
    m_lpszExtentsText = NULL;
    if (nLength > 0 && bMetrics)
    {
        // The block only grows; a shorter text reuses it, which is why the capacity and the number
        // of valid entries are kept apart.
        if (nLength > m_nExtentsSize)
        {
            FreeExtents();
            m_pExtents = static_cast<int*>(QKVMarkupAllocateBlock(nLength * sizeof(int)));
            m_nExtentsSize = nLength;
        }
        if (pDC->GetTextExtents(lpszText, nLength, m_pExtents))
        {
            m_lpszExtentsText = lpszText;
            m_nExtents = nLength;
            // The height of a space serves for each piece of the run, so empty pieces are as high
            // as those with text.
            m_nLineHeight = pDC->GetTextExtent(L" ", 1).cy;
        }
    }
}

// Relies on PrepareFont having been called for the present font and text. Pieces measured from the
// shared table add up to the width of the whole text, which separate measurements need not do.
void CQKVMarkupRun::MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext* pDC, MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd)
{
    sz.cx = sz.cy = 0;
    if (nStart == QKV_MARKUP_TEXTPOS_NONE || nEnd == QKV_MARKUP_TEXTPOS_NONE || nEnd == QKV_MARKUP_TEXTPOS_END)
        return;
    pDC->SetFont(m_pFont);
    // A table taken from another string must not be used, since the indexes below are computed as
    // distances from its address.
    if (m_lpszExtentsText && m_lpszExtentsText == GetText())
    {
        // From the prefix widths of the whole text.
        INT_PTR i = (nStart - (MARKUP_TEXTPOS)m_lpszExtentsText) / (MARKUP_TEXTPOS)sizeof(WCHAR);
        INT_PTR j = (nEnd - (MARKUP_TEXTPOS)m_lpszExtentsText) / (MARKUP_TEXTPOS)sizeof(WCHAR);
        if (0 <= i && i <= j && j <= m_nExtents)
        {
            // Entry k holds the width of the first k+1 characters. With entries 7, 13, 21, 28 the
            // piece from character 1 up to 3 is 21 - 7 = 14 wide; an empty piece has i equal to j
            // and gets width 0 with the normal height.
            sz.cx = (j > 0 ? m_pExtents[j - 1] : 0) - (i > 0 ? m_pExtents[i - 1] : 0);
            sz.cy = m_nLineHeight;
            return;
        }
    }
    // Without a table an empty piece still takes the height of a space, so that an empty line does
    // not collapse.
    if (nStart == nEnd)
    {
        sz = pDC->GetTextExtent(L" ", 1);
        sz.cx = 0;
        return;
    }
    sz = pDC->GetTextExtent((LPCWSTR)nStart, (int)((nEnd - nStart) / (MARKUP_TEXTPOS)sizeof(WCHAR)));
}

// Draws one piece of a run's text in its font. Only the characters that meet the clip box are given to
// GDI, each placed where the layout measured it, so a part drawn alone matches the whole.
void CQKVMarkupRun::RenderPiece(CQKVMarkupDrawingContext* pDC, int nLeft, int nTop, int nRight, int nBottom,
                                MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd)
{
    if (nStart == QKV_MARKUP_TEXTPOS_NONE || nEnd == QKV_MARKUP_TEXTPOS_NONE || nEnd == QKV_MARKUP_TEXTPOS_END ||
        nStart == nEnd)
        return;
    pDC->SetFont(m_pFont);
    RECT rc = {nLeft, nTop, nRight, nBottom};
    LPCWSTR lpszText = (LPCWSTR)nStart;
    INT_PTR nCount = (INT_PTR)((nEnd - nStart) / (MARKUP_TEXTPOS)sizeof(WCHAR));
    // Stays NULL when no width table fits; the text is then drawn whole, without measured
    // advances.
    const int* pnDx = NULL;
    // Pieces of up to 128 characters avoid a heap allocation. Both buffers are declared out here
    // because the drawing call at the end still reads them through pnDx.
    int dxBuffer[128];
    std::vector<int> dxLong;
    if (m_lpszExtentsText && m_lpszExtentsText == GetText())
    {
        // Only the characters that meet the clip box (and one more on each side, for glyphs that reach past
        // their cells) are drawn: GDI rasterizes every glyph it is given, also those it then clips away.
        // They are placed where the layout measured them, so a part drawn alone matches the whole.
        INT_PTR iFirst = (INT_PTR)((nStart - (MARKUP_TEXTPOS)m_lpszExtentsText) / (MARKUP_TEXTPOS)sizeof(WCHAR));
        INT_PTR iEnd = iFirst + nCount;
        if (0 <= iFirst && iEnd <= m_nExtents)
        {
            const RECT& rcClip = pDC->GetClipBox();
            // Measured from the piece's own first character, which sits at nLeft. With entries 7,
            // 13, 21, 28, iFirst 1 and nLeft 100, characters 1, 2 and 3 start at 100, 106 and 114,
            // and Left(4) = 121 is the end. The 64-bit sum keeps large coordinates from
            // overflowing.
            auto Left = [&](INT_PTR i) {   // the left edge of character i
                return (long long)nLeft + (i > 0 ? m_pExtents[i - 1] : 0) - (iFirst > 0 ? m_pExtents[iFirst - 1] : 0);
            };
            INT_PTR iFrom = iFirst, iTo = iEnd;
            // Drops a character only if the one after it also ends left of the clip box, which
            // keeps one spare character. In the example above with the clip starting at 114,
            // character 1 goes because character 2 ends at 114; character 2 stays because
            // character 3 ends at 121.
            while (iFrom + 1 < iTo && Left(iFrom + 2) <= rcClip.left)
                iFrom++;
            // The mirror image: the last character goes only if the one before it already starts
            // at or beyond the right edge. With the clip ending at 106, character 3 goes and
            // character 2 stays as the spare. At least one character remains.
            while (iTo - 1 > iFrom && Left(iTo - 2) >= rcClip.right)
                iTo--;
            // The rectangle has to move right by the width of the skipped characters, or the rest
            // would be drawn too far left.
            rc.left = (LONG)Left(iFrom);
            lpszText += iFrom - iFirst;
            nCount = iTo - iFrom;
            int* pnAdvances = dxBuffer;
            if (nCount > (INT_PTR)_countof(dxBuffer))
            {
                dxLong.resize((size_t)nCount);
                pnAdvances = dxLong.data();
            }
            // Each advance is the distance between two neighbouring left edges, 6, 8 and 7 in the
            // example, so rounding cannot build up along the piece.
            for (INT_PTR i = 0; i < nCount; i++)
                pnAdvances[i] = (int)(Left(iFrom + i + 1) - Left(iFrom + i));
            pnDx = pnAdvances;
        }
    }
    pDC->DrawTextLine(lpszText, (int)nCount, &rc, pnDx);
}

// A line break is a run whose only character is a newline; the layout recognizes it through
// IsLineBreak like a newline in ordinary text.
CQKVMarkupLineBreak::CQKVMarkupLineBreak()
{
    SetText(L"\n");
}

// ---------------------------------------------------------------------------------------------
// Spans

CQKVMarkupSpan::CQKVMarkupSpan() : m_pInlines(new CQKVMarkupInlineCollection())
{
    // GetNextInline climbs out of the span through this link, and inherited text properties reach
    // the children along it.
    m_pInlines->SetLogicalParent(this);
}

CQKVMarkupSpan::~CQKVMarkupSpan()
{
    // The link is cut before the release, as the collection may live on through another reference
    // and must not point to a destroyed span.
    m_pInlines->SetLogicalParent(NULL);
    m_pInlines->Release();
}

// Descends to the first leaf at any depth. An empty span returns itself, so a walk still has an
// inline from which to go on.
CQKVMarkupInline* CQKVMarkupSpan::GetFirstInline()
{
    CQKVMarkupInline* pFirst = m_pInlines->GetInline(0);
    return pFirst ? pFirst->GetFirstInline() : this;
}

void CQKVMarkupSpan::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    m_pInlines->SetContentObject(pBuilder, pContent);
}

BOOL CQKVMarkupSpan::HasContentObject() const
{
    return m_pInlines->HasContentObject();
}

CQKVMarkupBold::CQKVMarkupBold()
{
    // Set on the span alone; the property inherits, so the runs below take it up when they build
    // their fonts. Italic and underline work the same way.
    SetInitialValue(m_pFontWeightProperty, QKVMarkupCreateEnumValue(FW_BOLD));
}

CQKVMarkupItalic::CQKVMarkupItalic()
{
    SetInitialValue(m_pFontStyleProperty, QKVMarkupCreateEnumValue(1));
}

CQKVMarkupUnderline::CQKVMarkupUnderline()
{
    SetInitialValue(m_pTextDecorationsProperty, QKVMarkupCreateEnumValue(1));
}

// ---------------------------------------------------------------------------------------------
// Hyperlink

void AFX_CDECL CQKVMarkupHyperlink::RegisterMarkupClass()
{
    // The three types must be initialized first, because the code below uses their static event
    // and properties.
    CQKVMarkupButtonBase::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupTrigger::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupStyle::GetMarkupType()->EnsureStaticInit();
    m_pClickEvent = CQKVMarkupButtonBase::m_pClickEvent->AddOwner(GetMarkupType());

    // The look of every hyperlink: underlined blue with the hand cursor, red while the mouse is over it.
    CQKVMarkupStyle* pStyle = new CQKVMarkupStyle();
    CQKVMarkupSetterColection* pSetters = pStyle->GetSetters();
    pSetters->Add(new CQKVMarkupSetter(m_pTextDecorationsProperty, QKVMarkupCreateEnumValue(1)));
    pSetters->Add(new CQKVMarkupSetter(m_pForegroundProperty, new CQKVMarkupSolidColorBrush(RGB(0, 0, 255))));
    pSetters->Add(new CQKVMarkupSetter(m_pCursorProperty, new CQKVMarkupInt(32649)));
    // While the mouse is over the link this replaces the blue foreground set above;
    // OnPropertyChanged evaluates the triggers when a property changes.
    CQKVMarkupTrigger* pTrigger = new CQKVMarkupTrigger(m_pIsMouseOverProperty, QKVMarkupTrueValue());
    pTrigger->EnsureSetters()->Add(new CQKVMarkupSetter(m_pForegroundProperty, new CQKVMarkupSolidColorBrush(RGB(255, 0, 0))));
    CQKVMarkupTriggerCollection* pTriggers = new CQKVMarkupTriggerCollection();
    pTriggers->Add(pTrigger);
    pStyle->SetValue(CQKVMarkupStyle::m_pTriggersProperty, pTriggers);
    // Set on the type, so one style object serves all hyperlinks and no instance has to build its
    // own.
    GetMarkupType()->SetDefaultStyle(pStyle);
}

CQKVMarkupHyperlink::CQKVMarkupHyperlink() : m_bPressed(FALSE)
{
}

// Only notes the press; the click is raised on release.
void CQKVMarkupHyperlink::OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs)
{
    m_bPressed = TRUE;
    pArgs->m_bHandled = TRUE;
}

// A release without a press noted here is left unhandled, so dragging onto the link from elsewhere
// does not click it. The flag is cleared before OnClick so that a handler that causes further
// mouse events finds the press already used up.
void CQKVMarkupHyperlink::OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs)
{
    if (!m_bPressed)
        return;
    m_bPressed = FALSE;
    OnClick();
    pArgs->m_bHandled = TRUE;
}

void CQKVMarkupHyperlink::OnClick()
{
    CQKVMarkupRoutedEventArgs* pArgs = new CQKVMarkupRoutedEventArgs(m_pClickEvent, this);
    RaiseEvent(pArgs);
    pArgs->Release();
}

// ---------------------------------------------------------------------------------------------
// UI container

CQKVMarkupInlineUIContainer::CQKVMarkupInlineUIContainer() : m_pChild(NULL)
{
}

CQKVMarkupInlineUIContainer::~CQKVMarkupInlineUIContainer()
{
    SetChild(NULL);
}

// Adds no reference: the container takes over the caller's and releases it when the child is
// replaced or the container is destroyed. The old child's parent link is cleared only if it still
// points here, as the child may have been given another parent meanwhile.
void CQKVMarkupInlineUIContainer::SetChild(CQKVMarkupUIElement* pChild)
{
    if (m_pChild)
    {
        if (m_pChild->GetLogicalParent() == this)
            m_pChild->SetLogicalParent(NULL);
        m_pChild->Release();
    }
    m_pChild = pChild;
    if (m_pChild)
        m_pChild->SetLogicalParent(this);
}

CQKVMarkupObject* CQKVMarkupInlineUIContainer::GetLogicalChild(int nIndex) const
{
    return nIndex == 0 ? m_pChild : NULL;
}

void CQKVMarkupInlineUIContainer::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    // Unlike the inline collection, the container takes UI elements only, and a string is refused.
    // The cast below relies on the exception.
    if (pContent == NULL || !pContent->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
    {
        CQKVMarkupBuilder::ThrowBuilderException(c_szCannotAdd, pContent ? pContent->GetType()->GetClassName() : L"",
                                                 GetType()->GetClassName(), L"CQKVMarkupUIElement");
    }
    SetChild(static_cast<CQKVMarkupUIElement*>(pContent));
}

// Falls back to the container, so a point that misses the child still yields an input element.
CQKVMarkupInputElement* CQKVMarkupInlineUIContainer::InputHitTest(int x, int y)
{
    CQKVMarkupInputElement* pHit = m_pChild ? m_pChild->InputHitTest(x, y) : NULL;
    return pHit ? pHit : this;
}

// The child occupies the range from 0 to 1, as if it were a single character; without a child
// there is nothing to read.
MARKUP_TEXTPOS CQKVMarkupInlineUIContainer::GetFirstPosition()
{
    return m_pChild ? 0 : QKV_MARKUP_TEXTPOS_END;
}

// With a child, the calls return 0, then 1, then END.
MARKUP_TEXTPOS CQKVMarkupInlineUIContainer::GetNextPosition(MARKUP_TEXTPOS& nPosition)
{
    MARKUP_TEXTPOS nResult = nPosition;
    nPosition = nPosition == 0 ? 1 : QKV_MARKUP_TEXTPOS_END;
    return nResult;
}

// A break on both sides lets a line wrap directly before or after the element, even with no space
// in the text around it.
BOOL CQKVMarkupInlineUIContainer::IsWordBreak(MARKUP_TEXTPOS nPosition)
{
    return nPosition == 0 || nPosition == 1;
}

void CQKVMarkupInlineUIContainer::ArrangePiece(int nLeft, int nTop, int nRight, int nBottom, MARKUP_TEXTPOS nStart,
                                               MARKUP_TEXTPOS)
{
    // Only the piece starting at 0 holds the child. An empty piece starting at 1 must not arrange
    // it a second time, and measuring and rendering make the same test.
    if (m_pChild && nStart == 0)
    {
        RECT rc = {nLeft, nTop, nRight, nBottom};
        m_pChild->Arrange(rc);
    }
}

void CQKVMarkupInlineUIContainer::MeasurePiece(SIZE& sz, CQKVMarkupDrawingContext* pDC, MARKUP_TEXTPOS nStart,
                                               MARKUP_TEXTPOS)
{
    sz.cx = sz.cy = 0;
    if (m_pChild && nStart == 0)
    {
        // The bounds are meant to be larger than any line, so that the child reports its natural
        // size; fitting it into the line is left to the text block. Measure has to come before
        // GetDesiredSize.
        m_pChild->Measure(pDC, 32000, 32000);
        sz = m_pChild->GetDesiredSize();
    }
}

void CQKVMarkupInlineUIContainer::RenderPiece(CQKVMarkupDrawingContext* pDC, int, int, int, int,
                                              MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS)
{
    // The coordinates are ignored because the child draws itself where ArrangePiece has placed it.
    if (m_pChild && nStart == 0)
        m_pChild->Render(pDC);
}
