/*
 * Lays out, draws and hit-tests a block of text made of inlines. Measuring breaks the inlines into
 * a linked list of lines, each owning its pieces, where a piece is a range of positions in one
 * inline. While lines are built, text goes from the current piece to a pending queue and from
 * there onto the line, so words that cross inlines stay together. Arranging adds offsets for
 * padding and alignment, and drawing and hit testing read the resulting rectangles, so the order
 * is measure, arrange, render.
 */
#include "markup/QKVMarkupTextBlock.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>

// These stay NULL until RegisterMarkupClass runs. The first eight are then the text element's own
// property objects; the rest belong to this class.
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontSizeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontWeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontFamilyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextDecorationsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontQualityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextWrappingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextTrimmingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextProperty = NULL;

namespace
{
// ArrangeOverride compares these numbers with the value of the inline's baseline alignment
// property, so they must match what that property stores.
enum BaselineAlignment
{
    baselineTop = 0,
    baselineCenter = 1,
    baselineBottom = 2,
    baselineBaseline = 3,
    baselineTextTop = 4,
    baselineTextBottom = 5,
    baselineSubscript = 6,
    baselineSuperscript = 7,
};

// Whether position nPosition lies after nLimit in the same inline (both real positions).
BOOL IsBeyond(MARKUP_TEXTPOS nPosition, MARKUP_TEXTPOS nLimit)
{
    // The end marker counts as beyond any limit, so it is tested by itself and not by its numeric
    // order.
    return nPosition == QKV_MARKUP_TEXTPOS_END || nPosition > nLimit;
}

// Grows a prefix of the range [nStart, nEnd) of the inline from nFrom, one position at a time, while it
// is at most cxLimit wide; answers where it stopped. With pnWordBreak, every word break reached on the
// way is stored there.
MARKUP_TEXTPOS GrowWhileFits(CQKVMarkupInline* pInline, MARKUP_TEXTPOS nStart, MARKUP_TEXTPOS nEnd,
                             MARKUP_TEXTPOS nFrom, long long cxLimit, CQKVMarkupDrawingContext* pDC,
                             MARKUP_TEXTPOS* pnWordBreak)
{
    // The prefix is measured from nStart each time instead of adding up character widths, because
    // the width of a text need not be the sum of its parts. nFrom itself is not measured: a caller
    // that passes a position after nStart gets at least that much back, however narrow the limit.
    for (;;)
    {
        MARKUP_TEXTPOS nNext = nFrom;
        pInline->GetNextPosition(nNext);
        if (IsBeyond(nNext, nEnd))
            return nFrom;
        SIZE sz = {0, 0};
        pInline->MeasurePiece(sz, pDC, nStart, nNext);
        if (sz.cx > cxLimit)
            return nFrom;
        nFrom = nNext;
        // Recorded only after the width test, so the stored break is the last one that still fits.
        // The variable is left alone when no break is reached.
        if (pnWordBreak && pInline->IsWordBreak(nNext))
            *pnWordBreak = nNext;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Lines and pieces

CQKVMarkupTextBlock::CLinePiece::CLinePiece(CQKVMarkupInline* pInlineIn, MARKUP_TEXTPOS nStartIn, MARKUP_TEXTPOS nEndIn)
    : pInline(pInlineIn), nStart(nStartIn), nEnd(nEndIn), x(0), y(0), xOffset(0), yOffset(0), pLine(NULL), cx(0),
      cy(0), nDescent(0), pNext(NULL), bBreakStart(FALSE)
{
    // The piece keeps its inline alive. The runs made in AddEmptyPiece and TrimLine are released
    // there, which leaves the piece's reference to hold them.
    pInline->AddRef();
}

CQKVMarkupTextBlock::CLinePiece::~CLinePiece()
{
    pInline->Release();
}

// Has to be called again whenever nStart or nEnd changes, since cx, cy and nDescent are stored and
// not derived. The inline's font is prepared before the first call.
void CQKVMarkupTextBlock::CLinePiece::Measure(CQKVMarkupDrawingContext* pDC)
{
    SIZE sz = {0, 0};
    pInline->MeasurePiece(sz, pDC, nStart, nEnd);
    cx = sz.cx;
    cy = sz.cy;
    nDescent = pInline->GetDescent();
}

// x and y are fixed while lines are built and are relative to the text area; the offsets come from
// ArrangeOverride and add padding, alignment and the vertical shift. Before arrangement the
// offsets are zero.
RECT CQKVMarkupTextBlock::CLinePiece::GetRect() const
{
    RECT rc = {x + xOffset, y + yOffset, x + xOffset + cx, y + yOffset + cy};
    return rc;
}

// bWrapped stays FALSE for a line ended by a line feed or by the end of the text; ArrangeOverride
// justifies only lines where it is TRUE.
CQKVMarkupTextBlock::CLine::CLine()
    : pFirstPiece(NULL), pLastPiece(NULL), cx(0), cy(0), nDescent(0), pNext(NULL), bWrapped(FALSE)
{
}

// A line owns its pieces, but not the line after it: DeleteLines walks that chain.
CQKVMarkupTextBlock::CLine::~CLine()
{
    while (pFirstPiece)
    {
        CLinePiece* pPiece = pFirstPiece;
        pFirstPiece = pPiece->pNext;
        delete pPiece;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration, life, content

void AFX_CDECL CQKVMarkupTextBlock::RegisterMarkupClass()
{
    // The same property objects as the text element's, so values set here are inherited by the inlines.
    CQKVMarkupTextElement::GetMarkupType()->EnsureStaticInit();
    m_pBackgroundProperty = CQKVMarkupTextElement::m_pBackgroundProperty->AddOwner(GetMarkupType());
    m_pForegroundProperty = CQKVMarkupTextElement::m_pForegroundProperty->AddOwner(GetMarkupType());
    m_pFontSizeProperty = CQKVMarkupTextElement::m_pFontSizeProperty->AddOwner(GetMarkupType());
    m_pFontWeightProperty = CQKVMarkupTextElement::m_pFontWeightProperty->AddOwner(GetMarkupType());
    m_pFontFamilyProperty = CQKVMarkupTextElement::m_pFontFamilyProperty->AddOwner(GetMarkupType());
    m_pFontStyleProperty = CQKVMarkupTextElement::m_pFontStyleProperty->AddOwner(GetMarkupType());
    m_pTextDecorationsProperty = CQKVMarkupTextElement::m_pTextDecorationsProperty->AddOwner(GetMarkupType());
    m_pFontQualityProperty = CQKVMarkupTextElement::m_pFontQualityProperty->AddOwner(GetMarkupType());

    // The enum properties have NULL as default value; GetEnumValue supplies the fallback that its
    // caller names.
    m_pTextWrappingProperty = CQKVMarkupDependencyProperty::Register(
        L"TextWrapping", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextWrapping, qkvMarkupPropertyAffectsMeasure));
    m_pTextTrimmingProperty = CQKVMarkupDependencyProperty::Register(
        L"TextTrimming", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextTrimming, qkvMarkupPropertyAffectsMeasure));
    m_pTextAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"TextAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextAlignment, qkvMarkupPropertyAffectsArrange));
    m_pPaddingProperty = CQKVMarkupDependencyProperty::Register(
        L"Padding", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pTextProperty =
        CQKVMarkupDependencyProperty::Register(L"Text", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}

// -1 marks the line cache as invalid, so the first BuildLines does the work. The inlines get this
// block as logical parent.
CQKVMarkupTextBlock::CQKVMarkupTextBlock()
    : m_pInlines(new CQKVMarkupInlineCollection()), m_pFirstLine(NULL), m_pLastLine(NULL), m_nCachedWidth(-1)
{
    m_pInlines->SetLogicalParent(this);
    m_szText.cx = m_szText.cy = 0;
}

// The lines go first because their pieces hold references to inlines. The collection's parent is
// cleared before the release, so that it does not point to a destroyed block if someone else still
// holds it.
CQKVMarkupTextBlock::~CQKVMarkupTextBlock()
{
    DeleteLines();
    m_pInlines->RemoveAll();
    m_pInlines->SetLogicalParent(NULL);
    m_pInlines->Release();
}

// Walks the list, so the cost grows with the number of lines; answers 0 before the first build.
int CQKVMarkupTextBlock::GetLineCount() const
{
    int nCount = 0;
    for (const CLine* pLine = m_pFirstLine; pLine; pLine = pLine->pNext)
        nCount++;
    return nCount;
}

void CQKVMarkupTextBlock::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    m_pInlines->SetContentObject(pBuilder, pContent);
}

BOOL CQKVMarkupTextBlock::HasContentObject() const
{
    return m_pInlines->HasContentObject();
}

// A new "Text" value replaces all inlines, including those given as content, by one run. A NULL
// value still leaves a run, without text set.
void CQKVMarkupTextBlock::OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                            CQKVMarkupObject* pNewValue)
{
    if (pProperty == m_pTextProperty)
    {
        m_pInlines->RemoveAll();
        CQKVMarkupRun* pRun = CreateTemporaryRun(NULL);
        // CreateTemporaryRun made this block the parent; that is undone so that the run enters the
        // collection without one.
        pRun->SetLogicalParent(NULL);
        if (pNewValue)
        {
            // SetText takes over a reference, while pNewValue is only borrowed here, hence the
            // extra one.
            pNewValue->AddRef();
            pRun->SetText(static_cast<CQKVMarkupString*>(pNewValue));
        }
        m_pInlines->Add(pRun);
    }
    CQKVMarkupFrameworkElement::OnPropertyChanged(pProperty, pOldValue, pNewValue);
}

// Never answers NULL: a missing value becomes a shared zero thickness, so callers can read the
// sides directly.
const CQKVMarkupThickness* CQKVMarkupTextBlock::GetPadding() const
{
    static const CQKVMarkupThickness s_zero;
    const CQKVMarkupThickness* pPadding = static_cast<const CQKVMarkupThickness*>(GetValue(m_pPaddingProperty));
    return pPadding ? pPadding : &s_zero;
}

// nDefault stands in for a property without a value, such as wrapNone for the wrapping.
int CQKVMarkupTextBlock::GetEnumValue(CQKVMarkupDependencyProperty* pProperty, int nDefault) const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(pProperty));
    return pValue ? pValue->GetValue() : nDefault;
}

// The caller owns the returned reference. With this block as logical parent the run takes its
// inherited font values from it, which is why an ellipsis or a blank line matches the block's
// text. A block without a context creates the run directly from its type.
CQKVMarkupRun* CQKVMarkupTextBlock::CreateTemporaryRun(LPCWSTR lpszText)
{
    CQKVMarkupRun* pRun = static_cast<CQKVMarkupRun*>(
        m_pMarkupContext ? m_pMarkupContext->CreateMarkupObject(CQKVMarkupRun::GetMarkupType())
                         : CQKVMarkupRun::GetMarkupType()->CreateObject());
    pRun->SetLogicalParent(this);
    if (lpszText)
        pRun->SetText(lpszText);
    return pRun;
}

// ---------------------------------------------------------------------------------------------
// Line building

void CQKVMarkupTextBlock::DeleteLines()
{
    while (m_pFirstLine)
    {
        CLine* pLine = m_pFirstLine;
        m_pFirstLine = pLine->pNext;
        delete pLine;
    }
    m_pLastLine = NULL;
}

// Drops the cached width so that the next BuildLines starts afresh even for the same width. The
// old lines stay in place until then.
void CQKVMarkupTextBlock::UpdateLayout(CQKVMarkupDrawingContext* pDC)
{
    m_nCachedWidth = -1;
    CQKVMarkupFrameworkElement::UpdateLayout(pDC);
}

// Padding is summed in 64 bits and the text width clamped to 0..INT_MAX, so neither large padding
// nor an unlimited width overflows. With padding 10 + 10, an available width of 100 leaves 80 for
// text, and 15 leaves 0, not -5.
SIZE CQKVMarkupTextBlock::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int)
{
    const CQKVMarkupThickness* pPadding = GetPadding();
    long long nPaddingH = (long long)pPadding->left + pPadding->right;
    long long nPaddingV = (long long)pPadding->top + pPadding->bottom;
    BuildLines(pDC, (int)std::max(0LL, std::min((long long)cxAvailable - nPaddingH, (long long)INT_MAX)));
    SIZE sz = {QKVMarkupAddSaturated(nPaddingH, m_szText.cx), QKVMarkupAddSaturated(nPaddingV, m_szText.cy)};
    return sz;
}

