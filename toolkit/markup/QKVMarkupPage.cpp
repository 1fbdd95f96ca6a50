/*
 * Gives an element one child slot and lays a page out around it. Builder content passes the checks
 * in SetContentObject and ends in SetChild, which code can also call directly to replace or clear
 * the child. Layout runs in two passes: MeasureOverride asks the child for its size, then
 * ArrangeOverride hands it the final area.
 */
#include "markup/QKVMarkupPage.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupType.h"

CQKVMarkupSingleChildElement::CQKVMarkupSingleChildElement() : m_pChild(NULL)
{
}

CQKVMarkupSingleChildElement::~CQKVMarkupSingleChildElement()
{
    // No layout pass for an element going away.
    if (m_pChild)
    {
        // Unlinked before the release, because another holder of a reference may keep the child
        // alive longer than this element.
        m_pChild->SetLogicalParent(NULL);
        m_pChild->Release();
        m_pChild = NULL;
    }
}

void CQKVMarkupSingleChildElement::SetChild(CQKVMarkupUIElement* pChild)
{
    // The slot is switched before the old child is released, so a release that destroys it already
    // finds the new state here.
    CQKVMarkupUIElement* pOld = m_pChild;
    m_pChild = pChild;
    if (pChild)
        pChild->SetLogicalParent(this);
    if (pOld)
    {
        // The same child again brings one more reference, of which the slot keeps one.
        if (pOld != pChild)
            pOld->SetLogicalParent(NULL);
        pOld->Release();
    }
    InvalidateMeasure();
}

void CQKVMarkupSingleChildElement::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    if (pContent == NULL || !pContent->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
    {
        // The code below relies on this call not returning, since pContent may be NULL here. A
        // refused object never reaches SetChild, so its reference is not taken over.
        CQKVMarkupBuilder::ThrowBuilderException(
            L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CQKVMarkupUIElement'",
            pContent ? pContent->GetType()->GetClassName() : L"", GetType()->GetClassName());
    }
    if (m_pChild)
    {
        CQKVMarkupBuilder::ThrowBuilderException(
            L"'%ls' already has a child and cannot add '%ls'. '%ls' can accept only one child.",
            GetType()->GetClassName(), pContent->GetType()->GetClassName(), GetType()->GetClassName());
    }
    SetChild(static_cast<CQKVMarkupUIElement*>(pContent));
}

CQKVMarkupVisual* CQKVMarkupSingleChildElement::GetVisualChild(int nIndex) const
{
    return nIndex == 0 ? m_pChild : NULL;
}

CQKVMarkupInputElement* CQKVMarkupPage::InputHitTestOverride(int, int)
{
    return NULL;
}

SIZE CQKVMarkupPage::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    SIZE sz = {0, 0};
    if (m_pChild)
    {
        m_pChild->Measure(pDC, cxAvailable, cyAvailable);
        sz = m_pChild->GetDesiredSize();
    }
    return sz;
}

SIZE CQKVMarkupPage::ArrangeOverride(int cxFinal, int cyFinal)
{
    // The child gets the whole area, even where that differs from its desired size.
    if (m_pChild)
    {
        RECT rc = {0, 0, cxFinal, cyFinal};
        m_pChild->Arrange(rc);
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}
