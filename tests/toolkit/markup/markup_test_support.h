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

// A context (without owner window unless given) and the trees parsed in it; releases both.
class CMarkupFixture
{
public:
    explicit CMarkupFixture(HWND hwndOwner = NULL) : m_pContext(QKVMarkupCreateContext(hwndOwner)) {}
    ~CMarkupFixture()
    {
        for (CQKVMarkupUIElement*& pElement : m_elements)
            QKVMarkupReleaseElement(pElement);
        QKVMarkupReleaseContext(m_pContext);
    }
    // The root of the text (kept by the fixture), NULL when it does not parse.
    CQKVMarkupUIElement* Parse(const char* pszText)
    {
        CQKVMarkupUIElement* pElement = QKVMarkupParseText(m_pContext, pszText);
        if (pElement)
            m_elements.push_back(pElement);
        return pElement;
    }
    template <class T>
    T* ParseAs(const char* pszText)
    {
        return QKVMarkupDynamicCastT<T>(Parse(pszText));
    }
    std::wstring Error() const { return m_pContext->GetLastErrorText(); }
    CQKVMarkupContext* Context() const { return m_pContext; }

private:
    CQKVMarkupContext* m_pContext;
    std::vector<CQKVMarkupUIElement*> m_elements;
};
