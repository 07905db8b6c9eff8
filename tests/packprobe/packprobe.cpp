// Windows-side test program for the VM pack flow: runs one of its steps with the real code, so
// that the tests can drive it against real servers and packs. What the flow writes to standard
// output stays there untouched; the program's own report is one line on standard error, in UTF-8.
//
//   packprobe obtain ADDRESS START_DIR APPLICABLE VALUE [silent]
//       ObtainVmFromPack; reports "vm: PATH" (the record's executable) or "vm: none"
//   packprobe md5 FILE
//       Md5OfFile; reports "md5: TEXT"
//   packprobe unpack PACK TARGET
//       UnpackPack; reports "unpacked: yes" or "unpacked: no"
#include "FileMd5.h"
#include "JavaOptions.h"
#include "PackUnpacker.h"
#include "VmPack.h"
#include "win32.h"

#include <cstdio>
#include <string>

namespace {

void Report(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), stderr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"obtain" && (argc == 6 || argc == 7)) {
        VmPackRequest request;
        request.address = argv[2];
        request.startDirectory = argv[3];
        request.checksumApplicable = argv[4];
        request.checksumValue = argv[5];
        request.silent = argc == 7 && std::wstring(argv[6]) == L"silent";
        const auto vm = ObtainVmFromPack(request, JavaOptions{});
        Report(L"vm: " + (vm ? vm->executablePath() : L"none"));
        return 0;
    }
    if (command == L"md5" && argc == 3) {
        const std::string digest = Md5OfFile(argv[2]);
        Report(L"md5: " + std::wstring(digest.begin(), digest.end()));
        return 0;
    }
    if (command == L"unpack" && argc == 4) {
        Report(UnpackPack(argv[2], argv[3]) ? L"unpacked: yes" : L"unpacked: no");
        return 0;
    }
    fputws(L"usage: packprobe obtain ADDRESS START_DIR APPLICABLE VALUE [silent]\n"
           L"       packprobe md5 FILE\n"
           L"       packprobe unpack PACK TARGET\n", stderr);
    return 2;
}
