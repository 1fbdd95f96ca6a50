/*
 * Implements the layout, drawing and mouse handling of the markup buttons and of the control and
 * content-control bases beneath them. Each class registers its properties and routed events first,
 * because instances read them through static pointers. Mouse messages drive a press, a press
 * released over the button becomes OnClick, and toggle buttons change IsChecked there before Click
 * is raised. A change of IsChecked comes back through one property callback, which picks the
 * matching event and lets a radio button clear its siblings. Measure, arrange and render each
 * repeat the same insets, so a change to one has to be made in the others.
 */
#include "markup/QKVMarkupControls.h"

#include "common/QKVDrawHelpers.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>

// These pointers stay NULL until the RegisterMarkupClass of their own class has run, so property
// and event access is valid only after that.
CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupContentControl::m_pContentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupButtonBase::m_pIsPressedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupToggleButton::m_pIsCheckedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupToggleButton::m_pIsThreeStateProperty = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupButtonBase::m_pClickEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pCheckedEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pUncheckedEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pIndeterminateEvent = NULL;

void AFX_CDECL CQKVMarkupControl::RegisterMarkupClass()
{
    // AddOwner below is called through static pointers of these three classes, so their
    // registration must have finished before the first of them is read.
    CQKVMarkupBorder::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupPanel::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupTextElement::GetMarkupType()->EnsureStaticInit();
    // Sharing the existing property instead of registering a new one means that a control's
    // padding is the same property as a border's.
    m_pPaddingProperty = CQKVMarkupBorder::m_pPaddingProperty->AddOwner(GetMarkupType());
    m_pBackgroundProperty = CQKVMarkupPanel::m_pBackgroundProperty->AddOwner(GetMarkupType());
    m_pForegroundProperty = CQKVMarkupTextElement::m_pForegroundProperty->AddOwner(GetMarkupType());
}

void AFX_CDECL CQKVMarkupContentControl::RegisterMarkupClass()
{
    // The default is NULL, meaning no content. A string value goes through
    // QKVMarkupConvertContent, which wraps it in a text block, and new content calls for a new
    // measure because the desired size depends on it.
    m_pContentProperty = CQKVMarkupDependencyProperty::Register(
        L"Content", CQKVMarkupUIElement::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertContent, qkvMarkupPropertyAffectsMeasure));
}

void AFX_CDECL CQKVMarkupButtonBase::RegisterMarkupClass()
{
    // The flag asks for a new arrange, not just a redraw, because
    // CQKVMarkupButton::ArrangeOverride moves the content by a pixel while the button is pressed.
    m_pIsPressedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsPressed", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsArrange));
    m_pClickEvent = CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Click", qkvMarkupRoutingBubble, GetMarkupType());
}

namespace
{
// Runs when IsChecked changes, whether the cause is a click, a sibling radio button or other code.
// It calls the virtual On... methods instead of raising the event itself, so that a derived class
// can act before the event goes out.
void AFX_CDECL OnIsCheckedChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange)
{
    CQKVMarkupToggleButton* pButton = QKVMarkupDynamicCastT<CQKVMarkupToggleButton>(pObject);
    if (pButton == NULL)
        return;
    // A NULL new value counts as 0, the unchecked state, just as GetChecked reads it.
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(pChange->pNewValue);
    int nValue = pValue ? pValue->GetValue() : 0;
    // Only 1 means checked; any other non-zero value is treated as indeterminate. A value of 2
    // therefore picks the Indeterminate event and 0 picks Unchecked.
    CQKVMarkupRoutedEvent* pEvent = nValue == 1   ? CQKVMarkupToggleButton::m_pCheckedEvent
                                    : nValue != 0 ? CQKVMarkupToggleButton::m_pIndeterminateEvent
                                                  : CQKVMarkupToggleButton::m_pUncheckedEvent;
    CQKVMarkupRoutedEventArgs* pArgs = new CQKVMarkupRoutedEventArgs(pEvent, pButton);
    // These tests must stay in step with the choice of event above, since each method raises
    // whatever event the arguments already carry.
    if (nValue == 1)
        pButton->OnChecked(pArgs);
    else if (nValue != 0)
        pButton->OnIndeterminate(pArgs);
    else
        pButton->OnUnchecked(pArgs);
    // Gives up the reference held since creation; the handlers have finished by now.
    pArgs->Release();
}
} // namespace

