// main.cpp — the Qt tests start their own QApplication, on the offscreen platform unless told
// otherwise, so they run without a display (also when the build lists them).
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// The offscreen platform cannot raise a window and says so each time; nothing else is muted.
void QuietAboutRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support raise()"))) return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietAboutRaise);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
