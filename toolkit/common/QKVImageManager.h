// The image manager: the pictures of commands, by command id, width and state.
//
// For every command id an icon set holds one icon per width, and every icon up to eight state
// images (normal, faded, shadow, hot, checked, pressed, custom disabled, generated disabled). The
// faded, shadow and disabled images are generated on first request. To save GDI objects, copies of
// images of one size live side by side in shared strips (CQKVImageManagerResource). One process-wide
// manager (QKVGetImageManager) serves every component that does not own its own.
//
// This header also gives the bitmap services behind it: loading bitmaps (PNG, 32-bit BMP with alpha,
// ordinary bitmaps, OLE pictures), premultiplying alpha, splitting strips, alpha blending and
// transparent copies, the disabled and black-and-white effects, and the archive form of icons.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Gdi.h>
#include <framework/ImageList.h>
#include <framework/Sync.h>

class CArchive;
class CQKVPropExchange;
class CQKVImageManager;
class CQKVImageManagerIconSet;
class CQKVImageManagerResource;

// Image states asked for by callers.
enum QKVImageState
{
    qkvImageNormal = 0,
    qkvImageDisabled = 1,
    qkvImageHot = 2,
    qkvImageChecked = 3,
    qkvImagePressed = 4
};

// Clipboard formats registered at start-up: "Vantor ToolBar Image" and "Alpha Bitmap Image".
extern CLIPFORMAT QKV_CF_TOOLBARIMAGE;
extern CLIPFORMAT QKV_CF_ALPHABITMAPIMAGE;

// One slot of a shared strip.
struct QKV_IMAGERESOURCE_INFO
{
    BOOL bAlpha;                           // premultiplied alpha pixels; else colour plus mask
    RECT rc;                               // the slot in the strips; top is always 0
    CQKVImageManagerResource* pResource;   // the owning strip pair
};

// ------------------------------------------------------------------------------------------------
// One image: an icon, a 32-bit alpha bitmap or a slot of a shared strip. Copyable; copies share
// without owning.
class CQKVImageManagerIconHandle
{
public:
    CQKVImageManagerIconHandle();
    // Not owned.
    CQKVImageManagerIconHandle(HICON hIcon);
    CQKVImageManagerIconHandle(HBITMAP hBitmap);
    // Shares the source's icon, bitmap, resource slot and size without owning them.
    CQKVImageManagerIconHandle(const CQKVImageManagerIconHandle& hHandle);
    CQKVImageManagerIconHandle& operator=(const CQKVImageManagerIconHandle& hHandle);
    ~CQKVImageManagerIconHandle();

    // Owned from now on.
    void SetIcon(HICON hIcon);
    void SetBitmap(HBITMAP hBitmap);

    // Copies the source into this handle, which then owns what it holds; pooled in the manager's
    // strips when the handle belongs to a manager that uses them.
    void CopyHandle(const CQKVImageManagerIconHandle& hHandle);
    void Clear();

    BOOL IsEmpty() const;
    BOOL IsAlpha() const;
    CSize GetExtent() const { return CSize(m_nWidth, m_nHeight); }

