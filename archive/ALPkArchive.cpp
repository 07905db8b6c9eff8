/*
 * Reads, extracts and writes ZIP archives, including one that sits behind other data in its file.
 * Reading finds the end record near the file's tail and turns each central record into an entry of
 * the group. It then moves every stored local-header offset by the distance at which the archive
 * begins in the file. Extraction seeks to each marked entry's offset, skips its local header and
 * decompresses into the entry's storage, checking the CRC. Writing runs PreCompress, the
 * compressor and PostCompress for each marked entry, then PreWriteDirectory, one central record
 * per marked entry and PostWriteDirectory. EntryFlagWord must give the same word at every step,
 * because it decides the header layout, the name encoding and whether a data descriptor follows.
 */
#include "ALPkArchive.h"

#include "ALFile.h"
#include "ALMemberName.h"
#include "ALText.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The end record is 22 bytes plus a comment of at most 65535 bytes, 65557 in all, so its signature
// always lies within this many bytes of the end.
constexpr int32_t kEndRecordSearch = 66000;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8 = 0x0800;
// Written both as "version made by" and as "version needed" in the records.
constexpr uint16_t kVersion = 20;  // made by MS-DOS, version 2.0; also the version needed
// Signature, fixed fields and the two length fields of a local header, before the name and extra
// field.
constexpr int32_t kLocalHeaderSize = 30;
// Signature, CRC, compressed size and uncompressed size, 4 bytes each.
constexpr int32_t kDescriptorSize = 16;

// ZIP external attributes (low byte, as on Windows) to the storage attribute word, and back.
uint16_t AttributesFromZip(uint32_t external) {
    // The bits tested are the DOS attribute bits: read-only, hidden, system, directory and
    // archive. Any other bit of the 32-bit value is dropped.
    uint16_t word = 0;
    if (external & 0x01) word |= AL_ATTRIBUTE_READ_ONLY;
    if (external & 0x04) word |= AL_ATTRIBUTE_SYSTEM;
    if (external & 0x02) word |= AL_ATTRIBUTE_HIDDEN;
    if (external & 0x20) word |= AL_ATTRIBUTE_ARCHIVE;
    if (external & 0x10) word |= AL_ATTRIBUTE_DIRECTORY;
    return word;
}

// The inverse of AttributesFromZip, so a word read and written back keeps the same five bits.
uint32_t AttributesToZip(uint16_t word) {
    uint32_t external = 0;
    if (word & AL_ATTRIBUTE_READ_ONLY) external |= 0x01;
    if (word & AL_ATTRIBUTE_HIDDEN) external |= 0x02;
    if (word & AL_ATTRIBUTE_SYSTEM) external |= 0x04;
    if (word & AL_ATTRIBUTE_DIRECTORY) external |= 0x10;
    if (word & AL_ATTRIBUTE_ARCHIVE) external |= 0x20;
    return external;
}

// DOS time stamps hold the years 1980 to 2107; a stamp outside them (or none) is clamped.
ALTimeStamp DosRange(const ALTimeStamp& stamp) {
    // An unset stamp is written as the earliest DOS date rather than as a zero field.
    if (!stamp.IsSet() || stamp.year < 1980) return ALTimeStamp{1980, 1, 1, 0, 0, 0};
    // 58 seconds, because DOS time counts seconds in steps of two.
    if (stamp.year > 2107) return ALTimeStamp{2107, 12, 31, 23, 59, 58};
    return stamp;
}

// Positions and sizes from the file are 32-bit and may be anything: the arithmetic on them wraps
// (in unsigned form) rather than overflow, and a nonsense result fails the seek that uses it.
int32_t Add32(int32_t a, int32_t b) {
    // For example, Add32(0x7FFFFFF0, 0x20) yields a negative position instead of undefined signed
    // overflow, and the seek that receives it fails.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Subtracts an unsigned size from a position with the same wrapping as Add32.
int32_t Sub32(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - b); }

// Opens a storage object for one operation unless the caller holds it open already, and closes
// it at the end of the operation only when it was opened here.
class OpenForOperation {
public:
    // openedHere_ is taken before Open, so a storage the caller already opened is left open by the
    // destructor.
    explicit OpenForOperation(ALStorage& storage) : storage_(storage), openedHere_(!storage.IsOpen()) {
        if (openedHere_) storage_.Open();
    }
    ~OpenForOperation() {
        if (openedHere_) storage_.Close();
    }
    OpenForOperation(const OpenForOperation&) = delete;
    OpenForOperation& operator=(const OpenForOperation&) = delete;

private:
    ALStorage& storage_;
    bool openedHere_;
};

}  // namespace

