/*
 * Builds a self-extracting installer: a stub executable, then a 1028-byte header that names the
 * launcher, then a ZIP archive of every regular file under the source folder. RunSfxBuild first
 * checks the paths, the scanned names, the file count and the launcher. It then writes everything
 * to a temporary file beside the output. The members are deflated in parallel by ParallelDeflate
 * and written in sorted order by WriteMembers, followed by the central directory. The temporary
 * file is renamed only at the end. BuildScope removes it and restores the current folder on every
 * early return.
 */
#include "SfxBuild.h"
#include "TreeNames.h"

#include "ALFile.h"
#include "ALPkArchive.h"
#include "ALPkEngine.h"
#include "ALText.h"
#include "ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paths and wide text: native on Windows; on Linux wide text is carried as UTF-8, whatever the
// locale of the process.
fs::path PathOf(const std::wstring& text) {
#ifdef _WIN32
    return fs::path(text);
#else
    return fs::path(ALWideToUtf8(text));
#endif
}

// The generic form uses forward slashes, which is the form the archive names take.
std::wstring WideOf(const fs::path& path, bool generic = false) {
#ifdef _WIN32
    return generic ? path.generic_wstring() : path.wstring();
#else
    return ALUtf8ToWide(generic ? path.generic_string() : path.string());
#endif
}

// Four marker bytes followed by 1024 bytes for the launcher path. The path is at most 1023 bytes,
// so at least one NUL always follows it.
constexpr size_t kHeaderSize = 1028;
// Data descriptors are needed because a member's CRC and compressed size are known only after its
// last block has been written.
constexpr uint16_t kEntryFlags = 0x0808;  // data descriptors, UTF-8 names
constexpr int64_t kLimit = INT32_MAX;  // positions and sizes are 32-bit
// Progress is shown only when the files total at least 32 MiB.
constexpr int64_t kProgressThreshold = 32 * 1024 * 1024;

struct SourceFile {
    // std::string compares bytes as unsigned char, so UTF-8 keys sort in code-point order,
    // independent of the locale.
    std::string key;  // UTF-8 of the archive name: the sort order
    std::wstring name;  // archive name, forward slashes
    int64_t size = 0;
};

// Each write is flushed so that the carriage-return progress line shows at once.
void Print(std::FILE* stream, const std::wstring& text) {
    std::fputs(ALWideToUtf8(text).c_str(), stream);
    std::fflush(stream);
}

// Returns 1 so that callers can return it as the exit code.
int Fail(const std::wstring& message) {
    Print(stderr, L"sfxbuild: error: " + message + L"\n");
    return 1;
}

std::wstring Quoted(const fs::path& p) { return L"\"" + WideOf(p) + L"\""; }

std::wstring Message(const std::error_code& ec) { return ALUtf8ToWide(ec.message()); }

// Every regular file below the folder, sorted by name. False with a message on error.
bool ScanTree(const fs::path& root, std::vector<SourceFile>& files, std::wstring& error) {
    std::error_code ec;
    // Symlinked folders are not followed. status() follows links, so a link to a regular file is
    // taken as that file.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    // An error during iteration ends the loop and is reported after it.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError) {
            error = L"cannot read " + Quoted(it->path()) + L": " + Message(statusError);
            return false;
        }
        // Folders and other non-regular entries are skipped, so empty folders do not appear in the
        // archive.
        if (!fs::is_regular_file(status)) continue;
        SourceFile f;
        f.name = WideOf(it->path().lexically_relative(root), true);
        f.key = ALWideToUtf8(f.name);
        f.size = static_cast<int64_t>(it->file_size(statusError));
        if (statusError) {
            error = L"cannot read " + Quoted(it->path()) + L": " + Message(statusError);
            return false;
        }
        // INT32_MAX itself is refused, so the largest accepted file is 2147483646 bytes.
        if (f.size >= kLimit) {
            error = Quoted(it->path()) + L" is 2 GiB or larger; an installer must stay below 2 GiB";
            return false;
        }
        files.push_back(std::move(f));
    }
    if (ec) {
        error = L"cannot read the folder " + Quoted(root) + L": " + Message(ec);
        return false;
    }
    // Sorting makes the member order independent of the order in which the folder is enumerated.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return true;
}

// Deletes the temporary output unless the build was committed; restores the current folder.
class BuildScope {
public:
    // The current folder is captured here, before RunSfxBuild switches into the source folder.
    explicit BuildScope(fs::path temporary) : temporary_(std::move(temporary)), folder_(fs::current_path()) {}
    ~BuildScope() {
        std::error_code ignored;
        fs::current_path(folder_, ignored);
        // Without a commit, including when the final rename failed, the partial output is deleted.
        if (!committed_) fs::remove(temporary_, ignored);
    }
    void Commit() { committed_ = true; }

private:
    fs::path temporary_;
    fs::path folder_;
    bool committed_ = false;
};

