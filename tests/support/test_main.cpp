// Shared main() of every test executable: a GUI application on the offscreen platform
// unless the caller chose another, or on a private X server with OpenGL when the test folder
// asks for one (VEXILO_TEST_X_SERVER=private).
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "app/main/app_bootstrap.h"
#include "tests/support/private_x_server.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    PrivateXServer xServer;
    if (PrivateXServer::requested() && !listing) {
        if (!xServer.start()) {
            fprintf(stderr, "%s\n", qPrintable(xServer.error()));
            return 1;
        }
        prepareGraphicsApi();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QGuiApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        status = RUN_ALL_TESTS();
    }
    // CTest runs a whole suite as one test: one whose every case skipped reports that.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const QByteArray skipStatus = qgetenv("VEXILO_TEST_SKIP_STATUS");
    if (status == 0 && !skipStatus.isEmpty() && unit.test_to_run_count() > 0
        && unit.skipped_test_count() == unit.test_to_run_count())
        return skipStatus.toInt();
    return status;
}
