// Helpers shared by the markup engine's tests.
#pragma once

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupDependencyProperty.h"
#include "markup/QKVMarkupValues.h"

#include <gtest/gtest.h>

#include <string>

// Registers the properties of every markup class (what the first markup context does).
inline void InitMarkupTypes()
{
    CQKVMarkupType::EnsureStaticInitAll();
}

// Owns one reference and releases it at the end of the scope.
template <class T = CQKVMarkupObject>
class CMarkupRef
{
public:
    explicit CMarkupRef(T* p = NULL) : m_p(p) {}
    ~CMarkupRef()
    {
        if (m_p)
            m_p->Release();
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    operator T*() const { return m_p; }

private:
    T* m_p;
    CMarkupRef(const CMarkupRef&) = delete;
    CMarkupRef& operator=(const CMarkupRef&) = delete;
};

// A new string value, one reference for the caller.
inline CQKVMarkupString* MarkupText(LPCWSTR lpsz)
{
    return CQKVMarkupString::CreateValue(lpsz);
}

// Runs fn, which must raise the builder's exception, and answers its message ("" when none was raised).
template <class FN>
std::wstring BuilderErrorOf(FN fn)
{
    try
    {
        fn();
    }
    catch (CQKVMarkupBuilderException* e)
    {
        std::wstring strMessage = e->GetMessage();
        e->Delete();
        return strMessage;
    }
    return L"";
}

// ---------------------------------------------------------------------------------------------
// Drawing and parsing

#include "common/png_test_support.h"
#include "common/window_test_support.h"
#include "markup/QKVMarkup.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupUIElement.h"

#include <cstdlib>

// With DUNMARROW_MARKUP_PNG set to a folder, the tests that draw write their pictures there as PNG files,
// to be looked at.
inline void SavePicture(const wndtest::Dib& dib, const char* pszName)
{
    const char* pszFolder = getenv("DUNMARROW_MARKUP_PNG");
    if (pszFolder == NULL || pszFolder[0] == 0)
        return;
    ::GdiFlush();
    std::vector<pngtest::Bytes> rows;
    for (int y = 0; y < dib.cy; y++)
    {
        pngtest::Bytes row;
        for (int x = 0; x < dib.cx; x++)
        {
            COLORREF clr = dib.Pixel(x, y);
            row.insert(row.end(), {GetRValue(clr), GetGValue(clr), GetBValue(clr)});
        }
        rows.push_back(row);
    }
    std::string strPath = std::string(pszFolder) + "\\" + pszName + ".png";
    pngtest::WriteFileBytes(std::wstring(strPath.begin(), strPath.end()),
                            pngtest::MakePng((unsigned long)dib.cx, (unsigned long)dib.cy, 8, 2, rows));
}

// The builder's error text for a text that does not parse in the context ("" when it parses). The context
// keeps no error text, so the text is built once more by a builder of the test's own.
inline std::wstring MarkupBuildError(CQKVMarkupContext* pContext, const char* pszText)
{
    if (pszText == NULL)
        return L"";
    CQKVMarkupParser parser;
    parser.SetInput(pszText);
    CQKVMarkupBuilder builder(pContext);
    CQKVMarkupUIElement* pRoot = builder.Parse(&parser);
    if (pRoot)
        pRoot->Release();
    return builder.GetErrorText();
}

// A context (without owner window unless given) and the trees parsed in it; releases both.
class CMarkupFixture
{
public:
    explicit CMarkupFixture(HWND hwndOwner = NULL) : m_pContext(QKVMarkupCreateContext(hwndOwner)) {}
    ~CMarkupFixture()
    {
        for (CQKVMarkupUIElement*& pElement : m_elements)
            QKVMarkupReleaseElement(&pElement);
        QKVMarkupReleaseContext(&m_pContext);
    }
    // The root of the text (kept by the fixture), NULL when it does not parse.
    CQKVMarkupUIElement* Parse(const char* pszText)
    {
        CQKVMarkupUIElement* pElement = QKVMarkupParseText(m_pContext, pszText);
        if (pElement)
            m_elements.push_back(pElement);
        m_strError = pElement ? L"" : MarkupBuildError(m_pContext, pszText);
        return pElement;
    }
    template <class T>
    T* ParseAs(const char* pszText)
    {
        return QKVMarkupDynamicCastT<T>(Parse(pszText));
    }
    // The error text of the last Parse that failed; "" after a success.
    std::wstring Error() const { return m_strError; }
    CQKVMarkupContext* Context() const { return m_pContext; }

private:
    CQKVMarkupContext* m_pContext;
    std::wstring m_strError;
    std::vector<CQKVMarkupUIElement*> m_elements;
};

// ---------------------------------------------------------------------------------------------
// Recording what elements ask of the device

#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupPathGeometry.h"

#include <cstdio>

inline RECT Rect(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

inline std::string RectText(const RECT& rc)
{
    char sz[64];
    sprintf(sz, "%ld,%ld,%ld,%ld", rc.left, rc.top, rc.right, rc.bottom);
    return sz;
}

// A GDI device that also writes down its shape calls as short texts ("roundfill 2,2,98,98 r3,3": the
// rectangle and the top-left corner's horizontal and vertical radius; "line 0,10,200,10 t3": the end
// points and the thickness).
class CRecordingDevice : public CQKVMarkupDeviceContext
{
public:
    explicit CRecordingDevice(HDC hDC) : CQKVMarkupDeviceContext(hDC, hDC) {}
    void FillRectangle(int l, int t, int r, int b, CQKVMarkupBrush* pBrush) override
    {
        Record("fill " + RectText(Rect(l, t, r, b)));
        Nested nested(this);
        CQKVMarkupDeviceContext::FillRectangle(l, t, r, b, pBrush);
    }
    void FillRoundRectangle(int l, int t, int r, int b, CQKVMarkupBrush* pBrush,
                            const CQKVMarkupCornerRadius* pRadius) override
    {
        Record("roundfill " + RectText(Rect(l, t, r, b)) + Radii(pRadius));
        Nested nested(this);
        CQKVMarkupDeviceContext::FillRoundRectangle(l, t, r, b, pBrush, pRadius);
    }
    void DrawRectangle(int l, int t, int r, int b, CQKVMarkupBrush* pBrush, const CQKVMarkupThickness* pThickness) override
    {
        Record("frame " + RectText(Rect(l, t, r, b)));
        Nested nested(this);
        CQKVMarkupDeviceContext::DrawRectangle(l, t, r, b, pBrush, pThickness);
    }
    void DrawRoundRectangle(int l, int t, int r, int b, CQKVMarkupBrush* pBrush, const CQKVMarkupThickness* pThickness,
                            const CQKVMarkupCornerRadius* pRadius) override
    {
        Record("roundframe " + RectText(Rect(l, t, r, b)) + Radii(pRadius));
        Nested nested(this);
        CQKVMarkupDeviceContext::DrawRoundRectangle(l, t, r, b, pBrush, pThickness, pRadius);
    }
    void DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke) override
    {
        Record("line " + RectText(Rect(x1, y1, x2, y2)) + " t" + std::to_string(nThickness));
        Nested nested(this);
        CQKVMarkupDeviceContext::DrawLine(x1, y1, x2, y2, nThickness, pStroke);
    }
    void DrawEllipse(int l, int t, int r, int b, int nThickness, CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill) override
    {
        Record("ellipse " + RectText(Rect(l, t, r, b)) + " t" + std::to_string(nThickness));
        Nested nested(this);
        CQKVMarkupDeviceContext::DrawEllipse(l, t, r, b, nThickness, pStroke, pFill);
    }
    void Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke) override
    {
        Record("polyline" + Points(pPoints, nCount) + " t" + std::to_string(nThickness));
        Nested nested(this);
        CQKVMarkupDeviceContext::Polyline(pPoints, nCount, nThickness, pStroke);
    }
    void Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill) override
    {
        Record("polygon" + Points(pPoints, nCount) + " t" + std::to_string(nThickness));
        Nested nested(this);
        CQKVMarkupDeviceContext::Polygon(pPoints, nCount, nThickness, pStroke, pFill);
    }
    void DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness, CQKVMarkupBrush* pStroke,
                  CQKVMarkupBrush* pFill) override
    {
        if (pGeometry->GetDrawingHint() != CQKVMarkupPathGeometry::qkvMarkupHintRoundRect)
            Record("path " + RectText(pGeometry->GetBounds()) + " t" + std::to_string(nThickness));
        Nested nested(this);
        CQKVMarkupDeviceContext::DrawPath(pGeometry, nThickness, pStroke, pFill);
    }

    std::vector<std::string> m_calls;

