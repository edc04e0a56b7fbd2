// The wait cursor.
#include "platform/ui/WaitCursor.h"

#include "platform/ui/Backend.h"

namespace ui {

namespace {
// Counts the living WaitCursor objects in one shared counter, so nested ones switch the backend's
// cursor only at the outermost construction and destruction.
int& depth() {
    static int count = 0;
    return count;
}
} // namespace

WaitCursor::WaitCursor() {
    if (depth()++ == 0 && backend())
        backend()->setWaitCursor(true);
}

WaitCursor::~WaitCursor() {
    if (--depth() == 0 && backend())
        backend()->setWaitCursor(false);
}

bool WaitCursor::isShown() {
    return depth() > 0;
}

} // namespace ui