void AFX_CDECL CQKVMarkupToggleButton::RegisterMarkupClass()
{
    // Starts at 0, unchecked. The callback in the metadata is what raises the three state events,
    // so code that sets this property never raises them itself.
    m_pIsCheckedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsChecked", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertIsChecked, &OnIsCheckedChanged,
                                       qkvMarkupPropertyAffectsRender));
    m_pIsThreeStateProperty = CQKVMarkupDependencyProperty::Register(
        L"IsThreeState", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsRender));
    m_pCheckedEvent = CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Checked", qkvMarkupRoutingBubble, GetMarkupType());
    m_pUncheckedEvent =
        CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Unchecked", qkvMarkupRoutingBubble, GetMarkupType());
    m_pIndeterminateEvent =
        CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Indeterminate", qkvMarkupRoutingBubble, GetMarkupType());
}

// ---------------------------------------------------------------------------------------------
// Control and content control

const CQKVMarkupThickness* CQKVMarkupControl::GetPadding() const
{
    const CQKVMarkupThickness* pPadding = static_cast<CQKVMarkupThickness*>(GetValue(m_pPaddingProperty));
    // One shared zero thickness, fetched on the first call, stands in when the property has no
    // value, so callers can read the four sides without a test.
    static const CQKVMarkupThickness* s_pZero = QKVMarkupDefaultThickness();
    return pPadding ? pPadding : s_pZero;
}

CQKVMarkupBrush* CQKVMarkupControl::GetBackground() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pBackgroundProperty));
}

SIZE CQKVMarkupControl::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    SIZE sz = {0, 0};
    // GetVisualChild is virtual, so in a content control this finds the content. Without a child
    // the control asks for no space at all.
    CQKVMarkupUIElement* pChild = QKVMarkupDynamicCastT<CQKVMarkupUIElement>(GetVisualChild(0));
    if (pChild)
    {
        pChild->Measure(pDC, cxAvailable, cyAvailable);
        // The desired size is valid only after the Measure call before it.
        sz = pChild->GetDesiredSize();
    }
    return sz;
}

