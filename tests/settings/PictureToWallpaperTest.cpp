// The picture-to-wallpaper steps on a real X server with no desktop: the root
// window is given the pixels the program holds, and the file is written too.

#include "settings/PictureToWallpaper.h"

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/WinUser.h"
#include "tests/support/RecordingDesktopCalls.h"
#include "tests/support/RootWindow.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempEnv.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace velvane;

TEST(PictureToWallpaper, TheRootWindowShowsTheDecodedPictureExactlyAndTheFileHoldsIt)
{
    test::XvfbServer server("67x41x24");
    if (!server.Installed()) GTEST_SKIP() << server.Problem();
    ASSERT_TRUE(server.Running()) << server.Problem();
    test::TempEnv env;
    test::ScopedEnv display("DISPLAY", server.Display().c_str()), desktop("XDG_CURRENT_DESKTOP", nullptr),
        sway("SWAYSOCK", nullptr);
    const String folder = env.Path("program"), wallpaper = folder + "/wallpaper.bmp";
    ASSERT_TRUE(ForceDirectories(folder));
    TBitmap work;
    const uchar* memory = nullptr;
    for (unsigned seed : {1u, 2u}) {
        const String jpeg = env.Path("picture" + std::to_string(seed) + ".jpg");
        AtomicWriteFile(jpeg, EncodeJpeg(test::NoisePicture(67, 41, seed)));
        LoadPicture(TPictureKind::pkJpeg, jpeg, work);
        // The second picture of the same size lands in the first one's memory.
        EXPECT_TRUE(!memory || work.Image().constBits() == memory);
        memory = work.Image().constBits();
        const QImage decoded = work.Image().copy();
        ApplyWallpaper(work, wallpaper);
        EXPECT_EQ(test::RootWindowPicture(server.Display()), decoded) << seed;
        EXPECT_EQ(DecodeBmp(ReadFileBytes(wallpaper)), decoded) << seed;
        // Nothing was copied for a desktop that keeps no path, and nobody
        // holds on to the picture afterwards.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << seed;
        EXPECT_TRUE(work.Image().isDetached()) << seed;
    }
}

// The root window takes the pixels, not the file: the screen changes first
// and the file, written whole, takes the old one's place after; when the
// root window refuses, the file is still written and the refusal raised.
TEST(PictureToWallpaper, TheRootWindowChangesBeforeTheFileWhichIsStillWrittenWhole)
{
    test::TempEnv env;
    test::ScopedEnv display("DISPLAY", ":97"), desktop("XDG_CURRENT_DESKTOP", nullptr), sway("SWAYSOCK", nullptr);
    test::RecordingDesktopCalls calls;
    const String file = env.Path("wallpaper.bmp");
    // What the file held when the root window was given the picture.
    std::vector<QImage> fileAtHandOver;
    calls.beforeRoot = [&] { fileAtHandOver.push_back(FileExists(file) ? DecodeBmp(ReadFileBytes(file)) : QImage()); };
    SetDesktopCalls(&calls);
    TBitmap work;
    const QImage first = test::NoisePicture(30, 20, 1), second = test::NoisePicture(30, 20, 2);
    work.Image() = first;
    ApplyWallpaper(work, file);
    work.Image() = second;
    ApplyWallpaper(work, file);
    calls.rootResult = ERROR_GEN_FAILURE;
    work.Image() = first;
    EXPECT_THROW(ApplyWallpaper(work, file), EOSError);
    SetDesktopCalls(nullptr);

    ASSERT_EQ(fileAtHandOver.size(), 3u);
    EXPECT_TRUE(fileAtHandOver[0].isNull());
    EXPECT_EQ(fileAtHandOver[1], first);
    EXPECT_EQ(fileAtHandOver[2], second);
    EXPECT_EQ(calls.rootPicture, first);
    EXPECT_EQ(DecodeBmp(ReadFileBytes(file)), first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Path("")), {}), 1);
}