class Progress {
public:
    Progress(bool enabled, int64_t total, size_t files) : enabled_(enabled && total >= kProgressThreshold), total_(total), files_(files) {}
    void Done(int64_t bytes, size_t files) {
        if (!enabled_) return;
        // For example, 50 MiB done of 200 MiB gives 25%.
        const int percent = total_ > 0 ? static_cast<int>(bytes * 100 / total_) : 100;
        // A line is printed only when the percentage changes, or once the file count reaches the
        // total so the last line shows every file.
        if (percent == last_ && files != files_) return;
        last_ = percent;
        Print(stderr, ALFormat(L"\rsfxbuild: %3d%% (%zu of %zu files)", percent, files, files_));
    }
    void End() {
        // The newline is printed only if a progress line was, which ends the carriage-return line.
        if (enabled_ && last_ >= 0) Print(stderr, L"\n");
    }

private:
    bool enabled_;
    int64_t total_;
    size_t files_;
    int last_ = -1;
};

bool CopyStub(ALFile& stub, ALStorage& out) {
    uint8_t chunk[4096];
    for (;;) {
        const int32_t got = stub.ReadBuffer(chunk, sizeof chunk);
        if (got > 0 && out.WriteBuffer(chunk, got) != got) return false;
        // A short read, whether at end of file or on failure, ends the copy. Failures are checked
        // after the loop.
        if (got < static_cast<int32_t>(sizeof chunk)) break;
    }
    return !stub.mStatus.Failed() && !out.mStatus.Failed();
}

// Compresses the members on the worker threads and writes them in their sorted order as their
// blocks come back: the local header before the first block, the data descriptor after the last.
// False after a message when a member cannot be read or the output cannot be written.
bool WriteMembers(const std::vector<SourceFile>& files, const fs::path& sourcePath, const SfxBuildOptions& options,
                  ALPkArchive& archive, ALEntryGroup& group, Progress& progress) {
    std::vector<ParallelDeflate::Member> members;
    for (const SourceFile& f : files) members.push_back({WideOf(sourcePath / PathOf(f.name)), f.size});
    // hardware_concurrency may return 0. ParallelDeflate raises that to one thread.
    const unsigned threads = options.threads > 0 ? options.threads : std::thread::hardware_concurrency();
    ParallelDeflate deflate(std::move(members), options.level, threads);
    ALStorage& out = archive.GetStorageObject();
    const auto fail = [&](const std::wstring& message) {
        progress.End();
        Fail(message);
        return false;
    };
    ALEntry* entry = nullptr;
    uint32_t crc = 0;
    int64_t done = 0;
    size_t count = 0;
    DeflatedBlock block;
    while (deflate.Next(block)) {
        // The first error stops the build. Destroying deflate on return stops the workers.
        if (!block.error.empty()) return fail(block.error);
        const SourceFile& f = files[block.member];
        if (block.first) {
            // A member's first block creates its entry, so PreCompress writes the local header
            // before any compressed bytes.
            entry = new ALEntry(group, std::make_unique<ALFile>(f.name),
                                std::make_unique<ALPkCompressor>(options.level));
            ALStorage& member = *entry->storage;
            // When options.time is given, every member gets that one time instead of its file's
            // time.
            member.mTimeDate = options.time ? *options.time : block.time;
            member.mAttributes = static_cast<uint16_t>(block.attributes & ~AL_ATTRIBUTE_DIRECTORY);
            archive.PreCompress(*entry);
            crc = block.crc;
        } else {
            // crc32_combine joins the running CRC with this block's CRC, given the block length,
            // into the CRC of all bytes so far.
            crc = static_cast<uint32_t>(crc32_combine(crc, block.crc, static_cast<z_off_t>(block.length)));
        }
        // A failed write shows in out.mStatus, which is checked below.
        out.WriteBuffer(block.data.data(), static_cast<int32_t>(block.data.size()));
        if (block.last) {
            // The member's storage carries its size and its CRC register as if the data had
            // been read through it.
            entry->storage->SetSize(static_cast<int32_t>(f.size));
            // The complement is passed because InitCrc sets the register, which holds the finished
            // CRC inverted.
            entry->storage->InitCrc(~crc);
            archive.PostCompress(*entry);
            ++count;
        }
        if (out.mStatus.Failed()) return fail(out.mStatus.StatusText());
        if (archive.mStatus.Failed()) return fail(archive.mStatus.StatusText());
        // Progress counts uncompressed bytes.
        done += block.length;
        progress.Done(done, count);
    }
    return true;
}

}  // namespace

// Writes the marker "[>N", then a NUL, then the launcher path with backslashes from byte 4. For
// example, "bin/run.exe" fills bytes 4 to 14 and every later byte stays zero. Returns false for a
// path of 1024 bytes or more.
bool MakePayloadHeader(const std::wstring& launcher, std::string& header) {
    std::wstring path = launcher;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const std::string bytes = ALWideToUtf8(path);
    if (bytes.size() >= 1024) return false;
    header.assign(kHeaderSize, '\0');
    header[0] = '[';
    header[1] = '>';
    header[2] = 'N';
    std::copy(bytes.begin(), bytes.end(), header.begin() + 4);
    return true;
}

