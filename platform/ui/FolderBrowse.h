#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace platform::ui {

// The folder browser. It opens in the folder that the box being browsed for names (see
// BrowseStart), or in the one chosen last through this browser in this run when the box names
// nothing that exists; it offers folders only, hidden ones too (a Wine prefix is one), and
// fills in no name of its own.
class FolderBrowse : public QObject {
    Q_OBJECT
public:
    explicit FolderBrowse(QObject* parent = nullptr);

    // Shows the browser owned by `owner`, for a box holding `named`. True when the user chose a
    // folder whose host path has at most 260 characters; Folder() then holds that path, in the
    // system's bytes.
    bool Execute(QWidget* owner, const std::string& title, const std::string& named = {});
    const std::string& Folder() const { return folder_; }

    // The dialog itself, replaceable so that tests never block on it: it gets the owner, the
    // title and the host folder to open in, and gives the chosen folder or nothing when cancelled.
    using DialogFunction =
        std::function<std::optional<QString>(QWidget* owner, const QString& title, const QString& start)>;
    static DialogFunction SetDialogFunction(DialogFunction function);

private:
    std::string folder_;
};

// The browser as the default dialog function shows it, not yet shown.
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title, const QString& start);

} // namespace platform::ui
