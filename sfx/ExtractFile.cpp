/*
 * Unpacks the archive carried in the stub's own executable into a new working directory and hands
 * over to the launcher. ExtractFile first prepares the directories, then measures the payload
 * behind the executable's first bytes and checks free disk space, then reopens the executable as
 * an archive and extracts it, with progress going through the monitor. Numbered checkpoints
 * between steps test the stub's exit flag. Each cancel and each failure undoes what exists so far
 * and returns 0.
 */
#include "ExtractFile.h"

#include "DebugLog.h"
#include "HeapOptions.h"
#include "LauncherChoice.h"
#include "LauncherHandOver.h"
#include "PathParts.h"
#include "PortableFile.h"
#include "ProgressWindow.h"
#include "ResourceIds.h"
#include "StubState.h"
#include "WorkingDirectory.h"
#include "WorkingDirectoryName.h"

#include "ALCopyEngine.h"
#include "ALEngineKit.h"
#include "ALEntry.h"
#include "ALFile.h"
#include "ALMonitor.h"
#include "ALPkArchive.h"
#include "ALPkEngine.h"

#include "win32.h"

#include <cstdio>
#include <optional>

namespace {

// capacity must not exceed 262, the buffer's length; the slot at capacity - 1 is zeroed so that a
// path cut to fit still ends there.
std::wstring ModuleFileName(DWORD capacity) {
    wchar_t buffer[262] = {};
    GetModuleFileNameW(nullptr, buffer, capacity);
    buffer[capacity - 1] = L'\0';
    return buffer;
}

// A numbered checkpoint: when the user has cancelled, runs the clean-up of that checkpoint,
// logs the abort and answers true, and the attempt then ends with 0.
template <class CleanUp>
bool Cancelled(CleanUp cleanUp) {
    if (!Stub().exitInEffect) return false;
    cleanUp();
    DebugLog(L"User requested ABORT");
    return true;
}

// The checkpoint for steps that have nothing to undo yet.
bool Cancelled() {
    return Cancelled([] {});
}

HeapSettings HeapFromState() {
    const StubState& state = Stub();
    return HeapSettings{state.hasInitialHeap, state.initialHeapValue, state.hasMaxHeap,
                        state.maxHeapValue};
}

// The size of the payload behind the first bytes read: the rest of the file.
uint32_t RemainingBytes(std::FILE* file) {
    // The position is saved and restored, so the size counts from where reading stopped: a
    // 100,000-byte executable read for 2048 bytes gives 97,952.
    const long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return static_cast<uint32_t>(end - position);
}

// Only the percentage reaches the progress window; the other values are ignored and 0 is always
// answered.
int32_t ProgressCallback(const wchar_t*, int32_t, int32_t percent) {
    UpdateProgress(percent);
    return 0;
}

}  // namespace

