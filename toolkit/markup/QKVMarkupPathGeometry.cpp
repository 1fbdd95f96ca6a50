/*
 * Turns path data text, or points added from code, into flat point and type arrays with
 * whole-number bounds. ConvertFrom runs a parser over the string; the parser walks the text with
 * one shared index and appends to the arrays it inherits from the path builder, which
 * CreateGeometry then copies into a new geometry. The current point, figure start, last control
 * point and last command carry over from one command to the next, so the order in which Parse
 * updates them matters. A syntax error leaves by exception, so ConvertFrom hands out no half-read
 * path.
 */
#include "markup/QKVMarkupPathGeometry.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupValues.h"

#include <climits>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Geometry

CQKVMarkupPathGeometry::CQKVMarkupPathGeometry()
    : m_nCount(0), m_pPoints(NULL), m_pTypes(NULL), m_nFlags(0), m_nDrawingHint(0)
{
    ::SetRectEmpty(&m_rcBounds);
}

CQKVMarkupPathGeometry::~CQKVMarkupPathGeometry()
{
    delete[] m_pPoints;
    delete[] m_pTypes;
}

void CQKVMarkupPathGeometry::SetData(const MARKUP_POINTF* pPoints, const BYTE* pTypes, int nCount)
{
    // The old arrays go before the new ones are copied, so pPoints and pTypes must not point into
    // this geometry's own arrays.
    delete[] m_pPoints;
    delete[] m_pTypes;
    m_pPoints = NULL;
    m_pTypes = NULL;
    // A missing array or a count of zero or less gives an empty geometry, with both pointers left
    // NULL.
    m_nCount = nCount > 0 && pPoints && pTypes ? nCount : 0;
    if (m_nCount > 0)
    {
        m_pPoints = new MARKUP_POINTF[m_nCount];
        m_pTypes = new BYTE[m_nCount];
        memcpy(m_pPoints, pPoints, m_nCount * sizeof(MARKUP_POINTF));
        memcpy(m_pTypes, pTypes, m_nCount);
    }
    ComputeBounds();
}

namespace
{
LONG FloorToLong(float f)
{
    double d = floor((double)f);
    return d <= (double)INT_MIN ? INT_MIN : d >= (double)INT_MAX ? INT_MAX : (LONG)d;
}

LONG CeilToLong(float f)
{
    double d = ceil((double)f);
    return d <= (double)INT_MIN ? INT_MIN : d >= (double)INT_MAX ? INT_MAX : (LONG)d;
}
} // namespace

// Bezier control points count like the others, so the bounds of a curve can be larger than the
// curve itself. Points (0.5, 2) and (10.2, 7) give left 0, top 2, right 11, bottom 7.
void CQKVMarkupPathGeometry::ComputeBounds()
{
    ::SetRectEmpty(&m_rcBounds);
    if (m_nCount == 0)
        return;
    // Starts inside out, so that the first point replaces the four sides.
    m_rcBounds.left = m_rcBounds.top = INT_MAX;
    m_rcBounds.right = m_rcBounds.bottom = -INT_MAX;
    for (int i = 0; i < m_nCount; i++)
    {
        LONG nRight = CeilToLong(m_pPoints[i].x), nBottom = CeilToLong(m_pPoints[i].y);
        LONG nLeft = FloorToLong(m_pPoints[i].x), nTop = FloorToLong(m_pPoints[i].y);
        if (nRight > m_rcBounds.right)
            m_rcBounds.right = nRight;
        if (nBottom > m_rcBounds.bottom)
            m_rcBounds.bottom = nBottom;
        if (nLeft < m_rcBounds.left)
            m_rcBounds.left = nLeft;
        if (nTop < m_rcBounds.top)
            m_rcBounds.top = nTop;
    }
}

