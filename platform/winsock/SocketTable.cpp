#include "platform/winsock/SocketTable.h"

#include "platform/messages/MessageQueue.h"
#include "platform/winsock/StreamSocket.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::winsock {
namespace {

struct Table {
    std::uintptr_t next = 0x100;
    std::unordered_map<std::uintptr_t, std::unique_ptr<StreamSocket>> open;
    std::vector<std::unique_ptr<StreamSocket>> lingering;
    std::vector<StreamSocket*> toFlush;
    int waitHook = 0;
    // The socket looked up last: a long send asks for the same one for every line.
    std::uintptr_t lastHandle = 0;
    StreamSocket* lastSocket = nullptr;
};

Table& TheTable()
{
    static Table table;
    return table;
}

void FlushQueued()
{
    Table& table = TheTable();
    const auto sockets = std::exchange(table.toFlush, {});
    for (StreamSocket* socket : sockets) {
        socket->SetQueuedForFlush(false);
        socket->Flush();
    }
}

void ForgetQueued(StreamSocket* socket)
{
    std::erase(TheTable().toFlush, socket);
    socket->SetQueuedForFlush(false);
}

void EndLingering(StreamSocket* socket)
{
    auto& lingering = TheTable().lingering;
    const auto found = std::find_if(lingering.begin(), lingering.end(),
                                    [socket](const auto& entry) { return entry.get() == socket; });
    if (found != lingering.end())
        lingering.erase(found);
}

} // namespace

std::uintptr_t AddSocket(int descriptor)
{
    Table& table = TheTable();
    if (table.waitHook == 0)
        table.waitHook = platform::messages::AddWaitHook(FlushQueued);
    const std::uintptr_t handle = table.next;
    table.next += 4;
    table.open.emplace(handle, std::make_unique<StreamSocket>(handle, descriptor));
    return handle;
}

StreamSocket* FindSocket(std::uintptr_t handle)
{
    Table& table = TheTable();
    if (handle == table.lastHandle && table.lastSocket != nullptr)
        return table.lastSocket;
    const auto found = table.open.find(handle);
    if (found == table.open.end())
        return nullptr;
    table.lastHandle = handle;
    table.lastSocket = found->second.get();
    return table.lastSocket;
}

bool CloseSocket(std::uintptr_t handle)
{
    Table& table = TheTable();
    const auto found = table.open.find(handle);
    if (found == table.open.end())
        return false;
    std::unique_ptr<StreamSocket> socket = std::move(found->second);
    table.open.erase(found);
    if (table.lastSocket == socket.get())
        table.lastSocket = nullptr;
    ForgetQueued(socket.get());
    socket->Flush();
    if (socket->HasUnwrittenBytes()) {
        StreamSocket* raw = socket.get();
        raw->Linger([raw] { EndLingering(raw); });
        table.lingering.push_back(std::move(socket));
    }
    return true;
}

void QueueForFlush(StreamSocket* socket)
{
    socket->SetQueuedForFlush(true);
    TheTable().toFlush.push_back(socket);
}

void CloseAllSockets()
{
    Table& table = TheTable();
    std::set<std::pair<platform::messages::HWND, platform::messages::UINT>> targets;
    for (const auto& [handle, socket] : table.open)
        if (socket->Window() != 0)
            targets.insert({socket->Window(), socket->MessageNumber()});
    table.toFlush.clear();
    table.lastSocket = nullptr;
    table.open.clear();
    table.lingering.clear();
    platform::messages::DiscardPosted([&](const platform::messages::PostedMessage& message) {
        return targets.contains({message.window, message.message});
    });
}

} // namespace platform::winsock
