/*
 * Exercises reading and extracting ZIP archives through ALPkArchive: archives behind program
 * prefixes, damaged central directories, compression methods and flags, a crypto engine, refused
 * member names, members larger than they declare, folder members, time stamps, progress reports,
 * and a write-then-read round trip. Most tests build an archive in memory with BuildZip, write it
 * inside a ScratchFolder, and call ReadAndExtract. That helper reads the directory into an
 * ALEntryGroup, switches the working directory to "out" to extract, and restores it afterwards.
 * The Outcome it returns gathers return codes, status texts, entry names and per-member status
 * codes for the assertions.
 */
#include "ALCopyEngine.h"
#include "ALFile.h"
#include "ALPkArchive.h"
#include "ALPkEngine.h"
#include "ALPlatform.h"
#include "ALTestSupport.h"
#include "ALText.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace altest;
namespace fs = std::filesystem;

namespace {

// The kit the stub builds: the file prototype, deflate and copy decompressors.
ALEngineKit ExtractionKit() {
    // Starts the kit from the file prototype and the deflate decompressor, then adds the copy
    // decompressor beside them.
    ALEngineKit kit{ALFile(), ALPkDecompressor()};
    kit.Add(ALCopyDecompressor());
    return kit;
}

// Converts wide status texts and names to UTF-8 so gtest can print them in failure messages.
std::string U8(const std::wstring& w) { return ALWideToUtf8(w); }

// read and result hold the return values of ReadDirectory and Extract: an entry count, or a
// negative error code. readText and text hold the archive status text after each call. memberCodes
// follows directory order and stays empty when nothing is extracted.
struct Outcome {
    int32_t read = 0;
    std::wstring readText;
    int32_t result = 0;
    std::wstring text;
    std::vector<std::wstring> names;
    std::vector<int32_t> memberCodes;
};

// Reads the directory of the file and, when asked, extracts every member into "out".
Outcome ReadAndExtract(const fs::path& file, bool extract = true, ALMonitor* monitor = nullptr,
                   int32_t pathFlags = 0) {
    // The monitor may be null; the group receives the entries that ReadDirectory finds.
    ALEntryGroup group(monitor, ExtractionKit());
    // The path is made absolute because the working directory changes before Extract, and
    // DamagedDirectories expects the absolute path inside the status text.
    ALPkArchive archive(fs::absolute(file).wstring());
    Outcome r;
    r.read = archive.ReadDirectory(group);
    r.readText = archive.mStatus.StatusText();
    // Path flags are set on each entry before extraction, so options such as
    // AL_STRIP_PATH_ON_EXTRACT apply member by member.
    for (ALEntry* e = group.GetFirstEntry(); e; e = e->GetNextEntry()) {
        r.names.push_back(e->Name());
        e->pathFlags = pathFlags;
    }
    // With extract false, only the directory is read, and result, text and memberCodes keep their
    // defaults.
    if (extract) {
        fs::create_directories("out");
        const fs::path here = fs::current_path();
        // Member names are relative, so they land under "out". The old working directory is
        // restored afterwards; without that, later relative paths in the same test would resolve
        // inside "out".
        fs::current_path("out");
        r.result = archive.Extract(group);
        fs::current_path(here);
        r.text = archive.mStatus.StatusText();
        for (ALEntry* e = group.GetFirstEntry(); e; e = e->GetNextEntry()) {
            // Each member's own storage status records whether that member failed, while the
            // archive status holds the overall result text.
            r.memberCodes.push_back(e->storage->mStatus.GetStatusCode());
        }
    }
    return r;
}

ZipMember Member(const std::string& name, const Bytes& data) {
    ZipMember m;
    m.name = name;
    m.data = data;
    return m;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A program image and the 1028-byte payload header in front of the archive.
Bytes StubAndHeader(size_t imageSize) {
    // Random bytes from seed 7, with "MZ" in the first two bytes so the prefix starts like a
    // program image.
    Bytes b = Random(imageSize, 7);
    b[0] = 'M';
    b[1] = 'Z';
    // The header is zero-filled except for the three marker bytes at 0 to 2 and the launcher path
    // copied from byte 4 on.
    Bytes header(1028, 0);
    header[0] = '[';
    header[1] = '>';
    header[2] = 'N';
    const std::string launcher = "Windows\\setup.exe";
    std::copy(launcher.begin(), launcher.end(), header.begin() + 4);
    // The prefix is imageSize + 1028 bytes long; for example, 0x3000 gives 13316 bytes in front of
    // the archive.
    return Concat({b, header});
}

}  // namespace

TEST(ALPkArchive, InstallerWithOpaqueExtraFieldAndCertificateTable) {
    ScratchFolder scratch;
    // Installers of other builders carry an 11-byte extra field of hex digits, not in tagged
    // form, the same in the local and the central record; a signature table follows.
    std::vector<ZipMember> members;
    // Twelve text members of 5000 to 16000 bytes, each with the same non-tagged 11-byte extra
    // field, which the reader has to skip by its length.
    for (int i = 0; i < 12; ++i) {
        ZipMember m = Member("Windows/resource/file" + std::to_string(i) + ".txt", Pattern(5000 + i * 1000, i));
        m.extra = Text("0A1B2C3D4E5");
        members.push_back(m);
    }
    members.push_back(Member("Windows/setup.exe", Random(70000, 3)));
    // Prefix, archive, then 11864 random bytes of trailer. The reader must find the end record
    // with data on both sides, and must shift offsets written relative to the archive's start.
    const Bytes installer = Concat({StubAndHeader(0x3000), BuildZip(members), Random(11864, 9)});
    WriteFile("installer.exe", installer);

    const Outcome r = ReadAndExtract("installer.exe");
    // 13 is the twelve resource files plus setup.exe.
    ASSERT_EQ(r.read, 13) << U8(r.readText);
    ASSERT_EQ(r.result, 13) << U8(r.text);
    for (const ZipMember& m : members) {
        EXPECT_EQ(ReadFile(fs::path("out") / m.name), m.data) << m.name;
    }
}

TEST(ALPkArchive, SameArchiveBehindAnyPrefixOrStandAlone) {
    ScratchFolder scratch;
    const Bytes zip = BuildZip({Member("a.txt", Text("alpha")), Member("b/c.txt", Pattern(9000, 1))});
    // No prefix, a small stub, a stub of about 200 KB, and a single stray byte. Each one moves
    // every offset stored in the archive by a different amount.
    const std::vector<Bytes> prefixes = {Bytes(), StubAndHeader(100), StubAndHeader(200000), Random(1, 1)};
    for (size_t i = 0; i < prefixes.size(); ++i) {
        WriteFile("file.bin", Concat({prefixes[i], zip}));
        // Clears the previous iteration's output, so a file left behind cannot satisfy this
        // iteration's checks.
        fs::remove_all("out");
        const Outcome r = ReadAndExtract("file.bin");
        EXPECT_EQ(r.read, 2) << i << U8(r.readText);
        EXPECT_EQ(r.result, 2) << i << U8(r.text);
        EXPECT_EQ(ReadText("out/a.txt"), "alpha") << i;
        EXPECT_EQ(ReadFile("out/b/c.txt"), Pattern(9000, 1)) << i;
    }
}

TEST(ALPkArchive, DamagedDirectories) {
    ScratchFolder scratch;
    std::vector<ZipMember> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back(Member(std::string(1, 'm') + std::to_string(i), Pattern(100, i)));
    const Bytes good = BuildZip(eleven);
    // Offset at which the central directory starts inside the built archive.
    const uint32_t directory = DirectoryOffset(good);

    // The 11th central record's signature broken: 10 entries stay.
    Bytes badEleventh = good;
    {
        // Walks past ten central records, each 46 fixed bytes plus the name length stored
        // little-endian at offsets 28 and 29. This walk does not add extra-field or comment
        // lengths.
        uint32_t p = directory;
        for (int i = 0; i < 10; ++i) {
            const uint32_t nameLength = badEleventh[p + 28] | (badEleventh[p + 29] << 8);
            p += 46 + nameLength;
        }
        // Byte 2 of the eleventh record's signature is changed, so that record no longer reads as
        // a central record.
        badEleventh[p + 2] = 9;
    }
    // A signature table that happens to hold "PK" 5 6, followed by a directory size of 10.
    Bytes signatureInTrailer = Concat({good, Text("xxPK\x05\x06"), Bytes(8, 1), Bytes{10, 0, 0, 0}, Random(40, 2)});
    // 66001 zero bytes exceed the 65535-byte maximum ZIP comment length. The expected "Can't
    // locate" shows that the reader does not search back as far as the real end record.
    Bytes longTrailer = Concat({good, Bytes(66001, 0)});
    // A directory size of 2 GiB in the end record: the directory would start before the file.
    Bytes hugeDirectory = good;
    // Bytes 12 to 15 of the 22-byte end record hold the directory size; writing 00 00 00 80
    // little-endian gives 0x80000000.
    for (int i = 0; i < 4; ++i) hugeDirectory[hugeDirectory.size() - 22 + 12 + i] = i == 3 ? 0x80 : 0;

    // read and readText are the expected ReadDirectory code and status-text prefix. entries is how
    // many entries stay in the group after the failure.
    struct Case {
        const char* what;
        Bytes file;
        int32_t read;
        const wchar_t* readText;
        size_t entries;
    } cases[] = {
        {"empty file", Bytes(), -1980, L"Can't locate end of central directory in ZIP file ", 0},
        {"no end record in range", longTrailer, -1980, L"Can't locate end of central directory in ZIP file ", 0},
        {"end signature inside the trailer", signatureInTrailer, -1980, L"Bad record in central directory of ZIP file ", 0},
        {"bad record after 10 good ones", badEleventh, -1980, L"Bad record in central directory of ZIP file ", 10},
        {"no archive at all", Random(5000, 5), -1980, L"Can't locate end of central directory in ZIP file ", 0},
        {"no members", BuildZip({}), -1980, L"No members in the central directory of ZIP file ", 0},
        {"directory of 2 GiB", hugeDirectory, -1994, L"Seek failure on ", 0},
    };
    for (const Case& c : cases) {
        WriteFile("case.zip", c.file);
        // Only the directory is read; nothing is extracted for these cases.
        const Outcome r = ReadAndExtract("case.zip", false);
        EXPECT_EQ(r.read, c.read) << c.what << ": " << U8(r.readText);
        // rfind with position 0 succeeds only at index 0, so this is a "starts with" check.
        EXPECT_EQ(U8(r.readText).rfind(U8(c.readText), 0), 0u) << c.what << ": " << U8(r.readText);
        // Every failure text has to name the archive by its absolute path.
        EXPECT_NE(r.readText.find(fs::absolute("case.zip").wstring()), std::wstring::npos) << c.what;
        EXPECT_EQ(r.names.size(), c.entries) << c.what;
    }
}

TEST(ALPkArchive, FileEndingInsideTheDirectoryKeepsTheEntriesRead) {
    ScratchFolder scratch;
    std::vector<ZipMember> members;
    for (int i = 0; i < 5; ++i) members.push_back(Member(std::string(1, 'm') + std::to_string(i), Pattern(100, i)));
    const Bytes zip = BuildZip(members);
    const uint32_t directory = DirectoryOffset(zip);
    // [local records][end record][three central records] and then the end of the file: the end
    // record's directory size of -22 puts the directory right behind it.
    Bytes threeRecords;
    // Copies the first three central records using the same 46-plus-name-length walk.
    uint32_t p = directory;
    for (int i = 0; i < 3; ++i) {
        const uint32_t nameLength = zip[p + 28] | (zip[p + 29] << 8);
        threeRecords.insert(threeRecords.end(), zip.begin() + p, zip.begin() + p + 46 + nameLength);
        p += 46 + nameLength;
    }
    Bytes end(zip.end() - 22, zip.end());
    // -22 as an unsigned 32-bit value is 4294967274. Subtracting it from the end record's position
    // wraps around to 22 bytes past it, which is where the three records are written.
    const uint32_t minus22 = static_cast<uint32_t>(-22);
    // Stored little-endian into the directory-size field at offset 12 of the end record.
    for (int i = 0; i < 4; ++i) end[12 + i] = static_cast<uint8_t>(minus22 >> (8 * i));
    WriteFile("cut.zip", Concat({Bytes(zip.begin(), zip.begin() + directory), end, threeRecords}));
    const Outcome r = ReadAndExtract("cut.zip", false);
    // The file ends after three of the five records, and ReadDirectory returns those three instead
    // of an error.
    EXPECT_EQ(r.read, 3) << U8(r.readText);
}

TEST(ALPkArchive, BadRecordAfterTenGoodOnesExtractsTheFirstThenFails) {
    ScratchFolder scratch;
    std::vector<ZipMember> members;
    for (int i = 0; i < 11; ++i) members.push_back(Member(std::string(1, 'm') + std::to_string(i), Pattern(100, i)));
    Bytes zip = BuildZip(members);
    uint32_t p = DirectoryOffset(zip);
    // Steps over ten records in one line, the same walk as in DamagedDirectories.
    for (int i = 0; i < 10; ++i) p += 46 + (zip[p + 28] | (zip[p + 29] << 8));
    // Alters the fourth signature byte of the eleventh record.
    zip[p + 3] = 7;
    WriteFile("bad.zip", zip);
    const Outcome r = ReadAndExtract("bad.zip");
    EXPECT_EQ(r.read, -1980);
    // The ten good records stay in the group even though ReadDirectory failed.
    EXPECT_EQ(r.names.size(), 10u);
    EXPECT_EQ(r.result, -1980) << U8(r.text);
    // Extract still runs and writes m0, but m1 is missing, so it stops after the first member and
    // returns the directory error.
    EXPECT_TRUE(fs::exists("out/m0"));
    EXPECT_FALSE(fs::exists("out/m1"));
}

TEST(ALPkArchive, MethodsFlagsAndDamagedMembers) {
    struct Case {
        const char* what;
        // laterExtracted says whether last.txt still comes out after the odd member fails;
        // oddWritten says whether the odd member's file is left on disk.
        ZipMember odd;  // extracted between two good members
        int32_t result;
        const wchar_t* textStart;
        bool laterExtracted;
        bool oddWritten;
    };
    ZipMember stored = Member("odd.bin", Random(10000, 4));
    stored.method = 0;
    ZipMember unknown = Member("odd.bin", Text("imploded"));
    unknown.method = 12;
    ZipMember encrypted = Member("odd.bin", Text("secret"));
    // Bit 0 (encrypted), bit 3 (data descriptor) and bit 11 (UTF-8 names) of the ZIP flag word. No
    // crypto engine is in the kit, so extraction stops here.
    encrypted.flags = 0x0809;
    ZipMember corrupt = Member("odd.bin", Pattern(20000, 8));
    corrupt.badCrc = true;
    ZipMember noFlags = Member("odd.bin", Pattern(3000, 2));
    noFlags.flags = 0;
    ZipMember utf8 = Member("Caf\xC3\xA9.txt", Text("coffee"));
    ZipMember levelBitsOnly = Member("odd.bin", Pattern(3000, 3));
    // Bit 1 alone is the "maximum" deflate option; the decompressor decodes it the same way as
    // normal.
    levelBitsOnly.flags = 0x0002;  // maximum compression, no descriptor
    const Case cases[] = {
        {"stored", stored, 3, L"No errors", true, true},
        {"flag word 0, no descriptor", noFlags, 3, L"No errors", true, true},
        {"UTF-8 name", utf8, 3, L"No errors", true, true},
        {"deflate level bits only", levelBitsOnly, 3, L"No errors", true, true},
        {"unknown method", unknown, -1998, L"Attempt to decompress without a decompressor", false, false},
        {"encrypted", encrypted, -1974, L"Attempt to extract an object without decryption engine", false, false},
        {"CRC mismatch", corrupt, -1984, L"odd.bin: CRC32 was supposed to be ", true, true},
    };
    for (const Case& c : cases) {
        // A fresh scratch folder per case keeps files from one case out of the next case's checks.
        ScratchFolder scratch;
        WriteFile("case.zip", BuildZip({Member("first.txt", Text("one")), c.odd, Member("last.txt", Text("three"))}));
        const Outcome r = ReadAndExtract("case.zip");
        ASSERT_EQ(r.read, 3) << c.what << ": " << U8(r.readText);
        EXPECT_EQ(r.result, c.result) << c.what << ": " << U8(r.text);
        EXPECT_EQ(r.text.rfind(c.textStart, 0), 0u) << c.what << ": " << U8(r.text);
        EXPECT_EQ(ReadText("out/first.txt"), "one") << c.what;
        EXPECT_EQ(fs::exists("out/last.txt"), c.laterExtracted) << c.what;
        // u8path keeps the UTF-8 bytes of the name, so the café case finds its file.
        const fs::path odd = fs::path("out") / fs::u8path(c.odd.name);
        EXPECT_EQ(fs::exists(odd), c.oddWritten) << c.what;
        // Content is compared only for successful cases; a CRC mismatch leaves a file with
        // undefined content.
        if (c.result > 0) {
            EXPECT_EQ(ReadFile(odd), c.odd.data) << c.what;
        }
    }
}

namespace {

// A decryption engine for the tests: a 4-byte header, then every byte XORed with the key.
class XorEngine : public ALCryptoEngine {
public:
    // Engine type -1 with a descriptive name. Clone below only answers that type.
    explicit XorEngine(uint8_t key) : ALCryptoEngine(-1, "XOR test"), key_(key) {}
    std::unique_ptr<ALCryptoEngine> Clone(int32_t type) const override {
        return type == -1 ? std::make_unique<XorEngine>(key_) : nullptr;
    }
    int32_t Start(ALStorage& archive, ALStorage&) override {
        uint8_t header[4];
        // Consumes the 4-byte header that Encrypted puts in front of the data. A short read is
        // reported as AL_READ_ERROR.
        return archive.ReadBuffer(header, 4) == 4 ? 0 : mStatus.SetError(AL_READ_ERROR, L"no header");
    }
    int32_t Finish(ALStorage&, ALStorage&) override { return 0; }
    void Transform(uint8_t* data, int32_t count, Direction) override {
        // XOR undoes itself, so the same loop serves both directions.
        for (int32_t i = 0; i < count; ++i) data[i] ^= key_;
    }

private:
    uint8_t key_;
};

ZipMember Encrypted(const std::string& name, const Bytes& data, uint8_t key) {
    ZipMember m = Member(name, data);
    m.flags = 0x0809;
    // The member's stored bytes become four header bytes and then the raw deflate stream XORed
    // with key.
    m.storedOverride = Bytes{1, 2, 3, 4};
    for (uint8_t b : RawDeflate(data)) m.storedOverride.push_back(b ^ key);
    return m;
}

}  // namespace

TEST(ALPkArchive, EncryptedMembersThroughACryptoEngine) {
    ScratchFolder scratch;
    const Bytes secret = Pattern(30000, 11);
    // secret.txt uses the engine's key 0x5A; wrong.txt uses 0x33, so it decrypts to garbage.
    WriteFile("case.zip", BuildZip({Encrypted("secret.txt", secret, 0x5A), Encrypted("wrong.txt", Pattern(500, 1), 0x33),
                                    Member("plain.txt", Text("plain"))}));
    ALEngineKit kit = ExtractionKit();
    kit.Add(XorEngine(0x5A));
    ALEntryGroup group(nullptr, kit);
    ALPkArchive archive(fs::absolute("case.zip").wstring());
    ASSERT_EQ(archive.ReadDirectory(group), 3) << U8(archive.mStatus.StatusText());
    EXPECT_TRUE(group.GetFirstEntry()->IsEncrypted());
    fs::create_directories("out");
    // The working directory is switched by hand here because this test builds its own kit, and it
    // is moved back at the end.
    fs::current_path("out");
    // The member of another key fails its check, is deleted, and the next member still comes out.
    EXPECT_EQ(archive.Extract(group), AL_INVALID_KEY);
    // The status text takes the form "member: message" and names the failed member.
    EXPECT_EQ(U8(archive.mStatus.StatusText()), "wrong.txt: Invalid key specified.");
    EXPECT_EQ(ReadFile("secret.txt"), secret);
    EXPECT_FALSE(fs::exists("wrong.txt"));
    EXPECT_EQ(ReadText("plain.txt"), "plain");
    fs::current_path("..");
}

TEST(ALPkArchive, NamesAreDecodedByTheUtf8Flag) {
    ScratchFolder scratch;
    ZipMember flagged = Member("Caf\xC3\xA9.txt", Text("utf-8"));
    ZipMember plain = Member("plain.txt", Text("ascii"));
    // Flag word 0 clears bit 11, so this name is not marked as UTF-8; the other member keeps the
    // default flags that BuildZip writes.
    plain.flags = 0;
    WriteFile("names.zip", BuildZip({flagged, plain}));
    const Outcome r = ReadAndExtract("names.zip", false);
    ASSERT_EQ(r.read, 2) << U8(r.readText);
    // Names come back in directory order, with the flagged UTF-8 bytes decoded to U+00E9.
    EXPECT_EQ(r.names[0], L"Caf\u00e9.txt");
    EXPECT_EQ(r.names[1], L"plain.txt");
}

TEST(ALPkArchive, RefusedNamesFailAloneAndTheOthersAreExtracted) {
    struct Case {
        const char* name;
        const wchar_t* reason;
    } cases[] = {
        {"../escape.txt", L"the name leads outside the target folder"},
        {"a/../../escape.txt", L"the name leads outside the target folder"},
        {"..\\escape.txt", L"the name leads outside the target folder"},
        {"/tmp/escape.txt", L"the name leads outside the target folder"},
        {"\\escape.txt", L"the name leads outside the target folder"},
        {"C:/escape.txt", L"the name leads outside the target folder"},
        {"c:escape.txt", L"the name leads outside the target folder"},
        {"dir/..", L"the name leads outside the target folder"},
        {".. /escape.txt", L"the name leads outside the target folder"},
        {"a/... \\... \\escape.txt", L"the name leads outside the target folder"},
        {"x/...", L"the name leads outside the target folder"},
        {"COM9", L"COM9 names a device, not a file"},
        {"data/com9.txt", L"com9.txt names a device, not a file"},
        {"NUL.txt", L"NUL.txt names a device, not a file"},
        {"aux.properties", L"aux.properties names a device, not a file"},
        {"LPT1.log", L"LPT1.log names a device, not a file"},
        {"CONIN$", L"CONIN$ names a device, not a file"},
        {"nul. ", L"nul.  names a device, not a file"},
        {"data/escape.txt:stream", L"escape.txt:stream holds a character Windows does not allow"},
    };
    // Each bad name sits between two good members, so the checks show that it fails alone and
    // extraction continues past it.
    for (const Case& c : cases) {
        ScratchFolder scratch;
        WriteFile("evil.zip", BuildZip({Member("good1.txt", Text("1")), Member(c.name, Text("bad")),
                                        Member("good2.txt", Text("2"))}));
        const Outcome r = ReadAndExtract("evil.zip");
        EXPECT_EQ(r.result, AL_CANT_OPEN_FILE) << c.name << ": " << U8(r.text);
        // The expected text is "<name>: Refused to write <name>: <reason>". For device names and
        // colons, the reason quotes only the last path component.
        EXPECT_EQ(r.text.rfind(ALUtf8ToWide(c.name) + L": Refused to write " + ALUtf8ToWide(c.name) + L": " + c.reason, 0),
                  0u)
            << U8(r.text);
        EXPECT_EQ(ReadText("out/good1.txt"), "1") << c.name;
        EXPECT_EQ(ReadText("out/good2.txt"), "2") << c.name;
        // Only the refused member's storage carries AL_CANT_OPEN_FILE; both neighbours end with
        // status 0.
        EXPECT_EQ(r.memberCodes, (std::vector<int32_t>{0, AL_CANT_OPEN_FILE, 0})) << c.name;
        // Nothing of the member was written anywhere.
        size_t files = 0;
        // Counts every regular file under the scratch folder; any file written for the refused
        // member would raise the count above three.
        for (const auto& e : fs::recursive_directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 3u) << c.name;  // evil.zip and the two good members
        // Covers the absolute "/tmp/escape.txt" case, which points outside the scratch folder.
        EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "escape.txt")) << c.name;
    }
}

