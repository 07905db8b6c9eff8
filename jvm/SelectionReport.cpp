/*
 * Formats a JavaVersion the way Java itself prints it.
 */
#include "SelectionReport.h"

std::wstring VersionText(JavaVersion version) {
    if (version == JavaVersion()) return L"unknown version";
    const std::wstring micro = std::to_wstring(version.micro());
    const std::wstring update = std::to_wstring(version.update());
    // Majors up to 8 take the "1.N" form with an underscore: (8, 0, 201) gives "1.8.0_201".
    if (version.major() <= 8)
        return L"1." + std::to_wstring(version.major()) + L"." + micro + L"_" + update;
    return std::to_wstring(version.major()) + L"." + micro + L"." + update;
}