ALPkArchive::ALPkArchive(const std::wstring& name) : ALArchive(name, AL_PK_ARCHIVE_FORMAT) {}

ALPkArchive::ALPkArchive(ALStorage& storage) : ALArchive(storage, AL_PK_ARCHIVE_FORMAT) {}

// Copies the storage's failure into the archive status but never clears an earlier archive
// failure. Returns the archive's code, so a caller sees the first error kept.
int32_t ALPkArchive::CopyStorageStatus() {
    if (storage_->mStatus.Failed()) mStatus = storage_->mStatus;
    return mStatus.GetStatusCode();
}

// ---- reading

int32_t ALPkArchive::LocateEndRecord() {
    // Returns the absolute file position of the end record's signature, or -1 when the file is
    // empty, the seek fails or no signature is found.
    const int32_t size = storage_->GetSize();
    if (size <= 0) return -1;
    // The last "PK" 5 6 whose four bytes lie in the final 66000 bytes of the file.
    const int32_t range = std::min(size, kEndRecordSearch);
    // Not zeroed first: only the bytes read are looked at.
    const auto tail = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(range));
    if (storage_->Seek(size - range) < 0) return -1;
    const int32_t got = storage_->ReadBuffer(tail.get(), range);
    // Scans backward from the last position where four bytes still fit, so the last signature
    // wins. A read of fewer than 4 bytes runs no iteration and yields -1.
    for (int32_t i = got - 4; i >= 0; --i) {
        if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6) {
            // Converts the index in the tail back to a file position. For example, a 100000-byte
            // file gives range 66000, so i = 65978 means position 34000 + 65978 = 99978.
            return size - range + i;
        }
    }
    return -1;
}

int32_t ALPkArchive::ReadEndRecord() {
    // Skips the 4-byte signature. The fields follow in end-record order: disk numbers, entry
    // counts, directory size, directory offset, comment length.
    storage_->Seek(endRecordPosition_ + 4);
    uint32_t size = 0, offset = 0;
    uint16_t commentLength = 0;
    storage_->ReadInt16LE(thisDisk_);
    storage_->ReadInt16LE(directoryDisk_);
    storage_->ReadInt16LE(entriesOnDisk_);
    storage_->ReadInt16LE(totalEntries_);
    storage_->ReadInt32LE(size);
    storage_->ReadInt32LE(offset);
    storage_->ReadInt16LE(commentLength);
    // Sizes are kept as signed 32-bit values, so values of 2 GiB or more become negative and reach
    // positions only through Add32 and Sub32.
    directorySize_ = static_cast<int32_t>(size);
    directoryOffset_ = static_cast<int32_t>(offset);
    storage_->ReadString(mComment, commentLength);
    return storage_->mStatus.GetStatusCode();
}

