// Windows-side helper of the service tests: drives the real service control manager and watches
// a service and its processes. It reads one command per line on standard input (fields separated
// by tabs) and answers each with one JSON object on one line of standard output:
//
//   create NAME COMMANDLINE   CreateServiceW: own process, started on demand, with that exact
//                             binary path                          -> {"ok", "error"}
//   delete NAME               DeleteService                         -> {"ok", "error"}
//   start NAME                StartServiceW, then at once opens the service's process, so that
//                             its exit code can be read after it ended -> {"ok", "error", "pid"}
//   query NAME                QueryServiceStatusEx -> {"state", "controls", "win32ExitCode",
//                             "serviceExitCode", "pid"}
//   control NAME CODE         ControlService -> {"ok", "error", "state"}
//   stop NAME                 sends SERVICE_CONTROL_STOP as soon as the manager lets it through:
//                             again and again while the service does not accept it yet
//                             -> {"ok", "error", "state", "refused": times refused}
//   watch NAME MASK           registers NotifyServiceStatusChangeW for the SERVICE_NOTIFY_* bits
//                             of MASK on a service handle of its own; the first report of a
//                             state in MASK fires it, with the state reported -> {"watch": id}
//   watches                   the watches so far -> {"watches": [{"mask", "fired", "state"}]}
//   attach PID                opens a process to read its exit code later -> {"ok", "error"}
//   wait PID MILLISECONDS     waits at most that long for an opened process to end
//                             -> {"ended", "code"}
//   end PID                   terminates an opened process (clean-up) -> {"ok", "error"}
//
// The limits on waiting only keep a broken run from hanging; the tests never assert on time.
#include "JsonText.h"
#include "ScopedHandle.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ServiceHandleTraits {
    using Handle = SC_HANDLE;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::CloseServiceHandle(h); }
};
using ServiceHandle = corvane::ScopedHandle<ServiceHandleTraits>;

struct Watch {
    DWORD mask = 0;
    DWORD error = 0;  // of the registration
    bool fired = false;
    DWORD state = 0;
    SERVICE_NOTIFYW notify{};
    ServiceHandle service;
};

std::mutex watchLock;
std::vector<std::unique_ptr<Watch>> watches;
std::map<DWORD, corvane::KernelHandle> processes;

std::vector<std::wstring> fields(const std::wstring& line) {
    std::vector<std::wstring> out;
    size_t at = 0;
    while (true) {
        const size_t tab = line.find(L'\t', at);
        out.push_back(line.substr(at, tab == std::wstring::npos ? std::wstring::npos : tab - at));
        if (tab == std::wstring::npos) return out;
        at = tab + 1;
    }
}

std::string result(bool ok, DWORD error, const std::string& more = "") {
    return std::string("{\"ok\": ") + (ok ? "true" : "false") + ", \"error\": " + std::to_string(error) +
           more + "}";
}

ServiceHandle openManager() {
    return ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

ServiceHandle openService(const ServiceHandle& manager, const std::wstring& name) {
    return ServiceHandle(OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
}

// Called with the watch's own SERVICE_NOTIFYW.
void CALLBACK notified(void* parameter) {
    auto* watch = static_cast<Watch*>(static_cast<SERVICE_NOTIFYW*>(parameter)->pContext);
    const std::lock_guard lock(watchLock);
    watch->fired = watch->notify.dwNotificationStatus == ERROR_SUCCESS;
    watch->state = watch->notify.ServiceStatus.dwCurrentState;
}

// The notification comes as an APC to the thread that registered it; that thread waits for it.
void watchThread(Watch* watch, HANDLE registered) {
    watch->notify.dwVersion = SERVICE_NOTIFY_STATUS_CHANGE;
    watch->notify.pfnNotifyCallback = notified;
    watch->notify.pContext = watch;
    watch->error = NotifyServiceStatusChangeW(watch->service.get(), watch->mask, &watch->notify);
    SetEvent(registered);
    if (watch->error != ERROR_SUCCESS) return;
    while (true) {
        SleepEx(INFINITE, TRUE);
        const std::lock_guard lock(watchLock);
        if (watch->fired) return;
    }
}

std::string statusOf(const ServiceHandle& service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed)) {
        return result(false, GetLastError());
    }
    return "{\"state\": " + std::to_string(status.dwCurrentState) +
           ", \"controls\": " + std::to_string(status.dwControlsAccepted) +
           ", \"win32ExitCode\": " + std::to_string(status.dwWin32ExitCode) +
           ", \"serviceExitCode\": " + std::to_string(status.dwServiceSpecificExitCode) +
           ", \"pid\": " + std::to_string(status.dwProcessId) + "}";
}

DWORD processIdOf(const ServiceHandle& service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed)) {
        return 0;
    }
    return status.dwProcessId;
}

bool attach(DWORD pid) {
    corvane::KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    processes[pid] = std::move(process);
    return true;
}

