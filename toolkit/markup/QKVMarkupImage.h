// CQKVMarkupImage: an image from a file, a resource or a command icon.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

class CQKVImageManager;
class CQKVImageManagerIcon;

class CQKVMarkupImage : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupImage)
public:
    CQKVMarkupImage();

    // Loads what "Source" names at the wanted width: "file://" and a local drive path, "res://" and
    // "#id" or a resource name, or a command id of the image manager. Each call reads the picture again
    // (a changed file shows at the next measure).
    void LoadSource(int nWidth);
    // The size the picture takes in the space, by "Stretch"; 0 by 0 without one.
    SIZE ComputeSize(int cxAvailable, int cyAvailable) const;
    // The loaded picture (borrowed), or NULL.
    CQKVImageManagerIcon* GetImage() const { return m_pImage; }

    // TRUE for a path a file source may name: an absolute path on a local drive, no share, no device.
    static BOOL AFX_CDECL IsLocalFilePath(LPCWSTR lpszPath);

    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pSourceProperty;
    static CQKVMarkupDependencyProperty* m_pStretchProperty;

protected:
    virtual ~CQKVMarkupImage();
    void ReleaseImage();

    CQKVImageManager* m_pImageManager;
    CQKVImageManagerIcon* m_pImage;
};