// Reads one central record after its signature. 0 to go on, 1 at the end record, or a negative
// status (already in the archive's or the group's record).
int32_t ALPkArchive::ReadCentralRecord(ALEntryGroup& group, uint32_t& localTotal) {
    ALStorage& in = *storage_;
    uint16_t ignored16 = 0, flags = 0, method = 0;
    in.ReadInt16LE(ignored16);  // version made by
    in.ReadInt16LE(ignored16);  // version needed
    in.ReadInt16LE(flags);
    // A data descriptor follows the data exactly when flag bit 3 is set. (Counting one for any
    // non-zero flag word, as a reader that knows only 0 and 0x0808 could, misplaces every member
    // of archives whose flags carry only the deflate level bits or bit 11.)
    if (flags & kFlagDescriptor) localTotal += kDescriptorSize;
    in.ReadInt16LE(method);
    const bool encrypted = (flags & kFlagEncrypted) != 0;
    flags &= static_cast<uint16_t>(~kFlagEncrypted);
    // Deflate (method 8) is told apart by the level bits 1 and 2 of the flag word. For example,
    // flags 0x0004 give AL_PK_DEFLATE_NORMAL + 2. Every other method number is added to
    // AL_PK_STORED.
    const int32_t type = method == 8 ? AL_PK_DEFLATE_NORMAL + ((flags >> 1) & 3) : AL_PK_STORED + method;

    const ALEngineKit& kit = group.GetKit();
    // Either engine may come back empty for an unknown type. That only matters later: ExtractEntry
    // refuses an entry without a decompressor.
    auto decompressor = kit.CloneDecompressor(type);
    auto compressor = kit.CloneCompressor(type);
    auto storage = kit.CloneStorage(AL_STORAGE_DEFAULT);
    if (!storage) {
        return mStatus.SetError(AL_CANT_CREATE_STORAGE_OBJECT, L"Failure creating storage object in ZIP file %ls",
                                in.mName.c_str());
    }
    std::unique_ptr<ALCryptoEngine> crypto = encrypted ? kit.CloneCryptoEngine(AL_ENGINE_DEFAULT) : nullptr;
    ALStorage* member = storage.get();
    ALEntry* entry = new (std::nothrow)
        ALEntry(group, std::move(storage), std::move(compressor), std::move(decompressor), std::move(crypto));
    if (entry == nullptr) {
        return mStatus.SetError(AL_CANT_ALLOCATE_MEMORY,
                                L"Failure creating ALEntry object when reading directory in ZIP file %ls",
                                in.mName.c_str());
    }
    // The encrypted bit was cleared from flags at 137 so it does not disturb the type computed
    // from the level bits.
    if (encrypted) entry->flags |= AL_ENTRY_ENCRYPTED;

    uint16_t time = 0, date = 0, nameLength = 0, extraLength = 0, commentLength = 0;
    uint32_t crc = 0, compressed = 0, uncompressed = 0, external = 0, offset = 0;
    in.ReadInt16LE(time);
    in.ReadInt16LE(date);
    member->mTimeDate = ALTimeStamp::FromDos(date, time);
    in.ReadInt32LE(crc);
    // The entry keeps the complement of the stored CRC. PostCompress stores GetCrc() as is and the
    // writers complement it, so this matches what ExtractEntry compares against GetCrc().
    entry->crc32 = ~crc;
    in.ReadInt32LE(compressed);
    entry->compressedSize = static_cast<int32_t>(compressed);
    in.ReadInt32LE(uncompressed);
    member->SetSize(static_cast<int32_t>(uncompressed));
    in.ReadInt16LE(nameLength);
    in.ReadInt16LE(extraLength);
    in.ReadInt16LE(commentLength);
    in.ReadInt16LE(ignored16);  // starting disk
    in.ReadInt16LE(ignored16);  // internal attributes
    in.ReadInt32LE(external);
    in.ReadInt32LE(offset);
    entry->offset = static_cast<int32_t>(offset);
    // Uses the central record's extra length as if the local header carried the same extra field.
    localTotal += compressed + nameLength + extraLength;
    member->mAttributes = AttributesFromZip(external);

    // Builders flag UTF-8 names with bit 11; other names are in the system's code page.
    in.ReadString(member->mName, nameLength, (flags & kFlagUtf8) != 0);
    const std::wstring& name = member->mName.GetName();
    // A name ending in a separator is a folder, whatever its attributes say.
    if (!name.empty() && (name.back() == L'/' || name.back() == L'\\')) member->mAttributes |= AL_ATTRIBUTE_DIRECTORY;
    for (uint16_t i = 0; i < extraLength; ++i) {
        if (in.ReadChar() < 0) break;
    }
    if (commentLength > 0) {
        // An allocation failure while copying the comment is recorded on the group and does not
        // stop the directory from being read.
        ALStorageName comment(std::wstring(), AL_MIXED);
        in.ReadString(comment, commentLength, (flags & kFlagUtf8) != 0);
        try {
            entry->comment = comment.GetName();
        } catch (const std::bad_alloc&) {
            group.mStatus.SetError(AL_CANT_ALLOCATE_MEMORY,
                                   L"Failed to allocate memory when adding comment to storage object %ls",
                                   member->mName.c_str());
        }
    }
    if (in.mStatus.Failed()) return CopyStorageStatus();
    group.GetMonitor().Report(AL_DIRECTORY_ENTRY, L"%ls", name.c_str());
    // Adds the fixed local header only once the record has been read in full.
    localTotal += kLocalHeaderSize;
    return 0;
}

