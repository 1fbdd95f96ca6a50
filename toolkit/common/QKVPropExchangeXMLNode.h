// Property exchange over an MSXML DOM document.
//
// A section is an element named after the section, child of its parent section's element; the root
// exchange's element is the document element. In compact mode (the default) each value is an
// attribute of its section's element; otherwise it is a child element whose text is the value.
// Lists written through GetEnumerator are repeated child elements bearing the item name, without a
// count. The root element records the mode as CompactMode="1" (absent in element mode), so a loading
// root learns how its file was written.
//
// Documents come from files or strings (LoadFromFile, LoadFromString) or are created on the first
// value; SaveToFile writes them with an XML declaration and, optionally, one element per line,
// indented with tabs.
#pragma once

#include "common/QKVPropExchange.h"

#include <msxml2.h>

#include <utility>
#include <vector>

class CQKVPropExchangeXMLNode : public CQKVPropExchange
{
    DECLARE_DYNAMIC(CQKVPropExchangeXMLNode)

public:
    // Walks the repeated item elements of a section (loading) or appends them (storing). Loading a
    // section that holds a "Count" value (older data), it walks the numbered items item0, item1, ...
    // below that count instead, as the numbered enumerator does, each bound to its element found in
    // one pass over the section; unless the section holds repeated items, which are then read
    // whatever the count says. Items in both forms are damage (the archive exception).
    class CXMLEnumerator : public CQKVPropExchangeEnumerator
    {
    public:
        CXMLEnumerator(CQKVPropExchangeXMLNode* pContainer, LPCTSTR pszSection);
        virtual ~CXMLEnumerator();

        // Storing: a non-null position whatever the count (writers call GetNext only while items
        // remain). Loading: the first item, NULL when there is none.
        virtual POSITION GetPosition(DWORD dwCount = 0, BOOL bUseCountOperations = TRUE) override;
        // The section of the current item element (loading; an absent numbered item has none, so
        // it reads as defaults) or of a newly appended one (storing).
        virtual CQKVPropExchange* GetNext(POSITION& pos) override;

        // Every list of every record makes and drops one.
        static void* operator new(size_t nSize) { return CQKVRecycledBlocks<CXMLEnumerator>::Allocate(nSize); }
        static void operator delete(void* p, size_t nSize) { CQKVRecycledBlocks<CXMLEnumerator>::Free(p, nSize); }

    protected:
        // Loading the numbered form: finds the items below the stored count; FALSE when the section
        // holds none.
        BOOL FindNumberedItems();
        void ReleaseNumberedItems();

        IXMLDOMNode* m_pCurrentNode;   // loading: the item element the next GetNext binds
        CString m_strItemName;         // loading: the element name walked ("*" for any)
        BOOL m_bNumbered;              // loading the numbered form
        // The numbered items there, by index (the first element of each name), owned; and the next.
        typedef std::pair<DWORD, IXMLDOMNode*> CNumberedItem;
        std::vector<CNumberedItem> m_arNumbered;
        size_t m_nNextNumbered;
    };

    // pParent NULL makes a root exchange whose element is the document element named lpszSection.
    // With a parent node the document is the parent's owner document (or the parent itself).
    CQKVPropExchangeXMLNode(BOOL bLoading, IXMLDOMNode* pParent, LPCTSTR lpszSection);
    virtual ~CQKVPropExchangeXMLNode();

    // A large file makes and drops several sections for every record it holds.
    static void* operator new(size_t nSize) { return CQKVRecycledBlocks<CQKVPropExchangeXMLNode>::Allocate(nSize); }
    static void operator delete(void* p, size_t nSize) { CQKVRecycledBlocks<CQKVPropExchangeXMLNode>::Free(p, nSize); }

    // Loads a document; FALSE when the path is missing or a directory, or the document cannot be
    // created or parsed. The next operation finds the root element anew (in an empty document
    // after a failed parse, so values then take their defaults). A document with a document type
    // declaration is refused as one that cannot be parsed: no entity of it is expanded and no file
    // it names is read.
    BOOL LoadFromFile(LPCTSTR lpszFileName);
    // Loads a document from markup text. The text is already characters: it is parsed as such,
    // whatever encoding its declaration names.
    BOOL LoadFromString(LPCTSTR lpszXml);
    // Why the last load refused a document that parsed (a list that claims far more items than it
    // holds); empty otherwise.
    CString GetLoadError() const { return m_strLoadError; }

    // A root exchange that is to let go of a large loaded document with ReleaseDocumentAside makes its
    // document free-threaded: set before the load.
    void SetFreeThreaded(BOOL bFreeThreaded) { m_bFreeThreaded = bFreeThreaded; }
    // Lets go of the document and of every node of it the exchange holds, which leaves it as before its
    // first load. Freeing a document takes a good part of the time its parse took; a free-threaded one is
    // freed on a thread of its own instead of the caller's (the program waits for such threads when it
    // ends), any other one at once.
    void ReleaseDocumentAside();

    // Saves the document with an XML declaration (added once) naming the exchange's encoding. The
    // file is written beside the target first ("<name>.saving", see QKVSavingFile.h) and replaces it
    // only when complete, so a failed save leaves an existing file as it was; with a backup name, the
    // file replaced is kept there. E_FAIL when the exchange cannot be prepared.
    HRESULT SaveToFile(LPCTSTR lpszFileName, BOOL bFormatted = TRUE, LPCTSTR lpszBackupFile = NULL);

    // The markup of this section's element (child) or of the whole document (root); empty when the
    // exchange cannot be prepared.
    CString GetXML(BOOL bFormatted = FALSE);

