#import <Foundation/Foundation.h>

#import "RemoteObject.h"

// launchd starts the helper on demand for its Mach service; no arguments are read.
int main(int argc, const char *argv[])
{
    @autoreleasepool {
        RemoteObject *helper = [[RemoteObject alloc] init];
        [helper run:1];
    }
    return 1;
}
