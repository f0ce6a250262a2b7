// smtp_sink: an SMTP server on 127.0.0.1 that accepts every command and throws the message
// data away as fast as it can read it, so that a benchmark measures the client alone. It
// prints the port it listens on, then serves one connection after another until it is
// killed. With --save FILE it writes the data of the first message to FILE, without the
// terminating ".", the way the client put it on the wire. With --rate BYTES it reads at most
// that many bytes a second, as a slow receiver would. With --tls CERT.pem it speaks TLS from the
// first byte (CERT.pem holds the key after the certificate chain); with --starttls CERT.pem it
// offers STARTTLS instead.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool WriteAll(int descriptor, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t count = ::send(descriptor, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

class Connection {
public:
    Connection(int descriptor, long rate) : descriptor_(descriptor), rate_(rate) {}
    ~Connection() { SSL_free(tls_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Speaks TLS from here on; false when the handshake failed. Whatever the client sent
    // after its command is part of that handshake, never a command.
    bool StartTls(SSL_CTX* context)
    {
        buffer_.clear();
        tls_ = SSL_new(context);
        if (tls_ == nullptr || SSL_set_fd(tls_, descriptor_) != 1 || SSL_accept(tls_) != 1) {
            ERR_clear_error();
            return false;
        }
        return true;
    }

    bool Write(const std::string& text)
    {
        if (tls_ == nullptr)
            return WriteAll(descriptor_, text);
        std::size_t written = 0;
        return text.empty() || SSL_write_ex(tls_, text.data(), text.size(), &written) == 1;
    }

    // Reads until a whole line is buffered; false when the client has gone.
    bool ReadLine(std::string& line)
    {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            if (!Fill())
                return false;
        }
    }

    // Reads the message data up to CR LF "." CR LF, holding back only the last few bytes (a
    // terminator may begin there); `save`, when given, gets the data without the ".".
    bool ReadData(std::ofstream* save)
    {
        static const std::string kEnd = "\r\n.\r\n";
        std::string pending = std::move(buffer_);
        buffer_.clear();
        for (;;) {
            const std::size_t end = pending.find(kEnd);
            if (end != std::string::npos) {
                if (save != nullptr)
                    save->write(pending.data(), static_cast<std::streamsize>(end + 2));
                buffer_ = pending.substr(end + kEnd.size());
                return true;
            }
            if (pending.size() > kEnd.size()) {
                const std::size_t done = pending.size() - (kEnd.size() - 1);
                if (save != nullptr)
                    save->write(pending.data(), static_cast<std::streamsize>(done));
                pending.erase(0, done);
            }
            if (!Fill())
                return false;
            pending += buffer_;
            buffer_.clear();
        }
    }

private:
    bool Fill()
    {
        char chunk[1 << 16];
        // A slow receiver takes a tenth of a second's worth at a time, then waits its turn.
        const std::size_t most = rate_ > 0 ? std::min<std::size_t>(sizeof chunk, static_cast<std::size_t>(rate_ / 10) + 1)
                                           : sizeof chunk;
        ssize_t count = 0;
        if (tls_ != nullptr) {
            std::size_t read = 0;
            count = SSL_read_ex(tls_, chunk, most, &read) == 1 ? static_cast<ssize_t>(read) : -1;
        } else {
            count = ::recv(descriptor_, chunk, most, 0);
        }
        if (count <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(count));
        if (rate_ > 0) {
            received_ += count;
            const auto due = start_ + std::chrono::microseconds(received_ * 1000000 / rate_);
            std::this_thread::sleep_until(due);
        }
        return true;
    }

    int descriptor_;
    long rate_;
    long long received_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::string buffer_;
    SSL* tls_ = nullptr;
};

struct Tls {
    SSL_CTX* context = nullptr;
    bool implicit = false;
};

void Serve(int descriptor, std::ofstream* save, long rate, const Tls& tls)
{
    Connection connection(descriptor, rate);
    if (tls.implicit && !connection.StartTls(tls.context))
        return;
    if (!connection.Write("220 sink ready\r\n"))
        return;
    bool offerTls = tls.context != nullptr && !tls.implicit;
    std::string line;
    while (connection.ReadLine(line)) {
        std::string upper = line.substr(0, 8);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.starts_with("DATA")) {
            if (!connection.Write("354 go ahead\r\n") || !connection.ReadData(save))
                return;
            connection.Write("250 taken\r\n");
        } else if (upper.starts_with("QUIT")) {
            connection.Write("221 bye\r\n");
            return;
        } else if (upper.starts_with("EHLO") && offerTls) {
            if (!connection.Write("250-sink\r\n250 STARTTLS\r\n"))
                return;
        } else if (upper == "STARTTLS" && offerTls) {
            offerTls = false;
            if (!connection.Write("220 go ahead\r\n") || !connection.StartTls(tls.context))
                return;
        } else if (!connection.Write("250 ok\r\n")) {
            return;
        }
    }
}

// A server context with the certificate chain and the key from one PEM file.
SSL_CTX* ServerContext(const char* path)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, path) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, path, SSL_FILETYPE_PEM) != 1) {
        std::fprintf(stderr, "smtp_sink: cannot use %s as a certificate and its key\n", path);
        std::exit(1);
    }
    return context;
}

} // namespace

int main(int argc, char** argv)
{
    std::ofstream save;
    long rate = 0;
    Tls tls;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--save") == 0) {
            save.open(argv[i + 1], std::ios::binary);
        } else if (std::strcmp(argv[i], "--rate") == 0) {
            rate = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--tls") == 0 || std::strcmp(argv[i], "--starttls") == 0) {
            tls.context = ServerContext(argv[i + 1]);
            tls.implicit = std::strcmp(argv[i], "--tls") == 0;
        }
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("smtp_sink");
        return 1;
    }
    // A client that goes in the middle of a TLS record must not end the sink.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Replies go out as they are written: a reply held back for the client's delayed
        // acknowledgement would time the two machines' timers, not the client.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Serve(client, save.is_open() ? &save : nullptr, rate, tls);
        ::close(client);
        if (save.is_open())
            save.close();
    }
}