    void SetEncoding(LPCTSTR lpszEncoding)
    {
        m_strEncoding = lpszEncoding;
        m_bEncodingSet = TRUE;
    }
    // "UTF-8" until set.
    CString GetEncoding() const { return m_bEncodingSet ? m_strEncoding : CString(_T("UTF-8")); }

    void SetCompactMode(BOOL bCompactMode) { m_bCompactMode = bCompactMode; }
    BOOL IsCompactMode() const { return m_bCompactMode; }

    // TRUE when the section holds a value of that name.
    BOOL IsPropertyExists(LPCTSTR pszName);

    // The DOM objects (not add-ref'd); NULL until created, loaded or prepared.
    IXMLDOMDocument* GetDocument() const { return m_pDocument; }
    IXMLDOMNode* GetSectionNode() const { return m_pSectionNode; }
    LPCTSTR GetSectionName() const { return m_strSectionName; }

    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;
    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) override;
    // Removes the section's element; the next operation appends a new one at the end of the parent.
    virtual void EmptySection() override;
    virtual BOOL IsAllowDefaultValues() override;
    virtual BOOL IsAllowBlobValues() override;
    virtual BOOL OnBeforeExchange() override;
    // A CXMLEnumerator, for both forms of lists.
    virtual CQKVPropExchangeEnumerator* GetEnumerator(LPCTSTR pszSection) override;

protected:
    BOOL CreateDocument();
    // After a load: a document with a document type, or with a list that claims far more items than
    // it holds (FindImplausibleList, looked for when the document may hold a count), is emptied
    // again (TRUE) as if its load had failed.
    BOOL RefuseLoadedDocument(BOOL bMayHoldCount);
    // The first list of older data (an element holding a count) that reading would refuse; rstrList
    // takes the name of its items.
    BOOL FindImplausibleList(CString& rstrList);
    // Binds the section to an existing element and marks it prepared.
    void BindSectionNode(IXMLDOMNode* pNode);
    // The attribute or child element holding the value pszName; created only when bCreate.
    IXMLDOMNode* FindPropertyNode(IXMLDOMNode* pSection, LPCTSTR pszName, BOOL bCreate);
    // The element of this section without creating it; NULL when absent.
    IXMLDOMNode* FindExistingSectionNode();
    void RemoveProperty(IXMLDOMNode* pSection, LPCTSTR pszName);
    // Loading in compact mode: the text of the attribute pszName of the section element, through the
    // attributes read once; FALSE when there is no such attribute.
    BOOL FindLoadedAttribute(LPCTSTR pszName, CString& rstrValue);
    // The same without a copy: the text as read (owned by the exchange, nLength characters, not ended).
    BOOL FindLoadedAttributeText(LPCTSTR pszName, LPCWSTR& rpszText, int& rnLength);
    // Reads the section element's attributes into m_arAttributes: from its markup when it has no
    // children, else by walking its attribute nodes.
    void ReadLoadedAttributes();
    // From the markup of an element without children (one call, where a walk asks the engine for two
    // texts and a node per attribute); FALSE, with nothing read, for markup it does not take apart.
    BOOL ReadAttributesFromMarkup();
    // After a successful load: the document becomes the parent node, the root is found anew.
    void BindLoadedDocument();
    // Loading: a value from its stored text; a BSTR, which has no text form in the base, unescaped.
    BOOL LoadPropText(CString& strValue, VARTYPE vtProp, void* pvProp, const void* pvDefault);

    // Makes pNode (NULL: none) the section's element, keeping its element interface beside it.
    void SetSectionNode(IXMLDOMNode* pNode);
    // The first child element of pParent named strName (any element for "*"), walking the children
    // in order; NULL when there is none.
    static IXMLDOMNode* FindChildElement(IXMLDOMNode* pParent, const CString& strName);
    // The next sibling element after pNode with that name (any element for "*"), or NULL.
    static IXMLDOMNode* FindNextSiblingElement(IXMLDOMNode* pNode, const CString& strName);

    IXMLDOMDocument* m_pDocument;
    IXMLDOMNode* m_pParentNode;
    IXMLDOMNode* m_pSectionNode;
    IXMLDOMElement* m_pSectionElement;   // the same element, for attribute access by name
    CString m_strSectionName;
    CString m_strEncoding;
    BOOL m_bEncodingSet = FALSE;   // m_strEncoding holds the encoding; a crowded file's sections never need one
    CString m_strLoadError;
    BOOL m_bCompactMode;
    BOOL m_bFreeThreaded;         // documents this exchange makes are free-threaded
    BOOL m_bDocumentFreeThreaded; // the document held was made so
    BOOL m_bAppendSection;   // after EmptySection: append a fresh element instead of finding one
    BOOL m_bFreshSection;    // an element this exchange made: it holds only what was put there since
    BOOL m_bSectionsAsked = FALSE;   // GetSection was asked: the element may hold sections made since
    // Loading in compact mode: the element's attributes, read in one pass on first use; their names and
    // texts lie in the strings of m_arOwned.
    struct LOADED_ATTRIBUTE
    {
        LPCWSTR pszName;
        int nNameLength;
        LPCWSTR pszText;
        int nTextLength;
    };
    BOOL m_bAttributesRead;
    std::vector<LOADED_ATTRIBUTE> m_arAttributes;
    std::vector<BSTR> m_arOwned;
    BSTR m_bstrMarkup = NULL;   // the element's markup when they were read from it, owned

    friend class CXMLEnumerator;
};
