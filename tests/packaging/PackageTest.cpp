// The Debian package made by `cpack -G DEB`: it names what the programs
// need and this machine (where they run) has all of it, and unpacked into a
// scratch root the editor starts from its menu entry and the agent docks in
// the notification area, with no build folder behind them.

#include "platform/desktop/ProgramRunner.h"
#include "tests/packaging/DesktopEntry.h"
#include "tests/packaging/ProgramWindows.h"
#include "tests/support/Eventually.h"
#include "tests/support/InsideCi.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempEnv.h"
#include "tests/support/TrayHost.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace velvane;
namespace fs = std::filesystem;

namespace {

// A program started in its own process group; it and all it started end with
// the object.
class Started {
public:
    Started(const std::vector<std::string>& words, const std::string& folder)
    {
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started()
    {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        if (!ended_) waitpid(pid_, nullptr, 0);
        kill(-pid_, SIGKILL);  // what it started and left behind
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return pid_; }
    // "" while it runs; how it ended once it has.
    std::string Ended()
    {
        int status = 0;
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            ended_ = true, how_ = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                      : "ended with exit code " + std::to_string(WEXITSTATUS(status));
        return pid_ <= 0 ? "not started" : how_;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string how_;
};

class PackageTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (!test::FindProgram(tool).empty()) continue;
            if (test::InsideCi()) FAIL() << tool << " is not installed (scripts/setup installs it)";
            GTEST_SKIP() << tool << " is not installed";
        }
        String output;
        ASSERT_EQ(RunProgram(CPACK_PROGRAM,
                             {"-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B", temp.Path("package")},
                             &output, std::chrono::minutes(5)),
                  0)
            << output;
        for (const auto& entry : fs::directory_iterator(temp.Path("package")))
            if (entry.path().extension() == ".deb") package = entry.path().string();
        ASSERT_NE(package, "") << output;
    }

    std::string Field(const std::string& name) const
    {
        String value;
        RunProgram("dpkg-deb", {"--field", package, name}, &value);
        return value.substr(0, value.find_last_not_of('\n') + 1);
    }

    // Unpacks the package as dpkg would install it, under a scratch root.
    std::string Unpacked()
    {
        const std::string root = temp.Path("root");
        String output;
        EXPECT_EQ(RunProgram("dpkg-deb", {"--extract", package, root}, &output, std::chrono::minutes(2)), 0) << output;
        return root;
    }

    test::TempEnv temp;
    std::string package;
};

TEST_F(PackageTest, ItNamesWhatTheProgramsNeedAndThisMachineHasAllOfIt)
{
    EXPECT_EQ(Field("Package"), "velvane");
    const std::string depends = Field("Depends");
    // What dpkg would ask for when installing it, this machine has: a name
    // misspelt or a version not to be had fails here.
    EXPECT_EQ(RunProgram("dpkg-checkbuilddeps", {"-d", depends, "/dev/null"}), 0) << depends;
    std::set<std::string> named;
    static const std::regex name(R"((?:^|[,|])\s*([a-z0-9.+-]+))");
    for (std::sregex_iterator it(depends.begin(), depends.end(), name), end; it != end; ++it) named.insert((*it)[1]);
    // The libraries it links, those it opens when first used (the web
    // engine's pages among them), Qt's Portuguese texts and the font of its
    // windows.
    for (const char* needed : {"libqt6webenginecore6", "qml6-module-qtwebengine", "libqt6widgets6", "libjpeg62-turbo", "libsqlite3-0",
                               "libx11-6", "libcurl4", "libglib2.0-0", "qt6-translations-l10n", "fonts-dejavu-core"})
        EXPECT_TRUE(named.count(needed)) << needed << " missing from: " << depends;
}

TEST_F(PackageTest, UnpackedTheEditorStartsFromItsMenuEntryAndTheAgentDocksInTheArea)
{
    const std::string root = Unpacked();
    const std::string home = temp.Path("home");
    fs::create_directories(home);
    // A fresh user, with nothing on PATH but the scratch root and the system.
    test::ScopedEnv userHome("HOME", home.c_str()), path("PATH", (root + "/usr/bin:/usr/bin:/bin").c_str()),
        dataDirs("XDG_DATA_DIRS", (root + "/usr/share:/usr/share").c_str());

    // Starts the program as the menu does, from its entry's Exec line, and
    // waits for a window of it that the check accepts.
    auto startedFromEntry = [&](const char* id, const std::function<bool(const test::ProgramWindow&)>& wanted) {
        auto entry = test::ReadDesktopEntry(root + "/usr/share/applications/" + id + ".desktop");
        std::vector<std::string> words = test::ExecWords(entry["Exec"]);
        if (words.empty()) return ADD_FAILURE() << id << " has no Exec line";
        words[0] = test::FindProgram(words[0]);
        EXPECT_EQ(words[0].rfind(root + "/usr/bin/", 0), 0u) << id << " starts " << words[0];
        Started program(words, home);
        test::ProgramWindow shown;
        const bool up = test::Eventually(
            [&] {
                for (const auto& window : test::WindowsOf(std::getenv("DISPLAY"), program.Pid()))
                    if (wanted(window)) return shown = window, true;
                return !program.Ended().empty();
            },
            {}, std::chrono::seconds(90));
        EXPECT_TRUE(up && shown.id) << id << ": " << program.Ended();
        // What lets a panel tell the window belongs to this menu entry.
        EXPECT_EQ(shown.className, entry["StartupWMClass"]) << id;
    };

    {
        test::XvfbServer x("1024x768x24", true);
        if (!x.Installed()) GTEST_SKIP() << x.Problem();
        ASSERT_TRUE(x.Running()) << x.Problem();
        test::ScopedEnv display("DISPLAY", x.Display().c_str()), qpa("QT_QPA_PLATFORM", "xcb");
        startedFromEntry("example.velvane.kestrin", [](const test::ProgramWindow& window) {
            return window.viewable && window.title == "Velvane 2.0";
        });
        EXPECT_EQ(x.Ended(), "");
    }
    test::TrayHost host;
    if (!host.Absent().empty()) GTEST_SKIP() << host.Absent();
    ASSERT_EQ(host.Problem(), "");
    startedFromEntry("example.velvane.dornwell",
                     [&](const test::ProgramWindow& window) { return host.InTray(window.id); });
}

} // namespace
