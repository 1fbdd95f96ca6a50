// Document templates: what joins a document class, a frame class and a view class under one resource id. The
// resource id names the template's string ("\n"-separated: window title, document name, new-file name, filter
// name, filter extension, registry type id, registry type name), the frame's menu, accelerators and icon.
// CSingleDocTemplate keeps one document and reuses it (and its frame) for New and Open; CMultiDocTemplate makes
// a document and an MDI child frame each time. CDocManager is the application's list of templates and the
// New/Open commands over them.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/CmdTarget.h>
#include <framework/CollClasses.h>
#include <framework/String.h>
#include <framework/Document.h>

class CFrameWnd;

class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

public:
    virtual ~CDocTemplate();

    enum DocStringIndex
    {
        windowTitle,      // the application's window title (SDI)
        docName,          // the base of "Untitled" names ("Sheet" gives "Sheet1")
        fileNewName,      // the name in the File New list
        filterName,       // "Files (*.ext)"
        filterExt,        // ".ext"
        regFileTypeId,
        regFileTypeName,
    };
    // The field of the template string (empty when the string has no such field); FALSE when it has none.
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;

    // Loads the template string (and, for MDI, the shared menu and accelerators) from the resource id.
    virtual void LoadTemplate();

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;

    // The pieces: a document of the template's class (added to the template), a frame loaded with the template's
    // resources showing a view of the template's class over pDoc, and the first update of that frame's views.
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

    // New (lpszPathName NULL) or open a document.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    enum Confidence
    {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };
    // How well a file suits this template: already open (rpDocMatch), the template's extension, or maybe.
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    BOOL m_bAutoDelete;   // the application deletes it at the end
};

class CSingleDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    virtual ~CSingleDocTemplate();

    virtual void AddDocument(CDocument* pDoc) override;
    virtual void RemoveDocument(CDocument* pDoc) override;
    virtual POSITION GetFirstDocPosition() const override;
    virtual CDocument* GetNextDoc(POSITION& rPos) const override;
    // The first call makes the document and its frame; later calls reuse both (the old document is offered
    // for saving first). A failed open leaves a reused document as it was.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    virtual void SetDefaultTitle(CDocument* pDocument) override;   // the document name, else "Untitled"

    CDocument* m_pOnlyDoc;
};

class CMultiDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    virtual ~CMultiDocTemplate();

    virtual void LoadTemplate() override;
    virtual void AddDocument(CDocument* pDoc) override;
    virtual void RemoveDocument(CDocument* pDoc) override;
    virtual POSITION GetFirstDocPosition() const override;
    virtual CDocument* GetNextDoc(POSITION& rPos) const override;
    // Every call makes a new document in a new MDI child frame.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    virtual void SetDefaultTitle(CDocument* pDocument) override;   // the document name and a number: "Doc1"

    HMENU m_hMenuShared;   // the children's frame menu
    HACCEL m_hAccelTable;
    CPtrList m_docList;
    UINT m_nUntitledCount;
};

// The application's document templates and the commands over all of them.
class CDocManager : public CObject
{
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    virtual ~CDocManager();   // deletes the templates marked auto-delete

    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const
        { return static_cast<CDocTemplate*>(m_templateList.GetNext(pos)); }
    int GetDocumentCount();

    // New: the only template's document (several templates: the first one's).
    virtual void OnFileNew();
    // Open: asks for a file (all the templates' filters) and opens it.
    virtual void OnFileOpen();
    // Opens the file with the template that suits it best; an open document is activated instead.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // The file dialog of Open and Save As; TRUE when a name was chosen.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

    CPtrList m_templateList;
};
