#include "dockingpane/QKVDockingPanePaintManager.h"

CQKVDockingPanePaintManager::CQKVDockingPanePaintManager()
    : m_nSplitterSize(4), m_bShowCaption(TRUE), m_nSplitterIndent(0), m_nTheme(0)
{
}

CQKVDockingPanePaintManager::~CQKVDockingPanePaintManager() {}

void CQKVDockingPanePaintManager::RefreshMetrics() {}