int32_t ALPkArchive::ReadDirectory(ALEntryGroup& group) {
    ALMonitor& monitor = group.GetMonitor();
    monitor.ArchiveOperation(AL_READ_DIRECTORY_OPEN, this, nullptr);
    // Keeps the archive's storage open until ReadDirectory returns, including on every early
    // return.
    const OpenForOperation opened(*storage_);
    if (storage_->mStatus.Failed()) return CopyStorageStatus();

    endRecordPosition_ = LocateEndRecord();
    if (endRecordPosition_ < 0) {
        if (storage_->mStatus.Failed()) return CopyStorageStatus();
        return mStatus.SetError(AL_INVALID_ARCHIVE, L"Can't locate end of central directory in ZIP file %ls",
                                storage_->mName.c_str());
    }
    ReadEndRecord();
    // The directory is placed by its size, counting back from the end record, not by the stored
    // directory offset. The stored offset counts from the archive's start, which can lie past the
    // file's first byte.
    const int32_t directoryStart = Sub32(endRecordPosition_, static_cast<uint32_t>(directorySize_));
    storage_->Seek(directoryStart);

    uint32_t localTotal = 0;
    int32_t count = 0;
    for (;;) {
        uint8_t signature[4];
        // A short read ends the list. It becomes an error only if the storage itself reports a
        // failure.
        if (storage_->ReadBuffer(signature, 4) < 4) {
            CopyStorageStatus();
            break;
        }
        // Reaching the end record's signature is the normal end of the central directory.
        if (signature[0] == 'P' && signature[1] == 'K' && signature[2] == 5 && signature[3] == 6) break;
        if (signature[0] != 'P' || signature[1] != 'K' || signature[2] != 1 || signature[3] != 2) {
            mStatus.SetError(AL_INVALID_ARCHIVE, L"Bad record in central directory of ZIP file %ls",
                             storage_->mName.c_str());
            break;
        }
        const int32_t result = ReadCentralRecord(group, localTotal);
        if (result < 0) break;
        ++count;
    }
    // The stored offsets count from the archive's first byte; the archive starts where the
    // local records, laid end to end, must begin to end at the directory.
    const int32_t displacement = Sub32(directoryStart, localTotal);
    // Every entry of the group is shifted, including entries that were already in the group before
    // this call.
    for (ALEntry* entry = group.GetFirstEntry(); entry != nullptr; entry = entry->GetNextEntry()) {
        entry->offset = Add32(entry->offset, displacement);
    }
    // An archive without members is not one anybody made on purpose: a payload whose members
    // are missing is damaged, and saying so beats the failures that would follow.
    if (count == 0 && !mStatus.Failed()) {
        mStatus.SetError(AL_INVALID_ARCHIVE, L"No members in the central directory of ZIP file %ls",
                         storage_->mName.c_str());
    }
    monitor.ArchiveOperation(AL_READ_DIRECTORY_CLOSE, this, nullptr);
    // Any failure, including a damaged record met after some entries were read, hides the count.
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    return count;
}

int32_t ALPkArchive::SkipLocalHeader(ALEntry&) {
    // These 26 bytes are the signature and the fixed fields up to the name length. The stream
    // position is assumed to be at the start of the local header.
    uint8_t fixed[26];
    storage_->ReadBuffer(fixed, sizeof fixed);
    uint16_t nameLength = 0, extraLength = 0;
    storage_->ReadInt16LE(nameLength);
    storage_->ReadInt16LE(extraLength);
    const int32_t skip = nameLength + extraLength;
    // Data begins right after the name and the extra field, whose lengths are taken from the local
    // header, not from the central record.
    return storage_->Seek(Add32(storage_->Tell(), skip));
}

int32_t ALPkArchive::SkipLocalRecordHead(ALEntry&) {
    uint8_t fixed[26];
    storage_->ReadBuffer(fixed, sizeof fixed);
    uint16_t n = 0;
    storage_->ReadInt16LE(n);
    // Skips the name plus the two bytes of the extra-length field, without reading that field's
    // value.
    return storage_->Seek(Add32(storage_->Tell(), n + 2));
}

// ---- extraction

