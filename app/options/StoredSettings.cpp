#include "app/options/StoredSettings.h"

#include "app/options/ClientSearch.h"
#include "app/options/SieveDialog.h"
#include "app/options/StoredOptions.h"
#include "app/options/SubmissionSettings.h"
#include "platform/ansi/TextCase.h"
#include "platform/error/Error.h"
#include "platform/registry/Registry.h"
#include "platform/ui/FormStorage.h"

#include <algorithm>
#include <optional>

namespace gorvane::options {
namespace {

// One stored option's text as the dialog would load it; nothing when the file has none.
std::optional<std::string> StoredText(const platform::registry::Registry& registry, std::string_view component,
                                      std::string_view property)
{
    const std::string name = std::string(component) + "_" + std::string(property);
    if (!registry.ValueExists(name))
        return std::nullopt;
    try {
        return platform::ui::TrimControls(registry.ReadString(name));
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

class StoredValues {
public:
    explicit StoredValues(const std::shared_ptr<platform::registry::Store>& store) : registry_(store)
    {
        opened_ = registry_.OpenKey(OptionsKey(), false);
    }

    bool Has(std::string_view component) const { return Find(component).has_value(); }

    std::string Text(std::string_view component) const
    {
        if (std::optional<std::string> text = Find(component))
            return *text;
        const StoredOption* option = OptionOf(component);
        return option ? std::string(option->initial) : std::string();
    }

private:
    static const StoredOption* OptionOf(std::string_view component)
    {
        const auto option = std::find_if(kStoredOptions.begin(), kStoredOptions.end(),
                                         [&](const StoredOption& o) { return o.component == component; });
        return option == kStoredOptions.end() ? nullptr : &*option;
    }

    std::optional<std::string> Find(std::string_view component) const
    {
        const StoredOption* option = opened_ ? OptionOf(component) : nullptr;
        if (!option)
            return std::nullopt;
        return StoredText(registry_, option->component, option->property);
    }

    platform::registry::Registry registry_;
    bool opened_ = false;
};

// As the dialog's first start: with nothing stored, the first folder found of each client takes
// the default's place; a Thunderbird folder left empty takes the first account found since.
void TakeFoundFolders(const StoredValues& values, SettingsSnapshot& settings)
{
    const bool nothingStored = std::none_of(kStoredOptions.begin(), kStoredOptions.end(),
                                            [&](const StoredOption& option) { return values.Has(option.component); });
    if (!nothingStored && !settings.ThunderbirdDir.empty())
        return;
    const FoundClients found = SearchClients();
    const auto take = [&](rules::BanClient client, std::string& folder) {
        if (const std::vector<FoundFolder> folders = found.Of(client); !folders.empty())
            folder = folders.front().folder;
    };
    if (nothingStored) {
        take(rules::BanClient::Pegasus, settings.PegasusDir);
        take(rules::BanClient::Eudora, settings.EudoraDir);
        take(rules::BanClient::Netscape, settings.NetscapeDir);
    }
    take(rules::BanClient::Thunderbird, settings.ThunderbirdDir);
}

} // namespace

SettingsSnapshot ReadStoredSettings(const std::shared_ptr<platform::registry::Store>& store)
{
    const StoredValues values(store);
    SettingsSnapshot settings;
    settings.SenderName = values.Text("edName");
    settings.ReturnAddress = values.Text("edRAddress");
    settings.SmtpServer = values.Text("edServer");
    settings.PegasusDir = values.Text("edPegasus");
    settings.EudoraDir = values.Text("edEudora");
    settings.NetscapeDir = values.Text("edNetscape");
    settings.ThunderbirdDir = values.Text("edThunderbird");
    TakeFoundFolders(values, settings);
    settings.NotifyEnabled = platform::ansi::SameText(values.Text("cbNotify"), "True");
    // A store kept before the submission settings existed holds a server on port 25 without TLS.
    const bool legacy = StoredBeforeSubmission(values.Has("edPort"), values.Has("edServer"));
    settings.Security = SecurityFromName(legacy ? std::string(kLegacySecurity) : values.Text("cmbSecurity"));
    settings.SmtpPort = PortFromText(legacy ? std::string(kLegacyPort) : values.Text("edPort"), settings.Security);
    settings.UserName = values.Text("edUser");
    settings.SieveServer = values.Text("edSieveServer");
    settings.SievePort = SievePortFromText(values.Text("edSievePort"));
    settings.SieveSecurity = SecurityFromName(values.Text("cmbSieveSecurity"));
    settings.SieveUser = values.Text("edSieveUser");
    return settings;
}

std::string CertificateValueName(const std::string& server, std::uint16_t port)
{
    return server + ":" + std::to_string(port);
}

std::string TrustedFingerprint(const std::shared_ptr<platform::registry::Store>& store, const std::string& server,
                               std::uint16_t port)
{
    platform::registry::Registry registry(store);
    if (!registry.OpenKey(CertificatesKey(), false))
        return {};
    try {
        return registry.ReadString(CertificateValueName(server, port));
    } catch (const platform::Error&) {
        return {}; // a value of another type trusts nothing
    }
}

} // namespace gorvane::options