    HICON GetIcon() const { return m_hIcon; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // The premultiplied pixels of the alpha bitmap, NULL before PreMultiply.
    LPBYTE GetPreMultipliedBits() const { return m_pBits; }
    QKV_IMAGERESOURCE_INFO* GetResourceInfo() const { return m_pRInfo; }
    BOOL IsOwned() const { return m_bOwnsHandle; }

    CQKVImageManager* GetImageManager() const { return m_pImageManager; }
    void SetImageManager(CQKVImageManager* pImageManager) { m_pImageManager = pImageManager; }

    // Replaces the alpha bitmap by a premultiplied copy (once); the pixels stay premultiplied.
    LPBYTE PreMultiply();

    // One icon of a size from the application's resources (a group resource first); owned.
    BOOL LoadIcon(UINT nIDResourceIcon, int nWidth, int nHeight);
    BOOL LoadIcon(LPCTSTR lpszResourceName, int nWidth, int nHeight);
    // With bGroupResource a group resource of that name is searched for an entry of the size first.
    BOOL CreateIconFromResource(HMODULE hModule, LPCTSTR lpszResourceName, int nWidth, int nHeight,
                                BOOL bGroupResource);

    void Draw(CDC* pDC, CPoint pt, int nWidth, int nHeight, BOOL bDrawComposited = FALSE);

    // Width and height from the content: the slot, the icon or the bitmap.
    void CalcExtent();

protected:
    void DrawIconComposited(CDC* pDC, CPoint pt, CSize szIcon);
    BOOL IsDrawReverted(CDC* pDC) const;
    // The silhouette of the image drawn at a size as a monochrome bitmap (0 where the image is not
    // white), made once per size and dropped with the content; painting it is a single blit.
    HBITMAP GetMonoMask(HDC hdc, int nWidth, int nHeight);
    void FreeMonoMask();

    HICON m_hIcon;
    HBITMAP m_hBitmap;
    LPBYTE m_pBits;
    BOOL m_bOwnsHandle;
    CQKVImageManager* m_pImageManager;
    QKV_IMAGERESOURCE_INFO* m_pRInfo;
    int m_nWidth;
    int m_nHeight;
    HBITMAP m_hbmMono;
    CSize m_szMono;
    BOOL m_bMonoReverted;

    friend class CQKVImageManagerResource;
    friend class CQKVImageManagerIcon;
};

// ------------------------------------------------------------------------------------------------
// One icon of a command at one width, with its state images.
class CQKVImageManagerIcon : public CCmdTarget
{
public:
    CQKVImageManagerIcon(UINT nID, int nWidth, int nHeight, CQKVImageManagerIconSet* pIconSet = NULL);
    virtual ~CQKVImageManagerIcon();

    UINT GetID() const { return m_nID; }
    UINT SetID(UINT nID);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CQKVImageManagerIconSet* GetIconSet() const { return m_pIconSet; }

    CQKVImageManagerIconHandle& GetIcon() { return m_hIcon; }
    CSize GetExtent() const { return m_hIcon.GetExtent(); }
    BOOL IsAlpha() const { return m_hIcon.IsAlpha(); }

    // 1 disabled (generated when needed), 2 hot, 3 checked, 4 pressed, else the normal image.
    CQKVImageManagerIconHandle& GetIconForState(int nState);
    CQKVImageManagerIconHandle& GetHotIcon();
    CQKVImageManagerIconHandle& GetCheckedIcon();
    CQKVImageManagerIconHandle& GetPressedIcon();
    CQKVImageManagerIconHandle& GetDisabledIcon(BOOL bCreate = TRUE);
    CQKVImageManagerIconHandle& GetFadedIcon();
    CQKVImageManagerIconHandle& GetShadowIcon();
    BOOL HasDisabledIcon() const;
    // Two-colour mode when both colours are given, grey otherwise; only when none was generated yet.
    void CreateDisabledIcon(COLORREF clrLight = (COLORREF)-1, COLORREF clrDark = (COLORREF)-1);

    // SetIcon replaces every image of the icon and drops the generated images of the whole set; the
    // others drop this icon's generated images.
    void SetIcon(const CQKVImageManagerIconHandle& hIcon);
    void SetHotIcon(const CQKVImageManagerIconHandle& hIcon);
    void SetCheckedIcon(const CQKVImageManagerIconHandle& hIcon);
    void SetPressedIcon(const CQKVImageManagerIconHandle& hIcon);
    void SetDisabledIcon(const CQKVImageManagerIconHandle& hIcon);

    // Drops the faded, shadow and generated disabled images.
    void Refresh();

    // Width 0: the icon's width; height 0: in proportion to the width.
    void Draw(CDC* pDC, CPoint pt, CQKVImageManagerIconHandle& hIcon, int nWidth = 0, int nHeight = 0);
    void DrawSized(CDC* pDC, CPoint pt, int nWidth, int nHeight);
    void DrawAtPoint(CDC* pDC, CPoint pt);
    // The image's silhouette in one colour; nothing for alpha images.
    void DrawMono(CDC* pDC, CPoint pt, CQKVImageManagerIconHandle& hIcon, int nWidth, int nHeight, COLORREF clr);

    virtual void Serialize(CArchive& ar) override;
    void SerializeIcon(CQKVImageManagerIconHandle& hIcon, CArchive& ar, long nSchema);

public:
    BOOL m_bDrawComposited;   // draw through alpha blending (composited frame captions)

protected:
    void CreateFadedIcon();
    void CreateShadowIcon();
    void InitHandles();

