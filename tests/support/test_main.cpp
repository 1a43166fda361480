#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv) {
    // Qt's runtime folder is otherwise one fixed folder of the account's in /tmp, made by whichever
    // program asks first: the test programs CTest starts together each take a folder of their own.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    // Widgets are tested without a display, but where tests/support/with-xvfb.sh runs the tests
    // on a real X server on purpose (it names the platform).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" && qEnvironmentVariableIsEmpty("EDI060_REAL_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