TEST(ALPkArchive, MembersLargerThanTheyClaimStopAtTheirDeclaredSize) {
    // 20 MB of zeros inflate from about 20 KB; a member that declares 1000 bytes gets no more.
    ZipMember bomb = Member("bomb.bin", Bytes(20 << 20, 0));
    bomb.sizeOverride = 1000;
    ZipMember stored = Member("stored.bin", Random(50000, 6));
    stored.method = 0;
    // A stored member of 50000 bytes that declares 4096, so the size cut also applies without
    // inflate.
    stored.sizeOverride = 4096;
    ZipMember exact = Member("exact.bin", Pattern(8192, 3));  // exactly two buffers: no cut
    struct Case {
        ZipMember member;
        int32_t result;
        const wchar_t* text;
        uintmax_t sizeOnDisk;
    } cases[] = {
        {bomb, AL_CRC_ERROR, L"bomb.bin: Data of bomb.bin runs past its declared size of 1000 bytes", 1000},
        {stored, AL_CRC_ERROR, L"stored.bin: Data of stored.bin runs past its declared size of 4096 bytes", 4096},
        {exact, 3, L"No errors", 8192},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        WriteFile("m.zip", BuildZip({Member("first.txt", Text("1")), c.member, Member("last.txt", Text("3"))}));
        const Outcome r = ReadAndExtract("m.zip");
        EXPECT_EQ(r.result, c.result) << c.member.name << ": " << U8(r.text);
        EXPECT_EQ(r.text.rfind(c.text, 0), 0u) << U8(r.text);
        EXPECT_EQ(fs::file_size(fs::path("out") / c.member.name), c.sizeOnDisk) << c.member.name;
        EXPECT_EQ(ReadText("out/last.txt"), "3") << c.member.name;
    }
}

