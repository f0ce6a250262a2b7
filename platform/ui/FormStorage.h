#pragma once

#include "platform/ui/WindowPlacement.h"

#include <QObject>
#include <QVariant>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::registry {
class Key;
class Store;
struct UpdateResult;
}

namespace platform::ui {

class Dialog;

// Keeps chosen properties of a dialog's controls and the dialog's position in the registry. It
// loads when the dialog is shown, saves when the dialog closes, and saves once more when the
// dialog is destroyed unless nothing changed hands since the last save. A showing that is
// discarded (Cancel) saves nothing and leaves the controls as the load left them.
//
// A stored property is named "component.Property" (for instance "edPegasus.Text"): the child
// whose object name is the component, and its Qt property of that name with a lower-case first
// letter. Its registry value is named "component_Property". Texts are kept with leading and
// trailing characters of code 32 and below removed; Booleans as "True" or "False".
//
// A load reads the settings file once. A value that it could not take from the file (the file
// could not be read, or the load stopped before the value) is never saved over one that the
// file holds, unless the user changed it since; a value stored with the wrong type is saved
// afresh. A save writes all its values in one replacement of the file. A damaged file that a
// load or save had to set aside is told in an information box.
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
    // Puts every stored control back to what the last load gave it, and lets the close that
    // follows save nothing, nor the dialog's destruction.
    void Discard();

    bool Loaded() const { return loaded_; }
    bool Saved() const { return saved_; }
    // Whether the last load found a value of this name in the file.
    bool Found(const std::string& valueName) const;

signals:
    // A load has ended, after its last value.
    void LoadEnded();

private:
    // How the last load left one value.
    enum class ValueLoad {
        Taken,     // read from the file, or missing there
        WrongType, // stored with a type other than a string: to be stored afresh
        NotRead,   // unknown: the file could not be read, or the load stopped first
    };
    struct LoadState {
        ValueLoad load = ValueLoad::NotRead;
        std::string atLoad; // the text the value would have been saved with right after the load
        QVariant loaded;    // the control's value right after the load
        bool found = false; // the file held it
    };

    void LoadPlacement(const registry::Key* section);
    void LoadProperty(const registry::Key* section, bool fileRead, const std::string& prop);
    void RememberControls();
    void ReportSetAside(const registry::UpdateResult& result);
    std::shared_ptr<registry::Store> StoreToUse() const;

    Dialog* form_;
    std::shared_ptr<registry::Store> store_;
    std::string iniFileName_;
    std::string iniSection_;
    std::vector<std::string> storedProps_;
    WindowPlacement placement_;
    std::map<std::string, LoadState> loads_; // by value name
    bool loaded_ = false;
    bool saved_ = false;
    bool discarded_ = false; // the close that follows saves nothing
};

// Removes leading and trailing characters of code 32 and below.
std::string TrimControls(std::string_view text);

} // namespace platform::ui
