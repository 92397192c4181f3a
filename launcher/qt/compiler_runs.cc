#include "launcher/qt/compiler_runs.h"

#include <csignal>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "launcher/compiler_location.h"

namespace varnel::launcher {

CompilerRuns::CompilerRuns(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {}

CompilerRuns::~CompilerRuns() {
  // A destroyed QProcess kills its process, so a running one is not
  // destroyed here; it deletes itself when its run ends, and is simply left
  // behind when the whole launcher exits first.
  for (QProcess* process : runs_) {
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
  }
}

void CompilerRuns::Start(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QFile::decodeName(QByteArray::fromStdString(argument));

  auto* process = new QProcess;  // no parent: see the destructor
  process->setProgram(program_);
  process->setArguments(list);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // Once the launcher has gone, a message written to the closed pipe must
  // fail quietly instead of ending the compiler.
  process->setChildProcessModifier([] { std::signal(SIGPIPE, SIG_IGN); });

  connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && code == 1) {
      QString message = QString::fromUtf8(process->readAllStandardError());
      if (message.endsWith(u'\n')) message.chop(1);
      Forget(process);
      emit Failed(message);
    } else {
      Forget(process);
    }
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    Forget(process);
    emit NotStarted(program_);
  });
  runs_.insert(process);
  process->start();
}

void CompilerRuns::Forget(QProcess* process) {
  runs_.erase(process);
  process->deleteLater();
}

QString CompilerProgram() {
  const std::string own = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  const std::string program = LocateCompiler(own, PathStyle::Posix, [](const std::string& path) {
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    return info.isFile() && info.isExecutable();
  });
  return QFile::decodeName(QByteArray::fromStdString(program));
}

}  // namespace varnel::launcher
