// CFontDialog: the system's font dialog, started from a LOGFONT (CF_INITTOLOGFONTSTRUCT); the font chosen comes
// back in m_lf with its colour, size and style.
#pragma once

#include <framework/Core.h>
#include <framework/CommonDialog.h>
#include <framework/String.h>

#include <commdlg.h>

class CDC;

class CFontDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = NULL, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = NULL, CWnd* pParentWnd = NULL);
    virtual ~CFontDialog();

    // IDOK or IDCANCEL (also when the system fails: CommDlgExtendedError tells).
    virtual INT_PTR DoModal() override;

    // The font as the running dialog shows it now.
    void GetCurrentFont(LPLOGFONT lplf);

    CString GetFaceName() const { return m_lf.lfFaceName; }
    CString GetStyleName() const { return m_szStyleName; }
    int GetSize() const { return m_cf.iPointSize; }   // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return (int)m_lf.lfWeight; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf;
    TCHAR m_szStyleName[64];
};