TEST(ALPkArchive, FolderMemberCarryingDataFailsToWrite) {
    // Less than one buffer, and more than one: the data fails at the first flush or at the close.
    for (const auto& [method, size] : {std::pair<uint16_t, size_t>{0, 10}, {8, 10}, {0, 10000}, {8, 10000}}) {
        ScratchFolder scratch;
        ZipMember folder = Member("a/b/", Pattern(size, 5));
        folder.method = method;
        // 0x10 is the DOS directory attribute in the external attributes, which marks the member
        // as a folder even though it carries data.
        folder.external = 0x10;
        WriteFile("f.zip", BuildZip({folder, Member("a/b/c.txt", Text("c"))}));
        const Outcome r = ReadAndExtract("f.zip");
        EXPECT_EQ(r.result, AL_WRITE_ERROR) << method << ": " << U8(r.text);
        EXPECT_EQ(U8(r.text), "a/b/: Write failure on a/b/.  A folder holds no data") << method;
        // The folder is still created and the file inside it is extracted; only the folder's data
        // fails.
        EXPECT_TRUE(fs::is_directory("out/a/b")) << method;
        EXPECT_EQ(ReadText("out/a/b/c.txt"), "c") << method;
    }
}

TEST(ALPkArchive, MemberThatCannotBeCreatedFailsAlone) {
    ScratchFolder scratch;
    WriteFile("c.zip", BuildZip({Member("blocked", Text("x")), Member("fine.txt", Text("fine"))}));
    // A directory named "blocked" already exists, so creating the file fails with an errno
    // reported in the text.
    fs::create_directories("out/blocked");  // a folder stands where the file should go
    const Outcome r = ReadAndExtract("c.zip");
    EXPECT_EQ(r.result, AL_CANT_OPEN_FILE) << U8(r.text);
    EXPECT_EQ(r.text.rfind(L"blocked: File creation failure.  Open of blocked returned errno = ", 0), 0u)
        << U8(r.text);
    EXPECT_EQ(ReadText("out/fine.txt"), "fine");
}

