#include "ErrorLog.h"

#include "Codec.h"
#include "Paths.h"

#include <QFile>
#include <QLocale>

namespace store {
namespace {
ErrorReporter& reporter() {
    static ErrorReporter value;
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

void appendErrorLog(const QString& description, int number, const QString& module,
                    const QString& procedure) {
    QFile log(programPath(QStringLiteral("error.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(codec::toCp936(
        errorLogLine(description, number, module, procedure, QDateTime::currentDateTime())));
}

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void reportError(const QString& module, const QString& procedure, const QString& description,
                 int number) {
    if (reporter())
        reporter()(module, procedure, description, number);
    else
        appendErrorLog(description, number, module, procedure);
}

} // namespace store
