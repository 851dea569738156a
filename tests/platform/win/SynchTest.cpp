#include "platform/win/Synch.h"
#include "platform/win/WinError.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempEnv.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace velvane;

namespace {

// A second process holding the mutex until its input closes (or it is
// killed); its first line says whether the mutex existed when it opened it.
struct Holder {
    explicit Holder(const std::string& name)
    {
        process.start(MUTEX_HOLDER, {QString::fromStdString(name)});
        EXPECT_TRUE(process.waitForStarted() && process.waitForReadyRead());
        line = process.readLine().trimmed().toStdString();
    }
    ~Holder() { LetGo(); }
    void LetGo()
    {
        process.closeWriteChannel();
        process.waitForFinished();
    }
    QProcess process;
    std::string line;
};

std::string UniqueName(const char* what)
{
    return std::string("VelvaneTest ") + what + " " + std::to_string(::getpid());
}

} // namespace

TEST(NamedMutex, TwoProcessesSeeTheSameNameUntilTheHolderDies)
{
    test::TempEnv env;
    const std::string name = UniqueName("KESTRIN");

    Holder first(name);
    ASSERT_EQ(first.line, "existed=0");
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CloseHandle(mine));

    // Killed without a chance to clean up: the name is free again.
    first.process.kill();
    first.process.waitForFinished();
    mine = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // While this process holds it, another one finds it, and that one
    // leaving does not free a name still held here.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Holder(name).line, "existed=1");
    ASSERT_TRUE(CloseHandle(mine));
    EXPECT_EQ(Holder(name).line, "existed=0");
}

TEST(NamedMutex, SameProcessNamesAndHandles)
{
    test::TempEnv env;
    const std::string name = UniqueName("twice");
    HANDLE a = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE b = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Names are told apart exactly, whatever characters they hold; mutexes
    // without a name never meet.
    for (const char* other : std::initializer_list<const char*>{"/x", "%2Fx", "\\x", "/../..", nullptr}) {
        const std::string full = name + (other ? other : "") + std::string(other && other[1] == '.' ? 300 : 0, 'n');
        HANDLE h = CreateMutexA(nullptr, FALSE, other ? full.c_str() : nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << full;
        EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_TRUE(CloseHandle(a) && CloseHandle(b));
    EXPECT_FALSE(CloseHandle(b));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(CreateMutexA(nullptr, FALSE, name.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

// A lock folder another user could hold is refused: the locks go where only
// this user may write, and two processes still meet there.
TEST(NamedMutex, ALockFolderNotTheUsersOwnIsRefusedAndTheSettingsFolderTakesTheLocks)
{
    test::TempEnv env;
    const std::filesystem::path runtime = env.Path("run"), elsewhere = env.Path("elsewhere");
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(elsewhere);
    // A link to a folder, as another user could leave one; as root, also a
    // real folder that another user owns.
    std::vector<std::function<void()>> strangers = {
        [&] { std::filesystem::create_directory_symlink(elsewhere, runtime / "velvane"); }};
    if (::getuid() == 0)
        strangers.push_back([&] {
            std::filesystem::create_directory(runtime / "velvane");
            ASSERT_EQ(::chown((runtime / "velvane").c_str(), 65534, 65534), 0);
        });
    test::ScopedEnv run("XDG_RUNTIME_DIR", runtime.c_str());
    for (const auto& stranger : strangers) {
        std::filesystem::remove_all(runtime / "velvane");
        stranger();
        const std::string name = UniqueName("AGENT");
        Holder first(name);
        ASSERT_EQ(first.line, "existed=0");
        HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(mine, nullptr) << GetLastError();
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_TRUE(CloseHandle(mine));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        const auto locks = std::filesystem::status(env.ConfigHome() + "/velvane/locks");
        EXPECT_EQ(locks.permissions(), std::filesystem::perms::owner_all);
    }
    // No folder at all can be had: no handle, and the reason in the last error.
    std::ofstream(env.Path("not-a-folder")) << "x";
    test::ScopedEnv config("XDG_CONFIG_HOME", env.Path("not-a-folder").c_str());
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, UniqueName("none").c_str()), nullptr);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}