int32_t ALPkArchive::Extract(ALEntryGroup& group) {
    const OpenForOperation opened(*storage_);

    ALMonitor& monitor = group.GetMonitor();
    monitor.ArchiveOperation(AL_EXTRACTION_OPEN, this, nullptr);
    // jobSize is only worked out in job mode. A marked entry with unknown size (-1) makes the
    // total 0xFFFFFFFF, which is -1 once cast.
    monitor.jobSoFar = 0;
    if (monitor.mode == AL_MONITOR_JOB) {
        uint32_t total = 0;
        for (ALEntry* e = group.GetFirstEntry(); e != nullptr; e = e->GetNextEntry()) {
            if (!e->IsMarked()) continue;
            if (e->compressedSize == -1) {
                total = 0xFFFFFFFFu;
                break;
            }
            total += static_cast<uint32_t>(e->compressedSize);
        }
        monitor.jobSize = static_cast<int32_t>(total);
    }

    int32_t count = 0;
    for (ALEntry* entry = group.GetFirstEntry(); entry != nullptr; entry = entry->GetNextEntry()) {
        // Paths are stripped from every entry with the flag, marked or not, before the mark is
        // checked.
        if (entry->pathFlags & AL_STRIP_PATH_ON_EXTRACT) entry->storage->mName.StripPath();
        if (!entry->IsMarked()) continue;
        ++count;
        const int32_t result = ExtractEntry(group, *entry);
        // A negative result means a missing engine. The loop returns at once and skips the closing
        // report and the scan of member statuses.
        if (result < 0) return result;  // no decompressor, no crypto engine: stop at once
        if (mStatus.Failed()) break;
    }
    monitor.ArchiveOperation(AL_EXTRACTION_CLOSE, this, nullptr);
    if (!mStatus.Failed()) {
        // When the archive itself has no failure, the first member whose storage failed gives the
        // result as "name: text", keeping that member's code.
        for (ALEntry* entry = group.GetFirstEntry(); entry != nullptr; entry = entry->GetNextEntry()) {
            if (entry->storage->mStatus.Failed()) {
                mStatus.SetError(entry->storage->mStatus.GetStatusCode(), L"%ls: %ls", entry->Name().c_str(),
                                 entry->storage->mStatus.StatusText());
                break;
            }
        }
    }
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    return count;
}

// Extracts one member. Returns a negative code only for the failures that end the extraction
// at once; every other failure is left in the member's storage status.
int32_t ALPkArchive::ExtractEntry(ALEntryGroup& group, ALEntry& entry) {
    ALMonitor& monitor = group.GetMonitor();
    ALStorage& member = *entry.storage;
    monitor.ArchiveOperation(AL_START_DIRECTORY_EXTRACT, this, &entry);
    // The offset is absolute, having been shifted by ReadDirectory.
    storage_->Seek(entry.offset);
    SkipLocalHeader(entry);
    if (!entry.decompressor) {
        return mStatus.SetError(AL_CANT_CREATE_ENGINE, L"Attempt to decompress without a decompressor");
    }
    if (entry.IsEncrypted() && !entry.cryptoEngine) {
        return mStatus.SetError(AL_MISSING_CRYPTO_ENGINE, L"Attempt to extract an object without decryption engine");
    }
    // The name comes from the archive; one that points outside the current folder, at a device or
    // at no possible file is refused before anything is created.
    const ALNameJudgement judgement = ALJudgeMemberName(member.mName.GetName());
    // A refused name keeps a failure already in the member's status instead of replacing it.
    if (ALRefusedOnExtraction(judgement) && !member.mStatus.Failed()) {
        member.mStatus.SetError(AL_CANT_OPEN_FILE, L"Refused to write %ls: %ls", member.mName.c_str(),
                                judgement.Reason().c_str());
    }
    // The size the directory declares is all the member may grow to.
    const uint32_t declared = static_cast<uint32_t>(member.GetSize());
    // Both the size and the write limit come from the uncompressed size read from the central
    // record.
    member.Create(member.GetSize());
    member.SetWriteLimit(declared);
    if (!member.mStatus.Failed()) {
        int32_t length = entry.compressedSize;
        ALCryptoEngine* crypto = entry.cryptoEngine.get();
        if (crypto) {
            // Start may read a header from the archive. The bytes it consumes are taken off the
            // length to decompress. For example, 12 bytes read with a compressed size of 112 leave
            // 100.
            const int32_t before = storage_->Tell();
            if (crypto->Start(*storage_, member) < 0) {
                mStatus = crypto->mStatus;
                return mStatus.GetStatusCode();
            }
            const int32_t after = storage_->Tell();
            // The decryption hook is installed after Start, so Start reads its header
            // undeciphered. The seek back to the same position follows the hook's installation.
            storage_->SetDecryptionHook(crypto);
            storage_->Seek(after);
            length = Sub32(length, static_cast<uint32_t>(after - before));
        }
        monitor.objectStart = storage_->Tell();
        monitor.objectSize = length;
        storage_->SetMonitor(&monitor);
        entry.decompressor->Decompress(*storage_, member, length);
        if (crypto) {
            const int32_t finished = crypto->Finish(*storage_, member);
            storage_->SetDecryptionHook(nullptr);
            if (finished < 0) {
                storage_->SetMonitor(nullptr);
                mStatus = crypto->mStatus;
                return mStatus.GetStatusCode();
            }
        }
        member.Close();
        // The CRC is compared after PostDecompress and after the member is closed.
        PostDecompress(entry);
        const uint32_t computed = member.GetCrc();
        if (computed != entry.crc32 && !member.mStatus.Failed()) {
            // With encryption, a wrong CRC is taken to mean a wrong key, and the written file is
            // deleted.
            if (crypto) {
                member.mStatus.SetError(AL_INVALID_KEY, L"Invalid key specified.");
                member.Delete();
            } else {
                member.mStatus.SetError(AL_CRC_ERROR, L"CRC32 was supposed to be %08lx, was %08lx",
                                        static_cast<unsigned long>(entry.crc32), static_cast<unsigned long>(computed));
            }
        }
    }
    storage_->ServiceEvents();
    // Progress advances by the entry's compressed size whether or not the member succeeded.
    monitor.jobSoFar = Add32(monitor.jobSoFar, entry.compressedSize);
    storage_->SetMonitor(nullptr);
    monitor.ArchiveOperation(AL_END_DIRECTORY_EXTRACT, this, &entry);
    // A member's own failure stays in its storage status. Only failures of the archive's storage
    // reach mStatus here, and 0 is returned either way.
    CopyStorageStatus();
    return 0;
}

