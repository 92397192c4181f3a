// The launcher's window on Linux: a source file is typed or chosen, and
// Compile (or Enter) starts the compiler on it.
#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string_view>

#include "launcher/qt/compiler_runs.h"

namespace varnel::launcher {

// A Windows-1251 text of the launcher as Qt shows it.
QString Shown(std::string_view cp1251);

// The name filter of the dialog; each pattern matches in any letter case,
// also in a native dialog that compares case-sensitively.
QString SourceFileFilter();

// A plain top-level widget, not a dialog: a dialog would close on Esc.
class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(CompilerStarter& starter, QWidget* parent = nullptr);

  // Shows a compiler's message without blocking the window or other runs.
  void ShowCompilerMessage(const QString& text);
  // Tells that the compiler program could not be started.
  void ShowNotStarted(const QString& program);

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* BitBtn1;
  QFileDialog* OpenDialog1;

 private:
  void Button1Click();
  void BitBtn1Click();

  CompilerStarter& starter_;
};

// Wires the runs' reports to the window, as the program does.
void ConnectRuns(CompilerRuns& runs, TForm1& form);

}  // namespace varnel::launcher
