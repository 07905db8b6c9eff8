// The few Core Foundation names that the Security declarations use. Every CF object here is an
// Objective-C object of Foundation's, so the toll-free casts of the helper hold.
#ifndef CORVANE_COREFOUNDATION_H
#define CORVANE_COREFOUNDATION_H

#import <Foundation/Foundation.h>

typedef const void *CFTypeRef;
typedef const struct __CFString *CFStringRef;
typedef const struct __CFDictionary *CFDictionaryRef;
typedef struct __CFBundle *CFBundleRef;

#define CFSTR(cStr) ((__bridge CFStringRef)@cStr)

void CFRelease(CFTypeRef cf);

#endif