// Breaks the block's inlines into lines for a width, with wrapping, trimming or justification as set.
// The result is cached: the same width, or any width when neither wrapping nor trimming applies, reuses it.
void CQKVMarkupTextBlock::BuildLines(CQKVMarkupDrawingContext* pDC, int cxWidth)
{
    CLineBuilder b;
    b.nWrapping = GetEnumValue(m_pTextWrappingProperty, wrapNone);
    // Wrapping wins over trimming: once the text may wrap, the trimming value is ignored.
    b.nTrimming = b.nWrapping != wrapNone ? trimNone : GetEnumValue(m_pTextTrimmingProperty, trimNone);
    // Justified text is built with its words as separate pieces, since ArrangeOverride can widen
    // gaps only between pieces.
    b.bJustify = b.nWrapping != wrapNone && GetEnumValue(m_pTextAlignmentProperty, textLeft) == textJustify;

    if (!pDC->IsLayoutCacheDisabled() && m_nCachedWidth != -1 &&
        (cxWidth == m_nCachedWidth || (b.nWrapping == wrapNone && b.nTrimming == trimNone)))
        return;

    m_nCachedWidth = cxWidth;
    DeleteLines();
    b.x = 0;
    b.nTotalHeight = 0;
    b.nWidest = 0;
    b.pLine = new CLine();
    b.pCurrent = NULL;
    b.pPendingFirst = b.pPendingLast = NULL;
    b.pDC = pDC;

    CQKVMarkupInline* pFirst = m_pInlines->GetInline(0);
    pFirst = pFirst ? pFirst->GetFirstInline() : NULL;
    // A block without inlines still gets one line, with a height from the block's font.
    if (pFirst == NULL)
        AddEmptyPiece(b);
    for (CQKVMarkupInline* pInline = pFirst; pInline; pInline = pInline->GetNextInline())
    {
        // The font is prepared before any piece of this inline is measured below.
        pInline->PrepareFont(pDC);
        MARKUP_TEXTPOS nPosition = pInline->GetFirstPosition();
        b.pCurrent = new CLinePiece(pInline, nPosition, nPosition);
        // The current piece always ends at the position being looked at. At a word break it is
        // flushed; otherwise it grows on. Text that reaches the end of the inline without a break
        // is only queued, so a word whose halves lie in two inlines is still pending when the next
        // break decides whether it fits.
        while (nPosition != QKV_MARKUP_TEXTPOS_END)
        {
            b.pCurrent->nEnd = nPosition;
            // A break at the very start of an inline finds the current piece empty; the flush then
            // moves just what earlier inlines left pending.
            if (b.nWrapping != wrapNone && pInline->IsWordBreak(nPosition))
            {
                b.pCurrent->Measure(pDC);
                FlushPieces(b, cxWidth);
            }
            if (pInline->IsLineBreak(nPosition))
            {
                b.pCurrent->Measure(pDC);
                FlushPieces(b, cxWidth);
                // A line feed on a line without pieces needs an empty piece, because EndLine
                // ignores a line that has none and the blank line would vanish.
                if (b.pLine->pFirstPiece == NULL)
                {
                    AddEmptyPiece(b);
                    FlushPieces(b, cxWidth);
                }
                EndLine(b, cxWidth);
                // Steps over the line break itself and starts the next piece behind it, so the
                // break belongs to no piece.
                pInline->GetNextPosition(nPosition);
                delete b.pCurrent;
                b.pCurrent = new CLinePiece(pInline, nPosition, nPosition);
                // The mark keeps this piece even if it remains empty. A text that ends with a line
                // feed thus gets a last, empty line.
                b.pCurrent->bBreakStart = TRUE;
                continue;
            }
            pInline->GetNextPosition(nPosition);
        }
        if (b.pCurrent->IsEmpty() && !b.pCurrent->bBreakStart)
            delete b.pCurrent;
        else
        {
            b.pCurrent->Measure(pDC);
            // Queued and not flushed: the next inline may continue the same word.
            QueuePending(b, b.pCurrent);
        }
        b.pCurrent = NULL;
    }
    FlushPieces(b, cxWidth);
    EndLine(b, cxWidth);
    delete b.pLine;   // the empty line after the last
    // With the cache disabled the width is forgotten again, so that a later call cannot reuse
    // these lines.
    if (pDC->IsLayoutCacheDisabled())
        m_nCachedWidth = -1;
    m_szText.cx = b.nWidest;
    m_szText.cy = b.nTotalHeight;
}