// ---- writing

uint16_t ALPkArchive::EntryFlagWord(const ALEntry& entry) const {
    uint16_t flags = entryFlags_;
    if (entry.compressor && entry.compressor->TypeCode() >= AL_PK_DEFLATE_NORMAL &&
        entry.compressor->TypeCode() <= AL_PK_DEFLATE_SUPER_FAST) {
        // The level bits follow the same numbering the reader decodes at 138. For example,
        // AL_PK_DEFLATE_NORMAL + 1 gives 0x0002.
        flags |= static_cast<uint16_t>((entry.compressor->TypeCode() - AL_PK_DEFLATE_NORMAL) << 1);
    }
    if (entry.IsEncrypted()) flags |= kFlagEncrypted;
    std::wstring name = entry.Name();
    if (entry.pathFlags & AL_STRIP_PATH_ON_INSERT) name = ALStripPath(name);
    // Bit 11 is set only for names that are not ASCII after stripping the path, unless the flags
    // set by the caller already include it.
    if (!ALIsAscii(name)) flags |= kFlagUtf8;
    // The reader expects a data descriptor exactly behind the members whose flag word is not 0.
    if (flags != 0) flags |= kFlagDescriptor;
    return flags;
}

std::string ALPkArchive::StoredName(const ALEntry& entry) const {
    std::wstring name = entry.Name();
    if (entry.pathFlags & AL_STRIP_PATH_ON_INSERT) name = ALStripPath(name);
    // Backslashes are stored as forward slashes. The name is then encoded as UTF-8 or ANSI, as the
    // flag word says.
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return (EntryFlagWord(entry) & kFlagUtf8) ? ALWideToUtf8(name) : ALWideToAnsi(name);
}

int32_t ALPkArchive::WriteLocalHeader(ALEntry& entry, bool withSizes) {
    ALStorage& out = *storage_;
    const std::string name = StoredName(entry);
    const uint16_t flags = EntryFlagWord(entry);
    const ALTimeStamp stamp = DosRange(entry.storage->mTimeDate);
    // Only the copy compressor is stored as method 0; every other compressor is written as method
    // 8.
    const bool copy = entry.compressor && entry.compressor->TypeCode() == AL_COMPRESSION_COPY;
    out.WriteInt32LE(0x04034B50);
    out.WriteInt16LE(kVersion);
    out.WriteInt16LE(flags);
    out.WriteInt16LE(copy ? 0 : 8);
    out.WriteInt16LE(stamp.DosTime());
    out.WriteInt16LE(stamp.DosDate());
    // Without sizes, the CRC and both size fields are zero, and the data descriptor written by
    // PostCompress carries them.
    out.WriteInt32LE(withSizes ? ~entry.crc32 : 0);
    out.WriteInt32LE(withSizes ? static_cast<uint32_t>(entry.compressedSize) : 0);
    out.WriteInt32LE(withSizes ? static_cast<uint32_t>(entry.storage->GetSize()) : 0);
    out.WriteInt16LE(static_cast<uint32_t>(name.size()));
    out.WriteInt16LE(0);  // no extra field
    out.WriteBuffer(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size()));
    return CopyStorageStatus();
}

