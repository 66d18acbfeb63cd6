// main.cpp — the contract tests run on every presentation the build has; the desktop one
// needs its QApplication.
#include "tests/harness/presentations.h"

int main(int argc, char** argv) {
#if HOURVEX_HARNESS_DESKTOP
    return harness::RunTestsWithApplication(argc, argv);
#else
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
#endif
}