int ExtractFile() {
    DebugLog(L"Extracting files.");
    DebugLog(L"Dialog: Preparing to install...");
    ShowPreparing();

    // Built in this order and destroyed in the reverse one: the archive, the entry group, then
    // the monitor.
    ALSimpleMonitor monitor(ProgressCallback);
    ALEntryGroup group(&monitor, ALEngineKit(ALFile(), ALPkDecompressor()).Add(ALCopyDecompressor()));
    // Optional so that the archive opens the executable only after stubFile is closed, yet is
    // still destroyed before group and monitor.
    std::optional<ALPkArchive> archive;
    if (Cancelled()) return 0;  // 1

    AttemptDirectories dirs;
    if (!PrepareBase(dirs)) return 0;
    if (Cancelled()) return 0;  // 2

    if (!MakeWorkingDirectory(dirs)) return 0;
    if (Cancelled([&] { dirs.GiveUp(); })) return 0;  // 3

    const std::wstring stubPath = ModuleFileName(261);
    const PathParts stubParts = PathParts::Split(stubPath);
    UniqueFile stubFile = OpenFile(stubPath, "rb");
    if (Cancelled([&] { dirs.GiveUp(); })) return 0;  // 4
    if (!stubFile) {
        DebugLog(L"*** FAILURE: Unable to extract the compressed file");
        ShowError(IDS_CANNOT_EXTRACT);
        dirs.GiveUp();
        return 0;
    }

    // From checkpoint 5 on, every exit closes the stub's own handle before giving up the
    // directories.
    const auto closeAndGiveUp = [&] {
        stubFile.reset();
        dirs.GiveUp();
    };
    uint16_t head[1024];
    // At most 2048 bytes; this read sets the position from which RemainingBytes measures the
    // payload, and fewer than 4 items means fewer than 8 bytes.
    const size_t itemsRead = std::fread(head, 2, 1024, stubFile.get());
    std::wstring launcherPath =
        FirstLauncherGuess(dirs.workingDirectory, stubParts.baseName + stubParts.extension);
    if (Cancelled(closeAndGiveUp)) return 0;  // 5
    if (itemsRead < 4) {
        DebugLog(L"*** FAILURE: There is no EXE name buffer to be found.");
        ShowError(IDS_NO_EXE_NAME);
        closeAndGiveUp();
        return 0;
    }

    const uint32_t payloadSize = RemainingBytes(stubFile.get());
    SetCurrentDirectoryW(dirs.workingDirectory.c_str());
    uint64_t freeBytes = 0;
    if (!GetFreeDiskSpace(dirs.workingDirectory, freeBytes)) {
        ShowError(IDS_CANNOT_CHECK_SPACE);
        closeAndGiveUp();
        return 0;
    }
    DebugLog(L"Retrieved free disk space... ");
    if (Cancelled(closeAndGiveUp)) return 0;  // 6
    DebugLog(L"Comparing free disk space... ");
    if (!EnoughSpace(payloadSize, freeBytes)) {
        ShowError(IDS_NOT_ENOUGH_ROOM);
        closeAndGiveUp();
        // Both figures are logged in whole KB, rounded down: 1,500,000 bytes shows as 1464.
        DebugLog(L"*** FAILURE: Not enough free disk space available: Required disc space is %ld KB, "
                 L"available is %ld KB",
                 RequiredBytes(payloadSize) / 1024, freeBytes / 1024);
        return 0;
    }

    stubFile.reset();
    archive.emplace(ModuleFileName(260));
    // Not examined: a directory that could not be read leaves the archive failed, and Extract
    // reports it.
    archive->ReadDirectory(group);
    SetCurrentDirectoryW(dirs.workingDirectory.c_str());
    if (Cancelled([&] { dirs.GiveUp(); })) return 0;  // 7

    const int32_t status = archive->Extract(group);
    // A positive status is not treated as a failure below.
    if (status != 0) LogStatusCode(status);
    // The archive's own text names the member at fault and what is wrong with it.
    if (status < 0) DebugLog(L"Archive status: %s", archive->mStatus.StatusText());
    // This checkpoint comes before the failure branch, so a cancel during extraction ends without
    // asking for another location.
    if (Cancelled([&] { dirs.GiveUp(); })) return 0;  // 8
    if (status < 0) {
        AskForAnotherLocation(L"");
        dirs.GiveUp();
        DebugLog(L"*** FAILURE: Unable to unzip file: Error %d", status);
        return 0;
    }

    const HeapSettings heap = HeapFromState();
    if (heap.any()) ApplyHeapOptions(dirs.workingDirectory, heap);
    if (Cancelled([&] { dirs.GiveUp(); })) return 0;  // 9

    if (!WriteSeaLoc(dirs)) return 0;
    launcherPath = RefineLauncherAfterSeaLoc(dirs.workingDirectory, launcherPath);
    // Every earlier exit returns 0; only here does the result come from StartLauncher.
    return StartLauncher(dirs, launcherPath);
}
