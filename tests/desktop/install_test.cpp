// The installed program: every file in its place, the desktop's validators, the MIME
// database on a document with and without its extension, the Debian package's contents,
// and the main window's icon and desktop file name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/pmprocess.h"
#include "platform/pmres.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"
#include "tests/test_support.h"

namespace {

// Checks what the build delivers, first as an installation and then as a Debian package. Installed
// runs cmake's install step into a temporary prefix anew for each test, while DebianPackage packs
// once and keeps the result in static members for its tests. Both compare against the one list
// from InstalledFiles, so a file added to the installation belongs there. Outside programs are run
// through RunTool, whose Result carries the exit code and the output. The last two tests look at
// icons inside this process and need neither fixture.
const std::string kId = PM_APPLICATION_ID;
const std::string kDocIcon = PM_DOCUMENT_ICON;
const int kSizes[] = {16, 22, 32, 48, 64, 128, 256};

// The exit code stays -1 when the program did not start, crashed or ran out of time, so a check
// for 0 fails in those cases too.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program without a shell, so arguments need no quoting, and blocks until it ends. A
// given environment replaces the inherited one as a whole.
Result RunTool(const std::string& program, const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(program), args);
    Result r;
    // A failed start also ends here, as waitForFinished then returns false. After a timeout of 60
    // seconds the destructor of p kills the program.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Every file the installation holds, relative to the prefix.
std::vector<std::string> InstalledFiles()
{
    // Ten fixed files and two bitmaps for each of the seven sizes make 24 entries.
    std::vector<std::string> files = {
        "bin/pmtessary",
        "share/pmtessary/qvk.hlp",
        "share/applications/" + kId + ".desktop",
        "share/mime/packages/" + kId + ".xml",
        "share/metainfo/" + kId + ".metainfo.xml",
        "share/man/man1/pmtessary.1.gz",
        "share/doc/pmtessary/copyright",
        "share/doc/pmtessary/changelog.gz",
        "share/icons/hicolor/scalable/apps/" + kId + ".svg",
        "share/icons/hicolor/scalable/mimetypes/" + kDocIcon + ".svg",
    };
    for (int s : kSizes) {
        const std::string dir = "share/icons/hicolor/" + std::to_string(s) + "x" + std::to_string(s);
        files.push_back(dir + "/apps/" + kId + ".png");
        files.push_back(dir + "/mimetypes/" + kDocIcon + ".png");
    }
    return files;
}

// A PNG's width and height from its header; 0, 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::vector<unsigned char> b = testsupport::readFile(path);
    // Width and height are the four-byte numbers at offsets 16 and 20, so 24 bytes are the least
    // that can be read. The length is tested first, which keeps the signature check inside the
    // buffer.
    if (b.size() < 24 || std::string(b.begin() + 1, b.begin() + 4) != "PNG")
        return {0, 0};
    // Big-endian: the bytes 0, 0, 1, 0 give 256. The cast on the top byte keeps its shift by 24
    // unsigned; as an int, a byte of 128 or more would overflow.
    auto be32 = [&](size_t at) { return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | b[at + 2] << 8 | b[at + 3]; };
    return {be32(16), be32(20)};
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix_ = dir_.file("prefix");
        // The prefix given here takes the place of the configured one, so the files land in the
        // test's own folder. The assertion below keeps the test body from running on a failed
        // install.
        Result r = RunTool(PM_CMAKE, {"--install", PM_BUILD_DIR, "--prefix", QString::fromStdString(prefix_)});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    std::string at(const std::string& relative) const { return prefix_ + "/" + relative; }

    testsupport::TempDir dir_;
    std::string prefix_;
};

}  // namespace

