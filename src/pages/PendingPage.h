#pragma once

#include "Page.h"

namespace pages {

// Stands in for a report page that this version does not offer yet, so navigation through
// the whole column works; it holds nothing and saves nothing.
class PendingPage : public Page {
    Q_OBJECT
public:
    PendingPage(PageHost& host, const QString& formName, const QString& caption,
                QWidget* parent = nullptr);
    QString saveFun() override { return {}; }
};

} // namespace pages