// Maps each axis from the bounds to 0..cx or 0..cy: with bounds 10..30 and cx 100, x = 15 becomes
// (15 - 10) * 100 / 20 = 25. The bounds are rounded outwards, so points at 0.5 and 9.5 land on 5
// and 95, not on the edges.
CQKVMarkupPathGeometry* CQKVMarkupPathGeometry::GetScaledCopy(int cx, int cy) const
{
    CQKVMarkupPathGeometry* pCopy = new CQKVMarkupPathGeometry();
    pCopy->m_nFlags = m_nFlags;
    if (m_nCount == 0)
        return pCopy;
    pCopy->m_nCount = m_nCount;
    pCopy->m_pPoints = new MARKUP_POINTF[m_nCount];
    pCopy->m_pTypes = new BYTE[m_nCount];
    memcpy(pCopy->m_pTypes, m_pTypes, m_nCount);
    // Converted to float before subtracting, since bounds clamped near both integer limits would
    // overflow an int difference.
    float fWidth = (float)m_rcBounds.right - (float)m_rcBounds.left;
    float fHeight = (float)m_rcBounds.bottom - (float)m_rcBounds.top;
    for (int i = 0; i < m_nCount; i++)
    {
        MARKUP_POINTF pt = m_pPoints[i];
        // An axis without extent is skipped, as its width or height of 0 would be the divisor.
        if (m_rcBounds.right != m_rcBounds.left)
            pt.x = (pt.x - (float)m_rcBounds.left) * (float)cx / fWidth;
        if (m_rcBounds.bottom != m_rcBounds.top)
            pt.y = (pt.y - (float)m_rcBounds.top) * (float)cy / fHeight;
        pCopy->m_pPoints[i] = pt;
    }
    pCopy->ComputeBounds();
    return pCopy;
}

// ---------------------------------------------------------------------------------------------
// Builder

CQKVMarkupPathBuilder::CQKVMarkupPathBuilder()
{
    m_arrPoints.SetSize(0, 16);
    m_arrTypes.SetSize(0, 16);
}

CQKVMarkupPathBuilder::~CQKVMarkupPathBuilder()
{
}

void CQKVMarkupPathBuilder::Clear()
{
    m_arrPoints.RemoveAll();
    m_arrTypes.RemoveAll();
}

// Both arrays grow together here, so index i means the same point in each. CreateGeometry relies
// on that: it passes the size of the point array as the count for both.
void CQKVMarkupPathBuilder::AddPoint(float x, float y, BYTE bType)
{
    MARKUP_POINTF pt = {x, y};
    m_arrPoints.Add(pt);
    m_arrTypes.Add(bType);
}

void CQKVMarkupPathBuilder::BeginFigure(float x, float y)
{
    AddPoint(x, y, qkvMarkupPathStart);
}

void CQKVMarkupPathBuilder::AddLine(float x, float y)
{
    AddPoint(x, y, qkvMarkupPathLine);
}

// The curve starts at the point already last in the array, so a figure must have been begun
// before.
void CQKVMarkupPathBuilder::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3)
{
    AddPoint(x1, y1, qkvMarkupPathBezier);
    AddPoint(x2, y2, qkvMarkupPathBezier);
    AddPoint(x3, y3, qkvMarkupPathBezier);
}

// Adds no point; it sets the high bit on the last type, so a line's 1 becomes 0x81.
void CQKVMarkupPathBuilder::CloseFigure()
{
    INT_PTR nCount = m_arrTypes.GetSize();
    if (nCount > 0)
        m_arrTypes[nCount - 1] |= qkvMarkupPathCloseFigure;
}

CQKVMarkupPathGeometry* CQKVMarkupPathBuilder::CreateGeometry() const
{
    CQKVMarkupPathGeometry* pGeometry = new CQKVMarkupPathGeometry();
    pGeometry->SetData(m_arrPoints.GetData(), m_arrTypes.GetData(), (int)m_arrPoints.GetSize());
    return pGeometry;
}

// ---------------------------------------------------------------------------------------------
// Path data

CQKVMarkupObject* CQKVMarkupPathGeometry::ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject, &nLength);
    if (lpsz == NULL)
        return NULL;
    // The parser reads straight from lpsz without copying, so the text must stay valid until Parse
    // is done.
    CQKVMarkupPathDataParser parser(pBuilder, lpsz, nLength);
    parser.Parse();
    return parser.CreateGeometry();
}

CQKVMarkupPathDataParser::CQKVMarkupPathDataParser(CQKVMarkupBuilder* pBuilder, LPCWSTR lpszText, int nLength)
    : m_pBuilder(pBuilder), m_lpszText(lpszText), m_nLength(lpszText ? nLength : 0), m_nIndex(0), m_chLastCommand(0),
      m_chFillRule(0), m_bFigureOpen(FALSE)
{
    m_ptCurrent.x = m_ptCurrent.y = 0;
    m_ptFigureStart = m_ptLastControl = m_ptCurrent;
}

// The position reported is the current index, counted from 0. Callers that have already stepped
// over the offending character step back first, so the message points at it.
void CQKVMarkupPathDataParser::ThrowSyntaxError()
{
    if (m_pBuilder)
        CQKVMarkupBuilder::ThrowBuilderException(L"Unexpected token encountered at position '%i'", m_nIndex);
    AfxThrowMemoryException();
}

