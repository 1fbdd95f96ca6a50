// Document templates (single and multiple document) and the document manager.
#include <framework/DocTemplate.h>
#include <framework/Exceptions.h>
#include <framework/FileDialog.h>
#include <framework/Frame.h>
#include <framework/MDI.h>
#include <framework/ModuleState.h>
#include <framework/RecentFileList.h>
#include <framework/View.h>
#include <framework/WinApp.h>

// ---------------------------------------------------------------------------------------------------------------
// CDocTemplate

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_bAutoDelete(TRUE)
{
}

CDocTemplate::~CDocTemplate()
{
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const
{
    // The enum value is the index of the field to extract, so the order of DocStringIndex must
    // match the order of the fields in the string resource.
    return AfxExtractSubString(rString, m_strDocStrings, (int)index);
}

void CDocTemplate::LoadTemplate()
{
    // The strings are read once. A later call does nothing unless the earlier load left the string
    // empty, in which case it tries again.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // A document belongs to one template at a time and must be removed from the old one before it
    // is added to another.
    ASSERT(pDoc->m_pDocTemplate == NULL);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    ASSERT(pDoc->m_pDocTemplate == this);
    pDoc->m_pDocTemplate = NULL;
}

// Makes the document from its runtime class and links it to this template before returning it.
// AddDocument is overridden by the single and multiple document templates, so the document is
// already in their records even though it has no frame or contents yet.
CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == NULL)
        return NULL;
    CDocument* pDocument = DYNAMIC_DOWNCAST(CDocument, m_pDocClass->CreateObject());
    if (pDocument == NULL)
        return NULL;
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (m_pFrameClass == NULL)
        return NULL;
    // The context travels through LoadFrame so that the frame can build its view from
    // m_pNewViewClass and attach it to pDoc while its own window is being created.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pFrameClass->CreateObject());
    if (pFrame == NULL)
        return NULL;
    // A frame that fails to load has deleted itself (PostNcDestroy).
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, NULL, &context))
        return NULL;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Rates how well this template suits a path. Open documents are checked first, because a match
// there outranks any extension; rpDocMatch is set only in that case and is NULL otherwise.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = NULL;
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        CDocument* pDoc = GetNextDoc(pos);
        // A document that was never saved has an empty path and must not take part in the
        // comparison.
        if (!pDoc->GetPathName().IsEmpty() && AfxComparePath(pDoc->GetPathName(), lpszPathName))
        {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString strFilterExt;
    if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty())
    {
        // PathFindExtension returns the dot and what follows, or a pointer to the terminating zero
        // when there is no extension, hence the test of *lpszDot below. With the field
        // ".txt;.log", the path "C:\a\notes.LOG" yields ".LOG", which fails against ".txt" and
        // matches ".log" because case is ignored.
        LPCTSTR lpszDot = ::PathFindExtension(lpszPathName);
        // The field may list several extensions separated by ';'.
        int iStart = 0;
        CString strExt = strFilterExt.Tokenize(_T(";"), iStart);
        // Tokenize sets iStart to -1 only on the call after the last token, so the last extension
        // in the field is still compared.
        while (iStart != -1)
        {
            if (lpszDot != NULL && *lpszDot != 0 && strExt.CompareNoCase(lpszDot) == 0)
                return yesAttemptNative;
            strExt = strFilterExt.Tokenize(_T(";"), iStart);
        }
    }
    // A template does not turn down an unknown extension; it only claims it less strongly, so a
    // file of any type can still be opened when no template lists it.
    return yesAttemptForeign;
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first document whose SaveModified refuses. Documents handled before that one
    // stay saved, and the later ones are not asked.
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        CDocument* pDoc = GetNextDoc(pos);
        if (!pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos != NULL)
    {
        // GetNextDoc moves pos on before the document is closed. Closing can take the document out
        // of the template's records, so pos must not refer to it by then.
        CDocument* pDoc = GetNextDoc(pos);
        pDoc->OnCloseDocument();
    }
}

// Creates the document (when bCreate) and a frame for it; NULL after reporting a failure.
static CFrameWnd* CreateFrameFor(CDocTemplate* pTemplate, CDocument* pDocument)
{
    // The document must survive a frame that fails half-way.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // With the flag off, losing its views does not make the document delete itself, so the
    // caller's pointer stays valid if frame creation fails.
    pDocument->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, NULL);
    // Restored on success and failure alike. After success the callers rely on it: they destroy
    // the frame to get rid of the document as well.
    pDocument->m_bAutoDelete = bAutoDelete;
    return pFrame;
}