TEST_F(Installed, EveryFileIsInItsPlace)
{
    for (const std::string& f : InstalledFiles()) {
        // An empty file counts as missing. The check does not stop the loop, so one run names all
        // the absent files.
        QFileInfo info(QString::fromStdString(at(f)));
        EXPECT_TRUE(info.isFile() && info.size() > 0) << f;
    }
    // Each bitmap is drawn at its own size.
    for (int s : kSizes) {
        const std::string dir = "share/icons/hicolor/" + std::to_string(s) + "x" + std::to_string(s);
        for (const std::string& png : {dir + "/apps/" + kId + ".png", dir + "/mimetypes/" + kDocIcon + ".png"})
            EXPECT_EQ(PngSize(at(png)), std::make_pair(uint32_t(s), uint32_t(s))) << png;
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(at("bin/pmtessary"))).isExecutable());
    Result v = RunTool(at("bin/pmtessary"), {"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // Searching backwards from position 0 can match only at position 0, which makes this a test
    // for the beginning of the text.
    EXPECT_EQ(v.out.rfind("PM Tessary ", 0), 0u) << v.out;
    Result man = RunTool("gzip", {"-dc", QString::fromStdString(at("share/man/man1/pmtessary.1.gz"))});
    EXPECT_EQ(man.out.rfind(".TH PMTESSARY 1 ", 0), 0u) << man.out.substr(0, 80);
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators)
{
    const std::string desktop = at("share/applications/" + kId + ".desktop");
    Result d = RunTool("desktop-file-validate", {QString::fromStdString(desktop)});
    EXPECT_EQ(d.exitCode, 0) << d.out << d.err;
    // The validator can print warnings and still exit with 0, so its silence is checked as well.
    EXPECT_EQ(d.out + d.err, "");
    std::vector<unsigned char> bytes = testsupport::readFile(desktop);
    const std::string entry(bytes.begin(), bytes.end());
    // The line end belongs to each pattern, so a longer value such as "Exec=pmtessary %f --x" does
    // not match. Categories is searched without it, since more categories may follow Office.
    for (const std::string& line : {std::string("Name=PM Tessary\n"), std::string("Exec=pmtessary %f\n"),
                                    "Icon=" + kId + "\n", std::string("MimeType=" PM_DOCUMENT_MIME_TYPE ";\n")})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    EXPECT_NE(entry.find("Categories=Office;"), std::string::npos);

    Result a = RunTool("appstreamcli", {"validate", "--no-net", QString::fromStdString(at("share/metainfo/" + kId +
                                                                                           ".metainfo.xml"))});
    EXPECT_EQ(a.exitCode, 0) << a.out << a.err;
}

// A document is recognised by its extension and, renamed, by the magic bytes at its start.
TEST_F(Installed, MimeDatabaseKnowsTheDocumentType)
{
    const std::string data = dir_.file("data");
    // Starts empty, not as a copy of this process's environment, so the MIME data of the user or
    // the system cannot answer in place of the file under test.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", QString::fromStdString(dir_.path()));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir_.file("home")));
    env.insert("XDG_DATA_DIRS", QString::fromStdString(data));
    // QFile::copy makes no folders, and update-mime-database compiles what it finds in packages,
    // so the order is folder, copy, update.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data + "/mime/packages")));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(at("share/mime/packages/" + kId + ".xml")),
                            QString::fromStdString(data + "/mime/packages/" + kId + ".xml")));
    Result u = RunTool("update-mime-database", {QString::fromStdString(data + "/mime")}, env);
    ASSERT_EQ(u.exitCode, 0) << u.out << u.err;

    std::vector<unsigned char> document(139, 0);
    std::copy_n("PMTSY", 5, document.begin());
    struct Case {
        const char* name;
        bool isDocument;
        std::string type;
    };
    // The four documents hold the same bytes. The names "home-backup.bin" and "home" lack the
    // extension, so these two can be known only by their content.
    const Case cases[] = {
        {"home.tsy", true, PM_DOCUMENT_MIME_TYPE},
        {"HOME.TSY", true, PM_DOCUMENT_MIME_TYPE},
        {"home-backup.bin", true, PM_DOCUMENT_MIME_TYPE},
        {"home", true, PM_DOCUMENT_MIME_TYPE},
        {"notes.txt", false, "text/plain"},  // control: another file is not taken for ours
    };
    for (const Case& c : cases) {
        const std::string path = dir_.file(c.name);
        testsupport::writeFile(path, c.isDocument ? document : std::vector<unsigned char>{'h', 'i', '\n'});
        Result q = RunTool("xdg-mime", {"query", "filetype", QString::fromStdString(path)}, env);
        EXPECT_EQ(q.exitCode, 0) << c.name << q.err;
        EXPECT_EQ(q.out, c.type + "\n") << c.name;
    }
}

// The package, made as `cpack -G DEB` makes it, once for the tests a run of this program holds.
class DebianPackage : public ::testing::Test {
protected:
    // Asserts nothing itself: on failure deb_ stays empty, and SetUp then fails each test with the
    // output of cpack kept in made_.
    static void SetUpTestSuite()
    {
        dir_ = new testsupport::TempDir;
        Result c = RunTool(PM_CPACK, {"-G", "DEB", "--config", PM_BUILD_DIR "/CPackConfig.cmake", "-B",
                                      QString::fromStdString(dir_->path())});
        made_ = c.out + c.err;
        const QStringList debs = QDir(QString::fromStdString(dir_->path())).entryList({"*.deb"}, QDir::Files);
        // Exactly one package must come out. With none, or with several, it would be unclear which
        // one the tests should examine.
        if (c.exitCode == 0 && debs.size() == 1)
            deb_ = QString::fromStdString(dir_->path()) + "/" + debs.front();
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(deb_.isEmpty()) << made_; }

