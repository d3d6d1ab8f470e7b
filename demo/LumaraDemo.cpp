// The demonstration program: the main window on the bundled world maps.
//
//   LumaraDemo                                  opens the window, maximised
//   LumaraDemo --screenshot FILE.png [--size WxH]
//                                               paints the window without a
//                                               display at WxH (1280x720 by
//                                               default), writes its picture
//                                               to FILE.png and exits

#include "Lumara.h"
#include "MessageBox.h"
#include "Unit1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QSize DefaultScreenshotSize(1280, 720);
constexpr int LargestSide = 16384;

// Read before the application object exists, which is when the platform is
// chosen.
bool AsksForScreenshot(int argc, char** argv) {
  for (int Index = 1; Index < argc; ++Index)
    if (std::strcmp(argv[Index], "--screenshot") == 0 ||
        std::strncmp(argv[Index], "--screenshot=", 13) == 0)
      return true;
  return false;
}

std::optional<QSize> ParseSize(const QString& Text) {
  static const QRegularExpression Pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch()) return std::nullopt;
  const QSize Size(Match.captured(1).toInt(), Match.captured(2).toInt());
  if (Size.width() < 1 || Size.height() < 1 || Size.width() > LargestSide ||
      Size.height() > LargestSide)
    return std::nullopt;
  return Size;
}

int Fail(const QString& Message) {
  std::fprintf(stderr, "LumaraDemo: %s\n", qPrintable(Message));
  return 1;
}

// Errors handed to the application show in a message box over the window.
int ShowInWindow(const std::string& Text, const std::string& Caption, TMessageIcon Icon) {
  const QMessageBox::Icon Icons[] = {QMessageBox::Critical, QMessageBox::Warning,
                                     QMessageBox::Information, QMessageBox::Question};
  QMessageBox Box(Icons[Icon],
                  Caption.empty() ? QApplication::applicationName()
                                  : QString::fromStdString(Caption),
                  QString::fromStdString(Text), QMessageBox::Ok, QApplication::activeWindow());
  Box.exec();
  return 1;
}

// Waits, handling events, until the map has painted or Deadline passes.
bool WaitForThePaint(const TMapHost& Map, QDeadlineTimer Deadline) {
  QEventLoop Loop;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
    if (Map.PaintCount() > 0 || Deadline.hasExpired()) Loop.quit();
  });
  Poll.start(10);
  Loop.exec();
  return Map.PaintCount() > 0;
}

// Shows the window at Size without a display, waits until the map has
// painted, and writes the picture of the whole window.
int WriteScreenshot(const QString& FileName, QSize Size) {
  TForm1 Form;
  Form.setWindowState(Qt::WindowNoState);
  Form.resize(Size);
  Form.show();
  QCoreApplication::processEvents();
  // The window keeps to the smallest size its contents need.
  if (Form.size() != Size)
    return Fail(QStringLiteral("the window cannot be %1x%2 pixels; its smallest size is %3x%4")
                    .arg(Size.width())
                    .arg(Size.height())
                    .arg(Form.minimumSizeHint().width())
                    .arg(Form.minimumSizeHint().height()));
  const TMapHost& Map = *Form.Lumara1;
  if (Form.Lumara1->width() == 0 || Form.Lumara1->height() == 0 ||
      !WaitForThePaint(Map, QDeadlineTimer(30000)))
    return Fail(QStringLiteral("the map did not paint at %1x%2 pixels")
                    .arg(Size.width())
                    .arg(Size.height()));
  QCoreApplication::processEvents();
  const QImage Picture = Form.grab().toImage();
  if (!Picture.save(FileName, "PNG"))
    return Fail(QStringLiteral("cannot write the picture to \"%1\"").arg(FileName));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (AsksForScreenshot(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("LumaraDemo"));

  QCommandLineParser Parser;
  Parser.setApplicationDescription(QStringLiteral("The LumaraLib demonstration program."));
  Parser.addHelpOption();
  const QCommandLineOption Screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Paints the window without a display, writes its picture to <file> (PNG) "
                     "and exits."),
      QStringLiteral("file"));
  const QCommandLineOption Size(QStringLiteral("size"),
                                QStringLiteral("The window's size for --screenshot (default "
                                               "1280x720)."),
                                QStringLiteral("WxH"));
  Parser.addOption(Screenshot);
  Parser.addOption(Size);
  Parser.process(App);

  if (!Parser.isSet(Screenshot)) {
    if (Parser.isSet(Size)) return Fail(QStringLiteral("--size goes with --screenshot"));
    SetMessageBoxRoutine(ShowInWindow);
    TForm1 Form;
    Form.show();
    return App.exec();
  }
  QSize WindowSize = DefaultScreenshotSize;
  if (Parser.isSet(Size)) {
    const std::optional<QSize> Parsed = ParseSize(Parser.value(Size));
    if (!Parsed)
      return Fail(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, each 1 to %1, not \"%2\"")
                      .arg(LargestSide)
                      .arg(Parser.value(Size)));
    WindowSize = *Parsed;
  }
  return WriteScreenshot(Parser.value(Screenshot), WindowSize);
}
