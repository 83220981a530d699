// What a person waits for, measured from outside the program: keys typed into a running
// program through the X server's test extension, and the time until the last drawing they
// cause reaches the server (its Damage reports, watched on the root window), with the CPU
// the program's threads used meanwhile. The program is not changed or told anything.
//
//   screen_latency --pid PID [--cycles N] [--quiet MS] [--warmup N] [--areas] KEY...
//   screen_latency --start [--cycles N] [--quiet MS] [--warmup N] -- COMMAND [ARG...]
//
// One cycle types each KEY in turn (xdotool-like names: "alt+p", "ctrl+z", "shift+Delete",
// "Right", "End"), each after the screen has been still for the quiet time. Prints one line
// per KEY: the median and slowest time to the last screen update, and the median CPU;
// --areas also prints the rectangles each key made the program draw.
// With --start, one cycle starts COMMAND, waits until the screen has been still for the
// quiet time after its first drawing, and ends it (SIGKILL to its process group).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// CPU time of all the process's threads so far, in ms (the scheduler's own nanosecond count).
double cpuMs(int pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    double ns = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream f(dir + "/" + e->d_name + "/schedstat");
        double run = 0;
        if (f >> run)
            ns += run;
    }
    closedir(d);
    return ns / 1e6;
}

struct Key {
    std::string name;
    std::vector<KeyCode> modifiers;
    KeyCode code = 0;
};

bool parseKey(Display* dpy, const std::string& typed, Key& key)
{
    key.name = typed;
    size_t start = 0;
    while (true) {
        const size_t plus = typed.find('+', start);
        const std::string part = typed.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (plus == std::string::npos || plus + 1 == typed.size()) {
            const std::string last = plus == std::string::npos ? part : std::string("plus");
            const KeySym sym = XStringToKeysym(last.c_str());
            if (sym == NoSymbol)
                return false;
            key.code = XKeysymToKeycode(dpy, sym);
            return key.code != 0;
        }
        KeySym mod = NoSymbol;
        if (part == "ctrl")
            mod = XK_Control_L;
        else if (part == "alt")
            mod = XK_Alt_L;
        else if (part == "shift")
            mod = XK_Shift_L;
        else
            return false;
        key.modifiers.push_back(XKeysymToKeycode(dpy, mod));
        start = plus + 1;
    }
}

void type(Display* dpy, const Key& key)
{
    for (KeyCode m : key.modifiers)
        XTestFakeKeyEvent(dpy, m, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key.code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key.code, False, CurrentTime);
    for (auto m = key.modifiers.rbegin(); m != key.modifiers.rend(); ++m)
        XTestFakeKeyEvent(dpy, *m, False, CurrentTime);
    XFlush(dpy);
}

// Reads Damage reports until none came for quietMs (or limitMs passed); answers the time of
// the last one, or nothing.
// With --areas, each drawing's rectangles are printed, to see what a key makes the program draw.
bool printAreas = false;

bool waitForStill(Display* dpy, int damageEvent, double quietMs, double limitMs, Clock::time_point& last)
{
    const auto begin = Clock::now();
    bool any = false;
    auto stillSince = begin;
    while (true) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == damageEvent + XDamageNotify) {
                if (printAreas) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                    std::printf("  %dx%d+%d+%d\n", d.area.width, d.area.height, d.area.x, d.area.y);
                }
                last = Clock::now();
                stillSince = last;
                any = true;
            }
        }
        const auto now = Clock::now();
        const double left = quietMs - msSince(stillSince, now);
        if (left <= 0 || msSince(begin, now) > limitMs)
            return any;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, std::max(1, static_cast<int>(left)));
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int usage()
{
    std::fprintf(stderr, "usage: screen_latency --pid PID [--cycles N] [--quiet MS] [--warmup N] [--areas] KEY...\n"
                         "       screen_latency --start [--cycles N] [--quiet MS] [--warmup N] -- COMMAND [ARG...]\n");
    return 2;
}

void report(const std::string& name, const std::vector<double>& wait, const std::vector<double>& cpu, int unseen,
            int cycles)
{
    const double slowest = wait.empty() ? 0 : *std::max_element(wait.begin(), wait.end());
    std::printf("%-14s to the last screen update: median %7.2f ms, slowest %7.2f ms; CPU median %6.2f ms",
                name.c_str(), median(wait), slowest, median(cpu));
    if (unseen)
        std::printf(" (%d of %d changed nothing on screen)", unseen, cycles);
    std::printf("\n");
}