    static testsupport::TempDir* dir_;
    static std::string made_;
    static QString deb_;
};
testsupport::TempDir* DebianPackage::dir_ = nullptr;
std::string DebianPackage::made_;
QString DebianPackage::deb_;

TEST_F(DebianPackage, HoldsTheInstalledFilesUnderUsr)
{
    Result contents = RunTool("dpkg-deb", {"--contents", deb_});
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    // The space before and the line end after pin the whole path in the listing, so
    // "bin/pmtessary" is not satisfied by a longer name that merely begins the same way.
    for (const std::string& f : InstalledFiles())
        EXPECT_NE(contents.out.find(" ./usr/" + f + "\n"), std::string::npos) << f;
    Result depends = RunTool("dpkg-deb", {"--field", deb_, "Depends"});
    // Found as a part of the field, so a version bound or a suffix such as t64 after the name does
    // no harm.
    EXPECT_NE(depends.out.find("libqt6widgets6"), std::string::npos) << depends.out;
    Result package = RunTool("dpkg-deb", {"--field", deb_, "Package"});
    EXPECT_EQ(package.out, "pmtessary\n");
}

// Debian's checker has neither errors nor warnings about the package.
TEST_F(DebianPackage, LintianHasNothingToSay)
{
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        GTEST_SKIP() << "no lintian to check the package with (scripts/deps.sh installs it)";
    // The limit of 0 lifts the cap on repeats of one tag, so a failure shows all of them.
    Result l = RunTool("lintian", {"--fail-on", "error,warning", "--tag-display-limit", "0", deb_});
    EXPECT_EQ(l.exitCode, 0) << l.out << l.err;
    for (const QString& line : QString::fromStdString(l.out).split('\n'))
        EXPECT_FALSE(line.startsWith("E: ") || line.startsWith("W: ")) << line.toStdString();
}

// The main window carries the icon of the desktop entry at every size, and the entry's name.
TEST(DesktopIdentity, MainWindowShowsTheProgramsIcon)
{
    PmSetDesktopIdentity(PM_APPLICATION_ID);
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), kId);
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int s : kSizes)
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;

    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_ICON;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "PM Tessary", 0, NULLHANDLE, 256, &client);
    ASSERT_NE(frame, NULLHANDLE);
    QWidget* w = pm::widgetOf(frame);
    ASSERT_NE(w, nullptr);
    // The frame's resource number 256 is the icon that the next test finds to be 16 pixels wide. A
    // size of 256 pixels therefore has to come from the application's icon.
    EXPECT_TRUE(w->window()->windowIcon().availableSizes().contains(QSize(256, 256)));
    WinDestroyWindow(frame);
    // The application's icon is shared by the whole process, so it is cleared for the tests that
    // run afterwards.
    QApplication::setWindowIcon(QIcon());
}

// Drawn for its size, the 16-pixel icon is the window icon's own pixel art, pixel for pixel.
TEST(DesktopIcons, SixteenPixelsAreTheWindowIcon)
{
    const char* const* xpm = PmFindIconResource(256);
    ASSERT_NE(xpm, nullptr);
    // Both pictures are brought to one format without premultiplied alpha, so that equal pixels
    // have equal QRgb values.
    const QImage window = QPixmap(xpm).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = QImage(QString::fromStdString(std::string(PM_BUILD_DIR) + "/icons/hicolor/16x16/apps/" + kId +
                                                       ".png"))
                             .convertToFormat(QImage::Format_ARGB32);
    // A picture that could not be loaded has the size 0 by 0 and stops the test here, before
    // pixels are read.
    ASSERT_EQ(drawn.size(), QSize(16, 16));
    ASSERT_EQ(window.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb a = window.pixel(x, y), b = drawn.pixel(x, y);
            // The colour stored under a fully transparent pixel is invisible and may differ:
            // 0x00000000 and 0x00FFFFFF count as equal. Other pixels must agree in colour and
            // alpha.
            if (qAlpha(a) == 0)
                EXPECT_EQ(qAlpha(b), 0) << x << "," << y;
            else
                EXPECT_EQ(b, a) << x << "," << y;
        }
}
