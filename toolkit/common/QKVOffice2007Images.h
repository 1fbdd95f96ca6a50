// Visual styles: the colours and images of an Office 2007 look, read from one module's resources.
//
// A style is an 8-bit INI text (resource type "TEXTFILE", built in: "OFFICE2007BLUE_INI") whose
// sections map keys to colours ("red green blue") and, in section "Images", image keys to file-like
// paths that name "PNG" resources (Office2007Blue\PushButton.bmp is OFFICE2007BLUE_PUSHBUTTON_BMP).
// CQKVOffice2007Images looks colours up in that text (scanning it anew each time, sections and keys
// in any letter case, the first match winning), loads images on first request and keeps them by
// name, and lends every image its 512 x 512 drawing bitmap, drawing DC and lock. One process-wide set
// (QKVGetOffice2007Images) serves the themes; switching its module (SetHandle, LoadStyleLibrary) drops
// every cached image and announces QKV_NC_STYLE_IMAGES_CHANGED on its connection.
// CQKVOffice2007ImageList adds images registered under numeric ids (the calendar theme's own sets).
#pragma once

#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Image.h"

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/String.h>
#include <framework/Sync.h>

class CQKVNotifyConnection;

// Drops one reference of every image of a map and empties it.
template <class KEY, class ARG_KEY>
void QKVReleaseImages(CMap<KEY, ARG_KEY, CQKVOffice2007Image*, CQKVOffice2007Image*>& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos)
    {
        KEY key;
        CQKVOffice2007Image* pImage = NULL;
        map.GetNextAssoc(pos, key, pImage);
        if (pImage)
            pImage->InternalRelease();
    }
    map.RemoveAll();
}

// Sent on the set's connection at the end of every SetHandle (wParam 0, lParam 0).
const DWORD QKV_NC_STYLE_IMAGES_CHANGED = 10575;

class CQKVOffice2007Images : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVOffice2007Images)

public:
    // A screen-compatible memory DC that puts back the bitmap selected before it.
    typedef CQKVImageManagerResource::CBitmapDC CBitmapDC;

    CQKVOffice2007Images();
    virtual ~CQKVOffice2007Images();

    // Makes a module the style source: frees an owned module, drops every cached image, finds the INI
    // (the given name, '.' as '_', or "OFFICE2007BLUE_INI"; with no name given at all, also the
    // module's first "TEXTFILE") and sends QKV_NC_STYLE_IMAGES_CHANGED once a connection exists.
    // TRUE when an INI text was found.
    BOOL SetHandle(HMODULE hResource, LPCTSTR lpszIniFileName = NULL, BOOL bFreeOnRelease = FALSE);
    // A style library: loaded and owned on success; otherwise the application's module with that INI
    // name, and the stored path stays.
    void LoadStyleLibrary(LPCTSTR lpszDll, LPCTSTR lpszIniFileName);
    // Points the set at the module that holds the image: the toolkit's resource module (else the
    // application instance) when it has the resource, else the application's resource module.
    BOOL InitResourceHandle(LPCTSTR lpszTestImageFile, LPCTSTR lpszResType);

    BOOL IsValid() const { return m_lpTextFile != NULL; }
    HMODULE GetHandle() const { return m_hResource; }
    CString GetStyleLibraryPath() const { return m_strStyleLibraryPath; }

    // The value of a key in a section (upper-cased, trimmed), or empty.
    CString GetImageValue(LPCTSTR lpszSectionName, LPCTSTR lpszKeyName) const;
    // "%i %i %i" as red, green and blue; -1 when the lookup is empty, black when it is unreadable.
    COLORREF GetImageColor(LPCTSTR lpszSectionName, LPCTSTR lpszKeyName) const;
    // The "Images" value of the name (else the name), with '.' and '\' as '_'.
    CString GetImageResourceName(LPCTSTR lpszImageFile) const;

    // The cached image of exactly this name, loaded on first request; NULL without module, name or
    // resource (a failure is not remembered). The set owns the image: it lives until the cache is
    // emptied (RemoveAll, SetHandle).
    CQKVOffice2007Image* GetImage(LPCTSTR lpszImageFile);
    // Releases the cache's reference of every image.
    void RemoveAll();

    // Created on first request.
    CQKVNotifyConnection* GetConnection();

protected:
    // A new image loaded from the module, or NULL.
    CQKVOffice2007Image* LoadImage(LPCTSTR lpszImageFile);
    // The next line of the text from the cursor: [pLine, pLine + nLength) up to a carriage return;
    // FALSE when no carriage return lies before the end of the text.
    BOOL ReadLine(LPCSTR& lpszCursor, LPCSTR& lpszLine, int& nLength) const;
    HRSRC FindFirstTextFile(HMODULE hResource) const;

    CString m_strStyleLibraryPath;
    HMODULE m_hResource;
    LPCSTR m_lpTextFile;      // the locked INI text, or NULL
    LPCSTR m_lpTextFileEnd;
    BOOL m_bFreeOnRelease;
    CCriticalSection m_cs;    // the cache and the drawing bitmap
    CBitmapDC m_dc;
    HBITMAP m_hbmDraw;        // 512 x 512, 32 bits per pixel, bottom-up
    LPBYTE m_pDrawBits;
    CQKVNotifyConnection* m_pConnection;
    CMap<CString, LPCTSTR, CQKVOffice2007Image*, CQKVOffice2007Image*> m_mapImages;

    friend class CQKVOffice2007Image;
};

// The process-wide set: the application's module with the built-in blue style until switched.
CQKVOffice2007Images* AFXAPI QKVGetOffice2007Images();

// A set that also keeps images under numeric ids. The ids keep their images across SetHandle.
class CQKVOffice2007ImageList : public CQKVOffice2007Images
{
    DECLARE_DYNCREATE(CQKVOffice2007ImageList)

public:
    CQKVOffice2007ImageList();
    virtual ~CQKVOffice2007ImageList();

    // Registers an image under an id, taking over the caller's reference (or adding one with
    // bCallAddRef) and releasing the image registered there before. FALSE for no image.
    BOOL SetBitmap(CQKVOffice2007Image* pImage, UINT nID, BOOL bCallAddRef);
    // No reference is added.
    CQKVOffice2007Image* GetBitmap(UINT nID) const;
    // Releases every image registered by id (the cache by name is the set's).
    void RemoveAll();

protected:
    CMap<UINT, UINT, CQKVOffice2007Image*, CQKVOffice2007Image*> m_mapID;
};
