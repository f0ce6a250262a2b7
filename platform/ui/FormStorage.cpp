#include "platform/ui/FormStorage.h"

#include "platform/ansi/TextCase.h"
#include "platform/error/Error.h"
#include "platform/registry/Store.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

#include <QVariant>
#include <algorithm>
#include <utility>

namespace platform::ui {
namespace {

constexpr const char* kFlags = "Flags";
constexpr const char* kShowCmd = "ShowCmd";
constexpr const char* kMinMaxPos = "MinMaxPos";
constexpr const char* kNormPos = "NormPos";

// One stored property of one control, found by its "component.Property" name.
struct StoredProp {
    QObject* object = nullptr;
    QByteArray property; // the Qt property
    std::string valueName;
    QVariant current;    // invalid when there is no such control or property

    bool IsBoolean() const { return current.metaType().id() == QMetaType::Bool; }
    void Set(const QVariant& value) const { object->setProperty(property.constData(), value); }
    // The text it is stored with.
    std::string Text() const
    {
        if (IsBoolean())
            return current.toBool() ? "True" : "False";
        return TrimControls(current.toString().toStdString());
    }
};

StoredProp Find(QObject& form, const std::string& prop)
{
    StoredProp found;
    auto dot = prop.find('.');
    if (dot == std::string::npos || dot + 1 >= prop.size())
        return found;
    std::string component = prop.substr(0, dot);
    std::string property = prop.substr(dot + 1);
    found.valueName = component + "_" + property;
    property = ansi::AsciiLower(property.substr(0, 1)) + property.substr(1);
    found.property = QByteArray::fromStdString(property);
    found.object = form.findChild<QObject*>(QString::fromStdString(component));
    if (found.object)
        found.current = found.object->property(found.property.constData());
    return found;
}

// The registry key the storage names, without its outer backslashes.
std::string KeyPath(const std::string& iniFileName)
{
    std::string key = iniFileName;
    while (!key.empty() && key.front() == '\\')
        key.erase(key.begin());
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

// The box's text for a settings file that was set aside.
std::string SetAsideText(const std::string& path, const registry::UpdateResult& result)
{
    const std::string& file = path;
    const std::string& kept = result.keptAs;
    switch (result.damage) {
    case registry::Damage::UnreadLines:
        return "The settings file " + file + " has lines that could not be read, the first of them line "
            + std::to_string(result.firstUnreadLine) + ". The file has been kept as " + kept
            + ", and the options on those lines were not loaded.";
    case registry::Damage::TooLarge:
        return "The settings file " + file + " is larger than 1 MB, so it is not one this program wrote. It has been kept as "
            + kept + ", and the options start from their first-start values.";
    case registry::Damage::NotSettings:
    case registry::Damage::None:
        break;
    }
    return "The settings file " + file + " could not be read as settings. It has been kept as " + kept
        + ", and the options start from their first-start values.";
}

} // namespace

std::string TrimControls(std::string_view text)
{
    auto printable = [](char c) { return static_cast<unsigned char>(c) > 32; };
    auto first = std::find_if(text.begin(), text.end(), printable);
    auto last = std::find_if(text.rbegin(), text.rend(), printable).base();
    return first < last ? std::string(first, last) : std::string();
}

FormStorage::FormStorage(Dialog* form, std::shared_ptr<registry::Store> store)
    : QObject(form), form_(form), store_(std::move(store))
{
    connect(form, &Dialog::Shown, this, [this] { RunGuarded([this] { Load(); }); });
    connect(form, &Dialog::Closed, this, [this] {
        if (std::exchange(discarded_, false))
            return;
        RunGuarded([this] { Save(); });
    });
    connect(form, &Dialog::Destroying, this, [this] {
        if (!saved_)
            RunGuarded([this] { Save(); });
    });
}

std::shared_ptr<registry::Store> FormStorage::StoreToUse() const
{
    return store_ ? store_ : std::make_shared<registry::Store>();
}

void FormStorage::Load()
{
    // Marked loaded before anything is read, so that a load that stops (a placement value of
    // the wrong type, a file that can't be read now) is still followed by a save: it stores
    // what the user changes and heals what was wrong, and leaves the rest as the file has it.
    loaded_ = true;
    saved_ = false;
    loads_.clear();

    std::shared_ptr<registry::Store> store = StoreToUse();
    registry::StoreContent content = store->Read();
    bool fileRead = content.state != registry::StoreContent::State::Failed;
    std::string key = KeyPath(iniFileName_);
    if (fileRead && content.root.Find(key) == nullptr) {
        // The key is made on opening, as the registry makes it; a failure shows at the save.
        ReportSetAside(store->Update([&key](registry::Key& root) {
            bool made = false;
            root.Make(key, true, &made);
            return made;
        }));
    }
    const registry::Key* section = fileRead ? content.root.Find(key + "\\" + iniSection_) : nullptr;
    try {
        if (fileRead) {
            loads_[kShowCmd].load = ValueLoad::Taken; // written, never read
            LoadPlacement(section);
        }
        for (const std::string& prop : storedProps_)
            LoadProperty(section, fileRead, prop);
    } catch (...) {
        RememberControls();
        throw;
    }
    RememberControls();
    emit LoadEnded();
}

bool FormStorage::Found(const std::string& valueName) const
{
    const auto state = loads_.find(valueName);
    return state != loads_.end() && state->second.found;
}

void FormStorage::LoadPlacement(const registry::Key* section)
{
    placement_ = GetWindowPlacement(*form_, placement_);
    // One placement value's text, empty when it is missing.
    auto text = [&](const char* name) {
        LoadState& state = loads_[name];
        const registry::Value* value = section ? section->FindValue(name) : nullptr;
        if (value == nullptr) {
            state.load = ValueLoad::Taken;
            return std::string();
        }
        try {
            std::string data = registry::StringData(*value, name);
            state.load = ValueLoad::Taken;
            return data;
        } catch (const Error&) {
            state.load = ValueLoad::WrongType;
            throw;
        }
    };
    // Each value goes into the remembered placement as soon as it is read, so that a load
    // stopped by a later one still saves the earlier ones as they were stored.
    int flags = 0;
    if (ParseInteger(text(kFlags), flags))
        placement_.flags = flags;
    std::string minMax = text(kMinMaxPos);
    if (!minMax.empty()) {
        int values[4] = {0, 0, 0, 0};
        ParseFour(minMax, values);
        placement_.minX = values[0];
        placement_.minY = values[1];
        placement_.maxX = values[2];
        placement_.maxY = values[3];
    }
    std::string normal = text(kNormPos);
    if (!normal.empty()) {
        WindowPlacement placement = placement_;
        int values[4] = {placement.left, placement.top, placement.right, placement.bottom};
        ParseFour(normal, values);
        int width = placement.right - placement.left;
        int height = placement.bottom - placement.top;
        bool usable = values[2] > values[0];
        placement.left = values[0];
        placement.top = values[1];
        placement.right = values[0] + width;
        placement.bottom = values[1] + height;
        if (usable)
            ApplyWindowPosition(*form_, placement);
        placement_ = placement;
    }
}

void FormStorage::LoadProperty(const registry::Key* section, bool fileRead, const std::string& prop)
{
    StoredProp stored = Find(*form_, prop);
    if (!stored.current.isValid())
        return;
    LoadState& state = loads_[stored.valueName];
    // What the file holds is unknown: the control keeps what it has.
    if (!fileRead)
        return;
    const registry::Value* value = section ? section->FindValue(stored.valueName) : nullptr;
    state.found = value != nullptr;
    std::string text;
    if (value != nullptr) {
        // A value of another type is skipped; the next one is loaded.
        try {
            text = registry::StringData(*value, stored.valueName);
        } catch (const Error&) {
            state.load = ValueLoad::WrongType;
            return;
        }
    }
    state.load = ValueLoad::Taken;
    if (stored.IsBoolean()) {
        if (value && ansi::SameText(text, "True"))
            stored.Set(true);
        else if (value && ansi::SameText(text, "False"))
            stored.Set(false);
        return;
    }
    if (value == nullptr)
        text = stored.current.toString().toStdString();
    stored.Set(QString::fromStdString(TrimControls(text)));
}

void FormStorage::RememberControls()
{
    for (const std::string& prop : storedProps_) {
        StoredProp stored = Find(*form_, prop);
        if (stored.current.isValid()) {
            loads_[stored.valueName].atLoad = stored.Text();
            loads_[stored.valueName].loaded = stored.current;
        }
    }
}

void FormStorage::Discard()
{
    if (!loaded_)
        return;
    // Twice: a control that follows another when it changes (a port that follows its security)
    // is put back after the one it follows.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& prop : storedProps_) {
            StoredProp stored = Find(*form_, prop);
            const auto state = loads_.find(stored.valueName);
            if (stored.current.isValid() && state != loads_.end() && state->second.loaded.isValid())
                stored.Set(state->second.loaded);
        }
    }
    discarded_ = true;
    saved_ = true;
}

