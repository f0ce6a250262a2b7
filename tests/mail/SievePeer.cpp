#include "tests/mail/SievePeer.h"

#include "tests/support/EventLoop.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <cerrno>

namespace mail::sieve {

testsupport::TempDir* SievePeerTest::folder_ = nullptr;
e2e::TestCertificates* SievePeerTest::certificates_ = nullptr;
std::string SievePeerTest::setupError_;

void SievePeerTest::SetUpTestSuite()
{
    folder_ = new testsupport::TempDir;
    certificates_ = new e2e::TestCertificates;
    setupError_ = certificates_->MakeAuthority(folder_->path());
    if (setupError_.empty())
        setupError_ = certificates_->MakeServer("server", "localhost");
    if (setupError_.empty())
        setupError_ = certificates_->MakeServer("name-only", "localhost", 2, e2e::TestCertificates::Loopback::NotNamed);
}

void SievePeerTest::TearDownTestSuite()
{
    delete certificates_;
    delete folder_;
}

void SievePeerTest::SetUp()
{
    ASSERT_EQ(setupError_, "");
    client.setServer("127.0.0.1");
    client.setPort(listener.Port());
    client.setUserName("user");
    client.setPassword("secret");
    client.setTrustedFingerprint(certificates_->Fingerprint("server"));
    client.OnInfo = [this](platform::component::TComponent*, SieveInfo info, const std::string& text) {
        if (info == SieveInfo::Sending)
            sent.push_back(text);
        else
            events.push_back("info " + std::to_string(static_cast<int>(info)) + " " + text);
    };
    client.OnError = [this](platform::component::TComponent*, SieveError error, const std::string& text) {
        events.push_back("error " + std::to_string(static_cast<int>(error)) + " " + text);
    };
    client.OnDone = [this](platform::component::TComponent*) {
        events.push_back("done");
        ++done;
    };
    client.OnStep = [this](ManageSieve::Step step) { steps.push_back(step); };
}

void SievePeerTest::TearDown()
{
    if (session_)
        SSL_free(session_);
    if (context_)
        SSL_CTX_free(context_);
    if (peer >= 0)
        testsupport::CloseDescriptor(peer);
}

void SievePeerTest::StartBan(const std::vector<std::string>& addresses)
{
    StartSession([&] { client.Ban(addresses); });
}

void SievePeerTest::StartSession(const std::function<void()>& begin)
{
    begin();
    ASSERT_TRUE(testsupport::RunUntil([&] { return client.Connected || done > 0; }));
    peer = listener.Accept();
    ASSERT_GE(peer, 0) << "the client never connected";
}

void SievePeerTest::Flush()
{
    char block[4096];
    BIO* out = SSL_get_wbio(session_);
    for (int count; (count = BIO_read(out, block, sizeof block)) > 0;)
        ASSERT_TRUE(testsupport::WriteAll(peer, std::string(block, static_cast<std::size_t>(count))));
}

void SievePeerTest::Read()
{
    const std::string raw = testsupport::ReadAvailable(peer, &closed_);
    if (!session_) {
        wire_ += raw;
        return;
    }
    BIO_write(SSL_get_rbio(session_), raw.data(), static_cast<int>(raw.size()));
    if (!SSL_is_init_finished(session_))
        SSL_do_handshake(session_);
    char block[4096];
    for (int count; SSL_is_init_finished(session_) && (count = SSL_read(session_, block, sizeof block)) > 0;)
        wire_.append(block, static_cast<std::size_t>(count));
    ERR_clear_error();
    Flush();
}

void SievePeerTest::Reply(const std::string& text)
{
    if (!session_) {
        ASSERT_TRUE(testsupport::WriteAll(peer, text));
        return;
    }
    SSL_write(session_, text.data(), static_cast<int>(text.size()));
    Flush();
}

std::size_t SievePeerTest::Stream(const std::string& unit, std::size_t most)
{
    std::size_t given = 0;
    std::string out; // on the wire, not yet taken by the socket
    bool gone = false;
    testsupport::RunUntil(
        [&] {
            while (!gone) {
                if (out.size() < 65536 && given < most) {
                    const std::string piece = unit.substr(0, most - given);
                    if (session_) {
                        SSL_write(session_, piece.data(), static_cast<int>(piece.size()));
                        char block[16384];
                        BIO* wire = SSL_get_wbio(session_);
                        for (int count; (count = BIO_read(wire, block, sizeof block)) > 0;)
                            out.append(block, static_cast<std::size_t>(count));
                    } else {
                        out += piece;
                    }
                    given += piece.size();
                    continue;
                }
                if (out.empty())
                    return true;
                const ssize_t sent = ::send(peer, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (sent > 0) {
                    out.erase(0, static_cast<std::size_t>(sent));
                    continue;
                }
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return false; // the client's turn to read
                gone = true;
            }
            return true;
        },
        std::chrono::seconds(60));
    return given;
}

std::string SievePeerTest::ClientLine()
{
    for (;;) {
        const std::size_t end = wire_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = wire_.substr(0, end);
            wire_.erase(0, end + 2);
            return line;
        }
        if (closed_)
            return "<closed>";
        if (!testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
            return "<silent>";
        Read();
    }
}

std::string SievePeerTest::ClientBytes(std::size_t count)
{
    while (wire_.size() < count && !closed_) {
        if (!testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
            break;
        Read();
    }
    std::string bytes = wire_.substr(0, count);
    wire_.erase(0, bytes.size());
    return bytes;
}

std::string SievePeerTest::ClientScript(const std::string& command)
{
    const std::string line = ClientLine();
    const std::string head = command + " {";
    if (!line.starts_with(head) || !line.ends_with("+}")) {
        ADD_FAILURE() << "expected " << command << " with a literal, got " << line;
        return {};
    }
    const std::size_t size = std::stoul(line.substr(head.size(), line.size() - head.size() - 2));
    std::string script = ClientBytes(size);
    EXPECT_EQ(ClientLine(), "");
    return script;
}

bool SievePeerTest::StartTls()
{
    // A later session's handshake has a context of its own.
    if (context_)
        SSL_CTX_free(context_);
    context_ = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(context_, certificates_->CertificateFile(certificate).c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, certificates_->KeyFile(certificate).c_str(), SSL_FILETYPE_PEM) != 1)
        return false;
    session_ = SSL_new(context_);
    SSL_set_bio(session_, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(session_);
    // What the client sent in plain text before its ClientHello would be a fault of its own.
    EXPECT_EQ(wire_, "");
    wire_.clear();
    return testsupport::RunUntil([&] {
        if (testsupport::HasDataWaiting(peer))
            Read();
        return SSL_is_init_finished(session_) || closed_;
    }) && SSL_is_init_finished(session_);
}

void SievePeerTest::ReachListScripts(const std::string& sasl, const std::function<void()>& begin)
{
    if (begin)
        StartSession(begin);
    else
        StartBan({"spam@example.org"});
    if (!HasFatalFailure())
        LogIn(sasl);
}

void SievePeerTest::LogIn(const std::string& sasl)
{
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK \"Begin TLS negotiation now.\"\r\n");
    ASSERT_TRUE(StartTls());
    Reply("\"IMPLEMENTATION\" \"Scripted\"\r\n\"SASL\" \"" + sasl + "\"\r\n\"VERSION\" \"1.0\"\r\nOK \"TLS ready\"\r\n");
    // "\0user\0secret" in Base64.
    ASSERT_EQ(ClientLine(), "AUTHENTICATE \"PLAIN\" \"AHVzZXIAc2VjcmV0\"");
    Reply("OK \"Logged in.\"\r\n");
    ASSERT_EQ(ClientLine(), "LISTSCRIPTS");
}

void SievePeerTest::TakeNextConnection()
{
    if (session_)
        SSL_free(session_);
    session_ = nullptr;
    wire_.clear();
    closed_ = false;
    if (peer >= 0)
        testsupport::CloseDescriptor(peer);
    const int before = done;
    testsupport::RunUntil([&] { return done > before && client.Connected; });
    peer = listener.Accept();
}

bool SievePeerTest::WaitForDone()
{
    return testsupport::RunUntil([&] { return done > 0; });
}

void SievePeerTest::TrustTheTestAuthorityAlone()
{
    trustFile_.emplace("SSL_CERT_FILE", certificates_->AuthorityFile());
    trustFolder_.emplace("SSL_CERT_DIR", folder_->path());
    client.setTrustedFingerprint("");
}

std::string SievePeerTest::Fingerprint(const std::string& certificate)
{
    return certificates_->Fingerprint(certificate);
}

std::vector<std::string> SievePeerTest::Errors() const
{
    std::vector<std::string> errors;
    for (const std::string& event : events)
        if (event.starts_with("error "))
            errors.push_back(event);
    return errors;
}

} // namespace mail::sieve
