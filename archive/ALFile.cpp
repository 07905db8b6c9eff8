/*
 * Gives ALStorage's buffer a system file underneath. Open and Create attach the raw file,
 * LoadBuffer fills the buffer from a file position, FlushBuffer writes it out, and Close flushes,
 * reads back the size, optionally stamps time and attributes, and frees the buffer. Once mStatus
 * holds an error, loads and flushes return that code without touching the file, and every failure
 * is recorded through mStatus.SetError with errno in its text. filePosition_ tracks where the
 * buffer's data sits in the file, so a matching position skips the system seek. Positions are
 * 32-bit, so reads and writes stop short of 2 GiB.
 */
#include "ALFile.h"

#include "ALPlatform.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

ALFile::ALFile(const std::wstring& name, int32_t bufferSize, int32_t caseMode)
    : ALStorage(name, bufferSize, AL_FILE_OBJECT, caseMode) {}

// Only an open file is closed here, so destruction still flushes pending data and applies any
// requested stamp.
ALFile::~ALFile() {
    if (raw_.IsOpen()) Close();
}

int32_t ALFile::Open() {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (!raw_.OpenForReading(mName.GetName())) {
        return mStatus.SetError(AL_CANT_OPEN_FILE, L"File open failure.  Open of %ls returned errno = %d",
                                mName.c_str(), errno);
    }
    // The base open runs only after the system file opened; size, time and attributes are then
    // read from the open handle.
    if (ALStorage::Open() < 0) return mStatus.GetStatusCode();
    alsys::FileInfo info;
    if (!raw_.Stat(info)) {
        return mStatus.SetError(AL_CANT_OPEN_FILE,
                                L"Couldn't get time, date, and size information for %ls.  errno = %d.",
                                mName.c_str(), errno);
    }
    size_ = static_cast<int32_t>(info.size);
    mTimeDate = alsys::LocalTime(info.modified);
    // Only the low four attribute bits come from the file; any bit of mAttributes above them is
    // kept.
    mAttributes = static_cast<uint16_t>((mAttributes & ~0x000Fu) | alsys::GetAttributes(mName.GetName()));
    return mStatus.GetStatusCode();
}

int32_t ALFile::Create(int32_t size) {
    if (ALStorage::Create(size) < 0) return mStatus.GetStatusCode();
    // An empty name asks for a temporary file; any other name is created under that name, making
    // its folders if needed.
    if (mName.empty()) return CreateTemporary(size);
    return CreateNamed(size);
}

int32_t ALFile::CreateNamed(int32_t sizeHint) {
    const bool directory = (mAttributes & AL_ATTRIBUTE_DIRECTORY) != 0;
    // Before each attempt the read-only flag is cleared, so an existing read-only file can be
    // overwritten. For a directory member attempt reports ENOENT without opening anything, and the
    // method then returns the current status, so the folder gets a storage with no open file.
    auto attempt = [&]() -> int {
        if (directory) return ENOENT;
        alsys::ClearReadOnly(mName.GetName());
        if (raw_.OpenForWriting(mName.GetName(), false, sizeHint)) return 0;
        return errno;
    };
    int error = attempt();
    const std::wstring& name = mName.GetName();
    const bool hasSeparator = name.find_first_of(L"/\\") != std::wstring::npos;
    // Only a missing-path error on a name with a separator retries, after making the folders on
    // its path; for "a/b/c.txt" that means "a" and then "a/b".
    if (error == ENOENT && hasSeparator && MakeDirectories()) error = attempt();
    if (raw_.IsOpen() || directory) return mStatus.GetStatusCode();
    return mStatus.SetError(AL_CANT_OPEN_FILE, L"File creation failure.  Open of %ls returned errno = %d",
                            mName.c_str(), error);
}

int32_t ALFile::CreateTemporary(int32_t sizeHint) {
    // Tries ~al~000.tmp through ~al~999.tmp, moving on only when the open fails with EEXIST or
    // EACCES; any other error stops at once. On failure mName is cleared, so the storage names no
    // file.
    for (int32_t counter = 0; counter < 1000; ++counter) {
        MakeTempName(counter);
        if (raw_.OpenForWriting(mName.GetName(), true, sizeHint)) return mStatus.GetStatusCode();
        const int error = errno;
        if (error != EEXIST && error != EACCES) {
            mStatus.SetError(AL_CANT_OPEN_FILE, L"Temporary file creation failure.  Open of %ls returned errno = %d",
                             mName.c_str(), error);
            mName = std::wstring();
            return mStatus.GetStatusCode();
        }
    }
    mStatus.SetError(AL_CANT_OPEN_FILE,
                     L"Temporary file creation failure.  Tried 1000 times to open %ls (or a name something like that).",
                     mName.c_str());
    mName = std::wstring();
    return mStatus.GetStatusCode();
}

