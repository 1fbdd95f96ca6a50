// The round button at the top left of the ribbon and the application menu it opens: a large popup with
// the application's commands, lists headed by a caption row (the recently used files) and a row of
// buttons along its bottom edge. Every class here is an ordinary command-bar control or popup bar that
// draws itself through the ribbon paint manager while it sits in a system menu and behaves like its base
// elsewhere. The application builds the menu from them.
#pragma once

#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlPopup.h"

class CRecentFileList;

// The first command id of the recent-file items (the framework's ID_FILE_MRU_FILE1).
#define QKV_ID_FILE_MRU_FILE1 57616
// The system command a double click on the system button sends: SC_CLOSE with low bits the system ignores.
#define QKV_SC_CLOSE_DBLCLK 0xF063

class CQKVRibbonControlSystemButton : public CQKVControlPopup
{
    DECLARE_SERIAL(CQKVRibbonControlSystemButton)

public:
    CQKVRibbonControlSystemButton();

    virtual void Draw(CDC* pDC) override;
    // Lets the menu's top border lie behind the lower part of the round button.
    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
    // Closes a top-level frame; in a child frame runs the button's command.
    virtual BOOL OnLButtonDblClk(CPoint point) override;
};

class CQKVRibbonSystemPopupBar : public CQKVPopupBar
{
    DECLARE_SERIAL(CQKVRibbonSystemPopupBar)

public:
    CQKVRibbonSystemPopupBar();

    virtual CRect GetBorders() override;
    virtual void FillBackground(CDC* pDC, const CRect& rcClient) override;
    // The bar's layout without its bottom buttons, which then stand right-aligned in the bottom border.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A submenu opened from a command of the system menu: it covers the menu's right column.
class CQKVRibbonSystemPopupBarPage : public CQKVPopupBar
{
    DECLARE_SERIAL(CQKVRibbonSystemPopupBarPage)

public:
    CQKVRibbonSystemPopupBarPage();

    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

protected:
    // The system menu this page opens from, or NULL.
    CQKVRibbonSystemPopupBar* GetSystemPopupBar() const;
};

// A button along the bottom edge of the system menu ("Options", "Exit").
class CQKVRibbonControlSystemPopupBarButton : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVRibbonControlSystemPopupBarButton)

public:
    CQKVRibbonControlSystemPopupBarButton();

    BOOL IsOnSystemPopupBar() const;
    virtual BOOL IsPopupArrowHidden() const override;
    virtual void Draw(CDC* pDC) override;
    virtual CSize GetSize(CDC* pDC) override;
    virtual CSize GetButtonSize() const override { return CSize(22, 22); }
    virtual CSize GetIconSize() const override { return CSize(16, 16); }
};

// The fixed size of the list rows of the system menu, whatever the DC.
class CQKVRibbonSystemListRowSize
{
public:
    CQKVRibbonSystemListRowSize(int nWidth, int nHeight) : m_nItemWidth(nWidth), m_nItemHeight(nHeight) {}
    void SetItemSize(int nWidth, int nHeight)
    {
        m_nItemWidth = nWidth;
        m_nItemHeight = nHeight;
    }
    CSize GetItemSize() const { return CSize(m_nItemWidth, m_nItemHeight); }

protected:
    // Takes the other's size when it is a list row too.
    void CopyItemSize(CQKVControl* pControl);

    int m_nItemWidth;
    int m_nItemHeight;
};

// One entry of a list in the system menu; a numbered entry draws its mnemonic digit in a column of its own.
class CQKVRibbonControlSystemPopupBarListItem : public CQKVControlButton, public CQKVRibbonSystemListRowSize
{
    DECLARE_SERIAL(CQKVRibbonControlSystemPopupBarListItem)

public:
    CQKVRibbonControlSystemPopupBarListItem();

    BOOL IsNumbered() const { return m_bNumbered; }
    void SetNumbered(BOOL bNumbered) { m_bNumbered = bNumbered; }

    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;

protected:
    BOOL m_bNumbered;
};

// The caption row above a list: bold text over an etched line; it starts a new column of the menu.
class CQKVRibbonControlSystemPopupBarListCaption : public CQKVControl, public CQKVRibbonSystemListRowSize
{
    DECLARE_SERIAL(CQKVRibbonControlSystemPopupBarListCaption)

public:
    CQKVRibbonControlSystemPopupBarListCaption();

    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
};

// The recent-file list of the system menu: its caption, followed by one item per file of the application's
// list, made anew at every layout of the menu.
class CQKVRibbonControlSystemRecentFileList : public CQKVRibbonControlSystemPopupBarListCaption
{
    DECLARE_SERIAL(CQKVRibbonControlSystemRecentFileList)

public:
    // A file item: numbered, temporary, never saved; its copies are file items again.
    class CControlFileItem : public CQKVRibbonControlSystemPopupBarListItem
    {
        DECLARE_DYNCREATE(CControlFileItem)

    public:
        CControlFileItem();
    };

    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    // The caption of file item n (1-9 get their digit as mnemonic; others show the title alone).
    virtual CString FormatCaption(LPCTSTR lpszTitle, int nIndex);
    // The application's list, and the command id of its first entry.
    virtual CRecentFileList* GetRecentFileList();
    virtual int GetFirstId() { return QKV_ID_FILE_MRU_FILE1; }
};
