// Windows-side test program for the VM pack flow: runs one of its steps with the real code, so
// that the tests can drive it against real servers and packs. What the flow writes to standard
// output stays there untouched; the program's own report is one line on standard error.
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

#include <cstdio>
#include <string>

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
        fwprintf(stderr, L"vm: %ls\n", vm ? vm->executablePath().c_str() : L"none");
        return 0;
    }
    if (command == L"md5" && argc == 3) {
        fprintf(stderr, "md5: %s\n", Md5OfFile(argv[2]).c_str());
        return 0;
    }
    if (command == L"unpack" && argc == 4) {
        fprintf(stderr, "unpacked: %s\n", UnpackPack(argv[2], argv[3]) ? "yes" : "no");
        return 0;
    }
    fputws(L"usage: packprobe obtain ADDRESS START_DIR APPLICABLE VALUE [silent]\n"
           L"       packprobe md5 FILE\n"
           L"       packprobe unpack PACK TARGET\n", stderr);
    return 2;
}
