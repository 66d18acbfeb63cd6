// mainloop_test.cpp — the idle wait that runs Qt's main context by hand: what Qt waits for is
// dispatched within it, and a deadline with nothing due ends it having dispatched nothing.
#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/qt/mainloop.h"

namespace qt_test {
namespace {

// Each wait of the tests is long enough that a wait which missed its wake-up shows as a
// failed expectation after that long, never as a pass.
constexpr int LONG_WAIT_MS = 10000;

TEST(MainContextWait, RunsOnQtsOwnDispatcher) {
    EXPECT_TRUE(desktop::MainContextWait().Usable())
        << QAbstractEventDispatcher::instance()->metaObject()->className();
}

TEST(MainContextWait, EndsWithAQtTimerDueBeforeTheDeadlineDispatched) {
    desktop::MainContextWait wait;
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    for (int i = 0; i < 5 && !fired; ++i) ASSERT_TRUE(wait.Wait(LONG_WAIT_MS));
    EXPECT_TRUE(fired);
}

TEST(MainContextWait, EndsWithAnEventPostedFromAnotherThread) {
    desktop::MainContextWait wait;
    std::atomic<bool> delivered = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    });
    for (int i = 0; i < 5 && !delivered; ++i) ASSERT_TRUE(wait.Wait(LONG_WAIT_MS));
    poster.join();
    EXPECT_TRUE(delivered);
}

TEST(MainContextWait, ADeadlineWithNothingDueDispatchesNothing) {
    desktop::MainContextWait wait;
    bool fired = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] { fired = true; });
    later.start(LONG_WAIT_MS);
    ASSERT_TRUE(wait.Wait(20));
    EXPECT_FALSE(fired);
    EXPECT_TRUE(later.isActive());
}

}  // namespace
}  // namespace qt_test
