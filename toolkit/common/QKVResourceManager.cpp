/*
 * Finds strings, menus, bitmaps, icons and other resources in a separately loaded toolkit module
 * and falls back to the application's resources when that module lacks them or none is set. The
 * module's handle is a static shared by the free functions, the manager and the handle scope;
 * SetResourceFile fills it and Close clears it. Both then derive the language again from the
 * resources found there, which picks the row of the language table that gives the font charset.
 * Loaders that take a module are called with one directly, while framework calls that take none
 * run inside a CQKVResourceHandleScope. The two converters at the end ask the process-wide manager
 * for their code page.
 */
#include "common/QKVResourceManager.h"

#include <framework/ModuleState.h>
#include <framework/ToolBar.h>
#include <framework/WinApp.h>

// ---------------------------------------------------------------------------------------------------------------
// The toolkit's resource module

static HINSTANCE s_hToolkitResource = NULL;

// NULL means that no toolkit module is set, and lookups then go straight to the application's
// resources.
HINSTANCE AFXAPI QKVGetToolkitResourceHandle()
{
    return s_hToolkitResource;
}

// Stores the handle and nothing more: no module is loaded or freed, and the manager's language
// stays as it was until UpdateResourceLanguage runs. Close frees just the library the manager
// loaded itself, so a module set here by other code remains that code's to release.
void AFXAPI QKVSetToolkitResourceHandle(HINSTANCE hInstance)
{
    s_hToolkitResource = hInstance;
}

// ---------------------------------------------------------------------------------------------------------------
// Language table