    UINT m_nID;
    int m_nWidth;
    int m_nHeight;
    CQKVImageManagerIconHandle m_hIcon;
    CQKVImageManagerIconHandle m_hFaded;
    CQKVImageManagerIconHandle m_hShadow;
    CQKVImageManagerIconHandle m_hHot;
    CQKVImageManagerIconHandle m_hChecked;
    CQKVImageManagerIconHandle m_hPressed;
    CQKVImageManagerIconHandle m_hDisabled;
    CQKVImageManagerIconHandle m_hDisabledAuto;
    CQKVImageManagerIconSet* m_pIconSet;

    friend class CQKVImageManagerIconSet;
    friend class CQKVImageManager;
};

// ------------------------------------------------------------------------------------------------
// The icons of one command, by width.
class CQKVImageManagerIconSet : public CCmdTarget
{
public:
    typedef CMap<UINT, UINT, CQKVImageManagerIcon*, CQKVImageManagerIcon*> CIconsMap;

    CQKVImageManagerIconSet(UINT nID, CQKVImageManager* pImageManager);
    virtual ~CQKVImageManagerIconSet();

    // Width 0: the smallest; 1: the largest; else exact, or (bNearest) the closest width, the
    // first one met in map order on a tie.
    CQKVImageManagerIcon* GetIcon(UINT nWidth, BOOL bNearest = TRUE);
    CQKVImageManagerIcon* GetOrAddIcon(UINT nWidth);
    CIconsMap* GetIcons() { return &m_mapIcons; }
    UINT GetID() const { return m_nID; }
    CQKVImageManager* GetImageManager() const { return m_pImageManager; }

    void RefreshAll();
    void RemoveAll();

protected:
    void SetID(UINT nID);

    CIconsMap m_mapIcons;
    UINT m_nID;
    CQKVImageManager* m_pImageManager;

    friend class CQKVImageManager;
    friend class CQKVImageManagerIcon;
};

// ------------------------------------------------------------------------------------------------
// Shared colour and mask strips for images of one size.
class CQKVImageManagerResource
{
public:
    // A screen-compatible memory DC that puts back the bitmap selected before it.
    class CBitmapDC : public CDC
    {
    public:
        CBitmapDC();
        ~CBitmapDC();
        // NULL puts the original bitmap back.
        void SetBitmap(HBITMAP hBitmap);

    protected:
        HBITMAP m_hOldBitmap;
    };

    CQKVImageManagerResource(CQKVImageManager* pImageManager, CSize szIcon);

    // A slot holding a copy of the image; NULL when the size differs or the handle holds nothing.
    QKV_IMAGERESOURCE_INFO* Add(const CQKVImageManagerIconHandle& hIcon);
    // Frees a slot; the strips go when every slot is free, and a released resource goes with them.
    void Clear(QKV_IMAGERESOURCE_INFO* pRInfo);
    // What the manager calls instead of deleting it: the resource goes now when no slot is in use, else
    // when the handle holding the last one clears it. It no longer refers to its manager.
    void Release();
    // The slot as an owned alpha bitmap or icon.
    void CreateIcon(CQKVImageManagerIconHandle& hIcon, QKV_IMAGERESOURCE_INFO* pRInfo);
    void Draw(CDC* pDC, QKV_IMAGERESOURCE_INFO* pRInfo, CPoint pt, CSize szIcon, BOOL bDrawComposited);
    // Deletes the strips and the free slots; nothing while a slot is in use.
    void RemoveAll();

    CSize GetExtent() const { return CSize(m_nWidth, m_nHeight); }
    int GetUsedWidth() const { return m_nAllocWidth; }
    int GetUsedCount() const { return (int)m_arrAlloc.GetSize(); }
    int GetFreeCount() const { return (int)m_arrFree.GetSize(); }
    HBITMAP GetColorStrip() const { return m_hbmpImage; }
    HBITMAP GetMaskStrip() const { return m_hbmpMask; }

protected:
    // Only through Release or the last Clear.
    ~CQKVImageManagerResource();
    QKV_IMAGERESOURCE_INFO* AllocBitmap();

