#pragma once

#include "platform/ui/WindowPlacement.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace platform::registry {
class Registry;
class Store;
}

namespace platform::ui {

class Dialog;

// Keeps chosen properties of a dialog's controls and the dialog's position in the registry. It
// loads when the dialog is shown, saves when the dialog closes, and saves once more when the
// dialog is destroyed unless nothing changed hands since the last save.
//
// A stored property is named "component.Property" (for instance "edPegasus.Text"): the child
// whose object name is the component, and its Qt property of that name with a lower-case first
// letter. Its registry value is named "component_Property". Texts are kept with leading and
// trailing characters of code 32 and below removed; Booleans as "True" or "False".
class FormStorage : public QObject {
    Q_OBJECT
public:
    // `store` is the registry's file; the default one when empty.
    explicit FormStorage(Dialog* form, std::shared_ptr<registry::Store> store = {});

    void SetIniFileName(std::string key) { iniFileName_ = std::move(key); }
    void SetIniSection(std::string section) { iniSection_ = std::move(section); }
    void SetStoredProps(std::vector<std::string> props) { storedProps_ = std::move(props); }

    // Both may throw platform::Error with the registry's message.
    void Load();
    void Save();

    bool Loaded() const { return loaded_; }
    bool Saved() const { return saved_; }

private:
    void LoadPlacement(registry::Registry& registry);
    // `registry` is nullptr when nothing is stored.
    void LoadProperty(registry::Registry* registry, const std::string& prop);
    void SaveProperty(registry::Registry& registry, const std::string& prop);

    Dialog* form_;
    std::shared_ptr<registry::Store> store_;
    std::string iniFileName_;
    std::string iniSection_;
    std::vector<std::string> storedProps_;
    WindowPlacement placement_;
    bool loaded_ = false;
    bool saved_ = false;
};

// Removes leading and trailing characters of code 32 and below.
std::string TrimControls(std::string_view text);

} // namespace platform::ui