// Takes ownership of the piece. It must already be measured, as FlushPieces adds up the widths of
// the queue.
void CQKVMarkupTextBlock::QueuePending(CLineBuilder& b, CLinePiece* pPiece)
{
    pPiece->pNext = NULL;
    if (b.pPendingLast)
        b.pPendingLast->pNext = pPiece;
    else
        b.pPendingFirst = pPiece;
    b.pPendingLast = pPiece;
}

// y is the top of the line, because EndLine adds the line's height to the total only after its
// pieces are placed. The line owns the piece from here on.
void CQKVMarkupTextBlock::AppendPiece(CLineBuilder& b, CLinePiece* pPiece)
{
    pPiece->x = b.x;
    pPiece->y = b.nTotalHeight;
    pPiece->pLine = b.pLine;
    pPiece->pNext = NULL;
    if (b.pLine->pLastPiece)
        b.pLine->pLastPiece->pNext = pPiece;
    else
        b.pLine->pFirstPiece = pPiece;
    b.pLine->pLastPiece = pPiece;
    b.x = QKVMarkupAddSaturated(b.x, pPiece->cx);
}

// Moves the pieces gathered since the last break opportunity onto the line: when wrapping and they do not
// fit, the line ends first, and a piece still too wide is split after the longest part that fits (at least
// one character). Blanks that would begin a line after the first are dropped, and pieces of one run that meet
// are merged so a line keeps few pieces.
void CQKVMarkupTextBlock::FlushPieces(CLineBuilder& b, int cxWidth)
{
    // The current piece joins the queue and an empty one continues at its end, so the scan in
    // BuildLines can go on growing it. The new piece carries no break mark.
    if (b.pCurrent && (!b.pCurrent->IsEmpty() || b.pCurrent->bBreakStart))
    {
        CLinePiece* pPiece = b.pCurrent;
        QueuePending(b, pPiece);
        b.pCurrent = new CLinePiece(pPiece->pInline, pPiece->nEnd, pPiece->nEnd);
    }
    // The whole queue is weighed at once, since there is no break opportunity inside it. With a
    // width of 100, 80 used and pending pieces of 20 and 10, the sum is 110 and all of them go to
    // the next line. A line that is still empty is not ended, as this would gain no room.
    if (b.nWrapping != wrapNone && b.x > 0)
    {
        long long nPending = 0;
        for (CLinePiece* p = b.pPendingFirst; p; p = p->pNext)
            nPending += p->cx;
        if (b.x + nPending > cxWidth)
        {
            b.pLine->bWrapped = TRUE;
            EndLine(b, cxWidth);
        }
    }

    while (b.pPendingFirst)
    {
        CLinePiece* pPiece = b.pPendingFirst;
        b.pPendingFirst = pPiece->pNext;
        // Without this the queue's tail would point to a piece that now belongs to a line or is
        // deleted.
        if (b.pPendingFirst == NULL)
            b.pPendingLast = NULL;
        pPiece->pNext = NULL;
        CQKVMarkupInline* pInline = pPiece->pInline;

        // Blanks that would begin any line but the first are dropped (the indentation of markup text
        // after a line break, the blank where a line wrapped); the empty piece after a line feed stays.
        if (b.x == 0 && b.nTotalHeight > 0 && !pPiece->IsEmpty())
        {
            BOOL bDropped = FALSE;
            while (pPiece->nStart != pPiece->nEnd && pInline->IsWhiteSpace(pPiece->nStart))
            {
                pInline->GetNextPosition(pPiece->nStart);
                bDropped = TRUE;
            }
            if (pPiece->IsEmpty())
            {
                delete pPiece;
                continue;
            }
            // The range has shrunk, so the old width no longer holds.
            if (bDropped)
                pPiece->Measure(b.pDC);
        }

        // Only wrapWrap splits inside a piece; with any other value a piece that is too wide stays
        // whole and sticks out.
        if (b.nWrapping == wrapWrap && !pPiece->IsEmpty() && (long long)b.x + pPiece->cx > cxWidth)
        {
            // The longest prefix that fits, but at least one character.
            MARKUP_TEXTPOS nEnd = pPiece->nStart;
            // Taking one character unmeasured guarantees progress: with a width of 0 each line
            // gets one character, where otherwise the rest would never get shorter.
            pInline->GetNextPosition(nEnd);
            nEnd = GrowWhileFits(pInline, pPiece->nStart, pPiece->nEnd, nEnd, (long long)cxWidth - b.x, b.pDC, NULL);
            CLinePiece* pRest = NULL;
            if (nEnd != pPiece->nEnd && !IsBeyond(nEnd, pPiece->nEnd))
            {
                pRest = new CLinePiece(pInline, nEnd, pPiece->nEnd);
                pRest->Measure(b.pDC);
                pPiece->nEnd = nEnd;
            }
            pPiece->Measure(b.pDC);
            AppendPiece(b, pPiece);
            b.pLine->bWrapped = TRUE;
            EndLine(b, cxWidth);
            if (pRest)
            {
                // The rest goes back to the front of the queue, ahead of later text, and passes
                // through the same steps on the new line: leading blanks are dropped and it is
                // split again if needed.
                pRest->pNext = b.pPendingFirst;
                b.pPendingFirst = pRest;
                if (b.pPendingLast == NULL)
                    b.pPendingLast = pRest;
            }
            continue;
        }

        CLinePiece* pLast = b.pLine->pLastPiece;
        // Justified lines are not merged, because their words must stay apart. A piece that starts
        // after a line feed is kept as well.
        if (!b.bJustify && pLast && pLast->pInline == pInline && pLast->nEnd == pPiece->nStart && !pPiece->bBreakStart)
        {
            // Adjacent pieces of one inline become one text output.
            int cxOld = pLast->cx;
            pLast->nEnd = pPiece->nEnd;
            pLast->Measure(b.pDC);
            // Only the change in width is added. If the piece was 40 wide and the merged one
            // measures 70, the line advances by 30.
            b.x = QKVMarkupAddSaturated(b.x, (long long)pLast->cx - cxOld);
            delete pPiece;
            continue;
        }
        AppendPiece(b, pPiece);
    }
}

