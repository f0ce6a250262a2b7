#include "platform/ui/FolderBrowse.h"

#include "platform/ansi/Utf8.h"
#include "platform/seam/Replaceable.h"
#include "platform/ui/BrowseStart.h"

#include <QFileDialog>

namespace platform::ui {
namespace {

constexpr std::size_t kMaxPath = 260;

std::optional<QString> ShowFolderDialog(QWidget* owner, const QString& title, const QString& start)
{
    std::unique_ptr<QFileDialog> dialog = MakeFolderDialog(owner, title, start);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}

Replaceable<std::optional<QString>(QWidget*, const QString&, const QString&)>& CurrentFunction()
{
    static Replaceable<std::optional<QString>(QWidget*, const QString&, const QString&)> function(ShowFolderDialog);
    return function;
}

} // namespace

// Qt's own dialog rather than the desktop's: only it is told to list hidden folders.
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title, const QString& start)
{
    auto dialog = std::make_unique<QFileDialog>(owner, title, start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    return dialog;
}

FolderBrowse::FolderBrowse(QObject* parent) : QObject(parent) {}

bool FolderBrowse::Execute(QWidget* owner, const std::string& title, const std::string& named)
{
    const QString start = QString::fromStdString(BrowseStart(named, folder_));
    std::optional<QString> chosen = CurrentFunction()(owner, QString::fromStdString(title), start);
    if (!chosen || chosen->isEmpty())
        return false;
    // The host path is the UTF-8 of the chosen name, as the system spells file names here.
    std::string folder = chosen->toStdString();
    if (ansi::CharacterCount(folder) > kMaxPath)
        return false;
    folder_ = std::move(folder);
    return true;
}

FolderBrowse::DialogFunction FolderBrowse::SetDialogFunction(DialogFunction function)
{
    return CurrentFunction().Replace(std::move(function));
}

} // namespace platform::ui