SIZE CQKVMarkupControl::ArrangeOverride(int cxFinal, int cyFinal)
{
    CQKVMarkupUIElement* pChild = QKVMarkupDynamicCastT<CQKVMarkupUIElement>(GetVisualChild(0));
    if (pChild)
    {
        RECT rc = {0, 0, cxFinal, cyFinal};
        pChild->Arrange(rc);
    }
    // The whole final size is reported as used, with or without a child.
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

CQKVMarkupUIElement* CQKVMarkupContentControl::GetContent() const
{
    // The cast gives NULL for a value that is not a UI element, so callers need only test for
    // NULL.
    return QKVMarkupDynamicCastT<CQKVMarkupUIElement>(GetValue(m_pContentProperty));
}

void CQKVMarkupContentControl::SetContent(CQKVMarkupUIElement* pContent)
{
    SetValue(m_pContentProperty, pContent);
}

CQKVMarkupVisual* CQKVMarkupContentControl::GetVisualChild(int nIndex) const
{
    // The content is the one visual child, which keeps this in step with GetVisualChildrenCount:
    // index 0 or nothing.
    return nIndex == 0 ? GetContent() : NULL;
}

void CQKVMarkupContentControl::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    LPCWSTR lpszClass = GetType()->GetClassName();
    // The test comes before any object is created, so a second child is refused and the existing
    // content stays in place.
    if (GetContent())
    {
        CQKVMarkupBuilder::ThrowBuilderException(
            L"'%ls' already has a child and cannot add '%ls'. '%ls' can accept only one child.", lpszClass,
            pContent ? pContent->GetType()->GetClassName() : L"", lpszClass);
    }
    // Text cannot be a visual child itself, so it is put into a new text block, and that block
    // becomes the content.
    if (pContent && QKVMarkupGetString(pContent))
    {
        // Used only when the caller passes no builder, since creating the text block needs one.
        CQKVMarkupBuilder builder;
        CQKVMarkupObject* pTextBlock =
            (pBuilder ? pBuilder : &builder)->CreateMarkupObject(CQKVMarkupTextBlock::GetMarkupType());
        pTextBlock->SetContentObject(pBuilder, pContent);
        // SetContent takes over the reference to the new text block, so it is not released here.
        SetContent(static_cast<CQKVMarkupUIElement*>(pTextBlock));
        return;
    }
    // A NULL object ends here too and is reported with an empty class name. Passing this test is
    // what makes the static cast below valid.
    if (pContent == NULL || !pContent->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
    {
        CQKVMarkupBuilder::ThrowBuilderException(
            L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CQKVMarkupUIElement'",
            pContent ? pContent->GetType()->GetClassName() : L"", lpszClass);
    }
    SetContent(static_cast<CQKVMarkupUIElement*>(pContent));
}

// ---------------------------------------------------------------------------------------------
// Button base

CQKVMarkupButtonBase::CQKVMarkupButtonBase() : m_theme(TRUE), m_bPressed(FALSE), m_bMouseOver(FALSE)
{
    // Makes every button able to take the focus from the start; OnMouseLeftButtonDown asks for it
    // on each press.
    SetInitialValue(m_pFocusableProperty, QKVMarkupTrueValue());
}

BOOL CQKVMarkupButtonBase::IsPressed() const
{
    // This is the look, not the press itself. While the mouse is dragged off a held button the
    // property is FALSE although m_bPressed is still TRUE.
    CQKVMarkupBool* pValue = static_cast<CQKVMarkupBool*>(GetValue(m_pIsPressedProperty));
    return pValue && pValue->GetValue();
}

BOOL CQKVMarkupButtonBase::IsMouseOverSet() const
{
    // Reads the property, which can lag behind m_bMouseOver: during a press it stays set after the
    // mouse has left, until SetPressed(FALSE) corrects it.
    CQKVMarkupBool* pValue = static_cast<CQKVMarkupBool*>(GetValue(m_pIsMouseOverProperty));
    return pValue && pValue->GetValue();
}

int CQKVMarkupButtonBase::GetThemeState() const
{
    // Pressed wins over mouse-over, so a button held down under the mouse gives 3, not 2.
    return IsPressed() ? 3 : IsMouseOverSet() ? 2 : 1;
}

BOOL CQKVMarkupButtonBase::OpenTheme()
{
    // Measuring and rendering both open the theme through here. CQKVMarkupButton::ArrangeOverride
    // asks m_theme without opening it and so relies on the measure that came before.
    m_theme.OpenThemeData(NULL, L"BUTTON");
    return m_theme.IsAppThemed();
}

// Starts or ends a press. Repeating the current state does nothing, so the several paths that end
// a press can all call this without checking.
void CQKVMarkupButtonBase::SetPressed(BOOL bPressed)
{
    if (bPressed)
    {
        if (m_bPressed)
            return;
        m_bPressed = TRUE;
        SetValue(m_pIsPressedProperty, QKVMarkupTrueValue());
        return;
    }
    if (!m_bPressed)
        return;
    // Cleared before the property is set, so a nested call made from a change handler returns at
    // the test above.
    m_bPressed = FALSE;
    SetValue(m_pIsPressedProperty, QKVMarkupFalseValue());
    // OnMouseLeave skips the base class during a press, so the mouse-over property may still be
    // set although the mouse has gone. Without this step a button released outside its area would
    // keep its hot look.
    if (!m_bMouseOver && IsMouseOverSet())
    {
        SetValue(m_pIsMouseOverProperty, QKVMarkupFalseValue());
        InvalidateVisual();
    }
}

void CQKVMarkupButtonBase::OnClick()
{
    CQKVMarkupRoutedEventArgs* pArgs = new CQKVMarkupRoutedEventArgs(m_pClickEvent, this);
    RaiseEvent(pArgs);
    pArgs->Release();
}

void CQKVMarkupButtonBase::OnMouseEnter(CQKVMarkupMouseEventArgs* pArgs)
{
    // Records where the mouse really is even during a press, when the mouse-over property is left
    // alone.
    m_bMouseOver = TRUE;
    if (m_bPressed)
    {
        // Coming back during a press only shows the button pressed again. The base handler is
        // skipped because the mouse-over state was never cleared on the way out.
        SetValue(m_pIsPressedProperty, QKVMarkupTrueValue());
        return;
    }
    CQKVMarkupContentControl::OnMouseEnter(pArgs);
    InvalidateVisual();
}

void CQKVMarkupButtonBase::OnMouseLeave(CQKVMarkupMouseEventArgs* pArgs)
{
    // OnMouseLeftButtonUp reads this to decide on the click, so it must be updated before the
    // early return below.
    m_bMouseOver = FALSE;
    if (m_bPressed)
    {
        // Shown released while the mouse is away; the capture keeps the mouse-over state.
        SetValue(m_pIsPressedProperty, QKVMarkupFalseValue());
        return;
    }
    CQKVMarkupContentControl::OnMouseLeave(pArgs);
    InvalidateVisual();
}

void CQKVMarkupButtonBase::OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs)
{
    Focus();
    // The press is recorded before the mouse is captured, so m_bPressed is already set for any
    // mouse event that follows. The capture brings the button-up here even when the mouse has
    // moved away.
    SetPressed(TRUE);
    pArgs->m_bHandled = TRUE;
    CaptureMouse();
}

