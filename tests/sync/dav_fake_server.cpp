/*
 * Listens on a loopback port the kernel picks and serves one connection at a time on a thread of
 * its own. The constructor opens the listener and starts the thread; serve() accepts, and handle()
 * reads one request, records it and sends back what the handler returns. The test's thread reads
 * requests_ under mutex_ and connections_ as an atomic. Waits for connections and for bytes are 50
 * ms polls with a look at stopping_ in between, which lets the destructor join the thread.
 */
#include "tests/sync/dav_fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace testsupport {

std::string FakeDavServer::Request::header(const std::string& name) const
{
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The colon is part of what is compared, so a longer name with the same beginning does not
    // match. The first matching line wins, and its value keeps its case.
    const std::string want = lower(name) + ":";
    size_t at = 0;
    while (at < headers.size()) {
        size_t end = headers.find("\r\n", at);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(at, end - at);
        if (lower(line.substr(0, want.size())) == want) {
            std::string v = line.substr(want.size());
            while (!v.empty() && v.front() == ' ')
                v.erase(v.begin());
            return v;
        }
        at = end + 2;
    }
    return {};
}

FakeDavServer::FakeDavServer(Handler handler) : handler_(std::move(handler))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // a.sin_port is still 0 here, which asks the kernel for a free port; getsockname() then writes
    // the real one into a. If a step fails, port_ stays 0.
    if (listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeDavServer::~FakeDavServer()
{
    stopping_ = true;
    // The thread polls listener_, so the socket is closed only after the join.
    thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

std::string FakeDavServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<FakeDavServer::Request> FakeDavServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string FakeDavServer::Answer(int status, const std::string& body, const std::vector<std::string>& headers)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n";
    for (const std::string& h : headers)
        out += h + "\r\n";
    return out + "\r\n" + body;
}

void FakeDavServer::serve()
{
    while (!stopping_ && listener_ >= 0) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        // Counted before anything is read: a connection that sends no complete request shows up
        // here but not in requests().
        ++connections_;
        handle(client);
        ::close(client);
    }
}

void FakeDavServer::handle(int client)
{
    // One request per connection: the head, then as much body as it announces.
    std::string data;
    char buf[8192];
    auto readMore = [&]() {
        while (!stopping_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0)
                    return false;
                data.append(buf, size_t(n));
                return true;
            }
        }
        return false;
    };
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore())
            return;
    Request r;
    const std::string head = data.substr(0, headEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    r.method = line.substr(0, line.find(' '));
    // For "GET /a HTTP/1.1" the first space is at 3, so the path starts at 4 and runs to the space
    // at 6: "/a".
    const size_t pathStart = line.find(' ') + 1;
    r.path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
    r.headers = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
    // Without a Content-Length header this is strtoul of "", which is 0, and the body stays empty.
    const size_t length = std::strtoul(r.header("Content-Length").c_str(), nullptr, 10);
    while (data.size() - headEnd - 4 < length)
        if (!readMore())
            return;
    r.body = data.substr(headEnd + 4, length);
    {
        // Recorded before the answer goes out, so a client that has its answer finds the request
        // in requests(). The lock ends before the handler runs, so a handler may call requests()
        // itself.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(r);
    }
    const std::string answer = handler_(r);
    if (answer.empty()) {
        // No other connection is accepted meanwhile, as this is the only serving thread.
        while (!stopping_)
            ::poll(nullptr, 0, 50);
        return;
    }
    for (size_t sent = 0; sent < answer.size();) {
        // send() may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a client
        // that has hung up into an error here instead of a SIGPIPE that would end the test
        // program.
        const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
    ::shutdown(client, SHUT_WR);
}

}  // namespace testsupport