TEST(ALPkArchive, PathStripFolderMembersAndReadOnlyTargets) {
    ScratchFolder scratch;
    ZipMember folder = Member("a/b/", Bytes());
    folder.method = 0;
    folder.external = 0x10;
    ZipMember readOnly = Member("ro.txt", Text("new"));
    // 0x21 combines the DOS read-only (0x01) and archive (0x20) attributes.
    readOnly.external = 0x21;
    WriteFile("p.zip", BuildZip({Member("Windows/resource/jre/release", Text("JAVA_VERSION=17")), folder, readOnly}));
    WriteFile("out/ro.txt", Text("old"));
    // The existing target is made read-only beforehand. The checks below show that extraction
    // still replaces its content and leaves the read-only attribute set.
    fs::permissions("out/ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    Outcome r = ReadAndExtract("p.zip");
    EXPECT_EQ(r.result, 3) << U8(r.text);
    EXPECT_TRUE(fs::is_directory("out/a/b"));
    EXPECT_EQ(ReadText("out/ro.txt"), "new");
    EXPECT_EQ(alsys::GetAttributes(L"out/ro.txt") & alsys::kReadOnly, alsys::kReadOnly);
    EXPECT_EQ(ReadText("out/Windows/resource/jre/release"), "JAVA_VERSION=17");

    // Write permission is restored so that remove_all can delete the file.
    fs::permissions("out/ro.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all("out");
    // With AL_STRIP_PATH_ON_EXTRACT, only the last name component is kept, so "release" lands
    // directly in "out" and no "Windows" folder appears.
    r = ReadAndExtract("p.zip", true, nullptr, AL_STRIP_PATH_ON_EXTRACT);
    EXPECT_EQ(r.result, 3) << U8(r.text);
    EXPECT_EQ(ReadText("out/release"), "JAVA_VERSION=17");
    EXPECT_FALSE(fs::exists("out/Windows"));
}

TEST(ALPkArchive, TimeStampsAreAppliedInLocalTime) {
    ScratchFolder scratch;
    WriteFile("t.zip", BuildZip({Member("stamped.txt", Text("t"))}));  // 2025-09-15 11:16:22
    const Outcome r = ReadAndExtract("t.zip");
    ASSERT_EQ(r.result, 1) << U8(r.text);
    ALFile file(L"out/stamped.txt");
    ASSERT_EQ(file.Open(), 0) << U8(file.mStatus.StatusText());
    // The DOS date and time stored in the member come back unchanged from the extracted file, so
    // no time-zone shift was applied on the way.
    EXPECT_EQ(file.mTimeDate, (ALTimeStamp{2025, 9, 15, 11, 16, 22}));
    file.Close();
}

namespace {

class RecordingMonitor : public ALSimpleMonitor {
public:
    RecordingMonitor()
        : ALSimpleMonitor([this](const wchar_t* text, int32_t, int32_t percent) {
              if (text) texts.push_back(text);
              if (percent >= 0) percents.push_back(percent);
              return 0;
          }) {}
    void ArchiveOperation(int32_t operation, ALArchive* archive, ALEntry* entry) override {
        operations.push_back(operation);
        // Records the operation code, then calls the base class so its own handling still runs.
        ALSimpleMonitor::ArchiveOperation(operation, archive, entry);
    }
    std::vector<std::wstring> texts;
    std::vector<int32_t> percents;
    std::vector<int32_t> operations;
};

}  // namespace

TEST(ALPkArchive, ProgressOverTheWholeJob) {
    ScratchFolder scratch;
    WriteFile("j.zip", BuildZip({Member("big.bin", Random(50000, 1)), Member("small.txt", Text("s"))}));
    RecordingMonitor monitor;
    const Outcome r = ReadAndExtract("j.zip", true, &monitor);
    ASSERT_EQ(r.result, 2) << U8(r.text);
    ASSERT_FALSE(monitor.percents.empty());
    // Percentages never go down and end at 100, so the progress covers the whole job rather than
    // restarting for each member.
    EXPECT_TRUE(std::is_sorted(monitor.percents.begin(), monitor.percents.end()));
    EXPECT_EQ(monitor.percents.back(), 100);
    const std::vector<int32_t> expected = {10, 11, 0, 2, 3, 2, 3, 1};
    // The full sequence of operation codes for a two-member extraction is pinned here.
    EXPECT_EQ(monitor.operations, expected);
    // The monitor receives each member's name once.
    EXPECT_EQ(monitor.texts, (std::vector<std::wstring>{L"big.bin", L"small.txt"}));
}

TEST(ALPkArchive, WrittenArchiveRoundTrips) {
    ScratchFolder scratch;
    WriteFile("src/a.txt", Pattern(100000, 1));
    WriteFile("src/dir/b.bin", Random(30000, 2));
    WriteFile("src/empty", Bytes());
    WriteFile(fs::path("src") / fs::u8path("Caf\xC3\xA9.txt"), Text("utf"));
    const std::vector<std::pair<std::string, std::wstring>> files = {
        {"a.txt", L"a.txt"}, {"dir/b.bin", L"dir/b.bin"}, {"empty", L"empty"}, {"Caf\xC3\xA9.txt", L"Caf\u00e9.txt"}};
    // Written once with flag word 0 and once with 0x0808 (data descriptor plus UTF-8 names).
    for (uint16_t flags : {uint16_t(0), uint16_t(0x0808)}) {
        fs::remove_all("out");
        {
            ALFile out(L"w.zip");
            ASSERT_EQ(out.Create(), 0);
            // Six bytes are written before the archive; SetArchiveStart(6) tells the archive where
            // its own data begins.
            out.WriteBuffer(reinterpret_cast<const uint8_t*>("prefix"), 6);
            ALPkArchive archive(out);
            archive.SetArchiveStart(6);
            archive.SetEntryFlags(flags);
            ALEntryGroup group;
            // Entries are named relative to "src", so Create runs from there and the directory is
            // restored before the assertions.
            fs::current_path("src");
            // Each entry is attached to the group, pairing an ALFile source with a deflate
            // compressor.
            for (const auto& f : files) new ALEntry(group, std::make_unique<ALFile>(f.second), std::make_unique<ALPkCompressor>());
            const int32_t written = archive.Create(group);
            fs::current_path("..");
            ASSERT_EQ(written, 4) << U8(archive.mStatus.StatusText());
            ASSERT_EQ(out.Close(), 0) << U8(out.mStatus.StatusText());
        }
        const Outcome r = ReadAndExtract("w.zip");
        ASSERT_EQ(r.read, 4) << U8(r.readText);
        ASSERT_EQ(r.result, 4) << U8(r.text);
        for (const auto& f : files) {
            // The empty file and the UTF-8 name must also round-trip byte for byte.
            EXPECT_EQ(ReadFile(fs::path("out") / fs::u8path(f.first)), ReadFile(fs::path("src") / fs::u8path(f.first)))
                << f.first;
        }
    }
}
