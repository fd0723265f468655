#pragma once

#include <QString>

namespace store {

// The per-user value "ESP_FILE" (application "Quorl", section "PBXN"): what the program last
// reported about the submission file. Written only; the program never reads it back.
void writeEspSetting(const QString& text);

} // namespace store
