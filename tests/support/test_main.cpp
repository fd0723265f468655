#include "store/Paths.h"
#include "store/Platform.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// ctest runs test processes side by side: each gets a home, settings, data, cache and
// temporary folder of its own, so no two ever write the same per-user file. Set before the
// application object exists, which reads some of them once.
void useOwnFolders(const QTemporaryDir& own) {
    const auto make = [&](const char* variable, const QString& name) {
        const QString path = own.filePath(name);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    make("HOME", QStringLiteral("home"));
    make("XDG_CONFIG_HOME", QStringLiteral("config"));
    make("XDG_DATA_HOME", QStringLiteral("data"));
    make("XDG_CACHE_HOME", QStringLiteral("cache"));
    make("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(own.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    make("TMPDIR", QStringLiteral("tmp"));
}

// Every test starts with the program and work folder inside the process's own folder, so a
// test that makes no program folder of its own (or changed the folders) writes nothing
// elsewhere, not even the error log.
class OwnProgramFolder : public ::testing::EmptyTestEventListener {
public:
    explicit OwnProgramFolder(QString folder) : folder_(std::move(folder)) {
        QDir().mkpath(folder_);
    }
    void OnTestStart(const ::testing::TestInfo&) override { store::setProgramFolder(folder_); }

private:
    QString folder_;
};

} // namespace

int main(int argc, char** argv) {
    // As the program does first thing, so a size limit is a failed write, not the end.
    store::platform::ignoreFileSizeSignal();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    const QTemporaryDir own(QDir::tempPath() + QStringLiteral("/jxbg-test-XXXXXX"));
    if (!own.isValid())
        return 2;
    useOwnFolders(own);
    int status = 0;
    {
        QApplication app(argc, argv);
        ui::installErrorReporter();
        // As the user sees them: Qt's dialogs in Chinese, and Qt's own dialog, which tests
        // can drive, rather than the platform's.
        ui::installQtTranslation(QStringLiteral(JXBG_PROGRAM_DIR));
        ui::setNativeFileDialogs(false);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new OwnProgramFolder(own.filePath(QStringLiteral("program"))));
        status = RUN_ALL_TESTS();
    }
    return status;
}
