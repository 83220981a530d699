// The real program on an X display of the test's own, driven with xdotool as a person's
// keyboard and mouse would drive it. Tests that need no real X input leave this alone.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/xserver.h"

namespace testsupport {

class RealProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool_.isEmpty() || !server_.start(QStringLiteral("1280x900x24")))
            GTEST_SKIP() << "no Xvfb or xdotool to drive the program with";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), server_.display());
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Each test's program keeps its recovery copies and backups in the test's folder.
        env_.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(dir_.file("state")));
        // and finds only the running copies of its own test.
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir_.file("runtime")));
    }
    void TearDown() override
    {
        if (second_.state() != QProcess::NotRunning) {
            second_.kill();
            second_.waitForFinished(10000);
        }
        stopProgram();
        if (manager_.state() != QProcess::NotRunning) {
            manager_.kill();
            manager_.waitForFinished(10000);
        }
        // A failed test shows what the program said about itself, whatever the test waited for.
        if (HasFailure() && !reported_)
            std::cerr << "the program's standard error:\n" << programErrors() << std::endl;
    }

    // A window manager on the display (openbox), as a desktop has one; false when there is none.
    bool startWindowManager()
    {
        const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (wm.isEmpty())
            return false;
        manager_.setProcessEnvironment(env_);
        manager_.start(wm, {});
        if (!manager_.waitForStarted(10000))
            return false;
        QThread::msleep(1000);
        return true;
    }

    void startProgram(const QStringList& args)
    {
        programErrors();  // what an earlier run said stays
        errors_ += "(a start)\n";
        program_.setProcessEnvironment(env_);
        program_.setWorkingDirectory(QString::fromStdString(dir_.path()));
        program_.start(QStringLiteral(PM_BINARY), args);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }
    // A second running copy, started as the first was (it ends with the test): the id of
    // its main window (titled as title, not the window first), empty when none came.
    QString startSecondCopy(const QString& first, const QString& title)
    {
        second_.setProcessEnvironment(env_);
        second_.setWorkingDirectory(QString::fromStdString(dir_.path()));
        second_.start(QStringLiteral(PM_BINARY), {});
        if (!second_.waitForStarted(10000))
            return QString();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            for (const QString& id :
                 xdo({QStringLiteral("search"), QStringLiteral("--name"), title}).split('\n', Qt::SkipEmptyParts))
                if (id != first)
                    return id;
            QThread::msleep(100);
        }
        return QString();
    }
    void stopProgram()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
    }
    bool waitForExit() { return program_.waitForFinished(kWaitMs); }
    // All the program's runs in this test wrote to standard error so far.
    std::string programErrors()
    {
        errors_ += program_.readAllStandardError().toStdString();
        return errors_;
    }
    // Waits until the program wrote text to standard error; false when it did not.
    bool waitForError(const std::string& text)
    {
        QElapsedTimer t;
        t.start();
        while (programErrors().find(text) == std::string::npos) {
            if (t.elapsed() > kWaitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(50);
        }
        return true;
    }

    // What a test that waited in vain prints: how the program stands, what it wrote to its
    // standard error, and the windows the display has.
    void reportMiss(const QString& awaited)
    {
        std::cerr << "no window " << awaited.toStdString() << " came; the program ";
        if (program_.state() != QProcess::NotRunning)
            std::cerr << "is running";
        else if (program_.exitStatus() == QProcess::CrashExit)
            std::cerr << "crashed";
        else
            std::cerr << "ended with exit code " << program_.exitCode();
        std::cerr << "; its standard error:\n" << programErrors() << "windows:";
        reported_ = true;
        const QString ids = xdo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".")});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
            std::cerr << " [" << xdo({QStringLiteral("getwindowname"), id}).toStdString() << "]";
        std::cerr << std::endl;
    }

    // Runs xdotool with the arguments; answers its output.
    QString xdo(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(xdotool_, args);
        p.waitForFinished(15000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    // The Save as dialog, once it shows, answered with path; answers the file written.
    std::vector<unsigned char> answerSaveAs(const std::string& path)
    {
        if (!focusWindow(QStringLiteral("^Save as$")))
            return {};
        keys({QStringLiteral("ctrl+a")});
        type(QString::fromStdString(path));
        keys({QStringLiteral("Return")});
        return waitForFile(path);
    }
    // A point of a window, in its own coordinates, as a screen point: the server places the
    // pointer in the window, frame or not, and tells where it is.
    QPoint pointIn(const QString& window, int x, int y)
    {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y)});
        std::map<QString, int> at;
        for (const QString& line : xdo({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split('\n'))
            at[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        return QPoint(at["X"], at["Y"]);
    }
    // Press, a move in small steps, release, as a hand drags; with escape, Escape before the
    // release gives the drag up.
    void dragWithMouse(QPoint from, QPoint to, bool escape = false)
    {
        auto moveTo = [&](QPoint p) {
            xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
            QThread::msleep(60);
        };
        moveTo(from);
        xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        QThread::msleep(100);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        moveTo(to + QPoint(0, 1));
        moveTo(to);
        QThread::msleep(400);
        if (escape) {
            xdo({QStringLiteral("key"), QStringLiteral("Escape")});
            QThread::msleep(300);
        }
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        QThread::msleep(600);
    }
    // Waits for a window whose title matches the pattern (shown, with onlyVisible: not one
    // hidden after use) and gives it the keyboard; the window is kept as the one clickAt
    // places its clicks in.
    bool focusWindow(const QString& title, bool onlyVisible = false)
    {
        QStringList search{QStringLiteral("search")};
        if (onlyVisible)
            search << QStringLiteral("--onlyvisible");
        search << QStringLiteral("--name") << title;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            QString id = xdo(search).section('\n', 0, 0);
            if (!id.isEmpty()) {
                focused_ = id;
                xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                QThread::msleep(300);
                return true;
            }
            QThread::msleep(100);
        }
        reportMiss(title);
        return false;
    }
    // A click at a point of the last focused window, in parts of its width and height.
    void clickAt(double x, double y)
    {
        std::map<QString, int> g;
        for (const QString& line : xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), focused_}).split('\n'))
            g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        xdo({QStringLiteral("mousemove"), QString::number(g["X"] + static_cast<int>(x * g["WIDTH"])),
             QString::number(g["Y"] + static_cast<int>(y * g["HEIGHT"])), QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
    }
    void keys(const QStringList& names)
    {
        for (const QString& k : names) {
            xdo({QStringLiteral("key"), k});
            QThread::msleep(250);
        }
    }
    void type(const QString& text)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        QThread::msleep(250);
    }

    // Waits until the file exists (and, with after, was written since), then answers its bytes.
    std::vector<unsigned char> waitForFile(const std::string& path, const QDateTime& after = QDateTime())
    {
        QElapsedTimer t;
        t.start();
        const QString p = QString::fromStdString(path);
        while (t.elapsed() < kWaitMs) {
            QFileInfo info(p);
            if (info.exists() && (!after.isValid() || info.lastModified() > after))
                break;
            QThread::msleep(100);
        }
        QThread::msleep(300);
        return readFile(path);
    }
    static bool contains(const std::vector<unsigned char>& bytes, const std::string& text)
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }

    // Generous: a loaded machine may take long to start a program, and only a miss waits it out.
    static constexpr int kWaitMs = 30000;

    XServer server_;
    TempDir dir_;
    QString xdotool_;
    QProcessEnvironment env_;
    QProcess program_;
    QProcess second_;  // a second running copy, for the tests between two
    QProcess manager_;
    QString focused_;
    std::string errors_;
    bool reported_ = false;
};

}  // namespace testsupport