// ---------------------------------------------------------------------------------------------------------------
// CSingleDocTemplate

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(NULL)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // A document that outlives the template would otherwise keep a dangling pointer to it.
    if (m_pOnlyDoc != NULL)
        m_pOnlyDoc->m_pDocTemplate = NULL;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    // There is one slot, so the previous document must have gone through RemoveDocument before a
    // new one is added.
    ASSERT(m_pOnlyDoc == NULL);
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    ASSERT(m_pOnlyDoc == pDoc);
    CDocTemplate::RemoveDocument(pDoc);
    m_pOnlyDoc = NULL;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // There is no list behind this template, so a non-NULL marker stands for "one document to
    // come".
    return m_pOnlyDoc == NULL ? NULL : BEFORE_START_POSITION;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* pDoc = NULL;
    if (rPos == BEFORE_START_POSITION)
        pDoc = m_pOnlyDoc;
    // Ends the walk after one step, which is what lets the shared GetFirstDocPosition and
    // GetNextDoc loops work here too.
    rPos = NULL;
    return pDoc;
}

// Opens a file (or makes a new document) in the one document this template keeps: the current contents are
// offered for saving first and the frame is made when there is none yet. A failed open destroys what
// was made here; the kept document goes back to how it was, or starts afresh when the read emptied it.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = m_pOnlyDoc;
    CFrameWnd* pFrame = NULL;
    BOOL bCreated = FALSE;
    if (pDocument != NULL)
    {
        // The one document is reused; what it holds may need saving first.
        if (!pDocument->SaveModified())
            return NULL;
        // A kept document without a view leaves pFrame NULL, and a new frame is then made for it
        // below.
        POSITION pos = pDocument->GetFirstViewPosition();
        if (pos != NULL)
            pFrame = pDocument->GetNextView(pos)->GetParentFrame();
    }
    else
    {
        pDocument = CreateNewDocument();
        if (pDocument == NULL)
        {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return NULL;
        }
        bCreated = TRUE;
    }

    if (pFrame == NULL)
    {
        pFrame = CreateFrameFor(this, pDocument);
        if (pFrame == NULL)
        {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            // At this point bCreated still tells only whether the document was made here. A kept
            // document is left alive when its new frame fails.
            if (bCreated)
                delete pDocument;
            return NULL;
        }
        // From here on the flag also covers a kept document that has just been given a new frame,
        // so the failure paths below destroy that frame.
        bCreated = TRUE;
    }

    if (lpszPathName == NULL)
    {
        // The title is set before OnNewDocument runs, so an override can still replace it.
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument())
        {
            if (bCreated)
                pFrame->DestroyWindow();   // and with it the document
            return NULL;
        }
    }
    else
    {
        BOOL bWasModified = pDocument->IsModified();
        // The flag is cleared to serve as a probe. If it is set again after a failed open, the
        // read had already touched the contents; if it is still clear, the old contents are
        // intact. For example, unsaved changes the user chose not to save and a file that cannot
        // be opened leave it FALSE, and bWasModified puts TRUE back.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName))
        {
            if (bCreated)
            {
                pFrame->DestroyWindow();
            }
            else if (!pDocument->IsModified())
            {
                pDocument->SetModifiedFlag(bWasModified);   // the document is as it was
            }
            else
            {
                // Its contents went while the file was read: it starts afresh.
                SetDefaultTitle(pDocument);
                // Without this the emptied document would still count as open on its old file, and
                // MatchDocType would return it for that path.
                pDocument->ClearPathName();
                if (!pDocument->OnNewDocument())
                    TRACE(_T("CSingleDocTemplate: the document could not start afresh after a failed open\n"));
            }
            return NULL;
        }
        // The path is set only after a successful read, so a failed open that left the contents
        // intact also leaves the earlier path in place.
        pDocument->SetPathName(lpszPathName);
    }

    CWinThread* pThread = AfxGetThread();
    // The first frame becomes the thread's main window. A main window that is already set is not
    // replaced.
    if (bCreated && pThread != NULL && pThread->m_pMainWnd == NULL)
        pThread->m_pMainWnd = pFrame;
    // Comes last so that the views get their first update when the document already holds its
    // contents.
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (!GetDocString(strDocName, CDocTemplate::docName) || strDocName.IsEmpty())
        strDocName.LoadString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(strDocName);
}

