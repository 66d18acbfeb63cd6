// presentations.h — every presentation the contract tests run on: the scripted one, and the
// desktop one offscreen where the build has it.
#pragma once

#include "tests/harness/harness.h"
#if HOURVEX_HARNESS_DESKTOP
#include "tests/harness/desktop.h"
#endif

namespace harness {

#if HOURVEX_HARNESS_DESKTOP
using Presentations = ::testing::Types<ScriptedStage, DesktopStage>;
#else
using Presentations = ::testing::Types<ScriptedStage>;
#endif

// Names the typed tests after their presentation: "Timers/Desktop.FireWhenDue".
struct PresentationName {
    template <class Stage>
    static std::string GetName(int) {
        return Stage::NAME;
    }
};

}  // namespace harness
