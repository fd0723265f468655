#include "ErrorLog.h"

#include "Codec.h"
#include "FileError.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>

#include <utility>

namespace store {
namespace {
ErrorReporter& reporter() {
    static ErrorReporter value;
    return value;
}

// Why the last line could not be appended, for reportError to pass on once.
QString& logFailure() {
    static QString value;
    return value;
}
} // namespace

QString errorLogLine(const QString& description, int number, const QString& module,
                     const QString& procedure, const QDateTime& when) {
    // The general date-and-time form, as "2026/12/12 14:05:09".
    const QString stamp = when.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
    return description + u'\t' + QString::number(number) + u'\t' + module + u'\t' + procedure +
           u'\t' + stamp + QStringLiteral("\r\n");
}

QString appendErrorLog(const QString& description, int number, const QString& module,
                       const QString& procedure) {
    // Without a work folder the log would land wherever the process happens to be.
    if (workFolder().isEmpty()) {
        logFailure() = QStringLiteral("无法写入错误日志：没有设定工作文件夹。");
        return logFailure();
    }
    const QString path = workPath(QStringLiteral("error.log"));
    const QByteArray line = codec::toCp936(
        errorLogLine(description, number, module, procedure, QDateTime::currentDateTime()));
    QFile log(path);
    QString why;
    QString cause;
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const qint64 before = log.size();
        // Straight to the file, so a full disk or a size limit shows at once and the file can
        // be cut back; a buffered write would fail only at closing, unnoticed.
        cause = writeAllTo(log, line, &why);
        if (cause.isEmpty() && log.size() == before + line.size())
            return {};
        if (cause.isEmpty())
            cause = fileFailureCause(EIO);
        // Half a line would spoil the next one.
        log.resize(before);
    } else {
        cause = fileFailureCause(log, FileAccess::Write);
    }
    logFailure() =
        QStringLiteral("无法写入错误日志 %1：%2。").arg(QDir::toNativeSeparators(path), cause);
    return logFailure();
}

void setErrorReporter(ErrorReporter r) {
    reporter() = std::move(r);
}

void reportError(const QString& module, const QString& procedure, const QString& description,
                 int number) {
    logFailure().clear();
    if (!reporter()) {
        appendErrorLog(description, number, module, procedure);
        return;
    }
    reporter()(module, procedure, description, number);
    // The user hears once that the log could not take the line; that report's own line may
    // fail to go into the log as well and is not reported again.
    static bool passingOn = false;
    const QString failure = std::exchange(logFailure(), QString());
    if (failure.isEmpty() || passingOn)
        return;
    passingOn = true;
    reporter()(module, procedure, failure, kErrFileAccess);
    passingOn = false;
    logFailure().clear();
}

} // namespace store
