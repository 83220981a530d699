// A second (and third) process for the clipboard tests, run on a real X display.
//   clipboard_peer qt-text <utf-8 hex>          sets plain text through Qt, as any other program
//   clipboard_peer set <format name> <hex>      sets a private format through the clipboard API
//   clipboard_peer set-text <hex>               sets CF_TEXT through the clipboard API
//   clipboard_peer read <format name>...        adds the names (after others, so its atoms differ
//                                               from the setter's), prints every format offered
//   clipboard_peer qt-read                      prints the plain text Qt sees
// The setting roles print "ready" and serve the clipboard until their input closes. Each
// format read is printed as "format <size> <hex> <name>", the name "CF_TEXT" for text.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/pmclip.h"
#include "platform/pmdos.h"

namespace {

const HAB kHab = 1;

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

bool setBlock(ULONG fmt, const QByteArray& bytes)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes.size()),
                          PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) != NO_ERROR)
        return false;
    std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!WinOpenClipbrd(kHab))
        return false;
    const BOOL ok = WinSetClipbrdData(kHab, p, fmt, CFI_POINTER);
    WinCloseClipbrd(kHab);
    return ok;
}

// Serves the clipboard until the test closes our input (or a minute passed, so that a
// test that died leaves nothing running).
int serve(QGuiApplication& app)
{
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QGuiApplication::quit);
    return app.exec();
}

int readAll(int argc, char** argv)
{
    const HATOMTBL table = WinQuerySystemAtomTable();
    WinAddAtom(table, "peer: an atom of its own first");
    WinAddAtom(table, "peer: and another");
    for (int i = 2; i < argc; ++i)
        WinAddAtom(table, argv[i]);
    if (!WinOpenClipbrd(kHab))
        return 2;
    int guard = 0;
    for (ULONG fmt = WinEnumClipbrdFmts(kHab, 0); fmt != 0 && guard < 100; fmt = WinEnumClipbrdFmts(kHab, fmt), ++guard) {
        const char* data = static_cast<const char*>(WinQueryClipbrdData(kHab, fmt));
        const ULONG size = PmQueryClipbrdDataSize(kHab, fmt);
        char name[MAXATOMNAME + 1] = "CF_TEXT";
        if (fmt != CF_TEXT)
            WinQueryAtomName(table, fmt, name, sizeof name);
        const QByteArray hex = data ? QByteArray(data, static_cast<qsizetype>(size)).toHex() : QByteArray("-");
        std::printf("format %u %s %s\n", size, hex.constData(), name);
    }
    WinCloseClipbrd(kHab);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "qt-text" && argc == 3) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(fromHex(argv[2])));
        return serve(app);
    }
    if (role == "set" && argc == 4) {
        const ATOM atom = WinAddAtom(WinQuerySystemAtomTable(), argv[2]);
        return setBlock(atom, fromHex(argv[3])) ? serve(app) : 3;
    }
    if (role == "set-text" && argc == 3)
        return setBlock(CF_TEXT, fromHex(argv[2])) ? serve(app) : 3;
    if (role == "read")
        return readAll(argc, argv);
    if (role == "qt-read") {
        std::printf("text %s\n", QGuiApplication::clipboard()->text().toUtf8().toHex().constData());
        return 0;
    }
    std::fprintf(stderr, "clipboard_peer: unknown role\n");
    return 1;
}
