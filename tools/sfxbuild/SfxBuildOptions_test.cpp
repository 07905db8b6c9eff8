/*
 * Tests the option parser and the payload header. A table of command lines checks whether each
 * parse succeeds and its exact error message. Two more parses check the values that a full command
 * line and a minimal one leave in the options. The payload test checks the header's length, its
 * fixed lead, the launcher path with backslashes, and the zero fill.
 */
#include "SfxBuild.h"
#include "SfxBuildOptions.h"

#include <gtest/gtest.h>

// Each case gives the arguments, whether the parse should succeed and the exact message. Success
// expects an empty message.
TEST(SfxBuildOptions, CommandLines) {
    struct Case {
        std::vector<std::wstring> args;
        bool ok;
        const wchar_t* error;
    } cases[] = {
        {{L"--stub", L"s.exe", L"--launcher", L"Windows\\setup.exe", L"-o", L"i.exe", L"src"}, true, L""},
        {{L"--help"}, true, L""},
        {{L"--stub", L"s.exe", L"--launcher", L"l", L"-o", L"i.exe"}, false, L"no SOURCE_DIR given"},
        {{L"--stub", L"s.exe", L"--launcher", L"l", L"-o", L"i.exe", L"a", L"b"}, false, L"more than one SOURCE_DIR given"},
        {{L"--launcher", L"l", L"-o", L"i.exe", L"src"}, false, L"--stub is required"},
        {{L"--stub", L"s", L"-o", L"i.exe", L"src"}, false, L"--launcher is required"},
        {{L"--stub", L"s", L"--launcher", L"l", L"src"}, false, L"-o is required"},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"--level", L"10", L"src"}, false,
         L"--level takes a number from 0 to 9, not \"10\""},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"--time", L"2025-02-29T00:00:00", L"src"}, false,
         L"--time takes YYYY-MM-DDTHH:MM:SS between 1980 and 2107, not \"2025-02-29T00:00:00\""},
        {{L"--stub", L"s", L"--frobnicate", L"src"}, false, L"unknown option --frobnicate"},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"-j", L"0", L"src"}, false,
         L"-j takes a number of threads from 1 to 256, not \"0\""},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"--jobs", L"257", L"src"}, false,
         L"--jobs takes a number of threads from 1 to 256, not \"257\""},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"-j", L"-2", L"src"}, false,
         L"-j takes a number of threads from 1 to 256, not \"-2\""},
        {{L"--stub", L"s", L"--launcher", L"l", L"-o", L"i", L"-j"}, false, L"-j needs a value"},
        {{L"--stub"}, false, L"--stub needs a value"},
    };
    for (const Case& c : cases) {
        SfxBuildOptions o;
        std::wstring error;
        // The cases have no names, so the argument count labels a failing row.
        EXPECT_EQ(ParseSfxBuildOptions(c.args, o, error), c.ok) << c.args.size();
        EXPECT_EQ(error, c.error);
    }
    SfxBuildOptions o;
    std::wstring error;
    // SOURCE_DIR comes first and the long --output form is used, to show that order does not
    // matter. 2024-02-29 is accepted because 2024 is a leap year, and 256 is the largest thread
    // count.
    ASSERT_TRUE(ParseSfxBuildOptions({L"src", L"--level", L"9", L"--quiet", L"--time", L"2024-02-29T23:59:58",
                                      L"--stub", L"s", L"--launcher", L"l", L"--output", L"o", L"-j", L"256"},
                                     o, error));
    EXPECT_EQ(o.level, 9);
    EXPECT_EQ(o.threads, 256u);
    EXPECT_TRUE(o.quiet);
    ASSERT_TRUE(o.time.has_value());
    EXPECT_EQ(*o.time, (ALTimeStamp{2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(o.source, L"src");
    SfxBuildOptions defaults;
    // With no --jobs, threads stays 0, which the options read as one thread per processor.
    ASSERT_TRUE(ParseSfxBuildOptions({L"--stub", L"s", L"--launcher", L"l", L"-o", L"o", L"src"}, defaults, error));
    EXPECT_EQ(defaults.threads, 0u);  // one per processor
}

TEST(SfxBuildOptions, PayloadHeader) {
    std::string header;
    // The launcher is given with a forward slash. The header must hold it with a backslash, after
    // four fixed bytes and padded with zeros to 1028 bytes.
    ASSERT_TRUE(MakePayloadHeader(L"Windows/setup.exe", header));
    ASSERT_EQ(header.size(), 1028u);
    EXPECT_EQ(header.substr(0, 4), std::string("[>N\0", 4));
    EXPECT_EQ(std::string(header.c_str() + 4), "Windows\\setup.exe");
    // 17 is the length of "Windows\\setup.exe", so every byte after the path must be zero.
    EXPECT_EQ(header.find_first_not_of('\0', 4 + 17), std::string::npos);
    // A launcher path of 1024 characters is refused.
    EXPECT_FALSE(MakePayloadHeader(std::wstring(1024, L'a'), header));
}
