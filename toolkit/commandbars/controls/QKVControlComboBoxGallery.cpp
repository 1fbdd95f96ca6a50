/*
 * Answers a combo box's list requests from the gallery at index 0 of its drop-down bar. Selection,
 * search, scrolling and texts all go through GetGallery; with no gallery there the bar returns -1
 * or an empty text and ignores a new selection. SetTrackingMode opens and closes the bar and tells
 * the site, and OnHookKeyDown gives Enter on the gallery to the combo.
 */
#include "commandbars/controls/QKVControlComboBoxGallery.h"

#include "commandbars/controls/QKVControlGallery.h"

IMPLEMENT_DYNCREATE(CQKVControlComboBoxGalleryPopupBar, CQKVControlComboBoxPopupBar)

CQKVControlComboBoxGalleryPopupBar::CQKVControlComboBoxGalleryPopupBar()
{
}

CQKVControlGallery* CQKVControlComboBoxGalleryPopupBar::GetGallery() const
{
    // A first control of another kind gives null, which is why the callers test the result.
    return dynamic_cast<CQKVControlGallery*>(GetControl(0));
}

int CQKVControlComboBoxGalleryPopupBar::GetCurSel() const
{
    CQKVControlGallery* pGallery = GetGallery();
    return pGallery ? pGallery->GetSelectedItem() : -1;
}

int CQKVControlComboBoxGalleryPopupBar::FindString(int nStartAfter, LPCTSTR lpszText) const
{
    CQKVControlGallery* pGallery = GetGallery();
    return pGallery ? pGallery->FindItem(nStartAfter, lpszText, FALSE) : -1;
}

int CQKVControlComboBoxGalleryPopupBar::FindStringExact(int nStartAfter, LPCTSTR lpszText) const
{
    CQKVControlGallery* pGallery = GetGallery();
    return pGallery ? pGallery->FindItem(nStartAfter, lpszText, TRUE) : -1;
}

int CQKVControlComboBoxGalleryPopupBar::SetTopIndex(int nIndex)
{
    CQKVControlGallery* pGallery = GetGallery();
    return pGallery ? pGallery->ScrollToItem(nIndex) : -1;
}

void CQKVControlComboBoxGalleryPopupBar::SetCurSel(int nIndex)
{
    if (CQKVControlGallery* pGallery = GetGallery())
        pGallery->SetSelectedItem(nIndex);
}

void CQKVControlComboBoxGalleryPopupBar::GetText(int nIndex, CString& strText) const
{
    CQKVControlGallery* pGallery = GetGallery();
    strText = pGallery ? pGallery->GetItemCaption(nIndex) : CString();
}

BOOL CQKVControlComboBoxGalleryPopupBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    // Leaving tracking forgets the combo: ask first.
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!CQKVControlComboBoxPopupBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard))
        return FALSE;
    // On opening, the combo is read after the base call; on closing, the pointer taken before that
    // call is the one used.
    if (bMode)
        pCombo = GetComboBox();
    if (!bMode)
    {
        if (pCombo)
            pCombo->NotifySiteCode(CBN_CLOSEUP);
        return TRUE;
    }
    if (GetGallery())
        SetSelected(0, TRUE);
    if (pCombo)
    {
        // The gallery is matched to the edit text before CBN_DROPDOWN goes out, so a handler that
        // reads the selection finds it up to date.
        pCombo->SyncListWithEdit();
        pCombo->NotifySiteCode(CBN_DROPDOWN);
    }
    return TRUE;
}

int CQKVControlComboBoxGalleryPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!pCombo)
        return CQKVControlComboBoxPopupBar::OnHookKeyDown(nChar, lParam);
    CQKVControlComboBoxEditCtrl* pEdit = pCombo->GetEditCtrl();
    // In IME mode keys skip the Enter test below, so an Enter that ends a composition does not
    // pick an item here.
    if (pEdit && pEdit->IsImeMode())
        return ProcessHookKeyDown(pCombo, nChar, lParam);
    if (nChar == VK_RETURN && GetGallery() && GetSelectedIndex() == 0)
    {
        // Index 0 is the gallery itself. Enter there executes the combo, and the base handler does
        // not see the key.
        pCombo->OnExecute();
        return 1;
    }
    return CQKVControlComboBoxPopupBar::OnHookKeyDown(nChar, lParam);
}
