// The launcher window starting the real compiler, which it finds beside
// itself (this test is built into the compiler's folder).
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "launcher/qt/form1.h"
#include "text/cp1251.h"

namespace varnel::launcher {
namespace {

// Runs the compiler as a real process from the window and checks what comes back: the output file
// on success, a message box on failure. For each test init builds a temporary tree, makes its src
// folder the working folder, and joins a CompilerRuns to a fresh window. The tests write sources
// by relative path, start a run by key or click, then poll until the process has ended or its box
// is there. Expected texts are written as UTF-8 here and turned into Windows-1251 for the files.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a missing output fails the comparison with the
// expected text.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray W(const char* utf8) { return QByteArray::fromStdString(Utf8ToCp1251(utf8)); }

}  // namespace

class LauncherE2eTest : public QObject {
  Q_OBJECT

 private slots:
  // Stops the whole test when the launcher would find some other program than the compiler just
  // built.
  void initTestCase() { QCOMPARE(CompilerProgram(), QString::fromUtf8(VARNEL_COMPILER)); }

  void init() {
    QVERIFY(dir_.emplace().isValid());
    QVERIFY(QDir(dir_->path()).mkpath("src/My Quest"));
    old_cwd_ = QDir::currentPath();
    // The working folder decides where the output goes, so it is set before a run starts.
    QDir::setCurrent(dir_->filePath("src"));
    runs_.emplace(CompilerProgram());
    form_.emplace(*runs_);
    ConnectRuns(*runs_, *form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(&*form_));
  }
  void cleanup() {
    // The window refers to the runs and goes first; the working folder is left before dir_ deletes
    // it.
    form_.reset();
    runs_.reset();
    QDir::setCurrent(old_cwd_);
    dir_.reset();
  }

  void compilesTheTypedFileIntoTheParentFolder() {
    QVERIFY(WriteFile("My Quest/quest.txt", W("GOLD = v10\r\n(HELLO) = 'Привет'\r\n")));
    QVERIFY(WriteFile("My Quest/quest.erm", W("!!VR$GOLD$:S@GOLD@; (HELLO)\n")));
    QTest::keyClicks(form_->Edit1, "\"My Quest/quest.erm\"");
    QTest::keyClick(form_->Edit1, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(runs_->running(), 0, 20000);
    // $GOLD$ becomes v10, @GOLD@ just 10, and (HELLO) its text without the quotes. The file lands
    // above src, the working folder, not above "My Quest".
    QCOMPARE(ReadAll(dir_->filePath("quest.erm")), W("!!VRv10:S10; Привет\n"));
    QVERIFY(form_->findChildren<QMessageBox*>().isEmpty());
  }

  void showsTheCompilersMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("script");  // with the declarations "X = v1"; none when empty
    QTest::addColumn<QString>("message");
    QTest::newRow("empty edit box") << QString() << QByteArray() << U("Не указан файл для компиляции!");
    // The first argument is "My", so the message names My.txt.
    QTest::newRow("path cut at the blank")
        << U("My Quest/quest.erm") << QByteArray() << U("Указанный файл не существует! (My.txt).");
    // The box shows what the terminal shows: control bytes as pictures, markup as text.
    QTest::newRow("control bytes from the script") << U("\"My Quest/quest.erm\"") << QByteArray("(\x1b[2J\a)")
                                                   << U("Константы (␛[2J␇) не существует!\nОшибка в строке №1");
    QTest::newRow("markup in the path") << U("<b>quest</b>.erm") << QByteArray()
                                        << U("Указанный файл не существует! (<b>quest</b>.txt).");
  }
  void showsTheCompilersMessage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    // Rows without a script leave the folder empty, so their files really are missing.
    if (!script.isEmpty()) {
      QVERIFY(WriteFile("My Quest/quest.txt", "X = v1"));
      QVERIFY(WriteFile("My Quest/quest.erm", script));
    }
    form_->Edit1->setText(text);
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form_->findChildren<QMessageBox*>().size(), 1, 20000);
    const QMessageBox* box = form_->findChildren<QMessageBox*>().first();
    QCOMPARE(box->windowTitle(), U("Varnel 2B  version 1.0"));
    QCOMPARE(box->text(), message);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // A failed run leaves no output behind.
    QVERIFY(!QFile::exists(dir_->filePath("quest.erm")));
  }

 private:
  // Optional members let init and cleanup build and destroy them anew around each test.
  std::optional<QTemporaryDir> dir_;
  QString old_cwd_;
  std::optional<CompilerRuns> runs_;
  std::optional<TForm1> form_;
};

}  // namespace varnel::launcher

QTEST_MAIN(varnel::launcher::LauncherE2eTest)
#include "launcher_e2e_test.moc"
