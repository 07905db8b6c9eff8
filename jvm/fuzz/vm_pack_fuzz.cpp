// libFuzzer target over VM pack reading: the input is a ZIP archive, walked with minizip as the
// unpacker walks it, and every entry's name, attributes and times go through the entry rules.
#include "PackArchive.h"
#include "PackEntryRules.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring Widen(const std::string& bytes) {
    std::wstring text;
    for (unsigned char c : bytes) text += static_cast<wchar_t>(c);
    return text;
}

// A cleaned name is stable, begins with no drive or separator, and, when accepted, has no part
// that Windows would read as the parent folder or as a drive or stream.
void CheckName(const std::wstring& stored) {
    const std::wstring cleaned = pack_entry::CleanName(stored);
    if (pack_entry::CleanName(cleaned) != cleaned) std::abort();
    if (!cleaned.empty() && (cleaned[0] == L'\\' || cleaned[0] == L'/')) std::abort();
    if (cleaned.size() >= 2 && cleaned[1] == L':') std::abort();
    if (!pack_entry::IsPlaceable(cleaned)) return;
    std::wstring part;
    for (std::size_t i = 0; i <= cleaned.size(); ++i) {
        if (i < cleaned.size() && cleaned[i] != L'\\' && cleaned[i] != L'/') {
            part += cleaned[i];
            continue;
        }
        if (part.find(L':') != std::wstring::npos) std::abort();
        const std::wstring kept = part;
        while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
        if (part.empty() && !kept.empty() && kept != L".") std::abort();
        part.clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vm_pack_fuzz." + std::to_string(getpid()) + ".zip";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    PackArchive archive(Widen(path));
    if (!archive.isOpen()) return 0;
    char block[16384];
    for (bool more = archive.first(); more; more = archive.next()) {
        const auto entry = archive.entry();
        if (!entry) continue;
        CheckName(Widen(entry->name));
        if (pack_entry::Attributes(entry->versionMadeBy, entry->externalAttributes) & ~0x37u)
            std::abort();
        pack_entry::ExtendedTimestamps(entry->extraField);
        if (!archive.open()) continue;
        pack_entry::ExtendedTimestamps(archive.localExtraField());
        while (archive.read(block, sizeof block) > 0) {
        }
        archive.close();
    }
    return 0;
}