static const QKV_LANGUAGE_INFO s_languages[] = {
    {1049, 1251, _T("windows-1251"), _T("Russian"), _T("LANG_RUSSIAN"), _T("SUBLANG_DEFAULT"), 204},
    {1041, 932, _T("shift-jis"), _T("Japanese"), _T("LANG_JAPANESE"), _T("SUBLANG_DEFAULT"), 128},
    {1025, 1256, _T("windows-1256"), _T("Arabic (Saudi Arabia)"), _T("LANG_ARABIC"), _T("SUBLANG_ARABIC_SAUDI_ARABIA"), 178},
    {1029, 1250, _T("windows-1250"), _T("Czech"), _T("LANG_CZECH"), _T("SUBLANG_DEFAULT"), 238},
    {1030, 1252, _T("windows-1252"), _T("Danish"), _T("LANG_DANISH"), _T("SUBLANG_DEFAULT"), 0},
    {1031, 1252, _T("windows-1252"), _T("German (Germany)"), _T("LANG_GERMAN"), _T("SUBLANG_GERMAN"), 0},
    {1032, 1253, _T("windows-1253"), _T("Greek"), _T("LANG_GREEK"), _T("SUBLANG_DEFAULT"), 161},
    {1033, 0, _T("windows-1252"), _T("English (United States)"), _T("LANG_ENGLISH"), _T("SUBLANG_ENGLISH_US"), 0},
    {3082, 1252, _T("windows-1252"), _T("Spanish (Spain - Modern Sort)"), _T("LANG_SPANISH"), _T("SUBLANG_SPANISH_MODERN"), 0},
    {1061, 1257, _T("windows-1257"), _T("Estonian"), _T("LANG_ESTONIAN"), _T("SUBLANG_DEFAULT"), 186},
    {1035, 1252, _T("windows-1252"), _T("Finnish"), _T("LANG_FINNISH"), _T("SUBLANG_DEFAULT"), 0},
    {1036, 1252, _T("windows-1252"), _T("French (France)"), _T("LANG_FRENCH"), _T("SUBLANG_FRENCH"), 0},
    {1037, 1255, _T("windows-1255"), _T("Hebrew"), _T("LANG_HEBREW"), _T("SUBLANG_DEFAULT"), 177},
    {1050, 1250, _T("windows-1250"), _T("Croatian"), _T("LANG_CROATIAN"), _T("SUBLANG_DEFAULT"), 238},
    {1038, 1250, _T("windows-1250"), _T("Hungarian"), _T("LANG_HUNGARIAN"), _T("SUBLANG_DEFAULT"), 238},
    {1040, 1252, _T("windows-1252"), _T("Italian (Italy)"), _T("LANG_ITALIAN"), _T("SUBLANG_ITALIAN"), 0},
    {1042, 949, _T("ks_c_5601"), _T("Korean"), _T("LANG_KOREAN"), _T("SUBLANG_KOREAN"), 129},
    {1063, 1257, _T("windows-1257"), _T("Lithuanian"), _T("LANG_LITHUANIAN"), _T("SUBLANG_LITHUANIAN"), 186},
    {1062, 1257, _T("windows-1257"), _T("Latvian"), _T("LANG_LATVIAN"), _T("SUBLANG_DEFAULT"), 186},
    {1043, 1252, _T("windows-1252"), _T("Dutch"), _T("LANG_DUTCH"), _T("SUBLANG_DUTCH"), 0},
    {1044, 1252, _T("windows-1252"), _T("Norwegian (Bokmal)"), _T("LANG_NORWEGIAN"), _T("SUBLANG_NORWEGIAN_BOKMAL"), 0},
    {1045, 1250, _T("windows-1250"), _T("Polish"), _T("LANG_POLISH"), _T("SUBLANG_DEFAULT"), 238},
    {2070, 1252, _T("windows-1252"), _T("Portuguese (Portugal)"), _T("LANG_PORTUGUESE"), _T("SUBLANG_PORTUGUESE"), 0},
    {1046, 1252, _T("windows-1252"), _T("Portuguese (Brazil)"), _T("LANG_PORTUGUESE"), _T("SUBLANG_PORTUGUESE_BRAZILIAN"), 0},
    {1048, 1250, _T("windows-1250"), _T("Romanian"), _T("LANG_ROMANIAN"), _T("SUBLANG_DEFAULT"), 238},
    {2074, 1250, _T("windows-1250"), _T("Serbian"), _T("LANG_SERBIAN"), _T("SUBLANG_SERBIAN_LATIN"), 238},
    {1051, 1250, _T("windows-1250"), _T("Slovak"), _T("LANG_SLOVAK"), _T("SUBLANG_DEFAULT"), 238},
    {1060, 1250, _T("windows-1250"), _T("Slovenian"), _T("LANG_SLOVENIAN"), _T("SUBLANG_DEFAULT"), 238},
    {1053, 1252, _T("windows-1252"), _T("Swedish"), _T("LANG_SWEDISH"), _T("SUBLANG_DEFAULT"), 0},
    {1054, 874, _T("windows-874"), _T("Thai"), _T("LANG_THAI"), _T("SUBLANG_DEFAULT"), 222},
    {1055, 1254, _T("windows-1254"), _T("Turkish"), _T("LANG_TURKISH"), _T("SUBLANG_DEFAULT"), 162},
    {1058, 1251, _T("windows-1251"), _T("Ukrainian"), _T("LANG_UKRAINIAN"), _T("SUBLANG_DEFAULT"), 204},
    {1026, 1251, _T("windows-1251"), _T("Bulgarian"), _T("LANG_BULGARIAN"), _T("SUBLANG_DEFAULT"), 204},
    {2052, 936, _T("gb2312"), _T("Chinese (PRC)"), _T("LANG_CHINESE"), _T("SUBLANG_CHINESE_SIMPLIFIED"), 134},
    {1028, 950, _T("big5"), _T("Chinese (Taiwan)"), _T("LANG_CHINESE"), _T("SUBLANG_CHINESE_TRADITIONAL"), 136},
};

// This language must keep a row in the table above: the constructor and SetResourceLanguage store
// the result of looking it up without a NULL check, and the getters dereference it.
static const WORD QKV_DEFAULT_LANGUAGE = 1033;

// Matches the whole language identifier, not its primary part: 1031 finds German (Germany), while
// 2055, Swiss German, has no row and gives NULL. The pointer leads into the static table, so it
// stays valid and is not to be freed.
const QKV_LANGUAGE_INFO* AFX_CDECL CQKVResourceManager::FindLanguageInfo(WORD wLanguage)
{
    for (const QKV_LANGUAGE_INFO& info : s_languages)
        if (info.wLanguage == wLanguage)
            return &info;
    return NULL;
}

// The count goes to pnCount when the caller wants one; the table has no end marker, so walking it
// needs that count.
const QKV_LANGUAGE_INFO* AFX_CDECL CQKVResourceManager::GetLanguageInfoTable(int* pnCount)
{
    if (pnCount)
        *pnCount = (int)_countof(s_languages);
    return s_languages;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVResourceManager::CQKVResourceManager()
    : m_hResourceFile(NULL), m_pLanguageInfo(FindLanguageInfo(QKV_DEFAULT_LANGUAGE)), m_bUseLanguageCharset(FALSE),
      m_nSystemCharset(DEFAULT_CHARSET)
{
    // The charset of the desktop's icon title font stands for the system's. If the query fails,
    // DEFAULT_CHARSET from the initializer list stays.
    LOGFONT lf = {};
    if (::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0))
        m_nSystemCharset = lf.lfCharSet;
}

