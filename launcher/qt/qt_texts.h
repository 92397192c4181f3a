// Qt's own texts (the file dialog's labels and buttons) in Russian, the
// window's language, whatever the user's locale.
#pragma once

#include <QCoreApplication>
#include <QTranslator>

namespace varnel::launcher {

// Loads Qt's Russian translation into translator and installs it; false when
// the translation is not there (Debian's qt6-translations-l10n holds it).
bool InstallQtTexts(QCoreApplication& app, QTranslator& translator);

}  // namespace varnel::launcher
