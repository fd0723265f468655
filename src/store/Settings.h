#pragma once

#include <QString>

namespace store {

// The per-user value "ESP_FILE" (application "Quorl", section "PBXN"): what the program last
// reported about the submission file: the path of the last one written.
void writeEspSetting(const QString& text);
// Read back only to find that file's folder, where an interrupted write may have left its
// temporary files.
QString readEspSetting();

// Where the attachment pickers start: the folder last used for an attachment, else the user's
// documents folder (the home folder when there is none), never the program's work folder.
QString attachmentFolder();
void rememberAttachmentFolder(const QString& chosenFile);

} // namespace store
