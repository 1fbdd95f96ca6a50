/*
 * Keeps one measured size per cache object and decides whether it still answers for a control.
 * Lookup fills a pending key from the control, its bar and the paint manager, and compares it with
 * the key the size was stored under. On a miss the caller measures and passes the result to Store,
 * which promotes the pending key, so Store has to follow the Lookup for the same control. Two
 * flags steer this: one says a size is kept, the other that the last Lookup produced a usable key.
 */
#include "commandbars/controls/QKVControlSizeCache.h"

#include <framework/Gdi.h>

#include <cstring>
#include <typeinfo>

#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVToolBar.h"

namespace
{
// The classes whose size is the paint manager's measure of the control alone: a class of its own may
// measure from state of its own (and some do), so only these exact classes keep sizes.
BOOL IsPlainControlClass(const CQKVControl* pControl)
{
    // typeid on the dereferenced pointer yields the object's run-time class, so a class derived
    // from CQKVControlButton matches none of these and is refused, which a dynamic_cast test would
    // let through.
    const std::type_info& type = typeid(*pControl);
    return type == typeid(CQKVControl) || type == typeid(CQKVControlButton) || type == typeid(CQKVControlPopup) ||
           type == typeid(CQKVControlLabel) || type == typeid(CQKVControlCheckBox) ||
           type == typeid(CQKVControlRadioButton) || type == typeid(CQKVToolBar::CControlButtonExpand) ||
           type == typeid(CQKVToolBar::CControlButtonHide);
}
} // namespace

CQKVControlSizeCache::CQKVControlSizeCache() : m_key(), m_keyPending(), m_sz(0, 0), m_bValid(FALSE), m_bPending(FALSE)
{
}

// Pointers and the font handle are compared by identity and never followed. BOOLs are compared as
// raw ints, so 1 against another non-zero value counts as a difference and merely costs a new
// measurement. The caption comes last, so the string comparison runs only when all else matches.
BOOL CQKVControlSizeCache::KEY::operator==(const KEY& other) const
{
    return pPaintManager == other.pPaintManager && nMetrics == other.nMetrics && hFont == other.hFont &&
           pBar == other.pBar && nBarType == other.nBarType && nBarPosition == other.nBarPosition &&
           bTextBelow == other.bTextBelow && bRTL == other.bRTL && nOrientation == other.nOrientation &&
           nType == other.nType && nStyle == other.nStyle && bCaptionVisible == other.bCaptionVisible &&
           bSubMenu == other.bSubMenu && szIcon == other.szIcon && szButton == other.szButton &&
           pImage == other.pImage && szImage == other.szImage && nWidth == other.nWidth && nHeight == other.nHeight &&
           memcmp(nPaintManagerMetrics, other.nPaintManagerMetrics, sizeof(nPaintManagerMetrics)) == 0 &&
           memcmp(bPaintManagerFlags, other.bPaintManagerFlags, sizeof(bPaintManagerFlags)) == 0 &&
           strCaption == other.strCaption;
}

// Builds the key under which a control's measured size is cached: everything the measurement depends on
// (look, fonts, bar place, style, icon, caption and the look's metrics). FALSE for controls whose size
// depends on more than this, such as menu items, ribbon controls or derived classes, which are never cached.
BOOL CQKVControlSizeCache::MakeKey(CQKVControl* pControl, KEY& key)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    CQKVPaintManager* pPaintManager = pControl->GetPaintManager();
    // Both pointers are tested first because the later conditions and the key use them. A refusal
    // leaves the key untouched, so it may still hold an earlier control's values and only the
    // return value tells whether it counts.
    if (!pBar || !pPaintManager || pBar->GetType() == qkvBarTypePopup || pControl->GetRibbonGroup() ||
        (pBar->GetFlags() & qkvFlagSmartLayout) || !IsPlainControlClass(pControl))
        return FALSE;
    switch (pControl->GetType())
    {
    case qkvControlTypeButton:
    case qkvControlTypePopup:
    case qkvControlTypeButtonPopup:
    case qkvControlTypeSplitPopup:
    case qkvControlTypeLabel:
    case qkvControlTypeCheckBox:
    case qkvControlTypeRadioButton:
        break;
    default:
        return FALSE;
    }

    key.pPaintManager = pPaintManager;
    key.nMetrics = CQKVPaintManager::GetMetricsGeneration();
    CFont* pFont = pPaintManager->GetControlFont(pControl);
    key.hFont = pFont ? pFont->GetSafeHandle() : NULL;
    key.pBar = pBar;
    key.nBarType = pBar->GetType();
    key.nBarPosition = pBar->GetPosition();
    key.bTextBelow = pBar->IsTextBelowIcons();
    key.bRTL = pBar->IsLayoutRTL();
    key.nOrientation = pPaintManager->GetControlTextOrientation(pControl);
    key.nType = pControl->GetType();
    key.nStyle = pControl->GetStyle();
    key.bCaptionVisible = pControl->IsCaptionVisible();
    key.bSubMenu = pControl->GetCommandBar() != NULL;
    key.szIcon = pPaintManager->GetControlIconSize(pControl);
    key.szButton = pControl->GetButtonSize();
    // Needs szIcon from above, since the image is picked by that width. Its own size goes into the
    // key too, so the same image object with new dimensions misses.
    key.pImage = pControl->GetImage(key.szIcon.cx);
    key.szImage = key.pImage ? CSize(key.pImage->GetWidth(), key.pImage->GetHeight()) : CSize(0, 0);
    key.nWidth = pControl->GetWidth();
    key.nHeight = pControl->GetHeight();
    key.nPaintManagerMetrics[0] = pPaintManager->m_nSplitButtonDropDownWidth;
    key.nPaintManagerMetrics[1] = pPaintManager->m_nEditHeight;
    key.nPaintManagerMetrics[2] = pPaintManager->GetControlHeight();
    key.nPaintManagerMetrics[3] = pPaintManager->GetSplitDropDownHeight();
    key.bPaintManagerFlags[0] = pPaintManager->m_bTightCaptionSpacing;
    key.bPaintManagerFlags[1] = pPaintManager->m_bSplitLargeCaptions;
    key.strCaption = pControl->GetCaption();
    return TRUE;
}

BOOL CQKVControlSizeCache::Lookup(CQKVControl* pControl, CSize& sz)
{
    m_bPending = MakeKey(pControl, m_keyPending);
    // With a size stored at nWidth 0, a lookup after the width becomes 40 misses here; the old
    // entry stays until Store replaces it.
    if (!m_bPending || !m_bValid || !(m_keyPending == m_key))
        return FALSE;
    sz = m_sz;
    return TRUE;
}

void CQKVControlSizeCache::Store(CSize sz)
{
    // Storing after a refused Lookup also drops the size kept before, as does a second Store
    // without a new Lookup, because the pending flag is cleared below.
    m_bValid = m_bPending;
    if (m_bValid)
    {
        m_key = m_keyPending;
        m_sz = sz;
    }
    m_bPending = FALSE;
}
