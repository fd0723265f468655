#pragma once

#include <QString>

namespace store {

// A name the file systems of Windows and Linux both accept, made from a text the user typed
// (the report base name "张三CW/2023/15"): the characters \ / : * ? " < > | and control
// characters become "_", a leading dot (a hidden file) too, and trailing dots and blanks,
// which Windows drops, go. An empty result gives fallback.
QString safeFileName(const QString& name, const QString& fallback = QStringLiteral("结项报告"));

} // namespace store
