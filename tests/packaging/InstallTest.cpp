// `cmake --install` of this build: every file lands under the prefix inside
// DESTDIR, the menu entries and the editor's AppStream description pass the
// desktop's own validators, and the menu icons are the programs' own pictures.

#include "platform/desktop/ProgramRunner.h"
#include "tests/packaging/DesktopEntry.h"
#include "tests/support/InsideCi.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempEnv.h"
#include "tests/support/XvfbServer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace velvane;
namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "/opt/velvane";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Program {
    const char* id;       // the desktop's name for it
    const char* binary;
    const char* name;     // as the menu shows it
    const char* picture;  // its own icon, under the source tree
    QRgb transparent;     // the picture's "nothing here" colour, 0 when it has real transparency
};
constexpr Program kPrograms[] = {
    {"example.velvane.kestrin", "kestrin", "Velvane", "resources/editor/kestrin.png", 0},
    {"example.velvane.dornwell", "dornwell", "Lumetra", "resources/agent/TrayIcon.xpm", 0},
};

std::string IconPath(const Program& program, int size)
{
    return "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + program.id + ".png";
}

class InstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::ScopedEnv destdir("DESTDIR", temp.Path("root").c_str());
        String output;
        const std::vector<String> install{"--install", BUILD_DIR, "--component", "velvane", "--prefix", kPrefix};
        ASSERT_EQ(RunProgram(CMAKE_PROGRAM, install, &output, std::chrono::minutes(2)), 0) << output;
    }

    std::string Installed(const std::string& relative) const { return temp.Path("root") + kPrefix + "/" + relative; }

    test::TempEnv temp;
};

TEST_F(InstallTest, EveryFileLandsUnderThePrefixInsideDestdirAndNothingElse)
{
    std::set<std::string> expected;
    for (const Program& program : kPrograms) {
        expected.insert(std::string("bin/") + program.binary);
        expected.insert(std::string("share/applications/") + program.id + ".desktop");
        for (int size : kIconSizes) expected.insert(IconPath(program, size));
    }
    expected.insert("share/metainfo/example.velvane.kestrin.metainfo.xml");
    // The web engine's module, where the editor looks beside its own tree.
    expected.insert("lib/velvane/velvane_webpage.so");

    std::set<std::string> found;
    const fs::path root = temp.Path("root");
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) found.insert(entry.path().lexically_relative(root).string());
    std::set<std::string> wanted;
    for (const std::string& file : expected) wanted.insert(std::string(kPrefix + 1) + "/" + file);
    EXPECT_EQ(found, wanted);
    for (const Program& program : kPrograms)
        EXPECT_EQ(access(Installed(std::string("bin/") + program.binary).c_str(), X_OK), 0) << program.binary;
}

TEST_F(InstallTest, MenuEntriesAndTheEditorsDescriptionPassTheDesktopsValidators)
{
    for (const char* validator : {"desktop-file-validate", "appstreamcli"}) {
        if (!test::FindProgram(validator).empty()) continue;
        if (test::InsideCi()) FAIL() << validator << " is not installed (scripts/setup installs it)";
        GTEST_SKIP() << validator << " is not installed";
    }
    for (const Program& program : kPrograms) {
        const std::string path = Installed(std::string("share/applications/") + program.id + ".desktop");
        String output;
        EXPECT_EQ(RunProgram("desktop-file-validate", {path}, &output), 0) << output;
        EXPECT_EQ(output, "") << program.id;

        // What the menu shows and starts is what is installed.
        auto entry = test::ReadDesktopEntry(path);
        EXPECT_EQ(entry["Name"], program.name);
        EXPECT_EQ(entry["Name[pt_BR]"], program.name);
        for (const char* key : {"Comment", "Comment[pt_BR]", "Categories"}) EXPECT_NE(entry[key], "") << key;
        EXPECT_EQ(test::ExecWords(entry["Exec"]), std::vector<std::string>{program.binary});
        EXPECT_EQ(entry["Icon"], program.id);
    }

    const std::string metainfo = Installed("share/metainfo/example.velvane.kestrin.metainfo.xml");
    String output;
    EXPECT_EQ(RunProgram("appstreamcli", {"validate", "--no-net", metainfo}, &output), 0) << output;
    std::ifstream in(metainfo);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">example.velvane.kestrin.desktop</launchable>"),
              std::string::npos);
}

// Each size is square with a transparent surround. From the picture's own
// size up, every pixel of the picture amid pixels of its own colour is found
// at the middle of the block it became, so the icon is the program's picture
// and neither another one nor a blur of it.
TEST_F(InstallTest, IconsAreTheProgramsOwnPicturesAtEverySize)
{
    for (const Program& program : kPrograms) {
        QImage picture = QImage(QString(SOURCE_DIR "/") + program.picture).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << program.picture;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (program.transparent && picture.pixel(x, y) == program.transparent) picture.setPixel(x, y, 0);
        const int side = picture.width();
        ASSERT_EQ(picture.height(), side);

        for (int size : kIconSizes) {
            SCOPED_TRACE(program.id + (" at " + std::to_string(size)));
            const QImage icon = QImage(QString::fromStdString(Installed(IconPath(program, size))))
                                    .convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(icon.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(icon.pixel(size - 1, size - 1)), 0);
            if (size < side) continue;
            int compared = 0, wrong = 0;
            std::string first;
            for (int y = 1; y + 1 < side; ++y)
                for (int x = 1; x + 1 < side; ++x) {
                    const QRgb colour = picture.pixel(x, y);
                    bool amidItsOwn = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            amidItsOwn = amidItsOwn && picture.pixel(x + dx, y + dy) == colour;
                    if (!amidItsOwn) continue;
                    const QRgb shown = icon.pixel((2 * x + 1) * size / (2 * side), (2 * y + 1) * size / (2 * side));
                    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
                    const bool same = near(qAlpha(shown), qAlpha(colour)) &&
                                      (qAlpha(colour) == 0 ||
                                       (near(qRed(shown), qRed(colour)) && near(qGreen(shown), qGreen(colour)) &&
                                        near(qBlue(shown), qBlue(colour))));
                    if (!same && !wrong++) first = std::to_string(x) + "," + std::to_string(y);
                    ++compared;
                }
            EXPECT_GT(compared, side * side / 8);
            EXPECT_EQ(wrong, 0) << "first at picture pixel " << first;
        }
    }
}

} // namespace