CQKVResourceManager::~CQKVResourceManager()
{
    Close();
}

// Answers FALSE when this manager has no library loaded. If other code has meanwhile set a
// different toolkit module, the library is still freed, but that module and the current language
// are left alone.
BOOL CQKVResourceManager::Close()
{
    if (m_hResourceFile == NULL)
        return FALSE;
    // The toolkit must not go on reading from a module that is about to be unmapped; its resources
    // now come from the application, so the language follows them.
    BOOL bWasToolkitModule = QKVGetToolkitResourceHandle() == m_hResourceFile;
    if (bWasToolkitModule)
        QKVSetToolkitResourceHandle(NULL);
    ::FreeLibrary(m_hResourceFile);
    // Cleared so that a later Close, such as the destructor's, does not free the library a second
    // time.
    m_hResourceFile = NULL;
    // With the toolkit handle now NULL the search meets no language, so this puts the default,
    // 1033, back.
    if (bWasToolkitModule)
        UpdateResourceLanguage();
    return TRUE;
}

// Switches to another resource library. The new one is loaded before the old one is closed, so a
// missing or unreadable file answers FALSE and leaves the previous module, handle and language in
// force.
BOOL CQKVResourceManager::SetResourceFile(LPCTSTR lpszResourceFile)
{
    if (lpszResourceFile == NULL || *lpszResourceFile == 0)
        return FALSE;
    // Mapped as data: its resources can be read, but its entry point is not run and its imports
    // are not resolved.
    HINSTANCE hLibrary = ::LoadLibraryEx(lpszResourceFile, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (hLibrary == NULL)
        return FALSE;
    // Must come before the new handle is stored, since Close frees whatever m_hResourceFile holds
    // and resets the toolkit handle if it was that library's.
    Close();
    m_hResourceFile = hLibrary;
    QKVSetToolkitResourceHandle(hLibrary);
    UpdateResourceLanguage();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Language

WORD CQKVResourceManager::GetResourceLanguage() const
{
    return m_pLanguageInfo->wLanguage;
}

// A language without a row, including the 0 of a search that met nothing, becomes the default.
// This keeps m_pLanguageInfo non-NULL, which GetResourceLanguage and GetFontCharset rely on.
void CQKVResourceManager::SetResourceLanguage(WORD wLanguage)
{
    const QKV_LANGUAGE_INFO* pInfo = FindLanguageInfo(wLanguage);
    m_pLanguageInfo = pInfo ? pInfo : FindLanguageInfo(QKV_DEFAULT_LANGUAGE);
}

namespace
{
// One instance travels as lParam through the three nested enumerations below, carrying the result
// out and telling the outer levels when to stop.
struct LANGUAGE_SEARCH
{
    WORD wLanguage;   // the language met last; 0 while nothing was met
};

// Goes on past the default language and stops at the first other one. For a resource held in 1033
// and then 1031, it records 1033, continues, records 1031 and stops; a module with nothing but
// 1033 is searched to its end.
BOOL CALLBACK EnumLanguageProc(HMODULE, LPCTSTR, LPCTSTR, WORD wLanguage, LONG_PTR lParam)
{
    LANGUAGE_SEARCH* pSearch = reinterpret_cast<LANGUAGE_SEARCH*>(lParam);
    pSearch->wLanguage = wLanguage;
    return wLanguage == QKV_DEFAULT_LANGUAGE;
}

// Stopping the language enumeration does not stop this one, so the shared result is tested again
// here. Language 0 (neutral) counts as nothing met, and the search moves on to the next name.
BOOL CALLBACK EnumNameProc(HMODULE hModule, LPCTSTR lpszType, LPTSTR lpszName, LONG_PTR lParam)
{
    ::EnumResourceLanguages(hModule, lpszType, lpszName, EnumLanguageProc, lParam);
    LANGUAGE_SEARCH* pSearch = reinterpret_cast<LANGUAGE_SEARCH*>(lParam);
    return pSearch->wLanguage == 0 || pSearch->wLanguage == QKV_DEFAULT_LANGUAGE;
}

// The same test at the outermost level: once a language other than the default is met, no further
// resource types are visited.
BOOL CALLBACK EnumTypeProc(HMODULE hModule, LPTSTR lpszType, LONG_PTR lParam)
{
    ::EnumResourceNames(hModule, lpszType, EnumNameProc, lParam);
    LANGUAGE_SEARCH* pSearch = reinterpret_cast<LANGUAGE_SEARCH*>(lParam);
    return pSearch->wLanguage == 0 || pSearch->wLanguage == QKV_DEFAULT_LANGUAGE;
}
} // namespace

// Takes the language from the resources themselves, by the first one met that is neither neutral
// nor the default. Without a toolkit module, or when nothing is met, search.wLanguage stays 0 and
// SetResourceLanguage chooses the default.
void CQKVResourceManager::UpdateResourceLanguage()
{
    LANGUAGE_SEARCH search = {0};
    HINSTANCE hModule = QKVGetToolkitResourceHandle();
    if (hModule != NULL)
        ::EnumResourceTypes(hModule, EnumTypeProc, reinterpret_cast<LONG_PTR>(&search));
    SetResourceLanguage(search.wLanguage);
}

// The flag chooses between the charset of the resource language's table row and the system charset
// read at construction.
BYTE CQKVResourceManager::GetFontCharset() const
{
    return m_bUseLanguageCharset ? m_pLanguageInfo->nFontCharSet : m_nSystemCharset;
}

// ---------------------------------------------------------------------------------------------------------------
// Strings

// Reads a string straight from the module's string table, whatever its length: block nID / 16 + 1, then
// entry nID % 16 of its length-prefixed strings, never reading past the block. Answers the length, 0 when
// the string is missing or empty.
int CQKVResourceManager::LoadStringFromModule(HINSTANCE hModule, UINT nID, CString& rString)
{
    rString.Empty();
    if (hModule == NULL)
        return 0;
    // For nID 100 this is block 100 / 16 + 1 = 7, and the loop below skips 100 & 15 = 4 entries to
    // reach the string.
    HRSRC hResource = ::FindResource(hModule, MAKEINTRESOURCE((nID >> 4) + 1), RT_STRING);
    if (hResource == NULL)
        return 0;
    HGLOBAL hGlobal = ::LoadResource(hModule, hResource);
    if (hGlobal == NULL)
        return 0;
    const WORD* pData = static_cast<const WORD*>(::LockResource(hGlobal));
    DWORD cbSize = ::SizeofResource(hModule, hResource);
    if (pData == NULL)
        return 0;

    // Skip the entries before ours, never reading past the block.
    const WORD* pEnd = pData + cbSize / sizeof(WORD);
    const WORD* p = pData;
    for (UINT i = 0; i < (nID & 15); i++)
    {
        if (p >= pEnd)
            return 0;
        // An entry is a length word followed by that many characters, without a terminator. An
        // unused entry is a single zero word, so it moves p by one; a three-letter string moves it
        // by four.
        p += 1 + *p;
    }
    // The last skip may have landed at or beyond the end of the block, which the loop tests only
    // before a skip.
    if (p >= pEnd)
        return 0;
    int nLength = *p;
    // A length that would carry the text past the block counts as a missing string, so a damaged
    // block cannot cause a read beyond it.
    if (nLength == 0 || p + 1 + nLength > pEnd)
        return 0;
    // The length is passed explicitly because the characters in the block are not zero-terminated.
    rString.SetString(reinterpret_cast<LPCWSTR>(p + 1), nLength);
    return nLength;
}

// Answers TRUE only for a string that is not empty; otherwise *pString is left empty.
BOOL CQKVResourceManager::LoadStringInto(CString* pString, UINT nID)
{
    if (pString == NULL)
        return FALSE;
    pString->Empty();
    LPCTSTR lpszBlock = MAKEINTRESOURCE((nID >> 4) + 1);
    // ToolkitModuleHas can only tell that the block of sixteen strings is there, not this string.
    // When the entry is empty in the toolkit's block, the length of 0 sends the search on to the
    // framework's module below.
    if (ToolkitModuleHas(lpszBlock, RT_STRING) && LoadStringFromModule(QKVGetToolkitResourceHandle(), nID, *pString) > 0)
        return TRUE;
    return LoadStringFromModule(AfxFindResourceHandle(lpszBlock, RT_STRING), nID, *pString) > 0;
}

// *pbError becomes TRUE for an empty string as well as a missing one, since LoadStringInto does
// not tell them apart.
CString CQKVResourceManager::LoadString(UINT nID, BOOL* pbError)
{
    CString str;
    BOOL bFound = LoadStringInto(&str, nID);
    if (pbError)
        *pbError = !bFound;
    return str;
}

// ---------------------------------------------------------------------------------------------------------------
// Menus, bitmaps, cursors, dialogs, HTML

namespace
{
// Loads through fnLoad(hModule) from the toolkit module first (when it holds the resource, with the
// toolkit's handle active meanwhile), else from the application's resource module.
template <class THandle, class TLoad>
THandle LoadToolkitFirst(BOOL bInToolkit, TLoad fnLoad)
{
    THandle hLoaded = NULL;
    if (bInToolkit)
    {
        // The scope must end with this block: the fallback below asks AfxGetResourceHandle for the
        // application's module, and while the scope lived that would answer the toolkit's handle
        // again.
        CQKVResourceHandleScope scope;
        hLoaded = fnLoad(QKVGetToolkitResourceHandle());
    }
    // Reached too when the toolkit module holds the resource but loading it failed.
    if (hLoaded == NULL)
        hLoaded = fnLoad(AfxGetResourceHandle());
    return hLoaded;
}

// The resource in the toolkit module, else in the application's resource module; hModule receives
// the module that holds it.
HRSRC FindToolkitFirst(LPCTSTR lpszName, LPCTSTR lpszType, HINSTANCE& hModule)
{
    hModule = QKVGetToolkitResourceHandle();
    // A NULL module is not passed on, because FindResource would take it to mean the program's own
    // executable.
    HRSRC hResource = hModule ? ::FindResource(hModule, lpszName, lpszType) : NULL;
    if (hResource == NULL)
    {
        // hModule has to change along with the search, as callers pass it with the result to
        // LoadResource and SizeofResource, which need the module the resource was found in.
        hModule = AfxGetResourceHandle();
        hResource = ::FindResource(hModule, lpszName, lpszType);
    }
    return hResource;
}
} // namespace

// The NULL test matters: FindResource would search the executable for a NULL module, and a
// resource of the program would pass for one of the toolkit's.
BOOL AFX_CDECL CQKVResourceManager::ToolkitModuleHas(LPCTSTR lpszName, LPCTSTR lpszType)
{
    HINSTANCE hModule = QKVGetToolkitResourceHandle();
    return hModule != NULL && ::FindResource(hModule, lpszName, lpszType) != NULL;
}

BOOL CQKVResourceManager::LoadMenu(CMenu* pMenu, UINT nID)
{
    // A menu object that already holds a menu is refused rather than leaked or overwritten.
    if (pMenu == NULL || pMenu->m_hMenu != NULL)
        return FALSE;
    LPCTSTR lpszName = MAKEINTRESOURCE(nID);
    HMENU hMenu = LoadToolkitFirst<HMENU>(ToolkitModuleHas(lpszName, RT_MENU),
                                          [lpszName](HINSTANCE hModule) { return ::LoadMenu(hModule, lpszName); });
    if (hMenu == NULL)
        return FALSE;
    // On success the CMenu owns the menu; if attaching fails nobody does, so it is destroyed here.
    if (!pMenu->Attach(hMenu))
    {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CQKVResourceManager::LoadToolBar(CToolBar* pToolBar, UINT nID)
{
    if (pToolBar == NULL)
        return FALSE;
    // CToolBar::LoadToolBar takes an ID but no module, so the toolkit's handle is made current for
    // the call. Without a toolkit module the scope changes nothing.
    CQKVResourceHandleScope scope;
    return pToolBar->LoadToolBar(nID);
}

BOOL CQKVResourceManager::LoadBitmap(CBitmap* pBitmap, UINT nID)
{
    // As with menus, an object that already holds a bitmap is refused; on success the CBitmap owns
    // the new one.
    if (pBitmap == NULL || pBitmap->m_hObject != NULL)
        return FALSE;
    LPCTSTR lpszName = MAKEINTRESOURCE(nID);
    HBITMAP hBitmap = LoadToolkitFirst<HBITMAP>(
        ToolkitModuleHas(lpszName, RT_BITMAP), [lpszName](HINSTANCE hModule) { return ::LoadBitmap(hModule, lpszName); });
    if (hBitmap == NULL)
        return FALSE;
    if (!pBitmap->Attach(hBitmap))
    {
        ::DeleteObject(hBitmap);
        return FALSE;
    }
    return TRUE;
}

HCURSOR CQKVResourceManager::LoadCursor(UINT nID)
{
    LPCTSTR lpszName = MAKEINTRESOURCE(nID);
    // A cursor is looked up by its group, the resource type that carries its name; the single
    // images are separate RT_CURSOR resources. Cursors from ::LoadCursor are shared, so the caller
    // must not destroy the result.
    return LoadToolkitFirst<HCURSOR>(ToolkitModuleHas(lpszName, RT_GROUP_CURSOR),
                                     [lpszName](HINSTANCE hModule) { return ::LoadCursor(hModule, lpszName); });
}

// The handle refers to data inside the module, so it needs no freeing, but it must not be used
// after that module is unloaded, as Close or SetResourceFile may do.
HGLOBAL CQKVResourceManager::LoadDialogTemplateResource(LPCTSTR lpszName)
{
    HINSTANCE hModule = NULL;
    HRSRC hResource = FindToolkitFirst(lpszName, RT_DIALOG, hModule);
    if (hResource == NULL)
        return NULL;
    return ::LoadResource(hModule, hResource);
}

LPCDLGTEMPLATE CQKVResourceManager::LoadDialogTemplate(UINT nID)
{
    HGLOBAL hTemplate = LoadDialogTemplateResource(MAKEINTRESOURCE(nID));
    if (hTemplate == NULL)
        return NULL;
    // Points into the mapped resource: treat the template as read-only and copy it before changing
    // it. It lasts as long as its module stays loaded.
    return static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate));
}

// Loads an HTML resource as text, looking in the toolkit's resources first. A byte-order mark decides the
// encoding, else the resource language's code page; the text ends at the first zero.
BOOL CQKVResourceManager::LoadHtml(CString* pText, UINT nID)
{
    if (pText == NULL)
        return FALSE;
    pText->Empty();
    LPCTSTR lpszName = MAKEINTRESOURCE(nID);
    HINSTANCE hModule = NULL;
    HRSRC hResource = FindToolkitFirst(lpszName, RT_HTML, hModule);
    if (hResource == NULL)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hModule, hResource);
    const BYTE* pData = hGlobal ? static_cast<const BYTE*>(::LockResource(hGlobal)) : NULL;
    DWORD cbSize = ::SizeofResource(hModule, hResource);
    if (pData == NULL || cbSize == 0)
        return FALSE;

    // The page's bytes up to its first zero; a byte-order mark decides the encoding, else the
    // resource language's code page.
    if (cbSize >= 2 && pData[0] == 0xFF && pData[1] == 0xFE)
    {
        const WCHAR* pch = reinterpret_cast<const WCHAR*>(pData + 2);
        // The mark's two bytes are taken off and an odd last byte is dropped: a resource of 7
        // bytes has room for (7 - 2) / 2 = 2 characters.
        int nMax = (int)((cbSize - 2) / sizeof(WCHAR)), n = 0;
        while (n < nMax && pch[n] != 0)
            n++;
        pText->SetString(pch, n);
        return TRUE;
    }
    UINT nCodePage = GetCodePage();
    if (cbSize >= 3 && pData[0] == 0xEF && pData[1] == 0xBB && pData[2] == 0xBF)
    {
        nCodePage = CP_UTF8;
        // Steps over the mark so that it does not turn up as a character at the start of the text.
        pData += 3;
        cbSize -= 3;
    }
    int nBytes = 0;
    while ((DWORD)nBytes < cbSize && pData[nBytes] != 0)
        nBytes++;
    if (nBytes > 0)
    {
        // The first call only measures. As nBytes is given and leaves out the zero, the count has
        // no terminator in it, and ReleaseBuffer sets exactly that length.
        int nChars = ::MultiByteToWideChar(nCodePage, 0, reinterpret_cast<LPCSTR>(pData), nBytes, NULL, 0);
        if (nChars > 0)
        {
            LPWSTR pBuffer = pText->GetBuffer(nChars);
            ::MultiByteToWideChar(nCodePage, 0, reinterpret_cast<LPCSTR>(pData), nBytes, pBuffer, nChars);
            pText->ReleaseBuffer(nChars);
        }
    }
    // TRUE means that the resource was found and had data; a page that begins with a zero byte
    // gives TRUE with an empty text.
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

HICON CQKVResourceManager::LoadIcon(UINT nID, CSize szIcon)
{
    return LoadIconByName(MAKEINTRESOURCE(nID), szIcon);
}

// Tries LoadImage on the toolkit module, then building the icon by hand, then the application's
// module. No icon is requested as shared, so the caller owns the result and must destroy it. NULL
// when no attempt succeeds.
HICON CQKVResourceManager::LoadIconByName(LPCTSTR lpszName, CSize szIcon)
{
    HICON hIcon = NULL;
    if (ToolkitModuleHas(lpszName, RT_GROUP_ICON))
    {
        HINSTANCE hModule = QKVGetToolkitResourceHandle();
        hIcon = (HICON)::LoadImage(hModule, lpszName, IMAGE_ICON, szIcon.cx, szIcon.cy, LR_DEFAULTCOLOR);
        // A resource-only library may not serve LoadImage; build the icon from its bits then.
        if (hIcon == NULL)
            hIcon = CreateIconFromResource(hModule, lpszName, szIcon);
    }
    if (hIcon == NULL)
    {
        HINSTANCE hModule = AfxGetResourceHandle();
        if (::FindResource(hModule, lpszName, RT_GROUP_ICON) != NULL)
            hIcon = (HICON)::LoadImage(hModule, lpszName, IMAGE_ICON, szIcon.cx, szIcon.cy, LR_DEFAULTCOLOR);
    }
    return hIcon;
}

// Does by hand what LoadImage does: the group resource is a directory of images in several sizes
// and colour depths, and the picture itself is a separate RT_ICON resource named by a number in
// that directory.
HICON CQKVResourceManager::CreateIconFromResource(HINSTANCE hModule, LPCTSTR lpszName, CSize szIcon)
{
    if (hModule == NULL)
        return NULL;
    HRSRC hGroup = ::FindResource(hModule, lpszName, RT_GROUP_ICON);
    if (hGroup == NULL)
        return NULL;
    HGLOBAL hGroupData = ::LoadResource(hModule, hGroup);
    PBYTE pGroup = hGroupData ? static_cast<PBYTE>(::LockResource(hGroupData)) : NULL;
    if (pGroup == NULL)
        return NULL;
    // Picks the image that best fits the wanted size and the display, and answers its resource ID,
    // or 0 when the directory offers none.
    int nIconID = ::LookupIconIdFromDirectoryEx(pGroup, TRUE, szIcon.cx, szIcon.cy, LR_DEFAULTCOLOR);
    if (nIconID == 0)
        return NULL;
    HRSRC hIconRes = ::FindResource(hModule, MAKEINTRESOURCE(nIconID), RT_ICON);
    if (hIconRes == NULL)
        return NULL;
    HGLOBAL hIconData = ::LoadResource(hModule, hIconRes);
    PBYTE pIcon = hIconData ? static_cast<PBYTE>(::LockResource(hIconData)) : NULL;
    DWORD cbIcon = ::SizeofResource(hModule, hIconRes);
    if (pIcon == NULL || cbIcon == 0)
        return NULL;
    // The chosen image may differ in size from the request; passing szIcon has it stretched to
    // fit.
    return ::CreateIconFromResourceEx(pIcon, cbIcon, TRUE, 0x00030000, szIcon.cx, szIcon.cy, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages and menus

UINT CQKVResourceManager::GetMessageBoxType(UINT nType) const
{
    UINT nCodePage = GetCodePage();
    // The code pages of Hebrew (1255) and Arabic (1256), as in the language table, whose text
    // reads from right to left. For other code pages the type goes through unchanged.
    if (nCodePage == 1255 || nCodePage == 1256)
        nType |= MB_RTLREADING;
    return nType;
}

int CQKVResourceManager::ShowMessageBox(LPCTSTR lpszText, UINT nType)
{
    return AfxMessageBox(lpszText, GetMessageBoxType(nType));
}

int CQKVResourceManager::ShowMessageBoxById(UINT nIDPrompt, UINT nType)
{
    CString strPrompt;
    // The result is not tested: a missing string leaves strPrompt empty, and the box is shown
    // without text.
    LoadStringInto(&strPrompt, nIDPrompt);
    return ShowMessageBox(strPrompt, nType);
}

// nFlags says whether nIDItem is a command ID or a position, as for the Windows function of the
// same name. rString is empty whenever the result is 0 or less.
int CQKVResourceManager::GetMenuString(CMenu* pMenu, UINT nIDItem, CString& rString, UINT nFlags)
{
    rString.Empty();
    HMENU hMenu = pMenu ? pMenu->m_hMenu : NULL;
    if (hMenu == NULL)
        return 0;
    int nLength = ::GetMenuString(hMenu, nIDItem, NULL, 0, nFlags);
    if (nLength <= 0)
        return nLength;
    // The length from the first call leaves out the terminator, while the second call counts it in
    // the buffer size, hence the + 1 in both places.
    LPTSTR pBuffer = rString.GetBuffer(nLength + 1);
    int nCopied = ::GetMenuString(hMenu, nIDItem, pBuffer, nLength + 1, nFlags);
    rString.ReleaseBuffer(nCopied > 0 ? nCopied : 0);
    return nCopied;
}

// ---------------------------------------------------------------------------------------------------------------
// The process-wide manager

static CProcessLocal<CQKVResourceManager> s_resourceManager;

// CProcessLocal makes the manager on the first call and keeps ownership, so callers must not
// delete the pointer.
CQKVResourceManager* AFXAPI QKVGetResourceManager()
{
    return s_resourceManager.GetData();
}

// ---------------------------------------------------------------------------------------------------------------
// Converters

CQKVResourceA2W::CQKVResourceA2W(LPCSTR lpsz) : m_pwsz(NULL)
{
    // NULL stays NULL instead of becoming an empty string.
    if (lpsz == NULL)
        return;
    UINT nCodePage = QKVGetResourceManager()->GetCodePage();
    // With a length of -1 the terminator is converted and counted too: "ab" gives 3.
    int nChars = ::MultiByteToWideChar(nCodePage, 0, lpsz, -1, NULL, 0);
    // A failed conversion still gets a buffer of one character, which the lines below make an
    // empty string.
    if (nChars <= 0)
        nChars = 1;
    m_pwsz = new WCHAR[nChars];
    m_pwsz[0] = 0;
    ::MultiByteToWideChar(nCodePage, 0, lpsz, -1, m_pwsz, nChars);
    m_pwsz[nChars - 1] = 0;
}

CQKVResourceA2W::~CQKVResourceA2W()
{
    delete[] m_pwsz;
}

CQKVResourceW2A::CQKVResourceW2A(LPCWSTR lpsz) : m_psz(NULL)
{
    if (lpsz == NULL)
        return;
    // The code page is the manager's at the moment of conversion; a later change of language does
    // not touch text already converted.
    UINT nCodePage = QKVGetResourceManager()->GetCodePage();
    // Counts bytes, not characters: in code page 932 two kanji take two bytes each, which with the
    // terminator makes 5.
    int nBytes = ::WideCharToMultiByte(nCodePage, 0, lpsz, -1, NULL, 0, NULL, NULL);
    if (nBytes <= 0)
        nBytes = 1;
    m_psz = new CHAR[nBytes];
    m_psz[0] = 0;
    ::WideCharToMultiByte(nCodePage, 0, lpsz, -1, m_psz, nBytes, NULL, NULL);
    m_psz[nBytes - 1] = 0;
}

CQKVResourceW2A::~CQKVResourceW2A()
{
    // The converted text goes with the converter, so a pointer to it must not outlive the object.
    delete[] m_psz;
}

// ---------------------------------------------------------------------------------------------------------------
// Resource handle scope

CQKVResourceHandleScope::CQKVResourceHandleScope() : m_hOldResource(NULL), m_bSwitched(FALSE)
{
    // Makes the toolkit's module the framework's current resource module for the object's
    // lifetime. Scopes may nest: an inner one saves the handle set by the outer and puts it back
    // first.
    HINSTANCE hToolkit = QKVGetToolkitResourceHandle();
    if (hToolkit != NULL)
    {
        m_hOldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(hToolkit);
        m_bSwitched = TRUE;
    }
}

CQKVResourceHandleScope::~CQKVResourceHandleScope()
{
    // Restores only what the constructor switched. The toolkit handle may have been set or cleared
    // in between, so the flag decides and not another look at that handle.
    if (m_bSwitched)
        AfxSetResourceHandle(m_hOldResource);
}
