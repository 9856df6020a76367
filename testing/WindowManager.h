// A window manager (openbox) for a test's X server, with its own theme when the test
// gives one: how wide the frame is on each side decides where the desktop puts a window
// it frames. None, with the reason, without openbox.
#pragma once

#include "testing/TempPath.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace dcs::testing {

class WindowManager {
public:
    // Theme, when given, is the text of the theme's file (openbox's themerc); what it
    // leaves out has openbox's own defaults.
    explicit WindowManager(std::string& Skip, const char* Theme = nullptr)
    {
        std::vector<std::string> args {"openbox", "--sm-disable"}, env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
                env.emplace_back(*e);
        if (Theme) {
            static int made = 0;
            FDir = TempPath("openbox-" + std::to_string(++made));
            const std::filesystem::path theme = FDir / "themes" / "Test" / "openbox-3";
            std::filesystem::create_directories(theme);
            std::ofstream(theme / "themerc") << Theme;
            std::ofstream(FDir / "rc.xml") << "<?xml version=\"1.0\"?>\n"
                                              "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                              "<theme><name>Test</name></theme></openbox_config>\n";
            args.insert(args.end(), {"--config-file", (FDir / "rc.xml").string()});
            env.push_back("XDG_DATA_HOME=" + FDir.string());
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        for (std::string& e : env)
            envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawnp(&FPid, "openbox", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            FPid = 0;
            Skip = "openbox is not installed";
            return;
        }
        // Running once it manages a window mapped for the purpose. The screen's "window
        // manager check" proves nothing: a manager that ended leaves it behind, and one
        // that is starting up may drop a map request, which left the window shown next
        // unmapped and SDL waiting for it for good. A map request that goes unanswered
        // is made again.
        Display* d = XOpenDisplay(nullptr);
        const Atom state = XInternAtom(d, "WM_STATE", False);
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
        for (int i = 0; i < 500 && !FRunning; ++i) {
            if (i % 20 == 0) {
                XMapWindow(d, probe);
                XSync(d, False);
            }
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, probe, state, 0, 1, False, state, &type, &format, &n, &after, &data) == Success &&
                data) {
                XFree(data);
                FRunning = n > 0;
            }
            if (!FRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XDestroyWindow(d, probe);
        XCloseDisplay(d);
        if (!FRunning)
            Skip = "openbox did not start";
    }
    ~WindowManager()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
        if (!FDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(FDir, ignored);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return FRunning; }

private:
    pid_t FPid = 0;
    bool FRunning = false;
    std::filesystem::path FDir;
};

}  // namespace dcs::testing
