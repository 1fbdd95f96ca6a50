// One tab of a tab manager: caption, tooltip, icon, colour, owner data, its own buttons and the
// rectangle the last layout gave it. Reference-counted: the manager holds one reference, and an owner
// that keeps an item beyond its removal adds its own.
#pragma once

#include "tabmanager/QKVTabManager.h"

#include <framework/CmdTarget.h>

class CQKVImageManagerIcon;
class CQKVImageManagerIconHandle;

class CQKVTabManagerItem : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVTabManagerItem)
public:
    CQKVTabManagerItem();
    // Deletes the item's own buttons and releases its markup caption.
    virtual ~CQKVTabManagerItem();

    // On a change: stores it and asks the manager to lay out again.
    virtual void SetVisible(BOOL bVisible);
    // Deletes the item's own buttons; called when the manager drops the item.
    virtual void OnRemoved();

public:
    // Through the manager's GetItemCaption, so owners may answer; the stored caption without a manager.
    CString GetCaption() const;
    // A changed text is stored, parsed as markup when the manager has a markup context, and laid out.
    void SetCaption(LPCTSTR lpszCaption);
    CString GetTooltip() const { return m_strToolTip; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strToolTip = lpszTooltip; }
    // Through the manager's GetItemColor (automatic codes resolved).
    COLORREF GetColor() const;
    // On a change: stores it and redraws the item.
    void SetColor(COLORREF clr);
    BOOL IsVisible() const { return m_bVisible; }
    BOOL IsEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    BOOL IsClosable() const { return m_bClosable; }
    void SetClosable(BOOL bClosable) { m_bClosable = bClosable; }

    // The manager's OnItemClick; nothing without a manager.
    void Select();
    // The manager's DeleteItem; nothing without a manager.
    void Remove();

    BOOL IsSelected() const;
    BOOL IsHighlighted() const;
    BOOL IsPressed() const;
    BOOL IsFocused() const;

    int GetIndex() const { return m_nIndex; }
    int GetRow() const { return m_nItemRow; }
    CRect GetRect() const { return m_rcItem; }
    // Also empties the rectangles of the item's own buttons.
    void SetRect(const CRect& rc);
    int GetButtonLength() const { return m_nButtonLength; }
    int GetContentLength() const { return m_nContentLength; }
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int nImage) { m_nImage = nImage; }
    HWND GetHandle() const { return m_hWnd; }
    void SetHandle(HWND hWnd) { m_hWnd = hWnd; }
    HICON GetIcon() const { return m_hIcon; }
    void SetIcon(HICON hIcon) { m_hIcon = hIcon; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR dwData) { m_dwData = dwData; }
    CQKVTabManager* GetTabManager() const { return m_pTabManager; }
    CQKVMarkupUIElement* GetMarkupUIElement() const { return m_pMarkupUIElement; }

    int GetNavigateButtonCount() const { return (int)m_arrNavigateButtons.GetSize(); }
    CQKVTabManagerNavigateButton* GetNavigateButton(int nIndex) const { return m_arrNavigateButtons[nIndex]; }
    void AddNavigateButton(CQKVTabManagerNavigateButton* pButton) { m_arrNavigateButtons.Add(pButton); }

    // Draws the icon in the item's state (hot, checked, disabled or normal) at the rectangle's origin
    // and size; turned a quarter turn for left and right tabs when the paint manager asks for it.
    void DrawImage(CDC* pDC, CRect rcIcon, CQKVImageManagerIcon* pImage);
    // The icon drawn upright into the turned picture under the rectangle; FALSE when it cannot be done.
    BOOL DrawRotatedImage(CDC* pDC, CRect rcIcon, CQKVImageManagerIcon* pImage, CQKVImageManagerIconHandle& hIcon);

protected:
    void ReleaseMarkup();

public:
    int m_nButtonLength;
    int m_nContentLength;

protected:
    int m_nImage;
    int m_nIndex;
    BOOL m_bEnabled;
    BOOL m_bVisible;
    HWND m_hWnd;
    HICON m_hIcon;
    DWORD_PTR m_dwData;
    CRect m_rcItem;
    CString m_strCaption;
    CString m_strToolTip;
    COLORREF m_clrItem;
    CQKVTabManager* m_pTabManager;
    int m_nItemRow;
    BOOL m_bClosable;
    CQKVTabManagerNavigateButtons m_arrNavigateButtons;
    CQKVMarkupUIElement* m_pMarkupUIElement;

    friend class CQKVTabManager;
    friend class CQKVTabPaintManager;
};
