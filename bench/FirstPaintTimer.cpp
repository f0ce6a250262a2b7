// first_paint_timer: starts programs again and again with FirstPaintProbe preloaded and prints,
// for each, the median and the best time from its start to its first whole frame, in milliseconds,
// one line per program in the order given. The programs take turns, one start each, so that
// a machine busy with other work slows them alike.
//   first_paint_timer PROBE RUNS PROGRAM...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One start; the milliseconds to its first paint, or a negative number when it painted none.
double TimeOneStart(const std::string& probe, char* program)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    // Only the write end is the program's: with the read end it would keep its own pipe open.
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> settings = {"LD_PRELOAD=" + probe, "FIRST_PAINT_FD=" + std::to_string(pipeEnds[1])};
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind("LD_PRELOAD=", 0) != 0)
            environment.push_back(*entry);
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);

    const long long start = MonotonicNanoseconds();
    pid_t child = -1;
    char* arguments[] = {program, nullptr};
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    ::close(pipeEnds[1]);
    char text[64] = {};
    const ssize_t got = ::read(pipeEnds[0], text, sizeof text - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got <= 0)
        return -1;
    return static_cast<double>(std::atoll(text) - start) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_paint_timer PROBE RUNS PROGRAM...\n");
        return 2;
    }
    const int runs = std::atoi(argv[2]);
    const std::vector<char*> programs(argv + 3, argv + argc);
    // The first start fills the caches that every later one finds.
    for (char* program : programs)
        TimeOneStart(argv[1], program);
    std::vector<std::vector<double>> times(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double milliseconds = TimeOneStart(argv[1], programs[p]);
            if (milliseconds < 0) {
                std::fprintf(stderr, "first_paint_timer: %s painted nothing\n", programs[p]);
                return 1;
            }
            times[p].push_back(milliseconds);
        }
    }
    for (std::vector<double>& each : times) {
        std::sort(each.begin(), each.end());
        std::printf("%.1f %.1f\n", each[each.size() / 2], each.front());
    }
    return 0;
}