void FormStorage::ReportSetAside(const registry::UpdateResult& result)
{
    if (result.keptAs.empty())
        return;
    ShowMessageBox({form_, SetAsideText(StoreToUse()->Path(), result), "Information", MessageIcon::Information});
}

void FormStorage::Save()
{
    if (!loaded_)
        return;
    placement_ = GetWindowPlacement(*form_, placement_);

    // Each value with whether it may replace what the file holds: a value the load could not
    // take from the file may not, unless the user has changed it since. The window's position
    // after such a load is the centring's, not the user's choice.
    struct Entry {
        std::string name;
        std::string text;
        bool replaces;
    };
    std::vector<Entry> entries;
    auto add = [&](std::string name, std::string text, bool userChangeable) {
        const LoadState& state = loads_[name];
        bool replaces = state.load != ValueLoad::NotRead || (userChangeable && text != state.atLoad);
        entries.push_back({std::move(name), std::move(text), replaces});
    };
    add(kFlags, std::to_string(placement_.flags), false);
    add(kShowCmd, std::to_string(placement_.showCmd), false);
    add(kMinMaxPos, FormatFour(placement_.minX, placement_.minY, placement_.maxX, placement_.maxY), false);
    add(kNormPos, FormatFour(placement_.left, placement_.top, placement_.right, placement_.bottom), false);
    for (const std::string& prop : storedProps_) {
        StoredProp stored = Find(*form_, prop);
        if (stored.current.isValid())
            add(stored.valueName, stored.Text(), true);
    }

    std::string key = KeyPath(iniFileName_);
    std::string sectionPath = key + "\\" + iniSection_;
    std::shared_ptr<registry::Store> store = StoreToUse();
    // All values of one save in one replacement of the file, so that no failure or kill
    // leaves values of two saves side by side.
    registry::UpdateResult result = store->Update([&](registry::Key& root) {
        bool changed = false;
        registry::Key& section = root.Make(sectionPath, true, &changed);
        for (const Entry& entry : entries) {
            if (entry.replaces || section.FindValue(entry.name) == nullptr)
                changed = section.SetValue(entry.name, {registry::kString, entry.text}) || changed;
        }
        return changed;
    });
    ReportSetAside(result);
    if (result.outcome == registry::UpdateResult::Outcome::NotReached)
        throw Error("Failed to create key " + key);
    if (result.outcome == registry::UpdateResult::Outcome::NotWritten)
        throw Error("Failed to set data for '" + entries.front().name + "'");
    saved_ = true;
}

} // namespace platform::ui