// Closes the current line, links it into the block and starts a new one. A line without pieces is
// left open and reused, so calling this twice in a row does no harm.
void CQKVMarkupTextBlock::EndLine(CLineBuilder& b, int cxWidth)
{
    CLine* pLine = b.pLine;
    if (pLine->pFirstPiece == NULL)
        return;
    // Trimming comes before the totals below, as it changes both the pieces and their widths.
    if (b.nTrimming != trimNone && b.x > cxWidth)
        TrimLine(b, cxWidth);

    // The height is the largest ascent plus the largest descent, which may come from different
    // pieces. Pieces of height 16 with descent 4 and height 20 with descent 3 have ascents 12 and
    // 17, so the line is 17 + 4 = 21 high, more than either piece.
    long long cx = 0;
    int nDescent = 0, nAscent = 0;
    for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
    {
        cx += p->cx;
        nDescent = std::max(nDescent, p->nDescent);
    }
    for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
        nAscent = std::max(nAscent, p->cy - p->nDescent);
    pLine->cx = QKVMarkupAddSaturated(cx, 0);
    pLine->nDescent = nDescent;
    pLine->cy = nDescent + nAscent;

    b.nWidest = std::max(b.nWidest, pLine->cx);
    b.x = 0;
    b.nTotalHeight = QKVMarkupAddSaturated(b.nTotalHeight, pLine->cy);
    if (m_pLastLine)
        m_pLastLine->pNext = pLine;
    else
        m_pFirstLine = pLine;
    m_pLastLine = pLine;
    b.pLine = new CLine();
}

