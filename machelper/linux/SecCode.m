#import <Security/Security.h>

const CFStringRef kSecGuestAttributeAudit = (CFStringRef) @"audit";

OSStatus SecCodeCopyGuestWithAttributes(SecCodeRef host, CFDictionaryRef attributes, SecCSFlags flags,
                                        SecCodeRef *guest)
{
    *guest = NULL;
    return errSecCSUnimplemented;
}

OSStatus SecRequirementCreateWithString(CFStringRef text, SecCSFlags flags, SecRequirementRef *requirement)
{
    *requirement = NULL;
    return errSecCSUnimplemented;
}

OSStatus SecCodeCheckValidity(SecCodeRef code, SecCSFlags flags, SecRequirementRef requirement)
{
    return errSecCSUnimplemented;
}
