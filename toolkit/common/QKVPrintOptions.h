// Print options: page margins in the units of the user's locale, black-and-white printing, and a page
// header and footer.
//
// Header and footer are each one format text in a small specifier language: "&d" short date, "&D" long
// date, "&t" time, "&T" 24-hour time, "&p" page, "&P" page count ("*" when unknown), "&w" window title,
// "&b" section separator (left, centre, right), "&&" an ampersand, and the two characters "\n" a line
// break. For every page the text is expanded, split into its three parts, laid out in three columns
// whose widths keep the block as short as possible, and drawn at the top or bottom of the page.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>
#include <framework/Wnd.h>

class CPrintInfo;
class CQKVPrintOptions;
class CEdit;

class CQKVPrintPageHeaderFooter : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVPrintPageHeaderFooter)
public:
    CQKVPrintPageHeaderFooter(CQKVPrintOptions* pOwner, BOOL bHeader);
    virtual ~CQKVPrintPageHeaderFooter();

    // Expands the format for one page (the window title may be NULL: "&w" then stays as written).
    virtual void FormatTexts(CPrintInfo* pInfo, LPCTSTR pcszWndTitle);
    // Lays out (and unless calculating only, draws) the three texts; the rectangle shrinks to the band used.
    virtual void Draw(CDC* pDC, CRect& rcRect, BOOL bCalculateOnly = FALSE);
    virtual void Copy(CQKVPrintPageHeaderFooter* pSrc);
    virtual void Clear();
    virtual BOOL IsEmpty();
    // The widths and heights of the three columns for an available width; returns the block's height.
    virtual int CalcColumnWidths(CDC* pDC, int nWidth, const CString& strLeft, const CString& strCenter,
                                 const CString& strRight, CSize& szLeft, CSize& szCenter, CSize& szRight);
    // The whole width for the one text there is; -1 unless exactly one text is present.
    virtual int CalcSingleTextLayout(CDC* pDC, int nWidth, const CString& strLeft, const CString& strCenter,
                                     const CString& strRight, CSize& szLeft, CSize& szCenter, CSize& szRight);
    // Fills the three texts from one expanded text.
    virtual void SplitFormatText(CString strFormat);
    // Replaces the date and time specifiers of one text (local time through the clock seam).
    virtual void FormatDateTime(CString& strFormat, LCID lcidLocale);

    // The number of lines a text of this extent needs in a column of this width (width at least 1).
    static int AFX_CDECL CountLines(int nWidth, int nExtent);
    // The column widths (pWidths[3]) that need the fewest lines for the single-line extents, the most even
    // split among equals; 1, 1, 1 when the width leaves no room to search.
    static void AFX_CDECL SearchColumnWidths(int nWidth, const int* pExtents, int* pWidths);

public:
    LOGFONT m_lfFont;
    COLORREF m_clrColor;
    CString m_strFormatString;
    CString m_strLeft;
    CString m_strCenter;
    CString m_strRight;
    BOOL m_bHeader;
    CQKVPrintOptions* m_pOwner;
};

class CQKVPrintOptions : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVPrintOptions)
public:
    CQKVPrintOptions();
    virtual ~CQKVPrintOptions();

    // The locale measures in inches (margins then in thousandths of an inch, else hundredths of a millimetre).
    virtual BOOL IsMarginsMeasureInches();
    virtual CRect GetMarginsHimetric();
    // The margins in the DC's logical units; empty without a DC.
    virtual CRect GetMarginsLP(CDC* pDC);
    virtual LCID GetActiveLCID();

    CQKVPrintPageHeaderFooter* GetPageHeader() const { return m_pPageHeader; }
    CQKVPrintPageHeaderFooter* GetPageFooter() const { return m_pPageFooter; }

public:
    CRect m_rcMargins;
    BOOL m_bBlackWhitePrinting;
    int m_nBlackWhiteContrast;

protected:
    CQKVPrintPageHeaderFooter* m_pPageHeader;
    CQKVPrintPageHeaderFooter* m_pPageFooter;
};

// The specifier popup under a page-setup dialog's button: the chosen specifier goes into the edit control at
// its caret (undoably). Nothing without all three windows or when the menu is cancelled.
void AFXAPI ShowHeaderFooterFormatMenu(CWnd* pParent, CEdit* pEdit, CWnd* pButton);