void CQKVMarkupPathDataParser::SkipSeparators()
{
    while (m_nIndex < m_nLength && IsSeparator(m_lpszText[m_nIndex]))
        m_nIndex++;
}

namespace
{
BOOL StartsNumber(WCHAR ch)
{
    return ch == L'+' || ch == L'-' || ch == L'.' || (ch >= L'0' && ch <= L'9');
}
} // namespace

// Moves the index past separators and a comma even when the answer is FALSE, so the caller's next
// read starts at the number or command itself. "M 1,1," fails here with the index at 6, the end of
// the text.
BOOL CQKVMarkupPathDataParser::NumberFollows()
{
    SkipSeparators();
    BOOL bComma = m_nIndex < m_nLength && m_lpszText[m_nIndex] == L',';
    if (bComma)
    {
        m_nIndex++;
        SkipSeparators();
    }
    BOOL bNumber = m_nIndex < m_nLength && StartsNumber(m_lpszText[m_nIndex]);
    if (bComma && !bNumber)
        ThrowSyntaxError();
    return bNumber;
}

// A number ends at the first character that cannot continue it, so "1-2" reads as 1 and -2, and
// "1.5.5" as 1.5 and 0.5, without separators.
float CQKVMarkupPathDataParser::ReadNumber(BOOL bAllowComma)
{
    SkipSeparators();
    if (bAllowComma && m_nIndex < m_nLength && m_lpszText[m_nIndex] == L',')
    {
        m_nIndex++;
        SkipSeparators();
    }
    if (m_nIndex >= m_nLength || !StartsNumber(m_lpszText[m_nIndex]))
        ThrowSyntaxError();
    BOOL bNegative = FALSE;
    if (m_lpszText[m_nIndex] == L'+' || m_lpszText[m_nIndex] == L'-')
        bNegative = m_lpszText[m_nIndex++] == L'-';
    float fValue = 0;
    while (m_nIndex < m_nLength && m_lpszText[m_nIndex] >= L'0' && m_lpszText[m_nIndex] <= L'9')
        fValue = fValue * 10 + (float)(m_lpszText[m_nIndex++] - L'0');
    if (m_nIndex < m_nLength && m_lpszText[m_nIndex] == L'.')
    {
        m_nIndex++;
        float fScale = 0.1f;
        while (m_nIndex < m_nLength && m_lpszText[m_nIndex] >= L'0' && m_lpszText[m_nIndex] <= L'9')
        {
            // Each digit weighs a tenth of the one before: "12.34" builds 12, then adds 3 * 0.1
            // and 4 * 0.01.
            fValue += (float)(m_lpszText[m_nIndex++] - L'0') * fScale;
            fScale /= 10;
        }
    }
    return bNegative ? -fValue : fValue;
}

// With bFirst no comma may stand before x, so "M,1 2" is an error, while "M 1,2" and "M 1 2" are
// both accepted.
MARKUP_POINTF CQKVMarkupPathDataParser::ReadPoint(BOOL bRelative, MARKUP_POINTF ptBase, BOOL bFirst)
{
    MARKUP_POINTF pt;
    pt.x = ReadNumber(!bFirst);
    pt.y = ReadNumber(TRUE);
    if (bRelative)
    {
        pt.x += ptBase.x;
        pt.y += ptBase.y;
    }
    return pt;
}

// Lets drawing go on after a close without a new move: in "M 5,5 L 9,5 Z L 5,9" the last line gets
// a new figure starting at (5, 5).
void CQKVMarkupPathDataParser::EnsureFigure()
{
    if (!m_bFigureOpen)
    {
        BeginFigure(m_ptFigureStart.x, m_ptFigureStart.y);
        m_bFigureOpen = TRUE;
    }
}

