#include "markup/QKVMarkupBuilder.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDependencyProperty.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupUIElement.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

namespace
{
const LPCWSTR c_szRootLevel = L"Data at the root level is invalid";
const LPCWSTR c_szNoTag = L"The tag '%ls' does not exist in XML namespace";

BOOL StartsWith(LPCWSTR lpsz, LPCWSTR lpszPrefix)
{
    return wcsncmp(lpsz, lpszPrefix, wcslen(lpszPrefix)) == 0;
}

BOOL StartsWith(LPCWSTR lpsz, int nLength, LPCWSTR lpszPrefix)
{
    size_t nPrefix = wcslen(lpszPrefix);
    return (size_t)nLength >= nPrefix && wcsncmp(lpsz, lpszPrefix, nPrefix) == 0;
}

// Enough of a text for a message, which keeps at most 255 characters anyway.
CString ShownText(LPCWSTR lpsz, int nLength)
{
    return CString(lpsz, nLength < 255 ? nLength : 255);
}

BOOL EndsWith(LPCWSTR lpsz, size_t nLength, LPCWSTR lpszSuffix)
{
    size_t nSuffix = wcslen(lpszSuffix);
    return nLength >= nSuffix && wcscmp(lpsz + nLength - nSuffix, lpszSuffix) == 0;
}

// How many logical levels the object and what lies below it take, counted no further than one past nLimit.
int LogicalDepth(const CQKVMarkupObject* pObject, int nLimit)
{
    int nBelow = 0;
    int nCount = nLimit > 0 ? pObject->GetLogicalChildrenCount() : 0;
    for (int i = 0; i < nCount && nBelow < nLimit; i++)
    {
        const CQKVMarkupObject* pChild = pObject->GetLogicalChild(i);
        if (pChild)
            nBelow = std::max(nBelow, LogicalDepth(pChild, nLimit - 1));
    }
    return 1 + nBelow;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The exception

CQKVMarkupBuilderException::CQKVMarkupBuilderException(LPCWSTR lpszMessage) : CSimpleException(TRUE)
{
    m_szBuilderMessage[0] = 0;
    if (lpszMessage)
    {
        wcsncpy(m_szBuilderMessage, lpszMessage, _countof(m_szBuilderMessage) - 1);
        m_szBuilderMessage[_countof(m_szBuilderMessage) - 1] = 0;
    }
}

BOOL CQKVMarkupBuilderException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    wcsncpy(lpszError, m_szBuilderMessage, nMaxError - 1);
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The builder's services

CQKVMarkupBuilder::CQKVMarkupBuilder(CQKVMarkupContext* pContext)
    : m_pContext(pContext), m_pSystemColors(NULL), m_pParser(NULL), m_pRoot(NULL), m_pText(NULL), m_nText(0),
      m_nTextSize(0), m_bPendingSpace(FALSE), m_bInInstruction(FALSE)
{
}

CQKVMarkupBuilder::~CQKVMarkupBuilder()
{
    ReleaseAll();
    delete[] m_pText;
    if (m_pSystemColors)
    {
        for (int i = 0; i < nSystemColors; i++)
        {
            for (CQKVMarkupObject* pObject : m_pSystemColors[i])
            {
                if (pObject)
                    pObject->Release();
            }
        }
        delete[] m_pSystemColors;
    }
}

CQKVMarkupObject* CQKVMarkupBuilder::CreateMarkupObject(CQKVMarkupType* pType)
{
    if (pType == NULL)
        return NULL;
    return m_pContext ? m_pContext->CreateMarkupObject(pType) : pType->CreateObject();
}

CQKVMarkupObject* CQKVMarkupBuilder::ConvertValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    CQKVMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
    if (pMetadata && pMetadata->m_pConverter)
    {
        CQKVMarkupObject* pResult = pMetadata->m_pConverter(this, pValue);
        if (pResult)
            return pResult;
    }
    CQKVMarkupType* pPropertyType = pProperty->GetPropertyType();
    CQKVMarkupObject* pTemp = CreateMarkupObject(pPropertyType);
    if (pTemp)
    {
        CQKVMarkupObject* pResult = pTemp->ConvertFrom(this, pValue);
        pTemp->Release();
        if (pResult)
            return pResult;
    }
    ThrowBuilderException(L"Cannot convert string in attribute '%ls' to object of type '%ls'", pProperty->GetName(),
                          pPropertyType ? pPropertyType->GetClassName() : L"");
}

CQKVMarkupDependencyProperty* AFX_CDECL CQKVMarkupBuilder::FindPropertyByName(const CQKVMarkupType* pType,
                                                                             LPCWSTR lpszName)
{
    if (lpszName == NULL)
        return NULL;
    LPCWSTR lpszDot = wcschr(lpszName, '.');
    if (lpszDot == NULL)
        return CQKVMarkupDependencyProperty::FindProperty(pType, lpszName);
    CString strOwner(lpszName, (int)(lpszDot - lpszName));
    return CQKVMarkupDependencyProperty::FindProperty(CQKVMarkupType::LookupTag(strOwner), lpszDot + 1);
}

void AFX_CDECL CQKVMarkupBuilder::ThrowBuilderException(LPCWSTR lpszFormat, ...)
{
    CString strMessage;
    va_list args;
    va_start(args, lpszFormat);
    strMessage.FormatV(lpszFormat, args);
    va_end(args);
    throw new CQKVMarkupBuilderException(strMessage);   // which keeps at most 255 characters
}

// ---------------------------------------------------------------------------------------------
// Building

CQKVMarkupObject* CQKVMarkupBuilder::GetCurrentObject() const
{
    INT_PTR nCount = m_arrOpen.GetSize();
    return nCount > 0 ? m_arrOpen[nCount - 1] : NULL;
}

void CQKVMarkupBuilder::ReleaseAll()
{
    for (INT_PTR i = m_arrHandover.GetSize() - 1; i >= 0; i--)
        m_arrHandover[i]->Release();
    m_arrHandover.RemoveAll();
    for (INT_PTR i = m_arrOpen.GetSize() - 1; i >= 0; i--)
        m_arrOpen[i]->Release();
    m_arrOpen.RemoveAll();
}

// Builds the element tree from the parser's tokens: creates each element by its tag, sets attributes and
// text content, and nests children. Any error releases what was built, leaves its text in m_strError and
// returns NULL; the root must be a UI element, and styles are applied once the tree is whole.
CQKVMarkupUIElement* CQKVMarkupBuilder::Parse(CQKVMarkupParser* pParser)
{
    m_strError.Empty();
    ReleaseAll();
    m_pRoot = NULL;
    m_nText = 0;
    m_bPendingSpace = FALSE;
    m_bInInstruction = FALSE;
    m_pParser = pParser;
    if (pParser == NULL || !pParser->SkipToFirstTag())
    {
        m_strError = c_szRootLevel;
        return NULL;
    }

    try
    {
        for (BOOL bEnd = FALSE; !bEnd;)
        {
            switch (pParser->GetToken())
            {
            case qkvMarkupTokenEof:
                if (m_pRoot == NULL)
                {
                    CQKVMarkupObject* pOpen = GetCurrentObject();
                    if (pOpen)
                        ThrowBuilderException(
                            L"Unexpected end of file has occurred. The following elements are not closed: '%ls'",
                            pOpen->GetTagName() ? pOpen->GetTagName() : L"");
                    ThrowBuilderException(L"Root element is missing");
                }
                bEnd = TRUE;
                break;
            case qkvMarkupTokenError:
                ThrowBuilderException(L"%ls", pParser->GetValue());
            case qkvMarkupTokenTagStart:
                OnTagStart(pParser->GetTagName());
                break;
            case qkvMarkupTokenTagEnd:
                OnTagEnd(pParser->GetTagName());
                break;
            case qkvMarkupTokenAttribute:
                OnAttribute(pParser->GetAttributeName(), pParser->GetValue(), pParser->GetValueLength());
                break;
            case qkvMarkupTokenWord:
                OnWord(pParser->GetValue(), pParser->GetValueLength());
                break;
            case qkvMarkupTokenSpace:
                m_bPendingSpace = TRUE;
                break;
            case qkvMarkupTokenPIStart:
                m_bInInstruction = TRUE;
                m_strInstruction.Empty();
                break;
            case qkvMarkupTokenData:
                if (m_bInInstruction && m_strInstruction.GetLength() < 4096)
                    m_strInstruction.Append(pParser->GetValue(), pParser->GetValueLength());
                break;
            case qkvMarkupTokenPIEnd:
            {
                // An encoding declaration switches to UTF-8 only when it says "utf-8" in lower case.
                m_bInInstruction = FALSE;
                int nAt = m_strInstruction.Find(L"encoding");
                if (nAt >= 0 && m_strInstruction.GetLength() >= nAt + 15 &&
                    wcsncmp((LPCWSTR)m_strInstruction + nAt + 10, L"utf-8", 5) == 0)
                    pParser->SetCodePage(CP_UTF8);
                break;
            }
            default:   // comments and CDATA sections never reach the tree
                break;
            }
        }
    }
    catch (CQKVMarkupBuilderException* e)
    {
        m_strError.Format(L"%s. Line %i, position %i", e->GetMessage(), pParser->GetLine() + 1,
                          pParser->GetPosition() + 1);
        e->Delete();
    }
    catch (CException* e)
    {
        m_strError.Format(L"Unexpected error. Line %i, position %i", pParser->GetLine() + 1,
                          pParser->GetPosition() + 1);
        e->Delete();
    }

    ReleaseAll();
    CQKVMarkupObject* pRoot = m_pRoot;
    m_pRoot = NULL;
    if (!m_strError.IsEmpty())
    {
        if (pRoot)
            pRoot->Release();
        return NULL;
    }
    if (!pRoot->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
    {
        m_strError = L"Root element have to be 'CQKVMarkupUIElement' type";
        pRoot->Release();
        return NULL;
    }
    CQKVMarkupInputElement::ApplyStylesRecursive(pRoot);
    return static_cast<CQKVMarkupUIElement*>(pRoot);
}

void CQKVMarkupBuilder::AppendText(LPCWSTR lpszText, int nLength)
{
    if (m_nText + nLength > m_nTextSize)
    {
        int nSize = m_nTextSize + (nLength > 256 ? nLength : 256);   // grown in steps of 256 at least
        LPWSTR pText = new WCHAR[nSize];
        if (m_nText > 0)
            wmemcpy(pText, m_pText, m_nText);
        delete[] m_pText;
        m_pText = pText;
        m_nTextSize = nSize;
    }
    wmemcpy(m_pText + m_nText, lpszText, nLength);
    m_nText += nLength;
}

void CQKVMarkupBuilder::GiveTextContent(CQKVMarkupObject* pObject)
{
    CQKVMarkupObject* pValue = CQKVMarkupString::CreateValue(m_pText, m_nText);
    m_nText = 0;
    m_arrHandover.Add(pValue);
    pObject->SetContentObject(this, pValue);
    m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
}

void CQKVMarkupBuilder::FlushContent()
{
    CQKVMarkupObject* pCurrent = GetCurrentObject();
    if (m_nText > 0)
    {
        if (m_bPendingSpace)
            AppendText(L" ", 1);
        GiveTextContent(pCurrent);
    }
    else if (m_bPendingSpace && pCurrent->HasContentObject() && pCurrent->AllowWhiteSpaceContent())
    {
        AppendText(L" ", 1);
        GiveTextContent(pCurrent);
    }
    m_nText = 0;
    m_bPendingSpace = FALSE;
}

// Opens an element: the text before it goes to its parent first, then "Owner.Property" makes a holder
// for a property element and any other name an object of its registered type. Unknown tags, a second
// root and nesting past nMaxDepth are errors.
void CQKVMarkupBuilder::OnTagStart(LPCWSTR lpszTag)
{
    if (GetCurrentObject() == NULL)
    {
        if (m_pRoot)
            ThrowBuilderException(L"There are multiple root elements");
    }
    else
        FlushContent();
    if (m_arrOpen.GetSize() >= nMaxDepth)
        ThrowNestedTooDeep();

    CQKVMarkupObject* pObject = NULL;
    LPCWSTR lpszDot = wcschr(lpszTag, '.');
    if (lpszDot)
    {
        CString strOwner(lpszTag, (int)(lpszDot - lpszTag));
        CQKVMarkupType* pType = CQKVMarkupType::LookupTag(strOwner);
        CQKVMarkupDependencyProperty* pProperty =
            pType ? CQKVMarkupDependencyProperty::FindProperty(pType, lpszDot + 1) : NULL;
        if (pProperty == NULL || GetCurrentObject() == NULL)
            ThrowBuilderException(c_szNoTag, lpszTag);
        pObject = new CQKVMarkupObjectProperty(pProperty);
    }
    else
    {
        CQKVMarkupType* pType = CQKVMarkupType::LookupTag(lpszTag);
        if (pType == NULL)
            ThrowBuilderException(c_szNoTag, lpszTag);
        pObject = CreateMarkupObject(pType);
        if (pObject == NULL)
            ThrowBuilderException(L"Unexpected error");
    }
    pObject->SetTagName(lpszTag);
    m_arrOpen.Add(pObject);
}

// Closes the open element: it must match the start tag; its text is given to it, and it is then handed
// to its parent, as the value of a property element (<Parent.Property>) or as content, or becomes the
// root. Until the parent holds it, it sits on the hand-over list, which an exception releases.
void CQKVMarkupBuilder::OnTagEnd(LPCWSTR lpszTag)
{
    INT_PTR nOpen = m_arrOpen.GetSize();
    if (nOpen == 0)
        ThrowBuilderException(L"Unexpected end tag");
    CQKVMarkupObject* pObject = m_arrOpen[nOpen - 1];
    m_arrOpen.RemoveAt(nOpen - 1);
    m_arrHandover.Add(pObject);
    LPCWSTR lpszStartTag = pObject->GetTagName() ? pObject->GetTagName() : L"";
    if (wcscmp(lpszStartTag, lpszTag) != 0)
        ThrowBuilderException(L"The '%ls' start tag does not match the end tag of '%ls'", lpszStartTag, lpszTag);
    if (m_nText > 0)
        GiveTextContent(pObject);
    m_nText = 0;
    m_bPendingSpace = FALSE;

    CQKVMarkupObject* pParent = GetCurrentObject();
    if (pObject->IsKindOf(CQKVMarkupObjectProperty::GetMarkupType()))
    {
        CQKVMarkupObjectProperty* pHolder = static_cast<CQKVMarkupObjectProperty*>(pObject);
        if (pHolder->GetCollectedValue() == NULL)
            ThrowBuilderException(L"'%ls' property does not have a value", pHolder->GetProperty()->GetName());
        CQKVMarkupObject* pValue = pHolder->DetachValue();
        m_arrHandover.Add(pValue);
        pParent->SetPropertyObject(this, pHolder->GetProperty(), pValue);
        m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);   // the value is the parent's now
        m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
        pHolder->Release();
    }
    else if (pParent)
    {
        pParent->SetContentObject(this, pObject);
        m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
    }
    else
    {
        m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
        m_pRoot = pObject;
    }
}

void CQKVMarkupBuilder::OnAttribute(LPCWSTR lpszName, LPCWSTR lpszValue, int nValueLength)
{
    CQKVMarkupObject* pCurrent = GetCurrentObject();
    if (pCurrent == NULL)
        ThrowBuilderException(L"Unexpected error");
    if (wcsncmp(lpszName, L"xmlns", 5) == 0)
        return;
    CQKVMarkupDependencyProperty* pProperty = FindPropertyByName(pCurrent->GetType(), lpszName);
    if (pProperty == NULL)
        ThrowBuilderException(L"The property '%ls' does not exist in XML namespace", lpszName);

    CQKVMarkupObject* pValue = NULL;
    if (lpszValue[0] == '{' && lpszValue[1] == '}')
        pValue = CQKVMarkupString::CreateValue(lpszValue + 2, nValueLength - 2);
    else
    {
        if (lpszValue[0] == '{')
            pValue = EvaluateMarkupExtension(lpszValue + 1, nValueLength - 1, 1);
        if (pValue == NULL)
            pValue = CQKVMarkupString::CreateValue(lpszValue, nValueLength);
    }
    m_arrHandover.Add(pValue);
    pCurrent->SetPropertyObject(this, pProperty, pValue);
    m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
}

void CQKVMarkupBuilder::OnWord(LPCWSTR lpszWord, int nLength)
{
    CQKVMarkupObject* pCurrent = GetCurrentObject();
    if (pCurrent == NULL)
        ThrowBuilderException(c_szRootLevel);
    if (m_bPendingSpace && (m_nText > 0 || pCurrent->HasContentObject()))
        AppendText(L" ", 1);
    m_bPendingSpace = FALSE;
    AppendText(lpszWord, nLength);
}

// ---------------------------------------------------------------------------------------------
// Markup extensions

// Evaluates the inside of a "{...}" attribute value: x:Static (the system colour and brush members),
// StaticResource and DynamicResource (both looked up once, while building), and x:Type. Anything else,
// or a nest deeper than nMaxExtensionDepth, is an error.
CQKVMarkupObject* CQKVMarkupBuilder::EvaluateMarkupExtension(LPCWSTR lpszText, int nLength, int nDepth)
{
    // Each level is a stack frame: a deep nest in outside text must fail, not overflow.
    if (nDepth > nMaxExtensionDepth)
        ThrowBuilderException(L"Markup extensions are nested more than %d levels deep", (int)nMaxExtensionDepth);
    if (nLength == 0 || lpszText[nLength - 1] != '}')
        ThrowBuilderException(L"Markup extension expressions must end with '}'");
    // The body is the text between the braces; the leaves copy what they name, the levels copy nothing.
    int nBody = nLength - 1;

    if (StartsWith(lpszText, nBody, L"x:Static "))
    {
        CString strMember(lpszText + 9, nBody - 9);
        CQKVMarkupObject* pObject = GetSystemColorObject(strMember);
        if (pObject == NULL)
            ThrowBuilderException(L"Cannot find the static member  '%ls'", (LPCWSTR)strMember);
        return pObject;
    }
    if (StartsWith(lpszText, nBody, L"StaticResource "))
        return LookupResource(lpszText + 15, nBody - 15, nDepth);
    if (StartsWith(lpszText, nBody, L"DynamicResource "))
        return LookupResource(lpszText + 16, nBody - 16, nDepth);
    if (StartsWith(lpszText, nBody, L"x:Type "))
    {
        CString strTag(lpszText + 7, nBody - 7);
        CQKVMarkupType* pType = CQKVMarkupType::LookupTag(strTag);
        if (pType == NULL)
            ThrowBuilderException(L"Cannot find type '%ls'", (LPCWSTR)strTag);
        pType->AddRef();
        return pType;
    }
    ThrowBuilderException(c_szNoTag, (LPCWSTR)ShownText(lpszText, nBody));
}

// Finds the resource a key names (a plain key, or a markup extension that yields one) in the dictionaries
// of the open elements from the innermost out; system colour and brush keys fall back to the system's
// colours. An unknown key is an error that names it, since resource names are case sensitive.
CQKVMarkupObject* CQKVMarkupBuilder::LookupResource(LPCWSTR lpszKey, int nLength, int nDepth)
{
    while (nLength > 0 && (*lpszKey == ' ' || *lpszKey == '\r' || *lpszKey == '\n'))
    {
        lpszKey++;
        nLength--;
    }
    CQKVMarkupObject* pKey = NULL;
    if (nLength >= 2 && lpszKey[0] == '{' && lpszKey[1] == '}')
        pKey = CQKVMarkupString::CreateValue(lpszKey + 2, nLength - 2);
    else if (nLength >= 1 && lpszKey[0] == '{')
        pKey = EvaluateMarkupExtension(lpszKey + 1, nLength - 1, nDepth + 1);
    else
        pKey = CQKVMarkupString::CreateValue(lpszKey, nLength);
    if (pKey == NULL)
        return NULL;
    m_arrHandover.Add(pKey);

    CQKVMarkupObject* pFound = NULL;
    for (INT_PTR i = m_arrOpen.GetSize() - 1; i >= 0 && pFound == NULL; i--)
    {
        CQKVMarkupObject* pOpen = m_arrOpen[i];
        if (pOpen->IsKindOf(CQKVMarkupFrameworkElement::GetMarkupType()) ||
            pOpen->IsKindOf(CQKVMarkupFrameworkContentElement::GetMarkupType()) ||
            pOpen->IsKindOf(CQKVMarkupStyle::GetMarkupType()))
            pFound = QKVMarkupFindResource(pOpen, pKey);
        else if (pOpen->IsKindOf(CQKVMarkupObjectProperty::GetMarkupType()))
            pFound = QKVMarkupFindResource(static_cast<CQKVMarkupObjectProperty*>(pOpen)->GetCollectedValue(), pKey);
    }
    if (pFound)
    {
        CheckElementResource(pFound, pKey, lpszKey, nLength);
        pFound->AddRef();
    }
    else if (pKey->IsKindOf(CQKVMarkupColorKey::GetMarkupType()))
        pFound = GetSystemColorForm(static_cast<CQKVMarkupColorKey*>(pKey)->GetIndex(), formColor);
    else if (pKey->IsKindOf(CQKVMarkupBrushKey::GetMarkupType()))
        pFound = GetSystemColorForm(static_cast<CQKVMarkupBrushKey*>(pKey)->GetIndex(), formBrush);
    if (pFound == NULL)
        ThrowBuilderException(L"Cannot find resource named '%ls'. Resource names are case sensitive",
                              (LPCWSTR)ShownText(lpszKey, nLength));

    m_arrHandover.RemoveAt(m_arrHandover.GetSize() - 1);
    pKey->Release();
    return pFound;
}

// An element has one logical parent: one found among the resources is given out only while the dictionary
// holding it is its parent (the reference that takes it becomes the new one), so that no element is placed
// twice and none becomes its own ancestor. What it brings along must also fit within the nesting limit from
// where it is placed, since every walk of the tree recurses once per level.
void CQKVMarkupBuilder::CheckElementResource(CQKVMarkupObject* pFound, CQKVMarkupObject* pKey, LPCWSTR lpszKey,
                                             int nLength)
{
    if (!pFound->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
        return;
    CQKVMarkupObject* pHolder = pFound->GetLogicalParent();
    if (pHolder == NULL || !pHolder->IsKindOf(CQKVMarkupResourceDictionary::GetMarkupType()) ||
        static_cast<CQKVMarkupResourceDictionary*>(pHolder)->Lookup(pKey) != pFound)
        ThrowBuilderException(L"Resource '%ls' is an element that already has a parent",
                              (LPCWSTR)ShownText(lpszKey, nLength));
    int nRoom = nMaxDepth - (int)m_arrOpen.GetSize();
    if (LogicalDepth(pFound, nRoom) > nRoom)
        ThrowNestedTooDeep();
}

void AFX_CDECL CQKVMarkupBuilder::ThrowNestedTooDeep()
{
    ThrowBuilderException(L"Elements are nested more than %d levels deep", (int)nMaxDepth);
}

// A system colour in one of its markup forms (colour, brush, colour key or brush key), made on first use
// and shared for the rest of the build, so a document naming the same system colour many times gets
// one object. The caller gets a reference of its own.
CQKVMarkupObject* CQKVMarkupBuilder::GetSystemColorForm(int nIndex, int nForm)
{
    if (nIndex < 0 || nIndex >= nSystemColors)
        return NULL;
    if (m_pSystemColors == NULL)
    {
        m_pSystemColors = new CQKVMarkupObject* [nSystemColors][nForms];
        for (int i = 0; i < nSystemColors; i++)
        {
            for (CQKVMarkupObject*& pObject : m_pSystemColors[i])
                pObject = NULL;
        }
    }
    CQKVMarkupObject*& pObject = m_pSystemColors[nIndex][nForm];
    if (pObject == NULL)
    {
        COLORREF clr = ::GetSysColor(nIndex);
        switch (nForm)
        {
        case formColor:
            pObject = new CQKVMarkupColor(0xFF, clr);
            break;
        case formBrush:
            pObject = new CQKVMarkupSolidColorBrush(0xFF, clr);
            break;
        case formColorKey:
            pObject = new CQKVMarkupColorKey(nIndex);
            break;
        default:
            pObject = new CQKVMarkupBrushKey(nIndex);
            break;
        }
    }
    pObject->AddRef();
    return pObject;
}

CQKVMarkupObject* CQKVMarkupBuilder::GetSystemColorObject(LPCWSTR lpszMember)
{
    static const LPCWSTR c_szPrefix = L"SystemColors.";
    static const struct
    {
        LPCWSTR lpszSuffix;
        int nForm;
    } c_forms[] = {{L"Color", formColor}, {L"Brush", formBrush}, {L"ColorKey", formColorKey}, {L"BrushKey", formBrushKey}};

    size_t nLength = wcslen(lpszMember);
    if (nLength < 20 || !StartsWith(lpszMember, c_szPrefix))
        return NULL;
    for (const auto& form : c_forms)
    {
        if (!EndsWith(lpszMember, nLength, form.lpszSuffix))
            continue;
        int nName = (int)(nLength - 13 - wcslen(form.lpszSuffix));
        int nIndex = QKVMarkupFindSystemColor(lpszMember + 13, nName);
        if (nIndex >= 0)
            return GetSystemColorForm(nIndex, form.nForm);
    }
    return NULL;
}

// ---------------------------------------------------------------------------------------------
// The builder's objects

CQKVMarkupObjectProperty::CQKVMarkupObjectProperty(CQKVMarkupDependencyProperty* pProperty)
    : m_pProperty(pProperty), m_pValue(NULL), m_pTempObject(NULL)
{
}

CQKVMarkupObjectProperty::~CQKVMarkupObjectProperty()
{
    if (m_pValue)
        m_pValue->Release();
    if (m_pTempObject)
        m_pTempObject->Release();
}

CQKVMarkupObject* CQKVMarkupObjectProperty::DetachValue()
{
    CQKVMarkupObject* pValue = m_pValue;
    m_pValue = NULL;
    return pValue;
}

void CQKVMarkupObjectProperty::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    if (m_pProperty == NULL || pContent == NULL)
    {
        CQKVMarkupObject::SetContentObject(pBuilder, pContent);
        return;
    }
    CQKVMarkupType* pType = m_pProperty->GetPropertyType();
    if (pContent->IsKindOf(pType) || QKVMarkupGetString(pContent) != NULL)
    {
        if (m_pValue)
            m_pValue->Release();
        m_pValue = pContent;
        return;
    }
    if (m_pValue)
    {
        m_pValue->SetContentObject(pBuilder, pContent);
        return;
    }
    CQKVMarkupBuilder builder;
    m_pTempObject = (pBuilder ? pBuilder : &builder)->CreateMarkupObject(pType);
    if (m_pTempObject == NULL)
        CQKVMarkupObject::SetContentObject(pBuilder, pContent);
    m_pTempObject->SetContentObject(pBuilder, pContent);
    m_pValue = m_pTempObject;
    m_pTempObject = NULL;
}
