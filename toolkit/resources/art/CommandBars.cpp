// Pictures of the command bars: the system-command icons of the menu bar's MDI buttons.
#include "ArtOutput.h"

using namespace art;

namespace
{
const Color kInk(0, 0, 0);

// A window outline: a frame with a two-pixel title bar.
void Window(Canvas& c, const Rect& rc)
{
    c.Frame(rc, kInk);
    c.HLine(rc.left, rc.right - 1, rc.top + 1, kInk);
}
} // namespace

ART_FAMILY(CommandBars)
{
    // SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE and SC_CLOSE, 16 x 16 each, on the key colour.
    Canvas restore(16, 16, kMagenta);
    Window(restore, Rect::Sized(5, 2, 9, 8));
    restore.Fill(Rect::Sized(2, 6, 9, 8), kMagenta);
    Window(restore, Rect::Sized(2, 6, 9, 8));

    Canvas minimize(16, 16, kMagenta);
    minimize.Fill(Rect::Sized(3, 11, 8, 2), kInk);

    Canvas maximize(16, 16, kMagenta);
    Window(maximize, Rect::Sized(2, 2, 12, 11));

    Canvas close(16, 16, kMagenta);
    for (int i = 0; i < 8; i++)
    {
        close.Fill(Rect::Sized(4 + i, 4 + i, 2, 1), kInk);
        close.Fill(Rect::Sized(10 - i, 4 + i, 2, 1), kInk);
    }

    out.Bitmap("Toolkit", "QKV_IDB_MENUBAR_ICONS", "commandbars/MenuBarIcons.bmp",
               Canvas::StackH({restore, minimize, maximize, close}));
}