void CQKVMarkupButtonBase::OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs)
{
    // A release without a press that began on this button is ignored, and the event is left
    // unhandled for others.
    if (!m_bPressed)
        return;
    // The tree must outlive what Click's handlers do to it.
    AddRef();
    // If giving up the capture leads to OnLostMouseCapture, the press ends there and the
    // SetPressed call below finds nothing left to do.
    ReleaseMouseCapture();
    SetPressed(FALSE);
    // Releasing the mouse away from the button cancels the press without a click. The press has
    // already ended, so Click handlers see a button that is up.
    if (m_bMouseOver)
        OnClick();
    pArgs->m_bHandled = TRUE;
    // Must stay last: it may drop the final reference, after which no member can be touched.
    Release();
}

void CQKVMarkupButtonBase::OnLostMouseCapture(CQKVMarkupMouseEventArgs*)
{
    // Losing the capture ends the press without a click, so the button cannot stay down with no
    // button-up to follow.
    SetPressed(FALSE);
}

// ---------------------------------------------------------------------------------------------
// Push button

namespace
{
// The available size less an inset, never below 0 (an unbounded size stays unbounded).
int Less(int nAvailable, long long nInset)
{
    // With 100 available and an inset of 18 this gives 82; with 10 available the sum is -8 and the
    // answer is 0.
    return std::max(0, QKVMarkupAddSaturated(nAvailable, -nInset));
}

void FillSolid(HDC hDC, int l, int t, int r, int b, COLORREF clr)
{
    RECT rc = {l, t, r, b};
    // ETO_OPAQUE fills the rectangle with the background colour even when there is no text, so no
    // brush has to be created. The old colour is put back for whoever draws next.
    COLORREF clrOld = ::SetBkColor(hDC, clr);
    ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
    ::SetBkColor(hDC, clrOld);
}

// Draws a frame one pixel thick just inside the rectangle. Right and bottom are exclusive, so the
// last column is r - 1 and the last row b - 1.
void FrameSolid(HDC hDC, int l, int t, int r, int b, COLORREF clr)
{
    FillSolid(hDC, l, t, r, t + 1, clr);
    FillSolid(hDC, l, b - 1, r, b, clr);
    FillSolid(hDC, l, t, l + 1, b, clr);
    FillSolid(hDC, r - 1, t, r, b, clr);
}

void DrawFocusCue(HDC hDC, RECT rc)
{
    // The focus rectangle is drawn by XOR with a pattern that depends on the text and background
    // colours. Fixing them at white and black gives the same dots whatever was drawn before, and
    // both are restored afterwards.
    COLORREF clrText = ::SetTextColor(hDC, RGB(255, 255, 255));
    COLORREF clrBack = ::SetBkColor(hDC, RGB(0, 0, 0));
    ::DrawFocusRect(hDC, &rc);
    ::SetTextColor(hDC, clrText);
    ::SetBkColor(hDC, clrBack);
}
} // namespace

