/*
 * Serves the colours and images of one style module at a time. SetHandle finds the module's INI
 * text and keeps raw pointers into that resource, so they hold only while the module stays loaded.
 * ReadLine steps through the text, GetImageValue searches it line by line, and GetImageColor and
 * GetImageResourceName turn the found value into a colour or a resource name. GetImage uses that
 * name to load an image once and then answers from its map until the next RemoveAll or SetHandle.
 * The numeric-id list at the end keeps a second map with its own references.
 */
#include "common/QKVOffice2007Images.h"
#include "common/QKVFindResource.h"
#include "common/QKVLockGuard.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVResourceManager.h"

#include <framework/ModuleState.h>

#include <string.h>
#include <wchar.h>

namespace
{
const int DRAW_BITMAP_SIZE = 512;
const LPCTSTR TEXTFILE_TYPE = _T("TEXTFILE");

// Upper case of every byte in the program's code page, made once.
struct CUpperTable
{
    BYTE table[256];
    CUpperTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            char ch = (char)i;
            // Byte 0 maps to itself without a call.
            if (i)
                ::CharUpperBuffA(&ch, 1);
            table[i] = (BYTE)ch;
        }
    }
};

const BYTE* UpperTable()
{
    // Built on the first call, so it is ready even for static objects that are constructed earlier
    // than this file's own.
    static const CUpperTable s_upper;
    return s_upper.table;
}

inline bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The 8-bit upper-case form of a name. Short names stay on the stack: lookups are hot.
class CUpperName
{
public:
    CUpperName(LPCTSTR lpsz) : m_p(m_buffer), m_nLength(0)
    {
        if (!lpsz)
            lpsz = _T("");
        int nLen = (int)wcslen(lpsz);
        // The conversion rejects a length of zero, so an empty name skips both calls and keeps 0
        // bytes. Because the length is passed explicitly, no terminator is counted or written;
        // m_nLength alone marks the end.
        int nBytes = nLen ? ::WideCharToMultiByte(CP_ACP, 0, lpsz, nLen, NULL, 0, NULL, NULL) : 0;
        if (nBytes > (int)sizeof(m_buffer))
            m_p = m_heap = new char[nBytes];
        if (nBytes)
            ::WideCharToMultiByte(CP_ACP, 0, lpsz, nLen, m_p, nBytes, NULL, NULL);
        const BYTE* pUpper = UpperTable();
        // Names and INI text go through the same byte table, which is what makes a plain byte
        // comparison in Equals ignore case.
        for (int i = 0; i < nBytes; ++i)
            m_p[i] = (char)pUpper[(BYTE)m_p[i]];
        m_nLength = nBytes;
    }
    ~CUpperName() { delete[] m_heap; }

    // TRUE when [p, p + n) upper-cased equals the name.
    bool Equals(LPCSTR p, int n) const
    {
        if (n != m_nLength)
            return false;
        const BYTE* pUpper = UpperTable();
        for (int i = 0; i < n; ++i)
            if ((char)pUpper[(BYTE)p[i]] != m_p[i])
                return false;
        return true;
    }

private:
    char m_buffer[128];
    char* m_heap = NULL;
    char* m_p;
    int m_nLength;
};

