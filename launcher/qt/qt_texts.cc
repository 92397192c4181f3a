#include "launcher/qt/qt_texts.h"

#include <QLibraryInfo>

namespace varnel::launcher {

bool InstallQtTexts(QCoreApplication& app, QTranslator& translator) {
  // qtbase alone: the catalogue of every Qt module would also pull in
  // modules the launcher never loads.
  return translator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         app.installTranslator(&translator);
}

}  // namespace varnel::launcher
