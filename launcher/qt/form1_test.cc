// The Linux window: layout, texts, keys, the dialog and the runs it starts.
#include <fnmatch.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "launcher/qt/form1.h"
#include "launcher/qt/qt_texts.h"

namespace varnel::launcher {
namespace {

using Arguments = std::vector<std::string>;

// Drives the real window with simulated keys and clicks, then compares what it shows and what it
// hands to its starter. Each test gets a fresh recorder and window, so tests on these read the
// recorded argument lists and no process is started; the two tests near the end wire a window to
// real CompilerRuns instead. Dialog tests queue their steps first and click Button1 afterwards,
// because that click does not return until the dialog has closed. The working folder is shared by
// the whole process, so it is put back after each test.
class RecordingStarter final : public CompilerStarter {
 public:
  void Start(const Arguments& arguments) override { runs.push_back(arguments); }
  // One entry per start, in order: the size counts the runs, and an empty inner list is a run
  // without arguments.
  std::vector<Arguments> runs;
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs f on the dialog once it is open, then lets the dialog return; a
// dialog that f leaves open (a failed check) is cancelled, not waited for.
void WhenDialogOpens(const std::function<void(QFileDialog&)>& f) {
  // The zero timer fires from the next event loop to run, which is the dialog's own inside exec().
  // Call this before the click that opens the dialog; afterwards is too late. The function is
  // copied because this call returns before it is used.
  QTimer::singleShot(0, [f] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    f(*dialog);
    // A failed QVERIFY inside f returns from f alone, so control still gets here and exec() can
    // end.
    if (dialog->isVisible()) dialog->reject();
  });
}

// ShowCompilerMessage and ShowNotStarted give their boxes the form as parent, so a box is found
// here until it is closed and deletes itself.
QList<QMessageBox*> MessageBoxes(const QWidget& form) { return form.findChildren<QMessageBox*>(); }

}  // namespace

// Qt Test runs the private slots by name: initTestCase once, init and cleanup around every test
// and every data row, and a slot ending in _data to supply the rows of its namesake.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  // As the program does, before any window is made.
  void initTestCase() { QVERIFY(InstallQtTexts(*qApp, qt_texts_)); }