int RunSfxBuild(const SfxBuildOptions& options) {
    std::error_code ec;
    const fs::path stubPath = fs::absolute(PathOf(options.stub), ec);
    const fs::path sourcePath = fs::absolute(PathOf(options.source), ec);
    const fs::path outputPath = fs::absolute(PathOf(options.output), ec);
    if (!fs::is_regular_file(stubPath, ec)) return Fail(L"the stub " + Quoted(stubPath) + L" is not a file");
    if (!fs::is_directory(sourcePath, ec)) return Fail(L"the source folder " + Quoted(sourcePath) + L" is not a folder");
    // The output need not exist yet; it is refused only when it is a folder.
    if (fs::is_directory(outputPath, ec)) return Fail(L"the output " + Quoted(outputPath) + L" is a folder");

    std::vector<SourceFile> files;
    std::wstring error;
    if (!ScanTree(sourcePath, files, error)) return Fail(error);
    std::vector<std::wstring> names;
    for (const SourceFile& f : files) names.push_back(f.name);
    const std::vector<std::wstring> problems = WindowsNameProblems(names);
    // Each problem is printed on its own line before the summary.
    if (!problems.empty()) {
        for (const std::wstring& problem : problems) Print(stderr, L"sfxbuild: error: " + problem + L"\n");
        const bool one = problems.size() == 1;
        // For example, two problems give "2 paths ... as they are".
        return Fail(ALFormat(L"%zu %ls of %ls cannot be unpacked on Windows as %ls; nothing was written",
                             problems.size(), one ? L"path" : L"paths", Quoted(sourcePath).c_str(),
                             one ? L"it is" : L"they are"));
    }
    // A ZIP directory without ZIP64 counts its entries in 16 bits.
    if (files.size() > 0xFFFF) return Fail(L"more than 65535 files; a ZIP directory without ZIP64 holds no more");

    std::wstring launcher = options.launcher;
    // Archive names use forward slashes, so the launcher is compared in that form.
    std::replace(launcher.begin(), launcher.end(), L'\\', L'/');
    const bool launcherFound = std::any_of(files.begin(), files.end(), [&](const SourceFile& f) { return f.name == launcher; });
    if (!launcherFound) return Fail(L"the launcher \"" + options.launcher + L"\" is not a file in " + Quoted(sourcePath));
    std::string header;
    if (!MakePayloadHeader(launcher, header)) return Fail(L"the launcher path is longer than 1023 bytes");

    int64_t total = 0;
    for (const SourceFile& f : files) total += f.size;

    // Writing beside the output and renaming only at the end leaves any existing output untouched
    // when the build fails.
    const fs::path temporary = PathOf(WideOf(outputPath) + L".sfxbuild-part");
    BuildScope scope(temporary);
    ALFile out(WideOf(temporary));
    ALFile stub(WideOf(stubPath));
    if (out.Create() < 0) return Fail(out.mStatus.StatusText());
    if (stub.Open() < 0) return Fail(stub.mStatus.StatusText());
    // Reports the error of whichever side failed.
    if (!CopyStub(stub, out)) return Fail(stub.mStatus.Failed() ? stub.mStatus.StatusText() : out.mStatus.StatusText());
    stub.Close();
    out.WriteBuffer(reinterpret_cast<const uint8_t*>(header.data()), static_cast<int32_t>(header.size()));
    if (out.mStatus.Failed()) return Fail(out.mStatus.StatusText());

    // Member names are relative to the source folder: work inside it.
    fs::current_path(sourcePath, ec);
    if (ec) return Fail(L"cannot enter " + Quoted(sourcePath) + L": " + Message(ec));
    ALPkArchive archive(out);
    // The archive begins after the stub and the header.
    archive.SetArchiveStart(out.Tell());
    archive.SetEntryFlags(kEntryFlags);
    ALEntryGroup group;
    Progress progress(!options.quiet, total, files.size());
    // WriteMembers has already printed its message.
    if (!WriteMembers(files, sourcePath, options, archive, group, progress)) return 1;
    // Ends the progress line before the directory is written.
    progress.End();
    if (archive.WriteDirectory(group) < 0) return Fail(archive.mStatus.StatusText());
    // The size is read before Close so it can be reported.
    const int64_t size = out.Tell();
    if (out.Close() < 0) return Fail(out.mStatus.StatusText());

    fs::rename(temporary, outputPath, ec);
    if (ec) return Fail(L"cannot write " + Quoted(outputPath) + L": " + Message(ec));
    // The rename has succeeded, so the scope must not delete the output.
    scope.Commit();
    if (!options.quiet) {
        Print(stdout, ALFormat(L"sfxbuild: wrote %ls: %zu files, %lld bytes\n", WideOf(outputPath).c_str(),
                               files.size(), static_cast<long long>(size)));
    }
    return 0;
}
