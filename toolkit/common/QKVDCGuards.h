// Scoped selection of GDI objects, and memory DCs that clean up after themselves.
//
// Toolkit painting never leaves a font, pen, brush or bitmap of its own selected in a caller's DC:
// each guard here selects on construction (or on request) and puts the previous object back in its
// destructor, deleting whatever it created itself. CQKVCompatibleDC and CQKVBufferDC are memory
// DCs; the buffer DC copies its picture to the target when it goes out of scope.
#pragma once

#include <framework/Gdi.h>

// Selects a font and/or a text colour into a CDC; restores the first font and colour it replaced.
class CQKVFontDC
{
public:
    CQKVFontDC(CDC* pDC, CFont* pFont);
    CQKVFontDC(CDC* pDC, CFont* pFont, COLORREF clrTextColor);
    virtual ~CQKVFontDC();

    // Nothing for a null font or a null DC.
    void SetFont(CFont* pFont);
    // Nothing for -1 (CLR_NONE).
    void SetColor(COLORREF clrTextColor);
    void SetFontColor(CFont* pFont, COLORREF clrTextColor);

    // Put back what was there before the guard, and forget it.
    void ReleaseFont();
    void ReleaseColor();

protected:
    CDC* m_pDC;
    HFONT m_hOldFont;            // null until the guard first selects a font
    COLORREF m_clrOldTextColor;  // -1 until the guard first changes the colour
};

// Selects a caller's pen, or a solid 1-pixel pen of its own, into a DC.
class CQKVPenDC
{
public:
    CQKVPenDC(CDC* pDC, CPen* pPen);
    CQKVPenDC(HDC hDC, COLORREF clrColor);
    CQKVPenDC(CDC* pDC, COLORREF clrColor);
    virtual ~CQKVPenDC();

    // Replaces the guard's own pen by a new solid 1-pixel pen of this colour.
    void SetColor(COLORREF clrColor);
    COLORREF GetColor() const;

protected:
    void Init(HDC hDC, COLORREF clrColor);

    CPen m_pen;        // empty when a caller's pen was selected
    HDC m_hDC;
    HPEN m_hOldPen;
};

// Selects a solid brush of its own into a DC.
class CQKVBrushDC
{
public:
    CQKVBrushDC(HDC hDC, COLORREF clrColor);
    CQKVBrushDC(CDC* pDC, COLORREF clrColor);
    virtual ~CQKVBrushDC();

protected:
    void Init(HDC hDC, COLORREF clrColor);

    CBrush m_brush;
    HDC m_hDC;
    HBRUSH m_hOldBrush;
};

// Selects a caller's bitmap into a (memory) DC.
class CQKVBitmapDC
{
public:
    CQKVBitmapDC(CDC* pDC, CBitmap* pBitmap);
    virtual ~CQKVBitmapDC();

protected:
    HDC m_hDC;
    HBITMAP m_hOldBitmap;
};

// A memory DC compatible with a DC (the screen for null) holding a caller's bitmap for its lifetime.
class CQKVCompatibleDC : public CDC
{
public:
    CQKVCompatibleDC(CDC* pDC, CBitmap* pBitmap);
    CQKVCompatibleDC(CDC* pDC, HBITMAP hBitmap);
    virtual ~CQKVCompatibleDC();

protected:
    void Init(CDC* pDC, HBITMAP hBitmap);

    HBITMAP m_hOldBitmap;
};

// Off-screen drawing: a memory DC whose bitmap covers the target from (0, 0) to the rectangle's far
// corner, so callers draw in the target's coordinates; the destructor copies the rectangle back.
class CQKVBufferDC : public CDC
{
public:
    CQKVBufferDC(HDC hDestDC, const CRect& rcPaint);
    explicit CQKVBufferDC(CPaintDC& paintDC);
    virtual ~CQKVBufferDC();

    HDC GetDestDC() const { return m_hDestDC; }
    // Drops the target, so that nothing is copied at destruction.
    void Discard() { m_hDestDC = NULL; }

protected:
    HDC m_hDestDC;
    CBitmap m_bitmap;
    CRect m_rect;
    HBITMAP m_hOldBitmap;
};
