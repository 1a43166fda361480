#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widgets are tested without a display, but where tests/support/with-xvfb.sh runs the tests
    // on a real X server on purpose (it names the platform).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" && qEnvironmentVariableIsEmpty("EDI060_REAL_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