SIZE CQKVMarkupButton::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    OpenTheme();
    const CQKVMarkupThickness* pPadding = GetPadding();
    // The 8 is the 4 pixels on each side that ArrangeOverride takes off again. The sum is made in
    // 64 bits so that large paddings cannot overflow before they are saturated.
    long long cxInset = (long long)pPadding->left + pPadding->right + 8;
    long long cyInset = (long long)pPadding->top + pPadding->bottom + 8;
    // This is the answer for a button without content: its padding and edges alone.
    SIZE sz = {QKVMarkupAddSaturated(cxInset, 0), QKVMarkupAddSaturated(cyInset, 0)};
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent)
    {
        pContent->Measure(pDC, Less(cxAvailable, cxInset), Less(cyAvailable, cyInset));
        // With a padding of 5 on both sides the inset is 18, so content 40 wide makes a button 58
        // wide.
        sz.cx = QKVMarkupAddSaturated(pContent->GetDesiredSize().cx, cxInset);
        sz.cy = QKVMarkupAddSaturated(pContent->GetDesiredSize().cy, cyInset);
    }
    return sz;
}

SIZE CQKVMarkupButton::ArrangeOverride(int cxFinal, int cyFinal)
{
    RECT rc = {0, 0, cxFinal, cyFinal};
    // The content moves with the drawn edge, so the shift applies just where OnRender draws its
    // own edge: with a background, or with themes off. The themed button keeps its content still.
    if (IsPressed() && (!m_theme.IsAppThemed() || GetBackground()))
        ::OffsetRect(&rc, 1, 1);
    CQKVMarkupThickness::DeflateRect(rc, GetPadding());
    CQKVMarkupThickness four(4, 4, 4, 4);
    // For a pressed classic button of 100 by 30 with a padding of 5, the shift gives (1, 1, 101,
    // 31) and both insets leave (10, 10, 92, 22) for the content.
    CQKVMarkupThickness::DeflateRect(rc, &four);
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent)
        pContent->Arrange(rc);
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// Draws a markup button: with a background, a raised or pressed edge in lighter and darker shades of its
// colour; without one, the themed push button, or the classic edge where themes are off.
void CQKVMarkupButton::OnRender(CQKVMarkupDrawingContext* pDC)
{
    int w = m_szRenderSize.cx, h = m_szRenderSize.cy;
    HDC hDC = pDC->GetDC();
    CQKVMarkupBrush* pBackground = GetBackground();
    COLORREF clrHighlight, clrShadow, clrDarkShadow;
    if (pBackground)
    {
        // The edges are the background's colour made lighter and darker.
        DWORD dwHSL = RGBtoHSL(pBackground->GetColor());
        // Lightness is the third byte; hue and saturation in the low 16 bits are carried over
        // unchanged, so only the brightness of the edges differs from the background.
        DWORD dwL = (dwHSL >> 16) & 0xFF;
        // Halfway from the background's lightness to 240: a lightness of 120 becomes 180 here and
        // 80, two thirds of it, in the shadow below.
        clrHighlight = HSLtoRGB((dwHSL & 0xFFFF) | (((dwL + 240) / 2) << 16));
        clrShadow = HSLtoRGB((dwHSL & 0xFFFF) | ((DWORD)::MulDiv((int)dwL, 2, 3) << 16));
        clrDarkShadow = RGB(GetRValue(clrShadow) / 2, GetGValue(clrShadow) / 2, GetBValue(clrShadow) / 2);
        pDC->FillRectangle(0, 0, w, h, pBackground);
    }
    else if (OpenTheme())
    {
        RECT rc = {0, 0, w, h};
        // The theme draws face and edge together in the state for pressed, mouse-over or normal,
        // so none of the edge code below applies.
        m_theme.DrawThemeBackground(hDC, 1, GetThemeState(), &rc, NULL);
        // This path leaves early and must give back the device context itself.
        pDC->ReleaseDC(hDC);
        return;
    }
    else
    {
        clrHighlight = ::GetSysColor(COLOR_WINDOW);
        clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
        clrDarkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
        FillSolid(hDC, 0, 0, w, h, ::GetSysColor(COLOR_BTNFACE));
    }
    if (IsPressed())
    {
        // Pressed, the button gets an even outline with a shadow frame one pixel further in, and
        // no highlight, so it looks sunken.
        FrameSolid(hDC, 0, 0, w, h, ::GetSysColor(COLOR_WINDOWFRAME));
        FrameSolid(hDC, 1, 1, w - 1, h - 1, clrShadow);
    }
    else
    {
        // The order settles the corners: the dark lines come last and cover the ends of the
        // highlight at the top right and bottom left. At 100 by 30 the shadow runs along row 28
        // and the dark shadow along row 29.
        FillSolid(hDC, 0, 0, w, 1, clrHighlight);
        FillSolid(hDC, 0, 0, 1, h, clrHighlight);
        FillSolid(hDC, 1, h - 2, w - 1, h - 1, clrShadow);
        FillSolid(hDC, w - 2, 1, w - 1, h - 1, clrShadow);
        FillSolid(hDC, 0, h - 1, w - 1, h, clrDarkShadow);
        FillSolid(hDC, w - 1, 0, w, h, clrDarkShadow);
    }
    pDC->ReleaseDC(hDC);
}

