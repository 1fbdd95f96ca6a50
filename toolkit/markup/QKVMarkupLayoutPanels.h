// The four layout panels: stack, wrap, dock and uniform grid.
#pragma once

#include "markup/QKVMarkupPanel.h"

class CQKVMarkupStackPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupStackPanel)
public:
    // Vertical when unset.
    int GetOrientation() const;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pOrientationProperty;
};

class CQKVMarkupWrapPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupWrapPanel)
public:
    // Horizontal when unset.
    int GetOrientation() const;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pOrientationProperty;
    static CQKVMarkupDependencyProperty* m_pItemHeightProperty;
    static CQKVMarkupDependencyProperty* m_pItemWidthProperty;
};

class CQKVMarkupDockPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupDockPanel)
public:
    enum Dock
    {
        dockLeft = 0,
        dockTop = 1,
        dockRight = 2,
        dockBottom = 3,
    };
    // The element's "Dock", Left when unset.
    static int AFX_CDECL GetDock(CQKVMarkupObject* pElement);
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pLastChildFillProperty;
    static CQKVMarkupDependencyProperty* m_pDockProperty;
};

class CQKVMarkupUniformGrid : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupUniformGrid)
public:
    CQKVMarkupUniformGrid();

    // The column and row counts and the first column from the properties and the visible children.
    // Counts below 1 are taken as unset and a negative first column as 0, so no count is ever 0.
    void UpdateComputedValues();
    int GetComputedColumns() const { return m_nColumns; }
    int GetComputedRows() const { return m_nRows; }
    int GetComputedFirstColumn() const { return m_nFirstColumn; }

    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pFirstColumnProperty;
    static CQKVMarkupDependencyProperty* m_pColumnsProperty;
    static CQKVMarkupDependencyProperty* m_pRowsProperty;

protected:
    int m_nColumns;
    int m_nRows;
    int m_nFirstColumn;
};