  void init() {
    // The window keeps a reference to the starter, so the starter is made first here and destroyed
    // last in cleanup.
    starter_ = std::make_unique<RecordingStarter>();
    form_ = std::make_unique<TForm1>(*starter_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    // Keyboard focus belongs to the active window; without this wait the checks of focusWidget()
    // could run too early.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() {
    form_.reset();
    starter_.reset();
    QDir::setCurrent(started_in_);  // a choice in the dialog changes it
  }

  // The sizes and positions are written out instead of taken from layout.h, so an unintended
  // change to that table fails here.
  void showsTheFixedWindowWithItsTexts() {
    TForm1& form = *form_;
    QCOMPARE(form.size(), QSize(267, 111));
    // Equal minimum and maximum sizes are what make the window fixed.
    QCOMPARE(form.minimumSize(), QSize(267, 111));
    QCOMPARE(form.maximumSize(), QSize(267, 111));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(!form.windowIcon().isNull());

    QCOMPARE(form.windowTitle(), U("IDE for Varnel 2B version 1.0"));
    QCOMPARE(form.Label1->text(), U("Имя исходного ЕРМ или TXT файла: "));
    // The two words before it and their blanks fill indexes 0 to 13, so the three letters start at
    // 14. Escapes are used because the Latin look-alikes cannot be told apart by eye.
    QCOMPARE(form.Label1->text().mid(14, 3), U("\u0415\u0420\u041C"));  // Cyrillic, not Latin EPM
    QCOMPARE(form.Edit1->text(), QString());
    QCOMPARE(form.Button1->text(), U("..."));
    QCOMPARE(form.BitBtn1->text(), U("Compile"));

    QCOMPARE(form.Label1->pos(), QPoint(8, 8));
    // A lower bound only: the label grows to its size hint, which depends on the font the system
    // really supplies.
    QVERIFY(form.Label1->width() >= 182);
    QCOMPARE(form.Edit1->geometry(), QRect(8, 32, 232, 21));
    // The edit box covers columns 8 to 239 (8 + 232 - 1), so the button starts on its last column.
    QCOMPARE(form.Button1->geometry(), QRect(239, 32, 25, 21));
    QCOMPARE(form.BitBtn1->geometry(), QRect(8, 72, 256, 25));
    // QFont reports the family asked for, so this holds even where the font is not installed.
    QCOMPARE(form.font().family(), U("Tahoma"));
    QCOMPARE(form.font().pixelSize(), 11);

    QVERIFY(form.BitBtn1->isDefault());
    QCOMPARE(form.BitBtn1->iconSize(), QSize(18, 18));
    const QIcon glyph = form.BitBtn1->icon();
    const QImage enabled = glyph.pixmap(18, 18, QIcon::Normal).toImage();
    const QImage disabled = glyph.pixmap(18, 18, QIcon::Disabled).toImage();
    QVERIFY(!enabled.isNull());
    QVERIFY(enabled != disabled);
    // Rows of the 18-pixel image run from 0 to 17, so (0, 17) is the pixel whose colour GlyphImage
    // masks out.
    QCOMPARE(qAlpha(enabled.pixel(0, 17)), 0);  // the bottom-left colour is see-through

    // Kept for a look at the layout.
    QVERIFY(form.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/Varnel_IDE-linux.png")));
  }

  void opensCentredOnTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = form_->geometry().center() - screen.center();
    // Centres are whole pixels, so halving an odd size can shift each axis by one: an offset of
    // (1, 1) gives 2 and still passes.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
  }

  void focusStartsInTheEditBoxAndTabsInOrder() {
    TForm1& form = *form_;
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
    QCOMPARE(form.Label1->focusPolicy(), Qt::NoFocus);
    // Focus starts in Edit1, so the first Tab reaches Button1 and the third wraps round to Edit1
    // again.
    QWidget* order[] = {form.Button1, form.BitBtn1, form.Edit1};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // Going back from Edit1 wraps the other way, to the last control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.BitBtn1);
  }

  void enterAndClickEachStartOneRun_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << U("quest.erm") << QStringList{"quest.erm"};
    // An empty text still starts a run, with no arguments; the window does not check what was
    // typed.
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("blanks only") << U("   ") << QStringList{};
    QTest::newRow("path with a blank") << U("/home/me/My Mod/quest.erm") << QStringList{"/home/me/My", "Mod/quest.erm"};
    QTest::newRow("quoted") << U("\"/home/me/My Mod/quest.erm\"") << QStringList{"/home/me/My Mod/quest.erm"};
    // The leading blank and the doubled one yield no empty arguments: two remain.
    QTest::newRow("cyrillic") << U(" /tmp/Квест.erm  x") << QStringList{U("/tmp/Квест.erm"), "x"};
    // No shell comes between, so the variable, the pattern and the backquotes arrive as typed.
    QTest::newRow("no shell") << U("$HOME *.erm `id`") << QStringList{"$HOME", "*.erm", "`id`"};
  }
  void enterAndClickEachStartOneRun() {
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    Arguments expected;
    for (const QString& argument : arguments) expected.push_back(argument.toStdString());
    TForm1& form = *form_;
    // A reference to the live list, so each check below sees the runs added since the last one.
    std::vector<Arguments>& runs = starter_->runs;

    form.Edit1->setText(text);
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(runs, std::vector<Arguments>{expected});
    QTest::keyClick(form.Edit1, Qt::Key_Enter);  // the keypad's Enter
    QCOMPARE(runs.size(), size_t{2});
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(runs.size(), size_t{3});
    form.BitBtn1->setFocus();
    // Outside a dialog this works because the button is auto-default.
    QTest::keyClick(form.BitBtn1, Qt::Key_Return);
    // One run each for Return, the keypad's Enter, the click and Return on the button, all with
    // the same arguments.
    QCOMPARE(runs, std::vector<Arguments>(4, expected));
    QCOMPARE(form.Edit1->text(), text);  // the text stays as typed
  }

  void typedTextAndEnterStartTheCompiler() {
    QTest::keyClicks(form_->Edit1, "src/quest.erm");
    QTest::keyClick(form_->Edit1, Qt::Key_Return);
    QCOMPARE(starter_->runs, std::vector<Arguments>{{"src/quest.erm"}});
  }

  void twoQuickClicksStartTwoRuns() {
    form_->Edit1->setText(U("a.erm"));
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(starter_->runs, (std::vector<Arguments>{{"a.erm"}, {"a.erm"}}));
  }

  void escapeNeitherClosesNorStarts() {
    QTest::keyClick(form_->Edit1, Qt::Key_Escape);
    QVERIFY(form_->isVisible());
    QVERIFY(starter_->runs.empty());
  }