// Each cycle a fresh start of the command, timed to its last screen update.
int timeStarts(Display* dpy, int damageEvent, char** command, int cycles, int warmup, double quietMs)
{
    std::vector<double> wait, cpu;
    int unseen = 0;
    for (int c = 0; c < warmup + cycles; ++c) {
        Clock::time_point last;
        waitForStill(dpy, damageEvent, quietMs, 10000, last);
        const auto t0 = Clock::now();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("screen_latency: fork");
            return 1;
        }
        if (child == 0) {
            setpgid(0, 0);
            execvp(command[0], command);
            std::perror("screen_latency: exec");
            _exit(127);
        }
        setpgid(child, child);
        // Until the first drawing, then until the screen is still.
        bool drawn = false;
        const auto limit = t0 + std::chrono::seconds(60);
        while (!drawn && Clock::now() < limit) {
            drawn = waitForStill(dpy, damageEvent, quietMs, 1000, last);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "screen_latency: %s ended by itself\n", command[0]);
                return 1;
            }
        }
        kill(-child, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (c < warmup)
            continue;
        if (!drawn) {
            ++unseen;
            continue;
        }
        wait.push_back(msSince(t0, last));
        cpu.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    }
    report("start", wait, cpu, unseen, cycles);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int pid = 0;
    bool start = false;
    char** command = nullptr;
    int cycles = 30;
    int warmup = 2;
    double quietMs = 150;
    std::vector<std::string> keyNames;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pid" && i + 1 < argc)
            pid = std::atoi(argv[++i]);
        else if (a == "--areas")
            printAreas = true;
        else if (a == "--start")
            start = true;
        else if (a == "--" && start && i + 1 < argc) {
            command = argv + i + 1;
            break;
        }
        else if (a == "--cycles" && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else if (a == "--quiet" && i + 1 < argc)
            quietMs = std::atof(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc)
            warmup = std::atoi(argv[++i]);
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            keyNames.push_back(a);
    }
    if ((start ? !command || pid > 0 || !keyNames.empty() : pid <= 0 || keyNames.empty()) || cycles <= 0 || quietMs <= 0)
        return usage();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "screen_latency: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0, ev = 0, err = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError) ||
        !XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
        std::fprintf(stderr, "screen_latency: the X server lacks the Damage or XTEST extension\n");
        return 1;
    }
    if (start) {
        XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
        XSync(dpy, False);
        const int rc = timeStarts(dpy, damageEvent, command, cycles, warmup, quietMs);
        XCloseDisplay(dpy);
        return rc;
    }
    std::vector<Key> keys(keyNames.size());
    for (size_t i = 0; i < keyNames.size(); ++i)
        if (!parseKey(dpy, keyNames[i], keys[i])) {
            std::fprintf(stderr, "screen_latency: unknown key \"%s\"\n", keyNames[i].c_str());
            return 2;
        }
    // Every drawing on the screen, reported rectangle by rectangle.
    XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);

    std::vector<std::vector<double>> wait(keys.size()), cpu(keys.size());
    std::vector<int> unseen(keys.size(), 0);
    for (int c = 0; c < warmup + cycles; ++c)
        for (size_t k = 0; k < keys.size(); ++k) {
            Clock::time_point last;
            waitForStill(dpy, damageEvent, quietMs, 10000, last);
            const double cpu0 = cpuMs(pid);
            if (printAreas)
                std::printf("%s\n", keys[k].name.c_str());
            const auto t0 = Clock::now();
            type(dpy, keys[k]);
            const bool drawn = waitForStill(dpy, damageEvent, quietMs, 10000, last);
            const double cpu1 = cpuMs(pid);
            if (cpu0 < 0 || cpu1 < 0) {
                std::fprintf(stderr, "screen_latency: process %d is gone\n", pid);
                return 1;
            }
            if (c < warmup)
                continue;
            if (!drawn) {
                ++unseen[k];
                continue;
            }
            wait[k].push_back(msSince(t0, last));
            cpu[k].push_back(cpu1 - cpu0);
        }
    for (size_t k = 0; k < keys.size(); ++k)
        report(keys[k].name, wait[k], cpu[k], unseen[k], cycles);
    XCloseDisplay(dpy);
    return 0;
}
