#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Debian's Postfix as a strict peer: an instance of its own, configured and started by the
// test in a folder of its own, with smtpd on 127.0.0.1 and the checks that careful sites
// switch on, delivering every mailbox of one domain to a Maildir of its own.
namespace e2e {

class PostfixServer {
public:
    static constexpr std::uint16_t kPort = 2525;
    static constexpr const char* kDomain = "example.org";

    // Who writes a delivered message into its mailbox's Maildir: Postfix's own virtual agent,
    // or Dovecot's delivery agent (dovecot-lda, through Postfix's pipe), as a site with
    // Dovecot for its mailboxes has it.
    enum class Delivery { Postfix, Dovecot };

    // Empty when this process may start Postfix; else why it may not (Postfix needs real root:
    // its processes run as its own users).
    static std::string WhyItCannotRun();

    ~PostfixServer();

    // Writes the configuration under `folder` (which must be empty) for the local parts given,
    // starts the instance and waits until smtpd listens. Empty on success, else what went wrong.
    std::string Start(const std::string& folder, const std::vector<std::string>& localParts,
                      Delivery delivery = Delivery::Postfix);
    // Stops the instance and waits until its processes are gone.
    void Stop();

    // The files delivered to a mailbox so far, in no order.
    std::vector<std::string> Delivered(const std::string& localPart) const;
    // Waits until every mailbox holds at least the count given, or a time limit runs out.
    bool WaitForDelivery(const std::vector<std::pair<std::string, std::size_t>>& counts) const;
    // What the instance logged, to explain a failure.
    std::string Log() const;

private:
    std::string folder_;
    bool running_ = false;
};

} // namespace e2e