private:
    // Calls a device makes of itself while serving one (a border's four strips) are not recorded.
    struct Nested
    {
        explicit Nested(CRecordingDevice* p) : pDevice(p) { pDevice->m_nDepth++; }
        ~Nested() { pDevice->m_nDepth--; }
        CRecordingDevice* pDevice;
    };
    int m_nDepth = 0;
    void Record(const std::string& str)
    {
        if (m_nDepth == 0)
            m_calls.push_back(str);
    }
    static std::string Radii(const CQKVMarkupCornerRadius* pRadius)
    {
        char sz[64];
        sprintf(sz, " r%g,%g", pRadius->m_dRadii[1], pRadius->m_dRadii[0]);
        return sz;
    }
    static std::string Points(const POINT* pPoints, int nCount)
    {
        std::string str;
        for (int i = 0; i < nCount; i++)
            str += " " + std::to_string(pPoints[i].x) + "," + std::to_string(pPoints[i].y);
        return str;
    }
};

class CRecordingContext : public CQKVMarkupDrawingContext
{
public:
    explicit CRecordingContext(HDC hDC) : CQKVMarkupDrawingContext(hDC)
    {
        delete m_pDeviceContext;
        m_pDeviceContext = m_pRecorder = new CRecordingDevice(hDC);
    }
    CRecordingDevice* m_pRecorder;
};

// The drawing calls the element's subtree makes when rendered where it was arranged, on a white DIB.
inline std::vector<std::string> RenderCalls(CQKVMarkupUIElement* pElement, int cx = 200, int cy = 200)
{
    wndtest::Dib dib(cx, cy);
    CRecordingContext dc(dib.dc);
    pElement->Render(&dc);
    return dc.m_pRecorder->m_calls;
}
