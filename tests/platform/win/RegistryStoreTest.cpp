// The settings store against files other programs (or damage) left behind:
// values too large to hold, numbers that are not numbers, other layouts.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinError.h"
#include "platform/win/WinReg.h"
#include "tests/support/AsPlainUser.h"
#include "tests/support/Raises.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StoredSettings.h"
#include "tests/support/TempEnv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

using namespace velvane;
using testing::HasSubstr;

namespace {

void PutRow(const std::string& name, int kind, const std::string& data)
{
    test::StoreSql("INSERT OR REPLACE INTO vals(path, name, kind, data) VALUES('HKEY_CURRENT_USER\\Software\\Velvane', '" +
                   name + "', " + std::to_string(kind) + ", " + data + ")");
}

// The message of the registry error f raises, or "no error".
template <typename F>
std::string Refusal(F&& f)
{
    return test::MessageOf<ERegistryException>(f);
}

class RegistryStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(reg.OpenKey("Software\\Velvane", true)); }

    // The store opened on a file another program laid out; the layout's
    // error, or "" when it opens.
    std::string OpenedOn(const std::string& layout)
    {
        reg.CloseKey();
        test::CloseSettingsStore();
        std::filesystem::remove(RegistryStore::CurrentUserFile());
        test::StoreSql(layout);
        TRegistry other;
        SetLastError(0);
        if (other.OpenKey("Software\\Velvane", true)) return "";
        EXPECT_EQ(GetLastError(), ERROR_BADDB) << layout;
        return Refusal([&] { other.ReadInteger("cfg_Action"); });
    }

    test::TempEnv env;
    TRegistry reg;
};

} // namespace

TEST_F(RegistryStoreTest, ValuesOverTheLimitAreRefusedWhenWrittenAndWhenRead)
{
    const std::size_t limit = RegistryStore::MaxValueBytes;
    const std::string most(limit, 'm');
    reg.WriteBinaryData("Most", most.data(), static_cast<int>(most.size()));
    std::string back(limit, '\0');
    EXPECT_EQ(reg.ReadBinaryData("Most", back.data(), static_cast<int>(back.size())), static_cast<int>(limit));
    EXPECT_TRUE(back == most);

    const std::string message = Refusal([&] { reg.WriteString("Big", std::string(limit + 1, 'b')); });
    EXPECT_THAT(message, HasSubstr("'Big'"));
    EXPECT_THAT(message, HasSubstr("maiores que 1048576 bytes"));
    EXPECT_FALSE(reg.ValueExists("Big"));

    // Another program stored one anyway: reading it, or only its size, is
    // refused as damage instead of taking the value into memory.
    reg.WriteInteger("After", 1);
    PutRow("Huge", 1, "printf('%.*c', 3000000, 'h')");
    EXPECT_THAT(Refusal([&] { reg.ReadString("Huge"); }), HasSubstr("3000000 bytes"));
    EXPECT_EQ(reg.GetDataSize("Huge"), -1);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(reg.CurrentKey(), "Huge", nullptr, nullptr, nullptr, &size), (LONG)ERROR_BADDB);
    EXPECT_THAT(RegLastStoreError(), HasSubstr("\"Huge\""));
    // Its name is still listed, and the values beside it read.
    TStringList names;
    reg.GetValueNames(names);
    EXPECT_EQ(names.Text(), "Most\r\nAfter\r\nHuge\r\n");
    EXPECT_EQ(reg.ReadInteger("After"), 1);
}

TEST_F(RegistryStoreTest, ANumberRowHoldingAnythingButA32BitIntegerIsDamaged)
{
    const std::pair<const char*, const char*> damaged[] = {
        {"Text", "'12'"}, {"Nothing", "NULL"},       {"Bytes", "X'01020304'"},
        {"Real", "3.5"},  {"Above", "4294967296"}, {"Below", "-2147483649"},
    };
    for (const auto& [name, data] : damaged) {
        PutRow(name, 4, data);
        SetLastError(0);
        const std::string message = Refusal([&] { reg.ReadInteger(name); });
        EXPECT_THAT(message, HasSubstr(std::string("'") + name + "'")) << data;
        EXPECT_THAT(message, HasSubstr("danificado")) << data;
        EXPECT_EQ(GetLastError(), ERROR_BADDB) << data;
    }
    // Every 32-bit pattern, signed or not, is a number.
    PutRow("AllOnes", 4, "4294967295");
    PutRow("Lowest", 4, "-2147483648");
    EXPECT_EQ(reg.ReadInteger("AllOnes"), -1);
    EXPECT_EQ(reg.ReadInteger("Lowest"), INT32_MIN);
}

TEST_F(RegistryStoreTest, AFileLaidOutOtherwiseIsADamagedStore)
{
    for (const char* layout : {
             // Another program's tables under the same names.
             "CREATE TABLE keys(id INTEGER PRIMARY KEY, name TEXT); CREATE TABLE vals(x)",
             // An old layout that told letter case apart.
             "CREATE TABLE keys(path TEXT PRIMARY KEY); CREATE TABLE vals(path TEXT, name TEXT, kind INTEGER,"
             " data BLOB, PRIMARY KEY(path, name))",
             // Values keyed by name alone.
             "CREATE TABLE keys(path TEXT PRIMARY KEY COLLATE NOCASE); CREATE TABLE vals(path TEXT COLLATE NOCASE,"
             " name TEXT PRIMARY KEY COLLATE NOCASE, kind INTEGER, data BLOB)"}) {
        const std::string message = OpenedOn(layout);
        EXPECT_THAT(message, HasSubstr("está danificado (a tabela")) << layout;
        EXPECT_THAT(message, HasSubstr("mova-o para outro lugar")) << layout;
    }

    // Keys without row ids are the store's own layout all the same, listed by path.
    ASSERT_EQ(OpenedOn("CREATE TABLE keys(path TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
                       "CREATE TABLE vals(path TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, kind INTEGER, data BLOB,"
                       " PRIMARY KEY(path, name))"),
              "");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velvane\\Zeta", true));
    reg.WriteInteger("n", 1);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velvane\\Alpha", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velvane", false));
    TStringList names;
    reg.GetKeyNames(names);
    EXPECT_EQ(names.Text(), "Alpha\r\nZeta\r\n");
}

