// CWaitCursor: a scoped begin/end pair on the thread's wait-cursor count.
#include <framework/WaitCursor.h>
#include <framework/WinApp.h>

CWaitCursor::CWaitCursor()
{
    AfxDoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    AfxDoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    AfxDoWaitCursor(0);
}
