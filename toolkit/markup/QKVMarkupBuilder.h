// CQKVMarkupBuilder: turns the parser's tokens into a tree of markup objects. It creates an object for
// every element tag through the context, sets properties from attributes and property elements
// ("Owner.Property" tags), hands text and child elements to their parent as content, evaluates the
// markup extensions in attribute values (x:Static system colours, x:Type, StaticResource and
// DynamicResource, "{}" for a literal brace), and applies styles to the finished tree.
//
// The first error ends the build; everything built so far is released and the error text reads
// "message. Line l, position p" (both counted from 1). Elements may nest 256 deep: every tree walk
// recurses once per level, so deeper text is refused rather than let overflow the stack. An element has
// one logical parent: a resource that is an element is given out once, and what it brings along counts
// towards the nesting where it is placed.
//
// It also serves the objects it builds: converting attribute values to a property's type and reporting
// what an object rejects through one exception class. The three small object classes the builder works
// with live here too: the open property element and the system colour and brush keys.
#pragma once

#include <framework/Collections.h>
#include <framework/Exceptions.h>
#include <framework/String.h>

#include "markup/QKVMarkupObject.h"

class CQKVMarkupContext;
class CQKVMarkupParser;
class CQKVMarkupType;
class CQKVMarkupDependencyProperty;
class CQKVMarkupUIElement;

// What an object rejected during a build; the builder turns it into its error text.
class CQKVMarkupBuilderException : public CSimpleException
{
public:
    explicit CQKVMarkupBuilderException(LPCWSTR lpszMessage);

    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;
    LPCWSTR GetMessage() const { return m_szBuilderMessage; }

private:
    WCHAR m_szBuilderMessage[256];
};

class CQKVMarkupBuilder
{
public:
    explicit CQKVMarkupBuilder(CQKVMarkupContext* pContext = NULL);
    virtual ~CQKVMarkupBuilder();

    // The root UI element of the text (one reference for the caller), or NULL with the error text set.
    CQKVMarkupUIElement* Parse(CQKVMarkupParser* pParser);
    // Empty until a build fails.
    LPCWSTR GetErrorText() const { return m_strError; }

    CQKVMarkupContext* GetMarkupContext() const { return m_pContext; }

    // A new object of the type, one reference for the caller. Every object made during a build, also
    // the auxiliary ones, comes from here.
    CQKVMarkupObject* CreateMarkupObject(CQKVMarkupType* pType);

    // A new object of the property's type made from the value: the metadata's converter first, then a
    // temporary instance of the property type. Raises "Cannot convert string in attribute '%ls' to
    // object of type '%ls'" when neither converts. The value stays the caller's.
    CQKVMarkupObject* ConvertValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);

    // A property by attribute name for a type: "Owner.Name" names the property Name of the type whose
    // tag is Owner; a plain name is looked up on pType and its bases. NULL when none.
    static CQKVMarkupDependencyProperty* AFX_CDECL FindPropertyByName(const CQKVMarkupType* pType, LPCWSTR lpszName);

    // Raises a CQKVMarkupBuilderException with the formatted message (at most 255 characters).
    [[noreturn]] static void AFX_CDECL ThrowBuilderException(LPCWSTR lpszFormat, ...);

    // How deep elements (property elements included) may nest.
    enum { nMaxDepth = 256 };
    // How deep markup extensions (a resource key that is itself an extension) may nest.
    enum { nMaxExtensionDepth = 16 };

protected:
    void OnTagStart(LPCWSTR lpszTag);
    void OnTagEnd(LPCWSTR lpszTag);
    void OnAttribute(LPCWSTR lpszName, LPCWSTR lpszValue, int nValueLength);
    void OnWord(LPCWSTR lpszWord, int nLength);
    // Gives pending text to the current object before a child element starts.
    void FlushContent();
    // Gives the pending text to the object as string content and empties it.
    void GiveTextContent(CQKVMarkupObject* pObject);
    void AppendText(LPCWSTR lpszText, int nLength);
    // The object made by the extension text after "{" (nLength characters, the closing '}' last; one
    // reference), or NULL. nDepth counts the extensions open around it, this one included.
    CQKVMarkupObject* EvaluateMarkupExtension(LPCWSTR lpszText, int nLength, int nDepth);
    CQKVMarkupObject* LookupResource(LPCWSTR lpszKey, int nLength, int nDepth);
    // Refuses an element found under the key (text lpszKey) that already has a place, or that would nest
    // deeper than nMaxDepth where it goes.
    void CheckElementResource(CQKVMarkupObject* pFound, CQKVMarkupObject* pKey, LPCWSTR lpszKey, int nLength);
    [[noreturn]] static void AFX_CDECL ThrowNestedTooDeep();
    CQKVMarkupObject* GetSystemColorObject(LPCWSTR lpszMember);
    // Objects the build must release when it fails: the open objects, and what is being handed over.
    CQKVMarkupObject* GetCurrentObject() const;
    void ReleaseAll();

    // What x:Static and the key fallbacks hand out, made once per builder and index.
    enum { nSystemColors = 31 };
    enum SystemColorForm
    {
        formColor,
        formBrush,
        formColorKey,
        formBrushKey,
        nForms
    };
    CQKVMarkupObject* GetSystemColorForm(int nIndex, int nForm);

    CString m_strError;
    CQKVMarkupContext* m_pContext;
    CQKVMarkupObject* (*m_pSystemColors)[nForms];
    CArray<CQKVMarkupObject*, CQKVMarkupObject*> m_arrOpen;
    CArray<CQKVMarkupObject*, CQKVMarkupObject*> m_arrHandover;
    CQKVMarkupParser* m_pParser;
    CQKVMarkupObject* m_pRoot;
    // The pending content text; kept allocated from one text to the next.
    LPWSTR m_pText;
    int m_nText;
    int m_nTextSize;
    BOOL m_bPendingSpace;
    BOOL m_bInInstruction;
    CString m_strInstruction;
};

// An open property element ("Owner.Property" tag): the property and the value collected so far.
class CQKVMarkupObjectProperty : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupObjectProperty)
public:
    explicit CQKVMarkupObjectProperty(CQKVMarkupDependencyProperty* pProperty = NULL);

    CQKVMarkupDependencyProperty* GetProperty() const { return m_pProperty; }
    CQKVMarkupObject* GetCollectedValue() const { return m_pValue; }
    // Hands the collected value to the caller (one reference) and forgets it.
    CQKVMarkupObject* DetachValue();

    // A child of the property's type, or a string, becomes the value; other children go into the value,
    // which is made as a new instance of the property's type for the first of them.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;

protected:
    virtual ~CQKVMarkupObjectProperty();

    CQKVMarkupDependencyProperty* m_pProperty;
    CQKVMarkupObject* m_pValue;
    CQKVMarkupObject* m_pTempObject;
};

// Resource keys that fall back to the system colour (or brush) of their index.
class CQKVMarkupColorKey : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupColorKey)
public:
    explicit CQKVMarkupColorKey(int nIndex = 0) : m_nIndex(nIndex) {}
    int GetIndex() const { return m_nIndex; }

protected:
    int m_nIndex;
};

class CQKVMarkupBrushKey : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupBrushKey)
public:
    explicit CQKVMarkupBrushKey(int nIndex = 0) : m_nIndex(nIndex) {}
    int GetIndex() const { return m_nIndex; }

protected:
    int m_nIndex;
};
