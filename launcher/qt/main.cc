// Entry of Varnel_IDE on Linux.
#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include "launcher/qt/compiler_runs.h"
#include "launcher/qt/form1.h"
#include "launcher/qt/qt_texts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnel.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("varnel-ide"));
  // Before the window is made, so its dialog starts in Russian; without the
  // translation the dialog stays in English and the window still works.
  QTranslator qt_texts;
  varnel::launcher::InstallQtTexts(app, qt_texts);

  varnel::launcher::CompilerRuns runs(varnel::launcher::CompilerProgram());
  varnel::launcher::TForm1 form(runs);
  varnel::launcher::ConnectRuns(runs, form);
  form.show();
  QApplication::exec();
  return 0;
}