// Parses path data (the fill rule, move, line, curve and close commands, upper case absolute, lower case
// relative, with implicit repeats) into the geometry's points and types. Any syntax error empties the
// geometry and returns FALSE, so a bad path draws nothing rather than half a shape.
void CQKVMarkupPathDataParser::Parse()
{
    Clear();
    m_ptCurrent.x = m_ptCurrent.y = 0;
    m_ptFigureStart = m_ptLastControl = m_ptCurrent;
    m_bFigureOpen = FALSE;
    m_chLastCommand = 0;
    BOOL bMoved = FALSE;
    for (;;)
    {
        SkipSeparators();
        if (m_nIndex >= m_nLength)
            break;
        WCHAR chCommand = m_lpszText[m_nIndex];
        if (chCommand == L',')
            ThrowSyntaxError();
        m_nIndex++;
        BOOL bRelative = chCommand >= L'a' && chCommand <= L'z';
        WCHAR chUpper = bRelative ? (WCHAR)(chCommand - L'a' + L'A') : chCommand;
        // Until the first move there is no current point to draw from, so just a fill rule or a
        // move may come.
        if (!bMoved && chUpper != L'F' && chUpper != L'M')
        {
            m_nIndex--;
            ThrowSyntaxError();
        }
        switch (chCommand)
        {
        case L'F':
            if (bMoved)
            {
                m_nIndex--;
                ThrowSyntaxError();
            }
            SkipSeparators();
            if (m_nIndex >= m_nLength || (m_lpszText[m_nIndex] != L'0' && m_lpszText[m_nIndex] != L'1'))
                ThrowSyntaxError();
            m_chFillRule = m_lpszText[m_nIndex++];
            break;
        case L'M':
        case L'm':
            m_ptCurrent = ReadPoint(bRelative, m_ptCurrent, TRUE);
            m_ptFigureStart = m_ptCurrent;
            BeginFigure(m_ptCurrent.x, m_ptCurrent.y);
            m_bFigureOpen = bMoved = TRUE;
            m_chLastCommand = L'M';
            // Further pairs after a move are lines: "M 0,0 10,0 10,10" gives one start and two
            // lines. With "m" each pair counts from the point before it.
            while (NumberFollows())
            {
                m_ptCurrent = ReadPoint(bRelative, m_ptCurrent, FALSE);
                AddLine(m_ptCurrent.x, m_ptCurrent.y);
                m_chLastCommand = L'L';
            }
            break;
        case L'L':
        case L'l':
        case L'H':
        case L'h':
        case L'V':
        case L'v':
        {
            EnsureFigure();
            BOOL bFirst = TRUE;
            do
            {
                if (chUpper == L'L')
                    m_ptCurrent = ReadPoint(bRelative, m_ptCurrent, bFirst);
                else
                {
                    float f = ReadNumber(!bFirst);
                    // The reference changes one coordinate and leaves the other: "M 2,3 h 4 v 5"
                    // draws to (6, 3) and then (6, 8).
                    float& fTarget = chUpper == L'H' ? m_ptCurrent.x : m_ptCurrent.y;
                    fTarget = bRelative ? fTarget + f : f;
                }
                AddLine(m_ptCurrent.x, m_ptCurrent.y);
                bFirst = FALSE;
            } while (NumberFollows());
            m_chLastCommand = L'L';
            break;
        }
        case L'C':
        case L'c':
        case L'S':
        case L's':
        {
            EnsureFigure();
            BOOL bFirst = TRUE;
            do
            {
                // ptBase stays fixed for the whole segment, so relative control points and the end
                // point all count from the segment's start.
                MARKUP_POINTF ptBase = m_ptCurrent, pt1 = m_ptCurrent;
                if (chUpper == L'C')
                    pt1 = ReadPoint(bRelative, ptBase, bFirst);
                else if (m_chLastCommand == L'C')
                {
                    // The smooth form mirrors the previous second control point through the
                    // current point: from (10, 10) with control (8, 6) it gives (12, 14). After a
                    // command other than a curve, pt1 stays at the current point.
                    pt1.x = 2 * ptBase.x - m_ptLastControl.x;
                    pt1.y = 2 * ptBase.y - m_ptLastControl.y;
                }
                MARKUP_POINTF pt2 = ReadPoint(bRelative, ptBase, bFirst && chUpper == L'S');
                MARKUP_POINTF pt3 = ReadPoint(bRelative, ptBase, FALSE);
                m_ptLastControl = pt2;
                m_ptCurrent = pt3;
                AddBezier(pt1.x, pt1.y, pt2.x, pt2.y, pt3.x, pt3.y);
                // Set inside the loop, so a repeated smooth segment mirrors the one just added.
                m_chLastCommand = L'C';
                bFirst = FALSE;
            } while (NumberFollows());
            break;
        }
        case L'Z':
        case L'z':
            EnsureFigure();
            CloseFigure();
            // A relative command after the close counts from the figure's start, matching the
            // point EnsureFigure reopens at.
            m_ptCurrent = m_ptFigureStart;
            m_bFigureOpen = FALSE;
            m_chLastCommand = L'Z';
            break;
        default:
            m_nIndex--;
            ThrowSyntaxError();
        }
    }
}
