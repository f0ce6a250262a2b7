#pragma once

// Serves the texts of platform/translation with Qt's translators, the ones the windows' tr()
// reads. Call once a QCoreApplication exists.
namespace platform::ui {

void UseQtTranslation();

} // namespace platform::ui
