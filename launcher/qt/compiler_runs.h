// Starting the compiler from the Linux launcher: each start is a process of
// its own, started directly (no shell) in the launcher's current directory,
// and watched only to pass on its failure message.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace varnel::launcher {

// What the window needs from whoever starts the compiler; tests record the
// starts instead.
class CompilerStarter {
 public:
  virtual ~CompilerStarter() = default;
  // Starts one more run with these arguments and returns at once.
  virtual void Start(const std::vector<std::string>& arguments) = 0;
};

class CompilerRuns final : public QObject, public CompilerStarter {
  Q_OBJECT

 public:
  explicit CompilerRuns(QString program, QObject* parent = nullptr);
  // Runs still going are left running: the launcher closing must not end them.
  ~CompilerRuns() override;

  void Start(const std::vector<std::string>& arguments) override;

  const QString& program() const { return program_; }
  int running() const { return static_cast<int>(runs_.size()); }

 signals:
  // A run ended with status 1; its standard error, the compiler's message.
  void Failed(const QString& message);
  // The program could not be started at all.
  void NotStarted(const QString& program);

 private:
  void Forget(QProcess* process);

  QString program_;
  std::set<QProcess*> runs_;
};

// The compiler the launcher starts: the one beside the launcher's own program
// file, else "Varnel_2B" looked up along PATH.
QString CompilerProgram();

}  // namespace varnel::launcher
