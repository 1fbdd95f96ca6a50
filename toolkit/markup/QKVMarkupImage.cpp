/*
 * Turns a source string into a loaded picture, sizes it by a stretch mode and draws it. Measuring
 * comes first: it loads the picture at the available width and keeps a reference to the image and
 * to the manager it came from. Arranging and rendering work on that kept picture and load nothing.
 * File and resource pictures get a private manager that holds them as image 0, while a command
 * number is looked up in a shared manager.
 */
#include "markup/QKVMarkupImage.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>

CQKVMarkupDependencyProperty* CQKVMarkupImage::m_pSourceProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupImage::m_pStretchProperty = NULL;

void AFX_CDECL CQKVMarkupImage::RegisterMarkupClass()
{
    m_pSourceProperty =
        CQKVMarkupDependencyProperty::Register(L"Source", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
    m_pStretchProperty = CQKVMarkupDependencyProperty::Register(
        L"Stretch", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertStretch,
                                       qkvMarkupPropertyAffectsMeasure));
}

#include <framework/ModuleState.h>

#include "common/QKVImageManager.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupDrawingContext.h"

#include <climits>

namespace
{
const COLORREF c_clrMask = RGB(0, 255, 0);

// A private manager holding the bitmap as its one image (command 0).
CQKVImageManager* ManagerFromBitmap(HBITMAP hBitmap, BOOL bAlpha)
{
    // A NULL bitmap still yields a manager, just an empty one, so LoadSource can use the result
    // without a check. The caller owns the returned reference.
    CQKVImageManager* pManager = new CQKVImageManager();
    pManager->SetMaskColor(c_clrMask);
    if (hBitmap)
    {
        BITMAP bm = {};
        ::GetObject(hBitmap, sizeof(bm), &bm);
        CBitmap bitmap;
        // The CBitmap takes the handle over and deletes it when the block ends, so callers must
        // not use or delete hBitmap afterwards.
        bitmap.Attach(hBitmap);
        // Without a command list the one image is numbered 0 (a list would take 0 for a separator).
        pManager->SetIconsFromBitmap(bitmap, NULL, 1, bm.bmWidth, bm.bmHeight, qkvImageNormal, bAlpha);
    }
    return pManager;
}

// Compares the stem without regard to case: for "nul.txt" the length drops from 7 to 3 and NUL
// matches, while "console" keeps its 7 and passes.
BOOL IsDeviceName(LPCWSTR lpszStart, int nLength)
{
    // The name before any extension.
    for (int i = 0; i < nLength; i++)
    {
        if (lpszStart[i] == L'.')
        {
            nLength = i;
            break;
        }
    }
    // Runs after the extension is cut, so "CON .txt" becomes "CON " and then "CON".
    while (nLength > 0 && lpszStart[nLength - 1] == L' ')
        nLength--;
    static const LPCWSTR c_devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (LPCWSTR lpszDevice : c_devices)
    {
        if ((int)wcslen(lpszDevice) == nLength && _wcsnicmp(lpszStart, lpszDevice, nLength) == 0)
            return TRUE;
    }
    return nLength == 4 && (_wcsnicmp(lpszStart, L"COM", 3) == 0 || _wcsnicmp(lpszStart, L"LPT", 3) == 0) &&
           lpszStart[3] >= L'0' && lpszStart[3] <= L'9';
}
} // namespace

BOOL AFX_CDECL CQKVMarkupImage::IsLocalFilePath(LPCWSTR lpszPath)
{
    // The tests stop at the first failure, so a shorter string is not read past its terminator.
    // iswalpha may accept letters beyond ASCII, hence the 0x7F limit.
    if (lpszPath == NULL || !iswalpha(lpszPath[0]) || lpszPath[0] > 0x7F || lpszPath[1] != L':' ||
        (lpszPath[2] != L'\\' && lpszPath[2] != L'/'))
        return FALSE;
    // No stream or second drive further on, no wildcards; every component a plain name, not a device.
    LPCWSTR p = lpszPath + 3;
    // Takes one component per turn: in "C:\a\nul.txt" the first turn passes "a" and the second
    // refuses "nul.txt". Empty components from doubled slashes are passed over.
    while (*p)
    {
        LPCWSTR lpszEnd = p;
        while (*lpszEnd && *lpszEnd != L'\\' && *lpszEnd != L'/')
        {
            if (*lpszEnd == L':' || *lpszEnd == L'*' || *lpszEnd == L'?' || *lpszEnd < 32)
                return FALSE;
            lpszEnd++;
        }
        if (lpszEnd > p && IsDeviceName(p, (int)(lpszEnd - p)))
            return FALSE;
        p = *lpszEnd ? lpszEnd + 1 : lpszEnd;
    }
    // A mapped network drive reports DRIVE_REMOTE and is refused here, although its path looks
    // local.
    WCHAR szRoot[4] = {lpszPath[0], L':', L'\\', 0};
    UINT nType = ::GetDriveTypeW(szRoot);
    return nType == DRIVE_FIXED || nType == DRIVE_REMOVABLE || nType == DRIVE_CDROM || nType == DRIVE_RAMDISK;
}

CQKVMarkupImage::CQKVMarkupImage() : m_pImageManager(NULL), m_pImage(NULL)
{
}

CQKVMarkupImage::~CQKVMarkupImage()
{
    ReleaseImage();
}

void CQKVMarkupImage::ReleaseImage()
{
    if (m_pImage)
        m_pImage->InternalRelease();
    m_pImage = NULL;
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = NULL;
}

