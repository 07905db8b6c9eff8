// The small C-level calls of the platform that the helper uses: the once primitive, the lookup
// of the executable's own sections, and the release of Core Foundation objects.
#define _GNU_SOURCE
#import <Foundation/Foundation.h>
#import <CoreFoundation/CoreFoundation.h>

#include <dispatch/dispatch.h>
#include <mach-o/getsect.h>
#include <pthread.h>
#include <string.h>

void dispatch_once(dispatch_once_t *predicate, dispatch_block_t block)
{
    // ~0 marks a predicate whose block has run. The lock is recursive so that a once block may
    // itself run another predicate's block.
    static pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    if (__atomic_load_n(predicate, __ATOMIC_ACQUIRE) == ~0L) {
        return;
    }
    pthread_mutex_lock(&lock);
    if (*predicate != ~0L) {
        block();
        __atomic_store_n(predicate, ~0L, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&lock);
}

// The linker names the bounds of every section whose name is an identifier; in an executable
// without these sections the weak references stay NULL.
extern const uint8_t __start___info_plist[] __attribute__((weak));
extern const uint8_t __stop___info_plist[] __attribute__((weak));
extern const uint8_t __start___launchd_plist[] __attribute__((weak));
extern const uint8_t __stop___launchd_plist[] __attribute__((weak));

struct mach_header_64 {
    uint32_t magic;
};
const struct mach_header_64 _mh_execute_header = {0xfeedfacf};

uint8_t *getsectiondata(const struct mach_header_64 *mhp, const char *segname, const char *sectname,
                        unsigned long *size)
{
    const uint8_t *start = NULL;
    const uint8_t *stop = NULL;
    if (mhp == &_mh_execute_header && strcmp(segname, "__TEXT") == 0) {
        if (strcmp(sectname, "__info_plist") == 0) {
            start = __start___info_plist;
            stop = __stop___info_plist;
        } else if (strcmp(sectname, "__launchd_plist") == 0) {
            start = __start___launchd_plist;
            stop = __stop___launchd_plist;
        }
    }
    *size = (start != NULL && stop != NULL) ? (unsigned long)(stop - start) : 0;
    return *size > 0 ? (uint8_t *)start : NULL;
}

void CFRelease(CFTypeRef cf)
{
    [(id)cf release];
}
