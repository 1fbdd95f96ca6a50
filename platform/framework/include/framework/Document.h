// CDocument: the data of a document/view application, its path and title, and the views that show it.
// Documents are made by a document template (DocTemplate.h), which also makes the frame and views; the document
// reads and writes itself through Serialize on a CArchive over the file (OnOpenDocument, OnSaveDocument),
// routes the commands its views did not handle (after the view, before the frame), and closes its frames when
// it is closed. CCreateContext is what a template hands to the frame and the views it creates.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/CmdTarget.h>
#include <framework/CollClasses.h>
#include <framework/String.h>

class CDocTemplate;
class CView;
class CFrameWnd;
class CFile;
class CFileException;
class CException;
class CDocument;

// What frames and views are created with (passed as the creation parameter of their windows).
struct CCreateContext
{
    CRuntimeClass* m_pNewViewClass;    // the view to create in a new frame
    CDocument* m_pCurrentDoc;          // the document the new views show
    CDocTemplate* m_pNewDocTemplate;   // the template creating the frame (for its menu and accelerators)
    CView* m_pLastView;                // a view to copy settings from (a new window on the same document)
    CFrameWnd* m_pCurrentFrame;        // the frame the new frame copies (MDI)

    CCreateContext() : m_pNewViewClass(NULL), m_pCurrentDoc(NULL), m_pNewDocTemplate(NULL), m_pLastView(NULL),
                       m_pCurrentFrame(NULL) {}
};

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    virtual ~CDocument();

    // Title and path. SetPathName keeps the full path, takes the file's title as the document title and (with
    // bAddToMRU) puts the path at the top of the application's recent-file list.
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);   // also renames the frames that show the document
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    virtual void ClearPathName();

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views
    virtual POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    virtual CView* GetNextView(POSITION& rPosition) const;
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // Calls OnUpdate of every view except pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = NULL);
    // A view came or went: a document without views that deletes itself is closed.
    virtual void OnChangedViewList();
    // Renames every frame that shows the document (numbering them ":1", ":2" when there are several).
    virtual void UpdateFrameCounts();

    // Life cycle
    virtual void DeleteContents();                       // empties the document's data
    virtual BOOL OnNewDocument();                        // DeleteContents, no path, not modified
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);   // reads the file through Serialize; FALSE reported
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);   // writes it; FALSE reported
    // Closes the frames that show the document (the views still exist while this runs), then the document
    // deletes itself when it is its own.
    virtual void OnCloseDocument();
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);

    // Closing frames: a modified document asks to be saved (Yes saves, Cancel keeps it open).
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Saving: DoSave(NULL) asks for a file name (Save As); DoFileSave saves under the path, or asks.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();

    // The menu and accelerators of the document's frames (MDI); NULL: the template's.
    virtual HMENU GetDefaultMenu();
    virtual HACCEL GetDefaultAccelerator();

    // Commands: the document's map, then its template's.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate;
    CPtrList m_viewList;
    BOOL m_bModified;
    BOOL m_bAutoDelete;   // deleted when closed or when its last view goes
    BOOL m_bEmbedded;

protected:
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    DECLARE_MESSAGE_MAP()

    friend class CDocTemplate;
};
