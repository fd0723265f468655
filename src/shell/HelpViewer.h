#pragma once

#include <QWidget>

namespace shell {

// The help, our own HTML in the program folder's "help" folder, in a window of its own.
// Every call opens another window, as a separate viewer would.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    static HelpViewer* open();

private:
    HelpViewer();
};

} // namespace shell
