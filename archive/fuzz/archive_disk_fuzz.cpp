// Fuzz target: arbitrary bytes as an installer, read with ReadDirectory and extracted into a
// scratch folder on disk, as the stub does with its own file. It checks that nothing is ever
// written outside the target folder. Every input goes through the file system, so it runs some
// hundreds of inputs a second; archive_memory_fuzz covers the same code over memory, far faster.
// Built by scripts/fuzz.sh with libFuzzer; FuzzReplay.cpp replays inputs without it.
#include "ALCopyEngine.h"
#include "ALFile.h"
#include "ALPkArchive.h"
#include "ALPkEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void RemoveScratch();

// One scratch folder per process, removed at exit: the input file lives in it, members go to
// "out" below it.
const fs::path& Scratch() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("alfuzz-" + std::to_string(::getpid()));
        fs::create_directories(p / "out");
        return p;
    }();
    static const bool removedAtExit = std::atexit(RemoveScratch) == 0;
    (void)removedAtExit;
    return folder;
}

void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
}

void RunOne(const uint8_t* data, size_t size) {
    const fs::path input = Scratch() / "installer.exe";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    fs::current_path(Scratch() / "out", ec);
    {
        ALEngineKit kit{ALFile(), ALPkDecompressor()};
        kit.Add(ALCopyDecompressor());
        ALEntryGroup group(nullptr, kit);
        ALPkArchive archive(input.wstring());
        archive.ReadDirectory(group);
        archive.Extract(group);
    }
    fs::current_path(previous, ec);
    // Whatever was written stays inside the scratch folder; clear it for the next input.
    for (const auto& e : fs::directory_iterator(Scratch() / "out", ec)) fs::remove_all(e.path(), ec);
    for (const auto& e : fs::directory_iterator(Scratch(), ec)) {
        if (e.path().filename() != "out" && e.path().filename() != "installer.exe") {
            std::fprintf(stderr, "fuzz: something was written outside the target folder: %s\n", e.path().c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunOne(data, size);
    return 0;
}
