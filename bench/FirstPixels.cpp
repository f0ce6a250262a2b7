// first_pixels: times programs' start-up from outside them, as the X server sees it. For each
// start it takes the time from just before the program is spawned to the mapping of its first
// top-level window (MapNotify) and to the first drawing into that window (the first Damage
// report on it: its first pixels), and prints per program, in the order given, the medians and
// the bests of both in milliseconds:
//   NAME MAP_MEDIAN PIXELS_MEDIAN MAP_BEST PIXELS_BEST
// The programs take turns, one start each, so that a machine busy with other work slows them
// alike. Nothing is loaded into the programs: each starts as a user's would.
//   first_pixels RUNS PROGRAM...    (on the display that DISPLAY names, with no window manager)
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kDeadlineMilliseconds = 20000;

long long MonotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Milliseconds(long long from, long long to)
{
    return static_cast<double>(to - from) / 1e6;
}

struct Start {
    double mapped = 0;
    double firstPixels = 0;
};

class Watcher {
public:
    Watcher() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~Watcher() { xcb_disconnect(connection_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // An error text, or empty when the display and its DAMAGE extension are there.
    std::string Open()
    {
        if (xcb_connection_has_error(connection_))
            return "cannot connect to the display";
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            return "the display has no DAMAGE extension";
        damageEvent_ = damage->first_event;
        // The extension answers nothing until the client has said which version it speaks.
        free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // The top-level windows' creation, mapping and destruction.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            free(error);
            return "cannot watch the root window";
        }
        return {};
    }

    // One start; nothing when the program mapped no window or drew nothing into it in time.
    std::optional<Start> TimeOneStart(char* program)
    {
        damages_.clear();
        topLevel_ = XCB_WINDOW_NONE;
        std::optional<Start> result;
        long long mapped = 0;
        const long long start = MonotonicNanoseconds();
        pid_t child = -1;
        char* arguments[] = {program, nullptr};
        if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
            return std::nullopt;
        const long long deadline = start + kDeadlineMilliseconds * 1000000LL;
        while (!result) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(NextEvent(deadline), &free);
            if (!event)
                break;
            const long long now = MonotonicNanoseconds();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Watched from its creation, so that no drawing after its mapping is missed.
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                if (created->parent == root_) {
                    const xcb_damage_damage_t damage = xcb_generate_id(connection_);
                    xcb_damage_create(connection_, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection_);
                    damages_[created->window] = damage;
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (topLevel_ == XCB_WINDOW_NONE && damages_.count(map->window) != 0) {
                    topLevel_ = map->window;
                    mapped = now;
                }
            } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                if (topLevel_ != XCB_WINDOW_NONE && damage->drawable == topLevel_)
                    result = Start {Milliseconds(start, mapped), Milliseconds(start, now)};
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        AwaitDestruction(deadline);
        return result;
    }

private:
    // The next event, waiting for it until the deadline; null at the deadline or when the
    // connection broke.
    xcb_generic_event_t* NextEvent(long long deadline)
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
                return event;
            if (xcb_connection_has_error(connection_))
                return nullptr;
            const long long left = deadline - MonotonicNanoseconds();
            if (left <= 0)
                return nullptr;
            pollfd watched {xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left / 1000000 + 1));
        }
    }

    // The ended program's windows are gone before the next one starts, so that none of their
    // events is taken for the next one's.
    void AwaitDestruction(long long deadline)
    {
        if (topLevel_ == XCB_WINDOW_NONE)
            return;
        while (std::unique_ptr<xcb_generic_event_t, decltype(&free)> event {NextEvent(deadline), &free}) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == topLevel_)
                return;
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    uint8_t damageEvent_ = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
    xcb_window_t topLevel_ = XCB_WINDOW_NONE;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: first_pixels RUNS PROGRAM...\n");
        return 2;
    }
    Watcher watcher;
    if (const std::string error = watcher.Open(); !error.empty()) {
        std::fprintf(stderr, "first_pixels: %s\n", error.c_str());
        return 1;
    }
    const int runs = std::atoi(argv[1]);
    const std::vector<char*> programs(argv + 2, argv + argc);
    // The first start of each fills the caches that every later one finds.
    for (char* program : programs)
        watcher.TimeOneStart(program);
    std::vector<std::vector<double>> mapped(programs.size()), pixels(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<Start> start = watcher.TimeOneStart(programs[p]);
            if (!start) {
                std::fprintf(stderr, "first_pixels: %s showed no window that it drew into\n", programs[p]);
                return 1;
            }
            mapped[p].push_back(start->mapped);
            pixels[p].push_back(start->firstPixels);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p)
        std::printf("%s %.1f %.1f %.1f %.1f\n", BaseName(programs[p]).c_str(), Median(mapped[p]), Median(pixels[p]),
                    Best(mapped[p]), Best(pixels[p]));
    return 0;
}
