// The look of the docking panes: the metrics the containers lay out with. Reference-counted; the manager holds
// one.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>

class CDC;
class CQKVDockingPaneSplitterWnd;
class CQKVDockingPaneTabbedContainer;

class CQKVDockingPanePaintManager : public CCmdTarget
{
public:
    CQKVDockingPanePaintManager();
    ~CQKVDockingPanePaintManager() override;

    // A tab group's background (its caption and tab row come with the themes).
    virtual void DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc);
    virtual void RefreshMetrics();
    // A splitter bar over its client rectangle, in the splitter colour.
    virtual void DrawSplitter(CDC* pDC, CQKVDockingPaneSplitterWnd* pSplitter);

    int GetSplitterSize() const { return m_nSplitterSize; }
    // How far a bar window reaches into its neighbours: the indent while captions are shown.
    int GetSplitterExtension() const { return m_bShowCaption ? m_nSplitterIndent : 0; }
    BOOL IsCaptionEnabled() const { return m_bShowCaption; }
    void SetCaptionEnabled(BOOL bShowCaption) { m_bShowCaption = bShowCaption; }
    int GetCurrentTheme() const { return m_nTheme; }
    void SetCurrentTheme(int nTheme) { m_nTheme = nTheme; }

protected:
    int m_nSplitterSize;
    BOOL m_bShowCaption;
    int m_nSplitterIndent;
    int m_nTheme;
};
