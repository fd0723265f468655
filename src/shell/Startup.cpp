#include "Startup.h"

#include "store/Paths.h"
#include "store/ui/Common.h"

namespace shell {

void initProgram(const QString& programFolder) {
    store::setProgramFolder(programFolder);
    ui::installErrorReporter();
}

} // namespace shell
