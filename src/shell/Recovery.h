#pragma once

// The copy of the pages' unsaved entries that outlives a crash. It is written beside the
// working files, never into "Data.xml", and removed once nothing is left unsaved.

#include <QString>

namespace shell {

class frmMain;

// Where the copy lives in the work folder.
QString recoveryPath();
// Writes every page's current entries; false (and a line in the error log) when the copy
// could not be written. The user's work is untouched either way.
bool writeRecovery(frmMain& window);
void discardRecovery();
// A copy is left from a run that did not end normally.
bool recoveryPending();
// Asks "恢复上次未保存的内容？": yes puts every entry back on its page, unsaved; no discards
// the copy. Returns whether the entries were restored.
bool offerRecovery(frmMain& window);

} // namespace shell