// Queues a piece with an empty range on a blank run, so that a line without text has something to
// take its height from.
void CQKVMarkupTextBlock::AddEmptyPiece(CLineBuilder& b)
{
    CQKVMarkupRun* pRun = CreateTemporaryRun(L" ");
    MARKUP_TEXTPOS nFirst = pRun->GetFirstPosition();
    CLinePiece* pPiece = new CLinePiece(pRun, nFirst, nFirst);
    // The piece holds its own reference by now, so the run outlives this release.
    pRun->Release();
    pRun->PrepareFont(b.pDC);
    pPiece->Measure(b.pDC);
    QueuePending(b, pPiece);
}

// Cuts a line that is too wide and ends it with "...": keeps the pieces that fit beside the ellipsis,
// shortening the first that does not character by character.
void CQKVMarkupTextBlock::TrimLine(CLineBuilder& b, int cxWidth)
{
    CQKVMarkupRun* pRun = CreateTemporaryRun(L"...");
    MARKUP_TEXTPOS nStart = pRun->GetFirstPosition();
    // Positions in a run count bytes, so the three dots span three times the size of a WCHAR.
    CLinePiece* pEllipsis = new CLinePiece(pRun, nStart, nStart + 3 * (MARKUP_TEXTPOS)sizeof(WCHAR));
    pRun->Release();
    pRun->PrepareFont(b.pDC);
    pEllipsis->Measure(b.pDC);
    // May be negative when the ellipsis alone is wider than the line. Then nothing fits, the first
    // piece is cut to an empty range and the ellipsis remains.
    long long nLimit = (long long)cxWidth - pEllipsis->cx;

    CLine* pLine = b.pLine;
    long long c = 0;
    for (CLinePiece* pPiece = pLine->pFirstPiece; pPiece; pPiece = pPiece->pNext)
    {
        // With a width of 100 and an ellipsis of 12 the limit is 88. A first piece of 50 is kept;
        // a second of 60 would reach 110, so it is cut to what fits in the remaining 38.
        if (c + pPiece->cx <= nLimit)
        {
            c += pPiece->cx;
            continue;
        }
        // Words are cut at the last word break that fits, else before the whole piece when one came
        // before it; characters after the last one that fits.
        MARKUP_TEXTPOS nWordBreak = QKV_MARKUP_TEXTPOS_END;
        MARKUP_TEXTPOS nFits = GrowWhileFits(pPiece->pInline, pPiece->nStart, pPiece->nEnd, pPiece->nStart,
                                             nLimit - c, b.pDC, &nWordBreak);
        if (b.nTrimming == trimWordEllipsis && nWordBreak != QKV_MARKUP_TEXTPOS_END)
            pPiece->nEnd = nWordBreak;
        else if (b.nTrimming == trimWordEllipsis && c > 0)
            pPiece->nEnd = pPiece->nStart;
        else
            pPiece->nEnd = nFits;
        pPiece->Measure(b.pDC);
        c += pPiece->cx;
        // Everything after the cut piece is removed, even a narrow piece that could still fit, so
        // that the text ends at the ellipsis without a hole.
        while (pPiece->pNext)
        {
            CLinePiece* pDrop = pPiece->pNext;
            pPiece->pNext = pDrop->pNext;
            delete pDrop;
        }
        pLine->pLastPiece = pPiece;
        break;
    }

    // The ellipsis directly follows the kept text. Its y is the line's top, since EndLine has not
    // yet added this line's height.
    pEllipsis->x = QKVMarkupAddSaturated(c, 0);
    pEllipsis->y = b.nTotalHeight;
    pEllipsis->pLine = pLine;
    if (pLine->pLastPiece)
        pLine->pLastPiece->pNext = pEllipsis;
    else
        pLine->pFirstPiece = pEllipsis;
    pLine->pLastPiece = pEllipsis;
}

