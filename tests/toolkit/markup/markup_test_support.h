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
