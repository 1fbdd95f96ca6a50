// The looks of the docking panes, one class per theme number of the manager's SetTheme.
#pragma once

#include "dockingpane/QKVDockingPanePaintManager.h"

namespace QKVDockingPanePaintThemes
{
// The classic look: captions in the system's caption colours, push-button caption buttons, property-page tabs.
class CQKVDockingPaneDefaultTheme : public CQKVDockingPanePaintManager
{
public:
    CQKVDockingPaneDefaultTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc) override;
    void DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc) override;
    // One caption's background, buttons, icon and text inside rc.
    virtual void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                                 BOOL bVertical);

    // TRUE unless the selected pane's client is disabled.
    BOOL IsCaptionEnabled(CQKVDockingPaneBase* pPane) const;
    void DrawCaptionIcon(CDC* pDC, CQKVDockingPaneBase* pPane, CRect& rcCaption, BOOL bVertical);
    // The text's width when measuring (always for a vertical caption), else 0.
    int DrawCaptionText(CDC* pDC, const CString& strTitle, CRect rcText, BOOL bVertical, BOOL bCalcWidth);
};
}
