// WaitCursor.h: CWaitCursor shows the hourglass for the lifetime of the object (nesting with other
// wait cursors and CCmdTarget::BeginWaitCursor) and puts the previous cursor back when it dies.
#pragma once

#include <framework/Core.h>

class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();

    // Shows the hourglass again, e.g. after a message box replaced it.
    void Restore();

private:
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
