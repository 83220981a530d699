/*
 * Runs a Radicale process for a test and talks to it through command-line tools. start() prepares
 * certificates, users and config on the first call, then launch() forks the server and waits until
 * its port accepts connections; stop() ends it. pid_ tells whether there is a process to stop, and
 * port_ being 0 marks a server never launched. request() has RunTool() run curl, which leaves the
 * answer in files under dir_ that are then read back. Those file names are fixed, so requests on
 * one object must not overlap.
 */
#include "tests/sync/radicale_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Something accepting on the port is the sign launch() waits for; no HTTP is spoken.
bool CanConnect(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// lowerName must be given in lower case, since only the names in the text are lowered. There is no
// break after a match: curl writes the head of each response it receives into the one file, and
// the last value is the one that belongs to the final answer.
std::string HeaderValue(const std::string& headers, const std::string& lowerName)
{
    std::istringstream in(headers);
    std::string line, value;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != lowerName)
            continue;
        value = line.substr(colon + 1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.erase(value.begin());
        // getline() cuts at the newline only, so the carriage return of each header line is still
        // there and goes here.
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
    }
    return value;
}

}  // namespace

// The child gets one pipe as stdin and another as stdout. A program that cannot be executed ends
// as status 127 from the child's _exit(); -1 stands for a failed pipe or fork, or an end by
// signal.
int RunTool(const std::vector<std::string>& argv, std::string* out, const std::string& input)
{
    int in[2], outp[2];
    if (::pipe(in) != 0)
        return -1;
    if (::pipe(outp) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(outp[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);   // the tools' chatter; failures show in their exit status
        ::close(in[0]); ::close(in[1]); ::close(outp[0]); ::close(outp[1]);
        // execvp() wants a null-terminated array of non-const pointers but does not change the
        // strings. They point into the child's own copy of argv.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(outp[1]);
    // The child's two ends are closed already, so only the parent's two are left to close.
    if (pid < 0) {
        ::close(in[1]);
        ::close(outp[0]);
        return -1;
    }
    // Inputs are small (a password): written whole before the output is read.
    signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, which stays so for the whole process, writing to a tool that has
    // already exited gives an error instead of ending the test program. Closing in[1] afterwards
    // is what tells the tool its input is over.
    if (!input.empty()) {
        const ssize_t written = ::write(in[1], input.data(), input.size());
        (void)written;   // a tool that did not read its input fails on its own
    }
    ::close(in[1]);
    std::string got;
    char buf[4096];
    // Reads until every writing end is closed, which is why the parent gave up its own outp[1]
    // above. This has to come before waitpid(): a tool with more output than the pipe holds would
    // block and never exit.
    for (ssize_t n; (n = ::read(outp[0], buf, sizeof buf)) > 0;)
        got.append(buf, size_t(n));
    ::close(outp[0]);
    if (out)
        *out = got;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Binds to port 0, so the kernel chooses, and reads the number back. The port is released on
// return, so it is not reserved for the caller; 0 means failure.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

RadicaleServer::RadicaleServer(Options options) : options_(std::move(options))
{
    storage_ = dir_.file("collections");
    config_ = dir_.file("config");
}

// Runs before the members are destroyed, so the server has ended by the time dir_ goes.
RadicaleServer::~RadicaleServer() { stop(); }

std::string RadicaleServer::url() const
{
    return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string RadicaleServer::userUrl() const { return url() + options_.user + "/"; }

std::string RadicaleServer::collectionUrl(const std::string& name) const { return userUrl() + name + "/"; }

dav::Account RadicaleServer::account() const
{
    dav::Account a;
    a.server = url();
    a.user = options_.user;
    a.password = options_.password;
    // Empty without tls, and with tls until start() has made the certificates.
    a.caFile = caFile_;
    a.timeoutSeconds = 120;   // Radicale takes long over its first listing of a large collection
    return a;
}

bool RadicaleServer::makeCertificates(std::string* why)
{
    // A CA of the test, and a server certificate it signs for 127.0.0.1.
    const std::string ca = dir_.file("ca.pem"), caKey = dir_.file("ca.key");
    const std::string cert = dir_.file("server.pem"), key = dir_.file("server.key"), csr = dir_.file("server.csr");
    const std::string ext = dir_.file("server.ext");
    WriteText(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // The order matters: the third step signs the request of the second with the CA key of the
    // first, and reads the extensions written above. -nodes leaves the keys unencrypted, so
    // nothing asks for a passphrase. The arguments reach openssl without a shell, so blanks in
    // them need no quoting.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         caKey, "-out", ca, "-days", "2", "-subj", "/CN=PM Tessary test CA", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
         csr, "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert, "-days", "2",
         "-extfile", ext},
    };
    for (const auto& step : steps) {
        std::string ignored;
        // step[1] is the openssl subcommand, "req" or "x509", which tells the steps apart in the
        // message.
        if (RunTool(step, &ignored) != 0) {
            *why = "openssl could not make the test certificates (" + step[1] + ")";
            return false;
        }
    }
    std::string out;
    if (RunTool({"openssl", "x509", "-in", cert, "-noout", "-fingerprint", "-sha256"}, &out) != 0 ||
        out.find('=') == std::string::npos) {
        *why = "openssl could not show the certificate's fingerprint";
        return false;
    }
    // The tool prints a label, an equals sign and the colon-separated hex; the part after the sign
    // is kept, without its newline.
    fingerprint_ = out.substr(out.find('=') + 1);
    while (!fingerprint_.empty() && std::isspace(static_cast<unsigned char>(fingerprint_.back())))
        fingerprint_.pop_back();
    // Set only once everything has worked; request() passes --cacert whenever this is not empty.
    caFile_ = ca;
    return true;
}

// Takes port_ as it is now, so it must run again whenever the port changes. The certificate and
// key names must match those in makeCertificates(), and the users file is the one start() writes.
void RadicaleServer::writeConfig()
{
    std::string config = "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) + "\n";
    if (options_.tls)
        config += "ssl = True\ncertificate = " + dir_.file("server.pem") + "\nkey = " + dir_.file("server.key") + "\n";
    config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir_.file("users") +
              "\nhtpasswd_encryption = plain\ndelay = 0\n"
              "[rights]\ntype = owner_only\n"
              "[storage]\nfilesystem_folder = " + storage_ + "\n"
              "[web]\ntype = none\n"
              "[logging]\nlevel = warning\nmask_passwords = True\n";
    WriteText(config_, config);
}

bool RadicaleServer::start(std::string* why)
{
    if (running())
        return true;
    if (dir_.path().empty()) {
        *why = "no temporary folder";
        return false;
    }
    // "command" is built into the shell, hence sh. Asking first gives a clear message; otherwise
    // each launch would just end with status 127.
    if (RunTool({"sh", "-c", "command -v radicale >/dev/null"}) != 0) {
        *why = "no radicale (Debian: radicale)";
        return false;
    }
    // Only the first start picks a port and writes the files. Later ones reuse the port,
    // certificates and config, so URLs and the CA a test already holds stay valid.
    const bool first = port_ == 0;
    if (first) {
        if (options_.tls && !makeCertificates(why))
            return false;
        WriteText(dir_.file("users"), options_.user + ":" + options_.password + "\n");
    }
    // A free port can be taken by another test between the look and Radicale's bind: a first
    // start tries another one then.
    for (int attempt = 0; attempt < (first ? 5 : 1); ++attempt) {
        if (first) {
            port_ = FreePort();
            writeConfig();
        }
        // Each failed attempt overwrites *why, so the caller sees the reason for the last one.
        if (launch(why))
            return true;
    }
    return false;
}

bool RadicaleServer::launch(std::string* why)
{
    const std::string log = dir_.file("radicale.log");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // a test that dies takes its server along
        // Truncated at each launch, so the log quoted in an error belongs to this process alone.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        ::execlp("radicale", "radicale", "--config", config_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        *why = "could not start radicale";
        return false;
    }
    pid_ = pid;
    // Up to 20 seconds, by the steady clock so that a change of the system time does not matter.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); std::chrono::steady_clock::now() < until;) {
        int status = 0;
        // Looked at before the port: if Radicale has ended because another process holds the port,
        // that process would accept the connection. waitpid() has also reaped the child, so pid_
        // is cleared and stop() cannot signal a number that may be reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *why = "radicale ended at once: " + ReadText(log);
            return false;
        }
        if (CanConnect(port_))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Stopped before the log is read, so the message includes what Radicale writes while ending.
    stop();
    *why = "radicale did not come up on port " + std::to_string(port_) + ": " + ReadText(log);
    return false;
}

void RadicaleServer::stop()
{
    // The guard is essential: kill() with -1 would signal every process the user may signal. It
    // also makes a second stop() harmless, such as the destructor's.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // 200 looks 25 ms apart give Radicale about 5 seconds to end by itself; then SIGKILL follows,
    // and a blocking wait so that no zombie is left.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

RadicaleServer::Reply RadicaleServer::request(const std::string& method, const std::string& path, const std::string& body,
                                              const std::vector<std::string>& headers, const std::string& contentType) const
{
    const std::string bodyFile = dir_.file("request.body"), answer = dir_.file("answer.body"),
                      answerHeaders = dir_.file("answer.headers");
    // The body goes to one file and the headers to another, so stdout holds nothing but the status
    // from -w. The empty "Expect:" header stops curl from asking for a 100 Continue before larger
    // bodies.
    std::vector<std::string> argv = {"curl", "-sS", "-o", answer, "-D", answerHeaders, "-w", "%{http_code}", "-X", method,
                                     "-u", options_.user + ":" + options_.password, "-H", "Expect:"};
    if (!caFile_.empty()) {
        argv.push_back("--cacert");
        argv.push_back(caFile_);
    }
    for (const std::string& h : headers) {
        argv.push_back("-H");
        argv.push_back(h);
    }
    if (!contentType.empty()) {
        argv.push_back("-H");
        argv.push_back("Content-Type: " + contentType);
    }
    // A PUT sends a body even when it is empty, so an empty resource can be stored. The bytes go
    // through a file because a large address book would not fit on a command line, and
    // --data-binary keeps line breaks that plain --data would strip.
    if (!body.empty() || method == "PUT") {
        WriteText(bodyFile, body);
        argv.push_back("--data-binary");
        argv.push_back("@" + bodyFile);
    }
    argv.push_back(path.find("://") != std::string::npos ? path : url() + path.substr(path.front() == '/' ? 1 : 0));
    std::string code;
    Reply r;
    // Only a failure of curl itself ends here, with status 0. Without --fail, an HTTP error such
    // as 404 is a normal reply with its code and body.
    if (RunTool(argv, &code) != 0)
        return r;
    r.status = std::atoi(code.c_str());
    r.body = ReadText(answer);
    const std::string h = ReadText(answerHeaders);
    r.etag = HeaderValue(h, "etag");
    r.location = HeaderValue(h, "location");
    return r;
}

RadicaleServer::Reply RadicaleServer::put(const std::string& path, const std::string& bytes, const std::string& contentType) const
{
    return request("PUT", path, bytes, {}, contentType);
}

// An extended MKCOL, whose resourcetype makes the collection an address book. displayName goes
// into the XML as it is, so it must be escaped already. Any status but 201 gives false.
bool RadicaleServer::makeAddressBook(const std::string& name, const std::string& displayName) const
{
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:mkcol xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
        "<d:resourcetype><d:collection/><card:addressbook/></d:resourcetype><d:displayname>" + displayName +
        "</d:displayname></d:prop></d:set></d:mkcol>";
    return request("MKCOL", collectionUrl(name), body, {}, "application/xml; charset=utf-8").status == 201;
}

// MKCALENDAR itself says what is made, so no resourcetype is sent. Each component becomes one
// c:comp element: {"VTODO"} makes a calendar for tasks only. As in makeAddressBook(), the texts
// are inserted unescaped.
bool RadicaleServer::makeCalendar(const std::string& name, const std::string& displayName,
                                  const std::vector<std::string>& components) const
{
    std::string comps;
    for (const std::string& c : components)
        comps += "<c:comp name=\"" + c + "\"/>";
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:displayname>" +
        displayName + "</d:displayname><c:supported-calendar-component-set>" + comps +
        "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    return request("MKCALENDAR", collectionUrl(name), body, {}, "application/xml; charset=utf-8").status == 201;
}

}  // namespace testsupport
