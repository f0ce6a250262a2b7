#include "platform/messages/DescriptorWatch.h"

#include "platform/messages/Delivery.h"

#include <map>
#include <memory>
#include <utility>

namespace platform::messages {
namespace {

struct Watch {
    int descriptor;
    DescriptorWatch::Kind kind;
    bool enabled;
    // Shared, so that a callback that destroys its own watch outlives that call.
    std::shared_ptr<std::function<void()>> callback;
};

// User-interface thread only, as the watches are.
struct WatchTable {
    int nextId = 1;
    std::map<int, Watch> watches;
};

WatchTable& Table()
{
    static WatchTable table;
    return table;
}

} // namespace

namespace delivery {

std::vector<WatchedDescriptor> Watches()
{
    std::vector<WatchedDescriptor> watches;
    for (const auto& [id, watch] : Table().watches)
        watches.push_back({id, watch.descriptor, watch.kind, watch.enabled});
    return watches;
}

void RunWatch(int id)
{
    const auto& watches = Table().watches;
    const auto found = watches.find(id);
    if (found == watches.end() || !found->second.enabled)
        return;
    const std::shared_ptr<std::function<void()>> callback = found->second.callback;
    (*callback)();
}

} // namespace delivery

DescriptorWatch::DescriptorWatch(int descriptor, Kind kind, std::function<void()> callback)
    : id_(Table().nextId++)
{
    Table().watches.emplace(id_, Watch{descriptor, kind, true,
                                       std::make_shared<std::function<void()>>(std::move(callback))});
    delivery::Driver().WatchesChanged();
}

DescriptorWatch::~DescriptorWatch()
{
    Table().watches.erase(id_);
    delivery::Driver().WatchesChanged();
}

void DescriptorWatch::SetEnabled(bool enabled)
{
    Watch& watch = Table().watches.at(id_);
    if (watch.enabled == enabled)
        return;
    watch.enabled = enabled;
    delivery::Driver().WatchesChanged();
}

bool DescriptorWatch::IsEnabled() const
{
    return Table().watches.at(id_).enabled;
}

} // namespace platform::messages
