#pragma once

#include "store/ui/Dialogs.h"

#include <QString>

class QWidget;

namespace submit {

// The submit page refuses in an information box titled "错误", as it always has.
inline void refuse(QWidget* parent, const QString& text) {
    ui::message(parent, text, ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("错误"));
}

} // namespace submit
