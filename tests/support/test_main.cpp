#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widgets are tested without a display, unless an entry runs a test on a real X server on
    // purpose (tests/support/with-xvfb.sh names the platform).
    if (qEnvironmentVariableIsEmpty("EDI060_REAL_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
