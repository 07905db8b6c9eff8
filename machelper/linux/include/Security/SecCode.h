// The code-signing calls that check an XPC client by its audit token on systems before
// macOS 13. Here the listener itself checks its clients (see NSXPCListener's
// setConnectionCodeSigningRequirement:) and the helper never takes that path; these calls exist
// so that the same sources build, and they refuse every check.
#ifndef CORVANE_SECURITY_SECCODE_H
#define CORVANE_SECURITY_SECCODE_H

#include <stdint.h>

#include <Security/SecBase.h>

typedef uint32_t SecCSFlags;
enum { kSecCSDefaultFlags = 0 };

typedef const struct __SecCode *SecCodeRef;
typedef const struct __SecRequirement *SecRequirementRef;

typedef struct {
    unsigned int val[8];
} audit_token_t;

extern const CFStringRef kSecGuestAttributeAudit;

// Each returns errSecCSUnimplemented and leaves its result NULL.
OSStatus SecCodeCopyGuestWithAttributes(SecCodeRef host, CFDictionaryRef attributes, SecCSFlags flags,
                                        SecCodeRef *guest);
OSStatus SecRequirementCreateWithString(CFStringRef text, SecCSFlags flags, SecRequirementRef *requirement);
OSStatus SecCodeCheckValidity(SecCodeRef code, SecCSFlags flags, SecRequirementRef requirement);

#endif
