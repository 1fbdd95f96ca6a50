// The drop-down of a combo box that shows a gallery in place of a list: the gallery is the bar's first
// control, and the list operations the combo asks for (selection, search, top item, texts) are the
// gallery's. Opening selects the gallery as by the keyboard and matches it to the combo's text; a click on
// an item, or Enter, picks it for the combo.
#pragma once

#include "commandbars/controls/QKVControlComboBox.h"

class CQKVControlGallery;

class CQKVControlComboBoxGalleryPopupBar : public CQKVControlComboBoxPopupBar
{
    DECLARE_DYNCREATE(CQKVControlComboBoxGalleryPopupBar)

public:
    CQKVControlComboBoxGalleryPopupBar();

    // The control at index 0, when it is a gallery.
    CQKVControlGallery* GetGallery() const;

    virtual int GetCurSel() const override;
    virtual int FindString(int nStartAfter, LPCTSTR lpszText) const override;
    virtual int FindStringExact(int nStartAfter, LPCTSTR lpszText) const override;
    virtual int SetTopIndex(int nIndex) override;
    virtual void SetCurSel(int nIndex) override;
    virtual void GetText(int nIndex, CString& strText) const override;

    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
};
