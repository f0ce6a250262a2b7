#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QProcess>

#include <cstdint>
#include <string>

// Debian's Thunderbird as a real mail client: headless, on a profile of the test's own with one
// IMAP account on 127.0.0.1, driven through Marionette by thunderbird_session.py, which also
// quits it and reaps what it leaves behind.
namespace e2e {

class ThunderbirdSession {
public:
    // Empty when Thunderbird can run here; else why it cannot.
    static std::string WhyItCannotRun();

    // A profile in `folder` (which must not exist yet), with a home of its own beside it, for
    // `user` (whose password the first run's script keeps) on port `port` of 127.0.0.1.
    ThunderbirdSession(const std::string& folder, const std::string& user, std::uint16_t port);
    ~ThunderbirdSession();

    // The folder that Thunderbird keeps the account in, and so its filters.
    std::string AccountFolder() const { return profile_ + "/ImapMail/127.0.0.1"; }
    std::string Home() const { return folder_ + "/home"; }

    // Starts Thunderbird and waits until it takes scripts. With `fetchAtStart` it logs in to the
    // account and fetches new mail as it starts, as a user's Thunderbird does; without, it
    // stays away from the server until a script asks. Empty on success, else what went wrong.
    std::string Start(bool fetchAtStart);
    // Runs one of this folder's scripts (thunderbird_*.js) in Thunderbird with `arguments` and
    // gives its result; `error` says why there is none.
    QJsonValue Run(const std::string& script, std::string& error, const QJsonArray& arguments = {});
    // Quits Thunderbird. Empty when it ended of itself, else what went wrong.
    std::string Quit();

    // The end of what Thunderbird printed, for a failure's message.
    std::string Log() const;

private:
    void WritePrefs(bool fetchAtStart) const;

    std::string folder_;
    std::string profile_;
    std::string user_;
    std::uint16_t port_;
    QProcess driver_;
};

} // namespace e2e
