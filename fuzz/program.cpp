/*
 * Runs one instance of the application for the harnesses, with no user present. The first get()
 * builds it: a responder that answers modal windows and records message boxes is installed, then
 * the application starts, and later calls share that instance until stop(). Under libFuzzer
 * startToolkit must run first, since the constructor makes no QApplication.
 */
#include "fuzz/program.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/application.h"
#include "platform/pmdlg.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "resources/resources.h"
#include "storage/document_state.h"

namespace pmfuzz {

namespace {
Program* running = nullptr;
}

Program& Program::get()
{
    if (!running)
        running = new Program();
    return *running;
}

void Program::stop()
{
    delete running;
    running = nullptr;
}

Program::Program()
{
    char pattern[] = "/tmp/pmfuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "/tmp";
    // Installed before StartApplication, so that a modal window opened during the start is
    // answered too.
    pmtest::setResponder([this](pmtest::ModalEvent& e) -> ULONG {
        if (e.kind == pmtest::ModalEvent::Kind::MessageBox) {
            boxes.push_back({e.title, e.text});
            // The low four bits of the style choose the buttons: a box with OK alone gets OK, one
            // with other buttons gets Cancel.
            return (e.style & 0x0F) == MB_OK ? MBID_OK : MBID_CANCEL;
        }
        if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
            auto* fd = static_cast<FILEDLG*>(e.record);
            if (files.empty())
                return (fd->lReturn = DID_CANCEL);
            std::snprintf(fd->szFullFile, sizeof fd->szFullFile, "%s", files.front().c_str());
            files.pop_front();
            return (fd->lReturn = DID_OK);
        }
        if (e.kind == pmtest::ModalEvent::Kind::Dialog) {
            WinDismissDlg(e.hwnd, DID_CANCEL);
            return 0;
        }
        return DID_CANCEL;
    });
    char name[] = "pmtessary";
    char* argv[] = {name, nullptr};
    if (!StartApplication(1, argv)) {
        std::fprintf(stderr, "the program did not start\n");
        std::abort();
    }
    pmtest::processEvents();
}

Program::~Program()
{
    theDocument.documentModified = FALSE;
    StopApplication();
    pmtest::processEvents();
    // The responder holds this object's address, so it is cleared after the last events and before
    // the object is gone.
    pmtest::clearResponder();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string Program::writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::string p = path(name);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return p;
}

MRESULT Program::command(HWND window, USHORT id)
{
    MRESULT r = WinSendMsg(window, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pmtest::processEvents();
    return r;
}

int Program::alarms() const { return pmtest::alarmCount(); }

void startToolkit(int* argc, char*** argv)
{
    // Qt reads the variable when the application object is made, so it is set before that; a
    // platform already chosen stays.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    WinInitialize(0);
    RegisterProgramResources();
}

}  // namespace pmfuzz
