#include "platform/ui/FormStorage.h"

#include "platform/ansi/Ansi.h"
#include "platform/ansi/AnsiCase.h"
#include "platform/error/Error.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"

#include <QVariant>
#include <algorithm>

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
    property[0] = ansi::ToLower(property[0]);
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
    connect(form, &Dialog::Closed, this, [this] { RunGuarded([this] { Save(); }); });
    connect(form, &Dialog::Destroying, this, [this] {
        if (!saved_)
            RunGuarded([this] { Save(); });
    });
}

void FormStorage::Load()
{
    registry::Registry registry(store_);
    // A store that can't be reached leaves the controls as they are.
    if (!registry.OpenKey("\\" + KeyPath(iniFileName_), true))
        return;
    // Marked loaded before anything is read, so that a load stopped by a damaged placement
    // value is still followed by a save, which stores good values in its place.
    loaded_ = true;
    saved_ = false;
    bool stored = registry.OpenKey(iniSection_, false);
    if (stored)
        LoadPlacement(registry);
    for (const std::string& prop : storedProps_)
        LoadProperty(stored ? &registry : nullptr, prop);
}

void FormStorage::LoadPlacement(registry::Registry& registry)
{
    WindowPlacement placement = GetWindowPlacement(*form_, placement_);
    if (registry.ValueExists(kFlags)) {
        int flags = 0;
        if (ParseInteger(registry.ReadString(kFlags), flags))
            placement.flags = flags;
    }
    std::string minMax = registry.ReadString(kMinMaxPos);
    if (!minMax.empty()) {
        int values[4] = {0, 0, 0, 0};
        ParseFour(minMax, values);
        placement.minX = values[0];
        placement.minY = values[1];
        placement.maxX = values[2];
        placement.maxY = values[3];
    }
    std::string normal = registry.ReadString(kNormPos);
    if (!normal.empty()) {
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
    }
    placement_ = placement;
}

void FormStorage::LoadProperty(registry::Registry* registry, const std::string& prop)
{
    StoredProp stored = Find(*form_, prop);
    if (!stored.current.isValid())
        return;
    // A value that can't be read is skipped; the next one is loaded.
    std::string text;
    bool present = false;
    try {
        present = registry && registry->ValueExists(stored.valueName);
        if (present)
            text = registry->ReadString(stored.valueName);
    } catch (const Error&) {
        return;
    }
    if (stored.IsBoolean()) {
        if (present && ansi::SameText(text, "True"))
            stored.Set(true);
        else if (present && ansi::SameText(text, "False"))
            stored.Set(false);
        return;
    }
    if (!present)
        text = ansi::FromQString(stored.current.toString());
    stored.Set(ansi::ToQString(TrimControls(text)));
}

void FormStorage::Save()
{
    if (!loaded_)
        return;
    registry::Registry registry(store_);
    std::string key = KeyPath(iniFileName_);
    if (!registry.OpenKey("\\" + key, true))
        throw Error("Failed to create key " + key);
    registry.CreateKey(iniSection_);
    if (!registry.OpenKey(iniSection_, false))
        throw Error("Failed to create key " + iniSection_);

    placement_ = GetWindowPlacement(*form_, placement_);
    registry.WriteString(kFlags, std::to_string(placement_.flags));
    registry.WriteString(kShowCmd, std::to_string(placement_.showCmd));
    registry.WriteString(kMinMaxPos, FormatFour(placement_.minX, placement_.minY, placement_.maxX, placement_.maxY));
    registry.WriteString(kNormPos, FormatFour(placement_.left, placement_.top, placement_.right, placement_.bottom));
    for (const std::string& prop : storedProps_)
        SaveProperty(registry, prop);
    saved_ = true;
}

void FormStorage::SaveProperty(registry::Registry& registry, const std::string& prop)
{
    StoredProp stored = Find(*form_, prop);
    if (!stored.current.isValid())
        return;
    if (stored.IsBoolean())
        registry.WriteString(stored.valueName, stored.current.toBool() ? "True" : "False");
    else
        registry.WriteString(stored.valueName, TrimControls(ansi::FromQString(stored.current.toString())));
}

} // namespace platform::ui
