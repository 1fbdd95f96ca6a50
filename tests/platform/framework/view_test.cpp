// CView's window side: painting through OnDraw and deleting itself with its window.
#include <framework/View.h>

#include <framework/Gdi.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

namespace
{
// Checks that a WM_PAINT sent to a view reaches OnDraw once with a usable device context, and that
// destroying its window deletes the object once. The counters are globals because they are read
// after the view is gone.
int g_nDraws = 0;
int g_nDeleted = 0;

class CDrawingView : public CView
{
public:
    ~CDrawingView() override { g_nDeleted++; }

protected:
    void OnDraw(CDC* pDC) override
    {
        ASSERT_TRUE(pDC && pDC->GetSafeHdc());
        g_nDraws++;
    }
};
} // namespace

TEST(View, PaintsThroughOnDrawAndGoesWithItsWindow)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("host"), WS_POPUP, 0, 0, 100, 100, NULL, NULL));
    CDrawingView* pView = new CDrawingView();
    ASSERT_TRUE(pView->Create(NULL, _T("view"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 1));
    EXPECT_TRUE(pView->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_TRUE(CWnd::FromHandle(pView->GetSafeHwnd())->IsKindOf(RUNTIME_CLASS(CView)));

    g_nDraws = g_nDeleted = 0;
    pView->SendMessage(WM_PAINT);
    EXPECT_EQ(1, g_nDraws);
    // The view deletes itself here, so it must come from new, and pView dangles from now on.
    pView->DestroyWindow();
    EXPECT_EQ(1, g_nDeleted);
    host.DestroyWindow();
}
