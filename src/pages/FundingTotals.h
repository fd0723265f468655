#pragma once

#include <QObject>
#include <QString>

namespace pages {

// The received funds the expenditure pages balance against, as the funding sources page
// shows them. The sources page sets them; the expenditure pages follow every change.
class FundingTotals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // All sources together, and the city finance allocation alone.
    QString received() const { return received_; }
    QString cityReceived() const { return cityReceived_; }
    // Both at once, so no reader sees one figure new and the other stale.
    void set(const QString& received, const QString& cityReceived);

signals:
    // Either figure is not what it was.
    void changed();

private:
    QString received_;
    QString cityReceived_;
};

} // namespace pages
