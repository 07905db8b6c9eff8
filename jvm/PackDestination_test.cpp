/*
 * Checks the trimming of pack file names against HTTP and FTP addresses, and checks how the folder
 * set is chosen by adding folders to an empty scratch start folder one after another.
 */
#include "PackDestination.h"

#include "LauncherTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PackDestination, FileNameIsTheTextAfterTheLastSlashTrimmed) {
    const struct {
        const wchar_t* address;
        const wchar_t* name;
    } cases[] = {
        {L"http://example.com/packs/jre-win32.vm", L"jre-win32.vm"},
        {L"ftp://example.com:2121/jre.vm \t\r\n", L"jre.vm"},
        {L"http://example.com/ \x01jre.vm", L"jre.vm"},
        {L"jre.vm", L"jre.vm"},
        {L"http://example.com/dir/", L""},
    };
    // An address that ends in "/" gives an empty name.
    for (const auto& c : cases) EXPECT_EQ(PackFileName(c.address), c.name);
}

TEST(PackDestination, TheFolderSetOfTheStartFolderDecides) {
    const wchar_t* address = L"http://example.com/packs/jre-win32.vm";
    ScratchFolder start;
    // An empty start folder has neither folder set, so both lookups give an empty string.
    EXPECT_EQ(PackDestination(start.path(), address), L"");
    EXPECT_EQ(PackTargetFolder(start.path()), L"");

    start.folder(L"Windows_Pure_64_Bit\\jvmspecs");
    EXPECT_EQ(PackDestination(start.path(), address),
              start / L"Windows_Pure_64_Bit\\jvmspecs\\jre-win32.vm");
    EXPECT_EQ(PackTargetFolder(start.path()), start / L"Windows_Pure_64_Bit\\resource\\jre\\");

    // "Windows" wins, but its jvmspecs folder must exist to take the pack.
    start.folder(L"Windows");
    // Windows now exists but has no jvmspecs folder yet, so the pack still goes to
    // Windows_Pure_64_Bit, while PackTargetFolder, which needs only the set folder, already
    // switches to Windows.
    EXPECT_EQ(PackDestination(start.path(), address),
              start / L"Windows_Pure_64_Bit\\jvmspecs\\jre-win32.vm");
    EXPECT_EQ(PackTargetFolder(start.path()), start / L"Windows\\resource\\jre\\");
    start.folder(L"Windows\\jvmspecs");
    EXPECT_EQ(PackDestination(start.path(), address), start / L"Windows\\jvmspecs\\jre-win32.vm");
}

}  // namespace