    HBITMAP m_hbmpImage;
    HBITMAP m_hbmpMask;
    CBitmapDC m_dc;
    LPDWORD m_pBits;
    CQKVImageManager* m_pImageManager;
    int m_nWidth;
    int m_nHeight;
    int m_nAllocWidth;
    CArray<QKV_IMAGERESOURCE_INFO*, QKV_IMAGERESOURCE_INFO*> m_arrAlloc;
    CArray<QKV_IMAGERESOURCE_INFO*, QKV_IMAGERESOURCE_INFO*> m_arrFree;
    BOOL m_bOrphaned;
    CCriticalSection m_cs;
};

// ------------------------------------------------------------------------------------------------
class CQKVImageManager : public CCmdTarget
{
public:
    typedef CMap<UINT, UINT, CQKVImageManagerIconSet*, CQKVImageManagerIconSet*> CIconSetMap;

    CQKVImageManager();
    virtual ~CQKVImageManager();

    CQKVImageManagerIcon* GetImage(UINT nCommand, int nWidth = 16) const;
    BOOL HasImage(UINT nCommand, int nWidth = 16) const;
    CQKVImageManagerIconSet* GetIconSet(UINT nCommand) const;
    CIconSetMap* GetImages() { return &m_mapImages; }

    BOOL SetIconFromHandle(const CQKVImageManagerIconHandle& hIcon, UINT nIDCommand, int nWidth = 0,
                           int nHeight = 0, int nState = qkvImageNormal);
    BOOL SetIcon(UINT nIDResourceIcon, UINT nIDCommand, int nWidth = 0, int nHeight = 0,
                 int nState = qkvImageNormal);
    BOOL SetIconByResourceName(LPCTSTR lpszResourceName, UINT nIDCommand, int nWidth = 0, int nHeight = 0,
                               int nState = qkvImageNormal);
    BOOL SetIconFromIconGroup(HMODULE hModule, LPCTSTR lpszResourceName, UINT nIDCommand, int nWidth = 0,
                              int nHeight = 0, int nState = qkvImageNormal);
    BOOL SetIcons(UINT nIDResourceBitmap, const UINT* pCommands, int nCount, int nWidth = 0, int nHeight = 0,
                  int nState = qkvImageNormal);
    BOOL SetIconsByResourceName(LPCTSTR lpszResourceBitmap, const UINT* pCommands, int nCount, int nWidth = 0,
                                int nHeight = 0, int nState = qkvImageNormal);
    BOOL SetIconsFromBitmap(CBitmap& bmpIcons, const UINT* pCommands, int nCount, int nWidth, int nHeight,
                            int nState, BOOL bAlpha);
    BOOL SetIconsFromToolBar(UINT nIDToolBar, UINT nIDResourceBitmap, int nState = qkvImageNormal);
    BOOL SetIconsFromImageList(CImageList* pImageList, const UINT* pCommands, int nCount, int nWidth = 0,
                               int nHeight = 0, int nState = qkvImageNormal);

    // Every icon drops its generated images.
    void RefreshAll();
    // Releases every icon set and deletes every shared strip.
    void RemoveAll();

    // 1: always mirrored, 2: mirrored on right-to-left DCs (the default), 0: never.
    BOOL IsDrawReverted(CDC* pDC) const;
    void SetDrawReverted(int nDrawReverted) { m_nDrawReverted = nDrawReverted; }
    int GetDrawReverted() const { return m_nDrawReverted; }

    // -1: the top-left pixel of each non-alpha strip.
    void SetMaskColor(COLORREF clrMask) { m_clrMask = clrMask; }
    COLORREF GetMaskColor() const { return m_clrMask; }
    void SetUseResources(BOOL bUseResources) { m_bUseResources = bUseResources; }
    BOOL IsUseResources() const { return m_bUseResources; }

    // The strips for images of a size, made on first use.
    CQKVImageManagerResource* GetResource(CSize szIcon);
    CQKVImageManagerResource* LookupResource(CSize szIcon) const;

    // Persistence: "IconSet" items with "Id", each set with "CheckSum" and "Icon" items.
    void DoPropExchange(CQKVPropExchange* pPX);
    void DoPropExchangeIconSet(UINT nCommand, CQKVPropExchange* pPX);
    virtual void Serialize(CArchive& ar) override;

