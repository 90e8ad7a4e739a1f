#include "ui/shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include "platform/paths.h"
#include "ui/dialogrunner.h"

namespace quorbel {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string ViewDirectory(std::string_view name) {
  // Names are UTF-8 here: no byte of a multi-byte character can be taken for "\", "/" or ":".
  const std::size_t last = name.find_last_of("\\/:");
  if (last == std::string_view::npos) return {};
  const bool drop =
      last > 0 && IsSeparator(name[last]) && !IsSeparator(name[last - 1]) && name[last - 1] != ':';
  return std::string(name.substr(0, drop ? last : last + 1));
}

bool OpenWithDesktop(DialogRunner& runner, const std::string& name) {
  // The file is named by its full path, as the started program has a working directory of its
  // own; both relative names are taken against ours.
  const QString file = QFileInfo(QString::fromStdString(NativeName(name))).absoluteFilePath();
  const std::string directory = ViewDirectory(name);
  const QString where =
      directory.empty()
          ? QString()
          : QFileInfo(QString::fromStdString(NativeName(directory))).absoluteFilePath();
  return runner.StartDetached(QString::fromLatin1(kOpener), {file}, where);
}

bool DesktopOpens(DialogRunner& runner, const std::string& name) {
  const QString type =
      QMimeDatabase().mimeTypeForFile(QString::fromStdString(NativeName(name))).name();
  const std::optional<QString> program = runner.Ask(
      QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
  return !program.has_value() || !program->trimmed().isEmpty();
}

QString FindHelpFile(const QString& name) {
  QStringList folders = {QStringLiteral("."), QCoreApplication::applicationDirPath()};
  const std::string data = DataDir();
  if (!data.empty()) folders << QString::fromStdString(data);
  for (const QString& folder : folders) {
    const QFileInfo file(folder + QStringLiteral("/help/") + name);
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

}  // namespace quorbel