void CQKVMarkupButton::OnRenderFocusVisual(CQKVMarkupDrawingContext* pDC)
{
    HDC hDC = pDC->GetDC();
    // The edges take up the outer two pixels, so starting at 3 leaves a gap of one pixel between
    // edge and cue.
    RECT rc = {3, 3, m_szRenderSize.cx - 3, m_szRenderSize.cy - 3};
    DrawFocusCue(hDC, rc);
    pDC->ReleaseDC(hDC);
}

// ---------------------------------------------------------------------------------------------
// Toggle buttons

int CQKVMarkupToggleButton::GetChecked() const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(m_pIsCheckedProperty));
    return pValue ? pValue->GetValue() : stateUnchecked;
}

void CQKVMarkupToggleButton::OnClick()
{
    // Toggling first lets Click handlers read the new state, and the event for that state comes
    // before Click.
    OnToggle();
    CQKVMarkupButtonBase::OnClick();
}

void CQKVMarkupToggleButton::OnToggle()
{
    int nChecked = GetChecked();
    int nNew;
    // Clicks go from unchecked to checked, then to indeterminate if IsThreeState is set, then back
    // to unchecked. An indeterminate state set by other means also goes to unchecked, whatever
    // IsThreeState says.
    if (nChecked == stateChecked)
    {
        CQKVMarkupBool* pThreeState = static_cast<CQKVMarkupBool*>(GetValue(m_pIsThreeStateProperty));
        nNew = pThreeState && pThreeState->GetValue() ? stateIndeterminate : stateUnchecked;
    }
    else
        nNew = nChecked == stateIndeterminate ? stateUnchecked : stateChecked;
    // No event is raised here; the property's change callback does that.
    SetValue(m_pIsCheckedProperty, QKVMarkupCreateEnumValue(nNew));
}

void CQKVMarkupToggleButton::OnChecked(CQKVMarkupRoutedEventArgs* pArgs)
{
    // The arguments arrive with their event already chosen by OnIsCheckedChanged. An override
    // should call this, or the event is not raised.
    RaiseEvent(pArgs);
}

void CQKVMarkupToggleButton::OnUnchecked(CQKVMarkupRoutedEventArgs* pArgs)
{
    RaiseEvent(pArgs);
}

void CQKVMarkupToggleButton::OnIndeterminate(CQKVMarkupRoutedEventArgs* pArgs)
{
    RaiseEvent(pArgs);
}

void CQKVMarkupRadioButton::OnToggle()
{
    // IsThreeState is not consulted, so a click never makes a radio button indeterminate.
    SetValue(m_pIsCheckedProperty, QKVMarkupCreateEnumValue(stateChecked));
}

void CQKVMarkupRadioButton::OnChecked(CQKVMarkupRoutedEventArgs* pArgs)
{
    // Clearing the others first means that handlers of Checked no longer find the previous choice
    // still checked.
    UncheckSiblings();
    CQKVMarkupToggleButton::OnChecked(pArgs);
}

void CQKVMarkupRadioButton::UncheckSiblings()
{
    // Without a visual parent there is no group and the loop does not run. Radio buttons under
    // different parents do not affect each other.
    CQKVMarkupVisual* pParent = GetVisualParent();
    for (int i = 0; pParent && i < pParent->GetVisualChildrenCount(); i++)
    {
        CQKVMarkupRadioButton* pSibling = QKVMarkupDynamicCastT<CQKVMarkupRadioButton>(pParent->GetVisualChild(i));
        // Indeterminate siblings are cleared as well. The change reaches their OnUnchecked, which
        // does not look at siblings, so this does not recurse.
        if (pSibling && pSibling != this && pSibling->GetChecked() != stateUnchecked)
            pSibling->SetValue(m_pIsCheckedProperty, QKVMarkupCreateEnumValue(stateUnchecked));
    }
}

