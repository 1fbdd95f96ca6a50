#include "dockingpane/QKVDockingPanePaintManager.h"

#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include <framework/Gdi.h>

CQKVDockingPanePaintManager::CQKVDockingPanePaintManager()
    : m_nSplitterSize(4), m_bShowCaption(TRUE), m_nSplitterIndent(0), m_nTheme(0)
{
}

CQKVDockingPanePaintManager::~CQKVDockingPanePaintManager() {}

void CQKVDockingPanePaintManager::RefreshMetrics() {}

void CQKVDockingPanePaintManager::DrawSplitter(CDC* pDC, CQKVDockingPaneSplitterWnd* pSplitter)
{
    CRect rc;
    pSplitter->GetClientRect(&rc);
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
}

void CQKVDockingPanePaintManager::DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* /*pPane*/, CRect rc)
{
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
    pDC->SetBkMode(TRANSPARENT);
}
