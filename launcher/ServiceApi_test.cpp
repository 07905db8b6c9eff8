#include "ServiceApi.h"

#include <gtest/gtest.h>

namespace {

void WINAPI serviceMain(DWORD, LPWSTR*) {}
void WINAPI controlHandler(DWORD) {}

}  // namespace

// The three service functions come from a library named by its full path. A test process was not
// started by the service control manager, so the real dispatcher refuses it at once.
TEST(ServiceApi, LoadsTheSystemLibraryOrDoesNothing) {
    struct Case {
        const char* name;
        std::wstring library;
        bool available;
        DWORD dispatcherError;
    } cases[] = {
        {"the system's advapi32.dll", systemLibraryPath(L"advapi32.dll"), true,
         ERROR_FAILED_SERVICE_CONTROLLER_CONNECT},
        {"a library that does not exist", systemLibraryPath(L"no-such-advapi.dll"), false, ERROR_MOD_NOT_FOUND},
        {"a library without the functions", systemLibraryPath(L"version.dll"), false, ERROR_PROC_NOT_FOUND},
        {"no path", L"", false, ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceApi api(c.library);
        EXPECT_EQ(api.available(), c.available);

        wchar_t name[] = L"corvane-test";
        const SERVICE_TABLE_ENTRYW table[] = {{name, serviceMain}, {nullptr, nullptr}};
        SetLastError(0);
        EXPECT_FALSE(api.startServiceCtrlDispatcher(table));
        EXPECT_EQ(GetLastError(), c.dispatcherError);
        if (c.available) continue;
        // Unavailable: the other two do nothing and return 0 as well.
        EXPECT_EQ(api.registerServiceCtrlHandler(name, controlHandler), nullptr);
        SERVICE_STATUS status{};
        EXPECT_FALSE(api.setServiceStatus(nullptr, &status));
    }
}

TEST(ServiceApi, TheLibraryComesFromTheSystemFolder) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(systemLibraryPath(L"advapi32.dll"), std::wstring(system, length) + L"\\advapi32.dll");
    EXPECT_TRUE(ServiceApi::instance().available());
}