  void chosenFileReplacesTheTextAndCancelLeavesIt() {
    QTemporaryDir dir;
    // The folder's name has both a blank and Cyrillic letters, so quoting and file name encoding
    // are tested together.
    const QString chosen = dir.filePath(U("Мой мод/quest.erm"));
    QVERIFY(QDir(dir.path()).mkdir(U("Мой мод")));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TForm1& form = *form_;
    form.Edit1->setText(U("old text"));
    const QString started_in = QDir::currentPath();

    WhenDialogOpens([&](QFileDialog& dialog) {
      QCOMPARE(&dialog, form.OpenDialog1);
      QCOMPARE(dialog.windowTitle(), U("Открыть..."));
      QCOMPARE(dialog.nameFilters(), QStringList{U("Исходные файлы (*.[Ee][Rr][Mm] *.[Tt][Xx][Tt])")});
      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
      QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
      QVERIFY(dialog.isSizeGripEnabled());
      dialog.selectFile(chosen);
      // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
      // through the base still runs the file dialog's own version.
      static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // It holds a blank: quoted, so Compile hands it on whole.
    QCOMPARE(form.Edit1->text(), '"' + chosen + '"');
    QVERIFY(starter_->runs.empty());
    // The output of the next run lands one level above the chosen file.
    QCOMPARE(QDir::currentPath(), QFileInfo(chosen).absolutePath());
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The quotes shown in the edit box are gone: splitting the text removes them and leaves one
    // argument.
    QCOMPARE(starter_->runs, std::vector<Arguments>{{chosen.toStdString()}});

    form.Edit1->setText(U("typed"));
    QStringList offered;
    WhenDialogOpens([&](QFileDialog& dialog) {
      offered = dialog.selectedFiles();
      dialog.reject();
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(offered, QStringList{chosen});  // the last choice is offered again
    QCOMPARE(form.Edit1->text(), U("typed"));
    QCOMPARE(QDir::currentPath(), QFileInfo(chosen).absolutePath());  // a cancel changes nothing
    // Leaves the temporary folder before dir goes out of scope and deletes it; cleanup would come
    // too late for that.
    QDir::setCurrent(started_in);
  }

  // A chosen path wider than the box shows its end, the file's name.
  void longChosenPathShowsItsEnd() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(U("Моя игра/Mods/Dragon with a long name/Data/s/src"));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = folder + U("/quest.erm");
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    WhenDialogOpens([&](QFileDialog& dialog) {
      dialog.selectFile(chosen);
      static_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QLineEdit& edit = *form_->Edit1;
    QCOMPARE(edit.text(), '"' + chosen + '"');
    edit.grab();  // lays the text out as it is shown
    const int middle = edit.height() / 2;
    // Position 0 at the left edge would mean the text is not scrolled. Setting the text puts the
    // cursor at its end, which scrolls the box there.
    QVERIFY(edit.cursorPositionAt(QPoint(3, middle)) > 0);  // the start is out of view
    QVERIFY(edit.cursorPositionAt(QPoint(edit.width() - 4, middle)) >= edit.text().size() - 1);
  }

  // Confirming while the name box's completion list is open used to leave the
  // list open after the dialog had gone; it then took the next click, which
  // X11 does not pass on, so the first Compile was lost.
  void compileRightAfterTypingInTheDialogStartsOneRun() {
    QTemporaryDir dir;
    // Two names with the same beginning, so that typing "quest." has something to complete.
    for (const char* name : {"quest.erm", "quest.txt"}) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TForm1& form = *form_;
    form.OpenDialog1->setDirectory(dir.path());
    // A failed check inside the lambda ends the lambda, not the test, so the outcome is carried
    // out and verified after the click.
    bool confirmed = false;
    WhenDialogOpens([&](QFileDialog& dialog) {
      // These object names belong to Qt's own dialog; a native one would have no such children.
      auto* name_box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name_box != nullptr);
      const auto* files = dialog.findChild<QListView*>(QStringLiteral("listView"));
      QVERIFY(files != nullptr);
      // The file model reads the folder in the background, so the row count is polled.
      QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);  // the folder is read
      QTRY_COMPARE(QApplication::focusWidget(), name_box);
      QTest::keyClicks(name_box, "quest.");
      QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);  // the completion list
      // The keys go straight to the name box while the list is still open, which sets up the state
      // Button1Click has to tidy up.
      QTest::keyClicks(name_box, "erm");
      QTest::keyClick(name_box, Qt::Key_Return);
      confirmed = !dialog.isVisible();
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(confirmed);
    QCOMPARE(form.Edit1->text(), dir.filePath("quest.erm"));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);  // the next click reaches the window
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(starter_->runs, std::vector<Arguments>{{dir.filePath("quest.erm").toStdString()}});
  }

  // Qt's own texts in the dialog are Russian, as the window is.
  void dialogSpeaksTheWindowsLanguage() {
    WhenDialogOpens([](QFileDialog& dialog) {
      // A missing label gives an empty string, so the comparison fails with a message instead of a
      // null pointer being followed.
      const auto label = [&dialog](const char* name) {
        const auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return found != nullptr ? found->text() : QString();
      };
      QCOMPARE(label("lookInLabel"), U("Перейти к:"));
      QCOMPARE(label("fileNameLabel"), U("&Имя файла:"));
      QCOMPARE(label("fileTypeLabel"), U("Типы файлов:"));
      const auto* buttons = dialog.findChild<QDialogButtonBox*>();
      QVERIFY(buttons != nullptr);
      QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), U("&Открыть"));
      QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), U("Отмена"));
      dialog.reject();
    });
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
  }

  void filterListsSourceFilesInAnyCase() {
    const QString filter = SourceFileFilter();
    // Takes what follows the first bracket and drops the closing one, leaving "*.[Ee][Rr][Mm]
    // *.[Tt][Xx][Tt]", which the loop splits at the blank.
    const QString patterns = filter.section(u'(', 1).chopped(1);
    const struct {
      const char* name;
      bool listed;
    } cases[] = {
        {"quest.erm", true},      {"QUEST.ERM", true}, {"Quest.Erm", true},   {"quest.txt", true},  {"a.tXt", true},
        {"quest.erm.bak", false}, {"quest.er", false}, {"quest.ermx", false}, {"quest.wav", false},
    };
    for (const auto& c : cases) {
      bool by_qt = false;
      bool by_glob = false;  // as GTK's dialog matches, case-sensitively
      for (const QString& pattern : patterns.split(u' ')) {
        // The expression is anchored at both ends, so "quest.ermx" and "quest.erm.bak" do not
        // match.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        by_qt = by_qt || re.match(U(c.name)).hasMatch();
        // fnmatch returns 0 for a match.
        by_glob = by_glob || fnmatch(pattern.toUtf8().constData(), c.name, 0) == 0;
      }
      QVERIFY2(by_qt == c.listed, c.name);
      QVERIFY2(by_glob == c.listed, c.name);
    }
  }

  void failingRunShowsItsMessageWithoutBlocking() {
    QTemporaryDir dir;
    const QString standin = dir.filePath("Varnel_2B");
    QFile script(standin);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Status 1 is the one CompilerRuns reports as Failed. The text goes to standard error as UTF-8
    // and ends in a newline, which is cut off before the box shows it; the inner newline stays.
    script.write("#!/bin/sh\nprintf '| \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 |\\nline 2\\n' >&2\nexit 1\n");
    // Linux refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Declared before the form, which refers to it as its starter and so must be destroyed first.
    CompilerRuns runs(standin);
    TForm1 form(runs);
    ConnectRuns(runs, form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The process ends and reports through the event loop, so the box is waited for.
    QTRY_COMPARE(MessageBoxes(form).size(), 1);
    QMessageBox* box = MessageBoxes(form).first();
    QCOMPARE(box->windowTitle(), U("Varnel 2B  version 1.0"));
    QCOMPARE(box->text(), U("| Ошибка |\nline 2"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The window still works: a second run fails too and shows its own box.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The first box is still open, so both are counted.
    QTRY_COMPARE(MessageBoxes(form).size(), 2);
    QTRY_COMPARE(runs.running(), 0);
  }

  void programThatCannotStartIsReported() {
    CompilerRuns runs(U("/nonexistent/Varnel_2B"));
    TForm1 form(runs);
    ConnectRuns(runs, form);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // A failed start raises errorOccurred with FailedToStart, and that path leads to
    // ShowNotStarted instead of ShowCompilerMessage.
    QTRY_COMPARE(MessageBoxes(form).size(), 1);
    QCOMPARE(MessageBoxes(form).first()->text(), U("Не удалось запустить /nonexistent/Varnel_2B"));
    QVERIFY(form.isVisible());
  }

 private:
  // A translator stops working once destroyed, so it is a member and lasts through all the tests.
  QTranslator qt_texts_;
  // Read when the test object is made, before a test can change the folder.
  const QString started_in_ = QDir::currentPath();
  std::unique_ptr<RecordingStarter> starter_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace varnel::launcher

// Creates the QApplication before the test object. The generated moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(varnel::launcher::Form1Test)
#include "form1_test.moc"