    // Blending and effects.
    static BOOL AFX_CDECL AlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc);
    static BOOL AFX_CDECL SoftwareAlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc);
    // AlphaBlend onto a printer, which cannot blend: the picture's colours as an opaque 24-bit picture, drawn
    // where it is at least half covering.
    static BOOL AFX_CDECL PrinterAlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc);
    static BOOL AFX_CDECL TransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                         UINT crTransparent);
    // TransparentBlt onto a printer, which cannot key out a colour: the picture opaque, drawn where it is not
    // of the key colour.
    static BOOL AFX_CDECL PrinterTransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                                UINT crTransparent);
    static BOOL AFX_CDECL SoftwareTransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                                 UINT crTransparent);
    static BOOL AFX_CDECL SplitBitmap(HBITMAP hbmSource, int nCount, HBITMAP* pDest);
    static BOOL AFX_CDECL ApplyDisabledEffect(HDC hDC, const CRect& rc, COLORREF clrLight, COLORREF clrDark);
    static BOOL AFX_CDECL ApplyBlackWhiteEffect(HDC hDC, const CRect& rc, int nContrast);
    // Recolours a 32-bit DIB section in place (see ApplyDisabledEffect).
    static void AFX_CDECL DisableBitmap(HBITMAP hBitmap, COLORREF clrLight, COLORREF clrDark, int nContrast);

protected:
    // The two printer blits: the picture opaque, clipped to its covering pixels (alpha at least half, or with
    // clrKey other than -1, every pixel not of that colour).
    static BOOL AFX_CDECL PrinterCoverBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                          COLORREF clrKey);

    BOOL m_bUseResources;
    COLORREF m_clrMask;
    CIconSetMap m_mapImages;
    CMap<DWORD, DWORD, CQKVImageManagerResource*, CQKVImageManagerResource*> m_mapResources;
    int m_nDrawReverted;
};

// The process-wide manager, made on first use and destroyed at exit.
CQKVImageManager* AFXAPI QKVGetImageManager();

// ------------------------------------------------------------------------------------------------
// Loading. pbAlpha (may be NULL) receives whether the bitmap carries per-pixel alpha.
HBITMAP AFXAPI LoadBitmapFromModule(HMODULE hModule, LPCTSTR lpszResourceName, BOOL* pbAlpha);
HBITMAP AFXAPI LoadBitmapFromResource(LPCTSTR lpszResourceName, BOOL* pbAlpha);
HBITMAP AFXAPI LoadBitmapFromFile(LPCTSTR lpszFileName, BOOL* pbAlpha);
BOOL AFXAPI IsPngResource(HMODULE hModule, LPCTSTR lpszResourceName);
BOOL AFXAPI IsAlphaBitmapResource(HMODULE hModule, LPCTSTR lpszResourceName);
BOOL AFXAPI IsPngFile(LPCTSTR lpszFileName);
BOOL AFXAPI IsAlphaBitmapFile(LPCTSTR lpszFileName);
HBITMAP AFXAPI LoadAlphaBitmapResource(HMODULE hModule, LPCTSTR lpszResourceName);

// A bottom-up 32-bit DIB section; *lpBits (when given) receives its pixels.
HBITMAP AFXAPI Create32BitDIBSection(HDC hDC, int nWidth, int nHeight, LPBYTE* lpBits = NULL);
// The pixels of a 32-bit bitmap as GetDIBits gives them: *ppbmi (header and room for masks) and
// *ppBits are malloc'ed for the caller to free.
BOOL AFXAPI GetAlphaBitmapBits(HDC hDC, HBITMAP hBitmap, PBITMAPINFO* ppbmi, LPBYTE* ppBits, UINT* pnSize);
// A new bottom-up DIB section with the same 32-bit pixels.
HBITMAP AFXAPI CopyAlphaBitmap(HBITMAP hBitmap, LPBYTE* lpBits = NULL);
// A premultiplied copy. pnAlpha (in/out, may be NULL) detects whether the image really has alpha:
// it ends 0 for an image that is opaque or wholly transparent, which is then copied unchanged.
HBITMAP AFXAPI PreMultiplyAlphaBitmap(HBITMAP hBitmap, int* pnAlpha = NULL, LPBYTE* lpBits = NULL);
COLORREF AFXAPI GetBitmapPixel(CBitmap* pBitmap, int x, int y);

CSize AFXAPI GetIconExtent(HICON hIcon);
HICON AFXAPI ScaleIconToWidth(HICON hIcon, int nWidth, int nHeight, int nNewWidth);

// Blends a premultiplied 32-bit bitmap; a source size of 0 x 0 is the destination size.
void AFXAPI DrawAlphaBitmap(CDC* pDC, HBITMAP hBitmap, int xDest, int yDest, int cxDest, int cyDest,
                            int xSrc = 0, int ySrc = 0, int cxSrc = 0, int cySrc = 0);
