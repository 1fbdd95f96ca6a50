// The frame's rebar as a host of tool bars: each tool bar becomes a band that carries it as its child
// window and its bar id as the band id. The command bars use it when the site has a rebar (window id
// AFX_IDW_REBAR); the tool bars then leave their dock bars and the band draws the gripper.
#pragma once

#include <framework/ReBar.h>

class CQKVToolBar;

class CQKVReBar : public CReBar
{
    DECLARE_DYNAMIC(CQKVReBar)
public:
    CQKVReBar();
    virtual ~CQKVReBar();

    // A band holding pBar at its docking size, with the band style given; FALSE when it cannot be added.
    BOOL AddToolBar(CQKVToolBar* pBar, DWORD dwStyle);
    // The index of pBar's band (searched from the last band), -1 when it has none.
    int FindBand(CQKVToolBar* pBar);
    // The tool bar of band nBand, NULL when the band holds none.
    CQKVToolBar* GetBandToolBar(int nBand);
    void RemoveToolBar(CQKVToolBar* pBar);
};
