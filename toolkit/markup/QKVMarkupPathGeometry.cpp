#include "markup/QKVMarkupPathGeometry.h"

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
    delete[] m_pPoints;
    delete[] m_pTypes;
    m_pPoints = NULL;
    m_pTypes = NULL;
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

void CQKVMarkupPathGeometry::ComputeBounds()
{
    ::SetRectEmpty(&m_rcBounds);
    if (m_nCount == 0)
        return;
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
    float fWidth = (float)m_rcBounds.right - (float)m_rcBounds.left;
    float fHeight = (float)m_rcBounds.bottom - (float)m_rcBounds.top;
    for (int i = 0; i < m_nCount; i++)
    {
        MARKUP_POINTF pt = m_pPoints[i];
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

void CQKVMarkupPathBuilder::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3)
{
    AddPoint(x1, y1, qkvMarkupPathBezier);
    AddPoint(x2, y2, qkvMarkupPathBezier);
    AddPoint(x3, y3, qkvMarkupPathBezier);
}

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