// Records the absolute offset of the local header. WriteDirectoryEntry later stores it relative to
// archiveStart_.
int32_t ALPkArchive::PreCompress(ALEntry& entry) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    entry.offset = storage_->Tell();
    // With a data descriptor the local header holds no sizes and can be written at once;
    // otherwise room is left for it and PostCompress fills it in.
    if (EntryFlagWord(entry) & kFlagDescriptor) return WriteLocalHeader(entry, false);
    // The gap equals the header WriteLocalHeader will write: 30 bytes plus the name, with no extra
    // field.
    const int32_t room = kLocalHeaderSize + static_cast<int32_t>(StoredName(entry).size());
    storage_->Seek(Add32(entry.offset, room));
    return CopyStorageStatus();
}

int32_t ALPkArchive::PostCompress(ALEntry& entry) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    ALStorage& out = *storage_;
    const int32_t end = out.Tell();
    // Data starts after the fixed header and the name on both paths, because neither writes an
    // extra field.
    const int32_t dataStart = Add32(entry.offset, kLocalHeaderSize + static_cast<int32_t>(StoredName(entry).size()));
    entry.compressedSize = end - dataStart;
    // Must follow the compressor, which has read the whole input and so completed the CRC of the
    // input storage.
    entry.crc32 = entry.storage->GetCrc();
    if (EntryFlagWord(entry) & kFlagDescriptor) {
        out.WriteInt32LE(0x08074B50);
        out.WriteInt32LE(~entry.crc32);
        out.WriteInt32LE(static_cast<uint32_t>(entry.compressedSize));
        out.WriteInt32LE(static_cast<uint32_t>(entry.storage->GetSize()));
        return CopyStorageStatus();
    }
    // Goes back over the gap PreCompress left, writes the full header, and returns to the end of
    // the data for the next member.
    out.Seek(entry.offset);
    WriteLocalHeader(entry, true);
    out.Seek(end);
    return CopyStorageStatus();
}

int32_t ALPkArchive::CompressEntry(ALEntry& entry) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    ALStorage& input = *entry.storage;
    if (!entry.compressor) {
        return mStatus.SetError(AL_CANT_CREATE_ENGINE, L"Attempt to compress %ls without a compressor",
                                input.mName.c_str());
    }
    const OpenForOperation opened(input);
    if (input.mStatus.Failed()) {
        mStatus = input.mStatus;
        return mStatus.GetStatusCode();
    }
    PreCompress(entry);
    // The compressor does not run when PreCompress failed. PostCompress then returns at once on
    // the same failure.
    const int32_t result = mStatus.Failed() ? mStatus.GetStatusCode() : entry.compressor->Compress(input, *storage_);
    // The size written to the headers is what the compressor read.
    input.SetSize(input.Tell());  // what was actually read, even if the file changed meanwhile
    if (result < 0 && !mStatus.Failed()) mStatus = entry.compressor->mStatus;
    PostCompress(entry);
    return mStatus.GetStatusCode();
}

int32_t ALPkArchive::Create(ALEntryGroup& group) {
    ALMonitor& monitor = group.GetMonitor();
    for (ALEntry* entry = group.GetFirstEntry(); entry != nullptr; entry = entry->GetNextEntry()) {
        if (!entry->IsMarked()) continue;
        monitor.ArchiveOperation(AL_INSERTION_BEGINS, this, entry);
        // The first failed member ends the whole creation, and no directory is written.
        if (CompressEntry(*entry) < 0) return mStatus.GetStatusCode();
        monitor.ArchiveOperation(AL_END_INSERTION, this, entry);
    }
    // WriteDirectory seeks to this position, so the directory follows the last member.
    directoryOffset_ = storage_->Tell();
    return WriteDirectory(group);
}

