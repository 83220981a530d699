// An HTTP server on 127.0.0.1 that answers each request with the bytes a test gives: for
// answers no real server sends (malformed XML, a stalled answer, a Digest challenge).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeDavServer {
public:
    struct Request {
        std::string method, path, headers, body;   // headers: the raw header lines
        std::string header(const std::string& name) const;   // case-insensitive, "" when absent
    };
    // The whole answer (status line, headers, body); an empty one holds the connection open
    // without answering until the server stops.
    using Handler = std::function<std::string(const Request&)>;

    explicit FakeDavServer(Handler handler);
    ~FakeDavServer();
    FakeDavServer(const FakeDavServer&) = delete;
    FakeDavServer& operator=(const FakeDavServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    int connections() const { return connections_; }
    std::vector<Request> requests() const;

    // A complete answer: status line, Content-Length, Connection: close, the extra header lines.
    static std::string Answer(int status, const std::string& body, const std::vector<std::string>& headers = {});

private:
    void serve();
    void handle(int client);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace testsupport
