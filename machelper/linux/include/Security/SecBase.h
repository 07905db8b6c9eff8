/*
 * The status type and the general status codes that the Security declarations share.
 */
#ifndef CORVANE_SECURITY_SECBASE_H
#define CORVANE_SECURITY_SECBASE_H

#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

typedef int32_t OSStatus;

enum {
    errSecSuccess = 0,
    errSecParam = -50,
    errSecCSUnimplemented = -67072,
};

#endif