void ALFile::MakeTempName(int32_t counter) {
    wchar_t text[32];
    // %03d pads the counter to three digits, so counter 7 gives ~al~007.tmp.
    std::swprintf(text, 32, L"~al~%03d.tmp", static_cast<int>(counter));
    mName = std::wstring(text);
}

int32_t ALFile::MakeDirectories() {
    const std::wstring name = mName.GetName();
    // Makes each prefix that ends just before a separator, from shortest to longest; "a\b/c.txt"
    // makes "a" and then "a\b". A prefix that fails with ENOENT, EACCES, EEXIST or ENFILE is
    // passed over, and any other error returns 0.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != L'/' && name[i] != L'\\') continue;
        if (alsys::MakeDirectory(name.substr(0, i)) == 0) continue;
        const int error = errno;
        if (error != ENOENT && error != EACCES && error != EEXIST && error != ENFILE) return 0;
    }
    return 1;
}

int32_t ALFile::WriteFailure(int64_t written, int error) {
    return mStatus.SetError(AL_WRITE_ERROR, L"Write failure on %ls.  result = %d, errno = %d", mName.c_str(),
                            static_cast<int>(written), error);
}

int32_t ALFile::LoadBuffer(int32_t position) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (!buffer_ || !raw_.IsOpen()) return NotOpenError();
    // A system seek is needed only when the wanted position differs from where the last read or
    // write left the file.
    if (position != filePosition_ && !raw_.Seek(position)) {
        return mStatus.SetError(AL_SEEK_ERROR, L"Seek failure on %ls.  errno = %d", mName.c_str(), errno);
    }
    // Positions are 32-bit: nothing at or beyond 2 GiB is read.
    const int64_t room = INT32_MAX - static_cast<int64_t>(position);
    // A full buffer is requested, less near 2 GiB: at position INT32_MAX - 100 at most 100 bytes
    // are asked for.
    const int64_t n = raw_.Read(buffer_.get(), std::min<int64_t>(bufferSize_, std::max<int64_t>(room, 0)));
    if (n < 0) return mStatus.SetError(AL_READ_ERROR, L"Read failure on %ls.  errno = %d", mName.c_str(), errno);
    // The position and indices are reset before the end-of-file check, so an empty read leaves an
    // empty buffer at that position.
    filePosition_ = position;
    readIndex_ = endOfData_ = 0;
    if (n == 0) return AL_END_OF_FILE;
    const int32_t count = static_cast<int32_t>(n);
    // ProcessRead sees the bytes before they count as data, and filePosition_ ends just past them,
    // so a load at that position next needs no seek.
    ProcessRead(buffer_.get(), count);
    filePosition_ = position + count;
    endOfData_ = count;
    ServiceEvents();
    return count;
}

int32_t ALFile::FlushBuffer() {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    if (writeIndex_ != 0) {
        // A folder has no file to hold data: a folder member that carries some fails to write.
        if (buffer_ && !raw_.IsOpen() && (mAttributes & AL_ATTRIBUTE_DIRECTORY)) {
            return mStatus.SetError(AL_WRITE_ERROR, L"Write failure on %ls.  A folder holds no data", mName.c_str());
        }
        if (!buffer_ || !raw_.IsOpen()) return NotOpenError();
        // The limit result is kept so that data up to the limit is still written before
        // WriteLimitError is returned.
        const bool pastLimit = TrimToWriteLimit();
        // At filePosition_ INT32_MAX - 10, a 4096-byte buffer is refused whole and nothing is
        // written.
        if (static_cast<int64_t>(filePosition_) + writeIndex_ > INT32_MAX) {
            return mStatus.SetError(AL_WRITE_ERROR, L"Write failure on %ls.  The file would reach the 2 GiB limit",
                                    mName.c_str());
        }
        // ProcessWrite gets the exact bytes and count that the system write is then given.
        ProcessWrite(buffer_.get(), writeIndex_);
        const int64_t n = raw_.Write(buffer_.get(), writeIndex_);
        // A short write is a failure, and writeIndex_ is then left unchanged.
        if (n != writeIndex_) return WriteFailure(raw_.LastWriteResult(), errno);
        filePosition_ += writeIndex_;
        writeIndex_ = 0;
        if (pastLimit) return WriteLimitError();
    }
    // This is also reached when there is nothing to write, so every successful flush drops
    // buffered read data, which Seek depends on before it moves.
    readIndex_ = endOfData_ = 0;
    ServiceEvents();
    return AL_SUCCESS;
}

int32_t ALFile::Seek(int32_t position) {
    // Pending writes go to the old position before the file moves.
    if (FlushBuffer() < 0) return mStatus.GetStatusCode();
    if (position != filePosition_) {
        if (!raw_.Seek(position)) {
            return mStatus.SetError(AL_SEEK_ERROR, L"Seek failure on %ls.  errno = %d", mName.c_str(), errno);
        }
    }
    filePosition_ = position;
    return AL_SUCCESS;
}

