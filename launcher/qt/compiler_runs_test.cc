// Real processes started by the Linux launcher, with stand-in compilers.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "launcher/qt/compiler_runs.h"

namespace varnel::launcher {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A missing file and an empty one both read as empty, so callers compare with content that is not
// empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in compiler: a shell script run directly, as the compiler would be.
QString WriteStandIn(const QTemporaryDir& dir, const QByteArray& body) {
  const QString path = dir.filePath("Varnel_2B");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("#!/bin/sh\n" + body);
  // Linux refuses to execute a file still open for writing, and closing also flushes the buffered
  // script.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// True while the process exists, also as a zombie nobody has reaped.
bool ProcessExists(const QByteArray& pid) { return QFile::exists("/proc/" + pid.trimmed()); }

// Changes the current directory for one test.
class CurrentDir {
 public:
  // The directory belongs to the whole process and started children inherit it. Declare this after
  // the QTemporaryDir it enters, so that it steps back out before the folder is removed.
  explicit CurrentDir(const QString& path) : old_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~CurrentDir() { QDir::setCurrent(old_); }

 private:
  QString old_;
};

}  // namespace

// Ends of runs arrive as signals, so running() falls only while the event loop turns; the QTRY
// macros turn it while they wait.
class CompilerRunsTest : public QObject {
  Q_OBJECT

 private slots:
  void passesTheArgumentsAsTheyAreInTheCurrentDirectory() {
    QTemporaryDir dir;
    // The relative name puts the record into the directory the process was started in, and the
    // brackets show where each argument begins and ends.
    const QString standin = WriteStandIn(dir, "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > record\n");
    QVERIFY(QDir(dir.path()).mkdir("src"));
    CurrentDir cwd(dir.filePath("src"));
    CompilerRuns runs(standin);
    // A shell in between would split, expand or reject several of these.
    runs.Start({"a b", "\xD0\x9A\xD0\xB2\xD0\xB5\xD1\x81\xD1\x82.erm", "*", "$HOME", ";", "'"});
    QTRY_COMPARE(runs.running(), 0);
    // The canonical path is expected because the temporary folder may lie behind a symbolic link,
    // which pwd resolves.
    QCOMPARE(QString::fromUtf8(ReadAll(dir.filePath("src/record"))),
             QDir(dir.filePath("src")).canonicalPath() + U("\n[a b]\n[Квест.erm]\n[*]\n[$HOME]\n[;]\n[']\n"));
  }

  void startsWithoutArguments() {
    QTemporaryDir dir;
    const QString standin = WriteStandIn(dir, "echo $# > \"$0.count\"\n");
    CompilerRuns runs(standin);
    runs.Start({});
    QTRY_COMPARE(runs.running(), 0);
    QCOMPARE(ReadAll(standin + ".count"), QByteArray("0\n"));
  }