SIZE CQKVMarkupBoxedToggleButton::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    OpenTheme();
    const CQKVMarkupThickness* pPadding = GetPadding();
    // The 16 covers the 13-pixel box and a gap of 3 pixels. There is no vertical extra, because
    // the box has no edge around the content.
    long long cxInset = (long long)pPadding->left + pPadding->right + 16;
    long long cyInset = (long long)pPadding->top + pPadding->bottom;
    SIZE sz = {QKVMarkupAddSaturated(cxInset, 0), std::max(13, QKVMarkupAddSaturated(cyInset, 0))};
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent)
    {
        pContent->Measure(pDC, Less(cxAvailable, cxInset), Less(cyAvailable, cyInset));
        sz.cx = QKVMarkupAddSaturated(pContent->GetDesiredSize().cx, cxInset);
        // At least 13, so the box fits beside short content: with a padding of 2 on each side,
        // content 6 high needs 10 and gets 13.
        sz.cy = std::max(13, QKVMarkupAddSaturated(pContent->GetDesiredSize().cy, cyInset));
    }
    return sz;
}

SIZE CQKVMarkupBoxedToggleButton::ArrangeOverride(int cxFinal, int cyFinal)
{
    RECT rc = {0, 0, cxFinal, cyFinal};
    CQKVMarkupThickness::DeflateRect(rc, GetPadding());
    // Only the content is moved by the padding; the box stays at the left edge. With a left
    // padding of 2 the content starts at 18.
    rc.left += 16;
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent)
        pContent->Arrange(rc);
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

void CQKVMarkupBoxedToggleButton::OnRender(CQKVMarkupDrawingContext* pDC)
{
    int h = m_szRenderSize.cy;
    // Centres the 13-pixel box: a height of 20 gives rows 4 to 17, and the least height of 13
    // gives 0 to 13.
    RECT rcBox = {0, h / 2 - 6, 13, h / 2 + 7};
    int nChecked = GetChecked();
    HDC hDC = pDC->GetDC();
    if (OpenTheme())
    {
        // The states come in groups of four: unchecked, checked, then mixed. A checked box under
        // the mouse is 2 + 4 = 6, and an indeterminate one held down is 3 + 8 = 11. A radio button
        // has no mixed group and shows indeterminate as checked.
        int nState = GetThemeState();
        if (IsRadio())
            m_theme.DrawThemeBackground(hDC, 2, nChecked != stateUnchecked ? nState + 4 : nState, &rcBox, NULL);
        else
            m_theme.DrawThemeBackground(hDC, 3, nChecked == stateChecked ? nState + 4
                                                : nChecked == stateIndeterminate ? nState + 8 : nState,
                                        &rcBox, NULL);
    }
    else
    {
        UINT nFlags = IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        // Follows the same rules as the themed branch: a radio button shows any state but
        // unchecked as checked, while a check box adds DFCS_BUTTON3STATE for the mixed look.
        if (IsRadio() ? nChecked != stateUnchecked : nChecked == stateChecked)
            nFlags |= DFCS_CHECKED;
        else if (!IsRadio() && nChecked == stateIndeterminate)
            nFlags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (IsPressed())
            nFlags |= DFCS_PUSHED;
        ::DrawFrameControl(hDC, &rcBox, DFC_BUTTON, nFlags);
    }
    pDC->ReleaseDC(hDC);
}

void CQKVMarkupBoxedToggleButton::OnRenderFocusVisual(CQKVMarkupDrawingContext* pDC)
{
    // The cue goes around the content and not the box, so without content there is nothing to
    // mark.
    if (GetContent() == NULL)
        return;
    HDC hDC = pDC->GetDC();
    // Starts at 15, one pixel to the left of where unpadded content begins.
    RECT rc = {15, 0, m_szRenderSize.cx, m_szRenderSize.cy};
    DrawFocusCue(hDC, rc);
    pDC->ReleaseDC(hDC);
}
