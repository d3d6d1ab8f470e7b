/*
 * Gives TOpenDialog its default asking routine, a modal Qt file dialog for one existing file.
 * SetExecuteRoutine can put another routine in its place.
 */
#include "OpenDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {

bool AskWithFileDialog(TOpenDialog& Dialog, QWidget* Parent) {
  QFileDialog Window(Parent, QString(), Dialog.InitialDir(), Dialog.Filter());
  Window.setAcceptMode(QFileDialog::AcceptOpen);
  Window.setFileMode(QFileDialog::ExistingFile);
  Window.selectFile(Dialog.FileName());
  // Cancelling, or accepting with no file selected, leaves FileName unchanged.
  if (Window.exec() != QDialog::Accepted) return false;
  const QStringList Chosen = Window.selectedFiles();
  if (Chosen.isEmpty()) return false;
  Dialog.SetFileName(Chosen.first());
  return true;
}

} // namespace

TOpenDialog::TOpenDialog() : FExecute(AskWithFileDialog) {}

bool TOpenDialog::Execute(QWidget* Parent) { return FExecute(*this, Parent); }

void TOpenDialog::SetExecuteRoutine(TExecuteRoutine Routine) {
  FExecute = Routine ? std::move(Routine) : TExecuteRoutine(AskWithFileDialog);
}