// ---------------------------------------------------------------------------------------------
// Arrangement, drawing, hit testing

// Places each line's pieces for the final width: aligned left, right or centred, or, for wrapped lines of
// justified text, with the free width spread over the gaps between words.
SIZE CQKVMarkupTextBlock::ArrangeOverride(int cxFinal, int cyFinal)
{
    const CQKVMarkupThickness* pPadding = GetPadding();
    int nAlignment = GetEnumValue(m_pTextAlignmentProperty, textLeft);
    for (CLine* pLine = m_pFirstLine; pLine; pLine = pLine->pNext)
    {
        long long nFree = (long long)cxFinal - pLine->cx - pPadding->right - pPadding->left;
        long long nOffset = nAlignment == textRight ? nFree : nAlignment == textCenter ? nFree / 2 : 0;
        BOOL bJustify = nAlignment == textJustify && pLine->bWrapped && (long long)cxFinal - pLine->cx > 0 &&
                        pLine->pFirstPiece != NULL;
        // Starts at -1 because n pieces have n - 1 gaps. Pieces that begin after a line feed are
        // not counted and get no extra space.
        int nGaps = -1;
        for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
            nGaps += !p->bBreakStart;
        BOOL bFirstSeen = FALSE;
        for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
        {
            p->xOffset = QKVMarkupAddSaturated(pPadding->left, nOffset);
            if (bJustify && !p->bBreakStart)
            {
                if (bFirstSeen && nGaps > 0 && nFree > 0)
                {
                    // Dividing what is left by the gaps that are left spreads the rounding. For 10
                    // free pixels and 3 gaps the extras are 3, 3 and 4, and the pieces are shifted
                    // by 0, 3, 6 and 10. With fewer pixels than gaps, the first gaps get one pixel
                    // each until none are left.
                    long long nExtra = std::max(1LL, nFree / nGaps);
                    p->xOffset = QKVMarkupAddSaturated(p->xOffset, nExtra);
                    // xOffset was already set from the old nOffset, so both are raised: one for
                    // this piece, the other for those after it.
                    nOffset += nExtra;
                    nFree -= nExtra;
                    nGaps--;
                }
                bFirstSeen = TRUE;
            }
            int nShift = 0;
            CQKVMarkupEnum* pBaseline =
                static_cast<CQKVMarkupEnum*>(p->pInline->GetValue(CQKVMarkupInline::m_pBaselineAlignmentProperty));
            // nShift is relative to a piece standing on the line's bottom edge, and negative
            // values raise it. An inline without a value is aligned on the baseline.
            switch (pBaseline ? pBaseline->GetValue() : baselineBaseline)
            {
            case baselineTop:
            case baselineTextTop:
                nShift = p->cy - pLine->cy;
                break;
            case baselineCenter:
                nShift = (p->cy - pLine->cy) / 2;
                break;
            case baselineBaseline:
                // Brings the baselines together. On the line of height 21 with descent 4, a piece
                // of height 20 with descent 3 gets -1 and starts at 0, one of height 16 with
                // descent 4 gets 0 and starts at 5; both have their baseline at 17.
                nShift = p->nDescent - pLine->nDescent;
                break;
            case baselineSubscript:
                // Puts the piece's baseline lower than the line's by half the line's descent, so 2
                // for a descent of 4.
                nShift = p->nDescent - pLine->nDescent / 2;
                break;
            case baselineSuperscript:
                nShift = pLine->nDescent / 2 + p->cy - p->nDescent - pLine->cy;
                break;
            default:   // bottom, text bottom and anything else
                break;
            }
            p->yOffset = pLine->cy + pPadding->top - p->cy + nShift;
            RECT rc = p->GetRect();
            p->pInline->ArrangePiece(rc.left, rc.top, rc.right, rc.bottom, p->nStart, p->nEnd);
        }
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// Draws the laid-out lines piece by piece, skipping pieces outside the clip: each inline's own background,
// then its text in its foreground (the context's default text colour when it has none) and decorations.
// The text colour is only set again when it changes from one piece to the next.
void CQKVMarkupTextBlock::OnRender(CQKVMarkupDrawingContext* pDC)
{
    CQKVMarkupBrush* pBackground = static_cast<CQKVMarkupBrush*>(GetValue(m_pBackgroundProperty));
    if (pBackground && m_szRenderSize.cx > 0 && m_szRenderSize.cy > 0)
        pDC->FillRectangle(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, pBackground);

    // One brush serves all pieces without a foreground, so comparing pointers is enough to see
    // that the colour has not changed.
    CQKVMarkupSolidColorBrush* pDefault =
        new CQKVMarkupSolidColorBrush(m_pMarkupContext ? m_pMarkupContext->GetDefaultTextColor() : RGB(0, 0, 0));
    CQKVMarkupBrush* pTextBrush = NULL;
    BOOL bTextColorSet = FALSE;
    RECT rcClip = pDC->GetClipBox();
    for (CLine* pLine = m_pFirstLine; pLine; pLine = pLine->pNext)
    {
        for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
        {
            RECT rc = p->GetRect(), rcMeet;
            // Pieces of zero width or height have an empty rectangle, which never intersects, so
            // they are skipped here too.
            if (!::IntersectRect(&rcMeet, &rc, &rcClip))
                continue;
            CQKVMarkupTextElement* pInline = p->pInline;
            CQKVMarkupBrush* pPieceBackground = pInline->GetBackground();
            // An inline that answers the block's own brush needs no fill, because the block's
            // background has already been painted with it.
            if (pPieceBackground && pPieceBackground != pBackground)
                pDC->FillRectangle(rc.left, rc.top, rc.right, rc.bottom, pPieceBackground);
            CQKVMarkupBrush* pForeground = pInline->GetForeground();
            if (pForeground == NULL)
                pForeground = pDefault;
            if (!bTextColorSet || pForeground != pTextBrush)
            {
                pDC->SetTextColor(pForeground);
                pTextBrush = pForeground;
                bTextColorSet = TRUE;
            }
            p->pInline->RenderPiece(pDC, rc.left, rc.top, rc.right, rc.bottom, p->nStart, p->nEnd);
            // Drawn after the text, so the bar lies on top of it.
            RenderDecorations(pDC, p, rc, pDefault);
        }
    }
    // The colour set last may be pDefault, so it is taken out of the context before the brush is
    // released.
    pDC->SetTextColor(NULL);
    pDefault->Release();
}

void CQKVMarkupTextBlock::RenderDecorations(CQKVMarkupDrawingContext* pDC, const CLinePiece* pPiece, const RECT& rc,
                                            CQKVMarkupBrush* pDefaultBrush)
{
    CQKVMarkupInline* pInline = pPiece->pInline;
    CQKVMarkupEnum* pDecorations =
        static_cast<CQKVMarkupEnum*>(pInline->GetValue(CQKVMarkupTextElement::m_pTextDecorationsProperty));
    int nDecoration = pDecorations ? pDecorations->GetValue() : 0;
    // Only the values 1 (below the baseline) and 2 (through the text) draw a bar.
    if ((nDecoration != 1 && nDecoration != 2) || rc.right <= rc.left)
        return;
    const CLine* pLine = pPiece->pLine;
    int nDescent = pLine ? pLine->nDescent : 0;
    int nLineHeight = pLine ? pLine->cy : 0;
    // Thickness and distance come from the line, not the piece, so the bar stays even across
    // pieces with different fonts. For a line of height 21 with descent 4 the bar is 1 thick;
    // value 1 puts it 1 below the baseline, value 2 at 4 - 17 / 2 = -4, so 4 above it.
    int nBar = std::max(1, nDescent / 3);
    int nBaseline = rc.bottom - pPiece->nDescent;
    int nTop = nDecoration == 1 ? nBaseline + nBar : nBaseline + (nDescent - (nLineHeight - nDescent) / 2);
    // The colour of the element that declares the decoration, not of the run inside it.
    CQKVMarkupObject* pOwner = pInline->FindValueOwner(CQKVMarkupTextElement::m_pTextDecorationsProperty);
    CQKVMarkupBrush* pBrush =
        pOwner ? static_cast<CQKVMarkupBrush*>(pOwner->GetValue(CQKVMarkupTextElement::m_pForegroundProperty)) : NULL;
    pDC->FillRectangle(rc.left, nTop, rc.right, nTop + nBar, pBrush ? pBrush : pDefaultBrush);
}

CQKVMarkupInputElement* CQKVMarkupTextBlock::InputHitTestOverride(int x, int y)
{
    POINT pt = {x, y};
    for (CLine* pLine = m_pFirstLine; pLine; pLine = pLine->pNext)
    {
        for (CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
        {
            RECT rc = p->GetRect();
            // PtInRect leaves out the right and bottom edges, so a point on the edge shared by two
            // neighbours belongs to the second.
            if (::PtInRect(&rc, pt))
                return p->pInline->InputHitTest(x, y);
        }
    }
    // Points in the padding, in justified gaps or beside a short line hit the block itself.
    return this;
}