// ---------------------------------------------------------------------------------------------------------------
// CMultiDocTemplate

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_hMenuShared(NULL), m_hAccelTable(NULL),
      m_nUntitledCount(0)
{
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents still in the list are detached, not deleted; the template does not own them.
    POSITION pos = m_docList.GetHeadPosition();
    while (pos != NULL)
        static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = NULL;
    if (m_hMenuShared != NULL)
        ::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable != NULL)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    LPCTSTR lpszName = MAKEINTRESOURCE(m_nIDResource);
    // The menu and the accelerators are each looked up on their own, since they may live in
    // different modules. A handle that is already loaded is kept, so calling this twice does not
    // leak; one that failed to load stays NULL and is tried again on the next call.
    if (m_hMenuShared == NULL)
    {
        HINSTANCE hInst = AfxFindResourceHandle(lpszName, RT_MENU);
        m_hMenuShared = ::LoadMenu(hInst, lpszName);
    }
    if (m_hAccelTable == NULL)
    {
        HINSTANCE hInst = AfxFindResourceHandle(lpszName, RT_ACCELERATOR);
        m_hAccelTable = ::LoadAccelerators(hInst, lpszName);
    }
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    // The base class sets the back pointer that RemoveDocument later checks; the list entry is
    // what the document walks use.
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    POSITION pos = m_docList.Find(pDoc);
    if (pos != NULL)
        m_docList.RemoveAt(pos);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.GetHeadPosition();
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    // GetNext advances rPos before it returns, so the returned document may be removed from the
    // list without upsetting the walk.
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

// Makes a new document in a frame of its own, either empty (a NULL path, with the next "Untitled" title)
// or read from the file. Failing to load destroys the frame, which takes the document with it.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = CreateNewDocument();
    if (pDocument == NULL)
    {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return NULL;
    }
    CFrameWnd* pFrame = CreateFrameFor(this, pDocument);
    if (pFrame == NULL)
    {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // The frame is already gone and the document was kept from deleting itself, so it has to
        // be deleted by hand here. The later failure paths destroy the frame instead and must not
        // delete the document a second time.
        delete pDocument;
        return NULL;
    }
    if (lpszPathName == NULL)
    {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument())
        {
            pFrame->DestroyWindow();
            return NULL;
        }
        // Counted only after OnNewDocument succeeds, so a failed attempt does not use up a number.
        // Closing documents does not lower the count.
        m_nUntitledCount++;
    }
    else
    {
        if (!pDocument->OnOpenDocument(lpszPathName))
        {
            pFrame->DestroyWindow();
            return NULL;
        }
        pDocument->SetPathName(lpszPathName);
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (GetDocString(strDocName, CDocTemplate::docName) && !strDocName.IsEmpty())
    {
        CString strNumber;
        // The count holds the numbers already used, so with a document name of "Text" and a count
        // of 2 the title becomes "Text3".
        strNumber.Format(_T("%u"), m_nUntitledCount + 1);
        strDocName += strNumber;
    }
    else
    {
        // The fallback title carries no number, so several new documents may share it.
        strDocName.LoadString(AFX_IDS_UNTITLED);
    }
    pDocument->SetTitle(strDocName);
}

// ---------------------------------------------------------------------------------------------------------------
// CDocManager

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::CDocManager()
{
}

// The manager owns the templates whose m_bAutoDelete is set, which is what the template
// constructor gives them. Clear the flag on a template that lives elsewhere, such as a static one.
CDocManager::~CDocManager()
{
    while (!m_templateList.IsEmpty())
    {
        CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.RemoveHead());
        if (pTemplate->m_bAutoDelete)
            delete pTemplate;
    }
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A template added twice would be deleted twice by the destructor.
    ASSERT(pTemplate != NULL && m_templateList.Find(pTemplate) == NULL);
    // Loaded before it joins the list, so that the strings needed for matching and for the dialog
    // filters are there when the list is walked.
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

int CDocManager::GetDocumentCount()
{
    int nCount = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != NULL)
        {
            // The returned document is not needed; the call is made only to advance posDoc.
            pTemplate->GetNextDoc(posDoc);
            nCount++;
        }
    }
    return nCount;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
    {
        TRACE(_T("CDocManager: New without a document template\n"));
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // New uses the template that was added first, so the order of the AddDocTemplate calls decides
    // what kind of document it makes.
    CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    pTemplate->OpenDocumentFile(NULL);
}

void CDocManager::OnFileOpen()
{
    CString strName;
    if (!DoPromptFileName(strName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, NULL))
        return;
    // Goes through the application object, which lets an application's own OpenDocumentFile take
    // part.
    AfxGetApp()->OpenDocumentFile(strName);
}