// A write refused half-way is undone whole (the key it made on the way
// too), and the store goes on: the next write is a transaction of its own
// that another connection sees.
TEST_F(RegistryStoreTest, AWriteRefusedHalfWayLeavesNothingAndTheNextOneLands)
{
    test::StoreSql("CREATE TRIGGER refuse BEFORE INSERT ON vals WHEN NEW.name = 'Refused' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    RegistryStore& store = *RegistryStore::ForCurrentUser();
    const String fresh = "HKEY_CURRENT_USER\\Software\\Velvane\\Fresh";
    const RegistryStore::Value text{REG_SZ, "x", 1};
    EXPECT_THAT(Refusal([&] { store.WriteValue(fresh, "Refused", text); }), HasSubstr("recusada"));
    EXPECT_FALSE(store.KeyExists(fresh));
    EXPECT_NO_THROW(store.WriteValue(fresh, "Kept", text));
    RegistryStore other(RegistryStore::CurrentUserFile());
    EXPECT_TRUE(other.ReadValue(fresh, "Kept"));
    EXPECT_FALSE(other.ReadValue(fresh, "Refused"));
}

// It holds the e-mail address and the proxy: a new store and an old one left
// open to all are this user's alone, the log files beside it too.
TEST_F(RegistryStoreTest, TheStoreIsTheUsersAloneWhateverTheUmask)
{
    const mode_t mask = ::umask(0);
    const std::string file = RegistryStore::CurrentUserFile(), folder = env.ConfigHome() + "/velvane";
    const auto modes = [&] {
        std::string text;
        for (const std::string& path : {file, file + "-wal", file + "-shm", folder}) {
            struct stat st {};
            char octal[8] = "none";
            if (::lstat(path.c_str(), &st) == 0) std::snprintf(octal, sizeof octal, "%o", st.st_mode & 0777u);
            text += std::string(octal) + " ";
        }
        return text;
    };
    for (const bool old : {false, true}) {
        reg.CloseKey();
        test::CloseSettingsStore();
        if (old) {
            ASSERT_EQ(::chmod(file.c_str(), 0666) | ::chmod(folder.c_str(), 0777), 0);
        } else {
            std::filesystem::remove_all(folder);
        }
        ASSERT_TRUE(reg.OpenKey("Software\\Velvane", true));
        reg.WriteString("cfg_MailUser", "ana@example.org");
        EXPECT_EQ(modes(), "600 600 600 700 ") << (old ? "old" : "new");
    }
    ::umask(mask);
}

// A settings folder (or file) the user may not write: what the store holds
// is read all the same, the store says why it takes no writes, refuses
// them, and takes them again once the folder can be written.
TEST_F(RegistryStoreTest, AFolderThatCannotBeWrittenIsReadAndSaysWhy)
{
    // A folder name with what SQLite's addresses give a meaning to.
    test::ScopedEnv config("XDG_CONFIG_HOME", env.Path("as ?#%41 configurações").c_str());
    reg.WriteInteger("cfg_Action", 3);
    reg.CloseKey();
    test::CloseSettingsStore();  // as at the end of a run: no index files beside it
    const std::string file = RegistryStore::CurrentUserFile();
    const std::string folder = std::filesystem::path(file).parent_path();
    for (const std::string& locked : {folder, file}) {
        SCOPED_TRACE(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
        {
            test::AsPlainUser user;
            RegistryStore store(file);
            const String key = "HKEY_CURRENT_USER\\Software\\Velvane";
            const auto action = store.ReadValue(key, "cfg_Action");
            ASSERT_TRUE(action);
            EXPECT_EQ(action->Data, std::string("\3\0\0\0", 4));
            const auto why = store.WhyReadOnly();
            ASSERT_TRUE(why);
            EXPECT_EQ(why->Path, locked);
            EXPECT_EQ(why->Errno, EACCES);
            EXPECT_THROW(store.WriteValue(key, "cfg_Order", {REG_DWORD, std::string("\1\0\0\0", 4), 4}),
                         ERegistryStoreError);

            std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            // The index files SQLite made beside a read-only file are as
            // read-only as it was: only the folder's case mends alone.
            if (locked != folder) continue;
            EXPECT_NO_THROW(store.WriteValue(key, "cfg_Order", {REG_DWORD, std::string("\1\0\0\0", 4), 4}));
            EXPECT_FALSE(store.WhyReadOnly());
        }
        test::CloseSettingsStore();
    }

    // With no file to read either, the store cannot be opened, and says so.
    std::filesystem::remove(file);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    test::AsPlainUser user;
    RegistryStore store(file);
    try {
        store.ReadValue("HKEY_CURRENT_USER\\Software\\Velvane", "cfg_Action");
        ADD_FAILURE() << "read from no file";
    } catch (const ERegistryStoreError& e) {
        EXPECT_EQ(e.Code, ERROR_CANTOPEN) << e.Message();
    }
    EXPECT_FALSE(store.WhyReadOnly());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}
