#pragma once

#include "features/study/ui/test_view_builder.h"
#include "support/test_access.h"

namespace quillory {

// The study views' private steps, for their tests.
struct JellyButtonTestAccess {
    static void onTap(JellyButton &button) { button._onTap(); }
};

}  // namespace quillory