// Opens a file in the template that claims it most surely; a document already open on that file is
// activated rather than opened twice. Quotes from the shell are stripped and the path made full first.
CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (lpszFileName == NULL || *lpszFileName == 0)
        return NULL;
    // A quoted name (from the shell) loses its quotes.
    CString strName = lpszFileName;
    // Trimmed first so that quotes surrounded by blanks end up at the two ends. The length test
    // below keeps a lone quote from being counted as both the opening and the closing one.
    strName.Trim();
    if (strName.GetLength() >= 2 && strName[0] == _T('"') && strName[strName.GetLength() - 1] == _T('"'))
        strName = strName.Mid(1, strName.GetLength() - 2);
    TCHAR szPath[MAX_PATH];
    // The full path is needed because templates compare it with the paths of their open documents.
    // If it cannot be formed, the name is used as given, cut to the size of the buffer.
    if (!AfxFullPath(szPath, strName))
        lstrcpyn(szPath, strName, MAX_PATH);

    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocTemplate* pBestTemplate = NULL;
    CDocument* pOpenDocument = NULL;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pMatch = NULL;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(szPath, pMatch);
        // Relies on Confidence values rising with certainty. The strict comparison gives ties to
        // the template added first: if two both answer yesAttemptNative the first wins, but a
        // native match beats an earlier foreign one.
        if (match > bestMatch)
        {
            bestMatch = match;
            pBestTemplate = pTemplate;
        }
        if (match == CDocTemplate::yesAlreadyOpen)
        {
            pOpenDocument = pMatch;
            break;
        }
    }

    if (pOpenDocument != NULL)
    {
        // Already open: its frame comes forward instead.
        POSITION posView = pOpenDocument->GetFirstViewPosition();
        // An open document without a view is still returned, though there is no frame to bring
        // forward.
        if (posView != NULL)
        {
            CView* pView = pOpenDocument->GetNextView(posView);
            CFrameWnd* pFrame = pView->GetParentFrame();
            if (pFrame != NULL)
                pFrame->ActivateFrame();
        }
        return pOpenDocument;
    }
    // Reached when no template rated the file above noAttempt, as with an empty template list.
    if (pBestTemplate == NULL)
    {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return NULL;
    }
    return pBestTemplate->OpenDocumentFile(szPath);
}

// Asks for a file name with the common dialog, filtered by each template's extensions (or only the given
// template's) and then all files. The first template's extension is the default one added to a bare name.
BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
    // One filter line per template (or the given one), then all files.
    CString strFilter;
    CString strDefaultExt;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        CDocTemplate* pTemp = GetNextDocTemplate(pos);
        if (pTemplate != NULL && pTemp != pTemplate)
            continue;
        CString strName, strExt;
        // A template that lacks a filter name or an extension gets no line in the dialog, and it
        // cannot supply the default extension either.
        if (pTemp->GetDocString(strName, CDocTemplate::filterName) && !strName.IsEmpty() &&
            pTemp->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty()) {
            // The dialog wants the default extension without its dot: ".txt;.log" is cut to ".txt"
            // and then to "txt".
            if (strDefaultExt.IsEmpty())
                strDefaultExt = strExt.SpanExcluding(_T(";")).Mid(1);
            CString strPattern;
            int iStart = 0;
            CString strOne = strExt.Tokenize(_T(";"), iStart);
            while (iStart != -1)
            {
                if (!strPattern.IsEmpty())
                    strPattern += _T(";");
                // Each extension already carries its dot, so ".txt;.log" becomes "*.txt;*.log".
                // With the name "Text" the whole entry is "Text|*.txt;*.log|".
                strPattern += _T("*") + strOne;
                strOne = strExt.Tokenize(_T(";"), iStart);
            }
            strFilter += strName + _T("|") + strPattern + _T("|");
        }
    }
    CString strAll;
    strAll.LoadString(AFX_IDS_ALLFILTER);
    // The filter string is made of pairs of name and pattern, and the double bar marks its end.
    strFilter += strAll + _T("|*.*||");

    CFileDialog dlgFile(bOpenFileDialog, strDefaultExt.IsEmpty() ? NULL : (LPCTSTR)strDefaultExt, fileName,
                        lFlags | OFN_OVERWRITEPROMPT, strFilter, NULL);
    // Declared outside the if because lpstrTitle keeps only a pointer; the string must live until
    // DoModal returns. If the title cannot be loaded, the dialog keeps its own.
    CString strTitle;
    if (strTitle.LoadString(nIDSTitle))
        dlgFile.m_ofn.lpstrTitle = strTitle;
    // On cancel fileName is left as the caller passed it.
    if (dlgFile.DoModal() != IDOK)
        return FALSE;
    fileName = dlgFile.GetPathName();
    return TRUE;
}

BOOL CDocManager::SaveAllModified()
{
    // One refusal stops the walk, so the templates after it are not asked. Callers should treat
    // FALSE as a sign to give up closing.
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
    {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

// Nothing here asks about unsaved changes, so SaveAllModified has to be called first if they are
// to be kept.
void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != NULL)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}
