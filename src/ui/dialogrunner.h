// The one door through which the window waits for the user or reaches outside the program.
#ifndef QUORBEL_UI_DIALOGRUNNER_H_
#define QUORBEL_UI_DIALOGRUNNER_H_

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace quorbel {

/// Every modal dialog of the program is shown through Exec, every program is started through
/// StartDetached or Ask, and the program ends through Quit. Tests derive from it and answer in
/// place of the user, so no test ever blocks on a dialog or starts a real program.
class DialogRunner {
 public:
  DialogRunner() = default;
  DialogRunner(const DialogRunner&) = delete;
  DialogRunner& operator=(const DialogRunner&) = delete;
  virtual ~DialogRunner() = default;

  /// Shows `dialog` modally and returns its result code once the user has closed it.
  virtual int Exec(QDialog& dialog);

  /// Starts `program` with `arguments` in `directory` (empty: the current one) and does not
  /// wait for it. Returns whether it started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments,
                             const QString& directory);

  /// Runs `program` with `arguments` and waits for it: its standard output, or nothing when it
  /// could not be started or failed.
  virtual std::optional<QString> Ask(const QString& program, const QStringList& arguments);

  /// Ends the program with exit status 0.
  virtual void Quit();

  /// A message box with `text`, titled `title`, shown through Exec. `critical` picks the stop
  /// sign over the information sign.
  void ShowMessage(QWidget* owner, const QString& title, const QString& text, bool critical);
};

}  // namespace quorbel

#endif  // QUORBEL_UI_DIALOGRUNNER_H_