int32_t ALPkArchive::PreWriteDirectory() {
    // Absolute position of the first central record. PostWriteDirectory derives the directory size
    // and offset from it.
    directoryStart_ = storage_->Tell();
    entriesWritten_ = 0;
    return CopyStorageStatus();
}

int32_t ALPkArchive::WriteDirectoryEntry(ALEntry& entry) {
    ALStorage& out = *storage_;
    const std::string name = StoredName(entry);
    const std::string comment = ALWideToUtf8(entry.comment);
    const uint16_t flags = EntryFlagWord(entry);
    const ALTimeStamp stamp = DosRange(entry.storage->mTimeDate);
    const bool copy = entry.compressor && entry.compressor->TypeCode() == AL_COMPRESSION_COPY;
    out.WriteInt32LE(0x02014B50);
    out.WriteInt16LE(kVersion);
    out.WriteInt16LE(kVersion);
    out.WriteInt16LE(flags);
    out.WriteInt16LE(copy ? 0 : 8);
    out.WriteInt16LE(stamp.DosTime());
    out.WriteInt16LE(stamp.DosDate());
    out.WriteInt32LE(~entry.crc32);
    out.WriteInt32LE(static_cast<uint32_t>(entry.compressedSize));
    out.WriteInt32LE(static_cast<uint32_t>(entry.storage->GetSize()));
    out.WriteInt16LE(static_cast<uint32_t>(name.size()));
    out.WriteInt16LE(0);  // no extra field
    out.WriteInt16LE(static_cast<uint32_t>(comment.size()));
    out.WriteInt16LE(0);  // starting disk
    out.WriteInt16LE(0);  // internal attributes
    out.WriteInt32LE(AttributesToZip(entry.storage->mAttributes));
    // For example, with archiveStart_ 1000, a local header at absolute 1500 is stored as 500.
    out.WriteInt32LE(static_cast<uint32_t>(entry.offset - archiveStart_));
    out.WriteBuffer(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size()));
    // The member comment is always written as UTF-8, whatever the flag word says about the name.
    out.WriteBuffer(reinterpret_cast<const uint8_t*>(comment.data()), static_cast<int32_t>(comment.size()));
    ++entriesWritten_;
    return CopyStorageStatus();
}

int32_t ALPkArchive::PostWriteDirectory() {
    ALStorage& out = *storage_;
    const int32_t end = out.Tell();
    const std::string comment = ALWideToAnsi(mComment.GetName());
    out.WriteInt32LE(0x06054B50);
    // Disk numbers are zero: the archive is always written as a single disk.
    out.WriteInt16LE(0);
    out.WriteInt16LE(0);
    out.WriteInt16LE(static_cast<uint32_t>(entriesWritten_));
    out.WriteInt16LE(static_cast<uint32_t>(entriesWritten_));
    // Size of the central directory, from its first record to this end record.
    out.WriteInt32LE(static_cast<uint32_t>(end - directoryStart_));
    out.WriteInt32LE(static_cast<uint32_t>(directoryStart_ - archiveStart_));
    out.WriteInt16LE(static_cast<uint32_t>(comment.size()));
    out.WriteBuffer(reinterpret_cast<const uint8_t*>(comment.data()), static_cast<int32_t>(comment.size()));
    // Flushes, so the end record is in the storage when the status is read.
    out.FlushBuffer();
    return CopyStorageStatus();
}

int32_t ALPkArchive::WriteDirectory(ALEntryGroup& group) {
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    // A negative directory offset writes the directory at the current position.
    if (directoryOffset_ >= 0) storage_->Seek(directoryOffset_);
    PreWriteDirectory();
    int32_t count = 0;
    for (ALEntry* entry = group.GetFirstEntry(); entry != nullptr && !mStatus.Failed(); entry = entry->GetNextEntry()) {
        if (!entry->IsMarked()) continue;
        // Counts in the end record are 16 bits wide. At 65535 entries the loop returns this error
        // before PostWriteDirectory, so no end record is written.
        if (count == 0xFFFF) {
            return mStatus.SetError(AL_INVALID_ARCHIVE, L"More than 65535 members do not fit in ZIP file %ls",
                                    storage_->mName.c_str());
        }
        WriteDirectoryEntry(*entry);
        ++count;
    }
    PostWriteDirectory();
    if (mStatus.Failed()) return mStatus.GetStatusCode();
    return count;
}