  void passesOnOnlyTheMessagesOfFailedRuns_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("messages");
    // Only one newline at the end is removed; the one between the lines stays.
    QTest::newRow("status 1") << QByteArray("printf 'first\\nsecond\\n' >&2; exit 1") << QStringList{"first\nsecond"};
    QTest::newRow("status 1, no newline") << QByteArray("printf 'x' >&2; exit 1") << QStringList{"x"};
    QTest::newRow("success") << QByteArray("echo chatter >&2; exit 0") << QStringList{};
    QTest::newRow("status 2") << QByteArray("echo odd >&2; exit 2") << QStringList{};
    // A signal ends this run, so it is no normal exit and its text is dropped.
    QTest::newRow("killed") << QByteArray("echo bye >&2; kill -9 $$") << QStringList{};
  }
  void passesOnOnlyTheMessagesOfFailedRuns() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    CompilerRuns runs(WriteStandIn(dir, body + "\n"));
    QSignalSpy failed(&runs, &CompilerRuns::Failed);
    runs.Start({"quest.erm"});
    // The run is forgotten and Failed is emitted within one handler on this thread, so once the
    // count is seen as 0 the spy already holds the message.
    QTRY_COMPARE(runs.running(), 0);
    QStringList got;
    for (const QList<QVariant>& call : failed) got << call.at(0).toString();
    QCOMPARE(got, messages);
  }

  void eachStartIsOneMoreProcess() {
    QTemporaryDir dir;
    // Each run waits until both exist, so they must overlap.
    const QString standin =
        WriteStandIn(dir,
                     "touch \"$0.$$\"\n"
                     "for i in $(seq 100); do [ $(ls \"$0\".* | wc -l) -ge 2 ] && exit 0; sleep 0.05; done\nexit 1\n");
    CompilerRuns runs(standin);
    QSignalSpy failed(&runs, &CompilerRuns::Failed);
    runs.Start({"a"});
    runs.Start({"a"});
    // The event loop has not turned since the starts, so even a finished run would still be
    // counted.
    QCOMPARE(runs.running(), 2);
    // A script gives up after 100 rounds of 0.05 seconds, about 5 seconds plus its commands, and
    // exits with 1. The wait is longer, so a lack of overlap shows up as a Failed signal below.
    QTRY_COMPARE_WITH_TIMEOUT(runs.running(), 0, 10000);
    QCOMPARE(failed.count(), 0);
  }

  void leavesNoFinishedProcessUnreaped() {
    QTemporaryDir dir;
    const QString standin = WriteStandIn(dir, "echo $$ > \"$0.pid\"\n");
    CompilerRuns runs(standin);
    runs.Start({});
    QTRY_COMPARE(runs.running(), 0);
    // Were the pid file missing, the path would be just /proc/, which exists, and the check would
    // fail rather than pass unnoticed.
    QVERIFY(!ProcessExists(ReadAll(standin + ".pid")));
  }

  void closingTheLauncherLeavesRunsRunning() {
    QTemporaryDir dir;
    // The rename makes the pid file appear with its content complete, so the test cannot read it
    // half written.
    const QString standin = WriteStandIn(dir,
                                         "echo $$ > \"$0.pid.tmp\"; mv \"$0.pid.tmp\" \"$0.pid\"\n"
                                         "sleep 0.5\necho message >&2\ntouch \"$0.done\"\n");
    auto runs = std::make_unique<CompilerRuns>(standin);
    runs->Start({});
    QTRY_VERIFY(QFile::exists(standin + ".pid"));
    // The script is still in its sleep here; a kill by the destructor would keep the .done file
    // from ever appearing.
    runs.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(standin + ".done"), 10000);
    // Once ended it is still reaped, not left as a zombie.
    QTRY_VERIFY(!ProcessExists(ReadAll(standin + ".pid")));
  }

  void bareNameIsLookedUpAlongPathNotInTheCurrentDirectory() {
    QTemporaryDir bin;
    QTemporaryDir cwd_dir;
    WriteStandIn(bin, "echo path > \"$PWD/started\"\n");
    WriteStandIn(cwd_dir, "echo planted > \"$PWD/started\"\n");  // a program planted where the user works
    const QByteArray old_path = qgetenv("PATH");
    // Put in front, not in place of the old value, so the usual commands are still found.
    qputenv("PATH", bin.path().toUtf8() + ":" + old_path);
    CurrentDir cwd(cwd_dir.path());
    CompilerRuns runs(U("Varnel_2B"));
    runs.Start({});
    QTRY_COMPARE(runs.running(), 0);
    // Restored before the comparison, which leaves the function when it fails.
    qputenv("PATH", old_path);
    QCOMPARE(ReadAll(cwd_dir.filePath("started")), QByteArray("path\n"));
  }

  void reportsAProgramThatCannotStart() {
    CompilerRuns runs(U("/nonexistent/Varnel_2B"));
    QSignalSpy not_started(&runs, &CompilerRuns::NotStarted);
    QSignalSpy failed(&runs, &CompilerRuns::Failed);
    runs.Start({"quest.erm"});
    // A failed start must also take its process off the set, or the count would stay at 1.
    QTRY_COMPARE(runs.running(), 0);
    QCOMPARE(not_started.count(), 1);
    QCOMPARE(not_started.at(0).at(0).toString(), U("/nonexistent/Varnel_2B"));
    QCOMPARE(failed.count(), 0);
  }
};

}  // namespace varnel::launcher

// The guiless main supplies the event loop QProcess needs without requiring a display.
QTEST_GUILESS_MAIN(varnel::launcher::CompilerRunsTest)
#include "compiler_runs_test.moc"
