#include "Wow64Queries.h"

#include "ExecutableFile.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScratchFolder;
using testing_support::ThisExecutable;

TEST(Wow64Queries, TheSystemAnswersMatchTheWordSize) {
    // A 64-bit program never runs under WOW64; the win32 build runs only on real Windows.
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(SystemWow64Queries().RunningUnderWow64());
    }
    EXPECT_LT(SystemWow64Queries().SystemWow64Directory().size(), 260u);
}

TEST(ExecutableFile, ReadsTheBitnessOfFilesOnDisk) {
    ScratchFolder scratch;
    const ExecutableBitness own = sizeof(void*) == 8 ? ExecutableBitness::X64 : ExecutableBitness::X86;
    EXPECT_EQ(BitnessOfFile(ThisExecutable()), own);
    EXPECT_EQ(BitnessOfFile(scratch.File(L"empty.exe", "")), ExecutableBitness::Unknown);
    EXPECT_EQ(BitnessOfFile(scratch.File(L"text.exe", "MZ but nothing else")),
              ExecutableBitness::Unknown);
    EXPECT_EQ(BitnessOfFile(scratch / L"missing.exe"), ExecutableBitness::Unknown);
    EXPECT_EQ(BitnessOfFile(scratch.path()), ExecutableBitness::Unknown);
}

// The bitness a VM found on disk counts with, for each kind of launcher: the 32-bit one on 32-bit
// Windows, the 32-bit one under WOW64, the 64-bit one.
TEST(Wow64Queries, AVmCountsAs64BitOnlyForAnX64ImageOn64BitWindows) {
    ScratchFolder scratch;
    // The headers of a PE32 image for the i386 machine, which is all the reader looks at.
    std::string x86(0x80 + 26, '\0');
    x86[0] = 'M';
    x86[1] = 'Z';
    x86[60] = '\x80';
    x86.replace(0x80, 4, std::string("PE\0\0", 4));
    x86[0x84] = '\x4C';
    x86[0x85] = '\x01';
    x86[0x98] = '\x0B';
    x86[0x99] = '\x01';
    const std::wstring x86Path = scratch.File(L"x86.exe", x86);
    ASSERT_EQ(BitnessOfFile(x86Path), ExecutableBitness::X86);
    const std::wstring x64Path = ThisExecutable();
    if (BitnessOfFile(x64Path) != ExecutableBitness::X64) GTEST_SKIP() << "needs the 64-bit build";

    const testing_support::FakeWow64 plain32(false), wow64(true), process64(false, L"", true);
    EXPECT_FALSE(MachineIs64Bit(plain32));
    EXPECT_TRUE(MachineIs64Bit(wow64));
    EXPECT_TRUE(MachineIs64Bit(process64));
    EXPECT_EQ(Is64BitVm(x64Path, plain32), 0);
    EXPECT_EQ(Is64BitVm(x64Path, wow64), 1);
    EXPECT_EQ(Is64BitVm(x64Path, process64), 1);
    for (const Wow64Queries* queries : {static_cast<const Wow64Queries*>(&plain32),
                                        static_cast<const Wow64Queries*>(&wow64),
                                        static_cast<const Wow64Queries*>(&process64)}) {
        EXPECT_EQ(Is64BitVm(x86Path, *queries), 0);
        EXPECT_EQ(Is64BitVm(scratch / L"missing.exe", *queries), 0);
    }
}

}  // namespace