BOOL CALLBACK EnumFirstName(HMODULE hModule, LPCTSTR lpszType, LPTSTR lpszName, LONG_PTR lParam)
{
    *(HRSRC*)lParam = QKVFindResource(hModule, lpszName, lpszType);
    // Stopping early makes the enumeration itself report failure, so the result travels through
    // lParam and not through the return value.
    return FALSE;   // the first one is enough
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// CQKVOffice2007Images

IMPLEMENT_DYNAMIC(CQKVOffice2007Images, CCmdTarget)

CQKVOffice2007Images::CQKVOffice2007Images()
    : m_hResource(NULL), m_lpTextFile(NULL), m_lpTextFileEnd(NULL), m_bFreeOnRelease(FALSE), m_hbmDraw(NULL),
      m_pDrawBits(NULL), m_pConnection(NULL)
{
    m_mapImages.InitHashTable(199, FALSE);
    // No connection exists yet, so this first switch announces nothing.
    SetHandle(AfxGetInstanceHandle(), NULL, FALSE);
    m_hbmDraw = Create32BitDIBSection(NULL, DRAW_BITMAP_SIZE, DRAW_BITMAP_SIZE, &m_pDrawBits);
}

CQKVOffice2007Images::~CQKVOffice2007Images()
{
    if (m_pConnection)
        m_pConnection->InternalRelease();
    m_pConnection = NULL;
    CQKVOffice2007Images::RemoveAll();
    if (m_bFreeOnRelease && m_hResource)
        ::FreeLibrary(m_hResource);
    // GDI does not delete a bitmap that is still selected into a DC, so the DC lets go of it
    // first.
    m_dc.SetBitmap(NULL);
    if (m_hbmDraw)
        ::DeleteObject(m_hbmDraw);
}

BOOL CQKVOffice2007Images::SetHandle(HMODULE hResource, LPCTSTR lpszIniFileName, BOOL bFreeOnRelease)
{
    // Loading the library already in use has raised its count before this point, so dropping the
    // old reference leaves it loaded.
    if (m_bFreeOnRelease && m_hResource)
        ::FreeLibrary(m_hResource);

    CString strIniName = lpszIniFileName && *lpszIniFileName ? lpszIniFileName : _T("OFFICE2007BLUE_INI");
    strIniName.Replace(_T('.'), _T('_'));

    m_bFreeOnRelease = bFreeOnRelease;
    m_hResource = hResource;
    // Cleared before the search, so that a module without an INI text leaves IsValid FALSE instead
    // of pointers into the previous module.
    m_lpTextFile = m_lpTextFileEnd = NULL;
    CQKVOffice2007Images::RemoveAll();

    // A null module means no module here, not the executable FindResource would take for it.
    HRSRC hRes = hResource ? QKVFindResource(hResource, strIniName, TEXTFILE_TYPE) : NULL;
    // Only a NULL name allows this fallback. An empty string also selects the default name above,
    // but stops there.
    if (!hRes && hResource && lpszIniFileName == NULL)
        hRes = FindFirstTextFile(hResource);

    BOOL bResult = FALSE;
    HGLOBAL hGlobal = hRes ? ::LoadResource(hResource, hRes) : NULL;
    LPCSTR lpText = hGlobal ? (LPCSTR)::LockResource(hGlobal) : NULL;
    if (lpText)
    {
        m_lpTextFile = lpText;
        // The resource size bounds the text; no terminating zero is expected.
        m_lpTextFileEnd = lpText + ::SizeofResource(hResource, hRes);
        bResult = TRUE;
    }

    // Sent last, so listeners that query the set from the event already see the new module and
    // text. It goes out even when no text was found, since the old images are gone either way.
    if (m_pConnection)
        m_pConnection->SendEvent(QKV_NC_STYLE_IMAGES_CHANGED, 0, 0);
    return bResult;
}

HRSRC CQKVOffice2007Images::FindFirstTextFile(HMODULE hResource) const
{
    HRSRC hRes = NULL;
    ::EnumResourceNames(hResource, TEXTFILE_TYPE, EnumFirstName, (LONG_PTR)&hRes);
    return hRes;
}

void CQKVOffice2007Images::LoadStyleLibrary(LPCTSTR lpszDll, LPCTSTR lpszIniFileName)
{
    HMODULE hModule = lpszDll ? ::LoadLibrary(lpszDll) : NULL;
    if (hModule)
    {
        // Stored before SetHandle, so listeners to its event read the new path.
        m_strStyleLibraryPath = lpszDll;
        SetHandle(hModule, lpszIniFileName, TRUE);
    }
    else
    {
        SetHandle(AfxGetInstanceHandle(), lpszIniFileName, FALSE);
    }
}

BOOL CQKVOffice2007Images::InitResourceHandle(LPCTSTR lpszTestImageFile, LPCTSTR lpszResType)
{
    // Resolved through the INI text in force now, before SetHandle replaces it.
    CString strResource = GetImageResourceName(lpszTestImageFile);
    HMODULE hModule = QKVGetToolkitResourceHandle();
    if (!hModule)
        hModule = AfxGetInstanceHandle();
    if (!QKVFindResource(hModule, strResource, lpszResType))
    {
        // The fallback module is not searched for the image: TRUE means a module was set, not that
        // the image is in it.
        hModule = AfxGetResourceHandle();
        if (!hModule)
            return FALSE;
    }
    SetHandle(hModule, NULL, FALSE);
    return TRUE;
}

// With "ab\r\ncd\r" the first call gives "ab" (length 2) and leaves the cursor on "c", the second
// gives "cd", and the third finds the cursor at the end and returns FALSE.
BOOL CQKVOffice2007Images::ReadLine(LPCSTR& lpszCursor, LPCSTR& lpszLine, int& nLength) const
{
    if (!lpszCursor || lpszCursor >= m_lpTextFileEnd)
        return FALSE;
    const char* pCR = (const char*)memchr(lpszCursor, '\r', m_lpTextFileEnd - lpszCursor);
    if (!pCR)
        return FALSE;
    lpszLine = lpszCursor;
    nLength = (int)(pCR - lpszCursor);
    lpszCursor = pCR + 1;
    if (lpszCursor < m_lpTextFileEnd && *lpszCursor == '\n')
        ++lpszCursor;
    return TRUE;
}

// Looks a key up in the theme's INI-style text: sections and keys match without regard to case, ";" starts
// a comment, and the value is converted from the ANSI code page. Returns an empty string when absent.
CString CQKVOffice2007Images::GetImageValue(LPCTSTR lpszSectionName, LPCTSTR lpszKeyName) const
{
    if (!m_lpTextFile)
        return CString();

    // Converted once here, so the scan below compares bytes without converting each line.
    CUpperName section(lpszSectionName), key(lpszKeyName);
    BOOL bSectionFound = FALSE;
    LPCSTR lpszCursor = m_lpTextFile, p = NULL;
    int n = 0;
    while (ReadLine(lpszCursor, p, n))
    {
        while (n > 0 && IsBlank(*p))
            ++p, --n;
        if (n == 0 || *p == ';')
            continue;
        // The line does not start with ";", so a comment found here leaves at least one character
        // and *p stays readable.
        const char* pComment = (const char*)memchr(p, ';', n);
        if (pComment)
            n = (int)(pComment - p);   // blanks before the comment stay

        if (*p == '[')
        {
            // The next header ends the search, so a second section of the same name is not read.
            if (bSectionFound)
                return CString();
            // The name is the line without its first and last character, blanks included.
            if (section.Equals(p + 1, n >= 2 ? n - 2 : 0))
                bSectionFound = TRUE;
            continue;
        }
        if (!bSectionFound)
            continue;

        const char* pEquals = (const char*)memchr(p, '=', n);
        if (!pEquals || pEquals == p)
            continue;
        // For "Normal = 1 2 3" (n is 14) the "=" is at index 7, so nKey goes from 7 to 6. The
        // value starts at index 8 with 6 characters and is trimmed to the 5 of "1 2 3".
        int nKey = (int)(pEquals - p);
        while (nKey > 0 && IsBlank(p[nKey - 1]))
            --nKey;
        if (!key.Equals(p, nKey))
            continue;

        LPCSTR pValue = pEquals + 1;
        int nValue = (int)(p + n - pValue);
        while (nValue > 0 && IsBlank(*pValue))
            ++pValue, --nValue;
        while (nValue > 0 && IsBlank(pValue[nValue - 1]))
            --nValue;
        // A key with nothing after "=" ends the search with an empty string, which callers cannot
        // tell from a missing key.
        CString strValue;
        if (nValue > 0)
        {
            int nChars = ::MultiByteToWideChar(CP_ACP, 0, pValue, nValue, NULL, 0);
            LPTSTR lpBuffer = strValue.GetBuffer(nChars);
            // Upper-cased like the whole line, in the code page, before widening.
            const BYTE* pUpper = UpperTable();
            char upper[128];
            char* pBytes = nValue <= (int)sizeof(upper) ? upper : new char[nValue];
            for (int i = 0; i < nValue; ++i)
                pBytes[i] = (char)pUpper[(BYTE)pValue[i]];
            ::MultiByteToWideChar(CP_ACP, 0, pBytes, nValue, lpBuffer, nChars);
            if (pBytes != upper)
                delete[] pBytes;
            // The conversion wrote no terminator, so the length has to be given here.
            strValue.ReleaseBuffer(nChars);
        }
        return strValue;
    }
    return CString();
}

COLORREF CQKVOffice2007Images::GetImageColor(LPCTSTR lpszSectionName, LPCTSTR lpszKeyName) const
{
    CString strValue = GetImageValue(lpszSectionName, lpszKeyName);
    if (strValue.IsEmpty())
        return (COLORREF)-1;
    // Parts that cannot be read stay 0: "255 128" gives red 255, green 128, blue 0. "%i" also
    // takes hexadecimal and octal, so "0XFF" is 255 and "010" is 8.
    int r = 0, g = 0, b = 0;
    swscanf(strValue, L"%i %i %i", &r, &g, &b);
    // The casts keep the low 8 bits, so 256 becomes 0. The high byte of the result is 0, so even
    // white differs from the -1 that means no value.
    return RGB((BYTE)r, (BYTE)g, (BYTE)b);
}

CString CQKVOffice2007Images::GetImageResourceName(LPCTSTR lpszImageFile) const
{
    CString strName = GetImageValue(_T("Images"), lpszImageFile);
    // A name without an entry stands for itself: "ToolBar.bmp" becomes "ToolBar_bmp".
    if (strName.IsEmpty())
        strName = lpszImageFile;
    strName.Replace(_T('.'), _T('_'));
    strName.Replace(_T('\\'), _T('_'));
    return strName;
}

CQKVOffice2007Image* CQKVOffice2007Images::GetImage(LPCTSTR lpszImageFile)
{
    // Held across lookup, load and insertion, so two threads asking for the same name do not both
    // load it.
    CQKVLockGuard lock(m_cs);
    if (!m_hResource || !lpszImageFile)
        return NULL;
    CQKVOffice2007Image* pImage = NULL;
    // The key is the name as passed, not the resource name, so two names that resolve to one
    // resource are loaded and kept separately.
    if (m_mapImages.Lookup(lpszImageFile, pImage))
        return pImage;
    pImage = LoadImage(lpszImageFile);
    if (pImage)
        m_mapImages.SetAt(lpszImageFile, pImage);
    return pImage;
}

CQKVOffice2007Image* CQKVOffice2007Images::LoadImage(LPCTSTR lpszImageFile)
{
    CQKVOffice2007Image* pImage = new CQKVOffice2007Image(this);
    if (!pImage->LoadFromResource(m_hResource, GetImageResourceName(lpszImageFile)))
    {
        // Gives up the reference from creation. On success that same reference passes to the
        // cache, and RemoveAll releases it.
        pImage->InternalRelease();
        return NULL;
    }
    return pImage;
}

void CQKVOffice2007Images::RemoveAll()
{
    QKVReleaseImages(m_mapImages);
}

// SetHandle announces changes only when this object exists, so a listener has to ask for it before
// the switch it wants to hear about.
CQKVNotifyConnection* CQKVOffice2007Images::GetConnection()
{
    if (!m_pConnection)
        m_pConnection = new CQKVNotifyConnection();
    return m_pConnection;
}

CQKVOffice2007Images* AFXAPI QKVGetOffice2007Images()
{
    static CQKVOffice2007Images s_images;
    return &s_images;
}

// ------------------------------------------------------------------------------------------------
// CQKVOffice2007ImageList

IMPLEMENT_DYNCREATE(CQKVOffice2007ImageList, CQKVOffice2007Images)

CQKVOffice2007ImageList::CQKVOffice2007ImageList() : m_mapID(10)
{
}

CQKVOffice2007ImageList::~CQKVOffice2007ImageList()
{
    // Releases the images held by id; the base destructor then releases those cached by name.
    RemoveAll();
}

BOOL CQKVOffice2007ImageList::SetBitmap(CQKVOffice2007Image* pImage, UINT nID, BOOL bCallAddRef)
{
    if (!pImage)
        return FALSE;
    // Added before the old image is released: registering the same image again under its id takes
    // its count from 1 to 2 and back to 1, never to 0.
    if (bCallAddRef)
        pImage->InternalAddRef();
    CQKVOffice2007Image* pOld = NULL;
    if (m_mapID.Lookup(nID, pOld) && pOld)
        pOld->InternalRelease();
    m_mapID.SetAt(nID, pImage);
    return TRUE;
}

CQKVOffice2007Image* CQKVOffice2007ImageList::GetBitmap(UINT nID) const
{
    CQKVOffice2007Image* pImage = NULL;
    return m_mapID.Lookup(nID, pImage) ? pImage : NULL;
}

// Hides the base method, which is not virtual: called through a base pointer, RemoveAll empties
// the name cache and leaves the ids alone.
void CQKVOffice2007ImageList::RemoveAll()
{
    QKVReleaseImages(m_mapID);
}