int32_t ALFile::Close() {
    // With no open file, only a folder's pending data is flushed, and that fails it; the buffer is
    // freed either way.
    if (!raw_.IsOpen()) {
        if (buffer_ && writeIndex_ != 0) FlushBuffer();  // data for a folder: a write failure
        FreeBuffer();
        stampOnClose_ = false;
        return mStatus.GetStatusCode();
    }
    FlushBuffer();
    alsys::FileInfo info;
    // The size is read back after the final flush, so size_ includes everything written.
    if (raw_.Stat(info)) {
        size_ = static_cast<int32_t>(info.size);
    } else if (!mStatus.Failed()) {
        WriteFailure(raw_.LastWriteResult(), errno);
    }
    const bool stamp = stampOnClose_ && mTimeDate.IsSet();
    // The time stamp is local time; the system converts it with the daylight-saving state of
    // that date (not of today), so a stamp shows unchanged in local time whatever the season.
    // File times set here keep the two-second resolution of DOS times.
    if (stamp) {
        ALTimeStamp dos = mTimeDate;
        // Clearing the low bit rounds an odd second down, so 37 becomes 36.
        dos.second = static_cast<uint16_t>(dos.second & ~1u);
        raw_.SetTimeAndAttributes(alsys::FromLocalTime(dos), mAttributes);
    }
    // A failed close is recorded only when no earlier error is set, so the first error's text
    // survives.
    if (!raw_.Close() && !mStatus.Failed()) WriteFailure(raw_.LastWriteResult(), errno);
    FreeBuffer();
    stampOnClose_ = false;
    return mStatus.GetStatusCode();
}

int32_t ALFile::Delete() {
    if (alsys::Remove(mName.GetName()) != 0) {
        return mStatus.SetError(AL_DELETE_ERROR, L"Error deleting file %ls, errno = %d", mName.c_str(), errno);
    }
    return AL_SUCCESS;
}

int32_t ALFile::Rename(const wchar_t* newName, bool deleteExisting) {
    // With a new name, the current file moves to it and mName takes that name. With null, the file
    // under mName's old name moves to the current name. With deleteExisting, renaming onto the
    // same name is refused before anything is deleted, and a missing target is not an error.
    const std::wstring source = newName ? mName.GetName() : mName.GetOldName();
    const std::wstring target = newName ? std::wstring(newName) : mName.GetName();
    if (deleteExisting) {
        if (mName.SameName(source, target)) {
            return mStatus.SetError(AL_RENAME_ERROR,
                                    L"Error attempting to rename %ls to %ls.  Can't rename to the same name!",
                                    target.c_str(), source.c_str());
        }
        if (alsys::Remove(target) != 0 && errno != ENOENT) {
            return mStatus.SetError(AL_RENAME_ERROR, L"Error deleting %ls before renaming %ls.  errno = %d",
                                    target.c_str(), source.c_str(), errno);
        }
    }
    if (alsys::RenameFile(source, target) != 0) {
        return mStatus.SetError(AL_RENAME_ERROR, L"Error renaming %ls to %ls.  errno = %d", source.c_str(),
                                target.c_str(), errno);
    }
    if (newName) mName = target;
    return AL_SUCCESS;
}

int32_t ALFile::RenameToBackup(bool deleteExisting) {
    // mName changes first, so the rename moves the file from its old name to the .bak name.
    mName.ChangeExtension(L".bak");
    return Rename(nullptr, deleteExisting);
}

// With deleteExisting the file of the previous name is removed first and the rename follows;
// removing it without renaming back would lose the renamed file's place.
int32_t ALFile::UndoRename(bool deleteExisting) {
    const std::wstring current = mName.GetName();
    const std::wstring previous = mName.GetOldName();
    if (deleteExisting && alsys::Remove(previous) != 0 && errno != ENOENT) {
        return mStatus.SetError(AL_RENAME_ERROR, L"Error deleting %ls before renaming %ls.  errno = %d",
                                previous.c_str(), current.c_str(), errno);
    }
    // A missing current file is not an error, so mName is still restored to the previous name.
    if (alsys::RenameFile(current, previous) != 0 && errno != ENOENT) {
        return mStatus.SetError(AL_RENAME_ERROR, L"Error renaming %ls to %ls.  errno = %d", current.c_str(),
                                previous.c_str(), errno);
    }
    mName = previous;
    return AL_SUCCESS;
}

std::unique_ptr<ALStorage> ALFile::Clone(const std::wstring& name, int32_t type) const {
    // Only the default and file types yield a clone, and the clone gets the default buffer size
    // and AL_MIXED_NOCASE rather than this object's settings.
    if (type != AL_STORAGE_DEFAULT && type != AL_FILE_OBJECT) return nullptr;
    return std::make_unique<ALFile>(name, kDefaultBufferSize, AL_MIXED_NOCASE);
}
