// CQKVRibbonTab: one tab of the ribbon's tab strip (an item of the ribbon's tab control) with its groups.
// A tab with a context colour and context caption is a context tab: adjacent visible context tabs of one
// colour and caption share a coloured header in the caption row (CQKVRibbonTabContextHeader).
#pragma once

#include <framework/Geometry.h>
#include <framework/String.h>

#include "tabmanager/QKVTabManagerItem.h"

class CQKVCommandBar;
class CQKVPropExchange;
class CQKVRibbonBar;
class CQKVRibbonGroup;
class CQKVRibbonGroups;
class CQKVRibbonTab;

class CQKVRibbonTabContextHeader
{
public:
    explicit CQKVRibbonTabContextHeader(CQKVRibbonTab* pFirstTab);

    CQKVRibbonTab* m_pFirstTab;
    CQKVRibbonTab* m_pLastTab;
    CString m_strCaption;
    int m_nColor;
    CRect m_rcHeader;
};

class CQKVRibbonTab : public CQKVTabManagerItem
{
    DECLARE_SERIAL(CQKVRibbonTab)

public:
    CQKVRibbonTab();
    virtual ~CQKVRibbonTab();

    CQKVRibbonGroups* GetGroups() const { return m_pGroups; }
    // A new group appended to the tab.
    CQKVRibbonGroup* AddGroup(LPCTSTR lpszCaption, int nId = -1);
    CQKVRibbonGroup* FindGroup(int nId) const;

    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    int GetContextColor() const { return m_nContextColor; }
    void SetContextColor(int nColor) { m_nContextColor = nColor; }
    CString GetContextCaption() const { return m_strContextCaption; }
    void SetContextCaption(LPCTSTR lpszCaption) { m_strContextCaption = lpszCaption; }
    CString GetKeyboardTip() const { return m_strKeyboardTip; }
    void SetKeyboardTip(LPCTSTR lpszTip) { m_strKeyboardTip = lpszTip; }
    CQKVRibbonTabContextHeader* GetContextHeader() const { return m_pContextHeader; }
    void SetContextHeader(CQKVRibbonTabContextHeader* pHeader) { m_pContextHeader = pHeader; }

    CQKVRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CQKVCommandBar* GetHostBar() const { return m_pHostBar; }
    void SetBars(CQKVRibbonBar* pRibbonBar, CQKVCommandBar* pHostBar);

    // Hiding the selected tab selects the next visible, enabled one.
    virtual void SetVisible(BOOL bVisible) override;
    virtual void OnRemoved() override;
    virtual void Copy(CQKVRibbonTab* pTab);
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CQKVRibbonGroups* m_pGroups;
    CQKVRibbonBar* m_pRibbonBar;
    CQKVCommandBar* m_pHostBar;
    int m_nId;
    int m_nContextColor;
    CString m_strContextCaption;
    CString m_strKeyboardTip;
    CQKVRibbonTabContextHeader* m_pContextHeader;

    friend class CQKVRibbonControlTab;
};