// Loads the picture the Source names, at the width asked: a local file (never a share or device, since
// markup may come with outside data) or an icon from the image manager. Every measure reads it again, so
// a file changed on disk or an icon replaced or registered later shows; the layout cache keeps measures
// from repeating while the size stays.
void CQKVMarkupImage::LoadSource(int nWidth)
{
    LPCWSTR lpszSource = QKVMarkupGetString(GetValue(m_pSourceProperty));
    if (lpszSource == NULL)
        return;
    // From here on, a return without a new image leaves m_pImage NULL, which ComputeSize turns
    // into 0 by 0 and OnRender into no drawing.
    ReleaseImage();

    if (wcsncmp(lpszSource, L"file://", 7) == 0)
    {
        // Markup can come with data from elsewhere: it may name local files only, never a share or a device.
        LPCWSTR lpszPath = lpszSource + 7;
        BOOL bAlpha = FALSE;
        HBITMAP hBitmap = IsLocalFilePath(lpszPath) ? LoadBitmapFromFile(lpszPath, &bAlpha) : NULL;
        m_pImageManager = ManagerFromBitmap(hBitmap, bAlpha);
    }
    else if (wcsncmp(lpszSource, L"res://", 6) == 0)
    {
        LPCWSTR lpszName = lpszSource + 6;
        LPCWSTR lpszResource = lpszName;
        if (lpszName[0] == L'#')
            lpszResource = MAKEINTRESOURCEW((WORD)QKVMarkupParseLeadingInt(lpszName + 1));
        BOOL bAlpha = FALSE;
        HBITMAP hBitmap = LoadBitmapFromModule(AfxGetResourceHandle(), lpszResource, &bAlpha);
        m_pImageManager = ManagerFromBitmap(hBitmap, bAlpha);
        // When no bitmap could be loaded, the same name is tried as an icon, again under command
        // 0, which the lookup at the end asks for.
        if (hBitmap == NULL)
            m_pImageManager->SetIconByResourceName(lpszResource, 0);
    }
    else
    {
        int nCommand = QKVMarkupParseLeadingInt(lpszSource);
        if (nCommand <= 0)
            return;
        CQKVMarkupContext* pContext = GetMarkupContext();
        // The context's manager goes before the global one. Both are shared, so a reference is
        // added; the private managers above bring the one they were created with, and ReleaseImage
        // can treat them alike.
        m_pImageManager = pContext && pContext->GetImageManager() ? pContext->GetImageManager() : QKVGetImageManager();
        m_pImageManager->InternalAddRef();
        m_pImage = m_pImageManager->GetImage((UINT)nCommand, nWidth);
        if (m_pImage)
            m_pImage->InternalAddRef();
        return;
    }
    m_pImage = m_pImageManager->GetImage(0, nWidth);
    if (m_pImage)
        m_pImage->InternalAddRef();
}

SIZE CQKVMarkupImage::ComputeSize(int cxAvailable, int cyAvailable) const
{
    SIZE sz = {0, 0};
    if (m_pImage == NULL)
        return sz;
    int cx = m_pImage->GetWidth(), cy = m_pImage->GetHeight();
    sz.cx = cx;
    sz.cy = cy;
    CQKVMarkupEnum* pStretch = static_cast<CQKVMarkupEnum*>(GetValue(m_pStretchProperty));
    int nStretch = pStretch ? pStretch->GetValue() : 0;
    const int nUnbounded = 32000;
    if (cx == 0 || cy == 0 || nStretch == 0 || (cxAvailable > nUnbounded && cyAvailable > nUnbounded))
        return sz;
    double sx = (double)cxAvailable / cx, sy = (double)cyAvailable / cy;
    // For a 100 by 50 picture in 200 by 200, sx is 2 and sy is 4: mode 2 gives 200 by 100, mode 3
    // gives 400 by 200, and mode 1 fills 200 by 200. With one side unbounded, the other side's
    // factor serves both.
    if (cxAvailable > nUnbounded)
        sx = sy;
    else if (cyAvailable > nUnbounded)
        sy = sx;
    else if (nStretch == 2)
        sx = sy = std::min(sx, sy);
    else if (nStretch == 3)
        sx = sy = std::max(sx, sy);
    double dx = cx * sx, dy = cy * sy;
    // Converting a double beyond the int range is undefined, so the result is capped first.
    sz.cx = dx >= INT_MAX ? INT_MAX : (int)dx;
    sz.cy = dy >= INT_MAX ? INT_MAX : (int)dy;
    return sz;
}

SIZE CQKVMarkupImage::MeasureOverride(CQKVMarkupDrawingContext*, int cxAvailable, int cyAvailable)
{
    // Loading must precede sizing, as ComputeSize only reads m_pImage.
    LoadSource(cxAvailable);
    return ComputeSize(cxAvailable, cyAvailable);
}

SIZE CQKVMarkupImage::ArrangeOverride(int cxFinal, int cyFinal)
{
    return ComputeSize(cxFinal, cyFinal);
}

void CQKVMarkupImage::OnRender(CQKVMarkupDrawingContext* pDC)
{
    if (m_pImage == NULL)
        return;
    HDC hDC = pDC->GetDC();
    m_pImage->DrawSized(CDC::FromHandle(hDC), CPoint(0, 0), m_szRenderSize.cx, m_szRenderSize.cy);
    pDC->ReleaseDC(hDC);
}
