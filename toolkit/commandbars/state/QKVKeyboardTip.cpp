#include "commandbars/state/QKVKeyboardTip.h"

#include <framework/Gdi.h>

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/themes/QKVPaintManager.h"

IMPLEMENT_DYNAMIC(CQKVCommandBarKeyboardTip, CWnd)

BEGIN_MESSAGE_MAP(CQKVCommandBarKeyboardTip, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CQKVCommandBarKeyboardTip::CQKVCommandBarKeyboardTip(CQKVCommandBars* pCommandBars, CCmdTarget* pTarget,
                                                     LPCTSTR lpszCaption, CPoint pt, DWORD dwAlign, BOOL bEnabled)
    : m_strCaption(lpszCaption), m_pTarget(pTarget), m_pt(pt), m_bEnabled(bEnabled), m_bVisible(TRUE),
      m_pCommandBars(pCommandBars), m_dwAlign(dwAlign), m_bExplicit(FALSE)
{
}

CQKVCommandBarKeyboardTip::~CQKVCommandBarKeyboardTip()
{
    if (m_hWnd)
        DestroyWindow();
}

static CQKVPaintManager* TipPaintManager(CQKVCommandBars* pCommandBars)
{
    return pCommandBars ? pCommandBars->GetPaintManager() : CQKVPaintManager::GetGlobal();
}

void CQKVCommandBarKeyboardTip::OnPaint()
{
    CPaintDC dc(this);
    TipPaintManager(m_pCommandBars)->DrawKeyboardTip(&dc, this, FALSE);
}

LRESULT CQKVCommandBarKeyboardTip::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    if (pDC)
        TipPaintManager(m_pCommandBars)->DrawKeyboardTip(pDC, this, FALSE);
    return 0;
}

LRESULT CQKVCommandBarKeyboardTip::OnNcHitTest(CPoint point)
{
    (void)point;
    return HTTRANSPARENT;
}
