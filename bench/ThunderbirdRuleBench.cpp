// bench_thunderbird_rule: adding a filter to Thunderbird's filter file of 100 MB against the
// floor of a plain copy of that file, and the memory that adding one takes against the size of
// the file. Each run is a process of its own (this program started again), so that its peak
// resident memory is its own; the runs take turns, and the medians of their wall times are
// compared:
//   rule   AddThunderbirdRule on an account folder whose msgFilterRules.dat is 100 MB
//   copy   the same file read in 64 KiB pieces into a new file beside it, flushed to disk (the
//          work of a durable copy, without the rule's)
//   cp     coreutils' cp of the file, which flushes nothing (for comparison)
// Peak memory: the rule on a file of 1 MB and on one of 100 MB, and the copy's.
// Usage: bench_thunderbird_rule [RUNS] [MEGABYTES]; the files go in $TMPDIR (/tmp when unset),
// and then in /dev/shm too when that is a file system in memory and $TMPDIR is not.
#include "app/rules/BanAddress.h"
#include "app/rules/ThunderbirdRule.h"
#include "platform/error/Error.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double milliseconds = 0;
    long peakKilobytes = 0;
};

// Starts argv as a process of its own and waits for it: its wall time and peak memory.
Run Measure(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A filter file of `bytes` bytes or a little more, of filters such as Thunderbird writes.
void MakeFilterFile(const std::string& path, std::size_t bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::size_t written = 0;
    written += std::fprintf(file, "version=\"9\"\nlogging=\"no\"\n");
    for (long n = 0; written < bytes; ++n) {
        written += static_cast<std::size_t>(std::fprintf(
            file,
            "name=\"Filter %ld\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Move to folder\"\n"
            "actionValue=\"mailbox://nobody@Local%%20Folders/Lists/list-%ld\"\n"
            "condition=\"OR (subject,contains,list-%ld) OR (to or cc,contains,list-%ld@lists.example.org)\"\n",
            n, n % 300, n, n % 300));
    }
    std::fclose(file);
}

// The floor: the file's bytes into a new file in 64 KiB pieces, flushed to disk.
int PlainCopy(const char* from, const char* to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0)
        return 1;
    static char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0)
            return 1;
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put <= 0)
                return 1;
            done += put;
        }
    }
    return ::fsync(out) == 0 && ::close(out) == 0 && ::close(in) == 0 ? 0 : 1;
}

std::string FileSystemOf(const std::string& folder)
{
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(system.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext4";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    default: return "another file system";
    }
}

int AddRule(const char* folder)
{
    try {
        gorvane::rules::AddThunderbirdRule(
            folder, *gorvane::rules::CheckBan("spam@example.org", gorvane::rules::BanClient::Thunderbird).ban, {});
    } catch (const platform::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// The figures for files in a folder under `base`.
bool BenchIn(const std::string& base, int runs, long megabytes)
{
    std::string work = base + "/thunderbird-bench-XXXXXX";
    if (::mkdtemp(work.data()) == nullptr) {
        std::perror("mkdtemp");
        return false;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string large = work + "/profile/Mail/pop.example.org";
    const std::string small = work + "/profile/Mail/small.example.org";
    fs::create_directories(large);
    fs::create_directories(small);
    const std::string file = large + "/msgFilterRules.dat";
    MakeFilterFile(file, static_cast<std::size_t>(megabytes) * 1000 * 1000);
    MakeFilterFile(small + "/msgFilterRules.dat", 1000 * 1000);
    const std::string copy = large + "/copy";

    std::vector<double> rule, plain, cp;
    long rulePeak = 0, copyPeak = 0, smallPeak = 0;
    for (int i = 0; i < runs; ++i) {
        // Turns in alternating order, so that neither always runs on a warmer cache.
        const bool ruleFirst = i % 2 == 0;
        if (ruleFirst) {
            const Run r = Measure({self, "--rule", large});
            rule.push_back(r.milliseconds);
            rulePeak = std::max(rulePeak, r.peakKilobytes);
        }
        const Run c = Measure({self, "--copy", file, copy});
        plain.push_back(c.milliseconds);
        copyPeak = std::max(copyPeak, c.peakKilobytes);
        fs::remove(copy);
        cp.push_back(Measure({"cp", file, copy}).milliseconds);
        fs::remove(copy);
        if (!ruleFirst) {
            const Run r = Measure({self, "--rule", large});
            rule.push_back(r.milliseconds);
            rulePeak = std::max(rulePeak, r.peakKilobytes);
        }
        smallPeak = std::max(smallPeak, Measure({self, "--rule", small}).peakKilobytes);
    }
    const double ruleMs = Median(rule), plainMs = Median(plain), cpMs = Median(cp);
    std::printf("files in %s (%s):\n", base.c_str(), FileSystemOf(base).c_str());
    std::printf("rule on a %ld MB filter file (%ju bytes): %.1f ms; plain copy with flush %.1f ms, ratio %.2f "
                "(goal at most 2.00); cp without flush %.1f ms, ratio %.2f\n",
                megabytes, static_cast<std::uintmax_t>(fs::file_size(file)), ruleMs, plainMs, ruleMs / plainMs, cpMs,
                ruleMs / cpMs);
    std::printf("peak memory: rule %ld kB on 1 MB, %ld kB on %ld MB (grows %ld kB); plain copy %ld kB\n", smallPeak,
                rulePeak, megabytes, rulePeak - smallPeak, copyPeak);
    fs::remove_all(work);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--copy") == 0)
        return PlainCopy(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--rule") == 0)
        return AddRule(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const long megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::printf("machine: %ld cores; medians of %d runs in alternating order\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                runs);
    if (!BenchIn(base, runs, megabytes))
        return 1;
    // In memory as well, where no disk's flush hides the work of the copy itself.
    if (FileSystemOf(base) != "tmpfs" && FileSystemOf("/dev/shm") == "tmpfs" && !BenchIn("/dev/shm", runs, megabytes))
        return 1;
    return 0;
}

