#include "platform/ui/FolderBrowse.h"

#include "platform/ansi/Ansi.h"
#include "platform/seam/Replaceable.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace platform::ui {
namespace {

constexpr std::size_t kMaxPath = 260;

std::optional<QString> ShowFolderDialog(QWidget* owner, const QString& title, const QString& start)
{
    QString folder = start;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString chosen = QFileDialog::getExistingDirectory(owner, title, folder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

Replaceable<std::optional<QString>(QWidget*, const QString&, const QString&)>& CurrentFunction()
{
    static Replaceable<std::optional<QString>(QWidget*, const QString&, const QString&)> function(ShowFolderDialog);
    return function;
}

} // namespace

FolderBrowse::FolderBrowse(QObject* parent) : QObject(parent) {}

bool FolderBrowse::Execute(QWidget* owner, const std::string& title)
{
    std::optional<QString> chosen =
        CurrentFunction()(owner, ansi::ToQString(title), ansi::ToQString(folder_));
    if (!chosen || chosen->isEmpty())
        return false;
    // A folder the code page can't spell would name another folder once converted.
    std::string folder = ansi::FromQString(*chosen);
    if (ansi::ToQString(folder) != *chosen || folder.size() > kMaxPath)
        return false;
    folder_ = std::move(folder);
    return true;
}

FolderBrowse::DialogFunction FolderBrowse::SetDialogFunction(DialogFunction function)
{
    return CurrentFunction().Replace(std::move(function));
}

} // namespace platform::ui
