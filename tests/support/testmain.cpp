// The shared main of every test executable: points HOME at a fresh folder so that no test
// touches the user's data folder, makes a blocking wait inside a running event loop fail
// (see WindowLoop), defaults the Qt platform to offscreen (the build runs
// test executables to list their tests, where there is no display), and creates the
// application object that widget tests need.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
// CTest's SKIP_RETURN_CODE of every suite (cmake/KelvaneTestSuites.cmake).
constexpr int SKIPPED_EXIT_CODE = 77;
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A dialog or box that waits inside a running event loop ends the test executable.
    qputenv("KELVANE_CHECK_WAITS", QByteArray::number(QCoreApplication::applicationPid()));

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir(home.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    }

    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A run whose tests were all skipped (as root, say) says so to CTest, which counts it as
    // skipped rather than passed; a failure still fails.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
        return SKIPPED_EXIT_CODE;
    return result;
}
