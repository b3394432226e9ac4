#pragma once

class QWidget;

namespace quillory::runner {

// Marks a top-level window, before it is mapped, as one the taskbar and
// the pager leave out (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER). Qt has no
// flag for it; on other platforms this does nothing.
void skipTaskbarAndPager(QWidget &window);

}  // namespace quillory::runner
