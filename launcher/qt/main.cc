// Entry of Varnel_IDE on Linux.
#include <QApplication>
#include <QIcon>

#include "launcher/qt/compiler_runs.h"
#include "launcher/qt/form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnel.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("varnel-ide"));

  varnel::launcher::CompilerRuns runs(varnel::launcher::CompilerProgram());
  varnel::launcher::TForm1 form(runs);
  varnel::launcher::ConnectRuns(runs, form);
  form.show();
  QApplication::exec();
  return 0;
}