std::string command(const ServiceHandle& manager, const std::vector<std::wstring>& f) {
    const std::wstring& verb = f[0];
    if (verb == L"create" && f.size() == 3) {
        ServiceHandle service(CreateServiceW(manager.get(), f[1].c_str(), f[1].c_str(), SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                             SERVICE_ERROR_NORMAL, f[2].c_str(), nullptr, nullptr,
                                             nullptr, nullptr, nullptr));
        return result(service.valid(), service ? 0 : GetLastError());
    }
    if (verb == L"watches") {
        const std::lock_guard lock(watchLock);
        std::string out = "{\"watches\": [";
        for (size_t i = 0; i < watches.size(); ++i) {
            out += (i ? ", " : "") + std::string("{\"mask\": ") + std::to_string(watches[i]->mask) +
                   ", \"error\": " + std::to_string(watches[i]->error) +
                   ", \"fired\": " + (watches[i]->fired ? "true" : "false") +
                   ", \"state\": " + std::to_string(watches[i]->state) + "}";
        }
        return out + "]}";
    }
    if (verb == L"attach" && f.size() == 2) {
        const bool ok = attach(wcstoul(f[1].c_str(), nullptr, 10));
        return result(ok, ok ? 0 : GetLastError());
    }
    if (verb == L"wait" && f.size() == 3) {
        const auto found = processes.find(wcstoul(f[1].c_str(), nullptr, 10));
        if (found == processes.end()) return result(false, ERROR_INVALID_HANDLE);
        const bool ended = WaitForSingleObject(found->second.get(), wcstoul(f[2].c_str(), nullptr, 10)) == WAIT_OBJECT_0;
        DWORD code = 0;
        GetExitCodeProcess(found->second.get(), &code);
        return std::string("{\"ended\": ") + (ended ? "true" : "false") + ", \"code\": " + std::to_string(code) + "}";
    }
    if (verb == L"end" && f.size() == 2) {
        const auto found = processes.find(wcstoul(f[1].c_str(), nullptr, 10));
        const bool ok = found != processes.end() && TerminateProcess(found->second.get(), 1);
        return result(ok, ok ? 0 : GetLastError());
    }
    if (f.size() < 2) return result(false, ERROR_INVALID_PARAMETER);
    ServiceHandle service = openService(manager, f[1]);
    if (!service) return result(false, GetLastError());
    if (verb == L"delete") {
        const bool ok = DeleteService(service.get());
        return result(ok, ok ? 0 : GetLastError());
    }
    if (verb == L"start") {
        if (!StartServiceW(service.get(), 0, nullptr)) return result(false, GetLastError());
        const DWORD pid = processIdOf(service);
        const bool attached = pid != 0 && attach(pid);
        return result(true, 0, ", \"pid\": " + std::to_string(pid) + ", \"attached\": " + (attached ? "true" : "false"));
    }
    if (verb == L"query") return statusOf(service);
    if (verb == L"control" && f.size() == 3) {
        SERVICE_STATUS status{};
        const bool ok = ControlService(service.get(), wcstoul(f[2].c_str(), nullptr, 10), &status);
        return result(ok, ok ? 0 : GetLastError(), ", \"state\": " + std::to_string(status.dwCurrentState));
    }
    if (verb == L"stop") {
        SERVICE_STATUS status{};
        int refused = 0;
        for (; refused < 60000; ++refused) {
            if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
                return result(true, 0, ", \"state\": " + std::to_string(status.dwCurrentState) +
                                           ", \"refused\": " + std::to_string(refused));
            }
            const DWORD error = GetLastError();
            if (error != ERROR_INVALID_SERVICE_CONTROL && error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL) {
                return result(false, error, ", \"refused\": " + std::to_string(refused));
            }
            Sleep(1);
        }
        return result(false, ERROR_TIMEOUT, ", \"refused\": " + std::to_string(refused));
    }
    if (verb == L"watch" && f.size() == 3) {
        auto watch = std::make_unique<Watch>();
        watch->mask = wcstoul(f[2].c_str(), nullptr, 10);
        watch->service = std::move(service);
        Watch* raw = watch.get();
        size_t id = 0;
        {
            const std::lock_guard lock(watchLock);
            id = watches.size();
            watches.push_back(std::move(watch));
        }
        const corvane::KernelHandle registered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread(watchThread, raw, registered.get()).detach();
        WaitForSingleObject(registered.get(), 60000);
        return "{\"watch\": " + std::to_string(id) + "}";
    }
    return result(false, ERROR_INVALID_FUNCTION);
}

}  // namespace

int wmain() {
    // One connection to the manager for the whole run: the notifications of a watch travel on it.
    const ServiceHandle manager = openManager();
    if (!manager) {
        fprintf(stderr, "svcprobe: cannot open the service control manager (Windows error %lu)\n", GetLastError());
        return 1;
    }
    char line[65536];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        std::string bytes = line;
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
        if (bytes.empty()) continue;
        const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring text(static_cast<size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
        const std::string answer = command(manager, fields(text));
        fwrite(answer.data(), 1, answer.size(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
    return 0;
}
