#pragma once
// The open-file dialog as the demo uses it: the file name it starts with
// (and answers), a filter and a starting folder, and one replaceable routine
// that asks the user, so that a host or a test can answer without a modal
// window.

#include <QString>
#include <functional>

class QWidget;

class TOpenDialog {
public:
  // Asks for a file: true with the dialog's FileName set to the chosen file,
  // false when the user cancels.
  using TExecuteRoutine = std::function<bool(TOpenDialog& Dialog, QWidget* Parent)>;

  TOpenDialog();

  [[nodiscard]] const QString& FileName() const { return FFileName; }
  void SetFileName(QString Value) { FFileName = std::move(Value); }
  // In Qt's form: "MIF Files (*.mif)".
  [[nodiscard]] const QString& Filter() const { return FFilter; }
  void SetFilter(QString Value) { FFilter = std::move(Value); }
  [[nodiscard]] const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(QString Value) { FInitialDir = std::move(Value); }

  // Runs the routine; Parent (may be null) centres a real dialog.
  bool Execute(QWidget* Parent);
  // An empty routine brings back the file dialog.
  void SetExecuteRoutine(TExecuteRoutine Routine);

private:
  QString FFileName;
  QString FFilter;
  QString FInitialDir;
  TExecuteRoutine FExecute;
};
