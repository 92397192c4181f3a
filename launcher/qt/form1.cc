#include "launcher/qt/form1.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include "launcher/compiler_arguments.h"
#include "launcher/layout.h"
#include "launcher/texts.h"
#include "text/cp1251.h"

namespace varnel::launcher {

namespace {

QRect Rect(const Box& box) { return {box.Left, box.Top, box.Width, box.Height}; }

// One image of the glyph sheet, with its bottom-left colour see-through.
QPixmap GlyphImage(const QImage& sheet, int index) {
  QPixmap image = QPixmap::fromImage(sheet.copy(index * kGlyphSize, 0, kGlyphSize, kGlyphSize));
  const QColor clear = sheet.pixelColor(index * kGlyphSize, kGlyphSize - 1);
  image.setMask(image.createMaskFromColor(clear, Qt::MaskInColor));
  return image;
}

QIcon CompileGlyph() {
  const QImage sheet(QStringLiteral(":/compile-glyph.bmp"));
  QIcon icon;
  icon.addPixmap(GlyphImage(sheet, 0), QIcon::Normal);
  icon.addPixmap(GlyphImage(sheet, 1), QIcon::Disabled);
  return icon;
}

}  // namespace

QString Shown(std::string_view cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

QString SourceFileFilter() {
  // Qt separates patterns by blanks; brackets keep GTK's dialog from
  // missing "quest.erm".
  return Shown(kFilterName) + QStringLiteral(" (*.[Ee][Rr][Mm] *.[Tt][Xx][Tt])");
}

TForm1::TForm1(CompilerStarter& starter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(Shown(kLabelText), this)),
      Edit1(new QLineEdit(this)),
      Button1(new QPushButton(Shown(kBrowseText), this)),
      BitBtn1(new QPushButton(CompileGlyph(), Shown(kCompileText), this)),
      OpenDialog1(new QFileDialog(this, Shown(kDialogTitle))),
      starter_(starter) {
  setObjectName(QStringLiteral("Form1"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Button1->setObjectName(QStringLiteral("Button1"));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

  setWindowTitle(Shown(kFormCaption));
  setWindowIcon(QIcon(QStringLiteral(":/varnel.png")));
  setFixedSize(kClientWidth, kClientHeight);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  QFont font(QString::fromLatin1(kFontFace));
  font.setPixelSize(kFontPixels);
  setFont(font);

  Label1->setGeometry(Rect(kLabel1));
  // The label sizes itself to its text, as it does with its design font.
  Label1->resize(std::max(kLabel1.Width, Label1->sizeHint().width()), kLabel1.Height);
  Edit1->setGeometry(Rect(kEdit1));
  Button1->setGeometry(Rect(kButton1));
  BitBtn1->setGeometry(Rect(kBitBtn1));
  BitBtn1->setIconSize(QSize(kGlyphSize, kGlyphSize));
  BitBtn1->setDefault(true);
  // Outside a dialog a push button takes Enter only when it is auto-default.
  Button1->setAutoDefault(true);
  BitBtn1->setAutoDefault(true);
  Button1->raise();  // drawn over the edit box's last column

  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, BitBtn1);
  Edit1->setFocus();

  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::AnyFile);  // the chosen file need not exist
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
  OpenDialog1->setNameFilter(SourceFileFilter());
  OpenDialog1->setSizeGripEnabled(true);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  // The default button: Enter in the edit box compiles.
  connect(Edit1, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The client area is placed; the frame comes around it.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
}

void TForm1::Button1Click() {
  const int answer = OpenDialog1->exec();
  // Confirming while the name box's completion list is open leaves the list
  // open after the dialog has gone; it would take the next click, and X11
  // does not pass that click on to Compile.
  for (QCompleter* completer : OpenDialog1->findChildren<QCompleter*>()) {
    if (QAbstractItemView* list = completer->popup(); list->isVisible()) list->hide();
  }
  if (answer != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  // Quoted when it holds a blank, so Compile hands it on whole.
  const std::string text = EditTextForChosenPath(QFile::encodeName(chosen.first()).toStdString());
  Edit1->setText(QFile::decodeName(QByteArray::fromStdString(text)));
  OpenDialog1->selectFile(chosen.first());  // offered again next time
  // As the Windows open dialog does, the chosen file's folder becomes the
  // working folder, so the output lands one level above the sources
  // whichever folder the launcher was started in.
  QDir::setCurrent(QFileInfo(chosen.first()).absolutePath());
}

void TForm1::BitBtn1Click() {
  // The text goes on as it is: untrimmed, unquoted, untested.
  starter_.Start(CompilerArguments(QFile::encodeName(Edit1->text()).toStdString()));
}

void TForm1::ShowCompilerMessage(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, Shown(kCompilerCaption), text, QMessageBox::Ok, this);
  // The same text as on standard error: a path with "<b>" in it is no markup.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void TForm1::ShowNotStarted(const QString& program) {
  static constexpr Cp1251Literal kText = u8"Не удалось запустить ";
  auto* box = new QMessageBox(QMessageBox::NoIcon, Shown(kFormCaption), Shown(kText) + program, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void ConnectRuns(CompilerRuns& runs, TForm1& form) {
  QObject::connect(&runs, &CompilerRuns::Failed, &form, &TForm1::ShowCompilerMessage);
  QObject::connect(&runs, &CompilerRuns::NotStarted, &form, &TForm1::ShowNotStarted);
}

}  // namespace varnel::launcher
